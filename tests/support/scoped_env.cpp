/*
 * Sets or unsets one environment variable and puts back its earlier state on destruction.
 */
#include "scoped_env.h"

#include <cstdlib>

namespace palvane::testing {

namespace {

void put(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

} // namespace

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  // For a variable that was unset, previous_ stays empty, so the destructor unsets it again rather
  // than setting it to an empty string.
  if (const char* old = std::getenv(name_.c_str())) {
    previous_ = old;
  }
  put(name_, value);
}

ScopedEnv::~ScopedEnv() { put(name_, previous_); }

} // namespace palvane::testing
