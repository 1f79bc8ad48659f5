/*
 * Tests the shared busy flag behind CoreBusyHold. try_take returns a hold only while no other
 * exists, and ending, throwing past or moving a hold frees the flag once. Also checks that install
 * progress text goes out as a core-install event whose JSON payload is that string, and that a
 * sender that throws is ignored.
 */
#include "coreinstall/core_busy.h"
#include "coreinstall/install_progress.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace palvane::coreinstall {
namespace {

TEST(CoreBusyHold, RefusesASecondHolderAndLeavesTheFlagWithTheFirst) {
  auto first = CoreBusyHold::try_take();
  ASSERT_TRUE(first);
  EXPECT_FALSE(CoreBusyHold::try_take());
  // The refused caller must not have cleared it.
  EXPECT_FALSE(CoreBusyHold::try_take());
  first.reset();
  EXPECT_TRUE(CoreBusyHold::try_take());
}

TEST(CoreBusyHold, IsFreeAgainWhenTheWorkThrows) {
  EXPECT_THROW(
      {
        const auto hold = CoreBusyHold::try_take();
        ASSERT_TRUE(hold);
        throw std::runtime_error("the work failed");
      },
      std::runtime_error);
  EXPECT_TRUE(CoreBusyHold::try_take());
}

TEST(CoreBusyHold, AMovedHoldFreesTheFlagOnce) {
  auto first = CoreBusyHold::try_take();
  ASSERT_TRUE(first);
  // The emptied original is destroyed without freeing the flag; only the moved-to hold frees it.
  std::optional<CoreBusyHold> moved(std::move(*first));
  first.reset();
  EXPECT_FALSE(CoreBusyHold::try_take());
  moved.reset();
  EXPECT_TRUE(CoreBusyHold::try_take());
}

TEST(InstallProgress, SendsEachTextAsTheEventAndIgnoresAFailedSend) {
  std::vector<std::string> sent;
  const InstallProgress progress{[&sent](std::string_view event, const json::Value& payload) {
    sent.push_back(std::string(event) + " " + json::to_compact_text(payload));
    // Throwing on the first send shows that emit_install_progress absorbs the failure and still
    // sends the second message.
    if (sent.size() == 1) {
      throw std::runtime_error("the page is gone");
    }
  }};
  emit_install_progress(progress, "Looking for Node.js…");
  emit_install_progress(progress, "Unpacking \"Palvane\" Core…");
  EXPECT_EQ(sent, (std::vector<std::string>{R"(core-install "Looking for Node.js…")",
                                            R"(core-install "Unpacking \"Palvane\" Core…")"}));
}

} // namespace
} // namespace palvane::coreinstall
