#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace palvane::coreinstall {

// Whole files in and out, for the tests' served folders and staged files.

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace palvane::coreinstall
