#include "desktop/desktop_shell.h"
#include "desktop/gtk/app.h"
#include "desktop/gtk/gl_driver.h"
#include "shell/call_key.h"

#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <gtk/gtk.h>

namespace palvane::desktop {

namespace {

// How long a later start waits for the running copy to acknowledge it.
constexpr auto kHandoverLimit = std::chrono::seconds(2);

} // namespace

std::expected<std::unique_ptr<DesktopShell>, std::string>
ShellBuilder::build(ShellContext context, ShellOptions options, const platform::Handover& mine) {
  if (bridge_ == nullptr) {
    return std::unexpected(std::string("the shell was built without a command bridge"));
  }
  // The web process reads the engine's options from the environment it inherits, before it runs
  // any script; set here, before the toolkit starts threads that read the environment. The
  // panel's scripts are small and mostly wait on the native side: interpreted, they start as
  // fast, and the process keeps no compiled code nor memory that is both written and run. A
  // value set by whoever started the program stands.
  g_setenv("JSC_useJIT", "false", FALSE);
  gtk::keep_off_gl_driver();
  auto claim =
      platform::claim_single_instance(context.identifier, mine, kHandoverLimit, instance_patience_);
  if (!claim) {
    return std::unexpected(std::move(claim.error()));
  }
  if (const auto* later = std::get_if<platform::HandedOver>(&*claim)) {
    if (!later->acknowledged) {
      std::fputs(fmt::format("{} already runs, but it was not told of this start: {}\n",
                             context.product_name, later->problem)
                     .c_str(),
                 stderr);
    }
    std::fflush(nullptr);
    std::exit(0);
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return std::unexpected(fmt::format(
        "cannot open display: {}", display != nullptr && *display != '\0' ? display : "(unset)"));
  }
  auto key = shell::new_call_key();
  if (!key) {
    return std::unexpected(std::move(key.error()));
  }
  gtk::ShellHandlers handlers{std::move(on_second_instance_), std::move(setup_),
                              std::move(on_window_event_), bridge_};
  return std::make_unique<gtk::GtkShell>(
      std::move(context), std::move(options), std::move(handlers),
      std::move(std::get<std::unique_ptr<platform::InstanceGuard>>(*claim)), std::move(*key));
}

} // namespace palvane::desktop
