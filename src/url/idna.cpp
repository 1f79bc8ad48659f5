/*
 * Converts a domain to ASCII in one of two ways. Names with only ASCII characters and no "xn--"
 * label are lower-cased in place. Other names go through one shared ICU UTS 46 instance, which is
 * built on first use, and a fixed set of hyphen and length errors is ignored. An empty result
 * counts as failure either way.
 */
#include "url/idna.h"

#include <climits>
#include <memory>
#include <unicode/uidna.h>

namespace palvane::url {
namespace {

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// A UTS 46 instance is immutable and safe to share between threads.
const UIDNA* uts46() {
  // Built once, since static initialisation runs only once even across threads. If opening fails,
  // nullptr is stored and every later ICU call fails.
  static const std::unique_ptr<UIDNA, IdnaCloser> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? idna : nullptr);
  }();
  return instance.get();
}

// Errors that CheckHyphens=false and VerifyDnsLength=false tell us to ignore.
constexpr uint32_t tolerated_errors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

bool starts_with_ace_prefix(std::string_view label) {
  // Matches "xn--" in any letter case.
  return label.size() >= 4 && (label[0] == 'x' || label[0] == 'X') &&
         (label[1] == 'n' || label[1] == 'N') && label[2] == '-' && label[3] == '-';
}

// ASCII input without any "xn--" label only needs lower-casing: every ASCII code
// point is valid or mapped to its lower-case form without STD3 rules.
bool is_plain_ascii(std::string_view domain) {
  std::size_t start = 0;
  // The condition start <= size also checks the empty label after a trailing dot. start then
  // passes size and the loop ends. Example: "a.xn--b" checks "a", then "xn--b".
  while (start <= domain.size()) {
    const std::size_t dot = domain.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? domain.size() : dot;
    if (starts_with_ace_prefix(domain.substr(start, end - start))) {
      return false;
    }
    start = end + 1;
  }
  for (char c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return false;
    }
  }
  return true;
}

std::optional<std::string> icu_to_ascii(std::string_view domain) {
  const UIDNA* idna = uts46();
  // The bound keeps both input and buffer sizes, at most 2n+16, within int32_t.
  if (idna == nullptr || domain.size() > static_cast<std::size_t>(INT32_MAX / 4)) {
    return std::nullopt;
  }
  // The first guess is two bytes per input byte plus 16.
  std::string out(domain.size() * 2 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      // ICU reports the length it needs, so the second attempt has an exact buffer.
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    // Errors outside the tolerated set reject the name.
    if (U_FAILURE(status) || (info.errors & ~tolerated_errors) != 0) {
      return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  // Reached only when both attempts overflowed.
  return std::nullopt;
}

} // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  std::optional<std::string> result;
  if (is_plain_ascii(domain)) {
    result.emplace(domain);
    for (char& c : *result) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
  } else {
    result = icu_to_ascii(domain);
  }
  // Example: "" takes the plain path, stays empty and is refused here.
  if (result && result->empty()) {
    return std::nullopt;
  }
  return result;
}

} // namespace palvane::url
