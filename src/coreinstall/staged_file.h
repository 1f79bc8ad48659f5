#pragma once

#include "platform/claimed_file.h"

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::coreinstall {

// A file written beside its destination under a name that no other call uses, which replaces
// the destination only through commit(). Until then the destination is untouched; a file that is
// never committed is removed, with any folder that open() made and that is still empty. A file
// whose writer ended before either (a crash, a kill) is removed by the next open() in its folder.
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
  // Renames the file over the destination. Error: "Cannot stage {}: {}".
  std::expected<void, std::string> commit();

private:
  StagedFile(std::filesystem::path destination, std::filesystem::path temporary,
             std::vector<std::filesystem::path> made_folders,
             std::unique_ptr<platform::ClaimedFile> file)
      : destination_(std::move(destination)), temporary_(std::move(temporary)),
        made_folders_(std::move(made_folders)), file_(std::move(file)) {}

  std::filesystem::path destination_;
  std::filesystem::path temporary_;
  std::vector<std::filesystem::path> made_folders_; // deepest first
  // Claimed until after the rename or the removal, so that no sweep takes it from under us.
  std::unique_ptr<platform::ClaimedFile> file_;
  bool committed_ = false;
};

// Removes the temporary files in the folder whose writers ended before they could commit or
// remove them; those of writers still at work stay.
void remove_abandoned_staged_files(const std::filesystem::path& folder);

} // namespace palvane::coreinstall
