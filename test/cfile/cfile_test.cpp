// File handles: start-up, opening, reading and seeking (loose and packed),
// typed and versioned reads, strings, lines, run-length data, checksums and
// the write-location helpers.

#include "cf_fixture.h"
#include "cfile/cfile_internal.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <random>

using cftest::CfileTest;
using testutil::read_file;
using testutil::run_in_child;
using testutil::write_file;

namespace {

// Runs the file layer against real files in a game folder and a user folder, and checks return
// values, handle positions and the bytes left on disk. A test usually puts its files or packs in
// place, calls init(), then opens by name and folder type, so reads can find loose or packed files
// while writes land under the user folder. The layer's state belongs to the whole process, so
// start-ups meant to fail run in a child process and report through its exit status. Expected
// values come from hand-laid bytes, a bitwise CRC or a Python script, so the layer is not compared
// only with itself.
std::string bytes_of(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) {
        // Adding one char at a time keeps zero bytes, which a C string would end at. Values above
        // 127 are narrowed to their byte, so 0xFE is stored as that one byte.
        out += (char)v;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

TEST_F(CfileTest, InitRefusesProgramFoldersAtTheTopOfTheFileSystem)
{
    // The three paths have the root itself as folder, a folder directly below the root, and no
    // folder at all.
    for (const char *path : {"/cv2.exe", "/opt/cv2.exe", "cv2.exe"}) {
        // The result of cfile_init becomes the exit status of the child, so 1 means refused. The
        // parent process stays unstarted between the paths.
        auto r = run_in_child([path] { exit(cfile_init(path)); });
        EXPECT_EQ(r.exit_status, 1) << path;
        EXPECT_NE(r.err.find("Error: \"Corvessan2/Orka2 cannot be run from a drive root directory!\""),
                  std::string::npos)
            << path << ": " << r.err;
    }
}

TEST_F(CfileTest, InitRefusesWithoutHomeOrWithAnOverlongPath)
{
    std::string exe = game() + "/cv2.exe";
    std::filesystem::create_directories(game());
    auto no_home = run_in_child([&] {
        // The variable is removed in the child only, so the tests that follow still have their
        // HOME.
        unsetenv("HOME");
        exit(cfile_init(exe.c_str()));
    });
    EXPECT_EQ(no_home.exit_status, 1);
    EXPECT_NE(no_home.err.find("HOME is not set"), std::string::npos) << no_home.err;

    // The folder is deep enough to pass the root check, so the length is what gets this path
    // refused, with a message of its own.
    std::string long_path = "/a/b/" + std::string(300, 'c') + "/cv2.exe";
    auto too_long = run_in_child([&] { exit(cfile_init(long_path.c_str())); });
    EXPECT_EQ(too_long.exit_status, 1);
    EXPECT_NE(too_long.err.find("Error trying to determine executable root directory!"), std::string::npos);

    // A failed start leaves the layer stopped: nothing opens.
    auto after_failure = run_in_child([&] {
        // The result is dropped on purpose, since the state afterwards is what counts. The child
        // gives 0 only if the open fails and the layer also reports itself stopped; 3 marks every
        // other outcome.
        cfile_init("/cv2.exe");
        exit(cf_open("x.tbl", "rb") == nullptr && !cfile_is_initialized() ? 0 : 3);
    });
    EXPECT_EQ(after_failure.exit_status, 0);
}

TEST_F(CfileTest, InitEntersTheProgramFolderAndKeepsTheUserFolder)
{
    EXPECT_EQ(cf_open("x.tbl", "rb"), nullptr);  // not started yet
    ASSERT_EQ(init(), 0);
    EXPECT_EQ(init(), 0);  // already running
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // getcwd gives a path with symbolic links resolved, so both sides are made canonical before
    // they are compared. The two folder getters below are compared as plain text: the program
    // folder has no slash at its end, the user folder has one.
    EXPECT_EQ(std::filesystem::canonical(cwd), std::filesystem::canonical(game()));
    EXPECT_EQ(std::string(cfile_program_dir()), game());
    EXPECT_EQ(std::string(cfile_user_dir()), user() + "/");
}

TEST_F(CfileTest, DataRootComesFromTheEnvironmentTheSetterOrTheExecutable)
{
    char path[CF_MAX_PATH_LENGTH];
    // With neither the variable nor the setter in play, the path is the folder of the running
    // executable plus "/cv2.exe". The test finds that folder on its own through /proc.
    ASSERT_EQ(cfile_default_program_path(path, sizeof(path)), 1);
    char exe[4096];
    // readlink does not terminate its result, so one byte is held back for the zero written below.
    ssize_t len = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    ASSERT_GT(len, 0);
    exe[len] = '\0';
    std::string exe_dir = std::string(exe).substr(0, std::string(exe).rfind('/'));
    EXPECT_EQ(std::string(path), exe_dir + "/cv2.exe");

    // The slash at the end must not be doubled: "/some/where/" gives "/some/where/cv2.exe".
    cfile_set_program_dir("/some/where/");
    ASSERT_EQ(cfile_default_program_path(path, sizeof(path)), 1);
    EXPECT_EQ(std::string(path), "/some/where/cv2.exe");

    // The environment wins over the setter and over the path given to init.
    std::filesystem::create_directories(game());
    setenv("CV2_DATA_ROOT", game().c_str(), 1);
    ASSERT_EQ(cfile_init("/elsewhere/entirely/cv2.exe"), 0);
    EXPECT_EQ(std::string(cfile_program_dir()), game());

    // "/cv2.exe" alone takes 9 bytes with its terminator, so no folder can make the result fit in
    // 8. The refusal leaves an empty string, not a cut path.
    char tiny[8];
    EXPECT_EQ(cfile_default_program_path(tiny, sizeof(tiny)), 0);
    EXPECT_EQ(tiny[0], '\0');
}

// ---------------------------------------------------------------------------
// Handles
// ---------------------------------------------------------------------------

TEST_F(CfileTest, SixtyFourHandlesLowestFreeFirst)
{
    write_game("data/tables/h.tbl", "x");
    ASSERT_EQ(init(), 0);
    std::vector<cfile *> open;
    for (int i = 0; i < MAX_CFILE_BLOCKS; i++) {
        cfile *f = cf_open("h.tbl", "rb", CFILE_NORMAL, CF_TYPE_TABLES);
        ASSERT_NE(f, nullptr) << i;
        // The id is the slot number, and slots are handed out from 0 upwards while none has been
        // freed.
        EXPECT_EQ(f->id, i);
        open.push_back(f);
    }
    // With every slot taken, reading and writing fail alike, because both draw on the same table.
    EXPECT_EQ(cf_open("h.tbl", "rb", CFILE_NORMAL, CF_TYPE_TABLES), nullptr);
    EXPECT_EQ(cf_open("w.tbl", "wb", CFILE_NORMAL, CF_TYPE_TABLES), nullptr);

    // Slot 10 is freed before slot 20, so a table that reused the latest freed slot would hand out
    // 20. Getting 10 shows that the lowest free one is taken.
    EXPECT_EQ(cf_close(open[10]), 0);
    EXPECT_EQ(cf_close(open[20]), 0);
    cfile *again = cf_open("h.tbl", "rb", CFILE_NORMAL, CF_TYPE_TABLES);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->id, 10);
    EXPECT_EQ(again->version, 0);
    open[10] = again;
    for (int i = 0; i < MAX_CFILE_BLOCKS; i++) {
        // Slot 20 was closed above and not opened again, so its stored pointer is stale and must
        // not be closed twice.
        if (i != 20) {
            EXPECT_EQ(cf_close(open[(size_t)i]), 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Reading and seeking: a packed file reads exactly like a loose one
// ---------------------------------------------------------------------------

class CfileReadTest : public CfileTest, public ::testing::WithParamInterface<bool> {
protected:
    // "r.tbl" holds 0..99; packed, it lies between two other files.
    cfile *open_r()
    {
        std::string contents;
        for (int i = 0; i < 100; i++) {
            contents += (char)i;
        }
        if (GetParam()) {
            std::string s = stage("p");
            // The neighbours make mistakes visible: the 37 bytes in front give r.tbl an offset
            // other than 0, and the 50 behind it would be returned by a read that ran past the end
            // of the file.
            write_file(s + "/data/tables/a.tbl", std::string(37, 'A'));
            write_file(s + "/data/tables/r.tbl", contents);
            write_file(s + "/data/tables/z.tbl", std::string(50, 'Z'));
            pack(s, game() + "/p.bp");
        } else {
            write_game("data/tables/r.tbl", contents);
        }
        EXPECT_EQ(init(), 0);
        // Starts at -1 so that a lookup that left it unset fails the loose case, which expects
        // exactly 0. A packed file must report an offset other than 0.
        int offset = -1;
        EXPECT_NE(find("r.tbl", CF_TYPE_TABLES, nullptr, &offset), "");
        EXPECT_EQ(offset != 0, GetParam());
        return cf_open("r.tbl", "rb", CFILE_NORMAL, CF_TYPE_TABLES);
    }
};

TEST_P(CfileReadTest, PositionLengthAndEndAreRelativeToTheFile)
{
    cfile *f = open_r();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(cf_length(f), 100);
    EXPECT_EQ(cf_tell(f), 0);
    EXPECT_EQ(cf_eof(f), 0);

    ubyte buf[64];
    EXPECT_EQ(cf_read(buf, 1, 10, f), 10);
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(buf[9], 9);
    EXPECT_EQ(cf_tell(f), 10);

    // From the end: 4 bytes before the file's end, not the pack's.
    EXPECT_EQ(cf_seek(f, -4, CF_SEEK_END), 0);
    EXPECT_EQ(cf_tell(f), 96);
    EXPECT_EQ(cf_read(buf, 1, 64, f), 4);
    EXPECT_EQ(buf[0], 96);
    EXPECT_EQ(buf[3], 99);
    EXPECT_EQ(cf_eof(f), 1);
    EXPECT_EQ(cf_read(buf, 1, 1, f), 0);

    // Clamped: 10 elements of 4 bytes with 9 bytes left read 9 and give 2.
    EXPECT_EQ(cf_seek(f, 91, CF_SEEK_SET), 0);
    // The result counts whole elements (9 / 4 = 2), but the ninth byte is still stored and
    // consumed. That is why the position is 100 and not 99, and why buf[8] holds 91 + 8 = 99.
    EXPECT_EQ(cf_read(buf, 4, 10, f), 2);
    EXPECT_EQ(cf_tell(f), 100);
    EXPECT_EQ(buf[8], 99);

    EXPECT_EQ(cf_seek(f, 50, CF_SEEK_SET), 0);
    EXPECT_EQ(cf_seek(f, -20, CF_SEEK_CUR), 0);
    EXPECT_EQ(cf_tell(f), 30);
    EXPECT_EQ(cf_read(buf, 1, 1, f), 1);
    EXPECT_EQ(buf[0], 30);

    // A bad origin or a position before the start changes nothing.
    EXPECT_NE(cf_seek(f, 0, 3), 0);
    EXPECT_NE(cf_seek(f, -1, CF_SEEK_SET), 0);
    // The one-byte read at 30 left the position at 31, so going back 32 would end at -1.
    EXPECT_NE(cf_seek(f, -32, CF_SEEK_CUR), 0);
    EXPECT_EQ(cf_tell(f), 31);
    EXPECT_EQ(cf_read(buf, 1, 1, f), 1);
    EXPECT_EQ(buf[0], 31);

    // Past the end is allowed and reads nothing.
    EXPECT_EQ(cf_seek(f, 150, CF_SEEK_SET), 0);
    // Nothing has been read since the seek, so the end is judged by the position and not by a read
    // that failed.
    EXPECT_EQ(cf_eof(f), 1);
    EXPECT_EQ(cf_read(buf, 1, 1, f), 0);

    EXPECT_EQ(cf_read(buf, 0, 5, f), 0);
    EXPECT_EQ(cf_read(buf, 1, -5, f), 0);
    EXPECT_EQ(cf_close(f), 0);
}

TEST_P(CfileReadTest, ChecksumsAndLinesSeeOnlyTheFile)
{
    cfile *f = open_r();
    ASSERT_NE(f, nullptr);
    std::string contents;
    for (int i = 0; i < 100; i++) {
        contents += (char)i;
    }
    // The start value of 1 must be replaced, not continued: the expected sum starts from 0. The
    // position of 7 neither shortens the range, which is the whole file, nor is lost afterwards.
    uint crc = 1;
    cf_seek(f, 7, CF_SEEK_SET);
    EXPECT_EQ(cf_checksum_crc32(f, &crc), 1);
    EXPECT_EQ(crc, cf_crc32_update(0, (const ubyte *)contents.data(), 100));
    EXPECT_EQ(cf_tell(f), 7);
    cf_close(f);
}

// Each TEST_P above runs twice, with false for the loose file and true for the packed one. The
// function below turns the flag into a readable test name.
INSTANTIATE_TEST_SUITE_P(LooseAndPacked, CfileReadTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &param_info) {
                             return param_info.param ? "Packed" : "Loose";
                         });

// ---------------------------------------------------------------------------
// Typed reads and writes
// ---------------------------------------------------------------------------

TEST_F(CfileTest, TypedWritesAreLittleEndian)
{
    ASSERT_EQ(init(), 0);
    cfile *f = cf_open("typed.cfg", "wb", CFILE_NORMAL, CF_TYPE_CONFIG);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(cf_write_int(-2, f), 1);
    EXPECT_EQ(cf_write_uint(0x01020304u, f), 1);
    EXPECT_EQ(cf_write_short(-3, f), 1);
    EXPECT_EQ(cf_write_ushort(0xABCD, f), 1);
    EXPECT_EQ(cf_write_ubyte(0xEE, f), 1);
    EXPECT_EQ(cf_write_char(-1, f), 1);
    EXPECT_EQ(cf_write_float(1.5f, f), 1);
    EXPECT_EQ(cf_tell(f), 0);  // writes do not move the read position
    EXPECT_EQ(cf_close(f), 0);

    // In order of writing: -2 is FE FF FF FF, 0x01020304 comes out lowest byte first, -3 is FD FF,
    // 0xABCD is CD AB, then the two single bytes. 1.5f is 0x3FC00000 and so ends in C0 3F. That
    // makes 18 bytes with no padding between the fields.
    std::string expected = bytes_of({0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFD, 0xFF, 0xCD, 0xAB, 0xEE,
                                     0xFF, 0x00, 0x00, 0xC0, 0x3F});
    EXPECT_EQ(read_file(user() + "/data/config/typed.cfg"), expected);
}

TEST_F(CfileTest, VersionedReadsReturnTheDefaultForOlderFiles)
{
    // The fields start at offsets 0, 4, 8, 10 and 11, and the vector ends at 23. With the 2 spare
    // bytes the file is 25 long, and the positions checked below follow from this.
    std::string data = bytes_of({0x2A, 0x00, 0x00, 0x00,   // int 42
                                 0x00, 0x00, 0x20, 0x41,   // float 10
                                 0x34, 0x12,               // short 0x1234
                                 0xFE,                     // byte
                                 0x00, 0x00, 0x80, 0x3F,   // vector 1, 2, 3
                                 0x00, 0x00, 0x00, 0x40,   //
                                 0x00, 0x00, 0x40, 0x40,   //
                                 0x07, 0x00});             // 2 bytes left
    write_game("data/models/v.tof", data);
    ASSERT_EQ(init(), 0);
    cfile *f = cf_open("v.tof", "rb", CFILE_NORMAL, CF_TYPE_MODELS);
    ASSERT_NE(f, nullptr);
    cf_set_version(f, 3);

    // A field that exists from version 4 on: default, nothing read.
    EXPECT_EQ(cf_read_int(f, 4, -7), -7);
    EXPECT_EQ(cf_tell(f), 0);
    // The version given is the first one that has the field. The file is version 3, so 3 is read
    // and 4 is not.
    EXPECT_EQ(cf_read_int(f, 3, -7), 42);
    EXPECT_FLOAT_EQ(cf_read_float(f, 4, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(cf_read_float(f, 2, 0.25f), 10.0f);
    // Version 9 is newer than the file, so the default comes back. Cut to 16 bits, 0x12345 is
    // 0x2345.
    EXPECT_EQ(cf_read_short(f, 9, (short)0x12345), (short)0x2345);
    EXPECT_EQ(cf_read_ushort(f, 1, 0), 0x1234);
    // The cast makes the check hold whether char is signed or not, since the byte 0xFE is -2 or
    // 254 accordingly.
    EXPECT_EQ(cf_read_char(f, 0, 0), (char)-2);

    vec3d deflt = {7.0f, 8.0f, 9.0f};
    vec3d v;
    cf_read_vector(&v, f, 4, &deflt);
    EXPECT_FLOAT_EQ(v.x, 7.0f);
    EXPECT_FLOAT_EQ(v.z, 9.0f);
    // Without a default to copy, a vector newer than the file is set to zero instead of being left
    // as it was.
    cf_read_vector(&v, f, 4, nullptr);
    EXPECT_FLOAT_EQ(v.x + v.y + v.z, 0.0f);
    // 4 + 4 + 2 + 1 = 11: the two vectors that were not read did not move the position.
    EXPECT_EQ(cf_tell(f), 11);
    cf_read_vector(&v, f, 3, &deflt);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 2.0f);
    EXPECT_FLOAT_EQ(v.z, 3.0f);

    // A short read at the end gives the default but consumes what was there.
    EXPECT_EQ(cf_read_uint(f, 0, 0xDEADu), 0xDEADu);
    EXPECT_EQ(cf_tell(f), 25);
    EXPECT_EQ(cf_read_ubyte(f, 0, 0x55), 0x55);
    cf_close(f);
}

// ---------------------------------------------------------------------------
// Strings, lines and run-length data
// ---------------------------------------------------------------------------

TEST_F(CfileTest, StringsAreCutToTheBufferAndTheRestSkipped)
{
    ASSERT_EQ(init(), 0);
    cfile *w = cf_open("s.txt", "wb", CFILE_NORMAL, CF_TYPE_DATA);
    ASSERT_NE(w, nullptr);
    // This form ends the text with a zero byte, and a null pointer writes just that byte. The _len
    // form below writes a 4-byte length and no terminator.
    EXPECT_EQ(cf_write_string("hello world", w), 1);
    EXPECT_EQ(cf_write_string(nullptr, w), 1);
    EXPECT_EQ(cf_write_string_len("abcdefgh", w), 1);
    EXPECT_EQ(cf_write_string_len("", w), 1);
    EXPECT_EQ(cf_write_int(-5, w), 1);  // a negative length
    EXPECT_EQ(cf_write_int(1000000, w), 1);  // longer than the file
    EXPECT_EQ(cf_puts("xyz", w), 1);
    cf_close(w);
    // The two zeros after the text are its terminator and the null string. 8 0 0 0 is the length
    // of "abcdefgh", four zeros are the empty string, FB FF FF FF is -5 and 40 42 0F 00 is
    // 1000000.
    std::string expected = std::string("hello world") + bytes_of({0, 0, 8, 0, 0, 0}) + "abcdefgh" +
                           bytes_of({0, 0, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0x40, 0x42, 0x0F, 0}) + "xyz";
    EXPECT_EQ(read_file(user() + "/data/s.txt"), expected);

    cfile *f = cf_open("s.txt", "rb", CFILE_NORMAL, CF_TYPE_DATA);
    ASSERT_NE(f, nullptr);
    // Room for five characters and the terminator, so both longer strings are cut.
    char buf[6];
    cf_read_string(buf, sizeof(buf), f);
    EXPECT_STREQ(buf, "hello");
    // The text is cut to "hello" but read up to and including its zero byte, 11 + 1 = 12, so the
    // next read starts at the next string.
    EXPECT_EQ(cf_tell(f), 12);
    cf_read_string(buf, sizeof(buf), f);
    EXPECT_STREQ(buf, "");
    // The result is the length stored in the file, not the number of characters kept: 8 is
    // returned while buf holds five. The position still moves over the whole string, 13 + 4 + 8 =
    // 25.
    EXPECT_EQ(cf_read_string_len(buf, sizeof(buf), f), 8);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(cf_tell(f), 25);
    EXPECT_EQ(cf_read_string_len(buf, sizeof(buf), f), 0);
    // The stored length here is -5. It counts as empty, and only its own 4 bytes are consumed,
    // from 29 to 33.
    EXPECT_EQ(cf_read_string_len(buf, sizeof(buf), f), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(cf_tell(f), 33);
    // The stored length comes back even though only 3 bytes follow it, so a caller must not use
    // the result as an index into its buffer.
    EXPECT_EQ(cf_read_string_len(buf, sizeof(buf), f), 1000000);
    EXPECT_STREQ(buf, "xyz");
    EXPECT_EQ(cf_eof(f), 1);
    // At the end of the file not even the length can be read, which also gives 0. The result alone
    // does not tell this from an empty string.
    EXPECT_EQ(cf_read_string_len(buf, sizeof(buf), f), 0);
    cf_close(f);
}

TEST_F(CfileTest, LinesDropCarriageReturnsAndKeepLineFeeds)
{
    write_game("data/l.txt", "ab\r\ncd");
    write_game("data/long.txt", "0123456789\nx");
    ASSERT_EQ(init(), 0);
    cfile *f = cf_open("l.txt", "rt", CFILE_NORMAL, CF_TYPE_DATA);
    ASSERT_NE(f, nullptr);
    char buf[16];
    ASSERT_NE(cf_gets(buf, 16, f), nullptr);
    EXPECT_STREQ(buf, "ab\n");
    ASSERT_NE(cf_gets(buf, 16, f), nullptr);
    EXPECT_STREQ(buf, "cd");
    EXPECT_EQ(cf_gets(buf, 16, f), nullptr);
    cf_close(f);

    f = cf_open("long.txt", "rb", CFILE_NORMAL, CF_TYPE_DATA);
    ASSERT_NE(f, nullptr);
    // A size of 5 gives four characters and the terminator. The rest of the line stays for the
    // next call, unlike cf_read_line, which skips it.
    ASSERT_NE(cf_gets(buf, 5, f), nullptr);
    EXPECT_STREQ(buf, "0123");
    ASSERT_NE(cf_gets(buf, 16, f), nullptr);
    EXPECT_STREQ(buf, "456789\n");
    buf[0] = 'q';
    // A buffer of one byte has room for the terminator alone. The call still returns the buffer
    // and not null, and the 'q' shows that the terminator was really written.
    EXPECT_EQ(cf_gets(buf, 1, f), buf);
    EXPECT_STREQ(buf, "");
    cf_close(f);
}

// Whole lines lose their line end; a longer one is cut and its rest, of any
// length, is never taken for the next line.
TEST_F(CfileTest, LineReadsCutLongLinesAndSkipTheirRest)
{
    write_game("data/lines.txt", "ab\r\n0123456789" + std::string(600, 'z') + "\nlast");
    ASSERT_EQ(init(), 0);
    cfile *f = cf_open("lines.txt", "rt", CFILE_NORMAL, CF_TYPE_DATA);
    ASSERT_NE(f, nullptr);
    char buf[6];
    EXPECT_EQ(cf_read_line(f, buf, (int)sizeof(buf)), CF_LINE_WHOLE);
    EXPECT_STREQ(buf, "ab");
    // The line has 610 characters, of which five fit. The 605 left over are skipped in this one
    // call, so the next read starts at "last".
    EXPECT_EQ(cf_read_line(f, buf, (int)sizeof(buf)), CF_LINE_CUT);
    EXPECT_STREQ(buf, "01234");
    // The last line has no line feed, yet it counts as whole. The end is reported by the next
    // call, which also empties the buffer.
    EXPECT_EQ(cf_read_line(f, buf, (int)sizeof(buf)), CF_LINE_WHOLE);
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(cf_read_line(f, buf, (int)sizeof(buf)), CF_LINE_END);
    EXPECT_STREQ(buf, "");
    cf_close(f);
}

TEST_F(CfileTest, RunLengthPacketsAreClippedAtTheOutput)
{
    // Block 1 (6 bytes): run of 3 x 'a', literal "bcd" -> "aaabcd".
    // Block 2 (4 bytes): run of 6 x 'e' crossing the end, then literal of 4
    // crossing the end of block 3 (2 bytes) whose rest must be skipped.
    // Block 4 (3 bytes): literal "xyz".
    std::string data = bytes_of({0x82, 'a', 0x02, 'b', 'c', 'd', 0x85, 'e', 0x03, 'f', 'g', 'h', 'i', 0x02, 'x',
                                 'y', 'z'});
    write_game("data/maps/rle.pcx", data);
    ASSERT_EQ(init(), 0);
    cfile *f = cf_open("rle.pcx", "rb", CFILE_NORMAL, CF_TYPE_MAPS);
    ASSERT_NE(f, nullptr);

    char out[16];
    memset(out, '#', sizeof(out));
    // Three elements of 2 bytes ask for 6 bytes, and the result counts elements. The '#' behind
    // them shows that nothing was written past the block.
    EXPECT_EQ(cf_read_rle(out, 2, 3, f), 3);
    EXPECT_EQ(std::string(out, 7), "aaabcd#");

    memset(out, '#', sizeof(out));
    EXPECT_EQ(cf_read_rle(out, 1, 4, f), 4);
    // The run has 6 bytes and the block takes 4. The other two are dropped, not kept for the next
    // call, which starts with the control byte at offset 8.
    EXPECT_EQ(std::string(out, 5), "eeee#");
    EXPECT_EQ(cf_tell(f), 8);

    memset(out, '#', sizeof(out));
    EXPECT_EQ(cf_read_rle(out, 1, 2, f), 2);
    EXPECT_EQ(std::string(out, 3), "fg#");
    // The literal occupies offsets 9 to 12. Its unused 'h' and 'i' must be read over, or the next
    // call would take 'h' for a control byte.
    EXPECT_EQ(cf_tell(f), 13);

    memset(out, '#', sizeof(out));
    EXPECT_EQ(cf_read_rle(out, 1, 3, f), 3);
    EXPECT_EQ(std::string(out, 4), "xyz#");

    // Truncated input: what arrived is counted, whole elements returned.
    EXPECT_EQ(cf_seek(f, 13, CF_SEEK_SET), 0);
    memset(out, '#', sizeof(out));
    // 10 bytes are wanted and 3 arrive, so one whole element is returned (3 / 2 = 1). The odd
    // third byte is still stored, so the buffer can hold more than the result says.
    EXPECT_EQ(cf_read_rle(out, 2, 5, f), 1);
    EXPECT_EQ(std::string(out, 4), "xyz#");
    cf_close(f);
}

// ---------------------------------------------------------------------------
// Checksums
// ---------------------------------------------------------------------------

namespace {

// The CRC-32 a bit at a time, as the ".ibx" caches and other stored files
// carry it (reflected polynomial, starting from 0, no final inversion).
uint reference_crc32(uint crc, const ubyte *bytes, size_t size)
{
    for (size_t i = 0; i < size; i++) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; k++) {
            // The bit shifted out at the low end decides whether the polynomial is added. Working
            // from the low end goes with the reflected form of the constant.
            crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
        }
    }
    return crc;
}

}  // namespace

// The CRC of every length and alignment, whole and in pieces, and of files
// larger than one read of the file layer, is the bitwise one.
TEST_F(CfileTest, Crc32MatchesTheBitwiseSumAtEveryLengthAndSplit)
{
    std::vector<ubyte> data(70000);
    unsigned seed = 122;
    for (ubyte &b : data) {
        // A fixed start value gives the same bytes on every run. Unsigned arithmetic wraps without
        // harm, and the byte is taken from bit 16 up because the low bits of such a generator
        // repeat quickly.
        seed = seed * 1103515245u + 12345u;
        b = (ubyte)(seed >> 16);
    }
    // Nine starts in a row cover every offset within an 8-byte word, and the lengths from 0 to 79
    // take in blocks shorter than a word as well as uneven ends.
    for (size_t start = 0; start < 9; start++) {
        for (size_t len = 0; len < 80; len++) {
            ASSERT_EQ(cf_crc32_update(0, data.data() + start, (int)len), reference_crc32(0, data.data() + start, len))
                << start << " " << len;
        }
    }
    const uint whole = reference_crc32(0, data.data(), data.size());
    EXPECT_EQ(cf_crc32_update(0, data.data(), (int)data.size()), whole);
    for (size_t split : {1u, 7u, 8u, 13u, 4096u, 16383u, 16384u, 16385u, 69999u}) {
        // As there is no final inversion, the sum of the first piece can be passed on as the start
        // of the second, wherever the cut lies.
        const uint first = cf_crc32_update(0, data.data(), (int)split);
        EXPECT_EQ(cf_crc32_update(first, data.data() + split, (int)(data.size() - split)), whole) << split;
    }

    write_game("data/noise.txt", std::string(data.begin(), data.end()));
    ASSERT_EQ(init(), 0);
    uint crc = 0;
    EXPECT_EQ(cf_checksum_file_crc32("noise.txt", &crc), 1);
    EXPECT_EQ(crc, whole);
    EXPECT_EQ(cf_checksum_file_crc32("noise.txt", &crc, 40001), 1);
    EXPECT_EQ(crc, reference_crc32(0, data.data(), 40001));
}

TEST_F(CfileTest, ChecksumsOfKnownTextAndEmptyFiles)
{
    // By hand: the first sum goes 97, 195, 294 - 255 = 39 (0x27), the second 97, 292, 331, and 331
    // mod 255 = 76 (0x4C). The first sum ends up in the high byte.
    EXPECT_EQ(checksum_fletcher16_update(0, (const ubyte *)"abc", 3), 0x274C);
    EXPECT_EQ(cf_crc32_update(0, (const ubyte *)"abc", 3), 0xCA6598D0u);
    // An empty block gives (S * 256 + S mod 255) mod 65536.
    EXPECT_EQ(checksum_fletcher16_update(300, nullptr, 0), (300 * 256 + 300 % 255) % 65536);

    write_game("data/empty.txt", "");
    ASSERT_EQ(init(), 0);
    uint crc = 1;
    ushort sum = 1;
    EXPECT_EQ(cf_checksum_file_crc32("empty.txt", &crc), 1);
    EXPECT_EQ(cf_checksum_file_16("empty.txt", &sum), 1);
    EXPECT_EQ(crc, 0u);
    EXPECT_EQ(sum, 0);
    crc = 5;
    EXPECT_EQ(cf_checksum_file_crc32("missing.txt", &crc), 0);
    // A failed call clears the result. An empty file also gives 0, so only the return value tells
    // the two apart.
    EXPECT_EQ(crc, 0u);
}

TEST_F(CfileTest, ChecksumsMatchAnIndependentComputation)
{
    // 1000 and 1500 bytes: the 16-bit sum is taken in 512-byte chunks.
    std::mt19937 rng(1234);
    for (int size : {1000, 1500}) {
        std::string data;
        for (int i = 0; i < size; i++) {
            data += (char)(rng() & 0xFF);
        }
        write_game("data/sum" + std::to_string(size) + ".txt", data);
    }
    ASSERT_EQ(init(), 0);

    // Both sums start from the seed, and a sum above 255 loses just one 255 per byte. A chunk
    // seeded with a large earlier result therefore ends differently from one long pass. The script
    // prints the CRC, the chunked sum and the single-pass sum.
    const char *script =
        "import sys, crcmod\n"
        "crc = crcmod.mkCrcFun(0x104C11DB7, initCrc=0, rev=True, xorOut=0)\n"
        "def f16(seed, b):\n"
        "    s1 = s2 = seed\n"
        "    for x in b:\n"
        "        s1 += x\n"
        "        if s1 >= 255: s1 -= 255\n"
        "        s2 += s1\n"
        "    return (s1 * 256 + s2 % 255) % 65536\n"
        "data = open(sys.argv[1], 'rb').read()\n"
        "s = 0\n"
        "for i in range(0, len(data), 512): s = f16(s, data[i:i + 512])\n"
        "print(crc(data), s, f16(0, data))\n";
    for (int size : {1000, 1500}) {
        std::string name = "sum" + std::to_string(size) + ".txt";
        auto r = testutil::run_program("/usr/bin/python3", {"-c", script, game() + "/data/" + name});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        unsigned long want_crc = 0;
        unsigned want_sum = 0;
        unsigned one_pass = 0;
        ASSERT_EQ(sscanf(r.out.c_str(), "%lu %u %u", &want_crc, &want_sum, &one_pass), 3) << r.out;

        uint crc = 0;
        ushort sum = 0;
        // A length of -1 takes in the whole file, as the script does.
        EXPECT_EQ(cf_checksum_file_crc32(name.c_str(), &crc, -1, CF_TYPE_DATA), 1);
        EXPECT_EQ(cf_checksum_file_16(name.c_str(), &sum, -1, CF_TYPE_DATA), 1);
        EXPECT_EQ(crc, (uint)want_crc) << size;
        EXPECT_EQ(sum, want_sum) << size;
        EXPECT_NE(sum, one_pass) << "chunking must matter for " << size;

        // Chained by hand: 512 + the rest.
        std::string data = read_file(game() + "/data/" + name);
        ushort chained = checksum_fletcher16_update(0, (const ubyte *)data.data(), 512);
        // 1000 bytes split into 512 + 488 and 1500 into 512 + 512 + 476, so the third step is
        // needed for the larger size only.
        chained = checksum_fletcher16_update(chained, (const ubyte *)data.data() + 512, std::min(size - 512, 512));
        if (size > 1024) {
            chained = checksum_fletcher16_update(chained, (const ubyte *)data.data() + 1024, size - 1024);
        }
        EXPECT_EQ(chained, sum);

        // The first n bytes only, and the position kept.
        cfile *f = cf_open(name.c_str(), "rb", CFILE_NORMAL, CF_TYPE_DATA);
        ASSERT_NE(f, nullptr);
        cf_seek(f, 100, CF_SEEK_SET);
        EXPECT_EQ(cf_checksum_16(f, &sum, 512), 1);
        // 512 bytes are exactly one chunk, so a single update must agree.
        EXPECT_EQ(sum, checksum_fletcher16_update(0, (const ubyte *)data.data(), 512));
        EXPECT_EQ(cf_tell(f), 100);
        EXPECT_EQ(cf_checksum_crc32(f, &crc, 10), 1);
        EXPECT_EQ(crc, cf_crc32_update(0, (const ubyte *)data.data(), 10));
        cf_close(f);
    }
}

// ---------------------------------------------------------------------------
// Memory-mapped reads
// ---------------------------------------------------------------------------

TEST_F(CfileTest, MemoryMappedReadsOnlyForLooseFilesWithModeRb)
{
    write_game("data/models/m.tof", "mapped contents");
    std::string s = stage("p");
    write_file(s + "/data/models/packed.tof", "packed contents");
    pack(s, game() + "/data/p.bp");
    ASSERT_EQ(init(), 0);

    cfile *f = cf_open("m.tof", "rb", CFILE_MEMORY_MAPPED, CF_TYPE_MODELS);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(cf_mapped_data(f), nullptr);
    // The mapping is the bare file with no terminator, so the text has to be built with its
    // length.
    EXPECT_EQ(std::string((const char *)cf_mapped_data(f), (size_t)cf_mapped_length(f)), "mapped contents");
    // A mapped handle is not a readable one: its length is 0 and reads return nothing. The
    // contents are reached through cf_mapped_data and cf_mapped_length alone.
    EXPECT_EQ(cf_length(f), 0);
    char c;
    EXPECT_EQ(cf_read(&c, 1, 1, f), 0);
    EXPECT_EQ(cf_close(f), 0);

    EXPECT_EQ(cf_open("m.tof", "r", CFILE_MEMORY_MAPPED, CF_TYPE_MODELS), nullptr);
    EXPECT_EQ(cf_open("packed.tof", "rb", CFILE_MEMORY_MAPPED, CF_TYPE_MODELS), nullptr);
    // The same packed file opens normally, so the refusal above is due to the mapping and not to
    // the lookup.
    cfile *plain = cf_open("packed.tof", "rb", CFILE_NORMAL, CF_TYPE_MODELS);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(cf_mapped_data(plain), nullptr);
    EXPECT_EQ(read_all(plain), "packed contents");
    cf_close(plain);
}

// ---------------------------------------------------------------------------
// Names, writing and the write location
// ---------------------------------------------------------------------------

TEST_F(CfileTest, AddExtension)
{
    // The ending is compared without regard to case, so "SHIP.TBL" stays as it is. "abc" still
    // gets its "c", although it already ends in that letter, and "x.tb" gets the whole extension
    // because ".tb" is a different one.
    struct {
        const char *name;
        const char *ext;
        const char *want;
    } cases[] = {
        {"ship", ".tbl", "ship.tbl"},
        {"SHIP.TBL", ".tbl", "SHIP.TBL"},
        {"abc", "c", "abcc"},
        {"a.tbl", ".tbl", "a.tbl"},
        {"x.tb", ".tbl", "x.tb.tbl"},
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(cf_add_ext(c.name, c.ext), c.want) << c.name;
    }
    std::string long_name(124, 'n');
    EXPECT_STREQ(cf_add_ext(long_name.c_str(), ".tbl"), "");  // would need 128
    // 123 + 4 = 127 characters is the longest result. One more gives an empty string, never a
    // shortened name.
    std::string fits(123, 'n');
    EXPECT_EQ(std::string(cf_add_ext(fits.c_str(), ".tbl")), fits + ".tbl");
}

// Plain TEST without the fixture: these helpers work on their arguments and need no started layer.
TEST(CfileNames, ReplaceExtensionFromTheFirstDot)
{
    const struct {
        const char *name;
        const char *want;  // null: refused
        size_t out_size;
    } cases[] = {
        {"hull", "hull.tga", 64},
        {"hull.pcx", "hull.tga", 64},
        {"hull.old.pcx", "hull.tga", 64},
        {"hull.pcx", "hull.tga", 9},   // exactly fits with its terminator
        {"hull.pcx", nullptr, 8},      // one byte short
        {"", ".tga", 64},
    };
    for (const auto &c : cases) {
        char out[64] = "untouched";
        const int ok = cf_replace_ext(out, c.out_size, c.name, ".tga");
        EXPECT_EQ(ok, c.want ? 1 : 0) << c.name << " into " << c.out_size;
        if (c.want) {
            EXPECT_STREQ(out, c.want);
        }
    }
    // The buffer could hold the name, the 4 characters of the extension and the terminator within
    // its 8 spare bytes. The refusal is therefore about the length of the name itself.
    char out[CF_MAX_PATH_LENGTH + 8];
    const std::string too_long(CF_MAX_PATH_LENGTH, 'n');
    EXPECT_EQ(cf_replace_ext(out, sizeof(out), too_long.c_str(), ".tga"), 0);

    const ubyte bytes[] = {0x78, 0x56, 0x34, 0x12, 0xff};
    EXPECT_EQ(cf_le32(bytes), 0x12345678u);
    // Starts at an odd offset and reads 0x12, 0xFF, lowest byte first.
    EXPECT_EQ(cf_le16(bytes + 3), 0xff12);
    EXPECT_EQ((int)cf_le32((const ubyte *)"\xff\xff\xff\xff"), -1);
}

TEST_F(CfileTest, WritingCreatesTheFolderChainInTheWriteLocation)
{
    set_mods({"modA"});
    ASSERT_EQ(init(), 0);
    cfile *f = cf_open("brief.ogg", "wb", CFILE_NORMAL, CF_TYPE_VOICE_BRIEFINGS);
    ASSERT_NE(f, nullptr);
    // One element of 5 bytes was written, so the result is 1 and not 5.
    EXPECT_EQ(cf_write("voice", 5, 1, f), 1);
    EXPECT_EQ(cf_flush(f), 0);
    cf_close(f);
    EXPECT_EQ(read_file(user() + "/modA/data/voice/briefing/brief.ogg"), "voice");

    // Pilot files go to the user folder itself, even with a mod.
    f = cf_open("pilot.pl2", "wb", CFILE_NORMAL, CF_TYPE_SINGLE_PLAYERS);
    ASSERT_NE(f, nullptr);
    cf_close(f);
    EXPECT_TRUE(testutil::file_exists(user() + "/data/players/single/pilot.pl2"));

    // No write location for "any type".
    EXPECT_EQ(cf_open("x.txt", "wb", CFILE_NORMAL, CF_TYPE_ANY), nullptr);
    EXPECT_EQ(cf_open("x.txt", "wb", CFILE_NORMAL, 37), nullptr);
}

TEST_F(CfileTest, NamesWithFoldersOrOverlongNamesAreRefused)
{
    // The file lies one folder above the tables folder, where "../secret.txt" would reach it if
    // names were simply joined to the folder.
    write_game("data/secret.txt", "secret");
    write_game("data/tables/ok.tbl", "ok");
    ASSERT_EQ(init(), 0);

    // With ".tbl" the first name has exactly CF_MAX_NAME_CHARS characters and the second has one
    // more, so the limit itself is still allowed.
    std::string long_name = std::string(CF_MAX_NAME_CHARS - 4, 'n') + ".tbl";
    std::string too_long = std::string(CF_MAX_NAME_CHARS - 4, 'n') + "x.tbl";
    ASSERT_EQ(long_name.size(), (size_t)CF_MAX_NAME_CHARS);
    const char *bad[] = {"../secret.txt", "..", ".", "", "a/ok.tbl", "..\\secret.txt", too_long.c_str(),
                         "/etc/passwd"};
    for (const char *name : bad) {
        EXPECT_EQ(cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_TABLES), nullptr) << name;
        EXPECT_EQ(cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_ANY), nullptr) << name;
        EXPECT_EQ(cf_find_file(name, CF_TYPE_ANY, 0, nullptr, nullptr, nullptr), 0) << name;
        EXPECT_EQ(cf_exists(name, CF_TYPE_TABLES), 0) << name;
        EXPECT_EQ(cf_open(name, "wb", CFILE_NORMAL, CF_TYPE_TABLES), nullptr) << name;
        // Filled beforehand to show that a refusal empties the output instead of leaving old text
        // that could pass for a path.
        char path[CF_MAX_PATH_LENGTH] = "x";
        EXPECT_EQ(cf_build_path(path, sizeof(path), CF_TYPE_TABLES, name), 0) << name;
        EXPECT_STREQ(path, "");
    }
    EXPECT_FALSE(testutil::file_exists(user() + "/data/secret.txt"));
    EXPECT_EQ(cf_delete("../../secret.txt", CF_TYPE_TABLES), 0);
    EXPECT_TRUE(testutil::file_exists(game() + "/data/secret.txt"));

    // The longest accepted name is written, not cut.
    cfile *w = cf_open(long_name.c_str(), "wb", CFILE_NORMAL, CF_TYPE_TABLES);
    ASSERT_NE(w, nullptr);
    cf_close(w);
    EXPECT_TRUE(testutil::file_exists(user() + "/data/tables/" + long_name));

    // Engine code that built a path itself opens it unchanged.
    cfile *raw = cf_open_raw_path((game() + "/data/secret.txt").c_str(), "rb");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(read_all(raw), "secret");
    cf_close(raw);
    EXPECT_EQ(cf_open_raw_path(game().c_str(), "rb"), nullptr);  // a folder
}

TEST_F(CfileTest, PathsThatDoNotFitAreRefusedNotCut)
{
    write_game("data/tables/t.tbl", "t");
    ASSERT_EQ(init(), 0);
    // "/data/tables/t.tbl" takes 19 bytes with its terminator, which leaves a single byte for the
    // folder in front. The old text shows that the failure clears the buffer.
    char small[20] = "junk";
    EXPECT_EQ(cf_build_path(small, sizeof(small), CF_TYPE_TABLES, "t.tbl"), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(cf_find_file("t.tbl", CF_TYPE_TABLES, sizeof(small), small, nullptr, nullptr), 0);
    EXPECT_STREQ(small, "");
    char path[CF_MAX_PATH_LENGTH];
    EXPECT_EQ(cf_build_path(path, sizeof(path), CF_TYPE_TABLES, "t.tbl"), 1);
    EXPECT_EQ(std::string(path), user() + "/data/tables/t.tbl");
    // Without a name the result is the folder itself, with its slash at the end.
    EXPECT_EQ(cf_build_path(path, sizeof(path), CF_TYPE_ROOT, nullptr), 1);
    EXPECT_EQ(std::string(path), user() + "/");
    EXPECT_EQ(cf_build_path(path, sizeof(path), CF_TYPE_ANY, "t.tbl"), 0);

    // Before start-up the name is taken alone.
    cfile_exit();
    EXPECT_EQ(cf_build_path(path, sizeof(path), CF_TYPE_TABLES, "t.tbl"), 1);
    EXPECT_STREQ(path, "t.tbl");
}

TEST_F(CfileTest, WriteLocationHelpersIgnoreCase)
{
    write_user("DATA/Missions/M1.CV2", "mission");
    write_user("data/players/single/Old.pl2", "pilot");
    ASSERT_EQ(init(), 0);

    EXPECT_EQ(cf_exists("m1.cv2", CF_TYPE_MISSIONS), 1);
    EXPECT_EQ(cf_exists("m2.cv2", CF_TYPE_MISSIONS), 0);
    // A file that appears later in another case is seen at once.
    write_user("DATA/Missions/M2.Cv2", "later");
    EXPECT_EQ(cf_exists("m2.cv2", CF_TYPE_MISSIONS), 1);
    // The path comes back in the case used on disk, not in the case asked for.
    EXPECT_EQ(find("M2.CV2", CF_TYPE_ANY), user() + "/DATA/Missions/M2.Cv2");
    EXPECT_EQ(cf_exists("m1.cv2", CF_TYPE_TABLES), 0);
    EXPECT_EQ(cf_access("M1.cv2", CF_TYPE_MISSIONS, R_OK), 0);
    EXPECT_EQ(cf_access("nope.cv2", CF_TYPE_MISSIONS, R_OK), -1);

    cfile *f = cf_open("m1.cv2", "rb", CFILE_NORMAL, CF_TYPE_MISSIONS);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "mission");
    cf_close(f);

    // Writing to an existing name in another case replaces that file.
    f = cf_open("m1.cv2", "wb", CFILE_NORMAL, CF_TYPE_MISSIONS);
    ASSERT_NE(f, nullptr);
    cf_puts("new", f);
    cf_close(f);
    EXPECT_EQ(read_file(user() + "/DATA/Missions/M1.CV2"), "new");
    EXPECT_FALSE(testutil::file_exists(user() + "/data/missions/m1.cv2"));

    EXPECT_EQ(cf_rename("old.PL2", "new.pl2", CF_TYPE_SINGLE_PLAYERS), 0);
    EXPECT_EQ(read_file(user() + "/data/players/single/new.pl2"), "pilot");
    // Only the case changes. A search that ignores case finds the source under the new name too,
    // and that must not count as a name already taken.
    EXPECT_EQ(cf_rename("new.pl2", "New.pl2", CF_TYPE_SINGLE_PLAYERS), 0);
    EXPECT_TRUE(testutil::file_exists(user() + "/data/players/single/New.pl2"));
    // cf_rename gives 0 for success, 2 for a missing source and 1 when permission is lacking, as
    // the next test shows. cf_delete is the other way round: 1 means deleted and 0 means nothing
    // was.
    EXPECT_EQ(cf_rename("absent.pl2", "x.pl2", CF_TYPE_SINGLE_PLAYERS), 2);

    EXPECT_EQ(cf_delete("M1.cv2", CF_TYPE_MISSIONS), 1);
    EXPECT_FALSE(testutil::file_exists(user() + "/DATA/Missions/M1.CV2"));
    EXPECT_EQ(cf_delete("M1.cv2", CF_TYPE_MISSIONS), 0);
    EXPECT_EQ(cf_delete("", CF_TYPE_MISSIONS), 0);  // never the folder itself
    EXPECT_TRUE(std::filesystem::is_directory(user() + "/DATA/Missions"));
}

TEST_F(CfileTest, RenameWithoutPermissionIsReportedAsSuch)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind the superuser";
    }
    write_user("data/players/single/a.pl2", "a");
    ASSERT_EQ(init(), 0);
    std::string folder = user() + "/data/players/single";
    // Renaming changes the folder and not the file, so the write permission to take away is the
    // folder's.
    chmod(folder.c_str(), 0555);
    // EXPECT and not ASSERT, so that the permissions are given back below even when this check
    // fails. Without them the entries of the folder could not be removed.
    EXPECT_EQ(cf_rename("a.pl2", "b.pl2", CF_TYPE_SINGLE_PLAYERS), 1);
    chmod(folder.c_str(), 0755);
}

TEST_F(CfileTest, ChdirStackHoldsEightLevels)
{
    ASSERT_EQ(init(), 0);
    // The push does not create the folder; a missing one gives 2, as at the end of this test.
    std::filesystem::create_directories(user() + "/data/tables");
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(cf_chdir_push(CF_TYPE_TABLES), 0) << i;
    }
    // The ninth push is refused and changes nothing: the eight pops below are enough to come back
    // to the game folder, where init() had put the process.
    EXPECT_EQ(cf_chdir_push(CF_TYPE_TABLES), -1);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    EXPECT_EQ(std::filesystem::canonical(cwd), std::filesystem::canonical(user() + "/data/tables"));
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(cf_chdir_pop(), 0);
    }
    EXPECT_EQ(cf_chdir_pop(), -1);
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    EXPECT_EQ(std::filesystem::canonical(cwd), std::filesystem::canonical(game()));

    // A missing folder: 2, and the saved entry stays to be popped.
    EXPECT_EQ(cf_chdir_push(CF_TYPE_DEMOS), 2);
    EXPECT_EQ(cf_chdir_pop(), 0);
    EXPECT_EQ(cf_chdir_pop(), -1);
}

TEST_F(CfileTest, DeleteFilesInDirCountsRegularFilesAndKeepsFolders)
{
    write_user("data/cache/a.tmp", "a");
    write_user("data/cache/b.clr", "b");
    write_user("data/cache/.hidden", "h");
    write_user("data/cache/sub/c.tmp", "c");
    ASSERT_EQ(init(), 0);
    // Counts a.tmp, b.clr and the hidden file. The folder "sub" is neither counted nor entered, so
    // its file survives.
    EXPECT_EQ(cf_delete_files_in_dir(CF_TYPE_CACHE), 3);
    EXPECT_FALSE(testutil::file_exists(user() + "/data/cache/a.tmp"));
    EXPECT_FALSE(testutil::file_exists(user() + "/data/cache/.hidden"));
    EXPECT_TRUE(testutil::file_exists(user() + "/data/cache/sub/c.tmp"));
    EXPECT_EQ(cf_delete_files_in_dir(CF_TYPE_DEMOS), 0);  // no such folder
    // The working folder belongs to the whole process, so clearing a folder must leave it where it
    // was.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    EXPECT_EQ(std::filesystem::canonical(cwd), std::filesystem::canonical(game()));
}
