#pragma once

#include "support/test_files.h"

#include <filesystem>
#include <string>

namespace palvane::coreinstall {

// Whole files in and out, for the tests' served folders and staged files.

using ::palvane::testing::write_file;

using ::palvane::testing::read_file;

} // namespace palvane::coreinstall
