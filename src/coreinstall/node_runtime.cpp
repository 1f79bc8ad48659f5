/*
 * Finds a node.exe whose ABI the release has a Windows x64 build for. It gathers candidate paths
 * in priority order and drops those that do not lead to a regular file, plus neighbouring
 * duplicates. It then runs each survivor with "-p process.versions.modules" until one reports an
 * ABI that find_core_asset accepts. Each candidate costs a child process, so the search blocks
 * while they run.
 */
#include "coreinstall/node_runtime.h"

#include "coreinstall/child_process.h"
#include "coreinstall/path_comparison.h"
#include "coreinstall/system_tool.h"
#include "platform/env.h"
#include "platform/file_kind.h"
#include "platform/path_text.h"
#include "text/unicode.h"
#include "text/utf8.h"

#include <algorithm>
#include <fmt/format.h>
#include <system_error>
#include <vector>

namespace palvane::coreinstall {

namespace {

using Candidates = std::vector<std::filesystem::path>;

// Takes every entry under home\runtime, not only node-* folders. Entries without a node.exe are
// dropped later by the regular-file filter. A missing runtime folder adds nothing.
void add_runtime_entries(const std::filesystem::path& home, Candidates& candidates) {
  std::error_code error;
  std::filesystem::directory_iterator entries(home / "runtime", error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    candidates.push_back(entries->path() / "node.exe");
  }
}

bool leads_to_regular_file(const std::filesystem::path& path) {
  return platform::target_kind(path) == platform::FileKind::regular_file;
}

// Windows searches the current folder before the search path, so a node.exe planted there
// would be found first.
bool lies_in_current_folder(const std::filesystem::path& path) {
  // Both paths are compared through normalize_path, so case and trailing separators do not matter.
  // Only a node.exe directly in the current folder is excluded, not one in a subfolder.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error || normalize_path(absolute.parent_path()) == normalize_path(here);
}

void add_where_lines(Candidates& candidates) {
  platform::ChildCommand command = no_window_command(system_tool_path("where.exe"));
  command.arguments = {"node"};
  const auto run = platform::run_child(command);
  if (!run) {
    return;
  }
  const std::string output = text::lossy_utf8(run->standard_output);
  std::size_t start = 0;
  while (start < output.size()) {
    // Lines end at line feeds. Trimming removes the carriage return of CRLF output.
    const std::size_t end = std::min(output.find('\n', start), output.size());
    const std::string line =
        text::trim_white_space(std::string_view(output).substr(start, end - start));
    start = end + 1;
    const std::filesystem::path path = platform::path_of_text(line);
    // Blank lines, entries that are not regular files, and a node.exe in the current folder are
    // all skipped.
    if (!line.empty() && leads_to_regular_file(path) && !lies_in_current_folder(path)) {
      candidates.push_back(path);
    }
  }
}

void add_program_folder(const char* variable, Candidates& candidates) {
  if (const auto folder = platform::env_path(variable)) {
    candidates.push_back(*folder / "nodejs" / "node.exe");
  }
}

Candidates candidates_for(const std::filesystem::path& home) {
  Candidates candidates;
  // Only the exact text "download" limits the search to the home's runtimes.
  if (platform::env_text("PALVANE_COMPANION_NODE") == "download") {
    add_runtime_entries(home, candidates);
    std::erase_if(candidates, [](const auto& path) { return !leads_to_regular_file(path); });
    return candidates;
  }
  add_where_lines(candidates);
  add_program_folder("ProgramFiles", candidates);
  add_program_folder("ProgramW6432", candidates);
  add_runtime_entries(home, candidates);
  std::erase_if(candidates, [](const auto& path) { return !leads_to_regular_file(path); });
  // where.exe often lists the very node.exe that ProgramFiles names next.
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  return candidates;
}

bool is_ascii_digits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::optional<NodeRuntime> find_node_runtime(const std::filesystem::path& home,
                                             const Manifest& manifest) {
  // The order of candidates_for decides which runtime wins. A candidate that cannot run or has no
  // matching build is skipped.
  for (const std::filesystem::path& candidate : candidates_for(home)) {
    const auto abi = read_node_abi(candidate);
    if (abi && find_core_asset(manifest, "windows", "x64", *abi)) {
      return NodeRuntime{candidate, *abi};
    }
  }
  return std::nullopt;
}

std::expected<std::string, std::string> read_node_abi(const std::filesystem::path& node) {
  platform::ChildCommand command = no_window_command(node);
  command.arguments = {"-p", "process.versions.modules"};
  const auto run = platform::run_child(command);
  if (!run) {
    return std::unexpected(
        fmt::format("Cannot run the service's Node at {}.", platform::display_text(node)));
  }
  // Trimmed output, so "127\r\n" gives "127".
  std::string abi = text::trim_white_space(text::lossy_utf8(run->standard_output));
  // A failed run is refused even when it printed digits.
  if (!run->succeeded() || !is_ascii_digits(abi)) {
    return std::unexpected("The service's Node did not report its ABI.");
  }
  return abi;
}

} // namespace palvane::coreinstall
