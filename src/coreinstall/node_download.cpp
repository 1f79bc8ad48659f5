#include "coreinstall/node_download.h"

#include "coreinstall/child_process.h"
#include "coreinstall/fetch_limited.h"
#include "coreinstall/links_below.h"
#include "coreinstall/node_release_text.h"
#include "coreinstall/system_tool.h"
#include "platform/file_kind.h"
#include "platform/file_tree.h"
#include "platform/path_text.h"
#include "platform/system_error_text.h"
#include "text/unicode.h"
#include "text/utf8.h"
#include "updates/sha256.h"
#include "url/url.h"

#include <algorithm>
#include <cerrno>
#include <fmt/format.h>
#include <fstream>
#include <system_error>

namespace palvane::coreinstall {

namespace {

constexpr std::uint64_t kChecksumListLimit = 1024 * 1024;
constexpr std::uint64_t kArchiveLimit = 200 * 1024 * 1024;

std::expected<void, std::string> write_whole_file(const std::filesystem::path& path,
                                                  std::string_view bytes) {
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) {
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
  }
  if (!file) {
    return std::unexpected(fmt::format("Cannot write {}: {}", platform::display_text(path),
                                       platform::system_error_text(errno != 0 ? errno : EIO)));
  }
  return {};
}

// Undoes an unpack that brought links: the new runtime folder goes, and every link, as a link.
void remove_unpacked_links(const std::filesystem::path& runtime_folder,
                           const std::vector<std::filesystem::path>& links) {
  if (platform::entry_kind(runtime_folder) != platform::FileKind::absent) {
    (void)platform::remove_tree(runtime_folder);
  }
  for (const std::filesystem::path& link : links) {
    if (platform::entry_kind(link) != platform::FileKind::absent) {
      (void)platform::remove_tree(link);
    }
  }
}

std::string host_of(std::string_view address) {
  const auto url = url::Url::parse(address);
  return url ? url->hostname() : std::string();
}

} // namespace

std::expected<std::filesystem::path, std::string>
download_node_runtime(const std::filesystem::path& home, const Manifest& manifest,
                      const ProgressSink& progress, std::string_view dist_base) {
  const auto asset = std::ranges::find_if(
      manifest.assets, [](const Asset& a) { return a.os == "windows" && a.arch == "x64"; });
  if (asset == manifest.assets.end()) {
    return std::unexpected("This Core release has no Windows build.");
  }
  const std::string& version = asset->built_with_node;
  if (!is_node_version(version)) {
    return std::unexpected("The Core release does not say which Node.js it was built with.");
  }
  const std::string folder_name = fmt::format("node-{}-win-x64", version);
  const std::filesystem::path runtime = home / "runtime";
  const std::filesystem::path node = runtime / folder_name / "node.exe";
  if (platform::target_kind(node) == platform::FileKind::regular_file) {
    return node;
  }

  progress(fmt::format("Downloading Node.js {}…", version));
  const std::string release_base = fmt::format("{}{}/", dist_base, version);
  const auto list = fetch_limited(release_base + "SHASUMS256.txt", kChecksumListLimit);
  if (!list) {
    return std::unexpected(list.error());
  }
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
  if (updates::sha256_hex(*archive).text() != *checksum) {
    return std::unexpected("The Node.js download failed SHA-256 verification and was discarded.");
  }

  std::error_code error;
  std::filesystem::create_directories(runtime, error);
  if (error) {
    return std::unexpected(fmt::format("Cannot create {}: {}", platform::display_text(runtime),
                                       platform::system_error_text(error.value())));
  }
  const std::filesystem::path partial = runtime / fmt::format(".{}.partial", archive_name);
  if (auto written = write_whole_file(partial, *archive); !written) {
    return std::unexpected(written.error());
  }

  progress("Unpacking Node.js…");
  // Never -P: tar then keeps every entry inside the runtime folder.
  platform::ChildCommand command = no_window_command(system_tool_path("tar.exe"));
  command.arguments = {"-x", "-f", platform::argument_text(partial), "-C",
                       platform::argument_text(runtime)};
  const auto run = platform::run_child(command);
  if (!run) {
    return std::unexpected("Cannot run Windows tar.");
  }
  std::filesystem::remove(partial, error);
  if (run->succeeded()) {
    // A link could lead the runtime, or a later unpack over it, anywhere on the disk.
    if (const auto links = links_below(runtime); !links.empty()) {
      remove_unpacked_links(runtime / folder_name, links);
      return std::unexpected("The Node.js download contains a link, which is not allowed.");
    }
    if (platform::target_kind(node) == platform::FileKind::regular_file) {
      return node;
    }
  }
  return std::unexpected("Node.js did not unpack to a runnable layout.");
}

} // namespace palvane::coreinstall
