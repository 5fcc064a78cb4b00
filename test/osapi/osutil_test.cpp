/*
 * Checks the small helpers for paths, directories, arithmetic, clocks, waiting and SDL streams by
 * their results on real temporary files and in real time. Tests that touch the disk make a TempDir
 * of their own, so they share no files and need no order among themselves. The wait test measures
 * a plain spin in the same run and compares processor time with it, so that limit follows the load
 * of the machine.
 */
#include "osapi/osutil.h"
#include "support/test_util.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using testutil::TempDir;

TEST(PathBaseName, Table)
{
    // The name starts after the last slash and ends before the last dot that follows it. So
    // "a/b.c.d" gives "b.c", the dot in "old.dir/file" cuts nothing, and ".hidden" is empty
    // because its only dot comes first.
    struct {
        const char *path;
        const char *expected;
    } cases[] = {
        {"data/tables/ships.tbl", "ships"},
        {"readme", "readme"},
        {"old.dir/file", "file"},
        {"a/b.c.d", "b.c"},
        {"/abs/path/", ""},
        {".hidden", ""},
    };
    for (const auto &c : cases) {
        char out[PATH_BASE_NAME_MAX + 1];
        path_base_name(c.path, out);
        EXPECT_STREQ(out, c.expected) << c.path;
    }
}

TEST(PathBaseName, CapsAt254AndIgnoresNull)
{
    std::string name(400, 'n');
    char out[PATH_BASE_NAME_MAX + 1];
    path_base_name(name.c_str(), out);
    EXPECT_EQ(strlen(out), 254u);
    path_base_name(nullptr, out);
    path_base_name("x", nullptr);
}

TEST(MakeDirs, CreatesEveryLevelUpToLastSlash)
{
    TempDir tmp;
    std::string path = tmp.path() + "/a/b/c/file.txt";
    // The mask belongs to the whole process and limits the mode of new directories: 0777 without
    // 022 gives the 0755 checked below. It is put back before an ASSERT could leave the test
    // early.
    mode_t old_mask = umask(022);
    EXPECT_EQ(make_dirs_for_path(path.c_str()), 0);
    umask(old_mask);
    struct stat st;
    ASSERT_EQ(stat((tmp.path() + "/a/b/c").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_FALSE(testutil::file_exists(path));

    // Last level exists already: the last attempt fails.
    EXPECT_EQ(make_dirs_for_path((tmp.path() + "/a/").c_str()), -1);
    // Nothing to try.
    EXPECT_EQ(make_dirs_for_path("x"), 1);
}

TEST(MakeDirs, LongPathsAreNotCut)
{
    TempDir tmp;
    std::string path = tmp.path();
    for (int i = 0; i < 30; i++) {
        path += "/level_number_" + std::to_string(i);
    }
    // The trailing slash makes the thirtieth level one of those created, since whatever follows
    // the last slash is left alone.
    path += "/";
    ASSERT_GT(path.size(), 300u);
    EXPECT_EQ(make_dirs_for_path(path.c_str()), 0);
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0);
}

TEST(MulDiv, TruncatesTowardZeroIn64Bits)
{
    // Neither the product, 6000000000, nor the quotient fits in a signed 32-bit integer.
    EXPECT_EQ(mul_div(2000000000, 3, 2), 3000000000LL);
    EXPECT_EQ(mul_div(-7, 1, 2), -3);
    EXPECT_EQ(mul_div(7, 1, -2), -3);
    EXPECT_EQ(mul_div(5, 5, 0), 0);
}

TEST(TextHelpers, LowerAndIntToStr)
{
    char text[] = "MiXeD 12";
    str_lower(text);
    EXPECT_STREQ(text, "mixed 12");
    str_lower(nullptr);
    char buf[16];
    EXPECT_STREQ(int_to_str(-42, buf, 10), "-42");
}

TEST(HiresCounter, NeverDecreases)
{
    int64_t prev = 0, now = 0;
    ASSERT_EQ(hires_counter_read(&prev), 1);
    for (int i = 0; i < 1000; i++) {
        hires_counter_read(&now);
        // Two reads may fall on the same count, so equality is allowed.
        EXPECT_GE(now, prev);
        prev = now;
    }
}

TEST(FileLength, OfOpenFileAndBadDescriptor)
{
    TempDir tmp;
    testutil::write_file(tmp.file("f.bin"), std::string(1234, 'x'));
    int fd = open(tmp.file("f.bin").c_str(), O_RDONLY);
    EXPECT_EQ(file_length(fd), 1234);
    close(fd);
    EXPECT_EQ(file_length(-1), -1);
}

TEST(Rwops, ModesByFirstMatchingFlag)
{
    TempDir tmp;
    std::string f = tmp.file("s.bin");
    testutil::write_file(f, "0123456789");

    // flags 6: read-write wins over write, so the file is kept.
    SDL_RWops *rw = rwops_open(f.c_str(), nullptr, 6);
    ASSERT_NE(rw, nullptr);
    char buf[4] = {};
    EXPECT_EQ(rwops_seek(rw, 2, RW_SEEK_SET), 2);
    EXPECT_EQ(rwops_read(rw, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "234");
    EXPECT_EQ(rwops_close(rw), 0);

    // flags 4: write, truncates.
    rw = rwops_open(f.c_str(), nullptr, 4);
    ASSERT_NE(rw, nullptr);
    rwops_close(rw);
    EXPECT_EQ(testutil::read_file(f), "");

    EXPECT_EQ(rwops_open(tmp.file("missing").c_str(), nullptr, 0), nullptr);
    EXPECT_EQ(rwops_open(nullptr, nullptr, 0), nullptr);
}

TEST(Rwops, MemoryStream)
{
    char data[] = "abcdef";
    rwops_memory_desc desc = {6, data};
    SDL_RWops *rw = rwops_open(nullptr, &desc, 0);
    ASSERT_NE(rw, nullptr);
    char buf[8] = {};
    // Asking for 8 bytes of a 6-byte block gives 6; the zeros left in buf end the string for the
    // next check.
    EXPECT_EQ(rwops_read(rw, buf, 8), 6);
    EXPECT_STREQ(buf, "abcdef");
    rwops_close(rw);
}

TEST(BusyWait, ReturnsOnTheTickAndHandsTheProcessorBack)
{
    SDL_InitSubSystem(SDL_INIT_TIMER);
    // Never early. How late it may be is up to the scheduler of a shared
    // machine; the bound only catches a wait in the wrong unit (seconds).
    for (unsigned int ms : {0u, 1u, 2u, 3u, 7u, 25u}) {
        const Uint32 start = SDL_GetTicks();
        busy_wait_ms(ms);
        const Uint32 waited = SDL_GetTicks() - start;
        EXPECT_GE(waited, ms);
        EXPECT_LT(waited, ms + 1000u) << ms;
    }

    const testutil::WaitCost spin = testutil::measure_wait([] {
        const Uint32 start = SDL_GetTicks();
        while (SDL_GetTicks() - start < 300u) {
        }
    });
    const testutil::WaitCost wait = testutil::measure_wait([] { busy_wait_ms(300); });
    // A wait counted in whole ticks can begin partway through one, so 300 ticks may last just over
    // 299 ms.
    EXPECT_GE(wait.wall_ms, 299.0);
    // A spin burns its whole wait whenever it has a processor (less on a
    // crowded machine); the wait spins through its last millisecond only.
    EXPECT_LT(wait.cpu_ms, spin.cpu_ms) << "spin " << spin.cpu_ms << " ms of processor time";
    EXPECT_LT(wait.cpu_ms, wait.wall_ms / 4);
}
