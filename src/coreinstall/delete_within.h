#pragma once

#include "platform/path_text.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// Whether the path text lies strictly inside the root text once both are normalised lexically
// under the flavour's rules: empty and "." components dropped, ".." taking the one before it, no
// trailing separator; on Windows "/" counts as "\" and letter case is folded. Both texts are
// expected absolute. Nothing is read from the disk.
bool lies_strictly_inside(std::string_view path, std::string_view root,
                          platform::PathFlavour flavour);

// Whether the folder is the path itself or a folder above it, normalised as above.
bool is_folder_at_or_above(std::string_view folder, std::string_view path,
                           platform::PathFlavour flavour);
// Whether the folder text is a root once normalised: "/" on POSIX, a drive such as "C:" or a
// bare "" on Windows.
bool is_root_folder(std::string_view folder, platform::PathFlavour flavour);

// Deletes the path and everything below it, but only when it lies strictly inside the root
// (both made absolute first) and no folder between them is a link; links are removed as links and
// never entered. A path that does not exist, not even as a link, is already deleted. Errors:
// "Refusing to delete {} (outside
// {})." and "Cannot delete {}: {}".
std::expected<void, std::string> delete_within(const std::filesystem::path& path,
                                               const std::filesystem::path& root);

} // namespace palvane::coreinstall
