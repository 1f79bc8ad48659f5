#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace palvane::config {

// One file of the panel page, ready to serve.
struct PageFile {
  std::string_view content_type;
  std::string bytes;
};

// The embedded file at a request path such as "/index.html" or "/assets/index-1a2b3c4d.js",
// decompressed; nothing for a path that is not in the table (no fallback to index.html).
std::optional<PageFile> load_page_file(std::string_view path);

// The page document, which gets the content security policy with it.
bool is_html(const PageFile& file);

// The content type served for a file name's extension; "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view path);

} // namespace palvane::config
