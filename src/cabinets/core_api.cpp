/*
 * Builds the path and Authorization header texts that cabinet requests use, with Base64 done by
 * OpenSSL.
 */
#include "cabinets/core_api.h"

#include <openssl/evp.h>

namespace palvane::cabinets::core_api {
namespace {

std::string base64(std::string_view bytes) {
  // Base64 needs 4 output bytes for every started group of 3 input bytes. For example, 5 input
  // bytes give 4*((5+2)/3) = 8.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

} // namespace

std::string addon_action_path(std::string_view addon_id, std::string_view action) {
  std::string path(addons_path);
  path += '/';
  path += addon_id;
  path += '/';
  path += action;
  return path;
}

// For example, user "a" and secret "b" encode the text "a:b". A colon inside the username is not
// escaped.
std::string basic_authorization(std::string_view username, std::string_view secret) {
  std::string pair(username);
  pair += ':';
  pair += secret;
  return "Basic " + base64(pair);
}

std::string bearer_authorization(std::string_view secret) {
  return "Bearer " + std::string(secret);
}

} // namespace palvane::cabinets::core_api
