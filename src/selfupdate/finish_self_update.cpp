#include "selfupdate/finish_self_update.h"

#include "selfupdate/update_paths.h"

#include <algorithm>
#include <charconv>

namespace palvane::selfupdate {

std::optional<std::uint32_t> after_update_id(const std::vector<std::string>& arguments) {
  const auto at = std::ranges::find(arguments, "--after-update");
  if (at == arguments.end() || std::next(at) == arguments.end()) {
    return std::nullopt;
  }
  std::string_view text = *std::next(at);
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  // Unsigned from_chars takes neither sign; all of the text must be digits.
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return id;
}

std::chrono::milliseconds finish_self_update(const std::vector<std::string>& arguments,
                                             SystemSteps& steps, const CleanUpLimits& limits) {
  const auto id = after_update_id(arguments);
  if (!id) {
    return std::chrono::milliseconds(0);
  }
  // Ended or timed out alike: the deletion below copes with a file still held.
  (void)steps.wait_for_end(*id, limits.wait);
  if (const auto executable = steps.executable_path()) {
    const std::filesystem::path old_path = old_path_of(*executable);
    for (int attempt = 0; attempt < limits.attempts; ++attempt) {
      if (steps.remove(old_path) || !steps.exists(old_path)) {
        break;
      }
      steps.pause(limits.pause);
    }
  }
  // The old copy may still be running: waiting for its lock beats handing over to a copy that is
  // about to end, which would leave none.
  return limits.lock_patience;
}

} // namespace palvane::selfupdate
