#include "text/unicode.h"

#include "text/utf8.h"
#include "text/utf8_decoder.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace palvane::text {

std::string trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0; // one past the last character that is not white space
  bool leading = true;
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedCodePoint step = decode_utf8_at(text, offset);
    const bool white =
        step.valid && u_hasBinaryProperty(static_cast<UChar32>(step.code_point), UCHAR_WHITE_SPACE);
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
  return end > begin ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string to_lower(std::string_view text) {
  const std::string valid = lossy_utf8(text);
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(valid);
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

} // namespace palvane::text
