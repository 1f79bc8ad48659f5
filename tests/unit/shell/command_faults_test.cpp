#include "shell/dispatch.h"

#include <future>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdexcept>

namespace palvane::shell {
namespace {

class SilentApp final : public AppHandle {
public:
  void emit(std::string_view, const json::Value&) override {}
  std::string_view version() const override { return "0.2.1"; }
  void request_exit() override {}
};

// Every thread started while it lives asks for a stack larger than any address space, so that
// no new thread can start.
class NoNewThreads {
public:
  NoNewThreads() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, std::size_t{1} << 52);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
  }
  ~NoNewThreads() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }
  NoNewThreads(const NoNewThreads&) = delete;
  NoNewThreads& operator=(const NoNewThreads&) = delete;

private:
  pthread_attr_t saved_;
};

CommandResult call(const Command& command, TaskRuntime& runtime, AppHandle& app) {
  std::promise<CommandResult> answered;
  auto answer = answered.get_future();
  run_command(command, runtime, {app},
              {std::string(command.name), json::Value::object(), [&answered](CommandResult result) {
                 answered.set_value(std::move(result));
               }});
  return answer.get();
}

Command throwing(std::string_view name, RunsOn runs_on, std::function<void()> raise) {
  return make_command(name, runs_on, std::tuple{}, [raise](const CommandContext&) -> CommandResult {
    raise();
    return json::Value(nullptr);
  });
}

TEST(CommandFaults, AnExceptionFromABodyRejectsTheCallAndTheProgramGoesOn) {
  SilentApp app;
  TaskRuntime runtime;
  const auto standard = [] {
    throw std::runtime_error("the disk went away");
  };
  const auto other = [] {
    throw 7;
  };
  struct Case {
    Command command;
    std::string rejection;
  };
  const std::vector<Case> cases = {
      {throwing("sync_fault", RunsOn::main_thread, standard),
       "The command sync_fault stopped on an unexpected error (the disk went away)."},
      {throwing("task_fault", RunsOn::task, standard),
       "The command task_fault stopped on an unexpected error (the disk went away)."},
      {throwing("sync_other", RunsOn::main_thread, other),
       "The command sync_other stopped on an unexpected error."},
      {throwing("task_other", RunsOn::task, other),
       "The command task_other stopped on an unexpected error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.name);
    EXPECT_EQ(call(c.command, runtime, app), CommandResult(std::unexpected(c.rejection)));
  }
  const Command fine = throwing("fine", RunsOn::task, [] {});
  EXPECT_EQ(call(fine, runtime, app), CommandResult(json::Value(nullptr)));
}

TEST(CommandFaults, ATaskWithoutAThreadIsRejectedAndNeverRuns) {
  SilentApp app;
  TaskRuntime runtime;
  std::atomic<int> bodies = 0;
  const Command counted = throwing("counted", RunsOn::task, [&bodies] { ++bodies; });
  {
    const NoNewThreads no_threads;
    EXPECT_EQ(call(counted, runtime, app),
              CommandResult(std::unexpected(
                  std::string("The command counted could not start: no new thread could be made "
                              "(Resource temporarily unavailable (os error 11))."))));
    EXPECT_EQ(runtime.worker_count(), 0u);
  }
  EXPECT_EQ(bodies, 0);
  EXPECT_EQ(call(counted, runtime, app), CommandResult(json::Value(nullptr)));
  EXPECT_EQ(bodies, 1);
}

TEST(TaskRuntime, SpawnTellsWhyNoThreadStarted) {
  TaskRuntime runtime;
  bool ran = false;
  {
    const NoNewThreads no_threads;
    const auto started = runtime.spawn([&ran] { ran = true; });
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "Resource temporarily unavailable (os error 11)");
  }
  EXPECT_EQ(runtime.worker_count(), 0u);
  // The refused task is not left queued for a later worker.
  std::promise<void> done;
  ASSERT_TRUE(runtime.spawn([&done] { done.set_value(); }));
  done.get_future().get();
  EXPECT_FALSE(ran);
}

} // namespace
} // namespace palvane::shell
