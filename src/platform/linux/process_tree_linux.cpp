#include "platform/linux/process_tree.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace palvane::platform {

std::optional<ProcessStat> read_process_stat(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!file || !std::getline(file, line)) {
    return std::nullopt;
  }
  // The command name in parentheses may hold anything, so fields are counted after its end.
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream fields(line.substr(name_end + 1));
  ProcessStat stat;
  stat.pid = pid;
  fields >> stat.state >> stat.parent;
  std::string skipped;
  for (int field = 5; field < 22 && fields; ++field) {
    fields >> skipped;
  }
  fields >> stat.start_time;
  if (!fields) {
    return std::nullopt;
  }
  return stat;
}

bool process_is_running(pid_t pid) {
  const auto stat = read_process_stat(pid);
  return stat && !stat->ended();
}

namespace {

std::vector<ProcessStat> running_processes() {
  std::vector<ProcessStat> processes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    if (auto stat = read_process_stat(static_cast<pid_t>(std::stol(name)));
        stat && !stat->ended()) {
      processes.push_back(*stat);
    }
  }
  return processes;
}

} // namespace

std::vector<ProcessStat> kill_process_tree(pid_t root) {
  // This process never stops itself, also when it lies in the tree (a caller's own ancestor).
  const pid_t self = getpid();
  const auto root_stat = read_process_stat(root);
  if (root == self || !root_stat || root_stat->ended() || kill(root, SIGSTOP) != 0) {
    return {};
  }
  std::vector<ProcessStat> tree{*root_stat};
  // Every member is stopped before its children are looked for, so a pass that finds no new
  // child means the tree is complete.
  for (bool grew = true; grew;) {
    grew = false;
    for (const ProcessStat& process : running_processes()) {
      const auto in_tree = [&](pid_t pid) {
        return std::any_of(tree.begin(), tree.end(), [&](const auto& p) { return p.pid == pid; });
      };
      if (process.pid != self && !in_tree(process.pid) && in_tree(process.parent) &&
          kill(process.pid, SIGSTOP) == 0) {
        tree.push_back(process);
        grew = true;
      }
    }
  }
  std::reverse(tree.begin(), tree.end());
  for (const ProcessStat& process : tree) {
    kill(process.pid, SIGKILL);
  }
  return tree;
}

} // namespace palvane::platform
