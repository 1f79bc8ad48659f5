#include <cstdio>

// The desktop shell (window, tray, web view) is not built yet; commands run through palvane-invoke.
int main() {
  std::fputs("Palvane Companion: the desktop shell is not built yet. "
             "Commands can be called with build/default/palvane-invoke.\n",
             stderr);
  return 1;
}
