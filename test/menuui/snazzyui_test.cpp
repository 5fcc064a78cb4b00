// Region menus: "menu.tbl" read from real files per rule, and snazzy_menu_do
// driven frame by frame over a mask drawn by the interface art generator,
// with the click sound heard on OpenAL's null output.

#include "menuui/snazzyui.h"
#include "menuui/snazzyui_internal.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "osapi/osapi.h"
#include "support/warning_sink.h"

#include <filesystem>
#include <string>
#include <vector>
#include "gamesnd/gamesnd_internal.h"

using namespace uitest;

namespace {

class MenuTblTest : public UiSoundTest {
protected:
    // Rescans after each write, because the table is replaced several times in one test and the
    // next read has to see the new text.
    void write_table(const std::string &text)
    {
        testutil::write_file(game() + "/data/tables/menu.tbl", text);
        rescan();
    }

    // Both names start as "unset", so a test can tell a name that was never written from one
    // written as an empty string.
    struct Read {
        std::string bkg = "unset", mask = "unset";
        std::vector<snazzy_region> regions;
    };
    // Calls read_menu_tbl with 32-byte name buffers and room for exactly capacity regions, then
    // copies the results out. Passing sounds as 1 gives regions click sound 0, and passing 0 gives
    // them -1.
    Read read(const char *menu, int capacity = 10, int sounds = 0)
    {
        Read out;
        char bkg[32] = "unset", mask[32] = "unset";
        std::vector<snazzy_region> regions((size_t)capacity);
        // Starting at -1 makes the check below fail if the reader never stores a count.
        int n = -1;
        read_menu_tbl(menu, bkg, sizeof(bkg), mask, sizeof(mask), regions.data(), &n, capacity, sounds);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, capacity);
        // A failed EXPECT does not stop the function, so a negative count is raised to 0 here.
        // Cast to size_t as it stands, -1 would ask for an enormous vector.
        regions.resize((size_t)std::max(n, 0));
        out.bkg = bkg;
        out.mask = mask;
        out.regions = regions;
        return out;
    }
};

// The wanted section sits between two others, so reading must both skip regions before it and stop
// at the next heading. Its lines mix commas, tabs, blanks and trailing comments as separators,
// while one caption holds a comma that must survive.
const char *const SAMPLE = "; region menus\n"
                           "[MAIN HALL]\n"
                           "Hall Hall-m\n"
                           "\"Leave\" 1 x\n"
                           "[training menu]   ; written in lower case\n"
                           "Train, Train-m\n"
                           "   \"Fly the drills\"\t1,f ; leading blanks\n"
                           "\"Weapons, in order\" 2 w\n"
                           "\"Back\" 3 back\n"
                           "[OTHER]\n"
                           "\"Not ours\" 4 n\n";

TEST_F(MenuTblTest, ReadsOneSectionByNameIgnoringCase)
{
    // The menu name is asked for in capitals although the heading is in lower case.
    write_table(SAMPLE);
    Read r = read("TRAINING MENU", 10, 1);
    EXPECT_EQ(r.bkg, "Train");
    EXPECT_EQ(r.mask, "Train-m");
    ASSERT_EQ(r.regions.size(), 3u);
    EXPECT_STREQ(r.regions[0].caption, "Fly the drills");
    EXPECT_EQ(r.regions[0].mask_value, 1);
    EXPECT_EQ(r.regions[0].hotkey_char, 'f');
    EXPECT_STREQ(r.regions[1].caption, "Weapons, in order");
    EXPECT_EQ(r.regions[1].hotkey_char, 'w');
    EXPECT_EQ(r.regions[2].mask_value, 3);
    // The table gives the key as "back"; just its first letter is kept.
    EXPECT_EQ(r.regions[2].hotkey_char, 'b');
    for (const snazzy_region &reg : r.regions) {
        EXPECT_EQ(reg.click_sound_index, 0);
    }

    Read hall = read("main hall", 10, 0);
    EXPECT_EQ(hall.bkg, "Hall");
    ASSERT_EQ(hall.regions.size(), 1u);
    EXPECT_EQ(hall.regions[0].click_sound_index, -1);
}

TEST_F(MenuTblTest, OddSectionsAndLines)
{
    // One table text with the names, mask values and number of warnings that reading it must give.
    // An expected "unset" means the reader must leave that buffer alone.
    struct Case {
        const char *name;
        std::string text;
        const char *menu;
        int capacity;
        const char *bkg, *mask;
        std::vector<int> values;
        int warnings;
    };
    // Lines are dropped in two ways. A region lacking its key or value is skipped with one warning
    // and reading goes on, so region 2 is still found. An unclosed quote ends the reading
    // silently: the well-formed "Three" after it is not returned. Running out of room is silent
    // too: with capacity 2, values 1 and 2 come back and "Back" is left out.
    const std::vector<Case> cases = {
        {"a section that is not there", SAMPLE, "NOWHERE", 10, "unset", "unset", {}, 0},
        {"the caller's array bounds the regions", SAMPLE, "TRAINING MENU", 2, "Train", "Train-m", {1, 2}, 0},
        {"a caption without its closing quote ends the reading", "[M]\nB K\n\"One\" 1 o\n\"Two 2 t\n\"Three\" 3 h\n",
         "M", 10, "B", "K", {1}, 0},
        {"a region without its key is skipped", "[M]\nB K\n\"One\" 1\n\"Two\" 2 t\n", "M", 10, "B", "K", {2}, 1},
        {"a region without its value is skipped", "[M]\nB K\n\"One\"\n\"Two\" 2 t\n", "M", 10, "B", "K", {2}, 1},
        {"a plain line with one name sets the background only", "[M]\nB\n\"Two\" 2 t\n", "M", 10, "B", "unset", {2}, 0},
        {"a comment holding a quote", "[M]\nB K ; \"not a region\" 5 n\n\"Two\" 2 t\n", "M", 10, "B", "K", {2}, 0},
        {"a section at the end of the file", "[M]\nB K\n\"Two\" 2 t", "M", 10, "B", "K", {2}, 0},
        {"an empty file", "", "M", 10, "unset", "unset", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write_table(c.text);
        // Created afresh for each case, so the count covers that case's reading alone.
        testutil::WarningRecorder warnings;
        Read r = read(c.menu, c.capacity);
        EXPECT_EQ(r.bkg, c.bkg);
        EXPECT_EQ(r.mask, c.mask);
        std::vector<int> values;
        for (const snazzy_region &reg : r.regions) {
            values.push_back(reg.mask_value);
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ((int)warnings.messages().size(), c.warnings) << warnings.joined();
    }
}

TEST_F(MenuTblTest, LongNamesAndCaptionsAreCut)
{
    const std::string long_name(60, 'n');
    const std::string long_caption(200, 'c');
    // The 60-letter names must come back as 31 letters, since a 32-byte buffer keeps one byte for
    // the terminator. The 110-letter caption fits and must come back whole.
    write_table("[M]\n" + long_name + " " + long_name + "\n\"" + long_caption.substr(0, 110) + "\" 1 a\n");
    Read r = read("M");
    EXPECT_EQ(r.bkg.size(), 31u);
    EXPECT_EQ(r.mask.size(), 31u);
    ASSERT_EQ(r.regions.size(), 1u);
    EXPECT_EQ(strlen(r.regions[0].caption), 110u);

    snazzy_region reg;
    // Here the caption has 200 letters, more than a region holds, so it is cut to
    // SNAZZY_CAPTION_MAX while the other three values are stored unchanged.
    snazzy_menu_add_region(&reg, long_caption.c_str(), 4, 'q', 2);
    EXPECT_EQ(strlen(reg.caption), (size_t)SNAZZY_CAPTION_MAX);
    EXPECT_EQ(reg.mask_value, 4);
    EXPECT_EQ(reg.hotkey_char, 'q');
    EXPECT_EQ(reg.click_sound_index, 2);
}

TEST_F(MenuTblTest, AMissingTableIsFatal)
{
    std::filesystem::remove(game() + "/data/tables/menu.tbl");
    rescan();
    // The missing table ends the process with status 1, so the call runs in a child and the test
    // itself survives to check the error text.
    testutil::ChildResult r = testutil::run_in_child([] {
        char bkg[32], mask[32];
        snazzy_region regions[2];
        int n = 0;
        read_menu_tbl("M", bkg, 32, mask, 32, regions, &n, 2, 0);
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("menu.tbl could not be opened"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("code/menuui/snazzyui"), std::string::npos) << r.err;
}

// --- The per-frame step over a generated mask ---

// Hot spots of the description below: 1 and 2 side by side, 3 below.
const char *const MENU_UI = "res 640 480\n"
                            "background SnazzyTest\n"
                            "mask SnazzyTest-m\n"
                            "region 100 100 100 50 1\n"
                            "region 300 100 100 50 2\n"
                            "region 100 300 100 50 3\n";

class SnazzyTest : public UiSoundTest {
protected:
    // The order matters: the art must be generated and rescanned before the window can load the
    // mask, and the mask must be there before the first step. That last step parks the pointer at
    // 10,10, outside the three hot spots.
    void SetUp() override
    {
        UiSoundTest::SetUp();
        const std::string desc = game() + "/snazzy.ui";
        testutil::write_file(desc, MENU_UI);
        const std::string out = game() + "/data/interface";
        std::filesystem::create_directories(out);
        auto r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/uiart", {"-o", out, desc}, {}, "", 120);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        rescan();
        bm_init();
        wnd_.create(0, 0, 640, 480, 0);
        wnd_.set_mask_bmap("SnazzyTest-m");
        // Fatal on purpose: step() hands these pixels to snazzy_menu_do, and going on without a
        // mask would make the pointer tests meaningless.
        ASSERT_NE(wnd_.mask_pixels, nullptr);
        snazzy_menu_add_region(&regions_[0], "Alpha region", 1, 'a', 0);
        snazzy_menu_add_region(&regions_[1], "Tango region", 2, 't', 0);
        // The -1 gives this region no click sound, which lets a test tell choosing a region from
        // hearing it.
        snazzy_menu_add_region(&regions_[2], "Silent region", 3, 'x', -1);
        snazzy_menu_init();
        step(at(10, 10));
    }
    void TearDown() override
    {
        wnd_.destroy();
        UiSoundTest::TearDown();
    }

    struct Step {
        int result;
        int action;
        int key;
        bool clicked;  // interface sound 0 started
    };
    // Runs one frame: queue the input, poll so that it is delivered, then let snazzy_menu_do act
    // on it. A smaller mask_w describes the same pixels as a narrower mask.
    Step step(const Input &in, int mask_w = 640)
    {
        ui_.queue(in);
        // Shift is set by hand for this frame and cleared after the call, so it cannot leak into
        // the next step.
        key_down_state[KEY_LSHIFT] = in.shift;
        os_poll();
        // A started sound shows up as a changed handle, so the old one is noted just before the
        // menu runs.
        const int before = Snds_iface_handle[0];
        Step s;
        // A value no test expects, so a key that was never reported stands out.
        s.key = -7;
        s.result = snazzy_menu_do(wnd_.mask_pixels, mask_w, wnd_.mask_height, 3, regions_, &s.action, 1, &s.key);
        key_down_state[KEY_LSHIFT] = 0;
        s.clicked = Snds_iface_handle[0] != before;
        return s;
    }

    UI_WINDOW wnd_;
    snazzy_region regions_[3];
};

// The expected pairs show the contract: action 1 is hovering, 2 is choosing, and -1 goes with
// result -1 when nothing is under the pointer. Escape gives -2 with action 2 and no click.
TEST_F(SnazzyTest, PointerClicksAndKeys)
{
    struct Expect {
        int result, action;
        bool clicked;
    };
    struct Case {
        const char *name;
        std::vector<Input> script;
        std::vector<Expect> want;
    };
    Input shift_t = key_in(SDLK_t);
    shift_t.shift = true;
    // A choice is made on release and goes to the region under the pointer then, not the one
    // pressed: press at 150,120 in region 1, release at 350,120, and the result is 2. Keys ignore
    // the pointer: 't' chooses region 2 from empty ground at 20,20, with or without Shift.
    const std::vector<Case> cases = {
        {"hover", {at(150, 120), at(350, 120), at(20, 20)}, {{1, 1, false}, {2, 1, false}, {-1, -1, false}}},
        {"press and release over a region",
         {press_at(150, 120), at(150, 120), release_at(150, 120), at(150, 120)},
         {{1, 1, false}, {1, 1, false}, {1, 2, true}, {1, 1, false}}},
        {"held chooses nothing", {press_at(150, 120), at(150, 120), at(150, 120)},
         {{1, 1, false}, {1, 1, false}, {1, 1, false}}},
        {"released over another region", {press_at(150, 120), at(350, 120), release_at(350, 120)},
         {{1, 1, false}, {2, 1, false}, {2, 2, true}}},
        {"released over nothing", {press_at(150, 120), release_at(20, 20)}, {{1, 1, false}, {-1, -1, false}}},
        {"a region without a click sound", {press_at(150, 320), release_at(150, 320)}, {{3, 1, false}, {3, 2, false}}},
        {"Escape over a region", {key_in(SDLK_ESCAPE)}, {{-2, 2, false}}},
        {"the key", {at(20, 20), key_in(SDLK_t)}, {{-1, -1, false}, {2, 2, true}}},
        {"the key with Shift", {shift_t}, {{2, 2, true}}},
        {"a key no region has", {at(150, 120), key_in(SDLK_q)}, {{1, 1, false}, {1, 1, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The "held" case ends with the button down. Releasing over empty ground, then running one
        // more frame, keeps that press from turning into a choice in the next case.
        step(release_at(600, 460));
        step(at(600, 460));
        for (size_t i = 0; i < c.script.size(); i++) {
            // Frames and expectations are paired by index, so each case needs as many entries in
            // want as in script.
            Step s = step(c.script[i]);
            EXPECT_EQ(s.result, c.want[i].result) << "frame " << i;
            EXPECT_EQ(s.action, c.want[i].action) << "frame " << i;
            EXPECT_EQ(s.clicked, c.want[i].clicked) << "frame " << i;
        }
    }
}

TEST_F(SnazzyTest, OutsideTheMaskNothingIsUnderThePointer)
{
    // A mask narrower than the pointer's x: the value there is 0.
    Step s = step(at(350, 120), 200);
    EXPECT_EQ(s.result, -1);
    EXPECT_EQ(s.action, -1);
    // No mask at all.
    ui_.queue(at(150, 120));
    os_poll();
    // Starts at 0 so that the -1 below proves it was written. The pointer is at 150,120, which is
    // inside region 1 when the mask is used, so the missing mask alone accounts for the result.
    int action = 0;
    EXPECT_EQ(snazzy_menu_do(nullptr, 0, 0, 3, regions_, &action, 0), -1);
    EXPECT_EQ(action, -1);
}

TEST_F(SnazzyTest, TheKeyIsReportedAndFlushingForgetsThePress)
{
    Step s = step(key_in(SDLK_KP_ENTER));
    // The keypad's Enter is reported as the ordinary Enter key.
    EXPECT_EQ(s.key, KEY_ENTER);
    step(press_at(150, 120));
    // Without this flush, the same press and release choose region 1 with action 2, as the click
    // test shows. With the press forgotten, the release counts as mere hovering, action 1.
    snazzy_flush();
    EXPECT_EQ(Snazzy_left_was_down, 0);
    s = step(release_at(150, 120));
    EXPECT_EQ(s.action, 1);
}

TEST_F(SnazzyTest, TheCaptionUnderThePointerIsDrawnCentredInGrey)
{
    // Expecting exactly one text also proves that the captions of the other two regions are not
    // drawn.
    std::vector<DrawnText> drawn = texts_drawn_by([&] { step(at(350, 120)); });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, "Tango region");
    EXPECT_EQ(drawn[0].r, 105);
    EXPECT_EQ(drawn[0].g, 105);
    EXPECT_EQ(drawn[0].b, 105);
    EXPECT_EQ(drawn[0].y, SNAZZY_CAPTION_Y);
    EXPECT_EQ(drawn[0].x, 0x8000);

    // The caption belongs to a single frame: once the pointer leaves the region, the next frame
    // draws no text at all.
    drawn = texts_drawn_by([&] { step(at(20, 20)); });
    EXPECT_TRUE(drawn.empty());
}

}  // namespace
