/*
 * Turns one strictly parsed JSON document into a Manifest. The manifest and each asset may be an
 * object keyed by field name, or an array of values in the order of the record's field table.
 * values_of maps both forms into one vector indexed by that table, so read_manifest and read_asset
 * read fields by position. One bad record makes read_manifest give nothing. find_core_asset picks
 * the first asset matching system, processor and ABI.
 */
#include "coreinstall/release_manifest.h"

#include "json/strict_json.h"
#include <array>
#include <span>

namespace palvane::coreinstall {

namespace {

using json::Value;

// One entry of a record layout. A table's order fixes the positions in the array form and the
// indexes that read_manifest and read_asset use.
struct Field {
  const char* key;
  bool required;
};

constexpr std::array<Field, 3> manifest_fields{{
    {"version", true},
    {"notes", false},
    {"assets", true},
}};

// The positions v[0] to v[7] in read_asset follow this order, so the two must change together.
constexpr std::array<Field, 8> asset_fields{{
    {"name", true},
    {"os", true},
    {"arch", true},
    {"node_abi", true},
    {"built_with_node", false},
    {"url", true},
    {"sha256", true},
    {"size", true},
}};

// The record's values in the order of its fields, from either form; a missing optional field is
// null here. Nothing when a required key is missing or the array has the wrong length.
std::optional<std::vector<const Value*>> values_of(const Value& record,
                                                   std::span<const Field> fields) {
  std::vector<const Value*> values(fields.size(), nullptr);
  if (record.is_array()) {
    // In the array form every field must be present, optional ones included, so an asset array
    // needs exactly 8 values.
    if (record.size() != fields.size()) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      values[i] = &record[i];
    }
    return values;
  }
  if (!record.is_object()) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Object keys that are not in the table are ignored.
    if (auto found = record.find(fields[i].key); found != record.end()) {
      values[i] = &*found;
    } else if (fields[i].required) {
      return std::nullopt;
    }
  }
  return values;
}

// A given string, or "" for a missing optional one; a given null or other type is no text.
std::optional<std::string> text_of(const Value* value) {
  if (value == nullptr) {
    return std::string();
  }
  if (!value->is_string()) {
    return std::nullopt;
  }
  return value->get<std::string>();
}

// node_abi may be a string or a number, so an integer such as 115 becomes "115".
std::string abi_text(const Value& value) {
  if (value.is_string()) {
    return value.get<std::string>();
  }
  // A fraction or exponent keeps its JSON form, which no ABI of digits can equal.
  return value.is_number() ? value.dump() : std::string();
}

std::optional<Asset> read_asset(const Value& record) {
  const auto values = values_of(record, asset_fields);
  if (!values) {
    return std::nullopt;
  }
  const auto& v = *values;
  auto name = text_of(v[0]);
  auto os = text_of(v[1]);
  auto arch = text_of(v[2]);
  auto built_with_node = text_of(v[4]);
  auto url = text_of(v[5]);
  auto sha256 = text_of(v[6]);
  // node_abi is not type-checked here; abi_text handles it. size must hold an unsigned integer
  // value.
  if (!name || !os || !arch || !built_with_node || !url || !sha256 || !v[7]->is_number_unsigned()) {
    return std::nullopt;
  }
  return Asset{std::move(*name),
               std::move(*os),
               std::move(*arch),
               abi_text(*v[3]),
               std::move(*built_with_node),
               std::move(*url),
               std::move(*sha256),
               v[7]->get<std::uint64_t>()};
}

} // namespace

std::optional<Manifest> read_manifest(std::string_view text) {
  const auto document = json::parse_strict(text);
  if (!document) {
    return std::nullopt;
  }
  const auto values = values_of(*document, manifest_fields);
  if (!values) {
    return std::nullopt;
  }
  const auto& v = *values;
  auto version = text_of(v[0]);
  auto notes = text_of(v[1]);
  // A missing notes field reads as "", but a notes field that is present and not a string rejects
  // the manifest.
  if (!version || !notes || !v[2]->is_array()) {
    return std::nullopt;
  }
  Manifest manifest{std::move(*version), std::move(*notes), {}};
  // One unreadable asset rejects the whole manifest; it is not skipped.
  for (const Value& record : *v[2]) {
    auto asset = read_asset(record);
    if (!asset) {
      return std::nullopt;
    }
    manifest.assets.push_back(std::move(*asset));
  }
  return manifest;
}

std::optional<Asset> find_core_asset(const Manifest& manifest, std::string_view os,
                                     std::string_view arch, std::string_view node_abi) {
  for (const Asset& asset : manifest.assets) {
    // When several assets match, the one earlier in the manifest wins.
    if (asset.os == os && asset.arch == arch && asset.node_abi == node_abi) {
      return asset;
    }
  }
  return std::nullopt;
}

} // namespace palvane::coreinstall
