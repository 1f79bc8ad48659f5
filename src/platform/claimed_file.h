#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace palvane::platform {

// A new file that this process fills under a writer claim (writer_claim.h) held as long as the
// object lives. Each write reaches the file at once; nothing is buffered.
class ClaimedFile {
public:
  virtual ~ClaimedFile() = default;

  // Appends the bytes. The error is the system's text.
  virtual std::expected<void, std::string> write(std::string_view bytes) = 0;
};

struct ClaimedFileError {
  // The name was taken, or a sweep removed the new file before it was claimed: another name can
  // work where this one did not.
  bool name_lost = false;
  std::string text; // the system's
};

// Creates the file, which must not exist yet (a link at the path is not followed), and claims it.
std::expected<std::unique_ptr<ClaimedFile>, ClaimedFileError>
create_claimed_file(const std::filesystem::path& path);

} // namespace palvane::platform
