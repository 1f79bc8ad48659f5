#pragma once

#include "cabinets/address.h"
#include "net/http_types.h"

#include "json/strict_json.h"
#include <expected>
#include <string>

namespace palvane::cabinets {

// The add-on routes' own reading of an outcome: their bodies are read whatever the status, a
// body that is no JSON counts as null, a 409 is a success, and a failing reply may explain itself
// in a string "error". `listing` tells the list request, whose 404 means an older Core. A request
// that was not sent names `cabinet`.
std::expected<json::Value, std::string> judge_addon_reply(const net::Outcome& outcome, bool listing,
                                                          const ApiAddress& cabinet);

} // namespace palvane::cabinets
