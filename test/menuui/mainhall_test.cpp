// The main hall screen headless: a hall of our own (mask by uiart, door and
// misc animations by anigen) on the recording renderer, the sound layer on
// OpenAL's null output and the recording stream layer, driven frame by frame
// with scripted input and the test's clock; popups answered through the
// popup fixture's per-frame hook.

#include "menuui/mainhallmenu.h"
#include "menuui/mainhallmenu_internal.h"

#include "../popup/popup_fixture.h"

#include "anim/animplay.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "gamesnd/gamesnd.h"
#include "graphics/font.h"
#include "gamesnd/eventmusic.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "menuui/playermenu.h"
#include "menuui/playermenu_internal.h"
#include "menuui/readyroom.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "network/tsnet.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"
#include "popup/popup_internal.h"
#include "sound/sound.h"
#include "support/stream_recorder.h"
#include "support/warning_sink.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// A region with its top left corner and size in pixels. The id is the region's number in the mask
// and the menu table, not its place in REGIONS. The centre uses whole-number division: region 0
// has cx() = 520 + 90 / 2 = 565.
struct Rect {
    int id, x, y, w, h;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};

// The regions of the test hall (640x480), as the bundled one has them.
const Rect REGIONS[] = {{0, 520, 360, 90, 70},  {1, 40, 150, 90, 190}, {2, 200, 130, 110, 210},
                        {3, 360, 150, 90, 190}, {4, 500, 200, 90, 120}, {5, 150, 370, 150, 50},
                        {6, 330, 370, 110, 50}, {8, 30, 40, 100, 60},   {10, 470, 40, 60, 40},
                        {13, 560, 40, 50, 40}};
// Looks a region up by id, because the ids have gaps (there is no 7 or 9) and cannot serve as
// indices. An id that is not listed yields region 0, so callers must ask for listed ids to click
// where they mean to.
const Rect &region(int id)
{
    for (const Rect &r : REGIONS) {
        if (r.id == id) {
            return r;
        }
    }
    return REGIONS[0];
}
// A point of the hall inside no region.
const int NOWHERE_X = 620, NOWHERE_Y = 10;

// One hall block; misc animation 0 plays once after exactly misc_delay ms
// with sounds 30 and 31 at frames 0 and 2; the intercom waits 0 ms.
std::string hall_block(const std::string &prefix, const std::string &mask, int misc_delay, int misc_mode,
                       const std::string &substitute)
{
    std::string t = "$Main Hall\n+Bitmap: " + prefix + "TestHall\n+Mask: " + prefix + mask + "\n+Music: Main Hall\n";
    if (!substitute.empty()) {
        t += "+Substitute Music: " + substitute + "\n";
    }
    t += "+Num Intercom Sounds: 2\n+Intercom delay: 0 0\n+Intercom delay: 0 0\n+Intercom sound: 25\n"
         "+Intercom sound: 26\n+Intercom pan: 0\n+Intercom pan: 0\n";
    // The same number is written as both ends of the delay range, so 300 gives "-1 300 300". The
    // wait is then known exactly and tests can count frames against it.
    const std::string d = std::to_string(misc_delay);
    t += "+Num Misc Animations: 1\n+Misc anim: tmisc\n+Misc anim delay: -1 " + d + " " + d +
         "\n+Misc anim coords: 10 10\n+Misc anim mode: " + std::to_string(misc_mode) +
         "\n+Misc anim pan: 0\n+Misc anim sounds: 2 30 31\n+Misc anim trigger: 2 0 2\n+Misc anim handles: 0\n"
         "+Misc anim flags: 0\n";
    t += "+Num Door Animations: 7\n";
    // Doors 0 to 6 belong to the regions with the same ids, so i serves as door index and region
    // id alike.
    for (int i = 0; i < 7; i++) {
        t += "+Door anim: tdoor" + std::to_string(i) + "\n";
    }
    for (int i = 0; i < 7; i++) {
        const Rect &r = region(i);
        // The first pair is the door's top left corner, the second the centre of its region. The
        // right-button test expects the pointer to land on that second pair.
        t += "+Door coords: " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.cx()) + " " +
             std::to_string(r.cy()) + "\n";
    }
    for (int i = 0; i < 7; i++) {
        t += "+Door sounds: 23 24\n";
    }
    for (int i = 0; i < 7; i++) {
        t += "+Door pan: 0\n";
    }
    return t + "+Tooltip Y: 440\n";
}

// Builds a complete small hall on disk, loads its sounds and resets the global state of the
// screen. Tests then call start() and drive it with frame(), frames() and click(), and read the
// results from the screen's own globals, the event queue and the stream recorder. Where a popup is
// expected, the step that opens it goes through run(), which feeds the answering keys.
class MainHallScreen : public popuptest::PopupTest {
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        const std::string iface = game() + "/data/interface";
        std::filesystem::create_directories(iface);
        // The mask is generated from the same REGIONS list that click() aims with, so the two
        // cannot drift apart.
        std::string desc = "res 640 480\nmask TestHall-m\nmaskfill 255\n";
        for (const Rect &r : REGIONS) {
            desc += "region " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
                    std::to_string(r.h) + " " + std::to_string(r.id) + "\n";
        }
        testutil::write_file(game() + "/hall.ui", desc);
        auto r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/uiart", {"-o", iface, game() + "/hall.ui"},
                                       {}, "", 120);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        ASSERT_TRUE(make_flat_pcx(iface + "/TestHall.pcx", 640, 480, "#203040"));
        const std::string anigen = std::string(TEST_BINARY_DIR) + "/tools/anigen";
        for (int i = 0; i < 7; i++) {
            const Rect &g = region(i);
            // Eight frames at 10 fps last 0.8 s. Tests that let a door open or close fully run 100
            // frames of 10 ms, which is longer. The size is that of the door's region.
            r = testutil::run_program(anigen, {"-o", iface + "/tdoor" + std::to_string(i) + ".ani", "--fps", "10",
                                               "--keyframes", "all", "--pattern", "bars", "--size",
                                               std::to_string(g.w) + "x" + std::to_string(g.h), "--frames", "8"});
            ASSERT_EQ(r.exit_status, 0) << r.err;
        }
        // Five frames at 20 fps last 250 ms, which is what the frame limits in the misc animation
        // tests are measured against.
        r = testutil::run_program(anigen, {"-o", iface + "/tmisc.ani", "--fps", "20", "--keyframes", "all",
                                           "--pattern", "square", "--size", "16x16", "--frames", "5"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        write_menu_tbl();
        write_hall(300, 2, "");
        // The ambient loop and the announcements long enough that no test
        // outlives them on the real-time null output.
        // A sound plays once at a time: each of the hall's own has its file.
        std::string rows;
        // The table gets a row for each required interface sound. Those that need no sound of
        // their own share one file.
        for (int i = 0; i < MIN_INTERFACE_SOUNDS; i++) {
            std::string file = "fail.wav";
            // 25 and 26 are the intercom sounds of hall_block(), 30 and 31 the sounds of its misc
            // animation.
            if (i == 12 || i == 25 || i == 26 || i == 30 || i == 31) {
                file = "tone" + std::to_string(i) + ".wav";
                // Numbers below 30 get 20 s and the two animation sounds half a second.
                const double seconds = i < 30 ? 20.0 : 0.5;
                // The pitch follows the number, so the files differ: sound 12 is a tone of 320 Hz,
                // sound 31 one of 510 Hz.
                sndtest::sox_tone(sound_file(file), 22050, 1, 16, seconds, {"sine", std::to_string(200 + 10 * i)});
            }
            rows += "$Name: " + std::to_string(i) + " " + file + ", 0, 0.8, 0\n";
        }
        testutil::write_file(game() + "/data/tables/sounds.tbl",
                             "#Game Sounds Start\n$Name: 0 fail.wav, 0, 0.5, 0\n#Game Sounds End\n"
                             "#Interface Sounds Start\n" + rows + "#Interface Sounds End\n"
                             "#Flyby Sounds Start\n#Flyby Sounds End\n");
        // The order matters. The rescan makes the new files known, then the old sound tables are
        // closed, and only then is the new table parsed.
        rescan();
        gamesnd_close();
        gamesnd_parse_soundstbl();
        gr_set_font(font_load_and_select("font01.bf"));

        anim_init();
        anim_all_paused = 0;
        gameseq_init();
        saved_player_ = Player;
        // A fresh pilot owned by the fixture. Player points at it for the length of the test, so
        // tests can change its flags and campaign without touching the real one.
        player_ = player();
        Player = &player_;
        saved_tracks_ = Num_menu_music_tracks;
        // The name equals the "+Music:" entry of hall_block(), so entering the hall finds a track
        // unless a test changes the list.
        set_music_tracks({"Main Hall"});
        Cmdline_nomusic = 0;
        // From here on the start mission, campaign, tip, network check, variant and handles are
        // reset. They are globals that outlive a screen, and without this a test would depend on
        // those run before it.
        Cmdline_start_mission[0] = '\0';
        Campaign.filename[0] = '\0';
        Campaign_file_missing = 0;
        Num_player_tips = 0;
        Main_hall_tip_done = 0;
        Main_hall_tip_pos = 0;
        Main_hall_net_check_done = 0;
        Main_hall_variant = 0;
        Main_hall_music_handle = -1;
        Main_hall_ambient_handle = -1;
        // Kept because clicks on region 13 change the skill level.
        saved_skill_ = game_skill_level;
    }
    void TearDown() override
    {
        // Closing the hall leaves its music playing, so the music and the ambient loop are stopped
        // separately. The animations are released and the pilot restored after that, when the
        // screen no longer uses them.
        main_hall_close();
        main_hall_stop_music();
        main_hall_stop_ambient();
        snd_stop_all();
        anim_release_all_instances(0);
        Player = saved_player_;
        Num_menu_music_tracks = saved_tracks_;
        Cmdline_start_mission[0] = '\0';
        game_skill_level = saved_skill_;
        PopupTest::TearDown();
    }

    // Writes the menu table that gives each region its key. The letter is 'a' plus the id, so
    // region 3 answers to 'd' and region 13 to 'n'.
    void write_menu_tbl()
    {
        std::string t = "[MAIN HALL]\nTestHall TestHall-m\n";
        for (const Rect &r : REGIONS) {
            t += "\"Region " + std::to_string(r.id) + "\" " + std::to_string(r.id) + " " +
                 std::string(1, (char)('a' + r.id)) + "\n";
        }
        testutil::write_file(game() + "/data/tables/menu.tbl", t);
    }
    // Writes the same hall for both resolutions, with "2_" before the bitmap and mask names of the
    // second. A test that calls this after SetUp must also call rescan() and enter the hall afresh
    // before the new values count.
    void write_hall(int misc_delay, int misc_mode, const std::string &substitute, const std::string &mask = "TestHall-m")
    {
        testutil::write_file(game() + "/data/tables/mainhall.tbl",
                             hall_block("", mask, misc_delay, misc_mode, substitute) +
                                 hall_block("2_", mask, misc_delay, misc_mode, substitute) + "#end\n");
    }
    // Replaces the list of menu tracks. Track i gets the file "track<i>.ogg", so the file name in
    // an opened stream tells which entry was chosen.
    static void set_music_tracks(const std::vector<std::string> &names)
    {
        Num_menu_music_tracks = (int)names.size();
        for (size_t i = 0; i < names.size(); i++) {
            menu_music_entry &e = Menu_music_tracks[i];
            e.flags = MENU_MUSIC_VALID;
            std::snprintf(e.name, sizeof(e.name), "%s", names[i].c_str());
            std::snprintf(e.filename, sizeof(e.filename), "track%d.ogg", (int)i);
        }
    }

    // One frame as the game loop runs it: the input of the frame, the
    // operating system's events, then the hall's frame.
    void frame(const Input &in)
    {
        // The input has to be queued before the events are polled, and polled before the hall
        // looks at it; otherwise it would act one frame late. The frame time is handed over in
        // seconds, so 10 ms becomes 0.01.
        ui_.queue(in);
        os_poll();
        main_hall_do_frame((float)in.dt_ms / 1000.0f);
    }
    void frames(int n, int dt = 10, int x = -1, int y = -1)
    {
        for (int i = 0; i < n; i++) {
            // A negative x means that the pointer is left where it is. With a position, the
            // pointer is put there again in each frame.
            frame(x >= 0 ? at(x, y, dt) : wait(dt));
        }
    }
    // Starts the hall and runs its settling frame with the pointer nowhere.
    void start(int hall = 0)
    {
        // The hall must be closed at this point, because main_hall_init() does nothing on an open
        // one. Tests that loop therefore end each round with main_hall_close().
        main_hall_init(hall);
        frame(at(NOWHERE_X, NOWHERE_Y));
    }
    // A click on region id: pressed in one frame, released in the next.
    void click(int id)
    {
        const Rect &r = region(id);
        // Two frames are needed since the choice is made on the release. Tests that expect a popup
        // send the two halves themselves.
        frame(press_at(r.cx(), r.cy()));
        frame(release_at(r.cx(), r.cy()));
    }
    // Copies the events waiting at the current level of the game sequence without taking them out.
    // The queue is a ring, so the index wraps at GS_QUEUE_SIZE, and an equal head and tail mean
    // that it is empty. Events pile up across calls until clear_events().
    static std::vector<int> events()
    {
        std::vector<int> out;
        const gameseq_level *l = gameseq_get_level(gameseq_get_depth());
        for (int i = l->head; i != l->tail; i = (i + 1) % GS_QUEUE_SIZE) {
            out.push_back(l->events[i]);
        }
        return out;
    }
    static void clear_events()
    {
        // Starts the whole game sequence anew, which empties the queue as a side effect.
        gameseq_init();
    }

    // Stands in for the music streams and keeps the calls made to them, so tests can count opens,
    // plays, stops and closes.
    testutil::StreamRecorder streams_;
    player player_;
    player *saved_player_ = nullptr;
    int saved_tracks_ = 0;
    int saved_skill_ = 0;
};

// Clicks one region per case and compares the whole queue, so an extra event fails as well as a
// missing one. An empty list means that the click must post nothing.
TEST_F(MainHallScreen, RegionChoicesPostTheirEvents)
{
    struct Case {
        const char *name;
        int id;
        bool multi;
        std::vector<int> want;
    };
    const std::vector<Case> cases = {
        {"barracks", 1, false, {GS_EVENT_BARRACKS_MENU}},
        {"tech room", 3, false, {GS_EVENT_TECH_MENU}},
        {"options", 4, false, {GS_EVENT_OPTIONS_MENU}},
        {"campaign room", 5, false, {GS_EVENT_CAMPAIGN_ROOM}},
        {"campaign room, multiplayer pilot", 5, true, {}},
        {"comms does nothing", 6, false, {}},
        {"training range hatch", 8, false, {GS_EVENT_TRAINING_MENU}},
        {"network terminal, single-player pilot", 10, false, {}},
        {"network terminal, multiplayer pilot", 10, true, {GS_EVENT_MULTI_JOIN_GAME}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the hall is entered, so the entry already sees the right kind of pilot. The
        // game mode checked below has to match it.
        player_.flags = c.multi ? PLAYER_FLAG_IS_MULTI : 0;
        start();
        // Cleared after the entry, so what remains is the work of the click alone.
        clear_events();
        click(c.id);
        EXPECT_EQ(events(), c.want);
        EXPECT_EQ(game_mode, c.multi ? GM_MULTIPLAYER : GM_NORMAL);
        main_hall_close();
    }
}

// Covers both answers of region 2 for a single-player pilot, with a campaign loaded and without
// one.
TEST_F(MainHallScreen, ReadyRoomGoesToTheLoadedCampaign)
{
    start();
    std::snprintf(Campaign.filename, sizeof(Campaign.filename), "%s", "nightwatch");
    clear_events();
    click(2);
    EXPECT_EQ(events(), std::vector<int>{GS_EVENT_NEW_CAMPAIGN});

    // Without a campaign: a popup, and the player stays.
    Campaign.filename[0] = '\0';
    clear_events();
    std::string shown;
    const Rect &r = region(2);
    // The press is sent outside run() and the release inside it, because the release opens the
    // popup and that frame does not return until the popup is answered.
    frame(press_at(r.cx(), r.cy()));
    // The local variable has the name of the member function, so the call needs "this->" to reach
    // it.
    popuptest::PopupRun run = this->run({key_in(SDLK_RETURN)}, [&] { frame(release_at(r.cx(), r.cy())); }, 60,
                                        [&](int) {
        // Keeps the first text seen. The hook is called once per frame and would otherwise
        // overwrite it.
        if (shown.empty()) {
            shown = Popup_info.raw_text;
        }
    });
    // A capped run would mean that the popup was still waiting when the frame limit was reached,
    // not closed by the key.
    EXPECT_FALSE(run.capped);
    EXPECT_NE(shown.find("No active campaign is available."), std::string::npos) << shown;
    EXPECT_TRUE(events().empty());
}

// The events of both keys stay in the queue, so one comparison checks their order too. Region 3
// has the letter 'a' + 3 = 'd'.
TEST_F(MainHallScreen, KeysChooseRegionsAndF3OpensTheLab)
{
    start();
    clear_events();
    frame(key_in(SDLK_d));  // region 3's key
    frame(key_in(SDLK_F3));
    EXPECT_EQ(events(), (std::vector<int>{GS_EVENT_TECH_MENU, GS_EVENT_LAB}));
}

TEST_F(MainHallScreen, ExitPopupYesQuitsAndNoRestartsTheMusic)
{
    start();
    ASSERT_GE(Main_hall_music_handle, 0);
    // Drops the open and play calls of the entry, so the counts below belong to the answer "no".
    streams_.clear();
    clear_events();
    std::string shown;
    auto watch = [&](int) {
        if (shown.empty()) {
            shown = Popup_info.raw_text;
        }
    };
    const Rect &exit = region(0);
    frame(press_at(exit.cx(), exit.cy()));
    // Answered with the letter key. The popup opened by Escape further down gets its "yes" in the
    // same way.
    popuptest::PopupRun no = run({key_in(SDLK_n)}, [&] { frame(release_at(exit.cx(), exit.cy())); }, 60, watch);
    EXPECT_FALSE(no.capped);
    EXPECT_EQ(shown, "Exit Game?");
    EXPECT_TRUE(events().empty());
    // The music was closed with a fade and opened again from its start.
    ASSERT_EQ(streams_.of("close").size(), 1u);
    // The flag of a close tells whether the stream is faded out; 1 means that it is.
    EXPECT_EQ(streams_.of("close")[0].flag, 1);
    ASSERT_EQ(streams_.of("open").size(), 1u);
    EXPECT_EQ(streams_.of("play").size(), 1u);
    EXPECT_TRUE(streams_.playing(Main_hall_music_handle));
    EXPECT_GE(Main_hall_ambient_handle, 0);

    // Escape leads to the same question as region 0. The queue needs no clearing here, since the
    // first answer was just shown to post nothing.
    popuptest::PopupRun yes = run({key_in(SDLK_y)}, [&] { frame(key_in(SDLK_ESCAPE)); });
    EXPECT_FALSE(yes.capped);
    EXPECT_EQ(events(), std::vector<int>{GS_EVENT_QUIT_GAME});
}

// With the overlay up, Escape is used up by it. Neither the exit popup nor an event may follow
// from the same key press.
TEST_F(MainHallScreen, EscapeWithTheHelpOverlayOnOnlySwitchesItOff)
{
    start();
    help_overlay_set_state(Main_hall_help_overlay, 1);
    clear_events();
    frame(key_in(SDLK_ESCAPE));
    EXPECT_FALSE(help_overlay_active(Main_hall_help_overlay));
    EXPECT_FALSE(popup_active());
    EXPECT_TRUE(events().empty());
}

// Follows one door through its whole cycle: the wait, the opening, the hold on the last frame and
// the closing, after which its instance is gone.
TEST_F(MainHallScreen, DoorsOpenAfterLingeringHoldAndClose)
{
    start();
    const Rect &barracks = region(1);
    // 16 frames of 10 ms are 160 ms, just short of the 175 ms wait. The three below bring it to
    // 190 ms.
    frames(16, 10, barracks.cx(), barracks.cy());
    EXPECT_EQ(Main_hall_region, 1);
    EXPECT_EQ(Main_hall_door_inst[1], nullptr) << "opened before 175 ms";
    frames(3, 10, barracks.cx(), barracks.cy());
    ASSERT_NE(Main_hall_door_inst[1], nullptr);
    // Remembered to compare later: the closing sound must have a handle of its own.
    const int open_sound = Main_hall_door_sound_handles[1];
    EXPECT_GE(open_sound, 0);
    EXPECT_EQ(Main_hall_door_inst[1]->direction, ANIM_DIRECT_FORWARD);

    // Held open on its last frame while the pointer stays.
    frames(100, 10, barracks.cx(), barracks.cy());
    ASSERT_NE(Main_hall_door_inst[1], nullptr);
    EXPECT_TRUE(Main_hall_door_inst[1]->paused);
    EXPECT_EQ(Main_hall_door_inst[1]->frame_num, Main_hall_door_inst[1]->stop_at);

    // Leaving reverses it with the closing sound; it ends closed.
    frame(at(NOWHERE_X, NOWHERE_Y));
    EXPECT_EQ(Main_hall_region, -1);
    ASSERT_NE(Main_hall_door_inst[1], nullptr);
    EXPECT_EQ(Main_hall_door_inst[1]->direction, ANIM_DIRECT_REVERSE);
    EXPECT_NE(Main_hall_door_sound_handles[1], open_sound);
    // One second is more than the 0.8 s that a fully open door needs to run back.
    frames(100, 10, NOWHERE_X, NOWHERE_Y);
    EXPECT_EQ(Main_hall_door_inst[1], nullptr);
}

TEST_F(MainHallScreen, AClosingDoorReopensWhenThePointerComesBack)
{
    start();
    const Rect &r = region(3);
    // 1.2 s cover the wait of 175 ms and the 800 ms of opening, so the door is fully open when the
    // pointer leaves.
    frames(120, 10, r.cx(), r.cy());
    ASSERT_NE(Main_hall_door_inst[3], nullptr);
    // 50 ms backwards is too short for the door to close, so it is caught while it is moving.
    frames(5, 10, NOWHERE_X, NOWHERE_Y);
    ASSERT_NE(Main_hall_door_inst[3], nullptr);
    EXPECT_EQ(Main_hall_door_inst[3]->direction, ANIM_DIRECT_REVERSE);
    // Back within the closing: the same instance runs forwards again from
    // where it stands.
    anim_instance *closing = Main_hall_door_inst[3];
    frames(20, 10, r.cx(), r.cy());
    // The same pointer shows that the running instance was turned round and not replaced.
    ASSERT_EQ(Main_hall_door_inst[3], closing);
    EXPECT_EQ(Main_hall_door_inst[3]->direction, ANIM_DIRECT_FORWARD);
    // Above zero because it went on from where it stood; a restart would have begun at frame 0.
    EXPECT_GT(Main_hall_door_inst[3]->frame_num, 0);
}

TEST_F(MainHallScreen, ASecondRegionTakesOverAndLingersAfresh)
{
    start();
    const Rect &a = region(1), &b = region(2);
    // 50 ms on the first region, too short to open its door.
    frames(5, 10, a.cx(), a.cy());
    EXPECT_EQ(Main_hall_region, 1);
    // Moved on before the first door opened: the second region is the one
    // named, and its door opens after its own linger.
    frames(10, 10, b.cx(), b.cy());
    EXPECT_EQ(Main_hall_region, 2);
    EXPECT_EQ(Main_hall_door_inst[1], nullptr);
    EXPECT_EQ(Main_hall_door_inst[2], nullptr) << "opened before 175 ms on it";
    frames(10, 10, b.cx(), b.cy());
    ASSERT_NE(Main_hall_door_inst[2], nullptr);
    EXPECT_EQ(Main_hall_door_inst[1], nullptr);
}

// Regions 13 and 10 lie outside the door range of 0 to 6, so moving onto them must count as
// leaving the door just as moving nowhere does.
TEST_F(MainHallScreen, TheSkillDialAndTheNetworkTerminalCloseTheOpenDoor)
{
    for (const int dial : {13, 10}) {
        SCOPED_TRACE(dial);
        start();
        const Rect &door = region(2);
        // One second covers the wait and the whole opening, so the door is held open when the
        // pointer moves on.
        frames(100, 10, door.cx(), door.cy());
        ASSERT_NE(Main_hall_door_inst[2], nullptr);
        ASSERT_EQ(Main_hall_region, 2);
        // Taken while the door is open, so that a different handle after the move proves that the
        // closing sound was started.
        const int open_sound = Main_hall_door_sound_handles[2];

        // Onto the dial: no region is named (no description), and the door
        // runs back closed with its closing sound.
        frame(at(region(dial).cx(), region(dial).cy()));
        EXPECT_EQ(Main_hall_region, -1);
        ASSERT_NE(Main_hall_door_inst[2], nullptr);
        EXPECT_EQ(Main_hall_door_inst[2]->direction, ANIM_DIRECT_REVERSE);
        EXPECT_NE(Main_hall_door_sound_handles[2], open_sound);
        frames(100, 10, region(dial).cx(), region(dial).cy());
        EXPECT_EQ(Main_hall_door_inst[2], nullptr);
        EXPECT_EQ(Main_hall_region, -1);
        // Without this the second round's start() would find the hall still open and keep its
        // state.
        main_hall_close();
    }
}

// A step belongs to the press itself, not to the time the button is down. Each round therefore
// runs a second frame with the button held and reads the index after it.
TEST_F(MainHallScreen, TheRightButtonCyclesThroughTheDoors)
{
    start();
    std::vector<int> seen;
    for (int i = 0; i < 7; i++) {
        // The button goes straight into the event queue, and the wait(10) that follows delivers it
        // without moving the pointer.
        testutil::push_mouse_button(SDL_BUTTON_RIGHT, true);
        frame(wait(10));
        // Held: no further step.
        frame(wait(10));
        seen.push_back(Main_hall_cycle_index);
        testutil::push_mouse_button(SDL_BUTTON_RIGHT, false);
        frame(wait(10));
        frame(wait(10));
    }
    // The cycle covers 0 to 5 and goes from 5 back to 0, so region 6 is skipped although it has a
    // door.
    EXPECT_EQ(seen, (std::vector<int>{3, 4, 5, 0, 1, 2, 3}));
    int x = 0, y = 0;
    // The seventh step ended on region 3, and the pointer has to be on the centre given in that
    // door's coordinates.
    mouse_get_pos(&x, &y);
    EXPECT_EQ(x, region(3).cx());
    EXPECT_EQ(y, region(3).cy());
}

TEST_F(MainHallScreen, AMiscAnimationWaitsPlaysItsFrameSoundsAndWaitsAgain)
{
    start();
    // The first real frame picks the delay (300 ms); frames of 10 ms.
    int waited = 0;
    // The limit of 100 frames keeps the test from hanging if the animation does not start.
    while (!Main_hall_misc_inst[0] && waited < 100) {
        frames(1, 10);
        waited++;
    }
    ASSERT_NE(Main_hall_misc_inst[0], nullptr);
    // 300 ms in steps of 10 ms are 30 frames. Up to two more are allowed for the frame that picks
    // the delay and the one that starts the animation.
    EXPECT_GE(waited, 30);
    EXPECT_LE(waited, 32);

    // Sounds at the frames of their triggers, the highest passed first.
    const main_hall_def *m = Main_hall_current;
    int n = 0;
    // Ends as soon as the second sound has been started. Frame 2 is due 100 ms into the run at 20
    // fps, well inside the limit of 400 ms.
    while (Main_hall_misc_inst[0] && !m->misc_anim_sound_played[0][2] && n++ < 40) {
        frames(1, 10);
        // Until frame 2 is reached, its sound must not be marked as played.
        if (Main_hall_misc_inst[0] && Main_hall_misc_inst[0]->frame_num < 2) {
            EXPECT_EQ(m->misc_anim_sound_played[0][2], 0);
        }
    }
    // Slot n of the played flags belongs to sound n and trigger n of the lists: slot 1 is sound 30
    // at frame 0, slot 2 sound 31 at frame 2.
    EXPECT_EQ(m->misc_anim_sound_played[0][1], 1);
    EXPECT_EQ(m->misc_anim_sound_played[0][2], 1);
    EXPECT_GE(m->misc_anim_sound_handles[0][1], 0);
    EXPECT_GE(m->misc_anim_sound_handles[0][2], 0);

    // Play once: it ends, then waits a new delay before the next run.
    n = 0;
    while (Main_hall_misc_inst[0] && n++ < 60) {
        frames(1, 10);
    }
    EXPECT_EQ(Main_hall_misc_inst[0], nullptr);
    // 250 ms is less than the delay of 300 ms, so an animation seen here would have skipped its
    // new wait.
    frames(25, 10);
    EXPECT_EQ(Main_hall_misc_inst[0], nullptr);
    n = 0;
    while (!Main_hall_misc_inst[0] && n++ < 20) {
        frames(1, 10);
    }
    EXPECT_NE(Main_hall_misc_inst[0], nullptr);
    // The flags were set by the first run. They must be zero again at the start of the second, or
    // its sounds would not play.
    EXPECT_EQ(m->misc_anim_sound_played[0][1] + m->misc_anim_sound_played[0][2], 0);
}

// The two modes that do not end by themselves: 0 goes round again and 1 stops on the last frame.
// The play-once mode 2 is covered by the test before.
TEST_F(MainHallScreen, ModesLoopAndHold)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        write_hall(0, mode, "");
        rescan();
        start();
        // 600 ms is more than twice the 250 ms of the animation, so an instance still there has
        // either looped or been held.
        frames(60, 10);
        ASSERT_NE(Main_hall_misc_inst[0], nullptr);
        if (mode == 1) {
            EXPECT_TRUE(Main_hall_misc_inst[0]->paused);
            EXPECT_EQ(Main_hall_misc_inst[0]->frame_num, Main_hall_misc_inst[0]->stop_at);
        } else {
            EXPECT_FALSE(Main_hall_misc_inst[0]->paused);
        }
        main_hall_close();
    }
}

TEST_F(MainHallScreen, TheIntercomPlaysItsEntriesInTurn)
{
    start();
    frames(2, 10);
    ASSERT_GE(Main_hall_intercom_handle, 0);
    EXPECT_EQ(Main_hall_intercom_index, 0);
    // Stopped by hand, since the sound itself lasts 20 s. To the hall this looks like an
    // announcement that has ended.
    snd_stop(Main_hall_intercom_handle);
    frames(1, 10);
    EXPECT_EQ(Main_hall_intercom_index, 1);
    // One frame notices the end and moves to the next entry. The next entry starts in the frame
    // after, even though its delay is 0.
    EXPECT_EQ(Main_hall_intercom_handle, -1);
    frames(1, 10);
    ASSERT_GE(Main_hall_intercom_handle, 0);
    snd_stop(Main_hall_intercom_handle);
    frames(1, 10);
    // There are two entries, so the index goes from 1 back to 0.
    EXPECT_EQ(Main_hall_intercom_index, 0);
}

TEST_F(MainHallScreen, DescriptionsTheHelpBandAndNotices)
{
    start();
    // Runs one frame and returns the texts drawn in it. Each call is a real frame and moves the
    // test's clock on.
    auto drawn = [&](const Input &in) {
        std::vector<std::string> out;
        for (const DrawnText &t : texts_drawn_by([&] { frame(in); })) {
            out.push_back(t.text);
        }
        return out;
    };
    auto has = [](const std::vector<std::string> &v, const std::string &s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    const Rect &ready = region(2);
    EXPECT_TRUE(has(drawn(at(ready.cx(), ready.cy())), "Press F1 for help"));
    EXPECT_TRUE(has(drawn(at(ready.cx(), ready.cy())), "Ready room - Start or continue a campaign"));
    // Changed while the hall is open: the description has to follow the pilot from one frame to
    // the next.
    player_.flags = PLAYER_FLAG_IS_MULTI;
    EXPECT_TRUE(has(drawn(at(ready.cx(), ready.cy())), "Multiplayer - Start or join a multiplayer game"));
    player_.flags = 0;

    // The band shows for 5 s, then shrinks a pixel a frame and ends for good.
    frames(1, 5000, NOWHERE_X, NOWHERE_Y);
    const int pos = Main_hall_tip_pos;
    // One pixel a frame whatever the frame time, so three frames add exactly 3 to the position.
    frames(3, 10, NOWHERE_X, NOWHERE_Y);
    EXPECT_EQ(Main_hall_tip_pos, pos + 3);
    frames(100, 10, NOWHERE_X, NOWHERE_Y);
    EXPECT_EQ(Main_hall_tip_done, 1);
    EXPECT_FALSE(has(drawn(wait(10)), "Press F1 for help"));

    // A notice stays 3.5 s.
    const int level = game_skill_level;
    click(13);
    std::vector<std::string> texts = drawn(wait(10));
    bool found = false;
    for (const std::string &t : texts) {
        // rfind() with position 0 can match only at the start, which makes this a test for the
        // prefix. The name of the level after it is left open.
        found = found || t.rfind("Skill level set to ", 0) == 0;
    }
    EXPECT_TRUE(found);
    // One long frame takes the clock past the end of the notice.
    frames(1, 3500);
    texts = drawn(wait(10));
    for (const std::string &t : texts) {
        EXPECT_NE(t.rfind("Skill level set to ", 0), 0u) << t;
    }
    // There are five levels, so level 4 is followed by 0.
    EXPECT_EQ(game_skill_level, (level + 1) % 5);
}

// Checks each step on the way as well as the end, since (level + 5) % 5 is the starting level
// again.
TEST_F(MainHallScreen, FiveSkillStepsComeBackRound)
{
    start();
    const int level = game_skill_level;
    std::vector<int> seen;
    for (int i = 0; i < 5; i++) {
        click(13);
        seen.push_back(game_skill_level);
    }
    EXPECT_EQ(game_skill_level, level);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(seen[(size_t)i], (level + i + 1) % 5);
    }
}

TEST_F(MainHallScreen, TheBandRestartsWhenLeftWithinItsWait)
{
    start();
    // Ten frames of 100 ms make 1 s, well within the band's wait of 5 s.
    frames(10, 100);
    main_hall_close();
    EXPECT_EQ(Main_hall_tip_done, 0);
    start();
    // The old wait had under 4 s left by now. More than 4000 ms ahead therefore means that the
    // time was set anew.
    EXPECT_GT(Main_hall_tip_stamp, timestamp_now() + 4000);

    // Left while it shrinks: gone for good at the next entry.
    frames(1, 5000);
    frames(3, 10);
    main_hall_close();
    start();
    EXPECT_EQ(Main_hall_tip_done, 1);
}

// Goes through four entries: a mission that exists, a second entry with the request already used,
// a name that is too long, and a mission missing from the data. In each of the refused cases the
// request must be empty afterwards, so it is not tried again.
TEST_F(MainHallScreen, StartMissionOncePerRun)
{
    testutil::write_file(game() + "/data/missions/nw-depot.cv2", "#Mission Info\n\n$Version: 0.10\n$Name: Depot\n");
    rescan();
    // Given without an extension, and the current mission name is expected in the same form.
    std::snprintf(Cmdline_start_mission, sizeof(Cmdline_start_mission), "%s", "nw-depot");
    clear_events();
    start();
    EXPECT_STREQ(Current_mission_filename, "nw-depot");
    EXPECT_EQ(events(), std::vector<int>{GS_EVENT_START_GAME});
    main_hall_close();
    clear_events();
    // The second entry must post nothing, or leaving the mission would start it over and over.
    start();
    EXPECT_TRUE(events().empty());
    main_hall_close();

    // A name that cannot take the mission extension is refused.
    std::snprintf(Cmdline_start_mission, sizeof(Cmdline_start_mission), "%s", std::string(30, 'm').c_str());
    // A known value put there so that a refusal which still changed the current mission would be
    // noticed.
    std::snprintf(Current_mission_filename, sizeof(Current_mission_filename), "%s", "before");
    testutil::WarningRecorder warnings;
    clear_events();
    start();
    EXPECT_TRUE(events().empty());
    EXPECT_STREQ(Current_mission_filename, "before");
    EXPECT_TRUE(warnings.contains("-start_mission")) << warnings.joined();
    EXPECT_EQ(Cmdline_start_mission[0], '\0');
    main_hall_close();

    // A mission that is not in the data is refused in a popup; the hall
    // stays and nothing starts.
    std::snprintf(Cmdline_start_mission, sizeof(Cmdline_start_mission), "%s", "nw-nowhere");
    clear_events();
    std::string shown;
    // The popup comes up while the hall is being entered, so the whole of start() has to run
    // inside run().
    popuptest::PopupRun r = run({key_in(SDLK_RETURN)}, [&]() { start(); }, 20, [&](int) {
        if (popup_active() && shown.empty()) {
            shown = Popup_info.raw_text;
        }
    });
    EXPECT_FALSE(r.capped);
    EXPECT_EQ(shown, "The mission \"nw-nowhere.cv2\" cannot be started: it is not in the data.");
    EXPECT_TRUE(events().empty());
    EXPECT_STREQ(Current_mission_filename, "before");
    EXPECT_EQ(Cmdline_start_mission[0], '\0');
}

// Calls main_hall_init() without a frame, which shows that the music and the ambient loop begin
// with the entry itself.
TEST_F(MainHallScreen, MusicStartsLoopingPausesAndResumes)
{
    main_hall_init(0);
    ASSERT_EQ(streams_.of("open").size(), 1u);
    EXPECT_EQ(streams_.of("open")[0].file, "track0.ogg");
    ASSERT_EQ(streams_.of("play").size(), 1u);
    EXPECT_FLOAT_EQ(streams_.of("play")[0].volume, Event_music_volume);
    // The flag of a play call says whether the stream loops.
    EXPECT_EQ(streams_.of("play")[0].flag, 1);
    EXPECT_TRUE(Main_hall_ambient_handle >= 0 && snd_is_playing(Main_hall_ambient_handle));

    main_hall_pause();
    // The second pause must change nothing, so one stop is counted. The doubled unpause below is
    // checked in the same way.
    main_hall_pause();
    EXPECT_EQ(streams_.of("stop").size(), 1u);
    EXPECT_FALSE(streams_.playing(Main_hall_music_handle));
    EXPECT_EQ(Main_hall_ambient_handle, -1);
    // Frames go on during the pause, and the hall's frame must not start the missing ambient loop
    // again.
    frames(3, 10);
    EXPECT_EQ(Main_hall_ambient_handle, -1) << "the ambient loop came back while paused";

    main_hall_unpause();
    main_hall_unpause();
    EXPECT_TRUE(streams_.playing(Main_hall_music_handle));
    // One play from the entry and one from the resume; the stream was not opened a second time.
    EXPECT_EQ(streams_.of("play").size(), 2u);
    EXPECT_GE(Main_hall_ambient_handle, 0);

    // Another start with a stream open opens nothing; a stop closes it.
    main_hall_start_music();
    EXPECT_EQ(streams_.of("open").size(), 1u);
    main_hall_stop_music();
    EXPECT_EQ(Main_hall_music_handle, -1);
    EXPECT_EQ(streams_.of("close").size(), 1u);
}

// Each case changes the track list, the substitute name or the music switch, and the file of the
// opened stream shows the choice. "Other" is the second entry of its list, hence "track1.ogg".
TEST_F(MainHallScreen, TheSubstituteTrackIsTriedFirst)
{
    struct Case {
        const char *name;
        std::vector<std::string> tracks;
        std::string substitute;
        int nomusic;
        std::string want;  // empty: no music
    };
    const std::vector<Case> cases = {
        {"substitute known", {"Main Hall", "Other"}, "Other", 0, "track1.ogg"},
        {"substitute unknown", {"Main Hall"}, "Other", 0, "track0.ogg"},
        {"no track", {"Something"}, "", 0, ""},
        {"music off", {"Main Hall"}, "", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        streams_.clear();
        set_music_tracks(c.tracks);
        Cmdline_nomusic = c.nomusic;
        write_hall(300, 2, c.substitute);
        // The new table is on disk but is not used until the files are scanned again.
        rescan();
        main_hall_init(0);
        if (c.want.empty()) {
            EXPECT_TRUE(streams_.of("open").empty());
        } else {
            ASSERT_EQ(streams_.of("open").size(), 1u);
            EXPECT_EQ(streams_.of("open")[0].file, c.want);
        }
        main_hall_close();
        // Closing the hall does not end the music. A stream left open would keep the next case
        // from opening its own, as a start with an open stream does nothing.
        main_hall_stop_music();
        Cmdline_nomusic = 0;
    }
}

// The table has one hall, so 0 is the last valid number and 4 falls back to it. The fallback gives
// one warning, and the hall then counts as the first.
TEST_F(MainHallScreen, AnUnknownHallIsHallZero)
{
    testutil::WarningRecorder warnings;
    main_hall_init(4);
    EXPECT_EQ(Main_hall_current, &Main_hall_defs[0][0]);
    EXPECT_EQ(main_hall_is_not_first(), 0);
    EXPECT_EQ(warnings.count("Tried to load a main hall 4, but valid main halls are only 0 through 0; defaulting to "
                             "main hall 0"),
              1)
        << warnings.joined();
}

TEST_F(MainHallScreen, AMissingMaskOrTableIsFatal)
{
    // The mask name is changed in the table while the bitmap stays valid, so the mask alone is
    // what fails to load.
    write_hall(300, 2, "", "NoSuchMask");
    rescan();
    // Fatal errors end the process, so both entries run in a child and are judged by the exit
    // status and the message.
    testutil::ChildResult r = testutil::run_in_child([] { main_hall_init(0); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Could not load in main hall mask 'NoSuchMask'!"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("1024x768 interface art"), std::string::npos) << r.err;

    // A table that parses without an error but holds no hall, which is a failure of its own.
    testutil::write_file(game() + "/data/tables/mainhall.tbl", "#end\n");
    rescan();
    r = testutil::run_in_child([] { main_hall_init(0); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("No main halls were loaded to initialize."), std::string::npos) << r.err;
}

TEST_F(MainHallScreen, CloseIsSafeTwiceAndInitTwiceDoesNothing)
{
    main_hall_init(0);
    const int music = Main_hall_music_handle;
    // The hall is already open. The unchanged handle and the single open show that the second call
    // left everything as it was.
    main_hall_init(0);
    EXPECT_EQ(Main_hall_music_handle, music);
    EXPECT_EQ(streams_.of("open").size(), 1u);
    main_hall_close();
    main_hall_close();
    // The music outlives the screen.
    EXPECT_TRUE(streams_.playing(music));
}

}  // namespace

// The popup and the event go together: both appear only when the campaign is missing while others
// exist. With no campaign at all the player stays in the hall without a word.
TEST_F(MainHallScreen, AMissingCampaignSendsThePlayerToTheCampaignRoom)
{
    struct Case {
        const char *name;
        int missing;
        int no_campaigns;
        bool popup;
    };
    const std::vector<Case> cases = {
        {"campaign missing", 1, 0, true},
        {"no campaign at all", 1, 1, false},
        {"campaign present", 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Campaign_file_missing = c.missing;
        // Set before start(), because the check is made while the hall is being entered.
        Campaign_room_no_campaigns = (ubyte)c.no_campaigns;
        clear_events();
        std::string shown;
        // The cases that expect no popup go through run() too, so an unexpected one is answered
        // and then reported by its text instead of blocking the test.
        popuptest::PopupRun r = run({key_in(SDLK_RETURN)}, [&] { start(); }, 60, [&](int) {
            if (shown.empty() && popup_active()) {
                shown = Popup_info.raw_text;
            }
        });
        EXPECT_FALSE(r.capped);
        if (c.popup) {
            EXPECT_NE(shown.find("The currently active campaign cannot be found."), std::string::npos) << shown;
            EXPECT_EQ(events(), std::vector<int>{GS_EVENT_CAMPAIGN_ROOM});
        } else {
            EXPECT_TRUE(shown.empty()) << shown;
            EXPECT_TRUE(events().empty());
        }
        main_hall_close();
    }
    // Put back by hand. SetUp does not reset Campaign_room_no_campaigns, so a value left here
    // would reach later tests.
    Campaign_file_missing = 0;
    Campaign_room_no_campaigns = 0;
}

// The ready room of a multiplayer pilot checks the network set-up first:
// each missing piece has its notice, and only a complete set-up joins.
TEST_F(MainHallScreen, AMultiplayerPilotsReadyRoomChecksTheNetworkFirst)
{
    struct Case {
        const char *name;
        int protocol;
        int tcp_available;
        int ipx_available;
        int speed;
        const char *notice;  // nullptr: no popup, the join screen follows
    };
    // The first two cases remove the chosen protocol and leave the other available, so the check
    // must look at the protocol in the settings. A speed of -1 stands for one that has not been
    // chosen.
    const std::vector<Case> cases = {
        {"TCP/IP not detected", NET_TCP, 0, 1, 2, "but the TCP/IP protocol was not detected"},
        {"IPX not detected", NET_IPX, 1, 0, 2, "but the IPX protocol was not detected"},
        {"no connection speed", NET_TCP, 1, 1, -1, "You must define your connection speed."},
        {"ready", NET_TCP, 1, 1, 2, nullptr},
    };
    // These globals are not covered by the fixture, so they are copied here and put back at the
    // end.
    const network_options saved_settings = network_settings;
    const int saved_tcp = Tsnet_tcp_available, saved_ipx = Tsnet_ipx_available;
    const int saved_speed = Multi_connection_speed;
    player_.flags = PLAYER_FLAG_IS_MULTI;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        network_settings.protocol = c.protocol;
        Tsnet_tcp_available = c.tcp_available;
        Tsnet_ipx_available = c.ipx_available;
        Multi_connection_speed = c.speed;
        // Entered anew in each case, with the network values already in place.
        start();
        clear_events();
        std::string shown;
        const Rect &r = region(2);
        frame(press_at(r.cx(), r.cy()));
        popuptest::PopupRun run = this->run({key_in(SDLK_RETURN)}, [&] { frame(release_at(r.cx(), r.cy())); }, 60,
                                            [&](int) {
            if (shown.empty() && popup_active()) {
                shown = Popup_info.raw_text;
            }
        });
        EXPECT_FALSE(run.capped);
        // Either the notice or the event, not both: a refused pilot stays in the hall and nothing
        // is posted.
        if (c.notice) {
            EXPECT_NE(shown.find(c.notice), std::string::npos) << shown;
            EXPECT_TRUE(events().empty());
        } else {
            EXPECT_TRUE(shown.empty()) << shown;
            EXPECT_EQ(events(), std::vector<int>{GS_EVENT_MULTI_JOIN_GAME});
        }
        main_hall_close();
    }
    network_settings = saved_settings;
    Tsnet_tcp_available = saved_tcp;
    Tsnet_ipx_available = saved_ipx;
    Multi_connection_speed = saved_speed;
    player_.flags = 0;
    game_mode = GM_NORMAL;
}

namespace {

// Counts the slots in use. The number has to stay the same for as long as the tank is on, because
// a fish that leaves is replaced in the same frame.
int fish_swimming()
{
    int n = 0;
    for (const main_hall_fish &f : Main_hall_fish) {
        n += f.used ? 1 : 0;
    }
    return n;
}

}  // namespace

// The fish tank: nothing without its animations; with them 1 to 10 fish
// swim, each leaving fish is replaced at once from the edge it swims from,
// and closing the hall empties the tank.
TEST_F(MainHallScreen, TheFishSwimAcrossAndAreReplacedWhenTheyLeave)
{
    start();
    // Without the animation files the start has to give up quietly and leave the tank off, so that
    // it can be tried again once the files are there.
    main_hall_fish_start();
    EXPECT_EQ(Main_hall_fish_on, 0);  // no "f_left.ani" yet
    EXPECT_EQ(fish_swimming(), 0);

    const std::string iface = game() + "/data/interface";
    const std::string anigen = std::string(TEST_BINARY_DIR) + "/tools/anigen";
    for (const char *name : {"f_left", "f_right"}) {
        // The width of 100 matters: fish that come from the left are expected to start at x = -100
        // or further out, just hidden.
        auto r = testutil::run_program(anigen, {"-o", iface + "/" + name + ".ani", "--fps", "10", "--keyframes", "all",
                                                "--pattern", "square", "--size", "100x30", "--frames", "4"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }
    rescan();
    for (unsigned seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        // Number, side and speed of the fish are random. Fixed seeds make a failure repeatable,
        // and three of them give different tanks.
        std::srand(seed);
        main_hall_fish_start();
        ASSERT_EQ(Main_hall_fish_on, 1);
        const int n = fish_swimming();
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 10);
        // Started off screen, each swimming towards it.
        for (const main_hall_fish &f : Main_hall_fish) {
            if (!f.used) {
                continue;
            }
            EXPECT_NE(f.inst, nullptr);
            EXPECT_EQ(f.onscreen, 0);
            // A fish that swims left starts at or beyond the right edge with a negative speed; the
            // other kind starts beyond the left edge with a positive one.
            if (f.left) {
                EXPECT_GE(f.x, (float)gr_screen.max_w);
                EXPECT_LE(f.x_vel, -1.0f);
                EXPECT_GE(f.x_vel, -15.0f);
            } else {
                EXPECT_LE(f.x, -100.0f);
                EXPECT_GE(f.x_vel, 1.0f);
                EXPECT_LE(f.x_vel, 15.0f);
            }
            EXPECT_GE(std::fabs(f.y_vel), 1.0f);
            EXPECT_LE(std::fabs(f.y_vel), 4.0f);
        }
        main_hall_fish_start();  // already on: the same tank
        EXPECT_EQ(fish_swimming(), n);

        // A second a frame: the slowest crosses the widest path (640 + 150
        // pixels at 1 pixel a second) well within 1000 frames.
        int replaced = 0;
        for (int i = 0; i < 1000; i++) {
            // Taken before the frame, because a replacement shows only as a change: on screen
            // before, off screen but still in use after.
            std::vector<int> was_on(MAX_FISH);
            for (int k = 0; k < MAX_FISH; k++) {
                was_on[k] = Main_hall_fish[k].used && Main_hall_fish[k].onscreen;
            }
            frames(1, 1000);
            // Asserted in each frame, so the test stops at the first moment a fish is lost or one
            // too many is added.
            ASSERT_EQ(fish_swimming(), n) << "frame " << i;
            for (int k = 0; k < MAX_FISH; k++) {
                const main_hall_fish &f = Main_hall_fish[k];
                // A fish that has just entered the screen was not on before, and one that is still
                // crossing is on now. Neither of them is counted.
                if (was_on[k] && f.used && !f.onscreen) {
                    replaced++;  // a new fish took the slot off screen
                }
            }
        }
        // At least as many replacements as fish. It is a total, so a quick fish may count several
        // times.
        EXPECT_GE(replaced, n);
        main_hall_close();
        EXPECT_EQ(Main_hall_fish_on, 0);
        EXPECT_EQ(fish_swimming(), 0);
        // The next seed needs an open hall again, after the close that was used to check that the
        // tank empties.
        start();
    }
}

// The mission-jump prompt: a typed name present in the pilot's campaign
// starts that mission in campaign mode; a name too long for a mission file
// is refused with a notice; Escape or an empty answer does nothing.
TEST_F(MainHallScreen, TheMissionJumpPromptStartsANamedCampaignMission)
{
    // A small campaign of three missions for the prompt to search. The mission files themselves
    // are not written, since the test ends with the event that would start one.
    testutil::write_file(game() + "/data/missions/run.cc2",
                         "$Name: Test Run\n$Type: single\n$Mission: m1.cv2\n$Mission: m2.cv2\n$Mission: m3.cv2\n#End\n");
    rescan();
    // The pilot's campaign is named without its extension.
    std::strcpy(player_.campaign_file, "run");
    struct Case {
        const char *name;
        std::vector<Input> keys;
        const char *notice;  // nullptr: no notice
        bool starts;
    };
    std::vector<Input> too_long;
    // Thirty letters and the extension are more than a mission file name can hold.
    for (int i = 0; i < 30; i++) {
        too_long.push_back(key_in(SDLK_a));
    }
    too_long.push_back(key_in(SDLK_RETURN));
    // The first Return sends the name off, and this second one closes the notice that follows.
    too_long.push_back(key_in(SDLK_RETURN));  // the notice
    const std::vector<Case> cases = {
        {"a mission of the campaign", {key_in(SDLK_m), key_in(SDLK_2), key_in(SDLK_RETURN)}, nullptr, true},
        {"a name too long", too_long, "That mission name is too long.", false},
        {"Escape", {key_in(SDLK_m), key_in(SDLK_ESCAPE)}, nullptr, false},
        {"nothing typed", {key_in(SDLK_RETURN)}, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        game_mode = GM_NORMAL;
        // Emptied in each case, so a name found afterwards was put there by the prompt.
        Current_mission_filename[0] = '\0';
        clear_events();
        std::vector<std::string> shown;
        popuptest::PopupRun r = run(c.keys, [&] { main_hall_mission_jump_prompt(); }, 200, [&](int) {
            // Adds a text only when it differs from the last one. A popup that stays up for many
            // frames counts once, and the prompt followed by a notice gives two entries.
            if (popup_active() && (shown.empty() || shown.back() != Popup_info.raw_text)) {
                shown.push_back(Popup_info.raw_text);
            }
        });
        EXPECT_FALSE(r.capped);
        // Must hold before shown[0] is read below.
        ASSERT_FALSE(shown.empty());
        EXPECT_NE(shown[0].find("Enter mission name."), std::string::npos) << shown[0];
        if (c.notice) {
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_NE(shown[1].find(c.notice), std::string::npos) << shown[1];
        } else {
            EXPECT_EQ(shown.size(), 1u);
        }
        if (c.starts) {
            EXPECT_EQ(events(), std::vector<int>{GS_EVENT_START_GAME});
            EXPECT_STREQ(Current_mission_filename, "m2.cv2");
            // Campaign mode is one bit of the game mode, so it is tested with a mask and not by
            // comparing the whole value.
            EXPECT_TRUE(game_mode & GM_CAMPAIGN_MODE);
        } else {
            EXPECT_TRUE(events().empty());
            EXPECT_STREQ(Current_mission_filename, "");
            EXPECT_FALSE(game_mode & GM_CAMPAIGN_MODE);
        }
    }
    // The jump loaded the campaign into global state. It is cleared here, with the game mode, so
    // that later tests begin without one.
    mission_campaign_clear();
    player_.campaign_file[0] = '\0';
    game_mode = GM_NORMAL;
}
