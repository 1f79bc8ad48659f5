// The strict JSON reader: an accepted text written compactly reads back as an equal value, no
// accepted value nests deeper than the limit, the same value wrapped to past the limit is
// refused, and every error is one line of UTF-8 text.
#include "fuzz_check.h"
#include "text/utf8.h"

#include "json/strict_json.h"
#include <algorithm>
#include <string>

using palvane::fuzz::check;
namespace json = palvane::json;
namespace text = palvane::text;

namespace {

// Open containers, counting the value itself when it is one.
std::size_t depth_of(const json::Value& value) {
  if (!value.is_structured()) {
    return 0;
  }
  std::size_t deepest = 0;
  for (const auto& child : value) {
    deepest = std::max(deepest, depth_of(child));
  }
  return deepest + 1;
}

bool is_one_line(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view input = palvane::fuzz::as_text(data, size);
  const auto value = json::parse_strict(input);
  if (!value) {
    check(!value.error().empty() && is_one_line(value.error()), "an error is one line",
          value.error());
    check(text::is_valid_utf8(value.error()), "an error is UTF-8", value.error());
    return 0;
  }
  const std::size_t depth = depth_of(*value);
  check(depth <= json::max_depth, "no accepted value nests past the limit", input);

  const std::string text = json::to_compact_text(*value);
  const auto again = json::parse_strict(text);
  check(again.has_value(), "compact text reads back", text);
  check(*again == *value, "compact text reads back as an equal value", text);
  check(json::to_compact_text(*again) == text, "compact text is stable", text);

  // Wrapped in arrays up to the limit, only a value without containers still fits.
  const std::size_t wrap = json::max_depth;
  const std::string wrapped = std::string(wrap, '[') + std::string(input) + std::string(wrap, ']');
  const auto deep = json::parse_strict(wrapped);
  check(deep.has_value() == (depth == 0), "a value nested past the limit is refused", input);
  if (!deep) {
    check(deep.error().starts_with("nesting deeper than"), "the refusal names the nesting",
          deep.error());
  }
  return 0;
}
