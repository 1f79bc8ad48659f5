#include "coreinstall/local_core.h"

namespace palvane::coreinstall {

std::expected<cabinets::LocalApiAddress, std::string>
require_local_core(std::string_view endpoint) {
  const auto normal = cabinets::ApiAddress::parse(endpoint);
  if (!normal) {
    return std::unexpected(normal.error());
  }
  // A normal form that does not parse again is refused like another host.
  auto local = cabinets::LocalApiAddress::parse(normal->text());
  if (!local) {
    return std::unexpected(
        "Core updates can only be applied to Palvane Core running on this computer.");
  }
  return local;
}

} // namespace palvane::coreinstall
