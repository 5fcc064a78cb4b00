// Helpers shared by the table-parser tests.
#ifndef TEST_PARSE_PARSE_TEST_UTIL_H
#define TEST_PARSE_PARSE_TEST_UTIL_H

#include "cmdline/cmdline.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"

#include <gtest/gtest.h>

#include <string>

namespace parsetest {

// The prepared text of the parser's own buffer, up to (not including) the
// end marker; "<no end marker>" when there is none within the buffer.
inline std::string processed_text()
{
    const int size = parse_text_buffer_size();
    for (int i = 0; i < size; i++) {
        if (parse_processed_text[i] == PARSE_EOF_CHAR) {
            return std::string(parse_processed_text, (size_t)i);
        }
    }
    return "<no end marker>";
}

// Prepares text from memory and starts a parse at its beginning.
inline void start_parse(const std::string &text)
{
    read_file_text_from_string(text.c_str());
    reset_parse();
}

// The text from the parse position to the end of its line.
inline std::string rest_of_line()
{
    std::string out;
    for (const char *p = parse_ptr; *p && *p != '\n' && *p != PARSE_EOF_CHAR; p++) {
        out += *p;
    }
    return out;
}

// Runs body and returns the abort code it raised, or 0 when it returned.
template <typename F>
int abort_code_of(F body)
{
    try {
        body();
    } catch (const parse_abort_exception &abort) {
        return abort.code;
    }
    return 0;
}

// Every parser test starts with parse errors fatal, nothing paused and an
// empty parse state.
class ParseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cmdline_noparseerrors = 0;
        unpause_parse();
    }
    void TearDown() override
    {
        Cmdline_noparseerrors = 0;
        unpause_parse();
    }
};

}  // namespace parsetest

#endif
