/*
 * Tests the Credential reader and writer: read_credential_text takes JSON text and read_credential
 * an already parsed value. Both accept an object with mode, an optional username and a secret, or
 * a three-element array in that order. to_compact_text writes a Credential back, and error texts
 * describe the fault without quoting any value.
 */
#include "cabinets/credential.h"

#include <gtest/gtest.h>

namespace palvane::cabinets {
namespace {

TEST(Credential, ReadsBothFormsAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    std::optional<Credential> expected; // none: invalid
  };
  const Credential basic{"basic", "ann", "pw"};
  const Credential bearer{"bearer", std::nullopt, "tok"};
  // Member order and extra members do not matter, and mode is not limited to known names ("Other"
  // is accepted). Duplicate members, wrong types, wrong array lengths, non-objects, empty text and
  // trailing text are all refused.
  const std::vector<Case> cases = {
      {R"({"mode":"basic","username":"ann","secret":"pw"})", basic},
      {R"({"secret":"pw","username":"ann","mode":"basic"})", basic},
      {R"({"mode":"bearer","secret":"tok"})", bearer},
      {R"({"mode":"bearer","username":null,"secret":"tok"})", bearer},
      {R"({"mode":"basic","username":"ann","secret":"pw","note":{"any":[1,2]}})", basic},
      {R"(["basic","ann","pw"])", basic},
      {R"(["bearer",null,"tok"])", bearer},
      {R"({"mode":"Other","secret":""})", Credential{"Other", std::nullopt, ""}},
      // A member given twice, even with the same value.
      {R"({"mode":"basic","mode":"basic","username":"ann","secret":"pw"})", std::nullopt},
      {R"({"mode":"basic","username":"ann","secret":"pw","secret":"pw"})", std::nullopt},
      {R"({"username":"ann","secret":"pw"})", std::nullopt},
      {R"({"mode":"basic","username":"ann"})", std::nullopt},
      {R"({"mode":1,"secret":"pw"})", std::nullopt},
      {R"({"mode":"basic","secret":null})", std::nullopt},
      {R"({"mode":"basic","username":7,"secret":"pw"})", std::nullopt},
      {R"(["basic","ann"])", std::nullopt},
      {R"(["basic","ann","pw","extra"])", std::nullopt},
      {R"(["basic",1,"pw"])", std::nullopt},
      {R"("basic")", std::nullopt},
      {R"(42)", std::nullopt},
      {R"(true)", std::nullopt},
      {R"(null)", std::nullopt},
      {R"()", std::nullopt},
      {R"({"mode":"basic","secret":"pw"} x)", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = read_credential_text(c.text);
    if (c.expected) {
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_EQ(*read, *c.expected);
    } else {
      EXPECT_FALSE(read.has_value());
    }
  }
}

TEST(Credential, DescribesTheFaultWithoutQuotingAnyValue) {
  struct Case {
    const char* text;
    const char* description;
  };
  const std::vector<Case> cases = {
      {R"({"mode":"basic"})", "missing field `secret`"},
      {R"({"secret":"hunter2"})", "missing field `mode`"},
      {R"({"mode":"basic","secret":123456})",
       "invalid type: integer, expected a string for `secret`"},
      {R"({"mode":"basic","username":["hunter2"],"secret":"x"})",
       "invalid type: sequence, expected a string or null for `username`"},
      {R"(["basic","hunter2"])", "invalid length 2, expected an array of 3 elements (mode, "
                                 "username, secret)"},
      {R"("hunter2")", "invalid type: string, expected a Credential object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every text here is valid JSON, so parse_strict succeeds, and only read_credential's own
    // checks produce the error.
    const auto read = read_credential(*json::parse_strict(c.text));
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), c.description);
  }
  // The text reader's own errors quote nothing of the text either.
  const auto broken = read_credential_text(R"({"mode":"basic","secret":"hunter2)");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().find("hunter2"), std::string::npos);
}

TEST(Credential, WritesCompactJsonInMemberOrder) {
  EXPECT_EQ(to_compact_text(Credential{"basic", "ann", "p\"w"}),
            R"({"mode":"basic","username":"ann","secret":"p\"w"})");
  EXPECT_EQ(to_compact_text(Credential{"share", std::nullopt, "t\xC3\xA9"}),
            "{\"mode\":\"share\",\"username\":null,\"secret\":\"t\xC3\xA9\"}");
  // A secret containing a NUL byte survives writing and reading back, and the result compares
  // equal to the original.
  const Credential round{"bearer", "x", std::string("a\0b", 3)};
  EXPECT_EQ(read_credential_text(to_compact_text(round)), round);
}

} // namespace
} // namespace palvane::cabinets
