#include "coreinstall/staged_file.h"

#include "platform/path_text.h"
#include "platform/system_error_text.h"

#include <cerrno>
#include <random>
#include <system_error>

namespace palvane::coreinstall {

namespace fs = std::filesystem;

namespace {

// "name.zip" becomes "name.<random>.partial": the Part's "name.partial", made unique so that
// concurrent downloads of one release never write the same file.
fs::path temporary_name(const fs::path& destination) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  constexpr char digits[] = "0123456789abcdef";
  std::string tag;
  for (std::uint64_t bits = random(), i = 0; i < 16; ++i, bits >>= 4) {
    tag += digits[bits & 0xf];
  }
  fs::path name = destination.stem();
  name += "." + tag + ".partial";
  return destination.parent_path() / name;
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
  for (fs::path missing = folder; !fs::exists(missing, error) && !error;
       missing = missing.parent_path()) {
    made.push_back(missing);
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
  // noreplace: a name that some other call happens to hold is never opened twice.
  constexpr int attempts = 4;
  for (int attempt = 1;; ++attempt) {
    fs::path temporary = temporary_name(destination);
    errno = 0;
    std::ofstream file(temporary, std::ios::binary | std::ios::noreplace);
    if (file) {
      return std::unique_ptr<StagedFile>(
          new StagedFile(destination, std::move(temporary), std::move(made), std::move(file)));
    }
    const int os_error = errno;
    if (os_error != EEXIST || attempt == attempts) {
      remove_empty(made);
      return std::unexpected("Cannot write " + platform::display_text(temporary) + ": " +
                             platform::system_error_text(os_error));
    }
  }
}

StagedFile::~StagedFile() {
  file_.close();
  if (!committed_) {
    std::error_code ignored;
    fs::remove(temporary_, ignored);
    remove_empty(made_folders_);
  }
}

std::string StagedFile::write_error(int os_error) const {
  return "Cannot write " + platform::display_text(temporary_) + ": " +
         platform::system_error_text(os_error);
}

std::expected<void, std::string> StagedFile::write(std::string_view bytes) {
  errno = 0;
  if (!file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    return std::unexpected(write_error(errno));
  }
  return {};
}

std::expected<void, std::string> StagedFile::commit() {
  errno = 0;
  file_.close();
  if (file_.fail()) {
    return std::unexpected(write_error(errno));
  }
  std::error_code error;
  fs::rename(temporary_, destination_, error);
  if (error) {
    return std::unexpected("Cannot stage " + platform::display_text(destination_) + ": " +
                           platform::system_error_text(error.value()));
  }
  committed_ = true;
  return {};
}

} // namespace palvane::coreinstall
