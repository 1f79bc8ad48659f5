#pragma once

#include "platform/single_instance.h"

#include <optional>
#include <string>
#include <string_view>

namespace palvane::platform {

// A later start's hand-over as it travels to the first copy: one JSON text
// {"arguments": [text, …], "folder": text}. Invalid UTF-8 in a text becomes U+FFFD.
std::string handover_message(const Handover& handover);

// The hand-over a received message carries, or nothing for a message no start of the program
// sends: another form, or a text holding a NUL, which no argument or folder can.
std::optional<Handover> read_handover_message(std::string_view message);

} // namespace palvane::platform
