#pragma once

#include "coreinstall/release_manifest.h"
#include "piped_child.h"

#include "json/strict_json.h"
#include <filesystem>
#include <string>

namespace palvane::testing {

// The release server of tests/fixtures/release as a child process on a free loopback port,
// serving `root` as /channel/. Faults, the request log and fake Core releases are reached
// through its control routes; see tests/fixtures/release/server.mjs.
class ReleaseServer {
public:
  explicit ReleaseServer(std::filesystem::path root);

  // "http://127.0.0.1:<port>".
  const std::string& address() const { return address_; }
  // The address of a file of the channel: address() + "/channel/" + name.
  std::string file_url(const std::string& name) const { return address_ + "/channel/" + name; }
  const std::filesystem::path& root() const { return root_; }

  // Gives each named path its switches ({"/channel/a.zip": {"chunked": true}}).
  void set_faults(const json::Value& faults) const;
  void clear_faults() const;
  // [{method, path, userAgent}] since the start or the last clear.
  json::Value log() const;
  void clear_log() const;
  // Writes a fake Core release and manifest.json; answers {manifest, asset, path, size, sha256}.
  json::Value publish(const json::Value& release) const;
  // Writes a Node.js distribution under /dist/; answers {folder, archive, sha256, size}.
  json::Value publish_node(const json::Value& distribution) const;
  // Where the distribution lies: address() + "/dist/".
  std::string dist_base() const { return address_ + "/dist/"; }

private:
  json::Value control(const std::string& method, const std::string& route,
                      const json::Value* body = nullptr) const;

  std::filesystem::path root_;
  PipedChild process_;
  std::string address_;
};

// The asset of a release that publish() answered.
coreinstall::Asset published_asset(const json::Value& published);

} // namespace palvane::testing
