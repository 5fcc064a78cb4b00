// What the player made survives a failed write: every file the game keeps
// for a later run (pilot files, campaign save, settings file, credential
// store, HUD colour file) is written through its real writer and the real
// file layer into a temporary user folder, then rewritten while the write
// cannot succeed: a file-size limit (EFBIG, as a full disk gives), a folder
// that cannot be written, and a folder standing where the file should be.
// Each time the old file must stay byte for byte, no new file may be left
// beside it, and the writer must say it failed.
#include "mission/campaign_fixture.h"

#include "graphics/2d.h"
#include "hud/hudconfig.h"
#include "osapi/oscredentials.h"
#include "osapi/osregistry.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

using campaigntest::campaign_text;
using campaigntest::CampaignTest;
using campaigntest::mission_block;
using testutil::read_file;

namespace {

// Exit statuses of the child that runs a doomed write.
const int CHILD_WRITER_SAID_OK = 10;
const int CHILD_WRITER_SAID_FAILED = 11;

struct Writer {
    const char *name;
    std::function<std::string()> path;        // the file's full path
    std::function<void(int)> change;          // makes the next write's content carry g
    std::function<bool()> write;              // the real writer; true when it says it wrote
    std::function<int()> read_back;           // g as the game reads it back from the file
};

std::set<std::string> folder_names(const std::string &folder)
{
    std::set<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(folder)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// Root writes anywhere: a child that must meet a folder's permissions gives
// up the capabilities that let it pass them.
void drop_file_capabilities()
{
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    syscall(SYS_capset, &header, data);
}

class SaveFiles : public CampaignTest {
protected:
    void SetUp() override
    {
        CampaignTest::SetUp();
        prepare({{"run.cc2", campaign_text(mission_block("m1.cv2") + mission_block("m2.cv2"))}});
        std::strcpy(Player->campaign_file, "run");
        ASSERT_EQ(mission_campaign_load("run", Player, 1), 0);
        game_mode = GM_CAMPAIGN_MODE;
        ASSERT_EQ(gr_screen.gf_flip, nullptr) << "no screen: failures are reported on stderr, never in a popup";

        player &wing = Players[1];
        wing = player();
        wing.squad_bitmap = -1;
        std::strcpy(wing.callsign, "Bravo");
        wing.flags |= PLAYER_FLAG_IS_MULTI;
    }

    std::string user_file(const std::string &name) const { return user() + "/" + name; }

    std::vector<Writer> writers()
    {
        return {
            {"single-player pilot", [] { return single_path("Alpha.pl2"); },
             [](int g) { Player->show_tips = g; }, [] { return pilot_file_write(Player) == 0; },
             [] {
                 player p = player();
                 p.squad_bitmap = -1;
                 return pilot_file_read("Alpha", 1, &p) == 0 ? p.show_tips : -1;
             }},
            {"multiplayer pilot",
             [] {
                 char buf[CF_MAX_PATH_LENGTH];
                 cf_build_path(buf, sizeof(buf), CF_TYPE_MULTI_PLAYERS, "Bravo.plr");
                 return std::string(buf);
             },
             [](int g) { Players[1].stats.score = g; }, [] { return pilot_file_write(&Players[1]) == 0; },
             [] {
                 player p = player();
                 p.squad_bitmap = -1;
                 return pilot_file_read("Bravo", 0, &p) == 0 ? p.stats.score : -1;
             }},
            {"campaign save", [] { return single_path("Alpha.run.cs2"); },
             [](int g) { Player->stats.score = g; }, [] { return mission_campaign_save_with_retry() == 0; },
             [] {
                 player p = *Player;
                 p.stats.score = -1;
                 return mission_campaign_savefile_load("run", &p) ? p.stats.score : -1;
             }},
            {"settings file", [this] { return user_file("cv2_core.ini"); },
             [this](int g) { generation_ = g; },
             [this] {
                 const std::string value = std::to_string(generation_) + std::string(200, 'v');
                 return settings_write_string(nullptr, "SaveTest", value.c_str()) == 1;
             },
             [] { return std::atoi(settings_read_string(nullptr, "SaveTest", "-1")); }},
            {"credential store", [this] { return user_file(OS_CREDENTIALS_FILE_NAME); },
             [this](int g) { generation_ = g; },
             [this] {
                 const std::string secret = std::to_string(generation_) + "-" + std::string(100, 's');
                 return os_credential_set("save.test", secret.c_str()) == 1;
             },
             [] {
                 char out[256];
                 return os_credential_get("save.test", out, sizeof(out)) == 1 ? std::atoi(out) : -1;
             }},
            {"HUD colour file",
             [] {
                 char buf[CF_MAX_PATH_LENGTH];
                 cf_build_path(buf, sizeof(buf), CF_TYPE_PLAYERS, "mine.hcf");
                 return std::string(buf);
             },
             [](int g) { Hud_settings.gauge_colors[0].red = (ubyte)g; },
             [] { return hud_config_color_file_write("mine") == 1; },
             [] {
                 // Colour files are found through the index, as at the next start.
                 cf_build_file_index(nullptr);
                 Hud_settings.gauge_colors[0].red = 0;
                 hud_config_color_file_read("mine");
                 return (int)Hud_settings.gauge_colors[0].red;
             }},
        };
    }

    // Runs the writer in a child after prepare; the child's verdict.
    static int doomed_write(const Writer &w, const std::function<void()> &prepare)
    {
        testutil::ChildResult r = testutil::run_in_child([&] {
            prepare();
            _exit(w.write() ? CHILD_WRITER_SAID_OK : CHILD_WRITER_SAID_FAILED);
        });
        return r.exit_status;
    }

    int generation_ = 0;
};

TEST_F(SaveFiles, AFailedWriteLeavesTheOldFileAndNothingBesideIt)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        const std::string path = w.path();
        const std::string folder = std::filesystem::path(path).parent_path().string();

        w.change(7);
        ASSERT_TRUE(w.write());
        ASSERT_EQ(w.read_back(), 7);
        const std::string old = read_file(path);
        ASSERT_GT(old.size(), 64u);
        const std::set<std::string> names = folder_names(folder);

        // Writes past 64 bytes fail with EFBIG, as on a full disk.
        w.change(8);
        EXPECT_EQ(doomed_write(w, [] {
                      std::signal(SIGXFSZ, SIG_IGN);
                      const rlimit limit = {64, 64};
                      setrlimit(RLIMIT_FSIZE, &limit);
                  }),
                  CHILD_WRITER_SAID_FAILED)
            << "file-size limit";
        EXPECT_EQ(read_file(path), old) << "file-size limit";
        EXPECT_EQ(folder_names(folder), names) << "file-size limit";

        // A folder that cannot be written.
        w.change(9);
        chmod(folder.c_str(), 0555);
        EXPECT_EQ(doomed_write(w, drop_file_capabilities), CHILD_WRITER_SAID_FAILED) << "read-only folder";
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(read_file(path), old) << "read-only folder";
        EXPECT_EQ(folder_names(folder), names) << "read-only folder";

        // A successful write replaces the file whole.
        w.change(10);
        EXPECT_TRUE(w.write());
        EXPECT_EQ(w.read_back(), 10);
        EXPECT_EQ(folder_names(folder), names);
    }
}

TEST_F(SaveFiles, AFolderWhereTheFileShouldBeIsLeftAsItIs)
{
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.name);
        const std::string path = w.path();
        const std::string folder = std::filesystem::path(path).parent_path().string();
        std::filesystem::create_directories(path);
        testutil::write_file(path + "/inside", "kept");
        const std::set<std::string> names = folder_names(folder);

        w.change(3);
        EXPECT_FALSE(w.write());
        EXPECT_TRUE(std::filesystem::is_directory(path));
        EXPECT_EQ(read_file(path + "/inside"), "kept");
        EXPECT_EQ(folder_names(path), std::set<std::string>{"inside"});
        EXPECT_EQ(folder_names(folder), names) << "no new file left beside it";
        std::filesystem::remove_all(path);
    }
}

// The file layer itself: a write handle given up replaces nothing, and a
// private file gets mode 0600 whatever the old one had.
TEST_F(SaveFiles, DiscardedAndPrivateWrites)
{
    const std::string path = single_path("notes.txt");
    testutil::write_file(path, "old");
    const std::set<std::string> names = folder_names(std::filesystem::path(path).parent_path().string());

    cfile *f = cf_open("notes.txt", "wb", CFILE_NORMAL, CF_TYPE_SINGLE_PLAYERS);
    ASSERT_NE(f, nullptr);
    cf_write("new and longer", 1, 14, f);
    EXPECT_EQ(read_file(path), "old") << "nothing replaced while the file is open";
    cf_close_discard(f);
    EXPECT_EQ(read_file(path), "old");
    EXPECT_EQ(folder_names(std::filesystem::path(path).parent_path().string()), names);

    chmod(path.c_str(), 0644);
    f = cf_open_raw_path(path.c_str(), "wb", CFILE_PRIVATE);
    ASSERT_NE(f, nullptr);
    cf_write("secret", 1, 6, f);
    ASSERT_EQ(cf_close(f), 0);
    EXPECT_EQ(read_file(path), "secret");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // An ordinary write keeps the old file's mode.
    chmod(path.c_str(), 0640);
    f = cf_open("notes.txt", "wb", CFILE_NORMAL, CF_TYPE_SINGLE_PLAYERS);
    ASSERT_NE(f, nullptr);
    cf_write("plain", 1, 5, f);
    ASSERT_EQ(cf_close(f), 0);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A failed campaign save is said on stderr where no screen is up.
TEST_F(SaveFiles, AFailedCampaignSaveIsReportedOnStderr)
{
    ASSERT_EQ(mission_campaign_save(), 0);
    testutil::ChildResult r = testutil::run_in_child([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(mission_campaign_save_with_retry() == EFBIG ? 0 : 1);
    });
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_NE(r.err.find("Failed to save the campaign progress of Alpha: File too large"), std::string::npos)
        << r.err;
}

}  // namespace
