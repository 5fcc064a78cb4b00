// A game tree for table-reader tests: tables written into the program's
// "data/tables" folder (or the user folder) of a temporary tree, the file
// layer started on it, parse errors fatal unless a test lowers them, and the
// developer warnings recorded.
#ifndef TEST_SUPPORT_TABLE_FIXTURE_H
#define TEST_SUPPORT_TABLE_FIXTURE_H

#include "cfile/cf_fixture.h"
#include "cmdline/cmdline.h"
#include "parse/parselo.h"
#include "support/warning_sink.h"

#include <string>

namespace testutil {

class TableTest : public cftest::CfileTest {
protected:
    void SetUp() override
    {
        cftest::CfileTest::SetUp();
        Cmdline_noparseerrors = 0;
        unpause_parse();
        parse_modular_table_flag = 0;
    }
    void TearDown() override
    {
        Cmdline_noparseerrors = 0;
        cftest::CfileTest::TearDown();
    }

    // Writes a table (or add-on table) into the program's tables folder.
    void write_table(const std::string &name, const std::string &contents)
    {
        write_game("data/tables/" + name, contents);
    }

    // Starts the file layer on the tree; fails the test when it cannot.
    void start_files() { ASSERT_EQ(init(), 0); }

    WarningRecorder warnings;
};

}  // namespace testutil

#endif
