#include "platform/claimed_file.h"
#include "platform/writer_claim.h"
#include "support/cut_child.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

#include <functional>
#include <gtest/gtest.h>

namespace palvane::platform {
namespace {

namespace fs = std::filesystem;
using palvane::testing::TempDir;

const std::string held_text = "Resource temporarily unavailable (os error 11)";
const std::string gone_text = "No such file or directory (os error 2)";

std::string outcome_of(const fs::path& path) {
  const auto claim = claim_entry(path);
  return claim ? "claimed" : claim.error();
}

TEST(WriterClaim, IsTakenOnlyWhereNoWriterHoldsTheEntry) {
  const TempDir dir;
  const fs::path file = dir.path() / "file.partial";
  const fs::path folder = dir.path() / ".folder.partial";
  palvane::testing::write_file(file);
  fs::create_directory(folder);
  fs::create_symlink(file, dir.path() / "link.partial");
  const struct {
    const char* what;
    fs::path path;
    std::function<std::unique_ptr<WriterClaim>()> hold; // a writer that holds it meanwhile
    std::string expected;
  } cases[] = {
      {"a file nobody holds", file, nullptr, "claimed"},
      {"a folder nobody holds", folder, nullptr, "claimed"},
      {"a file held by this process", file, [&] { return std::move(*claim_entry(file)); },
       held_text},
      {"a folder held by this process", folder, [&] { return std::move(*claim_entry(folder)); },
       held_text},
      {"a link, never followed", dir.path() / "link.partial", nullptr,
       "Too many levels of symbolic links (os error 40)"},
      {"nothing", dir.path() / "missing.partial", nullptr, gone_text},
  };
  for (const auto& c : cases) {
    const auto writer = c.hold ? c.hold() : nullptr;
    EXPECT_EQ(outcome_of(c.path), c.expected) << c.what;
  }
  EXPECT_EQ(outcome_of(file), "claimed") << "once every writer has let go";
}

TEST(WriterClaim, IsFreeOnceTheProcessHoldingItIsKilled) {
  const TempDir dir;
  const fs::path folder = dir.path() / ".folder.partial";
  fs::create_directory(folder);
  const fs::path mark = dir.path() / "holding";
  // One process, which holds the lock itself: the one that kill_group reaps.
  palvane::testing::CutChild holder({"/usr/bin/flock", "--nonblock", "--no-fork", folder.string(),
                                     "/bin/sh", "-c",
                                     ": > '" + mark.string() + "'; kill -STOP $$"});
  ASSERT_TRUE(holder.wait_until([&] { return fs::exists(mark); }));
  EXPECT_EQ(outcome_of(folder), held_text);
  holder.kill_group();
  EXPECT_EQ(outcome_of(folder), "claimed");
}

TEST(ClaimedFile, IsClaimedFromItsCreationAndNeverReplacesAnEntry) {
  const TempDir dir;
  const fs::path path = dir.path() / "new.partial";
  {
    auto file = create_claimed_file(path);
    ASSERT_TRUE(file) << file.error().text;
    ASSERT_TRUE((*file)->write("written "));
    ASSERT_TRUE((*file)->write("at once"));
    EXPECT_EQ(palvane::testing::read_file(path), "written at once");
    EXPECT_EQ(outcome_of(path), held_text);

    const auto again = create_claimed_file(path);
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().name_lost);
    EXPECT_EQ(again.error().text, "File exists (os error 17)");
  }
  EXPECT_EQ(outcome_of(path), "claimed");

  const auto nowhere = create_claimed_file(dir.path() / "missing" / "new.partial");
  ASSERT_FALSE(nowhere);
  EXPECT_FALSE(nowhere.error().name_lost);
  EXPECT_EQ(nowhere.error().text, gone_text);
}

} // namespace
} // namespace palvane::platform
