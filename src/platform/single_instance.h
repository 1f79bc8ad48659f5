#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace palvane::platform {

// What a later start of the program passes to the copy that already runs.
struct Handover {
  std::vector<std::string> arguments;
  std::string working_folder;
};

// Held by the first copy for as long as it runs; later starts hand over to it.
class InstanceGuard {
public:
  virtual ~InstanceGuard() = default;

  // Calls `on_handover` for each later start, on a thread of the guard's own, after that start
  // has been acknowledged. Call once.
  virtual void serve(std::function<void(Handover)> on_handover) = 0;
};

// A later start: its hand-over went through, or `problem` says why not.
struct HandedOver {
  bool acknowledged = false;
  std::string problem;
};

using InstanceClaim = std::variant<std::unique_ptr<InstanceGuard>, HandedOver>;

// Becomes the first copy for `identifier` (under the same user), or hands `mine` over to the copy
// that is, waiting at most `limit` for it to acknowledge; a listener of another user is sent
// nothing. For `patience` first it only tries the lock, for a copy that is known to be ending. The
// error says why neither could be tried, such as a lock folder that is missing or not private.
std::expected<InstanceClaim, std::string>
claim_single_instance(std::string_view identifier, const Handover& mine,
                      std::chrono::milliseconds limit = std::chrono::seconds(2),
                      std::chrono::milliseconds patience = std::chrono::milliseconds(0));

} // namespace palvane::platform
