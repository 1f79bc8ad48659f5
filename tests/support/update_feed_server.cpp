#include "update_feed_server.h"

#include <filesystem>
#include <httplib.h>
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
  httplib::Client client(address_);
  const std::string path = "/__fake/" + route;
  const std::string text = body ? json::to_compact_text(*body) : "";
  const auto reply = method == "GET"    ? client.Get(path)
                     : method == "POST" ? client.Post(path, text, "application/json")
                                        : client.Delete(path);
  if (!reply || reply->status != 200) {
    throw std::runtime_error("the update feed server refused " + method + " " + path +
                             (reply ? ": " + reply->body : ""));
  }
  return *json::parse_strict(reply->body);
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
