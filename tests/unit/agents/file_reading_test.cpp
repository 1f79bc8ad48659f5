/*
 * Tests how the report treats paths it cannot read as text: a folder, invalid or overlong UTF-8, a
 * FIFO, links to /dev/zero and /dev/null, and a sparse file one byte over max_config_bytes. The
 * same problems are placed at every agent's configuration path, where each must read Unreadable,
 * and at the instruction and settings paths, where they count for nothing. Further tests pin the
 * size limit as inclusive, keep missing paths apart from unreadable ones as Not found, and check
 * that links to real files are followed.
 */
#include "agent_tree.h"
#include "agents/agent_status_report.h"
#include "agents/config_text.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace palvane::agents::testing {
namespace {

namespace fs = std::filesystem;

void make_fifo(const fs::path& path) {
  fs::create_directories(path.parent_path());
  // ASSERT_EQ in a void helper returns only from this helper; the calling test records the failure
  // and goes on.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

void make_symlink(const fs::path& target, const fs::path& path) {
  fs::create_directories(path.parent_path());
  fs::create_symlink(target, path);
}

void make_sparse_file(const fs::path& path, std::uintmax_t size) {
  write_file(path, "");
  // The file is extended without writing any data, and the extended part reads back as zero bytes.
  fs::resize_file(path, size);
}

struct ProblemCase {
  std::string_view description;
  std::function<void(const fs::path&)> make;
};

// What stands at a file's path instead of a readable UTF-8 file. Opening a FIFO for reading
// would wait for a writer, and reading a device or a huge file would not end or fill memory.
const std::vector<ProblemCase>& problems() {
  // Built once and shared by both tests; each make callback puts one kind of problem at the path
  // it is given.
  static const std::vector<ProblemCase> cases = {
      {"a folder",
       [](const fs::path& p) {
         fs::create_directories(p);
       }},
      {"a file that is not UTF-8",
       [](const fs::path& p) {
         write_file(p, "{\"mcpServers\":{\"palvane\xFF\":{}}}");
       }},
      {"an overlong UTF-8 form",
       [](const fs::path& p) {
         write_file(p, "{\"a\":\"\xC0\xAF\"}");
       }},
      {"a FIFO",
       [](const fs::path& p) {
         make_fifo(p);
       }},
      {"an endless device",
       [](const fs::path& p) {
         make_symlink("/dev/zero", p);
       }},
      {"an empty device",
       [](const fs::path& p) {
         make_symlink("/dev/null", p);
       }},
      {"a file over 64 MiB",
       [](const fs::path& p) {
         make_sparse_file(p, max_config_bytes + 1);
       }},
  };
  return cases;
}

TEST(AgentFiles, ConfigurationThatCannotBeReadIsUnreadable) {
  for (const ProblemCase& problem : problems()) {
    SCOPED_TRACE(problem.description);
    AgentTree tree;
    // Every agent's configuration path gets the problem, so all four report entries must read
    // Unreadable.
    for (std::size_t agent = 0; agent < 4; ++agent) {
      problem.make(tree.config_file(agent));
    }
    for (const AgentStatus& status : agent_status_report()) {
      EXPECT_EQ(status.status, "Unreadable") << status.name;
      EXPECT_EQ(status.note, unreadable_note) << status.name;
      EXPECT_EQ(status.entries, 0u) << status.name;
    }
  }
}

TEST(AgentFiles, InstructionsAndHooksThatCannotBeReadCountForNothing) {
  for (const ProblemCase& problem : problems()) {
    SCOPED_TRACE(problem.description);
    AgentTree tree;
    problem.make(tree.claude_instructions());
    problem.make(tree.codex_instructions());
    problem.make(tree.claude_settings());
    const auto report = agent_status_report();
    EXPECT_FALSE(report[claude_code].instructions);
    EXPECT_FALSE(report[codex].instructions);
    // An unreadable settings file yields "Configuration unreadable" for both hook checks, while
    // unreadable instruction files count as no mention.
    EXPECT_EQ(report[claude_code].startup, "Configuration unreadable");
    EXPECT_EQ(report[claude_code].edits, "Configuration unreadable");
  }
}

TEST(AgentFiles, ExactlyTheLimitIsStillRead) {
  AgentTree tree;
  // NUL bytes are valid UTF-8, so the text is read in full and then fails as JSON.
  make_sparse_file(tree.config_file(cursor), max_config_bytes);
  EXPECT_EQ(agent_status_report()[cursor].status, "Check configuration");
}

TEST(AgentFiles, MissingFilesAreNotFound) {
  const std::vector<ProblemCase> missing = {
      {"nothing there",
       [](const fs::path&) {
       }},
      {"a dangling symbolic link",
       [](const fs::path& p) {
         // A relative link target resolves from the link's own folder, where nothing named
         // nowhere.json exists.
         make_symlink("nowhere.json", p);
       }},
      {"a file where a folder on the way should be",
       [](const fs::path& p) {
         // A regular file replaces the parent folder, so the lookup fails on a non-folder on the
         // way; this must count as missing, not unreadable.
         write_file(p.parent_path(), "{}");
       }},
  };
  for (const ProblemCase& problem : missing) {
    SCOPED_TRACE(problem.description);
    AgentTree tree;
    problem.make(tree.config_file(cursor));
    problem.make(tree.claude_settings());
    const auto report = agent_status_report();
    EXPECT_EQ(report[cursor].status, "Not found");
    EXPECT_EQ(report[cursor].note, not_found_note);
    EXPECT_EQ(report[claude_code].startup, "No user hook configuration");
  }
}

TEST(AgentFiles, SymbolicLinksToFilesAreFollowed) {
  AgentTree tree;
  const auto real = tree.root() / "dotfiles" / "mcp.json";
  write_file(real, R"({"mcpServers":{"palvane":{}}})");
  make_symlink(real, tree.config_file(cursor));
  EXPECT_EQ(agent_status_report()[cursor].status, "Configured");
}

} // namespace
} // namespace palvane::agents::testing
