/*
 * Runs secret-tool, a client separate from the program's own, against a private D-Bus session so
 * tests can check and seed the keyring entries of one fixed service name. use_private_keyring
 * starts that session once per process and points DBUS_SESSION_BUS_ADDRESS at it. Every other
 * function here runs secret-tool as a child that inherits that variable, so use_private_keyring
 * must be called before them.
 */
#include "keyring_session.h"

#include "piped_child.h"
#include "platform/process.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace palvane::testing {
namespace {

constexpr const char* service = "Palvane Companion";

// The first argument is the program. Only a run_child error throws; a child that ran and failed
// comes back for the caller to check.
platform::ChildRun run(std::vector<std::string> arguments) {
  platform::ChildCommand command;
  command.program = arguments.front();
  command.arguments.assign(arguments.begin() + 1, arguments.end());
  command.time_limit = std::chrono::seconds(30);
  auto ran = platform::run_child(command);
  if (!ran) {
    throw std::runtime_error("could not run " + arguments.front() + ": " + ran.error());
  }
  return std::move(*ran);
}

} // namespace

void use_private_keyring() {
  // The static initializer runs once, and if it throws the next call tries again. The child prints
  // its bus address and then becomes cat, blocked on a standard input that release() leaves open,
  // so the session lasts until this process ends.
  static const bool started = [] {
    const auto script = std::filesystem::path(__FILE__).parent_path() / "with-keyring.sh";
    auto session = std::make_unique<PipedChild>(std::vector<std::string>{
        script.string(), "sh", "-c", R"(printf '%s\n' "$DBUS_SESSION_BUS_ADDRESS"; exec cat)"});
    const std::string bus = session->read_line();
    if (bus.empty()) {
      throw std::runtime_error("the private D-Bus session gave no address");
    }
    // Set before any secret-tool child starts, so all of them inherit the private bus.
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.c_str(), 1);
    session->release();
    return true;
  }();
  (void)started;
}

std::optional<std::string> stored_secret(std::string_view user) {
  auto ran = run({"secret-tool", "lookup", "service", service, "user", std::string(user)});
  if (!ran.succeeded()) {
    return std::nullopt;
  }
  return std::move(ran.standard_output);
}

void plant_secret(std::string_view user, std::string_view secret) {
  // The secret reaches secret-tool on its standard input. The script takes it as $1, shifts it off
  // and passes the remaining attribute pairs as "$@"; the "sh" after the script becomes $0.
  auto ran =
      run({"sh", "-c",
           R"(secret=$1; shift; printf '%s' "$secret" | secret-tool store --label=planted "$@")",
           "sh", std::string(secret), "service", service, "user", std::string(user)});
  if (!ran.succeeded()) {
    throw std::runtime_error("secret-tool store failed: " + ran.standard_error);
  }
}

int stored_entry_count(std::string_view user) {
  const auto ran =
      run({"secret-tool", "search", "--all", "service", service, "user", std::string(user)});
  // secret-tool prints the items' details partly on standard error.
  const std::string listing = ran.standard_output + ran.standard_error;
  int count = 0;
  // Counts one entry per occurrence of the text, searching on from at + 1 for the next one. A
  // listing that holds it twice yields 2, and one that holds it nowhere yields 0.
  for (auto at = listing.find("attribute.service"); at != std::string::npos;
       at = listing.find("attribute.service", at + 1)) {
    ++count;
  }
  return count;
}

} // namespace palvane::testing
