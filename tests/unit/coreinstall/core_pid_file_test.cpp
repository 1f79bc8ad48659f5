/*
 * Tests reading process ids from the core's `palvane.pid` file. `collect_pids` takes the listed
 * members of a parsed JSON object and keeps only integers that fit in an unsigned 32-bit value.
 * `read_core_pid_file` finds the file beside the service script and returns those ids together
 * with the file's last write time; a file that is missing, is a folder, or does not parse gives no
 * ids and no time.
 */
#include "core_files.h"
#include "coreinstall/core_pid_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

// The output puts `api` before `supervisor` whatever their order in the text, and ignores other
// members such as `port`. Strings, negatives, fractions, exponent forms like `4.1e3`, null,
// booleans and arrays are skipped, as are 4294967296 and beyond; 4294967295 is kept. `-0` is taken
// as 0. A top level that is not an object gives nothing.
TEST(CollectPids, TakesNonNegativeIntegersWithin32BitsInTheOrderOfTheNames) {
  struct Case {
    const char* json;
    std::vector<std::uint32_t> pids;
  };
  const Case cases[] = {
      {R"({"api": 4120, "supervisor": 4100, "port": 7437})", {4120, 4100}},
      {R"({"supervisor": 4100, "api": 4120})", {4120, 4100}},
      {R"({"api": "4120", "supervisor": -1})", {}},
      {R"({"supervisor": 4100})", {4100}},
      {R"({"api": 4294967296, "supervisor": 4294967295})", {4294967295}},
      {R"({"api": 18446744073709551616, "supervisor": 0})", {0}},
      {R"({"api": 4120.5, "supervisor": 4.1e3})", {}},
      {R"({"api": null, "supervisor": true})", {}},
      {R"({"api": -0, "supervisor": [4100]})", {0}},
      {R"([4120, 4100])", {}},
      {R"(4120)", {}},
  };
  for (const Case& c : cases) {
    const auto value = json::parse_strict(c.json);
    // Each text must parse, so that any missing id is `collect_pids`' doing and not the parser's.
    ASSERT_TRUE(value) << c.json;
    EXPECT_EQ(collect_pids(*value, kPidMembers), c.pids) << c.json;
  }
}

TEST(ReadCorePidFile, ReadsTheFileBesideTheScriptWithItsLastWrite) {
  palvane::testing::TempDir dir;
  const auto script = dir.path() / "service" / "palvane-service.mjs";
  const auto file = script.parent_path() / "palvane.pid";
  // The `port` member is present to show that it never appears among the ids.
  coreinstall::testing::write_file(file, R"({"api":4120,"supervisor":4100,"port":50123})");
  // Set an hour back so that a read reporting the current time instead of the file's own would
  // fail.
  const auto written = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(file, written);

  const CorePidFile pid_file = read_core_pid_file(script);
  EXPECT_EQ(pid_file.pids, (std::vector<std::uint32_t>{4120, 4100}));
  EXPECT_EQ(pid_file.written, written);
}

// Every case gives no ids and no time: a missing file, a folder in its place, the not-UTF-8 and
// not-JSON texts, and a byte-order mark before otherwise valid JSON.
TEST(ReadCorePidFile, NamesNothingForAFileThatCannotBeRead) {
  struct Case {
    const char* name;
    std::optional<std::string> contents; // none: a folder in the file's place
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"folder", std::nullopt},
      {"not UTF-8", "{\"api\":4120,\"name\":\"\xff\"}"},
      {"not JSON", "api=4120"},
      {"a byte-order mark", "\xef\xbb\xbf{\"api\":4120}"},
  };
  for (const Case& c : cases) {
    palvane::testing::TempDir dir;
    const auto script = dir.path() / "palvane-service.mjs";
    if (c.contents) {
      coreinstall::testing::write_file(dir.path() / "palvane.pid", *c.contents);
    } else if (std::string_view(c.name) == "folder") {
      std::filesystem::create_directory(dir.path() / "palvane.pid");
    }
    const CorePidFile pid_file = read_core_pid_file(script);
    EXPECT_TRUE(pid_file.pids.empty()) << c.name;
    // The time stays empty even for the folder case, although a folder has a write time of its
    // own.
    EXPECT_FALSE(pid_file.written) << c.name;
  }
}

} // namespace
} // namespace palvane::coreinstall
