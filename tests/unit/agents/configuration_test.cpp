/*
 * Table-driven tests of how agent_status_report classifies one agent's configuration file. They
 * cover which server entries count, strict JSON parsing with repeated members resolved last-wins,
 * TOML line numbers in error notes, and where nesting limits fall. Each case writes a single file
 * into a fresh AgentTree, reads the whole report, and checks status, entry count and note for that
 * agent; every other agent must read Not found. The configured, not_configured and check helpers
 * fix status, count and note together, so a case gives only its input and, where needed, the
 * expected note.
 */
#include "agent_tree.h"
#include "agents/agent_status_report.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace palvane::agents::testing {
namespace {

// One expected outcome: the report position to check, the text written at that agent's
// configuration path, and the status, entry count and note the report must show for it.
struct ConfigCase {
  std::string_view description;
  std::size_t agent;
  std::string content;
  std::string status;
  std::uint64_t entries;
  std::string note;
};

// Entries defaults to 1 because most configured cases hold a single matching server; the count
// rule case passes 3.
ConfigCase configured(std::string_view description, std::size_t agent, std::string content,
                      std::uint64_t entries = 1) {
  return {description, agent, std::move(content), "Configured", entries, configured_note};
}

ConfigCase not_configured(std::string_view description, std::size_t agent, std::string content) {
  return {description, agent, std::move(content), "Not configured", 0, not_configured_note};
}

// For files that fail to read as configuration: entries is always 0, and the note is "Invalid
// JSON", a toml_line text or "Invalid configuration".
ConfigCase check(std::string_view description, std::size_t agent, std::string content,
                 std::string note) {
  return {description, agent, std::move(content), "Check configuration", 0, std::move(note)};
}

// Builds the exact note expected for a TOML parse error, so a case only needs to give the line
// number.
std::string toml_line(std::size_t line) {
  return fmt::format("Invalid TOML near line {}. Check the file in your editor.", line);
}

// Concatenates piece times times; zero times gives an empty string.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

// A key of `parts` parts: k.k.k…
std::string dotted_key(std::size_t parts) {
  // One "k" followed by parts - 1 copies of ".k", so dotted_key(3) is k.k.k and dotted_key(33) has
  // 33 parts and 32 dots; callers pass at least 1.
  return "k" + repeated(".k", parts - 1);
}

// A fresh AgentTree per case keeps one case's file from leaking into the next. Because only this
// case's file exists, the other three agents have nothing at their paths and must read Not found.
// ASSERT_EQ on the size leaves run_cases at once, skipping the remaining cases, rather than index
// a short report.
void run_cases(const std::vector<ConfigCase>& cases) {
  for (const ConfigCase& c : cases) {
    SCOPED_TRACE(c.description);
    AgentTree tree;
    write_file(tree.config_file(c.agent), c.content);
    const auto report = agent_status_report();
    ASSERT_EQ(report.size(), 4u);
    EXPECT_EQ(report[c.agent].status, c.status);
    EXPECT_EQ(report[c.agent].entries, c.entries);
    EXPECT_EQ(report[c.agent].note, c.note);
    for (std::size_t other = 0; other < report.size(); ++other) {
      if (other != c.agent) {
        EXPECT_EQ(report[other].status, "Not found") << report[other].name;
      }
    }
  }
}

// Each agent is matched once by a server name in a different letter case, and once with no
// matching entry; an empty server object reads as Not configured, not as invalid.
TEST(AgentConfiguration, EachAgentConfiguredAndNotConfigured) {
  run_cases({
      configured("Claude Code by name", claude_code,
                 R"({"mcpServers":{"palvane":{"command":"npx","args":["palvane"]}}})"),
      not_configured("Claude Code with another server", claude_code,
                     R"({"mcpServers":{"files":{"command":"npx"}},"projects":{}})"),
      configured("Claude Desktop by name", claude_desktop,
                 R"({"mcpServers":{"Palvane Memory":{"command":"node"}}})"),
      not_configured("Claude Desktop without servers", claude_desktop, R"({"theme":"dark"})"),
      configured("Codex by name", codex,
                 "model = \"o3\"\n[mcp_servers.palvane]\ncommand = \"npx\"\nargs = [\"-y\"]\n"),
      not_configured("Codex with another server", codex,
                     "[mcp_servers.github]\ncommand = \"gh-mcp\"\n"),
      configured("Cursor by name", cursor, R"({"mcpServers":{"PALVANE":{"url":"http://x"}}})"),
      not_configured("Cursor with an empty list", cursor, R"({"mcpServers":{}})"),
  });
}

// An entry counts when it is not switched off and either its name contains the product word in any
// case, or its command is text containing the executable name case-sensitively. Only a boolean
// "disabled": true or "enabled": false switches an entry off; text values do not. In the count
// case, palvane and palvane-2 match by name and x matches by command, giving 3. The first case
// gives 1, because the disabled entry drops out and only the command match stays. Codex reads only
// the mcp_servers table, and TOML dates, times and floats must convert without error.
TEST(AgentConfiguration, EntryRules) {
  run_cases({
      configured(
          "a disabled product entry beside an enabled command match", claude_code,
          R"({"mcpServers":{"Palvane":{"enabled":false},"other":{"command":"palvane-mcp"}}})"),
      configured("\"disabled\" as text switches nothing off", claude_code,
                 R"({"mcpServers":{"PALVANE":{"disabled":"true"}}})"),
      configured("\"enabled\" as text switches nothing off", claude_code,
                 R"({"mcpServers":{"palvane":{"enabled":"false"}}})"),
      configured("\"disabled\": false keeps an entry", claude_code,
                 R"({"mcpServers":{"palvane":{"disabled":false,"enabled":true}}})"),
      not_configured("\"disabled\": true", claude_code,
                     R"({"mcpServers":{"palvane":{"disabled":true}}})"),
      not_configured("\"enabled\": false", cursor,
                     R"({"mcpServers":{"palvane":{"enabled":false,"command":"palvane-mcp"}}})"),
      configured("the command holds the executable's name", claude_desktop,
                 R"({"mcpServers":{"memory":{"command":"C:\\tools\\palvane-mcp.cmd"}}})"),
      not_configured("the command test is case-sensitive", claude_code,
                     R"({"mcpServers":{"memory":{"command":"PALVANE-MCP"}}})"),
      not_configured("the product word alone in a command is no match", claude_code,
                     R"({"mcpServers":{"memory":{"command":"palvane"}}})"),
      not_configured("a command that is no text", claude_code,
                     R"({"mcpServers":{"memory":{"command":["palvane-mcp"]}}})"),
      not_configured("an argument is not the command", claude_code,
                     R"({"mcpServers":{"memory":{"command":"npx","args":["palvane-mcp"]}}})"),
      configured("every enabled entry counts", claude_code,
                 R"({"mcpServers":{"palvane":{},"palvane-2":{},"x":{"command":"palvane-mcp"}}})",
                 3),
      configured("an entry that is no object counts by its name", claude_code,
                 R"({"mcpServers":{"palvane":"on"}})"),
      not_configured("servers that are no object", claude_code, R"({"mcpServers":["palvane"]})"),
      not_configured("a document that is no object", claude_code, R"(["palvane"])"),
      not_configured("the member of another agent", claude_code,
                     R"({"mcp_servers":{"palvane":{}}})"),
      configured("Codex entry by command", codex,
                 "[mcp_servers.memory]\ncommand = \"/usr/local/bin/palvane-mcp\"\n"),
      not_configured("Codex entry switched off", codex,
                     "[mcp_servers.PALVANE]\ncommand = \"npx\"\nenabled = false\n"),
      configured("Codex entry with text for enabled", codex,
                 "[mcp_servers.palvane]\nenabled = \"false\"\n"),
      configured("TOML dates and times convert", codex,
                 "updated = 1979-05-27T07:32:00Z\nday = 1979-05-27\nat = 07:32:00\n"
                 "[mcp_servers.palvane]\ncommand = \"npx\"\ntimeout = 1.5\n"),
      not_configured("Codex uses mcp_servers only", codex,
                     "[mcpServers.palvane]\ncommand = \"x\"\n"),
  });
}

// Anything beyond one plain JSON value is rejected: a leading byte-order mark, comments, trailing
// commas, an empty file or a second value. Depth is capped at 128, so 128 nested arrays parse and,
// being no object, read as Not configured, while 129 fail. A million unclosed brackets must also
// come back as Invalid JSON, so the limit has to stop reading before the stack runs out.
TEST(AgentConfiguration, JsonIsReadStrictly) {
  const std::string bom = "\xEF\xBB\xBF";
  run_cases({
      check("a byte-order mark", claude_code, bom + R"({"mcpServers":{"palvane":{}}})",
            "Invalid JSON"),
      check("a byte-order mark in Claude Desktop", claude_desktop, bom + "{}", "Invalid JSON"),
      check("a byte-order mark in Cursor", cursor, bom + "{}", "Invalid JSON"),
      check("a comment", cursor, "// servers\n{\"mcpServers\":{\"palvane\":{}}}", "Invalid JSON"),
      check("a trailing comma", claude_code, R"({"mcpServers":{"palvane":{}},})", "Invalid JSON"),
      check("an empty file", claude_desktop, "", "Invalid JSON"),
      check("text after the value", claude_code, "{} {}", "Invalid JSON"),
      check("nesting deeper than 128", claude_code, repeated("[", 129) + repeated("]", 129),
            "Invalid JSON"),
      check("nesting that would overflow a recursive reader", cursor, repeated("[", 1000000),
            "Invalid JSON"),
      not_configured("nesting of 128 is fine", claude_code,
                     repeated("[", 128) + repeated("]", 128)),
  });
}

// The agents read their JSON files with the last of a repeated member winning.
TEST(AgentConfiguration, JsonRepeatedMembersAsTheAgentsReadThem) {
  const std::string bom = "\xEF\xBB\xBF";
  // Last-wins holds at every level: the server list, a server entry and a single switch inside it.
  // The later value's type decides, so an array followed by an object still yields servers.
  // Strictness is checked first, so a repeated member does not rescue a file with a byte-order
  // mark or a trailing comma.
  run_cases({
      configured("the later server list holds the product", claude_code,
                 R"({"mcpServers":{"files":{}},"mcpServers":{"palvane":{}}})"),
      not_configured("the earlier server list holds the product", claude_code,
                     R"({"mcpServers":{"palvane":{}},"mcpServers":{"files":{}}})"),
      not_configured("an empty list twice", claude_code, R"({"mcpServers":{},"mcpServers":{}})"),
      configured("in Claude Desktop", claude_desktop,
                 R"({"mcpServers":{},"theme":"dark","mcpServers":{"Palvane":{"command":"node"}}})"),
      configured("in Cursor", cursor, R"({"mcpServers":[],"mcpServers":{"palvane":{}}})"),
      configured("a server entry named twice counts once, as its last value", claude_code,
                 R"({"mcpServers":{"palvane":{"enabled":false},"palvane":{"command":"npx"}}})"),
      not_configured("a server entry switched off in its last value", claude_code,
                     R"({"mcpServers":{"palvane":{"command":"npx"},"palvane":{"disabled":true}}})"),
      not_configured("a switch given twice", cursor,
                     R"({"mcpServers":{"palvane":{"enabled":true,"enabled":false}}})"),
      configured("a repeated member elsewhere in the file", claude_code,
                 R"({"projects":{"a":{}},"projects":{},"mcpServers":{"palvane":{}}})"),
      check("a repeated member after a byte-order mark", claude_code,
            bom + R"({"mcpServers":{},"mcpServers":{"palvane":{}}})", "Invalid JSON"),
      check("a repeated member in a file that is no JSON", cursor,
            R"({"mcpServers":{},"mcpServers":{"palvane":{}},})", "Invalid JSON"),
  });
}

TEST(AgentConfiguration, TomlByteOrderMarksAndLineNumbers) {
  const std::string bom = "\xEF\xBB\xBF";
  run_cases({
      configured("two byte-order marks", codex, bom + bom + "[mcp_servers.palvane]\n"),
      check("an error in the middle of line 3", codex, "a = 1\nb = 2\nc = = 3\n", toml_line(3)),
      check("an error at the first character of line 3", codex, "a = 1\nb = 2\n= 3\n",
            toml_line(2)),
      check("an error at the very start", codex, "= 3\n", toml_line(0)),
      check("lines are counted after the byte-order marks", codex, bom + bom + "= 3\n",
            toml_line(0)),
      check("a table defined twice is reported at its header", codex, "[a]\nb = 1\n[a]\n",
            toml_line(2)),
      check("a value missing at the end of line 2", codex, "a = 1\nb =\nc = 2\n", toml_line(2)),
      check("CRLF line ends", codex, "a = 1\r\nb = = 2\r\n", toml_line(2)),
      check("the end of a file without a final line end", codex, "a = 1\nb", toml_line(2)),
      check("a byte-order mark after the start is no white space", codex, "a = 1\n" + bom,
            toml_line(1)),
  });
}

TEST(AgentConfiguration, TomlNestingNeverCrashes) {
  run_cases({
      not_configured("a key of 32 parts", codex, dotted_key(32) + " = 1\n"),
      check("a key of 33 parts", codex, "a = 1\n\n" + dotted_key(33) + " = 1\n", toml_line(3)),
      check("a table header of 33 parts", codex, "[" + dotted_key(33) + "]\n", toml_line(1)),
      check("a key of 400000 parts", codex, dotted_key(400000) + " = 1\n", toml_line(1)),
      not_configured("dots inside strings and comments are no key parts", codex,
                     "\"" + repeated("a.", 100) + "\" = '" + repeated(".", 100) + "'\n" +
                         "x = \"\"\"\n" + repeated(".", 100) + "\n\"\"\"\n" + "y = '''" +
                         repeated("..", 50) + "'''\n" + "# " + repeated(".", 100) + "\n"),
      not_configured("many floats on one line", codex,
                     "x = [" + repeated("1.5, ", 100) + "2.5]\n" + "t = [" +
                         repeated("07:32:00.5, ", 100) + "07:32:00.5]\n"),
      not_configured("127 nested arrays fit the JSON value type", codex,
                     "x = " + repeated("[", 127) + repeated("]", 127) + "\n"),
      check("128 nested arrays do not", codex, "x = " + repeated("[", 128) + repeated("]", 128),
            "Invalid configuration"),
      check("nested inline tables beyond the JSON depth", codex,
            "x = " + repeated("{a = ", 150) + "1" + repeated("}", 150) + "\n",
            "Invalid configuration"),
      check("nesting beyond the reader's own limit", codex, "x = " + repeated("[", 100000),
            toml_line(1)),
  });
}

} // namespace
} // namespace palvane::agents::testing
