/*
 * Turns a child run's output into a one-line summary. Standard output and standard error are
 * joined by a line feed and decoded lossily. Control characters other than line feeds are removed,
 * then colour codes and blank lines are dropped. The last four lines are kept and joined with " ·
 * ", with a note added when the run hit its time limit.
 */
#include "coreinstall/process_failure_summary.h"

#include "text/unicode.h"
#include "text/utf8.h"
#include "text/utf8_decoder.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace palvane::coreinstall {

namespace {

constexpr std::size_t kKeptLines = 4;
constexpr std::string_view kSeparator = " \u00B7 ";
constexpr std::string_view kStoppedNote = "stopped at its time limit";

// This removes C0 controls except line feed, so carriage return, tab and ESC go, along with DEL
// and the C1 range 0x80–0x9F. With ESC gone, a colour code is left as text such as "[1m".
bool is_removed_control(char32_t c) {
  return (c <= 0x1F && c != '\n') || (c >= 0x7F && c <= 0x9F);
}

// Text without C0 and C1 control characters, line feeds kept; the input is valid UTF-8.
std::string without_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each step copies the code point's own bytes, using the length decode_utf8_at reports.
  for (std::size_t offset = 0; offset < text.size();) {
    const text::DecodedCodePoint step = text::decode_utf8_at(text, offset);
    if (!is_removed_control(step.code_point)) {
      out.append(text.substr(offset, step.length));
    }
    offset += step.length;
  }
  return out;
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Removes leading codes such as "[1m" until the first "[" does not start one.
void remove_colour_codes(std::string& line) {
  while (true) {
    const std::size_t open = line.find('[');
    if (open == std::string::npos) {
      return;
    }
    const std::size_t close = line.find('m', open);
    // At most three characters may lie between "[" and "m". "[0;1m" is removed, while "[38;5m"
    // stops the loop and stays.
    if (close == std::string::npos || close - open > 4) {
      return;
    }
    const bool only_digits = std::all_of(line.begin() + static_cast<std::ptrdiff_t>(open) + 1,
                                         line.begin() + static_cast<std::ptrdiff_t>(close),
                                         [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
    if (!only_digits) {
      return;
    }
    // Each round takes the first "[" anywhere in the line. "[1merror[0m" becomes "error[0m" and
    // then "error", while a non-code "[" stops any later codes from being removed.
    line.erase(open, close - open + 1);
  }
}

} // namespace

std::vector<std::string> strip_ansi_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (std::string line : lines) {
    remove_colour_codes(line);
    std::string trimmed = text::trim_white_space(line);
    if (!trimmed.empty()) {
      kept.push_back(std::move(trimmed));
    }
  }
  return kept;
}

std::string summarize_process_failure(const platform::ChildRun& run) {
  const std::string joined =
      text::lossy_utf8(run.standard_output) + "\n" + text::lossy_utf8(run.standard_error);
  std::vector<std::string> lines = strip_ansi_lines(split_lines(without_controls(joined)));
  // Keeps the last four lines. From six lines, the third to sixth remain.
  if (lines.size() > kKeptLines) {
    lines.erase(lines.begin(), lines.end() - kKeptLines);
  }
  // The note is added after the trimming, so a summary can have five parts. Empty output gives an
  // empty summary or just the note.
  if (run.stopped_at_time_limit) {
    lines.emplace_back(kStoppedNote);
  }
  std::string summary;
  for (const std::string& line : lines) {
    if (!summary.empty()) {
      summary += kSeparator;
    }
    summary += line;
  }
  return summary;
}

} // namespace palvane::coreinstall
