#include "shell/page_restarts.h"

#include <gtest/gtest.h>

namespace palvane::shell {
namespace {

using namespace std::chrono_literals;
using Clock = PageRestarts::Clock;

TEST(PageRestarts, APageThatEndsSoonAfterEachLoadStaysDownAfterAFew) {
  PageRestarts restarts;
  Clock::time_point now{};
  restarts.loaded(now);
  for (std::size_t end = 1; end <= PageRestarts::max_in_a_row; ++end) {
    now += 2s;
    EXPECT_TRUE(restarts.load_again_after_end(now)) << end;
    restarts.loaded(now);
  }
  EXPECT_EQ(restarts.in_a_row(), 3u);
  now += 2s;
  EXPECT_FALSE(restarts.load_again_after_end(now));
}

TEST(PageRestarts, APageThatLivedAWhileStartsANewRow) {
  PageRestarts restarts;
  Clock::time_point now{};
  restarts.loaded(now);
  struct Step {
    std::chrono::seconds lived;
    bool load_again;
    std::size_t in_a_row;
  };
  const std::vector<Step> steps = {
      {1s, true, 1},  {59s, true, 2}, {60s, true, 1}, {0s, true, 2},  {3s, true, 3},
      {61s, true, 1}, {1s, true, 2},  {1s, true, 3},  {1s, false, 3},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    now += steps[i].lived;
    EXPECT_EQ(restarts.load_again_after_end(now), steps[i].load_again);
    EXPECT_EQ(restarts.in_a_row(), steps[i].in_a_row);
    if (steps[i].load_again) {
      restarts.loaded(now);
    }
  }
}

} // namespace
} // namespace palvane::shell
