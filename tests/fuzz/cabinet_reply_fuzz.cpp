// The cabinet requests' reading of a reply: only a 2xx reply with a complete body of strict JSON
// succeeds, with that value, and every failure is one of the fixed sentences, so nothing from
// the reply reaches the user.
#include "cabinets/cabinet_reply.h"
#include "fuzz_check.h"
#include "reply_input.h"

#include <set>
#include <string>

using palvane::fuzz::check;
namespace cabinets = palvane::cabinets;
namespace json = palvane::json;
namespace net = palvane::net;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const net::Outcome outcome = palvane::fuzz::outcome_from(provider);
  static const auto cabinet = cabinets::ApiAddress::parse("http://127.0.0.1:7437").value();
  const auto judged = cabinets::judge_cabinet_reply(outcome, cabinet);

  // expected is set only for a 2xx reply with a complete body that parses as strict JSON. Unlike
  // the add-on reader, a 2xx with an unreadable body must therefore fail.
  std::optional<json::Value> expected;
  if (outcome && outcome->status >= 200 && outcome->status <= 299 &&
      outcome->body.state == net::BodyState::complete) {
    if (auto value = json::parse_strict(outcome->body.bytes)) {
      expected = std::move(*value);
    }
  }
  // The body is passed along to the check, or "" when there was no response.
  check(judged.has_value() == expected.has_value(),
        "only a 2xx reply with a complete strict JSON body succeeds",
        outcome ? outcome->body.bytes : "");
  if (judged) {
    check(*judged == *expected, "a success is the body's value", outcome->body.bytes);
    return 0;
  }
  // Only the sentences that name the cabinet use its fixed address, so no text from the reply can
  // appear in them.
  static const std::set<std::string> sentences = {
      "Connection timed out.",
      "Could not reach this cabinet. Check its address and network connection.",
      "The address did not return a Palvane JSON response.",
      "Authentication required or credentials rejected.",
      "This credential does not permit the requested action.",
      "This service does not expose this feature at the supplied API address.",
      "This address redirects. Enter the final cabinet API address.",
      "Another user's program is listening at http://127.0.0.1:7437. Nothing was sent to it.",
      "Could not tell whose program is listening at http://127.0.0.1:7437. Nothing was sent to it.",
  };
  // The one failure text that varies carries only the status number, e.g. "The cabinet returned
  // HTTP 502.", and never the body.
  const bool by_status = outcome && judged.error() == "The cabinet returned HTTP " +
                                                          std::to_string(outcome->status) + ".";
  check(sentences.contains(judged.error()) || by_status, "a failure is a fixed sentence",
        judged.error());
  return 0;
}
