/*
 * Checks, parses, compares and formats release version texts. parse_version trims the text, drops
 * leading 'v's, cuts the core at the first '-' or '+', and needs exactly three decimal parts.
 * is_newer compares the three numbers in order, then ranks a prerelease below a release with the
 * same numbers.
 */
#include "updates/version.h"

#include "text/unicode.h"

#include <array>
#include <charconv>
#include <string>
#include <tuple>

namespace palvane::updates {

namespace {

bool is_ascii_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::optional<std::uint64_t> parse_number(std::string_view part) {
  if (part.empty()) {
    return std::nullopt;
  }
  // The digit check rejects signs and spaces before from_chars runs. Leading zeros pass, so "01"
  // gives 1.
  for (const char c : part) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
  if (error != std::errc() || end != part.data() + part.size()) {
    // Example: "18446744073709551616" is one past the largest uint64_t and fails here.
    return std::nullopt; // overflow
  }
  return value;
}

} // namespace

bool is_valid_version_text(std::string_view text) {
  if (text.empty() || text.size() > 64) {
    return false;
  }
  // A trailing '.' is still allowed.
  if (text.front() == '.' || text.find("..") != std::string_view::npos) {
    return false;
  }
  for (const char c : text) {
    if (!is_ascii_alnum(c) && c != '.' && c != '+' && c != '-') {
      return false;
    }
  }
  return true;
}

std::optional<ReleaseVersion> parse_version(std::string_view text) {
  const std::string trimmed = text::trim_white_space(text);
  std::string_view rest = trimmed;
  // "vv1.2.3" parses as well, but "V1.2.3" does not.
  while (!rest.empty() && rest.front() == 'v') {
    rest.remove_prefix(1);
  }
  const std::size_t core_end = rest.find_first_of("-+");
  const std::string_view core = rest.substr(0, core_end);
  // "1.2.3-rc.1" is a prerelease, but "1.2.3+build-5" is not, because '+' comes first.
  const bool prerelease = core_end != std::string_view::npos && rest[core_end] == '-';

  std::array<std::uint64_t, 3> numbers{};
  std::size_t start = 0;
  for (std::size_t index = 0; index < numbers.size(); ++index) {
    const std::size_t dot = core.find('.', start);
    const bool last = index + 1 == numbers.size();
    if (last != (dot == std::string_view::npos)) {
      return std::nullopt; // fewer or more than three parts
    }
    const auto number =
        parse_number(core.substr(start, last ? std::string_view::npos : dot - start));
    if (!number) {
      return std::nullopt;
    }
    numbers[index] = *number;
    // After the last part, dot is npos and start wraps to 0, but it is not read again.
    start = dot + 1;
  }
  return ReleaseVersion{numbers[0], numbers[1], numbers[2], prerelease};
}

bool is_newer(const ReleaseVersion& a, const ReleaseVersion& b) {
  const auto a_core = std::tie(a.major, a.minor, a.patch);
  const auto b_core = std::tie(b.major, b.minor, b.patch);
  // Compared in order, so 1.10.0 is newer than 1.9.9.
  if (a_core != b_core) {
    return a_core > b_core;
  }
  // Two prereleases with the same numbers give false both ways.
  return b.prerelease && !a.prerelease;
}

std::string shown_version(std::string_view text) {
  // The text is not trimmed, so any spaces are kept.
  return text.starts_with('v') ? std::string(text) : "v" + std::string(text);
}

} // namespace palvane::updates
