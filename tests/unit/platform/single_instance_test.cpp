#include "platform/single_instance.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <chrono>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace palvane::platform {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kIdentifier = "dev.example.single-instance-test";

// The lock and the socket are per open file, so copies within one test process see each other as
// separate processes do.
class SingleInstanceTest : public ::testing::Test {
protected:
  SingleInstanceTest() : runtime_("XDG_RUNTIME_DIR", dir_.path().string()) {}

  InstanceClaim claim(const Handover& mine, std::chrono::milliseconds limit = 2s) {
    auto claimed = claim_single_instance(kIdentifier, mine, limit);
    EXPECT_TRUE(claimed.has_value()) << claimed.error();
    return std::move(*claimed);
  }

  std::filesystem::path folder() const { return dir_.path() / kIdentifier; }

  testing::TempDir dir_;
  testing::ScopedEnv runtime_;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsArgumentsAndFolderToTheFirst) {
  auto first = claim({{"--first"}, "/"});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(first));
  std::promise<Handover> received;
  std::get<std::unique_ptr<InstanceGuard>>(first)->serve(
      [&](Handover handover) { received.set_value(std::move(handover)); });

  const Handover mine{{"--after-update", "42", "ünïcödé \"quoted\""}, "/some/folder"};
  auto later = claim(mine);
  ASSERT_TRUE(std::holds_alternative<HandedOver>(later));
  EXPECT_TRUE(std::get<HandedOver>(later).acknowledged) << std::get<HandedOver>(later).problem;

  auto future = received.get_future();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  const Handover got = future.get();
  EXPECT_EQ(got.arguments, mine.arguments);
  EXPECT_EQ(got.working_folder, mine.working_folder);

  struct stat info {};
  ASSERT_EQ(stat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SingleInstanceTest, AFirstCopyThatDoesNotAnswerEndsTheWaitAtTheLimit) {
  auto first = claim({{}, "/"});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(first));
  // Not serving: the socket takes the connection but no acknowledgement comes.
  auto later = claim({{}, "/"}, 300ms);
  ASSERT_TRUE(std::holds_alternative<HandedOver>(later));
  EXPECT_FALSE(std::get<HandedOver>(later).acknowledged);
  EXPECT_EQ(std::get<HandedOver>(later).problem,
            "the running copy did not acknowledge the hand-over in time");
}

TEST_F(SingleInstanceTest, TheNextStartAfterTheFirstEndedBecomesTheFirst) {
  {
    auto first = claim({{}, "/"});
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(first));
    std::get<std::unique_ptr<InstanceGuard>>(first)->serve([](Handover) {});
  }
  auto next = claim({{}, "/"});
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(next));
}

TEST_F(SingleInstanceTest, AStartWhileTheFirstEndsBecomesTheFirst) {
  auto first = claim({{}, "/"});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(first));
  // An ending copy serves no more, but its socket still queues the call until it is gone.
  auto later = std::async(std::launch::async, [&] { return claim({{"--later"}, "/"}, 5s); });
  ASSERT_EQ(later.wait_for(300ms), std::future_status::timeout);
  std::get<std::unique_ptr<InstanceGuard>>(first).reset();
  ASSERT_EQ(later.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(later.get()));
}

TEST_F(SingleInstanceTest, ASocketLeftByACopyThatDiedDoesNotStopTheNextOne) {
  std::filesystem::create_directory(folder());
  std::filesystem::permissions(folder(), std::filesystem::perms::owner_all);
  std::ofstream(folder() / "socket") << "stale";
  auto first = claim({{}, "/"});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(first));
  std::get<std::unique_ptr<InstanceGuard>>(first)->serve([](Handover) {});
  auto later = claim({{}, "/"});
  ASSERT_TRUE(std::holds_alternative<HandedOver>(later));
  EXPECT_TRUE(std::get<HandedOver>(later).acknowledged);
}

TEST_F(SingleInstanceTest, AFolderOthersCanEnterIsRefused) {
  std::filesystem::create_directory(folder());
  ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
  const auto claimed = claim_single_instance(kIdentifier, {{}, "/"});
  ASSERT_FALSE(claimed.has_value());
  EXPECT_EQ(claimed.error(), "the single-instance folder " + folder().string() +
                                 " is not a private folder of this user");
}

TEST(SingleInstanceFolder, WithoutXdgRuntimeDirTheCacheFolderServes) {
  testing::TempDir home;
  testing::ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  testing::ScopedEnv cache("XDG_CACHE_HOME", std::nullopt);
  testing::ScopedEnv home_env("HOME", home.path().string());
  auto claimed = claim_single_instance(kIdentifier, {{}, "/"});
  ASSERT_TRUE(claimed.has_value()) << claimed.error();
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*claimed));
  EXPECT_TRUE(std::filesystem::exists(home.path() / ".cache" / kIdentifier / "lock"));
}

} // namespace
} // namespace palvane::platform
