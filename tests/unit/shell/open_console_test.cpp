#include "platform/system_root.h"
#include "shell/command_table.h"
#include "shell/dispatch.h"
#include "shell/open_console.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "support/windows_root.h"

#include <chrono>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace palvane::shell {
namespace {

using namespace std::chrono_literals;

class SilentApp final : public AppHandle {
public:
  void emit(std::string_view, const json::Value&) override {}
  std::string_view version() const override { return "0.2.1"; }
  void request_exit() override {}
};

using ::palvane::testing::read_file;

// The detached child writes when it gets round to it; a missing line ends the wait at the limit.
std::vector<json::Value> wait_for_lines(const std::filesystem::path& log, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (true) {
    std::vector<json::Value> lines;
    std::istringstream text(read_file(log));
    for (std::string line; std::getline(text, line);) {
      if (auto value = json::parse_strict(line)) {
        lines.push_back(std::move(*value));
      }
    }
    if (lines.size() >= count || std::chrono::steady_clock::now() > deadline) {
      return lines;
    }
    std::this_thread::sleep_for(20ms);
  }
}

void write_script(const std::filesystem::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n" << body;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// A Windows root whose explorer.exe is the stand-in, a tools log, and in place of the desktop's
// opener a gio that only writes down its arguments: no browser is ever started.
class OpenConsoleTest : public ::testing::Test {
protected:
  OpenConsoleTest()
      : log_("PALVANE_TOOLS_LOG", (dir_.path() / "tools.log").string()),
        path_("PATH", (dir_.path() / "bin").string()) {
    std::filesystem::create_symlink(std::filesystem::canonical(windows_.tool("explorer.exe")),
                                    windows_.root() / "explorer.exe");
    std::filesystem::create_directories(dir_.path() / "bin");
    write_script(dir_.path() / "bin" / "gio",
                 "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                     (dir_.path() / "gio.log").string() + "'\n");
  }

  CommandResult call(const std::string& endpoint) {
    std::promise<CommandResult> answered;
    json::Value args = json::Value::object();
    args["endpoint"] = endpoint;
    const bool handled = dispatch_command(command_table(), runtime_, {app_},
                                          {"open_console", args, [&](CommandResult result) {
                                             answered.set_value(result);
                                           }});
    EXPECT_TRUE(handled);
    return answered.get_future().get();
  }

  testing::TempDir dir_;
  testing::WindowsRoot windows_;
  testing::ScopedEnv log_;
  testing::ScopedEnv path_;
  SilentApp app_;
  TaskRuntime runtime_;
};

TEST_F(OpenConsoleTest, HandsTheSerialisedAddressToExplorerInTheWindowsFolder) {
  const struct {
    std::string endpoint;
    std::string opened;
  } cases[] = {
      {"HTTP://Example.COM/a?b#c", "http://example.com/a?b#c"},
      {"https://cabinet.example:8443", "https://cabinet.example:8443/"},
      {"http://127.0.0.1:7437/console/", "http://127.0.0.1:7437/console/"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].endpoint);
    const auto result = call(cases[i].endpoint);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(result->is_null());
    const auto lines = wait_for_lines(dir_.path() / "tools.log", i + 1);
    ASSERT_EQ(lines.size(), i + 1);
    EXPECT_EQ(lines[i]["tool"], "explorer.exe");
    EXPECT_EQ(lines[i]["arguments"], json::Value::array({cases[i].opened}));
    // Each stand-in hands the address on to the desktop's opener on its own time: waiting for it
    // before the next call keeps the log in the calls' order.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (read_file(dir_.path() / "gio.log").find(cases[i].opened + "\n") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
    }
  }
  // Each as one argument.
  EXPECT_EQ(read_file(dir_.path() / "gio.log"),
            "open\nhttp://example.com/a?b#c\nopen\nhttps://cabinet.example:8443/\n"
            "open\nhttp://127.0.0.1:7437/console/\n");
}

TEST_F(OpenConsoleTest, RefusesAddressesThatAreNotPlainWebAddresses) {
  const struct {
    std::string endpoint;
    std::string error;
  } cases[] = {
      {"not a url", "Invalid address"},
      {"", "Invalid address"},
      {"/relative/path", "Invalid address"},
      {"http://", "Invalid address"},
      {"ftp://example.com/", "Use an HTTP or HTTPS address without credentials"},
      {"file:///etc/passwd", "Use an HTTP or HTTPS address without credentials"},
      {"javascript:alert(1)", "Use an HTTP or HTTPS address without credentials"},
      {"http://user@example.com/", "Use an HTTP or HTTPS address without credentials"},
      {"http://user:secret@example.com/", "Use an HTTP or HTTPS address without credentials"},
      {"http://:secret@example.com/", "Use an HTTP or HTTPS address without credentials"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.endpoint);
    const auto result = call(c.endpoint);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), c.error);
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "tools.log"));
}

TEST_F(OpenConsoleTest, AMissingExplorerGivesTheSystemsText) {
  std::filesystem::remove(windows_.root() / "explorer.exe");
  const auto result = call("https://example.com/");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
}

TEST(ExplorerPath, NeverTakesAProgramFromTheCurrentFolderOrTheSearchPath) {
  testing::TempDir planted;
  write_script(planted.path() / "explorer.exe", "exit 0\n");
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(planted.path());
  const std::filesystem::path fallback = platform::default_system_root() / "explorer.exe";
  for (const std::optional<std::string>& root :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("."), std::optional<std::string>("Windows")}) {
    SCOPED_TRACE(root.value_or("(unset)"));
    testing::ScopedEnv system_root("SystemRoot", root);
    testing::ScopedEnv path("PATH", planted.path().string());
    EXPECT_EQ(explorer_path(), fallback);
  }
  testing::ScopedEnv system_root("SystemRoot", "/opt/windows");
  EXPECT_EQ(explorer_path(), std::filesystem::path("/opt/windows/explorer.exe"));
  std::filesystem::current_path(previous);
}

} // namespace
} // namespace palvane::shell
