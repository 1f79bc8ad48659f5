/*
 * Sets a file's immutable attribute with /usr/bin/chattr while the object lives and clears it when
 * the object goes.
 */
#include "immutable_file.h"

#include "platform/process.h"

#include <unistd.h>

namespace palvane::testing {

namespace {

bool chattr(const std::filesystem::path& file, const char* flag) {
  platform::ChildCommand command;
  command.program = "/usr/bin/chattr";
  command.arguments = {flag, file.string()};
  const auto run = platform::run_child(command);
  return run && run->succeeded();
}

} // namespace

ImmutableFile::ImmutableFile(std::filesystem::path file) : file_(std::move(file)) {
  // Tried only with an effective uid of 0; engaged_ is true only if chattr ran and succeeded, so
  // the destructor clears only what was set.
  engaged_ = ::geteuid() == 0 && chattr(file_, "+i");
}

ImmutableFile::~ImmutableFile() {
  if (engaged_) {
    chattr(file_, "-i");
  }
}

} // namespace palvane::testing
