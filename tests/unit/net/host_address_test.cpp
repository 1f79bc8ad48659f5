#include "net/host_address.h"

#include <gtest/gtest.h>
#include <vector>

namespace net = palvane::net;

TEST(HostAddress, ReadsIpv4AsInetPtonDoes) {
  EXPECT_EQ(net::parse_ipv4("192.168.0.255"), (net::Ipv4{192, 168, 0, 255}));
  EXPECT_EQ(net::parse_ipv4("0.0.0.0"), (net::Ipv4{0, 0, 0, 0}));
  for (const char* text : {"256.0.0.1", "1.2.3", "1.2.3.4.5", "01.2.3.4", "1..3.4", "1.2.3.4.",
                           "a.b.c.d", "", " 1.2.3.4", "1.2.3.-4"}) {
    EXPECT_FALSE(net::parse_ipv4(text)) << text;
  }
}

TEST(HostAddress, ReadsIpv6) {
  using A = net::Ipv6;
  const std::vector<std::pair<std::string, A>> valid{
      {"::", A{}},
      {"::1", A{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"1::", A{0, 1}},
      {"2001:db8::8:800:200c:417a",
       A{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 8, 8, 0, 0x20, 0x0c, 0x41, 0x7a}},
      {"1:2:3:4:5:6:7:8", A{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8}},
      {"1:2:3:4:5:6:7::", A{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 0}},
      {"::ffff:127.0.0.1", A{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1}},
      {"FE80::ABCD", A{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xab, 0xcd}},
  };
  for (const auto& [text, address] : valid) {
    EXPECT_EQ(net::parse_ipv6(text), address) << text;
  }
  for (const char* text : {"", ":", ":::", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7", "1::2::3",
                           "1:", ":1", "12345::", "::g", "fe80::1%eth0", "::1.2.3",
                           "1.2.3.4::", "1:2:3:4:5:6:7:1.2.3.4", "[::1]"}) {
    EXPECT_FALSE(net::parse_ipv6(text)) << text;
  }
}
