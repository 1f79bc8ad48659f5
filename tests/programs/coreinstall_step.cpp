// Runs one file-making step of a Core install in a process of its own, so that a test can end it
// at a chosen point and look at what it left:
//   palvane-coreinstall-step unpack <zip> <lib folder> <version>
//   palvane-coreinstall-step node <home> <distribution base> <Node.js version>
// Prints the answer (the path made, or the sentence) and exits 0 on success, 1 on failure, 2 on a
// usage error.
#include "coreinstall/node_download.h"
#include "coreinstall/release_unpack.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using palvane::coreinstall::Asset;
using palvane::coreinstall::Manifest;

int answer(const std::expected<std::filesystem::path, std::string>& made) {
  std::puts(made ? made->c_str() : made.error().c_str());
  return made ? 0 : 1;
}

// The one Windows build that download_node_runtime reads the Node.js version from.
Manifest built_with(const std::string& node_version) {
  Asset asset;
  asset.os = "windows";
  asset.arch = "x64";
  asset.built_with_node = node_version;
  Manifest manifest;
  manifest.assets.push_back(asset);
  return manifest;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 4 && a[0] == "unpack") {
    return answer(palvane::coreinstall::unpack_core_release(a[1], a[2], a[3]));
  }
  if (a.size() == 4 && a[0] == "node") {
    return answer(palvane::coreinstall::download_node_runtime(
        a[1], built_with(a[3]), [](std::string_view) {}, a[2]));
  }
  std::fputs("usage: palvane-coreinstall-step unpack ZIP LIB VERSION | node HOME DIST VERSION\n",
             stderr);
  return 2;
}
