// The control configuration screen through the real toolkit, headless: no
// interface art (the screen must open without it), keys and clicks as SDL
// events, sounds heard on OpenAL's null output, texts seen through the
// recording renderer and the pilot file written at close read back.

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "controlconfig/controlsscreen.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "io/joy.h"
#include "io/key.h"
#include "network/multi.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

using uitest::Input;

namespace {

class ControlsScreen : public uitest::UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        std::filesystem::create_directories(std::string(getenv("HOME")) + "/Library/MRV Zorevoze");
        rescan();
        bm_init();
        gameseq_init();
        player_init();
        std::snprintf(Player->callsign, sizeof(Player->callsign), "%s", "Tester");
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        control_bindings_reset_defaults();
        Cc_tab = 0;
    }
    void TearDown() override
    {
        if (open_) {
            control_config_close();
        }
        control_bindings_reset_defaults();
        Cc_tab = 0;
        game_mode = 0;
        UiSoundTest::TearDown();
    }
    void open()
    {
        control_config_init();
        open_ = true;
        frame(uitest::at(5, 470));
    }
    void close()
    {
        control_config_close();
        open_ = false;
    }
    void frame(const Input &in)
    {
        ui_.queue(in);
        key_down_state[KEY_LSHIFT] = in.shift;
        key_down_state[KEY_LCTRL] = in.ctrl;
        control_config_do_frame(in.dt_ms / 1000.0f);
        key_down_state[KEY_LSHIFT] = key_down_state[KEY_LCTRL] = 0;
    }
    bool played(int n, const Input &in)
    {
        const int before = Snds_iface_handle[n];
        frame(in);
        return Snds_iface_handle[n] != before;
    }
    std::vector<uitest::DrawnText> drawn(const Input &in)
    {
        return uitest::texts_drawn_by([&]() { frame(in); });
    }
    static const uitest::DrawnText *find(const std::vector<uitest::DrawnText> &texts, const std::string &s)
    {
        for (const uitest::DrawnText &t : texts) {
            if (t.text == s) {
                return &t;
            }
        }
        return nullptr;
    }
    bool open_ = false;
};

Input shifted(SDLKey k)
{
    Input in = uitest::key_in(k);
    in.shift = true;
    return in;
}

TEST_F(ControlsScreen, TabsByKeyWrapAndTheTabSurvivesReopening)
{
    open();
    EXPECT_EQ(Cc_tab, 0);
    EXPECT_TRUE(played(CC_SND_TAB, shifted(SDLK_TAB)));
    EXPECT_EQ(Cc_tab, CONTROL_TAB_MISC);
    frame(uitest::key_in(SDLK_TAB));
    EXPECT_EQ(Cc_tab, CONTROL_TAB_TARGETING);
    frame(uitest::key_in(SDLK_TAB));
    ASSERT_EQ(Cc_tab, CONTROL_TAB_SHIP);
    // The Ship tab: its actions, then the five axes.
    int actions = 0;
    for (int i = 0; i < CONTROL_ACTION_COUNT; i++) {
        actions += Control_config[i].tab == CONTROL_TAB_SHIP;
    }
    ASSERT_EQ(Cc_line_count, actions + CONTROL_AXIS_COUNT);
    for (int a = 0; a < CONTROL_AXIS_COUNT; a++) {
        EXPECT_EQ(Cc_lines[actions + a].index, CONTROL_AXIS_LINE_BIT | a);
    }
    close();
    open();
    EXPECT_EQ(Cc_tab, CONTROL_TAB_SHIP);
    EXPECT_EQ(Cc_selected_line, 0);
}

TEST_F(ControlsScreen, SelectionStopsAtTheEndsWithTheFailSound)
{
    open();
    EXPECT_TRUE(played(CC_SND_FAIL, uitest::key_in(SDLK_UP)));
    EXPECT_EQ(Cc_selected_line, 0);
    for (int i = 1; i < Cc_line_count; i++) {
        frame(uitest::key_in(SDLK_DOWN));
    }
    EXPECT_EQ(Cc_selected_line, Cc_line_count - 1);
    EXPECT_TRUE(control_config_line_visible(Cc_selected_line)) << "the list scrolled along";
    EXPECT_TRUE(played(CC_SND_FAIL, uitest::key_in(SDLK_DOWN)));
    EXPECT_EQ(Cc_selected_line, Cc_line_count - 1);
}

TEST_F(ControlsScreen, ColumnsByArrowKeys)
{
    open();
    // Fire Secondary shows a key and a button; strip its key.
    control_config_set_tab(CONTROL_TAB_WEAPONS);
    Cc_selected_line = control_config_line_of(FIRE_SECONDARY);
    Control_config[FIRE_SECONDARY].key_id = -1;
    frame(uitest::key_in(SDLK_RIGHT));
    EXPECT_EQ(Cc_selected_column, -1) << "no key text to step onto";
    frame(uitest::key_in(SDLK_LEFT));
    EXPECT_EQ(Cc_selected_column, 1);
    frame(uitest::key_in(SDLK_LEFT));
    EXPECT_EQ(Cc_selected_column, 0);
    frame(uitest::key_in(SDLK_LEFT));
    EXPECT_EQ(Cc_selected_column, -1);
}

TEST_F(ControlsScreen, AcceptIsRefusedWhileAConflictExists)
{
    open();
    Control_config[TARGET_PREV].key_id = KEY_T;
    control_config_changed();
    const int before = gameseq_get_pending_event_count();
    Input accept = uitest::key_in(SDLK_RETURN);
    accept.ctrl = true;
    EXPECT_TRUE(played(CC_SND_FAIL, accept));
    EXPECT_EQ(gameseq_get_pending_event_count(), before);

    // The selected line's conflicting key in the hot colour, the message box
    // naming the other action, the banner blinking between two reds.
    Cc_selected_line = control_config_line_of(TARGET_NEXT);
    const auto texts = drawn(uitest::wait(10));
    const uitest::DrawnText *key = find(texts, "T");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->r, 200);
    EXPECT_EQ(key->g, 0);
    EXPECT_NE(find(texts, "Control conflicts with:"), nullptr);
    EXPECT_NE(find(texts, control_action_text(TARGET_PREV)), nullptr);
    const uitest::DrawnText *banner = find(texts, "Conflict!");
    ASSERT_NE(banner, nullptr);
    const int first_red = banner->r;
    const auto later = drawn(uitest::wait(260));
    ASSERT_NE(find(later, "Conflict!"), nullptr);
    EXPECT_NE(find(later, "Conflict!")->r, first_red);
    EXPECT_STREQ(control_config_tooltip_text("@CONFLICT"), "Conflict!");

    Control_config[TARGET_PREV].key_id = 0x1014;
    control_config_changed();
    EXPECT_EQ(control_config_tooltip_text("@conflict"), nullptr);
    EXPECT_TRUE(played(CC_SND_ACCEPT, accept));
    EXPECT_EQ(gameseq_get_pending_event_count(), before + 1);
}

TEST_F(ControlsScreen, UnboundLinesShowNoneInDarkGrey)
{
    open();
    Control_config[TARGET_PREV].key_id = -1;
    const auto texts = drawn(uitest::wait(10));
    const uitest::DrawnText *none = find(texts, "None");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->r, 50);
    EXPECT_EQ(none->g, 50);
    EXPECT_EQ(none->b, 50);
}

TEST_F(ControlsScreen, CancelRestoresActionsAndAxesAndThePilotFileIsSaved)
{
    open();
    const int bank = Joy_axis_binding[AXIS_BANK];
    const int pitch_invert = Joy_axis_invert[AXIS_PITCH];
    Control_config[FIRE_PRIMARY].key_id = 0x30;
    Joy_axis_binding[AXIS_BANK] = 5;
    Joy_axis_invert[AXIS_PITCH] = !pitch_invert;
    frame(uitest::key_in(SDLK_ESCAPE));
    EXPECT_EQ(Control_config[FIRE_PRIMARY].key_id, 0x1d);
    EXPECT_EQ(Joy_axis_binding[AXIS_BANK], bank);
    EXPECT_EQ(Joy_axis_invert[AXIS_PITCH], pitch_invert);
    close();

    Control_config[FIRE_PRIMARY].key_id = 0x31;
    Joy_axis_binding[AXIS_BANK] = 4;
    ASSERT_EQ(pilot_file_read("Tester", 1, Player), 0);
    EXPECT_EQ(Control_config[FIRE_PRIMARY].key_id, 0x1d);
    EXPECT_EQ(Joy_axis_binding[AXIS_BANK], bank);
}

TEST_F(ControlsScreen, BindingThroughTheScreen)
{
    open();
    control_config_set_tab(CONTROL_TAB_WEAPONS);
    Cc_selected_line = control_config_line_of(FIRE_PRIMARY);
    frame(uitest::key_in(SDLK_RETURN));  // Bind
    ASSERT_TRUE(Cc_binding);
    // Cancel capture is the one button that answers while binding.
    EXPECT_TRUE(Cc_buttons[CC_CANCEL_BIND_BUTTON].enabled());
    EXPECT_FALSE(Cc_buttons[CC_ACCEPT_BUTTON].enabled());
    frame(uitest::key_in(SDLK_ESCAPE));
    EXPECT_FALSE(Cc_binding);
    EXPECT_STREQ(Cc_message, "Canceled");
    EXPECT_EQ(gameseq_get_pending_event_count(), 0) << "Esc while binding does not leave the screen";
    frame(uitest::key_in(SDLK_RETURN));
    ASSERT_TRUE(Cc_binding);
    frame(uitest::key_in(SDLK_k));
    EXPECT_FALSE(Cc_binding);
    EXPECT_EQ(Control_config[FIRE_PRIMARY].key_id, KEY_K);
    frame(uitest::key_in(SDLK_BACKSPACE));  // undo
    EXPECT_EQ(Control_config[FIRE_PRIMARY].key_id, 0x1d);
}

}  // namespace
