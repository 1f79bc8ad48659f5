// The URL parser: a URL it accepts serialises to text that parses to the same serialisation, a
// special URL other than file has a host, and an appended path segment stays one segment.
#include "fuzz_check.h"
#include "url/url.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>

using palvane::fuzz::check;
using palvane::url::Url;

namespace {

void check_round_trip(const Url& url) {
  const std::string href = url.href();
  const auto again = Url::parse(href);
  check(again.has_value(), "a serialised URL parses", href);
  check(again->href() == href, "a serialised URL parses to the same serialisation", href);
  check(url.href_without_fragment() == again->href_without_fragment(),
        "the serialisation without fragment survives a round trip", href);
  if (url.is_special() && url.scheme() != "file") {
    check(url.host().has_value() && !url.host()->empty(), "a special URL has a host", href);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const bool relative = provider.ConsumeBool();
  const std::string base_text = relative ? provider.ConsumeRandomLengthString() : std::string();
  const std::string segment = provider.ConsumeRandomLengthString(64);
  const std::string input = provider.ConsumeRemainingBytesAsString();

  std::optional<Url> base;
  if (relative) {
    base = Url::parse(base_text);
    if (base) {
      check_round_trip(*base);
    }
  }
  auto url = Url::parse(input, base ? &*base : nullptr);
  if (!url) {
    return 0;
  }
  check_round_trip(*url);
  // Every accessor the program uses, for the sanitizers.
  (void)url->origin();
  (void)url->host_with_port();
  (void)url->search();
  (void)url->hash();

  // Segments are pushed as the program does: after dropping an empty last segment.
  if (!url->has_opaque_path()) {
    url->pop_if_empty();
    const std::string before = url->pathname();
    url->push_path_segment(segment);
    const std::string after = url->pathname();
    check(after.starts_with(before), "appending a segment keeps the path before it", after);
    const std::string added = after.substr(before.size());
    check(added.empty() ||
              (added.front() == '/' && added.find_first_of("/\\?#", 1) == std::string::npos),
          "an appended segment is one segment", added);
    if (url->is_special() && after.empty()) {
      // Popping the one empty segment of "/" leaves no path, which reads back as "/".
      const auto again = Url::parse(url->href());
      check(again && again->pathname() == "/", "an emptied special path reads back as /",
            url->href());
    } else {
      check_round_trip(*url);
    }
  }
  return 0;
}
