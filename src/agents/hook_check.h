#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace palvane::agents {

// Whether the JSON settings file's "hooks" entry for the event mentions the product, as one of
// "No user hook configuration", "Configuration unreadable", "Configuration invalid",
// "No Palvane reference found" and "Reference found (not executed)". Nothing is run.
std::string check_hook(const std::filesystem::path& file, std::string_view event);

} // namespace palvane::agents
