#include "config/identity.h"
#include "desktop/app_context.h"
#include "desktop/automation.h"
#include "desktop/desktop_shell.h"
#include "platform/sized_thread.h"
#include "selfupdate/finish_self_update.h"
#include "shell/bridge.h"
#include "shell/command_table.h"
#include "shell/panel.h"
#include "shell/task_runtime.h"
#include "shell/tray.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using namespace palvane;

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// The self-update tests build this program a second time as the next release, so that it is newer
// than the product and its bytes differ; the product runs as configured.
#ifdef PALVANE_RUNNING_VERSION
constexpr std::string_view running_version = PALVANE_RUNNING_VERSION;
#else
constexpr std::string_view running_version = config::version;
#endif

[[noreturn]] void fail_start(const std::string& text) {
  std::fputs((text + "\n").c_str(), stderr);
  std::fflush(nullptr);
  std::_Exit(101);
}

platform::Handover this_start(const std::vector<std::string>& arguments) {
  std::error_code error;
  return {arguments, std::filesystem::current_path(error).string()};
}

// Start-up in its fixed order; the event loop then keeps the main thread until the process ends.
[[noreturn]] void run(const std::vector<std::string>& command_line) {
  const auto old_copy_patience = selfupdate::finish_self_update(command_line);
  // A command line may come without even the program's path.
  const std::vector<std::string> arguments(
      std::next(command_line.begin(), command_line.empty() ? 0 : 1), command_line.end());

  // Both live as long as the process: run() never returns.
  shell::TaskRuntime runtime;
  shell::Bridge bridge(runtime, shell::command_table());
  desktop::ShellBuilder builder;
  builder.single_instance(shell::on_second_instance, old_copy_patience);
  builder.setup(shell::setup_tray);
  builder.window_events(shell::on_panel_window_event);
  builder.bridge(bridge);

  std::optional<desktop::ShellContext> context;
  std::optional<std::string> context_failure;
  const auto thread = platform::run_on_sized_thread(kContextStackBytes, [&] {
    try {
      context = desktop::build_app_context(running_version);
    } catch (const std::exception& error) {
      context_failure = error.what();
    } catch (...) {
      context_failure = "unknown error";
    }
  });
  if (!thread) {
    fail_start("unable to create thread with 8MiB stack: " + thread.error());
  }
  if (context_failure) {
    fail_start("the generated application context failed during its creation: " + *context_failure);
  }

  auto shell = builder.build(std::move(*context), desktop::read_shell_options(arguments),
                             this_start(arguments));
  if (!shell) {
    fail_start("error while running Palvane Companion: " + shell.error());
  }
  (*shell)->run();
  std::unreachable();
}

} // namespace

int main(int argc, char** argv) {
  run(std::vector<std::string>(argv, argv + argc));
}
