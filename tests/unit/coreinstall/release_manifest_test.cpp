/*
 * Tests read_manifest, the strict reader for release manifests, and find_core_asset, which picks
 * the asset for a platform. A manifest is an object with version, optional notes and assets, or a
 * three-element array of those fields in that order. Each asset is likewise an object or an
 * eight-element array, and both forms must read to equal values. The table pins down what is
 * rejected: duplicate keys, wrong types, null where text is needed, trailing values and sizes
 * outside unsigned 64-bit range.
 */
#include "coreinstall/release_manifest.h"

#include <gtest/gtest.h>

namespace palvane::coreinstall {
namespace {

// A digest of the right length; its value plays no part in reading.
const std::string sha = std::string(64, 'a');

// An asset object with one member's JSON text replaced (or removed, given "").
std::string asset_object(const std::string& member = "", const std::string& value = "x") {
  // Members keep this fixed order, and a replaced member keeps its place, so a case differs from
  // the default in one member only.
  const std::pair<std::string, std::string> members[] = {
      {"name", R"("core.zip")"},
      {"os", R"("windows")"},
      {"arch", R"("x64")"},
      {"node_abi", R"("127")"},
      {"built_with_node", R"("v22.12.0")"},
      {"url", R"("http://127.0.0.1:8080/channel/core.zip")"},
      {"sha256", "\"" + sha + "\""},
      {"size", "42"},
  };
  std::string text = "{";
  for (const auto& [key, json] : members) {
    const std::string shown = key == member ? value : json;
    // An empty value drops the member entirely, which is how the missing-member cases are built.
    // The text "null" writes a JSON null instead.
    if (key == member && value.empty()) {
      continue;
    }
    // A comma goes before every member but the first, since text is still just "{" until one is
    // added.
    text += (text.size() > 1 ? "," : "") + ("\"" + key + "\":" + shown);
  }
  return text + "}";
}

// extra is spliced after the assets array, inside the top-level object, so it can add members or a
// duplicate key.
std::string manifest_with(const std::string& assets, const std::string& extra = "") {
  return R"({"version":"1.4.0","notes":"n","assets":[)" + assets + "]" + extra + "}";
}

TEST(ReadManifest, ReadsBothRecordsInObjectAndArrayForms) {
  const auto object = read_manifest(manifest_with(asset_object()));
  ASSERT_TRUE(object);
  EXPECT_EQ(object->version, "1.4.0");
  EXPECT_EQ(object->notes, "n");
  ASSERT_EQ(object->assets.size(), 1u);
  const Asset expected{"core.zip", "windows",  "x64",
                       "127",      "v22.12.0", "http://127.0.0.1:8080/channel/core.zip",
                       sha,        42};
  EXPECT_EQ(object->assets[0], expected);

  // The same record in array form, in the order name, os, arch, node_abi, built_with_node, url,
  // sha256, size. Its numeric 127 must read to the same "127" as the string form above.
  const auto arrays = read_manifest(R"(["1.4.0","n",[["core.zip","windows","x64",127,"v22.12.0",)"
                                    R"("http://127.0.0.1:8080/channel/core.zip",")" +
                                    sha + R"(",42]]])");
  ASSERT_TRUE(arrays);
  EXPECT_EQ(*arrays, *object);
}

// notes and built_with_node may be absent but not null. Keys match case-sensitively. Sizes must be
// non-negative integers, where 18446744073709551615 passes and one more fails. One bad asset
// rejects the whole manifest.
TEST(ReadManifest, FollowsTheReadingRules) {
  const struct {
    const char* what;
    std::string text;
    bool valid;
  } cases[] = {
      {"no notes", R"({"version":"1","assets":[]})", true},
      {"null notes", R"({"version":"1","notes":null,"assets":[]})", false},
      {"an extra object member", manifest_with(asset_object(), R"(,"extra":{"a":[1,{}]})"), true},
      {"version twice", R"({"version":"1","version":"2","assets":[]})", false},
      {"no version", R"({"assets":[]})", false},
      {"no assets", R"({"version":"1"})", false},
      {"numeric version", R"({"version":1,"assets":[]})", false},
      {"assets not an array", R"({"version":"1","assets":{}})", false},
      {"Version in another case", R"({"Version":"1","assets":[]})", false},
      {"a manifest array of two", R"(["1",[]])", false},
      {"a manifest array of four", R"(["1","n",[],1])", false},
      {"white space around", " \n" + manifest_with("") + "\t ", true},
      {"a second value", manifest_with("") + " {}", false},
      {"not JSON", "version: 1", false},
      {"a string", R"("1.4.0")", false},
      {"an asset missing name", manifest_with(asset_object("name", "")), false},
      {"an asset missing url", manifest_with(asset_object("url", "")), false},
      {"an asset missing node_abi", manifest_with(asset_object("node_abi", "")), false},
      {"an asset without built_with_node", manifest_with(asset_object("built_with_node", "")),
       true},
      {"null built_with_node", manifest_with(asset_object("built_with_node", "null")), false},
      {"numeric name", manifest_with(asset_object("name", "7")), false},
      {"size negative", manifest_with(asset_object("size", "-1")), false},
      {"size with a fraction", manifest_with(asset_object("size", "4.5")), false},
      {"size as text", manifest_with(asset_object("size", R"("42")")), false},
      {"size past 64 bits", manifest_with(asset_object("size", "18446744073709551616")), false},
      {"size at 64 bits", manifest_with(asset_object("size", "18446744073709551615")), true},
      {"an asset array of seven", manifest_with(R"(["a","b","c","d","e","f","g"])"), false},
      {"an asset that is a string", manifest_with(R"("core.zip")"), false},
      {"a bad asset after a good one", manifest_with(asset_object() + ",{}"), false},
      {"an asset key twice", manifest_with(R"({"os":"a",)" + asset_object().substr(1)), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_manifest(c.text).has_value(), c.valid) << c.what << ": " << c.text;
  }
}

// node_abi never fails on its type. Numbers and strings keep their JSON text, while null,
// booleans, arrays and objects read as empty text.
TEST(ReadManifest, KeepsNodeAbiAsText) {
  const struct {
    std::string json;
    std::string text;
  } cases[] = {
      {"127", "127"},     {R"("127")", "127"}, {"null", ""}, {"true", ""},        {"[127]", ""},
      {R"({"a":1})", ""}, {"1.5", "1.5"},      {"-3", "-3"}, {R"("abc")", "abc"},
  };
  for (const auto& c : cases) {
    const auto manifest = read_manifest(manifest_with(asset_object("node_abi", c.json)));
    ASSERT_TRUE(manifest) << c.json;
    EXPECT_EQ(manifest->assets[0].node_abi, c.text) << c.json;
  }
  // A number with an exponent keeps a JSON form that no ABI of digits equals.
  const auto exponent = read_manifest(manifest_with(asset_object("node_abi", "1e2")));
  ASSERT_TRUE(exponent);
  EXPECT_NE(exponent->assets[0].node_abi, "100");
}

// os, arch and ABI are compared exactly and case-sensitively, and the first match in manifest
// order wins, so "first" beats "second". An empty ABI, or a manifest with no assets, finds
// nothing.
TEST(FindCoreAsset, AnswersTheFirstExactMatchInOrder) {
  // Only name, os, arch and ABI matter to the search; the other text fields are left empty and
  // size is 1.
  const auto asset = [](std::string name, std::string os, std::string arch, std::string abi) {
    return Asset{std::move(name), std::move(os), std::move(arch), std::move(abi), "", "", "", 1};
  };
  const Manifest manifest{
      "1.0.0",
      "",
      {asset("linux", "linux", "x64", "127"), asset("W", "Windows", "x64", "127"),
       asset("arm", "windows", "arm64", "127"), asset("first", "windows", "x64", "127"),
       asset("second", "windows", "x64", "127"), asset("other-abi", "windows", "x64", "115")}};
  const struct {
    const char* os;
    const char* arch;
    const char* abi;
    const char* found; // nullptr: none
  } cases[] = {
      {"windows", "x64", "127", "first"}, {"windows", "x64", "115", "other-abi"},
      {"windows", "arm64", "127", "arm"}, {"windows", "x64", "120", nullptr},
      {"windows", "X64", "127", nullptr}, {"windows", "x64", "", nullptr},
      {"Windows", "x64", "127", "W"},
  };
  for (const auto& c : cases) {
    const auto found = find_core_asset(manifest, c.os, c.arch, c.abi);
    ASSERT_EQ(found.has_value(), c.found != nullptr) << c.os << " " << c.arch << " " << c.abi;
    if (found) {
      EXPECT_EQ(found->name, c.found);
    }
  }
  EXPECT_FALSE(find_core_asset({"1.0.0", "", {}}, "windows", "x64", "127"));
}

} // namespace
} // namespace palvane::coreinstall
