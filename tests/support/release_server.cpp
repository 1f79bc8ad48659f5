/*
 * Starts the Node release fixture as a PipedChild and takes its address from the first line it
 * prints. Each control call is then sent as an HTTP request to a route under /__release/.
 * published_asset turns the asset object of a publish answer into a coreinstall::Asset.
 */
#include "release_server.h"

#include "fixture_control.h"

#include <stdexcept>

namespace palvane::testing {
namespace {

std::string server_script() {
  // The path is built from this source file's own path, so the script is looked up where the
  // source tree lay when this file was compiled.
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "release" /
          "server.mjs")
      .string();
}

} // namespace

ReleaseServer::ReleaseServer(std::filesystem::path root)
    : root_(std::move(root)),
      process_({"node", server_script(), "--exit-with-stdin", "--root", root_.string()}) {
  // The first output line must be a JSON object holding "address". Anything else throws, and the
  // already built process_ is then destroyed, which ends the child.
  const auto started = json::parse_strict(process_.read_line());
  if (!started || !started->contains("address")) {
    throw std::runtime_error("the release server did not say where it listens");
  }
  address_ = (*started)["address"].get<std::string>();
}

json::Value ReleaseServer::control(const std::string& method, const std::string& route,
                                   const json::Value* body) const {
  // publishing a large release takes a while
  return call_fixture_control(address_, "release server", method, "/__release/" + route, body,
                              std::chrono::seconds(120));
}

void ReleaseServer::set_faults(const json::Value& faults) const {
  control("POST", "faults", &faults);
}

void ReleaseServer::clear_faults() const {
  control("DELETE", "faults");
}

json::Value ReleaseServer::log() const {
  return control("GET", "log");
}

void ReleaseServer::clear_log() const {
  control("DELETE", "log");
}

json::Value ReleaseServer::publish(const json::Value& release) const {
  return control("POST", "publish", &release);
}

json::Value ReleaseServer::publish_node(const json::Value& distribution) const {
  return control("POST", "node", &distribution);
}

coreinstall::Asset published_asset(const json::Value& published) {
  const json::Value& a = published["asset"];
  // The fields are taken in the order of Asset's members. Only size is converted explicitly, to an
  // unsigned 64-bit count.
  return {a["name"],
          a["os"],
          a["arch"],
          a["node_abi"],
          a["built_with_node"],
          a["url"],
          a["sha256"],
          a["size"].get<std::uint64_t>()};
}

} // namespace palvane::testing
