#pragma once

#include <string>
#include <string_view>

// The requests the program makes of a cabinet's HTTP API, appended to a cabinet address.
namespace palvane::cabinets::core_api {

inline constexpr std::string_view health_path = "/health";
inline constexpr std::string_view sessions_probe_path = "/sessions?limit=1";
inline constexpr std::string_view pair_path = "/pair";
inline constexpr std::string_view sharing_path = "/sharing";
inline constexpr std::string_view addons_path = "/addons";
inline constexpr std::string_view tabulet_path = "/tabulet";

inline constexpr std::string_view authorization_header = "Authorization";
inline constexpr std::string_view client_token_header = "x-palvane-client-token";
inline constexpr std::string_view share_code_header = "x-palvane-share-code";
inline constexpr std::string_view json_content_type = "application/json";

// "/addons/<id>/<action>"; the id is checked by the caller before it gets here.
std::string addon_action_path(std::string_view addon_id, std::string_view action);

// "Basic " and the Base64 of user name, ":" and secret.
std::string basic_authorization(std::string_view username, std::string_view secret);

// "Bearer " and the secret.
std::string bearer_authorization(std::string_view secret);

} // namespace palvane::cabinets::core_api
