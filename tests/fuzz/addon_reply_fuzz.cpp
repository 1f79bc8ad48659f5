// The add-on routes' reading of a reply: a 2xx or 409 succeeds with the body's strict JSON value
// or null, and a failure is the fixed sentence for 401, 403 and a listing's 404, else the body's
// string "error", else the status sentence.
#include "cabinets/addon_reply.h"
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
  // The first byte decides whether the reply answers a listing, which matters only for the 404
  // case below.
  const bool listing = provider.ConsumeBool();
  const net::Outcome outcome = palvane::fuzz::outcome_from(provider);
  static const auto cabinet = cabinets::ApiAddress::parse("http://127.0.0.1:7437").value();
  const auto judged = cabinets::judge_addon_reply(outcome, listing, cabinet);
  // With no response at all, the reply must fail with one of the connection sentences, and those
  // sentences name only the fixed cabinet address.
  if (!outcome) {
    static const std::set<std::string> sentences = {
        "Connection timed out.",
        "Could not reach this cabinet.",
        "Another user's program is listening at http://127.0.0.1:7437. Nothing was sent to it.",
        "Could not tell whose program is listening at http://127.0.0.1:7437. Nothing was sent to "
        "it.",
    };
    check(!judged.has_value() && sentences.contains(judged.error()), "no response is a failure");
    return 0;
  }
  const std::string& body = outcome->body.bytes;
  // value stays null when the body is incomplete or is not strict JSON, so a 2xx with an
  // unreadable body still succeeds, with null.
  json::Value value = nullptr;
  if (outcome->body.state == net::BodyState::complete) {
    if (auto parsed = json::parse_strict(body)) {
      value = std::move(*parsed);
    }
  }
  const int status = outcome->status;
  // 409 is counted as a success along with every 2xx status.
  const bool succeeds = (status >= 200 && status <= 299) || status == 409;
  check(judged.has_value() == succeeds, "2xx and 409 succeed, nothing else does", body);
  if (judged) {
    check(*judged == value, "a success is the body's value or null", body);
    return 0;
  }
  // The body's "error" is used only when the body parsed to an object whose "error" member is a
  // string.
  const bool explained = value.is_object() && value.contains("error") && value["error"].is_string();
  std::string expected;
  // The status sentences come before the body's text: a 404 for a listing gives the fixed sentence
  // even when the body is {"error":"x"}, while the same 404 for a non-listing reply gives "x".
  if (status == 401) {
    expected = "Authentication required or credentials rejected.";
  } else if (status == 403) {
    expected = "Add-ons are managed on the computer that hosts this cabinet.";
  } else if (status == 404 && listing) {
    expected = "This Core does not manage add-ons yet. Update Palvane Core on that computer.";
  } else if (explained) {
    expected = value["error"].get<std::string>();
  } else {
    // e.g. a 500 whose body is not an object with a string "error" expects "The cabinet returned
    // HTTP 500.".
    expected = "The cabinet returned HTTP " + std::to_string(status) + ".";
  }
  check(judged.error() == expected, "a failure is the sentence the rule picks", body);
  return 0;
}
