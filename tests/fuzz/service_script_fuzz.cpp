// The service task's reader after PowerShell has answered: the task query's answer gives a node
// and a ".mjs" script or one of its two texts, and the script's bytes give an API module and a
// home or one of the reader's three texts, never anything else. A script the reader accepts,
// its API line rewritten, names the new module and the same home; one the writer finds no API
// line in, the reader refuses.
#include "coreinstall/core_service.h"
#include "coreinstall/service_api_rewrite.h"
#include "coreinstall/service_script.h"
#include "coreinstall/task_action.h"
#include "fuzz_check.h"
#include "platform/path_text.h"

#include <fuzzer/FuzzedDataProvider.h>

using palvane::fuzz::check;
namespace coreinstall = palvane::coreinstall;
namespace platform = palvane::platform;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string answer = provider.ConsumeRandomLengthString(512);
  const std::string bytes = provider.ConsumeRemainingBytesAsString();

  std::filesystem::path script = "/home/a/.palvane/service/svc.mjs";
  const auto action = coreinstall::task_action_of(answer);
  if (action) {
    check(action->script.ends_with(".mjs"), "the task's script is a .mjs file", answer);
    script = platform::path_of_text(action->script);
  } else {
    check(action.error() == coreinstall::kTaskUnreadable ||
              action.error() == coreinstall::kTaskScriptUnrecognized,
          "the task query's answer fails with its own texts", answer);
  }

  const auto read = coreinstall::read_service_script(bytes, script);
  if (!coreinstall::rewrite_service_api(bytes, "/x/api.mjs")) {
    check(!read, "a script with no API line for the writer is refused by the reader", bytes);
  }
  if (read) {
    const std::string module = platform::display_text(read->api_module);
    check(!module.empty() && module.find('\0') == std::string::npos, "the API module names a path",
          bytes);
    check(!read->home.empty() && read->home.native().find('\0') == std::string::npos,
          "the home names a path", bytes);
    const std::filesystem::path current = "/home/a/.palvane/lib/current/lib/api.mjs";
    const auto rewritten = coreinstall::rewrite_service_api(bytes, current);
    check(rewritten.has_value(), "a script that names its API can be rewritten", bytes);
    const auto reread = coreinstall::read_service_script(*rewritten, script);
    check(reread && reread->api_module == current && reread->home == read->home,
          "the rewritten script names the new module and the same home", bytes);
  } else {
    check(read.error() == coreinstall::script_unreadable(script) ||
              read.error() == coreinstall::kScriptNamesNoApi ||
              read.error() == coreinstall::kHomeNotLocated,
          "the script fails with the reader's texts", bytes);
  }
  return 0;
}
