// The reticle gauges in the headless test world: throttle and speed
// geometry, the threat flags over the game clock (a shot coming in, a
// missile homing), the threat pieces' flashing with sound 54 and "Launch",
// and the nav marker, drawn through the recording renderer.

#include "hud/hudreticle.h"

#include "autopilot/autopilot.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudtargetbox.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "math/vecmat.h"
#include "render/3d.h"
#include "sound/sound.h"
#include "support/recording_renderer.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testworld::TestWorld;

// ---------------------------------------------------------------- geometry

struct ResolutionGuard {
    // Taken when the guard is constructed and put back by the destructor, so the resolution is
    // restored however the test leaves its scope. Only res is covered, which is the one field
    // these geometry tests change.
    int saved = gr_screen.res;
    ~ResolutionGuard() { gr_screen.res = saved; }
};

// At low resolution the bar runs from row 307 at rest to 257 at full speed, so half speed is 25
// rows up. The afterburner range adds the 17 rows up to 240: speed 85 between 70 and 100 is
// halfway, 8.5 rows, which comes out as row 248.
TEST(ReticleGeometry, ThrottleLineAndSpeedBarOverSpeedsAndMaxima)
{
    ResolutionGuard guard;
    struct bar_case {
        int res;
        float current, max, ab_max;
        bool drawn;
        int y;
    };
    const bar_case bars[] = {
        {0, 0.0f, 70.0f, 100.0f, true, 307},
        {0, 35.0f, 70.0f, 100.0f, true, 307 - 25},
        {0, 70.0f, 70.0f, 100.0f, true, 257},
        // Into the afterburner range, up to its top (240), and no further.
        {0, 85.0f, 70.0f, 100.0f, true, 257 - 9},
        {0, 100.0f, 70.0f, 100.0f, true, 240},
        {0, 130.0f, 70.0f, 100.0f, true, 240},
        // An afterburner no faster than the maximum gives no range.
        {0, 90.0f, 70.0f, 70.0f, true, 257},
        {0, 90.0f, 70.0f, 50.0f, true, 257},
        // No maximum: no bar.
        {0, 10.0f, 0.0f, 100.0f, false, 0},
        {0, 10.0f, -5.0f, 100.0f, false, 0},
        {1, 0.0f, 70.0f, 100.0f, true, 491},
        {1, 100.0f, 70.0f, 100.0f, true, 384},
    };
    for (const bar_case &c : bars) {
        gr_screen.res = c.res;
        // Set to a value no case expects, so a call that reports a bar without storing a row is
        // noticed. When no bar is drawn the row is not looked at.
        int y = -1;
        EXPECT_EQ(hud_throttle_bar_y(c.current, c.max, c.ab_max, &y), c.drawn) << c.current << "/" << c.max;
        if (c.drawn) {
            EXPECT_EQ(y, c.y) << c.current << "/" << c.max << " res " << c.res;
        }
    }

    // The line for the desired speed uses the same 50 rows but lies one row above the bar, from
    // 306 to 256. With the afterburner on, the desired speed is ignored and the line goes to the
    // top of the arc, 240 or 384 by resolution.
    struct line_case {
        int res;
        float desired, max;
        int afterburner;
        bool drawn;
        int y;
    };
    const line_case lines[] = {
        {0, 0.0f, 70.0f, 0, true, 306},     {0, 70.0f, 70.0f, 0, true, 256}, {0, 35.0f, 70.0f, 0, true, 281},
        {0, 10.0f, 70.0f, 1, true, 240},    {1, 70.0f, 70.0f, 0, true, 410}, {1, 0.0f, 70.0f, 1, true, 384},
        {0, 10.0f, 0.0f, 0, false, 0},
    };
    for (const line_case &c : lines) {
        gr_screen.res = c.res;
        int y = -1;
        EXPECT_EQ(hud_throttle_line_y(c.desired, c.max, c.afterburner, &y), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(y, c.y) << c.desired << "/" << c.max << " res " << c.res;
        }
    }

    // The speed number sits left of the arc at the bar's height.
    gr_screen.res = 0;
    // The arguments are the bar's row and the text's width and height. The text ends 2 pixels left
    // of the arc and is centred on the bar, so row 242 with height 8 starts at 239. For the second
    // call the arc has radius 104 about row 242, and the square root of 104² - 37² is about 97.
    int x = 0, y = 0;
    hud_throttle_speed_text_pos(242, 10, 8, &x, &y);
    EXPECT_EQ(x, 320 - 104 - 10 - 2);
    EXPECT_EQ(y, 242 - 4 + 1);
    // Below the centre the arc's nearest point to the text is at its top
    // row, 279: 37 rows down, where the arc lies 97 left of the centre.
    hud_throttle_speed_text_pos(282, 10, 8, &x, &y);
    EXPECT_EQ(y, 279);
    EXPECT_EQ(x, 320 - 97 - 10 - 2);
    gr_screen.res = 1;
    hud_throttle_speed_text_pos(385, 12, 10, &x, &y);
    EXPECT_EQ(x, 512 - 166 - 12 - 2);
}

// The half size grows with distance as 15 * dist / 1000 with the fraction dropped, held between 4
// and 15. 999 gives 14.985, so 14; 500 gives 7.5, so 7; 100 would give 1.5 and is raised to 4.
TEST(ReticleGeometry, NavMarkerSizeByDistance)
{
    const struct {
        float dist;
        int half;
    } cases[] = {{2000.0f, 15}, {1000.0f, 15}, {999.0f, 14}, {500.0f, 7}, {100.0f, 4}, {0.0f, 4}};
    for (const auto &c : cases) {
        EXPECT_EQ(hud_nav_marker_half_size(c.dist), c.half) << c.dist;
    }
}

// ---------------------------------------------------------------- world

class ReticleWorld : public ::testing::Test {
protected:
    // Builds a small world with the player at the origin and an enemy 300 units ahead on z. The
    // tables, HUD files and tone must be on disk before world.start(). The ships come after
    // level_start(), and the player's globals are then pointed at the first of them.
    void SetUp() override
    {
        // Picks the null sound driver so that no audio device is needed, unless the environment
        // already names a driver or a configuration file.
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        testworld::write_fixture_tables(world);
        world.tree().copy_built({"hud"});
        fs::create_directories(world.tree().file("data/sounds"));
        const std::string tone = world.tree().file("data/sounds/tone.wav");
        // Makes a 0.05 second tone, 8-bit mono at 11025 Hz, for open_sound() to use as the threat
        // sound. If sox is missing or fails, the test stops here with its error output.
        const testutil::ChildResult r = testutil::run_program(
            "/usr/bin/sox", {"-n", "-r", "11025", "-c", "1", "-b", "8", "-e", "unsigned-integer", tone, "synth",
                             "0.05", "sine", "440"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        ASSERT_TRUE(world.start());
        world.level_start();
        // Starts the game clock from a fixed value, so the timed tests depend only on their own
        // advance_ms() calls.
        timestamp_set_ticker(100000);
        player_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        enemy_objnum = world.create_ship("Test Enemy", {0.0f, 0.0f, 300.0f}, nullptr, 1, "Enemy 1");
        ASSERT_GE(player_objnum, 0);
        ASSERT_GE(enemy_objnum, 0);
        Player = &Players[0];
        Player->flags = 0;
        Player->objnum = player_objnum;
        player_obj = world.obj(player_objnum);
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        Player_ship = world.ship_of(player_objnum);
        Player_ai = world.ai_of(player_objnum);
        Viewer_mode = 0;
        game_mode = GM_NORMAL;
        saved_font_ = Current_font;
        // The text code needs a current font, and an empty one will do, as the tests look at the
        // recorded strings and positions and not at glyphs.
        Current_font = &test_font_;
        hud_config_defaults();
        hud_colors_init();
        target_monitor_init();
        hud_reticle_init();
        Nav_current = -1;
        std::memset(Nav_points, 0, sizeof(Nav_points));
    }
    void TearDown() override
    {
        // Runs only when open_sound() got to its end. Reading the sound tables again discards the
        // entry that was edited for the test, and the no-sound switch goes back to its saved
        // value.
        if (sound_open_) {
            snd_close();
            gamesnd_init_tables();
            Cmdline_nosound = saved_nosound_;
        }
        Current_font = saved_font_;
        Nav_current = -1;
        std::memset(Nav_points, 0, sizeof(Nav_points));
        player_obj = nullptr;
        Viewer_mode = 0;
    }
    // Turns real sound on for the tests that listen for the threat sound. The entry is changed
    // after the tables are read, which would otherwise overwrite it, and it is pointed at the
    // generated tone. An id of -1 marks it as not loaded, which threat_sound_played() relies on.
    void open_sound()
    {
        saved_nosound_ = Cmdline_nosound;
        Cmdline_nosound = 0;
        gamesnd_init_tables();
        ASSERT_GT(Num_game_sounds, RETICLE_SND_THREAT_FLASH);
        game_sound_entry *e = &Snds[RETICLE_SND_THREAT_FLASH];
        SAFE_STRCPY(e->filename, "tone.wav");
        e->default_volume = 1.0f;
        e->min = 0;
        e->max = 100000;
        e->id = -1;
        e->id_sig = -1;
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        sound_open_ = true;
    }
    // Whether sound 54 was played since the last call.
    bool threat_sound_played()
    {
        game_sound_entry *e = &Snds[RETICLE_SND_THREAT_FLASH];
        const bool played = e->id >= 0;
        e->id = -1;
        e->id_sig = -1;
        return played;
    }
    // A weapon of the class from the enemy, flying at the player.
    int weapon_at_player(const char *cls)
    {
        const vec3d pos = {0.0f, 0.0f, 200.0f};
        vec3d dir;
        vec3d_normalized_dir(&dir, &player_obj->pos, &pos);
        matrix orient;
        matrix_from_vectors(&orient, &dir, nullptr, nullptr);
        const int w = weapon_create(&pos, &orient, weapon_class_lookup_by_name(cls), enemy_objnum);
        EXPECT_GE(w, 0) << cls;
        obj_merge_created_list();
        return w;
    }
    void advance_ms(int ms) { timestamp_advance((float)ms / 1000.0f); }
    // The frame of the named reticle animation drawn last, -1 when none.
    int drawn_frame_of(const char *name)
    {
        // Asks for the animation by name to get the handle of its first frame. Frames have
        // consecutive handles, so the distance from the first is the frame number, and handles up
        // to 7 past it count as this animation's.
        const int first = bm_load_animation(name, nullptr, nullptr, 1, CF_TYPE_ANY);
        int frame = -1;
        int current = -1;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap") {
                // The draw calls do not say which bitmap they use, so the last one set is
                // remembered. A later draw of the same animation replaces an earlier one.
                current = (int)c.args[0];
            } else if ((c.name == "gf_alpha_bitmap" || c.name == "gf_alpha_bitmap_section") && first >= 0 &&
                       current >= first && current < first + 8) {
                frame = current - first;
            }
        }
        return frame;
    }
    // Strings in the order they were drawn, from the calls recorded since the last clear.
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_string") {
                out.push_back(c.text);
            }
        }
        return out;
    }
    // Clears the recording first, so drawn_frame_of() and texts() tell about this one frame.
    void draw()
    {
        recording_renderer::clear();
        hud_reticle_draw();
    }

    TestWorld world;
    int player_objnum = -1, enemy_objnum = -1;
    font test_font_ = {};
    font *saved_font_ = nullptr;
    bool sound_open_ = false;
    int saved_nosound_ = 0;
};

TEST_F(ReticleWorld, ADumbfireShotIsHeldASecondAfterItIsLastSeen)
{
    const int w = weapon_at_player("Test Laser");
    // Stands in for the AI code that notes an incoming shot. The signature goes with the object
    // number because numbers are reused, and the pair tells whether it is still the same weapon.
    Player_ai->threat_weapon_obj = w;
    Player_ai->threat_weapon_sig = obj_array[w].signature;
    hud_reticle_update_threats(Player);
    EXPECT_TRUE(Player->threat_flags & THREAT_DUMBFIRE);

    // The shot passes: the flag stays for 1000 ms after it was last seen.
    Player_ai->threat_weapon_obj = -1;
    // The hold is 1000 ms from the last update that saw the shot: still set after 900, gone after
    // 900 + 100, so the end point itself already counts as over.
    advance_ms(900);
    hud_reticle_update_threats(Player);
    EXPECT_TRUE(Player->threat_flags & THREAT_DUMBFIRE);
    advance_ms(100);
    hud_reticle_update_threats(Player);
    EXPECT_FALSE(Player->threat_flags & THREAT_DUMBFIRE);

    // A stale threat (the weapon's object reused) is dropped.
    Player_ai->threat_weapon_obj = w;
    Player_ai->threat_weapon_sig = obj_array[w].signature + 1;
    advance_ms(1000);
    hud_reticle_update_threats(Player);
    EXPECT_FALSE(Player->threat_flags & THREAT_DUMBFIRE);
    EXPECT_EQ(Player_ai->threat_weapon_obj, -1);
}

// The first update asks straight away, later ones 500 ms apart. In between, the flags keep their
// last answer even when the cause has gone, which is why the test looks at 400 ms and again at
// 500.
TEST_F(ReticleWorld, TheLockThreatIsAskedEveryHalfSecond)
{
    const int w = weapon_at_player("Test Missile");
    weapon_instance *wp = &Weapons[obj_array[w].instance];
    Weapon_classes[wp->weapon_info_index].subtype = WP_MISSILE;
    Weapon_classes[wp->weapon_info_index].flags |= WCF_HOMING_HEAT;
    wp->homing_object = player_obj;
    hud_reticle_update_threats(Player);
    // Masking with both lock flags and comparing with one also proves that the other is clear: a
    // missile on its way is a lock, not an attempt.
    EXPECT_EQ(Player->threat_flags & (THREAT_LOCK | THREAT_ATTEMPT_LOCK), THREAT_LOCK);

    // The missile loses its target: the flag holds until the next ask.
    wp->homing_object = &obj_used_list;
    advance_ms(400);
    hud_reticle_update_threats(Player);
    EXPECT_TRUE(Player->threat_flags & THREAT_LOCK);
    advance_ms(100);
    hud_reticle_update_threats(Player);
    EXPECT_FALSE(Player->threat_flags & (THREAT_LOCK | THREAT_ATTEMPT_LOCK));

    // A ship holding an aspect lock on the player within its missile range.
    ai_info *enemy_ai = world.ai_of(enemy_objnum);
    ship_weapon *sw = &world.ship_of(enemy_objnum)->weapons;
    sw->current_secondary_bank = 0;
    sw->secondary_bank_ammo[0] = 4;
    // Range is speed times lifetime, 100 * 10 = 1000 units, so the enemy at 300 is well inside it.
    // The bank also needs ammunition, and the lock age must be above zero for the lock to count.
    Weapon_classes[sw->secondary_bank_weapons[0]].max_speed = 100.0f;
    Weapon_classes[sw->secondary_bank_weapons[0]].lifetime = 10.0f;
    enemy_ai->target_obj = player_objnum;
    enemy_ai->aspect_lock_age = 1.0f;
    // Makes the next ask due; without it the old answer would still stand.
    advance_ms(500);
    hud_reticle_update_threats(Player);
    EXPECT_EQ(Player->threat_flags & (THREAT_LOCK | THREAT_ATTEMPT_LOCK), THREAT_ATTEMPT_LOCK);
}

TEST_F(ReticleWorld, LockFlashesWithSoundAtLevelOneAndLaunchAtLevelTwo)
{
    open_sound();
    // Level 1: 180 ms flashes, sound 54 each time frame 1 gives way to 2,
    // no "Launch".
    Player->threat_flags = THREAT_ATTEMPT_LOCK;
    std::vector<int> frames;
    std::vector<bool> sounds;
    // Each pass draws and then waits exactly one flash period, so the frame flips on every draw.
    // The sound is asked for after each draw and has to go with frame 2 alone.
    for (int i = 0; i < 4; i++) {
        draw();
        frames.push_back(drawn_frame_of("toparc3"));
        sounds.push_back(threat_sound_played());
        for (const std::string &t : texts()) {
            EXPECT_NE(t, "Launch");
        }
        advance_ms(180);
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 1, 2, 1}));
    EXPECT_EQ(sounds, (std::vector<bool>{true, false, true, false}));
    // Within 180 ms the frame holds.
    draw();
    advance_ms(90);
    draw();
    EXPECT_EQ(drawn_frame_of("toparc3"), 2);
    // Throws away the sound from the flip to frame 2 just drawn, so that it is not taken for one
    // at level 2.
    threat_sound_played();

    // Level 2: 90 ms flashes, "Launch" on every frame, no sound.
    Player->threat_flags = THREAT_LOCK;
    frames.clear();
    int launches = 0;
    for (int i = 0; i < 4; i++) {
        // The level 1 flip at 720 ms into the test set the next one for 900. The wait of 90 above
        // and the first one here reach 900 exactly, so the frame turns to 1 there and then flips
        // every 90 ms.
        advance_ms(90);
        draw();
        frames.push_back(drawn_frame_of("toparc3"));
        EXPECT_FALSE(threat_sound_played());
        for (const std::string &t : texts()) {
            launches += t == "Launch" ? 1 : 0;
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(launches, 4);

    // Not while a text flash runs.
    hud_start_text_flash("Emp", 5000);
    advance_ms(90);
    draw();
    for (const std::string &t : texts()) {
        EXPECT_NE(t, "Launch");
    }

    // No threat: frame 0 of both pieces.
    Player->threat_flags = 0;
    draw();
    EXPECT_EQ(drawn_frame_of("toparc3"), 0);
    EXPECT_EQ(drawn_frame_of("toparc2"), 0);
}

// The pieces are drawn every 100 ms, out of step with the 180 ms flash. The timer starts again
// from the draw that flips the frame, so a flip seen at 200 puts the next one at 380, not at 360.
TEST_F(ReticleWorld, TheDumbfirePieceFlashesEvery180ms)
{
    Player->threat_flags = THREAT_DUMBFIRE;
    std::vector<int> frames;
    for (int i = 0; i < 4; i++) {
        draw();
        frames.push_back(drawn_frame_of("toparc2"));
        advance_ms(100);
    }
    // Flips at 0, then at 180 (seen at 200), then at 380 (seen at 400).
    EXPECT_EQ(frames, (std::vector<int>{2, 2, 1, 1}));
}

// Looking from another ship hides the throttle and threat arcs but keeps the centre, and the
// top-down view takes the centre away as well. The first draw in the normal view shows that the
// names looked for do turn up.
TEST_F(ReticleWorld, TheTargetViewDrawsOnlyTheCentre)
{
    draw();
    EXPECT_EQ(drawn_frame_of("leftarc"), 2);  // the speed bar comes last
    EXPECT_EQ(drawn_frame_of("reticle1"), 0);
    Viewer_mode = VM_OTHER_SHIP;
    draw();
    EXPECT_EQ(drawn_frame_of("leftarc"), -1);
    EXPECT_EQ(drawn_frame_of("toparc1"), -1);
    EXPECT_EQ(drawn_frame_of("reticle1"), 0);
    Viewer_mode = VM_OTHER_SHIP | VM_TOPDOWN;
    draw();
    EXPECT_EQ(drawn_frame_of("reticle1"), -1);
}

TEST_F(ReticleWorld, ThrottleTextsAndTheSpeedMatchMark)
{
    player_obj->phys_info.fspeed = 9.4f;
    draw();
    const std::vector<std::string> t = texts();
    ASSERT_GE(t.size(), 3u);
    // The upper label is the maximum speed with its fraction dropped, and "0" labels the lower
    // end. The current speed makes the third text.
    const int max = (int)Player_ship->current_max_speed;
    EXPECT_NE(std::find(t.begin(), t.end(), std::to_string(max)), t.end());
    EXPECT_NE(std::find(t.begin(), t.end(), "0"), t.end());

    // The mark sits under the number: at its left edge up to 9.5, 3 pixels
    // right above.
    Player->flags |= PLAYER_FLAG_MATCH_SPEED;
    // Finds the mark by its special character and takes the first other string as the speed
    // number, so it depends on the number being drawn ahead of the two throttle labels. The speeds
    // 9.4 and 9.6 lie on either side of the point where the nearest whole number goes from one
    // digit to two.
    auto mark_and_number_x = [&](float speed, int *mark_x, int *number_x) {
        player_obj->phys_info.fspeed = speed;
        draw();
        const std::string mark(1, (char)(lcl_special_chars + 3));
        *mark_x = *number_x = -1;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_string" && c.text == mark) {
                *mark_x = (int)c.args[0];
            } else if (c.name == "gf_string" && *number_x < 0) {
                *number_x = (int)c.args[0];
            }
        }
    };
    int mark_x = 0, number_x = 0;
    mark_and_number_x(9.4f, &mark_x, &number_x);
    EXPECT_EQ(mark_x, number_x);
    mark_and_number_x(9.6f, &mark_x, &number_x);
    EXPECT_EQ(mark_x, number_x + 3);
}

TEST_F(ReticleWorld, TheNavMarkerTakesItsColourFromVisited)
{
    Nav_points[0].flags = NAV_ON_SHIP;
    SAFE_STRCPY(Nav_points[0].name, "Nav One");
    Nav_points[0].nav_target = world.ship_of(enemy_objnum);
    Nav_current = 0;
    // The marker is placed by projecting the target's position, so it needs an open 3D frame with
    // the view set from the player's eyes, and the frame must be closed again before the next
    // draw. Its colour is read afterwards as the last one set.
    auto draw_marker = [&]() {
        recording_renderer::clear();
        r3d_start_frame(0, __FILE__, __LINE__);
        r3d_set_view_matrix(&player_obj->pos, &player_obj->orient, 1.0f);
        hud_draw_nav_marker();
        r3d_end_frame(__FILE__, __LINE__);
    };
    draw_marker();
    EXPECT_EQ(gr_screen.current_color.red, 128);
    EXPECT_EQ(gr_screen.current_color.blue, 255);
    EXPECT_EQ(gr_screen.current_color.alpha, 240);
    std::vector<std::string> t = texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "Nav One"), t.end());

    Nav_points[0].flags |= NAV_VISITED;
    draw_marker();
    EXPECT_EQ(gr_screen.current_color.red, 255);
    EXPECT_EQ(gr_screen.current_color.green, 255);
    EXPECT_EQ(gr_screen.current_color.blue, 0);

    // Hidden, restricted or unselected: nothing.
    for (int flags : {NAV_ON_SHIP | NAV_HIDDEN, NAV_ON_SHIP | NAV_RESTRICTED, 0}) {
        Nav_points[0].flags = flags;
        draw_marker();
        EXPECT_TRUE(texts().empty()) << flags;
    }
}

}  // namespace
