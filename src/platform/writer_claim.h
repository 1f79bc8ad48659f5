#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace palvane::platform {

// An advisory claim on a file or folder that a writer is filling. It is let go when the object
// goes or when the process ends, however it ends, so a claim that can be taken marks an entry
// whose writer is gone.
class WriterClaim {
public:
  virtual ~WriterClaim() = default;
};

// Claims the entry at the path, a link not followed. The error is the system's text, also for an
// entry that another claim holds or that is no longer at the path once claimed.
std::expected<std::unique_ptr<WriterClaim>, std::string>
claim_entry(const std::filesystem::path& path);

} // namespace palvane::platform
