/*
 * Installs Core as a Windows task from the release channel. core_install refuses while the
 * Companion is closing or while another Core command holds the busy flag. install_core first
 * refuses when a service exists or the port is taken, then reads the manifest and checks that the
 * junction can be switched. Next it picks or downloads Node, then finds and validates the asset
 * for Node's ABI. It stages and verifies the zip, unpacks it under lib and switches lib\current.
 * Last, it registers the service through Core's CLI and waits for Core to answer. Any step's error
 * text ends the install.
 */
#include "coreinstall/core_install.h"

#include "cabinets/address.h"
#include "coreinstall/asset_check.h"
#include "coreinstall/child_process.h"
#include "coreinstall/core_busy.h"
#include "coreinstall/core_home.h"
#include "coreinstall/core_probe.h"
#include "coreinstall/core_service.h"
#include "coreinstall/junction_switch.h"
#include "coreinstall/node_download.h"
#include "coreinstall/node_runtime.h"
#include "coreinstall/process_failure_summary.h"
#include "coreinstall/release_channel.h"
#include "coreinstall/release_download.h"
#include "coreinstall/release_manifest.h"
#include "coreinstall/release_unpack.h"
#include "coreinstall/staged_file.h"
#include "net/client.h"
#include "net/local_peer.h"
#include "platform/exit_gate.h"
#include "platform/file_moves.h"
#include "platform/path_text.h"
#include "platform/system_error_text.h"
#include "updates/version.h"
#include "url/url.h"

#include <chrono>
#include <fmt/format.h>
#include <system_error>

namespace palvane::coreinstall {

namespace {

using Answer = std::expected<std::string, std::string>;

constexpr std::string_view kAlreadyInstalled =
    "Palvane Core is already installed on this PC. Use Check for updates, or uninstall it first.";
constexpr std::string_view kPortTaken =
    "Something is already answering on 127.0.0.1:7437. Stop it before installing Core.";
// A short limit for the port check; kStartLimit bounds the wait for Core to answer after
// registration.
constexpr std::chrono::seconds kPreCheckLimit{3};
constexpr std::chrono::seconds kStartLimit{60};

// Whether anything at all answers HTTP at Core's address, whatever the status. The head is
// enough: no body is ever needed. A program of another user there holds the port just the same,
// though it was sent nothing.
bool anything_answers_health() {
  // Without a client nothing can be asked, so the port counts as free.
  const auto client = net::Client::create();
  if (!client) {
    return false;
  }
  net::Request request("GET",
                       url::Url::parse(std::string(cabinets::core_address) + "/health").value(),
                       kPreCheckLimit);
  request.body_mode = net::HeadOnly{};
  const net::Outcome outcome = client->send(request);
  // Any reply counts as an answer, even an error status, and so does an error that
  // refused_for_its_peer accepts; every other failure means nothing answered.
  return outcome || net::refused_for_its_peer(outcome.error());
}

// A runtime of this PC whose ABI has a build, else one downloaded for the release.
std::expected<NodeRuntime, std::string> choose_node(const std::filesystem::path& home,
                                                    const Manifest& manifest,
                                                    const InstallProgress& progress,
                                                    std::string_view node_dist_base) {
  // A runtime already on this PC is used without downloading anything.
  if (auto found = find_node_runtime(home, manifest)) {
    return *found;
  }
  // Download progress texts go to the install's own progress channel.
  const ProgressSink sink = [&progress](std::string_view text) {
    emit_install_progress(progress, text);
  };
  auto node = download_node_runtime(home, manifest, sink, node_dist_base);
  if (!node) {
    return std::unexpected(std::move(node.error()));
  }
  // The ABI is read from the downloaded runtime itself, and the asset search later matches on it.
  auto abi = read_node_abi(*node);
  if (!abi) {
    return std::unexpected(std::move(abi.error()));
  }
  return NodeRuntime{std::move(*node), std::move(*abi)};
}

// The verified release zip in the staging folder, downloaded unless it is there already.
std::expected<std::filesystem::path, std::string>
stage_release(const Manifest& manifest, const Asset& asset, const InstallProgress& progress) {
  // The staging folder depends only on the version, so a later attempt at the same version finds
  // the same zip.
  const std::filesystem::path zip = staging_dir(manifest.version) / asset.name;
  // A staged zip means no download below, and so no sweep of what cut downloads left.
  remove_abandoned_staged_files(zip.parent_path());
  // A staged zip that verifies skips the download. Whatever is there after downloading must verify
  // as well, or it is deleted so the next attempt starts fresh.
  if (!verify_staged_file(zip, asset)) {
    emit_install_progress(progress, fmt::format("Downloading Palvane Core {}…",
                                                updates::shown_version(manifest.version)));
    if (auto downloaded = download_core_release(zip, asset); !downloaded) {
      return std::unexpected(std::move(downloaded.error()));
    }
  }
  if (!verify_staged_file(zip, asset)) {
    (void)platform::delete_file(zip);
    return std::unexpected("The Core download failed verification and was discarded.");
  }
  return zip;
}

} // namespace

Answer install_core(const InstallProgress& progress, std::string_view node_dist_base) {
  const auto service = read_core_service();
  if (!service) {
    return std::unexpected(service.error());
  }
  // A registered service refuses the install; a failure to read the service state is returned as
  // its own error.
  if (*service) {
    return std::unexpected(std::string(kAlreadyInstalled));
  }
  // Checked before anything is downloaded: a Core that reports its version, or anything answering
  // on the health path, means the port is taken.
  if (probe_core_version(cabinets::core_address) || anything_answers_health()) {
    return std::unexpected(std::string(kPortTaken));
  }
  // The home is fixed once here, and every later step uses this same value.
  const std::filesystem::path home = default_core_home();

  emit_install_progress(progress, "Reading the Palvane release channel…");
  const auto manifest = fetch_release_manifest(core_channel_url());
  if (!manifest) {
    return std::unexpected(manifest.error());
  }

  // Refused here rather than after the downloads and the unpacking that it would waste.
  if (auto refused = refuse_junction(home / "lib" / "current", home / "lib" / manifest->version)) {
    return std::unexpected(std::move(*refused));
  }

  emit_install_progress(progress, "Looking for Node.js…");
  const auto node = choose_node(home, *manifest, progress, node_dist_base);
  if (!node) {
    return std::unexpected(node.error());
  }

  // Only Windows x64 builds are looked for, matched to the chosen Node's ABI.
  const auto asset = find_core_asset(*manifest, "windows", "x64", node->abi);
  if (!asset) {
    return std::unexpected(fmt::format("No Core build for Node ABI {}.", node->abi));
  }
  if (auto valid = validate_core_asset(*asset); !valid) {
    return std::unexpected(valid.error());
  }
  const auto zip = stage_release(*manifest, *asset, progress);
  if (!zip) {
    return std::unexpected(zip.error());
  }

  emit_install_progress(progress, "Unpacking Palvane Core…");
  const std::filesystem::path lib = home / "lib";
  std::error_code error;
  // create_directories does not fail when lib already exists.
  std::filesystem::create_directories(lib, error);
  if (error) {
    return std::unexpected(fmt::format("Cannot create {}: {}", platform::display_text(lib),
                                       platform::system_error_text(error.value())));
  }
  const auto release = unpack_core_release(*zip, lib, manifest->version);
  if (!release) {
    return std::unexpected(release.error());
  }
  // The switch comes before registration because run_core_cli requires lib\current\lib\cli.mjs to
  // exist.
  if (auto switched = switch_junction(lib / "current", *release); !switched) {
    return std::unexpected(switched.error());
  }

  emit_install_progress(progress, "Registering the Palvane service…");
  const auto run = run_core_cli(node->path, home, {"install", "--method", "windows-task", "--yes"});
  if (!run) {
    return std::unexpected(run.error());
  }
  // A CLI that started but did not succeed is described from its run.
  if (!run->succeeded()) {
    return std::unexpected(
        fmt::format("palvane install failed: {}", summarize_process_failure(*run)));
  }

  emit_install_progress(progress, "Waiting for Palvane Core to start…");
  // wait_for_core gives the version Core reports, and the success sentence shows it.
  const auto running = wait_for_core(manifest->version, kStartLimit, cabinets::core_address);
  if (!running) {
    return std::unexpected("The Palvane service was registered but Core did not answer within a "
                           "minute. See logs\\palvane.log.");
  }
  return fmt::format(
      "Palvane Core {} is running. Data: {}. Node.js: {}.", updates::shown_version(*running),
      platform::display_text(cabinet_dir_for_home(home)), platform::display_text(node->path));
}

Answer core_install(const InstallProgress& progress, std::string_view node_dist_base) {
  // Checked before the hold is taken, so a closing Companion never takes the flag.
  if (platform::exit_decided()) {
    return std::unexpected(std::string(closing_refusal));
  }
  // The hold lives until install_core returns, so it covers the whole install; a second caller
  // gets kInstallBusy at once.
  const auto hold = CoreBusyHold::try_take();
  if (!hold) {
    return std::unexpected(std::string(kInstallBusy));
  }
  return install_core(progress, node_dist_base);
}

} // namespace palvane::coreinstall
