// A crowd of requests to a server of this user whose listen queue overflows: a queue of 5 and one
// connection taken every 10 ms, as a small HTTP server on a busy moment. Each round sends 40
// health probes and 20 cabinet probes at once, then, to a fresh server, 40 libcurl requests held
// to the health probe's 5 seconds, and tells how many of each were answered. The program should
// answer every cabinet probe and as many health probes as libcurl answers.
#include "cabinets/address.h"
#include "cabinets/health_probe.h"
#include "cabinets/probe.h"
#include "support/slow_accept_server.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <curl/curl.h>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int rounds = 10;
constexpr int health_probes = 40;
constexpr int cabinet_probes = 20;
constexpr int curl_requests = 40;
constexpr std::string_view health_reply = R"({"ok":true,"storage":{"ok":true}})";

palvane::testing::SlowAcceptServer overflowing_server() {
  return palvane::testing::SlowAcceptServer(5, 10ms, health_reply);
}

using Clock = std::chrono::steady_clock;

long ms_since(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Runs every task on a thread of its own, all at once, and waits for them all.
void at_once(const std::vector<std::function<void()>>& tasks) {
  std::vector<std::thread> threads;
  for (const auto& task : tasks) {
    threads.emplace_back(task);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

bool curl_answered(const std::string& address) {
  CURL* easy = curl_easy_init();
  curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, 5000L);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
  long status = 0;
  const bool done = curl_easy_perform(easy) == CURLE_OK &&
                    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK;
  curl_easy_cleanup(easy);
  return done && status == 200;
}

} // namespace

int main() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  int health_total = 0, cabinet_total = 0, curl_total = 0;
  for (int round = 1; round <= rounds; ++round) {
    std::atomic<int> health = 0, cabinet = 0, curls = 0;
    long program_ms = 0, curl_ms = 0;
    std::mutex failure_mutex;
    std::string failure; // why a cabinet probe failed, if one did
    {
      const auto server = overflowing_server();
      const std::string endpoint = server.url("");
      const auto address = palvane::cabinets::ApiAddress::parse(endpoint);
      std::vector<std::function<void()>> tasks;
      for (int i = 0; i < health_probes; ++i) {
        tasks.emplace_back(
            [&] { health += palvane::cabinets::palvane_health(endpoint).ok ? 1 : 0; });
      }
      for (int i = 0; i < cabinet_probes; ++i) {
        tasks.emplace_back([&] {
          const auto snapshot = palvane::cabinets::probe_cabinet(*address, std::nullopt);
          cabinet += snapshot.ok ? 1 : 0;
          if (snapshot.error) {
            const std::lock_guard lock(failure_mutex);
            failure = *snapshot.error;
          }
        });
      }
      const auto started = Clock::now();
      at_once(tasks);
      program_ms = ms_since(started);
    }
    {
      const auto server = overflowing_server();
      const std::string address = server.url("/health");
      const auto started = Clock::now();
      at_once(std::vector<std::function<void()>>(curl_requests,
                                                 [&] { curls += curl_answered(address) ? 1 : 0; }));
      curl_ms = ms_since(started);
    }
    std::printf("round %2d: health probes %2d/%d, cabinet probes %2d/%d in %5ld ms; "
                "libcurl %2d/%d in %5ld ms\n",
                round, health.load(), health_probes, cabinet.load(), cabinet_probes, program_ms,
                curls.load(), curl_requests, curl_ms);
    if (!failure.empty()) {
      std::printf("          a cabinet probe failed: %s\n", failure.c_str());
    }
    health_total += health;
    cabinet_total += cabinet;
    curl_total += curls;
  }
  std::printf("all rounds: health probes %d/%d, cabinet probes %d/%d, libcurl %d/%d\n",
              health_total, rounds * health_probes, cabinet_total, rounds * cabinet_probes,
              curl_total, rounds * curl_requests);
  return 0;
}
