// cmd.exe /d /c mklink /J "<link>" "<target>", given as cmd.exe's own command-line text; the
// junction becomes a symbolic link to the absolute target.
#include "tools.h"

#include <cerrno>
#include <fmt/format.h>
#include <unistd.h>

namespace palvane::tools {

namespace {

constexpr std::string_view kStart = "/d /c mklink /J \"";
constexpr std::string_view kMiddle = "\" \"";

struct Junction {
  std::string link;
  std::string target;
};

Junction parse(std::string_view line) {
  if (!line.starts_with(kStart) || !line.ends_with("\"")) {
    refuse("expected /d /c mklink /J \"<link>\" \"<target>\"");
  }
  const std::string_view inner = line.substr(kStart.size(), line.size() - kStart.size() - 1);
  const std::size_t middle = inner.find(kMiddle);
  if (middle == std::string_view::npos) {
    refuse("expected /d /c mklink /J \"<link>\" \"<target>\"");
  }
  Junction junction{std::string(inner.substr(0, middle)),
                    std::string(inner.substr(middle + kMiddle.size()))};
  for (const std::string* path : {&junction.link, &junction.target}) {
    // cmd.exe would expand variables or end the command here; nothing of that is imitated.
    for (const char c : *path) {
      if (c == '"' || c == '%' || c == '!' || c == '^' || static_cast<unsigned char>(c) < 0x20) {
        refuse("a path holds a character that cmd.exe would act on");
      }
    }
    if (path->empty()) {
      refuse("a path is empty");
    }
  }
  return junction;
}

} // namespace

int cmd(const Invocation& call) {
  // The whole command line arrives as one text, which cmd.exe reads by its own rules.
  if (call.arguments.size() != 1) {
    refuse("cmd.exe takes its command line as one verbatim text");
  }
  const Junction junction = parse(call.arguments.front());
  const std::filesystem::path link(junction.link);
  std::error_code error;
  if (std::filesystem::symlink_status(link, error).type() !=
      std::filesystem::file_type::not_found) {
    print_line(stderr, "Cannot create a file when that file already exists.");
    return 1;
  }
  // A junction always holds an absolute target.
  const std::filesystem::path target = std::filesystem::absolute(junction.target);
  if (symlink(target.c_str(), link.c_str()) != 0) {
    print_line(stderr, errno == ENOENT ? "The system cannot find the path specified."
                                       : "Access is denied.");
    return 1;
  }
  print_line(stdout,
             fmt::format("Junction created for {} <<===>> {}", junction.link, junction.target));
  return 0;
}

} // namespace palvane::tools
