#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace palvane::coreinstall {

// Unpacks a verified Core release zip into lib\<version> through lib\.<version>.partial, so that
// a release folder is either complete (it holds lib\api.mjs) or absent. A complete folder is
// answered as it is, without reading the zip. An archive holding any link is refused. What unpacks
// whose program ended left under lib is removed first. Answers the release folder or the sentence
// shown.
std::expected<std::filesystem::path, std::string>
unpack_core_release(const std::filesystem::path& zip, const std::filesystem::path& lib,
                    std::string_view version);

} // namespace palvane::coreinstall
