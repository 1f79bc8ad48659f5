#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace palvane::platform {

// What to start. The child's standard input is the null device; both outputs are captured.
struct ChildCommand {
  // A full path, or a bare name that the system looks up on the search path.
  std::filesystem::path program;
  // Each one a separate argument of the child (quoted by the Windows rules on Windows).
  std::vector<std::string> arguments;
  // Appended after the arguments without any quoting, for programs such as cmd.exe that parse
  // their own command line. On Linux it reaches the child as one more argument.
  std::optional<std::string> verbatim_tail;
  // The child's working folder; the caller's own when absent.
  std::optional<std::filesystem::path> working_folder;
  // Variables added to (or replacing those of) the caller's environment.
  std::vector<std::pair<std::string, std::string>> added_environment;
  // CREATE_NO_WINDOW on Windows; there is no console window to avoid elsewhere.
  bool no_window = false;
  // After this the child and its descendants are killed and the run counts as failed.
  std::chrono::milliseconds time_limit = std::chrono::seconds(120);
};

// Each captured stream keeps at most this much: its end, which holds the last words.
inline constexpr std::size_t kCapturedOutputLimit = 4 * 1024 * 1024;

// A child that started and ended, by itself or at its time limit.
struct ChildRun {
  // The exit code; on Linux a child ended by a signal gives 128 plus the signal number.
  std::uint32_t exit_code = 0;
  std::string standard_output;
  std::string standard_error;
  // The time limit passed: the child was killed, and exit_code is not its own.
  bool stopped_at_time_limit = false;

  bool succeeded() const { return exit_code == 0 && !stopped_at_time_limit; }
};

// Starts the child and waits for it, draining both outputs together so neither can fill up.
// The error is the system's text when the child cannot be started.
std::expected<ChildRun, std::string> run_child(const ChildCommand& command);

} // namespace palvane::platform
