#pragma once

#include "support/scoped_working_folder.h"
#include "support/test_files.h"

namespace palvane::coreinstall::testing {

using ::palvane::testing::ScopedWorkingFolder;
using ::palvane::testing::write_file;

} // namespace palvane::coreinstall::testing
