// The flight frame: the order of its steps through the call observer, the
// eye of every view mode, and the view effects.

#include "corvessan2/gameframe_internal.h"
#include "corvessan2/corvessan2.h"

#include "ai/ai.h"
#include "camera/camera.h"
#include "cmdline/cmdline.h"
#include "graphics/font.h"
#include "graphics/grstub.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "mission/missionparse.h"
#include "nebula/neb.h"
#include "nebula/neb_internal.h"
#include "network/multi.h"
#include "network/multi_obj.h"
#include "network/multi_obj_internal.h"
#include "object/object.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popupdead.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "starfield/starfield.h"
#include "supernova/supernova.h"

#include "bmpman/bmpman.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "io/key.h"
#include "../bmpman/bm_test_util.h"
#include "support/mission_runner.h"
#include "support/recording_renderer.h"
#include "support/pending_events.h"
#include "corvessan2/frametime_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ctime>
#include <memory>
#include <set>


namespace {

// Three wingmen and a freighter from the start, one sun (a supernova needs
// exactly one).
const char MISSION[] = "nw-freighter.cv2";

// A flight of our bundled patrol mission, started on the game's own road
// and flown by the whole flight frame on the recording renderer, the clock
// moved by the test.
class GameFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // No players of a network game an earlier test left: a slot that
        // names one of this flight's ships would claim it for a player.
        for (net_player &p : net_players) {
            p = net_player();
        }
        input_ = std::make_unique<missionrunner::FlightInput>();
        ASSERT_TRUE(input_->ok());
        runner_ = std::make_unique<missionrunner::MissionRunner>();
        runner_->use_bundled_data();
        // The hidden image effect's two pictures, beside the bundled effects
        // (whose folder is a link to the build's: it gets a folder of its own).
        namespace fs = std::filesystem;
        const fs::path effects = runner_->world().tree().file("data/effects");
        if (fs::is_symlink(effects)) {
            const fs::path bundled = fs::read_symlink(effects);
            fs::remove(effects);
            fs::create_directory(effects);
            for (const fs::directory_entry &entry : fs::directory_iterator(bundled)) {
                fs::create_symlink(entry.path(), effects / entry.path().filename());
            }
        }
        for (const char *name : {"hidden01", "hidden02"}) {
            bmtest::run_convert({"-size", "16x8", "xc:#3060a0", "+dither", "-colors", "8", "-type", "Palette",
                                 "PCX:" + (effects / (std::string(name) + ".pcx")).string()});
        }
        ASSERT_TRUE(runner_->start(MISSION));
        runner_->set_full_frames(true);
        ASSERT_NE(player_obj, nullptr);

        missionrunner::use_test_clock();
        missionrunner::reset_frame_time();
        paused_ticker = -1;
        missionrunner::record_frames();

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
        // The frame counts from here.
        game_frame_count = 10;
    }
    void TearDown() override
    {
        // A frame that opened the death popup leaves it to the next test
        // otherwise.
        popupdead_close();
        game_set_frame_wait(nullptr);
        timer_set_ms_source(nullptr);
        local_net_player = nullptr;
        for (net_player &p : net_players) {
            p = net_player();
        }
        netgame = netgame_info();
        game_mode = GM_NORMAL;
        runner_.reset();
        input_.reset();
        gr_screen = screen_info();
        player_obj = nullptr;
        Player_ai = nullptr;
        Player_ship = nullptr;
        viewer_obj = nullptr;
        game_mode = 0;
        Viewer_mode = 0;
        Cmdline_pos = 0;
        hud_offsets_update(nullptr, 0);
    }

    // A ship of the mission other than the player's, by name.
    object *ship_named(const char *name)
    {
        const int objnum = runner_->ship_objnum(name);
        EXPECT_GE(objnum, 0) << name;
        return objnum >= 0 ? &obj_array[objnum] : nullptr;
    }

    std::unique_ptr<missionrunner::FlightInput> input_;
    std::unique_ptr<missionrunner::MissionRunner> runner_;
};

}  // namespace

namespace {
// Where every ship of the mission stands now.
std::vector<vec3d> ship_positions()
{
    std::vector<vec3d> out;
    for (ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
        out.push_back(obj_array[so->objnum].pos);
    }
    return out;
}
bool any_moved(const std::vector<vec3d> &before)
{
    const std::vector<vec3d> now = ship_positions();
    if (now.size() != before.size()) {
        return true;
    }
    for (size_t i = 0; i < now.size(); i++) {
        if (vec3d_dist(&now[i], &before[i]) > 1e-4f) {
            return true;
        }
    }
    return false;
}
// Every ship under way: each frame moves it, whoever flies it.
void set_all_ships_moving()
{
    for (ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
        object &o = obj_array[so->objnum];
        vec3d_copy_scale(&o.phys_info.vel, &o.orient.fvec, 40.0f);
        o.phys_info.desired_vel = o.phys_info.vel;
    }
}
// A client moves remote ships from the server's updates: these have had
// theirs, and the last is older than their interval, so physics carries
// them on.
void give_all_ships_late_updates()
{
    for (ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
        oo_interp_state *in = multi_oo_interp_state(obj_array[so->objnum].instance);
        in->positions[0] = in->positions[1] = obj_array[so->objnum].pos;
        in->position_count = 2;
        in->arrival_count = OO_ARRIVALS;
        in->average_interval = 0.001f;
        in->since_update = 1.0f;
    }
}
int strings_drawn()
{
    return recording_renderer::count("gf_string");
}
// What the scene draws of the world: anything but the 2-D layer.
int scene_calls()
{
    return recording_renderer::count("gf_set_view") + recording_renderer::count("gf_set_projection");
}
}  // namespace

// One frame of the flight: the world moves, the scene and the HUD are drawn
// and the screen is flipped once, from the player's eye.
TEST_F(GameFrameTest, FlightFrameMovesDrawsAndFlipsOnce)
{
    set_all_ships_moving();
    const std::vector<vec3d> before = ship_positions();
    recording_renderer::clear();
    runner_->step(1);
    EXPECT_TRUE(any_moved(before));
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
    EXPECT_GT(recording_renderer::count("gf_clear"), 0);
    EXPECT_GT(scene_calls(), 0);
    EXPECT_GT(strings_drawn(), 0);
    EXPECT_EQ(viewer_obj, player_obj);
    // The frame's own count moves on.
    EXPECT_EQ(game_frame_count, 11);
}

TEST_F(GameFrameTest, BeforeTheMissionStartNothingIsRendered)
{
    Mission_info.start_time = i2f(5);
    mission_time = 0;
    mission_not_started = 1;
    set_all_ships_moving();
    const std::vector<vec3d> before = ship_positions();
    recording_renderer::clear();
    game_do_frame();
    // The quarter-second step of the waiting flight.
    EXPECT_EQ(frametime_fix, 0x4000);
    EXPECT_EQ(mission_time, 0x4000);
    EXPECT_EQ(mission_not_started, 1);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
    EXPECT_EQ(scene_calls(), 0);
    // The world still moves.
    EXPECT_TRUE(any_moved(before));

    // The first frame after the start time has passed flies and renders.
    mission_time = i2f(5) + 1;
    game_frame(0);
    EXPECT_EQ(mission_not_started, 0);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
}

// Where the frame runs the simulation, and where it draws.
TEST_F(GameFrameTest, StatesDecideWhatMovesAndWhatIsDrawn)
{
    const struct {
        const char *what;
        int state;
        int paused;  // the frame's argument
        bool moves;
        bool drawn;
    } cases[] = {
        {"in flight", GS_STATE_GAME_PLAY, 0, true, true},
        {"paused: redrawn without simulation", GS_STATE_GAME_PAUSED, 1, false, true},
        {"behind a menu: simulated, not drawn", GS_STATE_OPTIONS_MENU, 0, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        gameseq_set_state(c.state);
        set_all_ships_moving();
        const std::vector<vec3d> before = ship_positions();
        recording_renderer::clear();
        game_frame(c.paused);
        EXPECT_EQ(any_moved(before), c.moves);
        EXPECT_EQ(recording_renderer::count("gf_flip"), c.drawn ? 1 : 0);
        EXPECT_EQ(scene_calls() > 0, c.drawn);
    }
    gameseq_set_state(GS_STATE_GAME_PLAY);
}

TEST_F(GameFrameTest, FinalSupernovaStageStopsTheSimulationButNotTheDrawing)
{
    // A supernova due at once, stepped into its last stage.
    supernova_start(5);
    for (int i = 0; i < 600 && supernova_get_state() <= 4; i++) {
        runner_->step(1, 0.1f);
    }
    ASSERT_GT(supernova_get_state(), 4);
    set_all_ships_moving();
    const std::vector<vec3d> before = ship_positions();
    recording_renderer::clear();
    game_frame(0);
    EXPECT_FALSE(any_moved(before));
    // The world freezes but is still drawn, and flipped.
    EXPECT_GT(scene_calls(), 0);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
}

TEST_F(GameFrameTest, HudSwitchOffDrawsNoHudText)
{
    recording_renderer::clear();
    game_frame(0);
    const int with_hud = strings_drawn();
    ASSERT_GT(with_hud, 0);
    Detail_toggles = ~DETAIL_TOGGLE_HUD;
    recording_renderer::clear();
    game_frame(0);
    Detail_toggles = -1;
    EXPECT_LT(strings_drawn(), with_hud);
    EXPECT_GT(scene_calls(), 0);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
}

// The movement step by role: who moves the objects.
TEST_F(GameFrameTest, MultiplayerRolesMoveTheWorldTheirWay)
{
    const struct {
        const char *what;
        uint flags;
        uint netgame_flags2;
        int netgame_state;
        bool moves;
    } cases[] = {
        {"server", NPF_SERVER | NPF_CONNECTED, 0, 0, true},
        {"server without arrivals", NPF_SERVER | NPF_CONNECTED, 0x8, 0, true},
        {"observing server", NPF_SERVER | NPF_CONNECTED | NPF_OBSERVER, 0, 0, true},
        {"client", NPF_CONNECTED, 0, 0, true},
        {"client held", NPF_CONNECTED, 0x2, 0, false},
        {"frozen netgame", NPF_CONNECTED, 0, 4, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        game_mode = GM_MULTIPLAYER;
        net_players[0] = net_player();
        net_players[0].flags = c.flags;
        local_net_player = &net_players[0];
        netgame = netgame_info();
        netgame.flags2 = c.netgame_flags2;
        netgame.state = c.netgame_state;
        set_all_ships_moving();
        give_all_ships_late_updates();
        const std::vector<vec3d> before = ship_positions();
        recording_renderer::clear();
        game_frame(0);
        EXPECT_EQ(any_moved(before), c.moves);
        if (c.netgame_state == 4) {
            // Frozen: nothing of the world is drawn either.
            EXPECT_EQ(scene_calls(), 0);
        }
    }
    game_mode = GM_NORMAL;
    local_net_player = nullptr;
    multi_oo_reset_timers();
}

TEST_F(GameFrameTest, DogfightServerSelfDestructsTheAiShipsOnceAtTwoSeconds)
{
    game_mode = GM_MULTIPLAYER;
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
    net_players[0].objnum = OBJ_INDEX(player_obj);
    local_net_player = &net_players[0];
    netgame.type_flags = NG_TYPE_DOGFIGHT;
    Game_mp_self_destruct_done = 0;
    auto dying = [](const char *name) {
        const int shipnum = ship_find_by_name(name, 0);
        return shipnum >= 0 && (Ships[shipnum].flags & SHIP_DYING);
    };

    mission_time = i2f(1);
    game_simulation_frame();
    EXPECT_FALSE(dying("Alpha 2"));
    EXPECT_FALSE(dying("Alpha 3"));

    // At two seconds the fighters nobody flies go; the player's ship stays.
    mission_time = i2f(2);
    game_simulation_frame();
    EXPECT_TRUE(dying("Alpha 2"));
    EXPECT_TRUE(dying("Alpha 3"));
    EXPECT_FALSE(dying("Alpha 1"));
    game_mode = GM_NORMAL;
    local_net_player = nullptr;
}

// On a server the ships its players fly get the rearm care their own AI
// would give them: a ship still waiting when its support ship's time is up
// gives up its call. A player who is respawning, a ship on its way out, a
// player who left and a client leave the call as it stands.
TEST_F(GameFrameTest, PlayersShipsGetRearmCareOnTheServer)
{
    object *flown = ship_named("Alpha 2");
    object *support = ship_named("Alpha 3");
    ASSERT_NE(flown, nullptr);
    ASSERT_NE(support, nullptr);
    // Both are flown by players, so no AI frame of theirs runs.
    obj_set_flags(flown, flown->flags | OBJ_FLAG_PLAYER_SHIP);
    obj_set_flags(support, support->flags | OBJ_FLAG_PLAYER_SHIP);
    ship *shipp = &Ships[flown->instance];
    ai_info *aip = &Ai_info[shipp->ai_index];

    const struct {
        const char *what;
        uint local_flags;
        uint player_flags;
        uint ship_flags;
        bool gives_up;
    } cases[] = {
        {"server", NPF_SERVER | NPF_CONNECTED, NPF_CONNECTED, 0, true},
        {"respawning player", NPF_SERVER | NPF_CONNECTED, NPF_CONNECTED | NPF_RESPAWNING, 0, false},
        {"ship on its way out", NPF_SERVER | NPF_CONNECTED, NPF_CONNECTED, SHIP_DYING, false},
        {"player gone", NPF_SERVER | NPF_CONNECTED, 0, 0, false},
        {"client", NPF_CONNECTED, NPF_CONNECTED, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        game_mode = GM_MULTIPLAYER;
        for (net_player &np : net_players) {
            np = net_player();
        }
        net_players[0].flags = c.local_flags;
        net_players[0].objnum = OBJ_INDEX(player_obj);
        local_net_player = &net_players[0];
        net_players[1].flags = c.player_flags;
        net_players[1].objnum = OBJ_INDEX(flown);
        netgame = netgame_info();
        shipp->flags = (shipp->flags & ~SHIP_DYING) | c.ship_flags;

        ai_rearm_link_update(flown, support, REARM_SUPPORT_ASSIGNED);
        aip->flags |= AI_FLAG_AWAITING_REARM;
        aip->support_wait_stamp = timestamp(0);
        aip->rearm_check_stamp = 0;
        ASSERT_EQ(Ai_info[Ships[support->instance].ai_index].goal_obj, OBJ_INDEX(flown));
        timestamp_advance(0.1f);
        game_simulation_frame();
        EXPECT_EQ((aip->flags & AI_FLAG_AWAITING_REARM) == 0, c.gives_up);
        // Given up, it may call again in a minute.
        EXPECT_EQ(aip->rearm_check_stamp != 0, c.gives_up);
        if (c.gives_up) {
            EXPECT_GT(timestamp_until(aip->rearm_check_stamp), 59000);
        }
        ai_abort_rearm(flown);
    }
    shipp->flags &= ~SHIP_DYING;
    game_mode = GM_NORMAL;
    local_net_player = nullptr;
}

TEST_F(GameFrameTest, FriendlyFireAccountCoolsDown)
{
    Player->friendly_fire_recent = 10.0f;
    flFrametime = 0.1f;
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
    void eye(vec3d *pos, matrix *orient) { game_compute_view_eye(pos, orient); }
};

TEST_F(GameEyeTest, CockpitUsesTheShipsEye)
{
    vec3d pos;
    matrix orient;
    eye(&pos, &orient);
    // The eye point of the ship's model: 0.7 up and 2 forward.
    expect_vec(pos, 100.0f, 0.7f, 2.0f);
    expect_vec(orient.fvec, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(viewer_obj, player_obj);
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
}

TEST_F(GameEyeTest, ChaseViewOfTheTarget)
{
    const int target = runner_->ship_objnum("Alpha 2");
    ASSERT_GE(target, 0);
    obj_array[target].pos = {0.0f, 0.0f, 500.0f};
    obj_array[target].orient = vmd_identity_matrix;
    obj_array[target].radius = 4.0f;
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
    ship_class_info &sc = Ship_classes[Player_ship->ship_class];
    const ship_class_info saved = sc;
    sc.has_topdown_offset = 1;
    sc.topdown_offset = {0.0f, 40.0f, -5.0f};
    eye(&pos, &orient);
    expect_vec(pos, 100.0f, 40.0f, -5.0f);
    sc = saved;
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
    expect_vec(pos, 100.0f, 0.7f, 2.0f);
}

TEST_F(GameEyeTest, SupernovaCameraTakesOverTheView)
{
    // A supernova stepped to where its camera cuts in.
    supernova_start(5);
    for (int i = 0; i < 600 && !supernova_camera_cut(); i++) {
        runner_->step(1, 0.1f);
    }
    ASSERT_TRUE(supernova_camera_cut());
    Viewer_mode = VM_CHASE;
    vec3d pos;
    matrix orient;
    game_compute_view_eye(&pos, &orient);
    vec3d nova_pos;
    matrix nova_orient;
    supernova_get_eye(&nova_pos, &nova_orient);
    expect_vec(pos, nova_pos.x, nova_pos.y, nova_pos.z);
    expect_vec(orient.fvec, nova_orient.fvec.x, nova_orient.fvec.y, nova_orient.fvec.z);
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
    game_whack_view(0.2f, 0.0f);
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
    const int target = runner_->ship_objnum("Alpha 2");
    ASSERT_GE(target, 0);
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
    Player_ai->target_obj = runner_->ship_objnum("Alpha 2");
    vec3d pos;
    matrix orient;
    hud_timed_text_clear();
    Hud_timed_text[0] = '\0';

    eye(&pos, &orient);
    EXPECT_STREQ(Hud_timed_text, "");

    Viewer_mode = VM_OTHER_SHIP;
    eye(&pos, &orient);
    EXPECT_NE(std::string(Hud_timed_text).find("Viewing"), std::string::npos) << Hud_timed_text;
    EXPECT_NE(std::string(Hud_timed_text).find("Alpha 2"), std::string::npos) << Hud_timed_text;
    EXPECT_EQ(Viewing_other_notice, 1);

    // Once: the same view gives no new notice.
    Hud_timed_text[0] = '\0';
    eye(&pos, &orient);
    EXPECT_STREQ(Hud_timed_text, "");

    Viewer_mode = 0;
    eye(&pos, &orient);
    EXPECT_STREQ(Hud_timed_text, "Viewing from self\n");
    EXPECT_EQ(Viewing_other_notice, 0);
}

// A change of view (its mode, the ship it shows or its zoom) rebuilds the
// nebula's poof grid about the new eye in the frame that shows it; while the
// view stays, the grid stays where it was built as the ship flies on.
TEST_F(GameFrameTest, AChangeOfViewRebuildsTheNebulaAboutTheNewEye)
{
    ASSERT_TRUE(neb2_mission_full_nebula());
    // Every ship drifts less than a slice of the grid in a frame, so the
    // eye does too whichever ship it is on.
    auto drift = [] {
        for (ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
            object &o = obj_array[so->objnum];
            o.last_pos = o.pos;
            o.pos.x += 30.0f;
        }
    };
    runner_->step(2);
    const vec3d built = Neb2_grid_center;
    drift();
    runner_->step(1);
    EXPECT_EQ(vec3d_dist(&Neb2_grid_center, &built), 0.0f);
    EXPECT_GT(vec3d_dist(&Neb2_grid_center, &r3d_eye_position), 1.0f);

    const int alpha2 = runner_->ship_objnum("Alpha 2");
    ASSERT_GE(alpha2, 0);
    const struct {
        const char *what;
        int viewer_mode;
        int target;
        float zoom;
    } changes[] = {
        {"chase view", VM_CHASE, -1, 0.75f},
        {"zoom", VM_CHASE, -1, 0.5f},
        {"another ship's view", VM_OTHER_SHIP | VM_CHASE, alpha2, 0.5f},
        {"back in the cockpit", 0, alpha2, 0.75f},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.what);
        drift();
        runner_->step(1);
        EXPECT_GT(vec3d_dist(&Neb2_grid_center, &r3d_eye_position), 1.0f);
        Viewer_mode = c.viewer_mode;
        Player_ai->target_obj = c.target;
        View_zoom = c.zoom;
        drift();
        runner_->step(1);
        EXPECT_LT(vec3d_dist(&Neb2_grid_center, &r3d_eye_position), 1e-3f);
    }
    Viewer_mode = 0;
    View_zoom = 0.75f;
}

namespace {
// The star streaks of the last frame drawn, as their screen lengths: the
// run of lines the sky draws first, with the depth buffer off.
std::vector<float> star_streaks()
{
    std::vector<float> out;
    const std::vector<recorded_call> &calls = recording_renderer::calls();
    size_t i = 0;
    while (i + 1 < calls.size() && !(calls[i].name == "gf_zbuffer_get" && calls[i + 1].name == "gf_zbuffer_set")) {
        i++;
    }
    for (i += 2; i < calls.size() && calls[i].name == "gf_line"; i++) {
        const std::vector<double> &a = calls[i].args;
        out.push_back((float)std::hypot(a[2] - a[0], a[3] - a[1]));
    }
    return out;
}
}  // namespace

// A change of view starts the star tails anew: the first frame of the new
// view draws every star as a dot, as many as the frames after it, not as a
// streak from where the star stood in the old view.
TEST_F(GameFrameTest, AChangeOfViewStartsTheStarTailsAnew)
{
    // The same flight outside the nebula, where the stars show.
    Mission_info.flags &= ~MISSION_FLAG_FULLNEB;
    runner_->step(3);
    const struct {
        const char *what;
        int viewer_mode;
    } views[] = {{"outside, looking back at the ship", VM_EXTERNAL}, {"cockpit", 0}};
    for (const auto &v : views) {
        SCOPED_TRACE(v.what);
        Viewer_mode = v.viewer_mode;
        recording_renderer::clear();
        runner_->step(1);
        ASSERT_EQ(Viewer_mode, v.viewer_mode);
        const std::vector<float> first = star_streaks();
        recording_renderer::clear();
        runner_->step(1);
        const std::vector<float> steady = star_streaks();
        ASSERT_GT(steady.size(), 10u);
        EXPECT_EQ(first.size(), steady.size());
        for (float length : first) {
            EXPECT_LT(length, 1.5f);
        }
    }
    Viewer_mode = 0;
    Mission_info.flags |= MISSION_FLAG_FULLNEB;
}

TEST_F(GameEyeTest, LookDirectionsNameTheView)
{
    vec3d pos;
    matrix orient;
    Hud_timed_text[0] = '\0';
    eye(&pos, &orient);
    EXPECT_STREQ(Hud_timed_text, "");
    Viewer_mode = VM_LOOK_REAR;
    eye(&pos, &orient);
    EXPECT_STREQ(Hud_timed_text, "rear view");
}

// ---------------------------------------------------------------- view effects

namespace {
// What the view effects drew since the renderer's log was last cleared.
struct Drawn {
    std::vector<std::array<int, 4>> flashes;
    std::vector<std::array<int, 4>> alpha_flashes;
    std::vector<std::array<int, 4>> clips;
    int resets = 0;
    std::vector<std::string> strings;
    std::vector<std::pair<int, int>> string_pos;
    // The first string drawn that starts with prefix, -1 when none.
    int find(const std::string &prefix) const
    {
        for (size_t i = 0; i < strings.size(); i++) {
            if (strings[i].compare(0, prefix.size(), prefix) == 0) {
                return (int)i;
            }
        }
        return -1;
    }
};
Drawn drawn_since_clear()
{
    Drawn d;
    for (const recorded_call &c : recording_renderer::calls()) {
        const auto arg = [&c](size_t i) { return (int)c.args[i]; };
        if (c.name == "gf_flash") {
            d.flashes.push_back({arg(0), arg(1), arg(2), 0});
        } else if (c.name == "gf_flash_alpha") {
            d.alpha_flashes.push_back({arg(0), arg(1), arg(2), arg(3)});
        } else if (c.name == "gf_set_clip") {
            d.clips.push_back({arg(0), arg(1), arg(2), arg(3)});
        } else if (c.name == "gf_reset_clip") {
            d.resets++;
        } else if (c.name == "gf_string") {
            d.strings.push_back(c.text);
            d.string_pos.push_back({arg(0), arg(1)});
        }
    }
    return d;
}
}  // namespace

class GameEffectsTest : public GameFrameTest {
protected:
    void SetUp() override
    {
        GameFrameTest::SetUp();
        gr_screen.max_w = 640;
        gr_screen.max_h = 480;
        flFrametime = 0.0f;
        recording_renderer::clear();
    }
    static Drawn drawn() { return drawn_since_clear(); }
};

TEST_F(GameEffectsTest, FlashGoesToTheRendererAndFades)
{
    game_flash_add(1.0f, 0.0f, 0.0f);
    game_flash_update();
    ASSERT_EQ(drawn().flashes.size(), 1u);
    EXPECT_EQ(drawn().flashes[0], (std::array<int, 4>{128, 0, 0, 0}));

    // 0.75 per second: gone after about 1.33 s.
    flFrametime = 0.1f;
    recording_renderer::clear();
    for (int i = 0; i < 13; i++) {
        game_flash_update();
    }
    EXPECT_EQ(drawn().flashes.size(), 13u);
    EXPECT_EQ(drawn().flashes.back()[0], 3);
    recording_renderer::clear();
    game_flash_update();
    EXPECT_TRUE(drawn().flashes.empty());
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
    ASSERT_EQ(drawn().flashes.size(), 1u);
    // Red 128 + 12 glare; green -128 + 12 held at 0; blue 64 + 12.
    EXPECT_EQ(drawn().flashes[0], (std::array<int, 4>{140, 0, 76, 0}));

    palette_flash = 0;
    game_flash_update();
    EXPECT_EQ(drawn().flashes.size(), 1u);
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
        recording_renderer::clear();
        Sun_glare = c.glare;
        game_flash_update();
        ASSERT_EQ(drawn().flashes.size(), 1u);
        EXPECT_EQ(drawn().flashes[0], (std::array<int, 4>{c.channel, c.channel, c.channel, 0}));
    }
    // A weapon hit's flash still comes through in full over the glare.
    recording_renderer::clear();
    game_flash_add(1.0f, 0.0f, 0.0f);
    game_flash_update();
    ASSERT_EQ(drawn().flashes.size(), 1u);
    EXPECT_EQ(drawn().flashes[0], (std::array<int, 4>{152, 24, 24, 0}));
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
        recording_renderer::clear();
        game_flash_update();
        if (s.expected < 0) {
            EXPECT_TRUE(drawn().flashes.empty());
        } else {
            ASSERT_EQ(drawn().flashes.size(), 1u);
            EXPECT_NEAR(drawn().flashes[0][0], s.expected, 1);
            EXPECT_EQ(drawn().flashes[0][0], drawn().flashes[0][2]);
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
        recording_renderer::clear();
        Viewer_mode = c.viewer_mode;
        view_percent = c.percent;
        Cutscene_bar_flags = c.bars;
        Cutscene_bar_progress = c.progress;
        Cutscene_bar_time = c.bar_time;
        View_bar_height = -1;
        game_set_view_clip(0.5f);
        if (c.clip[0] < 0) {
            EXPECT_EQ(drawn().resets, 1);
            EXPECT_TRUE(drawn().clips.empty());
        } else {
            ASSERT_EQ(drawn().clips.size(), 1u);
            EXPECT_EQ(drawn().clips[0], c.clip);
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
    supernova_start(5);
    for (int i = 0; i < 600 && supernova_get_state() < 2; i++) {
        runner_->step(1, 0.1f);
    }
    ASSERT_GE(supernova_get_state(), 2);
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
    ASSERT_EQ(drawn().alpha_flashes.size(), 1u);
    EXPECT_EQ(drawn().alpha_flashes[0], (std::array<int, 4>{10, 20, 30, 191}));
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
    recording_renderer::clear();
    gameseq_set_state(GS_STATE_BRIEFING);
    Fade_type = FI_FADEIN;
    game_fade_frame(0.5f);
    EXPECT_TRUE(drawn().alpha_flashes.empty());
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
        recording_renderer::clear();
        mission_time = c.time;
        game_frame(0);
        const int at = drawn().find("Mission time remaining");
        ASSERT_GE(at, 0);
        EXPECT_EQ(drawn().strings[(size_t)at], c.line);
        EXPECT_EQ(drawn().string_pos[(size_t)at], (std::pair<int, int>{5, 40}));
    }

    // No limit, no line.
    netgame.options.mission_time_limit = -F1_0;
    recording_renderer::clear();
    game_frame(0);
    EXPECT_LT(drawn().find("Mission time remaining"), 0);
}

TEST_F(GameEffectsTest, PositionDisplayShowsTheEye)
{
    Cmdline_pos = 1;
    player_obj->pos = {1.5f, -2.0f, 3.25f};
    const angles turned = {0.0f, 0.0f, VM_PI / 4.0f};
    matrix_from_angles(&player_obj->orient, &turned);
    game_frame(0);
    const int at = drawn().find("X:");
    const int angles_at = drawn().find("Xr:");
    ASSERT_GE(at, 0);
    ASSERT_GE(angles_at, 0);
    // The eye of the player's ship, in the cockpit.
    vec3d eye;
    matrix eye_orient;
    ship_get_eye(&eye, &eye_orient, player_obj);
    char expected[96];
    snprintf(expected, sizeof(expected), "X:%f Y:%f Z:%f", eye.x, eye.y, eye.z);
    EXPECT_EQ(drawn().strings[(size_t)at], expected);
    // The eye's angles in degrees.
    float xr = 1.0f, yr = 1.0f, zr = 0.0f;
    ASSERT_EQ(sscanf(drawn().strings[(size_t)angles_at].c_str(), "Xr:%f Yr:%f Zr:%f", &xr, &yr, &zr), 3);
    EXPECT_NEAR(xr, 0.0f, 1e-3f);
    EXPECT_NEAR(yr, 0.0f, 1e-3f);
    EXPECT_NEAR(zr, 45.0f, 1e-3f);
    // 16 is the height without a loaded font.
    EXPECT_EQ(drawn().string_pos[(size_t)at], (std::pair<int, int>{20, 68}));
    EXPECT_EQ(drawn().string_pos[(size_t)angles_at], (std::pair<int, int>{20, 84}));
}

TEST_F(GameEffectsTest, SunGlareFollowsItsTargetAtALimitedRate)
{
    // No sun: no glare.
    const size_t suns = Placed_suns.size();
    const std::vector<starfield_bitmap_instance> saved_suns = Placed_suns;
    Placed_suns.clear();
    Sun_glare = 0.3f;
    game_sun_glare_frame(0.1f);
    EXPECT_NEAR(Sun_glare, 0.0f, 1e-6f);
    (void)suns;
    // Two suns placed.
    Placed_suns.resize(2);
    // In a nebula with several suns the glare is the fog's share.
    Neb2_render_mode = 2;
    glare_factor = 1.7f;
    {
        // The far end of the fog along the sun's direction is all fog.
        const float expected[] = {0.6f, 1.2f, 1.53f, 1.53f};
        for (float e : expected) {
            game_sun_glare_frame(0.1f);
            EXPECT_NEAR(Sun_glare, e, 1e-5f);
        }
    }
    // In nebula kinds 4 and 5 it builds up to 2.
    Neb2_render_mode = 4;
    Sun_glare = 0.0f;
    {
        game_sun_glare_frame(0.1f);
        EXPECT_NEAR(Sun_glare, 0.2f, 1e-5f);
        for (int i = 0; i < 20; i++) {
            game_sun_glare_frame(0.1f);
        }
        EXPECT_NEAR(Sun_glare, 2.0f, 1e-5f);
    }
    Neb2_render_mode = 0;
    Placed_suns = saved_suns;
}

using testutil::pending_events;

// The death popup's choice, picked with the keys as a player picks it.
TEST_F(GameEffectsTest, DeathPopupChoices)
{
    struct Case {
        const char *what;
        int multi;
        int downs;  // presses of the down key before Enter; -1: no key at all
        std::vector<int> events;
        bool closes;
    };
    const Case cases[] = {
        {"restart", 0, 0, {GS_EVENT_ENTER_GAME}, true},
        {"main hall", 0, 1, {GS_EVENT_END_GAME}, true},
        {"briefing", 0, 2, {GS_EVENT_START_GAME}, true},
        {"undecided", 0, -1, {}, false},
        {"respawn", 1, 0, {}, true},
        {"multi undecided", 1, -1, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        gameseq_init();
        gameseq_set_state(GS_STATE_DEATH_BLEW_UP);
        game_mode = c.multi ? GM_MULTIPLAYER : GM_NORMAL;
        net_players[0].flags = NPF_CONNECTED;
        local_net_player = c.multi ? &net_players[0] : nullptr;
        key_flush();
        popupdead_start();
        ASSERT_TRUE(popupdead_is_active());
        for (int i = 0; i < c.downs; i++) {
            key_record_event(KEY_DOWN, 1, 0);
            key_record_event(KEY_DOWN, 0, 0);
            game_process_death_popup();
        }
        if (c.downs >= 0) {
            key_record_event(KEY_ENTER, 1, 0);
            key_record_event(KEY_ENTER, 0, 0);
        }
        for (int i = 0; i < 3 && popupdead_is_active(); i++) {
            game_process_death_popup();
        }
        EXPECT_EQ(pending_events(), c.events);
        EXPECT_EQ(!popupdead_is_active(), c.closes);
        popupdead_close();
    }
    game_mode = GM_NORMAL;
    local_net_player = nullptr;
    // Nothing while the popup is down.
    gameseq_init();
    gameseq_set_state(GS_STATE_DEATH_BLEW_UP);
    key_record_event(KEY_ENTER, 1, 0);
    game_process_death_popup();
    EXPECT_TRUE(pending_events().empty());
}

TEST_F(GameEffectsTest, DeathPopupOpensWhenItsClockRunsOut)
{
    game_mode = GM_NORMAL | GM_DEAD_BLEW_UP;
    gameseq_set_state(GS_STATE_DEATH_BLEW_UP);
    death_popup_timestamp = timestamp(2500);
    game_frame(0);
    EXPECT_FALSE(popupdead_is_active());
    timestamp_advance(2.5f);
    game_frame(0);
    EXPECT_TRUE(popupdead_is_active());
    EXPECT_EQ(death_popup_timestamp, -1);
    popupdead_close();

    // Multiplayer: the debriefing flag sends the player to the debriefing;
    // otherwise the wall clock opens the popup after 4 seconds.
    game_mode = GM_MULTIPLAYER | GM_DEAD_BLEW_UP;
    net_players[0].flags = NPF_CONNECTED | NPF_WARPING_OUT;
    local_net_player = &net_players[0];
    gameseq_init();
    gameseq_set_state(GS_STATE_DEATH_BLEW_UP);
    game_frame(0);
    EXPECT_EQ(pending_events(), (std::vector<int>{GS_EVENT_DEBRIEF}));
    EXPECT_FALSE(popupdead_is_active());

    gameseq_init();
    gameseq_set_state(GS_STATE_DEATH_BLEW_UP);
    net_players[0].flags = NPF_CONNECTED;
    death_popup_wall_time = (int)time(nullptr) - 5;
    game_frame(0);
    EXPECT_TRUE(popupdead_is_active());
    EXPECT_EQ(death_popup_wall_time, -1);
}

TEST_F(GameEffectsTest, StandaloneServerCountsFramesWithoutDrawing)
{
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
    local_net_player = &net_players[0];
    game_frame_count = 0;
    flRealframetime = 0.0f;
    recording_renderer::clear();
    game_frame(0);
    EXPECT_EQ(game_frame_count, 1);
    // The server draws nothing.
    EXPECT_EQ(recording_renderer::count("gf_flip"), 0);
    EXPECT_EQ(scene_calls(), 0);
    EXPECT_TRUE(drawn().strings.empty());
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
    player_obj->pos = {0.0f, 0.0f, 5.0f};
    game_track_player_status();
    EXPECT_EQ(Training_context.at_waypoint, 0);
    EXPECT_EQ(Training_context.goal_waypoint, 1);
    // Skipping a waypoint: noted, the goal stays.
    player_obj->pos = {0.0f, 0.0f, 198.0f};
    game_track_player_status();
    EXPECT_EQ(Training_context.at_waypoint, 2);
    EXPECT_EQ(Training_context.goal_waypoint, 1);
    player_obj->pos = {0.0f, 0.0f, 100.0f};
    game_track_player_status();
    EXPECT_EQ(Training_context.goal_waypoint, 2);
    Training_context.flags = 0;
    Num_waypoint_lists = 0;

    // The target trackers stamp each change.
    Sexp_player_target = SEXP_UNINITIALIZED;
    Sexp_player_lock = SEXP_UNINITIALIZED;
    Player_ai->target_obj = runner_->ship_objnum("Alpha 2");
    Player_ai->target_locked = 0;
    game_track_player_status();
    EXPECT_EQ(Sexp_player_target, runner_->ship_objnum("Alpha 2"));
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

// The hidden image effect looks once at a stored kill that is close and in
// view: it asks for its image (absent here), so a second look finds nothing.
TEST_F(GameFrameTest, HiddenImageEffectLooksAtCloseKillsInView)
{
    const vec3d eye = vmd_zero_vector;
    const matrix orient = vmd_identity_matrix;
    const struct {
        const char *what;
        int armed;
        vec3d at;
        bool looked;
    } cases[] = {
        {"close and in view", 1, {0.0f, 0.0f, 100.0f}, true},
        {"not armed", 0, {0.0f, 0.0f, 100.0f}, false},
        {"too far for a small ship", 1, {0.0f, 0.0f, 5000.0f}, false},
        {"behind the eye", 1, {0.0f, 0.0f, -100.0f}, false},
    };
    object *victim = ship_named("Alpha 2");
    ASSERT_NE(victim, nullptr);
    auto image_drawn = [](const std::vector<int> &pictures) {
        for (const recorded_call &call : recording_renderer::calls()) {
            if (call.name == "gf_set_bitmap" && !call.args.empty()) {
                for (int p : pictures) {
                    if ((int)call.args[0] == p) {
                        return true;
                    }
                }
            }
        }
        return false;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        game_frame_level_reset();
        victim->pos = c.at;
        Special_event_armed = c.armed;
        game_special_event_trigger(victim, nullptr);
        recording_renderer::clear();
        game_render_frame(&eye, &orient);
        for (int i = 0; i < 3; i++) {
            runner_->step(1);
        }
        const std::vector<int> pictures = {bm_load("hidden01"), bm_load("hidden02")};
        ASSERT_GE(pictures[0], 0);
        EXPECT_EQ(image_drawn(pictures), c.looked);
    }
    Special_event_armed = 0;
}
