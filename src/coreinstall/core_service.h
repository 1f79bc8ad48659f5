#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// What the scheduled task "Palvane" runs, read afresh on every call. The paths stay as the task
// and the script give them, relative ones included.
struct CoreService {
  std::filesystem::path node;
  std::filesystem::path script;     // ends in ".mjs"
  std::filesystem::path api_module; // the script's "const API = " value
  std::filesystem::path home;       // its PALVANE_HOME, else two folders above the script

  bool operator==(const CoreService&) const = default;
};

// The only failures of read_core_service; kScriptUnreadable carries the script path for {}.
inline constexpr std::string_view kTaskQueryFailed = "Could not query the Palvane scheduled task.";
inline constexpr std::string_view kTaskUnreadable = "The Palvane scheduled task could not be read.";
inline constexpr std::string_view kTaskScriptUnrecognized =
    "The Palvane scheduled task does not run a recognized service script.";
inline constexpr std::string_view kScriptUnreadable =
    "Cannot read the Palvane service script at {}.";
inline constexpr std::string_view kScriptNamesNoApi =
    "The Palvane service script does not name its API.";
inline constexpr std::string_view kHomeNotLocated = "Cannot locate PALVANE_HOME.";

inline constexpr std::string_view kServiceTaskName = "Palvane";
// Far beyond any script Core writes; larger files are not read into memory.
inline constexpr std::size_t kMaxServiceScriptBytes = 4 * 1024 * 1024;

// The PowerShell script that prints the first action of the root-folder task named {} as one
// compact JSON object {"execute": …, "arguments": …}, or nothing when there is no such task.
inline constexpr std::string_view kServiceQuery =
    "$t = Get-ScheduledTask -TaskName '{}' -TaskPath '\\' -ErrorAction SilentlyContinue; if ($t) "
    "{ $a = $t.Actions[0]; [pscustomobject]@{ execute = $a.Execute; arguments = $a.Arguments } | "
    "ConvertTo-Json -Compress }";

// The query for the task "Palvane".
std::string service_query();

// Asks PowerShell for the task "Palvane" and reads the service script it runs: the service,
// nothing when there is no such task, or one of the texts above. Blocks until PowerShell ends.
// Writes nothing.
std::expected<std::optional<CoreService>, std::string> read_core_service();

} // namespace palvane::coreinstall
