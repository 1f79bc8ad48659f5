/*
 * Turns agent statuses into JSON for the Agents page: each record's keys are named after the
 * fields, and a whole report becomes an array in the report's own order.
 */
#include "agents/agent_status.h"

namespace palvane::agents {

json::Value to_json(const AgentStatus& status) {
  json::Value record = json::Value::object();
  record["name"] = status.name;
  record["status"] = status.status;
  record["path"] = status.path;
  record["entries"] = status.entries;
  record["note"] = status.note;
  record["instructions"] = status.instructions;
  record["instruction_path"] = status.instruction_path;
  record["startup"] = status.startup;
  record["edits"] = status.edits;
  return record;
}

// Each status becomes one record at the same position; an empty span yields an empty array rather
// than null.
json::Value to_json(std::span<const AgentStatus> report) {
  json::Value list = json::Value::array();
  for (const AgentStatus& status : report) {
    list.push_back(to_json(status));
  }
  return list;
}

} // namespace palvane::agents
