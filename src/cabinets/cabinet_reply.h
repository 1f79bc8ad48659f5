#pragma once

#include "cabinets/address.h"
#include "net/http_types.h"

#include "json/strict_json.h"
#include <expected>
#include <string>

namespace palvane::cabinets {

// The cabinet requests' reading of an outcome: a 2xx reply's complete body read as strict JSON,
// or one fixed sentence for what happened, naming `cabinet` when the request was not sent. No
// sentence quotes the reply.
std::expected<json::Value, std::string> judge_cabinet_reply(const net::Outcome& outcome,
                                                            const ApiAddress& cabinet);

} // namespace palvane::cabinets
