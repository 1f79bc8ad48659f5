#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>

namespace palvane::platform {

// Runs `work` on a new thread with a stack of `stack_bytes` and waits for it to end. The error is
// the system's text when the thread cannot be created; `work` must not throw.
std::expected<void, std::string> run_on_sized_thread(std::size_t stack_bytes,
                                                     const std::function<void()>& work);

} // namespace palvane::platform
