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

std::optional<uid_t> peer_uid_in_tcp_table(std::string_view table, const TcpEnd& near,
                                           const TcpEnd& far) {
  const auto rows = rows_of(table);
  const TcpTableRow* peer = nullptr;
  for (const TcpTableRow& row : rows) {
    if (row.local == far && row.remote == near) {
      peer = &row;
      break;
    }
  }
  if (peer == nullptr) {
    return std::nullopt;
  }
  if (peer->inode != 0) {
    return peer->uid;
  }
  // Queued, not accepted: whoever accepts it reads what is sent. The listener on the very
  // address wins over one on every address, as the kernel chooses.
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

std::optional<uid_t> peer_uid_from_tables(const TcpEnd& near, const TcpEnd& far) {
  // The peer of an IPv4 connection is in the IPv4 table, or in the IPv6 one when it listens on
  // both kinds of address.
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    const auto text = read_whole_file(table, kMaxTableBytes);
    if (!text) {
      continue;
    }
    if (const auto uid = peer_uid_in_tcp_table(*text, near, far)) {
      return uid;
    }
  }
  return std::nullopt;
}

PeerOwner classify_peer_owner(std::optional<uid_t> owner, uid_t me) {
  if (!owner) {
    return PeerOwner::unknown;
  }
  if (*owner == me) {
    return PeerOwner::this_user;
  }
  return *owner == 0 ? PeerOwner::superuser : PeerOwner::another_user;
}

} // namespace palvane::platform
