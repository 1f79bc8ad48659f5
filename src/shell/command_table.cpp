/*
 * Builds the one list of commands the page can call, pairing each name with where it runs, its
 * argument keys and a body that forwards typed values to the cabinet, Core install, update, agent
 * or window code. Each make_command entry reads its arguments in the tuple's order, so a body's
 * parameters must follow the same order and types. Functions returning an expected value or a
 * sentence are turned into the page's JSON by answer() and sentence(); the others already give
 * JSON or a CommandResult. The list is built once and served as a span.
 */
#include "shell/command_table.h"

#include "agents/agent_status_report.h"
#include "cabinets/addons.h"
#include "cabinets/connect.h"
#include "cabinets/credential.h"
#include "cabinets/health_probe.h"
#include "cabinets/sharing.h"
#include "cabinets/tabulets.h"
#include "coreinstall/core_install.h"
#include "coreinstall/core_layout.h"
#include "coreinstall/core_uninstall.h"
#include "coreinstall/core_update_apply.h"
#include "coreinstall/core_update_status_of.h"
#include "coreinstall/release_channel.h"
#include "selfupdate/update_apply.h"
#include "selfupdate/update_check.h"
#include "shell/hide_panel.h"
#include "shell/open_console.h"

#include <type_traits>

namespace palvane::shell {
namespace {

// A cabinet body's result as the page receives it: null for no value, records as JSON.
template <typename T> CommandResult answer(std::expected<T, std::string> result) {
  // A failed result keeps its text unchanged as the rejection the page shows.
  if (!result) {
    return std::unexpected(std::move(result.error()));
  }
  // For expected<void> there is no value to convert, so success becomes JSON null.
  if constexpr (std::is_void_v<T>) {
    return json::Value(nullptr);
  } else {
    // The unqualified to_json call is resolved by argument-dependent lookup in the namespace of T,
    // so each record type brings its own conversion.
    return to_json(*result);
  }
}

// A Core management answer: one sentence, or the failure's text.
CommandResult sentence(std::expected<std::string, std::string> result) {
  if (!result) {
    return std::unexpected(std::move(result.error()));
  }
  // The success sentence reaches the page as a JSON string, not an object.
  return json::Value(std::move(*result));
}

} // namespace

std::span<const Command> command_table() {
  using cabinets::Credential;
  // A function-local static is built on the first call only; C++ makes concurrent first calls wait
  // for that single build, and later calls return the same vector.
  static const std::vector<Command> table = {
      // Only window work runs on the event loop; whatever may wait (a child process, the
      // credential store, files, the network) is a task, so the panel and tray never freeze.
      make_command("hide_panel", RunsOn::main_thread, std::tuple{},
                   [](const CommandContext& context) -> CommandResult {
                     // context.window is null for a headless caller; hide_panel rejects that case,
                     // so this body does not check it.
                     return hide_panel(context.window);
                   }),
      make_command("open_console", RunsOn::task, std::tuple{arg::text("endpoint")},
                   [](const CommandContext&, const std::string& endpoint) -> CommandResult {
                     // A task because starting explorer.exe starts a child process; the endpoint's
                     // checks are all inside open_console.
                     return open_console(endpoint);
                   }),
      make_command("palvane_health", RunsOn::task, std::tuple{arg::text("endpoint")},
                   [](const CommandContext&, const std::string& endpoint) -> CommandResult {
                     // No branch here rejects: whatever palvane_health returns is converted
                     // straight to JSON.
                     return cabinets::to_json(cabinets::palvane_health(endpoint));
                   }),
      make_command("forget_cabinet", RunsOn::task,
                   std::tuple{arg::text("id"), arg::text("endpoint")},
                   [](const CommandContext&, const std::string& id, const std::string& endpoint)
                       -> CommandResult { return answer(cabinets::forget_cabinet(id, endpoint)); }),
      make_command("core_layout", RunsOn::task, std::tuple{},
                   [](const CommandContext&) -> CommandResult {
                     // The layout is converted to JSON as it is, with no rejection path in this
                     // body.
                     return coreinstall::to_json(coreinstall::core_layout());
                   }),
      make_command("core_install", RunsOn::task, std::tuple{},
                   [](const CommandContext& context) -> CommandResult {
                     AppHandle& app = context.app;
                     // The progress callback sends each event name and payload through app.emit,
                     // so the page can see progress while the task still runs; it captures app by
                     // reference from the context.
                     const coreinstall::InstallProgress progress{
                         [&app](std::string_view event, const json::Value& payload) {
                           app.emit(event, payload);
                         }};
                     // The download base comes from the context, so a headless driver can change
                     // it without touching this table.
                     return sentence(coreinstall::core_install(progress, context.node_dist_base));
                   }),
      make_command("core_uninstall", RunsOn::task,
                   std::tuple{arg::yes_no("removeData"), arg::optional_text("confirm")},
                   [](const CommandContext&, bool remove_data,
                      const std::optional<std::string>& confirm) -> CommandResult {
                     // confirm reaches core_uninstall as a std::optional and is judged there; the
                     // body passes both values on unchanged.
                     return sentence(coreinstall::core_uninstall(remove_data, confirm));
                   }),
      make_command("connect_cabinet", RunsOn::task,
                   std::tuple{arg::text("id"), arg::text("endpoint"),
                              arg::or_null("auth", cabinets::read_credential),
                              arg::yes_no("keepCredentials")},
                   [](const CommandContext&, const std::string& id, const std::string& endpoint,
                      const std::optional<Credential>& auth,
                      bool keep_credentials) -> CommandResult {
                     // auth is read by cabinets::read_credential wrapped in arg::or_null, so the
                     // body gets an optional Credential rather than raw JSON.
                     return answer(cabinets::connect_cabinet(id, endpoint, auth, keep_credentials));
                   }),
      make_command("cabinet_snapshot", RunsOn::task,
                   std::tuple{arg::text("id"), arg::text("endpoint")},
                   [](const CommandContext&, const std::string& id,
                      const std::string& endpoint) -> CommandResult {
                     // The snapshot record is converted through answer(), so its failure text
                     // becomes the rejection.
                     return answer(cabinets::cabinet_snapshot(id, endpoint));
                   }),
      make_command("cabinet_addons", RunsOn::task,
                   std::tuple{arg::text("id"), arg::text("endpoint"), arg::text("action"),
                              arg::optional_text("addon"), arg::optional_text("device")},
                   [](const CommandContext&, const std::string& id, const std::string& endpoint,
                      const std::string& action, const std::optional<std::string>& addon,
                      const std::optional<std::string>& device) -> CommandResult {
                     // cabinet_addons already returns a CommandResult, so it is passed through
                     // without answer().
                     return cabinets::cabinet_addons(id, endpoint, action, addon, device);
                   }),
      make_command("cabinet_tabulet", RunsOn::task,
                   std::tuple{arg::text("id"), arg::text("endpoint"), arg::text("action"),
                              arg::optional_text("name")},
                   [](const CommandContext&, const std::string& id, const std::string& endpoint,
                      const std::string& action,
                      const std::optional<std::string>& name) -> CommandResult {
                     return cabinets::cabinet_tabulet(id, endpoint, action, name);
                   }),
      make_command("sharing_status", RunsOn::task, std::tuple{arg::text("endpoint")},
                   [](const CommandContext&, const std::string& endpoint) -> CommandResult {
                     // The sharing commands return CommandResult themselves; start_sharing reads
                     // minutes with arg::unsigned_8, so its body receives a std::uint8_t, 0 to
                     // 255.
                     return cabinets::sharing_status(endpoint);
                   }),
      make_command("start_sharing", RunsOn::task,
                   std::tuple{arg::text("endpoint"), arg::unsigned_8("minutes")},
                   [](const CommandContext&, const std::string& endpoint, std::uint8_t minutes)
                       -> CommandResult { return cabinets::start_sharing(endpoint, minutes); }),
      make_command("stop_sharing", RunsOn::task, std::tuple{arg::text("endpoint")},
                   [](const CommandContext&, const std::string& endpoint) -> CommandResult {
                     return cabinets::stop_sharing(endpoint);
                   }),
      make_command("agent_status", RunsOn::task, std::tuple{},
                   [](const CommandContext&) -> CommandResult {
                     // The agent report is converted straight to JSON; this body has no rejection
                     // branch.
                     return agents::to_json(agents::agent_status_report());
                   }),
      make_command("companion_update_check", RunsOn::task, std::tuple{},
                   [](const CommandContext& context) -> CommandResult {
                     // The check is given the version reported by the app handle.
                     return selfupdate::to_json(
                         selfupdate::companion_update_check(context.app.version()));
                   }),
      make_command("companion_update_apply", RunsOn::task, std::tuple{arg::text("version")},
                   [](const CommandContext& context, const std::string& version) -> CommandResult {
                     AppHandle& app = context.app;
                     // The exit request is handed over as a callback, so companion_update_apply
                     // decides whether and when to call it; it captures app by reference.
                     return answer(selfupdate::companion_update_apply(
                         version, app.version(), [&app] { app.request_exit(); }));
                   }),
      make_command("core_update_status", RunsOn::task, std::tuple{arg::text("endpoint")},
                   [](const CommandContext&, const std::string& endpoint) -> CommandResult {
                     // core_update_status and core_update_check differ only in Downloading::off
                     // versus Downloading::on, against the same channel URL.
                     return coreinstall::to_json(coreinstall::core_update_status_of(
                         endpoint, coreinstall::core_channel_url(), coreinstall::Downloading::off));
                   }),
      make_command("core_update_check", RunsOn::task, std::tuple{arg::text("endpoint")},
                   [](const CommandContext&, const std::string& endpoint) -> CommandResult {
                     return coreinstall::to_json(coreinstall::core_update_status_of(
                         endpoint, coreinstall::core_channel_url(), coreinstall::Downloading::on));
                   }),
      make_command("core_update_apply", RunsOn::task,
                   std::tuple{arg::text("endpoint"), arg::text("version")},
                   [](const CommandContext&, const std::string& endpoint,
                      const std::string& version) -> CommandResult {
                     // A void success here becomes null through answer().
                     return answer(coreinstall::core_update_apply(endpoint, version));
                   }),
  };
  // The span views the static vector, which is const and lives until the program ends.
  return table;
}

} // namespace palvane::shell
