#pragma once

#include "net/http_types.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace palvane::fuzz {

// An HTTP outcome from fuzz data: no response (for any reason), or a status from 0 to 999
// with a body in any state; the rest of the data is the body.
inline net::Outcome outcome_from(FuzzedDataProvider& provider) {
  if (provider.ConsumeIntegralInRange(0, 15) == 0) {
    net::NoResponse none;
    using Reason = net::NoResponse::Reason;
    none.reason =
        provider.PickValueInArray({Reason::timed_out, Reason::failed, Reason::refused,
                                   Reason::foreign_listener, Reason::unverified_listener});
    return std::unexpected(none);
  }
  net::Response response;
  response.status = provider.ConsumeIntegralInRange(0, 999);
  constexpr net::BodyState states[] = {net::BodyState::complete, net::BodyState::failed,
                                       net::BodyState::too_long, net::BodyState::timed_out,
                                       net::BodyState::stopped,  net::BodyState::not_read};
  // Mostly complete bodies, where the reading happens.
  const auto pick = provider.ConsumeIntegralInRange<std::size_t>(0, 2 * std::size(states) - 1);
  response.body.state = pick < std::size(states) ? net::BodyState::complete : states[pick % 6];
  response.body.bytes = provider.ConsumeRemainingBytesAsString();
  return response;
}

} // namespace palvane::fuzz
