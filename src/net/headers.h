#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::net {

struct Header {
  std::string name;
  std::string value;
};

// Header fields in the order given or received; names keep their spelling, lookups ignore case.
class Headers {
public:
  Headers() = default;
  Headers(std::initializer_list<Header> fields);
  explicit Headers(std::vector<Header> fields) : fields_(std::move(fields)) {}

  void add(std::string name, std::string value);
  // Replaces every field of that name with one.
  void set(std::string name, std::string value);
  void remove(std::string_view name);
  void remove_if(const std::function<bool(std::string_view name)>& unwanted);

  // The first field of that name.
  std::optional<std::string_view> find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name).has_value(); }

  std::vector<Header>::const_iterator begin() const { return fields_.begin(); }
  std::vector<Header>::const_iterator end() const { return fields_.end(); }
  std::size_t size() const { return fields_.size(); }
  bool empty() const { return fields_.empty(); }

private:
  std::vector<Header> fields_;
};

// ASCII case-insensitive comparisons, as header names are compared.
bool same_name(std::string_view a, std::string_view b);
bool name_starts_with(std::string_view name, std::string_view prefix);

// RFC 9110 token: what a method or a header name must be.
bool is_token(std::string_view text);
// A field value that can be sent as it is: no control character but tab, no DEL.
bool is_sendable_value(std::string_view text);

} // namespace palvane::net
