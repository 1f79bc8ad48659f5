#pragma once

#include "cabinets/address.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

inline constexpr std::chrono::seconds kProbeTimeLimit{4}; // the whole request
// A longer health reply is no answer.
inline constexpr std::size_t kHealthBodyCap = 64 * 1024;
inline constexpr std::chrono::milliseconds kWaitInterval{750};

// Asks the API's "/health" once, with a client of its own: the string "version" of a 2xx JSON
// reply, or nothing for any failure (redirects are not followed). Blocks for up to
// kProbeTimeLimit. The base address has no trailing "/".
std::optional<std::string>
probe_core_version(std::string_view base_address = cabinets::core_address);

// Probes until Core answers, with exactly the expected version when one is given, while the limit
// has not passed before a probe; the version Core reported, or nothing once the limit passed.
// The last probe may start just before the limit and run its own time past it.
std::optional<std::string> wait_for_core(const std::optional<std::string>& expected,
                                         std::chrono::milliseconds limit,
                                         std::string_view base_address = cabinets::core_address);

} // namespace palvane::coreinstall
