#pragma once

#include "updates/checksum_text.h"

#include <memory>
#include <string_view>

namespace palvane::updates {

// Incremental SHA-256 (OpenSSL EVP), for data that arrives in pieces such as a file.
class Sha256 {
public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // Ends the computation; the object is not used afterwards.
  Sha256Hex finish();

private:
  struct Context;
  std::unique_ptr<Context> context_;
};

Sha256Hex sha256_hex(std::string_view bytes);

} // namespace palvane::updates
