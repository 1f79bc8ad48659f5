#include "windows_root.h"

#include "platform/system_root.h"

#include <stdexcept>

namespace palvane::testing {

namespace {

constexpr std::string_view kTools[] = {"schtasks.exe", "tasklist.exe", "taskkill.exe",
                                       "tar.exe",      "cmd.exe",      "where.exe",
                                       "conhost.exe",  "explorer.exe", "powershell.exe"};

std::filesystem::path relative_tool_path(std::string_view name) {
  std::filesystem::path path = "System32";
  if (name == "powershell.exe") {
    path /= std::filesystem::path("WindowsPowerShell") / "v1.0";
  }
  return path / name;
}

// The program behind the stand-ins that the build put beside this test program.
std::filesystem::path stand_in_program() {
  const std::filesystem::path built =
      platform::default_system_root() / relative_tool_path("schtasks.exe");
  std::error_code error;
  std::filesystem::path program = std::filesystem::canonical(built, error);
  if (error) {
    throw std::runtime_error("the Windows tool stand-ins are not built: " + built.string());
  }
  return program;
}

} // namespace

WindowsRoot::WindowsRoot() : system_root_("SystemRoot", dir_.path().string()) {
  const std::filesystem::path program = stand_in_program();
  for (const std::string_view name : kTools) {
    const std::filesystem::path link = dir_.path() / relative_tool_path(name);
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(program, link);
  }
}

std::filesystem::path WindowsRoot::tool(std::string_view name) const {
  return dir_.path() / relative_tool_path(name);
}

} // namespace palvane::testing
