#include "config/app_icon.h"

#include "config/app_icon_file.h"

#include <cstddef>
#include <cstdint>

namespace palvane::config {

namespace {

std::uint32_t read_le(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

} // namespace

std::string_view application_icon_png(int pixels) {
  // The icon file's directory: a 6-byte header, then one 16-byte entry per image whose first
  // byte is the width (0 for 256) and whose last eight are the image's size and offset.
  const std::string_view file = application_icon_ico;
  if (file.size() < kHeaderSize) {
    return {};
  }
  const std::size_t count = read_le(file, 4, 2);
  std::string_view best;
  int best_width = 0;
  std::string_view largest;
  int largest_width = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderSize + i * kEntrySize;
    if (entry + kEntrySize > file.size()) {
      break;
    }
    const int width = file[entry] == 0 ? 256 : static_cast<unsigned char>(file[entry]);
    const std::size_t size = read_le(file, entry + 8, 4);
    const std::size_t offset = read_le(file, entry + 12, 4);
    if (offset > file.size() || size > file.size() - offset) {
      continue;
    }
    const std::string_view image = file.substr(offset, size);
    if (width >= pixels && (best.empty() || width < best_width)) {
      best = image;
      best_width = width;
    }
    if (width > largest_width) {
      largest = image;
      largest_width = width;
    }
  }
  return best.empty() ? largest : best;
}

} // namespace palvane::config
