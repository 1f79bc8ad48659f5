#include "platform/linux/tcp_table.h"
#include "platform/whole_file.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace palvane::platform {

namespace {

constexpr unsigned kListening = 0x0A;
// About 150 bytes a socket: room for a few hundred thousand.
constexpr std::size_t kMaxTableBytes = 64 * 1024 * 1024;

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

template <typename Number> std::optional<Number> number(std::string_view text, int base) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// The kernel prints each 32-bit word of the address as the number it holds in memory, so the
// bytes come back by copying that number as it stands on this machine.
std::optional<TcpEnd> end_of(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || (colon != 8 && colon != 32) || text.size() != colon + 5) {
    return std::nullopt;
  }
  TcpEnd end;
  const std::size_t words = colon / 8;
  // IPv4 takes the last word of its IPv6 form, after ::ffff:.
  const std::size_t offset = 16 - 4 * words;
  if (words == 1) {
    end.address[10] = end.address[11] = 0xff;
  }
  for (std::size_t word = 0; word < words; ++word) {
    const auto value = number<std::uint32_t>(text.substr(8 * word, 8), 16);
    if (!value) {
      return std::nullopt;
    }
    std::memcpy(end.address.data() + offset + 4 * word, &*value, 4);
  }
  const auto port = number<std::uint16_t>(text.substr(colon + 1), 16);
  if (!port) {
    return std::nullopt;
  }
  end.port = *port;
  return end;
}

bool is_unspecified(const TcpEnd& end) {
  constexpr std::array<std::uint8_t, 16> any6{};
  constexpr std::array<std::uint8_t, 16> any4{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  return end.address == any6 || end.address == any4;
}

std::vector<TcpTableRow> rows_of(std::string_view table) {
  std::vector<TcpTableRow> rows;
  while (!table.empty()) {
    const std::size_t end = std::min(table.find('\n'), table.size());
    if (auto row = parse_tcp_table_row(table.substr(0, end))) {
      rows.push_back(*row);
    }
    table.remove_prefix(std::min(end + 1, table.size()));
  }
  return rows;
}

// The owner of the listener that takes connections to `far` in: the one on the very address wins
// over one on every address, as the kernel chooses.
std::optional<uid_t> listener_uid(const std::vector<TcpTableRow>& rows, const TcpEnd& far) {
  std::optional<uid_t> any_address;
  for (const TcpTableRow& row : rows) {
    if (row.state != kListening || row.local.port != far.port) {
      continue;
    }
    if (row.local.address == far.address) {
      return row.uid;
    }
    if (is_unspecified(row.local) && !any_address) {
      any_address = row.uid;
    }
  }
  return any_address;
}

} // namespace

std::optional<TcpTableRow> parse_tcp_table_row(std::string_view line) {
  const auto fields = fields_of(line);
  if (fields.size() < 10 || !fields[0].ends_with(':')) {
    return std::nullopt;
  }
  const auto local = end_of(fields[1]);
  const auto remote = end_of(fields[2]);
  const auto state = number<unsigned>(fields[3], 16);
  const auto uid = number<uid_t>(fields[7], 10);
  const auto inode = number<unsigned long>(fields[9], 10);
  if (!local || !remote || !state || !uid || !inode || fields[1].size() != fields[2].size()) {
    return std::nullopt;
  }
  return TcpTableRow{*local, *remote, *state, *uid, *inode};
}

PeerUid peer_uid_in_tcp_table(std::string_view table, const TcpEnd& near, const TcpEnd& far) {
  const auto rows = rows_of(table);
  for (const TcpTableRow& row : rows) {
    if (row.local == far && row.remote == near) {
      // Queued, not accepted: whoever accepts it reads what is sent.
      return {.holder = row.inode != 0 ? std::optional(row.uid) : listener_uid(rows, far),
              .listener = std::nullopt};
    }
  }
  return {.holder = std::nullopt, .listener = listener_uid(rows, far)};
}

PeerUid peer_uid_from_tables(const TcpEnd& near, const TcpEnd& far) {
  // The peer of an IPv4 connection is in the IPv4 table, or in the IPv6 one when it listens on
  // both kinds of address; a socket that holds it counts before a listener in either.
  PeerUid unheld;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    const auto text = read_whole_file(table, kMaxTableBytes);
    if (!text) {
      continue;
    }
    const PeerUid peer = peer_uid_in_tcp_table(*text, near, far);
    if (peer.holder) {
      return peer;
    }
    if (!unheld.listener) {
      unheld = peer;
    }
  }
  return unheld;
}

} // namespace palvane::platform
