/*
 * Uninstalls a packaged Core behind the busy flag. core_uninstall first checks the DELETE
 * confirmation, a decided exit and the hold. uninstall_core then reads the task, refuses checkouts
 * and over-broad homes, runs Core's own uninstall, and falls back to stopping Core and deleting
 * the task itself. It makes sure nothing answers on the API address before deleting the program
 * files and, when asked, the cabinet and home. The first failing step returns its text, and no
 * later step runs.
 */
#include "coreinstall/core_uninstall.h"

#include "cabinets/address.h"
#include "coreinstall/child_process.h"
#include "coreinstall/core_busy.h"
#include "coreinstall/core_home.h"
#include "coreinstall/core_origin.h"
#include "coreinstall/core_probe.h"
#include "coreinstall/core_service.h"
#include "coreinstall/core_stop.h"
#include "coreinstall/delete_within.h"
#include "coreinstall/junction_switch.h"
#include "coreinstall/system_tool.h"
#include "platform/exit_gate.h"
#include "platform/file_kind.h"
#include "platform/file_moves.h"
#include "platform/file_tree.h"
#include "platform/path_components.h"
#include "platform/path_text.h"

#include <chrono>
#include <fmt/format.h>
#include <system_error>

namespace palvane::coreinstall {

namespace {

using Answer = std::expected<std::string, std::string>;

// How long something_answers polls for any version before the address counts as quiet.
constexpr std::chrono::seconds kGoneWait{2};

// Falls back to the path as given when it cannot be made absolute, so the broad-home test still
// has a text to compare.
std::filesystem::path absolute_path(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute;
}

// A home at the profile, above it or at a root would take the profile or the disk with it once
// its program folders are deleted with the home as their root.
std::expected<void, std::string> refuse_broad_home(const std::filesystem::path& home,
                                                   const std::filesystem::path& profile) {
  // Both sides are made absolute, so a relative home from the task is compared as it resolves. An
  // empty profile skips the at-or-above test, but a root home is still refused.
  const std::string home_text = platform::argument_text(absolute_path(home));
  const std::string profile_text = platform::argument_text(absolute_path(profile));
  const platform::PathFlavour flavour = platform::native_path_flavour();
  if (is_root_folder(home_text, flavour) ||
      (!profile.empty() && is_folder_at_or_above(home_text, profile_text, flavour))) {
    return std::unexpected(fmt::format("The Core home {} is the profile folder, a folder above it "
                                       "or a root folder; nothing was removed.",
                                       platform::display_text(home)));
  }
  return {};
}

// Whether the task is gone now; the query's own text when it cannot be told.
std::expected<bool, std::string> task_gone() {
  const auto service = read_core_service();
  if (!service) {
    return std::unexpected(service.error());
  }
  // No task means gone. A task whose script cannot be read is an error here, not gone.
  return !service->has_value();
}

// Ends Core and deletes the task with schtasks, whatever Core's uninstaller left.
std::expected<void, std::string> remove_task_by_force(const CoreService& service) {
  // Core is stopped before the task is deleted. The delete's own result is ignored, and a fresh
  // query decides whether the task is gone.
  stop_core(service, cabinets::core_address);
  platform::ChildCommand command = no_window_command(system_tool_path("schtasks.exe"));
  command.arguments = {"/Delete", "/TN", std::string(kServiceTaskName), "/F"};
  (void)platform::run_child(command);
  const auto gone = task_gone();
  if (!gone) {
    return std::unexpected(gone.error());
  }
  if (!*gone) {
    return std::unexpected("Could not remove the Palvane scheduled task.");
  }
  return {};
}

bool something_answers() {
  return wait_for_core(std::nullopt, kGoneWait, cabinets::core_address).has_value();
}

std::expected<void, std::string> delete_program_files(const std::filesystem::path& home,
                                                      const std::filesystem::path& profile) {
  const std::filesystem::path current = home / "lib" / "current";
  // entry_kind looks at the entry itself, so a junction with a vanished target is still taken away
  // with switch_junction before lib is deleted.
  if (platform::entry_kind(current) != platform::FileKind::absent) {
    if (auto removed = switch_junction(current, std::nullopt); !removed) {
      return std::unexpected(removed.error());
    }
  }
  // Each folder is deleted with the home as its root. The first failure stops the rest, leaving
  // the later folders and install.json in place.
  for (const char* folder : {"lib", "runtime", "service"}) {
    if (auto deleted = delete_within(home / folder, home); !deleted) {
      return deleted;
    }
  }
  (void)platform::delete_file(home / "install.json");
  // Only staging under the profile's .palvane is deleted. .palvane itself goes only when that
  // leaves it empty, and a failure there is ignored.
  const std::filesystem::path companion_folder = profile / ".palvane";
  if (auto deleted = delete_within(companion_folder / "staging", companion_folder); !deleted) {
    return deleted;
  }
  (void)platform::remove_empty_folder(companion_folder);
  return {};
}

std::expected<void, std::string> delete_data(const std::filesystem::path& home,
                                             const std::filesystem::path& cabinet,
                                             const std::filesystem::path& profile) {
  // Cabinet first, then home, each with the profile as the root of the deletion.
  if (auto deleted = delete_within(cabinet, profile); !deleted) {
    return deleted;
  }
  if (auto deleted = delete_within(home, profile); !deleted) {
    return deleted;
  }
  const auto parent = platform::parent(cabinet);
  // A parent named exactly Palvane loses its desktop.ini and is removed only if it is then empty.
  if (parent && platform::last_component(*parent) == std::filesystem::path("Palvane")) {
    (void)platform::delete_file(*parent / "desktop.ini");
    (void)platform::remove_empty_folder(*parent);
  }
  return {};
}

Answer uninstall_core(bool remove_data) {
  const auto found = read_core_service();
  if (!found) {
    return std::unexpected(found.error());
  }
  if (!*found) {
    return std::unexpected("Palvane Core is not installed on this PC.");
  }
  const CoreService& service = **found;
  const CoreOrigin origin = detect_source_checkout(service);
  // Only a checkout is refused; an unrecognized origin is uninstalled like a packaged one.
  if (const auto* checkout = std::get_if<CheckoutCore>(&origin)) {
    return std::unexpected(
        fmt::format("This Core runs from the checkout at {}. Uninstall it there with `palvane "
                    "uninstall`.",
                    platform::display_text(checkout->folder)));
  }
  const std::filesystem::path& home = service.home;
  const std::filesystem::path cabinet = cabinet_dir_for_home(home);
  const std::filesystem::path profile = user_profile_dir();
  if (auto broad = refuse_broad_home(home, profile); !broad) {
    return std::unexpected(broad.error());
  }

  // Core's own uninstall counts only when it succeeded and the task is really gone afterwards. Any
  // other outcome falls through to the forced removal.
  const auto run = run_core_cli(service.node, home, {"uninstall", "--yes"}, kCoreCliTimeLimit);
  bool stopped = false;
  bool removed_itself = false;
  if (run && run->succeeded()) {
    const auto gone = task_gone();
    if (!gone) {
      return std::unexpected(gone.error());
    }
    removed_itself = *gone;
  }
  if (!removed_itself) {
    if (auto forced = remove_task_by_force(service); !forced) {
      return std::unexpected(forced.error());
    }
    // Marks that stop_core already ran, so a service still answering is not stopped a second time.
    stopped = true;
  }
  bool still_answers = something_answers();
  // A service still on its way out gets stopped and one more look before it counts as a stranger.
  if (still_answers && !stopped) {
    stop_core(service, cabinets::core_address);
    still_answers = something_answers();
  }
  // Nothing is deleted while anything answers on the address, whether or not it is Core.
  if (still_answers) {
    return std::unexpected("The service was removed, but something still answers on "
                           "127.0.0.1:7437.");
  }

  if (auto deleted = delete_program_files(home, profile); !deleted) {
    return std::unexpected(deleted.error());
  }
  // Data goes only after the program files were deleted without failure.
  if (remove_data) {
    if (auto deleted = delete_data(home, cabinet, profile); !deleted) {
      return std::unexpected(deleted.error());
    }
    return fmt::format("Palvane Core, its settings and the cabinet at {} were deleted.",
                       platform::display_text(cabinet));
  }
  return fmt::format("Palvane Core was removed. Your cabinet is kept at {}; settings stay in {}.",
                     platform::display_text(cabinet), platform::display_text(home));
}

} // namespace

Answer core_uninstall(bool remove_data, const std::optional<std::string>& confirm) {
  // confirm must be exactly DELETE, and an absent confirm never matches. Without remove_data it is
  // not looked at.
  if (remove_data && confirm != "DELETE") {
    return std::unexpected("Type DELETE to confirm deleting the cabinet.");
  }
  // Refused once the app's exit is decided, before the busy flag is taken.
  if (platform::exit_decided()) {
    return std::unexpected(std::string(closing_refusal));
  }
  // The hold is kept until uninstall_core returns, so installs and update applies stay out for the
  // whole removal.
  const auto hold = CoreBusyHold::try_take();
  if (!hold) {
    return std::unexpected("A Core install or update is running.");
  }
  return uninstall_core(remove_data);
}

} // namespace palvane::coreinstall
