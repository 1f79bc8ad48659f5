#pragma once

// Calling the cabinet commands through palvane-invoke, the real dispatcher in a child process
// that uses the private keyring of the test process.
#include "support/invoke.h"
#include "support/keyring_session.h"

#include "json/strict_json.h"
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace palvane::cabinets::calls {

using json::Value;

struct Call {
  std::string command;
  Value args;
};

// Runs the calls at once; gives each answer ({"ok":…,"value":…} or {"ok":false,"error":…}) in
// the order of the calls.
inline std::vector<Value> invoke_all(const std::vector<Call>& calls) {
  Value list = Value::array();
  for (const Call& call : calls) {
    list.push_back(Value::array({call.command, call.args}));
  }
  const auto run = palvane::testing::run_invoke({"--parallel", json::to_compact_text(list)});
  std::vector<Value> answers(calls.size());
  for (const Value& line : run.lines) {
    if (line.contains("index")) {
      answers.at(line["index"].get<std::size_t>()) = line;
    }
  }
  for (const Value& answer : answers) {
    EXPECT_FALSE(answer.is_null()) << "a call got no answer: " << run.errors;
  }
  return answers;
}

// The answer is the value, or, when `sentence` is not empty, the rejection with that sentence.
inline void expect_answer(const Value& answer, const Value& value, const std::string& sentence) {
  if (sentence.empty()) {
    ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
    EXPECT_EQ(answer["value"], value);
  } else {
    EXPECT_EQ(answer.value("error", ""), sentence);
  }
}

inline Value invoke_one(const std::string& command, const Value& args) {
  return invoke_all({{command, args}}).front();
}

inline Value snapshot_args(const std::string& id, const std::string& endpoint) {
  return Value{{"id", id}, {"endpoint", endpoint}};
}

inline Value connect_args(const std::string& id, const std::string& endpoint, const Value& auth,
                          bool keep_credentials) {
  return Value{
      {"id", id}, {"endpoint", endpoint}, {"auth", auth}, {"keepCredentials", keep_credentials}};
}

inline Value credential(const std::string& mode, const Value& username, const std::string& secret) {
  return Value{{"mode", mode}, {"username", username}, {"secret", secret}};
}

// The sentence of a rejected call, or of a failed snapshot; empty for a success.
inline std::string failure_of(const Value& answer) {
  if (!answer.value("ok", false)) {
    return answer.value("error", std::string("(no error text)"));
  }
  const Value& value = answer["value"];
  if (value.is_object() && value.contains("error") && value["error"].is_string()) {
    return value["error"].get<std::string>();
  }
  return "";
}

// The user text of a connection's store entry.
inline std::string entry_user(const std::string& id, const std::string& normal_address) {
  return id + "|" + normal_address;
}

// Every test here needs the private keyring.
class CabinetCommands : public ::testing::Test {
protected:
  static void SetUpTestSuite() { palvane::testing::use_private_keyring(); }
};

} // namespace palvane::cabinets::calls
