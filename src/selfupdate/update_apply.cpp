/*
 * Runs a Companion self-update from start to finish. It refetches the feed, checks that the feed
 * still offers the requested version and that this version is newer than the running one,
 * downloads the executable with size and SHA-256 checks, and passes the bytes to
 * replace_and_restart. A process-wide atomic state with a scoped claim lets only one apply run at
 * a time. The claim returns the state to idle on every exit unless the replacement has asked the
 * application to end; after that, later applies return success and do nothing.
 */
#include "selfupdate/update_apply.h"

#include "config/identity.h"
#include "net/client.h"
#include "selfupdate/feed_address.h"
#include "selfupdate/feed_rules.h"
#include "selfupdate/fetch_feed.h"
#include "selfupdate/newer_version.h"
#include "selfupdate/replace_and_restart.h"
#include "updates/sha256.h"
#include "updates/version.h"
#include "url/url.h"

#include <atomic>

namespace palvane::selfupdate {
namespace {

// idle lets an apply start and busy refuses a second one. ending is final: nothing in this file
// moves the state back from it.
enum class ApplyState { idle, busy, ending };

// Process-wide: two applies would write and swap the same files.
std::atomic<ApplyState> apply_state = ApplyState::idle;

// Holds the busy state for one apply; it is given back unless the application is ending.
class BusyClaim {
public:
  BusyClaim() = default;
  BusyClaim(const BusyClaim&) = delete;
  BusyClaim& operator=(const BusyClaim&) = delete;
  // Every early return in companion_update_apply releases the claim here, so a failed apply can be
  // tried again.
  ~BusyClaim() {
    if (!ending_) {
      apply_state = ApplyState::idle;
    }
  }
  // Once this runs, the destructor leaves the state at ending.
  void mark_ending() {
    ending_ = true;
    apply_state = ApplyState::ending;
  }

private:
  bool ending_ = false;
};

// The verified bytes of the executable the feed offers, or the sentence for the user.
std::expected<std::string, std::string> download(const Feed& feed, std::string_view feed_address,
                                                 std::chrono::milliseconds time_limit) {
  // validate_feed judged this same parse of the address; every redirect is judged again. A longer
  // body cannot match; reading stops one byte past the size.
  auto sent = net::get_kept_body(url::Url::parse(feed.url).value(), time_limit,
                                 static_cast<std::size_t>(feed.size), config::user_agent,
                                 [feed_address = std::string(feed_address)](const url::Url& next) {
                                   return refuse_download_address(next, feed_address);
                                 });
  // The outer error text is returned as it stands.
  if (!sent) {
    return std::unexpected(sent.error());
  }
  net::Outcome& outcome = *sent;
  if (!outcome) {
    // Only a refusal keeps its own description; every other failure to get a response gets the
    // general sentence below.
    if (outcome.error().reason == net::NoResponse::Reason::refused) {
      return std::unexpected(std::move(outcome.error().description));
    }
    return std::unexpected("Could not download the Companion update.");
  }
  if (outcome->status < 200 || outcome->status > 299) {
    return std::unexpected("The Companion download returned HTTP " +
                           std::to_string(outcome->status) + ".");
  }
  const std::string failed_verification =
      "The Companion download failed SHA-256 verification and was discarded.";
  // too_long means the body ran past feed.size, so it could never match. It is reported as a
  // failed verification, not as an interruption; any other incomplete state counts as interrupted.
  switch (outcome->body.state) {
  case net::BodyState::complete:
    break;
  case net::BodyState::too_long:
    return std::unexpected(failed_verification);
  default:
    return std::unexpected("The Companion download was interrupted.");
  }
  std::string& body = outcome->body.bytes;
  // The size is compared before hashing, so a 9-byte body against a feed.size of 10 fails without
  // computing SHA-256.
  if (body.size() != feed.size ||
      !updates::checksum_matches(updates::sha256_hex(body), feed.sha256)) {
    return std::unexpected(failed_verification);
  }
  return std::move(body);
}

} // namespace

std::expected<void, std::string> companion_update_apply(std::string_view version,
                                                        std::string_view running_version,
                                                        const std::function<void()>& request_exit,
                                                        SystemSteps& steps,
                                                        std::chrono::milliseconds download_limit) {
  // When compare_exchange_strong fails, it writes the current state into `expected`; the branch
  // below uses that to tell ending from busy.
  ApplyState expected = ApplyState::idle;
  if (!apply_state.compare_exchange_strong(expected, ApplyState::busy)) {
    if (expected == ApplyState::ending) {
      // An earlier apply has already swapped the executable and asked to exit, so this one reports
      // success and does nothing.
      return {};
    }
    return std::unexpected("A Companion update is already in progress.");
  }
  // Every return from here on releases the busy state through this claim, unless it has been
  // marked ending.
  BusyClaim claim;

  const std::string address = feed_address();
  auto feed = fetch_feed(address);
  if (!feed) {
    return std::unexpected(std::move(feed.error()));
  }
  // The caller's version must be the one the feed offers now, because the feed may have changed
  // since the check the user saw.
  if (feed->version != version) {
    return std::unexpected("The feed now offers " + updates::shown_version(feed->version) +
                           ". Check again.");
  }
  // A version that cannot be compared counts as not newer, so it is refused with the up-to-date
  // sentence.
  if (!is_newer_version(feed->version, running_version).value_or(false)) {
    return std::unexpected("This Companion is already up to date.");
  }
  // The path is looked up before the download, so a failure here costs no download.
  auto executable = steps.executable_path();
  if (!executable) {
    return std::unexpected(std::move(executable.error()));
  }
  auto bytes = download(*feed, address, download_limit);
  if (!bytes) {
    return std::unexpected(std::move(bytes.error()));
  }
  return replace_and_restart(
      *executable, *bytes,
      [&] {
        // Marking ending before request_exit keeps the claim from resetting the state to idle
        // while the application shuts down. The lambda refers to `claim` by reference, so it must
        // be called before this function returns.
        claim.mark_ending();
        request_exit();
      },
      steps);
}

} // namespace palvane::selfupdate
