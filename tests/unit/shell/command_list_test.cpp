#include "shell/command_table.h"
#include "support/invoke.h"

#include <gtest/gtest.h>

namespace palvane::shell {
namespace {

using palvane::testing::run_invoke;

TEST(CommandList, PrintsEveryCommandOfTheTableWithItsArgumentKeysInOneLine) {
  json::Value expected = json::Value::array();
  for (const Command& command : command_table()) {
    json::Value keys = json::Value::array();
    for (const std::string_view key : command.argument_keys) {
      keys.push_back(std::string(key));
    }
    expected.push_back({{"name", std::string(command.name)}, {"args", keys}});
  }
  const auto run = run_invoke({"--list"});
  EXPECT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.lines.size(), 1U);
  EXPECT_EQ(run.lines[0], expected);
}

} // namespace
} // namespace palvane::shell
