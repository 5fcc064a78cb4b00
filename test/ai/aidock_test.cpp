// Docking and undocking, support ships and rearming, and fighter bays, in
// the test world on our bundled capital ship, support ship and fighter, plus
// a small carrier of the test's own whose bay has a door animation and
// which carries a dock point on a turning wheel.

#include "ai/aidock.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aigoals.h"
#include "ai/ainav.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "hud/hudsquadmsg.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/objectdock.h"
#include "ship/ship.h"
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

using testworld::TestWorld;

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
        ai_hooks_reset();
        Ai_cur_objp = nullptr;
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
    EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_ATTACHED, &ap), DOCK_NO_DISTANCE);
    vec3d rc, ru, rn, ec, eu, en;
    ASSERT_TRUE(ai_dock_point_world(f, rp, true, &rc, &ru, &rn));
    ASSERT_TRUE(ai_dock_point_world(c, cp, false, &ec, &eu, &en));
    expect_vec_near(rc, ec, 0.01f);
    EXPECT_NEAR(vec3d_dot(&rn, &en), -1.0f, 0.001f);
    EXPECT_NEAR(vec3d_dot(&ru, &eu), 1.0f, 0.001f);
    EXPECT_EQ(ap.submodel, -1);
    const vec3d pos = f->pos;
    const matrix orient = f->orient;
    ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_ATTACHED, nullptr);
    expect_vec_near(f->pos, pos, 1e-4f);
    expect_vec_near(f->orient.fvec, orient.fvec, 1e-5f);

    // Stage 2, 10 m off the dock with no spin: the distance, and a desired
    // velocity back onto the dock at 3 sqrt(10) (support ship, still
    // carrier).
    f->pos.x += 10.0f;
    f->phys_info.rotvel = vmd_zero_vector;
    const float d2 = ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_CLOSE, &ap);
    EXPECT_NEAR(d2, 10.0f, 0.01f);
    EXPECT_NEAR(f->phys_info.desired_vel.x, -3.0f * sqrtf(10.0f), 0.01f);
    EXPECT_NEAR(ap.radius, 0.0f, 1e-6f);

    // Stage 5 from afar: clear already.
    f->pos = {2000.0f, 0.0f, 0.0f};
    EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_CLEAR, nullptr), 0.0f);
    // No stage and unknown stages.
    EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_NONE, nullptr), DOCK_NO_DISTANCE);
    EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, 7, nullptr), DOCK_NO_DISTANCE);

    // Engines gone: every stage but 6 stalls.
    kill_engines(ferry);
    for (int stage = DOCK_STAGE_NONE; stage <= DOCK_STAGE_CLEAR; stage++) {
        EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, stage, nullptr), DOCK_ENGINES_GONE) << stage;
    }
    EXPECT_FLOAT_EQ(ai_dock_align_and_approach(f, rp, c, cp, DOCK_STAGE_ATTACHED, nullptr), DOCK_NO_DISTANCE);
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
    ASSERT_TRUE(run_until(
        [&] {
            if (aip->mode == AI_MODE_DOCK && (seen.empty() || seen.back() != aip->submode)) {
                seen.push_back(aip->submode);
            }
            return aip->mode != AI_MODE_DOCK && !seen.empty();
        },
        30 * 60));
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

TEST_F(BayTest, ADepartingShipWhoseCarrierDiesDropsTheDeparture)
{
    const int f = world.create_ship("Kestrel", {0.0f, -300.0f, 1700.0f}, nullptr, friendly, "Alpha 2");
    ship *fs = world.ship_of(f);
    fs->departure_anchor = 0;
    ASSERT_EQ(ai_acquire_depart_path(world.obj(f), hangar, 0), 0);
    home()->flags |= SHIP_DYING;
    Ai_cur_objp = world.obj(f);
    ai_bay_depart();
    EXPECT_EQ(world.ai_of(f)->mode, AI_MODE_NONE);
    EXPECT_FALSE(fs->flags & SHIP_DEPART_DOCKBAY);
    home()->flags &= ~SHIP_DYING;
}

}  // namespace
