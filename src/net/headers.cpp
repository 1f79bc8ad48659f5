/*
 * Keeps header fields in a vector in insertion order, with repeats allowed, and compares names
 * through same_name, which ignores ASCII case. set removes every field of that name before
 * appending, so a replaced field moves to the end, and find returns the first match. is_token and
 * is_sendable_value decide what may go out on the wire.
 */
#include "net/headers.h"

#include <algorithm>

namespace palvane::net {

namespace {

// ASCII only and independent of locale; bytes 0x80 and above are left as they are.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

Headers::Headers(std::initializer_list<Header> fields) : fields_(fields) {}

void Headers::add(std::string name, std::string value) {
  fields_.push_back({std::move(name), std::move(value)});
}

// E.g. setting "Accept" when two Accept fields exist leaves a single Accept field, now last.
void Headers::set(std::string name, std::string value) {
  remove(name);
  add(std::move(name), std::move(value));
}

void Headers::remove(std::string_view name) {
  std::erase_if(fields_, [&](const Header& field) { return same_name(field.name, name); });
}

void Headers::remove_if(const std::function<bool(std::string_view name)>& unwanted) {
  std::erase_if(fields_, [&](const Header& field) { return unwanted(field.name); });
}

// The view points into fields_, so any later add, set or remove can leave it dangling.
std::optional<std::string_view> Headers::find(std::string_view name) const {
  auto found =
      std::ranges::find_if(fields_, [&](const Header& f) { return same_name(f.name, name); });
  if (found == fields_.end()) {
    return std::nullopt;
  }
  return std::string_view{found->value};
}

// ranges::equal also requires equal lengths, so "Host" never matches "Hos".
bool same_name(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return lower(x) == lower(y); });
}

bool name_starts_with(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && same_name(name.substr(0, prefix.size()), prefix);
}

// An empty name is not a token; every character must be a letter, digit or one of the listed
// symbols.
bool is_token(std::string_view text) {
  constexpr std::string_view symbols = "!#$%&'*+-.^_`|~";
  return !text.empty() && std::ranges::all_of(text, [&](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           symbols.find(c) != std::string_view::npos;
  });
}

// Tab is allowed, other C0 controls and DEL are not; bytes 0x80 and above pass, and so does an
// empty value.
bool is_sendable_value(std::string_view text) {
  return std::ranges::none_of(text, [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

} // namespace palvane::net
