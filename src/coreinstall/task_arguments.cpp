/*
 * Splits a task's argument line, walking it one UTF-8 sequence at a time and copying each
 * sequence's bytes whole.
 */
#include "coreinstall/task_arguments.h"

#include "text/utf8_decoder.h"

namespace palvane::coreinstall {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

} // namespace

std::vector<std::string> split_task_arguments(std::string_view line) {
  std::vector<std::string> arguments;
  std::string current;
  // started marks an argument in progress even when its text is still empty, so a lone "" yields
  // one empty argument.
  bool started = false;
  bool quoted = false;
  for (std::size_t offset = 0; offset < line.size();) {
    const text::DecodedCodePoint step = text::decode_utf8_at(line, offset);
    const std::string_view character = line.substr(offset, step.length);
    offset += step.length;
    if (character == "\"") {
      quoted = !quoted;
      started = true;
    } else if (step.valid && !quoted && is_white_space(step.code_point)) {
      if (started) {
        arguments.push_back(std::move(current));
      }
      current.clear();
      started = false;
    } else {
      current += character;
      started = true;
    }
  }
  if (started) {
    arguments.push_back(std::move(current));
  }
  return arguments;
}

} // namespace palvane::coreinstall
