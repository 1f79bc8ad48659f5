/*
 * Small helpers that every tool shares. A call that cannot be handled goes through refuse, which
 * throws a Refusal with the reason. Names are compared by ASCII letter case only, and output lines
 * end in CRLF. windows_root finds the root folder from the path the tool was started by, and
 * refuses any other location. log_call appends one JSON line per call to the file named by
 * PALVANE_TOOLS_LOG.
 */
#include "support.h"

#include <cstdlib>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace palvane::tools {

void refuse(std::string_view reason) {
  throw Refusal{std::string(reason)};
}

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  // Only the letters A to Z change. Other bytes, including those of UTF-8 letters, are kept, so
  // "ÄB" becomes "Äb".
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return lower;
}

bool iequals(std::string_view a, std::string_view b) {
  return ascii_lower(a) == ascii_lower(b);
}

void print_line(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputs("\r\n", stream);
}

std::filesystem::path windows_root(const Invocation& call) {
  // A relative argv[0] is resolved against the current folder, without following links. For
  // example, /w/System32/WindowsPowerShell/v1.0/powershell.exe climbs two folders to /w/System32
  // and answers /w.
  const std::filesystem::path self = std::filesystem::absolute(call.self);
  std::filesystem::path folder = self.parent_path();
  if (iequals(call.tool, "powershell.exe")) {
    if (!iequals(folder.filename().string(), "v1.0") ||
        !iequals(folder.parent_path().filename().string(), "WindowsPowerShell")) {
      refuse("must be started as <root>/System32/WindowsPowerShell/v1.0/powershell.exe");
    }
    folder = folder.parent_path().parent_path();
  }
  if (!iequals(folder.filename().string(), "System32")) {
    refuse("must be started from <root>/System32");
  }
  return folder.parent_path();
}

void log_call(const Invocation& call) {
  const char* log = std::getenv("PALVANE_TOOLS_LOG");
  if (log == nullptr || *log == '\0') {
    return;
  }
  nlohmann::ordered_json line;
  line["tool"] = call.tool;
  line["arguments"] = call.arguments;
  std::error_code error;
  // The error_code overload gives an empty text instead of throwing when the current folder cannot
  // be read.
  line["folder"] = std::filesystem::current_path(error).string();
  // Only these variables are written, never the rest of the environment.
  nlohmann::ordered_json environment = nlohmann::ordered_json::object();
  for (const char* name : {"SystemRoot", "PALVANE_HOME", "NO_COLOR"}) {
    if (const char* value = std::getenv(name)) {
      environment[name] = value;
    }
  }
  line["environment"] = environment;
  // The replace handler turns invalid UTF-8 in arguments into replacement characters instead of
  // throwing.
  const std::string text =
      line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // One write per line keeps lines of calls running at the same time whole.
    [[maybe_unused]] const ssize_t written = write(fd, text.data(), text.size());
    close(fd);
  }
}

} // namespace palvane::tools
