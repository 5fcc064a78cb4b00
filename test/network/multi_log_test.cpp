// The multiplayer log: its banners and stamps in the C locale, long lines
// cut, the up-time line on the network clock, writes while closed.

#include "network/multi_log.h"

#include "network/net_clock.h"
#include "support/net_test_kit.h"

#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testutil::FakeNetClock;
using testutil::ScopedNetLog;

// Installs a fake network clock for a scope.
struct ScopedClock {
    // The member is built before the constructor's body installs it and destroyed after the
    // destructor's body has removed it, so the network code is never left with a dangling clock.
    FakeNetClock clock;
    ScopedClock() { net_clock_set(&clock); }
    ~ScopedClock() { net_clock_set(nullptr); }
};

// Splits at line feeds and drops them. A final line feed adds no empty entry, but two in a row do:
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

}  // namespace

TEST(MultiLog, BannersAndStampedLinesInTheCLocaleWhateverTheProgramLocale)
{
    // A locale with other day and month names must not change the file.
    const char *had = setlocale(LC_TIME, nullptr);
    // Copied because the string setlocale returns may be overwritten by the next call.
    const std::string saved = had ? had : "C";
    setlocale(LC_TIME, "de_DE.UTF-8");
    ScopedClock clock;
    std::string text;
    {
        ScopedNetLog log;
        multi_log_printf("Connect from %s:%d\n", "127.0.0.2", 4000);
        multi_log_printf("plain");
        // A null message adds nothing: the closing banner's empty lines follow "plain" directly.
        multi_log_write(nullptr, true);
        multi_log_close();
        text = log.contents();
    }
    // Restored before the first assertion, so a failure cannot leave the locale changed for later
    // tests.
    setlocale(LC_TIME, saved.c_str());

    const std::vector<std::string> lines = lines_of(text);
    ASSERT_GE(lines.size(), 13u) << text;
    const std::regex opened("Corvessan Multi Log - Opened (Mon|Tue|Wed|Thu|Fri|Sat|Sun), "
                            "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d\\d, \\d{4}  at \\d\\d:\\d\\d(AM|PM)");
    EXPECT_TRUE(std::regex_match(lines[0], opened)) << lines[0];
    EXPECT_EQ(lines[1], "----");
    EXPECT_EQ(lines[2], "----");
    EXPECT_EQ(lines[3], "----");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
    // The group catches the message behind the month-and-day style stamp, as in "03/09 14:05:07~
    // plain".
    const std::regex stamp("\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d~   (.*)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[6], m, stamp)) << lines[6];
    EXPECT_EQ(m[1].str(), "Connect from 127.0.0.2:4000");
    // The message's own line feed leaves an empty line.
    EXPECT_EQ(lines[7], "");
    ASSERT_TRUE(std::regex_match(lines[8], m, stamp)) << lines[8];
    EXPECT_EQ(m[1].str(), "plain");
    // The closing banner.
    EXPECT_EQ(lines[9], "");
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11], "----");
    const std::regex closing("Corvessan Multi Log - Closing on (Mon|Tue|Wed|Thu|Fri|Sat|Sun), "
                             "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d\\d, \\d{4}  at \\d\\d:\\d\\d(AM|PM)");
    EXPECT_TRUE(std::regex_match(lines.back(), closing)) << lines.back();
    EXPECT_EQ(text.back(), '\n');
}

TEST(MultiLog, LongMessageIsCutToOneLineOf1023Characters)
{
    ScopedNetLog log;
    const std::string message(2000, 'x');
    multi_log_printf("%s", message.c_str());
    multi_log_write(message.c_str(), false);
    const std::vector<std::string> lines = lines_of(log.contents());
    ASSERT_GE(lines.size(), 8u);
    // The limit includes the stamp. Its 18 characters leave room for 1005 of the 2000 x's, while
    // the unstamped line below holds 1023 of them.
    EXPECT_EQ(lines[6].size(), 1023u);
    EXPECT_EQ(lines[6].substr(lines[6].size() - 10), std::string(10, 'x'));
    EXPECT_EQ(lines[7], std::string(1023, 'x'));
}

TEST(MultiLog, UptimeLineAfterMoreThan42MinutesThenEvery42Minutes)
{
    ScopedClock clock;
    ScopedNetLog log;
    // Exactly 42 minutes (2520 s) is not yet enough; the line comes one second later.
    clock.clock.advance_ms(2520 * 1000LL);
    multi_log_uptime();
    EXPECT_EQ(log.contents().find("Server has been active"), std::string::npos);
    clock.clock.advance_ms(1000);
    multi_log_uptime();
    // A repeat at the same moment must add nothing, since the interval now runs from the line just
    // written.
    multi_log_uptime();
    clock.clock.advance_ms(2520 * 1000LL);
    multi_log_uptime();
    clock.clock.advance_ms(1000);
    multi_log_uptime();
    const std::string text = log.contents();
    EXPECT_NE(text.find("~   Server has been active for 0 hours, 42 minutes, and 1 seconds\n"), std::string::npos)
        << text;
    // The clock stands at 2521 + 2521 = 5042 s, which is 3600 + 24 * 60 + 2.
    EXPECT_NE(text.find("~   Server has been active for 1 hours, 24 minutes, and 2 seconds\n"), std::string::npos)
        << text;
    size_t count = 0;
    for (size_t at = text.find("Server has been"); at != std::string::npos; at = text.find("Server has been", at + 1)) {
        count++;
    }
    EXPECT_EQ(count, 2u);
}

TEST(MultiLog, WritesWhileClosedDoNothing)
{
    // Kept outside the block because the path is still needed once the log object is gone.
    std::string path;
    {
        ScopedNetLog log;
        path = log.path();
        multi_log_close();
        multi_log_printf("after close %d", 1);
        multi_log_uptime();
        // Closing a second time must be harmless too.
        multi_log_close();
        EXPECT_EQ(log.contents().find("after close"), std::string::npos);
    }
    multi_log_printf("never open");
    multi_log_write("never open", true);
    EXPECT_FALSE(testutil::file_exists(path));
}

TEST(MultiLog, UncreatableLogLeavesItClosed)
{
    ScopedNetLog log;
    // Closed first, so that the file can be removed and its name given to a folder.
    multi_log_close();
    // The log's name taken by a folder: the file cannot be created.
    ASSERT_EQ(unlink(log.path().c_str()), 0);
    ASSERT_EQ(mkdir(log.path().c_str(), 0755), 0);
    multi_log_open();
    // The folder goes before the write, so a file created by a late reopening would show up in the
    // check below.
    ASSERT_EQ(rmdir(log.path().c_str()), 0);
    multi_log_printf("nowhere");
    EXPECT_FALSE(testutil::file_exists(log.path()));
}
