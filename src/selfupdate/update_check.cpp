/*
 * Builds the Settings page's view of the Companion's own updates. It fetches the feed, compares
 * the feed's version with the running one and fills a CompanionUpdateStatus, which to_json turns
 * into an object with absent values as null.
 */
#include "selfupdate/update_check.h"

#include "selfupdate/feed_address.h"
#include "selfupdate/fetch_feed.h"
#include "selfupdate/newer_version.h"
#include "updates/version.h"

namespace palvane::selfupdate {
namespace {

json::Value text_or_null(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value(nullptr);
}

} // namespace

json::Value to_json(const CompanionUpdateStatus& status) {
  json::Value out = json::Value::object();
  out["status"] = status.status;
  out["current"] = status.current;
  out["latest"] = text_or_null(status.latest);
  out["notes"] = text_or_null(status.notes);
  out["detail"] = status.detail;
  return out;
}

CompanionUpdateStatus companion_update_check(std::string_view current) {
  auto feed = fetch_feed(feed_address());
  if (!feed) {
    // With no usable feed the status is "unknown", latest and notes are none, and the fetch error
    // becomes the detail.
    return {"unknown", std::string(current), std::nullopt, std::nullopt, std::move(feed.error())};
  }
  // A version that cannot be compared counts as not newer.
  const bool newer = is_newer_version(feed->version, current).value_or(false);
  std::optional<std::string> notes;
  // Empty notes are reported as none, so the page gets null rather than an empty string.
  if (!feed->notes.empty()) {
    notes = std::move(feed->notes);
  }
  if (newer) {
    return {"available", std::string(current), feed->version, std::move(notes),
            "Companion " + updates::shown_version(feed->version) + " is available."};
  }
  // Also reached when the feed's version is equal, older or cannot be compared; latest still
  // carries the feed's version.
  return {"up-to-date", std::string(current), feed->version, std::move(notes),
          updates::shown_version(current) + " is the latest Companion."};
}

} // namespace palvane::selfupdate
