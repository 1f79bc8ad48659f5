#include "coreinstall/junction_switch.h"

#include "coreinstall/child_process.h"
#include "coreinstall/process_failure_summary.h"
#include "coreinstall/system_tool.h"
#include "platform/file_kind.h"
#include "platform/links.h"
#include "platform/path_text.h"
#include "platform/windows_command_line.h"
#include "text/unicode.h"
#include "text/utf8.h"

#include <fmt/format.h>

namespace palvane::coreinstall {

namespace {

// The one verbatim argument of cmd.exe, or nothing when a path holds what cmd.exe would expand
// or act on even inside double quotes.
std::optional<std::string> mklink_line(const std::filesystem::path& junction,
                                       const std::filesystem::path& target) {
  // cmd_quoted answers nothing for a text it will not quote, which makes the whole line nothing.
  const auto quoted_junction = platform::cmd_quoted(platform::argument_text(junction));
  const auto quoted_target = platform::cmd_quoted(platform::argument_text(target));
  if (!quoted_junction || !quoted_target) {
    return std::nullopt;
  }
  // /d stops cmd.exe from running AutoRun commands, and /c runs the one command and exits.
  return "/d /c mklink /J " + *quoted_junction + " " + *quoted_target;
}

std::string mklink_failure(const platform::ChildRun& run) {
  const std::string output = text::trim_white_space(text::lossy_utf8(run.standard_output));
  // The real tool may give its reason on standard error alone.
  return "mklink /J failed: " + (output.empty() ? summarize_process_failure(run) : output);
}

} // namespace

// The prefix is stripped only from valid UTF-8 longer than the four-character prefix itself; any
// other text is returned unchanged.
std::string without_verbatim_prefix(std::string_view target) {
  if (target.size() > 3 && text::is_valid_utf8(target) &&
      (target.starts_with("\\\\?\\") || target.starts_with("\\??\\"))) {
    target.remove_prefix(4);
  }
  return std::string(target);
}

// Nothing when the link target cannot be read; callers treat that as an unknown target.
std::optional<std::filesystem::path> junction_target(const std::filesystem::path& junction) {
  const auto target = platform::read_link_target(junction);
  if (!target) {
    return std::nullopt;
  }
  return platform::path_of_text(without_verbatim_prefix(platform::argument_text(*target)));
}

// Runs the same test as switch_junction, so apply can refuse a path before Core is stopped.
std::optional<std::string> refuse_junction(const std::filesystem::path& junction,
                                           const std::filesystem::path& target) {
  if (mklink_line(junction, target)) {
    return std::nullopt;
  }
  return fmt::format(
      "Cannot point {} at {}: a path holds %, !, ^, a double quote or a control character.",
      platform::display_text(junction), platform::display_text(target));
}

std::expected<std::optional<std::filesystem::path>, std::string>
switch_junction(const std::filesystem::path& junction,
                const std::optional<std::filesystem::path>& target) {
  // With no target, nothing is created: the call only removes an existing junction.
  std::optional<std::string> line;
  if (target) {
    line = mklink_line(junction, *target);
    if (!line) {
      // refuse_junction always gives a message here, because mklink_line has just failed for the
      // same paths.
      return std::unexpected(*refuse_junction(junction, *target));
    }
  }

  std::optional<std::filesystem::path> previous;
  switch (platform::entry_kind(junction)) {
  case platform::FileKind::absent:
    break;
  case platform::FileKind::link:
    // The old target is read before the link is removed; when it cannot be read, `previous` stays
    // empty but the removal still goes ahead.
    previous = junction_target(junction);
    if (auto removed = platform::remove_link(junction); !removed) {
      return std::unexpected(fmt::format("Cannot remove the {} junction: {}",
                                         platform::display_text(junction), removed.error()));
    }
    break;
  // A real directory, file or any other kind is never replaced.
  default:
    return std::unexpected(
        fmt::format("{} is a real directory, not a junction; refusing to replace it.",
                    platform::display_text(junction)));
  }
  // A removal-only call ends here, answering the old target.
  if (!line) {
    return previous;
  }

  platform::ChildCommand command = no_window_command(system_tool_path("cmd.exe"));
  command.verbatim_tail = std::move(line);
  const auto run = platform::run_child(command);
  if (!run) {
    return std::unexpected("Cannot run mklink.");
  }
  // A failed mklink leaves the old junction already removed; callers restore it with
  // put_junction_back.
  if (!run->succeeded()) {
    return std::unexpected(mklink_failure(*run));
  }
  return previous;
}

// The target is recorded only for a link; for any other kind it stays empty.
JunctionBefore junction_before(const std::filesystem::path& junction) {
  JunctionBefore before{platform::entry_kind(junction)};
  if (before.kind == platform::FileKind::link) {
    before.target = junction_target(junction);
  }
  return before;
}

std::expected<void, std::string> put_junction_back(const std::filesystem::path& junction,
                                                   const JunctionBefore& before) {
  const platform::FileKind now = platform::entry_kind(junction);
  // Nothing is done when the kind is the same and, for a link, it still points at the recorded
  // target.
  const bool unchanged = now == before.kind && (now != platform::FileKind::link ||
                                                junction_target(junction) == before.target);
  if (unchanged) {
    return {};
  }
  // Only an absence, or a link whose target was read, can be recreated; switch_junction with an
  // empty target just removes what is there now.
  const bool restorable = before.kind == platform::FileKind::absent ||
                          (before.kind == platform::FileKind::link && before.target);
  if (!restorable) {
    return std::unexpected(
        fmt::format("where {} pointed before could not be read", platform::display_text(junction)));
  }
  if (auto restored = switch_junction(junction, before.target); !restored) {
    return std::unexpected(restored.error());
  }
  return {};
}

} // namespace palvane::coreinstall
