#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace palvane::coreinstall {

// The arguments of a scheduled task's argument line as the service task's reader takes them:
// white space (the Unicode White_Space characters) separates outside double quotes, each double
// quote toggles quoting and is dropped, "" alone is an empty argument, and a backslash is an
// ordinary character. Bytes that are not UTF-8 are ordinary characters too.
std::vector<std::string> split_task_arguments(std::string_view line);

} // namespace palvane::coreinstall
