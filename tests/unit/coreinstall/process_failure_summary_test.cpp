/*
 * Checks how summarize_process_failure turns a failed child run into one short line. Standard
 * output lines come before standard error lines, and each line loses colour codes, control
 * characters and surrounding white space, including Unicode spaces. Blank lines are dropped, and
 * the last four remaining lines are joined with a spaced middle dot. A run stopped at its time
 * limit gets a fixed note added after those lines. strip_ansi_lines is also checked alone for the
 * same per-line cleaning.
 */
#include "coreinstall/process_failure_summary.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

// Exit code is fixed at 1 so that only the two streams vary between cases.
platform::ChildRun run_with(std::string out, std::string err) {
  platform::ChildRun run;
  run.exit_code = 1;
  run.standard_output = std::move(out);
  run.standard_error = std::move(err);
  return run;
}

TEST(SummarizeProcessFailure, KeepsTheLastFourCleanedLines) {
  const struct {
    const char* name;
    std::string out;
    std::string err;
    std::string summary;
  } cases[] = {
      {"blank lines, spaces, CR LF and colour codes", "a\n\n  b  \r\n",
       "\x1b[31m"
       "c"
       "\x1b[0m",
       "a \u00B7 b \u00B7 c"},
      {"six lines keep the last four", "1\n2\n3\n", "4\n5\n6\n", "3 \u00B7 4 \u00B7 5 \u00B7 6"},
      {"output then error order", "out", "err", "out \u00B7 err"},
      {"empty", "", "", ""},
      {"only white space and codes", " \n\t\x1b[1m\x1b[0m\n", "\x1b[32m  \r\n", ""},
      {"a code with the m five bytes on stays", "\x1b[1;31mError", "", "[1;31mError"},
      {"the first bracket starts no code", "[info] \x1b[32mok", "", "[info] [32mok"},
      {"several codes in a row go", "\x1b[1m\x1b[31mfailed\x1b[0m: no", "", "failed: no"},
      {"letters between bracket and m stop", "[am] x", "", "[am] x"},
      {"C1 controls and tabs are removed",
       "a\tb\xC2\x85"
       "c\x7f",
       "", "abc"},
      {"invalid UTF-8 becomes U+FFFD", "bad \xFF byte", "", "bad \uFFFD byte"},
      {"unicode white space is trimmed", "\u00A0\u3000word\u2003", "", "word"},
      {"a final line feed starts no line", "x\n", "\n", "x"},
  };
  // Each expected summary is the exact string, so separators, trimming and the four-line window
  // are all checked at once.
  for (const auto& c : cases) {
    EXPECT_EQ(summarize_process_failure(run_with(c.out, c.err)), c.summary) << c.name;
  }
}

// The note comes after the four kept lines: five numbered lines show as 2 to 5 plus the note. With
// no output, the note stands alone with no separator.
TEST(SummarizeProcessFailure, SaysWhenTheTimeLimitStoppedTheRun) {
  platform::ChildRun run = run_with("1\n2\n3\n4\n5\n", "");
  run.stopped_at_time_limit = true;
  EXPECT_EQ(summarize_process_failure(run),
            "2 \u00B7 3 \u00B7 4 \u00B7 5 \u00B7 stopped at its time limit");
  run.standard_output.clear();
  EXPECT_EQ(summarize_process_failure(run), "stopped at its time limit");
}

// These lines carry bracket codes with no escape byte. "[0m" and "[32m" are removed, "[12345m"
// with five digits stays, and a line left blank by the removal, like "[0m" or "   ", is dropped
// rather than kept empty.
TEST(StripAnsiLines, CleansEachLineAndSkipsBlankOnes) {
  const std::vector<std::string> lines{"[0m", "  [32mready  ", "[12345m", "x[1mz", "   "};
  EXPECT_EQ(strip_ansi_lines(lines), (std::vector<std::string>{"ready", "[12345m", "xz"}));
}

} // namespace
} // namespace palvane::coreinstall
