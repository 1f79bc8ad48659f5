/*
 * Downloads a Core release asset and checks copies of it on disk. download_core_release streams
 * the body through two callbacks. The head callback rejects a bad status or a mismatched
 * Content-Length before opening a StagedFile. The chunk callback counts, hashes and writes each
 * piece. Only after the send are completeness, exact size and SHA-256 checked, and only then is
 * the file committed; an early return drops the StagedFile, which removes it. verify_staged_file
 * checks an existing file against the same size and checksum.
 */
#include "coreinstall/release_download.h"

#include "config/identity.h"
#include "coreinstall/asset_check.h"
#include "coreinstall/staged_file.h"
#include "net/client.h"
#include "updates/sha256.h"
#include "url/url.h"

#include <charconv>
#include <chrono>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace palvane::coreinstall {

namespace {

const std::string wrong_size = "The Core download has the wrong size.";

// A missing header, or one with no leading digits, or one too large for 64 bits gives no length.
std::optional<std::uint64_t> declared_length(const net::Headers& headers) {
  const auto value = headers.find("Content-Length");
  std::uint64_t length = 0;
  if (!value ||
      std::from_chars(value->data(), value->data() + value->size(), length).ec != std::errc{}) {
    return std::nullopt;
  }
  return length;
}

// Why a response head rules the body out, checked before anything is made on disk.
std::optional<std::string> refuse_head(int status, const net::Headers& headers,
                                       std::uint64_t size) {
  if (status < 200 || status > 299) {
    return "The Core download returned HTTP " + std::to_string(status) + ".";
  }
  // A declared length that differs, say 1000 against an asset size of 1024, fails before any file
  // exists. With no length header, the size is judged only from the bytes received.
  if (auto length = declared_length(headers); length && *length != size) {
    return wrong_size;
  }
  return std::nullopt;
}

} // namespace

std::expected<void, std::string> download_core_release(const std::filesystem::path& destination,
                                                       const Asset& asset) {
  if (auto valid = validate_core_asset(asset); !valid) {
    return valid;
  }
  const auto client = net::Client::create();
  if (!client) {
    return std::unexpected(client.error());
  }

  std::optional<std::string> refused; // by the head check or the sink, with the reason
  // Only the head callback sets this, so the chunk callback relies on the head arriving before any
  // chunk.
  std::unique_ptr<StagedFile> staged;
  updates::Sha256 hash;
  std::uint64_t received = 0;
  // validate_core_asset judged this same parse of the address.
  net::Request request("GET", url::Url::parse(asset.url).value(), std::chrono::seconds(600));
  request.user_agent = std::string(config::user_agent);
  request.hop_rule = refuse_asset_redirect;
  request.body_mode = net::StreamBody{[&](std::string_view chunk) {
                                        // asset.size - received cannot go below zero, because
                                        // received only grows by chunks that fit. For example,
                                        // with size 100 and 90 received, a 16-byte chunk exceeds
                                        // the 10 left and is refused.
                                        if (chunk.size() > asset.size - received) {
                                          refused =
                                              wrong_size; // no need to read what can only fail
                                          return false;
                                        }
                                        received += chunk.size();
                                        hash.update(chunk);
                                        if (auto written = staged->write(chunk); !written) {
                                          refused = written.error();
                                          return false;
                                        }
                                        return true;
                                      },
                                      [&](int status, const net::Headers& headers) {
                                        refused = refuse_head(status, headers, asset.size);
                                        if (refused) {
                                          return false;
                                        }
                                        auto file = StagedFile::open(destination);
                                        if (!file) {
                                          refused = file.error();
                                          return false;
                                        }
                                        staged = std::move(*file);
                                        return true;
                                      }};

  const net::Outcome outcome = client->send(request);
  if (!outcome) {
    // Only a refused request passes its own description on; every other lost response gets one
    // general sentence.
    if (outcome.error().reason == net::NoResponse::Reason::refused) {
      return std::unexpected(outcome.error().description);
    }
    return std::unexpected("Could not download the Core release.");
  }
  // A callback that stopped the transfer leaves its reason here, and that reason is shown before
  // the body state is looked at.
  if (refused) {
    return std::unexpected(*refused);
  }
  if (outcome->body.state != net::BodyState::complete) {
    return std::unexpected("The Core download was interrupted.");
  }
  // The chunk callback stops only a body that grows too long; a complete body that is too short is
  // caught here.
  if (received != asset.size) {
    return std::unexpected(wrong_size);
  }
  if (!updates::checksum_matches(hash.finish(), asset.sha256)) {
    return std::unexpected("The Core download failed SHA-256 verification and was discarded.");
  }
  // staged was set by the head callback, which ran before any body was received.
  return staged->commit();
}

bool verify_staged_file(const std::filesystem::path& path, const Asset& asset) {
  std::error_code error;
  // A FIFO or device at the path would block the read or never end.
  if (!std::filesystem::is_regular_file(path, error)) {
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return false;
  }
  updates::Sha256 hash;
  std::vector<char> piece(1 << 16);
  std::uint64_t total = 0;
  // Asks for at most left + 1 bytes. For size 10: it asks for 11 and reads 10, then asks for 1 and
  // reads 0, giving a total of 10. An 11-byte file reads 11 at once and leaves the loop with the
  // wrong total.
  while (total <= asset.size) {
    // One byte past the size is enough to know the file is longer.
    const std::uint64_t left = asset.size - total;
    const std::size_t want =
        left < piece.size() ? static_cast<std::size_t>(left) + 1 : piece.size();
    file.read(piece.data(), static_cast<std::streamsize>(want));
    const auto count = static_cast<std::uint64_t>(file.gcount());
    if (count == 0) {
      break;
    }
    total += count;
    hash.update({piece.data(), static_cast<std::size_t>(count)});
  }
  // bad() marks a read error; the eof and fail flags set by the short last read are expected.
  if (file.bad() || total != asset.size) {
    return false;
  }
  return updates::checksum_matches(hash.finish(), asset.sha256);
}

} // namespace palvane::coreinstall
