#pragma once

#include "json/strict_json.h"
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::testing {

// One call to a Node fixture server's control route: GET, POST (with the JSON body, if any) or
// DELETE on `path` at `address`; the answer's JSON. Throws, naming `server`, unless it is a 200.
json::Value call_fixture_control(const std::string& address, std::string_view server,
                                 const std::string& method, const std::string& path,
                                 const json::Value* body,
                                 std::optional<std::chrono::seconds> read_timeout = std::nullopt);

} // namespace palvane::testing
