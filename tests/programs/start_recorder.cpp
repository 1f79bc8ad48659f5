// Started by tests as if it were the program: writes down how it was started, to the file that
// PALVANE_RECORD names, then ends. The file appears whole (written aside, then renamed).
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Returns 2 when PALVANE_RECORD is unset, 3 when the aside file cannot be opened and 4 when the
// rename fails, each time without a record.
int main(int argc, char** argv) {
  const char* target = std::getenv("PALVANE_RECORD");
  if (target == nullptr) {
    return 2;
  }
  std::string record;
  // One "arg" line for each argv entry, argv[0] included, in order.
  for (int i = 0; i < argc; ++i) {
    record += std::string("arg ") + argv[i] + "\n";
  }
  char folder[4096];
  // "?" is written when getcwd fails, for example on a path longer than the 4096-byte buffer.
  record += std::string("cwd ") + (getcwd(folder, sizeof folder) ? folder : "?") + "\n";
  const char* mark = std::getenv("PALVANE_RECORD_MARK");
  record += std::string("mark ") + (mark ? mark : "(unset)") + "\n";
  // Device and inode show what stdin, stdout and stderr are open on; a closed stream gives no
  // line.
  for (int fd = 0; fd < 3; ++fd) {
    struct stat info {};
    if (fstat(fd, &info) == 0) {
      record += "stream " + std::to_string(fd) + " " + std::to_string(info.st_dev) + ":" +
                std::to_string(info.st_ino) + "\n";
    }
  }
  if (DIR* fds = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(fds)) {
      const std::string name = entry->d_name;
      // The descriptor that opendir holds while listing is left out.
      if (name != "." && name != ".." && std::stoi(name) != dirfd(fds)) {
        record += "fd " + name + "\n";
      }
    }
    closedir(fds);
  }
  record += "sid " + std::to_string(getsid(0)) + "\n";
  struct sigaction usr1 {};
  sigaction(SIGUSR1, nullptr, &usr1);
  // Any handler other than SIG_IGN is written as "default".
  record += std::string("usr1 ") + (usr1.sa_handler == SIG_IGN ? "ignored" : "default") + "\n";
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  record += std::string("usr2 ") + (sigismember(&blocked, SIGUSR2) ? "blocked" : "open") + "\n";

  // The record is written beside the target and then renamed onto it, so a test that waits for the
  // target never reads half of it.
  const std::string aside = std::string(target) + ".part";
  FILE* out = std::fopen(aside.c_str(), "w");
  if (out == nullptr) {
    return 3;
  }
  std::fputs(record.c_str(), out);
  std::fclose(out);
  return std::rename(aside.c_str(), target) == 0 ? 0 : 4;
}
