#pragma once

#include "scoped_env.h"
#include "temp_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace palvane::testing {

// PALVANE_TOOLS_LOG set to a fresh file while it lives, so that each stand-in call is recorded.
class ToolsLog {
public:
  ToolsLog();

  // The name of each tool called so far, in order ("tar.exe", ...).
  std::vector<std::string> tools() const;

private:
  TempDir dir_;
  std::filesystem::path file_;
  ScopedEnv variable_;
};

} // namespace palvane::testing
