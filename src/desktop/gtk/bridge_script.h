#pragma once

#include <string>
#include <string_view>

namespace palvane::desktop::gtk {

// The name under which the page posts its calls (window.webkit.messageHandlers.<name>).
inline constexpr std::string_view kBridgeHandler = "palvane";

// The script injected at document start into the panel's own top-level page. It defines only
// window.__PALVANE__:
//   invoke(cmd, args = {}) -> Promise of the command's value; rejects with its error text
//   dispatchEvent(eventName, payloadJson) -> called by the shell for each event that the page
//     listens to; the page puts its own function there (it starts as one that does nothing)
// The call key lives in the script's closure, out of reach of other scripts' globals.
std::string bridge_script(std::string_view call_key);

} // namespace palvane::desktop::gtk
