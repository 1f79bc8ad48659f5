/*
 * Serves the embedded page files. load_page_file finds a path by binary search in the table, which
 * is sorted by path. It brotli-decompresses the file into a buffer of its recorded size and pairs
 * the bytes with a content type taken from the extension. is_html compares that content type with
 * the HTML entry's text, so only names ending in ".html" count as the page.
 */
#include "config/page_files.h"

#include "config/page_files_table.h"

#include <algorithm>
#include <array>
#include <brotli/decode.h>
#include <utility>

namespace palvane::config {

namespace {

constexpr std::string_view kHtml = "text/html; charset=utf-8";

// Extensions match exactly, dot included and case-sensitive, so ".HTML" falls back to
// application/octet-stream.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kContentTypes{{
    {".html", kHtml},
    {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".txt", "text/plain; charset=utf-8"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ico", "image/x-icon"},
    {".jpg", "image/jpeg"},
    {".webp", "image/webp"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
}};

std::optional<std::string> decompress(const EmbeddedPageFile& file) {
  // decoded_size is both in and out: it holds the buffer's capacity before the call and the count
  // of bytes written after it.
  std::string bytes(file.size, '\0');
  std::size_t decoded_size = bytes.size();
  const auto result = BrotliDecoderDecompress(
      file.compressed.size(), reinterpret_cast<const std::uint8_t*>(file.compressed.data()),
      &decoded_size, reinterpret_cast<std::uint8_t*>(bytes.data()));
  // A size other than the recorded one means the table is damaged; serve nothing rather than
  // a cut file.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file.size) {
    return std::nullopt;
  }
  return bytes;
}

} // namespace

std::string_view content_type_for(std::string_view path) {
  // Only the last path segment is searched for a dot, so "/a.b/file" has no extension, and
  // "x.tar.gz" gives ".gz".
  const auto slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string_view extension = name.substr(dot);
    for (const auto& [known, type] : kContentTypes) {
      if (extension == known) {
        return type;
      }
    }
  }
  return "application/octet-stream";
}

std::optional<PageFile> load_page_file(std::string_view path) {
  const auto files = embedded_page_files();
  // lower_bound needs the table sorted by path. The exact comparison after it rejects the next
  // larger path that lower_bound lands on when the path is absent.
  const auto found = std::lower_bound(
      files.begin(), files.end(), path,
      [](const EmbeddedPageFile& file, std::string_view key) { return file.path < key; });
  if (found == files.end() || found->path != path) {
    return std::nullopt;
  }
  auto bytes = decompress(*found);
  if (!bytes) {
    return std::nullopt;
  }
  return PageFile{content_type_for(path), std::move(*bytes)};
}

// Compares the text against kHtml, which content_type_for returns for ".html".
bool is_html(const PageFile& file) {
  return file.content_type == kHtml;
}

} // namespace palvane::config
