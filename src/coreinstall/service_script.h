#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// How the line that names the API module begins, once its leading white space is trimmed.
inline constexpr std::string_view kApiLineStart = "const API = ";

// What a service script names.
struct ServiceScript {
  std::filesystem::path api_module;
  std::filesystem::path home;

  bool operator==(const ServiceScript&) const = default;
};

// Reads the bytes of the service script at `script`: the API module of its first "const API = "
// line, and the home from PALVANE_HOME of its first "const ENV = " line or else two folders above
// the script. The errors are the texts kScriptUnreadable (bytes that are not UTF-8, with the
// path), kScriptNamesNoApi and kHomeNotLocated.
std::expected<ServiceScript, std::string> read_service_script(std::string_view bytes,
                                                              const std::filesystem::path& script);

// The error kScriptUnreadable for this script.
std::string script_unreadable(const std::filesystem::path& script);

} // namespace palvane::coreinstall
