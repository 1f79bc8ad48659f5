// find_node_checksum: whatever the list and name, an answer is 64 lower-case hexadecimal digits,
// and the list holds it in some case. is_node_version reads the same input without a crash.
#include "coreinstall/node_release_text.h"
#include "fuzz_check.h"

#include <algorithm>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

using palvane::fuzz::check;
namespace coreinstall = palvane::coreinstall;

namespace {

bool is_lower_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::string lower_ascii(std::string text) {
  std::ranges::transform(text, text.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  });
  return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string name = provider.ConsumeRandomLengthString(64);
  const std::string list = provider.ConsumeRemainingBytesAsString();
  (void)coreinstall::is_node_version(name);
  const auto checksum = coreinstall::find_node_checksum(list, name);
  if (!checksum) {
    return 0;
  }
  check(checksum->size() == 64 && std::ranges::all_of(*checksum, is_lower_hex),
        "an answer is 64 lower-case hexadecimal digits", *checksum);
  check(lower_ascii(list).contains(*checksum), "the list holds the answer", list);
  return 0;
}
