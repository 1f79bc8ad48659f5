// The version rules: is_newer is a strict weak order on what parse_version accepts (irreflexive,
// asymmetric, transitive, and so is being neither newer nor older), and a parsed version written
// in its plain form reads back the same.
#include "fuzz_check.h"
#include "updates/version.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <string>

using palvane::fuzz::check;
using palvane::updates::ReleaseVersion;
namespace updates = palvane::updates;

namespace {

// Writes major.minor.patch, adding "-pre" when prerelease is set: for example, 1.2.3 as a
// prerelease gives "1.2.3-pre". The check below needs parse_version to give back an equal version.
std::string plain_text(const ReleaseVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch) +
         (v.prerelease ? "-pre" : "");
}

bool equivalent(const ReleaseVersion& a, const ReleaseVersion& b) {
  return !updates::is_newer(a, b) && !updates::is_newer(b, a);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  // Two texts of at most 80 bytes, then the rest, give three versions for the transitivity checks.
  const std::string texts[] = {provider.ConsumeRandomLengthString(80),
                               provider.ConsumeRandomLengthString(80),
                               provider.ConsumeRemainingBytesAsString()};
  std::optional<ReleaseVersion> versions[3];
  for (std::size_t i = 0; i < 3; ++i) {
    (void)updates::is_valid_version_text(texts[i]);
    versions[i] = updates::parse_version(texts[i]);
    if (versions[i]) {
      const std::string plain = plain_text(*versions[i]);
      check(updates::parse_version(plain) == versions[i], "the plain form reads back", texts[i]);
      // Plain forms longer than 64 characters are exempt, so is_valid_version_text may refuse
      // them.
      check(plain.size() > 64 || updates::is_valid_version_text(plain),
            "the plain form is a valid version text", plain);
      check(!updates::is_newer(*versions[i], *versions[i]), "no version is newer than itself",
            texts[i]);
    }
  }
  // The pair checks need the first two versions; the third is needed only for transitivity.
  if (!versions[0] || !versions[1]) {
    return 0;
  }
  const ReleaseVersion& a = *versions[0];
  const ReleaseVersion& b = *versions[1];
  check(!(updates::is_newer(a, b) && updates::is_newer(b, a)), "never both newer",
        texts[0] + " | " + texts[1]);
  check(equivalent(a, b) == (a == b), "only equal versions are neither newer nor older",
        texts[0] + " | " + texts[1]);
  if (!versions[2]) {
    return 0;
  }
  const ReleaseVersion& c = *versions[2];
  const std::string all = texts[0] + " | " + texts[1] + " | " + texts[2];
  // Checked only when the inputs happen to form a chain; otherwise nothing is tested.
  if (updates::is_newer(a, b) && updates::is_newer(b, c)) {
    check(updates::is_newer(a, c), "newer is transitive", all);
  }
  if (equivalent(a, b) && equivalent(b, c)) {
    check(equivalent(a, c), "being neither newer nor older is transitive", all);
  }
  return 0;
}
