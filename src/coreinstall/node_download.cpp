/*
 * Reuses or installs a Node.js runtime for a release's Windows x64 build. It picks the first
 * matching asset and returns an existing node.exe when one is there. Otherwise it fetches the
 * checksum list and the zip under size caps, checks the SHA-256, and writes the archive to a
 * claimed ".partial" file. Windows tar unpacks it into a claimed ".partial" folder, which is
 * refused if it holds links. The inner folder is then renamed into home\runtime. Every failure
 * after the unpack folder exists removes that folder.
 */
#include "coreinstall/node_download.h"

#include "coreinstall/abandoned_temporaries.h"
#include "coreinstall/child_process.h"
#include "coreinstall/fetch_limited.h"
#include "coreinstall/links_below.h"
#include "coreinstall/node_release_text.h"
#include "coreinstall/system_tool.h"
#include "platform/claimed_file.h"
#include "platform/file_kind.h"
#include "platform/file_tree.h"
#include "platform/path_text.h"
#include "platform/system_error_text.h"
#include "platform/writer_claim.h"
#include "text/unicode.h"
#include "text/utf8.h"
#include "updates/sha256.h"
#include "url/url.h"

#include <algorithm>
#include <fmt/format.h>
#include <system_error>

namespace palvane::coreinstall {

namespace {

// Cap handed to fetch_limited for SHASUMS256.txt: 1024 * 1024 = 1,048,576 bytes.
constexpr std::uint64_t kChecksumListLimit = 1024 * 1024;
// Cap for the zip itself: 200 * 1024 * 1024 = 209,715,200 bytes.
constexpr std::uint64_t kArchiveLimit = 200 * 1024 * 1024;

// Writes the archive under a claim that the caller holds until the archive is gone.
std::expected<std::unique_ptr<platform::ClaimedFile>, std::string>
write_claimed_file(const std::filesystem::path& path, std::string_view bytes) {
  // Each failure names the file through platform::display_text, followed by the reason.
  const auto failed = [&](const std::string& reason) {
    return std::unexpected(
        fmt::format("Cannot write {}: {}", platform::display_text(path), reason));
  };
  std::error_code ignored;
  // The error is ignored, so an absent file is not a failure here.
  std::filesystem::remove(path, ignored); // whatever an earlier download left
  auto file = platform::create_claimed_file(path);
  if (!file) {
    return failed(file.error().text);
  }
  if (auto written = (*file)->write(bytes); !written) {
    return failed(written.error());
  }
  return std::move(*file);
}

// A claimed folder of its own for tar, so that a runtime folder appears only once it is whole.
std::expected<std::unique_ptr<platform::WriterClaim>, std::string>
make_claimed_folder(const std::filesystem::path& folder) {
  (void)platform::remove_tree(folder);
  // The earlier remove_tree clears anything left over, so tar always unpacks into an empty folder.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    return std::unexpected(fmt::format("Cannot create {}: {}", platform::display_text(folder),
                                       platform::system_error_text(error.value())));
  }
  // If the claim cannot be taken, the folder just made is removed again, so a failure here leaves
  // nothing behind.
  auto claim = platform::claim_entry(folder);
  if (!claim) {
    (void)platform::remove_tree(folder);
    return std::unexpected(
        fmt::format("Cannot create {}: {}", platform::display_text(folder), claim.error()));
  }
  return std::move(*claim);
}

// Gives an empty host when dist_base does not parse as a URL. The checksum message then starts
// with " lists".
std::string host_of(std::string_view address) {
  const auto url = url::Url::parse(address);
  return url ? url->hostname() : std::string();
}

} // namespace

std::expected<std::filesystem::path, std::string>
download_node_runtime(const std::filesystem::path& home, const Manifest& manifest,
                      const ProgressSink& progress, std::string_view dist_base) {
  // Only the first windows/x64 asset counts. Any later match is ignored.
  const auto asset = std::ranges::find_if(
      manifest.assets, [](const Asset& a) { return a.os == "windows" && a.arch == "x64"; });
  if (asset == manifest.assets.end()) {
    return std::unexpected("This Core release has no Windows build.");
  }
  const std::string& version = asset->built_with_node;
  // The version becomes part of a folder name and a URL, so it must pass is_node_version first.
  // For example, "v22.12.0" gives folder "node-v22.12.0-win-x64" and release_base dist_base +
  // "v22.12.0/".
  if (!is_node_version(version)) {
    return std::unexpected("The Core release does not say which Node.js it was built with.");
  }
  const std::string folder_name = fmt::format("node-{}-win-x64", version);
  const std::filesystem::path runtime = home / "runtime";
  // The program can end in the middle of a download, and nothing of it cleans up then.
  remove_abandoned_temporaries(runtime, is_dot_partial);
  const std::filesystem::path node = runtime / folder_name / "node.exe";
  // A node.exe that leads to a regular file is reused as is, with no checksum check.
  if (platform::target_kind(node) == platform::FileKind::regular_file) {
    return node;
  }

  progress(fmt::format("Downloading Node.js {}…", version));
  const std::string release_base = fmt::format("{}{}/", dist_base, version);
  const auto list = fetch_limited(release_base + "SHASUMS256.txt", kChecksumListLimit);
  if (!list) {
    return std::unexpected(list.error());
  }
  // Bytes that are not valid UTF-8 are refused before any line is parsed.
  if (!text::is_valid_utf8(*list)) {
    return std::unexpected("SHASUMS256.txt is not text.");
  }
  const std::string archive_name = folder_name + ".zip";
  const auto checksum = find_node_checksum(*list, archive_name);
  if (!checksum) {
    return std::unexpected(
        fmt::format("{} lists no checksum for {}.", host_of(dist_base), archive_name));
  }
  const auto archive = fetch_limited(release_base + archive_name, kArchiveLimit);
  if (!archive) {
    return std::unexpected(archive.error());
  }
  // find_node_checksum answers in lower case, and this is an exact string comparison.
  if (updates::sha256_hex(*archive).text() != *checksum) {
    return std::unexpected("The Node.js download failed SHA-256 verification and was discarded.");
  }

  std::error_code error;
  std::filesystem::create_directories(runtime, error);
  if (error) {
    return std::unexpected(fmt::format("Cannot create {}: {}", platform::display_text(runtime),
                                       platform::system_error_text(error.value())));
  }
  // For example, ".node-v22.12.0-win-x64.zip.partial" beside ".node-v22.12.0-win-x64.partial" for
  // the unpack.
  const std::filesystem::path partial = runtime / fmt::format(".{}.partial", archive_name);
  // `written` holds the claimed file for the rest of the function.
  const auto written = write_claimed_file(partial, *archive);
  if (!written) {
    return std::unexpected(written.error());
  }
  const std::filesystem::path unpacked = runtime / fmt::format(".{}.partial", folder_name);
  const auto unpacking = make_claimed_folder(unpacked);
  if (!unpacking) {
    return std::unexpected(unpacking.error());
  }

  progress("Unpacking Node.js…");
  // Never -P: tar then keeps every entry inside its folder.
  platform::ChildCommand command = no_window_command(system_tool_path("tar.exe"));
  command.arguments = {"-x", "-f", platform::argument_text(partial), "-C",
                       platform::argument_text(unpacked)};
  // When tar cannot be started, only the unpack folder is removed here.
  const auto run = platform::run_child(command);
  if (!run) {
    (void)platform::remove_tree(unpacked);
    return std::unexpected("Cannot run Windows tar.");
  }
  // The archive is removed whether or not tar succeeded. A removal error only lands in `error`.
  std::filesystem::remove(partial, error);
  // Links are looked for only after a successful unpack. A failed tar reaches the cleanup at the
  // end anyway.
  if (run->succeeded() && !links_below(unpacked).empty()) {
    // A link could lead the runtime, or a later unpack over it, anywhere on the disk.
    (void)platform::remove_tree(unpacked);
    return std::unexpected("The Node.js download contains a link, which is not allowed.");
  }
  // The zip holds one top-level folder named like the runtime, so the runtime lies one level down.
  const std::filesystem::path whole = unpacked / folder_name;
  if (run->succeeded() &&
      platform::target_kind(whole / "node.exe") == platform::FileKind::regular_file) {
    // A runtime folder already there lacks node.exe, or the reuse above would have answered it.
    (void)platform::remove_tree(runtime / folder_name);
    // If the rename fails, control falls through to the general layout message and its cleanup.
    if (platform::rename_folder(whole, runtime / folder_name)) {
      (void)platform::remove_tree(unpacked);
      return node;
    }
  }
  (void)platform::remove_tree(unpacked);
  return std::unexpected("Node.js did not unpack to a runnable layout.");
}

} // namespace palvane::coreinstall
