// New-user tips: "tips.tbl" read from real files (empty, one tip, 41 tips,
// long and empty tips), and the tips popup driven through the popup's own
// loop: once per run, "&Next" wrapping to the first, the pilot's "don't
// show" choice saved, and no popup without tips or without a pilot.

#include "menuui/playermenu.h"
#include "menuui/playermenu_internal.h"

#include "../popup/popup_fixture.h"

#include "playerman/player.h"

#include <filesystem>
#include <string>
#include <vector>
#include "popup/popup_internal.h"

using namespace popuptest;
using uitest::at;
using uitest::key_in;
using uitest::press_at;
using uitest::release_at;

namespace {

// Each test gets its own pilot, reached through the global Player pointer, so a test may change
// the name or the tips flag freely. The pilot is a member of the fixture, so the old pointer must
// be back before the fixture dies.
class TipsTest : public PopupTest {
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        saved_player_ = Player;
        pl_ = player();
        snprintf(pl_.callsign, sizeof(pl_.callsign), "%s", "Tipster");
        pl_.show_tips = 1;
        Player = &pl_;
        // The counter outlives a test, and a value left at 1 would keep the next test's popup from
        // opening.
        Player_tips_shown = 0;
    }
    void TearDown() override
    {
        player_tips_close();
        Player = saved_player_;
        Player_tips_shown = 0;
        PopupTest::TearDown();
    }
    // The rescan comes between writing and reading, so that the new file is known when the tips
    // are read. A test may load several tables in a row; each load replaces the tips of the one
    // before.
    void load(const std::string &text)
    {
        testutil::write_file(game() + "/data/tables/tips.tbl", text);
        rescan();
        player_tips_init();
    }
    static std::string tips(int n)
    {
        std::string out;
        for (int i = 1; i <= n; i++) {
            out += "+Tip: Tip number " + std::to_string(i) + "\n";
        }
        return out + "#end\n";
    }
    // The tips shown, one per popup, while script runs.
    std::vector<std::string> shown(const std::vector<Input> &script, PopupRun *out = nullptr)
    {
        std::vector<std::string> messages;
        PopupRun r = run(script, [] { player_tips_popup(); }, 60, [&](int) {
            // This runs on every frame, and a popup stays up for several, so a text is kept only
            // when it differs from the last one. The same tip shown twice in a row would therefore
            // count once.
            const std::string raw = Popup_info.raw_text;
            if (messages.empty() || messages.back() != raw) {
                messages.push_back(raw);
            }
        });
        if (out) {
            *out = r;
        }
        return messages;
    }

    player pl_;
    player *saved_player_ = nullptr;
};

TEST_F(TipsTest, TablesOfEverySize)
{
    struct Case {
        const char *name;
        std::string text;
        int count;
        std::string first, last;
    };
    const std::string long_tip(1500, 'l');
    const std::vector<Case> cases = {
        {"empty", "#end\n", 0, "", ""},
        {"one tip", "+Tip: Only this   \n#end\n", 1, "Only this", "Only this"},
        {"41 tips keep the first 40", tips(41), 40, "Tip number 1", "Tip number 40"},
        {"empty tips are skipped", "+Tip:\n+Tip: Kept\n+Tip:    \n#end\n", 1, "Kept", "Kept"},
        {"a long tip is cut", "+Tip: " + long_tip + "\n#end\n", 1, long_tip.substr(0, 1024), long_tip.substr(0, 1024)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.text);
        ASSERT_EQ(Num_player_tips, c.count);
        if (c.count > 0) {
            EXPECT_EQ(Player_tips[0], c.first);
            EXPECT_EQ(Player_tips[c.count - 1], c.last);
        }
        // The slots past the count must be null even after a fuller table: the one-tip case after
        // the 41 tips must clear slots 1 to 39.
        for (int i = c.count; i < MAX_PLAYER_TIPS; i++) {
            EXPECT_EQ(Player_tips[i], nullptr);
        }
    }
}

TEST_F(TipsTest, AMissingTableLeavesNoTips)
{
    std::filesystem::remove(game() + "/data/tables/tips.tbl");
    rescan();
    player_tips_init();
    EXPECT_EQ(Num_player_tips, 0);
}

TEST_F(TipsTest, OncePerRunWithTheTipInATitledPopup)
{
    load(tips(1));
    std::vector<std::string> first = shown({key_in(SDLK_RETURN)});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], "NEW USER TIP\n\nTip number 1");
    EXPECT_EQ(Player_tips_shown, 1);
    EXPECT_EQ(pl_.show_tips, 1);

    // The counter still stands at 1 from the first showing, so this call must return without a
    // single popup frame.
    PopupRun again;
    EXPECT_TRUE(shown({}, &again).empty());
    EXPECT_EQ(again.frames, 0);
}

TEST_F(TipsTest, NextWrapsToTheFirstAndEscapeEnds)
{
    load(tips(2));
    std::vector<std::string> seen = shown({key_in(SDLK_n), key_in(SDLK_n), key_in(SDLK_ESCAPE)});
    ASSERT_EQ(seen.size(), 3u);
    // With two tips the first shown is always the first.
    EXPECT_EQ(seen[0], "NEW USER TIP\n\nTip number 1");
    EXPECT_EQ(seen[1], "NEW USER TIP\n\nTip number 2");
    EXPECT_EQ(seen[2], "NEW USER TIP\n\nTip number 1");
}

TEST_F(TipsTest, TheFirstTipIsNeverTheLast)
{
    load(tips(3));
    // Twelve openings are tried, since one could miss the last tip by luck. Clearing the counter
    // lets the popup open again each time.
    for (int i = 0; i < 12; i++) {
        Player_tips_shown = 0;
        std::vector<std::string> seen = shown({key_in(SDLK_o)});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_NE(seen[0], "NEW USER TIP\n\nTip number 3");
    }
}

TEST_F(TipsTest, DontShowAgainClearsThePilotsFlagAndSavesIt)
{
    load(tips(2));
    // The third choice has no key: click it.
    shown({at(484, 296), press_at(484, 296), release_at(484, 296)});
    EXPECT_EQ(pl_.show_tips, 0);
    // The pilot file is written in the user folder of the test's HOME.
    bool saved = false;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(getenv("HOME"))) {
        saved |= entry.path().filename().string() == "Tipster.pl2";
    }
    EXPECT_TRUE(saved);

    // A pilot without tips gets none.
    Player_tips_shown = 0;
    // With the counter back at 0, the pilot's cleared flag is the one thing that can hold the
    // popup back. The counter must stay 0, so a refused showing does not use up the run's turn.
    PopupRun r;
    EXPECT_TRUE(shown({}, &r).empty());
    EXPECT_EQ(Player_tips_shown, 0);
}

TEST_F(TipsTest, NoPopupWithoutTipsOrWithoutAPilot)
{
    load("#end\n");
    PopupRun r;
    EXPECT_TRUE(shown({}, &r).empty());
    EXPECT_EQ(r.frames, 0);

    load(tips(2));
    // The tips are loaded first, so here the missing pilot alone stops the popup. TearDown puts
    // the pointer back.
    Player = nullptr;
    EXPECT_TRUE(shown({}, &r).empty());
    EXPECT_EQ(r.frames, 0);
}

}  // namespace
