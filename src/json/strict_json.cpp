/*
 * Parses JSON text through nlohmann's SAX interface into an ordered value, with a builder that
 * enforces unique member names and a depth limit. parse_with first screens the raw text for a
 * leading byte-order mark and for NUL bytes, then runs sax_parse in strict mode with comments
 * refused, feeding a StrictBuilder. The builder keeps a stack of pointers to the open containers
 * and one set of seen names per open object, and the first reason it records becomes one escaped
 * line of error text. The three public entry points differ only in the name list they pass: none
 * (every name checked), a given list, or an empty list (no name checked, so the last value wins).
 * to_compact_text writes a value back out.
 */
#include "json/strict_json.h"

#include "text/utf8_decoder.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <unordered_set>
#include <vector>

namespace palvane::json {
namespace {

void append_code_escape(std::string& out, unsigned code_point) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", code_point);
  out += escape;
}

// Each byte of an undecodable sequence gets its own escape, e.g. byte 0xFF becomes "\xff".
void append_byte_escapes(std::string& out, std::string_view bytes) {
  for (const char byte : bytes) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(byte));
    out += escape;
  }
}

// Control characters (C0, DEL and C1) as JSON escapes and bytes that are not UTF-8 as "\xff",
// so that an error stays one line of UTF-8 text whatever the input held. `quote_marks` escapes
// '"' and '\\' too.
std::string escape_for_error(std::string_view input, bool quote_marks) {
  std::string out;
  out.reserve(input.size());
  // Each step decodes one sequence at i, then copies or escapes exactly the bytes that sequence
  // covered.
  for (std::size_t i = 0; i < input.size();) {
    const text::DecodedCodePoint step = text::decode_utf8_at(input, i);
    const std::string_view bytes = input.substr(i, step.length);
    i += step.length;
    const char32_t code = step.code_point;
    if (!step.valid) {
      append_byte_escapes(out, bytes);
    } else if (code == '\n') {
      out += "\\n";
    } else if (code == '\r') {
      out += "\\r";
    } else if (code == '\t') {
      out += "\\t";
    } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      append_code_escape(out, static_cast<unsigned>(code));
    } else if (quote_marks && (code == '"' || code == '\\')) {
      out += '\\';
      out += bytes;
    } else {
      out += bytes;
    }
  }
  return out;
}

// Builds the value like nlohmann's own DOM builder, refusing duplicate names and deep nesting.
class StrictBuilder {
public:
  // Without `unique_names` every name must be unique in its object; with them, only those names
  // and only in the outermost object.
  StrictBuilder(Value& root, std::optional<std::span<const std::string_view>> unique_names)
      : root_(root), unique_names_(unique_names) {}

  // Every scalar goes through place, which sets the root, appends to the open array, or stores
  // under the pending key; returning true lets the parse continue.
  bool null() { return place(Value(nullptr)); }
  bool boolean(bool value) { return place(Value(value)); }
  bool number_integer(Value::number_integer_t value) { return place(Value(value)); }
  bool number_unsigned(Value::number_unsigned_t value) { return place(Value(value)); }
  // The number's source text is ignored; only the parsed value is stored.
  bool number_float(Value::number_float_t value, const std::string&) { return place(Value(value)); }
  bool string(std::string& value) { return place(Value(std::move(value))); }
  // Returning false ends the parse, with this as the reported reason.
  bool binary(Value::binary_t&) { return fail("binary values are not JSON"); }

  // The depth check in open runs before a name set is pushed, so a refused object leaves
  // open_names_ untouched; arrays push no set, so open_names_ holds one set per open object only.
  bool start_object(std::size_t) {
    if (!open(Value::object())) {
      return false;
    }
    open_names_.emplace_back();
    return true;
  }
  // A repeat shows up as insert's second being false, e.g. {"a":1,"a":2} fails at the second "a".
  // A name not checked is stored without record, and place later overwrites the earlier member.
  bool key(std::string& name) {
    // open_names_.back() belongs to the innermost open object, which is the object this key is in.
    if (must_be_unique(name) && !open_names_.back().insert(name).second) {
      return fail("duplicate member \"" + escape_for_error(name, true) + "\"");
    }
    pending_key_ = std::move(name);
    return true;
  }
  // The parser pairs each end with an accepted start, so both vectors are non-empty here.
  bool end_object() {
    open_names_.pop_back();
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return open(Value::array()); }
  bool end_array() {
    stack_.pop_back();
    return true;
  }

  // A reason already set by fail (duplicate or depth) is kept rather than replaced.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    if (!error_) {
      error_ = describe(e.what());
    }
    return false;
  }

  const std::optional<std::string>& error() const { return error_; }

private:
  static std::string describe(std::string_view what) {
    // nlohmann prefixes its messages with "[json.exception.parse_error.101] "; keep the rest.
    if (auto end = what.find("] "); what.starts_with("[json.exception") && end != what.npos) {
      what.remove_prefix(end + 2);
    }
    return std::string(what);
  }

  // With a list, stack_ has exactly one entry only while the outermost object is the innermost
  // open container. E.g. with "id" listed, {"id":1,"id":2} fails but {"x":{"id":1,"id":2}} passes.
  bool must_be_unique(const std::string& name) const {
    if (!unique_names_) {
      return true;
    }
    return stack_.size() == 1 &&
           std::find(unique_names_->begin(), unique_names_->end(), name) != unique_names_->end();
  }

  bool fail(std::string reason) {
    error_ = std::move(reason);
    return false;
  }

  // Returns where the value now lives, so open can stack it. Stacked pointers stay valid because a
  // container only grows while it is the innermost open one, after its stacked children have
  // closed.
  Value* place(Value&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Value& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // operator[] finds an existing member of that name and the assignment replaces its value in
    // its first place; otherwise it appends a new member.
    Value& member = parent[std::move(pending_key_)];
    member = std::move(value);
    return &member;
  }

  // Opening is refused when 128 containers are already open: 128 levels pass, the 129th fails.
  bool open(Value&& container) {
    if (stack_.size() >= max_depth) {
      return fail("nesting deeper than " + std::to_string(max_depth) + " levels");
    }
    stack_.push_back(place(std::move(container)));
    return true;
  }

  Value& root_;
  const std::optional<std::span<const std::string_view>> unique_names_;
  std::vector<Value*> stack_;
  std::vector<std::unordered_set<std::string>> open_names_;
  std::string pending_key_;
  std::optional<std::string> error_;
};

std::expected<Value, std::string>
parse_with(std::string_view text, std::optional<std::span<const std::string_view>> unique_names) {
  // Checked on the raw bytes before parsing, so such a text is refused before any value is built.
  if (text.starts_with("\xEF\xBB\xBF")) {
    return std::unexpected("a byte-order mark is not allowed before JSON");
  }
  // nlohmann's reader takes a NUL byte for the end of the input and would ignore what follows.
  if (const auto nul = text.find('\0'); nul != text.npos) {
    // The reported position counts from 1, e.g. a NUL at index 0 gives "byte 1".
    return std::unexpected("syntax error at byte " + std::to_string(nul + 1) +
                           ": a NUL byte is not JSON");
  }
  Value root;
  StrictBuilder builder(root, unique_names);
  // strict = true: only white space may follow the value. Comments are never accepted.
  const bool complete = Value::sax_parse(text.begin(), text.end(), &builder,
                                         Value::input_format_t::json, /*strict=*/true,
                                         /*ignore_comments=*/false);
  // Falls back to "invalid JSON" when no reason was recorded. The whole message is escaped, so any
  // input bytes quoted in it stay one line of UTF-8.
  if (!complete) {
    return std::unexpected(escape_for_error(builder.error().value_or("invalid JSON"), false));
  }
  return root;
}

} // namespace

// No list at all: every member name must be unique in its own object, at every depth.
std::expected<Value, std::string> parse_strict(std::string_view text) {
  return parse_with(text, std::nullopt);
}

std::expected<Value, std::string> parse_strict(std::string_view text,
                                               std::span<const std::string_view> unique_names) {
  return parse_with(text, unique_names);
}

// An empty list makes must_be_unique false for every name, so repeats are accepted and the last
// value stays in the first member's place.
std::expected<Value, std::string> parse_last_member_wins(std::string_view text) {
  return parse_with(text, std::span<const std::string_view>());
}

std::string to_compact_text(const Value& value) {
  return value.dump(-1, ' ', false, Value::error_handler_t::replace);
}

} // namespace palvane::json
