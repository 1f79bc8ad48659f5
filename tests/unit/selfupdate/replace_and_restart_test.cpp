/*
 * Tests replace_and_restart, which puts downloaded bytes in place of the running executable and
 * starts them as the new version. On failure, the running file must keep its bytes and inode and
 * the exit callback must not be called. On success, the new program is started, the running file
 * sits at the old path, and only then is the exit callback called. The started program is a
 * recorder binary that reports its arguments, environment, descriptors and signal state to a file,
 * which await_record reads back. Cases that need a full or read-only folder run in a forked child
 * with its own mounts.
 */
#include "selfupdate/replace_and_restart.h"
#include "selfupdate/update_paths.h"
#include "steps_double.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace palvane::selfupdate {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kRunningVersion = "the running version's bytes";

using ::palvane::testing::read_file;

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

ino_t inode_of(const std::filesystem::path& path) {
  struct stat info {};
  // Gives 0 for a path that is not there. lstat looks at a link itself, not at its target.
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

std::string recorder_bytes() {
  return read_file(PALVANE_START_RECORDER_PATH);
}

// What is at a path, short enough to compare in one line.
std::string state_of(const std::filesystem::path& path) {
  // symlink_status reports a link as present even when its target is gone, and never reports a
  // link to a folder as a folder.
  const auto status = std::filesystem::symlink_status(path);
  if (!std::filesystem::exists(status)) {
    return "absent";
  }
  if (std::filesystem::is_directory(status)) {
    return "folder";
  }
  // Any other entry is shown by its contents, so two files compare equal only when their bytes do.
  return "file " + read_file(path);
}

// The running executable with its version in a folder of its own, as an update finds it.
class ExecutableFolder {
public:
  explicit ExecutableFolder(const std::filesystem::path& folder)
      : executable_(folder / "palvane-companion") {
    write_file(executable_, kRunningVersion);
    // The inode taken here lets untouched() tell the original file from a different file with the
    // same bytes, such as one renamed over the path.
    inode_ = inode_of(executable_);
  }

  const std::filesystem::path& executable() const { return executable_; }
  std::filesystem::path new_path() const { return new_path_of(executable_); }
  std::filesystem::path old_path() const { return old_path_of(executable_); }

  // The running version is still in place: the same bytes in the same file.
  bool untouched() const {
    return read_file(executable_) == kRunningVersion && inode_of(executable_) == inode_;
  }
  ino_t inode() const { return inode_; }

private:
  std::filesystem::path executable_;
  ino_t inode_;
};

// One way replace_and_restart can fail. arrange prepares the folder and the double and answers the
// bytes to install. text builds the expected error from the folder's paths. new_state and
// old_state are the state_of strings expected afterwards.
struct Failure {
  std::string name;
  // Puts the folder into the shape the case needs; answers the new executable's bytes.
  std::function<std::string(const ExecutableFolder&, StepsDouble&)> arrange;
  std::function<std::string(const ExecutableFolder&)> text;
  std::string new_state;
  std::string old_state;
};

// Lets gtest show a case by its name instead of dumping the struct's bytes.
void PrintTo(const Failure& failure, std::ostream* out) {
  *out << failure.name;
}

const Failure kFailures[] = {
    {"NewPathIsAFolder",
     [](const ExecutableFolder& files, StepsDouble&) {
       // A non-empty folder at the new path cannot be replaced by the write, so the write fails
       // with the system's text and the folder is still there afterwards.
       std::filesystem::create_directories(files.new_path() / "inside");
       return recorder_bytes();
     },
     [](const ExecutableFolder& files) {
       return "Cannot write " + files.new_path().string() +
              " (Is a directory (os error 21)). Move Palvane Companion to a folder you can write "
              "to.";
     },
     "folder", "absent"},
    {"OldPathIsAFolderThatIsNotEmpty",
     [](const ExecutableFolder& files, StepsDouble&) {
       // A non-empty folder at the old path stops the running file from moving there. The text
       // names the executable, and by the end nothing is left at the new path.
       std::filesystem::create_directories(files.old_path() / "inside");
       return recorder_bytes();
     },
     [](const ExecutableFolder& files) {
       return "Cannot replace " + files.executable().string() +
              " (Is a directory (os error 21)). Move Palvane Companion to a folder you can write "
              "to, such as Downloads or Desktop.";
     },
     "absent", "folder"},
    {"TheNewFileCannotBePlaced",
     [](const ExecutableFolder& files, StepsDouble& steps) {
       // Only the rename whose source is the new path fails. At the end the running file is at its
       // own path with its own inode and the old path is empty, so no move of it has lasted.
       steps.rename_fault_from = files.new_path();
       return recorder_bytes();
     },
     [](const ExecutableFolder& files) {
       return "Cannot place the new Companion at " + files.executable().string() +
              ": the fault double refused this rename (os error 5)";
     },
     "absent", "absent"},
    {"TheNewFileDoesNotStart",
     [](const ExecutableFolder&, StepsDouble&) { return std::string("garbage, but verified"); },
     [](const ExecutableFolder&) {
       return std::string(
           "The new Companion did not start (Exec format error (os error 8)); kept the current "
           "one.");
     },
     "file garbage, but verified", "absent"},
};

class ReplaceAndRestartFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(ReplaceAndRestartFailure, LeavesTheRunningVersionInPlace) {
  const Failure& failure = GetParam();
  testing::TempDir dir;
  ExecutableFolder files(dir.path());
  StepsDouble steps;
  const std::string bytes = failure.arrange(files, steps);
  // The callback only sets a flag, so any failure that still asked to exit shows up here.
  bool exit_requested = false;

  const auto result = replace_and_restart(
      files.executable(), bytes, [&] { exit_requested = true; }, steps);

  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), failure.text(files));
  EXPECT_FALSE(exit_requested);
  EXPECT_TRUE(files.untouched());
  EXPECT_EQ(state_of(files.new_path()), failure.new_state);
  EXPECT_EQ(state_of(files.old_path()), failure.old_state);
}

// The case's name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Steps, ReplaceAndRestartFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return info.param.name; });

// What the started program wrote down about itself.
struct Record {
  std::vector<std::string> arguments;
  std::map<std::string, std::string> values;
  std::vector<int> descriptors;
  std::map<int, std::string> streams;
};

std::optional<Record> await_record(const std::filesystem::path& path) {
  // A bound for a child that never starts; a started one writes at once.
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (!std::filesystem::exists(path)) {
    if (std::chrono::steady_clock::now() > give_up) {
      return std::nullopt;
    }
    std::this_thread::sleep_for(10ms);
  }
  Record record;
  std::istringstream lines(read_file(path));
  for (std::string line; std::getline(lines, line);) {
    // A line is a key, one space and a value. In a line without a space, find answers npos, whose
    // +1 wraps to 0, so key and value are both the whole line.
    const auto space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = line.substr(space + 1);
    if (key == "arg") {
      record.arguments.push_back(value);
    } else if (key == "fd") {
      record.descriptors.push_back(std::stoi(value));
    } else if (key == "stream") {
      // The value holds the descriptor number, a space and its identity. stoi reads the leading
      // number, and the rest after the first space is kept.
      record.streams[std::stoi(value)] = value.substr(value.find(' ') + 1);
    } else {
      record.values[key] = value;
    }
  }
  return record;
}

std::string stream_identity(int fd) {
  struct stat info {};
  EXPECT_EQ(fstat(fd, &info), 0);
  // Device and inode together name the open file behind a descriptor, so the child's standard
  // streams can be matched to this process's own.
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// Signal settings of this process that the started program must not keep.
class SignalsChanged {
public:
  // For the object's lifetime, SIGUSR1 is ignored and SIGUSR2 is blocked in the calling thread.
  // The destructor puts both back as they were.
  SignalsChanged() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR1, &ignore, &previous_usr1_);
    sigset_t usr2;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &usr2, &previous_mask_);
  }
  ~SignalsChanged() {
    sigaction(SIGUSR1, &previous_usr1_, nullptr);
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
  }

private:
  struct sigaction previous_usr1_ {};
  sigset_t previous_mask_{};
};

TEST(ReplaceAndRestart, StartsTheNewVersionToTakeOverAndThenAsksToExit) {
  testing::TempDir dir;
  ExecutableFolder files(dir.path());
  // Leftovers of an earlier update; the new path a link that must not be written through.
  write_file(files.old_path(), "an older version");
  write_file(dir.path() / "elsewhere", "not ours");
  std::filesystem::create_symlink(dir.path() / "elsewhere", files.new_path());
  const auto record_path = dir.path() / "record";
  // Both variables are inherited by the started program: one says where to record, the other shows
  // that the environment was passed on.
  testing::ScopedEnv record("PALVANE_RECORD", record_path.string());
  testing::ScopedEnv mark("PALVANE_RECORD_MARK", "inherited");
  // Open in this process but not passed on: the child's descriptor list must hold only 0, 1 and 2.
  const int leaked = open("/dev/null", O_RDONLY); // without close-on-exec on purpose
  StepsDouble steps;
  std::vector<std::string> calls_at_exit;
  std::optional<Record> child;
  {
    SignalsChanged signals;
    const auto result = replace_and_restart(
        files.executable(), recorder_bytes(), [&] { calls_at_exit = steps.calls; }, steps);
    ASSERT_TRUE(result.has_value()) << result.error();
  }
  close(leaked);

  ASSERT_FALSE(calls_at_exit.empty());
  EXPECT_EQ(calls_at_exit.back(), "start");
  EXPECT_EQ(steps.calls, calls_at_exit);
  child = await_record(record_path);
  ASSERT_TRUE(child.has_value());
  // The child runs from the executable's own path with --after-update and this process's id, the
  // form after_update_id reads in the new version.
  EXPECT_EQ(child->arguments,
            (std::vector<std::string>{files.executable().string(), "--after-update",
                                      std::to_string(getpid())}));
  EXPECT_EQ(child->values["cwd"], std::filesystem::current_path().string());
  EXPECT_EQ(child->values["mark"], "inherited");
  EXPECT_EQ(child->descriptors, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(child->streams,
            (std::map<int, std::string>{
                {0, stream_identity(0)}, {1, stream_identity(1)}, {2, stream_identity(2)}}));
  // The same session id shows the child was not put into a session of its own.
  EXPECT_EQ(child->values["sid"], std::to_string(getsid(0)));
  // SIGUSR1 is back to default and SIGUSR2 is unblocked in the child, though this process had them
  // changed when it started the child.
  EXPECT_EQ(child->values["usr1"], "default");
  EXPECT_EQ(child->values["usr2"], "open");

  EXPECT_EQ(read_file(files.executable()), recorder_bytes());
  // After the replace, the file at the executable path has mode 0755.
  EXPECT_EQ(std::filesystem::status(files.executable()).permissions() & std::filesystem::perms::all,
            static_cast<std::filesystem::perms>(0755));
  EXPECT_EQ(state_of(files.new_path()), "absent");
  // The old path now holds the running version's own file, with the same inode, so it was moved
  // rather than copied. The leftover written there earlier is gone.
  EXPECT_EQ(read_file(files.old_path()), kRunningVersion);
  EXPECT_EQ(inode_of(files.old_path()), files.inode());
  EXPECT_EQ(read_file(dir.path() / "elsewhere"), "not ours");
}

// Runs `body` in a child process with mounts of its own, so that the test's mounts vanish with
// it; answers what the body answered, or nothing when this system allows no mounts here.
std::optional<std::string> with_own_mounts(const std::function<std::string()>& body) {
  // The answer comes back through a pipe. The single byte 0x01 marks that unshare or the private
  // remount of / failed, and is turned into nothing. Making / recursively private keeps mounts
  // made in the child from reaching this process.
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    return std::nullopt;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_ends[0]);
    std::string answer = "\x01";
    if (unshare(CLONE_NEWNS) == 0 &&
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
      answer = body();
    }
    [[maybe_unused]] const ssize_t written = write(pipe_ends[1], answer.data(), answer.size());
    // _exit leaves the forked copy without running destructors or exit handlers of the state it
    // shares with the parent.
    _exit(0);
  }
  // The parent must close its own write end, or the read loop below would never see end of file.
  close(pipe_ends[1]);
  std::string answer;
  char buffer[4096];
  // Reads until end of file, which comes once the child has written and exited.
  for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) {
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipe_ends[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (answer == "\x01") {
    return std::nullopt;
  }
  return answer;
}

// One folder that cannot take the new file. mount_over makes it so, system_text is the system's
// reason expected in the error, and new_state is the expected state of the new path.
struct MountedFolder {
  std::string name;
  // Mounts over the folder; false when mounts are not allowed.
  std::function<bool(const std::filesystem::path&)> mount_over;
  std::string system_text;
  std::string new_state;
};

void PrintTo(const MountedFolder& folder, std::ostream* out) {
  *out << folder.name;
}

const MountedFolder kMountedFolders[] = {
    {"ReadOnly",
     [](const std::filesystem::path& folder) {
       // Bind-mounts the folder onto itself, then remounts that bind read-only; read-only on a
       // bind takes this second remount.
       return mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
              mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
                  0;
     },
     "Read-only file system (os error 30)", "absent"},
    {"Full",
     [](const std::filesystem::path& folder) {
       // The executable is written into the small file system after mounting it.
       return mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
     },
     "No space left on device (os error 28)", "partial"},
};

class ReplaceAndRestartMounted : public ::testing::TestWithParam<MountedFolder> {};

TEST_P(ReplaceAndRestartMounted, CannotWriteTheNewFile) {
  const MountedFolder& mounted = GetParam();
  testing::TempDir dir;
  const auto folder = dir.path() / "app";
  std::filesystem::create_directory(folder);
  // One MiB is more than the 64k tmpfs holds, so the write runs out of space part way through.
  const std::string bytes(1024 * 1024, 'x');
  const auto answer = with_own_mounts([&]() -> std::string {
    std::optional<ExecutableFolder> files;
    // For ReadOnly, the executable is written before the mount makes it read-only. For Full, the
    // mount hides anything written earlier, so the executable is written inside the new file
    // system.
    if (mounted.name == "ReadOnly") {
      files.emplace(folder);
    }
    if (!mounted.mount_over(folder)) {
      return "\x01";
    }
    if (!files) {
      files.emplace(folder);
    }
    StepsDouble steps;
    const auto result = replace_and_restart(
        files->executable(), bytes, [] {}, steps);
    const std::string new_state = state_of(files->new_path());
    // Every check is packed into one four-line string so the forked child can send it through the
    // pipe. Any new path that is neither absent nor a folder becomes "partial", since its exact
    // contents depend on the space that was left.
    return (result ? std::string("succeeded") : result.error()) + "\n" +
           (files->untouched() ? "untouched" : "changed") + "\n" +
           (new_state == "absent" || new_state == "folder" ? new_state : "partial") + "\n" +
           state_of(files->old_path());
  });
  // No answer means the fork or the namespace failed; "\x01" means the mount itself was refused.
  if (!answer || *answer == "\x01") {
    GTEST_SKIP() << "mounts are not allowed here";
  }
  const std::string new_path = (folder / "palvane-companion.exe.new").string();
  EXPECT_EQ(*answer, "Cannot write " + new_path + " (" + mounted.system_text +
                         "). Move Palvane Companion to a folder you can write to.\nuntouched\n" +
                         mounted.new_state + "\nabsent");
}

INSTANTIATE_TEST_SUITE_P(Mounts, ReplaceAndRestartMounted, ::testing::ValuesIn(kMountedFolders),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace palvane::selfupdate
