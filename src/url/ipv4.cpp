/*
 * Parses and serialises IPv4 hosts in the URL Standard's lenient form. split_on_dots cuts the text
 * into labels, and parse_ipv4_number reads each label as decimal, octal or hex. parse_ipv4 checks
 * the label count and the ranges, then packs the numbers into one 32-bit value. ends_in_a_number
 * uses the same label reader to decide whether a host must be handled as IPv4 at all, and
 * serialize_ipv4 writes the packed value back as four dotted decimal bytes.
 */
#include "url/ipv4.h"

#include <vector>

namespace palvane::url {
namespace {

// Always returns at least one part. An empty input gives one empty part, and "1.2." gives "1", "2"
// and a trailing empty part, which callers use to detect a trailing dot.
std::vector<std::string_view> split_on_dots(std::string_view input) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = input.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

// Returns -1 for a non-digit and for a digit not valid in the radix; for example '8' with radix 8
// gives 8, which is not below 8, so the result is -1.
int digit_value(char c, int radix) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < radix ? value : -1;
}

// Values past 2^32 are clamped: any of them already makes the address fail.
constexpr std::uint64_t too_big = std::uint64_t{1} << 33;

std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) {
    return std::nullopt;
  }
  int radix = 10;
  // A bare "0x" leaves nothing after the prefix, so the loop reads no digits and returns 0. A lone
  // "0" stays decimal because the octal branch needs at least two characters.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    const int digit = digit_value(c, radix);
    if (digit < 0) {
      return std::nullopt;
    }
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // Clamping keeps the multiplication from wrapping the 64-bit value, and the clamped value is
    // still above every limit that parse_ipv4 accepts.
    if (value > too_big) {
      value = too_big;
    }
  }
  return value;
}

} // namespace

bool ends_in_a_number(std::string_view domain) {
  auto parts = split_on_dots(domain);
  // A single trailing dot is ignored. An input that is only one empty label (the empty domain) is
  // not a number.
  if (parts.back().empty()) {
    if (parts.size() == 1) {
      return false;
    }
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // A label of ASCII digits counts as a number even when it is too large or is invalid octal, as
  // in "09". Other labels count only if they parse, for example "0x1f".
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) {
    return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  auto parts = split_on_dots(input);
  if (parts.back().empty() && parts.size() > 1) {
    parts.pop_back();
  }
  if (parts.size() > 4) {
    return std::nullopt;
  }
  std::vector<std::uint64_t> numbers;
  for (const auto part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) {
      return std::nullopt;
    }
    numbers.push_back(*number);
  }
  // Every part except the last must fit in one byte.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) {
      return std::nullopt;
    }
  }
  // The last part fills the bytes that are left, so with four numbers it must be below 2^8 and
  // with one below 2^32. For example, "1.65535" has two numbers, the limit is 2^24, and the
  // address is (1 << 24) + 65535 = 0x0100FFFF.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) {
    return std::nullopt;
  }
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) {
      out += '.';
    }
  }
  return out;
}

} // namespace palvane::url
