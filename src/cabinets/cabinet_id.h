#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace palvane::cabinets {

// The page's name for a saved connection: 1 to 100 bytes, used unchanged, blanks and all.
class CabinetId {
public:
  static std::expected<CabinetId, std::string> parse(std::string_view id);

  const std::string& text() const { return text_; }

private:
  explicit CabinetId(std::string id) : text_(std::move(id)) {}

  std::string text_;
};

} // namespace palvane::cabinets
