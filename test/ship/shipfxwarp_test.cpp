// Warps: times and radii by class keys and sizes, the warp-in stages on the
// game clock, the warp-out geometry (normal, docked, huge, the player's,
// through a jump-portal device) and the warp-out's end or cancellation.

#include "shipfx_fixture.h"

#include "fireball/fireballs_internal.h"
#include "io/timer.h"

namespace {

using shipfxtest::ShipFxWorld;

// Exercises the arrival and departure warps of ships in a stepped world. The first tests call the
// time, radius and geometry functions directly; the later ones start a warp and follow the ship's
// flags, its physics and the warp fireball while frames pass. An arrival runs through two stages,
// first the opening of the effect and then the flight at warp speed. A departure opens its effect
// ahead of the ship, and the ship is gone once it has flown through. Expected values are mostly
// recomputed from the model's box, the radius and the class keys. The cases share global state
// such as player_obj, game_mode, Ship_classes and Fireball_types, so a value changed by one step
// shapes the steps after it.
class ShipFxWarp : public ShipFxWorld {};

// Arrival and departure are looked up separately: a class can give a time for one and a speed for
// the other, and a speed becomes a time by dividing the ship's length by it. Only without such
// keys does the radius decide.
TEST_F(ShipFxWarp, WarpTimesFollowTheClassKeysThenTheRadius)
{
    const int timed = spawn("Fx Timed", 0.0f, 0.0f, 0.0f);
    const int plain = spawn("Fx Fighter", 100.0f, 0.0f, 0.0f);
    object *t = world.obj(timed);
    object *p = world.obj(plain);
    const float length = ship_get_length(world.ship_of(timed));
    ASSERT_GT(length, 1.0f);
    EXPECT_FLOAT_EQ(shipfx_get_warp_distance(t), length);

    // Time beats speed on arrival; speed gives the departure.
    EXPECT_FLOAT_EQ(shipfx_get_warp_time(t, WD_WARP_IN), 3.0f);
    EXPECT_FLOAT_EQ(shipfx_get_warp_time(t, WD_WARP_OUT), length / 50.0f);
    EXPECT_FLOAT_EQ(ship_get_warpout_speed(t), 50.0f);

    // No keys: the time by radius, for arrival and for departure.
    const struct {
        // Between radius 15 and 1390 the time rises in a straight line from 1.5 to 7 seconds, and
        // it is held at those ends outside. For 702.5 that is 1.5 + 5.5 x 687.5 / 1375 = 4.25.
        float radius;
        float seconds;
    } by_radius[] = {{5.0f, 1.5f}, {15.0f, 1.5f}, {702.5f, 4.25f}, {1390.0f, 7.0f}, {9000.0f, 7.0f}};
    for (const auto &c : by_radius) {
        SCOPED_TRACE(c.radius);
        p->radius = c.radius;
        EXPECT_NEAR(shipfx_get_warp_time(p, WD_WARP_IN), c.seconds, 1e-4f);
        EXPECT_NEAR(shipfx_get_warp_time(p, WD_WARP_OUT), c.seconds, 1e-4f);
    }

    // The player's ship leaves at its class's player speed, or 40.
    player_obj = p;
    // The length was measured on the other ship, so this holds only while both classes have the
    // same length. The radius is still 9000 from the last case and would give 7 seconds, which
    // shows that the player's speed goes before the radius rule.
    EXPECT_FLOAT_EQ(shipfx_get_warp_time(p, WD_WARP_OUT), length / 40.0f);
    Ship_classes[world.ship_of(plain)->ship_class].player_warpout_speed = 25.0f;
    EXPECT_FLOAT_EQ(shipfx_get_warp_time(p, WD_WARP_OUT), length / 25.0f);
    // The class entry outlives this ship, so the speed is cleared again; 0 means that no player
    // speed is given.
    Ship_classes[world.ship_of(plain)->ship_class].player_warpout_speed = 0.0f;
}

// Three sources in order of precedence: a docked group's size, then the class's own radius for
// that direction, then the model's box.
TEST_F(ShipFxWarp, EffectRadiusComesFromTheClassTheBoxOrTheDockedGroup)
{
    const int timed = spawn("Fx Timed", 0.0f, 0.0f, 0.0f);
    const int plain = spawn("Fx Fighter", 100.0f, 0.0f, 0.0f);
    // The class names a radius for its arrival only, so the departure of the same ship below falls
    // back to the box.
    EXPECT_FLOAT_EQ(shipfx_warp_effect_radius(world.obj(timed), WD_WARP_IN), 50.0f);
    // 1.5 x the larger of width (4) and height (2).
    const loaded_model *pm = model_get_polymodel(world.ship_of(timed)->model_num);
    const float wide = pm->box_max.x - pm->box_min.x;
    // With a width of 4 this is 1.5 x 4 = 6.
    EXPECT_FLOAT_EQ(shipfx_warp_effect_radius(world.obj(timed), WD_WARP_OUT), 1.5f * wide);
    // The width comes from the first ship's model, so the two classes must be equally wide for
    // this to hold.
    EXPECT_FLOAT_EQ(shipfx_warp_effect_radius(world.obj(plain), WD_WARP_IN), 1.5f * wide);

    dock_link_objects(world.obj(timed), 0, world.obj(plain), 0);
    const float group = dock_group_radius_across_axis(world.obj(timed), DOCK_AXIS_FORWARD);
    // The group has to be larger than the class's 50, otherwise the next check could not tell
    // clearly that docking overrides the class's radius.
    EXPECT_GT(group, 50.0f);
    EXPECT_FLOAT_EQ(shipfx_warp_effect_radius(world.obj(timed), WD_WARP_IN), 3.0f * group);
    dock_unlink_objects(world.obj(timed), world.obj(plain));
}

// Follows one arrival from start to finish. The frame counts rely on a step of about 33 ms, and
// the stage ends are approached from both sides: still in the stage just before its end, out of it
// just after.
TEST_F(ShipFxWarp, WarpInOpensThenFliesOutAtWarpSpeed)
{
    const int me = spawn("Fx Timed", 0.0f, 0.0f, 0.0f);
    object *o = world.obj(me);
    ship *s = world.ship_of(me);
    shipfx_start_warp_in(o);
    // Masking with both arrival bits and comparing for equality also proves that stage 2 has not
    // been set yet.
    EXPECT_EQ(s->flags & SHIP_ARRIVING, (uint)SHIP_ARRIVING_STAGE_1);
    EXPECT_FALSE(o->phys_info.flags & PF_WARP_IN);
    // The effect sits one radius ahead, at the class's radius, and faces
    // the ship's way.
    ASSERT_EQ(fireball_count(), 1);
    const fireball *fb = last_fireball();
    EXPECT_EQ(fb->type, FIREBALL_WARP);
    EXPECT_EQ(fb->orient, 0);
    EXPECT_FLOAT_EQ(obj_array[fb->objnum].radius, 50.0f);
    EXPECT_EQ(obj_array[fb->objnum].parent, me);
    // Seven seconds outlast the 2 seconds of opening and the 3 seconds of flight, so the hole does
    // not vanish while the ship is still coming through.
    EXPECT_FLOAT_EQ(fireball_lifetime(&obj_array[fb->objnum]), 7.0f);
    // The ship stands at the origin and looks along z, so the effect's z is simply its distance
    // ahead.
    EXPECT_FLOAT_EQ(s->warp_effect_pos.z, o->radius);
    EXPECT_FLOAT_EQ(s->warp_effect_normal.z, 1.0f);

    // A second start changes nothing.
    const int end = s->warp_end_time;
    // Some time must pass before the second call. In the same frame a restarted stage could get
    // the same end time and the check below would miss it.
    world.step(3);
    shipfx_start_warp_in(o);
    EXPECT_EQ(fireball_count(), 1);
    EXPECT_EQ(s->warp_end_time, end);

    // Stage 1 lasts 2 s of game time.
    const int open_ms = timestamp_until(end);
    // The division rounds down, so the steps stop short of the end. After three frames about 1900
    // ms are left, which gives 57 frames or roughly 1881 ms.
    world.step(open_ms / 33);
    EXPECT_TRUE(s->flags & SHIP_ARRIVING_STAGE_1);
    uint flags = s->flags;
    // Single steps catch the very frame in which the stage changes, so that the speed and the new
    // end time are read before the flight has gone on. Ten frames are the limit if the change
    // never comes.
    for (int i = 0; i < 10 && (flags & SHIP_ARRIVING_STAGE_1); i++) {
        world.step(1);
        flags = s->flags;
    }
    ASSERT_TRUE(flags & SHIP_ARRIVING_STAGE_2);
    EXPECT_TRUE(o->phys_info.flags & PF_WARP_IN);
    // The 3 is the class's arrival time in seconds: the ship covers its warp distance, here its
    // own length, in that time.
    const float warp_speed = shipfx_get_warp_distance(o) / 3.0f;
    EXPECT_NEAR(o->phys_info.vel.z, warp_speed, 0.5f);
    // The ramped velocity has to be set along with the real one, while the thrust stays at zero:
    // the ship is carried by the warp and not by its engines.
    EXPECT_FLOAT_EQ(o->phys_info.prev_ramp_vel.z, warp_speed);
    EXPECT_FLOAT_EQ(o->phys_info.forward_thrust, 0.0f);
    // The end time now belongs to stage 2; 40 ms leave room for about one frame.
    EXPECT_NEAR(timestamp_until(s->warp_end_time), 3000, 40);

    // Stage 2 lasts the warp time; then the ship is simply flying.
    world.step(90);  // 2970 ms
    EXPECT_TRUE(s->flags & SHIP_ARRIVING_STAGE_2);
    // Two more frames make about 3036 ms, just past the 3 seconds.
    world.step(2);
    EXPECT_FALSE(s->flags & SHIP_ARRIVING);
    EXPECT_FALSE(o->phys_info.flags & PF_WARP_IN);
    // This class needs no slowing down after the warp; the next test has a ship that does.
    EXPECT_FALSE(o->phys_info.flags & PF_ARRIVING);
}

TEST_F(ShipFxWarp, ASupercapSlowsDownAfterItsWarpIn)
{
    const int me = spawn("Fx Titan", 0.0f, 0.0f, 0.0f);
    object *o = world.obj(me);
    ship *s = world.ship_of(me);
    shipfx_start_warp_in(o);
    ASSERT_TRUE(s->flags & SHIP_ARRIVING_STAGE_1);
    // The limit of 600 frames, close to 20 seconds, keeps a stuck arrival from hanging the test;
    // the check after the loop tells the two endings apart.
    for (int i = 0; i < 600 && (s->flags & SHIP_ARRIVING); i++) {
        world.step(1);
    }
    EXPECT_FALSE(s->flags & SHIP_ARRIVING);
    // Its warp speed was far above its top speed: the physics bleeds it off.
    EXPECT_TRUE(o->phys_info.flags & PF_ARRIVING);
}

// In each case the call returns with the ship already arrived and no arrival flag left on it. The
// case that wipes the warp fireball's type comes last, since without that type the earlier ones
// could show no fireball for the wrong reason.
TEST_F(ShipFxWarp, ShipsThatCannotMakeTheirEffectArriveAtOnce)
{
    // The mission's no-arrival-warp flag.
    const int quiet = spawn("Fx Fighter", 0.0f, 0.0f, 0.0f);
    world.ship_of(quiet)->flags |= SHIP_NO_ARRIVAL_WARP;
    // Set by hand so that the check below proves the call clears it, not merely that it was never
    // set.
    world.obj(quiet)->phys_info.flags |= PF_WARP_IN;
    shipfx_start_warp_in(world.obj(quiet));
    EXPECT_FALSE(world.ship_of(quiet)->flags & SHIP_ARRIVING);
    EXPECT_FALSE(world.obj(quiet)->phys_info.flags & PF_WARP_IN);
    EXPECT_EQ(fireball_count(), 0);

    // The other style with an animation that does not exist.
    const int sweeper = spawn("Fx Sweeper", 100.0f, 0.0f, 0.0f);
    shipfx_start_warp_in(world.obj(sweeper));
    EXPECT_FALSE(world.ship_of(sweeper)->flags & SHIP_ARRIVING);
    EXPECT_EQ(world.ship_of(sweeper)->warp_anim_bitmap, -1);

    // No warp effect to be had.
    memset(&Fireball_types[FIREBALL_WARP], 0, sizeof(Fireball_types[FIREBALL_WARP]));
    const int plain = spawn("Fx Fighter", 200.0f, 0.0f, 0.0f);
    shipfx_start_warp_in(world.obj(plain));
    EXPECT_FALSE(world.ship_of(plain)->flags & SHIP_ARRIVING);
    EXPECT_EQ(fireball_count(), 0);
}

// Starting the warp on a docked ship that is not the leader does nothing, and the leader's start
// makes one effect for the whole group. Without this rule each member would open a hole of its
// own.
TEST_F(ShipFxWarp, ADockedGroupArrivesWithItsLeader)
{
    const int big = spawn("Fx Cruiser", 0.0f, 0.0f, 0.0f);
    const int small = spawn("Fx Fighter", 0.0f, 40.0f, 0.0f);
    dock_link_objects(world.obj(big), 0, world.obj(small), 0);
    world.ship_of(big)->flags |= SHIP_DOCK_LEADER;
    shipfx_start_warp_in(world.obj(small));
    EXPECT_FALSE(world.ship_of(small)->flags & SHIP_ARRIVING);
    EXPECT_EQ(fireball_count(), 0);
    shipfx_start_warp_in(world.obj(big));
    EXPECT_TRUE(world.ship_of(big)->flags & SHIP_ARRIVING_STAGE_1);
    ASSERT_EQ(fireball_count(), 1);
    // The group's effect is three times its radius across the nose.
    EXPECT_FLOAT_EQ(obj_array[last_fireball()->objnum].radius,
                    3.0f * dock_group_radius_across_axis(world.obj(big), DOCK_AXIS_FORWARD));
    dock_unlink_objects(world.obj(big), world.obj(small));
}

TEST_F(ShipFxWarp, ArrivalThroughAPortalDeviceUsesItsHoleAndItsFacing)
{
    const int portal = spawn("Fx Portal", 0.0f, 0.0f, 0.0f);
    // The ship faces away from the device, along negative z. That makes the sign of the offset and
    // of the plane's normal visible, which a ship with the default heading would hide.
    const matrix back = heading(180.0f);
    const int me = spawn("Fx Fighter", 0.0f, 0.0f, -500.0f, &back);
    ship *s = world.ship_of(me);
    s->special_warp_objnum = portal;
    shipfx_start_warp_in(world.obj(me));
    ASSERT_TRUE(s->flags & SHIP_ARRIVING_STAGE_1);
    const fireball *fb = last_fireball();
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->type, FIREBALL_AMBRITH_WARP);
    // The hole belongs to the device here, while in an ordinary warp the ship itself is the
    // parent.
    EXPECT_EQ(obj_array[fb->objnum].parent, portal);
    // At most 0.8 of the device's radius.
    EXPECT_LE(obj_array[fb->objnum].radius, 0.8f * world.obj(portal)->radius + 1e-3f);
    // Offset from the ship by its stern distance; the plane faces the ship's
    // way.
    const loaded_model *pm = model_get_polymodel(s->model_num);
    EXPECT_NEAR(s->warp_effect_pos.z, -500.0f + pm->box_min.z, 1e-3f);
    EXPECT_GT(vec3d_dot(&s->warp_effect_normal, &world.obj(me)->orient.fvec), 0.0f);

    // A device that is not a portal is forgotten.
    const int other = spawn("Fx Fighter", 300.0f, 0.0f, 0.0f);
    // The number names a valid object, but a fighter. The start drops it to -1 and goes on with an
    // ordinary warp instead of failing.
    world.ship_of(other)->special_warp_objnum = me;
    shipfx_start_warp_in(world.obj(other));
    EXPECT_EQ(world.ship_of(other)->special_warp_objnum, -1);
    EXPECT_EQ(last_fireball()->type, FIREBALL_WARP);
}

// ------------------------------------------------------------ warp-out

TEST_F(ShipFxWarp, WarpOutGeometryByKindOfShip)
{
    const int fighter = spawn("Fx Timed", 0.0f, 0.0f, 0.0f);
    const int capital = spawn("Fx Capital", 5000.0f, 0.0f, 0.0f);
    const int player = spawn("Fx Fighter", -5000.0f, 0.0f, 0.0f);

    struct Case {
        const char *what;
        int objnum;
    };
    // The three kinds share one formula for the time, the flight to the effect added to the plain
    // warp time, and differ in the speed and in the distance d.
    for (const Case &c : {Case{"small", fighter}, Case{"huge", capital}, Case{"player", player}}) {
        SCOPED_TRACE(c.what);
        object *o = world.obj(c.objnum);
        // Set anew for each case, because the player's rules apply only to the object that
        // player_obj points at.
        player_obj = c.objnum == player ? o : nullptr;
        const loaded_model *pm = model_get_polymodel(world.ship_of(c.objnum)->model_num);
        float speed = 0.0f;
        float time = 0.0f;
        vec3d pos;
        ASSERT_EQ(shipfx_warp_out_geometry(o, &speed, &time, &pos), 0);
        const float base_time = shipfx_get_warp_time(o, WD_WARP_OUT);
        // For the class with a departure speed of 50 this gives the 50 back, since its time was
        // the length divided by 50.
        float expect_speed = shipfx_get_warp_distance(o) / base_time;
        float d;
        if (c.objnum == player) {
            // 0.8 of its top forward speed of 70.
            expect_speed = 56.0f;
        }
        if (c.objnum == capital) {
            d = 0.5f * ship_get_length(world.ship_of(c.objnum));
        } else {
            // A radius and a half of clearance plus two seconds of flight: at speed 50 that is 1.5
            // x radius + 100.
            d = 1.5f * o->radius + 2.0f * expect_speed;
        }
        EXPECT_NEAR(speed, expect_speed, 1e-3f);
        EXPECT_NEAR(time, base_time + d / expect_speed, 1e-3f);
        // Only the position gets the stern distance, after the time has been checked with the
        // shorter d. Subtracting the negative box_min.z moves the effect further ahead.
        if (c.objnum == capital) {
            d -= pm->box_min.z;
        }
        EXPECT_NEAR(pos.x, o->pos.x + pm->autocentre.x, 1e-2f);
        EXPECT_NEAR(pos.z, o->pos.z + pm->autocentre.z + d, 1e-2f);
    }

    // A fast player's ship is held to 65.
    object *p = world.obj(player);
    player_obj = p;
    // 0.8 x 100 would be 80, so the upper limit decides.
    p->phys_info.max_vel.z = 100.0f;
    float speed = 0.0f;
    float time = 0.0f;
    vec3d pos;
    shipfx_warp_out_geometry(p, &speed, &time, &pos);
    EXPECT_FLOAT_EQ(speed, 65.0f);
}

// For a docked group the centre and the half extent along the nose take the place of the single
// ship's own centre and radius; the two seconds of flight stay.
TEST_F(ShipFxWarp, ADockedGroupLeavesFromItsCentre)
{
    const int big = spawn("Fx Cruiser", 0.0f, 0.0f, 0.0f);
    const int small = spawn("Fx Fighter", 0.0f, 40.0f, 0.0f);
    dock_link_objects(world.obj(big), 0, world.obj(small), 0);
    float speed = 0.0f;
    float time = 0.0f;
    vec3d pos;
    ASSERT_EQ(shipfx_warp_out_geometry(world.obj(big), &speed, &time, &pos), 0);
    vec3d centre;
    dock_group_centre(&centre, world.obj(big));
    const float half = dock_group_extent_along_axis(world.obj(big), DOCK_AXIS_FORWARD);
    const float d = 1.5f * half + 2.0f * speed;
    EXPECT_NEAR(pos.y, centre.y, 1e-3f);
    EXPECT_NEAR(pos.z, centre.z + d, 1e-2f);
    dock_unlink_objects(world.obj(big), world.obj(small));
}

// The special geometry returns 0 when the device can be used. The normal geometry is asked about
// the same ship as well: it must give the device's plane when the special one succeeds and the
// usual point ahead when it does not.
TEST_F(ShipFxWarp, SpecialWarpOutNeedsAPortalAheadAndFacingIt)
{
    const int portal = spawn("Fx Portal", 0.0f, 0.0f, 1000.0f);
    const struct {
        const char *cls;
        float heading_deg;
        float z;
        bool multi;
        bool ok;
    } cases[] = {
        {"Fx Fighter", 0.0f, 0.0f, false, true},      // straight at it
        {"Fx Fighter", 40.0f, 0.0f, false, true},     // within 45 degrees
        {"Fx Fighter", 50.0f, 0.0f, false, false},    // beyond 45 degrees
        {"Fx Cruiser", 25.0f, -3000.0f, false, true}, // big: within 30 degrees
        {"Fx Cruiser", 35.0f, -3000.0f, false, false},
        {"Fx Fighter", 0.0f, 998.0f, false, false},   // its stern not yet at the plane
        {"Fx Fighter", 0.0f, 0.0f, true, false},      // never in multiplayer
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.heading_deg) + " " + std::to_string(c.z));
        const matrix m = heading(c.heading_deg);
        const int me = spawn(c.cls, 0.0f, 0.0f, c.z, &m);
        object *o = world.obj(me);
        world.ship_of(me)->special_warp_objnum = portal;
        game_mode = c.multi ? GM_MULTIPLAYER : GM_NORMAL;
        float speed = 0.0f;
        float time = 0.0f;
        vec3d pos = {0.0f, 0.0f, 0.0f};
        const int r = shipfx_special_warp_out_geometry(o, &speed, &time, &pos);
        EXPECT_EQ(r == 0, c.ok);
        float n_speed = 0.0f;
        float n_time = 0.0f;
        vec3d n_pos;
        shipfx_warp_out_geometry(o, &n_speed, &n_time, &n_pos);
        if (c.ok) {
            // The effect sits where the nose line meets the device's plane.
            EXPECT_NEAR(pos.z, 1000.0f, 1e-2f);
            EXPECT_NEAR(n_pos.z, 1000.0f, 1e-2f);
            const loaded_model *pm = model_get_polymodel(world.ship_of(me)->model_num);
            // The distance along the nose line is the gap in z divided by the cosine of the
            // heading. For 40 degrees a gap of 1000 becomes about 1305.
            const float t = (1000.0f - c.z - pm->autocentre.z) / cosf(c.heading_deg * 3.14159265f / 180.0f);
            const float base = shipfx_get_warp_time(o, WD_WARP_OUT);
            // The stern distance is taken off the way to the plane, as box_min.z is negative,
            // before it is turned into seconds and added to the warp time.
            EXPECT_NEAR(time, base + (t + pm->box_min.z) / speed, 1e-2f);
        } else {
            // The normal geometry in front of the ship.
            const loaded_model *pm = model_get_polymodel(world.ship_of(me)->model_num);
            vec3d rel;
            vec3d_sub(&rel, &n_pos, &o->pos);
            vec3d_sub_from(&rel, &pm->autocentre);
            const float d = o->radius * 1.5f + 2.0f * n_speed;
            // Measured along the ship's own nose, so the check works for turned ships too.
            EXPECT_NEAR(vec3d_dot(&rel, &o->orient.fvec), d, 1e-2f);
        }
        game_mode = GM_NORMAL;
        obj_delete(me);
    }
}

// A ship told to depart flies up to warp speed and opens its hole where the
// departure geometry puts it: through the portal device it names when it
// faces the device, in front of itself otherwise.
TEST_F(ShipFxWarp, ADepartureOpensItsHoleThroughThePortalItFaces)
{
    const int portal = spawn("Fx Portal", 0.0f, 0.0f, 1000.0f);
    const struct {
        const char *what;
        float heading_deg;
        bool through_portal;
    } cases[] = {
        {"facing the portal", 0.0f, true},
        {"50 degrees off it", 50.0f, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const matrix m = heading(c.heading_deg);
        const int me = spawn("Fx Fighter", 0.0f, 0.0f, 0.0f, &m);
        object *o = world.obj(me);
        ship *s = world.ship_of(me);
        s->special_warp_objnum = portal;
        ASSERT_EQ(mission_do_departure(o), 1);
        // The hole does not open with the order: the ship has to reach its warp speed first, so
        // the flag is awaited for up to 300 frames.
        for (int i = 0; i < 300 && !(s->flags & SHIP_DEPART_WARP); i++) {
            world.step(1);
        }
        ASSERT_TRUE(s->flags & SHIP_DEPART_WARP);
        const fireball *fb = last_fireball();
        ASSERT_NE(fb, nullptr);
        vec3d ahead;
        vec3d_sub(&ahead, &s->warp_effect_pos, &o->pos);
        EXPECT_GT(vec3d_dot(&ahead, &o->orient.fvec), 0.0f);
        if (c.through_portal) {
            EXPECT_EQ(fb->type, FIREBALL_AMBRITH_WARP);
            EXPECT_EQ(obj_array[fb->objnum].parent, portal);
            // On the device's plane, facing back at the ship.
            EXPECT_NEAR(s->warp_effect_pos.z, 1000.0f, 1e-2f);
            EXPECT_LT(vec3d_dot(&s->warp_effect_normal, &o->orient.fvec), 0.0f);
        } else {
            EXPECT_EQ(fb->type, FIREBALL_WARP);
            EXPECT_EQ(obj_array[fb->objnum].parent, me);
            // The device's plane lies at 1000, so a hole short of 900 cannot be on it.
            EXPECT_LT(s->warp_effect_pos.z, 900.0f);
        }
        // Both objects go before the next heading is tried, so that no hole or ship is left over
        // from this one.
        obj_delete(fb->objnum);
        obj_delete(me);
    }
}

TEST_F(ShipFxWarp, AShipFliesThroughItsWarpOutAndIsGone)
{
    const int me = spawn("Fx Timed", 0.0f, 0.0f, 0.0f);
    object *o = world.obj(me);
    ship *s = world.ship_of(me);
    const int sig = o->signature;
    const char *name = s->ship_name;
    const std::string ship_name = name;
    shipfx_start_warp_out(o);
    ASSERT_TRUE(s->flags & SHIP_DEPART_WARP);
    const fireball *fb = last_fireball();
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->orient, 1);  // a closing hole
    // The plane faces back at the ship; the ship is sent at warp speed.
    EXPECT_FLOAT_EQ(s->warp_effect_normal.z, -1.0f);
    EXPECT_FLOAT_EQ(o->phys_info.vel.z, 50.0f);
    // Leaving is done under full thrust, unlike the arrival, where the thrust is zero.
    EXPECT_FLOAT_EQ(o->phys_info.forward_thrust, 1.0f);
    // Copied now, because the ship's record can no longer be relied on once it has left.
    const float ahead = s->warp_effect_pos.z;
    EXPECT_GT(ahead, o->pos.z);

    // It keeps going until it is a radius past the plane.
    bool gone = false;
    float last_z = o->pos.z;
    for (int i = 0; i < 300 && !gone; i++) {
        world.step(1);
        // The slot may be emptied or already hold a new object, so the signature is compared too.
        // The position is read only while the ship is still there.
        gone = world.obj(me) == nullptr || obj_array[me].signature != sig;
        if (!gone) {
            last_z = o->pos.z;
        }
    }
    ASSERT_TRUE(gone);
    EXPECT_GT(last_z, ahead);
    // A ship that has left stays on record under its signature, which is how the end of a
    // departure can be told from a mere deletion.
    EXPECT_GE(ship_find_exited_ship_by_signature(sig), 0);
    (void)ship_name;
}

TEST_F(ShipFxWarp, ADisabledShipCancelsItsDeparture)
{
    const int me = spawn("Fx Timed", 0.0f, 0.0f, 0.0f);
    object *o = world.obj(me);
    ship *s = world.ship_of(me);
    shipfx_start_warp_out(o);
    ASSERT_TRUE(s->flags & SHIP_DEPART_WARP);
    // Both departure flags are set, so the cancellation is shown to clear the dock bay one along
    // with the warp. The step is then called directly, without running a frame.
    s->flags |= SHIP_DISABLED | SHIP_DEPART_DOCKBAY;
    shipfx_warp_out_step(o);
    EXPECT_FALSE(s->flags & (SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY));
    // Cancelling must leave the ship in play, and not end it as a finished warp-out does.
    EXPECT_FALSE(o->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    // A disabled ship cannot start one either.
    shipfx_start_warp_out(o);
    EXPECT_FALSE(s->flags & SHIP_DEPART_WARP);
}

TEST_F(ShipFxWarp, ADockedGroupLeavesTogether)
{
    const int big = spawn("Fx Cruiser", 0.0f, 0.0f, 0.0f);
    const int small = spawn("Fx Fighter", 0.0f, 40.0f, 0.0f);
    dock_link_objects(world.obj(big), 0, world.obj(small), 0);
    // No effect can be made: the group goes at once.
    memset(&Fireball_types[FIREBALL_WARP], 0, sizeof(Fireball_types[FIREBALL_WARP]));
    // Only the one ship is told to leave; the docked one must follow within the same call.
    shipfx_start_warp_out(world.obj(big));
    EXPECT_TRUE(obj_array[big].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_TRUE(obj_array[small].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    // The objects are only marked so far and no frame has run, so their signatures can still be
    // read from their slots.
    EXPECT_GE(ship_find_exited_ship_by_signature(obj_array[big].signature), 0);
    EXPECT_GE(ship_find_exited_ship_by_signature(obj_array[small].signature), 0);
}

TEST_F(ShipFxWarp, TheOtherStyleWithoutItsAnimationLeavesAtOnce)
{
    const int me = spawn("Fx Sweeper", 0.0f, 0.0f, 0.0f);
    shipfx_start_warp_out(world.obj(me));
    // The departure flag is set even though the ship goes within the same call, so code that reads
    // it still sees a departure by warp.
    EXPECT_TRUE(world.ship_of(me)->flags & SHIP_DEPART_WARP);
    EXPECT_TRUE(obj_array[me].flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

TEST_F(ShipFxWarp, AHugeShipCannotBeKilledWhileLeaving)
{
    const int me = spawn("Fx Capital", 0.0f, 0.0f, 0.0f);
    shipfx_start_warp_out(world.obj(me));
    EXPECT_TRUE(world.ship_of(me)->flags & SHIP_DEPART_WARP);
    // A threshold above zero guards the hull, so the ship cannot be destroyed halfway through its
    // hole.
    EXPECT_EQ(world.ship_of(me)->ship_guardian_threshold, 1);
}

}  // namespace
