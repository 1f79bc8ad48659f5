// Preloaded into a child by the tests: a name lookup of any host under "stall.invalid" hangs for
// a minute, as one does behind a name server that has gone; every other lookup is the system's.
#include <dlfcn.h>
#include <netdb.h>
#include <string_view>
#include <unistd.h>

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints,
                           addrinfo** result) {
  using Lookup = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
  if (node != nullptr && std::string_view(node).ends_with(".stall.invalid")) {
    ::sleep(60);
    return EAI_AGAIN;
  }
  static const auto system_lookup = reinterpret_cast<Lookup>(::dlsym(RTLD_NEXT, "getaddrinfo"));
  return system_lookup(node, service, hints, result);
}
