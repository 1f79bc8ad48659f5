#include "coreinstall/core_layout.h"

#include "coreinstall/core_home.h"
#include "coreinstall/core_origin.h"
#include "coreinstall/core_service.h"
#include "platform/path_text.h"

namespace palvane::coreinstall {

CoreLayout core_layout() {
  std::filesystem::path home;
  CoreLayout layout;
  // A task that cannot be read is shown as no task: the page only offers what a default home
  // allows.
  if (const auto service = read_core_service(); service && *service) {
    home = (*service)->home;
    layout.installed = true;
    layout.packaged = std::holds_alternative<PackagedCore>(detect_source_checkout(**service));
  } else {
    home = default_core_home();
  }
  layout.home = platform::display_text(home);
  layout.cabinet = platform::display_text(cabinet_dir_for_home(home));
  return layout;
}

json::Value to_json(const CoreLayout& layout) {
  json::Value value = json::Value::object();
  value["home"] = layout.home;
  value["cabinet"] = layout.cabinet;
  value["installed"] = layout.installed;
  value["packaged"] = layout.packaged;
  return value;
}

} // namespace palvane::coreinstall
