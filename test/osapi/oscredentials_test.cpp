/*
 * Saves, reads back and removes named secrets under a temporary HOME, then looks at the store file
 * itself for clear text, permissions and leftovers. Most reads go through get, which folds the
 * result code into a string so that one comparison covers both. The user folder must exist before
 * a secret can be saved, so the fixture creates it first.
 */
#include "osapi/oscredentials.h"
#include "support/test_util.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using testutil::read_file;
using testutil::write_file;

namespace {

class CredentialsTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(home_.file("Library/MRV Zorevoze")); }
    std::string store() const { return home_.file("Library/MRV Zorevoze/" OS_CREDENTIALS_FILE_NAME); }
    static std::string get(const char *name)
    {
        char out[256];
        const int r = os_credential_get(name, out, sizeof(out));
        // A found secret comes back as itself, an absent one as "<0>" and a failed read as "<-1>",
        // which keeps an empty secret apart from a missing one.
        return r == 1 ? std::string(out) : "<" + std::to_string(r) + ">";
    }
    static unsigned mode_of(const std::string &path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0 ? (unsigned)(st.st_mode & 0777) : 0xFFFFu;
    }

    testutil::ScopedHome home_;
};

}  // namespace

TEST_F(CredentialsTest, SecretsRoundTripWithoutClearText)
{
    // A line break and bytes outside plain text try the encoding of a store that is kept line by
    // line. There is no zero byte, so c_str passes all 17.
    const std::string odd("line\nbreak \xff\x01 end", 17);
    struct {
        const char *name;
        std::string secret;
    } cases[] = {
        {"tracker_password", "pass word"},
        {"chat.server-1", odd},
        {"empty", ""},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(os_credential_set(c.name, c.secret.c_str()), 1) << c.name;
    }
    for (const auto &c : cases) {
        EXPECT_EQ(get(c.name), c.secret) << c.name;
    }
    const std::string text = read_file(store());
    EXPECT_EQ(text.find("pass word"), std::string::npos);
    EXPECT_EQ(text.find("break"), std::string::npos);

    // Replacing keeps the others.
    ASSERT_EQ(os_credential_set("tracker_password", "new"), 1);
    EXPECT_EQ(get("tracker_password"), "new");
    EXPECT_EQ(get("chat.server-1"), odd);

    ASSERT_EQ(os_credential_remove("tracker_password"), 1);
    EXPECT_EQ(get("tracker_password"), "<0>");
    EXPECT_EQ(get("chat.server-1"), odd);
    EXPECT_EQ(os_credential_remove("never_there"), 1);
}

TEST_F(CredentialsTest, StoreIsPrivateWhateverTheUmask)
{
    const mode_t old_mask = umask(0);
    // The file is already there with mode 0644 and the umask masks nothing, so 0600 can come only
    // from os_credential_set itself. The umask belongs to the whole process and is put back.
    write_file(store(), "");
    chmod(store().c_str(), 0644);
    EXPECT_EQ(os_credential_set("tracker_password", "x"), 1);
    umask(old_mask);
    EXPECT_EQ(mode_of(store()), 0600u);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto &e : std::filesystem::directory_iterator(home_.file("Library/MRV Zorevoze"))) {
        (void)e;
        files++;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(CredentialsTest, BadNamesAndShortBuffersAreRefused)
{
    const std::string too_long(OS_CREDENTIAL_NAME_MAX + 1, 'n');
    const char *bad_names[] = {"", "with space", "a\nb", "a=b", too_long.c_str()};
    for (const char *name : bad_names) {
        EXPECT_EQ(os_credential_set(name, "x"), 0) << name;
    }
    EXPECT_EQ(os_credential_set(nullptr, "x"), 0);
    EXPECT_FALSE(testutil::file_exists(store()));

    ASSERT_EQ(os_credential_set("p", "12345"), 1);
    // Five characters need six bytes with the terminator. The short buffer is emptied, not filled
    // with a part.
    char small[5] = "zzzz";
    EXPECT_EQ(os_credential_get("p", small, sizeof(small)), -1);
    EXPECT_STREQ(small, "");
    char fits[6];
    EXPECT_EQ(os_credential_get("p", fits, sizeof(fits)), 1);
    EXPECT_STREQ(fits, "12345");
}

TEST_F(CredentialsTest, DamagedLinesAreSkipped)
{
    // Values are pairs of hex digits: 6869 reads as "hi" and 4142 as "AB", even without a final
    // line end. 123 has an odd length and zz is not hex; neither spoils the lines around it.
    write_file(store(), "good 6869\nodd 123\nbad zz\nno_space\n\nbad name 41\nlast 4142");
    EXPECT_EQ(get("good"), "hi");
    EXPECT_EQ(get("odd"), "<0>");
    EXPECT_EQ(get("bad"), "<0>");
    EXPECT_EQ(get("last"), "AB");
}

TEST_F(CredentialsTest, NoUserFolderOrHomeMeansNoStore)
{
    std::filesystem::remove_all(home_.file("Library"));
    EXPECT_EQ(os_credential_set("p", "x"), 0);
    EXPECT_EQ(get("p"), "<0>");
    EXPECT_TRUE(std::filesystem::is_empty(home_.path()));

    unsetenv("HOME");
    EXPECT_EQ(os_credential_set("p", "x"), 0);
    EXPECT_EQ(get("p"), "<0>");
}

TEST_F(CredentialsTest, UnreadableStoreIsNotOverwritten)
{
    // A store we cannot parse as a file is left alone rather than replaced
    // by one holding a single secret.
    std::filesystem::create_directories(store());
    EXPECT_EQ(os_credential_set("p", "x"), 0);
    // -1 tells an unreadable store from a missing one, which gives 0.
    EXPECT_EQ(get("p"), "<-1>");
    EXPECT_TRUE(std::filesystem::is_directory(store()));
}
