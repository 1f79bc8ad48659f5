#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace palvane::platform {

// A path as UTF-8 text for messages; parts that are not valid Unicode become U+FFFD.
std::string display_text(const std::filesystem::path& path);

// A path as the text a child's argument or environment value carries: the native bytes on Linux,
// UTF-8 on Windows.
std::string argument_text(const std::filesystem::path& path);

// The path that a text from a task definition, a script or a JSON file names: the bytes as they
// are on Linux, read as UTF-8 on Windows.
std::filesystem::path path_of_text(std::string_view text);

// How path texts are written and compared.
enum class PathFlavour {
  windows, // "\" and "/" both separate, "\\?\" may lead, letter case does not matter
  posix,   // "/" separates, every byte counts
};

PathFlavour native_path_flavour();

} // namespace palvane::platform
