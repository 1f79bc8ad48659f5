/*
 * White-space trimming and splitting walk the text one decoded UTF-8 step at a time, so multi-byte
 * spaces such as U+3000 count. Ill-formed bytes advance by the decoder's length without being
 * white space. Lower-casing hands lossily repaired text to ICU.
 */
#include "text/unicode.h"

#include "text/utf8.h"
#include "text/utf8_decoder.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace palvane::text {

namespace {

// An ill-formed step decodes as U+FFFD, but it is never treated as white space.
bool is_white_space(const DecodedCodePoint& step) {
  return step.valid &&
         u_hasBinaryProperty(static_cast<UChar32>(step.code_point), UCHAR_WHITE_SPACE);
}

} // namespace

std::string trim_white_space(std::string_view text) {
  // Begin moves past each leading white step, and end moves past each non-white step, so trailing
  // white space is never included.
  std::size_t begin = 0;
  std::size_t end = 0; // one past the last character that is not white space
  bool leading = true;
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedCodePoint step = decode_utf8_at(text, offset);
    const bool white = is_white_space(step);
    offset += step.length;
    if (white) {
      if (leading) {
        begin = offset;
      }
    } else {
      leading = false;
      end = offset;
    }
  }
  // Empty or all-white input leaves end at 0, which gives "". Example: " a " gives begin 1 and end
  // 2, so the result is "a".
  return end > begin ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::vector<std::string_view> split_at_white_space(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t field_start = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedCodePoint step = decode_utf8_at(text, offset);
    if (is_white_space(step)) {
      // Adjacent white steps produce no empty field, because field_start already equals offset.
      if (offset > field_start) {
        fields.push_back(text.substr(field_start, offset - field_start));
      }
      // The next field starts after the whole white step, which may be several bytes long.
      field_start = offset + step.length;
    }
    offset += step.length;
  }
  // Keeps the last field when the text does not end in white space.
  if (text.size() > field_start) {
    fields.push_back(text.substr(field_start));
  }
  return fields;
}

std::string to_lower(std::string_view text) {
  // Repaired first so that ICU receives well-formed UTF-8.
  const std::string valid = lossy_utf8(text);
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(valid);
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

} // namespace palvane::text
