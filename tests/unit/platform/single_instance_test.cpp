/*
 * Tests claim_single_instance. For an identifier it returns one of three things: an InstanceGuard
 * when this start becomes the running copy, a HandedOver result after passing its Handover
 * (arguments and working folder) to the running copy, or an error text. The guard's serve() takes
 * a callback that receives each later start's Handover, and a later start waits up to its limit
 * for the acknowledgement. An optional fourth argument lets a later start wait that long for the
 * lock to come free before it hands over. The lock and the socket live in a folder named by the
 * identifier: under XDG_RUNTIME_DIR when that folder is private to this user, and otherwise under
 * the cache folder. ScopedEnv points those variables and HOME into a TempDir to choose the place,
 * and a folder that others could reach is refused.
 */
#include "platform/single_instance.h"
#include "support/other_user_listener.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace palvane::platform {
namespace {

using namespace std::chrono_literals;

// Names the folder, under the runtime or cache folder, that holds the lock and the socket.
constexpr std::string_view kIdentifier = "dev.example.single-instance-test";
using testing::spare_uid;

// The lock and the socket are per open file, so copies within one test process see each other as
// separate processes do.
class SingleInstanceTest : public ::testing::Test {
protected:
  // runtime_ is built from dir_, which works only because dir_ is declared first; XDG_RUNTIME_DIR
  // points into the temp folder for the whole test.
  SingleInstanceTest() : runtime_("XDG_RUNTIME_DIR", dir_.path().string()) {}

  // The default limit of 2 s is how long a later start waits for the running copy to acknowledge.
  InstanceClaim claim(const Handover& mine, std::chrono::milliseconds limit = 2s) {
    auto claimed = claim_single_instance(kIdentifier, mine, limit);
    EXPECT_TRUE(claimed.has_value()) << claimed.error();
    return std::move(*claimed);
  }

  // Where the lock folder ends up while XDG_RUNTIME_DIR is private.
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

  // Non-ASCII text and embedded quotes check that the arguments arrive byte for byte.
  const Handover mine{{"--after-update", "42", "ünïcödé \"quoted\""}, "/some/folder"};
  auto later = claim(mine);
  ASSERT_TRUE(std::holds_alternative<HandedOver>(later));
  EXPECT_TRUE(std::get<HandedOver>(later).acknowledged) << std::get<HandedOver>(later).problem;

  auto future = received.get_future();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  const Handover got = future.get();
  EXPECT_EQ(got.arguments, mine.arguments);
  EXPECT_EQ(got.working_folder, mine.working_folder);

  // The first claim made the folder, with permissions 0700.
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
    // The guard goes out of scope at the closing brace, and with it the first copy.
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
  // Still pending after 300 ms: the later claim is stuck while the first guard exists.
  ASSERT_EQ(later.wait_for(300ms), std::future_status::timeout);
  // Dropping the guard ends the first copy, and the waiting claim then becomes the first.
  std::get<std::unique_ptr<InstanceGuard>>(first).reset();
  ASSERT_EQ(later.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(later.get()));
}

TEST_F(SingleInstanceTest, WithPatienceALaterStartWaitsForTheLockInsteadOfHandingOver) {
  auto first = claim({{}, "/"});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(first));
  std::atomic<int> handovers{0};
  std::get<std::unique_ptr<InstanceGuard>>(first)->serve([&](Handover) { ++handovers; });
  // The copy an update replaced is on its way out; handing over to it would leave none running.
  auto later = std::async(std::launch::async, [&] {
    // The fourth argument, 10 s, is the patience: how long to wait for the lock before falling
    // back to a hand-over.
    return claim_single_instance(kIdentifier, {{"--after-update", "1"}, "/"}, 2s, 10s);
  });
  // Pending after 300 ms shows it waits instead of handing over at once.
  ASSERT_EQ(later.wait_for(300ms), std::future_status::timeout);
  std::get<std::unique_ptr<InstanceGuard>>(first).reset();
  ASSERT_EQ(later.wait_for(5s), std::future_status::ready);
  auto claimed = later.get();
  ASSERT_TRUE(claimed.has_value()) << claimed.error();
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*claimed));
  // No hand-over reached the serving first copy while the later start waited.
  EXPECT_EQ(handovers, 0);
}

TEST_F(SingleInstanceTest, OnceThePatienceIsSpentALaterStartHandsOver) {
  auto first = claim({{}, "/"});
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(first));
  std::promise<Handover> received;
  std::get<std::unique_ptr<InstanceGuard>>(first)->serve(
      [&](Handover handover) { received.set_value(std::move(handover)); });
  // A patience of 200 ms runs out while the first copy still lives, so the claim falls back to
  // handing over.
  const auto later = claim_single_instance(kIdentifier, {{"--after-update", "1"}, "/"}, 2s, 200ms);
  ASSERT_TRUE(later.has_value()) << later.error();
  ASSERT_TRUE(std::holds_alternative<HandedOver>(*later));
  EXPECT_TRUE(std::get<HandedOver>(*later).acknowledged) << std::get<HandedOver>(*later).problem;
  auto future = received.get_future();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(future.get().arguments, (std::vector<std::string>{"--after-update", "1"}));
}

TEST_F(SingleInstanceTest, ASocketLeftByACopyThatDiedDoesNotStopTheNextOne) {
  std::filesystem::create_directory(folder());
  std::filesystem::permissions(folder(), std::filesystem::perms::owner_all);
  // A regular file sits where the socket goes; the claim must replace it with a socket that works,
  // as the acknowledged hand-over shows.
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
  // 0755 lets others enter, so the claim fails with an error and does not use the folder.
  ASSERT_EQ(chmod(folder().c_str(), 0755), 0);
  const auto claimed = claim_single_instance(kIdentifier, {{}, "/"});
  ASSERT_FALSE(claimed.has_value());
  EXPECT_EQ(claimed.error(), "the single-instance folder " + folder().string() +
                                 " is not a private folder of this user");
}

// A copy of another user that listens on the socket, its lock taken as a running copy holds it.
// The child reports how many bytes it received, or -1 when no one called before the test was done.
TEST_F(SingleInstanceTest, ALaterStartSendsNothingToAListenerOfAnotherUser) {
  // Switching to spare_uid in the child needs root.
  if (!testing::can_act_as_another_user()) {
    GTEST_SKIP() << "a listener of another user needs root to switch users";
  }
  std::filesystem::create_directory(folder());
  ASSERT_EQ(chmod(folder().c_str(), 0700), 0);
  // The test holds the lock itself, so the claim takes it that a copy is running and turns to the
  // socket.
  const int lock = open((folder() / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (folder() / "socket").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  // Bound before the fork, but listen is called only in the child after it switches user.
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  int listening[2];
  int done[2];
  int received[2];
  // listening tells the parent that the child listens, closing done's write end tells the child
  // the claim has returned, and received carries the byte count back.
  ASSERT_EQ(pipe2(listening, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(done, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(received, O_CLOEXEC), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only calls that are safe after a fork. SO_PEERCRED tells a caller who called listen.
    close(listening[0]);
    close(done[1]);
    close(received[0]);
    // The group is changed first, because once the user id is dropped the process may no longer
    // change its group.
    if (setresgid(spare_uid, spare_uid, spare_uid) != 0 ||
        setresuid(spare_uid, spare_uid, spare_uid) != 0 || listen(listener, 1) != 0 ||
        write(listening[1], "x", 1) != 1) {
      _exit(1);
    }
    // A call is queued before the claim returns, so when both are ready the call is taken.
    pollfd ready[2] = {{listener, POLLIN, 0}, {done[0], POLLIN, 0}};
    ssize_t total = -1;
    // Returns on a queued call or when done's write end is closed; total stays -1 unless the
    // listener was ready.
    if (poll(ready, 2, -1) > 0 && (ready[0].revents & POLLIN) != 0) {
      const int peer = accept(listener, nullptr, nullptr);
      char buffer[4096];
      ssize_t got = 0;
      total = 0;
      while (peer >= 0 && (got = read(peer, buffer, sizeof buffer)) > 0) {
        total += got;
      }
    }
    _exit(write(received[1], &total, sizeof total) == sizeof total ? 0 : 1);
  }
  // The parent closes its copies of the child's pipe ends, so that closing done[1] later is the
  // only thing that wakes the child.
  close(listener);
  close(listening[1]);
  close(done[0]);
  close(received[1]);
  char ready = 0;
  ASSERT_EQ(read(listening[0], &ready, 1), 1) << "the listener of another user did not start";

  const auto later = claim({{"--secret"}, "/private/work"});
  close(done[1]);
  ssize_t total = -2;
  EXPECT_EQ(read(received[0], &total, sizeof total), static_cast<ssize_t>(sizeof total));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(listening[0]);
  close(received[0]);
  close(lock);

  ASSERT_TRUE(std::holds_alternative<HandedOver>(later));
  EXPECT_FALSE(std::get<HandedOver>(later).acknowledged);
  EXPECT_EQ(std::get<HandedOver>(later).problem,
            "the single-instance socket is served by another user, so nothing was sent to it");
  // 0 means the claim connected and then closed without sending a byte.
  EXPECT_EQ(total, 0);
}

// A folder that someone other than its user could reach into.
struct Exposure {
  // Used as the test name suffix and by PrintTo.
  std::string name;
  // Permission bits applied with chmod.
  mode_t mode;
  // Whether the folder is given to spare_uid or another id, which needs root.
  bool another_owner;
  // Whether the checked path is a symlink to the real folder.
  bool through_link;
};

// Makes gtest print the case's name instead of its raw bytes.
void PrintTo(const Exposure& exposure, std::ostream* out) {
  *out << exposure.name;
}

// An XDG_RUNTIME_DIR that the XDG rules do not allow: one another user owns, one open to everyone,
// or a link.
const Exposure kRuntimeRefusals[] = {
    {"AnotherUsersOpenFolder", 0777, true, false},
    {"OpenToEveryone", 01777, false, false},
    {"ALinkToAPrivateFolder", 0700, false, true},
};

class SingleInstanceRuntimeRefusal : public ::testing::TestWithParam<Exposure> {
protected:
  // runtime_folder_ is declared after dir_ and before runtime_, so each initializer uses a member
  // that is already built.
  SingleInstanceRuntimeRefusal()
      : runtime_("XDG_RUNTIME_DIR", runtime_folder_.string()),
        cache_home_("XDG_CACHE_HOME", (dir_.path() / "cache").string()),
        home_("HOME", (dir_.path() / "home").string()) {}

  testing::TempDir dir_;
  const std::filesystem::path runtime_folder_ = dir_.path() / "runtime";
  testing::ScopedEnv runtime_;
  testing::ScopedEnv cache_home_;
  testing::ScopedEnv home_;
};

TEST_P(SingleInstanceRuntimeRefusal, TheLockStaysOutOfItAndInTheCacheFolder) {
  const Exposure& refusal = GetParam();
  if (refusal.another_owner && !testing::can_act_as_another_user()) {
    GTEST_SKIP() << "giving the runtime folder to another user needs root";
  }
  // With a link, the real folder is "private" and the runtime path becomes a symlink to it.
  const auto folder = refusal.through_link ? dir_.path() / "private" : runtime_folder_;
  std::filesystem::create_directory(folder);
  ASSERT_EQ(chmod(folder.c_str(), refusal.mode), 0);
  if (refusal.another_owner) {
    ASSERT_EQ(chown(folder.c_str(), spare_uid, spare_uid), 0);
  }
  if (refusal.through_link) {
    std::filesystem::create_directory_symlink(folder, runtime_folder_);
  }

  ::testing::internal::CaptureStderr();
  auto claimed = claim_single_instance(kIdentifier, {{}, "/"});
  // Captured stderr must hold the one warning line that names the fallback place.
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(claimed.has_value()) << claimed.error();
  EXPECT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*claimed));

  // The fallback is XDG_CACHE_HOME/<identifier>/instance.
  const auto base = dir_.path() / "cache" / kIdentifier;
  EXPECT_EQ(said, "XDG_RUNTIME_DIR (" + runtime_folder_.string() +
                      ") is not a private folder of this user; the single-instance lock is kept "
                      "in " +
                      (base / "instance").string() + " instead.\n");
  // symlink_status makes even a dangling link count, so nothing at all may appear in the refused
  // folder.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder / kIdentifier)));
  EXPECT_TRUE(std::filesystem::is_regular_file(base / "instance" / "lock"));
  EXPECT_TRUE(std::filesystem::is_socket(base / "instance" / "socket"));
  // The web view's cache base, made here, is this user's alone.
  struct stat info {};
  ASSERT_EQ(stat(base.c_str(), &info), 0);
  // The identifier's cache folder was made by the claim and is created as 0700.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// Each case is named after its Exposure, for example .../OpenToEveryone.
INSTANTIATE_TEST_SUITE_P(Runtimes, SingleInstanceRuntimeRefusal,
                         ::testing::ValuesIn(kRuntimeRefusals),
                         [](const ::testing::TestParamInfo<Exposure>& info) {
                           return info.param.name;
                         });

// Where a user's session puts the lock: the variables it has set, and the folder that follows.
struct Location {
  // Used as the test name, alone or as a prefix.
  std::string name;
  // Whether XDG_RUNTIME_DIR is set; HOME is set in every case.
  bool runtime_dir;
  bool cache_home;
};

void PrintTo(const Location& location, std::ostream* out) {
  *out << location.name;
}

// The lock goes to runtime/<identifier>, to XDG_CACHE_HOME/<identifier>/instance, or to
// HOME/.cache/<identifier>/instance.
const Location kLocations[] = {
    {"RuntimeDir", true, true},
    {"CacheHome", false, true},
    {"HomeCache", false, false},
};

// A home with the identifier's cache folder as the web view leaves it: open to others, holding
// its own folder.
class SingleInstanceLocation : public ::testing::Test {
protected:
  // A variable the case leaves out is given nullopt.
  explicit SingleInstanceLocation(const Location& where)
      : runtime_("XDG_RUNTIME_DIR",
                 where.runtime_dir ? std::optional(path("runtime")) : std::nullopt),
        cache_home_("XDG_CACHE_HOME",
                    where.cache_home ? std::optional(path("cache")) : std::nullopt),
        home_("HOME", path("home")) {
    const std::filesystem::path cache =
        where.cache_home ? dir_.path() / "cache" : dir_.path() / "home" / ".cache";
    web_cache_ = cache / kIdentifier;
    std::filesystem::create_directories(web_cache_ / "web");
    // The web cache folder is left at 0755 with a "web" folder inside, so the tests can show that
    // the lock folder made within it is private while this folder stays as it was.
    EXPECT_EQ(chmod(web_cache_.c_str(), 0755), 0);
    if (where.runtime_dir) {
      std::filesystem::create_directory(dir_.path() / "runtime");
      EXPECT_EQ(chmod((dir_.path() / "runtime").c_str(), 0700), 0);
      lock_folder_ = dir_.path() / "runtime" / kIdentifier;
    } else {
      lock_folder_ = web_cache_ / "instance";
    }
  }

  // Builds a path inside the temp folder as a string, as ScopedEnv takes it.
  std::string path(std::string_view name) const { return (dir_.path() / name).string(); }

  testing::TempDir dir_;
  testing::ScopedEnv runtime_;
  testing::ScopedEnv cache_home_;
  testing::ScopedEnv home_;
  std::filesystem::path web_cache_;
  std::filesystem::path lock_folder_;
};

class SingleInstanceHandover : public SingleInstanceLocation,
                               public ::testing::WithParamInterface<Location> {
protected:
  // Passes the parameter to the shared fixture's constructor, which lays out the folders before
  // the test body runs.
  SingleInstanceHandover() : SingleInstanceLocation(GetParam()) {}
};

TEST_P(SingleInstanceHandover, AFirstStartRunsAndASecondHandsOver) {
  auto first = claim_single_instance(kIdentifier, {{}, "/"});
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<InstanceGuard>>(*first));
  std::promise<Handover> received;
  std::get<std::unique_ptr<InstanceGuard>>(*first)->serve(
      [&](Handover handover) { received.set_value(std::move(handover)); });

  auto later = claim_single_instance(kIdentifier, {{"--later"}, "/work"});
  ASSERT_TRUE(later.has_value()) << later.error();
  ASSERT_TRUE(std::holds_alternative<HandedOver>(*later));
  EXPECT_TRUE(std::get<HandedOver>(*later).acknowledged) << std::get<HandedOver>(*later).problem;
  auto future = received.get_future();
  ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(future.get().arguments, std::vector<std::string>{"--later"});

  EXPECT_TRUE(std::filesystem::exists(lock_folder_ / "lock"));
  struct stat info {};
  ASSERT_EQ(stat(lock_folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The web view's folder is left as it was.
  ASSERT_EQ(stat(web_cache_.c_str(), &info), 0);
  // Still 0755, with "web" still inside.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_TRUE(std::filesystem::is_directory(web_cache_ / "web"));
}

INSTANTIATE_TEST_SUITE_P(Locations, SingleInstanceHandover, ::testing::ValuesIn(kLocations),
                         [](const ::testing::TestParamInfo<Location>& info) {
                           return info.param.name;
                         });

// A lock folder that someone other than its user could reach into.
const Exposure kExposures[] = {
    {"GroupMayEnter", 0750, false, false},
    {"OthersMayEnter", 0701, false, false},
    {"AnotherUserOwnsIt", 0700, true, false},
    {"ALinkToAPrivateFolder", 0700, false, true},
};

class SingleInstanceExposure
    : public SingleInstanceLocation,
      public ::testing::WithParamInterface<std::tuple<Location, Exposure>> {
protected:
  SingleInstanceExposure() : SingleInstanceLocation(std::get<0>(GetParam())) {}
};

TEST_P(SingleInstanceExposure, ALockFolderThatIsNotPrivateIsRefused) {
  const Exposure& exposure = std::get<1>(GetParam());
  // Only chown needs root here, so the check is on the effective user id.
  if (exposure.another_owner && geteuid() != 0) {
    GTEST_SKIP() << "changing an owner needs root";
  }
  // With a link, the real folder is "elsewhere" and lock_folder_ becomes a symlink to it; the
  // error still names lock_folder_.
  const auto folder = exposure.through_link ? dir_.path() / "elsewhere" : lock_folder_;
  std::filesystem::create_directories(folder);
  ASSERT_EQ(chmod(folder.c_str(), exposure.mode), 0);
  if (exposure.another_owner) {
    // Gives the folder to an owner other than this process's user, which is root here.
    ASSERT_EQ(chown(folder.c_str(), 3999999, 3999999), 0);
  }
  if (exposure.through_link) {
    std::filesystem::create_directory_symlink(folder, lock_folder_);
  }
  const auto claimed = claim_single_instance(kIdentifier, {{}, "/"});
  ASSERT_FALSE(claimed.has_value());
  EXPECT_EQ(claimed.error(), "the single-instance folder " + lock_folder_.string() +
                                 " is not a private folder of this user");
}

// Each of the 3 locations meets each of the 4 exposures, making 12 cases named like
// RuntimeDir_GroupMayEnter.
INSTANTIATE_TEST_SUITE_P(Locations, SingleInstanceExposure,
                         ::testing::Combine(::testing::ValuesIn(kLocations),
                                            ::testing::ValuesIn(kExposures)),
                         [](const ::testing::TestParamInfo<std::tuple<Location, Exposure>>& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

} // namespace
} // namespace palvane::platform
