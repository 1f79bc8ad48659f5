/*
 * Parses the text inside an IPv6 host's brackets into eight 16-bit pieces and prints them back in
 * canonical form. parse_ipv6 walks the text with a position and an at() reader that yields -1 past
 * the end. It fills pieces left to right, remembers where "::" appeared, and can read a dotted
 * IPv4 tail into two pieces. After the loop, the pieces written after the "::" are moved to the
 * end of the array. serialize_ipv6 picks the zero run to compress and writes every other piece as
 * lower-case hex.
 */
#include "url/ipv6.h"

#include <utility>

namespace palvane::url {
namespace {

int hex_digit(int c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

} // namespace

std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  constexpr int eof = -1;
  // Bytes are read as unsigned, so high bytes never collide with eof.
  const auto at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : eof;
  };

  // A single leading ':' fails; a leading "::" sets the compression point before any piece is
  // read.
  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') {
      return std::nullopt;
    }
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (at(pointer) != eof) {
    if (piece_index == 8) {
      return std::nullopt;
    }
    // Reaching a ':' here means the separator after the previous piece was already consumed, so
    // this is a "::". A second "::" fails.
    if (at(pointer) == ':') {
      if (compress) {
        return std::nullopt;
      }
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // Reads at most four hex digits per piece. A fifth digit is left for the checks below, where
    // it fails as an unexpected character.
    while (length < 4 && hex_digit(at(pointer)) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit(at(pointer)));
      ++pointer;
      ++length;
    }
    // On a '.', the hex digits just read are read again as the first decimal number of an IPv4
    // tail. The tail must start at piece 6 or earlier so that its two pieces fit.
    if (at(pointer) == '.') {
      if (length == 0) {
        return std::nullopt;
      }
      pointer -= length;
      if (piece_index > 6) {
        return std::nullopt;
      }
      int numbers_seen = 0;
      while (at(pointer) != eof) {
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (!is_digit(at(pointer))) {
          return std::nullopt;
        }
        std::optional<unsigned> ipv4_piece;
        while (is_digit(at(pointer))) {
          const auto number = static_cast<unsigned>(at(pointer) - '0');
          // A number with a leading zero, such as "01", fails; a lone "0" is accepted.
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) {
            return std::nullopt;
          }
          ++pointer;
        }
        // Each pair of numbers fills one piece, so "192.168" gives 0xC0A8.
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) {
          ++piece_index;
        }
      }
      if (numbers_seen != 4) {
        return std::nullopt;
      }
      break;
    }
    // A single ':' after a piece must be followed by more text, so "1:" fails.
    if (at(pointer) == ':') {
      ++pointer;
      if (at(pointer) == eof) {
        return std::nullopt;
      }
    } else if (at(pointer) != eof) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // Moves the pieces written after the compression point to the end, working back to front. For
  // "1::2", compress is 1 and piece_index is 2, so there is one swap, of address[7] with
  // address[1], giving 1,0,0,0,0,0,0,2. Without "::", exactly eight pieces are required.
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // Find the first longest run of at least two zero pieces.
  std::size_t best_start = 8;
  // best_length starts at 1 so that only runs of two or more zero pieces can win. The strict
  // comparison keeps the first of several equally long runs.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < 8 && address[end] == 0) {
      ++end;
    }
    if (end - i > best_length) {
      best_start = i;
      best_length = end - i;
    }
    i = end;
  }

  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) {
      continue;
    }
    ignore0 = false;
    if (i == best_start) {
      // The run is written as "::" at the start, or as ":" after the colon the previous piece
      // already wrote. ignore0 then skips the rest of the run.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned nibble = (piece >> shift) & 0xF;
      // Leading zero nibbles are dropped, but the last nibble is always written, so a zero piece
      // prints as "0".
      if (nibble != 0 || started || shift == 0) {
        out += digits[nibble];
        started = true;
      }
    }
    if (i != 7) {
      out += ':';
    }
  }
  return out;
}

} // namespace palvane::url
