// The update feed reader and its rules: any input is read or refused without a crash, an accepted
// feed written back in either form reads back to the same record, and a feed that passes the
// rules holds what they promise.
#include "fuzz_check.h"
#include "selfupdate/feed.h"
#include "selfupdate/feed_rules.h"
#include "updates/checksum_text.h"
#include "updates/version.h"

#include "json/strict_json.h"

using palvane::fuzz::as_text;
using palvane::fuzz::check;
using palvane::json::Value;
namespace selfupdate = palvane::selfupdate;

namespace {

Value as_object(const selfupdate::Feed& feed) {
  return {{"version", feed.version},
          {"notes", feed.notes},
          {"url", feed.url},
          {"sha256", feed.sha256},
          {"size", feed.size}};
}

Value as_array(const selfupdate::Feed& feed) {
  return Value::array({feed.version, feed.notes, feed.url, feed.sha256, feed.size});
}

void check_rules(const selfupdate::Feed& feed, std::string_view address, std::string_view text) {
  if (!selfupdate::validate_feed(feed, address)) {
    return;
  }
  check(palvane::updates::parse_version(feed.version).has_value(),
        "a feed that passes has a version that parses", text);
  check(feed.size >= 1 && feed.size <= selfupdate::max_download_size,
        "a feed that passes has a size within the cap", text);
  check(feed.sha256.size() == 64 && palvane::updates::is_hex_text(feed.sha256),
        "a feed that passes has a checksum of 64 digits", text);
  const auto origin = selfupdate::origin_of(feed.url);
  check(origin && origin == selfupdate::origin_of(address),
        "a feed that passes has its download beside it", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view text = as_text(data, size);
  const auto feed = selfupdate::read_feed(text);
  if (!feed) {
    return 0;
  }
  for (const Value& form : {as_object(*feed), as_array(*feed)}) {
    const std::string written = palvane::json::to_compact_text(form);
    check(selfupdate::read_feed(written) == feed, "an accepted feed reads back the same", written);
  }
  check_rules(*feed, "https://palvane.example/companion/latest.json", text);
  check_rules(*feed, "http://127.0.0.1:8080/latest.json", text);
  return 0;
}
