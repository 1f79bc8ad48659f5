/*
 * Creates a new file on Linux together with a writer claim on its path. The returned
 * DescriptorFile owns both the descriptor and the claim, and each write goes straight through
 * write_all on that descriptor. Creation takes two steps in order: an exclusive open, then
 * claim_entry on the same path.
 */
#include "platform/claimed_file.h"
#include "platform/linux/descriptor.h"
#include "platform/linux/write_all.h"
#include "platform/system_error_text.h"
#include "platform/writer_claim.h"

#include <cerrno>
#include <fcntl.h>

namespace palvane::platform {

namespace {

// Members are destroyed in reverse order of declaration, so claim_ goes before file_ is closed.
class DescriptorFile final : public ClaimedFile {
public:
  DescriptorFile(Descriptor file, std::unique_ptr<WriterClaim> claim)
      : file_(std::move(file)), claim_(std::move(claim)) {}

  std::expected<void, std::string> write(std::string_view bytes) override {
    return write_all(file_.get(), bytes);
  }

private:
  Descriptor file_;
  std::unique_ptr<WriterClaim> claim_;
};

} // namespace

std::expected<std::unique_ptr<ClaimedFile>, ClaimedFileError>
create_claimed_file(const std::filesystem::path& path) {
  // With O_EXCL and O_NOFOLLOW, any existing entry at the path, a link included, makes the open
  // fail instead of being reused; the umask then cuts down 0666.
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!file.open()) {
    const int error = errno;
    // The flag is true only for EEXIST, when the name is taken; any other errno gives false with
    // its text.
    return std::unexpected(ClaimedFileError{error == EEXIST, system_error_text(error)});
  }
  auto claim = claim_entry(path);
  // The created file stays on disk; only its descriptor closes as `file` leaves scope.
  if (!claim) {
    // A sweep holds it or took it, or the next sweep takes it: only the name is lost.
    return std::unexpected(ClaimedFileError{true, std::move(claim.error())});
  }
  return std::make_unique<DescriptorFile>(std::move(file), std::move(*claim));
}

} // namespace palvane::platform
