// One program that stands in for the Windows tools the Companion and Core start. It is installed
// under several names in a Windows-like root and acts as the tool its own file name names.
#include "tools.h"

#include <exception>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

using palvane::tools::Invocation;

int dispatch(const Invocation& call) {
  using Tool = int (*)(const Invocation&);
  static const std::pair<const char*, Tool> tools[] = {
      {"schtasks.exe", palvane::tools::schtasks}, {"powershell.exe", palvane::tools::powershell},
      {"tasklist.exe", palvane::tools::tasklist}, {"taskkill.exe", palvane::tools::taskkill},
      {"tar.exe", palvane::tools::tar},           {"cmd.exe", palvane::tools::cmd},
      {"where.exe", palvane::tools::where},       {"conhost.exe", palvane::tools::conhost},
      {"explorer.exe", palvane::tools::explorer},
  };
  for (const auto& [name, tool] : tools) {
    if (palvane::tools::iequals(call.tool, name)) {
      return tool(call);
    }
  }
  palvane::tools::refuse("no stand-in has this name");
}

} // namespace

int main(int argc, char** argv) {
  Invocation call;
  call.self = argc > 0 ? argv[0] : "";
  call.tool = call.self.filename().string();
  call.arguments.assign(argv + std::min(argc, 1), argv + argc);
  palvane::tools::log_call(call);
  try {
    return dispatch(call);
  } catch (const palvane::tools::Refusal& refusal) {
    const std::string arguments =
        nlohmann::json(call.arguments)
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    fmt::print(stderr, "{} (Windows stand-in) refuses {}: {}\n", call.tool, arguments,
               refusal.reason);
    return 99;
  } catch (const std::exception& error) {
    fmt::print(stderr, "{} (Windows stand-in) failed: {}\n", call.tool, error.what());
    return 1;
  }
}
