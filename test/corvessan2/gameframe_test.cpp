// The flight frame: the order of its steps through the call observer, the
// eye of every view mode, and the view effects.

#include "corvessan2/corvessan2.h"

#include "camera/camera.h"
#include "cmdline/cmdline.h"
#include "graphics/font.h"
#include "graphics/grstub.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "nebula/neb.h"
#include "network/multi.h"
#include "object/object.h"
#include "parse/sexp.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popupdead.h"
#include "ship/ship.h"

#include "game_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <set>

using gametest::RecordCalls;

namespace {

uint32_t Fake_ms = 1000;
uint32_t fake_source()
{
    return Fake_ms;
}
void fake_wait(unsigned int ms)
{
    Fake_ms += ms;
}
void no_event(int, int) {}
void no_change(int, int) {}
void no_frame(int) {}
const gameseq_dispatch Quiet_dispatch = {no_event, no_change, no_change, no_frame};

class GameFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        timer_init();
        timer_set_ms_source(fake_source);
        game_set_frame_wait(fake_wait);
        timestamp_reset();
        last_frame_time = 0;
        game_reset_time_compression();
        game_clock_pause_depth = 0;
        paused_ticker = -1;

        gameseq_set_dispatch(&Quiet_dispatch);
        gameseq_init();
        gameseq_set_state(GS_STATE_GAME_PLAY);

        gr_screen = screen_info();
        gr_stub_init();
        // The frame draws its texts without a font (an earlier test's fonts
        // would change their heights).
        font_close();

        player_init();
        *Player = player();
        obj_init();
        Ships[0] = ship();
        Ships[0].ship_class = 0;
        Ships[0].ai_index = 0;
        Ship_classes[0] = ship_class_info();
        Ai_info[0] = ai_info();
        Ai_info[0].target_obj = -1;
        const int objnum = obj_create(OBJ_SHIP, -1, 0, nullptr, &vmd_zero_vector, 10.0f, OBJ_FLAG_RENDERS);
        obj_merge_created_list();
        Ships[0].objnum = objnum;
        player_obj = &obj_array[objnum];
        Player_ship = &Ships[0];
        Player_ai = &Ai_info[0];

        local_net_player = nullptr;
        net_players[0] = net_player();
        netgame = netgame_info();
        Mission_info = mission_info();

        game_mode = GM_NORMAL;
        Viewer_mode = 0;
        View_zoom = 0.75f;
        view_percent = 100;
        palette_flash = 1;
        mission_not_started = 0;
        mission_time = i2f(10);
        death_popup_timestamp = -1;
        death_popup_wall_time = -1;
        Cutscene_bar_flags = 0;
        Fade_type = FI_NONE;
        gr_create_tint(&Fade_tint, 0.0f, 0.0f, 0.0f, 0.0f);
        Game_flash_red = Game_flash_green = Game_flash_blue = 0.0f;
        Sun_glare = 0.0f;
        Big_flash_stamp = 0;
        Game_shudder_stamp = -1;
        external_camera_angles = {0.0f, 0.0f, 0.0f};
        external_camera_distance = 0.0f;
        chase_camera_distance = 0.0f;
        free_look_angles = {0.0f, 0.0f, 0.0f};
        game_frame_level_reset();
    }
    void TearDown() override
    {
        Game_call_observer = nullptr;
        // A frame that opened the death popup leaves it to the next test
        // otherwise.
        popupdead_close();
        gameseq_set_dispatch(nullptr);
        gr_screen = screen_info();
        game_set_frame_wait(nullptr);
        timer_set_ms_source(nullptr);
        player_obj = nullptr;
        Player_ai = nullptr;
        Player_ship = nullptr;
        viewer_obj = nullptr;
        local_net_player = nullptr;
        // The ships, objects and network game the tests set up.
        net_players[0] = net_player();
        netgame = netgame_info();
        for (ship &s : Ships) {
            s = ship();
        }
        obj_init();
        game_mode = 0;
        Viewer_mode = 0;
        Cmdline_pos = 0;
    }
};

}  // namespace

// A flight frame of a started single-player mission, every owner standing in.
TEST_F(GameFrameTest, FlightFrameRunsEveryStepInOrder)
{
    RecordCalls calls;
    game_frame(0);
    const std::vector<std::string> expected = {
        // Controls.
        "timer_frame_begin", "radar_frame_start", "shield_hit_frame_start", "popup_active", "popupdead_is_active",
        "key_controls_frame", "player_warp_out_request", "light_reset",
        // Simulation.
        "game_simulation_frame", "cameras_step_all", "awacs_process", "autopilot_frame", "supernova_process",
        "supernova_get_state", "ship_process_fighter_beams", "physics_watch_for_viewer",
        "mission_eval_arrivals_departures", "obj_move_all", "mission_goals_frame", "mission_training_frame",
        "message_queue_process", "message_maybe_distort", "ai_rearm_frame", "player_praise_check",
        "player_all_alone_check", "emp_process_local", "hud_frame_update", "particle_move_all", "trail_move_all",
        "shipfx_fire_light_frame", "shockwave_move_all", "ssm_process", "obj_snd_do_frame", "snd_update_listener",
        "script_run_hook",
        // Render: the eye.
        "gr_screen.gf_reset_clip", "gr_screen.gf_clear", "script_set_hook_var", "game_compute_view_eye",
        "neb2_mark_for_regen", "starfield_camera_cut", "supernova_camera_cut", "ship_get_eye", "supernova_get_state",
        "neb2_render_setup", "game_set_view_clip", "supernova_get_state", "gr_screen.gf_reset_clip",
        "script_set_hook_var",
        // The scene.
        "game_render_frame", "r3d_start_frame", "r3d_set_view_matrix", "hud_offsets_update",
        "gr_screen.gf_set_projection", "gr_screen.gf_set_view", "starfield_draw", "game_sun_glare_frame",
        "starfield_count", "obj_render_all", "shield_hits_render_all", "particle_render_all", "beam_render_all",
        "trail_render_all", "lightning_render_all", "neb2_render_poofs", "starfield_count", "gr_screen.gf_end_view",
        "gr_screen.gf_end_projection", "multi_render_netstats", "r3d_end_frame", "game_draw_view_bars",
        "subtitles_draw_all",
        // HUD, overlays, death popup and the flip.
        "script_run_hook", "script_run_override", "hud_draw_target_monitor_pass", "hud_radar_pass",
        "hud_talking_head_frame", "anim_render_all", "gr_screen.gf_reset_clip",
        "game_frame_rate_meter",
        "control_config_frame_reset", "supernova_get_state", "hud_draw_2d", "gr_screen.gf_reset_clip",
        "game_render_hud_3d", "r3d_start_frame", "r3d_set_view_matrix", "supernova_get_state", "hud_late_3d_pass",
        "game_flash_update", "r3d_end_frame", "gr_screen.gf_reset_clip", "game_view_effects_frame",
        "game_set_view_clip", "supernova_get_state", "gr_screen.gf_reset_clip", "game_fade_frame",
        "gr_screen.gf_flash_alpha", "game_process_death_popup", "popupdead_is_active", "timer_frame_end",
        "popup_running", "gr_flip",
        // Every frame.
        "game_track_player_status", "asteroid_throw_frame", "lightning_storm_frame"};
    EXPECT_EQ(calls.rec.names, expected);
    EXPECT_EQ(viewer_obj, player_obj);
    // The $Simulation: hook runs in the simulation, the $HUD: hook after the scene.
    const auto scripts = calls.rec.texts_of("script_run_hook");
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_NE(scripts[0].find("SCRIPT_HOOK_SIMULATION"), std::string::npos);
    EXPECT_NE(scripts[1].find("hud_hook"), std::string::npos);
}

TEST_F(GameFrameTest, BeforeTheMissionStartNothingIsReadOrRendered)
{
    Mission_info.start_time = i2f(5);
    mission_time = 0;
    mission_not_started = 1;

    RecordCalls calls;
    game_do_frame();
    // The quarter-second step of the waiting flight.
    EXPECT_EQ(frametime, 0x4000);
    EXPECT_EQ(mission_time, 0x4000);
    EXPECT_EQ(mission_not_started, 1);
    EXPECT_FALSE(calls.rec.ran("key_controls_frame"));
    EXPECT_FALSE(calls.rec.ran("player_warp_out_request"));
    EXPECT_FALSE(calls.rec.ran("game_render_frame"));
    EXPECT_FALSE(calls.rec.ran("gr_flip"));
    EXPECT_FALSE(calls.rec.ran("message_queue_process"));
    // Goals and events are still evaluated, and the every-frame services run.
    EXPECT_TRUE(calls.rec.ran("mission_goals_frame"));
    EXPECT_TRUE(calls.rec.ran("obj_move_all"));
    EXPECT_TRUE(calls.rec.ran("game_track_player_status"));
    EXPECT_TRUE(calls.rec.ran("lightning_storm_frame"));

    // The first frame after the start time has passed flies and renders.
    mission_time = i2f(5) + 1;
    calls.rec.clear();
    game_frame(0);
    EXPECT_EQ(mission_not_started, 0);
    EXPECT_TRUE(calls.rec.ran("key_controls_frame"));
    EXPECT_TRUE(calls.rec.ran("message_queue_process"));
    EXPECT_TRUE(calls.rec.ran("gr_flip"));
}

TEST_F(GameFrameTest, FinalSupernovaStageStopsTheSimulationAfterAutopilot)
{
    RecordCalls calls;
    calls.rec.results["supernova_get_state"] = 5;
    game_frame(0);
    EXPECT_TRUE(calls.rec.ran("awacs_process"));
    EXPECT_TRUE(calls.rec.ran("autopilot_frame"));
    EXPECT_TRUE(calls.rec.ran("supernova_process"));
    EXPECT_FALSE(calls.rec.ran("ship_process_fighter_beams"));
    EXPECT_FALSE(calls.rec.ran("obj_move_all"));
    EXPECT_FALSE(calls.rec.ran("message_maybe_distort"));
    EXPECT_FALSE(calls.rec.ran("particle_move_all"));
    // The world freezes behind the popup but is still drawn, without the HUD.
    EXPECT_TRUE(calls.rec.ran("game_render_frame"));
    EXPECT_FALSE(calls.rec.ran("hud_draw_2d"));
    EXPECT_FALSE(calls.rec.ran("hud_late_3d_pass"));
    EXPECT_TRUE(calls.rec.ran("gr_flip"));
}

TEST_F(GameFrameTest, PopupsKeepTheControlsAndTheFlip)
{
    {
        RecordCalls calls;
        calls.rec.results["popup_active"] = 1;
        game_frame(0);
        EXPECT_FALSE(calls.rec.ran("key_controls_frame"));
        EXPECT_TRUE(calls.rec.ran("game_simulation_frame"));
    }
    {
        RecordCalls calls;
        calls.rec.results["popupdead_is_active"] = 1;
        game_frame(0);
        EXPECT_FALSE(calls.rec.ran("key_controls_frame"));
    }
    {
        // A popup with its own loop flips the screen itself.
        RecordCalls calls;
        calls.rec.results["popup_running"] = 1;
        game_frame(0);
        EXPECT_TRUE(calls.rec.ran("key_controls_frame"));
        EXPECT_FALSE(calls.rec.ran("gr_flip"));
    }
}

TEST_F(GameFrameTest, PausedSceneIsRedrawnWithoutSimulation)
{
    gameseq_set_state(GS_STATE_GAME_PAUSED);
    RecordCalls calls;
    game_frame(1);
    EXPECT_EQ(calls.rec.index("light_reset"), 1);
    EXPECT_FALSE(calls.rec.ran("game_simulation_frame"));
    EXPECT_FALSE(calls.rec.ran("key_controls_frame"));
    EXPECT_FALSE(calls.rec.ran("radar_frame_start"));
    EXPECT_TRUE(calls.rec.ran("game_render_frame"));
    EXPECT_TRUE(calls.rec.ran("gr_flip"));
    EXPECT_TRUE(calls.rec.ran("game_track_player_status"));
}

TEST_F(GameFrameTest, OutsideTheFlightStatesNothingIsRendered)
{
    gameseq_set_state(GS_STATE_OPTIONS_MENU);
    RecordCalls calls;
    game_frame(0);
    // Behind a menu the simulation goes on but controls and rendering stop,
    // and so do the every-frame services after the render.
    EXPECT_FALSE(calls.rec.ran("key_controls_frame"));
    EXPECT_TRUE(calls.rec.ran("game_simulation_frame"));
    EXPECT_FALSE(calls.rec.ran("game_render_frame"));
    EXPECT_FALSE(calls.rec.ran("game_track_player_status"));
}

TEST_F(GameFrameTest, HudHookOverrideKeepsEverythingButTheBuiltInHud)
{
    RecordCalls calls;
    calls.rec.results["script_run_override"] = 1;
    game_frame(0);
    EXPECT_FALSE(calls.rec.ran("hud_draw_target_monitor_pass"));
    EXPECT_FALSE(calls.rec.ran("hud_radar_pass"));
    EXPECT_FALSE(calls.rec.ran("hud_draw_2d"));
    EXPECT_FALSE(calls.rec.ran("game_render_hud_3d"));
    EXPECT_TRUE(calls.rec.ran("hud_talking_head_frame"));
    EXPECT_TRUE(calls.rec.ran("game_render_frame"));
    EXPECT_TRUE(calls.rec.ran("game_frame_rate_meter"));
    EXPECT_TRUE(calls.rec.ran("game_view_effects_frame"));
    EXPECT_TRUE(calls.rec.ran("gr_flip"));
}

TEST_F(GameFrameTest, HudSwitchOffKeepsTheHud3dAndFlash)
{
    Detail_toggles = ~DETAIL_TOGGLE_HUD;
    RecordCalls calls;
    game_frame(0);
    Detail_toggles = -1;
    EXPECT_FALSE(calls.rec.ran("hud_draw_2d"));
    EXPECT_TRUE(calls.rec.ran("game_render_hud_3d"));
    EXPECT_TRUE(calls.rec.ran("game_flash_update"));
}

// The movement step by role: who moves the objects, who runs arrivals.
TEST_F(GameFrameTest, MultiplayerRolesMoveTheWorldTheirWay)
{
    struct Case {
        const char *what;
        uint flags;
        int quit_pending;
        uint netgame_flags2;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"server", NPF_SERVER | NPF_CONNECTED, 0, 0,
         {"mission_eval_arrivals_departures", "obj_move_all", "mission_goals_frame", "mission_training_frame"}},
        {"server without arrivals", NPF_SERVER | NPF_CONNECTED, 0, 0x8,
         {"obj_move_all", "mission_goals_frame", "mission_training_frame"}},
        {"observing server", NPF_SERVER | NPF_CONNECTED | NPF_OBSERVER, 0, 0,
         {"mission_eval_arrivals_departures", "obj_move_observer_player", "obj_move_all", "mission_goals_frame",
          "mission_training_frame"}},
        {"server quitting", NPF_SERVER | NPF_CONNECTED, 1, 0, {"mission_training_frame"}},
        {"client", NPF_CONNECTED, 0, 0, {"mission_training_frame", "multi_process_arriving_ships", "obj_move_all"}},
        {"observing client", NPF_CONNECTED | NPF_OBSERVER, 0, 0,
         {"mission_training_frame", "multi_process_arriving_ships", "obj_move_observer_player", "obj_move_all"}},
        {"client quitting", NPF_CONNECTED, 1, 0, {"mission_training_frame"}},
        {"client held", NPF_CONNECTED, 0, 0x2, {"mission_training_frame"}},
    };
    const std::set<std::string> moves = {"mission_eval_arrivals_departures", "obj_move_observer_player",
                                         "obj_move_all", "mission_goals_frame", "mission_training_frame",
                                         "multi_process_arriving_ships"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        game_mode = GM_MULTIPLAYER;
        net_players[0] = net_player();
        net_players[0].flags = c.flags;
        local_net_player = &net_players[0];
        netgame = netgame_info();
        netgame.flags2 = c.netgame_flags2;
        RecordCalls calls;
        calls.rec.results["multi_quit_pending"] = c.quit_pending;
        game_simulation_frame();
        std::vector<std::string> got;
        for (const std::string &n : calls.rec.names) {
            if (moves.count(n)) {
                got.push_back(n);
            }
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(GameFrameTest, MultiplayerClientSendsItsControlsUnlessObserving)
{
    game_mode = GM_MULTIPLAYER;
    net_players[0].flags = NPF_CONNECTED;
    local_net_player = &net_players[0];
    {
        RecordCalls calls;
        game_frame(0);
        EXPECT_GT(calls.rec.index("multi_send_control_actions"), calls.rec.index("player_warp_out_request"));
        // The client draws the server's shield impacts and keeps its eye.
        EXPECT_TRUE(calls.rec.ran("shield_hit_process_points"));
    }
    net_players[0].flags = NPF_CONNECTED | NPF_OBSERVER;
    {
        RecordCalls calls;
        game_frame(0);
        EXPECT_FALSE(calls.rec.ran("multi_send_control_actions"));
        EXPECT_FALSE(calls.rec.ran("hud_offsets_update"));
        EXPECT_FALSE(calls.rec.ran("hud_talking_head_frame"));
    }
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
    {
        RecordCalls calls;
        game_frame(0);
        EXPECT_FALSE(calls.rec.ran("multi_send_control_actions"));
        EXPECT_FALSE(calls.rec.ran("shield_hit_process_points"));
    }
}

TEST_F(GameFrameTest, FrozenNetgameStopsTheWholeSimulation)
{
    game_mode = GM_MULTIPLAYER;
    net_players[0].flags = NPF_CONNECTED;
    local_net_player = &net_players[0];
    netgame.state = 4;
    RecordCalls calls;
    game_frame(0);
    EXPECT_TRUE(calls.rec.ran("light_reset"));
    EXPECT_FALSE(calls.rec.ran("game_simulation_frame"));
    EXPECT_FALSE(calls.rec.ran("game_render_frame"));
}

TEST_F(GameFrameTest, PlayersShipsGetAiHelpOnTheServer)
{
    // Net player 1 flies object o1; player 2 is marked to be left alone.
    const int o1 = obj_create(OBJ_SHIP, -1, 1, nullptr, &vmd_zero_vector, 5.0f, 0);
    const int o2 = obj_create(OBJ_SHIP, -1, 2, nullptr, &vmd_zero_vector, 5.0f, 0);
    Ships[1] = ship();
    Ships[1].ai_index = 1;
    Ships[2] = ship();
    Ships[2].ai_index = 2;
    game_mode = GM_MULTIPLAYER;
    for (net_player &np : net_players) {
        np = net_player();
    }
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
    local_net_player = &net_players[0];
    net_players[1].flags = NPF_CONNECTED;
    net_players[1].objnum = o1;
    net_players[2].flags = NPF_CONNECTED | 0x800;
    net_players[2].objnum = o2;

    {
        RecordCalls calls;
        game_simulation_frame();
        // Net player 1's ship and the server player's own.
        EXPECT_EQ(calls.rec.count("ai_rearm_frame"), 2);
    }
    // A ship on its way out is left alone; so is the player's ship that
    // takes no AI help.
    Ships[1].flags = SHIP_DYING;
    Ships[0].flags = 0x4000;
    {
        RecordCalls calls;
        game_simulation_frame();
        EXPECT_EQ(calls.rec.count("ai_rearm_frame"), 0);
    }
}

TEST_F(GameFrameTest, DogfightServerSweepsAiShipsOnceAtTwoSeconds)
{
    // Three ship objects on the ship list.
    ship_obj nodes[3];
    ship_obj *prev = &Ship_obj_list;
    for (int i = 0; i < 3; i++) {
        Ships[i + 1] = ship();
        Ships[i + 1].ship_class = 0;
        Ships[i + 1].objnum = obj_create(OBJ_SHIP, -1, i + 1, nullptr, &vmd_zero_vector, 5.0f, 0);
        nodes[i] = {&Ship_obj_list, prev, 1, Ships[i + 1].objnum};
        prev->next = &nodes[i];
        Ship_obj_list.prev = &nodes[i];
        prev = &nodes[i];
    }
    game_mode = GM_MULTIPLAYER;
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
    local_net_player = &net_players[0];
    netgame.type_flags = NG_TYPE_DOGFIGHT;

    struct Case {
        const char *what;
        fix time;
        int class_flags;
        int flown_by;  // net player index flying each ship, -1 none
        int expected;
    };
    const Case cases[] = {
        {"before two seconds", i2f(1), 0x100, -1, 0},
        {"big ships stay", i2f(2), 0x400, -1, 0},
        {"players' ships stay", i2f(2), 0x100, 3, 0},
        {"fighters go", i2f(2), 0x100, -1, 3},
        {"escape pods and support go", i2f(2), 0x10010, -1, 3},
    };
    extern int Game_mp_self_destruct_done;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Game_mp_self_destruct_done = 0;
        mission_time = c.time;
        RecordCalls calls;
        calls.rec.results["ship_get_class_flags"] = c.class_flags;
        calls.rec.results["multi_player_index_by_object"] = c.flown_by;
        game_simulation_frame();
        EXPECT_EQ(calls.rec.count("ship_self_destruct"), c.expected);
    }
    // Once per mission.
    {
        RecordCalls calls;
        calls.rec.results["ship_get_class_flags"] = 0x100;
        calls.rec.results["multi_player_index_by_object"] = -1;
        game_simulation_frame();
        EXPECT_EQ(calls.rec.count("ship_self_destruct"), 0);
    }
    Ship_obj_list.next = Ship_obj_list.prev = &Ship_obj_list;
}

TEST_F(GameFrameTest, FriendlyFireAccountCoolsDown)
{
    Player->friendly_fire_recent = 10.0f;
    flFrametime = 0.1f;
    RecordCalls calls;
    game_simulation_frame();
    EXPECT_FLOAT_EQ(Player->friendly_fire_recent, 6.0f);
    flFrametime = 1.0f;
    game_simulation_frame();
    EXPECT_EQ(Player->friendly_fire_recent, 0.0f);
}

TEST_F(GameFrameTest, ViewerPhysicsModeFollowsTheViewBits)
{
    viewer_obj = player_obj;
    const struct {
        int mode;
        int expected;
    } cases[] = {{0, 0}, {VM_LOOK_UP, 4}, {VM_LOOK_REAR, 3}, {VM_LOOK_LEFT, 1}, {VM_LOOK_RIGHT, 2},
                 {VM_EXTERNAL, 3}, {VM_LOOK_UP | VM_LOOK_LEFT, 4}, {VM_LOOK_LEFT | VM_LOOK_RIGHT, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        Viewer_mode = c.mode;
        // The physics keeps the viewer's roll only while record and mode stay
        // the same.
        physics_watch_for_viewer(&viewer_obj->phys_info, c.expected);
        physics_viewer_roll = 1.0f;
        RecordCalls calls;
        calls.rec.run.insert("physics_watch_for_viewer");
        game_simulation_frame();
        EXPECT_EQ(physics_viewer_roll, 1.0f);
    }
}

// ---------------------------------------------------------------- the eye

namespace {
void expect_vec(const vec3d &v, float x, float y, float z, float tolerance = 1e-3f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

void expect_looks_at(const vec3d &eye, const matrix &orient, const vec3d &target)
{
    vec3d dir;
    vec3d_normalized_dir(&dir, &target, &eye);
    expect_vec(orient.fvec, dir.x, dir.y, dir.z);
}
}  // namespace

class GameEyeTest : public GameFrameTest {
protected:
    void SetUp() override
    {
        GameFrameTest::SetUp();
        player_obj->pos = {100.0f, 0.0f, 0.0f};
        player_obj->radius = 10.0f;
        flFrametime = 0.1f;
        flRealframetime = 0.1f;
    }
    // The eye with every owner standing in (ship_get_eye as given).
    void eye(vec3d *pos, matrix *orient)
    {
        RecordCalls calls;
        calls.rec.run = run;
        game_compute_view_eye(pos, orient);
        last = calls.rec;
    }
    std::set<std::string> run = {"ship_get_eye"};
    gametest::CallRecorder last;
};

TEST_F(GameEyeTest, CockpitUsesTheShipsEye)
{
    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    expect_vec(pos, 100.0f, 0.0f, 0.0f);
    expect_vec(orient.fvec, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(viewer_obj, player_obj);
    EXPECT_TRUE(last.ran("neb2_render_setup"));
    EXPECT_TRUE(last.ran("game_set_view_clip"));
}

TEST_F(GameEyeTest, ChaseViewOfOwnShip)
{
    // Radius 10 and chase distance 0: 22.5 behind, 6.25 above, looking 1000 ahead.
    Viewer_mode = VM_CHASE;
    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    expect_vec(pos, 100.0f, 6.25f, -22.5f);
    expect_looks_at(pos, orient, {100.0f, 0.0f, 1000.0f});

    chase_camera_distance = 7.5f;
    eye(&pos, &orient);
    expect_vec(pos, 100.0f, 6.25f, -30.0f);
    EXPECT_FALSE(last.ran("ship_get_eye"));
}

TEST_F(GameEyeTest, ChaseViewOfTheTarget)
{
    const int target = obj_create(OBJ_SHIP, -1, 1, nullptr, nullptr, 4.0f, 0);
    obj_array[target].pos = {0.0f, 0.0f, 500.0f};
    Ships[1] = ship();
    Player_ai->target_obj = target;
    Viewer_mode = VM_CHASE | VM_OTHER_SHIP;
    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    // 3 x radius behind and 0.75 x radius above the target, looking at it.
    expect_vec(pos, 0.0f, 3.0f, 488.0f);
    expect_looks_at(pos, orient, obj_array[target].pos);
    EXPECT_EQ(viewer_obj, &obj_array[target]);
    EXPECT_EQ(view_target, target);
}

TEST_F(GameEyeTest, ExternalViewCirclesTheShip)
{
    Viewer_mode = VM_EXTERNAL;
    external_camera_distance = 5.0f;
    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    // 2 x radius + distance in front, looking back at the ship.
    expect_vec(pos, 100.0f, 0.0f, 25.0f);
    expect_looks_at(pos, orient, player_obj->pos);

    // A quarter turn of heading takes the camera to the ship's right.
    external_camera_angles = {0.0f, 0.0f, VM_PI / 2.0f};
    eye(&pos, &orient);
    expect_vec(pos, 125.0f, 0.0f, 0.0f);
    expect_looks_at(pos, orient, player_obj->pos);
}

TEST_F(GameEyeTest, TopDownViewLooksDownFromAbove)
{
    Viewer_mode = VM_TOPDOWN;
    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    expect_vec(pos, 100.0f, 250.0f, 0.0f);
    expect_vec(orient.fvec, 0.0f, -1.0f, 0.0f);

    // A class with a top-down offset places the eye there.
    Ship_classes[0].has_topdown_offset = 1;
    Ship_classes[0].topdown_offset = {0.0f, 40.0f, -5.0f};
    eye(&pos, &orient);
    expect_vec(pos, 100.0f, 40.0f, -5.0f);
    Ship_classes[0] = ship_class_info();
}

TEST_F(GameEyeTest, WarpOutChaseWatchesFromTheWarpCamera)
{
    Viewer_mode = VM_WARP_CHASE;
    Warp_camera.pos = {100.0f, 10.0f, -50.0f};
    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    expect_vec(pos, 100.0f, 10.0f, -50.0f);
    expect_looks_at(pos, orient, player_obj->pos);
}

TEST_F(GameEyeTest, CameraViewUsesTheCurrentCamera)
{
    cameras_level_start();
    ASSERT_NE(current_camera, nullptr);
    const vec3d at = {5.0f, 6.0f, 7.0f};
    current_camera->set_position(&at);
    Viewer_mode = VM_FREECAMERA;
    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    expect_vec(pos, 5.0f, 6.0f, 7.0f);
    EXPECT_EQ(viewer_obj, nullptr);
    cameras_close();

    // Without a camera the cockpit view stands in.
    eye(&pos, &orient);
    expect_vec(pos, 100.0f, 0.0f, 0.0f);
}

TEST_F(GameEyeTest, SupernovaCameraTakesOverTheView)
{
    Viewer_mode = VM_CHASE;
    vec3d pos;
    matrix orient;
    RecordCalls calls;
    calls.rec.results["supernova_camera_cut"] = 1;
    game_compute_view_eye(&pos, &orient);
    EXPECT_TRUE(calls.rec.ran("supernova_get_eye"));
    EXPECT_FALSE(calls.rec.ran("ship_get_eye"));
}

TEST_F(GameEyeTest, CockpitShakesWhileAShudderRunsAndWithTheJolt)
{
    vec3d pos;
    matrix orient;
    game_shudder_apply(1500, 1.0f);
    timestamp_advance(0.75f);  // half way: the strongest part
    eye(&pos, &orient);
    // A random turn of at most 0.035 rad in pitch and heading.
    EXPECT_LT(orient.fvec.z, 1.0f);
    EXPECT_GT(orient.fvec.z, cosf(0.05f));

    // After the shudder the view is steady again.
    timestamp_advance(1.0f);
    eye(&pos, &orient);
    expect_vec(orient.fvec, 0.0f, 0.0f, 1.0f, 1e-6f);

    // A jolt turns this frame's view; the next frame clears it.
    RecordCalls calls;
    game_whack_view(0.2f, 0.0f);
    EXPECT_TRUE(calls.rec.ran("joy_ff_view_shake"));
    game_compute_view_eye(&pos, &orient);
    EXPECT_NEAR(orient.fvec.x, sinf(0.2f), 1e-4f);
    game_frame(0);
    eye(&pos, &orient);
    expect_vec(orient.fvec, 0.0f, 0.0f, 1.0f, 1e-6f);
}

TEST_F(GameEyeTest, ShudderShakeFollowsItsFadesAndIntensity)
{
    // Each angle moves by up to 0.035 x fade(elapsed over 1.5 s) plus
    // intensity / 200 x fade(elapsed over the duration), where the fade
    // rises from 0 to 0.5 half way and falls back to 0.
    struct Case {
        int ms;
        float intensity;
        int elapsed;
        float bound;  // per angle
    } cases[] = {
        {500, 100.0f, 100, 0.035f * 100.0f / 1500.0f + 0.5f * 0.2f},
        {500, 100.0f, 250, 0.035f * 250.0f / 1500.0f + 0.5f * 0.5f},
        {500, 100.0f, 450, 0.035f * 450.0f / 1500.0f + 0.5f * 0.1f},
        {500, 10.0f, 250, 0.035f * 250.0f / 1500.0f + 0.05f * 0.5f},
        {3000, 0.0f, 750, 0.035f * 0.5f},
        {3000, 0.0f, 1400, 0.035f * 0.1f / 1.5f},
        {3000, 0.0f, 2250, 0.0f},  // past the light shake's span: still
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ms << " ms, intensity " << c.intensity << ", at " << c.elapsed);
        timestamp_set_ticker(1000);
        game_shudder_apply(c.ms, c.intensity);
        timestamp_set_ticker(1000 + c.elapsed);
        float largest = 0.0f;
        for (int i = 0; i < 400; i++) {
            vec3d pos;
            matrix orient;
            eye(&pos, &orient);
            const vec3d &f = orient.fvec;
            largest = std::max(largest, atan2f(sqrtf(f.x * f.x + f.y * f.y), f.z));
        }
        // Pitch and heading each within the bound: the turn is at most
        // bound x sqrt(2), and over 400 frames reaches most of the bound.
        EXPECT_LE(largest, c.bound * 1.4143f + 1e-5f);
        EXPECT_GE(largest, c.bound * 0.9f);
    }

    // Once it has ended the shudder is over for good.
    timestamp_set_ticker(1000);
    game_shudder_apply(500, 100.0f);
    timestamp_set_ticker(1501);
    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    expect_vec(orient.fvec, 0.0f, 0.0f, 1.0f, 1e-6f);
    EXPECT_EQ(Game_shudder_stamp, -1);
}

TEST_F(GameEyeTest, DeadPlayerWithoutTargetIsWatchedFromADriftingCamera)
{
    Viewer_mode = VM_CHASE | VM_EXTERNAL;
    game_mode |= GM_DEAD_DIED;
    player_obj->phys_info.vel = {0.0f, 0.0f, 10.0f};

    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    EXPECT_TRUE(Viewer_mode & VM_DEAD_VIEW);
    EXPECT_FALSE(Viewer_mode & (VM_CHASE | VM_EXTERNAL));
    EXPECT_EQ(viewer_obj, nullptr);
    expect_looks_at(pos, orient, player_obj->pos);
    // The camera starts 21 behind and 10 above; it backs off by 16 / s and
    // drifts away by 25 / s.
    const float start = sqrtf(21.0f * 21.0f + 10.0f * 10.0f);
    EXPECT_NEAR(vec3d_dist(&pos, &player_obj->pos), start + 1.6f + 2.5f, 1e-3f);
    // The wreck's velocity follows the ship until it blows up.
    expect_vec(Dead_player_velocity, 0.0f, 0.0f, 10.0f);

    // Blown up: the wreck drifts on, slowing by 1 % a frame.
    game_mode |= GM_DEAD_BLEW_UP;
    const vec3d before = player_obj->pos;
    eye(&pos, &orient);
    expect_vec(Dead_player_velocity, 0.0f, 0.0f, 9.9f);
    EXPECT_NEAR(player_obj->pos.z - before.z, 0.99f, 1e-4f);
    expect_looks_at(pos, orient, player_obj->pos);

    // The camera stops backing off at 50 but keeps drifting with the wreck.
    for (int i = 0; i < 200; i++) {
        eye(&pos, &orient);
    }
    EXPECT_GT(vec3d_dist(&pos, &player_obj->pos), 50.0f);
}

TEST_F(GameEyeTest, DeadPlayerWithATargetWatchesTheTarget)
{
    const int target = obj_create(OBJ_SHIP, -1, 1, nullptr, nullptr, 4.0f, 0);
    obj_array[target].pos = {100.0f, 50.0f, 0.0f};
    Player_ai->target_obj = target;
    game_mode |= GM_DEAD_BLEW_UP;
    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    expect_vec(pos, 100.0f, 0.0f, 0.0f);
    expect_vec(orient.fvec, 0.0f, 1.0f, 0.0f);
}

TEST_F(GameEyeTest, ViewNoticesComeOnceWhenTheViewedObjectChanges)
{
    const int target = obj_create(OBJ_SHIP, -1, 1, nullptr, nullptr, 4.0f, 0);
    Ships[1] = ship();
    SAFE_STRCPY(Ships[1].ship_name, "Beta 2");
    Player_ai->target_obj = target;
    vec3d pos;
    matrix orient;

    eye(&pos, &orient);
    EXPECT_FALSE(last.ran("hud_set_timed_text"));

    Viewer_mode = VM_OTHER_SHIP;
    eye(&pos, &orient);
    ASSERT_EQ(last.count("hud_set_timed_text"), 1);
    EXPECT_NE(last.texts_of("hud_set_timed_text")[0].find("\"Viewing %s%s\\n\""), std::string::npos);
    EXPECT_EQ(Viewing_other_notice, 1);
    // The nebula and the stars are told once per change of view.
    EXPECT_TRUE(last.ran("neb2_mark_for_regen"));
    EXPECT_TRUE(last.ran("starfield_camera_cut"));

    eye(&pos, &orient);
    EXPECT_FALSE(last.ran("hud_set_timed_text"));
    EXPECT_FALSE(last.ran("neb2_mark_for_regen"));

    Viewer_mode = 0;
    eye(&pos, &orient);
    ASSERT_EQ(last.count("hud_set_timed_text"), 1);
    EXPECT_EQ(gametest::quoted_argument(last.texts_of("hud_set_timed_text")[0]), "Viewing from self\\n");
    EXPECT_EQ(Viewing_other_notice, 0);

    // A zoom change also restarts the stars.
    View_zoom = 0.5f;
    eye(&pos, &orient);
    EXPECT_TRUE(last.ran("starfield_camera_cut"));
}

TEST_F(GameEyeTest, LookDirectionsNameTheView)
{
    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    EXPECT_FALSE(last.ran("view_direction_name_show"));
    Viewer_mode = VM_LOOK_REAR;
    eye(&pos, &orient);
    EXPECT_TRUE(last.ran("view_direction_name_show"));
}

// ---------------------------------------------------------------- view effects

namespace {
struct Drawn {
    std::vector<std::array<int, 4>> flashes;
    std::vector<std::array<int, 4>> alpha_flashes;
    std::vector<std::array<int, 4>> clips;
    int resets = 0;
    std::vector<std::string> strings;
    std::vector<std::pair<int, int>> string_pos;
};
Drawn *Drawn_now = nullptr;

void rec_flash(int r, int g, int b)
{
    Drawn_now->flashes.push_back({r, g, b, 0});
}
void rec_flash_alpha(int r, int g, int b, int a)
{
    Drawn_now->alpha_flashes.push_back({r, g, b, a});
}
void rec_set_clip(int x, int y, int w, int h, bool)
{
    Drawn_now->clips.push_back({x, y, w, h});
}
void rec_reset_clip()
{
    Drawn_now->resets++;
}
void rec_string(int x, int y, const char *text, bool)
{
    Drawn_now->strings.push_back(text);
    Drawn_now->string_pos.push_back({x, y});
}
}  // namespace

class GameEffectsTest : public GameFrameTest {
protected:
    void SetUp() override
    {
        GameFrameTest::SetUp();
        Drawn_now = &drawn;
        gr_screen.max_w = 640;
        gr_screen.max_h = 480;
        gr_screen.gf_flash = rec_flash;
        gr_screen.gf_flash_alpha = rec_flash_alpha;
        gr_screen.gf_set_clip = rec_set_clip;
        gr_screen.gf_reset_clip = rec_reset_clip;
        gr_screen.gf_string = rec_string;
        flFrametime = 0.0f;
    }
    void TearDown() override
    {
        Drawn_now = nullptr;
        GameFrameTest::TearDown();
    }
    Drawn drawn;
};

TEST_F(GameEffectsTest, FlashGoesToTheRendererAndFades)
{
    game_flash_add(1.0f, 0.0f, 0.0f);
    game_flash_update();
    ASSERT_EQ(drawn.flashes.size(), 1u);
    EXPECT_EQ(drawn.flashes[0], (std::array<int, 4>{128, 0, 0, 0}));

    // 0.75 per second: gone after about 1.33 s.
    flFrametime = 0.1f;
    drawn.flashes.clear();
    for (int i = 0; i < 13; i++) {
        game_flash_update();
    }
    EXPECT_EQ(drawn.flashes.size(), 13u);
    EXPECT_EQ(drawn.flashes.back()[0], 3);
    drawn.flashes.clear();
    game_flash_update();
    EXPECT_TRUE(drawn.flashes.empty());
    EXPECT_EQ(Game_flash_red, 0.0f);
}

TEST_F(GameEffectsTest, FlashChannelsAreClampedAndCombined)
{
    game_flash_add(2.0f, -3.0f, 0.5f);
    EXPECT_EQ(Game_flash_red, 1.0f);
    EXPECT_EQ(Game_flash_green, -1.0f);
    EXPECT_EQ(Game_flash_blue, 0.5f);
    Sun_glare = 0.5f;
    game_flash_update();
    ASSERT_EQ(drawn.flashes.size(), 1u);
    // Red 128 + 12 glare; green -128 + 12 held at 0; blue 64 + 12.
    EXPECT_EQ(drawn.flashes[0], (std::array<int, 4>{140, 0, 76, 0}));

    palette_flash = 0;
    game_flash_update();
    EXPECT_EQ(drawn.flashes.size(), 1u);
}

// The sun's glare lifts the screen in step with the glare, so that it fades
// smoothly as the sun leaves the middle of the view, and however bright the
// sun (or many suns) only to a near black.
TEST_F(GameEffectsTest, TheSunsGlareAloneNeverWashesTheScreenOut)
{
    const struct {
        float glare;
        int channel;  // each channel of the flash
    } cases[] = {{0.125f, 3}, {0.25f, 6}, {0.5f, 12}, {1.0f, 24}, {2.0f, 24}, {3.4f, 24}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.glare);
        drawn.flashes.clear();
        Sun_glare = c.glare;
        game_flash_update();
        ASSERT_EQ(drawn.flashes.size(), 1u);
        EXPECT_EQ(drawn.flashes[0], (std::array<int, 4>{c.channel, c.channel, c.channel, 0}));
    }
    // A weapon hit's flash still comes through in full over the glare.
    drawn.flashes.clear();
    game_flash_add(1.0f, 0.0f, 0.0f);
    game_flash_update();
    ASSERT_EQ(drawn.flashes.size(), 1u);
    EXPECT_EQ(drawn.flashes[0], (std::array<int, 4>{152, 24, 24, 0}));
}

TEST_F(GameEffectsTest, BigFlashRisesAndFalls)
{
    game_big_flash_start(2.0f);
    EXPECT_EQ(Big_flash_intensity, 1.0f);
    const struct {
        float advance;
        int expected;  // each channel; -1: no flash
    } steps[] = {{0.75f, 64}, {0.75f, 128}, {1.25f, 64}, {1.25f, -1}};
    for (const auto &s : steps) {
        timestamp_advance(s.advance);
        drawn.flashes.clear();
        game_flash_update();
        if (s.expected < 0) {
            EXPECT_TRUE(drawn.flashes.empty());
        } else {
            ASSERT_EQ(drawn.flashes.size(), 1u);
            EXPECT_NEAR(drawn.flashes[0][0], s.expected, 1);
            EXPECT_EQ(drawn.flashes[0][0], drawn.flashes[0][2]);
        }
    }
}

TEST_F(GameEffectsTest, ViewClipByViewMode)
{
    // The letterbox and the cutscene bars leave the clip on the whole screen
    // (the scene is drawn whole and the bars cover it); only the view
    // percentage narrows the clip.
    struct Case {
        const char *what;
        int viewer_mode;
        int percent;
        int bars;
        float progress;
        float bar_time;
        std::array<int, 4> clip;  // {-1} for a reset to the whole screen
        int bar_height;
    };
    const Case cases[] = {
        {"full view", 0, 100, 0, 1.0f, 1.0f, {-1, 0, 0, 0}, 0},
        {"a quarter of the view", 0, 25, 0, 1.0f, 1.0f, {160, 120, 320, 240}, 0},
        {"at least five percent", 0, 1, 0, 1.0f, 1.0f, {248, 186, 144, 108}, 0},
        {"letterbox of the dead view", VM_DEAD_VIEW, 100, 0, 1.0f, 1.0f, {-1, 0, 0, 0}, 120},
        {"the letterbox wins over the percentage", VM_DEAD_VIEW, 25, 0, 1.0f, 1.0f, {-1, 0, 0, 0}, 120},
        {"the chase view is whole", VM_CHASE, 100, 0, 1.0f, 1.0f, {-1, 0, 0, 0}, 0},
        {"the chase view keeps the percentage", VM_CHASE, 25, 0, 1.0f, 1.0f, {160, 120, 320, 240}, 0},
        {"the view from the target is whole", VM_OTHER_SHIP, 100, 0, 1.0f, 1.0f, {-1, 0, 0, 0}, 0},
        {"the external view is whole", VM_EXTERNAL, 100, 0, 1.0f, 1.0f, {-1, 0, 0, 0}, 0},
        {"cutscene bars", 0, 100, CUB_CUTSCENE, 1.0f, 1.0f, {-1, 0, 0, 0}, 80},
        {"bars sliding in", 0, 100, CUB_CUTSCENE | CUB_GRADUAL, 0.0f, 2.0f, {-1, 0, 0, 0}, 15},
        {"bars sliding out", 0, 100, CUB_GRADUAL, 0.0f, 2.0f, {-1, 0, 0, 0}, 65},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        drawn = Drawn();
        Viewer_mode = c.viewer_mode;
        view_percent = c.percent;
        Cutscene_bar_flags = c.bars;
        Cutscene_bar_progress = c.progress;
        Cutscene_bar_time = c.bar_time;
        View_bar_height = -1;
        game_set_view_clip(0.5f);
        if (c.clip[0] < 0) {
            EXPECT_EQ(drawn.resets, 1);
            EXPECT_TRUE(drawn.clips.empty());
        } else {
            ASSERT_EQ(drawn.clips.size(), 1u);
            EXPECT_EQ(drawn.clips[0], c.clip);
        }
        EXPECT_EQ(View_bar_height, c.bar_height);
    }
}

TEST_F(GameEffectsTest, SlidingBarsStopAtTheEnd)
{
    Cutscene_bar_flags = CUB_CUTSCENE | CUB_GRADUAL;
    Cutscene_bar_progress = 0.0f;
    Cutscene_bar_time = 2.0f;
    for (int i = 0; i < 4; i++) {
        game_set_view_clip(0.5f);
    }
    EXPECT_EQ(Cutscene_bar_progress, 1.0f);
    EXPECT_EQ(Cutscene_bar_time, 1.0f);
    game_set_view_clip(0.5f);
    EXPECT_EQ(View_bar_height, 80);

    // A supernova past its first stage letterboxes the view too.
    RecordCalls calls;
    calls.rec.results["supernova_get_state"] = 2;
    calls.rec.run.insert("gr_screen.gf_reset_clip");
    game_set_view_clip(0.5f);
    EXPECT_EQ(View_bar_height, 120);
}

// The bars slide once a frame: the scene's clip, set with the eye, does not
// move them on; the view effects after the HUD do.
TEST_F(GameEffectsTest, TheEyesClipLeavesTheSlidingBarsWhereTheyAre)
{
    Cutscene_bar_flags = CUB_CUTSCENE | CUB_GRADUAL;
    Cutscene_bar_progress = 0.0f;
    Cutscene_bar_time = 2.0f;
    flFrametime = 0.5f;
    vec3d eye;
    matrix orient;
    game_compute_view_eye(&eye, &orient);
    EXPECT_EQ(Cutscene_bar_progress, 0.0f);
    game_view_effects_frame();
    EXPECT_FLOAT_EQ(Cutscene_bar_progress, 0.25f);
}

TEST_F(GameEffectsTest, FadeInAndOut)
{
    Fade_type = FI_FADEIN;
    Fade_time = 2.0f;
    gr_create_tint(&Fade_tint, 10.0f, 20.0f, 30.0f, 255.0f);
    game_fade_frame(0.5f);
    ASSERT_EQ(drawn.alpha_flashes.size(), 1u);
    EXPECT_EQ(drawn.alpha_flashes[0], (std::array<int, 4>{10, 20, 30, 191}));
    for (int i = 0; i < 3; i++) {
        game_fade_frame(0.5f);
    }
    EXPECT_EQ(Fade_tint.alpha, 0.0f);
    EXPECT_EQ(Fade_type, FI_NONE);

    Fade_type = FI_FADEOUT;
    for (int i = 0; i < 5; i++) {
        game_fade_frame(0.5f);
    }
    EXPECT_EQ(Fade_tint.alpha, 255.0f);
    EXPECT_EQ(Fade_type, FI_NONE);

    // Only the flight states fade.
    drawn = Drawn();
    gameseq_set_state(GS_STATE_BRIEFING);
    Fade_type = FI_FADEIN;
    game_fade_frame(0.5f);
    EXPECT_TRUE(drawn.alpha_flashes.empty());
    EXPECT_EQ(Fade_tint.alpha, 255.0f);
}

TEST_F(GameEffectsTest, MissionTimeLimitLine)
{
    game_mode = GM_MULTIPLAYER;
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
    local_net_player = &net_players[0];
    netgame.options.mission_time_limit = i2f(60);

    const struct {
        fix time;
        const char *line;
    } cases[] = {{i2f(59) + F1_0 / 2, "Mission time remaining: 0 seconds"},
                 {i2f(30) + F1_0 / 4, "Mission time remaining: 29 seconds"},
                 {i2f(75), "Mission time remaining: 0 seconds"},
                 {0, "Mission time remaining: 60 seconds"}};
    for (const auto &c : cases) {
        drawn = Drawn();
        mission_time = c.time;
        RecordCalls calls;
        calls.rec.run.insert("gr_screen.gf_string");
        game_frame(0);
        ASSERT_EQ(drawn.strings.size(), 1u);
        EXPECT_EQ(drawn.strings[0], c.line);
        EXPECT_EQ(drawn.string_pos[0], (std::pair<int, int>{5, 40}));
        EXPECT_TRUE(calls.rec.ran("hud_color_set_default"));
    }

    // No limit, no line.
    netgame.options.mission_time_limit = -F1_0;
    drawn = Drawn();
    RecordCalls calls;
    calls.rec.run.insert("gr_screen.gf_string");
    game_frame(0);
    EXPECT_TRUE(drawn.strings.empty());
}

TEST_F(GameEffectsTest, PositionDisplayShowsTheEye)
{
    Cmdline_pos = 1;
    player_obj->pos = {1.5f, -2.0f, 3.25f};
    const angles turned = {0.0f, 0.0f, VM_PI / 4.0f};
    matrix_from_angles(&player_obj->orient, &turned);
    RecordCalls calls;
    calls.rec.run.insert("ship_get_eye");
    calls.rec.run.insert("gr_screen.gf_string");
    game_frame(0);
    ASSERT_EQ(drawn.strings.size(), 2u);
    EXPECT_EQ(drawn.strings[0], "X:1.500000 Y:-2.000000 Z:3.250000");
    // The eye's angles in degrees.
    float xr = 1.0f, yr = 1.0f, zr = 0.0f;
    ASSERT_EQ(sscanf(drawn.strings[1].c_str(), "Xr:%f Yr:%f Zr:%f", &xr, &yr, &zr), 3);
    EXPECT_NEAR(xr, 0.0f, 1e-3f);
    EXPECT_NEAR(yr, 0.0f, 1e-3f);
    EXPECT_NEAR(zr, 45.0f, 1e-3f);
    // 16 is the height without a loaded font.
    EXPECT_EQ(drawn.string_pos[0], (std::pair<int, int>{20, 68}));
    EXPECT_EQ(drawn.string_pos[1], (std::pair<int, int>{20, 84}));
}

TEST_F(GameEffectsTest, SunGlareFollowsItsTargetAtALimitedRate)
{
    // No sun: no glare.
    {
        RecordCalls calls;
        Sun_glare = 0.3f;
        game_sun_glare_frame(0.1f);
        EXPECT_NEAR(Sun_glare, 0.0f, 1e-6f);
    }
    // In a nebula with several suns the glare is the fog's share.
    Neb2_render_mode = 2;
    glare_factor = 1.7f;
    {
        RecordCalls calls;
        calls.rec.results["starfield_count"] = 2;
        const float expected[] = {0.6f, 1.2f, 1.7f, 1.7f};
        for (float e : expected) {
            game_sun_glare_frame(0.1f);
            EXPECT_NEAR(Sun_glare, e, 1e-5f);
        }
    }
    // In nebula kinds 4 and 5 it builds up to 2.
    Neb2_render_mode = 4;
    Sun_glare = 0.0f;
    {
        RecordCalls calls;
        calls.rec.results["starfield_count"] = 2;
        game_sun_glare_frame(0.1f);
        EXPECT_NEAR(Sun_glare, 0.2f, 1e-5f);
        for (int i = 0; i < 20; i++) {
            game_sun_glare_frame(0.1f);
        }
        EXPECT_NEAR(Sun_glare, 2.0f, 1e-5f);
    }
    Neb2_render_mode = 0;
}

TEST_F(GameEffectsTest, DeathPopupChoices)
{
    struct Case {
        const char *what;
        int multi;
        int choice;
        int red_alert;
        std::vector<int> events;
        std::vector<std::string> calls;  // in order, the popup's close last
    };
    const Case cases[] = {
        {"restart", 0, 0, 0, {GS_EVENT_ENTER_GAME}, {"popupdead_close"}},
        {"main hall", 0, 1, 0, {GS_EVENT_END_GAME}, {"popupdead_close"}},
        {"briefing", 0, 2, 0, {GS_EVENT_START_GAME}, {"popupdead_close"}},
        {"red alert steps back", 0, 3, 1, {GS_EVENT_START_GAME}, {"mission_campaign_previous_mission", "popupdead_close"}},
        {"plain mission replays", 0, 3, 0, {GS_EVENT_START_GAME}, {"popupdead_close"}},
        {"undecided", 0, -1, 0, {}, {}},
        {"respawn", 1, 0, 0, {}, {"multi_respawn_request", "event_music_player_respawn", "popupdead_close"}},
        {"observer", 1, 1, 0, {},
         {"multi_respawn_request_observer", "event_music_player_respawn_as_observer", "popupdead_close"}},
        {"leave", 1, 2, 0, {}, {"multi_request_quit", "popupdead_close"}},
        {"multi undecided", 1, 7, 0, {}, {}},
    };
    const std::set<std::string> actions = {"mission_campaign_previous_mission", "popupdead_close",
                                           "multi_respawn_request", "event_music_player_respawn",
                                           "multi_respawn_request_observer", "event_music_player_respawn_as_observer",
                                           "multi_request_quit"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gameseq_init();
        gameseq_set_state(GS_STATE_DEATH_BLEW_UP);
        game_mode = c.multi ? GM_MULTIPLAYER : GM_NORMAL;
        RecordCalls calls;
        calls.rec.results["popupdead_is_active"] = 1;
        calls.rec.results["popupdead_frame"] = c.choice;
        calls.rec.results["red_alert_mission"] = c.red_alert;
        game_process_death_popup();
        EXPECT_EQ(gametest::pending_events(), c.events);
        std::vector<std::string> got;
        for (const std::string &n : calls.rec.names) {
            if (actions.count(n)) {
                got.push_back(n);
            }
        }
        EXPECT_EQ(got, c.calls);
    }
    // Nothing while the popup is down.
    RecordCalls calls;
    game_process_death_popup();
    EXPECT_FALSE(calls.rec.ran("popupdead_frame"));
}

TEST_F(GameEffectsTest, DeathPopupOpensWhenItsClockRunsOut)
{
    game_mode = GM_NORMAL | GM_DEAD_BLEW_UP;
    gameseq_set_state(GS_STATE_DEATH_BLEW_UP);
    death_popup_timestamp = timestamp(2500);
    {
        RecordCalls calls;
        game_frame(0);
        EXPECT_FALSE(calls.rec.ran("popupdead_start"));
    }
    timestamp_advance(2.5f);
    {
        RecordCalls calls;
        game_frame(0);
        EXPECT_EQ(calls.rec.count("popupdead_start"), 1);
        EXPECT_EQ(death_popup_timestamp, -1);
        calls.rec.clear();
        game_frame(0);
        EXPECT_FALSE(calls.rec.ran("popupdead_start"));
    }

    // Multiplayer: the debriefing flag sends the player to the debriefing;
    // otherwise the wall clock opens the popup after 4 seconds.
    game_mode = GM_MULTIPLAYER | GM_DEAD_BLEW_UP;
    net_players[0].flags = NPF_CONNECTED | NPF_DEBRIEFING;
    local_net_player = &net_players[0];
    {
        RecordCalls calls;
        game_frame(0);
        EXPECT_EQ(gametest::pending_events(), (std::vector<int>{GS_EVENT_DEBRIEF}));
    }
    gameseq_init();
    gameseq_set_state(GS_STATE_DEATH_BLEW_UP);
    net_players[0].flags = NPF_CONNECTED;
    death_popup_wall_time = (int)time(nullptr) - 5;
    {
        RecordCalls calls;
        game_frame(0);
        EXPECT_EQ(calls.rec.count("popupdead_start"), 1);
        EXPECT_EQ(death_popup_wall_time, -1);
    }
}

TEST_F(GameEffectsTest, StandaloneServerCountsFramesWithoutDrawing)
{
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
    local_net_player = &net_players[0];
    frame_count = 0;
    flRealframetime = 0.0f;
    RecordCalls calls;
    game_frame(0);
    EXPECT_EQ(frame_count, 1);
    EXPECT_FALSE(calls.rec.ran("game_render_frame"));
    EXPECT_FALSE(calls.rec.ran("gr_flip"));
    EXPECT_FALSE(calls.rec.ran("radar_frame_start"));
    EXPECT_FALSE(calls.rec.ran("key_controls_frame"));
    // Nothing measured yet: the console shows 30 frames per second.
    const auto shown = calls.rec.texts_of("standalone_show_framerate");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(calls.rec.ran("game_track_player_status"));

    // The simulation leaves out what only a player sees.
    EXPECT_FALSE(calls.rec.ran("hud_frame_update"));
    EXPECT_FALSE(calls.rec.ran("snd_update_listener"));
    EXPECT_FALSE(calls.rec.ran("ai_rearm_frame"));
}

TEST_F(GameEffectsTest, WarpOutCameraChangesCourseOnTime)
{
    Player->control_mode = 1;
    Warp_camera.orient = vmd_identity_matrix;
    Warp_camera.pos = vmd_zero_vector;
    Warp_camera.vel = {0.0f, 0.0f, 10.0f};
    Warp_camera.desired_vel = {0.0f, 0.0f, 10.0f};
    Warp_camera.clock = 0.0f;
    Warp_camera.damp_time = 0.0f;
    flFrametime = 0.5f;
    RecordCalls calls;
    game_simulation_frame();
    expect_vec(Warp_camera.pos, 0.0f, 0.0f, 5.0f);
    // Crossing 0.667 s: sideways at 22 in a random direction, 4.739 forward.
    game_simulation_frame();
    const vec3d &d = Warp_camera.desired_vel;
    EXPECT_NEAR(d.z, 4.739f, 1e-4f);
    EXPECT_NEAR(sqrtf(d.x * d.x + d.y * d.y), 22.0f, 1e-3f);
    // Crossing 3 s: it stops.
    for (int i = 0; i < 4; i++) {
        game_simulation_frame();
    }
    expect_vec(Warp_camera.desired_vel, 0.0f, 0.0f, 0.0f);
    Player->control_mode = 0;
}

TEST_F(GameEffectsTest, TrackingThePlayerForTheMissionLanguage)
{
    // Speed context: entering the range stamps the time once.
    Training_context = training_context{TRAINING_CONTEXT_SPEED, -1, 0.0f, 0, -1, 20, 40, 0, 0};
    player_obj->phys_info.fspeed = 10.0f;
    game_track_player_status();
    EXPECT_EQ(Training_context.speed_in_range, 0);
    timestamp_advance(1.0f);
    player_obj->phys_info.fspeed = 30.0f;
    game_track_player_status();
    EXPECT_EQ(Training_context.speed_in_range, 1);
    const int since = Training_context.speed_since;
    EXPECT_EQ(since, timestamp_now());
    timestamp_advance(1.0f);
    game_track_player_status();
    EXPECT_EQ(Training_context.speed_since, since);
    player_obj->phys_info.fspeed = 50.0f;
    game_track_player_status();
    EXPECT_EQ(Training_context.speed_in_range, 0);

    // Fly-path context over three waypoints 100 apart.
    Num_waypoint_lists = 1;
    Waypoint_lists[0].count = 3;
    for (int i = 0; i < 3; i++) {
        Waypoint_lists[0].waypoints[i] = {0.0f, 0.0f, 100.0f * (float)i};
    }
    Training_context = training_context{TRAINING_CONTEXT_FLY_PATH, 0, 10.0f, 0, -1, 0, 0, 0, 0};
    RecordCalls calls;
    player_obj->pos = {0.0f, 0.0f, 5.0f};
    game_track_player_status();
    EXPECT_EQ(Training_context.at_waypoint, 0);
    EXPECT_EQ(Training_context.goal_waypoint, 1);
    EXPECT_EQ(calls.rec.count("snd_play"), 1);
    // Skipping a waypoint: noted, the goal stays.
    player_obj->pos = {0.0f, 0.0f, 198.0f};
    game_track_player_status();
    EXPECT_EQ(Training_context.at_waypoint, 2);
    EXPECT_EQ(Training_context.goal_waypoint, 1);
    EXPECT_EQ(calls.rec.count("snd_play"), 1);
    player_obj->pos = {0.0f, 0.0f, 100.0f};
    game_track_player_status();
    EXPECT_EQ(Training_context.goal_waypoint, 2);
    EXPECT_EQ(calls.rec.count("snd_play"), 2);
    Training_context.flags = 0;
    Num_waypoint_lists = 0;

    // The target trackers stamp each change.
    Sexp_player_target = SEXP_UNINITIALIZED;
    Sexp_player_lock = SEXP_UNINITIALIZED;
    Player_ai->target_obj = 7;
    Player_ai->target_locked = 0;
    game_track_player_status();
    EXPECT_EQ(Sexp_player_target, 7);
    EXPECT_EQ(Sexp_player_lock, 0);
    const int stamp = Sexp_player_target_stamp;
    timestamp_advance(1.0f);
    game_track_player_status();
    EXPECT_EQ(Sexp_player_target_stamp, stamp);
    Player_ai->target_locked = 1;
    game_track_player_status();
    EXPECT_EQ(Sexp_player_lock, 1);
    EXPECT_EQ(Sexp_player_lock_stamp, timestamp_now());
    EXPECT_EQ(Sexp_player_target_stamp, stamp);
}

TEST_F(GameFrameTest, HiddenImageEffectLooksAtCloseKillsInView)
{
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    const vec3d eye = vmd_zero_vector;
    const matrix orient = vmd_identity_matrix;
    struct Case {
        const char *what;
        int armed;
        vec3d at;
        int class_flags;
        bool asked;  // the effect's image was asked for
    };
    const Case cases[] = {
        {"close and in view", 1, {0.0f, 0.0f, 100.0f}, 0x100, true},
        {"not armed", 0, {0.0f, 0.0f, 100.0f}, 0x100, false},
        {"too far for a small ship", 1, {0.0f, 0.0f, 1000.0f}, 0x100, false},
        {"a large ship is seen from further", 1, {0.0f, 0.0f, 1000.0f}, 0x400, true},
        {"behind the eye", 1, {0.0f, 0.0f, -100.0f}, 0x100, false},
    };
    Ships[1] = ship();
    const int victim = obj_create(OBJ_SHIP, -1, 1, nullptr, nullptr, 5.0f, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        obj_array[victim].pos = c.at;
        Special_event_armed = c.armed;
        RecordCalls calls;
        calls.rec.run = {"r3d_start_frame", "r3d_set_view_matrix", "r3d_end_frame"};
        calls.rec.results["ship_get_class_flags"] = c.class_flags;
        calls.rec.results["bm_load"] = -1;
        game_special_event_trigger(&obj_array[victim], nullptr);
        game_render_frame(&eye, &orient);
        EXPECT_EQ(calls.rec.ran("bm_load"), c.asked);
        // The stored kill is looked at once.
        calls.rec.clear();
        game_render_frame(&eye, &orient);
        EXPECT_FALSE(calls.rec.ran("bm_load"));
    }
    Special_event_armed = 0;
}
