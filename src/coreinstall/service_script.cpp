#include "coreinstall/service_script.h"

#include "coreinstall/core_service.h"
#include "platform/path_components.h"
#include "platform/path_text.h"
#include "text/unicode.h"
#include "text/utf8.h"

#include "json/strict_json.h"
#include <fmt/format.h>
#include <optional>
#include <vector>

namespace palvane::coreinstall {

namespace {

constexpr std::string_view kEnvLine = "const ENV = ";
constexpr std::string_view kEnvSpread = "...process.env, ...";
constexpr std::string_view kEnvEnd = "};";

// An empty text or one holding a NUL names no file; the system would read the NUL as the end.
bool names_a_path(std::string_view text) {
  return !text.empty() && text.find('\0') == std::string_view::npos;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    if (end == std::string_view::npos) {
      return lines;
    }
    start = end + 1;
  }
}

// What follows `start` on the first line that begins with it once trimmed; only that line counts.
std::optional<std::string> rest_of_first_line(const std::vector<std::string_view>& lines,
                                              std::string_view start) {
  for (const std::string_view line : lines) {
    const std::string trimmed = text::trim_white_space(line);
    if (trimmed.starts_with(start)) {
      return trimmed.substr(start.size());
    }
  }
  return std::nullopt;
}

std::optional<std::string> api_module_of(const std::vector<std::string_view>& lines) {
  const auto rest = rest_of_first_line(lines, kApiLineStart);
  if (!rest) {
    return std::nullopt;
  }
  std::string literal = text::trim_white_space(*rest);
  while (literal.ends_with(';')) {
    literal.pop_back();
  }
  const auto value = json::parse_strict(literal);
  if (!value || !value->is_string() || !names_a_path(value->get_ref<const std::string&>())) {
    return std::nullopt;
  }
  return value->get<std::string>();
}

std::optional<std::string> home_of(const std::vector<std::string_view>& lines) {
  const auto rest = rest_of_first_line(lines, kEnvLine);
  if (!rest) {
    return std::nullopt;
  }
  const std::size_t spread = rest->find(kEnvSpread);
  if (spread == std::string::npos) {
    return std::nullopt;
  }
  const std::string own =
      text::trim_white_space(std::string_view(*rest).substr(spread + kEnvSpread.size()));
  if (!own.ends_with(kEnvEnd)) {
    return std::nullopt;
  }
  const auto value = json::parse_strict(
      text::trim_white_space(std::string_view(own).substr(0, own.size() - kEnvEnd.size())));
  if (!value || !value->is_object()) {
    return std::nullopt;
  }
  const auto home = value->find("PALVANE_HOME");
  if (home == value->end() || !home->is_string() ||
      !names_a_path(home->get_ref<const std::string&>())) {
    return std::nullopt;
  }
  return home->get<std::string>();
}

// Two folders above the script; an empty path names no folder, so it counts as none.
std::optional<std::filesystem::path> home_above(const std::filesystem::path& script) {
  const auto folder = platform::parent(script);
  const auto home = folder ? platform::parent(*folder) : std::nullopt;
  if (!home || home->empty()) {
    return std::nullopt;
  }
  return home;
}

} // namespace

std::string script_unreadable(const std::filesystem::path& script) {
  return fmt::format(fmt::runtime(kScriptUnreadable), platform::display_text(script));
}

std::expected<ServiceScript, std::string> read_service_script(std::string_view bytes,
                                                              const std::filesystem::path& script) {
  if (!text::is_valid_utf8(bytes)) {
    return std::unexpected(script_unreadable(script));
  }
  const std::vector<std::string_view> lines = lines_of(bytes);
  const auto api_module = api_module_of(lines);
  if (!api_module) {
    return std::unexpected(std::string(kScriptNamesNoApi));
  }
  const auto named_home = home_of(lines);
  const auto home =
      named_home ? std::optional(platform::path_of_text(*named_home)) : home_above(script);
  // A relative home would be read against the Companion's own working folder, which the task
  // never runs in; where the task's own folder is unknown, so is the home.
  if (!home || !home->is_absolute()) {
    return std::unexpected(std::string(kHomeNotLocated));
  }
  return ServiceScript{platform::path_of_text(*api_module), *home};
}

} // namespace palvane::coreinstall
