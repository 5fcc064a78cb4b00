// The options screen headless, on our bundled art: sliders and their values,
// Accept against Escape, the pilot file written at close and read back,
// brightness steps and clamps with the settings file, the brightness test
// pattern's pixels and its bitmap's life, tab changes and the refused tab,
// the observer refusal, and the Detail tab's presets.

#include "menuui/optionsmenu.h"
#include "menuui/optionsmenu_internal.h"

#include "../bmpman/bm_test_util.h"
#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/eventmusic_internal.h"
#include "globalincs/systemvars.h"
#include "globalincs/systemvars_internal.h"
#include "io/joy.h"
#include "io/mouse.h"
#include "mission/missionbriefcommon.h"
#include "nebula/neb.h"
#include "nebula/neb_internal.h"
#include "network/multi.h"
#include "osapi/osregistry.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "popup/popupdead.h"
#include "render/3d.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "support/flip_hook.h"
#include "support/stream_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "gamesnd/gamesnd_internal.h"

using namespace uitest;

namespace {

// Screen points (640x480) of the gadgets the tests use.
struct Point {
    // Positions are base 640x480 pixels, handed as they are to at(), press_at() and release_at(),
    // so a gadget that moves in the layout needs its point changed here.
    int x, y;
};
const Point TAB_OPTIONS = {40, 15};
const Point TAB_DETAIL = {200, 15};
const Point EXIT_GAME = {30, 459};
const Point ACCEPT = {600, 450};
const Point BRIEF_VOICE_OFF = {65, 84};
const Point MOUSE_FLIGHT_OFF = {65, 276};

// Dot k of an Options-tab slider, and of a detail slider.
Point effects_dot(int k) { return {31 + 20 * k + 5, 147}; }
// Dots are 20 pixels apart from k = 0 at the left, so music_dot(9) is 31 + 180 + 5 = 216 across,
// the loudest position.
Point music_dot(int k) { return {31 + 20 * k + 5, 182}; }
Point voice_dot(int k) { return {31 + 20 * k + 5, 217}; }
Point mouse_dot(int k) { return {6 + 20 * k + 10, 324}; }
Point joy_sens_dot(int k) { return {440 + 20 * k + 10, 267}; }
Point deadzone_dot(int k) { return {440 + 20 * k + 10, 298}; }
// The skill slider has wider steps than the others: 36 pixels, with the click in the middle of
// each, so level 4 is at 440 + 144 + 18 = 602.
Point skill_dot(int k) { return {440 + 36 * k + 18, 83}; }
// Indexed by slider in the order of the fields array in DetailSlidersWriteTheirSettings. Slider 7
// has the same height as slider 3 because it stands in the right-hand column, which detail_dot()
// allows for.
const int DETAIL_SLIDER_Y[8] = {79, 127, 174, 220, 268, 315, 362, 220};
// Sliders 3 and 7 differ only in x: detail_dot(3, 1) is {51, 220} and detail_dot(7, 1) is {548,
// 220}.
Point detail_dot(int slider, int k) { return {(slider == 7 ? 518 : 21) + 20 * k + 10, DETAIL_SLIDER_Y[slider]}; }
Point preset_button(int preset) // 0-3, 4 Custom
{
    const int y[5] = {84, 104, 122, 141, 160};
    return {625, y[preset]};
}

// Fixture that gives each test its own copy of the screen's art and a known set of starting
// settings. Tests drive the screen through open(), frame(), click() and close(), and open_ lets
// TearDown() close a screen that a test left up.
class OptionsMenu : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        // copy_file() does not make missing folders, so the target must exist before the loop;
        // nothing happens if it is there already.
        std::filesystem::create_directories(to);
        for (const auto &entry : std::filesystem::directory_iterator(from)) {
            std::string name = entry.path().filename().string();
            // The "2_" is dropped only for the prefix comparison. The file is copied under its
            // full name, so a "2_Options..." file lands beside its "Options..." namesake.
            const std::string bare = name.rfind("2_", 0) == 0 ? name.substr(2) : name;
            for (const char *prefix : {"Options", "OPT_", "OMB_", "ODB_", "Pop"}) {
                // rfind() with position 0 is a starts-with test, and it is case-sensitive.
                if (bare.rfind(prefix, 0) == 0) {
                    std::filesystem::copy_file(entry.path(), to + "/" + name,
                                               std::filesystem::copy_options::overwrite_existing);
                }
            }
        }
        // The user folder exists in a real installation.
        std::filesystem::create_directories(std::string(getenv("HOME")) + "/Library/MRV Zorevoze");
        // Must come after the copying, as it does wherever a test adds or removes a file under
        // game(), so that the lookups which follow work on the present files.
        rescan();
        bm_init();
        gameseq_init();
        player_init();
        // PilotFileWrittenAtCloseReadsBack reads the pilot file under this same name, so the two
        // must be kept in step.
        snprintf(Player->callsign, sizeof(Player->callsign), "%s", "Tester");
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        // The tests count on these values: Escape is expected to return to volumes 1.0, 0.5 and
        // 0.7, skill 2 and both switches on. A change here must be carried into those expectations
        // and into the resets at the end of their loops.
        Master_sound_volume = 1.0f;
        Event_music_volume = 0.5f;
        Master_voice_volume = 0.7f;
        mouse_sensitivity = 4;
        Joy_sensitivity = 9;
        // A multiple of 5, so that opening the screen neither snaps it to a step nor plays the
        // change sound.
        Joy_dead_zone = 10;
        game_skill_level = 2;
        Briefing_voice_enabled = 1;
        mouse_flight = 1;
        game_gamma = 1.0f;
        detail_level_set(DETAIL_PRESET_HIGHEST);
    }
    void TearDown() override
    {
        // A failed ASSERT leaves the test body before its close(), and several tests end with the
        // screen up on purpose. The screen is closed while the player and game mode it ran under
        // are still set.
        if (open_) {
            options_menu_close();
        }
        // The observer test points this at net_players[0]; cleared so that the next test does not
        // start as that player.
        local_net_player = nullptr;
        game_mode = 0;
        UiSoundTest::TearDown();
    }

    void open()
    {
        // Runs one frame with the pointer parked at (320, 470), the resting place click() also
        // returns to, so no gadget used by the tests is under it.
        options_menu_init();
        open_ = true;
        frame(at(320, 470));
    }
    void close()
    {
        options_menu_close();
        open_ = false;
    }
    void frame(const Input &in)
    {
        // The input is queued before os_poll() so that the frame run just below is the one that
        // acts on it. One call is one frame of the screen, lasting in.dt_ms.
        ui_.queue(in);
        key_down_state[KEY_LSHIFT] = in.shift;
        key_down_state[KEY_LCTRL] = in.ctrl;
        os_poll();
        options_menu_do_frame(in.dt_ms / 1000.0f);
        // Released again after the frame, so a Shift or Ctrl held for one input does not carry
        // over into the next.
        key_down_state[KEY_LSHIFT] = key_down_state[KEY_LCTRL] = 0;
    }
    // Press and release over a point, then move away.
    void click(Point p)
    {
        // The pointer rests on the gadget for a frame before the press, and press and release each
        // get a frame of their own.
        frame(at(p.x, p.y));
        frame(press_at(p.x, p.y));
        frame(release_at(p.x, p.y));
        // A slider's bar counts as held for its press display time after
        // the release, and follows the pointer until then.
        frame(at(p.x, p.y, UI_BUTTON_PRESS_DISPLAY_MS + 50));
        // Comes only after the hold has run out. Moved any sooner, the pointer would drag a
        // slider's bar along towards x = 320 and change the value just set.
        frame(at(320, 470));
    }
    // Whether input started interface sound n.
    bool sounded(int n, const std::function<void()> &act)
    {
        // Every interface sound here is the same short tone: the sounds of
        // earlier steps would still be playing and take its voices.
        snd_stop_all();
        // A newly started sound stores a new handle for its number, so a changed handle after
        // act() means it was played. This tells whether it played, not how many times.
        const int before = Snds_iface_handle[n];
        act();
        return Snds_iface_handle[n] != before;
    }
    int pending_event(int i = 0)
    {
        // Looks into the queue without taking anything out, so events pile up in the order they
        // were posted until gameseq_init() empties it. Gives -1 when there is no event i.
        return gameseq_get_pending_event_count() > i ? gameseq_get_level(0)->events[i] : -1;
    }
    std::string settings_text()
    {
        // The returned path belongs to the caller and is freed below. A file that does not exist
        // yet reads as empty text, so a search in it fails as an ordinary expectation.
        char *path = settings_file_path();
        std::string text = path && std::filesystem::exists(path) ? testutil::read_file(path) : "";
        mem_free(path);
        return text;
    }

    // True between open() and close(); it keeps TearDown() from closing a screen that is already
    // closed.
    bool open_ = false;
};

TEST_F(OptionsMenu, SlidersSetTheirValues)
{
    struct Case {
        const char *what;
        // Turns a slider position into the point to click, so one loop can serve sliders of
        // different spacing.
        Point (*dot)(int);
        int k;
        // A function rather than a value, because the setting has to be read after the click and
        // not when the table is built.
        std::function<float()> value;
        float expected;
    };
    // Volumes have ten positions and store k / 9, so dot 3 gives 0.333 and dot 9 gives 1.0. The
    // dead zone stores 5 x k, so dot 9 gives 45. The sensitivities and the skill store k itself.
    const std::vector<Case> cases = {
        {"effects", effects_dot, 3, [] { return Master_sound_volume; }, 3.0f / 9.0f},
        {"music", music_dot, 9, [] { return Event_music_volume; }, 1.0f},
        {"voice", voice_dot, 5, [] { return Master_voice_volume; }, 5.0f / 9.0f},
        {"mouse sensitivity", mouse_dot, 7, [] { return (float)mouse_sensitivity; }, 7.0f},
        {"joystick sensitivity", joy_sens_dot, 2, [] { return (float)Joy_sensitivity; }, 2.0f},
        {"dead zone", deadzone_dot, 9, [] { return (float)Joy_dead_zone; }, 45.0f},
        {"skill", skill_dot, 4, [] { return (float)game_skill_level; }, 4.0f},
        {"skill lowest", skill_dot, 0, [] { return (float)game_skill_level; }, 0.0f},
        {"effects off", effects_dot, 0, [] { return Master_sound_volume; }, 0.0f},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Point p = c.dot(c.k);
        // The three frames are written out instead of calling click(), so the value is checked
        // right at the release, without the longer hold and the move away.
        frame(at(p.x, p.y));
        frame(press_at(p.x, p.y));
        frame(release_at(p.x, p.y));
        EXPECT_NEAR(c.value(), c.expected, 1e-6);
    }
}

TEST_F(OptionsMenu, ASliderChangeSoundsOnce)
{
    open();
    // The mouse sensitivity starts at 4, so dot 1 is a real change the first time and none the
    // second.
    EXPECT_TRUE(sounded(18, [&] { click(mouse_dot(1)); }));
    EXPECT_FALSE(sounded(18, [&] { click(mouse_dot(1)); })) << "no change, no sound";
}

// The voice slider plays interface sound 30 as a sample of the new volume;
// a second move before it ends stops it and plays it anew, so that one
// sample at a time is heard.
TEST_F(OptionsMenu, TheVoiceSliderPlaysItsTestSoundOnceAtATime)
{
    // The sample has to outlast all the clicks below, since samples_playing() counts only channels
    // that are still playing.
    sndtest::sox_tone(sound_file("voice.wav"), 22050, 1, 16, 3.0);
    std::string iface;
    // Only entry 30 names the voice file, as "$Name: 30 voice.wav, 0, 0.8, 0". The rest share
    // another file, so their playing cannot be mistaken for the sample.
    for (int i = 0; i < MIN_INTERFACE_SOUNDS; i++) {
        iface += "$Name: " + std::to_string(i) + (i == 30 ? " voice.wav" : " fail.wav") + ", 0, 0.8, 0\n";
    }
    testutil::write_file(game() + "/data/tables/sounds.tbl",
                         "#Game Sounds Start\n$Name: 0 fail.wav, 0, 0.5, 0\n#Game Sounds End\n"
                         "#Interface Sounds Start\n" + iface + "#Interface Sounds End\n"
                         "#Flyby Sounds Start\n#Flyby Sounds End\n");
    rescan();
    // The sounds already loaded are dropped before the new table is parsed, and rescan() comes
    // before both so that the table and the wave file just written are found.
    gamesnd_close();
    gamesnd_parse_soundstbl();
    auto samples_playing = [] {
        int n = 0;
        // Read anew at each call, because the sound may not be loaded until it is first played. A
        // negative id ends the loop at once and the count is 0.
        const int id = Snds_iface[30].id;
        for (int ch = 0; id >= 0 && ch < Ds_channel_count; ch++) {
            // A channel is matched by the signature of the sound it plays, so channels busy with
            // other sounds, such as the slider's own change sound, are not counted.
            if (ds_is_channel_playing(ch) && ds_channel_sound_id(ch) == Loaded_sounds[(size_t)id].sig) {
                n++;
            }
        }
        return n;
    };
    open();
    EXPECT_EQ(samples_playing(), 0);
    // The opening volume of 0.7 sits on position 6 (0.7 x 9 + 0.5 = 6.8, truncated), so dot 3 is a
    // true move and so is the return to dot 6.
    click(voice_dot(3));
    EXPECT_EQ(samples_playing(), 1);
    click(voice_dot(6));
    EXPECT_EQ(samples_playing(), 1) << "the first sample is stopped for the second";
    click(voice_dot(6));
    EXPECT_EQ(samples_playing(), 1) << "no move, no new sample";
    click(effects_dot(2));
    EXPECT_EQ(samples_playing(), 1) << "only the voice slider plays it";
    EXPECT_FLOAT_EQ(Master_voice_volume, 6.0f / 9.0f);
}

// Music: a volume above 0 switches the event music on at once; Accept with
// the volume at 0 closes it for the level.
TEST_F(OptionsMenu, MusicAtNoughtIsClosedAtAcceptAndAnyVolumeSwitchesItOn)
{
    testutil::StreamRecorder streams;
    struct Case {
        const char *what;
        std::vector<int> dots;
        // Checked before Accept, while the next field is checked after it: the two steps act on
        // different flags.
        bool enabled_after_moves;
        bool level_open_after_accept;
    };
    // In the second case the move to dot 3 switches the music on and dot 0 leaves it on; only
    // Accept closes the level. In the third nothing moves, so the music stays off, and the volume
    // of 0.5 keeps the level open.
    const std::vector<Case> cases = {
        {"turned up", {3}, true, true},
        {"turned down to nought", {3, 0}, true, false},
        {"left at a volume", {}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the event queue, so that pending_event() below sees the event of this pass and
        // not that of the one before.
        gameseq_init();
        // The level's music is set up but switched off, which is the state where a move of the
        // slider has something to switch on.
        Event_music_level_inited = 1;
        Event_music_enabled = 0;
        Current_soundtrack = -1;
        open();
        for (int dot : c.dots) {
            click(music_dot(dot));
        }
        EXPECT_EQ(Event_music_enabled != 0, c.enabled_after_moves);
        click(ACCEPT);
        EXPECT_EQ(pending_event(), GS_EVENT_PREVIOUS_STATE);
        EXPECT_EQ(Event_music_level_inited != 0, c.level_open_after_accept);
        close();
        // Accept kept the volume this case chose, so it is put back before the next case opens the
        // screen.
        Event_music_volume = 0.5f;
    }
    Event_music_level_inited = 0;
    Event_music_enabled = 0;
}

TEST_F(OptionsMenu, OpeningTakesTheValuesAsTheyAre)
{
    // Volumes between two positions stay as they are until their slider
    // moves; the dead zone snaps to its step of 5.
    Master_sound_volume = 0.72f;
    // By the position formula this is 0.05 x 9 + 0.5 = 0.95, position 0. Writing the position back
    // at opening would silence the music, which the check for 0.05 below would catch.
    Event_music_volume = 0.05f;
    // 12 falls between steps 2 and 3 and comes down to 2 x 5 = 10.
    Joy_dead_zone = 12;
    // The opening itself runs inside sounded(), because the sound in question is played while the
    // screen is being set up.
    const bool sound = sounded(18, [&] { open(); });
    EXPECT_FLOAT_EQ(Master_sound_volume, 0.72f);
    EXPECT_FLOAT_EQ(Event_music_volume, 0.05f);
    EXPECT_EQ(mouse_sensitivity, 4);
    EXPECT_EQ(Joy_sensitivity, 9);
    EXPECT_EQ(game_skill_level, 2);
    EXPECT_EQ(Joy_dead_zone, 10);
    EXPECT_TRUE(sound) << "the dead zone's change sounds";

    // A volume's slider position is value x 9 + 0.5: 0.72 sits on dot 6, so
    // a click on dot 6 changes nothing.
    EXPECT_FALSE(sounded(18, [&] { click(effects_dot(6)); }));
    // Had the click written the position back, the volume would now be 6 / 9 = 0.667.
    EXPECT_FLOAT_EQ(Master_sound_volume, 0.72f);
}

// Changes everything Escape and Accept treat apart.
void change_everything(OptionsMenu *t, const std::function<void(Point)> &click,
                       const std::function<void(const Input &)> &frame)
{
    (void)t;
    // click() and frame() are protected members of the fixture, so this free function gets them as
    // callables from the test. Each position chosen differs from the one SetUp() leads to, so
    // every click is a real change.
    click(effects_dot(2));
    click(music_dot(3));
    click(voice_dot(4));
    click(skill_dot(0));
    click(BRIEF_VOICE_OFF);
    click(MOUSE_FLIGHT_OFF);
    click(mouse_dot(8));
    click(deadzone_dot(4));
    frame(key_in(SDLK_PERIOD));  // brightness 1.05
    // The Detail tab comes last because the sliders and switches clicked above belong to the
    // Options tab and are out of reach once it is left.
    click(TAB_DETAIL);
    click(preset_button(0));
}

TEST_F(OptionsMenu, EscapePutsBackWhatItListsAndAcceptKeepsAll)
{
    // Both ways out run through the same changes, so the two branches of expectations show exactly
    // which settings Escape puts back.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "Accept" : "Escape");
        gameseq_init();
        open();
        change_everything(this, [this](Point p) { click(p); }, [this](const Input &in) { frame(in); });
        // Two samples of the changes, one from each tab, are checked before leaving; otherwise the
        // Escape pass could succeed with clicks that did nothing.
        ASSERT_EQ(Detail.preset, 0);
        ASSERT_EQ(Briefing_voice_enabled, 0);
        if (accept) {
            EXPECT_TRUE(sounded(7, [&] { click(ACCEPT); }));
        } else {
            frame(key_in(SDLK_ESCAPE));
        }
        EXPECT_EQ(pending_event(), GS_EVENT_PREVIOUS_STATE);
        if (accept) {
            EXPECT_FLOAT_EQ(Master_sound_volume, 2.0f / 9.0f);
            EXPECT_FLOAT_EQ(Event_music_volume, 3.0f / 9.0f);
            EXPECT_FLOAT_EQ(Master_voice_volume, 4.0f / 9.0f);
            EXPECT_EQ(game_skill_level, 0);
            EXPECT_EQ(Briefing_voice_enabled, 0);
            EXPECT_EQ(mouse_flight, 0);
            EXPECT_EQ(Detail.preset, 0);
        } else {
            EXPECT_FLOAT_EQ(Master_sound_volume, 1.0f);
            EXPECT_FLOAT_EQ(Event_music_volume, 0.5f);
            EXPECT_FLOAT_EQ(Master_voice_volume, 0.7f);
            EXPECT_EQ(game_skill_level, 2);
            EXPECT_EQ(Briefing_voice_enabled, 1);
            EXPECT_EQ(mouse_flight, 1);
            // Compares the whole structure, so the preset field must have come back along with the
            // individual settings.
            EXPECT_EQ(0, memcmp(&Detail, &Detail_presets[DETAIL_PRESET_HIGHEST], sizeof(Detail)));
        }
        // Kept either way.
        EXPECT_EQ(mouse_sensitivity, 8);
        // Dot 4 of the dead zone is 4 x 5 = 20. The sensitivity, dead zone and brightness are not
        // among the settings Escape restores.
        EXPECT_EQ(Joy_dead_zone, 20);
        EXPECT_FLOAT_EQ(game_gamma, 1.05f);
        close();
        // Back to the start for the next pass.
        Master_sound_volume = 1.0f;
        Event_music_volume = 0.5f;
        Master_voice_volume = 0.7f;
        game_skill_level = 2;
        Briefing_voice_enabled = 1;
        mouse_flight = 1;
        mouse_sensitivity = 4;
        Joy_dead_zone = 10;
        game_gamma = 1.0f;
        detail_level_set(DETAIL_PRESET_HIGHEST);
    }
}

TEST_F(OptionsMenu, EscapeWithoutTheDetailTabLeavesTheDetailAlone)
{
    detail_level_set(1);
    open();
    Detail.star_count = 0;  // changed elsewhere while the screen is up
    frame(key_in(SDLK_ESCAPE));
    // The outside edit survives because Escape puts the detail settings back only if the Detail
    // tab was opened on this visit, as change_everything() does and this test does not.
    EXPECT_EQ(Detail.star_count, 0);
}

TEST_F(OptionsMenu, PilotFileWrittenAtCloseReadsBack)
{
    open();
    click(effects_dot(4));
    click(BRIEF_VOICE_OFF);
    click(mouse_dot(2));
    click(TAB_DETAIL);
    click(preset_button(1));
    frame(key_in(SDLK_ESCAPE));  // Escape puts back the volume and voice, keeps the rest
    // The file is written here, after Escape has restored its settings, so it holds the restored
    // volume and voice switch together with the new mouse sensitivity.
    close();

    // Read back through the pilot file reader into the program's settings.
    Master_sound_volume = 0.3f;
    // Values the file should not hold, so that the expectations below can be met only by what the
    // reader brings in.
    Briefing_voice_enabled = 0;
    mouse_sensitivity = 9;
    detail_level_set(0);
    // A result of 0 means the file was read. Without that the remaining checks would only look at
    // the values set just above, hence ASSERT.
    ASSERT_EQ(pilot_file_read("Tester", 1, Player), 0);
    EXPECT_NEAR(Master_sound_volume, 1.0f, 1e-6);
    EXPECT_EQ(Briefing_voice_enabled, 1);
    EXPECT_EQ(mouse_sensitivity, 2);
    EXPECT_EQ(Detail.star_count, Detail_presets[DETAIL_PRESET_HIGHEST].star_count);
}

TEST_F(OptionsMenu, BrightnessStepsClampAndWriteTheSettingsFile)
{
    struct Case {
        const char *what;
        float start;
        SDLKey key;
        float expected;
        // 18 goes with a step that was taken, 10 with one that ran into a limit.
        int sound;
        const char *written;
    };
    // One step is 0.05. From 4.95 it lands on 5.0 and counts as taken, while from 4.98 it would
    // reach 5.03, so it is clamped and gets the limit sound even though the value moved. The file
    // is written in every case.
    const std::vector<Case> cases = {
        {"up", 1.0f, SDLK_PERIOD, 1.05f, 18, "GammaD3D=1.05"},
        {"down", 1.0f, SDLK_COMMA, 0.95f, 18, "GammaD3D=0.95"},
        {"to the top", 4.95f, SDLK_PERIOD, 5.0f, 18, "GammaD3D=5.00"},
        {"past the top", 4.98f, SDLK_PERIOD, 5.0f, 10, "GammaD3D=5.00"},
        {"at the top", 5.0f, SDLK_PERIOD, 5.0f, 10, "GammaD3D=5.00"},
        {"to the bottom", 0.15f, SDLK_COMMA, 0.1f, 18, "GammaD3D=0.10"},
        {"at the bottom", 0.1f, SDLK_COMMA, 0.1f, 10, "GammaD3D=0.10"},
    };
    // The renderer's gamma operation, recorded.
    static std::vector<float> gammas;
    // Kept for the end of the test. The replacement is a lambda without captures, as a plain
    // function pointer requires, and that is why gammas is static.
    void (*const saved_gamma)(float) = gr_screen.gf_set_gamma;
    gr_screen.gf_set_gamma = [](float g) { gammas.push_back(g); };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        char *path = settings_file_path();
        // With the old file gone, whatever text is found afterwards was written by this one key
        // press. Removing a file that is not there is no error.
        std::filesystem::remove(path);
        mem_free(path);
        // Set behind the open screen's back: the key steps from the current game_gamma, so the
        // screen need not be reopened for each case.
        game_gamma = c.start;
        gammas.clear();
        EXPECT_TRUE(sounded(c.sound, [&] { frame(key_in(c.key)); }));
        EXPECT_NEAR(game_gamma, c.expected, 1e-5);
        ASSERT_EQ(gammas.size(), 1u) << "the brightness reaches the display at once, clamped or not";
        EXPECT_NEAR(gammas[0], c.expected, 1e-5);
        EXPECT_NE(settings_text().find(std::string("[Default]\n") + c.written + "\n"), std::string::npos)
            << settings_text();
        // "GammaD3D=" is 9 characters, so substr(9) leaves the bare number, such as "1.05". This
        // checks the reader as well as the text of the file.
        EXPECT_EQ(settings_read_string(nullptr, "GammaD3D", ""), std::string(c.written).substr(9));
    }
    gr_screen.gf_set_gamma = saved_gamma;
}

TEST_F(OptionsMenu, BrightnessIsWrittenWithAPointWhateverTheLocale)
{
    // Returns null and changes nothing if the locale is not installed. Where it is, the C library
    // prints decimals with a comma, and a plain "%.2f" would give 1,05.
    const char *german = setlocale(LC_NUMERIC, "de_DE.UTF-8");
    open();
    frame(key_in(SDLK_PERIOD));
    // Put back before the checks, so the rest of the test program does not run under the German
    // number format.
    setlocale(LC_NUMERIC, "C");
    EXPECT_NE(settings_text().find("GammaD3D=1.05\n"), std::string::npos) << settings_text();
    if (!german) {
        GTEST_LOG_(INFO) << "no German locale here: checked under C only";
    }
}

TEST_F(OptionsMenu, TabsByKeysAndButtons)
{
    struct Case {
        const char *what;
        std::vector<Input> keys;
        int tab;
    };
    // Shift is part of the input itself; frame() turns it into the key state for that one frame.
    Input shift_tab = key_in(SDLK_TAB);
    shift_tab.shift = true;
    // The tabs form a ring of Options, multiplayer and Detail. Going right or pressing Tab moves
    // forward, left or Shift+Tab backward, and both wrap: left twice from Options passes Detail
    // and ends on the multiplayer tab.
    const std::vector<Case> cases = {
        {"Tab twice reaches the Detail tab", {key_in(SDLK_TAB), key_in(SDLK_TAB)}, OPTIONS_TAB_DETAIL},
        {"Tab on the Detail tab shows the Options tab", {key_in(SDLK_TAB), key_in(SDLK_TAB), key_in(SDLK_TAB)},
         OPTIONS_TAB_MAIN},
        {"Shift+Tab on the Options tab shows the Detail tab", {shift_tab}, OPTIONS_TAB_DETAIL},
        {"right arrow", {key_in(SDLK_RIGHT)}, OPTIONS_TAB_MULTI},
        {"left arrow twice", {key_in(SDLK_LEFT), key_in(SDLK_LEFT)}, OPTIONS_TAB_MULTI},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open();
        for (const Input &in : c.keys) {
            // Checked for every key, so each tab passed on the way sounds, not only the last.
            EXPECT_TRUE(sounded(4, [&] { frame(in); }));
        }
        EXPECT_EQ(Options_tab, c.tab);
        // Each case starts from a fresh opening, which shows the Options tab whatever tab the last
        // case ended on.
        close();
    }
    open();
    click(TAB_DETAIL);
    EXPECT_EQ(Options_tab, OPTIONS_TAB_DETAIL);
    click(TAB_OPTIONS);
    EXPECT_EQ(Options_tab, OPTIONS_TAB_MAIN);
}

TEST_F(OptionsMenu, ATabWithoutItsMaskCannotBeChosen)
{
    // Removes only the copy SetUp() made for this test; the bundled art stays whole for the
    // others.
    std::filesystem::remove(game() + "/data/interface/OptionsDetail-M.pcx");
    rescan();
    open();
    EXPECT_TRUE(sounded(10, [&] { click(TAB_DETAIL); }));
    EXPECT_EQ(Options_tab, OPTIONS_TAB_MAIN);
    // From the Options tab, Shift+Tab wraps straight to Detail, so the key path meets the same
    // refusal as the click.
    Input shift_tab = key_in(SDLK_TAB);
    shift_tab.shift = true;
    EXPECT_TRUE(sounded(10, [&] { frame(shift_tab); }));
    EXPECT_EQ(Options_tab, OPTIONS_TAB_MAIN);
}

TEST_F(OptionsMenu, ScreenKeysOnlyOnTheOptionsTab)
{
    open();
    frame(key_in(SDLK_h));
    EXPECT_EQ(pending_event(), GS_EVENT_HUD_CONFIG);
    frame(key_in(SDLK_c));
    // The HUD event is still waiting at index 0, since nothing takes events out between frames, so
    // the second key's event is at index 1.
    EXPECT_EQ(pending_event(1), GS_EVENT_CONTROL_CONFIG);
    gameseq_init();
    click(TAB_DETAIL);
    frame(key_in(SDLK_h));
    frame(key_in(SDLK_c));
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
    // Accepting by Ctrl+Enter works from the Detail tab too, unlike the two letter keys tried just
    // before.
    Input ctrl_enter = key_in(SDLK_RETURN);
    ctrl_enter.ctrl = true;
    EXPECT_TRUE(sounded(7, [&] { frame(ctrl_enter); }));
    EXPECT_EQ(pending_event(), GS_EVENT_PREVIOUS_STATE);
}

TEST_F(OptionsMenu, AnObserverIsRefusedTheHudConfiguration)
{
    game_mode = GM_MULTIPLAYER;
    net_players[0] = net_player();
    net_players[0].flags = NPF_CONNECTED | NPF_OBSERVER;
    // TearDown() clears this pointer once the screen is closed.
    local_net_player = &net_players[0];
    open();
    const char *message = "Cannot use HUD config when an observer!";
    // Each call runs one frame and looks for the exact message among the texts drawn in it, so it
    // also moves the message's time on.
    auto shown = [&](const Input &in) {
        for (const DrawnText &t : texts_drawn_by([&] { frame(in); })) {
            if (t.text == message) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(sounded(10, [&] { frame(key_in(SDLK_h)); }));
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
    // The waits add up to 10, 3410 and 3610 milliseconds after the key, so the message has to last
    // beyond the second and be gone by the third.
    EXPECT_TRUE(shown(wait(10)));
    EXPECT_TRUE(shown(wait(3400)));
    EXPECT_FALSE(shown(wait(200)));
}

TEST_F(OptionsMenu, SkillLevelLocks)
{
    struct Case {
        const char *what;
        int mode;
        bool dead_popup;
        bool locked;
    };
    // A mission locks the skill unless the death popup is up; multiplayer locks it even then.
    const std::vector<Case> cases = {
        {"front end", GM_NORMAL, false, false},
        {"in a mission", GM_NORMAL | GM_IN_MISSION, false, true},
        {"in a mission with the death popup up", GM_NORMAL | GM_IN_MISSION, true, false},
        {"multiplayer", GM_MULTIPLAYER, false, true},
        {"multiplayer with the death popup up", GM_MULTIPLAYER | GM_IN_MISSION, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        game_mode = c.mode;
        game_skill_level = 2;
        if (c.dead_popup) {
            // The popup is up before the screen opens and is closed after it, so the screen sees
            // it for its whole stay.
            popupdead_start();
            ASSERT_TRUE(popupdead_is_active());
        }
        open();
        click(skill_dot(4));
        EXPECT_EQ(game_skill_level, c.locked ? 2 : 4);
        close();
        if (c.dead_popup) {
            popupdead_close();
        }
    }
}

// In multiplayer the skill level is the game's, set by its host: Escape
// leaves it as it is now, while in single player it puts back the skill
// the screen opened with.
TEST_F(OptionsMenu, EscapePutsTheSkillBackInSinglePlayerOnly)
{
    for (int mode : {GM_NORMAL, GM_MULTIPLAYER}) {
        SCOPED_TRACE(mode == GM_NORMAL ? "single player" : "multiplayer");
        game_mode = mode;
        game_skill_level = 2;
        open();
        if (mode == GM_NORMAL) {
            click(skill_dot(4));
        } else {
            // Written straight to the setting, as no click could do it: the slider is locked in
            // multiplayer.
            game_skill_level = 4;  // the host's choice arrives
        }
        frame(wait(10));
        EXPECT_EQ(game_skill_level, 4);
        frame(key_in(SDLK_ESCAPE));
        EXPECT_EQ(game_skill_level, mode == GM_NORMAL ? 2 : 4);
        close();
    }
}

TEST_F(OptionsMenu, ExitGameAsksFirst)
{
    open();
    for (int answer : {0, 1}) {
        gameseq_init();
        // Enter alone takes the answer selected at first, which does not quit. Tab moves to the
        // other answer, and Enter then confirms the exit.
        std::vector<Input> script = answer ? std::vector<Input>{key_in(SDLK_TAB), key_in(SDLK_RETURN)}
                                           : std::vector<Input>{key_in(SDLK_RETURN)};
        int popup_frames = 0;
        // The question runs its own frames inside the click on Exit, where the test has no turn of
        // its own, so the hook feeds it input at each flip. Flips without a popup are passed over
        // and use up none of the script.
        testutil::FlipHook hook([&](int) {
            if (!popup_active()) {
                return;
            }
            // Ends a question that does not react to the script, which would otherwise keep the
            // test waiting without end.
            if (++popup_frames > 40) {
                ADD_FAILURE() << "the question stayed up";
                popup_kill_any_active();
                return;
            }
            // The counter has already gone up, so frame 1 takes script[0]. When the script runs
            // out, idle frames follow until the popup closes.
            ui_.queue(popup_frames - 1 < (int)script.size() ? script[popup_frames - 1] : wait(10));
        });
        click(EXIT_GAME);
        EXPECT_EQ(pending_event(), answer ? GS_EVENT_QUIT_GAME : -1);
    }
}

// ---------------------------------------------------------------- Detail tab

TEST_F(OptionsMenu, PresetButtonsSetEverySetting)
{
    open();
    click(TAB_DETAIL);
    // Ending on 0 again tries a step from the highest number back to the lowest. No two neighbours
    // are equal, so every click is a change and must sound.
    for (int preset : {0, 1, 2, 3, 0}) {
        SCOPED_TRACE(preset);
        EXPECT_TRUE(sounded(18, [&] { click(preset_button(preset)); }));
        EXPECT_EQ(0, memcmp(&Detail, &Detail_presets[preset], sizeof(Detail)));
        // The nebula code works through this pointer and not through Detail, so a preset must move
        // it as well.
        EXPECT_EQ(Neb2_cur_detail, &Neb2_detail_levels[Detail_presets[preset].nebula_detail]);
    }
    // Custom keeps every value and marks them custom.
    const detail_levels before = Detail;
    click(preset_button(4));
    EXPECT_EQ(Detail.preset, DETAIL_PRESET_CUSTOM);
    EXPECT_EQ(Detail.star_count, before.star_count);
}

TEST_F(OptionsMenu, SlidersAndPairsMakeTheSettingsCustom)
{
    open();
    click(TAB_DETAIL);
    click(preset_button(0));
    ASSERT_EQ(Detail.preset, 0);
    const int stars = Detail_presets[0].star_count;
    // Picks a dot that differs from the preset's own value: 4, or 3 if the preset already has 4. A
    // click on the preset's own dot would change nothing.
    click(detail_dot(6, stars == 4 ? 3 : 4));
    EXPECT_EQ(Detail.preset, DETAIL_PRESET_CUSTOM) << "no preset has these values";
    // Back to the preset's values: still custom.
    click(detail_dot(6, stars));
    EXPECT_EQ(Detail.star_count, stars);
    // The settings are not compared with the presets again after a change: once custom, they stay
    // so until a preset button is clicked.
    EXPECT_EQ(Detail.preset, DETAIL_PRESET_CUSTOM);

    // The on/off pairs.
    struct Pair {
        Point on, off;
        int *field;
    };
    for (const Pair &p : {Pair{{615, 271}, {557, 271}, &Detail.planets_and_suns},
                          Pair{{615, 317}, {557, 317}, &Detail.target_view_model},
                          Pair{{615, 364}, {557, 364}, &Detail.weapon_trails}}) {
        // Off and then on, so whatever the preset left in the field, the second click is a real
        // change.
        click(p.off);
        EXPECT_EQ(*p.field, 0);
        click(p.on);
        EXPECT_EQ(*p.field, 1);
    }
}

TEST_F(OptionsMenu, DetailSlidersWriteTheirSettings)
{
    open();
    click(TAB_DETAIL);
    click(preset_button(3));
    // The order must match the slider numbers of DETAIL_SLIDER_Y; lighting is slider 7, alone in
    // the right-hand column.
    int *fields[8] = {&Detail.model_detail_distance, &Detail.nebula_detail, &Detail.effects_detail,
                      &Detail.particle_amount, &Detail.debris_amount, &Detail.shield_effects,
                      &Detail.star_count, &Detail.lighting};
    for (int s = 0; s < 8; s++) {
        SCOPED_TRACE(s);
        click(detail_dot(s, 1));
        EXPECT_EQ(*fields[s], 1);
    }
    // Slider 1 set nebula_detail to 1 in the loop, and the nebula pointer has to have followed.
    EXPECT_EQ(Neb2_cur_detail, &Neb2_detail_levels[1]);
}

// The brightness pattern as the bitmap manager holds it: a spy on the
// renderer's bitmap slot copies every 16-bit bitmap of the pattern's size
// while it is current.
struct PatternSeen {
    int w = 0, h = 0;  // the size looked for
    // Stays -1 until a matching bitmap is seen. If several match, the last one is kept.
    int handle = -1;
    // A copy, because the bitmap is already freed by the time the frame returns to the test.
    std::vector<ushort> pixels;
};
PatternSeen Pattern_seen;
// The function the spy replaced and passes each call on to. Both are globals because a plain
// function pointer carries no state of its own.
void (*Recorded_set_bitmap)(int, int, int, float) = nullptr;

void pattern_spy(int handle, int alphablend, int bitblt, float alpha)
{
    const int slot = bm_get_cache_slot(handle, 0);
    const bitmap_entry *be = slot >= 0 ? &bm_bitmaps[slot] : nullptr;
    // The handle is compared too, since a slot may by now hold another bitmap. Type, depth and
    // size then leave out the screen's ordinary art.
    if (be && be->handle == handle && be->type == BM_TYPE_USER && be->info.user.bpp == 16 &&
        be->bm.w == Pattern_seen.w && be->bm.h == Pattern_seen.h) {
        const ushort *p = static_cast<const ushort *>(be->info.user.data);
        Pattern_seen.handle = handle;
        Pattern_seen.pixels.assign(p, p + Pattern_seen.w * Pattern_seen.h);
    }
    // What the OpenGL renderer's slot keeps: gr_draw_bitmap takes the quad's
    // size from the current bitmap.
    gr_screen.current_bitmap = handle;
    gr_screen.current_alphablend_mode = alphablend;
    gr_screen.current_bitblt_mode = bitblt;
    gr_screen.current_alpha = alpha;
    // Passed on so that the call still gets into the recording, where the test later looks for the
    // pattern's handle.
    Recorded_set_bitmap(handle, alphablend, bitblt, alpha);
}

// A pixel of the OpenGL renderer's 16-bit texture format: the alpha bit
// (opaque) over five bits each of red, green and blue.
ushort texture_pixel(int r, int g, int b)
{
    // White gives 31 in each channel and so 0xFFFF, black 0x8000, and a grey of 127 gives 15 in
    // each, 0xBDEF. The low three bits are lost, so greys within the same step of 8 look equal
    // here.
    return (ushort)(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

int bitmap_slots_in_use()
{
    // Adds one for each entry whose type is not BM_TYPE_NONE; what matters is the difference
    // between two calls.
    int n = 0;
    for (const bitmap_entry &be : bm_bitmaps) {
        n += be.type != BM_TYPE_NONE;
    }
    return n;
}

// Every frame on the Options tab builds the brightness pattern anew in the
// texture format, draws it over its rectangle (base positions scaled to the
// screen) and frees its bitmap. In 20-column bands it alternates between a
// one-pixel checkerboard of white and black and a grey of 255 x 0.5^(1/gamma),
// truncated: the two look alike when the display's gamma is set right.
TEST_F(OptionsMenu, TheBrightnessPatternIsGreyBandsBetweenCheckersAndFreedEachFrame)
{
    // The OpenGL renderer's pixel formats on a 16-bit screen, where the
    // texture and screen formats differ.
    struct FormatGuard {
        // The member initialisers save the formats when the guard is made, and the destructor
        // restores them even when an ASSERT leaves the test early.
        bm_pixel_format screen = Screen_pixel_format, texture = Texture_pixel_format, alpha = Alpha_pixel_format;
        ~FormatGuard()
        {
            Screen_pixel_format = screen;
            Texture_pixel_format = texture;
            Alpha_pixel_format = alpha;
            bm_select_screen_format();
        }
    } formats;
    // Has to come after the guard, which would otherwise save these formats as the ones to
    // restore.
    bmtest::set_opengl_formats();

    struct Screen {
        int res, w, h;
        int rect[4];  // the pattern's rectangle in base positions
        float scale;  // screen pixels per base pixel
    };
    // The first screen uses the 640 layout at twice its size, so its pattern should run from 870
    // to 1260 across and from 358 to 414 down. The second is drawn at its own size.
    const Screen screens[] = {
        {GR_640, 1280, 960, {435, 179, 195, 28}, 2.0f},
        {GR_1024, 1024, 768, {692, 287, 308, 44}, 1.0f},
    };
    struct Brightness {
        float gamma;
        int grey;
    };
    // At 2.20 the value is 255 x 0.7297 = 186.08, so 186. At 5.00 it is 221.99, so 221: rounding
    // instead of truncating would fail there, as it would at 0.50, where 63.75 becomes 63.
    const Brightness brightnesses[] = {{0.10f, 0}, {0.50f, 63}, {1.00f, 127}, {2.20f, 186}, {5.00f, 221}};
    const ushort white = texture_pixel(255, 255, 255), black = texture_pixel(0, 0, 0);

    for (const Screen &s : screens) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        // The UI harness puts the whole screen record back at the end.
        gr_init_screen(s.res, GR_OPENGL, s.w, s.h);
        gr_screen.rendering_to_texture = -1;  // drawing to the screen, as after start-up
        // Saved after gr_init_screen(), so the spy goes on top of the function in use for this
        // screen.
        Recorded_set_bitmap = gr_screen.gf_set_bitmap;
        gr_screen.gf_set_bitmap = pattern_spy;
        Pattern_seen = {};
        Pattern_seen.w = s.rect[2];
        Pattern_seen.h = s.rect[3];
        open();

        for (const Brightness &b : brightnesses) {
            SCOPED_TRACE(testing::Message() << "gamma " << b.gamma);
            game_gamma = b.gamma;
            // Forgets the previous brightness, so a frame that draws no pattern fails below
            // instead of passing on old pixels.
            Pattern_seen.handle = -1;
            Pattern_seen.pixels.clear();
            recording_renderer::clear();
            frame(at(320, 470));
            ASSERT_GE(Pattern_seen.handle, 0) << "the pattern was drawn";
            const std::vector<ushort> &px = Pattern_seen.pixels;
            const int w = s.rect[2], h = s.rect[3];
            ASSERT_EQ((int)px.size(), w * h);
            const ushort grey = texture_pixel(b.grey, b.grey, b.grey);

            // The band edges and the checkerboard's parity.
            struct Spot {
                int col, row;
                ushort want;
            };
            const Spot spots[] = {
                {18, 0, white}, {19, 0, black}, {19, 1, white}, {20, 0, grey},  {20, 1, grey},
                {39, 0, grey},  {39, 1, grey},  {40, 0, white}, {40, 1, black}, {41, 1, white},
            };
            for (const Spot &sp : spots) {
                EXPECT_EQ(px[sp.row * w + sp.col], sp.want) << "column " << sp.col << " row " << sp.row;
            }
            // And every other pixel.
            int wrong = 0;
            std::string first;
            for (int row = 0; row < h; row++) {
                for (int col = 0; col < w; col++) {
                    // Bands are counted from 0 and the odd ones are grey: columns 20 to 39 grey,
                    // 40 to 59 checkers again. Within the checkers an even column plus row is
                    // white.
                    const ushort want = (col / 20) % 2 ? grey : ((col + row) % 2 ? black : white);
                    // The right side runs only on a mismatch, so wrong counts them all while first
                    // keeps the earliest.
                    if (px[row * w + col] != want && wrong++ == 0) {
                        first = "column " + std::to_string(col) + " row " + std::to_string(row);
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "first at " << first;

            // Drawn over the rectangle with the whole bitmap.
            const std::vector<recorded_call> &calls = recording_renderer::calls();
            // A polygon is drawn with the bitmap that is current, so the search finds the call
            // that selects the pattern and then takes the first textured polygon after it.
            size_t i = 0;
            while (i < calls.size() &&
                   !(calls[i].name == "gf_set_bitmap" && calls[i].args[0] == (double)Pattern_seen.handle)) {
                i++;
            }
            while (i < calls.size() && calls[i].name != "gf_textured_polygon") {
                i++;
            }
            ASSERT_LT(i, calls.size()) << "a quad with the pattern";
            const std::vector<vertex> &quad = calls[i].verts;
            ASSERT_EQ(quad.size(), 4u);
            // Takes the bounds over all four corners, so the check does not depend on the order in
            // which they are given.
            float x0 = quad[0].sx, y0 = quad[0].sy, x1 = x0, y1 = y0;
            for (const vertex &v : quad) {
                x0 = std::min(x0, v.sx);
                x1 = std::max(x1, v.sx);
                y0 = std::min(y0, v.sy);
                y1 = std::max(y1, v.sy);
                EXPECT_TRUE((v.u == 0.0f || v.u == 1.0f) && (v.v == 0.0f || v.v == 1.0f)) << v.u << " " << v.v;
            }
            EXPECT_FLOAT_EQ(x0, s.rect[0] * s.scale);
            EXPECT_FLOAT_EQ(y0, s.rect[1] * s.scale);
            EXPECT_FLOAT_EQ(x1, (s.rect[0] + w) * s.scale);
            EXPECT_FLOAT_EQ(y1, (s.rect[1] + h) * s.scale);

            // Freed, and the screen format selected again for whoever packs next.
            EXPECT_LT(bm_get_info(Pattern_seen.handle), 0);
            // The value depends on the selected format: fully transparent black packs to the
            // screen format's green mask, so a texture format left selected would show here.
            EXPECT_EQ(bm_pack_16(0, 0, 0, 0), (ushort)Screen_pixel_format.green.mask);
        }

        // No slot stays taken however long the screen is up.
        const int in_use = bitmap_slots_in_use();
        // Each frame makes a pattern bitmap, so one slot kept per frame would raise the count by
        // 300.
        for (int f = 0; f < 300; f++) {
            frame(wait(10));
        }
        EXPECT_EQ(bitmap_slots_in_use(), in_use);
        close();
        // Taken out before the next screen saves this slot. If the spy were saved as the recorded
        // function, it would call itself without end.
        gr_screen.gf_set_bitmap = Recorded_set_bitmap;
    }
}

}  // namespace
