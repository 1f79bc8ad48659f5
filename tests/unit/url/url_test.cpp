// The accessors of Url beyond what the web's URL object shows, and input that is not
// well-formed text.
#include "text/utf8.h"
#include "url/percent_encode.h"
#include "url/url.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace palvane::url {
namespace {

using std::nullopt;
using std::optional;
using std::string;

struct PartsCase {
  string input;
  optional<string> host;
  optional<std::uint16_t> port;
  optional<string> query;
  optional<string> fragment;
};

// Names each parameter in gtest's output by the input dumped as a JSON string with ensure_ascii
// on, so any non-ASCII byte shows as an escape.
void PrintTo(const PartsCase& c, std::ostream* out) {
  *out << nlohmann::json(c.input).dump(-1, ' ', true);
}

class UrlParts : public ::testing::TestWithParam<PartsCase> {};

// Parsing must succeed, and then all four optional accessors must match exactly. This means an
// expected nullopt fails against an actual "", and the reverse.
TEST_P(UrlParts, AbsentAndEmptyAreToldApart) {
  const auto& c = GetParam();
  const auto url = Url::parse(c.input);
  ASSERT_TRUE(url.has_value()) << c.input;
  EXPECT_EQ(url->host(), c.host);
  EXPECT_EQ(url->port(), c.port);
  EXPECT_EQ(url->query(), c.query);
  EXPECT_EQ(url->fragment(), c.fragment);
}

INSTANTIATE_TEST_SUITE_P(Inputs, UrlParts,
                         ::testing::Values(PartsCase{"http://h/", "h", nullopt, nullopt, nullopt},
                                           PartsCase{"http://h/?", "h", nullopt, "", nullopt},
                                           PartsCase{"http://h/#", "h", nullopt, nullopt, ""},
                                           PartsCase{"http://h/?#", "h", nullopt, "", ""},
                                           PartsCase{"http://h:80/?a#b", "h", nullopt, "a", "b"},
                                           PartsCase{"http://h:0/", "h", 0, nullopt, nullopt},
                                           PartsCase{"https://h:80/", "h", 80, nullopt, nullopt},
                                           PartsCase{"ws://h:65535", "h", 65535, nullopt, nullopt},
                                           PartsCase{"file:///x", "", nullopt, nullopt, nullopt},
                                           PartsCase{"file://localhost/x", "", nullopt, nullopt,
                                                     nullopt},
                                           PartsCase{"sc://", "", nullopt, nullopt, nullopt},
                                           PartsCase{"sc:/x", nullopt, nullopt, nullopt, nullopt},
                                           PartsCase{"sc:x?#", nullopt, nullopt, "", ""},
                                           PartsCase{"sc://h:21", "h", 21, nullopt, nullopt}));

// href keeps the userinfo and the fragment. href_without_fragment cuts only "#c". host_with_port
// keeps ":81", and protocol is the scheme with its colon added.
TEST(Url, SerialisesWithAndWithoutFragment) {
  const auto url = Url::parse("http://u:p@h:81/a?b#c");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->href(), "http://u:p@h:81/a?b#c");
  EXPECT_EQ(url->href_without_fragment(), "http://u:p@h:81/a?b");
  EXPECT_EQ(url->host_with_port(), "h:81");
  EXPECT_EQ(url->scheme(), "http");
  EXPECT_EQ(url->protocol(), "http:");
}

TEST(Url, TellsSpecialAndOpaque) {
  for (const char* input : {"http://h", "https://h", "ws://h", "wss://h", "ftp://h", "file:///"}) {
    const auto url = Url::parse(input);
    ASSERT_TRUE(url.has_value()) << input;
    EXPECT_TRUE(url->is_special()) << input;
    EXPECT_FALSE(url->has_opaque_path()) << input;
  }
  const auto mail = Url::parse("mailto:a@b");
  ASSERT_TRUE(mail.has_value());
  EXPECT_FALSE(mail->is_special());
  EXPECT_TRUE(mail->has_opaque_path());
  const auto sc = Url::parse("sc://h/p");
  ASSERT_TRUE(sc.has_value());
  EXPECT_FALSE(sc->is_special());
  EXPECT_FALSE(sc->has_opaque_path());
}

// An href of nullopt means the parse must fail.
struct BytesCase {
  string input;
  optional<string> href;
};

// Only ASCII in test names: the inputs hold ill-formed bytes on purpose.
void PrintTo(const BytesCase& c, std::ostream* out) {
  *out << nlohmann::json(text::lossy_utf8(c.input)).dump(-1, ' ', true);
}

class IllFormedInput : public ::testing::TestWithParam<BytesCase> {};

// The test expects each ill-formed byte run to become U+FFFD, written as %EF%BF%BD in the href. It
// expects one replacement for the lone byte and for the two-byte input, and three for the
// three-byte input. Such a byte in an sc host is encoded too, but in an http host the parse fails.
// The parse also fails on %FF in an http host and on a byte before the scheme.
TEST_P(IllFormedInput, ReadsInvalidUtf8AsReplacementCharacters) {
  const auto url = Url::parse(GetParam().input);
  EXPECT_EQ(url ? optional<string>(url->href()) : nullopt, GetParam().href);
}

// The last input is built with an explicit length of 11 so that its NUL stays in the string. The
// test expects that NUL as %00.
INSTANTIATE_TEST_SUITE_P(
    Bytes, IllFormedInput,
    ::testing::Values(BytesCase{"http://h/\xFF", "http://h/%EF%BF%BD"},
                      BytesCase{"http://h/\xE2\x82", "http://h/%EF%BF%BD"},
                      BytesCase{"http://h/\xED\xA0\x80", "http://h/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
                      BytesCase{"http://h/?\xC0\xAF#\x80",
                                "http://h/?%EF%BF%BD%EF%BF%BD#%EF%BF%BD"},
                      BytesCase{"sc://\xFE/", "sc://%EF%BF%BD/"},
                      BytesCase{"http://\xFE/", nullopt}, BytesCase{"http://%FF/", nullopt},
                      BytesCase{"\xFFhttp://h/", nullopt},
                      BytesCase{string("http://h/\0x", 11), "http://h/%00x"}));

// Runs 200000 random inputs of 0 to 9 pieces, each against one of seven bases, counting the empty
// base. Every input that parses must give an href that parses again, with no base, to the same
// href. The fixed seed makes each run repeat the same inputs.
TEST(Url, ReparsingTheSerialisationGivesItBack) {
  // Pieces that steer the parser into its corners, glued at random (fixed seed).
  const string pieces[] = {
      "http:", "file:", "sc:", "/",        "\\",   "//",   ".",         "..",   "%2e", "?",  "#",
      "@",     ":",     "[",   "]",        "::1",  "a",    "B",         "1",    "0x",  " ",  "\t",
      "%",     "C:",    "C|",  "\xC3\xA9", "\xFF", "xn--", "localhost", "\x01", "|",   "%41"};
  // The nullopt entry makes some inputs parse with no base. Each of the six base texts must parse
  // by itself.
  std::vector<optional<Url>> bases = {nullopt};
  for (const char* base : {"http://h/a/b?q#f", "file:///C:/x/y", "file://host/x", "sc://h/p/q",
                           "sc:/p", "mailto:x?y"}) {
    bases.push_back(Url::parse(base));
    ASSERT_TRUE(bases.back().has_value()) << base;
  }
  std::mt19937 random(20240601);
  int parsed = 0;
  for (int n = 0; n < 200000; ++n) {
    string input;
    const auto length = random() % 10;
    for (unsigned i = 0; i < length; ++i) {
      input += pieces[random() % std::size(pieces)];
    }
    const auto& base = bases[random() % bases.size()];
    const auto url = Url::parse(input, base ? &*base : nullptr);
    if (!url) {
      continue;
    }
    ++parsed;
    // The reparse uses no base, so the test requires every serialised href to be absolute.
    const auto again = Url::parse(url->href());
    ASSERT_TRUE(again.has_value()) << "input " << input << " gave " << url->href();
    ASSERT_EQ(again->href(), url->href()) << "input " << input;
  }
  // This guard requires more than 10000 of the 200000 inputs to parse. Without it, a generator
  // that mostly fails would pass the round trip while proving little.
  EXPECT_GT(parsed, 10000);
}

// An encode set paired with its expected encoding of all printable ASCII, 0x20 through 0x7E.
struct EncodeCase {
  EncodeSet set;
  string encoded;
};

void PrintTo(const EncodeCase& c, std::ostream* out) {
  *out << static_cast<int>(c.set);
}

class PercentEncodeSets : public ::testing::TestWithParam<EncodeCase> {};

// The second check requires every set to encode 0x1F, 0x7F and each byte of a non-ASCII sequence
// as its own uppercase %XX.
TEST_P(PercentEncodeSets, EncodeExactlyTheirCodePoints) {
  string printable;
  for (char c = 0x20; c < 0x7F; ++c) {
    printable += c;
  }
  EXPECT_EQ(percent_encode(printable, GetParam().set), GetParam().encoded);
  EXPECT_EQ(percent_encode("\x1F\x7F\xC3\xA9", GetParam().set), "%1F%7F%C3%A9");
}

INSTANTIATE_TEST_SUITE_P(
    Sets, PercentEncodeSets,
    ::testing::Values(
        EncodeCase{EncodeSet::c0_control, " !\"#$%&'()*+,-./"
                                          "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                          "abcdefghijklmnopqrstuvwxyz{|}~"},
        EncodeCase{EncodeSet::fragment, "%20!%22#$%&'()*+,-./"
                                        "0123456789:;%3C=%3E?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_%60"
                                        "abcdefghijklmnopqrstuvwxyz{|}~"},
        EncodeCase{EncodeSet::query, "%20!%22%23$%&'()*+,-./"
                                     "0123456789:;%3C=%3E?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                     "abcdefghijklmnopqrstuvwxyz{|}~"},
        EncodeCase{EncodeSet::special_query,
                   "%20!%22%23$%&%27()*+,-./"
                   "0123456789:;%3C=%3E?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                   "abcdefghijklmnopqrstuvwxyz{|}~"},
        EncodeCase{EncodeSet::path, "%20!%22%23$%&'()*+,-./"
                                    "0123456789:;%3C=%3E%3F@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_%60"
                                    "abcdefghijklmnopqrstuvwxyz%7B|%7D~"},
        EncodeCase{EncodeSet::userinfo, "%20!%22%23$%&'()*+,-.%2F"
                                        "0123456789%3A%3B%3C%3D%3E%3F%40ABCDEFGHIJKLMNOPQRSTUVWXYZ%"
                                        "5B%5C%5D%5E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D~"},
        EncodeCase{EncodeSet::component,
                   "%20!%22%23%24%25%26'()*%2B%2C-.%2F"
                   "0123456789%3A%3B%3C%3D%3E%3F%40ABCDEFGHIJKLMNOPQRSTUVWXYZ%"
                   "5B%5C%5D%5E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D~"}));

// Only a % followed by two hex digits of either case decodes. "%" and "%4" stay literal. In
// "%zz%%41", the first two % stay literal and "%41" becomes "A". %00 yields a real NUL, so the
// expected value is built with length 3.
TEST(PercentDecode, DecodesOnlyCompleteEscapes) {
  EXPECT_EQ(percent_decode("%41%4a%4B"), "AJK");
  EXPECT_EQ(percent_decode("%"), "%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  EXPECT_EQ(percent_decode("%zz%%41"), "%zz%A");
  EXPECT_EQ(percent_decode("a%00b"), string("a\0b", 3));
}

} // namespace
} // namespace palvane::url
