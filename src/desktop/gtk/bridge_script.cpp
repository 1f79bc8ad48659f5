/*
 * Assembles the page's bridge script: a prefix that opens an arrow function and binds the key,
 * followed by the fixed body, which closes that function and calls it. In the body, invoke is
 * read-only and dispatchEvent is writable, and the sealed object takes no new properties.
 */
#include "desktop/gtk/bridge_script.h"

#include "json/strict_json.h"

namespace palvane::desktop::gtk {

namespace {

// The key is the only text put into the script, and it goes in as a JSON string.
constexpr std::string_view kBody = R"js(
  const channel = window.webkit.messageHandlers.palvane;
  const reason = (error) => (error instanceof Error ? error.message : String(error));
  const invoke = (cmd, args = {}) =>
    channel.postMessage({ key, cmd, args }).then(
      (reply) => {
        const answer = JSON.parse(reply);
        if (answer.ok) {
          return answer.value;
        }
        throw answer.error;
      },
      (error) => {
        throw reason(error);
      });
  const bridge = {};
  Object.defineProperty(bridge, "invoke", { value: invoke, enumerable: true });
  Object.defineProperty(bridge, "dispatchEvent", {
    value: () => {},
    writable: true,
    enumerable: true,
  });
  Object.defineProperty(window, "__PALVANE__", { value: Object.seal(bridge), enumerable: false });
})();
)js";

} // namespace

// The key goes in as a JSON string, so quotes or backslashes in it stay inside the literal. For
// the key abc, the prefix ends with const key = "abc";.
std::string bridge_script(std::string_view call_key) {
  return "(() => {\n  const key = " + json::to_compact_text(json::Value(std::string(call_key))) +
         ";" + std::string(kBody);
}

} // namespace palvane::desktop::gtk
