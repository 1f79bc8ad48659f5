#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace palvane::fuzz {

// A broken property is a finding: say which, show the text involved and abort, so that
// libFuzzer keeps the input.
inline void check(bool holds, std::string_view property, std::string_view text = {}) {
  if (holds) {
    return;
  }
  std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(property.size()),
               property.data());
  if (!text.empty()) {
    std::fprintf(stderr, "text: ");
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
        std::fputc(byte, stderr);
      } else {
        std::fprintf(stderr, "\\x%02x", byte);
      }
    }
    std::fputc('\n', stderr);
  }
  std::abort();
}

inline std::string_view as_text(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

} // namespace palvane::fuzz
