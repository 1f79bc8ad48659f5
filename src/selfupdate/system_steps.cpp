/*
 * Backs each SystemSteps step with the matching platform call and adds no logic of its own, so the
 * self-update code can run against the real system or against a test double. os_steps() hands out
 * one shared instance as the default for callers that pass no steps.
 */
#include "selfupdate/system_steps.h"

#include "platform/detached_child.h"
#include "platform/executable_path.h"
#include "platform/file_kind.h"
#include "platform/file_moves.h"
#include "platform/fresh_file.h"

#include <thread>

namespace palvane::selfupdate {

std::expected<std::filesystem::path, std::string> OsSteps::executable_path() {
  return platform::executable_path();
}

std::expected<void, std::string> OsSteps::rename(const std::filesystem::path& from,
                                                 const std::filesystem::path& to) {
  return platform::rename_file(from, to);
}

std::expected<void, std::string> OsSteps::remove(const std::filesystem::path& path) {
  return platform::delete_file(path);
}

bool OsSteps::exists(const std::filesystem::path& path) {
  // Any kind the platform reports other than absent counts as present.
  return platform::entry_kind(path) != platform::FileKind::absent;
}

std::expected<void, std::string> OsSteps::write_executable(const std::filesystem::path& path,
                                                           std::string_view bytes) {
  // 0755 is the octal POSIX mode: read, write and execute for the owner, and read and execute for
  // everyone else.
  return platform::write_fresh_file(path, bytes, 0755);
}

std::expected<void, std::string> OsSteps::start(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments) {
  return platform::start_detached(program, arguments, platform::DetachedForm::successor);
}

platform::ProcessWait OsSteps::wait_for_end(std::uint32_t process_id,
                                            std::chrono::milliseconds limit) {
  return platform::wait_for_process_end(process_id, limit);
}

void OsSteps::pause(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

SystemSteps& os_steps() {
  // A function-local static is built once, on the first call, and C++ makes that initialisation
  // thread-safe; every caller shares this one object.
  static OsSteps steps;
  return steps;
}

} // namespace palvane::selfupdate
