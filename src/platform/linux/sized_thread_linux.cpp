/*
 * Runs a callable on a new POSIX thread with a chosen stack size and blocks until it ends, so the
 * caller sees an ordinary call. The caller keeps owning the callable, and the join keeps it alive
 * for the thread's whole run.
 */
#include "platform/sized_thread.h"
#include "platform/system_error_text.h"

#include <pthread.h>

namespace palvane::platform {

namespace {

void* run_work(void* work) {
  (*static_cast<const std::function<void()>*>(work))();
  return nullptr;
}

} // namespace

std::expected<void, std::string> run_on_sized_thread(std::size_t stack_bytes,
                                                     const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (const int rc = pthread_attr_init(&attributes); rc != 0) {
    return std::unexpected(system_error_text(rc));
  }
  pthread_t thread;
  int rc = pthread_attr_setstacksize(&attributes, stack_bytes);
  if (rc == 0) {
    rc = pthread_create(&thread, &attributes, run_work, const_cast<std::function<void()>*>(&work));
  }
  // The thread keeps its own copy of the attributes, so they are released here whether or not
  // creation worked.
  pthread_attr_destroy(&attributes);
  if (rc != 0) {
    return std::unexpected(system_error_text(rc));
  }
  pthread_join(thread, nullptr);
  return {};
}

} // namespace palvane::platform
