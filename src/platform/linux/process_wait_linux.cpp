#include "platform/linux/descriptor.h"
#include "platform/process_wait.h"

#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace palvane::platform {

ProcessWait wait_for_process_end(std::uint32_t id, std::chrono::milliseconds limit) {
  // 0 would not name a process, and past INT_MAX the id would turn negative as a pid_t.
  if (id == 0 || id > static_cast<std::uint32_t>(INT_MAX)) {
    return ProcessWait::not_opened;
  }
  // Through syscall(): glibc 2.36's pidfd_open wrapper does not link from C++. ENOSYS on older
  // kernels, ESRCH for an ended process: no wait either way.
  Descriptor process(static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0)));
  if (!process.open()) {
    return ProcessWait::not_opened;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  while (true) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd entry{process.get(), POLLIN, 0};
    const int rc = ::poll(&entry, 1, left > 0 ? static_cast<int>(left) : 0);
    if (rc > 0) {
      return ProcessWait::ended;
    }
    if (rc == 0) {
      return ProcessWait::time_up;
    }
    if (errno != EINTR) {
      return ProcessWait::not_opened;
    }
  }
}

} // namespace palvane::platform
