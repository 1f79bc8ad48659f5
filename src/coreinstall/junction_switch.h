#pragma once

#include "platform/file_kind.h"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// A junction's target as read back, without a leading "\\?\" or "\??\" (only from valid UTF-8
// longer than 3 bytes).
std::string without_verbatim_prefix(std::string_view target);

// The target of the junction (or link) at the path as read back, without a verbatim prefix; none
// when there is none or it cannot be read.
std::optional<std::filesystem::path> junction_target(const std::filesystem::path& junction);

// The sentence that refuses pointing the junction at the target when cmd.exe would act on a
// character of either path inside quotes; nothing when the junction can be made. Known before
// anything is downloaded, stopped or unpacked, as the paths are.
std::optional<std::string> refuse_junction(const std::filesystem::path& junction,
                                           const std::filesystem::path& target);

// Removes the junction and, given a target, makes it again with mklink /J pointing there.
// Answers the junction's previous target (none when there was no junction or it could not be
// read), so that a caller can point it back. A real folder, a file or another kind of reparse
// point in its place is refused, and so is a path that cmd.exe would act on inside quotes;
// neither changes anything.
std::expected<std::optional<std::filesystem::path>, std::string>
switch_junction(const std::filesystem::path& junction,
                const std::optional<std::filesystem::path>& target);

// What stood at a junction's place before a switch, for undoing the switch.
struct JunctionBefore {
  platform::FileKind kind = platform::FileKind::absent;
  std::optional<std::filesystem::path> target; // of a link, when it could be read
};

JunctionBefore junction_before(const std::filesystem::path& junction);

// Brings the junction back to what it was before a switch, when the switch changed it; a link
// whose target could not be read cannot be made again.
std::expected<void, std::string> put_junction_back(const std::filesystem::path& junction,
                                                   const JunctionBefore& before);

} // namespace palvane::coreinstall
