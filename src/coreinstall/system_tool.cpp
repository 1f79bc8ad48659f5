#include "coreinstall/system_tool.h"

#include "platform/env.h"
#include "platform/system_root.h"

namespace palvane::coreinstall {

namespace {

std::filesystem::path system32() {
  const auto root = platform::env_path("SystemRoot");
  // The path join adds no separator after a root that already ends with one.
  return root.value_or(platform::default_system_root()) / "System32";
}

} // namespace

std::filesystem::path system_tool_path(std::string_view tool) {
  return system32() / tool;
}

std::filesystem::path powershell_path() {
  return system32() / "WindowsPowerShell" / "v1.0" / "powershell.exe";
}

} // namespace palvane::coreinstall
