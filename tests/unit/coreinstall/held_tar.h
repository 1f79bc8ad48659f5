#pragma once

#include "release_test_files.h"
#include "support/windows_root.h"

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace palvane::coreinstall {

// While it lives, tar.exe of the root unpacks only the archive entries named by `patterns`
// (bsdtar's; empty for all of them), then writes its process id to `mark` and stops itself: a tar
// caught in the middle of its work. The stand-in comes back afterwards.
class HeldTar {
public:
  HeldTar(const palvane::testing::WindowsRoot& root, const std::string& patterns,
          std::filesystem::path mark)
      : program_(root.tool("tar.exe")), stand_in_(std::filesystem::read_symlink(program_)),
        mark_(std::move(mark)) {
    std::filesystem::remove(program_);
    // tar -x -f <archive> -C <folder>; the mark appears whole, by a rename.
    write_file(program_, "#!/bin/sh\n/usr/bin/bsdtar -x -f \"$3\" -C \"$5\" " + patterns +
                             " || exit 1\necho $$ > '" + mark_.string() + ".new'\nmv '" +
                             mark_.string() + ".new' '" + mark_.string() + "'\nkill -STOP $$\n");
    std::filesystem::permissions(program_, std::filesystem::perms::owner_all);
  }
  ~HeldTar() {
    std::filesystem::remove(program_);
    std::filesystem::create_symlink(stand_in_, program_);
  }
  HeldTar(const HeldTar&) = delete;
  HeldTar& operator=(const HeldTar&) = delete;

  bool held() const { return std::filesystem::exists(mark_); }
  // Run in a process group of its own, tar does not go with the group of the program that
  // started it. Call while that program still runs, so that the id is still tar's.
  void kill() const { ::kill(static_cast<pid_t>(std::stol(read_file(mark_))), SIGKILL); }

private:
  std::filesystem::path program_;
  std::filesystem::path stand_in_;
  std::filesystem::path mark_;
};

} // namespace palvane::coreinstall
