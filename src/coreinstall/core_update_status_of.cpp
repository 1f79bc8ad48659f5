/*
 * Works out the update status of the local Core without failing. core_update_status_of gathers
 * three independent facts: the version Core reports, the scheduled task's service and the channel
 * manifest. decide picks the status word from them in a fixed order of precedence, and
 * judge_release compares the versions, finds the matching build and checks the staged file,
 * downloading it when asked. Afterwards the record gets the installed and latest versions, notes
 * and location, whatever was decided.
 */
#include "coreinstall/core_update_status_of.h"

#include "coreinstall/asset_check.h"
#include "coreinstall/core_home.h"
#include "coreinstall/core_origin.h"
#include "coreinstall/core_probe.h"
#include "coreinstall/core_service.h"
#include "coreinstall/local_core.h"
#include "coreinstall/node_runtime.h"
#include "coreinstall/release_channel.h"
#include "coreinstall/release_download.h"
#include "coreinstall/staged_file.h"
#include "platform/path_text.h"
#include "updates/version.h"

#include <fmt/format.h>
#include <system_error>

namespace palvane::coreinstall {
namespace {

using ServiceFact = std::expected<std::optional<CoreService>, std::string>;
using ManifestFact = std::expected<Manifest, std::string>;

CoreUpdateStatus unknown(std::string detail) {
  return {"unknown", std::move(detail)};
}

CoreUpdateStatus ready(const Manifest& manifest) {
  return {"ready",
          fmt::format("{} downloaded and verified.", updates::shown_version(manifest.version))};
}

// The release the channel offers, for a packaged service that reports version `installed`.
CoreUpdateStatus judge_release(const CoreService& service, const std::string& installed,
                               const Manifest& manifest, Downloading downloading) {
  // Read before the versions are compared, so an unreadable runtime gives "unknown" even when no
  // update exists.
  const auto abi = read_node_abi(service.node);
  if (!abi) {
    return unknown(abi.error());
  }
  // Both texts must parse; an installed version that cannot be parsed gives "unknown" with both
  // versions named, not "up-to-date".
  const auto latest = updates::parse_version(manifest.version);
  const auto running = updates::parse_version(installed);
  if (!latest || !running) {
    return unknown(fmt::format("Cannot compare installed version {} with {}.", installed,
                               updates::shown_version(manifest.version)));
  }
  // An equal version, and also an installed version newer than the channel's, counts as up to
  // date.
  if (!updates::is_newer(*latest, *running)) {
    return {"up-to-date",
            fmt::format("{} is the latest published Core.", updates::shown_version(installed))};
  }
  const auto asset = find_core_asset(manifest, "windows", "x64", *abi);
  if (!asset) {
    return {"incompatible", fmt::format("{} has no windows-x64 build for Node ABI {} ({}).",
                                        updates::shown_version(manifest.version), *abi,
                                        platform::display_text(service.node))};
  }
  if (auto valid = validate_core_asset(*asset); !valid) {
    return unknown(valid.error());
  }
  const auto staged = staging_dir(manifest.version) / asset->name;
  if (downloading == Downloading::on) {
    // A download that the end of its program cut short may lie beside a release that another
    // check staged: no later download in this folder would take it away.
    remove_abandoned_staged_files(staged.parent_path());
  }
  // Checked before any download, so a release already staged and verified is "ready" without using
  // the network.
  if (verify_staged_file(staged, *asset)) {
    return ready(manifest);
  }
  // With downloading off, an unstaged or unverifiable file is reported as only available.
  if (downloading == Downloading::off) {
    return {"available", fmt::format("{} is available ({}); it has not been downloaded.",
                                     updates::shown_version(manifest.version), asset->name)};
  }
  if (auto downloaded = download_core_release(staged, *asset); !downloaded) {
    return unknown(downloaded.error());
  }
  if (verify_staged_file(staged, *asset)) {
    return ready(manifest);
  }
  // The bad file is removed so that the next check with downloading on fetches it again; a failure
  // to remove it is ignored.
  std::error_code ignored;
  std::filesystem::remove(staged, ignored);
  return unknown("The staged Core release failed verification and was discarded.");
}

// The status word and sentence, and for a checkout its folder.
CoreUpdateStatus decide(const std::optional<std::string>& installed, const ServiceFact& service,
                        const ManifestFact& manifest, Downloading downloading) {
  // The order gives precedence: no service, then a service read error, then a checkout (which
  // ignores the manifest), then a manifest error, then a Core that did not answer.
  if (service && !*service) {
    return {"not-installed", "Core is not installed on this computer."};
  }
  if (!service) {
    return unknown(service.error());
  }
  // A checkout is reported as "development" even when the channel could not be read, and it is the
  // only case that sets location here.
  if (const auto origin = detect_source_checkout(**service);
      const auto* checkout = std::get_if<CheckoutCore>(&origin)) {
    const std::string folder = platform::display_text(checkout->folder);
    CoreUpdateStatus status{"development",
                            fmt::format("Development build running from the checkout at {}. The "
                                        "updater never overwrites a checkout; update it with git.",
                                        folder)};
    status.location = folder;
    return status;
  }
  if (!manifest) {
    return unknown(manifest.error());
  }
  if (!installed) {
    return unknown("Core is not answering /health, so its installed version is unknown.");
  }
  return judge_release(**service, *installed, *manifest, downloading);
}

} // namespace

CoreUpdateStatus core_update_status_of(std::string_view endpoint, std::string_view channel,
                                       Downloading downloading) {
  // A non-local endpoint is refused before anything is probed, and that record carries no versions
  // or location.
  const auto core = require_local_core(endpoint);
  if (!core) {
    return unknown(core.error());
  }
  // Every fact is gathered whatever the one before gave: the record reports them all.
  const std::optional<std::string> installed = probe_core_version(core->text());
  const ServiceFact service = read_core_service();
  const ManifestFact manifest = fetch_release_manifest(channel);

  CoreUpdateStatus status = decide(installed, service, manifest, downloading);
  // Set for every status, so a failure record still shows what Core reported.
  status.installed = installed;
  if (manifest) {
    status.latest = manifest->version;
    // Empty notes are left absent, so to_json writes null rather than "".
    if (!manifest->notes.empty()) {
      status.notes = manifest->notes;
    }
  }
  // A checkout's folder from decide is kept; otherwise any found service gives its home.
  if (!status.location && service && *service) {
    status.location = platform::display_text((*service)->home);
  }
  return status;
}

} // namespace palvane::coreinstall
