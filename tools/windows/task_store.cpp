/*
 * Keeps each root-folder task as a JSON file and serializes calls with a lock file. The
 * constructor creates the Tasks folder and blocks on an exclusive flock of .lock, which the
 * destructor releases by closing the descriptor. Loading and saving convert through to_json and
 * from_json. Saving writes a temporary file and renames it over the task file, so a reader never
 * sees a partial file. File names are the lower-cased task name, so lookups ignore case while the
 * stored name keeps its case.
 */
#include "task_store.h"

#include "platform/linux/process_tree.h"
#include "support.h"

#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/file.h>
#include <unistd.h>

namespace palvane::tools {

namespace {

nlohmann::json to_json(const TaskDefinition& task) {
  nlohmann::json json = {{"name", task.name},
                         {"execute", task.execute},
                         {"arguments", nullptr},
                         {"schedule", task.schedule},
                         {"run_level", task.run_level}};
  if (task.arguments) {
    json["arguments"] = *task.arguments;
  }
  if (task.instance) {
    json["instance"] = {{"pid", task.instance->pid}, {"start_time", task.instance->start_time}};
  }
  return json;
}

TaskDefinition from_json(const nlohmann::json& json) {
  TaskDefinition task;
  task.name = json.at("name").get<std::string>();
  task.execute = json.at("execute").get<std::string>();
  // A null arguments value reads as no arguments. A missing required key makes at throw.
  if (json.at("arguments").is_string()) {
    task.arguments = json.at("arguments").get<std::string>();
  }
  task.schedule = json.at("schedule").get<std::string>();
  task.run_level = json.at("run_level").get<std::string>();
  if (json.contains("instance")) {
    task.instance = TaskInstance{json["instance"].at("pid").get<pid_t>(),
                                 json["instance"].at("start_time").get<unsigned long long>()};
  }
  return task;
}

} // namespace

TaskStore::TaskStore(const std::filesystem::path& windows_root)
    : system32_(windows_root / "System32"), folder_(system32_ / "Tasks") {
  std::filesystem::create_directories(folder_);
  // flock waits until every other holder has closed its descriptor. The lock ends when this
  // descriptor is closed, or when the process exits.
  lock_fd_ = open((folder_ / ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ < 0 || flock(lock_fd_, LOCK_EX) != 0) {
    throw std::runtime_error("cannot lock the task folder " + folder_.string());
  }
}

TaskStore::~TaskStore() {
  close(lock_fd_);
}

std::filesystem::path TaskStore::file_of(const std::string& name) const {
  return folder_ / ascii_lower(name);
}

std::optional<TaskDefinition> TaskStore::load(const std::string& name) const {
  // A missing or unreadable file reads as no task. A file that is not valid JSON makes parse
  // throw.
  std::ifstream file(file_of(name));
  if (!file) {
    return std::nullopt;
  }
  return from_json(nlohmann::json::parse(file));
}

void TaskStore::save(const TaskDefinition& task) const {
  const std::filesystem::path target = file_of(task.name);
  // The temporary name starts with a dot, which root_task_name never accepts for a task, so it
  // cannot clash with a task file.
  const std::filesystem::path temporary = folder_ / (".new-" + ascii_lower(task.name));
  {
    std::ofstream file(temporary, std::ios::trunc);
    file << to_json(task).dump(2) << '\n';
    if (!file.flush()) {
      throw std::runtime_error("cannot write " + temporary.string());
    }
  }
  // Within one folder, rename replaces the target in a single step.
  std::filesystem::rename(temporary, target);
}

bool TaskStore::remove(const std::string& name) const {
  // Answers true only when a file was actually removed.
  return std::filesystem::remove(file_of(name));
}

std::filesystem::path TaskStore::log_path(const std::string& name) const {
  return system32_ / "LogFiles" / "Tasks" / (ascii_lower(name) + ".log");
}

bool instance_running(const TaskInstance& instance) {
  const auto stat = platform::read_process_stat(instance.pid);
  // A process id reused by a later process fails the start-time comparison and counts as not
  // running.
  return stat && !stat->ended() && stat->start_time == instance.start_time;
}

std::optional<std::string> root_task_name(std::string_view value) {
  if (!value.empty() && value.front() == '\\') {
    value.remove_prefix(1);
  }
  if (value.find('\\') != std::string_view::npos) {
    refuse("task folders other than the root folder are not supported");
  }
  // Refusing a leading dot also keeps the .lock and .new- files out of reach of task names.
  if (value.empty() || value == "." || value == ".." || value.front() == '.') {
    return std::nullopt;
  }
  for (const char c : value) {
    // Control characters and these reserved characters make a name invalid. For example, "a:b"
    // answers nothing.
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("/:*?\"<>|").find(c) != std::string_view::npos) {
      return std::nullopt;
    }
  }
  return std::string(value);
}

} // namespace palvane::tools
