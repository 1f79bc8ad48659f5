// The first copy holds an flock on <lock folder>/lock and listens on a unix socket in the same
// private folder. A later copy that finds the lock taken connects, sends its arguments and
// working folder as one JSON text, and waits for "ok".
#include "platform/handover_message.h"
#include "platform/linux/descriptor.h"
#include "platform/linux/instance_folder.h"
#include "platform/single_instance.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace palvane::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxMessage = 1024 * 1024;
constexpr std::string_view kAcknowledgement = "ok\n";
// How long the first copy waits for a later one to finish sending.
constexpr int kReadLimitMs = 2000;
// Between two tries of the lock or the socket.
constexpr auto kRetryPause = std::chrono::milliseconds(20);
constexpr const char* kSocketName = "socket";
constexpr const char* kLockName = "lock";

// The socket's path goes through the held folder descriptor, so it names the checked folder
// whatever is renamed around it.
sockaddr_un socket_address(const Descriptor& folder) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + kSocketName;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

bool same_user(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// Waits until fd is ready for `events` or the time is up.
bool wait_for(int fd, short events, int milliseconds) {
  pollfd entry{fd, events, 0};
  int rc;
  while ((rc = ::poll(&entry, 1, milliseconds)) < 0 && errno == EINTR) {
  }
  return rc > 0;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Reads until the peer ends its side; nothing when it sends too much or takes too long.
std::optional<std::string> read_message(int fd) {
  std::string message;
  const auto deadline = Clock::now() + std::chrono::milliseconds(kReadLimitMs);
  char buffer[4096];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || !wait_for(fd, POLLIN, static_cast<int>(left))) {
      return std::nullopt;
    }
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      return message;
    }
    message.append(buffer, static_cast<std::size_t>(got));
    if (message.size() > kMaxMessage) {
      return std::nullopt;
    }
  }
}

class SocketGuard final : public InstanceGuard {
public:
  SocketGuard(Descriptor lock, InstanceFolder folder, Descriptor listener, Descriptor stop_read,
              Descriptor stop_write)
      : lock_(std::move(lock)), folder_(std::move(folder)), listener_(std::move(listener)),
        stop_read_(std::move(stop_read)), stop_write_(std::move(stop_write)) {}

  ~SocketGuard() override {
    if (server_.joinable()) {
      [[maybe_unused]] const ssize_t written = ::write(stop_write_.get(), "x", 1);
      server_.join();
    }
    // Only the holder of the lock may remove the socket; the lock itself goes with the process.
    ::unlinkat(folder_.folder.get(), kSocketName, 0);
  }

  void serve(std::function<void(Handover)> on_handover) override {
    server_ = std::thread([this, on_handover = std::move(on_handover)] { run(on_handover); });
  }

private:
  void run(const std::function<void(Handover)>& on_handover) {
    while (true) {
      pollfd entries[2] = {{listener_.get(), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
      if (::poll(entries, 2, -1) < 0) {
        if (errno == EINTR) {
          continue;
        }
        return;
      }
      if (entries[1].revents != 0) {
        return;
      }
      Descriptor peer(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!peer.open() || !same_user(peer.get())) {
        continue;
      }
      const auto message = read_message(peer.get());
      const auto handover = message ? read_handover_message(*message) : std::nullopt;
      if (!handover) {
        continue;
      }
      write_all(peer.get(), kAcknowledgement);
      peer.reset();
      on_handover(*handover);
    }
  }

  Descriptor lock_;
  InstanceFolder folder_;
  Descriptor listener_;
  Descriptor stop_read_;
  Descriptor stop_write_;
  std::thread server_;
};

std::expected<std::unique_ptr<InstanceGuard>, std::string> listen_as_first(Descriptor lock,
                                                                           InstanceFolder folder) {
  const std::filesystem::path socket_path = folder.path / kSocketName;
  // A socket left by a copy that ended: the lock says no one serves it any more.
  ::unlinkat(folder.folder.get(), kSocketName, 0);
  Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.open()) {
    return std::unexpected(describe_failure("cannot create a socket for", socket_path, errno));
  }
  const sockaddr_un address = socket_address(folder.folder);
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), 8) != 0) {
    return std::unexpected(describe_failure("cannot listen on", socket_path, errno));
  }
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC) != 0) {
    return std::unexpected(system_error_text(errno));
  }
  return std::make_unique<SocketGuard>(std::move(lock), std::move(folder), std::move(listener),
                                       Descriptor(stop[0]), Descriptor(stop[1]));
}

// One attempt to hand over: nothing when no copy listens yet (or any more).
std::optional<HandedOver> try_handover(const sockaddr_un& address, const std::string& message,
                                       Clock::time_point deadline) {
  Descriptor peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!peer.open()) {
    return HandedOver{false, "cannot create a socket: " + system_error_text(errno)};
  }
  if (::connect(peer.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return std::nullopt;
  }
  // The arguments and the working folder are for this user's own copy only.
  if (!same_user(peer.get())) {
    return HandedOver{false, "the single-instance socket is served by another user, so nothing "
                             "was sent to it"};
  }
  if (!write_all(peer.get(), message) || ::shutdown(peer.get(), SHUT_WR) != 0) {
    return HandedOver{false, "the running copy did not take the hand-over"};
  }
  std::string answer;
  char buffer[16];
  while (answer.size() < kAcknowledgement.size()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || !wait_for(peer.get(), POLLIN, static_cast<int>(left))) {
      return HandedOver{false, "the running copy did not acknowledge the hand-over in time"};
    }
    const ssize_t got = ::recv(peer.get(), buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  // A copy that is ending lets its socket go with the call still queued, unanswered; its lock goes
  // with it, and this start then becomes the first.
  if (answer.empty()) {
    return std::nullopt;
  }
  if (answer != kAcknowledgement) {
    return HandedOver{false, "the running copy refused the hand-over"};
  }
  return HandedOver{true, {}};
}

// Whether this copy now holds the lock; the error when trying failed for another reason than
// another holder.
std::expected<bool, std::string> take_lock(const Descriptor& lock,
                                           const std::filesystem::path& lock_path) {
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
    return true;
  }
  if (errno != EWOULDBLOCK && errno != EINTR) {
    return std::unexpected(describe_failure("cannot lock", lock_path, errno));
  }
  return false;
}

std::expected<InstanceClaim, std::string> become_first(Descriptor lock, InstanceFolder folder) {
  auto guard = listen_as_first(std::move(lock), std::move(folder));
  if (!guard) {
    return std::unexpected(guard.error());
  }
  return InstanceClaim(std::move(*guard));
}

} // namespace

std::expected<InstanceClaim, std::string>
claim_single_instance(std::string_view identifier, const Handover& mine,
                      std::chrono::milliseconds limit, std::chrono::milliseconds patience) {
  auto folder = open_instance_folder(identifier);
  if (!folder) {
    return std::unexpected(folder.error());
  }
  const std::filesystem::path lock_path = folder->path / kLockName;
  const sockaddr_un address = socket_address(folder->folder);
  Descriptor lock(
      ::openat(folder->folder.get(), kLockName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock.open()) {
    return std::unexpected(describe_failure("cannot open", lock_path, errno));
  }

  const std::string text = handover_message(mine);

  // The copy that holds the lock may be on its way out; until the patience is spent only its lock
  // counts, since a hand-over to it would leave no copy running.
  const auto patience_end = Clock::now() + patience;
  while (true) {
    auto taken = take_lock(lock, lock_path);
    if (!taken) {
      return std::unexpected(taken.error());
    }
    if (*taken) {
      return become_first(std::move(lock), std::move(*folder));
    }
    if (Clock::now() >= patience_end) {
      break;
    }
    std::this_thread::sleep_for(kRetryPause);
  }

  // Between the first copy taking the lock and listening, or while it ends, neither the lock nor
  // the socket answers; try both until the time is up.
  const auto deadline = Clock::now() + limit;
  while (true) {
    auto taken = take_lock(lock, lock_path);
    if (!taken) {
      return std::unexpected(taken.error());
    }
    if (*taken) {
      return become_first(std::move(lock), std::move(*folder));
    }
    if (auto handed = try_handover(address, text, deadline)) {
      return InstanceClaim(std::move(*handed));
    }
    if (Clock::now() >= deadline) {
      return InstanceClaim(HandedOver{false, "the running copy does not answer"});
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

} // namespace palvane::platform
