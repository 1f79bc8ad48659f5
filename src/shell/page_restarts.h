#pragma once

#include <chrono>
#include <cstddef>

namespace palvane::shell {

// Whether the panel's page is loaded again after its web process has ended. The page keeps its
// state in local storage, so a fresh load brings it back; but a page whose process ends soon
// after every load would only end again, so after a few such ends in a row it stays down.
class PageRestarts {
public:
  using Clock = std::chrono::steady_clock;

  // Loads again in a row at most.
  static constexpr std::size_t max_in_a_row = 3;
  // A page that has lived this long since its load ends the row.
  static constexpr std::chrono::seconds settled{60};

  // A load of the page, the first included.
  void loaded(Clock::time_point at);
  // The page's process ended at `at`: true when the page is to be loaded again.
  bool load_again_after_end(Clock::time_point at);

  std::size_t in_a_row() const { return in_a_row_; }

private:
  Clock::time_point last_load_{};
  std::size_t in_a_row_ = 0;
};

} // namespace palvane::shell
