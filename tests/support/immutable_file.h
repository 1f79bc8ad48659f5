#pragma once

#include <filesystem>

namespace palvane::testing {

// Marks a file immutable (chattr +i) while it lives, so that deleting it fails even for root.
// Only root may do that, and only on a file system that supports it: engaged() says whether it
// took, and a test that needs it skips otherwise.
class ImmutableFile {
public:
  explicit ImmutableFile(std::filesystem::path file);
  ~ImmutableFile();
  ImmutableFile(const ImmutableFile&) = delete;
  ImmutableFile& operator=(const ImmutableFile&) = delete;

  bool engaged() const { return engaged_; }

private:
  std::filesystem::path file_;
  bool engaged_ = false;
};

} // namespace palvane::testing
