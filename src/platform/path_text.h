#pragma once

#include <filesystem>
#include <string>

namespace palvane::platform {

// A path as UTF-8 text for messages; parts that are not valid Unicode become U+FFFD.
std::string display_text(const std::filesystem::path& path);

// A path as the text a child's argument or environment value carries: the native bytes on Linux,
// UTF-8 on Windows.
std::string argument_text(const std::filesystem::path& path);

} // namespace palvane::platform
