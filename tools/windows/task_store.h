#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace palvane::tools {

// A started instance of a task, told apart from a later process with the same id by its start.
struct TaskInstance {
  pid_t pid = 0;
  unsigned long long start_time = 0;
};

struct TaskDefinition {
  std::string name;                     // as created, case kept
  std::string execute;                  // the action's program, quotes kept as given
  std::optional<std::string> arguments; // the action's argument line, if any
  std::string schedule;                 // ONLOGON
  std::string run_level;                // LIMITED or HIGHEST
  std::optional<TaskInstance> instance; // the last instance /Run started
};

// Tasks of the root folder, one JSON file each under <root>/System32/Tasks/, named by the task
// name in lower case (names compare without regard to case, as on Windows). Each instance of
// the store holds an exclusive lock on the folder while it lives, so calls do not interleave.
class TaskStore {
public:
  explicit TaskStore(const std::filesystem::path& windows_root);
  ~TaskStore();
  TaskStore(const TaskStore&) = delete;
  TaskStore& operator=(const TaskStore&) = delete;

  std::optional<TaskDefinition> load(const std::string& name) const;
  void save(const TaskDefinition& task) const;
  bool remove(const std::string& name) const;

  // Where an instance's output goes: <root>/System32/LogFiles/Tasks/<name>.log.
  std::filesystem::path log_path(const std::string& name) const;
  std::filesystem::path working_folder() const { return system32_; }

private:
  std::filesystem::path file_of(const std::string& name) const;

  std::filesystem::path system32_;
  std::filesystem::path folder_;
  int lock_fd_ = -1;
};

// Whether the instance still runs (same process id and start time, not ended).
bool instance_running(const TaskInstance& instance);

// The task name of a /TN value: a name in the root folder, with or without a leading "\".
// Refuses names in other folders; nothing when the name is not valid on Windows.
std::optional<std::string> root_task_name(std::string_view value);

} // namespace palvane::tools
