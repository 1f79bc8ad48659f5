#pragma once

#include "net/http_types.h"

#include "json/strict_json.h"

namespace palvane::cabinets {

// Gives the request `value` as its compact JSON body, with Content-Type application/json.
void set_json_body(net::Request& request, const json::Value& value);

} // namespace palvane::cabinets
