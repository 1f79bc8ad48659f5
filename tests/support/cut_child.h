#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace palvane::testing {

// A program run in a process group of its own, for tests that end it in the middle of its work
// the way a crash or a power cut would: nothing of it gets to clean up. Its input and output are
// /dev/null; its errors are this process's.
class CutChild {
public:
  struct Limits {
    // A write past this many bytes of a file kills it there (SIGXFSZ, no core).
    std::optional<std::uint64_t> file_size;
  };

  explicit CutChild(const std::vector<std::string>& argv, Limits limits = {});
  // Kills the group if it still runs.
  ~CutChild();
  CutChild(const CutChild&) = delete;
  CutChild& operator=(const CutChild&) = delete;

  // Looks again and again until `reached` holds while the child runs; false once it has ended.
  bool wait_until(const std::function<bool()>& reached);
  // SIGKILL to every process of the group (children that the child put in groups of their own
  // are not in it); reaps the child.
  void kill_group();
  // Waits for the child to end on its own: "exit N" or "signal N".
  std::string wait_for_end();

private:
  std::optional<std::string> reap(bool wait);

  pid_t pid_ = -1;
  std::optional<std::string> ended_;
};

} // namespace palvane::testing
