// explorer.exe <web address>: opens it with the desktop's default browser (gio or xdg-open),
// the address passed as one argument, never through a shell.
#include "tools.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace palvane::tools {

namespace {

bool is_web_address(std::string_view text) {
  const bool scheme = (text.size() > 7 && iequals(text.substr(0, 7), "http://")) ||
                      (text.size() > 8 && iequals(text.substr(0, 8), "https://"));
  return scheme && std::none_of(text.begin(), text.end(), [](char c) {
           return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
         });
}

// The opener's exit code, or nothing when it cannot be started.
std::optional<int> open_with(std::vector<const char*> argv) {
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv.data()),
                   environ) != 0) {
    return std::nullopt;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace

int explorer(const Invocation& call) {
  if (call.arguments.size() != 1 || !is_web_address(call.arguments.front())) {
    refuse("expected one http or https address");
  }
  const char* address = call.arguments.front().c_str();
  auto result = open_with({"gio", "open", address});
  if (!result) {
    result = open_with({"xdg-open", address});
  }
  if (!result) {
    fmt::print(stderr, "explorer: neither gio nor xdg-open can be started\n");
    return 1;
  }
  return *result == 0 ? 0 : 1;
}

} // namespace palvane::tools
