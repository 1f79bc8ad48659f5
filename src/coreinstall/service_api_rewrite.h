#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// The service script with its first "const API = " line (leading white space allowed) naming
// `module` instead, as one JSON string literal: the line loses its indentation and whatever
// followed the value, and keeps its own line ending; every other line stays byte for byte. Error:
// kScriptNamesNoApi when no line names the API.
std::expected<std::string, std::string> rewrite_service_api(std::string_view script,
                                                            const std::filesystem::path& module);

} // namespace palvane::coreinstall
