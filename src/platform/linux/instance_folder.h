#pragma once

#include "platform/linux/descriptor.h"
#include "platform/system_error_text.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace palvane::platform {

// The private folder that holds the single-instance lock and socket, held open: the folder that
// was checked is the one used, whatever is renamed around it later.
struct InstanceFolder {
  Descriptor folder;
  std::filesystem::path path; // for messages only
};

// $XDG_RUNTIME_DIR/<identifier> when XDG_RUNTIME_DIR is a private folder of this user, else (and
// then saying so on stderr) <cache>/<identifier>/instance, made private to this user when new. The
// error says why there is none, such as a folder that others could reach into.
std::expected<InstanceFolder, std::string> open_instance_folder(std::string_view identifier);

// "<what> <path>: <the system's text>", as the single-instance errors read.
inline std::string describe_failure(std::string_view what, const std::filesystem::path& path,
                                    int error) {
  return std::string(what) + " " + path.string() + ": " + system_error_text(error);
}

} // namespace palvane::platform
