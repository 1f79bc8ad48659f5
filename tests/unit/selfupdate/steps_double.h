/*
 * A test double for OsSteps that logs each step's name in calls and then, unless a fault is set,
 * passes the call on to the real OsSteps. executable redirects the executable path to a test file.
 * path_fault and rename_fault_from make those steps fail with a given text. pause is recorded
 * without waiting, so retry loops finish at once.
 */
#pragma once

#include "selfupdate/system_steps.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace palvane::selfupdate {

// The system's own steps, counted in the order they come, with faults on request and pauses that
// take no time.
class StepsDouble : public OsSteps {
public:
  // Every step by name ("rename", "remove", "exists", "write", "start", "wait", "pause", "path").
  std::vector<std::string> calls;
  // Each answer of wait_for_end, in order, as the real wait gave it.
  std::vector<platform::ProcessWait> waits;
  // When set, executable_path answers this path instead of asking the system.
  std::optional<std::filesystem::path> executable;
  // When set, executable_path fails with exactly this text.
  std::optional<std::string> path_fault;
  // Fails the rename with this source, with the given text.
  std::optional<std::filesystem::path> rename_fault_from;
  std::string rename_fault = "the fault double refused this rename (os error 5)";

  std::size_t count(std::string_view name) const {
    // Counts the entries in calls equal to the name.
    return static_cast<std::size_t>(std::ranges::count(calls, name));
  }

  std::expected<std::filesystem::path, std::string> executable_path() override {
    calls.emplace_back("path");
    if (path_fault) {
      return std::unexpected(*path_fault);
    }
    return executable ? *executable : OsSteps::executable_path();
  }
  std::expected<void, std::string> rename(const std::filesystem::path& from,
                                          const std::filesystem::path& to) override {
    calls.emplace_back("rename");
    // An unset optional never equals a path, so with no fault set every rename is passed on.
    if (rename_fault_from == from) {
      return std::unexpected(rename_fault);
    }
    return OsSteps::rename(from, to);
  }
  std::expected<void, std::string> remove(const std::filesystem::path& path) override {
    calls.emplace_back("remove");
    return OsSteps::remove(path);
  }
  bool exists(const std::filesystem::path& path) override {
    calls.emplace_back("exists");
    return OsSteps::exists(path);
  }
  std::expected<void, std::string> write_executable(const std::filesystem::path& path,
                                                    std::string_view bytes) override {
    calls.emplace_back("write");
    return OsSteps::write_executable(path, bytes);
  }
  std::expected<void, std::string> start(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments) override {
    calls.emplace_back("start");
    return OsSteps::start(program, arguments);
  }
  platform::ProcessWait wait_for_end(std::uint32_t process_id,
                                     std::chrono::milliseconds limit) override {
    calls.emplace_back("wait");
    // The real wait's answer is kept before it is returned, so tests can check it afterwards.
    waits.push_back(OsSteps::wait_for_end(process_id, limit));
    return waits.back();
  }
  // The duration is dropped, so a retry loop takes no time.
  void pause(std::chrono::milliseconds) override { calls.emplace_back("pause"); }
};

} // namespace palvane::selfupdate
