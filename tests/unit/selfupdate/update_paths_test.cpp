/*
 * Checks how the new and old paths of an executable are named. The text after the last dot of the
 * file name is replaced by a lowercase .exe, or .exe is added when there is none. Then .new or
 * .old is appended. Dots in directory names are left alone, so /opt/v1.0/companion only gains the
 * suffix.
 */
#include "selfupdate/update_paths.h"

#include <gtest/gtest.h>

namespace palvane::selfupdate {
namespace {

struct Naming {
  const char* executable;
  const char* new_path;
  const char* old_path;
};

TEST(UpdatePaths, TheExtensionAfterTheLastDotGivesWay) {
  const Naming cases[] = {
      {"/opt/palvane/palvane-companion", "/opt/palvane/palvane-companion.exe.new",
       "/opt/palvane/palvane-companion.exe.old"},
      {"/opt/Palvane Companion.exe", "/opt/Palvane Companion.exe.new",
       "/opt/Palvane Companion.exe.old"},
      {"/opt/Companion.EXE", "/opt/Companion.exe.new", "/opt/Companion.exe.old"},
      {"/opt/companion.v2.bin", "/opt/companion.v2.exe.new", "/opt/companion.v2.exe.old"},
      {"/opt/v1.0/companion", "/opt/v1.0/companion.exe.new", "/opt/v1.0/companion.exe.old"},
  };
  for (const Naming& naming : cases) {
    EXPECT_EQ(new_path_of(naming.executable), naming.new_path) << naming.executable;
    EXPECT_EQ(old_path_of(naming.executable), naming.old_path) << naming.executable;
  }
}

} // namespace
} // namespace palvane::selfupdate
