#include "platform/linux/descriptor.h"
#include "platform/linux/sock_diag.h"
#include "platform/linux/socket_address.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace palvane::platform {

namespace {

// TCP_LISTEN, as socket diagnostics report a listener.
constexpr std::uint8_t kListening = 10;

// One socket as the kernel described it.
struct Described {
  std::uint8_t state = 0;
  uid_t uid = 0;
  std::uint32_t inode = 0;
  std::uint32_t interface = 0;
  TcpEnd local;
  TcpEnd remote;
};

struct Query {
  nlmsghdr header;
  inet_diag_req_v2 request;
};

// Room for one socket's reply with its attributes.
struct alignas(nlmsghdr) Buffer : std::array<char, 8192> {};

// An address of the request or reply in its IPv6 form.
TcpEnd end_from(std::uint8_t family, const __be32 (&address)[4], __be16 port) {
  TcpEnd end;
  end.port = ntohs(port);
  if (family == AF_INET) {
    end.address[10] = end.address[11] = 0xff;
    std::memcpy(end.address.data() + 12, address, 4);
  } else {
    std::memcpy(end.address.data(), address, 16);
  }
  return end;
}

void put(__be32 (&into)[4], const TcpEnd& end, bool ipv4) {
  if (ipv4) {
    std::memcpy(into, end.address.data() + 12, 4);
  } else {
    std::memcpy(into, end.address.data(), 16);
  }
}

// The query with its fields for the socket whose own end is `local` and whose peer is `remote`.
Query query_for(const TcpEnd& local, const TcpEnd& remote, std::uint32_t interface,
                std::uint32_t sequence) {
  const bool ipv4 = is_mapped_ipv4(local) && is_mapped_ipv4(remote);
  Query query{};
  query.header.nlmsg_len = sizeof query;
  query.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  query.header.nlmsg_flags = NLM_F_REQUEST;
  query.header.nlmsg_seq = sequence;
  query.request.sdiag_family = ipv4 ? AF_INET : AF_INET6;
  query.request.sdiag_protocol = IPPROTO_TCP;
  query.request.idiag_states = ~0u;
  query.request.id.idiag_sport = htons(local.port);
  query.request.id.idiag_dport = htons(remote.port);
  put(query.request.id.idiag_src, local, ipv4);
  put(query.request.id.idiag_dst, remote, ipv4);
  query.request.id.idiag_if = interface;
  query.request.id.idiag_cookie[0] = query.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  return query;
}

// The kernel's reply to the query, in `buffer`; nothing when none came from the kernel.
const nlmsghdr* exchange(const Descriptor& socket, const Query& query, Buffer& buffer) {
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(socket.get(), &query, sizeof query, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) != static_cast<ssize_t>(sizeof query)) {
    return nullptr;
  }
  // The kernel answers within the send, so the reply already waits; nothing here may block.
  sockaddr_nl sender{};
  socklen_t sender_size = sizeof sender;
  const ssize_t got = ::recvfrom(socket.get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&sender), &sender_size);
  if (got <= 0 || sender.nl_pid != 0) {
    return nullptr;
  }
  auto length = static_cast<std::uint32_t>(got);
  for (auto* header = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(header, length);
       header = NLMSG_NEXT(header, length)) {
    if (header->nlmsg_seq == query.header.nlmsg_seq) {
      return header;
    }
  }
  return nullptr;
}

bool is_error(const nlmsghdr& reply, int code) {
  return reply.nlmsg_type == NLMSG_ERROR && reply.nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)) &&
         static_cast<const nlmsgerr*>(NLMSG_DATA(&reply))->error == -code;
}

enum class Asked { described, none, unsettled };

// The kernel looks a connection up first and, finding none, the listener it would hand one to;
// it answers ENOENT when neither is there, and also when it has no diagnostics for TCP.
Asked ask(const Descriptor& socket, const Query& query, Described& described) {
  Buffer buffer;
  const nlmsghdr* reply = exchange(socket, query, buffer);
  if (reply == nullptr) {
    return Asked::unsettled;
  }
  if (is_error(*reply, ENOENT)) {
    return Asked::none;
  }
  if (reply->nlmsg_type != SOCK_DIAG_BY_FAMILY ||
      reply->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
    return Asked::unsettled;
  }
  const auto* message = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
  if (message->idiag_family != AF_INET && message->idiag_family != AF_INET6) {
    return Asked::unsettled;
  }
  described.state = message->idiag_state;
  described.uid = message->idiag_uid;
  described.inode = message->idiag_inode;
  described.interface = message->id.idiag_if;
  described.local = end_from(message->idiag_family, message->id.idiag_src, message->id.idiag_sport);
  described.remote =
      end_from(message->idiag_family, message->id.idiag_dst, message->id.idiag_dport);
  return Asked::described;
}

// Whether this kernel answers for TCP sockets at all: a listing of no states walks nothing and
// ends at once where it does.
bool answers_for_tcp(const Descriptor& socket, Query query) {
  query.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  query.request.idiag_states = 0;
  Buffer buffer;
  const nlmsghdr* reply = exchange(socket, query, buffer);
  return reply != nullptr && reply->nlmsg_type == NLMSG_DONE;
}

} // namespace

std::optional<PeerUid> ask_kernel_for_peer(const TcpEnd& near, const TcpEnd& far) {
  const Descriptor socket(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!socket.open()) {
    return std::nullopt;
  }
  Described peer;
  switch (ask(socket, query_for(far, near, 0, 1), peer)) {
  case Asked::described:
    break;
  case Asked::none:
    if (answers_for_tcp(socket, query_for(far, near, 0, 2))) {
      return PeerUid{};
    }
    return std::nullopt;
  case Asked::unsettled:
    return std::nullopt;
  }
  if (peer.state == kListening) {
    // No such connection: the kernel fell back on the listener that its next segment would meet.
    if (peer.inode == 0 || peer.local.port != far.port) {
      return PeerUid{};
    }
    return PeerUid{.holder = std::nullopt, .listener = peer.uid};
  }
  if (peer.local != far || peer.remote != near) {
    return std::nullopt;
  }
  if (peer.inode != 0) {
    return PeerUid{.holder = peer.uid, .listener = std::nullopt};
  }
  // No program holds the socket yet. A connection waiting to be accepted, or one still a request
  // (a listener that defers accepting until data comes), reports owner 0, the superuser's:
  // whoever accepts it reads what is sent. Port 0 on our side matches no connection, so the
  // kernel answers with the listener it would hand this one to, on the interface it came in by.
  TcpEnd unconnected = near;
  unconnected.port = 0;
  Described listener;
  switch (ask(socket, query_for(far, unconnected, peer.interface, 3), listener)) {
  case Asked::described:
    break;
  case Asked::none:
    return PeerUid{};
  case Asked::unsettled:
    return std::nullopt;
  }
  if (listener.state != kListening || listener.inode == 0 || listener.local.port != far.port) {
    return PeerUid{};
  }
  return PeerUid{.holder = listener.uid, .listener = std::nullopt};
}

} // namespace palvane::platform
