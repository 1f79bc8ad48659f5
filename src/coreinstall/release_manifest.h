#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palvane::coreinstall {

// One downloadable build of a Core release: a zip for one system, processor and Node.js ABI.
struct Asset {
  std::string name;
  std::string os;
  std::string arch;
  std::string node_abi; // as text; a JSON value that is neither string nor number gives ""
  std::string built_with_node;
  std::string url;
  std::string sha256;
  std::uint64_t size = 0;

  friend bool operator==(const Asset&, const Asset&) = default;
};

// What the release channel publishes: the newest Core version and its builds, in order.
struct Manifest {
  std::string version;
  std::string notes;
  std::vector<Asset> assets;

  friend bool operator==(const Manifest&, const Manifest&) = default;
};

// Reads exactly one JSON value holding a manifest, each record as an object or as an array of
// its values in order. Any broken rule makes the whole manifest unreadable.
std::optional<Manifest> read_manifest(std::string_view text);

// The first asset whose os, arch and node_abi equal the given texts byte for byte.
std::optional<Asset> find_core_asset(const Manifest& manifest, std::string_view os,
                                     std::string_view arch, std::string_view node_abi);

} // namespace palvane::coreinstall
