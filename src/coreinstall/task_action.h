#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// The program and service script of the task's first action, as texts.
struct TaskAction {
  std::string node;
  std::string script; // ends in ".mjs"

  bool operator==(const TaskAction&) const = default;
};

// Reads the task query's answer (PowerShell's output, decoded and trimmed, not empty): node and
// script of the action, run directly or through conhost.exe. The errors are the texts
// kTaskUnreadable and kTaskScriptUnrecognized.
std::expected<TaskAction, std::string> task_action_of(std::string_view query_answer);

} // namespace palvane::coreinstall
