/*
 * Implements StagedFile. open() creates any missing folders, sweeps temporaries abandoned by
 * earlier runs, and creates a claimed temporary under a random name. write() appends to it and
 * commit() renames it over the destination. The destructor removes an uncommitted temporary, then
 * each folder open() made, deepest first, while it is empty. is_temporary_name checks the random
 * name's shape, which lets the sweep tell these temporaries from other files.
 */
#include "coreinstall/staged_file.h"

#include "coreinstall/abandoned_temporaries.h"
#include "platform/path_text.h"
#include "platform/system_error_text.h"

#include <algorithm>
#include <random>
#include <system_error>

namespace palvane::coreinstall {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kTagLength = 16;
constexpr std::string_view kSuffix = ".partial";

// "name.zip" becomes "name.<random>.partial": the Part's "name.partial", made unique so that
// concurrent downloads of one release never write the same file.
fs::path temporary_name(const fs::path& destination) {
  // One generator per thread, seeded once from the system's random device, so concurrent opens
  // never share its state.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr char digits[] = "0123456789abcdef";
  std::string tag;
  // Each of the 16 hex digits takes the next four low bits of one 64-bit draw, so a tag uses all
  // 64 bits; bits ending in 0x3a give "a" and then "3".
  for (std::uint64_t bits = random(), i = 0; i < kTagLength; ++i, bits >>= 4) {
    tag += digits[bits & 0xf];
  }
  // stem drops only the last extension, so "core.zip" gives "core.<tag>.partial".
  fs::path name = destination.stem();
  name += "." + tag + std::string(kSuffix);
  return destination.parent_path() / name;
}

// A name that temporary_name() gives.
bool is_temporary_name(std::string_view name) {
  // The shortest accepted name is 26 bytes: one stem character, the dot, 16 tag digits and
  // ".partial".
  if (!name.ends_with(kSuffix) || name.size() < kSuffix.size() + kTagLength + 2) {
    return false;
  }
  name.remove_suffix(kSuffix.size());
  const std::string_view tag = name.substr(name.size() - kTagLength);
  return name[name.size() - kTagLength - 1] == '.' && std::ranges::all_of(tag, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

void remove_empty(const std::vector<fs::path>& folders) {
  std::error_code ignored;
  for (const fs::path& folder : folders) {
    fs::remove(folder, ignored); // fails, as it should, once something else lies in it
  }
}

} // namespace

std::expected<std::unique_ptr<StagedFile>, std::string>
StagedFile::open(const fs::path& destination) {
  const fs::path folder = destination.parent_path();
  if (folder.empty() || !destination.has_filename()) {
    return std::unexpected("Invalid staging path.");
  }
  std::vector<fs::path> made;
  std::error_code error;
  // Walks upward to the first folder that exists, recording each missing one deepest first so that
  // cleanup removes children before parents. A stat error stops the walk.
  for (fs::path missing = folder; !fs::exists(missing, error) && !error;
       missing = missing.parent_path()) {
    made.push_back(missing);
    // A missing root is its own parent; without this break the loop would repeat it forever.
    if (missing == missing.parent_path()) {
      break;
    }
  }
  fs::create_directories(folder, error);
  if (error) {
    remove_empty(made);
    return std::unexpected("Cannot create " + platform::display_text(folder) + ": " +
                           platform::system_error_text(error.value()));
  }
  // The program can end in the middle of a download, and nothing of it cleans up then.
  remove_abandoned_staged_files(folder);
  // A name that some other call happens to hold, or that a sweep took, is never written twice.
  constexpr int attempts = 4;
  for (int attempt = 1;; ++attempt) {
    fs::path temporary = temporary_name(destination);
    auto file = platform::create_claimed_file(temporary);
    if (file) {
      return std::unique_ptr<StagedFile>(
          new StagedFile(destination, std::move(temporary), std::move(made), std::move(*file)));
    }
    // Only a lost name is retried, with a fresh random name. Any other error, or a fourth loss,
    // gives up and removes the folders that were made.
    if (!file.error().name_lost || attempt == attempts) {
      remove_empty(made);
      return std::unexpected("Cannot write " + platform::display_text(temporary) + ": " +
                             file.error().text);
    }
  }
}

StagedFile::~StagedFile() {
  if (!committed_) {
    std::error_code ignored;
    // Runs while file_ is still open and claimed, because members are destroyed after the
    // destructor body.
    fs::remove(temporary_, ignored);
    remove_empty(made_folders_);
  }
}

std::expected<void, std::string> StagedFile::write(std::string_view bytes) {
  if (auto written = file_->write(bytes); !written) {
    return std::unexpected("Cannot write " + platform::display_text(temporary_) + ": " +
                           written.error());
  }
  return {};
}

std::expected<void, std::string> StagedFile::commit() {
  std::error_code error;
  fs::rename(temporary_, destination_, error);
  if (error) {
    return std::unexpected("Cannot stage " + platform::display_text(destination_) + ": " +
                           platform::system_error_text(error.value()));
  }
  // Set only after a successful rename, so after a failed commit the destructor still removes the
  // temporary.
  committed_ = true;
  return {};
}

void remove_abandoned_staged_files(const fs::path& folder) {
  remove_abandoned_temporaries(folder, is_temporary_name);
}

} // namespace palvane::coreinstall
