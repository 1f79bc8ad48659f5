#pragma once

#include <expected>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::coreinstall {

// A file written beside its destination under a name that no other call uses, which replaces
// the destination only through commit(). Until then the destination is untouched; a file that is
// never committed is removed, with any folder that open() made and that is still empty.
class StagedFile {
public:
  // Makes the destination's folder where missing and creates the temporary file in it. Errors:
  // "Invalid staging path.", "Cannot create {}: {}", "Cannot write {}: {}".
  static std::expected<std::unique_ptr<StagedFile>, std::string>
  open(const std::filesystem::path& destination);

  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Error: "Cannot write {}: {}".
  std::expected<void, std::string> write(std::string_view bytes);
  // Closes the file and renames it over the destination. Errors: "Cannot write {}: {}",
  // "Cannot stage {}: {}".
  std::expected<void, std::string> commit();

private:
  StagedFile(std::filesystem::path destination, std::filesystem::path temporary,
             std::vector<std::filesystem::path> made_folders, std::ofstream file)
      : destination_(std::move(destination)), temporary_(std::move(temporary)),
        made_folders_(std::move(made_folders)), file_(std::move(file)) {}

  std::string write_error(int os_error) const;

  std::filesystem::path destination_;
  std::filesystem::path temporary_;
  std::vector<std::filesystem::path> made_folders_; // deepest first
  std::ofstream file_;
  bool committed_ = false;
};

} // namespace palvane::coreinstall
