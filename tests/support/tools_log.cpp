#include "tools_log.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace palvane::testing {

ToolsLog::ToolsLog()
    : file_(dir_.path() / "tools.log"), variable_("PALVANE_TOOLS_LOG", file_.string()) {}

std::vector<std::string> ToolsLog::tools() const {
  std::vector<std::string> names;
  std::ifstream lines(file_);
  std::string line;
  while (std::getline(lines, line)) {
    names.push_back(nlohmann::json::parse(line).at("tool").get<std::string>());
  }
  return names;
}

} // namespace palvane::testing
