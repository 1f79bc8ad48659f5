#pragma once

#include "platform/process_wait.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::selfupdate {

// The file, start and wait steps of a self-update, in one place so that tests can make any of
// them fail or count them. Errors are the system's text.
class SystemSteps {
public:
  virtual ~SystemSteps() = default;

  virtual std::expected<std::filesystem::path, std::string> executable_path() = 0;
  // Replaces a file at `to`.
  virtual std::expected<void, std::string> rename(const std::filesystem::path& from,
                                                  const std::filesystem::path& to) = 0;
  // A file only; a missing one is an error too.
  virtual std::expected<void, std::string> remove(const std::filesystem::path& path) = 0;
  // Whether anything is at the path, a link not followed.
  virtual bool exists(const std::filesystem::path& path) = 0;
  // A new executable file, flushed to the disk.
  virtual std::expected<void, std::string> write_executable(const std::filesystem::path& path,
                                                            std::string_view bytes) = 0;
  // An ordinary child with this process's streams, environment and folder, left to run.
  virtual std::expected<void, std::string> start(const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments) = 0;
  virtual platform::ProcessWait wait_for_end(std::uint32_t process_id,
                                             std::chrono::milliseconds limit) = 0;
  virtual void pause(std::chrono::milliseconds duration) = 0;
};

// The steps as the system takes them.
class OsSteps : public SystemSteps {
public:
  std::expected<std::filesystem::path, std::string> executable_path() override;
  std::expected<void, std::string> rename(const std::filesystem::path& from,
                                          const std::filesystem::path& to) override;
  std::expected<void, std::string> remove(const std::filesystem::path& path) override;
  bool exists(const std::filesystem::path& path) override;
  std::expected<void, std::string> write_executable(const std::filesystem::path& path,
                                                    std::string_view bytes) override;
  std::expected<void, std::string> start(const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments) override;
  platform::ProcessWait wait_for_end(std::uint32_t process_id,
                                     std::chrono::milliseconds limit) override;
  void pause(std::chrono::milliseconds duration) override;
};

SystemSteps& os_steps();

} // namespace palvane::selfupdate
