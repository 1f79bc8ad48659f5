#pragma once

#include "json/strict_json.h"
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace palvane::shell {

// Reads one argument's JSON value into a T, or says what is wrong with it (without the
// "invalid args …" frame, which the shell adds).
template <typename T>
using ArgReader = std::function<std::expected<T, std::string>(const json::Value&)>;

// One argument a command takes: its key in the call's JSON object and how its value is read.
template <typename T> struct Arg {
  std::string_view key;
  ArgReader<T> read;
  // A missing key is then read as null; otherwise it is refused before the reader runs.
  bool may_be_missing = false;
};

// The readers the shell knows; a subsystem brings its own types' readers to arg::or_null.
namespace arg {

Arg<std::string> text(std::string_view key);
// A string, or null or missing (= none).
Arg<std::optional<std::string>> optional_text(std::string_view key);
Arg<bool> yes_no(std::string_view key);
// An integer from 0 to 255.
Arg<std::uint8_t> unsigned_8(std::string_view key);

// What `read` reads, or null or missing (= none).
template <typename Read> auto or_null(std::string_view key, Read read) {
  using T = typename std::invoke_result_t<Read&, const json::Value&>::value_type;
  ArgReader<std::optional<T>> read_or_null =
      [read = std::move(read)](
          const json::Value& value) -> std::expected<std::optional<T>, std::string> {
    if (value.is_null()) {
      return std::nullopt;
    }
    auto read_value = read(value);
    if (!read_value) {
      return std::unexpected(std::move(read_value.error()));
    }
    return std::optional<T>(std::move(*read_value));
  };
  return Arg<std::optional<T>>{key, std::move(read_or_null), true};
}

} // namespace arg

namespace detail {

// The value under `key` in the call's arguments, a null one when the key is missing and may be,
// or the text for the missing key.
std::expected<const json::Value*, std::string> argument_value(std::string_view command,
                                                              const json::Value& args,
                                                              std::string_view key,
                                                              bool may_be_missing);
std::string invalid_argument(std::string_view command, std::string_view key,
                             std::string_view reason);

} // namespace detail

// Reads one argument of a call's JSON arguments; a problem gives the shell's "invalid args …"
// text.
template <typename T>
std::expected<T, std::string> read_argument(std::string_view command, const json::Value& args,
                                            const Arg<T>& spec) {
  const auto value = detail::argument_value(command, args, spec.key, spec.may_be_missing);
  if (!value) {
    return std::unexpected(value.error());
  }
  auto read = spec.read(**value);
  if (!read) {
    return std::unexpected(detail::invalid_argument(command, spec.key, read.error()));
  }
  return read;
}

// Reads the arguments in the order given and stops at the first one with a problem. Keys no
// argument names are ignored.
template <typename... T>
std::expected<std::tuple<T...>, std::string>
read_arguments(std::string_view command, const json::Value& args, const Arg<T>&... specs) {
  std::tuple<std::optional<T>...> values;
  std::string error;
  const auto read_into = [&](auto& value, const auto& spec) {
    auto read = read_argument(command, args, spec);
    if (!read) {
      error = std::move(read.error());
      return false;
    }
    value = std::move(*read);
    return true;
  };
  const bool all_read =
      std::apply([&](auto&... value) { return (read_into(value, specs) && ...); }, values);
  if (!all_read) {
    return std::unexpected(std::move(error));
  }
  return std::apply([](auto&... value) { return std::tuple<T...>(std::move(*value)...); }, values);
}

} // namespace palvane::shell
