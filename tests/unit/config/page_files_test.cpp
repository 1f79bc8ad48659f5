/*
 * Checks the page files embedded in the build: the document's markup, and that every asset reached
 * by following references is served with its extension's type. Also checks image sizes, the order
 * of the table and its recorded sizes, refusal of unlisted paths, and the mapping from extension
 * to type. load_page_file answers an exact path with bytes and a content type, while
 * embedded_page_files lists the table entries.
 */
#include "config/page_files.h"
#include "config/page_files_table.h"
#include "png_size.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace palvane::config {
namespace {

// Turns a missing file into an empty string, which png_size rejects, so a failed lookup shows up
// as a failed size assertion.
std::string served(std::string_view path) {
  const auto file = load_page_file(path);
  return file ? file->bytes : std::string();
}

// Every "/assets/…" name that a file refers to.
std::set<std::string> asset_references(const std::string& text) {
  std::set<std::string> names;
  // A name ends at the first character that is not a letter, digit, dot, underscore or hyphen. So
  // a closing quote or parenthesis after it is not captured.
  const std::regex reference(R"((/assets/[A-Za-z0-9._-]+))");
  for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

TEST(PageFiles, DocumentHasTheRootTheScriptAndTheStylesheet) {
  const auto page = load_page_file("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
  EXPECT_TRUE(is_html(*page));
  const std::string& html = page->bytes;
  EXPECT_NE(html.find("<html lang=\"en\">"), std::string::npos);
  EXPECT_NE(html.find("content=\"width=device-width, initial-scale=1.0\""), std::string::npos);
  EXPECT_NE(html.find("<meta name=\"theme-color\" content=\"#eef4fb\""), std::string::npos);
  EXPECT_NE(html.find("<title>Palvane</title>"), std::string::npos);
  EXPECT_NE(html.find("<div id=\"root\"></div>"), std::string::npos);
  // Asset names carry a varying part between "index-" and the extension, so they are matched by
  // pattern.
  EXPECT_TRUE(std::regex_search(
      html, std::regex(R"(<script type="module" crossorigin src="/assets/index-[^"]+\.js">)")));
  EXPECT_TRUE(std::regex_search(
      html, std::regex(R"(<link rel="stylesheet" crossorigin href="/assets/index-[^"]+\.css">)")));
}

TEST(PageFiles, EveryReferencedAssetIsServedWithItsType) {
  // Follows the references from the document into the script and the stylesheet, so a file the
  // page asks for but the table lacks shows up here rather than as a blank panel.
  std::set<std::string> seen;
  // A depth-first walk from the document, so files reached only through the script or stylesheet
  // are checked too.
  std::vector<std::string> pending{"/index.html"};
  while (!pending.empty()) {
    const std::string path = pending.back();
    pending.pop_back();
    // insert reports false for a path already visited. Each file therefore loads once, and
    // reference cycles end.
    if (!seen.insert(path).second) {
      continue;
    }
    const auto file = load_page_file(path);
    ASSERT_TRUE(file) << path;
    EXPECT_EQ(file->content_type, content_type_for(path)) << path;
    EXPECT_NE(file->content_type, "application/octet-stream") << path;
    for (const auto& name : asset_references(file->bytes)) {
      pending.push_back(name);
    }
  }
  // regex_match must match the whole path, not a substring of it.
  const auto has = [&](const std::string& pattern) {
    for (const auto& path : seen) {
      if (std::regex_match(path, std::regex(pattern))) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has(R"(/assets/index-.+\.js)"));
  EXPECT_TRUE(has(R"(/assets/index-.+\.css)"));
  EXPECT_TRUE(has(R"(/assets/palvane-mark-.+\.png)"));
  EXPECT_TRUE(has(R"(/assets/.+\.woff2)"));
}

TEST(PageFiles, PicturesHaveTheirSizes) {
  std::string mark_path;
  for (const auto& file : embedded_page_files()) {
    // The mark's name has a varying suffix, so it is found by prefix; if several match, the last
    // one wins.
    if (file.path.starts_with("/assets/palvane-mark-")) {
      mark_path = file.path;
    }
  }
  ASSERT_FALSE(mark_path.empty());
  const auto mark = png_size(served(mark_path));
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->width, 128u);
  EXPECT_EQ(mark->height, 128u);

  const auto clouds = load_page_file("/clouds.png");
  ASSERT_TRUE(clouds);
  EXPECT_EQ(clouds->content_type, "image/png");
  const auto size = png_size(clouds->bytes);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1024u);
  EXPECT_EQ(size->height, 1536u);
}

TEST(PageFiles, TableIsSortedAndDecompressesToTheRecordedSizes) {
  const auto files = embedded_page_files();
  ASSERT_FALSE(files.empty());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) {
      // Strict less-than, so the check also rules out duplicate paths.
      EXPECT_LT(files[i - 1].path, files[i].path);
    }
    const auto file = load_page_file(files[i].path);
    ASSERT_TRUE(file) << files[i].path;
    EXPECT_EQ(file->bytes.size(), files[i].size) << files[i].path;
  }
}

TEST(PageFiles, UnknownPathsAreNotServed) {
  // Lookup is exact. There is no case folding, no query stripping and no slash clean-up, and a
  // bare root or folder name matches nothing.
  for (const std::string_view path :
       {"", "/", "index.html", "/INDEX.HTML", "/index.html/", "/index.html?x=1", "/missing.js",
        "/assets/", "/assets", "/../index.html", "//index.html", "/src/main.tsx"}) {
    EXPECT_FALSE(load_page_file(path)) << path;
  }
}

TEST(PageFiles, ContentTypeFollowsTheExtension) {
  // A dot in a folder name gives no type, and extensions are case-sensitive, as the upper-case
  // HTML case shows.
  const std::vector<std::pair<std::string_view, std::string_view>> cases{
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-abc.css", "text/css; charset=utf-8"},
      {"/assets/index-abc.js", "text/javascript; charset=utf-8"},
      {"/clouds.png", "image/png"},
      {"/assets/font-abc.woff2", "font/woff2"},
      {"/assets/font-abc.woff", "font/woff"},
      {"/licenses/dm-sans.txt", "text/plain; charset=utf-8"},
      {"/icon.svg", "image/svg+xml"},
      {"/a.json", "application/json"},
      {"/assets.png/file", "application/octet-stream"},
      {"/README", "application/octet-stream"},
      {"/archive.HTML", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) {
    EXPECT_EQ(content_type_for(path), type) << path;
  }
}

} // namespace
} // namespace palvane::config
