#pragma once

#include "cabinets/address.h"
#include "cabinets/credential.h"

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace palvane::cabinets {

// The code shown on the sharing computer: six ASCII digits.
class PairingCode {
public:
  static std::expected<PairingCode, std::string> parse(std::string_view code);

  const std::string& text() const { return text_; }

private:
  explicit PairingCode(std::string code) : text_(std::move(code)) {}

  std::string text_;
};

// Trades the code for a share token: POST /pair with the code in its header, no body and no
// credential.
std::expected<Credential, std::string> pair_with_cabinet(const ApiAddress& address,
                                                         const PairingCode& code);

} // namespace palvane::cabinets
