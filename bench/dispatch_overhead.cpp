// Compares 1,000 palvane_health calls through the real command table and dispatcher with the
// same 1,000 requests made with libcurl directly, against one loopback server. The probe called on
// the measuring thread itself tells the HTTP client's share apart from the hand-over to a worker,
// and an empty task sent to a worker and answered shows what that hand-over costs alone. It runs
// twice: as the computer stands, then with 5,000 idle loopback connections held open, as on a busy
// developer's computer, where finding whose program holds a peer must not cost more. Pin it to one
// CPU (taskset -c 0) for steady ratios.
#include "cabinets/health_probe.h"
#include "shell/command_table.h"
#include "shell/dispatch.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <future>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Measured in interleaved rounds so that drift on a busy machine hits every way alike.
constexpr int rounds = 10;
constexpr int calls = 100;
constexpr int total = rounds * calls;

class SilentApp final : public palvane::shell::AppHandle {
public:
  void emit(std::string_view, const palvane::json::Value&) override {}
  std::string_view version() const override { return "0.2.1"; }
  void request_exit() override {}
};

double through_dispatcher(const std::string& endpoint) {
  SilentApp app;
  palvane::shell::TaskRuntime runtime;
  palvane::json::Value args = palvane::json::Value::object();
  args["endpoint"] = endpoint;
  const auto started = Clock::now();
  for (int i = 0; i < calls; ++i) {
    std::promise<palvane::shell::CommandResult> answered;
    auto answer = answered.get_future();
    palvane::shell::dispatch_command(
        palvane::shell::command_table(), runtime, {app},
        {"palvane_health", args, [&answered](palvane::shell::CommandResult r) {
           answered.set_value(std::move(r));
         }});
    if (const auto result = answer.get(); !result || !(*result)["ok"].get<bool>()) {
      std::fprintf(stderr, "a health call failed\n");
    }
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

double on_this_thread(const std::string& endpoint) {
  const auto started = Clock::now();
  for (int i = 0; i < calls; ++i) {
    if (!palvane::cabinets::palvane_health(endpoint).ok) {
      std::fprintf(stderr, "a health probe failed\n");
    }
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// The same two thread switches as a dispatched call, with nothing done in between.
double empty_task_and_back() {
  palvane::shell::TaskRuntime runtime;
  const auto started = Clock::now();
  for (int i = 0; i < calls; ++i) {
    std::promise<void> answered;
    auto answer = answered.get_future();
    if (!runtime.spawn([&answered] { answered.set_value(); })) {
      std::fprintf(stderr, "a task could not start\n");
      return 0;
    }
    answer.get();
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

double with_libcurl(const std::string& endpoint) {
  const std::string address = endpoint + "/health";
  const auto started = Clock::now();
  for (int i = 0; i < calls; ++i) {
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
    if (curl_easy_perform(easy) != CURLE_OK) {
      std::fprintf(stderr, "a libcurl request failed\n");
    }
    curl_easy_cleanup(easy);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

struct Totals {
  double direct = 0, probed = 0, dispatched = 0, handed_over = 0;
};

Totals measure(const std::string& endpoint) {
  with_libcurl(endpoint); // warm every path once before measuring
  on_this_thread(endpoint);
  through_dispatcher(endpoint);
  empty_task_and_back();
  Totals totals;
  for (int round = 0; round < rounds; ++round) {
    totals.direct += with_libcurl(endpoint);
    totals.probed += on_this_thread(endpoint);
    totals.dispatched += through_dispatcher(endpoint);
    totals.handed_over += empty_task_and_back();
  }
  return totals;
}

void print(const char* heading, const Totals& t) {
  std::printf("%d health requests each way to a loopback server, %s\n", total, heading);
  std::printf("  libcurl directly:     %8.1f ms (%6.1f us each)\n", t.direct,
              t.direct * 1000 / total);
  std::printf("  probe on this thread: %8.1f ms (%6.1f us each)\n", t.probed,
              t.probed * 1000 / total);
  std::printf("  through dispatcher:   %8.1f ms (%6.1f us each)\n", t.dispatched,
              t.dispatched * 1000 / total);
  std::printf("  empty task and back:  %8.1f ms (%6.1f us each)\n", t.handed_over,
              t.handed_over * 1000 / total);
  std::printf("  ratio probe/direct:      %.2f\n", t.probed / t.direct);
  std::printf("  ratio dispatcher/direct: %.2f\n", t.dispatched / t.direct);
}

// Both ends of `count` idle connections on loopback, open while it lives: each adds two rows to
// the kernel's TCP table.
class IdleConnections {
public:
  explicit IdleConnections(int count) {
    // Two descriptors a connection, more than the usual soft limit allows.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 256) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      std::fprintf(stderr, "no listener for the idle connections\n");
      ::close(listener);
      return;
    }
    for (int i = 0; i < count; ++i) {
      const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (client < 0 ||
          ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "held %d idle connections of %d\n", i, count);
        if (client >= 0) {
          ::close(client);
        }
        break;
      }
      descriptors_.push_back(client);
      if (const int server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); server >= 0) {
        descriptors_.push_back(server);
      }
    }
    ::close(listener);
  }
  ~IdleConnections() {
    for (const int fd : descriptors_) {
      ::close(fd);
    }
  }
  IdleConnections(const IdleConnections&) = delete;
  IdleConnections& operator=(const IdleConnections&) = delete;

private:
  std::vector<int> descriptors_;
};

} // namespace

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  httplib::Server server;
  server.Get("/health", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"ok":true})", "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&server] { server.listen_after_bind(); });
  const std::string endpoint = "http://127.0.0.1:" + std::to_string(port);

  print("as the computer stands", measure(endpoint));
  {
    const IdleConnections idle(5000);
    print("with 5,000 idle loopback connections open", measure(endpoint));
  }

  server.stop();
  serving.join();
  curl_global_cleanup();
}
