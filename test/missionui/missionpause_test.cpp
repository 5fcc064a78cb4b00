// The single-player pause screens headless: the frozen frame and its texts
// on the recording renderer, the viewer pause's keys, the audio streams
// paused and resumed on OpenAL's null output, and the saved view of one
// viewer pause not leaking into the next.

#include "missionui/missionpause.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "hud/hud.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "popup/popup_internal.h"
#include "sound/audiostr.h"
#include "support/recording_renderer.h"

#include <string>
#include <vector>

using namespace uitest;

namespace {

// Sets up the bitmap, event queue and audio that the pause needs, and drives it one input per
// frame.
class MissionPause : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        std::filesystem::create_directories(game() + "/data/interface");
        ASSERT_TRUE(make_flat_pcx(game() + "/data/interface/PleaseWait.pcx", 336, 46, "#203040"));
        // Three seconds of tone, written before rescan() so the stream can be opened by name.
        sndtest::sox_tone(sound_file("music.wav"), 22050, 1, 16, 3.0);
        rescan();
        bm_init();
        gameseq_init();
        audio_stream_init();
        game_mode = GM_NORMAL | GM_IN_MISSION;
        Viewer_mode = 0;
        hud_set_visible(1);
        // The pause mode outlives a pause, so it is set here to keep one test's viewer mode out of
        // the next.
        pause_set_paused(PAUSE_TYPE_NORMAL);
    }
    void TearDown() override
    {
        // Closes a pause that a test left open, while the audio system is still running. After a
        // test that closed its own, this second call does nothing.
        pause_close();
        audio_stream_shutdown();
        gr_screen.gf_save_screen = saved_save_;
        UiSoundTest::TearDown();
    }

    void frame(const Input &in)
    {
        ui_.queue(in);
        // Alt is read as held key state, so it is set by hand for this one frame and cleared after
        // it; otherwise later keys would count as Alt combinations.
        key_down_state[KEY_LALT] = in.alt;
        pause_do_frame();
        key_down_state[KEY_LALT] = 0;
    }
    int pending_event()
    {
        // Looks at the front event without removing it, so an event stays visible to later calls
        // until the queue is reset. -1 means none is waiting.
        return gameseq_get_pending_event_count() > 0 ? gameseq_get_level(0)->events[0] : -1;
    }
    // A playing music stream.
    int playing_stream()
    {
        const int h = audio_stream_open("music.wav", 1);
        EXPECT_GE(h, 0);
        audio_stream_play(h, 1.0f, 1);
        return h;
    }

    // Read when the fixture is constructed, before a test body can swap the function pointer, so
    // TearDown can put it back.
    int (*saved_save_)() = gr_screen.gf_save_screen;
};

TEST_F(MissionPause, FrozenScreenShowsPausedOverTheCopy)
{
    const int stream = playing_stream();
    recording_renderer::clear();
    pause_init();
    EXPECT_EQ(recording_renderer::count("gf_save_screen"), 1);
    EXPECT_EQ(audio_stream_is_paused(stream), 1);

    recording_renderer::clear();
    std::vector<DrawnText> texts = texts_drawn_by([this] { frame(wait(10)); });
    // An ASSERT, since texts[0] is read next.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Paused");
    EXPECT_EQ(texts[0].r, 105);
    // Copied now, because the recording is cleared again further down.
    const std::vector<std::string> names = recording_renderer::names();
    EXPECT_EQ(recording_renderer::count("gf_restore_screen"), 1);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
    EXPECT_EQ(pause_get_paused(), PAUSE_TYPE_NORMAL);

    // The copy comes before the wait bitmap, "Paused" over both.
    size_t restore = 0, bitmap = 0, text = 0;
    // Keeps the first bitmap call but the last restore and text calls. An index left at 0 means
    // not found: without a bitmap call the check restore < bitmap fails, and without a text call
    // bitmap < text does.
    for (size_t i = 0; i < names.size(); i++) {
        if (names[i] == "gf_restore_screen") {
            restore = i;
        } else if (names[i] == "gf_set_bitmap" && !bitmap) {
            bitmap = i;
        } else if (names[i] == "gf_string") {
            text = i;
        }
    }
    EXPECT_LT(restore, bitmap);
    EXPECT_LT(bitmap, text);

    // Escape only posts the event; the pause stays open until the test closes it, and only then
    // are the copy freed and the stream resumed.
    frame(key_in(SDLK_ESCAPE));
    EXPECT_EQ(pending_event(), GS_EVENT_PREVIOUS_STATE);
    recording_renderer::clear();
    pause_close();
    EXPECT_EQ(recording_renderer::count("gf_free_screen"), 1);
    EXPECT_EQ(audio_stream_is_paused(stream), 0);
    EXPECT_EQ(audio_stream_is_playing(stream), 1);
}

TEST_F(MissionPause, WithoutAScreenCopyThePauseIsAViewerPause)
{
    // Makes the screen copy fail with -1. The mode was normal from SetUp, so the viewer mode seen
    // below comes from the pause itself.
    gr_screen.gf_save_screen = []() { return -1; };
    pause_init();
    recording_renderer::clear();
    frame(wait(10));
    EXPECT_EQ(pause_get_paused(), PAUSE_TYPE_VIEWER);
    EXPECT_EQ(recording_renderer::count("gf_restore_screen"), 0);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 0) << "the game frame flips in a viewer pause";
    pause_close();
    EXPECT_EQ(pause_get_paused(), PAUSE_TYPE_VIEWER) << "the mode keeps its value between pauses";
}

TEST_F(MissionPause, SecondInitAndCloseWithoutInitDoNothing)
{
    recording_renderer::clear();
    // Closing with no pause open must not free a screen copy that was never taken.
    pause_close();
    EXPECT_EQ(recording_renderer::count("gf_free_screen"), 0);
    pause_init();
    // A second save here would replace the first copy's handle, so one save must be matched by one
    // free.
    pause_init();
    EXPECT_EQ(recording_renderer::count("gf_save_screen"), 1);
    pause_close();
    pause_close();
    EXPECT_EQ(recording_renderer::count("gf_free_screen"), 1);
}

TEST_F(MissionPause, PauseKeysLeaveInBothModes)
{
    struct Case {
        int mode;
        Input in;
    };
    Input alt_pause = key_in(SDLK_PAUSE);
    alt_pause.alt = true;
    // Each mode is tried with one plain key and with Alt+Pause.
    for (const Case &c : {Case{PAUSE_TYPE_NORMAL, key_in(SDLK_PAUSE)}, Case{PAUSE_TYPE_NORMAL, alt_pause},
                          Case{PAUSE_TYPE_VIEWER, key_in(SDLK_ESCAPE)}, Case{PAUSE_TYPE_VIEWER, alt_pause}}) {
        // Empties the event queue; otherwise the previous case's event would still be at the front
        // and satisfy the check.
        gameseq_init();
        pause_set_paused(c.mode);
        pause_init();
        frame(wait(10));
        frame(c.in);
        EXPECT_EQ(pending_event(), GS_EVENT_PREVIOUS_STATE) << "mode " << c.mode;
        pause_close();
    }
}

TEST_F(MissionPause, ViewerKeysAndTheViewPutBack)
{
    pause_set_paused(PAUSE_TYPE_VIEWER);
    pause_init();
    frame(wait(10));  // saves the view of the first frame
    frame(key_in(SDLK_RETURN));
    EXPECT_TRUE(Viewer_mode & VM_EXTERNAL) << "Enter: the external view";
    frame(key_in(SDLK_TAB));
    EXPECT_TRUE(hud_is_hidden());
    // Escape itself restores the view and the HUD: both are checked before pause_close runs.
    frame(key_in(SDLK_ESCAPE));
    EXPECT_EQ(Viewer_mode, 0);
    EXPECT_FALSE(hud_is_hidden());
    pause_close();

    // The frozen screen ignores the view keys but toggles the HUD.
    pause_set_paused(PAUSE_TYPE_NORMAL);
    pause_init();
    frame(key_in(SDLK_RETURN));
    EXPECT_EQ(Viewer_mode, 0);
    frame(key_in(SDLK_TAB));
    EXPECT_TRUE(hud_is_hidden());
    pause_close();
}

// Keypad / asks for the view from the target and keypad * for the next
// target, through their control actions, in the viewer pause only.
TEST_F(MissionPause, KeypadKeysCarryOutTheirControlActionsInTheViewerPauseOnly)
{
    // The control actions may work on the player, so Player points at a real slot for the test and
    // is put back at the end.
    player *const saved_player = Player;
    Player = &Players[0];
    struct Case {
        SDLKey key;
        int action;
    };
    for (int mode : {PAUSE_TYPE_VIEWER, PAUSE_TYPE_NORMAL}) {
        for (const Case &c : {Case{SDLK_KP_DIVIDE, VIEW_OTHER_SHIP}, Case{SDLK_KP_MULTIPLY, TARGET_NEXT}}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", action " << c.action);
            pause_set_paused(mode);
            pause_init();
            frame(wait(10));
            // Marks both actions as unused after the idle frame, so any value other than -1
            // afterwards comes from the one key pressed next.
            Control_config[VIEW_OTHER_SHIP].last_used = -1;
            Control_config[TARGET_NEXT].last_used = -1;
            frame(key_in(c.key));
            const int other = c.action == VIEW_OTHER_SHIP ? TARGET_NEXT : VIEW_OTHER_SHIP;
            // The two sides must agree: in the viewer pause the action's mark changes, in the
            // normal pause it stays -1.
            EXPECT_EQ(Control_config[c.action].last_used != -1, mode == PAUSE_TYPE_VIEWER);
            // The other action must stay untouched, which catches the two keys being crossed.
            EXPECT_EQ(Control_config[other].last_used, -1);
            // No target: the view stays the player's.
            EXPECT_EQ(Viewer_mode, 0);
            pause_close();
        }
    }
    Player = saved_player;
}

TEST_F(MissionPause, EachViewerPauseSavesTheViewAfresh)
{
    pause_set_paused(PAUSE_TYPE_VIEWER);
    pause_init();
    frame(wait(10));
    frame(key_in(SDLK_ESCAPE));
    pause_close();

    // Between the pauses the player goes external and hides the HUD.
    Viewer_mode = VM_EXTERNAL;
    // The second pause now starts from the opposite of the first: external view with a hidden HUD,
    // instead of 0 and visible.
    hud_set_visible(0);
    pause_init();
    frame(wait(10));
    // Return and Tab change both settings first, so Escape has something to put back. A view kept
    // from the first pause would give 0 and a visible HUD.
    frame(key_in(SDLK_RETURN));
    frame(key_in(SDLK_TAB));
    frame(key_in(SDLK_ESCAPE));
    pause_close();
    EXPECT_EQ(Viewer_mode, VM_EXTERNAL) << "the second pause's own view, not the first's";
    EXPECT_TRUE(hud_is_hidden());
}

TEST_F(MissionPause, NoFlipWhileAPopupIsUp)
{
    pause_init();
    // Set by hand without opening a popup, and cleared before the checks so the global doesn't
    // reach other tests. In this normal mode the same frame would otherwise flip once.
    Popup_active = 1;
    recording_renderer::clear();
    frame(wait(10));
    Popup_active = 0;
    EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
    EXPECT_EQ(recording_renderer::count("gf_restore_screen"), 1);
}

}  // namespace
