/*
 * Attaches a JSON value to a request as its body, together with the content type.
 */
#include "cabinets/json_body.h"

#include "cabinets/core_api.h"

namespace palvane::cabinets {

void set_json_body(net::Request& request, const json::Value& value) {
  request.headers.set("Content-Type", std::string(core_api::json_content_type));
  request.body = json::to_compact_text(value);
}

} // namespace palvane::cabinets
