#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace palvane::config {

// A page file as the build stored it: brotli-compressed, with its size once decompressed.
struct EmbeddedPageFile {
  std::string_view path;
  std::string_view compressed;
  std::size_t size;
};

// Generated from the page build's output by ui/scripts/embed.mjs, sorted by path.
std::span<const EmbeddedPageFile> embedded_page_files();

} // namespace palvane::config
