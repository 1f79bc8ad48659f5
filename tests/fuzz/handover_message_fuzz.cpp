// The hand-over a later start sends to the first copy. A message that is taken holds no NUL and
// reads back the same once written again. The input's lines, taken as a start (its arguments, then
// its folder), always hand over: unchanged where they are UTF-8, with U+FFFD where they are not.
#include "fuzz_check.h"
#include "platform/handover_message.h"
#include "text/utf8.h"

#include <algorithm>
#include <string>
#include <vector>

using palvane::fuzz::check;
namespace platform = palvane::platform;
namespace text = palvane::text;

namespace {

bool same(const platform::Handover& a, const platform::Handover& b) {
  return a.arguments == b.arguments && a.working_folder == b.working_folder;
}

bool holds_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

platform::Handover start_from_lines(std::string_view input) {
  std::vector<std::string> lines;
  for (std::size_t begin = 0;;) {
    const std::size_t end = input.find('\n', begin);
    lines.emplace_back(input.substr(begin, end - begin));
    if (end == std::string_view::npos) {
      break;
    }
    begin = end + 1;
  }
  std::string folder = std::move(lines.back());
  lines.pop_back();
  return {std::move(lines), std::move(folder)};
}

void check_received(std::string_view input) {
  const auto received = platform::read_handover_message(input);
  if (!received) {
    return;
  }
  check(!holds_nul(received->working_folder) &&
            std::ranges::none_of(received->arguments, holds_nul),
        "a hand-over taken holds no NUL", input);
  const std::string written = platform::handover_message(*received);
  const auto again = platform::read_handover_message(written);
  check(again && same(*again, *received), "a hand-over taken reads back the same once written",
        written);
}

void check_sent(std::string_view input) {
  // No start has an argument or folder with a NUL in it.
  if (holds_nul(input)) {
    return;
  }
  const platform::Handover start = start_from_lines(input);
  const std::string message = platform::handover_message(start);
  const auto taken = platform::read_handover_message(message);
  check(taken.has_value(), "a start's hand-over is taken", message);

  platform::Handover expected;
  for (const std::string& argument : start.arguments) {
    expected.arguments.push_back(text::lossy_utf8(argument));
  }
  expected.working_folder = text::lossy_utf8(start.working_folder);
  check(same(*taken, expected), "a start's hand-over arrives as sent, in UTF-8", message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view input = palvane::fuzz::as_text(data, size);
  check_received(input);
  check_sent(input);
  return 0;
}
