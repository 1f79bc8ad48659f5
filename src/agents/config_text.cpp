/*
 * Reads an agent's configuration file whole, refusing anything over max_config_bytes, and accepts
 * the bytes only as valid UTF-8 text.
 */
#include "agents/config_text.h"

#include "platform/regular_file.h"
#include "text/utf8.h"

namespace palvane::agents {

std::expected<std::string, ReadProblem> read_utf8_file(const std::filesystem::path& path) {
  auto bytes = platform::read_regular_file(path, max_config_bytes);
  // Only not_found counts as missing; every other read error, including a file over the limit,
  // becomes unreadable.
  if (!bytes) {
    return std::unexpected(bytes.error() == platform::FileReadError::not_found
                               ? ReadProblem::missing
                               : ReadProblem::unreadable);
  }
  if (!text::is_valid_utf8(*bytes)) {
    return std::unexpected(ReadProblem::unreadable);
  }
  return std::move(*bytes);
}

} // namespace palvane::agents
