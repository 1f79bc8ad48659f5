#pragma once

#include "net/client.h"

#include <gtest/gtest.h>

namespace palvane::net {

// Sends through a freshly created client; a client that cannot be created fails the test.
inline Outcome send_once(const Request& request) {
  auto client = Client::create();
  if (!client) {
    ADD_FAILURE() << client.error();
    return std::unexpected(NoResponse{});
  }
  return client->send(request);
}

} // namespace palvane::net
