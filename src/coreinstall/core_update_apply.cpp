/*
 * Applies a staged Core release in two phases. check_and_prepare runs every check and does all the
 * work that leaves the running Core alone (unpacking beside the current release, reading and
 * rewriting the service script), and collects the results in a Plan. apply then stops Core,
 * repoints lib\current, writes the new script and restarts the task. A failed switch goes through
 * switch_failed, which puts the junction back as junction_before recorded it. A Core that does not
 * report the new version in time goes through roll_back, which restores the old target and script.
 * core_update_apply takes CoreBusyHold first, so a second apply is refused while one holds it.
 */
#include "coreinstall/core_update_apply.h"

#include "coreinstall/asset_check.h"
#include "coreinstall/core_busy.h"
#include "coreinstall/core_home.h"
#include "coreinstall/core_origin.h"
#include "coreinstall/core_probe.h"
#include "coreinstall/core_service.h"
#include "coreinstall/core_stop.h"
#include "coreinstall/core_task_start.h"
#include "coreinstall/junction_switch.h"
#include "coreinstall/local_core.h"
#include "coreinstall/node_runtime.h"
#include "coreinstall/release_channel.h"
#include "coreinstall/release_download.h"
#include "coreinstall/release_manifest.h"
#include "coreinstall/release_unpack.h"
#include "coreinstall/service_api_rewrite.h"
#include "platform/exit_gate.h"
#include "platform/path_text.h"
#include "platform/system_error_text.h"
#include "platform/whole_file.h"
#include "updates/version.h"

#include <chrono>
#include <fmt/format.h>
#include <optional>
#include <system_error>

namespace palvane::coreinstall {

namespace {

using Applied = std::expected<CoreUpdateStatus, std::string>;

// How long apply waits for the restarted Core to report exactly plan.version before it rolls back.
constexpr std::chrono::seconds kNewVersionWait{60};
// After a rollback the wait only chooses which sentence is returned; roll_back's answer is a
// failure either way.
constexpr std::chrono::seconds kRollbackWait{45};

// What the checks settle before anything that Core depends on changes.
struct Plan {
  std::string address; // the Core API address, normal form
  std::string version;
  CoreService service;
  // The channel's version; check_and_prepare refuses unless it equals `version`, so the two are
  // the same text.
  std::string latest;
  std::optional<std::string> previous; // the version Core reported before the switch
  // The unpacked release folder under lib that the junction is switched to.
  std::filesystem::path release;
  // The service script as read, written back by roll_back.
  std::string old_script;
  // old_script with the API loaded through lib\current; apply skips the write when the text is
  // unchanged.
  std::string new_script;
};

// Orders the refusals so that the local and textual checks come before the network, and every
// check comes before anything is unpacked; the running Core is only probed here, never stopped.
std::expected<Plan, std::string> check_and_prepare(std::string_view endpoint,
                                                   std::string_view version) {
  const auto address = require_local_core(endpoint);
  if (!address) {
    return std::unexpected(address.error());
  }
  if (!updates::is_valid_version_text(version)) {
    return std::unexpected("Invalid Core version.");
  }
  auto service = read_core_service();
  if (!service) {
    return std::unexpected(service.error());
  }
  if (!*service) {
    return std::unexpected("Core is not installed on this computer.");
  }
  const CoreOrigin origin = detect_source_checkout(**service);
  if (const auto* checkout = std::get_if<CheckoutCore>(&origin)) {
    return std::unexpected(
        fmt::format("Development build at {}; the updater never overwrites a checkout.",
                    platform::display_text(checkout->folder)));
  }
  // The channel must still offer exactly the requested version, because the staged file was
  // verified against that release.
  const auto manifest = fetch_release_manifest(core_channel_url());
  if (!manifest) {
    return std::unexpected(manifest.error());
  }
  if (manifest->version != version) {
    return std::unexpected(
        fmt::format("The release channel now offers {}. Check for updates again.",
                    updates::shown_version(manifest->version)));
  }
  // The ABI of the service's own Node picks the build, because a build for another ABI could not
  // be loaded by that runtime.
  const auto abi = read_node_abi((*service)->node);
  if (!abi) {
    return std::unexpected(abi.error());
  }
  const auto asset = find_core_asset(*manifest, "windows", "x64", *abi);
  if (!asset) {
    return std::unexpected("No compatible Core build for this computer.");
  }
  if (auto valid = validate_core_asset(*asset); !valid) {
    return std::unexpected(valid.error());
  }
  // The apply never downloads: the zip must already be staged and must pass verification again
  // now.
  const std::filesystem::path zip = staging_dir(version) / asset->name;
  if (!verify_staged_file(zip, *asset)) {
    return std::unexpected(
        "The staged Core release is missing or failed verification. Check for updates again.");
  }

  // `service` is moved into the plan here, and is not used again after this point.
  Plan plan{address->text(), std::string(version), std::move(**service), manifest->version};
  const std::filesystem::path lib = plan.service.home / "lib";
  // Refused before anything is unpacked or Core is stopped.
  if (auto refused = refuse_junction(lib / "current", lib / plan.version)) {
    return std::unexpected(std::move(*refused));
  }
  // Probed while the old Core still runs, so that a rollback message can name the version it falls
  // back to.
  plan.previous = probe_core_version(plan.address);
  std::error_code error;
  std::filesystem::create_directories(lib, error);
  if (error) {
    return std::unexpected(fmt::format("Cannot create {}: {}", platform::display_text(lib),
                                       platform::system_error_text(error.value())));
  }
  // The new release goes beside the current one in lib, so the old release stays in place for a
  // rollback.
  auto release = unpack_core_release(zip, lib, version);
  if (!release) {
    return std::unexpected(release.error());
  }
  plan.release = std::move(*release);
  auto script = platform::read_whole_file(plan.service.script, kMaxServiceScriptBytes);
  if (!script) {
    return std::unexpected(fmt::format(
        "Cannot read {}: {}", platform::display_text(plan.service.script), script.error()));
  }
  plan.old_script = std::move(*script);
  // The script loads the API through lib\current, so which release runs is decided by the junction
  // alone.
  auto rewritten = rewrite_service_api(plan.old_script, lib / "current" / "lib" / "api.mjs");
  if (!rewritten) {
    return std::unexpected(rewritten.error());
  }
  plan.new_script = std::move(*rewritten);
  return plan;
}

// A system text put before a sentence of ours: its own full stop, where it has one, is the end.
std::string ending_sentence(std::string text) {
  // For example, "Access is denied" becomes "Access is denied."; a text that already ends in a
  // full stop is left as it is.
  if (!text.ends_with('.')) {
    text += '.';
  }
  return text;
}

// A switch step failed: the junction goes back where it was and Core is started again as it was.
std::string switch_failed(std::string_view failure, const std::filesystem::path& junction,
                          const JunctionBefore& before) {
  // The junction is restored before the task starts, so Core comes up on the old release. The
  // start result is ignored because the message already reports the failure.
  const auto restored = put_junction_back(junction, before);
  (void)start_core_task();
  if (!restored) {
    return fmt::format("{} Restoring the previous release failed too: {} Re-run `palvane install`.",
                       failure, ending_sentence(restored.error()));
  }
  return fmt::format("{} Core was restarted unchanged.", failure);
}

// Core is stopped first because it may be half started on the new release. The old target may be
// nullopt, meaning no junction existed; switch_junction then only removes the new one.
std::string roll_back(const Plan& plan, const std::filesystem::path& junction,
                      const std::optional<std::filesystem::path>& old_target) {
  stop_core(plan.service, plan.address);
  std::optional<std::string> rollback_error;
  if (auto restored = switch_junction(junction, old_target); !restored) {
    rollback_error = restored.error();
  } else if (auto written = platform::replace_whole_file(plan.service.script, plan.old_script);
             !written) {
    rollback_error = written.error();
  }
  (void)start_core_task();
  const auto running = wait_for_core(std::nullopt, kRollbackWait, plan.address);
  // A restore failure takes precedence over the wait's result. Otherwise the message names the
  // version that answered, or the version probed before the switch.
  if (rollback_error) {
    return fmt::format("Core {} did not start and rollback failed: {} Re-run `palvane install`.",
                       updates::shown_version(plan.version), ending_sentence(*rollback_error));
  }
  if (running) {
    return fmt::format("Core {} did not start; rolled back to {}.",
                       updates::shown_version(plan.version), updates::shown_version(*running));
  }
  const std::string previous =
      plan.previous ? fmt::format(" ({})", updates::shown_version(*plan.previous)) : "";
  return fmt::format(
      "Core {} did not start; the previous runtime{} was restored but is not answering yet.",
      updates::shown_version(plan.version), previous);
}

// Everything that changes what Core depends on happens here, after check_and_prepare has
// succeeded.
Applied apply(std::string_view endpoint, std::string_view version) {
  const auto plan = check_and_prepare(endpoint, version);
  if (!plan) {
    return std::unexpected(plan.error());
  }

  // From here until Core answers again, or the rollback has ended, an exit waits.
  const auto uncut = platform::UncutSpan::begin();
  // No span is granted once the program has decided to exit, so nothing is stopped that could not
  // be restarted.
  if (!uncut) {
    return std::unexpected(std::string(closing_refusal));
  }
  stop_core(plan->service, plan->address);
  const std::filesystem::path junction = plan->service.home / "lib" / "current";
  // Read before the switch: a failed switch may already have removed the junction.
  const JunctionBefore before = junction_before(junction);
  // Answers the junction's previous target, which roll_back hands back to switch_junction.
  const auto old_target = switch_junction(junction, plan->release);
  if (!old_target) {
    return std::unexpected(switch_failed(old_target.error(), junction, before));
  }
  if (plan->new_script != plan->old_script) {
    if (auto written = platform::replace_whole_file(plan->service.script, plan->new_script);
        !written) {
      return std::unexpected(
          switch_failed(fmt::format("Cannot update {}: {}",
                                    platform::display_text(plan->service.script), written.error()),
                        junction, before));
    }
  }

  // A task that fails to start and a Core that does not report plan.version within the wait both
  // lead to roll_back.
  if (start_core_task()) {
    if (const auto running = wait_for_core(plan->version, kNewVersionWait, plan->address)) {
      CoreUpdateStatus updated("updated", fmt::format("Core {} is running from {}.",
                                                      updates::shown_version(*running),
                                                      platform::display_text(plan->release)));
      // The version Core reported, which wait_for_core has matched against plan.version.
      updated.installed = *running;
      updated.latest = plan->latest;
      updated.location = platform::display_text(plan->service.home);
      return updated;
    }
  }
  return std::unexpected(roll_back(*plan, junction, *old_target));
}

} // namespace

// An exit already decided is refused before the busy hold is taken. The hold stays in `hold` for
// the whole apply, and a second caller gets the "already being applied" answer.
std::expected<CoreUpdateStatus, std::string> core_update_apply(std::string_view endpoint,
                                                               std::string_view version) {
  if (platform::exit_decided()) {
    return std::unexpected(std::string(closing_refusal));
  }
  const auto hold = CoreBusyHold::try_take();
  if (!hold) {
    return std::unexpected("An update is already being applied.");
  }
  return apply(endpoint, version);
}

} // namespace palvane::coreinstall
