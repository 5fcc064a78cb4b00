/*
 * Fixes three paths from macros that must expand to string literals.
 */
#include "support/test_paths.h"

namespace testpaths {
const char data_dir[] = TEST_PATH_DATA;
const char binary_dir[] = TEST_PATH_BINARY;
const char source_root[] = TEST_PATH_SOURCE;
}  // namespace testpaths
