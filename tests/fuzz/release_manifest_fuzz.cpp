// The release manifest reader: any input is read or refused without a crash, and an accepted
// manifest written back as JSON reads back to the same records.
#include "coreinstall/release_manifest.h"
#include "fuzz_check.h"

#include "json/strict_json.h"

using palvane::fuzz::as_text;
using palvane::fuzz::check;
namespace coreinstall = palvane::coreinstall;
using palvane::json::Value;

namespace {

// Writes every field the check compares, so read_manifest on the compact text must give a manifest
// equal to the one it came from.
Value to_json(const coreinstall::Manifest& manifest) {
  Value assets = Value::array();
  for (const coreinstall::Asset& asset : manifest.assets) {
    assets.push_back({{"name", asset.name},
                      {"os", asset.os},
                      {"arch", asset.arch},
                      {"node_abi", asset.node_abi},
                      {"built_with_node", asset.built_with_node},
                      {"url", asset.url},
                      {"sha256", asset.sha256},
                      {"size", asset.size}});
  }
  // An empty asset list is written as an empty array and must still read back.
  return {{"version", manifest.version}, {"notes", manifest.notes}, {"assets", assets}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text = as_text(data, size);
  const auto manifest = coreinstall::read_manifest(text);
  if (!manifest) {
    return 0;
  }
  const std::string written = palvane::json::to_compact_text(to_json(*manifest));
  const auto again = coreinstall::read_manifest(written);
  check(again.has_value(), "an accepted manifest's own serialisation reads", written);
  // Dereferenced only after the check above, which aborts when again is empty.
  check(*again == *manifest, "an accepted manifest reads back to the same records", written);
  // find_core_asset is asked for the first asset's own os, arch and node_abi, and must return that
  // asset. So when a later asset shares those three fields, the first must still be the one found.
  if (!manifest->assets.empty()) {
    const coreinstall::Asset& first = manifest->assets.front();
    const auto found =
        coreinstall::find_core_asset(*manifest, first.os, first.arch, first.node_abi);
    // A failure here shows the fuzz input rather than the rewritten JSON.
    check(found && *found == first, "the first asset is found by its own fields", text);
  }
  return 0;
}
