#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::updates {

// The parsed form of a version text. Prerelease identifiers and build metadata are not kept.
struct ReleaseVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  bool prerelease = false;

  friend bool operator==(const ReleaseVersion&, const ReleaseVersion&) = default;
};

// Whether a text from outside may name a release: 1 to 64 ASCII letters, digits, ".", "+" and
// "-", not starting with "." and without "..". Says nothing about the version's shape.
bool is_valid_version_text(std::string_view text);

// Reads major.minor.patch after trimming white space and any leading lower-case "v"s; a "-"
// before the first "+" marks a prerelease. Nothing when there is no three-number core.
std::optional<ReleaseVersion> parse_version(std::string_view text);

// The version as a sentence shows it: with one leading "v", whether the text had one or not.
std::string shown_version(std::string_view text);

// Whether a is newer than b: larger numbers, or the same numbers with b a prerelease and a not.
bool is_newer(const ReleaseVersion& a, const ReleaseVersion& b);

} // namespace palvane::updates
