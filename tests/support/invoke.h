#pragma once

#include "json/strict_json.h"
#include <string>
#include <vector>

namespace palvane::testing {

struct InvokeRun {
  int exit_code = -1;
  std::vector<json::Value> lines; // every line of standard output, parsed
  std::string errors;             // standard error
};

// Runs the palvane-invoke test driver with these arguments (no shell in between).
InvokeRun run_invoke(const std::vector<std::string>& arguments);

// One call: `palvane-invoke command args`; the last line is the answer.
json::Value invoke(const std::string& command, const std::string& args_json);

} // namespace palvane::testing
