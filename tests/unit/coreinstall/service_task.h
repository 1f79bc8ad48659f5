#pragma once

#include "core_files.h"
#include "platform/process.h"
#include "support/windows_root.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace palvane::coreinstall::testing {

inline std::string quoted(const std::filesystem::path& path) {
  return "\"" + path.string() + "\"";
}

// Registers the task "Palvane" with the action line `action`, as Core's installer does.
inline void register_task(const palvane::testing::WindowsRoot& root, const std::string& action) {
  platform::ChildCommand command;
  command.program = root.tool("schtasks.exe");
  command.arguments = {"/Create", "/TN", "Palvane", "/TR", action, "/SC", "ONLOGON", "/F"};
  const auto run = platform::run_child(command);
  ASSERT_TRUE(run && run->exit_code == 0) << (run ? run->standard_error : run.error());
}

// A service script in the form Core's installer writes, with PALVANE_HOME when given a home.
inline void write_service_script(const std::filesystem::path& script,
                                 const std::filesystem::path& api_module,
                                 const std::optional<std::filesystem::path>& home) {
  std::string text = "import { spawn } from 'node:child_process';\n"
                     "const API = \"" +
                     api_module.string() + "\";\n";
  if (home) {
    text += "const ENV = { ...process.env, ...{\"PALVANE_HOME\":\"" + home->string() + "\"} };\n";
  }
  text += "spawn(process.execPath, [API], { env: ENV });\n";
  write_file(script, text);
}

// Puts a shell script in the place of the PowerShell stand-in.
inline void replace_powershell(const palvane::testing::WindowsRoot& root, const std::string& body) {
  const auto program = root.tool("powershell.exe");
  std::filesystem::remove(program);
  write_file(program, "#!/bin/sh\n" + body + "\n");
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

} // namespace palvane::coreinstall::testing
