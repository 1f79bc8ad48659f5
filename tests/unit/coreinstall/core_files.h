#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace palvane::coreinstall::testing {

// Writes a file, making the folders on its way.
inline void write_file(const std::filesystem::path& path, const std::string& contents = "x") {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

// Runs the rest of a scope in another working folder.
class ScopedWorkingFolder {
public:
  explicit ScopedWorkingFolder(const std::filesystem::path& folder)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedWorkingFolder() { std::filesystem::current_path(previous_); }
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
  std::filesystem::path previous_;
};

} // namespace palvane::coreinstall::testing
