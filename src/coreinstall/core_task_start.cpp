/*
 * Runs schtasks /Run for the Palvane task without a window and reports only whether schtasks ran
 * and succeeded, not whether Core answers.
 */
#include "coreinstall/core_task_start.h"

#include "coreinstall/child_process.h"
#include "coreinstall/core_service.h"
#include "coreinstall/system_tool.h"

namespace palvane::coreinstall {

bool start_core_task() {
  platform::ChildCommand command = no_window_command(system_tool_path("schtasks.exe"));
  command.arguments = {"/Run", "/TN", std::string(kServiceTaskName)};
  const auto run = platform::run_child(command);
  return run && run->succeeded();
}

} // namespace palvane::coreinstall
