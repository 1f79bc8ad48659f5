/*
 * Wraps an OpenSSL EVP digest context behind a private struct. The constructor creates and
 * initialises the context, update feeds bytes, and finish writes the 32 digest bytes and returns
 * them as hex. Every failed OpenSSL call throws std::runtime_error.
 */
#include "updates/sha256.h"

#include <openssl/evp.h>
#include <stdexcept>

namespace palvane::updates {

struct Sha256::Context {
  EVP_MD_CTX* md = nullptr;
  // Runs on every path, including when the constructor throws, because context_ is already
  // constructed by then. EVP_MD_CTX_free does nothing for nullptr.
  ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
  context_->md = EVP_MD_CTX_new();
  // These fail only when OpenSSL cannot allocate or lacks SHA-256, which leaves nothing to do.
  if (context_->md == nullptr || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("OpenSSL could not start a SHA-256 digest");
  }
}

// Defined here, where Context is complete, so that unique_ptr can destroy it.
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  if (EVP_DigestUpdate(context_->md, bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("OpenSSL could not update a SHA-256 digest");
  }
}

Sha256Hex Sha256::finish() {
  Sha256Digest digest{};
  unsigned int length = 0;
  // The length check makes sure all 32 bytes were written before they are encoded.
  if (EVP_DigestFinal_ex(context_->md, digest.data(), &length) != 1 || length != digest.size()) {
    throw std::runtime_error("OpenSSL could not finish a SHA-256 digest");
  }
  return Sha256Hex(digest);
}

// A one-shot form that hashes the whole buffer in a single update.
Sha256Hex sha256_hex(std::string_view bytes) {
  Sha256 hasher;
  hasher.update(bytes);
  return hasher.finish();
}

} // namespace palvane::updates
