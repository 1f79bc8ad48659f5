#include "coreinstall/release_unpack.h"

#include "coreinstall/abandoned_temporaries.h"
#include "coreinstall/child_process.h"
#include "coreinstall/links_below.h"
#include "coreinstall/system_tool.h"
#include "platform/file_kind.h"
#include "platform/file_tree.h"
#include "platform/path_text.h"
#include "platform/system_error_text.h"
#include "platform/writer_claim.h"

#include <fmt/format.h>
#include <system_error>

namespace palvane::coreinstall {

namespace {

bool holds_api_module(const std::filesystem::path& release) {
  return platform::target_kind(release / "lib" / "api.mjs") == platform::FileKind::regular_file;
}

} // namespace

std::expected<std::filesystem::path, std::string>
unpack_core_release(const std::filesystem::path& zip, const std::filesystem::path& lib,
                    std::string_view version) {
  // The program can end in the middle of an unpack, of this version or another, and nothing of
  // it cleans up then.
  remove_abandoned_temporaries(lib, is_dot_partial);
  const std::filesystem::path dest = lib / version;
  if (holds_api_module(dest)) {
    return dest;
  }
  const std::filesystem::path temp = lib / fmt::format(".{}.partial", version);
  (void)platform::remove_tree(temp);
  if (platform::entry_kind(dest) != platform::FileKind::absent) {
    if (auto cleared = platform::remove_tree(dest); !cleared) {
      return std::unexpected(fmt::format("Cannot clear incomplete {}: {}",
                                         platform::display_text(dest), cleared.error()));
    }
  }
  std::error_code error;
  std::filesystem::create_directories(temp, error);
  if (error) {
    return std::unexpected(fmt::format("Cannot create {}: {}", platform::display_text(temp),
                                       platform::system_error_text(error.value())));
  }
  // Held until temp is placed or gone: unclaimed, it is a leftover to the next sweep.
  const auto claim = platform::claim_entry(temp);
  if (!claim) {
    (void)platform::remove_tree(temp);
    return std::unexpected(
        fmt::format("Cannot create {}: {}", platform::display_text(temp), claim.error()));
  }

  // Never -P: tar then keeps every entry inside temp.
  platform::ChildCommand command = no_window_command(system_tool_path("tar.exe"));
  command.arguments = {"-x", "-f", platform::argument_text(zip), "-C",
                       platform::argument_text(temp)};
  const auto run = platform::run_child(command);
  if (!run) {
    return std::unexpected("Cannot run Windows tar to unpack Core.");
  }
  if (run->succeeded() && !links_below(temp).empty()) {
    // A link could lead Core's files, or a later unpack, anywhere on the disk.
    (void)platform::remove_tree(temp);
    return std::unexpected("The Core release contains a link, which is not allowed.");
  }
  if (run->succeeded() && holds_api_module(temp)) {
    if (auto placed = platform::rename_folder(temp, dest); !placed) {
      return std::unexpected(
          fmt::format("Cannot place {}: {}", platform::display_text(dest), placed.error()));
    }
    return dest;
  }
  (void)platform::remove_tree(temp);
  return std::unexpected("The Core release did not unpack to a runnable layout (lib\\api.mjs).");
}

} // namespace palvane::coreinstall
