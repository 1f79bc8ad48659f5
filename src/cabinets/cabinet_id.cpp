/*
 * Accepts any identifier of 1 to 100 bytes unchanged; an empty or longer one gives a fixed
 * sentence.
 */
#include "cabinets/cabinet_id.h"

namespace palvane::cabinets {
namespace {

constexpr std::size_t max_id_bytes = 100;

} // namespace

std::expected<CabinetId, std::string> CabinetId::parse(std::string_view id) {
  if (id.empty() || id.size() > max_id_bytes) {
    return std::unexpected("Invalid cabinet identifier.");
  }
  return CabinetId(std::string(id));
}

} // namespace palvane::cabinets
