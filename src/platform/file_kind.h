#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace palvane::platform {

// What a path names, as far as read-only tests need to know. Any error in looking counts as absent.
enum class FileKind {
  absent,
  link,         // a name-surrogate link: a symbolic link, or a junction on Windows
  folder,       // a real folder
  regular_file, // a plain file
  other,        // a FIFO, device, socket or another kind of reparse point
};

// The kind of the entry itself: a link at the path is not followed.
FileKind entry_kind(const std::filesystem::path& path);

// The kind of the entry itself, where only "does not exist" counts as absent: a path that cannot
// be looked at (no access, a name too long) is an error with the system's text.
std::expected<FileKind, std::string> inspect_entry(const std::filesystem::path& path);

// The kind of what the path leads to, links followed; a broken link is absent. Never
// FileKind::link.
FileKind target_kind(const std::filesystem::path& path);

} // namespace palvane::platform
