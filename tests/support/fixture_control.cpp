/*
 * Makes one blocking HTTP call with cpp-httplib to a fixture server's control route and parses the
 * reply as strict JSON.
 */
#include "fixture_control.h"

#include <httplib.h>
#include <stdexcept>

namespace palvane::testing {

json::Value call_fixture_control(const std::string& address, std::string_view server,
                                 const std::string& method, const std::string& path,
                                 const json::Value* body,
                                 std::optional<std::chrono::seconds> read_timeout) {
  httplib::Client client(address);
  if (read_timeout) {
    client.set_read_timeout(read_timeout->count(), 0);
  }
  const std::string text = body ? json::to_compact_text(*body) : "";
  // Any method but GET or POST is sent as DELETE; a POST without a body sends an empty one.
  const auto reply = method == "GET"    ? client.Get(path)
                     : method == "POST" ? client.Post(path, text, "application/json")
                                        : client.Delete(path);
  // No reply at all and any status but 200 both throw; the reply's body joins the message only
  // when there was a reply.
  if (!reply || reply->status != 200) {
    throw std::runtime_error("the " + std::string(server) + " refused " + method + " " + path +
                             (reply ? ": " + reply->body : ""));
  }
  return *json::parse_strict(reply->body);
}

} // namespace palvane::testing
