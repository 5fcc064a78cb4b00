// The HUD configuration screen headless: scripted mouse and keys on the
// dummy video over a hot-spot mask of our own (a small square per gauge
// picture and button), the interface sounds on OpenAL's null output, the
// popups answered through the flip hook, and ".hcf" files in the players
// folder of a temporary HOME.

#include "hud/hudconfigscreen.h"
#include "hud/hudconfigscreen_internal.h"

#include "../popup/popup_fixture.h"
#include "support/recording_renderer.h"
#include "support/test_util.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "hud/hud.h"
#include "hud/hud_internal.h"
#include "hud/hudconfig.h"
#include "hud/hudconfigtables.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>
#include "gamesnd/gamesnd_internal.h"

using uitest::Input;

namespace {

// The size of the hot-spot mask, one byte per pixel, and of the coordinates the tests click at. It
// goes with index 0 of the region and button tables, the only set these tests use.
const int W = 640, H = 480;
const int SQUARE = 8;

// Where a square of the mask is clicked.
struct Point {
    int x, y;
};
// Returns a point inside the square that paint() makes, which starts two pixels in from the
// region's corner. A region at x = 100 is painted from 102 to 109 and clicked at 106.
Point region_at(int gauge)
{
    const HC_gauge_region &r = Hud_config_regions[0][gauge];
    return {r.x + 2 + SQUARE / 2, r.y + 2 + SQUARE / 2};
}
Point button_at(int n)
{
    const ui_button_info &b = Hud_config_buttons[0][n];
    return {b.x + 2 + SQUARE / 2, b.y + 2 + SQUARE / 2};
}

// Compares field by field and takes only red, green, blue and alpha from each colour, so other
// state inside a colour object does not make two configurations differ.
bool same_settings(const hud_settings &a, const hud_settings &b)
{
    if (a.shown_mask_low != b.shown_mask_low || a.shown_mask_high != b.shown_mask_high ||
        a.popup_mask_low != b.popup_mask_low || a.popup_mask_high != b.popup_mask_high ||
        a.spare_count != b.spare_count || a.spare_flags != b.spare_flags || a.radar_range != b.radar_range ||
        a.observer_mode != b.observer_mode || a.color_preset != b.color_preset) {
        return false;
    }
    for (int i = 0; i < NUM_HUD_GAUGES; i++) {
        const color &x = a.gauge_colors[i], &y = b.gauge_colors[i];
        if (x.red != y.red || x.green != y.green || x.blue != y.blue || x.alpha != y.alpha) {
            return false;
        }
    }
    return true;
}

// Drives the screen frame by frame. SetUp paints a mask, open() starts the screen and puts that
// mask in place, and frame() queues one input and runs one frame; click() and save_as() are built
// from such frames. The configuration, the base colour and the event queue are globals, so SetUp
// and TearDown both reset what they can have left behind.
class HudConfigScreen : public popuptest::PopupTest {
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        // Starts with an empty event queue, so take_events() returns just what the screen posted
        // during the test.
        gameseq_init();
        std::filesystem::create_directories(players());
        hud_config_defaults();
        // The value 255 fills the places without a hot spot. The resting point (630, 470) used
        // throughout has to stay on such a place, or every pause would hover over something.
        mask_.assign(W * H, 255);
        for (int g = 0; g < NUM_HUD_GAUGES; g++) {
            const HC_gauge_region &r = Hud_config_regions[0][g];
            // Gauges whose file name is "none" have no picture to click, so they get no square.
            if (strcmp(r.file_name, "none") != 0) {
                paint(r.x, r.y, r.mask_value);
            }
        }
        // Painted after the gauges, so a button wins wherever its square overlaps a gauge's.
        for (const ui_button_info &b : Hud_config_buttons[0]) {
            paint(b.x, b.y, b.hotspot);
        }
    }
    void TearDown() override
    {
        // A test may end, or stop at a failed assertion, with the screen still open. It has to be
        // closed before the base class takes down what it runs on.
        if (open_) {
            close();
        }
        gameseq_init();
        hud_config_defaults();
        PopupTest::TearDown();
    }
    // The players folder of the user folder the file layer writes to.
    std::string players() const
    {
        char folder[CF_MAX_PATH_LENGTH];
        EXPECT_TRUE(cf_build_path(folder, sizeof(folder), CF_TYPE_PLAYERS, nullptr));
        return folder;
    }
    // Fills one square with a hot-spot value. The loops stop at the right and bottom edges, since
    // a square running past them would write into the next row or beyond the buffer.
    void paint(int x, int y, int value)
    {
        for (int yy = y + 2; yy < y + 2 + SQUARE && yy < H; yy++) {
            for (int xx = x + 2; xx < x + 2 + SQUARE && xx < W; xx++) {
                mask_[xx + W * yy] = (ubyte)value;
            }
        }
    }
    void open()
    {
        // The init call has to come first, as the mask fields are overwritten after it. The frame
        // at the end then runs on our mask with the pointer off every hot spot.
        hud_config_init();
        open_ = true;
        // Our mask stands in for the art's.
        Hud_config_window.mask_pixels = mask_.data();
        Hud_config_window.mask_width = W;
        Hud_config_window.mask_height = H;
        frame(uitest::at(630, 470));
    }
    void close()
    {
        // The window points into mask_, whose memory belongs to the vector. Clearing the pointer
        // first keeps the closing code from treating that memory as its own.
        Hud_config_window.mask_pixels = nullptr;
        hud_config_close();
        open_ = false;
    }
    void frame(const Input &in)
    {
        // The Ctrl state is set by hand in the key table for this one frame and cleared straight
        // after, so that it cannot turn a later Enter into Ctrl+Enter. The input's milliseconds
        // become the seconds the screen expects.
        ui_.queue(in);
        key_down_state[KEY_LCTRL] = in.ctrl;
        hud_config_do_frame((float)in.dt_ms / 1000.0f);
        key_down_state[KEY_LCTRL] = 0;
    }
    // Frames that click at p and let the screen see the press; the
    // interface sounds among 7, 10, 18 and 19 that they started.
    std::vector<int> click(Point p)
    {
        // A sound counts as started when its handle differs from the one noted before the click.
        // The result therefore follows the order of this list, not the order of playing, and a
        // sound outside the list goes unnoticed.
        const int watched[] = {7, 10, 18, 19};
        int before[4];
        for (int i = 0; i < 4; i++) {
            before[i] = Snds_iface_handle[watched[i]];
        }
        // The pointer arrives, presses and releases in separate frames, then rests once more
        // before leaving, so each change of the button state is seen by a frame of its own. The
        // last frame ends the hover, which would otherwise colour later checks.
        frame(uitest::at(p.x, p.y));
        frame(uitest::press_at(p.x, p.y));
        frame(uitest::release_at(p.x, p.y));
        frame(uitest::at(p.x, p.y));
        frame(uitest::at(630, 470));
        std::vector<int> heard;
        for (int i = 0; i < 4; i++) {
            if (Snds_iface_handle[watched[i]] != before[i]) {
                heard.push_back(watched[i]);
            }
        }
        return heard;
    }
    // Reads the posted events from the ring buffer between head and tail, wrapping at the end of
    // the array, then empties the queue. Nothing here acts on the events, so a screen that asked
    // to leave stays open and can go on being driven.
    std::vector<int> take_events()
    {
        std::vector<int> out;
        const gameseq_level *lv = gameseq_get_level(0);
        for (int i = lv->head; i != lv->tail; i = (i + 1) % GS_QUEUE_SIZE) {
            out.push_back(lv->events[i]);
        }
        gameseq_init();
        return out;
    }
    // Writes a complete colour file with one colour for all the gauges, so any gauge's red tells
    // which file was loaded. Green 10, blue 20 and alpha 200 are the same in every file made here.
    void write_hcf(const std::string &stem, int red)
    {
        std::ofstream out(players() + "/" + stem + ".hcf");
        for (int i = 0; i < NUM_HUD_GAUGES; i++) {
            out << "+Gauge: g\n+RGBA: " << red << " 10 20 200\n\n";
        }
    }
    bool saved(const std::string &name) const { return std::filesystem::exists(players() + "/" + name); }
    // Clicks Save with the name typed; answers a popup with Enter.
    popuptest::PopupRun save_as(const char *name)
    {
        // The text goes straight into the input box, without key events. The caller reads the
        // returned frame count to tell whether a popup came up: two or more means that it did.
        Hud_config_inputbox.set_text(name);
        const Point p = button_at(HC_SAVE);
        frame(uitest::at(p.x, p.y));
        frame(uitest::press_at(p.x, p.y));
        // The popup, if any, runs inside the frame that takes the release.
        const popuptest::PopupRun out =
            run({uitest::key_in(SDLK_RETURN)}, [this, p]() { frame(uitest::release_at(p.x, p.y)); });
        frame(uitest::at(630, 470));
        return out;
    }

    // The open window holds a raw pointer to this data, so the vector must not be resized between
    // open() and close().
    std::vector<ubyte> mask_;
    // Tells TearDown whether the screen still has to be closed; only open() and close() change it.
    bool open_ = false;
};

TEST_F(HudConfigScreen, SelectionAndTabCyclingByKindOfGauge)
{
    struct row {
        int gauge;
        bool iff;
        // The states Tab steps through from shown: 0 off, 1 shown, 2 pop-up.
        std::vector<int> states;
    };
    // Each list starts after the first Tab from the shown state. Gauge 13 goes off, pop-up, shown,
    // off, while gauge 7 skips the pop-up state and just alternates. Gauge 28 gets two steps and
    // ends shown, the others end off.
    const row rows[] = {
        {7, false, {0, 1, 0}},        // radar: cannot pop up
        {13, false, {0, 2, 1, 0}},    // power management: can
        {28, true, {0, 1}},           // locked missile direction: IFF-coloured
    };
    open();
    for (const row &r : rows) {
        SCOPED_TRACE(r.gauge);
        EXPECT_EQ(click(region_at(r.gauge)), std::vector<int>{18});
        EXPECT_EQ(HC_gauge_selected, r.gauge);
        // A gauge coloured by IFF has no colour of its own to set, so its selection hides the
        // sliders.
        EXPECT_EQ(Hud_config_sliders[0].hidden != 0, r.iff);
        EXPECT_EQ(Hud_config_buttons[0][HC_GAUGE_POPUP].button.disabled() != 0,
                  !Hud_config_regions[0][r.gauge].popup_allowed);
        EXPECT_FALSE(Hud_config_buttons[0][HC_GAUGE_ON].button.disabled());
        for (int s : r.states) {
            frame(uitest::key_in(SDLK_TAB));
            EXPECT_EQ(hud_config_gauge_shown(r.gauge) != 0, s != 0);
            EXPECT_EQ(hud_config_gauge_popup(r.gauge) != 0, s == 2);
        }
        // Off and on again through the buttons leaves the colour alone.
        const color before = Hud_settings.gauge_colors[r.gauge];
        click(button_at(HC_GAUGE_OFF));
        EXPECT_EQ(hud_config_gauge_shown(r.gauge), 0);
        click(button_at(HC_GAUGE_ON));
        EXPECT_NE(hud_config_gauge_shown(r.gauge), 0);
        EXPECT_EQ(Hud_settings.gauge_colors[r.gauge].green, before.green);
        EXPECT_EQ(Hud_settings.gauge_colors[r.gauge].alpha, before.alpha);
    }
    // Gauge 5 has no picture: nothing selects it.
    EXPECT_EQ(Hud_config_regions[0][5].bitmap, -1);
}

TEST_F(HudConfigScreen, ColourStepsClampWithTheRefusalSound)
{
    open();
    click(region_at(7));  // green (0, 255, 0)
    const color &c = Hud_settings.gauge_colors[7];
    // Green starts at its upper limit and red at its lower one, so both steps are refused with
    // sound 10 and change nothing. A step that takes effect plays 18 instead.
    EXPECT_EQ(click(button_at(HC_GREEN_UP)), std::vector<int>{10});
    EXPECT_EQ(c.green, 255);
    EXPECT_EQ(click(button_at(HC_RED_DOWN)), std::vector<int>{10});
    EXPECT_EQ(c.red, 0);
    EXPECT_EQ(click(button_at(HC_RED_UP)), std::vector<int>{18});
    EXPECT_EQ(c.red, 1);
    // A step on one component leaves the alpha at its default, unlike the intensity steps, which
    // raise it to 255.
    EXPECT_EQ(c.alpha, 144);
    EXPECT_EQ(click(button_at(HC_BLUE_UP)), std::vector<int>{18});
    EXPECT_EQ(c.blue, 1);
    EXPECT_EQ(click(button_at(HC_GREEN_DOWN)), std::vector<int>{18});
    EXPECT_EQ(c.green, 254);
    // Only the selected gauge changed.
    EXPECT_EQ(Hud_settings.gauge_colors[6].red, 0);
    // The intensity slider is the mean of the three.
    EXPECT_EQ(Hud_config_sliders[3].get_current_position(), ((255 - 1) + (255 - 254) + (255 - 1)) / 3);
}

TEST_F(HudConfigScreen, IntensityMovesAllThreeUntilAnEnd)
{
    color &c = Hud_settings.gauge_colors[8];
    gr_init_alphacolor(&c, 10, 200, 30, 144, AC_TYPE_HALF);
    open();
    click(region_at(8));
    click(button_at(HC_INTENSITY_DOWN));
    EXPECT_EQ(c.red, 9);
    EXPECT_EQ(c.green, 199);
    EXPECT_EQ(c.blue, 29);
    // The intensity step also makes the colour fully opaque: the alpha set to 144 above is now
    // 255.
    EXPECT_EQ(c.alpha, 255);
    click(button_at(HC_INTENSITY_UP));
    EXPECT_EQ(c.red, 10);
    EXPECT_EQ(c.green, 200);
    EXPECT_EQ(c.blue, 30);

    // Nothing changes once a component is at the end it moves towards.
    struct row {
        int r, g, b, button;
    };
    // One component at its end blocks the whole step, which keeps the proportions of the colour.
    // With (0, 100, 50) a step down leaves green at 100, and the alpha also stays at 100 instead
    // of going to 255.
    const row rows[] = {{0, 100, 50, HC_INTENSITY_DOWN}, {255, 100, 50, HC_INTENSITY_UP}};
    for (const row &r : rows) {
        gr_init_alphacolor(&c, r.r, r.g, r.b, 100, AC_TYPE_HALF);
        frame(uitest::wait(10));
        click(button_at(r.button));
        EXPECT_EQ(c.red, r.r);
        EXPECT_EQ(c.green, r.g);
        EXPECT_EQ(c.alpha, 100);
    }
}

TEST_F(HudConfigScreen, PresetsRecolourEveryGauge)
{
    struct row {
        int button, preset, r, g, b;
    };
    // The preset numbers do not follow the order of the clicks: amber is 2, blue 1 and green 0.
    // Green comes last because it is also the default, and after the other two it has a change to
    // make.
    const row rows[] = {{HC_AMBER, 2, 255, 197, 0}, {HC_BLUE, 1, 67, 123, 203}, {HC_GREEN, 0, 0, 255, 0}};
    open();
    for (const row &r : rows) {
        EXPECT_EQ(click(button_at(r.button)), std::vector<int>{18});
        EXPECT_EQ(Hud_settings.color_preset, r.preset);
        EXPECT_EQ(Hud_color_red, r.r);
        // A preset changes more than the gauges' own colours: the base colour and the level
        // colours built from it have to follow.
        EXPECT_EQ(Hud_level_colors[15].green, r.g);
        for (const color &c : Hud_settings.gauge_colors) {
            EXPECT_EQ(c.red, r.r);
            EXPECT_EQ(c.green, r.g);
            EXPECT_EQ(c.blue, r.b);
        }
    }
}

TEST_F(HudConfigScreen, SelectAllSpreadsOneColourAndTheSteps)
{
    open();
    // Gauge 12 becomes (1, 255, 0) and is still selected when Select All is clicked, so its colour
    // is the one spread to the others. Red 1 tells it from the default green.
    click(region_at(12));
    click(button_at(HC_RED_UP));
    click(button_at(HC_SELECT_ALL));
    EXPECT_EQ(HC_select_all, 1);
    // In this mode no single gauge is selected, which also leaves the on, off and pop-up buttons
    // without a gauge to act on; the button for on is disabled.
    EXPECT_EQ(HC_gauge_selected, -1);
    EXPECT_TRUE(Hud_config_buttons[0][HC_GAUGE_ON].button.disabled());
    for (const color &c : Hud_settings.gauge_colors) {
        EXPECT_EQ(c.red, 1);
        EXPECT_EQ(c.green, 255);
        EXPECT_EQ(c.alpha, 255);
    }
    // While the mode is on, a step on a component reaches all the gauges, not just one.
    click(button_at(HC_BLUE_UP));
    for (const color &c : Hud_settings.gauge_colors) {
        EXPECT_EQ(c.blue, 1);
    }
    click(button_at(HC_SELECT_ALL));
    EXPECT_EQ(HC_select_all, 0);
    // Selecting a gauge leaves the mode too.
    click(button_at(HC_SELECT_ALL));
    click(region_at(4));
    EXPECT_EQ(HC_select_all, 0);
    EXPECT_EQ(HC_gauge_selected, 4);
}

TEST_F(HudConfigScreen, ResetGivesTheDefaultsAndEscapeTheEntryCopy)
{
    hud_config_defaults();
    // Two copies are needed: the defaults for Reset, and the changed set below for Escape. They
    // differ in the pop-up mask, the radar range and one gauge's colour, so neither result can be
    // taken for the other.
    const hud_settings defaults = Hud_settings;
    Hud_settings.popup_mask_low = 1u << 13;
    Hud_settings.radar_range = 1;
    gr_init_alphacolor(&Hud_settings.gauge_colors[3], 10, 20, 30, 40, AC_TYPE_HALF);
    const hud_settings entry = Hud_settings;
    open();
    click(region_at(7));
    frame(uitest::key_in(SDLK_TAB));
    click(button_at(HC_AMBER));
    EXPECT_EQ(click(button_at(HC_RESET)), std::vector<int>{19});
    EXPECT_TRUE(same_settings(Hud_settings, defaults));
    // Changes the configuration again after the reset, so Escape has to undo the whole visit and
    // not just the last step.
    click(button_at(HC_BLUE));
    frame(uitest::key_in(SDLK_ESCAPE));
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_PREVIOUS_STATE});
    EXPECT_TRUE(same_settings(Hud_settings, entry));
    EXPECT_EQ(Hud_color_red, 0);
    EXPECT_EQ(Hud_color_green, 255);
}

// Escape on the screen and the multiplayer cancel are one path: both put
// back the configuration and the base colour and brightness that a preset
// and a reset changed, with the level colours rebuilt from them.
TEST_F(HudConfigScreen, EscapeAndCancelRestoreTheBaseColourAndBrightness)
{
    const struct {
        const char *name;
        bool by_escape;
    } cases[] = {{"Escape", true}, {"hud_config_cancel_and_leave", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The base colour and brightness live outside Hud_settings, so the copy of the
        // configuration does not cover them. They get values that no preset or reset produces, and
        // the level colours are rebuilt to match before the screen opens.
        hud_config_defaults();
        Hud_color_red = 40;
        Hud_color_green = 90;
        Hud_color_blue = 160;
        Hud_color_level = 5;
        hud_colors_rebuild_levels();
        const hud_settings entry = Hud_settings;
        open();
        click(button_at(HC_AMBER));
        // These two assertions make sure the base colour and the level really moved away from 40
        // and 5; otherwise the checks after leaving would prove nothing.
        ASSERT_EQ(Hud_color_red, 255);
        click(button_at(HC_RESET));
        ASSERT_EQ(Hud_color_level, 8);
        click(button_at(HC_BLUE));
        if (c.by_escape) {
            frame(uitest::key_in(SDLK_ESCAPE));
        } else {
            hud_config_cancel_and_leave();
        }
        EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_PREVIOUS_STATE});
        EXPECT_TRUE(same_settings(Hud_settings, entry));
        EXPECT_EQ(Hud_color_red, 40);
        EXPECT_EQ(Hud_color_green, 90);
        EXPECT_EQ(Hud_color_blue, 160);
        EXPECT_EQ(Hud_color_level, 5);
        // The level colours are derived from the base colour, so putting back the base values
        // alone would leave this one in blue.
        const color &lv = Hud_level_colors[3];
        EXPECT_EQ(lv.red, 40);
        EXPECT_EQ(lv.green, 90);
        EXPECT_EQ(lv.blue, 160);
        // Closing within the loop lets the next case open the screen afresh and take its own copy
        // of the entry state.
        close();
    }
}

// Once the screen has closed, a cancel puts back only the configuration:
// the base colour kept on entering no longer stands.
TEST_F(HudConfigScreen, CancelAfterCloseLeavesTheBaseColour)
{
    open();
    click(button_at(HC_AMBER));
    close();
    // The configuration saved on entering outlasts the close, and the cancel below still restores
    // from it.
    const hud_settings kept = Hud_settings_saved;
    // The values 12 and 3 are set after the close. If the cancel still restored the base colour
    // kept on entering, it would overwrite them.
    Hud_color_red = 12;
    Hud_color_level = 3;
    hud_config_cancel_and_leave();
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_PREVIOUS_STATE});
    EXPECT_TRUE(same_settings(Hud_settings, kept));
    EXPECT_EQ(Hud_color_red, 12);
    EXPECT_EQ(Hud_color_level, 3);
}

TEST_F(HudConfigScreen, CtrlEnterAndAcceptKeepTheChanges)
{
    open();
    click(button_at(HC_AMBER));
    // The key goes through frame() directly, so the sound is checked by comparing its handle here
    // and not through click().
    Input in = uitest::key_in(SDLK_RETURN);
    in.ctrl = true;
    const int before = Snds_iface_handle[7];
    frame(in);
    EXPECT_NE(Snds_iface_handle[7], before);
    // Leaving is only a posted event, so the screen is still open for the click on Accept. Taking
    // the events here empties the queue, and the later check then sees Accept's event alone.
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_PREVIOUS_STATE});
    EXPECT_EQ(Hud_settings.color_preset, 2);
    EXPECT_EQ(click(button_at(HC_ACCEPT)), std::vector<int>{7});
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_PREVIOUS_STATE});
    EXPECT_EQ(Hud_settings.color_preset, 2);
}

TEST_F(HudConfigScreen, SavingNamesListsAndTheFileLimit)
{
    write_hcf("alpha", 1);
    write_hcf("bravo", 2);
    write_hcf("charlie", 3);
    // The files were written behind the file layer's back, so its index is refreshed before the
    // screen builds its list. The list comes out sorted by name.
    rescan();
    open();
    ASSERT_EQ(HC_num_files, 3);
    EXPECT_STREQ(HC_filenames[0], "alpha");
    EXPECT_STREQ(HC_filenames[2], "charlie");

    // An empty name: hud_<count + 1>, listed and shown.
    click(region_at(7));
    click(button_at(HC_RED_UP));
    save_as("");
    EXPECT_TRUE(saved("hud_4.hcf"));
    EXPECT_EQ(HC_num_files, 4);
    EXPECT_STREQ(HC_filenames[3], "hud_4");
    char shown[64];
    Hud_config_inputbox.get_text(shown);
    EXPECT_STREQ(shown, "hud_4");

    // A listed name is written again; a new one is added.
    std::filesystem::remove(players() + "/bravo.hcf");
    save_as("bravo");
    EXPECT_TRUE(saved("bravo.hcf"));
    EXPECT_EQ(HC_num_files, 4);
    save_as("delta");
    EXPECT_TRUE(saved("delta.hcf"));
    EXPECT_EQ(HC_num_files, 5);

    // Thirty listed: only the popup.
    for (int i = HC_num_files; i < HC_MAX_COLOR_FILES; i++) {
        save_as(("f" + std::to_string(i)).c_str());
    }
    ASSERT_EQ(HC_num_files, HC_MAX_COLOR_FILES);
    const popuptest::PopupRun run = save_as("echo");
    EXPECT_GE(run.frames, 2);  // the popup's frames and the screen's
    EXPECT_FALSE(saved("echo.hcf"));
    EXPECT_EQ(HC_num_files, HC_MAX_COLOR_FILES);
    // A listed name still saves.
    save_as("alpha");
    EXPECT_TRUE(saved("alpha.hcf"));
}

TEST_F(HudConfigScreen, AnEmptyNameNeverWritesOverAListedFile)
{
    // Two listed, one of them already "hud_3": the new file is the next
    // free number, and the listed one keeps its colours.
    write_hcf("hud_2", 1);
    write_hcf("hud_3", 2);
    rescan();
    open();
    // With two files listed the count suggests hud_3, which is taken, so the number moves on to 4.
    ASSERT_EQ(HC_num_files, 2);
    const std::string before = testutil::read_file(players() + "/hud_3.hcf");
    click(region_at(7));
    click(button_at(HC_RED_UP));
    save_as("");
    EXPECT_TRUE(saved("hud_4.hcf"));
    EXPECT_EQ(testutil::read_file(players() + "/hud_3.hcf"), before);
    EXPECT_EQ(HC_num_files, 3);
    EXPECT_STREQ(HC_filenames[2], "hud_4");
    // Once more: hud_4 is taken now as well.
    save_as("");
    EXPECT_TRUE(saved("hud_5.hcf"));
    EXPECT_EQ(HC_num_files, 4);
}

TEST_F(HudConfigScreen, NamesWithPathCharactersAreRefusedWithAPopup)
{
    open();
    // Besides separators, a drive colon, a leading dot and a control character, the list ends with
    // a name of 33 characters, which is refused for its length alone.
    for (const char *name : {"../escape", "sub/name", "back\\slash", "c:drive", ".hidden", "tab\tname",
                             "a23456789012345678901234567890123"}) {
        SCOPED_TRACE(name);
        const popuptest::PopupRun run = save_as(name);
        EXPECT_GE(run.frames, 2);  // the popup's frames and the screen's
        EXPECT_EQ(HC_num_files, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(players() + "/../escape.hcf"));
    std::vector<std::string> left;
    // Two levels up from the players folder is the user folder itself. Searching all of it catches
    // a file that a bad name put in some other place than the one checked above.
    for (const auto &e : std::filesystem::recursive_directory_iterator(players() + "/../..")) {
        if (e.path().extension() == ".hcf") {
            left.push_back(e.path().string());
        }
    }
    EXPECT_TRUE(left.empty());
}

TEST_F(HudConfigScreen, FileNameRules)
{
    struct row {
        const char *name;
        int valid;
    };
    // A single dot inside a name is allowed, but not a leading one or two in a row. The last pair
    // sets the length limit: 31 characters pass and 32 do not.
    const row rows[] = {{"mine", 1},       {"hud_12", 1},      {"two words", 1},
                        {"a.b", 1},        {"", 0},            {".mine", 0},
                        {"a..b", 0},       {"a/b", 0},         {"a\\b", 0},
                        {"a:b", 0},        {"a\x01", 0},       {"a\x7f", 0},
                        {"1234567890123456789012345678901", 1}, {"12345678901234567890123456789012", 0}};
    for (const row &r : rows) {
        EXPECT_EQ(hud_config_file_name_valid(r.name), r.valid) << r.name;
    }
    EXPECT_EQ(hud_config_file_name_valid(nullptr), 0);
}

TEST_F(HudConfigScreen, PreviousAndNextFileWrapAndLoad)
{
    // Written out of order on purpose, so that the steps below show the list sorted by name and
    // not by creation.
    write_hcf("b_second", 20);
    write_hcf("a_first", 10);
    write_hcf("c_third", 30);
    rescan();
    open();
    struct step {
        int button;
        const char *name;
        int red;
    };
    // With no current file, the first Next goes to the first entry. Next from the third entry
    // wraps to the first, and Previous from there wraps back to the third.
    const step steps[] = {{HC_FILE_NEXT, "a_first", 10},
                          {HC_FILE_NEXT, "b_second", 20},
                          {HC_FILE_NEXT, "c_third", 30},
                          {HC_FILE_NEXT, "a_first", 10},
                          {HC_FILE_PREV, "c_third", 30}};
    for (const step &s : steps) {
        click(button_at(s.button));
        char shown[64];
        Hud_config_inputbox.get_text(shown);
        EXPECT_STREQ(shown, s.name);
        EXPECT_EQ(Hud_settings.gauge_colors[0].red, s.red);
        EXPECT_EQ(Hud_settings.gauge_colors[38].alpha, 200);
    }
}

// Saved on the screen and chosen again in the same run, a colour file
// brings its colours back; a damaged file in the list is read up to its
// first bad entry and the screen goes on.
TEST_F(HudConfigScreen, AFileSavedOnTheScreenLoadsBackInTheSameRun)
{
    Cmdline_noparseerrors = 0;  // as the player runs the game
    {
        // The inner block closes the stream, so the text is on disk before the screen opens. The
        // second entry has two values instead of four, which is where reading has to stop.
        std::ofstream out(players() + "/a_short.hcf");
        out << "+Gauge: g\n+RGBA: 1 2 3 4\n\n+Gauge: g\n+RGBA: 5 6\n\n";
    }
    open();
    ASSERT_EQ(HC_num_files, 1);
    click(button_at(HC_AMBER));
    save_as("mine");
    ASSERT_TRUE(saved("mine.hcf"));
    ASSERT_EQ(HC_num_files, 2);

    // Green replaces the saved amber, so the amber found at the end can only come from the file.
    click(button_at(HC_GREEN));
    ASSERT_EQ(Hud_settings.gauge_colors[7].red, 0);
    // The list, by name: "a_short", then "mine".
    click(button_at(HC_FILE_NEXT));
    char shown[64];
    Hud_config_inputbox.get_text(shown);
    EXPECT_STREQ(shown, "a_short");
    EXPECT_EQ(Hud_settings.gauge_colors[0].red, 1);
    EXPECT_EQ(Hud_settings.gauge_colors[0].alpha, 4);
    // Gauge 1 keeps the green preset (0, 255, 0). Had the broken entry been taken in part, its red
    // would be 5.
    EXPECT_EQ(Hud_settings.gauge_colors[1].red, 0) << "the entry cut short is not taken";
    EXPECT_EQ(Hud_settings.gauge_colors[1].green, 255);

    click(button_at(HC_FILE_NEXT));
    Hud_config_inputbox.get_text(shown);
    EXPECT_STREQ(shown, "mine");
    // The first, a middle and the last gauge stand for the whole file.
    for (int g : {0, 7, 38}) {
        EXPECT_EQ(Hud_settings.gauge_colors[g].red, 255) << g;
        EXPECT_EQ(Hud_settings.gauge_colors[g].green, 197) << g;
        EXPECT_EQ(Hud_settings.gauge_colors[g].blue, 0) << g;
    }
}

// The gauge pictures are the regions' only drawing: their buttons answer
// the mask's clicks but draw no box of their own over the pictures.
TEST_F(HudConfigScreen, RegionButtonsDrawNothingOverThePictures)
{
    open();
    // Drops the calls recorded while the screen opened, so the check covers exactly one drawn
    // frame.
    recording_renderer::clear();
    frame(uitest::at(630, 470));
    for (const recorded_call &c : recording_renderer::calls()) {
        // Only clip calls are of interest: one whose origin lies exactly on a picture's corner
        // counts as a box drawn there.
        if (c.name != "gf_set_clip" || c.args.size() < 4) {
            continue;
        }
        for (int g = 0; g < NUM_HUD_GAUGES; g++) {
            const HC_gauge_region &r = Hud_config_regions[0][g];
            if (std::strcmp(r.file_name, "none") != 0) {
                EXPECT_FALSE(c.args[0] == r.x && c.args[1] == r.y) << "a box over gauge " << g << ": " << c.describe();
            }
        }
    }
    // The clicks still select.
    click(region_at(7));
    EXPECT_EQ(HC_gauge_selected, 7);
}

TEST_F(HudConfigScreen, WithoutFilesPreviousAndNextDoNothing)
{
    open();
    const hud_settings before = Hud_settings;
    click(button_at(HC_FILE_NEXT));
    click(button_at(HC_FILE_PREV));
    EXPECT_TRUE(same_settings(Hud_settings, before));
    // With an empty list there is no current file, and both buttons must leave the index at -1
    // instead of wrapping it into a list without entries.
    EXPECT_EQ(HC_current_file, -1);
}

// One picture drawn by the screen: where, and the colour current for it.
struct DrawnPicture {
    int x, y;
    int r, g, b, a;
};
// The renderer's hook is a plain function pointer, and a lambda that captures cannot be turned
// into one. The list to fill and the function replaced are therefore kept in globals.
std::vector<DrawnPicture> *Picture_sink = nullptr;
void (*Picture_inner)(int, int, bool, bool) = nullptr;

TEST_F(HudConfigScreen, PicturesAreDrawnByStateSelectionHoverAndPreset)
{
    // Gauge 0 is IFF-coloured and the other three take the HUD colour. Only these get a picture
    // file, made before open(), which loads the pictures.
    const int gauges[] = {0, 6, 7, 8};
    for (int g : gauges) {
        ASSERT_TRUE(uitest::make_flat_pcx(game() + "/data/interface/" + Hud_config_regions[0][g].file_name + ".pcx",
                                          40, 20, "#20c040"));
    }
    rescan();
    open();
    for (int g : gauges) {
        ASSERT_GE(Hud_config_regions[0][g].bitmap, 0) << g;
        EXPECT_EQ(Hud_config_regions[0][g].frames_loaded, 1);
    }
    // The pictures of one frame with the pointer at p, by gauge.
    auto pictures = [this](Point p) {
        std::vector<DrawnPicture> out;
        Picture_sink = &out;
        Picture_inner = gr_screen.gf_alpha_bitmap;
        gr_screen.gf_alpha_bitmap = [](int x, int y, bool resize, bool mirror) {
            const color &c = gr_screen.current_color;
            Picture_sink->push_back({x, y, c.red, c.green, c.blue, c.alpha});
            // Passes the call on, so the frame is drawn as it would be without the hook.
            Picture_inner(x, y, resize, mirror);
        };
        frame(uitest::at(p.x, p.y));
        frame(uitest::at(p.x, p.y));
        // The hook has to come off before this lambda returns, because the sink points at a local
        // vector that ends with it.
        gr_screen.gf_alpha_bitmap = Picture_inner;
        Picture_sink = nullptr;
        std::map<int, DrawnPicture> by_gauge;
        for (const DrawnPicture &d : out) {
            for (int g = 0; g < NUM_HUD_GAUGES; g++) {
                if (Hud_config_regions[0][g].x == d.x && Hud_config_regions[0][g].y == d.y) {
                    // Two frames were drawn, and the later picture replaces the earlier one, so
                    // the result shows the screen after it has taken in the pointer's position.
                    by_gauge[g] = d;
                }
            }
        }
        return by_gauge;
    };
    auto expect = [](const DrawnPicture &d, int r, int g, int b, int a) {
        EXPECT_EQ(d.r, r);
        EXPECT_EQ(d.g, g);
        EXPECT_EQ(d.b, b);
        EXPECT_EQ(d.a, a);
    };
    const Point away{630, 470};

    std::map<int, DrawnPicture> seen = pictures(away);
    ASSERT_EQ(seen.size(), 4u);
    // The alpha tells the state: 150 at rest, 200 under the pointer, 255 when selected. A gauge
    // switched off is drawn in grey (127, 127, 127) with alpha 64.
    expect(seen[7], 0, 255, 0, 150);
    expect(seen[0], 200, 0, 0, 150);  // IFF-coloured: red

    click(region_at(7));
    // Gauge 6 is selected just long enough to be switched off; the selection then returns to 7, so
    // one frame can show a selected, a hovered and a switched-off gauge together.
    click(region_at(6));
    click(button_at(HC_GAUGE_OFF));
    click(region_at(7));
    seen = pictures(region_at(8));
    expect(seen[7], 0, 255, 0, 255);    // selected
    expect(seen[8], 0, 255, 0, 200);    // under the pointer
    expect(seen[6], 127, 127, 127, 64); // off

    click(button_at(HC_AMBER));
    seen = pictures(away);
    expect(seen[7], 255, 197, 0, 255);
    expect(seen[8], 255, 197, 0, 150);
    // The preset does not touch the picture of an IFF-coloured gauge: it stays red while the
    // others turn amber.
    expect(seen[0], 200, 0, 0, 150);

    click(button_at(HC_SELECT_ALL));
    seen = pictures(away);
    // With all selected, each picture is drawn at full alpha, but gauge 0 still keeps its own red.
    expect(seen[8], 255, 197, 0, 255);
    expect(seen[0], 200, 0, 0, 255);
}

TEST_F(HudConfigScreen, CloseReleasesPicturesAndResetsPopupTimers)
{
    open();
    // A time far ahead stands for a gauge popped up while configuring. Closing has to bring it
    // down to 1, or the pop-up would carry on after the screen.
    Hud_gauge_popup_timers[13] = 99999;
    close();
    EXPECT_EQ(Hud_gauge_popup_timers[13], 1);
    for (const HC_gauge_region &r : Hud_config_regions[0]) {
        // Regions that had no picture also read -1 and 0 here, so the loop needs no exception for
        // them.
        EXPECT_EQ(r.bitmap, -1);
        EXPECT_EQ(r.frames_loaded, 0);
    }
    EXPECT_EQ(HC_num_files, 0);
}

}  // namespace
