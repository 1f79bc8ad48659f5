#include "coreinstall/node_process.h"

#include "coreinstall/child_process.h"
#include "coreinstall/system_tool.h"
#include "text/unicode.h"
#include "text/utf8.h"

#include <string>

namespace palvane::coreinstall {

bool is_node_process(std::uint32_t pid) {
  platform::ChildCommand command = no_window_command(system_tool_path("tasklist.exe"));
  command.arguments = {"/FI", "PID eq " + std::to_string(pid), "/FO", "CSV", "/NH"};
  const auto run = platform::run_child(command);
  if (!run) {
    return false;
  }
  // The image name is the first CSV field, quoted; the exit code says nothing about a match.
  const std::string listed = text::to_lower(text::lossy_utf8(run->standard_output));
  return listed.find("\"node.exe\"") != std::string::npos;
}

} // namespace palvane::coreinstall
