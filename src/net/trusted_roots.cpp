#include "net/trusted_roots.h"

#include "net/ca_bundle.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace palvane::net {

namespace {

struct FreeBio {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct FreeInfos {
  void operator()(STACK_OF(X509_INFO) * infos) const {
    sk_X509_INFO_pop_free(infos, X509_INFO_free);
  }
};
struct FreeStore {
  void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};

// Every certificate in the text, as libcurl reads a CA blob: one that cannot be added, or none at
// all, fails the whole bundle.
X509_STORE* read_store(const std::string& pem) {
  std::unique_ptr<BIO, FreeBio> bio{BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()))};
  if (!bio) {
    return nullptr;
  }
  std::unique_ptr<STACK_OF(X509_INFO), FreeInfos> infos{
      PEM_X509_INFO_read_bio(bio.get(), nullptr, nullptr, nullptr)};
  std::unique_ptr<X509_STORE, FreeStore> store{X509_STORE_new()};
  if (!infos || !store) {
    return nullptr;
  }
  int added = 0;
  for (int i = 0; i < sk_X509_INFO_num(infos.get()); ++i) {
    X509* certificate = sk_X509_INFO_value(infos.get(), i)->x509;
    if (certificate == nullptr) {
      continue;
    }
    if (X509_STORE_add_cert(store.get(), certificate) != 1) {
      return nullptr;
    }
    ++added;
  }
  if (added == 0) {
    return nullptr;
  }
  // The flags libcurl sets on a store it fills itself: a root in the bundle ends the chain there.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  return store.release();
}

} // namespace

TrustedRoots::TrustedRoots(std::string pem) : pem_(std::move(pem)) {}

TrustedRoots::~TrustedRoots() {
  X509_STORE_free(store_); // contexts that still use it hold references of their own
}

std::shared_ptr<const TrustedRoots> TrustedRoots::embedded() {
  static const auto roots = std::make_shared<const TrustedRoots>(std::string{ca_bundle_pem});
  return roots;
}

x509_store_st* TrustedRoots::store() const {
  std::call_once(read_, [this] {
    store_ = read_store(pem_);
    ERR_clear_error(); // nothing the reading left behind may turn up in a later TLS error
  });
  return store_;
}

CURLcode TrustedRoots::on_tls_context(CURL*, void* context, void* roots) {
  try {
    X509_STORE* store = static_cast<const TrustedRoots*>(roots)->store();
    if (store == nullptr) {
      return CURLE_SSL_CACERT_BADFILE;
    }
    // Peers are checked against this store alone. The context's own store stays libcurl's: it
    // fills that after this call, and must not write into one that other connections share.
    return SSL_CTX_set1_verify_cert_store(static_cast<SSL_CTX*>(context), store) == 1
               ? CURLE_OK
               : CURLE_OUT_OF_MEMORY;
  } catch (...) {
    return CURLE_OUT_OF_MEMORY; // nothing may unwind through libcurl
  }
}

CURLcode TrustedRoots::trust_on(CURL* easy) const {
  CURLcode result = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (result == CURLE_OK) {
      result = curl_easy_setopt(easy, option, value);
    }
  };
  // No file or folder of the system's either: libcurl would otherwise use its built-in defaults.
  set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  set(CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr));
  set(CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
  set(CURLOPT_SSL_CTX_FUNCTION, on_tls_context);
  set(CURLOPT_SSL_CTX_DATA, const_cast<void*>(static_cast<const void*>(this)));
  return result;
}

} // namespace palvane::net
