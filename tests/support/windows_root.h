#pragma once

#include "scoped_env.h"
#include "temp_dir.h"

#include <filesystem>
#include <string_view>

namespace palvane::testing {

// A fresh Windows-like root with every tool stand-in in it (links to the one program the build
// made), set as SystemRoot while it lives.
class WindowsRoot {
public:
  WindowsRoot();

  const std::filesystem::path& root() const { return dir_.path(); }
  // <root>/System32/<name>; "powershell.exe" is found in its own folder there.
  std::filesystem::path tool(std::string_view name) const;

private:
  TempDir dir_;
  ScopedEnv system_root_;
};

} // namespace palvane::testing
