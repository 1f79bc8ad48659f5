/*
 * Turns a CoreUpdateStatus into the JSON object the Settings page reads, always with all six keys,
 * so that an absent optional appears as null rather than a missing key.
 */
#include "coreinstall/core_update_status.h"

namespace palvane::coreinstall {
namespace {

json::Value text_or_null(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value(nullptr);
}

} // namespace

json::Value to_json(const CoreUpdateStatus& status) {
  json::Value out = json::Value::object();
  out["status"] = status.status;
  out["installed"] = text_or_null(status.installed);
  out["latest"] = text_or_null(status.latest);
  out["notes"] = text_or_null(status.notes);
  out["detail"] = status.detail;
  out["location"] = text_or_null(status.location);
  return out;
}

} // namespace palvane::coreinstall
