#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace palvane::platform {

// Makes the folder (its missing parents as usual) when it is not there, and leaves it open to this
// user alone (0700), also when it was there before. A link, or a folder of another user, is left as
// it is. The error is a sentence that names the folder.
std::expected<void, std::string> make_private_folder(const std::filesystem::path& folder);

} // namespace palvane::platform
