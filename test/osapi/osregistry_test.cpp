/*
 * Puts an ini file into a temporary HOME, reads or changes it through the settings calls and
 * compares the values and the whole file text. A lookup that finds nothing gives the caller's
 * default, while a write saves the parsed sections again as a whole, so comments and stray lines
 * are lost. The Password key of section TQO takes its own path: reads and writes move it from the
 * file into the credential store. HOME decides where both files lie, and the user folder must
 * exist before a write can succeed.
 */
#include "osapi/oscredentials.h"
#include "osapi/osregistry.h"
#include "support/test_util.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using testutil::read_file;
using testutil::write_file;

namespace {

// A temporary HOME with the user folder in place.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(home_.file("Library/MRV Zorevoze")); }

    std::string ini_path() const { return home_.file("Library/MRV Zorevoze/cv2_core.ini"); }
    void write_ini(const std::string &text) const { write_file(ini_path(), text); }
    std::string ini() const { return read_file(ini_path()); }

    testutil::ScopedHome home_;
};

}  // namespace

TEST_F(SettingsTest, PathIsBuiltFromHomeAndTheUserFolder)
{
    // The path is allocated for the caller, who releases it with mem_free.
    char *path = settings_file_path();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), ini_path());
    mem_free(path);
}

TEST_F(SettingsTest, CommentsAndBlanksAroundLinesAreRemoved)
{
    // Whichever of ; and # comes first cuts the line, so a#b;c gives "a" and x;y#z gives "x".
    // Blanks, tabs and the carriage return at the ends of the line go too. "Empty=" is a present
    // key with an empty value, so the default is not used.
    write_ini("; leading comment\n"
              "# another\n"
              "[Default]\n"
              "MaxFPS=60 ; cap\n"
              "   Gamma=1.8\t\r\n"
              "Note=a#b;c\n"
              "Url=x;y#z\n"
              "\n"
              "Empty=\n");
    // A null section name stands for Default; both forms reach the same entries.
    EXPECT_EQ(settings_read_uint(nullptr, "MaxFPS", 120), 60u);
    EXPECT_STREQ(settings_read_string(nullptr, "MaxFPS", "none"), "60");
    EXPECT_STREQ(settings_read_string("Default", "Gamma", "none"), "1.8");
    EXPECT_STREQ(settings_read_string(nullptr, "Note", "none"), "a");
    EXPECT_STREQ(settings_read_string(nullptr, "Url", "none"), "x");
    EXPECT_STREQ(settings_read_string(nullptr, "Empty", "none"), "");
}

TEST_F(SettingsTest, SectionAndEntryLinesFollowTheSyntax)
{
    // Trimming covers the ends of a line but not the inside: "CurrentJoystick = 1" gives a key
    // ending in a blank and the value " 1", and "[ Spaced ]" keeps its blanks. An entry splits at
    // its first equals sign, so "Path=a=b" has the value "a=b".
    write_ini("Orphan=1\n"          // before any section: ignored
              "[Video]trailing\n"   // text after "]" ignored
              "Mode=OGL\n"
              "[Broken\n"           // no "]": ignored, section stays Video
              "Depth=32\n"
              "[]\n"                // empty name: ignored
              "Filter=2\n"
              "no equals sign\n"
              "=7\n"                // empty key
              "[ Spaced ]\n"
              "CurrentJoystick = 1\n"
              "Path=a=b\n");
    struct {
        const char *section;
        const char *key;
        const char *expected;  // null: not found
    } cases[] = {
        {nullptr, "Orphan", nullptr},
        {"Video", "Mode", "OGL"},
        {"Video", "Depth", "32"},
        {"Video", "Filter", "2"},
        {"Broken", "Depth", nullptr},
        {"Video", "no equals sign", nullptr},
        {"Video", "", nullptr},
        {"Spaced", "CurrentJoystick", nullptr},
        {" Spaced ", "CurrentJoystick", nullptr},
        {" Spaced ", "CurrentJoystick ", " 1"},
        {" Spaced ", "Path", "a=b"},
        {"video", "Mode", nullptr},  // names are compared exactly
        {"Video", "mode", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + "/" + c.key);
        // The comparison below is between pointers: a failed lookup returns the caller's own
        // default, not a copy.
        const char *missing = "missing";
        const char *got = settings_read_string(c.section, c.key, missing);
        if (c.expected) {
            EXPECT_STREQ(got, c.expected);
        } else {
            EXPECT_EQ(got, missing);
        }
    }
    EXPECT_EQ(settings_read_uint(" Spaced ", "CurrentJoystick ", 9), 1u);
}

TEST_F(SettingsTest, DuplicateSectionsStaySeparate)
{
    write_ini("[Network]\nConnectionSpeed=3\n\n[Video]\nMode=OGL\n\n[Network]\nForcePort=7808\nConnectionSpeed=5\n");
    // The first Network section has no such key, so the lookup must go on to the next section of
    // that name.
    EXPECT_EQ(settings_read_uint("Network", "ForcePort", 0), 7808u);
    EXPECT_EQ(settings_read_uint("Network", "ConnectionSpeed", 0), 3u);  // the first section wins

    ASSERT_EQ(settings_write_string("Network", "CustomIP", "10.0.0.1"), 1);
    EXPECT_EQ(ini(), "[Network]\nConnectionSpeed=3\nCustomIP=10.0.0.1\n\n"
                     "[Video]\nMode=OGL\n\n"
                     "[Network]\nForcePort=7808\nConnectionSpeed=5\n\n");
}

TEST_F(SettingsTest, WriteRewritesTheWholeFileInItsOwnForm)
{
    write_ini("# settings\n"
              "Stray=1\n"
              "\n"
              "[Default]\n"
              "  LastPlayer=Kel   ; who played last\n"
              "junk line\n"
              "\n\n"
              "[Sound]\r\n"
              "SoundSampleRate=22050\r\n");
    // What was not parsed as a section or entry is lost, as are carriage returns, and a blank line
    // closes each section. The value is the largest 32-bit unsigned number, which would print as
    // -1 if handled as signed.
    ASSERT_EQ(settings_write_uint(nullptr, "ScreenshotNum", 4294967295u), 1);
    EXPECT_EQ(ini(), "[Default]\nLastPlayer=Kel\nScreenshotNum=4294967295\n\n"
                     "[Sound]\nSoundSampleRate=22050\n\n");

    // Replacing a value keeps its place; a new section goes at the end.
    ASSERT_EQ(settings_write_string(nullptr, "LastPlayer", "Mira"), 1);
    ASSERT_EQ(settings_write_string("TQO", "Login", "mira"), 1);
    EXPECT_EQ(ini(), "[Default]\nLastPlayer=Mira\nScreenshotNum=4294967295\n\n"
                     "[Sound]\nSoundSampleRate=22050\n\n"
                     "[TQO]\nLogin=mira\n\n");

    // A null text removes the key; the section stays.
    ASSERT_EQ(settings_write_string("Sound", "SoundSampleRate", nullptr), 1);
    EXPECT_EQ(ini(), "[Default]\nLastPlayer=Mira\nScreenshotNum=4294967295\n\n"
                     "[Sound]\n\n"
                     "[TQO]\nLogin=mira\n\n");
}

TEST_F(SettingsTest, ValueWithCommentCharacterIsCutWhenReadBack)
{
    // The text goes into the file uncut, but # starts a comment on the next read, so the value
    // comes back shorter than it was written.
    ASSERT_EQ(settings_write_string(nullptr, "GammaD3D", "1.5#x"), 1);
    EXPECT_EQ(ini(), "[Default]\nGammaD3D=1.5#x\n\n");
    EXPECT_STREQ(settings_read_string(nullptr, "GammaD3D", "none"), "1.5");
}

TEST_F(SettingsTest, WriteRefusesLineEndsThatWouldForgeEntries)
{
    write_ini("[Default]\nLastPlayer=Kel\n");
    // A line end in the value would be read back as lines of their own, here a new section with
    // its own entry. Key and section name are held to the same rule. The file must stay as it was,
    // without even the closing blank line that a rewrite adds.
    EXPECT_EQ(settings_write_string(nullptr, "LastPlayer", "x\n[TQO]\nCV2CoreTQO=1"), 0);
    EXPECT_EQ(settings_write_string(nullptr, "Last\rPlayer", "x"), 0);
    EXPECT_EQ(settings_write_string("De\nfault", "LastPlayer", "x"), 0);
    EXPECT_EQ(ini(), "[Default]\nLastPlayer=Kel\n");
}

TEST_F(SettingsTest, MissingFileGivesDefaultsAndAWriteCreatesIt)
{
    const char *english = "English";
    EXPECT_EQ(settings_read_string(nullptr, "Language", english), english);
    EXPECT_EQ(settings_read_uint("Network", "ForcePort", 42), 42u);

    ASSERT_EQ(settings_write_string(nullptr, "Language", "German"), 1);
    EXPECT_EQ(ini(), "[Default]\nLanguage=German\n\n");
    EXPECT_STREQ(settings_read_string(nullptr, "Language", english), "German");
}

TEST_F(SettingsTest, UnsignedReadsFollowAtoi)
{
    // Digits count up to the first other character, so 17xyz gives 17 and abc gives 0. -1 wraps to
    // 4294967295, and the blank in " 8" is skipped. F is present but empty and gives 0; G is
    // absent and gives the default 77.
    write_ini("[Default]\nA=42\nB=abc\nC=-1\nD=17xyz\nE= 8\nF=\n");
    struct {
        const char *key;
        uint expected;
    } cases[] = {
        {"A", 42u}, {"B", 0u}, {"C", 4294967295u}, {"D", 17u}, {"E", 8u}, {"F", 0u}, {"G", 77u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(settings_read_uint(nullptr, c.key, 77u), c.expected);
    }
}

TEST_F(SettingsTest, LongLinesAreReadWholeAndStringsCutAt1023)
{
    const std::string long_value(5000, 'v');
    write_ini("[Default]\nBig=" + long_value + "\nAfter=1");  // last line without a line end
    const char *got = settings_read_string(nullptr, "Big", "none");
    // The cut applies to the returned string, not to the parsed line, so the entry behind it is
    // still found.
    EXPECT_EQ(std::string(got), std::string(1023, 'v'));
    EXPECT_EQ(settings_read_uint(nullptr, "After", 0), 1u);

    // The whole value survives a rewrite.
    ASSERT_EQ(settings_write_uint(nullptr, "Other", 2), 1);
    EXPECT_EQ(ini(), "[Default]\nBig=" + long_value + "\nAfter=1\nOther=2\n\n");
}

TEST_F(SettingsTest, LongHomeIsNeverCut)
{
    // A HOME far beyond the old 127-character limit.
    const std::string deep = home_.path() + "/" + std::string(120, 'h') + "/" + std::string(120, 'o');
    std::filesystem::create_directories(deep + "/Library/MRV Zorevoze");
    setenv("HOME", deep.c_str(), 1);

    ASSERT_EQ(settings_write_uint(nullptr, "MaxFPS", 60), 1);
    EXPECT_EQ(read_file(deep + "/Library/MRV Zorevoze/cv2_core.ini"), "[Default]\nMaxFPS=60\n\n");
    EXPECT_EQ(settings_read_uint(nullptr, "MaxFPS", 0), 60u);
}

TEST_F(SettingsTest, UnusablePathFailsWithoutWritingElsewhere)
{
    std::filesystem::remove_all(home_.file("Library"));

    // No user folder: the write is lost and reported, nothing is created.
    EXPECT_EQ(settings_write_uint(nullptr, "MaxFPS", 60), 0);
    EXPECT_TRUE(std::filesystem::is_empty(home_.path()));

    // A HOME longer than the system allows a path to be.
    const std::string too_long = home_.path() + "/" + std::string(5000, 'x');
    setenv("HOME", too_long.c_str(), 1);
    EXPECT_EQ(settings_write_uint(nullptr, "MaxFPS", 60), 0);
    // Reads report no error: without a usable path they give the caller's default.
    EXPECT_EQ(settings_read_uint(nullptr, "MaxFPS", 5), 5u);
    EXPECT_TRUE(std::filesystem::is_empty(home_.path()));

    unsetenv("HOME");
    EXPECT_EQ(settings_file_path(), nullptr);
    EXPECT_EQ(settings_write_uint(nullptr, "MaxFPS", 60), 0);
    EXPECT_EQ(settings_read_uint(nullptr, "MaxFPS", 5), 5u);
}

TEST_F(SettingsTest, ListOperationsWorkOnTheirOwn)
{
    EXPECT_EQ(settings_load(home_.file("nothing.ini").c_str()), nullptr);

    // Removing from an empty list changes nothing.
    settings_list *list = settings_set_value(nullptr, "A", "k", nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->sections, nullptr);
    list = settings_set_value(list, "A", "k", "1");
    list = settings_set_value(list, nullptr, "d", "2");
    // Replacing keeps the place of k, so it still comes before j in the saved file.
    list = settings_set_value(list, "A", "k", "3");
    list = settings_set_value(list, "A", "j", "4");
    EXPECT_STREQ(settings_find_value(list, "A", "k"), "3");
    EXPECT_STREQ(settings_find_value(list, "Default", "d"), "2");

    const std::string other = home_.file("other.ini");
    ASSERT_EQ(settings_save(list, other.c_str()), 1);
    settings_free(list);
    EXPECT_EQ(read_file(other), "[A]\nk=3\nj=4\n\n[Default]\nd=2\n\n");

    EXPECT_EQ(settings_save(nullptr, home_.file("no/such/folder.ini").c_str()), 0);
}

// The tracker password moves out of the settings file into the credential
// store and never goes back.
namespace {
// Follows HOME at the time of the call. With HOME unset or empty it gives an empty string rather
// than a path under the root folder.
std::string store_path()
{
    const char *home = getenv("HOME");
    return home && *home ? std::string(home) + "/Library/MRV Zorevoze/" OS_CREDENTIALS_FILE_NAME : std::string();
}
}  // namespace

TEST_F(SettingsTest, PasswordReadMovesItToTheCredentialStore)
{
    write_ini("[TQO]\nCV2CoreTQO=1\nLogin=mira\nPassword=s3cret pw\n");
    // The read gives the value from the file and, as a side effect, copies it into the credential
    // store. The store is checked before any write takes place, so the copy can only come from
    // this read.
    EXPECT_STREQ(settings_read_string("TQO", "Password", ""), "s3cret pw");

    struct stat st;
    ASSERT_EQ(stat(store_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(read_file(store_path()).find("s3cret"), std::string::npos);

    // The next write of any key drops it from the settings file.
    ASSERT_EQ(settings_write_string("TQO", "Login", "mira2"), 1);
    EXPECT_EQ(ini(), "[TQO]\nCV2CoreTQO=1\nLogin=mira2\n\n");
    EXPECT_STREQ(settings_read_string("TQO", "Password", ""), "s3cret pw");

    char out[100];
    EXPECT_EQ(os_credential_get(OS_CREDENTIAL_TRACKER_PASSWORD, out, sizeof(out)), 1);
    EXPECT_STREQ(out, "s3cret pw");
}

TEST_F(SettingsTest, AnyWriteMigratesAPasswordNotYetRead)
{
    write_ini("[Default]\nMaxFPS=60\n[TQO]\nPassword=first\n[TQO]\nPassword=second\n");
    ASSERT_EQ(settings_write_uint(nullptr, "MaxFPS", 30), 1);
    // Both Password entries go, while their sections stay, now empty. If the second were left, a
    // later read would find it and prefer it to the stored value.
    EXPECT_EQ(ini(), "[Default]\nMaxFPS=30\n\n[TQO]\n\n[TQO]\n\n");
    // The value a read would have found is the one kept.
    EXPECT_STREQ(settings_read_string("TQO", "Password", ""), "first");
}

TEST_F(SettingsTest, PasswordInTheFileWinsOverAnOlderStoredOne)
{
    ASSERT_EQ(os_credential_set(OS_CREDENTIAL_TRACKER_PASSWORD, "old"), 1);
    write_ini("[TQO]\nPassword=edited\n");
    // The first read takes the file's value although the store holds another. The write then moves
    // the entry out of the file, so the second read shows that the stored value was replaced too.
    EXPECT_STREQ(settings_read_string("TQO", "Password", ""), "edited");
    ASSERT_EQ(settings_write_uint(nullptr, "MaxFPS", 30), 1);
    EXPECT_STREQ(settings_read_string("TQO", "Password", ""), "edited");
}

TEST_F(SettingsTest, WritingThePasswordGoesToTheStoreOnly)
{
    write_ini("[TQO]\nLogin=mira\nPassword=stale\n");
    // The old entry is dropped from the file without being moved to the store, where it would
    // replace the new one.
    ASSERT_EQ(settings_write_string("TQO", "Password", "fresh"), 1);
    EXPECT_EQ(ini(), "[TQO]\nLogin=mira\n\n");
    EXPECT_STREQ(settings_read_string("TQO", "Password", "none"), "fresh");

    // Same key in another section is an ordinary setting.
    ASSERT_EQ(settings_write_string("Other", "Password", "plain"), 1);
    EXPECT_NE(ini().find("[Other]\nPassword=plain\n"), std::string::npos);

    // A null text forgets the stored password.
    ASSERT_EQ(settings_write_string("TQO", "Password", nullptr), 1);
    const char *none = "none";
    EXPECT_EQ(settings_read_string("TQO", "Password", none), none);
}

TEST_F(SettingsTest, PasswordStaysInTheFileWhenTheStoreCannotTakeIt)
{
    // A folder where the store's file should be: the store cannot be written.
    std::filesystem::create_directories(store_path());
    write_ini("[TQO]\nPassword=keepme\n");
    // An entry leaves the file only once the store has taken it. A store that refuses it does not
    // make the write of another key fail.
    ASSERT_EQ(settings_write_uint(nullptr, "MaxFPS", 30), 1);
    EXPECT_EQ(ini(), "[TQO]\nPassword=keepme\n\n[Default]\nMaxFPS=30\n\n");
    EXPECT_STREQ(settings_read_string("TQO", "Password", ""), "keepme");

    // Writing a new password that the store refuses fails and leaves the file alone.
    EXPECT_EQ(settings_write_string("TQO", "Password", "other"), 0);
    EXPECT_EQ(ini(), "[TQO]\nPassword=keepme\n\n[Default]\nMaxFPS=30\n\n");
}

TEST_F(SettingsTest, PasswordIsNeverPrinted)
{
    write_ini("[TQO]\nPassword=hunter22\n");
    // The child's output streams are captured, and its calls cover the read that moves the
    // password, an ordinary write, a direct password write and a read from the store. Both
    // passwords share their first letters, so one search finds either. The files it writes remain
    // under the shared HOME, where the parent checks them.
    auto r = testutil::run_in_child([] {
        settings_read_string("TQO", "Password", "");
        settings_write_uint(nullptr, "MaxFPS", 30);
        settings_write_string("TQO", "Password", "hunter33");
        settings_read_string("TQO", "Password", "");
    });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out.find("hunter"), std::string::npos);
    EXPECT_EQ(r.err.find("hunter"), std::string::npos);
    EXPECT_EQ(ini().find("hunter"), std::string::npos);
    EXPECT_STREQ(settings_read_string("TQO", "Password", ""), "hunter33");
}
