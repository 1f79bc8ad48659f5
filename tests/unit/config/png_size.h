#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Width and height from a PNG's header, or nothing when the bytes are not a PNG.
struct PngSize {
  std::uint32_t width;
  std::uint32_t height;
};

inline std::optional<PngSize> png_size(std::string_view bytes) {
  constexpr std::string_view signature = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 24 || bytes.substr(0, 8) != signature || bytes.substr(12, 4) != "IHDR") {
    return std::nullopt;
  }
  const auto read = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
  };
  return PngSize{read(16), read(20)};
}
