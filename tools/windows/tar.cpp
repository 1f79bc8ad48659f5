// tar -x -f <archive> -C <folder>: Windows ships bsdtar as tar.exe, so bsdtar does the work.
#include "tools.h"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <unistd.h>

namespace palvane::tools {

int tar(const Invocation& call) {
  const auto& a = call.arguments;
  if (a.size() != 5 || a[0] != "-x" || a[1] != "-f" || a[3] != "-C" || a[2].empty() ||
      a[4].empty()) {
    refuse("expected -x -f <archive> -C <folder>");
  }
  const char* argv[] = {"bsdtar", "-x", "-f", a[2].c_str(), "-C", a[4].c_str(), nullptr};
  execv("/usr/bin/bsdtar", const_cast<char* const*>(argv));
  fmt::print(stderr, "tar: cannot run /usr/bin/bsdtar: {}\n", std::strerror(errno));
  return 1;
}

} // namespace palvane::tools
