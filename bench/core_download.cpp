// Downloads a 20 MiB and a 200 MiB Core release from the release server (its own Node process) on
// loopback with download_core_release, and the same file with `curl -o FILE URL && sha256sum FILE`
// in the same run, and compares the wall times. The release is streamed through a temporary file
// and hashed on the way, so the goal is a ratio of at most 1.10 and a peak resident memory of
// this process that stays the same for both sizes (VmHWM, reset before each download).
#include "coreinstall/release_download.h"
#include "support/release_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using palvane::json::Value;
constexpr int rounds = 3;

// Forgets the peak so far: the next VmHWM is the peak from now on.
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// VmHWM in MiB.
double peak_mib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) {
      return std::stod(line.substr(6)) / 1024.0;
    }
  }
  return -1;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void measure(const palvane::testing::ReleaseServer& server, const fs::path& staging, int mib) {
  const Value published =
      server.publish({{"version", "1.4." + std::to_string(mib)}, {"padBytes", mib * 1024 * 1024}});
  const auto asset = palvane::testing::published_asset(published);
  const fs::path destination = staging / "ours" / asset.name;
  const fs::path curl_file = staging / "curl" / asset.name;
  fs::create_directories(curl_file.parent_path());
  const std::string curl = "curl -sS -o '" + curl_file.string() + "' '" + asset.url +
                           "' && sha256sum '" + curl_file.string() + "' >/dev/null";

  std::vector<double> ours, theirs, peaks;
  int failures = 0;
  for (int round = 0; round < rounds; ++round) {
    fs::remove(destination);
    reset_peak();
    auto started = Clock::now();
    const auto done = palvane::coreinstall::download_core_release(destination, asset);
    ours.push_back(seconds_since(started));
    peaks.push_back(peak_mib());
    if (!done) {
      std::fprintf(stderr, "download_core_release: %s\n", done.error().c_str());
      ++failures;
    }

    fs::remove(curl_file);
    started = Clock::now();
    if (std::system(curl.c_str()) != 0) {
      ++failures;
    }
    theirs.push_back(seconds_since(started));
  }
  const double mine = median(ours);
  const double curl_time = median(theirs);
  std::printf("%d MiB release (%llu bytes), median of %d rounds\n", mib,
              static_cast<unsigned long long>(asset.size), rounds);
  std::printf("  download_core_release:    %8.3f s\n", mine);
  std::printf("  curl -o && sha256sum:     %8.3f s\n", curl_time);
  std::printf("  ratio ours/curl:          %8.2f (goal <= 1.10)\n", mine / curl_time);
  std::printf("  peak resident (VmHWM):    %8.1f MiB (highest of the rounds)\n",
              *std::max_element(peaks.begin(), peaks.end()));
  if (failures != 0) {
    std::printf("  failed downloads:         %8d\n", failures);
  }
  fs::remove(published["path"].get<std::string>());
}

} // namespace

int main() {
  palvane::testing::TempDir served;
  palvane::testing::TempDir staging;
  palvane::testing::ReleaseServer server(served.path());
  palvane::testing::ScopedEnv channel("PALVANE_CORE_CHANNEL", server.file_url("manifest.json"));
  for (const int mib : {20, 200}) {
    measure(server, staging.path(), mib);
  }
}
