// The thread that dispatches is the event loop: only window work may answer on it. A command that
// waits on a child process, the credential store or files answers from a worker.
#include "shell/command_table.h"
#include "shell/dispatch.h"
#include "support/fake_desktop.h"
#include "support/keyring_session.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/windows_root.h"

#include <algorithm>
#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace palvane::shell {
namespace {

enum class AnswersOn { dispatching_thread, worker };

struct Case {
  const char* command;
  const char* args;
  AnswersOn answers_on;
  const char* error; // none: the call succeeds
};

const Case cases[] = {
    {"hide_panel", "{}", AnswersOn::dispatching_thread, nullptr},
    // The scheduled-task query runs PowerShell.
    {"core_layout", "{}", AnswersOn::worker, nullptr},
    {"agent_status", "{}", AnswersOn::worker, nullptr},
    {"forget_cabinet", R"({"id":"home","endpoint":"http://127.0.0.1:7437"})", AnswersOn::worker,
     nullptr},
    // Starting explorer.exe, which this root lacks.
    {"open_console", R"({"endpoint":"https://example.com/"})", AnswersOn::worker,
     "No such file or directory (os error 2)"},
};

TEST(CommandThreads, OnlyWindowWorkAnswersOnTheDispatchingThread) {
  palvane::testing::use_private_keyring();
  palvane::testing::TempDir profile;
  palvane::testing::WindowsRoot windows;
  palvane::testing::ScopedEnv user_profile("USERPROFILE", profile.path().string());
  palvane::testing::ScopedEnv app_data("APPDATA", (profile.path() / "AppData").string());
  palvane::testing::ScopedEnv codex_home("CODEX_HOME", std::nullopt);
  palvane::testing::ScopedEnv core_home("PALVANE_HOME", std::nullopt);
  test::FakeApp app;
  test::FakeWindow window;
  TaskRuntime runtime;

  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::promise<std::pair<std::thread::id, CommandResult>> answered;
    ASSERT_TRUE(dispatch_command(command_table(), runtime, {app, &window},
                                 {c.command, *json::parse_strict(c.args), [&](CommandResult r) {
                                    answered.set_value({std::this_thread::get_id(), std::move(r)});
                                  }}));
    const auto [thread, result] = answered.get_future().get();
    EXPECT_EQ(thread == std::this_thread::get_id(), c.answers_on == AnswersOn::dispatching_thread);
    if (c.error == nullptr) {
      EXPECT_TRUE(result.has_value()) << result.error();
    } else {
      EXPECT_EQ(result, CommandResult(std::unexpected(std::string(c.error))));
    }
  }

  // A command added to the main thread has to be listed above.
  for (const Command& command : command_table()) {
    if (command.runs_on == RunsOn::main_thread) {
      EXPECT_TRUE(std::ranges::any_of(cases, [&](const Case& c) {
        return c.command == command.name && c.answers_on == AnswersOn::dispatching_thread;
      })) << command.name;
    }
  }
}

} // namespace
} // namespace palvane::shell
