// Where the tests find their data, the built programs and the source tree.
// The paths live in one object (test_paths.cpp); every test file sees them
// through these names (the test support forces this header into each), so a
// test's object does not depend on where the checkout lies and the compiler
// cache shares it between checkouts.
#ifndef TEST_SUPPORT_TEST_PATHS_H
#define TEST_SUPPORT_TEST_PATHS_H

namespace testpaths {
extern const char data_dir[];
extern const char binary_dir[];
extern const char source_root[];
}  // namespace testpaths

#define TEST_DATA_DIR (testpaths::data_dir)
#define TEST_BINARY_DIR (testpaths::binary_dir)
#define SOURCE_ROOT_DIR (testpaths::source_root)

#endif
