// The training menu headless: its "menu.tbl" section, a mask drawn by uiart,
// frames on the recording renderer with scripted input, the fatal errors in
// a child process.

#include "menuui/trainingmenu.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "gamesnd/gamesnd.h"
#include "gamesnd/gamesnd_internal.h"
#include "osapi/osapi.h"
#include "support/recording_renderer.h"

#include <filesystem>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Each test starts from a built menu.tbl, mask and pictures, but with no menu open: SetUp never
// calls the menu, so the first frame() opens it. Tests then feed one scripted input per frame and
// read the outcome from the recorded renderer calls, the pending event count or a child's error
// text. A test that rewrites the table has to rescan, and has to close a menu already open, before
// its next frame.
class TrainingMenu : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        const std::string iface = game() + "/data/interface";
        std::filesystem::create_directories(iface);
        // Regions 1 to 3, and a 4 that the menu does not know.
        testutil::write_file(game() + "/train.ui", "res 640 480\nmask TTrain-m\nregion 60 100 200 80 1\n"
                                                   "region 60 220 200 80 2\nregion 60 380 140 50 3\n"
                                                   "region 400 380 100 50 4\n");
        // uiart writes the mask into the interface folder, beside the pictures made below; a
        // failed run stops the set-up here with the tool's error text.
        auto r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/uiart",
                                       {"-o", iface, game() + "/train.ui"}, {}, "", 120);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        ASSERT_TRUE(make_flat_pcx(iface + "/TTrain.pcx", 640, 480, "#304050"));
        ASSERT_TRUE(make_flat_pcx(iface + "/TTrainSmall.pcx", 320, 240, "#304050"));
        write_menu("TTrain");
        rescan();
        bm_init();
        gameseq_init();
    }
    void TearDown() override
    {
        // Runs even when the test opened the menu only in a child process or has already closed
        // it, so closing with nothing open must do no harm.
        training_menu_close();
        UiSoundTest::TearDown();
    }
    void write_menu(const std::string &background, const std::string &extra = "")
    {
        testutil::write_file(game() + "/data/tables/menu.tbl",
                             "[MAIN HALL]\nHall Hall-m\n\"Exit\" 0 x\n\n[TRAINING MENU]\n" + background +
                                 " TTrain-m\n\"Flight drills\" 1 f\n\"Weapons drills\" 2 w\n\"Back\" 3 b\n" + extra);
    }
    void frame(const Input &in)
    {
        ui_.queue(in);
        os_poll();
        // The menu takes seconds: an input of 10 ms arrives as 0.01.
        training_menu_do_frame((float)in.dt_ms / 1000.0f);
    }
    // Press in one frame, release in the next; true when the release frame
    // started the click sound.
    bool click(int x, int y)
    {
        frame(press_at(x, y));
        // Read after the press frame, so a sound started by the press or by hovering does not
        // count; only a handle that changes in the release frame does.
        const int before = Snds_iface_handle[0];
        frame(release_at(x, y));
        return Snds_iface_handle[0] != before;
    }
    static int pending()
    {
        return gameseq_get_pending_event_count();
    }
};

TEST_F(TrainingMenu, StartsOnItsFirstFrameAndEscapeStillFlips)
{
    recording_renderer::clear();
    frame(wait(10));
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
    EXPECT_EQ(pending(), 0);

    // The frame that posts the event is still drawn and flipped.
    recording_renderer::clear();
    frame(key_in(SDLK_ESCAPE));
    ASSERT_EQ(pending(), 1);
    // The queue was set up afresh in SetUp and was empty before this key, so the event sits in
    // slot 0.
    EXPECT_EQ(gameseq_get_level(0)->events[0], GS_EVENT_MAIN_MENU);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 1);
}

TEST_F(TrainingMenu, OnlyTheReturnRegionActs)
{
    // (600, 20) lies outside all four regions, so the menu opens with the pointer on nothing.
    frame(at(600, 20));
    EXPECT_TRUE(click(100, 140));  // drill 1: its click sound, nothing else
    EXPECT_TRUE(click(100, 260));
    frame(at(300, 300));
    EXPECT_EQ(pending(), 0);
    // Region 3 spans x 60 to 200 and y 380 to 430, so (100, 400) hits "Back".
    click(100, 400);
    ASSERT_EQ(pending(), 1);
    EXPECT_EQ(gameseq_get_level(0)->events[0], GS_EVENT_MAIN_MENU);
}

TEST_F(TrainingMenu, AnUnknownRegionIsFatal)
{
    testutil::write_file(game() + "/data/tables/menu.tbl",
                         "[TRAINING MENU]\nTTrain TTrain-m\n\"Flight drills\" 1 f\n\"Odd\" 4 o\n\"Back\" 3 b\n");
    rescan();
    // The fatal error ends only the child. The menu is opened in there too, so the parent's stays
    // closed.
    testutil::ChildResult r = testutil::run_in_child([this] {
        frame(at(600, 20));
        // (450, 400) is inside region 4, which this table, unlike the usual one, lists as an
        // option.
        click(450, 400);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Unknown option 4 in training menu screen"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("code/menuui/trainingmenu"), std::string::npos) << r.err;
}

TEST_F(TrainingMenu, MissingPicturesAreFatal)
{
    struct Case {
        const char *name;
        std::string menu;
        std::string want;
    };
    // The last table has no training section, so the message carries no picture name.
    const std::vector<Case> cases = {
        {"background", "[TRAINING MENU]\nNoPicture TTrain-m\n\"Back\" 3 b\n", "Could not load in NoPicture!"},
        {"mask", "[TRAINING MENU]\nTTrain NoMask-m\n\"Back\" 3 b\n", "Could not load in NoMask-m!"},
        {"no section", "[MAIN HALL]\nHall Hall-m\n", "Could not load in !"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testutil::write_file(game() + "/data/tables/menu.tbl", c.menu);
        rescan();
        // A child for each case keeps the parent's menu unopened, so every case reads the table
        // just written.
        testutil::ChildResult r = testutil::run_in_child([this] { frame(wait(10)); });
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_NE(r.err.find(c.want), std::string::npos) << r.err;
    }
}

TEST_F(TrainingMenu, ClearsUnderABackgroundOfAnotherSizeOnly)
{
    recording_renderer::clear();
    frame(wait(10));
    EXPECT_EQ(recording_renderer::count("gf_clear"), 0);
    // Without this the open menu would keep its 640 by 480 background, and the new table would go
    // unread.
    training_menu_close();

    write_menu("TTrainSmall");
    rescan();
    recording_renderer::clear();
    frame(wait(10));
    EXPECT_EQ(recording_renderer::count("gf_clear"), 1);
}

TEST_F(TrainingMenu, CloseTwiceAndReentry)
{
    frame(wait(10));
    training_menu_close();
    training_menu_close();
    // A new entry reads its section again and works the same.
    frame(at(600, 20));
    click(100, 400);
    EXPECT_EQ(pending(), 1);
}

}  // namespace
