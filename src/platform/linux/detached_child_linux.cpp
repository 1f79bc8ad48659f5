#include "platform/detached_child.h"
#include "platform/linux/spawn_setup.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace palvane::platform {

namespace {

// The streams the form asks for, no other inherited descriptors, default signals; 0 or an errno.
int prepare_detached(SpawnSetup& setup, DetachedForm form) {
  int rc = 0;
  if (form == DetachedForm::own_session) {
    rc = posix_spawn_file_actions_addopen(setup.actions(), 0, "/dev/null", O_RDONLY, 0);
    if (rc == 0) {
      rc = posix_spawn_file_actions_addopen(setup.actions(), 1, "/dev/null", O_WRONLY, 0);
    }
  }
  if (rc == 0) {
    rc = posix_spawn_file_actions_addclosefrom_np(setup.actions(), 3);
  }
  if (rc != 0) {
    return rc;
  }
  sigset_t no_signals;
  sigset_t all_signals;
  sigemptyset(&no_signals);
  sigfillset(&all_signals);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (form == DetachedForm::own_session) {
    // A session of its own, so that it outlives this process and its signals.
    flags |= POSIX_SPAWN_SETSID;
  }
  rc = posix_spawnattr_setflags(setup.attributes(), flags);
  if (rc == 0) {
    rc = posix_spawnattr_setsigmask(setup.attributes(), &no_signals);
  }
  if (rc == 0) {
    rc = posix_spawnattr_setsigdefault(setup.attributes(), &all_signals);
  }
  return rc;
}

} // namespace

std::expected<void, std::string> start_detached(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments,
                                                DetachedForm form) {
  if (!program.is_absolute()) {
    return std::unexpected(system_error_text(ENOENT));
  }
  std::vector<std::string> texts{program.string()};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) {
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);

  SpawnSetup setup;
  if (const int rc = prepare_detached(setup, form); rc != 0) {
    return std::unexpected(system_error_text(rc));
  }
  pid_t pid = 0;
  // posix_spawn, not posix_spawnp: no search path.
  if (const int rc = posix_spawn(&pid, texts.front().c_str(), setup.actions(), setup.attributes(),
                                 argv.data(), environ);
      rc != 0) {
    return std::unexpected(system_error_text(rc));
  }
  // Someone has to collect its exit status; no one here wants it.
  try {
    std::thread([pid] {
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread it stays a zombie until this process ends; it was started all the same.
  }
  return {};
}

} // namespace palvane::platform
