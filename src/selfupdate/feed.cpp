#include "selfupdate/feed.h"

#include "json/strict_json.h"
#include <array>

namespace palvane::selfupdate {
namespace {

using json::Value;

// The members in the order of the array form.
constexpr std::array<std::string_view, 5> member_names{"version", "notes", "url", "sha256", "size"};
constexpr std::size_t notes_index = 1;

// The five values in order; notes is null here when the object leaves it out.
std::optional<std::array<const Value*, 5>> values_of(const Value& document) {
  std::array<const Value*, 5> values{};
  if (document.is_array()) {
    if (document.size() != values.size()) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] = &document[i];
    }
    return values;
  }
  if (!document.is_object()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto found = document.find(member_names[i]);
    if (found != document.end()) {
      values[i] = &*found;
    } else if (i != notes_index) {
      return std::nullopt;
    }
  }
  return values;
}

std::optional<std::string> text_of(const Value* value) {
  if (value == nullptr || !value->is_string()) {
    return std::nullopt;
  }
  return value->get<std::string>();
}

} // namespace

std::optional<Feed> read_feed(std::string_view text) {
  const auto document = json::parse_strict(text, member_names);
  if (!document) {
    return std::nullopt;
  }
  const auto values = values_of(*document);
  if (!values) {
    return std::nullopt;
  }
  const auto& v = *values;
  auto version = text_of(v[0]);
  auto notes = v[notes_index] == nullptr ? std::optional<std::string>("") : text_of(v[1]);
  auto url = text_of(v[2]);
  auto sha256 = text_of(v[3]);
  // The reader keeps whole numbers written without fraction or exponent as integers; a negative
  // one is signed and anything past 2^64 - 1 is read as a float.
  if (!version || !notes || !url || !sha256 || !v[4]->is_number_unsigned()) {
    return std::nullopt;
  }
  return Feed{std::move(*version), std::move(*notes), std::move(*url), std::move(*sha256),
              v[4]->get<std::uint64_t>()};
}

} // namespace palvane::selfupdate
