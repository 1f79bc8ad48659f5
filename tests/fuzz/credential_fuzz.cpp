// Credentials from text: an accepted one written out reads back the same, the object and the
// three-element array forms read alike, and no error quotes anything from the input.
#include "cabinets/credential.h"
#include "fuzz_check.h"

#include <set>
#include <string>

using palvane::fuzz::check;
namespace cabinets = palvane::cabinets;
namespace json = palvane::json;

namespace {

// Every error read_credential can give, but for the length of a wrong array.
std::set<std::string> fixed_errors() {
  // Seven type names crossed with four expectations, plus these three, make 31 fixed texts.
  std::set<std::string> errors{"not a strict JSON text", "missing field `mode`",
                               "missing field `secret`"};
  for (const char* type :
       {"null", "boolean", "integer", "floating point", "string", "sequence", "map"}) {
    const std::string invalid = std::string("invalid type: ") + type + ", expected ";
    errors.insert(invalid + "a Credential object");
    errors.insert(invalid + "a string for `mode`");
    errors.insert(invalid + "a string for `secret`");
    errors.insert(invalid + "a string or null for `username`");
  }
  return errors;
}

bool is_known_error(const std::string& error) {
  // The set is built once, on the first call, and shared by every run after that.
  static const std::set<std::string> errors = fixed_errors();
  if (errors.contains(error)) {
    return true;
  }
  constexpr std::string_view length = "invalid length ";
  constexpr std::string_view expected =
      ", expected an array of 3 elements (mode, username, secret)";
  // A length error is known only as prefix, count, suffix, e.g. "invalid length 2, expected an
  // array of 3 elements (mode, username, secret)".
  if (!error.starts_with(length) || !error.ends_with(expected)) {
    return false;
  }
  // The prefix ends in "h " and the suffix starts with ", ", so the two cannot overlap once both
  // match, and this subtraction cannot underflow.
  const std::string_view count =
      std::string_view(error).substr(length.size(), error.size() - length.size() - expected.size());
  // The count must be a non-empty run of digits, so no other input text can pass as the count.
  return !count.empty() && count.find_first_not_of("0123456789") == std::string_view::npos;
}

void check_same_reading(const std::expected<cabinets::Credential, std::string>& a,
                        const std::expected<cabinets::Credential, std::string>& b,
                        std::string_view input) {
  // The two readings must agree on accepting; after that, either the credentials or the error
  // texts must be equal.
  check(a.has_value() == b.has_value(), "both forms accept or refuse alike", input);
  if (a) {
    check(*a == *b, "both forms read the same credential", input);
  } else {
    check(a.error() == b.error(), "both forms give the same error", input);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  const std::string_view input = palvane::fuzz::as_text(data, size);
  const auto credential = cabinets::read_credential_text(input);
  if (!credential) {
    check(is_known_error(credential.error()), "the error is one of the fixed texts",
          credential.error());
  } else {
    // Round trip: the compact text of an accepted credential must read back as an equal
    // credential.
    const std::string text = cabinets::to_compact_text(*credential);
    const auto again = cabinets::read_credential_text(text);
    check(again.has_value() && *again == *credential, "a written credential reads back", text);
  }

  // The cross-form checks below need the input to be strict JSON, so anything else stops after the
  // text checks.
  const auto value = json::parse_strict(input);
  if (!value) {
    return 0;
  }
  // A three-element array is rebuilt as an object in the order mode, username, secret, e.g. ["m",
  // null, "s"] becomes {"mode":"m","username":null,"secret":"s"}, and both must read alike.
  if (value->is_array() && value->size() == 3) {
    json::Value object = json::Value::object();
    object["mode"] = value->at(0);
    object["username"] = value->at(1);
    object["secret"] = value->at(2);
    check_same_reading(credential, cabinets::read_credential(object), input);
  }
  // Only the three named members go into the array, so an object with extra members must read the
  // same as the array built without them.
  if (value->is_object() && value->contains("mode") && value->contains("username") &&
      value->contains("secret")) {
    const json::Value array =
        json::Value::array({value->at("mode"), value->at("username"), value->at("secret")});
    check_same_reading(credential, cabinets::read_credential(array), input);
  }
  return 0;
}
