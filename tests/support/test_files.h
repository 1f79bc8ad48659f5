#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace palvane::testing {

// Writes the bytes as the whole file, making the folders above it; throws when it cannot.
void write_file(const std::filesystem::path& file, std::string_view bytes = "x");

// The whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

} // namespace palvane::testing
