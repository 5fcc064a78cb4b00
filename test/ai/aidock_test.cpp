// Docking and undocking, support ships and rearming, and fighter bays, in
// the test world on our bundled capital ship, support ship and fighter, plus
// a small carrier of the test's own whose bay has a door animation and
// which carries a dock point on a turning wheel.

#include "ai/aidock.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aigoals.h"
#include "ai/ainav.h"
#include "ai/aisquadorders.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudtargetbox.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "object/objectdock.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "stats/scoring.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

namespace {
// The ship whose AI frame the test runs, as the frame hands it to the
// behaviours.
object *Frame_objp = nullptr;
}  // namespace

namespace {

using testworld::TestWorld;

// The target monitor's flash for a docked target, and the gauge of the
// target's extra data that pops up when it docks.
const int DOCK_TARGET_FLASH = 5;
const int DOCK_TARGET_POPUP = 5;

// A small carrier: two bay paths drawn from inside the bay outwards, a bay
// door that swings open in a second, a fixed dock point and one on a wheel
// that turns about the carrier's forward axis.
const char *const Hangar_model = "version 2117\n"
                                 "submodel hull\n  box 60 30 200\nend\n"
                                 "submodel door01 parent hull\n  offset 0 -16 0\n"
                                 "  properties \"$special=subsystem\"\n  properties \"$triggered:\"\n"
                                 "  movement rotate x\n  box 20 2 30\nend\n"
                                 "submodel wheel parent hull\n  offset 0 0 100\n"
                                 "  properties \"$special=subsystem\"\n  properties \"$rotate=20\"\n"
                                 "  movement rotate z\n  box 40 40 4\nend\n"
                                 "detail hull\n"
                                 "special $engine01 at 0 0 -95 radius 5 properties \"$special=subsystem\"\n"
                                 "path $bay01\n  point -5 -18 0 radius 4\n  point -5 -50 -30 radius 6\n"
                                 "  point -5 -90 -70 radius 8\n  point -5 -140 -120 radius 10\nend\n"
                                 "path $bay02\n  point 5 -18 0 radius 4\n  point 5 -50 -30 radius 6\n"
                                 "  point 5 -90 -70 radius 8\n  point 5 -140 -120 radius 10\nend\n"
                                 "path $side-path\n  point 150 0 0 radius 8\n  point 90 0 0 radius 6\n"
                                 "  point 60 0 0 radius 4\n  point 40 0 0 radius 3\nend\n"
                                 "path $wheel-path parent wheel\n  point 0 60 160 radius 8\n"
                                 "  point 0 40 130 radius 6\n  point 0 30 110 radius 4\n  point 0 25 104 radius 3\nend\n"
                                 "dock name side paths $side-path\n  point 30 0 -4 normal 1 0 0\n"
                                 "  point 30 0 4 normal 1 0 0\nend\n"
                                 "dock name wheel01 paths $wheel-path\n  point -2 20 102 normal 0 1 0\n"
                                 "  point 2 20 102 normal 0 1 0\nend\n";

const char *const Hangar_class =
    "#Ship Classes\n$Name: Hangar\n$TOF file: hangar.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
    "$Max Velocity: 0.0, 0.0, 20.0\n$Rotation Time: 30.0, 30.0, 30.0\n$Rear Velocity: 0.0\n"
    "$Forward accel: 5.0\n$Forward decel: 5.0\n$Shields: 0\n$Power Output: 2.0\n$Max Weapon Eng: 100\n"
    "$Hitpoints: 4000\n$Flags: ( \"transport\" )\n"
    "$Subsystem: engine01, 20, 0.0\n"
    "$Subsystem: door01, 10, 0.0\n$animation: triggered\n$type: door\n+sub_type: 0\n+delay: 0\n"
    "+relative_angle: 90, 0, 0\n+velocity: 180, 0, 0\n+acceleration: 360, 0, 0\n+time: 1000\n"
    "$Subsystem: wheel, 10, 0.0\n"
    "#End\n";

class DockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        // Our capital ship as drawn, without its textures (the test world
        // loads no bitmaps).
        std::ifstream in(std::string(SOURCE_ROOT_DIR) + "/data/art/ships/bastion.tofd");
        ASSERT_TRUE(in.good());
        std::stringstream text;
        text << in.rdbuf();
        std::string plain = std::regex_replace(text.str(), std::regex(" texture [0-9]+"), "");
        plain = std::regex_replace(plain, std::regex("\ntexture [^\n]*"), "");
        world.model("bastion.tof", plain);
        world.model("hangar.tof", Hangar_model);
        world.table("hangar-shp.tbm", Hangar_class);
        ASSERT_TRUE(world.start());
        if (Num_ai_profiles == 0) {
            ai_profiles_parse(nullptr);
        }
        world.level_start();
        ai_path_points_reset();
        mission_log_init();
        flFrametime = 1.0f / 30.0f;
        saved_game_mode_ = game_mode;
        game_mode = GM_NORMAL;
        Ai_dock_sound_count = 0;
        friendly = iff_lookup_by_name("Friendly");
        ASSERT_GE(friendly, 0);
        ASSERT_NE(friendly, Iff_traitor);
        carrier = world.create_ship("Bastion", {0.0f, 0.0f, 0.0f}, nullptr, friendly, "Carrier");
        ASSERT_GE(carrier, 0);
    }
    void TearDown() override
    {
        ai_path_points_reset();
        Num_anchor_names = 0;
        game_mode = saved_game_mode_;
    }

    int dock_index(int objnum, const char *name)
    {
        return model_find_dock_point_by_name(world.ship_of(objnum)->model_num, name);
    }
    // Gives the ship a dock (or undock) goal on the target, docker and dockee
    // points set.
    void give_goal(int objnum, int mode, const char *target, int docker_point, int dockee_point)
    {
        ai_goal g{};
        g.mode = mode;
        g.source = GOAL_SOURCE_MISSION_SHIP;
        g.signature = Ai_goal_serial++;
        g.time = mission_time;
        g.priority = 90;
        g.wp_index = -1;
        g.target_name = target ? ai_goal_name_store(target, &g.target_name_index) : nullptr;
        g.docker_point = docker_point;
        g.dockee_point = dockee_point;
        g.flags = GOAL_FLAG_DOCKER_POINT_SET | GOAL_FLAG_DOCKEE_POINT_SET;
        ai_goal_copy_to_ship(&g, world.ai_of(objnum));
    }
    // Steps until pred holds or the frame budget runs out; true when it held.
    template <typename Pred>
    bool run_until(Pred pred, int max_frames)
    {
        for (int i = 0; i < max_frames; i++) {
            world.step(1);
            if (pred()) {
                return true;
            }
        }
        return false;
    }
    bool sound_played(int sound) const
    {
        const int n = Ai_dock_sound_count < 16 ? Ai_dock_sound_count : 16;
        for (int i = 0; i < n; i++) {
            if (Ai_dock_sounds[i] == sound) {
                return true;
            }
        }
        return false;
    }
    int log_count(int type, const char *pname)
    {
        int n = 0;
        for (int i = 0; i < Num_log_entries; i++) {
            if (Mission_log[i].type == type && !strcasecmp(Mission_log[i].primary_name, pname)) {
                n++;
            }
        }
        return n;
    }
    void kill_engines(int objnum)
    {
        ship *shipp = world.ship_of(objnum);
        for (ship_subsys *ss = shipp->subsys_list.next; ss != &shipp->subsys_list; ss = ss->next) {
            if (ss->system_info && ss->system_info->type == SUBSYSTEM_ENGINE) {
                ss->current_hits = 0.0f;
            }
        }
        shipp->subsys_info[SUBSYSTEM_ENGINE].current_hits = 0.0f;
    }

    TestWorld world;
    int carrier = -1;
    int friendly = 0;
    int saved_game_mode_ = 0;
};

void expect_vec_near(const vec3d &a, const vec3d &b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// ------------------------------------------------------------------ geometry

TEST_F(DockTest, DockPointsInTheWorldFixedAndOnATurningWheel)
{
    const int hangar = world.create_ship("Hangar", {1000.0f, 0.0f, 0.0f}, nullptr, friendly, "Hangar");
    ASSERT_GE(hangar, 0);
    object *h = world.obj(hangar);
    const int side = dock_index(hangar, "side");
    const int wheel = dock_index(hangar, "wheel01");
    ASSERT_GE(side, 0);
    ASSERT_GE(wheel, 0);
    EXPECT_EQ(ai_dock_point_submodel(h, side), -1);
    const int wheel_sub = ai_dock_point_submodel(h, wheel);
    ASSERT_GE(wheel_sub, 0);

    // Turned a quarter about up: model +x becomes world -z.
    const vec3d up = {0.0f, 1.0f, 0.0f};
    matrix_from_axis_angle(&h->orient, 3.14159265f / 2.0f, &up);
    vec3d centre, dir, normal;
    ASSERT_TRUE(ai_dock_point_world(h, side, false, &centre, &dir, &normal));
    vec3d model_centre = {30.0f, 0.0f, 0.0f};
    vec3d expect;
    vec3d_unrotate(&expect, &model_centre, &h->orient);
    vec3d_add_to(&expect, &h->pos);
    expect_vec_near(centre, expect, 0.01f);
    vec3d model_up = {0.0f, 0.0f, 1.0f};
    vec3d expect_up;
    vec3d_unrotate(&expect_up, &model_up, &h->orient);
    expect_vec_near(dir, expect_up, 0.001f);
    vec3d model_normal = {1.0f, 0.0f, 0.0f};
    vec3d expect_normal;
    vec3d_unrotate(&expect_normal, &model_normal, &h->orient);
    expect_vec_near(normal, expect_normal, 0.001f);

    // The wheel point follows the wheel's angle about its own axis (model z
    // through the wheel's origin at z = 100); as fixed it stays put.
    h->orient = vmd_identity_matrix;
    vec3d still;
    ASSERT_TRUE(ai_dock_point_world(h, wheel, false, &still, nullptr, nullptr));
    expect_vec_near(still, vec3d{1000.0f, 20.0f, 102.0f}, 0.01f);
    ship *hs = world.ship_of(hangar);
    ship_subsys *ws = nullptr;
    for (ship_subsys *ss = hs->subsys_list.next; ss != &hs->subsys_list; ss = ss->next) {
        if (ss->system_info && ss->system_info->subobj_num == wheel_sub) {
            ws = ss;
        }
    }
    ASSERT_NE(ws, nullptr);
    ws->base_instance.angles.b = 3.14159265f / 2.0f;
    vec3d turned, turned_up, fixed;
    ASSERT_TRUE(ai_dock_point_world(h, wheel, false, &turned, &turned_up, nullptr));
    ASSERT_TRUE(ai_dock_point_world(h, wheel, true, &fixed, nullptr, nullptr));
    expect_vec_near(fixed, vec3d{1000.0f, 20.0f, 102.0f}, 0.01f);
    // A quarter turn about z moves (0, 20) of the wheel to (+-20, 0).
    EXPECT_NEAR(fabsf(turned.x - 1000.0f), 20.0f, 0.05f);
    EXPECT_NEAR(turned.y, 0.0f, 0.05f);
    EXPECT_NEAR(turned.z, 102.0f, 0.01f);
    EXPECT_NEAR(vec3d_mag(&turned_up), 1.0f, 0.001f);
}

// The stage return values for a support ship against our capital ship's
// collar, posed exactly on the dock and then moved off it.
TEST_F(DockTest, StageReturnValues)
{
    const int ferry = world.create_ship("Ferry", {300.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 1");
    ASSERT_GE(ferry, 0);
    object *f = world.obj(ferry);
    object *c = world.obj(carrier);
    const int rp = dock_index(ferry, "rearm");
    const int cp = dock_index(carrier, "dock01");
    ASSERT_GE(rp, 0);
    ASSERT_GE(cp, 0);

    // Stage 6 puts the ship onto the dock: centres meet, normals face each
    // other, the up directions agree; a second stage 6 changes nothing.
    dock_approach ap;
    EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_ATTACHED, &ap, flFrametime), DOCK_NO_DISTANCE);
    vec3d rc, ru, rn, ec, eu, en;
    ASSERT_TRUE(ai_dock_point_world(f, rp, true, &rc, &ru, &rn));
    ASSERT_TRUE(ai_dock_point_world(c, cp, false, &ec, &eu, &en));
    expect_vec_near(rc, ec, 0.01f);
    EXPECT_NEAR(vec3d_dot(&rn, &en), -1.0f, 0.001f);
    EXPECT_NEAR(vec3d_dot(&ru, &eu), 1.0f, 0.001f);
    EXPECT_EQ(ap.submodel, -1);
    const vec3d pos = f->pos;
    const matrix orient = f->orient;
    ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_ATTACHED, nullptr, flFrametime);
    expect_vec_near(f->pos, pos, 1e-4f);
    expect_vec_near(f->orient.fvec, orient.fvec, 1e-5f);

    // Stage 2, 10 m off the dock with no spin: the distance, and a desired
    // velocity back onto the dock at 3 sqrt(10) (support ship, still
    // carrier).
    f->pos.x += 10.0f;
    f->phys_info.rotvel = vmd_zero_vector;
    const float d2 = ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_CLOSE, &ap, flFrametime);
    EXPECT_NEAR(d2, 10.0f, 0.01f);
    EXPECT_NEAR(f->phys_info.desired_vel.x, -3.0f * sqrtf(10.0f), 0.01f);
    EXPECT_NEAR(ap.radius, 0.0f, 1e-6f);

    // Stage 5 from afar: clear already.
    f->pos = {2000.0f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_CLEAR, nullptr, flFrametime), 0.0f);
    // No stage and unknown stages.
    EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_NONE, nullptr, flFrametime), DOCK_NO_DISTANCE);
    EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, 7, nullptr, flFrametime), DOCK_NO_DISTANCE);

    // Engines gone: every stage but 6 stalls.
    kill_engines(ferry);
    for (int stage = DOCK_STAGE_NONE; stage <= DOCK_STAGE_CLEAR; stage++) {
        EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, stage, nullptr, flFrametime), DOCK_ENGINES_GONE)
            << stage;
    }
    EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_ATTACHED, nullptr, flFrametime),
                    DOCK_NO_DISTANCE);
}

// ------------------------------------------------------------------ docking in the world

TEST_F(DockTest, AShipFliesTheDockPathDocksFollowsItsPartnerAndUndocks)
{
    const int ferry = world.create_ship("Kestrel", {400.0f, 0.0f, 40.0f}, nullptr, friendly, "Alpha 1");
    ASSERT_GE(ferry, 0);
    const int rp = dock_index(ferry, "rearm01");
    const int cp = dock_index(carrier, "dock01");
    give_goal(ferry, GOAL_DOCK, "Carrier", rp, cp);
    ai_info *aip = world.ai_of(ferry);

    // 21 -> 22 -> 23 -> 24 -> 27, never backwards.
    std::vector<int> seen;
    ASSERT_TRUE(run_until(
        [&] {
            if (aip->mode == AI_MODE_DOCK && (seen.empty() || seen.back() != aip->submode)) {
                seen.push_back(aip->submode);
            }
            return dock_check_docked_with(world.obj(ferry), world.obj(carrier)) != 0;
        },
        30 * 120))
        << [&] {
               std::string t = "mode " + std::to_string(aip->mode) + " sub " + std::to_string(aip->submode) + " seen";
               for (int x : seen) {
                   t += " " + std::to_string(x);
               }
               const object *o = world.obj(ferry);
               t += " pos " + std::to_string(o->pos.x) + "," + std::to_string(o->pos.y) + "," +
                    std::to_string(o->pos.z) + " goal " + std::to_string(aip->active_goal_index) + " pc " +
                    std::to_string(aip->path_current - aip->path_first) + "/" + std::to_string(aip->path_count);
               return t;
           }();
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], DOCK_SUB_FOLLOW_PATH);
    for (size_t i = 1; i < seen.size(); i++) {
        EXPECT_GT(seen[i], seen[i - 1]);
    }
    EXPECT_EQ(seen.back(), DOCK_SUB_DOCKED);
    EXPECT_TRUE(sound_played(SND_DOCK_ATTACH));
    world.step(2);
    EXPECT_EQ(log_count(LOG_SHIP_DOCKED, "Alpha 1"), 1);
    EXPECT_EQ(dock_find_dockpoint_used_by(world.obj(ferry), world.obj(carrier)), rp);
    EXPECT_EQ(dock_find_dockpoint_used_by(world.obj(carrier), world.obj(ferry)), cp);
    // The dock goal is done.
    EXPECT_EQ(aip->active_goal_index, GOAL_NO_ACTIVE);

    // The carrier moves off; the ship keeps its place on the collar (in the
    // carrier's frame).
    auto rel_pos = [&] {
        vec3d d, local;
        vec3d_sub(&d, &world.obj(ferry)->pos, &world.obj(carrier)->pos);
        vec3d_rotate(&local, &d, &world.obj(carrier)->orient);
        return local;
    };
    const vec3d rel = rel_pos();
    world.hold_throttle(ferry, 0.0f);
    world.hold_throttle(carrier, 1.0f);
    world.step(90);
    EXPECT_GT(world.speed(carrier), 1.0f);
    expect_vec_near(rel_pos(), rel, 0.5f);
    world.release_controls(carrier);
    world.release_controls(ferry);
    world.obj(carrier)->phys_info.vel = vmd_zero_vector;

    // Undock: back off after 3 s, detach, fly clear.
    give_goal(ferry, GOAL_UNDOCK, "Carrier", rp, cp);
    seen.clear();
    std::vector<int> entered;  // the frame each submode began
    ASSERT_TRUE(run_until(
        [&] {
            if (aip->mode == AI_MODE_DOCK && (seen.empty() || seen.back() != aip->submode)) {
                seen.push_back(aip->submode);
                entered.push_back(world.frame());
            }
            return aip->mode != AI_MODE_DOCK && !seen.empty();
        },
        30 * 60));
    // 30 may start and end within the frame of the goal; the rest follow in
    // order, and the back-off waits 3 s before it moves.
    if (!seen.empty() && seen.front() == DOCK_SUB_UNDOCK_START) {
        seen.erase(seen.begin());
        entered.erase(entered.begin());
    }
    ASSERT_EQ(seen, (std::vector<int>{DOCK_SUB_UNDOCK_BACK_OFF, DOCK_SUB_UNDOCK_WITHDRAW, DOCK_SUB_UNDOCK_CLEAR,
                                      DOCK_SUB_UNDOCK_DONE}));
    EXPECT_GE(entered[1] - entered[0], 3 * 30);
    EXPECT_FALSE(dock_check_docked_with(world.obj(ferry), world.obj(carrier)));
    EXPECT_TRUE(sound_played(SND_DOCK_DETACH));
    EXPECT_TRUE(sound_played(SND_DOCK_DEPART));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), DOCK_SUB_UNDOCK_DONE);
    EXPECT_EQ(log_count(LOG_SHIP_UNDOCKED, "Alpha 1"), 1);
    EXPECT_GT(vec3d_dist(&world.obj(ferry)->pos, &world.obj(carrier)->pos),
              world.obj(carrier)->radius * 0.5f);
}

TEST_F(DockTest, StartDockedJoinsAtOnceAndADyingShipLetsItsPartnersGo)
{
    const int ferry = world.create_ship("Ferry", {400.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 1");
    const int box = world.create_ship("Coffer", {-400.0f, 0.0f, -40.0f}, nullptr, friendly, "Cargo 1");
    ASSERT_GE(ferry, 0);
    ASSERT_GE(box, 0);
    ai_start_docking(world.obj(ferry), dock_index(ferry, "rearm"), world.obj(carrier), dock_index(carrier, "dock01"),
                     0, AIS_DOCK_TYPE_START_DOCKED);
    ai_start_docking(world.obj(box), dock_index(box, "cargo01"), world.obj(carrier), dock_index(carrier, "cargo01"),
                     0, AIS_DOCK_TYPE_START_DOCKED);
    EXPECT_TRUE(dock_check_docked_with(world.obj(ferry), world.obj(carrier)));
    EXPECT_TRUE(dock_check_docked_with(world.obj(box), world.obj(carrier)));
    EXPECT_EQ(world.ai_of(ferry)->submode, DOCK_SUB_DOCKED);
    // Docking twice is refused with the developer warning.
    world.warnings().clear();
    ai_do_objects_docked_stuff(world.obj(ferry), 0, world.obj(carrier), 0);
    EXPECT_EQ(dock_count_docked(world.obj(ferry)), 1);
    EXPECT_TRUE(world.warnings().contains("already docked"));

    ai_undock_dying_ship(world.obj(carrier));
    EXPECT_EQ(dock_count_docked(world.obj(carrier)), 0);
    EXPECT_EQ(dock_count_docked(world.obj(ferry)), 0);
    EXPECT_EQ(dock_count_docked(world.obj(box)), 0);
    EXPECT_EQ(world.ai_of(ferry)->submode, DOCK_SUB_UNDOCK_CLEAR);
}

// A dock index the model does not have gives a warning and drops the goal
// instead of ending the game; undocking from a point without a path backs
// off without one.
TEST_F(DockTest, BadDockIndexDropsTheGoalAndPathlessUndockStillClears)
{
    int ferry = world.create_ship("Ferry", {400.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 1");
    ai_info *aip = world.ai_of(ferry);
    give_goal(ferry, GOAL_DOCK, "Carrier", 0, 57);
    world.warnings().clear();
    world.step(2);
    EXPECT_TRUE(world.warnings().contains("Cannot find a dock path for ship Carrier, dock index 57"));
    EXPECT_NE(aip->mode, AI_MODE_DOCK);
    for (const ai_goal &g : aip->goals) {
        EXPECT_NE(g.mode, GOAL_DOCK);
    }

    // Undocking from a dock point whose model has no path for it backs off
    // without a path and still ends undocked and clear.
    const int kestrel = world.create_ship("Kestrel", {0.0f, -400.0f, 0.0f}, nullptr, friendly, "Alpha 1");
    ASSERT_GE(kestrel, 0);
    ferry = kestrel;
    aip = world.ai_of(kestrel);
    const int box = world.create_ship("Coffer", {0.0f, -500.0f, 0.0f}, nullptr, friendly, "Cargo 1");
    ASSERT_GE(box, 0);
    const int cargo_point = dock_index(box, "cargo01");
    ai_start_docking(world.obj(ferry), dock_index(ferry, "rearm01"), world.obj(box), cargo_point, 0,
                     AIS_DOCK_TYPE_START_DOCKED);
    ASSERT_TRUE(dock_check_docked_with(world.obj(ferry), world.obj(box)));
    // Remove the box point's paths for the undock.
    loaded_model *pm = model_get_polymodel(world.ship_of(box)->model_num);
    ASSERT_GE(cargo_point, 0);
    const int saved_paths = pm->docks[cargo_point].path_count;
    pm->docks[cargo_point].path_count = 0;
    give_goal(ferry, GOAL_UNDOCK, "Cargo 1", 0, cargo_point);
    world.warnings().clear();
    bool was_docking = false;
    ASSERT_TRUE(run_until(
        [&] {
            was_docking = was_docking || aip->mode == AI_MODE_DOCK;
            return was_docking && aip->mode != AI_MODE_DOCK;
        },
        30 * 30));
    EXPECT_TRUE(world.warnings().contains("Cannot find a dock path for ship Cargo 1"));
    EXPECT_GT(vec3d_dist(&world.obj(ferry)->pos, &world.obj(box)->pos),
              world.obj(ferry)->radius + world.obj(box)->radius);
    pm->docks[cargo_point].path_count = saved_paths;
    EXPECT_FALSE(dock_check_docked_with(world.obj(ferry), world.obj(box)));
}

// Stages 1, 3, 4 and 5 on the way in and out along our capital ship's
// collar path, for a support ship (speeds three times a plain ship's).
TEST_F(DockTest, StageReturnValuesAlongThePath)
{
    const int ferry = world.create_ship("Ferry", {300.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 1");
    ASSERT_GE(ferry, 0);
    object *f = world.obj(ferry);
    object *c = world.obj(carrier);
    ai_info *aip = world.ai_of(ferry);
    const int rp = dock_index(ferry, "rearm");
    const int cp = dock_index(carrier, "dock01");
    const loaded_model *pm = model_get_polymodel(world.ship_of(carrier)->model_num);
    ASSERT_GE(cp, 0);
    const int path = pm->docks[cp].paths[0];
    ai_find_path(f, carrier, path, 0);
    ASSERT_GE(aip->path_first, 0);
    ASSERT_EQ(aip->path_count, 4);
    const vec3d last = Ai_path_points[aip->path_first + 3].pos;
    const vec3d before_last = Ai_path_points[aip->path_first + 2].pos;

    // The goal orientation is where stage 6 leaves the ship.
    ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_ATTACHED, nullptr, flFrametime);
    const matrix goal = f->orient;

    // Stage 1, aligned, 12 from the path point it flies to: the distance,
    // and a speed of 3 (k: aligned 2, plus 1) x 3 (support) x sqrt(12).
    aip->path_current = aip->path_first + 1;
    const vec3d target = Ai_path_points[aip->path_current].pos;
    f->pos = target;
    f->pos.y += 12.0f;
    f->phys_info.rotvel = vmd_zero_vector;
    EXPECT_NEAR(ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_APPROACH, nullptr, flFrametime), 12.0f, 0.01f);
    EXPECT_NEAR(vec3d_mag(&f->phys_info.desired_vel), 9.0f * sqrtf(12.0f), 0.05f);
    // Turned off the goal: twice the orientation error left after this
    // frame's turn is added.
    const vec3d up = {0.0f, 1.0f, 0.0f};
    matrix turn;
    matrix_from_axis_angle(&turn, 0.6f, &up);
    matrix_multiply(&f->orient, &goal, &turn);
    f->phys_info.rotvel = vmd_zero_vector;
    const float d1 = ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_APPROACH, nullptr, flFrametime);
    const float err = (1.0f - vec3d_dot(&f->orient.rvec, &goal.rvec)) +
                      (1.0f - vec3d_dot(&f->orient.uvec, &goal.uvec)) + (1.0f - vec3d_dot(&f->orient.fvec, &goal.fvec));
    EXPECT_GT(err, 0.05f);
    EXPECT_NEAR(d1, 12.0f + 2.0f * err, 0.01f);

    // Stage 3 backs off to the path's last point, stage 4 to the one before;
    // both at 3 x sqrt(distance) whatever the carrier does.
    f->orient = goal;
    f->pos = last;
    f->pos.x += 16.0f;
    EXPECT_NEAR(ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_BACK_OFF, nullptr, flFrametime), 16.0f, 0.01f);
    EXPECT_NEAR(vec3d_mag(&f->phys_info.desired_vel), 3.0f * 4.0f, 0.01f);
    const float d4 = ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_WITHDRAW, nullptr, flFrametime);
    EXPECT_NEAR(d4, vec3d_dist(&f->pos, &before_last), 0.01f);

    // Stage 5 close in: the quick distance to the clear point, both radii
    // plus 25 out from the carrier's centre, and a throttle along the way
    // out.
    f->pos = c->pos;
    f->pos.x += 100.0f;
    const vec3d out = {1.0f, 0.0f, 0.0f};
    matrix_from_vectors(&f->orient, &out, nullptr, nullptr);
    const float r = f->radius + c->radius + 25.0f;
    const float d5 = ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_CLEAR, nullptr, flFrametime);
    EXPECT_GT(d5, 0.0f);
    EXPECT_NEAR(d5, r - 100.0f, 0.1f * r);
    EXPECT_GT(aip->last_throttle, 0.9f);
    // Past the clear point: 0.
    f->pos.x = c->pos.x + r + 10.0f;
    EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_CLEAR, nullptr, flFrametime), 0.0f);
}

// A dock point on the carrier's turning wheel: the approach and closing
// speeds carry the wheel's turn, on top of the quarter more every moving
// point gets.
TEST_F(DockTest, AMovingDockPointAddsItsTurnToTheSpeeds)
{
    const int hangar = world.create_ship("Hangar", {1000.0f, 0.0f, 0.0f}, nullptr, friendly, "Hangar");
    ASSERT_GE(hangar, 0);
    world.step(60);  // the wheel spins up (the hangar's AI frame turns it)
    const int k = world.create_ship("Kestrel", {1000.0f, 80.0f, 140.0f}, nullptr, friendly, "Alpha 1");
    ASSERT_GE(k, 0);
    object *ko = world.obj(k);
    object *h = world.obj(hangar);
    const int rp = dock_index(k, "rearm01");
    const int wp = dock_index(hangar, "wheel01");
    ASSERT_GE(rp, 0);
    ASSERT_GE(wp, 0);

    // Stage 2: the gap between the dock centres plus ten times the turn
    // rate it leaves, at a speed of a quarter more than sqrt(gap) plus the
    // wheel's speed at the ship's distance from its axis.
    dock_approach ap;
    const float d2 = ai_dock_align_and_approach(ko, rp, h, wp, DOCK_STAGE_CLOSE, &ap, flFrametime);
    ASSERT_EQ(ap.submodel, ai_dock_point_submodel(h, wp));
    ASSERT_GT(ap.rotation_speed, 0.0f);
    EXPECT_NEAR(ap.radius, vec3d_dist(&ap.rotation_centre, &ap.dockee_centre), 1e-3f);
    EXPECT_NEAR(ap.radius, 20.0f, 1.0f);
    const float e = vec3d_dist(&ap.docker_centre, &ap.dockee_centre);
    EXPECT_NEAR(d2, e + 10.0f * vec3d_mag_quick(&ko->phys_info.rotvel), 0.01f);
    const float spin = vec3d_dist(&ap.rotation_centre, &ko->pos) * ap.rotation_speed;
    EXPECT_NEAR(vec3d_mag(&ko->phys_info.desired_vel), h->phys_info.speed + 1.25f * sqrtf(e) + spin, 0.01f);

    // Stage 1 toward a path point: k is 3 for a moving point, and the
    // wheel's rim speed spread over the distance is added.
    ai_info *aip = world.ai_of(k);
    const loaded_model *pm = model_get_polymodel(world.ship_of(hangar)->model_num);
    ai_find_path(ko, hangar, pm->docks[wp].paths[0], 0);
    ASSERT_GE(aip->path_first, 0);
    aip->path_current = aip->path_first;
    const float e1 = vec3d_dist(&ko->pos, &Ai_path_points[aip->path_current].pos);
    ko->phys_info.rotvel = vmd_zero_vector;
    ai_dock_align_and_approach(ko, rp, h, wp, DOCK_STAGE_APPROACH, &ap, flFrametime);
    const float e1_after = vec3d_dist(&ko->pos, &Ai_path_points[aip->path_current].pos);
    EXPECT_NEAR(e1_after, e1, 1e-3f);
    EXPECT_NEAR(vec3d_mag(&ko->phys_info.desired_vel),
                h->phys_info.speed + 3.0f * 1.25f * sqrtf(e1) + ap.radius * ap.rotation_speed / e1, 0.01f);
}

// In multiplayer a dock of a ship that is already docked, as a peer's
// notice may ask for, is logged and ignored; in single player it joins the
// group.
TEST_F(DockTest, InMultiplayerADockOfAnAlreadyDockedShipIsLoggedAndIgnored)
{
    const int ferry = world.create_ship("Ferry", {400.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 1");
    const int box = world.create_ship("Coffer", {-400.0f, 0.0f, -40.0f}, nullptr, friendly, "Cargo 1");
    ASSERT_GE(ferry, 0);
    ASSERT_GE(box, 0);
    ai_start_docking(world.obj(ferry), dock_index(ferry, "rearm"), world.obj(carrier), dock_index(carrier, "dock01"),
                     0, AIS_DOCK_TYPE_START_DOCKED);
    ASSERT_EQ(dock_count_docked(world.obj(carrier)), 1);

    net_player server{};
    server.flags = NPF_SERVER;
    local_net_player = &server;
    game_mode = GM_MULTIPLAYER;
    struct row {
        const char *what;
        int docker, docker_point, dockee, dockee_point;
        const char *busy;
    } rows[] = {
        {"the dockee is docked", box, dock_index(box, "cargo01"), carrier, dock_index(carrier, "cargo01"), "Carrier"},
        {"the docker is docked", ferry, dock_index(ferry, "rearm"), box, dock_index(box, "cargo01"), "Support 1"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        world.warnings().clear();
        ai_do_objects_docked_stuff(world.obj(r.docker), r.docker_point, world.obj(r.dockee), r.dockee_point);
        EXPECT_TRUE(world.warnings().contains(std::string("Ship ") + r.busy + " tried to dock to more than one object"));
        EXPECT_EQ(dock_count_docked(world.obj(box)), 0);
        EXPECT_EQ(dock_count_docked(world.obj(ferry)), 1);
        EXPECT_EQ(dock_count_docked(world.obj(carrier)), 1);
    }
    local_net_player = nullptr;
    game_mode = GM_NORMAL;
    ai_do_objects_docked_stuff(world.obj(box), dock_index(box, "cargo01"), world.obj(carrier),
                               dock_index(carrier, "cargo01"));
    EXPECT_EQ(dock_count_docked(world.obj(carrier)), 2);
    EXPECT_TRUE(dock_check_docked_with(world.obj(box), world.obj(carrier)));
}

// The HUD hears of docking and undocking: the target monitor flashes when
// the player's target is docked after the change. The target's extra-data
// gauge pops up when a docking the AI flies ends on the player's target.
TEST_F(DockTest, ThePlayersTargetDockingShowsOnTheHud)
{
    const int ferry = world.create_ship("Ferry", {400.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 1");
    const int box = world.create_ship("Coffer", {-400.0f, 0.0f, -40.0f}, nullptr, friendly, "Cargo 1");
    const int onlooker = world.create_ship("Kestrel", {0.0f, 900.0f, 0.0f}, nullptr, friendly, "Alpha 1");
    ASSERT_GE(ferry, 0);
    ASSERT_GE(box, 0);
    ASSERT_GE(onlooker, 0);
    ai_info *saved_player_ai = Player_ai;
    // The onlooker is the player's ship: its target is the player's, not
    // one its AI would drop for want of an enemy.
    world.obj(onlooker)->flags |= OBJ_FLAG_PLAYER_SHIP;
    Player_ai = world.ai_of(onlooker);
    const int rp = dock_index(ferry, "rearm");
    const int cp = dock_index(carrier, "dock01");
    ai_start_docking(world.obj(box), dock_index(box, "cargo01"), world.obj(carrier), dock_index(carrier, "cargo01"),
                     0, AIS_DOCK_TYPE_START_DOCKED);
    struct row {
        const char *what;
        int target;
        bool flash_at_dock, flash_at_undock;
    } rows[] = {
        {"nothing targeted", -1, false, false},
        {"the docker targeted: undocked after", ferry, true, false},
        {"the dockee targeted: still docked to the cargo after", carrier, true, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        Player_ai->target_obj = r.target;
        target_monitor_flash_stop(DOCK_TARGET_FLASH);
        ai_start_docking(world.obj(ferry), rp, world.obj(carrier), cp, 0, AIS_DOCK_TYPE_START_DOCKED);
        ASSERT_TRUE(dock_check_docked_with(world.obj(ferry), world.obj(carrier)));
        EXPECT_EQ(target_monitor_flash_expired(DOCK_TARGET_FLASH), r.flash_at_dock ? 0 : 1);
        target_monitor_flash_stop(DOCK_TARGET_FLASH);
        ai_do_objects_undocked_stuff(world.obj(ferry), world.obj(carrier));
        EXPECT_EQ(target_monitor_flash_expired(DOCK_TARGET_FLASH), r.flash_at_undock ? 0 : 1);
    }

    // The pop-up, when the player's HUD has the gauge as a pop-up: hidden
    // as a mission starts, shown once the docking ends.
    const uint saved_popups = Hud_settings.popup_mask_low;
    Hud_settings.popup_mask_low |= 1u << DOCK_TARGET_POPUP;
    hud_popup_timers_reset();
    ASSERT_FALSE(hud_gauge_popup_showing(DOCK_TARGET_POPUP));
    Player_ai->target_obj = ferry;
    give_goal(ferry, GOAL_DOCK, "Carrier", rp, cp);
    ASSERT_TRUE(run_until([&] { return dock_check_docked_with(world.obj(ferry), world.obj(carrier)) != 0; },
                          30 * 120));
    EXPECT_TRUE(hud_gauge_popup_showing(DOCK_TARGET_POPUP));
    Hud_settings.popup_mask_low = saved_popups;
    Player_ai = saved_player_ai;
}

// A dock path of three points or fewer still docks, with the warning that
// it will look strange.
TEST_F(DockTest, AShortDockPathIsFlownWithAWarning)
{
    const int ferry = world.create_ship("Ferry", {400.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 1");
    ASSERT_GE(ferry, 0);
    const int cp = dock_index(carrier, "dock01");
    loaded_model *pm = model_get_polymodel(world.ship_of(carrier)->model_num);
    model_path_info *mp = &pm->paths[pm->docks[cp].paths[0]];
    const int saved_points = mp->point_count;
    mp->point_count = 3;
    world.warnings().clear();
    give_goal(ferry, GOAL_DOCK, "Carrier", dock_index(ferry, "rearm"), cp);
    world.step(3);
    mp->point_count = saved_points;
    EXPECT_TRUE(world.warnings().contains("has only 3 points on dock path \"$dock01-path\""));
    EXPECT_EQ(world.ai_of(ferry)->mode, AI_MODE_DOCK);
}

// ai_dock_hold, the object world's hold of a docked group's member: it puts
// the ship onto the point it shares with its partner, and leaves a ship
// that is not docked with the partner where it is.
TEST_F(DockTest, DockHoldPutsAShipOntoItsSharedDockPoint)
{
    const int ferry = world.create_ship("Ferry", {400.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 1");
    const int box = world.create_ship("Coffer", {-400.0f, 0.0f, -40.0f}, nullptr, friendly, "Cargo 1");
    object *f = world.obj(ferry);
    object *c = world.obj(carrier);
    const int rp = dock_index(ferry, "rearm");
    const int cp = dock_index(carrier, "dock01");
    ai_start_docking(f, rp, c, cp, 0, AIS_DOCK_TYPE_START_DOCKED);
    ASSERT_TRUE(dock_check_docked_with(f, c));
    f->pos.x += 30.0f;
    ai_dock_hold(f, c, flFrametime);
    vec3d rc, ec;
    ASSERT_TRUE(ai_dock_point_world(f, rp, true, &rc, nullptr, nullptr));
    ASSERT_TRUE(ai_dock_point_world(c, cp, false, &ec, nullptr, nullptr));
    expect_vec_near(rc, ec, 0.01f);

    const vec3d box_pos = world.obj(box)->pos;
    ai_dock_hold(world.obj(box), c, flFrametime);
    ai_dock_hold(f, world.obj(box), flFrametime);
    expect_vec_near(world.obj(box)->pos, box_pos, 1e-5f);
    expect_vec_near(rc, ec, 0.01f);
}

// Whether the two ships' shared dock points lie on each other.
void expect_docked_in_place(object *docker, int docker_point, object *dockee, int dockee_point)
{
    vec3d rc, ec;
    ASSERT_TRUE(ai_dock_point_world(docker, docker_point, true, &rc, nullptr, nullptr));
    ASSERT_TRUE(ai_dock_point_world(dockee, dockee_point, false, &ec, nullptr, nullptr));
    expect_vec_near(rc, ec, 0.01f);
}

void clear_dock_moved()
{
    for (object &o : obj_array) {
        o.flags &= ~OBJ_FLAG_DOCK_MOVED;
    }
}

// The group move keeps a docked partner on its dock point, except while its
// AI backs it off its partner: then the AI flies it.
TEST_F(DockTest, TheGroupMoveHoldsAPartnerUnlessItIsUndocking)
{
    const int ferry = world.create_ship("Ferry", {400.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 1");
    object *f = world.obj(ferry);
    object *c = world.obj(carrier);
    const int rp = dock_index(ferry, "rearm");
    const int cp = dock_index(carrier, "dock01");
    ai_start_docking(f, rp, c, cp, 0, AIS_DOCK_TYPE_START_DOCKED);
    ASSERT_TRUE(dock_check_docked_with(f, c));
    c->phys_info.speed = 10.0f;
    f->phys_info.speed = 0.0f;

    f->pos.x += 30.0f;
    clear_dock_moved();
    dock_move_group(c, flFrametime);
    expect_docked_in_place(f, rp, c, cp);

    // Undocking from the carrier: left where its AI put it, from either end.
    ai_info *aip = world.ai_of(ferry);
    aip->mode = AI_MODE_DOCK;
    aip->submode = DOCK_SUB_UNDOCK_START + 1;
    aip->goal_obj = carrier;
    f->pos.x += 30.0f;
    const vec3d away = f->pos;
    for (object *start : {c, f}) {
        clear_dock_moved();
        dock_move_group(start, flFrametime);
        expect_vec_near(f->pos, away, 1e-5f);
    }

    // At the start of its undocking, or with another goal, it is held again.
    for (int submode_or_goal = 0; submode_or_goal < 2; submode_or_goal++) {
        SCOPED_TRACE(submode_or_goal ? "another goal" : "undock start");
        aip->submode = submode_or_goal ? DOCK_SUB_UNDOCK_START + 1 : DOCK_SUB_UNDOCK_START;
        aip->goal_obj = submode_or_goal ? ferry : carrier;
        f->pos.x += 30.0f;
        clear_dock_moved();
        dock_move_group(c, flFrametime);
        expect_docked_in_place(f, rp, c, cp);
    }
}

// The group follows its fastest member: the others are moved onto it.
TEST_F(DockTest, TheFastestMemberLeadsTheGroupMove)
{
    const int ferry = world.create_ship("Ferry", {400.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 1");
    object *f = world.obj(ferry);
    object *c = world.obj(carrier);
    const int rp = dock_index(ferry, "rearm");
    const int cp = dock_index(carrier, "dock01");
    ai_start_docking(f, rp, c, cp, 0, AIS_DOCK_TYPE_START_DOCKED);
    ASSERT_TRUE(dock_check_docked_with(f, c));

    // The ferry is faster: it stays, the carrier comes to it, whichever
    // member the pass reaches first.
    for (object *start : {c, f}) {
        f->phys_info.speed = 30.0f;
        c->phys_info.speed = 10.0f;
        f->pos.x += 30.0f;
        const vec3d ferry_pos = f->pos;
        const vec3d carrier_pos = c->pos;
        clear_dock_moved();
        dock_move_group(start, flFrametime);
        expect_vec_near(f->pos, ferry_pos, 1e-5f);
        EXPECT_NEAR(c->pos.x, carrier_pos.x + 30.0f, 0.01f);
        expect_docked_in_place(f, rp, c, cp);
        // Marked moved, so a second reach this pass does nothing.
        f->pos.x += 5.0f;
        dock_move_group(c, flFrametime);
        dock_move_group(f, flFrametime);
        EXPECT_NEAR(c->pos.x, carrier_pos.x + 30.0f, 0.01f);
        f->pos.x -= 5.0f;
    }

    // Now the carrier is faster: the ferry is put back onto it.
    c->phys_info.speed = 30.0f;
    f->phys_info.speed = 10.0f;
    f->pos.x += 30.0f;
    const vec3d carrier_pos = c->pos;
    clear_dock_moved();
    dock_move_group(f, flFrametime);
    expect_vec_near(c->pos, carrier_pos, 1e-5f);
    expect_docked_in_place(f, rp, c, cp);
}

// A mission's docked tree is joined parents first: a ship docked to a ship
// that is itself docked lands on its partner's dock point where the partner
// ends up, and a second join changes nothing.
TEST_F(DockTest, ADockedTreeIsJoinedParentsFirstAndOnce)
{
    const int base = world.create_ship("Bastion", {0.0f, 2000.0f, 0.0f}, nullptr, friendly, "Base");
    const int ferry1 = world.create_ship("Ferry", {400.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 1");
    const int ferry2 = world.create_ship("Ferry", {-400.0f, 0.0f, 40.0f}, nullptr, friendly, "Support 2");
    ASSERT_GE(base, 0);
    ASSERT_GE(ferry1, 0);
    ASSERT_GE(ferry2, 0);
    // carrier <- ferry1 (dock01), carrier <- base (cargo01), base <- ferry2
    // (dock01).
    parse_object *p = Parse_objects;
    for (int i = 0; i < 5; i++) {
        pdock_free_list(&p[i]);
        p[i].flags2 &= ~P2_DOCK_VISITED;
    }
    p[0].created_object = world.obj(carrier);
    p[1].created_object = world.obj(ferry1);
    p[2].created_object = world.obj(base);
    p[3].created_object = world.obj(ferry2);
    pdock_link(&p[0], "dock01", &p[1], "rearm");
    pdock_link(&p[0], "cargo01", &p[2], "cargo01");
    pdock_link(&p[2], "dock01", &p[3], "rearm");
    const vec3d root_pos = world.obj(carrier)->pos;

    pdock_dock_whole_tree(&p[0]);
    expect_vec_near(world.obj(carrier)->pos, root_pos, 1e-5f);
    expect_docked_in_place(world.obj(ferry1), dock_index(ferry1, "rearm"), world.obj(carrier),
                           dock_index(carrier, "dock01"));
    expect_docked_in_place(world.obj(base), dock_index(base, "cargo01"), world.obj(carrier),
                           dock_index(carrier, "cargo01"));
    expect_docked_in_place(world.obj(ferry2), dock_index(ferry2, "rearm"), world.obj(base),
                           dock_index(base, "dock01"));
    EXPECT_EQ(dock_count_docked(world.obj(carrier)), 2);
    EXPECT_EQ(dock_count_docked(world.obj(base)), 2);

    // Joined already: a second call from the root or a member docks nothing
    // again (which would warn).
    world.warnings().clear();
    pdock_dock_whole_tree(&p[0]);
    pdock_dock_whole_tree(&p[2]);
    EXPECT_FALSE(world.warnings().contains("already docked"));
    EXPECT_EQ(dock_count_docked(world.obj(carrier)), 2);
    for (int i = 0; i < 5; i++) {
        pdock_free_list(&p[i]);
        p[i].created_object = nullptr;
        p[i].flags2 &= ~P2_DOCK_VISITED;
    }
}

// ------------------------------------------------------------------ rearming

class RearmTest : public DockTest {
protected:
    void SetUp() override
    {
        DockTest::SetUp();
        saved_support_ = Mission_info.support;
        Mission_info.support.max_support_ships = -1;
        Mission_info.support.ships_used = 0;
        Mission_info.support.arrival_location = 0;
        Mission_info.support.ship_class = ship_class_lookup_by_name("Ferry");
        fighter = world.create_ship("Kestrel", {0.0f, 600.0f, 0.0f}, nullptr, friendly, "Alpha 1");
        ASSERT_GE(fighter, 0);
        // Holding its place: an idle fighter would go hunting and call off
        // its rearm.
        const vec3d here = world.obj(fighter)->pos;
        ai_start_stay_still(world.obj(fighter), &here);
    }
    // A support ship above the fighter, nose down along the fighter's rearm
    // path.
    int make_support()
    {
        matrix down;
        const vec3d fwd = {0.0f, -1.0f, 0.0f};
        const vec3d up = {0.0f, 0.0f, 1.0f};
        matrix_from_vectors(&down, &fwd, &up, nullptr);
        const int objnum = world.create_ship("Ferry", {0.0f, 700.0f, 0.0f}, &down, friendly, "Support 1");
        EXPECT_GE(objnum, 0);
        return objnum;
    }
    void TearDown() override
    {
        Mission_info.support = saved_support_;
        DockTest::TearDown();
    }
    // The fighter's secondaries emptied.
    void empty_secondaries()
    {
        ship_weapon *sw = &world.ship_of(fighter)->weapons;
        for (int i = 0; i < sw->num_secondary_banks; i++) {
            sw->secondary_bank_ammo[i] = 0;
        }
    }
    bool secondaries_full()
    {
        ship_weapon *sw = &world.ship_of(fighter)->weapons;
        for (int i = 0; i < sw->num_secondary_banks; i++) {
            if (sw->secondary_bank_ammo[i] < sw->secondary_bank_start_ammo[i]) {
                return false;
            }
        }
        return true;
    }

    support_ship_info saved_support_{};
    int fighter = -1;
};

TEST_F(RearmTest, TheSupportShipAnswersDocksRearmsAndLeaves)
{
    const int ferry = make_support();
    ASSERT_GE(ferry, 0);
    empty_secondaries();
    ai_info *faip = world.ai_of(fighter);
    ai_info *saip = world.ai_of(ferry);
    EXPECT_EQ(ai_request_rearm(world.obj(fighter)), ferry);
    EXPECT_TRUE(faip->flags & AI_FLAG_AWAITING_REARM);
    // Asking again while waiting changes nothing.
    const int stamp = faip->rearm_check_stamp;
    EXPECT_EQ(ai_request_rearm(world.obj(fighter)), -1);
    EXPECT_EQ(faip->rearm_check_stamp, stamp);

    // The codes the relation goes through, as seen frame by frame.
    std::vector<std::string> states;
    int depart_wait_ms = -1;  // the support ship's departure delay as the link ended
    auto state = [&] {
        std::string s;
        if (faip->flags & AI_FLAG_AWAITING_REARM) {
            s += "waiting ";
        }
        if (faip->flags & AI_FLAG_BEING_REARMED) {
            s += "rearming ";
        }
        if (saip->flags & AI_FLAG_REARMING_OTHER) {
            s += "busy ";
        }
        if (dock_check_docked_with(world.obj(fighter), world.obj(ferry))) {
            s += "docked";
        }
        return s;
    };
    ASSERT_TRUE(run_until(
        [&] {
            const std::string s = state();
            if (states.empty() || states.back() != s) {
                states.push_back(s);
                if (s.empty() && states.size() > 3) {
                    depart_wait_ms = timestamp_until(saip->depart_stamp);
                }
            }
            return saip->mode != AI_MODE_DOCK && states.size() > 3;
        },
        30 * 240))
        << [&] {
               std::string all = "support mode " + std::to_string(saip->mode) + "/" + std::to_string(saip->submode);
               for (const std::string &st : states) {
                   all += "[" + st + "]";
               }
               const object *o = world.obj(ferry);
               const object *g = world.obj(fighter);
               all += " ferry " + std::to_string(o->pos.x) + "," + std::to_string(o->pos.y) + "," +
                      std::to_string(o->pos.z) + " fighter " + std::to_string(g->pos.x) + "," +
                      std::to_string(g->pos.y) + "," + std::to_string(g->pos.z) + " goal " +
                      std::to_string(saip->active_goal_index) + " g0 " + std::to_string(saip->goals[0].mode);
               return all;
           }();
    EXPECT_TRUE(secondaries_full());
    EXPECT_FALSE(dock_check_docked_with(world.obj(fighter), world.obj(ferry)));
    // It flew clear of the fighter.
    EXPECT_GT(vec3d_dist(&world.obj(ferry)->pos, &world.obj(fighter)->pos),
              world.obj(ferry)->radius + world.obj(fighter)->radius);
    EXPECT_FALSE(faip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED));
    EXPECT_FALSE(saip->flags & AI_FLAG_REARMING_OTHER);
    EXPECT_EQ(faip->support_obj, -1);
    // The support ship waits 30 to 40 s before it may leave.
    ASSERT_TRUE(timestamp_is_set(saip->depart_stamp));
    EXPECT_GE(depart_wait_ms, 29900);
    EXPECT_LE(depart_wait_ms, 40000);
    const std::string seq = [&] {
        std::string all;
        for (const std::string &s : states) {
            all += "[" + s + "]";
        }
        return all;
    }();
    EXPECT_NE(seq.find("[waiting busy ]"), std::string::npos) << seq;
    EXPECT_NE(seq.find("[waiting busy docked]"), std::string::npos) << seq;
    EXPECT_NE(seq.find("[rearming busy docked]"), std::string::npos) << seq;
    EXPECT_EQ(seq.rfind("[]"), seq.size() - 2) << seq;
}

TEST_F(RearmTest, AbortByTheRequesterWhileDockedSendsTheSupportShipAway)
{
    const int ferry = make_support();
    empty_secondaries();
    ai_info *faip = world.ai_of(fighter);
    ai_info *saip = world.ai_of(ferry);
    ASSERT_EQ(ai_request_rearm(world.obj(fighter)), ferry);
    ASSERT_TRUE(run_until([&] { return saip->mode == AI_MODE_DOCK && saip->submode == DOCK_SUB_REARMING; },
                          30 * 120));
    EXPECT_TRUE(ai_abort_rearm(world.obj(fighter)));
    EXPECT_FALSE(faip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED));
    EXPECT_FALSE(saip->flags & AI_FLAG_REARMING_OTHER);
    EXPECT_EQ(saip->goal_obj, -1);
    EXPECT_FALSE(dock_check_docked_with(world.obj(fighter), world.obj(ferry)));
    EXPECT_EQ(saip->submode, DOCK_SUB_UNDOCK_START);
    // Nothing left to abort.
    EXPECT_FALSE(ai_abort_rearm(world.obj(fighter)));
}

TEST_F(RearmTest, AbortWhileApproachingAndLosingTheSupportShip)
{
    const int ferry = make_support();
    ai_info *faip = world.ai_of(fighter);
    ai_info *saip = world.ai_of(ferry);
    ASSERT_EQ(ai_request_rearm(world.obj(fighter)), ferry);
    ASSERT_TRUE(run_until([&] { return saip->mode == AI_MODE_DOCK && saip->submode == DOCK_SUB_FOLLOW_PATH; }, 60));
    // The support ship aborts for the ship it serves: it clears away.
    EXPECT_TRUE(ai_abort_rearm(world.obj(ferry)));
    EXPECT_EQ(saip->submode, DOCK_SUB_UNDOCK_CLEAR);
    EXPECT_FALSE(faip->flags & AI_FLAG_AWAITING_REARM);

    // Asked again, then the support ship leaves: the fighter is told.
    faip->rearm_check_stamp = timestamp(0);
    ASSERT_EQ(ai_request_rearm(world.obj(fighter)), ferry);
    ASSERT_TRUE(run_until([&] { return saip->flags & AI_FLAG_REARMING_OTHER; }, 60));
    ai_ship_leaving(world.obj(ferry));
    EXPECT_FALSE(faip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED));
    EXPECT_EQ(faip->support_obj, -1);
    EXPECT_EQ(saip->mode, AI_MODE_NONE);
}

TEST_F(RearmTest, TheLinkCodesSetFlagsStampsAndLog)
{
    const int ferry = make_support();
    object *f = world.obj(fighter);
    object *s = world.obj(ferry);
    ai_info *faip = world.ai_of(fighter);
    ai_info *saip = world.ai_of(ferry);
    saip->depart_stamp = 12345;

    ai_rearm_link_update(f, s, REARM_SUPPORT_ASSIGNED);
    EXPECT_EQ(faip->support_obj, ferry);
    EXPECT_EQ(saip->goal_obj, fighter);
    EXPECT_TRUE(saip->flags & AI_FLAG_REARMING_OTHER);
    EXPECT_EQ(saip->depart_stamp, 0);

    faip->flags |= AI_FLAG_AWAITING_REARM;
    ai_rearm_link_update(f, s, REARM_STARTED);
    EXPECT_TRUE(faip->flags & AI_FLAG_BEING_REARMED);
    EXPECT_FALSE(faip->flags & AI_FLAG_AWAITING_REARM);

    ai_rearm_link_update(f, s, REARM_PAUSED);
    EXPECT_FALSE(faip->flags & AI_FLAG_BEING_REARMED);
    EXPECT_TRUE(faip->flags & AI_FLAG_AWAITING_REARM);
    EXPECT_TRUE(timestamp_is_set(saip->depart_stamp));

    ai_rearm_link_update(f, s, REARM_SUPPORT_GONE);
    EXPECT_FALSE(faip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED));
    EXPECT_FALSE(saip->flags & AI_FLAG_REARMING_OTHER);
    EXPECT_EQ(saip->goal_obj, fighter);  // kept by code 10
    EXPECT_EQ(faip->support_obj, -1);

    // Code 5 for an AI ship writes no log entry; the player's does.
    ai_rearm_link_update(f, s, REARM_ABORTED);
    EXPECT_EQ(saip->goal_obj, -1);
    EXPECT_EQ(log_count(LOG_PLAYER_ABORTED_REARM, "Alpha 1"), 0);
    object *saved_player = player_obj;
    player_obj = f;
    ai_rearm_link_update(f, s, REARM_ABORTED);
    player_obj = saved_player;
    EXPECT_EQ(log_count(LOG_PLAYER_ABORTED_REARM, "Alpha 1"), 1);

    // Unknown codes change nothing.
    const uint flags = faip->flags;
    ai_rearm_link_update(f, s, 3);
    EXPECT_EQ(faip->flags, flags);
}

TEST_F(RearmTest, AWaitingShipGivesUpAfterNinetySeconds)
{
    const int ferry = make_support();
    ai_info *faip = world.ai_of(fighter);
    ai_info *saip = world.ai_of(ferry);
    ai_rearm_link_update(world.obj(fighter), world.obj(ferry), REARM_SUPPORT_ASSIGNED);
    faip->flags |= AI_FLAG_AWAITING_REARM;
    faip->support_wait_stamp = timestamp(0);
    ASSERT_EQ(saip->goal_obj, fighter);
    ai_rearm_frame(world.obj(fighter), faip, flFrametime);
    EXPECT_FALSE(faip->flags & AI_FLAG_AWAITING_REARM);
    EXPECT_TRUE(timestamp_is_set(faip->rearm_check_stamp));
    EXPECT_GT(timestamp_until(faip->rearm_check_stamp), 59000);
    // A traitor's rearm is called off at once.
    faip->flags |= AI_FLAG_AWAITING_REARM;
    world.ship_of(fighter)->team = Iff_traitor;
    ai_rearm_frame(world.obj(fighter), faip, flFrametime);
    EXPECT_FALSE(faip->flags & AI_FLAG_AWAITING_REARM);
}

// The player's rearm call and its abort through the squad messages: the
// support ship is sent, the call and the abort are logged.
TEST_F(RearmTest, ThePlayersCallAndAbortThroughTheSquadMessages)
{
    const int ferry = make_support();
    empty_secondaries();
    object *saved_player = player_obj;
    player_obj = world.obj(fighter);
    messages_init();
    ASSERT_GT(Num_builtin_messages, 0);
    const int queued_before = Num_messages_queued;
    squadmsg_request_rearm(0, world.obj(fighter));
    ai_info *faip = world.ai_of(fighter);
    ai_info *saip = world.ai_of(ferry);
    EXPECT_TRUE(faip->flags & AI_FLAG_AWAITING_REARM);
    EXPECT_TRUE(saip->flags & AI_FLAG_REARMING_OTHER);
    EXPECT_EQ(log_count(LOG_PLAYER_CALLED_FOR_REARM, "Alpha 1"), 1);
    bool on_way = false;
    for (int i = queued_before; i < Num_messages_queued; i++) {
        on_way = on_way || Message_queue[i].builtin_type == MESSAGE_ON_WAY;
    }
    EXPECT_TRUE(on_way);
    // A second call while the support ship is coming is not logged again.
    squadmsg_request_rearm(0, world.obj(fighter));
    EXPECT_EQ(log_count(LOG_PLAYER_CALLED_FOR_REARM, "Alpha 1"), 1);

    squadmsg_abort_rearm(0, world.obj(fighter));
    player_obj = saved_player;
    EXPECT_FALSE(faip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED));
    EXPECT_FALSE(saip->flags & AI_FLAG_REARMING_OTHER);
    EXPECT_EQ(log_count(LOG_PLAYER_ABORTED_REARM, "Alpha 1"), 1);
}

// The built-in replies queued: (type, sender). The queue is emptied after,
// since "Rearm on Way" is not queued twice.
std::vector<std::pair<int, std::string>> take_replies()
{
    std::vector<std::pair<int, std::string>> out;
    for (int i = 0; i < Num_messages_queued; i++) {
        out.push_back({Message_queue[i].builtin_type, Message_queue[i].who_from});
    }
    message_kill_all();
    Num_messages_queued = 0;
    return out;
}
bool has_reply(const std::vector<std::pair<int, std::string>> &replies, int type, const std::string &from)
{
    for (const auto &r : replies) {
        if (r.first == type && (from.empty() || r.second == from)) {
            return true;
        }
    }
    return false;
}

// With no support ship in the area one warps in ("Rearm warping in", 18,
// and the call logged); a second call while it is on its way is answered
// "Rearm on Way" (16) from Command's support desk and is not logged again.
TEST_F(RearmTest, WithoutASupportShipOneWarpsInAndASecondCallHearsItIsComing)
{
    empty_secondaries();
    object *saved_player = player_obj;
    ship *saved_player_ship = Player_ship;
    player_obj = world.obj(fighter);
    Player_ship = world.ship_of(fighter);
    messages_init();
    take_replies();
    mission_support_queue_reset();
    squadmsg_request_rearm(0, nullptr);
    auto heard = take_replies();
    EXPECT_TRUE(has_reply(heard, MESSAGE_REARM_WARPING_IN, "")) << heard.size();
    EXPECT_FALSE(has_reply(heard, MESSAGE_ON_WAY, ""));
    EXPECT_EQ(log_count(LOG_PLAYER_CALLED_FOR_REARM, "Alpha 1"), 1);
    ASSERT_TRUE(mission_is_ship_awaiting_support(world.obj(fighter)));

    squadmsg_request_rearm(0, nullptr);
    heard = take_replies();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, MESSAGE_REARM_ON_WAY);
    EXPECT_EQ(log_count(LOG_PLAYER_CALLED_FOR_REARM, "Alpha 1"), 1);

    // The rearm key asks the same way; a traitor's key asks nothing.
    squadmsg_rearm_key();
    heard = take_replies();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].first, MESSAGE_REARM_ON_WAY);
    world.ship_of(fighter)->team = Iff_traitor;
    squadmsg_rearm_key();
    EXPECT_TRUE(take_replies().empty());
    // The support ship's arrival is forgotten as at a mission start.
    mission_support_queue_reset();
    Player_ship = saved_player_ship;
    player_obj = saved_player;
}

// A support ship that already holds the rearm goal answers a second call
// itself with "Rearm on Way" (16); the call is logged once.
TEST_F(RearmTest, TheSupportShipOnItsWayAnswersASecondCall)
{
    make_support();
    empty_secondaries();
    object *saved_player = player_obj;
    player_obj = world.obj(fighter);
    messages_init();
    take_replies();
    mission_support_queue_reset();
    squadmsg_request_rearm(0, nullptr);
    EXPECT_TRUE(has_reply(take_replies(), MESSAGE_ON_WAY, "Support 1"));
    squadmsg_request_rearm(0, nullptr);
    const auto heard = take_replies();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::make_pair(MESSAGE_REARM_ON_WAY, std::string("Support 1")));
    EXPECT_EQ(log_count(LOG_PLAYER_CALLED_FOR_REARM, "Alpha 1"), 1);
    player_obj = saved_player;
}

TEST_F(RearmTest, StartingAWarpOutCallsOffTheRearmFirst)
{
    const int ferry = make_support();
    ai_info *faip = world.ai_of(fighter);
    ai_info *saip = world.ai_of(ferry);
    ASSERT_EQ(ai_request_rearm(world.obj(fighter)), ferry);
    ASSERT_TRUE(faip->flags & AI_FLAG_AWAITING_REARM);
    ASSERT_TRUE(saip->flags & AI_FLAG_REARMING_OTHER);
    ai_start_warp_out(world.obj(fighter), faip);
    EXPECT_FALSE(faip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED));
    EXPECT_FALSE(saip->flags & AI_FLAG_REARMING_OTHER);
    EXPECT_EQ(faip->mode, AI_MODE_WARP_OUT);
    EXPECT_EQ(faip->submode, WARP_OUT_SUB_START);
}

// Docking with the player's ship, the support ship watches for ships in its
// way (the player's "dock blocked" flag says so) and goes over to closing
// in with a little more slack than with an AI ship.
TEST_F(RearmTest, DockingWithThePlayersShipWatchesTheWayAndClosesWithMoreSlack)
{
    const int ferry = make_support();
    empty_secondaries();
    ai_info *faip = world.ai_of(fighter);
    ai_info *saip = world.ai_of(ferry);
    ASSERT_EQ(ai_request_rearm(world.obj(fighter)), ferry);
    ASSERT_TRUE(run_until([&] { return saip->mode == AI_MODE_DOCK && saip->submode == DOCK_SUB_ALIGN; }, 30 * 120));
    object *s = world.obj(ferry);
    object *f = world.obj(fighter);
    object *saved_player = player_obj;
    Frame_objp = s;
    const int sp = saip->goals[saip->active_goal_index].docker_point;
    const int fp = saip->goals[saip->active_goal_index].dockee_point;

    // The support ship 300 above the point it flies to, and our capital
    // ship (drawn without textures, so solid in the headless world) moved
    // across the way.
    const vec3d here = s->pos;
    const vec3d next = Ai_path_points[saip->path_current].pos;
    s->pos = next;
    s->pos.y += 300.0f;
    object *blocker = world.obj(carrier);
    const vec3d carrier_pos = blocker->pos;
    vec3d_avg(&blocker->pos, &s->pos, &next);
    for (bool players : {false, true}) {
        SCOPED_TRACE(players);
        player_obj = players ? f : nullptr;
        saip->submode = DOCK_SUB_ALIGN;
        ai_dock_mode(Frame_objp, flFrametime);
        EXPECT_EQ(saip->submode, players ? DOCK_SUB_FOLLOW_PATH : DOCK_SUB_ALIGN);
        EXPECT_EQ((faip->flags & AI_FLAG_DOCK_BLOCKED) != 0, players);
    }
    blocker->pos = carrier_pos;
    saip->submode = DOCK_SUB_ALIGN;
    ai_dock_mode(Frame_objp, flFrametime);
    EXPECT_FALSE(faip->flags & AI_FLAG_DOCK_BLOCKED);

    // Aligned and 1 from the path point: within 6 x frame time + 1 of the
    // player's ship, not within 4 x frame time + 0.5 of an AI ship's.
    ai_dock_align_and_approach(s, sp, f, fp, DOCK_STAGE_ATTACHED, nullptr, flFrametime);
    const matrix goal = s->orient;
    for (bool players : {false, true}) {
        SCOPED_TRACE(players);
        player_obj = players ? f : nullptr;
        s->orient = goal;
        s->phys_info.rotvel = vmd_zero_vector;
        s->pos = Ai_path_points[saip->path_current].pos;
        s->pos.x += 1.0f;
        saip->submode = DOCK_SUB_ALIGN;
        ai_dock_mode(Frame_objp, flFrametime);
        EXPECT_EQ(saip->submode, players ? DOCK_SUB_CLOSE : DOCK_SUB_ALIGN);
        if (saip->submode == DOCK_SUB_CLOSE) {
            saip->path_current -= 1;
        }
    }
    s->pos = here;
    player_obj = saved_player;
}

// In submode 26 the support ship holds on to the ship it rearms: a drift
// off the dock pauses the rearm, back on it the rearm goes on, a drift
// beyond both diameters sends the support ship back to align, and a partner
// moving faster than 25 calls the rearm off.
TEST_F(RearmTest, WhileRearmingDriftPausesAWideDriftRealignsAndAFastPartnerAborts)
{
    const int ferry = make_support();
    empty_secondaries();
    ai_info *faip = world.ai_of(fighter);
    ai_info *saip = world.ai_of(ferry);
    ASSERT_EQ(ai_request_rearm(world.obj(fighter)), ferry);
    ASSERT_TRUE(run_until(
        [&] {
            return saip->mode == AI_MODE_DOCK && saip->submode == DOCK_SUB_REARMING &&
                   (faip->flags & AI_FLAG_BEING_REARMED);
        },
        30 * 120));
    object *f = world.obj(fighter);
    const vec3d home = f->pos;
    Frame_objp = world.obj(ferry);

    f->pos.x += 10.0f;
    ai_dock_mode(Frame_objp, flFrametime);
    EXPECT_EQ(saip->submode, DOCK_SUB_REARMING);
    EXPECT_TRUE(faip->flags & AI_FLAG_AWAITING_REARM);
    EXPECT_FALSE(faip->flags & AI_FLAG_BEING_REARMED);
    f->pos = home;
    ai_dock_mode(Frame_objp, flFrametime);
    EXPECT_TRUE(faip->flags & AI_FLAG_BEING_REARMED);
    EXPECT_FALSE(faip->flags & AI_FLAG_AWAITING_REARM);

    f->pos.x += 2.0f * (f->radius + world.obj(ferry)->radius) + 20.0f;
    ai_dock_mode(Frame_objp, flFrametime);
    EXPECT_EQ(saip->submode, DOCK_SUB_ALIGN);
    EXPECT_TRUE(dock_check_docked_with(f, world.obj(ferry)));

    // Back on the dock, rearming, when the partner speeds off.
    f->pos = home;
    saip->submode = DOCK_SUB_REARMING;
    ai_dock_mode(Frame_objp, flFrametime);
    f->phys_info.speed = 30.0f;
    ai_dock_mode(Frame_objp, flFrametime);
    EXPECT_FALSE(faip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED));
    EXPECT_FALSE(saip->flags & AI_FLAG_REARMING_OTHER);
    EXPECT_FALSE(dock_check_docked_with(f, world.obj(ferry)));
    EXPECT_EQ(saip->submode, DOCK_SUB_UNDOCK_START);
}

// The rearm step runs only once the support ship has been in its submode
// for 3 s.
TEST_F(RearmTest, TheRepairStepWaitsThreeSecondsIntoTheRearm)
{
    const int ferry = make_support();
    empty_secondaries();
    ai_info *faip = world.ai_of(fighter);
    ai_info *saip = world.ai_of(ferry);
    ASSERT_EQ(ai_request_rearm(world.obj(fighter)), ferry);
    ASSERT_TRUE(run_until([&] { return (faip->flags & AI_FLAG_BEING_REARMED) != 0; }, 30 * 120));
    const ship_weapon *sw = &world.ship_of(fighter)->weapons;
    empty_secondaries();
    saip->submode_start = mission_time - 2 * F1_0;
    ai_rearm_frame(world.obj(fighter), faip, 1.0f);
    EXPECT_EQ(sw->secondary_bank_ammo[0], 0);
    saip->submode_start = mission_time - 3 * F1_0 - 1;
    ai_rearm_frame(world.obj(fighter), faip, 1.0f);
    EXPECT_GT(sw->secondary_bank_ammo[0], 0);
}

// What the player is told as the rearm ends, is called off or loses its
// support ship, and what rearming costs the player's score; AI ships are
// told nothing and pay nothing.
TEST_F(RearmTest, ThePlayerIsToldHowTheRearmEndsAndPaysForIt)
{
    const int ferry = make_support();
    object *f = world.obj(fighter);
    object *s = world.obj(ferry);
    messages_init();
    ASSERT_GT(Num_builtin_messages, 0);
    object *saved_player_obj = player_obj;
    player *saved_player = Player;
    player pilot{};
    Player = &pilot;
    struct row {
        int code;
        int message;
    } rows[] = {{REARM_COMPLETE, MESSAGE_REPAIR_DONE},
                {REARM_ABORTED, MESSAGE_REPAIR_ABORTED},
                {REARM_SUPPORT_GONE, MESSAGE_SUPPORT_KILLED}};
    for (bool is_player : {false, true}) {
        player_obj = is_player ? f : nullptr;
        for (const row &r : rows) {
            SCOPED_TRACE(r.code);
            // The queue keeps itself in order of priority: count, not look
            // at its end.
            auto queued = [&] {
                int n = 0;
                for (int i = 0; i < Num_messages_queued; i++) {
                    n += Message_queue[i].builtin_type == r.message ? 1 : 0;
                }
                return n;
            };
            const int before = queued();
            ai_rearm_link_update(f, s, r.code);
            EXPECT_EQ(queued() - before, is_player ? 1 : 0) << "player " << is_player;
        }
        pilot.stats.mission_score = 1000;
        ai_rearm_link_update(f, s, REARM_STARTED);
        EXPECT_EQ(pilot.stats.mission_score, is_player ? 1000 - (int)(50.0f * scoring_skill_factor()) : 1000);
    }
    player_obj = saved_player_obj;
    Player = saved_player;
}

// ------------------------------------------------------------------ bays

class BayTest : public DockTest {
protected:
    void SetUp() override
    {
        DockTest::SetUp();
        hangar = world.create_ship("Hangar", {0.0f, 0.0f, 2000.0f}, nullptr, friendly, "Home");
        ASSERT_GE(hangar, 0);
        strcpy(Anchor_names[0], "Home");
        Num_anchor_names = 1;
    }
    ship *home() { return world.ship_of(hangar); }

    int hangar = -1;
};

TEST_F(BayTest, DoorsOpenOnceForSeveralUsersAndCloseAfterTheLast)
{
    ship *h = home();
    ship_bay_info *hb = ship_bay_of(h);
    ASSERT_NE(hb, nullptr);
    ship *a = world.ship_of(world.create_ship("Kestrel", {0.0f, 500.0f, 2000.0f}, nullptr, friendly, "Alpha 1"));
    ship *b = world.ship_of(world.create_ship("Kestrel", {0.0f, 600.0f, 2000.0f}, nullptr, friendly, "Alpha 2"));
    for (ship *s : {a, b}) {
        ship_bay_info *sb = ship_bay_of(s);
        sb->bay_carrier = (int)(h - Ships);
        sb->bay_doors_held = 1;
        sb->bay_index = 0;
    }
    hb->bay_doors_users = 2;
    bay_doors_update(h, 0);
    EXPECT_EQ(hb->bay_doors_state, 1);
    ASSERT_TRUE(timestamp_is_set(hb->bay_doors_ready_stamp));
    bay_doors_update(h, 0);
    EXPECT_EQ(hb->bay_doors_state, 1);
    world.step(40);
    bay_doors_update(h, 0);
    EXPECT_EQ(hb->bay_doors_state, 2);
    bay_doors_release(a);
    EXPECT_EQ(hb->bay_doors_users, 1);
    EXPECT_EQ(hb->bay_doors_state, 2);
    // Released twice counts once.
    bay_doors_release(a);
    EXPECT_EQ(hb->bay_doors_users, 1);
    bay_doors_release(b);
    EXPECT_EQ(hb->bay_doors_users, 0);
    EXPECT_EQ(hb->bay_doors_state, 0);

    // A carrier without door animations opens at once and still closes.
    ship *c = world.ship_of(carrier);
    ship_bay_info *cb = ship_bay_of(c);
    cb->bay_doors_users = 1;
    bay_doors_update(c, 0);
    EXPECT_EQ(cb->bay_doors_state, 2);
    cb->bay_doors_users = 0;
    bay_doors_update(c, 0);
    EXPECT_EQ(cb->bay_doors_state, 0);
}

TEST_F(BayTest, AFighterLaunchesWhileTheDoorOpensAndLeavesTheBay)
{
    const int f = world.create_ship("Kestrel", {0.0f, 0.0f, 2000.0f}, nullptr, friendly, "Alpha 1");
    vec3d first, dir;
    const int bay = ai_acquire_emerge_path(world.obj(f), hangar, 0, &first, &dir);
    ASSERT_GE(bay, 0);
    world.obj(f)->pos = first;
    ai_info *aip = world.ai_of(f);
    EXPECT_EQ(aip->mode, AI_MODE_BAY_EMERGE);
    EXPECT_EQ(ship_bay_of(home())->bay_doors_users, 1);
    EXPECT_EQ(ship_bay_of(world.ship_of(f))->bay_doors_held, 1);
    // The first point is the path's inner end, the direction points out.
    EXPECT_LT(first.y, -10.0f);
    EXPECT_LT(dir.y, 0.0f);

    // While the door opens the ship waits where it is.
    world.step(5);
    EXPECT_EQ(ship_bay_of(home())->bay_doors_state, 1);
    expect_vec_near(world.obj(f)->pos, first, 0.5f);
    ASSERT_TRUE(run_until([&] { return aip->mode != AI_MODE_BAY_EMERGE; }, 30 * 30));
    EXPECT_EQ(ship_bay_of(world.ship_of(f))->bay_doors_held, 0);
    EXPECT_EQ(ship_bay_of(home())->bay_doors_users, 0);
    EXPECT_EQ(ship_bay_of(home())->bay_doors_state, 0);
    EXPECT_GT(vec3d_dist(&world.obj(f)->pos, &world.obj(hangar)->pos), 100.0f);
}

TEST_F(BayTest, AFighterDepartsIntoTheBayAndIsRecordedAsDeparted)
{
    const int f = world.create_ship("Kestrel", {0.0f, -300.0f, 1700.0f}, nullptr, friendly, "Alpha 2");
    ship *fs = world.ship_of(f);
    fs->departure_anchor = 0;
    ASSERT_EQ(ai_acquire_depart_path(world.obj(f), hangar, 0), 0);
    ai_info *aip = world.ai_of(f);
    EXPECT_EQ(aip->mode, AI_MODE_BAY_DEPART);
    EXPECT_TRUE(fs->flags & SHIP_DEPART_DOCKBAY);
    const int model = home()->model_num;
    EXPECT_TRUE(bay_paths_in_use(model) & (1u << aip->submode_parm));
    const int sig = world.obj(f)->signature;

    ASSERT_TRUE(run_until([&] { return world.obj(f) == nullptr || world.obj(f)->signature != sig; }, 30 * 60));
    EXPECT_GE(ship_find_exited_ship_by_signature(sig), 0);
    EXPECT_EQ(bay_paths_in_use(model), 0u);
    EXPECT_EQ(ship_bay_of(home())->bay_doors_users, 0);
    EXPECT_EQ(ship_bay_of(home())->bay_doors_state, 0);
}

// An emerging ship that has not finished its path gives it up after 10 s
// once it is outside three quarters of the carrier's radius, and at once
// when its carrier dies or is gone.
TEST_F(BayTest, AnEmergingShipGivesUpItsPathLateAndFarOutOrWithoutItsCarrier)
{
    const float r = world.obj(hangar)->radius;
    struct row {
        const char *what;
        float seconds, out;  // time in the submode; distance out from the carrier's centre in radii
        int carrier;         // 0 alive, 1 dying, 2 gone
        bool gives_up;
    } rows[] = {
        {"9 s out, far", 9.0f, 0.9f, 0, false},
        {"11 s out, near", 11.0f, 0.5f, 0, false},
        {"11 s out, far", 11.0f, 0.9f, 0, true},
        {"carrier dying", 1.0f, 0.5f, 1, true},
        {"carrier gone", 1.0f, 0.5f, 2, true},
    };
    for (const row &rw : rows) {
        SCOPED_TRACE(rw.what);
        const int f = world.create_ship("Kestrel", {0.0f, 0.0f, 2000.0f}, nullptr, friendly, nullptr);
        ASSERT_GE(f, 0);
        vec3d first, dir;
        ASSERT_GE(ai_acquire_emerge_path(world.obj(f), hangar, 0, &first, &dir), 0);
        ai_info *aip = world.ai_of(f);
        ship_bay_info *hb = ship_bay_of(home());
        hb->bay_doors_state = 2;
        const int users = hb->bay_doors_users;
        // Beside the hull, away from every point of the bay path.
        world.obj(f)->pos = world.obj(hangar)->pos;
        world.obj(f)->pos.x += rw.out * r;
        aip->submode_start = mission_time - (fix)(rw.seconds * F1_0);
        const int sig = aip->goal_sig;
        if (rw.carrier == 1) {
            home()->flags |= SHIP_DYING;
        } else if (rw.carrier == 2) {
            aip->goal_sig = sig + 1;
        }
        Frame_objp = world.obj(f);
        ai_bay_emerge(Frame_objp, flFrametime);
        home()->flags &= ~SHIP_DYING;
        EXPECT_EQ(aip->mode != AI_MODE_BAY_EMERGE, rw.gives_up);
        if (rw.gives_up) {
            EXPECT_EQ(aip->mode, AI_MODE_NONE);
            EXPECT_EQ(aip->path_first, -1);
            EXPECT_EQ(aip->path_count, 0);
            // Only a ship that gave up with its carrier there lets the doors go.
            EXPECT_EQ(hb->bay_doors_users, rw.carrier == 0 ? users - 1 : users);
        } else {
            EXPECT_EQ(hb->bay_doors_users, users);
        }
    }
}

TEST_F(BayTest, ADepartingShipWhoseCarrierDiesDropsTheDeparture)
{
    const int f = world.create_ship("Kestrel", {0.0f, -300.0f, 1700.0f}, nullptr, friendly, "Alpha 2");
    ship *fs = world.ship_of(f);
    fs->departure_anchor = 0;
    ASSERT_EQ(ai_acquire_depart_path(world.obj(f), hangar, 0), 0);
    home()->flags |= SHIP_DYING;
    Frame_objp = world.obj(f);
    ai_bay_depart(Frame_objp, flFrametime);
    EXPECT_EQ(world.ai_of(f)->mode, AI_MODE_NONE);
    EXPECT_FALSE(fs->flags & SHIP_DEPART_DOCKBAY);
    home()->flags &= ~SHIP_DYING;
}

}  // namespace
