#include "update_feed_server.h"

#include "fixture_control.h"

#include <filesystem>
#include <stdexcept>

namespace palvane::testing {
namespace {

std::string server_script() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "update-feed" /
          "server.mjs")
      .string();
}

} // namespace

UpdateFeedServer::UpdateFeedServer() : process_({"node", server_script(), "--exit-with-stdin"}) {
  const auto started = json::parse_strict(process_.read_line());
  if (!started || !started->contains("address")) {
    throw std::runtime_error("the update feed server did not say where it listens");
  }
  address_ = (*started)["address"].get<std::string>();
}

json::Value UpdateFeedServer::control(const std::string& method, const std::string& route,
                                      const json::Value* body) const {
  return call_fixture_control(address_, "update feed server", method, "/__fake/" + route, body);
}

void UpdateFeedServer::configure(const json::Value& state) const {
  control("POST", "state", &state);
}

void UpdateFeedServer::reset() const {
  control("POST", "reset");
}

json::Value UpdateFeedServer::requests() const {
  return control("GET", "requests");
}

} // namespace palvane::testing
