// Formation slots and flying in formation, guarding (station keeping,
// circling, the patrol along a big ship), staying near and circling without
// an enemy.

#include "ai/ai_world.h"

#include "ai/ai_internal.h"
#include "ai/ainav.h"
#include "autopilot/autopilot.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "math/staticrand.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "ship/ship.h"

#include <cmath>
#include <cstring>

namespace {
// The ship whose AI frame the test runs, as the frame hands it to the
// behaviours.
object *Frame_objp = nullptr;
}  // namespace

namespace {

// The expected slot offsets below are written as unit steps divided by this and are then
// multiplied by the spacing. At a spacing of 50, slot 1 sits 0.5 / K x 50 = 19.6 to the left of
// the leader.
const float K = 1.2747549f;

vec3d v3(float x, float y, float z)
{
    return {x, y, z};
}

// The tolerance applies per axis, not to the distance: with 0.01 two points can pass while about
// 0.017 apart. The checks are non-fatal, so a loop over cases goes on after a mismatch.
void expect_vec_near(const vec3d &a, const vec3d &b, float tol = 0.01f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Builds wings, waypoint lanes and AI states by writing the game's global tables directly. Most
// tests then set a ship's position, facing and speed by hand, call one behaviour function for a
// single frame and read the result from last_throttle, the return value or the AI flags. Since the
// state is global, whatever a test changes has to be put back in TearDown or at the end of the
// test.
class FormationTest : public aiworld::AiWorld {
protected:
    void SetUp() override
    {
        AiWorld::SetUp();
        // Expected values such as the player's turn intensity depend on the frame time, so it is
        // fixed here.
        flFrametime = 1.0f / 30.0f;
        Num_wings = 0;
        Num_waypoint_lists = 1;
        memset(&Waypoint_lists[0], 0, sizeof(Waypoint_lists[0]));
        strcpy(Waypoint_lists[0].name, "Lane");
        Waypoint_lists[0].count = 1;
        // A single waypoint very far ahead on +z, so a leader on this lane has no turn to make
        // unless a test replaces the waypoints.
        Waypoint_lists[0].waypoints[0] = v3(0.0f, 0.0f, 100000.0f);
    }
    void TearDown() override
    {
        // The console commands in the player-led test change both scales; without this reset,
        // later slot positions would shift.
        Wing_scale = 1.0f;
        Wing_y_scale = 2.0f;
        Player_turn_intensity = 0.0f;
        // Turn intensity is worked out once per frame number. -1 equals none of the frame counts
        // the tests set, so a later test is not mistaken for a frame already done.
        Player_turn_intensity_frame = -1;
        Autopilot_engaged = false;
        player_obj = nullptr;
        Num_wings = 0;
        Num_waypoint_lists = 0;
        // Ship classes are shared by all ships of the class and outlive the test, so the rotation
        // times zeroed by freeze_turns go back here.
        for (auto &saved : saved_turn_) {
            Ship_classes[saved.first].mean_rotation_time = saved.second;
        }
        AiWorld::TearDown();
    }
    // Makes wing 0 of the ships, in order.
    void make_wing(std::initializer_list<int> objnums)
    {
        Num_wings = 1;
        wing_record *w = &Wings[0];
        // Clearing also sets present_count to 0, which the loop at the end uses as its write
        // index.
        memset(w, 0, sizeof(*w));
        strcpy(w->name, "Alpha");
        // Zero is a valid ship index, so empty places need -1; left at zero they would all name
        // ship 0.
        for (int s = 0; s < MAX_SHIPS_PER_WING; s++) {
            w->ships[s] = -1;
        }
        for (int s = 0; s < MAX_AI_GOALS; s++) {
            w->ai_goals[s].mode = -1;
        }
        // The order of the list is the slot order: the first ship becomes the leader in slot 0.
        // The list must not be longer than MAX_SHIPS_PER_WING, as nothing here checks it.
        for (int objnum : objnums) {
            // The wing record holds indices into Ships, while callers pass object numbers. Both
            // the ship and its AI also need the wing's number, so the link is written in three
            // places.
            const int shipnum = obj_array[objnum].instance;
            w->ships[w->present_count++] = shipnum;
            Ships[shipnum].wingnum = 0;
            world.ai_of(objnum)->wing_index = 0;
        }
    }
    // Gives a ship the state in which ai_formation_fly keeps it in its wing slot: the waypoint
    // mode together with the wing formation flag. The leader gets the same state, but flies the
    // lane itself.
    void fly_waypoints_in_formation(int objnum)
    {
        ai_info *aip = world.ai_of(objnum);
        aip->mode = AI_MODE_WAYPOINTS;
        aip->flags |= AI_FLAG_WING_FORMATION;
        aip->waypoint_list = 0;
        aip->waypoint_index = 0;
        aip->waypoint_repeat = 1;
    }
    // No turning for the class, so that the facing a test sets holds.
    void freeze_turns(int objnum)
    {
        // The change reaches all ships of the class, including a leader of the same class. Call
        // this once per class in a test: a second call would save the zero already written, and
        // TearDown would restore that last.
        const int cls = world.ship_of(objnum)->ship_class;
        saved_turn_.push_back({cls, Ship_classes[cls].mean_rotation_time});
        Ship_classes[cls].mean_rotation_time = 0.0f;
    }
    // Keeps speed, forward speed and velocity consistent with each other. The velocity follows the
    // nose as it is now, so set the orientation first.
    void set_speed(int objnum, float speed)
    {
        object *o = world.obj(objnum);
        o->phys_info.speed = speed;
        o->phys_info.fspeed = speed;
        o->phys_info.vel = o->orient.fvec;
        vec3d_scale(&o->phys_info.vel, speed);
    }
    // Pairs of ship class index and the rotation time it had before freezing.
    std::vector<std::pair<int, float>> saved_turn_;
};

// ------------------------------------------------------------------ slots

TEST_F(FormationTest, SlotPositionsFormAWedgeScaledBySizeAndLeaderSpeed)
{
    const int lead = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int wing2 = spawn("Test Fighter", 50.0f, 0.0f, 0.0f, friendly_);
    make_wing({lead, wing2});
    // The spacing is the larger of 50 and 3 r + 15 of the members. A radius of 11 gives 48, so the
    // cases below start from a plain 50.
    ASSERT_LT(world.obj(lead)->radius, 11.0f);  // 3 r + 15 stays below 50
    struct Case {
        int slot;
        float speed;
        vec3d unit;  // offset before spacing
    };
    const Case cases[] = {
        {0, 0.0f, v3(0.0f, 0.0f, 0.0f)},
        {1, 0.0f, v3(-0.5f / K, 0.25f / K, -0.75f / K)},
        {2, 0.0f, v3(0.5f / K, 0.25f / K, -0.75f / K)},
        {4, 0.0f, v3(0.0f, 0.5f / K, -1.5f / K)},
        {7, 35.0f, v3(-0.5f / K, 0.75f / K, -2.25f / K)},
        {13, 0.0f, v3(-1.0f / K, 4.25f * 0.25f / K, -2.5f * 0.75f / K)},
    };
    for (const Case &c : cases) {
        set_speed(lead, c.speed);
        vec3d out;
        ai_formation_slot_pos(&out, world.obj(lead), c.slot, 0);
        vec3d expected = c.unit;
        // The spacing grows with the leader's speed. Slot 7 at speed 35 has 50 x (35 / 70 + 1) =
        // 75, which puts it 2.25 / K x 75 = 132.4 behind the leader.
        vec3d_scale(&expected, 50.0f * (c.speed / 70.0f + 1.0f));
        expect_vec_near(out, expected, 0.001f);
    }

    // A leader turned to face +x carries its wedge round with it; a larger
    // member widens the spacing to 3 r + 15.
    set_speed(lead, 0.0f);
    matrix turned;
    const vec3d fwd = v3(1.0f, 0.0f, 0.0f);
    const vec3d up = v3(0.0f, 1.0f, 0.0f);
    matrix_from_vectors(&turned, &fwd, &up, nullptr);
    world.obj(lead)->orient = turned;
    // The wingman's radius is raised, not the leader's: 3 x 20 + 15 = 75 shows that the spacing
    // looks at the other members of the wing too.
    world.obj(wing2)->radius = 20.0f;
    vec3d out;
    ai_formation_slot_pos(&out, world.obj(lead), 1, 0);
    // Local (x, y, z) = 75 x (-0.5, 0.25, -0.75) / k; world x = local z,
    // world z = -local x.
    expect_vec_near(out, v3(75.0f * -0.75f / K, 75.0f * 0.25f / K, 75.0f * 0.5f / K), 0.001f);
}

// With a player's ship leading, wing_scale multiplies the spacing (50 x 2 = 100) and wing_y_scale
// the height step (0.25 x 3 = 0.75). No wing is made here, so the slot comes from the leader
// alone.
TEST_F(FormationTest, PlayerLedFormationsUseTheConsoleScales)
{
    const int lead = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    world.obj(lead)->flags |= OBJ_FLAG_PLAYER_SHIP;
    ASSERT_EQ(console_run_line("wing_scale 2"), CONSOLE_RUN_DONE);
    ASSERT_EQ(console_run_line("wing_y_scale 3"), CONSOLE_RUN_DONE);
    EXPECT_EQ(Wing_scale, 2.0f);
    EXPECT_EQ(Wing_y_scale, 3.0f);
    vec3d out;
    ai_formation_slot_pos(&out, world.obj(lead), 1, 0);
    expect_vec_near(out, v3(100.0f * -0.5f / K, 100.0f * 0.75f / K, 100.0f * -0.75f / K), 0.001f);
    // Takes the player mark off again so that the ship is torn down as an ordinary one.
    world.obj(lead)->flags &= ~OBJ_FLAG_PLAYER_SHIP;
}

// ------------------------------------------------------------------ flying

TEST_F(FormationTest, ThrottleBandsByDistanceToTheSlot)
{
    const int lead = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int mate = spawn("Test Fighter", 0.0f, 0.0f, -1000.0f, friendly_);
    make_wing({lead, mate});
    fly_waypoints_in_formation(lead);
    fly_waypoints_in_formation(mate);
    // The nose has to stay on +z: were the follower to turn towards its slot, its facing would no
    // longer be the one the expected speeds assume.
    freeze_turns(mate);
    ship *ms = world.ship_of(mate);
    const float m = ms->current_max_speed;
    ASSERT_GT(m, 40.0f);
    struct Case {
        const char *what;
        float behind;  // how far the ship is behind (+) or ahead (-) of its slot
        float leader_speed;
        float speed;   // expected speed; < 0: full throttle
    };
    // With a top speed of 70 the catching-up case would give 400 x 50 / 500 + 20 = 60, rising
    // towards full throttle with distance. Near a moving leader the speed is the leader's plus a
    // share of the gap: 50 / 5 x 0.8 + 20 = 28. When the slot lies behind the ship it stops,
    // unless the leader is slow, where it creeps on at 10.
    const Case cases[] = {
        {"far", 600.0f, 20.0f, -1.0f},
        {"catching up", 300.0f, 20.0f, (300.0f + 100.0f) * (m - 20.0f) / 500.0f + 20.0f},
        {"slot behind it, slow leader", -300.0f, 8.0f, 10.0f},
        {"slot behind it", -300.0f, 20.0f, 0.0f},
        {"close, leader moving", 20.0f, 20.0f, 1.5f * 20.0f + 20.0f - 1.0f},
        {"near, leader moving", 50.0f, 20.0f, 50.0f / 5.0f * (1.0f - 0.2f) + 20.0f},
        {"near, leader still", 50.0f, 0.0f, 50.0f / 10.0f},
    };
    for (const Case &c : cases) {
        set_speed(lead, c.leader_speed);
        vec3d slot;
        // Worked out anew per case, since the leader's speed changes the spacing and so the slot.
        ai_formation_slot_pos(&slot, world.obj(lead), 1, 0);
        object *o = world.obj(mate);
        o->pos = slot;
        // The leader faces +z, so lowering z puts the ship behind its slot, and a negative value
        // puts it ahead.
        o->pos.z -= c.behind;
        o->orient = world.obj(lead)->orient;
        set_speed(mate, 0.0f);
        Frame_objp = o;
        // False means the formation has flown the ship for this frame; true tells the caller to
        // run the ship's own mode.
        EXPECT_FALSE(ai_formation_fly(Frame_objp, flFrametime)) << c.what;
        // Throttle is a fraction of the current top speed, so expected speeds are divided by it.
        const float expected = c.speed < 0.0f ? 1.0f : c.speed / m;
        EXPECT_NEAR(world.ai_of(mate)->last_throttle, expected, 0.001f) << c.what;
    }
}

TEST_F(FormationTest, LeaderAndShipsOutsideFormationRunTheirOwnMode)
{
    const int lead = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int mate = spawn("Test Fighter", 0.0f, 0.0f, -100.0f, friendly_);
    make_wing({lead, mate});
    fly_waypoints_in_formation(lead);
    fly_waypoints_in_formation(mate);
    Frame_objp = world.obj(lead);
    // The leader gets true although its formation flag is set: slot 0 has nobody to follow.
    EXPECT_TRUE(ai_formation_fly(Frame_objp, flFrametime));
    // Another mode ends wing formation.
    world.ai_of(mate)->mode = AI_MODE_CHASE;
    Frame_objp = world.obj(mate);
    EXPECT_TRUE(ai_formation_fly(Frame_objp, flFrametime));
    EXPECT_FALSE(world.ai_of(mate)->flags & AI_FLAG_WING_FORMATION);
    // The player's wing flies its own way unless the autopilot flies it.
    fly_waypoints_in_formation(mate);
    // With the leader as the player's ship the same follower is let go. Its mode and flag were set
    // again just before, because the chase had cleared the flag.
    player_obj = world.obj(lead);
    EXPECT_TRUE(ai_formation_fly(Frame_objp, flFrametime));
    Autopilot_engaged = true;
    // The state is that of the call before except for the autopilot, so the changed result comes
    // from it alone.
    EXPECT_FALSE(ai_formation_fly(Frame_objp, flFrametime));
}

TEST_F(FormationTest, ShipWithWorkingEnginesTakesTheLeadAndTheWingIsReordered)
{
    const int lead = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int second = spawn("Test Fighter", 50.0f, 0.0f, -100.0f, friendly_);
    const int third = spawn("Test Fighter", -50.0f, 0.0f, -100.0f, friendly_);
    make_wing({lead, second, third});
    for (int o : {lead, second, third}) {
        fly_waypoints_in_formation(o);
    }
    ship *ls = world.ship_of(lead);
    // The subsystem list is circular and its head is no subsystem, so the walk ends on coming back
    // to the head.
    for (ship_subsys *ss = ls->subsys_list.next; ss != &ls->subsys_list; ss = ss->next) {
        if (ss->system_info->type == SUBSYSTEM_ENGINE) {
            ss->current_hits = 0.0f;
        }
    }
    // The hits were written directly, so the ship's totals by subsystem type still count the
    // engines as working until they are recalculated.
    ship_recalc_subsys_totals(ls);
    Frame_objp = world.obj(third);
    // The third ship's frame is enough to change the leader; neither the old nor the new leader
    // has to run first.
    ai_formation_fly(Frame_objp, flFrametime);
    // The second ship and the crippled leader trade places.
    EXPECT_EQ(Wings[0].ships[0], world.obj(second)->instance);
    EXPECT_EQ(Wings[0].ships[1], world.obj(lead)->instance);
    // The new leader flies its own mode.
    Frame_objp = world.obj(second);
    EXPECT_TRUE(ai_formation_fly(Frame_objp, flFrametime));
}

TEST_F(FormationTest, DockedWingmenLetTheHeaviestOfTheirWingFly)
{
    const int lead = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int light = spawn("Test Fighter", 0.0f, 0.0f, -600.0f, friendly_);
    const int heavy = spawn("Test Fighter", 0.0f, 0.0f, -620.0f, friendly_);
    const int other = spawn("Test Fighter", 0.0f, 0.0f, -640.0f, hostile_);
    make_wing({lead, light, heavy});
    for (int o : {lead, light, heavy}) {
        fly_waypoints_in_formation(o);
    }
    world.obj(light)->phys_info.mass = 10.0f;
    world.obj(heavy)->phys_info.mass = 30.0f;
    world.obj(other)->phys_info.mass = 500.0f;  // heavier, but of no wing
    // Makes a chain from light through heavy to other, with heavy docked at two of its points. A
    // walk from light thus reaches the 500 mass as well, which must not win because it belongs to
    // no wing.
    dock_link_objects(world.obj(light), 0, world.obj(heavy), 0);
    dock_link_objects(world.obj(heavy), 1, world.obj(other), 0);

    dock_walk_info info = {};
    info.params.int_value = 0;
    dock_evaluate_tree(world.obj(light), &info, ai_heaviest_wing_object_cb);
    EXPECT_EQ(info.results.objp_value, world.obj(heavy));

    const matrix before = world.obj(light)->orient;
    Frame_objp = world.obj(light);
    // A value the flight code would hardly produce by itself. If it survives the call, the lighter
    // ship was left alone, although the call still returns false.
    world.ai_of(light)->last_throttle = 0.123f;
    EXPECT_FALSE(ai_formation_fly(Frame_objp, flFrametime));
    EXPECT_EQ(world.ai_of(light)->last_throttle, 0.123f);
    // A byte comparison: even the slightest turn of the lighter ship would show.
    EXPECT_EQ(memcmp(&before, &world.obj(light)->orient, sizeof(before)), 0);
    Frame_objp = world.obj(heavy);
    EXPECT_FALSE(ai_formation_fly(Frame_objp, flFrametime));
    EXPECT_EQ(world.ai_of(heavy)->last_throttle, 1.0f);  // far from its slot

    // Equal masses: the higher signature flies.
    world.obj(light)->phys_info.mass = 30.0f;
    // Clears the result of the first walk, so that the check below cannot pass on a stale object.
    info = {};
    dock_evaluate_tree(world.obj(light), &info, ai_heaviest_wing_object_cb);
    // The winner is worked out from the signatures, so the test does not rely on the order in
    // which they are given out at spawning.
    const object *expected = world.obj(light)->signature > world.obj(heavy)->signature ? world.obj(light)
                                                                                        : world.obj(heavy);
    EXPECT_EQ(info.results.objp_value, expected);

    dock_unlink_objects(world.obj(heavy), world.obj(other));
    dock_unlink_objects(world.obj(light), world.obj(heavy));
}

TEST_F(FormationTest, FollowerTurnsTowardTheLeadersOrientationWithoutBanking)
{
    const int lead = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int mate = spawn("Test Fighter", 0.0f, 0.0f, -100.0f, friendly_);
    make_wing({lead, mate});
    fly_waypoints_in_formation(lead);
    fly_waypoints_in_formation(mate);
    // Stops the turning towards a point, so that the change of roll measured below comes from
    // matching the leader's orientation.
    freeze_turns(mate);
    // The wingman is rolled 30 degrees against its leader.
    object *m = world.obj(mate);
    const float roll = 30.0f * 3.14159265f / 180.0f;
    const vec3d fwd = v3(0.0f, 0.0f, 1.0f);
    const vec3d up = v3(sinf(roll), cosf(roll), 0.0f);
    matrix_from_vectors(&m->orient, &fwd, &up, nullptr);
    // A leftover roll rate that the first formation frame has to zero.
    m->phys_info.rotvel = v3(0.0f, 0.0f, 0.7f);
    // The dot product of the two up vectors is cos 30 = 0.866 against a level leader and would be
    // 1 when fully matched, so a rise means the roll difference shrinks.
    const float before = vec3d_dot(&world.obj(lead)->orient.uvec, &m->orient.uvec);
    Frame_objp = m;
    for (int i = 0; i < 10; i++) {
        ai_formation_fly(Frame_objp, flFrametime);
        EXPECT_EQ(m->phys_info.rotvel.z, 0.0f);
    }
    EXPECT_GT(vec3d_dot(&world.obj(lead)->orient.uvec, &m->orient.uvec), before);
}

TEST_F(FormationTest, ObjectFormationSlotsCountShipsAheadAndFollowTheLeadersWaypoint)
{
    const int lead = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int a = spawn("Test Fighter", 0.0f, 0.0f, -2000.0f, friendly_);
    const int b = spawn("Test Fighter", 0.0f, 0.0f, -2000.0f, friendly_);
    for (int o : {a, b}) {
        ai_info *aip = world.ai_of(o);
        // This formation follows the ship in goal_obj and needs no wing record. Both ships name
        // the same leader, so their slots must be told apart by counting.
        aip->flags |= AI_FLAG_OBJECT_FORMATION;
        aip->goal_obj = lead;
        aip->mode = AI_MODE_NONE;
    }
    // Both are far from their slots and head for them; the second one's slot
    // is the one after the first's.
    Frame_objp = world.obj(b);
    EXPECT_FALSE(ai_formation_fly(Frame_objp, flFrametime));
    // A bad leader number ends the formation.
    world.ai_of(a)->goal_obj = MAX_OBJECTS + 5;
    Frame_objp = world.obj(a);
    // A leader number outside the object table clears the flag and hands the ship back to its own
    // mode.
    EXPECT_TRUE(ai_formation_fly(Frame_objp, flFrametime));
    EXPECT_FALSE(world.ai_of(a)->flags & AI_FLAG_OBJECT_FORMATION);
}

TEST_F(FormationTest, PlayerTurnIntensityRisesWithTheTurnAndHardTurnsSlowTheWing)
{
    const int lead = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int mate = spawn("Test Fighter", 0.0f, 0.0f, -150.0f, friendly_);
    player_obj = world.obj(lead);
    game_mode = GM_NORMAL;
    ai_info *aip = world.ai_of(mate);
    aip->flags |= AI_FLAG_OBJECT_FORMATION;
    aip->goal_obj = lead;
    set_speed(lead, 30.0f);
    object *l = world.obj(lead);
    // The leader turned 10 degrees about its up axis since the last frame.
    const float angle = 10.0f * 3.14159265f / 180.0f;
    // Only the forward and right vectors are replaced: a turn about the up axis leaves the up
    // vector as it was, and the three stay at right angles.
    l->last_orient = l->orient;
    l->last_orient.fvec = v3(sinf(angle), 0.0f, cosf(angle));
    l->last_orient.rvec = v3(cosf(angle), 0.0f, -sinf(angle));
    game_frame_count = 100;
    Frame_objp = world.obj(mate);
    ai_formation_fly(Frame_objp, flFrametime);
    const float t = flFrametime;
    const float g = 0.1f * 30.0f + 3.0f;
    // The gain is 0.1 x 30 + 3 = 6 and 1 - cos 10 = 0.01519. Over 1/30 s that adds 0.01519, which
    // the decay factor 1 - 0.2 / 30 reduces to about 0.01509.
    const float expected = g * (1.0f - cosf(angle)) * 5.0f * t * (1.0f - 0.2f * t);
    EXPECT_NEAR(Player_turn_intensity, expected, 1e-5f);
    // Once a frame only.
    ai_formation_fly(Frame_objp, flFrametime);
    // Several followers may ask in the same frame. Adding the turn per call would make the
    // intensity depend on the number of wingmen.
    EXPECT_NEAR(Player_turn_intensity, expected, 1e-5f);

    // Turning hard: the wing slows to 0.8 of the leader's speed (at most 20).
    Player_turn_intensity = 1.5f;
    // With no turn since the last frame nothing is added, and the new frame number allows an
    // update, so 1.5 merely decays to about 1.49.
    l->last_orient = l->orient;
    game_frame_count = 101;
    ai_formation_fly(Frame_objp, flFrametime);
    // 0.8 x 30 would be 24, so the cap of 20 decides here.
    EXPECT_NEAR(aip->last_throttle * world.ship_of(mate)->current_max_speed, 20.0f, 0.01f);
    game_frame_count = 0;
}

// A wing of four follows its leader through a right-angle turn of its
// waypoint lane and keeps its slots.
TEST_F(FormationTest, WingOfFourHoldsFormationThroughATurn)
{
    int ships[4];
    for (int i = 0; i < 4; i++) {
        ships[i] = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    }
    make_wing({ships[0], ships[1], ships[2], ships[3]});
    Waypoint_lists[0].count = 2;
    Waypoint_lists[0].waypoints[0] = v3(0.0f, 0.0f, 1500.0f);
    Waypoint_lists[0].waypoints[1] = v3(1500.0f, 0.0f, 1500.0f);
    for (int i = 0; i < 4; i++) {
        fly_waypoints_in_formation(ships[i]);
        if (i > 0) {
            // All four ships were spawned at the origin; the followers move to their slots before
            // the first step, so that they do not begin inside one another.
            ai_formation_slot_pos(&world.obj(ships[i])->pos, world.obj(ships[0]), i, 0);
        }
    }
    float worst_late = 0.0f;
    bool turned = false;
    for (int frame = 0; frame < 30 * 60; frame++) {
        world.step(1);
        // Kept once seen, because the lane repeats and the index can return to 0.
        turned = turned || world.ai_of(ships[0])->waypoint_index == 1;
        // Measuring starts 600 into the second leg, which leaves the wing room to settle after the
        // corner.
        if (turned && world.obj(ships[0])->pos.x > 600.0f) {
            for (int i = 1; i < 4; i++) {
                vec3d slot;
                ai_formation_slot_pos(&slot, world.obj(ships[0]), i, 0);
                const float d = vec3d_dist(&slot, &world.obj(ships[i])->pos);
                worst_late = d > worst_late ? d : worst_late;
            }
        }
        // Ends short of the waypoint at 1500, so the next turn does not enter the measurement.
        if (world.obj(ships[0])->pos.x > 1200.0f) {
            break;
        }
    }
    ASSERT_TRUE(turned);
    // Without this a leader that never came so far would leave worst_late at 0 and the distance
    // check would pass for nothing.
    ASSERT_GT(world.obj(ships[0])->pos.x, 1200.0f) << "the leader did not fly the second leg";
    EXPECT_LT(worst_late, 75.0f);
    for (int i = 0; i < 4; i++) {
        // An unchanged hull shows that no wingman was damaged by a collision in the turn.
        EXPECT_EQ(world.obj(ships[i])->hull_strength, world.ship_of(ships[i])->ship_max_hull_strength) << i;
    }
}

// ------------------------------------------------------------------ guarding

class GuardTest : public FormationTest {
protected:
    // Spawns a fighter that keeps station on the given object. The signature is stored beside the
    // object number, because a number can be used again by another object.
    int guard_of(int guarded, float x, float y, float z)
    {
        const int g = spawn("Test Fighter", x, y, z, friendly_);
        ai_info *aip = world.ai_of(g);
        aip->mode = AI_MODE_GUARD;
        aip->submode = GUARD_SUB_STATION;
        aip->guard_obj = guarded;
        aip->guard_sig = world.obj(guarded)->signature;
        aip->guard_offset = v3(0.0f, 0.0f, 0.0f);
        return g;
    }
};

TEST_F(GuardTest, GuardWithoutAShipToGuardGivesUp)
{
    const int charge = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int g = guard_of(charge, 0.0f, 0.0f, -100.0f);
    ai_info *aip = world.ai_of(g);
    Frame_objp = world.obj(g);
    // Still an object with an instance, but no longer a ship.
    obj_array[charge].type = OBJ_DEBRIS;
    // Giving up takes two frames: this call finds something that is not a ship and drops it but
    // stays in guard mode, and the next one, with nothing to guard, ends the mode.
    ai_guard(Frame_objp, flFrametime);
    // Put back before the checks, so that the rest of the test and the teardown find a ship again.
    obj_array[charge].type = OBJ_SHIP;
    EXPECT_EQ(aip->guard_obj, -1);
    EXPECT_EQ(aip->mode, AI_MODE_GUARD);
    ai_guard(Frame_objp, flFrametime);
    EXPECT_EQ(aip->mode, AI_MODE_NONE);
    // An unknown submode becomes station keeping and nothing else happens.
    aip->mode = AI_MODE_GUARD;
    aip->guard_obj = charge;
    aip->submode = 7;
    // A marker: if it is unchanged afterwards, the frame that corrected the submode did no flying.
    aip->last_throttle = 0.3f;
    ai_guard(Frame_objp, flFrametime);
    EXPECT_EQ(aip->submode, GUARD_SUB_STATION);
    EXPECT_EQ(aip->last_throttle, 0.3f);
}

TEST_F(GuardTest, CirclesAStillBigShipAtRadiiSetByDistance)
{
    const int charge = spawn("Test Corvette", 0.0f, 0.0f, 0.0f, friendly_);
    const float big_r = world.obj(charge)->radius;
    ASSERT_GE(big_r, 50.0f);
    ASSERT_LE(big_r, 500.0f);
    const int probe = guard_of(charge, 0.0f, 0.0f, 0.0f);
    freeze_turns(probe);
    const float own_r = world.obj(probe)->radius;
    const float m = world.ship_of(probe)->current_max_speed;
    // The draw is seeded with the object number, so the same guard gets the same value again and
    // the test can repeat it for its expected radii.
    const float r = seeded_rand_float(probe);
    // Facing +z from +x of the charge, the circle point of radius rho is
    // (rho, 0, rho): k = rho / |(rho - d, 0, rho)|.
    auto k_for = [](float rho, float d) { return rho / sqrtf((rho - d) * (rho - d) + rho * rho); };
    struct Case {
        const char *what;
        float dist;
        float throttle;
    };
    // Distances are taken between the hulls: the far case leaves a gap of 260 and the middle one a
    // gap of 100.
    const float far_d = own_r + 260.0f + big_r;
    const float mid_d = own_r + big_r + 100.0f;
    const float far_k = k_for(big_r * (1.0f + 0.5f * r), far_d);
    const float mid_k = k_for(big_r * (1.5f + 0.5f * r), mid_d);
    // (k + 1) / 2 turns the cosine between nose and circle point into a throttle: 1 when heading
    // straight for it, 0 when facing away. With radii 10 and 100 and r = 0, the far case has d =
    // 370 and k = 100 / 287.9 = 0.347, so the throttle is 0.674. In the ring the speed is also
    // held to a tenth of the gap, here 100 / 10 = 10, and inside it the throttle lies between 0.5
    // and 0.75 whatever the facing.
    const Case cases[] = {
        {"beyond the ring", far_d, (far_k + 1.0f) / 2.0f},
        {"in the ring, closing", mid_d, (mid_k + 1.0f) / 2.0f * ((mid_d - big_r - own_r) / 10.0f) / m},
        {"inside", big_r - 20.0f, 0.25f * r + 0.5f},
    };
    for (const Case &c : cases) {
        object *o = world.obj(probe);
        o->pos = v3(c.dist, 0.0f, 0.0f);
        matrix_set_identity(&o->orient);
        set_speed(probe, 0.0f);
        world.ai_of(probe)->guard_offset = v3(0.0f, 0.0f, 0.0f);
        Frame_objp = o;
        ai_guard(Frame_objp, flFrametime);
        EXPECT_NEAR(world.ai_of(probe)->last_throttle, c.throttle, 1e-4f) << c.what;
    }
}

TEST_F(GuardTest, CirclePointAimsBesideTheCentreAtTheRadius)
{
    const int f = spawn("Test Fighter", 0.0f, 0.0f, -1000.0f, friendly_);
    // The expected value is computed from the nose after the call, so the call must not turn it.
    freeze_turns(f);
    const vec3d centre = v3(0.0f, 0.0f, 0.0f);
    // Facing slightly right of the centre: the circle point lies short of
    // the centre by the radius and off to the side by the radius times the
    // sine of the nose's angle off the centre (the side vector is not
    // normalised).
    object *o = world.obj(f);
    vec3d fwd = v3(0.1f, 0.0f, 1.0f);
    vec3d_normalize(&fwd);
    matrix_from_vectors(&o->orient, &fwd, nullptr, nullptr);
    Frame_objp = o;
    const float k = ai_circle_point(o, &centre, 200.0f, flFrametime);
    // The nose's x is 0.1 / sqrt(1.01) = 0.0995, so the goal is (19.9, 0, -200): the sideways part
    // is far smaller than the radius.
    vec3d goal = v3(200.0f * fwd.x, 0.0f, -200.0f);
    vec3d dir;
    vec3d_normalized_dir(&dir, &goal, &o->pos);
    EXPECT_NEAR(k, vec3d_dot(&dir, &o->orient.fvec), 1e-4f);
}

TEST_F(GuardTest, StationKeepingBesideAMovingCharge)
{
    const int charge = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    set_speed(charge, 30.0f);
    const int g = guard_of(charge, 0.0f, 0.0f, 0.0f);
    freeze_turns(g);
    ai_info *aip = world.ai_of(g);
    const float m = world.ship_of(g)->current_max_speed;
    struct Case {
        const char *what;
        vec3d offset;   // the station
        vec3d pos;      // the guard
        float speed;    // expected
    };
    // Speeds are set around the charge's 30. Facing a station 100 away gives 60 / 20 + 30 = 33,
    // and having passed it by 100 gives 30 - 10 = 20. Within 20 of it the corrections are small: 2
    // + 30 = 32 short of it and 30 - 2 - 1 = 27 past it.
    const Case cases[] = {
        {"behind its station, facing it", v3(100.0f, 0.0f, 0.0f), v3(100.0f, 0.0f, -100.0f),
         (100.0f - 40.0f) / 20.0f + 30.0f},
        {"past its station", v3(100.0f, 0.0f, 0.0f), v3(100.0f, 0.0f, 100.0f), 30.0f - 100.0f / 10.0f},
        {"on station, facing it", v3(100.0f, 0.0f, 0.0f), v3(100.0f, 0.0f, -20.0f), 0.1f * 20.0f + 30.0f},
        {"on station, past it", v3(100.0f, 0.0f, 0.0f), v3(100.0f, 0.0f, 20.0f), 30.0f - 0.1f * 20.0f - 1.0f},
    };
    for (const Case &c : cases) {
        // Set again in each case, because a guard frame may choose another station.
        aip->guard_offset = c.offset;
        object *o = world.obj(g);
        o->pos = c.pos;
        matrix_set_identity(&o->orient);
        Frame_objp = o;
        ai_guard(Frame_objp, flFrametime);
        EXPECT_NEAR(aip->last_throttle * m, c.speed, 0.01f) << c.what;
    }
    // A station that fell behind the charge (as seen from the guard) is
    // chosen anew.
    aip->guard_offset = v3(0.0f, 0.0f, 100.0f);
    world.obj(g)->pos = v3(0.0f, 0.0f, -150.0f);
    ai_guard(Frame_objp, flFrametime);
    // The new station is not foretold; a change in any one component is enough.
    EXPECT_FALSE(aip->guard_offset.x == 0.0f && aip->guard_offset.y == 0.0f && aip->guard_offset.z == 100.0f);
}

TEST_F(GuardTest, BigShipAxisPositionAndPatrolRedrawInterval)
{
    const int big = spawn("Test Corvette", 0.0f, 0.0f, 0.0f, friendly_);
    const int f = spawn("Test Fighter", 60.0f, 0.0f, 100.0f, friendly_);
    vec3d x, n;
    float h;
    // The fighter's place is split along the big ship's long axis: the return value is the
    // distance along it, x the point on the axis and n the unit direction from there out to the
    // fighter.
    EXPECT_NEAR(ai_big_ship_axis_position(world.obj(f), world.obj(big), &x, &n, &h), 100.0f, 1e-4f);
    expect_vec_near(x, v3(0.0f, 0.0f, 100.0f));
    expect_vec_near(n, v3(1.0f, 0.0f, 0.0f));
    const loaded_model *pm = model_get_polymodel(world.ship_of(big)->model_num);
    // The height is the largest sideways or vertical reach of the model's box from the axis, not
    // an average of the sides.
    EXPECT_NEAR(h, fmaxf(fmaxf(-pm->box_min.x, pm->box_max.x), fmaxf(-pm->box_min.y, pm->box_max.y)), 1e-4f);

    // The patrol point holds for 32 s on a ship 999 long, 64 s on one 1000
    // long, and stays on the ship.
    const fix second = 65536;
    struct Case {
        float length;
        int period_s;
    };
    // 999 and 1000 stand on either side of the step from 32 to 64 seconds.
    for (const Case &c : {Case{999.0f, 32}, Case{1000.0f, 64}, Case{4000.0f, 256}}) {
        for (int objnum : {3, 8, 21}) {
            const float start = ai_guard_patrol_position(objnum, -500.0f, c.length, 0);
            // One tick before the period ends the point must still be the same; the check at the
            // full period below expects a fresh draw, with seed 2 for object 3 and seed 9 for
            // object 8.
            EXPECT_EQ(ai_guard_patrol_position(objnum, -500.0f, c.length, c.period_s * second - 1), start);
            EXPECT_GE(start, -500.0f);
            EXPECT_LE(start, -500.0f + c.length);
            // The next period draws with the next seed.
            EXPECT_EQ(ai_guard_patrol_position(objnum, -500.0f, c.length, c.period_s * second),
                      -500.0f + c.length * seeded_rand_float(objnum ^ 1));
        }
    }
}

// ------------------------------------------------------------------ stay near

TEST_F(FormationTest, StayNearHoldsWithinRangeAndClosesBeyond)
{
    const int goal = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int f = spawn("Test Fighter", 0.0f, 0.0f, -300.0f, friendly_);
    ai_info *aip = world.ai_of(f);
    aip->mode = AI_MODE_STAY_NEAR;
    aip->goal_obj = goal;
    aip->goal_sig = world.obj(goal)->signature;
    aip->stay_near_range = 400.0f;
    // A marker for the first call: at 300, inside the range of 400, the ship is left as it is.
    aip->last_throttle = 0.33f;
    Frame_objp = world.obj(f);
    ai_stay_near(Frame_objp, flFrametime);
    EXPECT_EQ(aip->last_throttle, 0.33f);
    world.obj(f)->pos = v3(0.0f, 0.0f, -800.0f);
    ai_stay_near(Frame_objp, flFrametime);
    // 800 / 400 - 0.8 = 1.2, so the recorded throttle is the raw request and may exceed 1.
    EXPECT_NEAR(aip->last_throttle, 800.0f / 400.0f - 0.8f, 1e-5f);
    // A goal that is gone ends the mode.
    aip->goal_sig++;
    // The object still exists, but a signature that no longer matches counts as a goal that is
    // gone.
    ai_stay_near(Frame_objp, flFrametime);
    EXPECT_EQ(aip->mode, AI_MODE_NONE);
}

TEST_F(FormationTest, ChaseWithoutEnemyCirclesItsStationAndKeepsClearOfTheIgnored)
{
    const int f = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    ai_info *aip = world.ai_of(f);
    const float cls = Ship_classes[world.ship_of(f)->ship_class].max_speed;
    const float m = world.ship_of(f)->current_max_speed;
    aip->ignore_obj = AI_IGNORE_EMPTY;
    aip->station_point = v3(0.0f, 0.0f, 1000.0f);
    ai_chase_without_enemy(world.obj(f), flFrametime);
    // The station 1000 away is drawn in to 100 from the ship, along the same direction.
    expect_vec_near(aip->station_point, v3(0.0f, 0.0f, 100.0f));
    // The speed is a quarter of the class's top speed, while the throttle is a fraction of the
    // ship's current one, hence the product with m.
    EXPECT_NEAR(aip->last_throttle * m, 0.25f * cls, 0.01f);

    const int ignored = spawn("Test Fighter", 0.0f, 0.0f, 500.0f, hostile_);
    aip->ignore_obj = ignored;
    aip->ignore_sig = world.obj(ignored)->signature;
    ai_chase_without_enemy(world.obj(f), flFrametime);
    const float q = 2.0f * world.obj(ignored)->radius;
    // The nearer the ignored ship, the faster this one flies. With a radius of 10, q is 20 and the
    // factor is 1.25 - 500 / 1520 = 0.92.
    EXPECT_NEAR(aip->last_throttle * m, (1.25f - 500.0f / (q + 1500.0f)) * cls, 0.01f);
    // Once the ignored ship is gone, the station holds again.
    aip->ignore_sig++;
    // Cleared so that the value checked next must come from this call.
    aip->last_throttle = 0.0f;
    ai_chase_without_enemy(world.obj(f), flFrametime);
    EXPECT_NEAR(aip->last_throttle * m, 0.25f * cls, 0.01f);
}

}  // namespace
