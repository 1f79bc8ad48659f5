// conhost.exe --headless <program> <arguments>: a console host with no window; here the program
// simply takes its place.
#include "tools.h"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <unistd.h>

namespace palvane::tools {

int conhost(const Invocation& call) {
  std::size_t first = 0;
  while (first < call.arguments.size() && call.arguments[first].starts_with("--")) {
    if (call.arguments[first] != "--headless") {
      refuse("the only option is --headless");
    }
    ++first;
  }
  if (first == 0 || first >= call.arguments.size()) {
    refuse("expected --headless <program> <arguments>");
  }
  std::vector<char*> argv;
  for (std::size_t i = first; i < call.arguments.size(); ++i) {
    argv.push_back(const_cast<char*>(call.arguments[i].c_str()));
  }
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  fmt::print(stderr, "conhost: cannot run {}: {}\n", argv[0], std::strerror(errno));
  return 1;
}

} // namespace palvane::tools
