// The bundled data set as the build writes it beside the program, for the
// tests that read it through the engine's own readers.
#ifndef TEST_DATASET_BUNDLED_DATA_H
#define TEST_DATASET_BUNDLED_DATA_H

#include "cfile/cfile.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace dataset {

inline std::string program_folder()
{
    return TEST_BINARY_DIR;
}

// A file of the set by its place under "data".
inline std::string file(const std::string &rel)
{
    return program_folder() + "/data/" + rel;
}

// Runs body in a new process (as the game reads its data: once per run)
// whose file layer is started on the program's folder (the bundled data set)
// with a temporary home; the new process's failures fail the test.
inline void with_files(const std::function<void()> &body)
{
    testutil::ScopedHome home;
    unsetenv("CV2_DATA_ROOT");
    const testutil::ChildResult r = testutil::run_in_new_process([&] {
        const std::string exe = program_folder() + "/cv2.exe";
        if (cfile_init(exe.c_str(), nullptr) != 0) {
            fputs("the file layer did not start\n", stderr);
            exit(3);
        }
        body();
    });
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
}

}  // namespace dataset

#endif
