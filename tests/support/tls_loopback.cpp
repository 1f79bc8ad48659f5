#include "tls_loopback.h"

#include <netinet/in.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace palvane::testing {

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(std::string{"test TLS set-up failed: "} + what);
  }
}

void extend(X509* certificate, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  check(extension != nullptr && X509_add_ext(certificate, extension, -1) == 1, "extension");
  X509_EXTENSION_free(extension);
}

// A certificate for `key` named `common_name`, valid from an hour ago for a day.
X509* new_certificate(EVP_PKEY* key, const char* common_name) {
  static std::atomic<long> serial = 1;
  X509* certificate = X509_new();
  check(certificate != nullptr, "certificate");
  X509_set_version(certificate, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial++);
  X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
  X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
  X509_set_pubkey(certificate, key);
  X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  return certificate;
}

template <typename Write> std::string pem(Write write) {
  BIO* bio = BIO_new(BIO_s_mem());
  check(bio != nullptr && write(bio) == 1, "PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

template <typename T, typename Read> T* from_pem(const std::string& text, Read read) {
  BIO* bio = BIO_new_mem_buf(text.data(), static_cast<int>(text.size()));
  T* value = bio != nullptr ? read(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  check(value != nullptr, "reading PEM");
  return value;
}

bool send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) {
      return false;
    }
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

int connect_loopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return fd;
  }
  if (fd >= 0) {
    close(fd);
  }
  return -1;
}

} // namespace

TestAuthority::TestAuthority() : key_(EVP_EC_gen("P-256")) {
  check(key_ != nullptr, "key");
  certificate_ = new_certificate(key_, "Palvane Test Authority");
  X509_set_issuer_name(certificate_, X509_get_subject_name(certificate_));
  extend(certificate_, certificate_, NID_basic_constraints, "critical,CA:TRUE");
  extend(certificate_, certificate_, NID_key_usage, "critical,keyCertSign,cRLSign");
  extend(certificate_, certificate_, NID_subject_key_identifier, "hash");
  check(X509_sign(certificate_, key_, EVP_sha256()) > 0, "signing the authority");
}

TestAuthority::~TestAuthority() {
  X509_free(certificate_);
  EVP_PKEY_free(key_);
}

std::string TestAuthority::certificate() const {
  return pem([this](BIO* bio) { return PEM_write_bio_X509(bio, certificate_); });
}

ServerIdentity TestAuthority::issue(const std::vector<std::string>& names) const {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  check(key != nullptr, "key");
  X509* certificate = new_certificate(key, names.front().c_str());
  X509_set_issuer_name(certificate, X509_get_subject_name(certificate_));
  std::string alternatives;
  for (const std::string& name : names) {
    alternatives += (alternatives.empty() ? "" : ",") +
                    std::string{name == "127.0.0.1" ? "IP:" : "DNS:"} + name;
  }
  extend(certificate, certificate_, NID_basic_constraints, "critical,CA:FALSE");
  extend(certificate, certificate_, NID_ext_key_usage, "serverAuth");
  extend(certificate, certificate_, NID_subject_alt_name, alternatives);
  extend(certificate, certificate_, NID_authority_key_identifier, "keyid:always");
  check(X509_sign(certificate, key_, EVP_sha256()) > 0, "signing a server certificate");
  ServerIdentity identity{
      pem([certificate](BIO* bio) { return PEM_write_bio_X509(bio, certificate); }),
      pem([key](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
      })};
  X509_free(certificate);
  EVP_PKEY_free(key);
  return identity;
}

TlsRelay::TlsRelay(const ServerIdentity& identity, int backend_port)
    : context_(SSL_CTX_new(TLS_server_method())), backend_port_(backend_port) {
  check(context_ != nullptr, "context");
  X509* certificate = from_pem<X509>(identity.certificate, PEM_read_bio_X509);
  EVP_PKEY* key = from_pem<EVP_PKEY>(identity.key, PEM_read_bio_PrivateKey);
  const bool usable = SSL_CTX_use_certificate(context_, certificate) == 1 &&
                      SSL_CTX_use_PrivateKey(context_, key) == 1;
  X509_free(certificate);
  EVP_PKEY_free(key);
  check(usable, "server certificate");

  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  check(listener_ >= 0 && bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            listen(listener_, 16) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0,
        "listening");
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { take_connections(); });
}

TlsRelay::~TlsRelay() {
  stopping_ = true;
  shutdown(listener_, SHUT_RDWR); // wakes the blocked accept()
  acceptor_.join();
  close(listener_);
  for (std::thread& connection : connections_) {
    connection.join();
  }
  SSL_CTX_free(context_);
}

std::string TlsRelay::url(std::string_view path, std::string_view host) const {
  return "https://" + std::string{host} + ":" + std::to_string(port_) + std::string{path};
}

void TlsRelay::take_connections() {
  for (;;) {
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0 || stopping_) {
      if (client >= 0) {
        close(client);
      }
      return;
    }
    std::lock_guard lock{mutex_};
    connections_.emplace_back([this, client] { relay(client); });
  }
}

void TlsRelay::relay(int client) {
  // A client that goes quiet in the handshake must not hold the relay's end forever.
  timeval patience{10, 0};
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  SSL* tls = SSL_new(context_);
  SSL_set_fd(tls, client);
  const int backend = SSL_accept(tls) == 1 ? connect_loopback(backend_port_) : -1;
  char buffer[16384];
  while (backend >= 0 && !stopping_) {
    if (SSL_pending(tls) == 0) {
      pollfd ends[2] = {{client, POLLIN, 0}, {backend, POLLIN, 0}};
      if (poll(ends, 2, 100) < 0) {
        break;
      }
      if (ends[1].revents != 0) {
        const ssize_t got = read(backend, buffer, sizeof buffer);
        if (got <= 0 || SSL_write(tls, buffer, static_cast<int>(got)) <= 0) {
          break;
        }
      }
      if (ends[0].revents == 0) {
        continue;
      }
    }
    const int got = SSL_read(tls, buffer, sizeof buffer);
    if (got <= 0 || !send_all(backend, buffer, static_cast<std::size_t>(got))) {
      break;
    }
  }
  if (backend >= 0) {
    close(backend);
  }
  SSL_free(tls);
  close(client);
}

} // namespace palvane::testing
