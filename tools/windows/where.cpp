// where <name>: every file of that name, or of that name with one of the program extensions that
// Windows tries (.COM, .EXE, .BAT, .CMD), in the folders of the search path, in order.
#include "tools.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace palvane::tools {

namespace {

// Windows matches extensions without regard to case; here both usual spellings stand for that.
constexpr std::string_view kProgramExtensions[] = {"",     ".com", ".COM", ".exe", ".EXE",
                                                   ".bat", ".BAT", ".cmd", ".CMD"};

} // namespace

int where(const Invocation& call) {
  const auto& a = call.arguments;
  if (a.size() != 1 || a[0].empty() || a[0].front() == '/' ||
      a[0].find_first_of("/\\*?:$") != std::string::npos) {
    refuse("expected one program name without path or pattern");
  }
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  bool found = false;
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    if (folder.empty()) {
      continue;
    }
    for (const std::string_view extension : kProgramExtensions) {
      const std::filesystem::path candidate =
          std::filesystem::path(folder) / (a[0] + std::string(extension));
      std::error_code error;
      if (std::filesystem::is_regular_file(candidate, error) &&
          access(candidate.c_str(), X_OK) == 0) {
        print_line(stdout, candidate.string());
        found = true;
      }
    }
  }
  if (!found) {
    print_line(stderr, "INFO: Could not find files for the given pattern(s).");
    return 1;
  }
  return 0;
}

} // namespace palvane::tools
