/*
 * Checks an address from the page and hands its serialised form to explorer.exe, found under the
 * system folder, to open it.
 */
#include "shell/open_console.h"

#include "platform/detached_child.h"
#include "platform/env.h"
#include "platform/system_root.h"
#include "url/url.h"

namespace palvane::shell {

std::filesystem::path explorer_path() {
  std::filesystem::path root = platform::env_path("SystemRoot").value_or(std::filesystem::path());
  // A relative SystemRoot would resolve against the current folder, so only an absolute one is
  // used.
  if (!root.is_absolute()) {
    root = platform::default_system_root();
  }
  return root / "explorer.exe";
}

CommandResult open_console(const std::string& endpoint) {
  const auto address = url::Url::parse(endpoint);
  if (!address) {
    return std::unexpected(std::string("Invalid address"));
  }
  // A parsed URL with another scheme, such as mailto: or file:, is rejected before any program
  // starts.
  const bool web_scheme = address->scheme() == "http" || address->scheme() == "https";
  const bool has_host = address->host().has_value() && !address->host()->empty();
  if (!web_scheme || !has_host || !address->username().empty() || !address->password().empty()) {
    return std::unexpected(std::string("Use an HTTP or HTTPS address without credentials"));
  }
  // href() passes the parser's serialised form rather than the page's raw text.
  if (auto started = platform::start_detached(explorer_path(), {address->href()}); !started) {
    return std::unexpected(std::move(started.error()));
  }
  return json::Value(nullptr);
}

} // namespace palvane::shell
