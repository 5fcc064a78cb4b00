// The end of ships in the headless test world: kills and self-destruct with
// their log entries, killer records, praise, the death roll's length and
// spin, the dying frames up to the deletion, vaporizing, area blasts, docked
// partners, and ships that depart or vanish.

#include "ship_damage_fixture.h"

#include "ai/ai.h"
#include "iff_defs/iff_defs.h"
#include "object/objectdock.h"
#include "ship/shield.h"
#include "ship/ship_internal.h"
#include "ship/shiptype.h"
#include "weapon/shockwave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include "mission/missionlog_internal.h"

namespace {

using shipdmgtest::ShipDamageTest;

// Adds frame stepping to the shared damage fixture. The tests start a death directly, through
// ship_kill, ship_start_death_roll or a deadly hit, and then read the ship record, the mission log
// or the exited-ship list. A test that lets frames run has to note the ship's signature and ship
// number beforehand, because the object slot can be emptied or taken over while the world steps.
class ShipDeathTest : public ShipDamageTest {
protected:
    // Runs frames until the object is gone or the limit passes; the frames
    // run.
    int step_until_gone(int objnum, int limit, float frametime = 1.0f / 30.0f)
    {
        // An object slot can be reused, so the type alone does not prove that the ship is still
        // there. The signature is taken at the call, which means the object must still be alive at
        // that moment.
        const int sig = o(objnum)->signature;
        // The check comes before the step, so the result counts the frames that really ran: an
        // object already gone gives 0, and one that goes in the third step gives 3.
        for (int i = 0; i < limit; i++) {
            if (obj_array[objnum].type == OBJ_NONE || obj_array[objnum].signature != sig) {
                return i;
            }
            world.step(1, frametime);
        }
        // An object that goes in the very last step also ends here, as no check follows it. A
        // caller that expects less than the limit therefore needs at least one frame to spare.
        return limit;
    }
};

// ------------------------------------------------------------ roll times

TEST_F(ShipDeathTest, DeathRollTimes)
{
    struct Case {
        const char *name;
        const char *cls;
        // Handed on as the second argument of ship_start_death_roll. The first two rows differ in
        // this value alone, 0.0 against 1.0, and expect 2999 and 3002 ms.
        float overkill;
        bool player;
        bool kamikaze;
        float expl_damage;  // < 0: the class's
        // Milliseconds left on both death stamps straight after the call. No frame runs in
        // between, so they are compared exactly. The cargo row is a quarter of the fighter's time,
        // 2999 / 4 = 749.75 cut to 749, and the player flag lifts the same ship to 1000.
        int roll_ms;
    } cases[] = {
        {"fighter killed by damage", "Dmg Fighter", 0.0f, false, false, -1.0f, 2999},
        {"fighter self-destructed", "Dmg Fighter", 1.0f, false, false, -1.0f, 3002},
        {"cargo rolls a quarter", "Dmg Cargo", 0.0f, false, false, -1.0f, 749},
        {"a player rolls at least 1 s", "Dmg Cargo", 0.0f, true, false, -1.0f, 1000},
        {"kamikaze at once", "Dmg Fighter", 0.0f, false, true, -1.0f, 2},
        {"a player kamikaze too", "Dmg Fighter", 0.0f, true, true, -1.0f, 2},
        {"a big ship rolls 3 s", "Dmg Cruiser", 0.0f, false, false, -1.0f, 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        world.level_start();
        start_level();
        const int f = make(c.cls, false, 1);
        // The player and kamikaze flags must be in place before the roll starts, because the
        // stamps are read right after that call.
        if (c.player) {
            o(f)->flags |= OBJ_FLAG_PLAYER_SHIP;
        }
        if (c.kamikaze) {
            ai(f)->flags |= AI_FLAG_KAMIKAZE;
        }
        ship_start_death_roll(o(f), c.overkill);
        EXPECT_TRUE(s(f)->flags & SHIP_DYING);
        EXPECT_EQ(timestamp_until(s(f)->final_death_time), c.roll_ms);
        EXPECT_EQ(timestamp_until(s(f)->really_final_death_time), c.roll_ms);
        EXPECT_EQ(s(f)->pre_death_explosion_done, 0);
        EXPECT_TRUE(o(f)->phys_info.flags & PF_DEAD_DAMP);
        // A zero length means that all three components are zero, so one check covers the whole
        // vector.
        EXPECT_FLOAT_EQ(vec3d_mag(&o(f)->phys_info.max_vel), 0.0f);
    }

    // A big explosion adds its time.
    world.level_start();
    start_level();
    const int c = make("Dmg Cruiser", false, 1);
    const int cls = s(c)->ship_class;
    // The class record is shared by the ships of that class, so the old damage is kept and put
    // back before the next ship is made.
    const float saved = Ship_classes[cls].shockwave.damage;
    Ship_classes[cls].shockwave.damage = 300.0f;
    ship_start_death_roll(o(c), 0.0f);
    // The table above expects 3000 ms for this class. The raised damage adds another 3000 and a
    // part that grows with the size: a radius of 10 would give 40 + 1200 = 1240, so 7240 ms in
    // all.
    EXPECT_EQ(timestamp_until(s(c)->final_death_time), 3000 + 3000 + (int)(4.0f * o(c)->radius + 1200.0f));
    Ship_classes[cls].shockwave.damage = saved;

    // A vaporizing ship ends after 100 ms; its real end keeps the roll time.
    const int v = make("Dmg Fighter", false, 1, {0.0f, 500.0f, 0.0f});
    s(v)->flags |= SHIP_VAPORIZE;
    ship_start_death_roll(o(v), 0.0f);
    // The two stamps part here, whereas the rows above expect them to be equal. The second one
    // matches the plain fighter row, so vaporizing shortens the first stamp alone.
    EXPECT_EQ(timestamp_until(s(v)->final_death_time), 100);
    EXPECT_EQ(timestamp_until(s(v)->really_final_death_time), 2999);
}

TEST_F(ShipDeathTest, DeathRollSpinStaysFiniteAndClamped)
{
    // Masses around the divisor's zero (2.5) included.
    for (float mass : {0.0f, 1.0f, 2.5f, 2.6f, 10.0f, 1000.0f, 1e6f}) {
        for (int round = 0; round < 20; round++) {
            SCOPED_TRACE("mass " + std::to_string(mass));
            world.level_start();
            start_level();
            // Seeds 7 to 26 over the twenty rounds make draws from rand repeat from one run to the
            // next while still varying between rounds. They are set again for every mass.
            srand((unsigned)round + 7);
            const int f = make("Dmg Fighter", false, 1);
            o(f)->phys_info.mass = mass;
            o(f)->phys_info.vel = {0.0f, 0.0f, 60.0f};
            ship_start_death_roll(o(f), 0.0f);
            const vec3d rv = s(f)->deathroll_rotvel;
            // An assertion stops the test at the first spin that is not finite. Comparisons with
            // NaN are false, so going on would make the limits below fail as well and hide the
            // cause.
            ASSERT_TRUE(std::isfinite(rv.x) && std::isfinite(rv.y) && std::isfinite(rv.z));
            EXPECT_LE(std::fabs(rv.x), 4.725f);
            EXPECT_LE(std::fabs(rv.y), 4.725f);
            EXPECT_LE(std::fabs(rv.z), 4.725f);
            const float larger = std::fmax(std::fabs(rv.x), std::fabs(rv.y));
            // The spin about z should be at least twice the larger of the other two unless the
            // limit cuts it. With 2.0 on x it needs 4.0, but with 3.0 it would need 6.0 and stays
            // at 4.725. The small allowance covers rounding in the product.
            EXPECT_TRUE(std::fabs(rv.z) >= 2.0f * larger - 1e-4f || std::fabs(rv.z) == 4.725f);
            const float damp = o(f)->phys_info.side_slip_time_const;
            EXPECT_TRUE(std::isfinite(damp) && damp > 0.0f);
            EXPECT_FLOAT_EQ(o(f)->phys_info.rotdamp, 10000.0f);
        }
    }
    // Docked at death: the ship keeps its own spin.
    world.level_start();
    start_level();
    const int a = make("Dmg Fighter", false, 1);
    const int b = make("Dmg Fighter", false, 1, {0.0f, 0.0f, 30.0f});
    // The dead-dock link has to exist before the roll starts, since it is what makes the ship keep
    // its spin. It is taken off again at the end of the test.
    dock_dead_link(o(a), 0, o(b), 0);
    // A different value on each axis shows up a mixed-up component, and makes it unlikely that a
    // freshly drawn spin passes for the old one.
    o(a)->phys_info.rotvel = {0.1f, 0.2f, 0.3f};
    ship_start_death_roll(o(a), 0.0f);
    EXPECT_FLOAT_EQ(s(a)->deathroll_rotvel.x, 0.1f);
    EXPECT_FLOAT_EQ(s(a)->deathroll_rotvel.z, 0.3f);
    dock_dead_unlink(o(a), o(b));
}

// ------------------------------------------------------------ kill logs

TEST_F(ShipDeathTest, KillsAreLoggedWithKillerAndShare)
{
    const int target = make("Dmg Fighter", false, 1, {0.0f, 0.0f, 0.0f}, "Victim");
    const int shooter = make("Dmg Fighter", false, 0, {0.0f, 0.0f, 500.0f}, "Hunter");
    o(target)->flags |= OBJ_FLAG_NO_SHIELDS;
    const vec3d hit = world_point(target, {0.0f, 10.0f, 0.0f});
    // Hits of 10 against the 200 hull points of this class need about twenty rounds. The limit of
    // 25 leaves some room and still ends the loop if the ship never starts dying.
    for (int i = 0; i < 25 && !(s(target)->flags & SHIP_DYING); i++) {
        // Every blow comes from a new bolt of the shooter, so the damage can be traced back to
        // Hunter. The quadrant of -1 sends it to the hull instead of a shield.
        ship_apply_local_damage(o(target), o(fire("Plain Laser", shooter, target)), &hit, 10.0f, -1, 0);
    }
    ASSERT_TRUE(s(target)->flags & SHIP_DYING);
    ASSERT_EQ(count_log(LOG_SHIP_DESTROYED), 1);
    // The assertion on the count guarantees at least one entry, so the index cannot become
    // negative here.
    const mission_log_entry &e = Mission_log[Num_log_entries - 1];
    EXPECT_EQ(e.type, LOG_SHIP_DESTROYED);
    EXPECT_STREQ(e.primary_name, "Victim");
    EXPECT_STREQ(e.secondary_name, "Hunter");
    // The share is a percentage. Hunter did all the recorded damage, so the whole 100 goes to that
    // ship.
    EXPECT_EQ(e.index, 100);
    // A second blow on the dying ship changes nothing in the log.
    ship_apply_local_damage(o(target), o(fire("Plain Laser", shooter, target)), &hit, 10.0f, -1, 0);
    EXPECT_EQ(count_log(LOG_SHIP_DESTROYED), 1);

    // A ship that took no recorded damage has no killer.
    const int lone = make("Dmg Fighter", false, 1, {0.0f, 900.0f, 0.0f}, "Lonely");
    ship_kill(o(lone), nullptr, 0.0f, 0);
    const mission_log_entry &e2 = Mission_log[Num_log_entries - 1];
    EXPECT_STREQ(e2.primary_name, "Lonely");
    EXPECT_STREQ(e2.secondary_name, "");
    // Without a killer the share is -1 and not 0, which keeps it apart from a real percentage.
    EXPECT_EQ(e2.index, -1);
}

TEST_F(ShipDeathTest, SelfDestructWritesItsOwnEntryOnly)
{
    const int f = make("Dmg Fighter", false, 1, {0.0f, 0.0f, 0.0f}, "Quitter");
    ship_self_destruct(o(f));
    EXPECT_EQ(count_log(LOG_SELF_DESTRUCTED), 1);
    // The ship dies in the same way, but under its own entry type. Counting the other type as zero
    // catches a self-destruct that is reported twice.
    EXPECT_EQ(count_log(LOG_SHIP_DESTROYED), 0);
    EXPECT_STREQ(Mission_log[0].primary_name, "Quitter");
    EXPECT_TRUE(s(f)->flags & SHIP_DYING);
    // This equals the roll-time row with an overkill of 1.0.
    EXPECT_EQ(timestamp_until(s(f)->final_death_time), 3002);
}

TEST_F(ShipDeathTest, KillerRecordsByKillerType)
{
    const int me = make("Dmg Fighter", true, 0, {0.0f, 0.0f, 0.0f}, "Me");
    const int enemy = make("Dmg Fighter", false, 1, {0.0f, 0.0f, 500.0f}, "Enemy");
    player *pl = Player;
    struct Case {
        const char *name;
        // The killer is made when its row runs and not when the table is built, because making it
        // can set flags on the enemy or put a new object into the world.
        std::function<object *()> killer;
        int type;
        int weapon;  // -2: the laser's class
        const char *killer_name;
        int flags;
    };
    const int laser = weapon_class_lookup_by_name("Plain Laser");
    const vec3d far = {0.0f, 3000.0f, 0.0f};
    const Case cases[] = {
        {"none", [] { return (object *)nullptr; }, -1, -1, "", 0},
        {"a ship", [&] { return o(enemy); }, OBJ_SHIP, -1, "Enemy", 0},
        {"an exploded ship",
         [&] {
             s(enemy)->flags |= SHIP_EXPLODED;
             return o(enemy);
         },
         OBJ_SHIP, -1, "Enemy", PLAYER_FLAG_KILLED_BY_EXPLOSION},
        {"an enemy laser", [&] { return o(fire("Plain Laser", enemy, me)); }, OBJ_WEAPON, -2, "Enemy", 0},
        {"my own laser", [&] { return o(fire("Plain Laser", me, me)); }, OBJ_WEAPON, -2, "Me",
         PLAYER_FLAG_KILLED_SELF_UNKNOWN},
        {"debris", [&] { return o(obj_create(OBJ_DEBRIS, -1, -1, nullptr, &far, 1.0f, 0)); }, OBJ_DEBRIS, -1, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pl->flags = 0;
        // The exploded row sets this flag on the shared enemy ship. Left standing, it would carry
        // over into the laser rows that follow, where no explosion is expected.
        s(enemy)->flags &= ~SHIP_EXPLODED;
        object *killer = c.killer();
        ship_record_player_killer(killer, pl);
        EXPECT_EQ(pl->killer_objtype, c.type);
        EXPECT_EQ(pl->killer_weapon_index, c.weapon == -2 ? laser : c.weapon);
        EXPECT_STREQ(pl->killer_parent_name, c.killer_name);
        EXPECT_EQ(pl->flags, c.flags);
        // Both ships are of the same class, so the enemy's species is also the right answer for
        // the row in which the player is hit by his own laser.
        if (c.type == OBJ_SHIP || c.type == OBJ_WEAPON) {
            EXPECT_EQ(pl->killer_species, Ship_classes[s(enemy)->ship_class].species);
        }
    }
    // Engine wash marks a ship kill.
    pl->flags = 0;
    s(me)->wash_killed = 1;
    ship_record_player_killer(o(enemy), pl);
    EXPECT_EQ(pl->flags, PLAYER_FLAG_KILLED_BY_ENGINE_WASH);
}

TEST_F(ShipDeathTest, PraiseConditions)
{
    const int me = make("Dmg Fighter", true, 0);
    const int enemy = make("Dmg Fighter", false, 1, {0.0f, 0.0f, 500.0f});
    const int friend_ship = make("Dmg Fighter", false, 0, {0.0f, 500.0f, 0.0f});
    (void)me;
    struct Case {
        const char *name;
        int dead;
        int praise_count;
        int delay;  // ms from now; 0 unset
        bool traitor;
        bool may_praise;
    } cases[] = {
        {"an enemy", enemy, 0, -10, false, true},
        {"praised ten times", enemy, 10, -10, false, false},
        {"delay unset", enemy, 0, 0, false, false},
        {"delay running", enemy, 0, 500, false, false},
        {"a friend", friend_ship, 0, -10, false, false},
        {"a traitor", enemy, 0, -10, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool praised = false;
        // Half of all calls pass the dice: many tries see one when allowed.
        for (int i = 0; i < 40 && !praised; i++) {
            // The count and both stamps are set afresh for each try, so nothing that an earlier
            // try changed can decide the next one.
            Player->praise_count = c.praise_count;
            // Zero is stored as it is because it stands for an unset stamp; added to the clock it
            // would be a delay that ends now. A delay of -10 gives one that ran out 10 ms ago.
            Player->praise_delay_timestamp = c.delay == 0 ? 0 : timestamp_now() + c.delay;
            Player->praise_pending_timestamp = 0;
            // The player's team is changed just around the call and put back at once, as the next
            // tries and rows use the same ship.
            const int saved_team = Player_ship->team;
            if (c.traitor) {
                Player_ship->team = Iff_traitor;
            }
            ship_maybe_praise_player(s(c.dead));
            Player_ship->team = saved_team;
            praised = Player->praise_pending_timestamp != 0;
        }
        EXPECT_EQ(praised, c.may_praise);
        if (praised) {
            const int wait = timestamp_until(Player->praise_pending_timestamp);
            EXPECT_GE(wait, 1000);
            EXPECT_LE(wait, 2000);
        }
    }
}

// ------------------------------------------------------------ dying frames

TEST_F(ShipDeathTest, ADyingShipDecaysExplodesAndLeavesAnExitRecord)
{
    const int f = make("Dmg Fighter", false, 1, {0.0f, 0.0f, 0.0f}, "Doomed");
    // Once the ship is deleted, its object and ship slots may hold something else. The signature
    // is then the key to its exit record, and the class is needed to find its type counter.
    const int sig = o(f)->signature;
    const int shipnum = o(f)->instance;
    const int cls = s(f)->ship_class;
    // A known rest of hull at the moment of death, so that the decay can be measured against it.
    o(f)->hull_strength = 50.0f;
    ship_kill(o(f), nullptr, 0.0f, 0);
    ASSERT_TRUE(Ships[shipnum].flags & SHIP_DYING);
    // The hull falls toward 0 and the ship spins as its roll says.
    world.step(30);
    EXPECT_LT(obj_array[f].hull_strength, 50.0f);
    EXPECT_GE(obj_array[f].hull_strength, 0.0f);
    EXPECT_FALSE(Ships[shipnum].flags & SHIP_EXPLODED);

    // At a thirtieth of a second, 400 frames make more than 13 s, far beyond a roll of about 3 s.
    const int frames = step_until_gone(f, 400);
    EXPECT_LT(frames, 400);
    EXPECT_TRUE(obj_array[f].type == OBJ_NONE || obj_array[f].signature != sig);
    const int e = ship_find_exited_ship_by_signature(sig);
    ASSERT_GE(e, 0);
    EXPECT_STREQ(Exited_ships[e].ship_name, "Doomed");
    // Masking with both flags before comparing proves two things at once: the ship counts as
    // destroyed and does not count as departed.
    EXPECT_EQ(Exited_ships[e].flags & (SEF_DESTROYED | SEF_DEPARTED), SEF_DESTROYED);
    const int type = Ship_classes[cls].ship_type;
    // A class without a type has a negative number here and must not be used as an index.
    if (type >= 0) {
        ASSERT_GT((int)Ship_type_counts.size(), type);
        EXPECT_EQ(Ship_type_counts[(size_t)type].killed, 1);
    }
    EXPECT_EQ(ship_find_exited_ship_by_signature(sig + 12345), -1);
}

TEST_F(ShipDeathTest, ThePreDeathExplosionComesOnceBeforeTheEnd)
{
    // The second pass takes steps of 250 ms. The explosion has to come once, and before the end,
    // even when a single step covers a large part of the time in which it is due.
    for (float frametime : {1.0f / 30.0f, 0.25f}) {
        SCOPED_TRACE(frametime);
        world.level_start();
        start_level();
        // It sets off the area blast of a ship whose explosion propagates.
        const int f = make("Dmg Breaker", false, 1);
        const int near = make("Dmg Fighter", false, 0, {0.0f, 15.0f, 0.0f});
        o(near)->flags |= OBJ_FLAG_NO_SHIELDS;
        // It holds its place, so that the blast finds it where it was put.
        ai(near)->mode = AI_MODE_STILL;
        const int shipnum = o(f)->instance;
        ship_start_death_roll(o(f), 0.0f);
        int times = 0;
        int left_at = -1;
        int prev_next = Ships[shipnum].next_fireball_time;
        int intervals_checked = 0;
        const int sig = o(f)->signature;
        for (int i = 0; i < 200 && obj_array[f].signature == sig && obj_array[f].type == OBJ_SHIP; i++) {
            const int done_before = Ships[shipnum].pre_death_explosion_done;
            // Both values are read before the step, because the explosion happens inside it.
            // Taking the step's length off gives the time left in that frame: 510 ms before a step
            // of 250 ms becomes 260.
            const int left = timestamp_until(Ships[shipnum].final_death_time);
            world.step(1, frametime);
            // The ship can be deleted in this very step, and its ship record may then no longer be
            // read.
            if (obj_array[f].signature != sig || obj_array[f].type != OBJ_SHIP) {
                break;
            }
            if (!done_before && Ships[shipnum].pre_death_explosion_done) {
                times++;
                left_at = left - (int)(frametime * 1000.0f);
            }
            const int next = Ships[shipnum].next_fireball_time;
            // A new interval is measured when one set stamp replaces another. The first setting
            // and a clearing are left out, since they have no interval between them.
            if (next != prev_next && timestamp_is_set(next) && timestamp_is_set(prev_next)) {
                const int gap = next - timestamp_now();
                EXPECT_GE(gap, 333);
                EXPECT_LE(gap, 500);
                intervals_checked++;
            }
            prev_next = next;
        }
        EXPECT_EQ(times, 1);
        EXPECT_GT(left_at, 100);
        EXPECT_LT(left_at, 500);
        EXPECT_LT(o(near)->hull_strength, 200.0f);
        // The number of intervals is asked of the fine steps alone. A step of 250 ms is most of an
        // interval of 333 to 500 ms, so too few of them may be seen.
        if (frametime < 0.1f) {
            EXPECT_GT(intervals_checked, 3);
        }
    }
}

TEST_F(ShipDeathTest, AVaporizedShipLeavesWithoutAnExplosion)
{
    // A ship whose explosion would reach its neighbour.
    const int f = make("Dmg Breaker", false, 1, {0.0f, 0.0f, 0.0f}, "Vapour");
    const int sig = o(f)->signature;
    const int shipnum = o(f)->instance;
    const int near = make("Dmg Fighter", false, 0, {0.0f, 15.0f, 0.0f});
    o(near)->flags |= OBJ_FLAG_NO_SHIELDS;
    s(f)->flags |= SHIP_VAPORIZE;
    o(f)->phys_info.rotvel = {0.5f, 0.0f, 0.0f};
    ship_kill(o(f), nullptr, 0.0f, 0);
    world.step(2);
    EXPECT_FALSE(Ships[shipnum].flags & SHIP_EXPLODED);
    const int frames = step_until_gone(f, 20);
    // Six frames are 200 ms, enough for the 100 ms of a vaporizing ship. A full roll of 3 s would
    // take about 90 frames.
    EXPECT_LE(frames, 6);
    const int e = ship_find_exited_ship_by_signature(sig);
    ASSERT_GE(e, 0);
    EXPECT_TRUE(Exited_ships[e].flags & SEF_DESTROYED);
    // No area blast reached the neighbour.
    EXPECT_FLOAT_EQ(o(near)->hull_strength, 200.0f);
}

TEST_F(ShipDeathTest, AWingLosesItsDestroyedShip)
{
    const int f = make("Dmg Fighter", false, 1, {0.0f, 0.0f, 0.0f}, "Alpha 1");
    const int shipnum = o(f)->instance;
    wing_record *w = &Wings[0];
    SAFE_STRCPY(w->name, "Alpha");
    w->waves = 1;
    w->wave = 1;
    w->ships_per_wave = 1;
    // One wave of one ship that has already arrived: nothing is left to come, so losing that ship
    // must end the wing.
    w->arrived_total = 1;
    w->present_count = 1;
    w->ships[0] = shipnum;
    for (int i = 1; i < MAX_SHIPS_PER_WING; i++) {
        // Free places hold -1, because 0 is a valid ship number.
        w->ships[i] = -1;
    }
    Num_wings = 1;
    // Wing and ship have to point at each other: the wing lists the ship number, and the ship
    // names its wing.
    s(f)->wingnum = 0;
    ship_destroyed(shipnum);
    EXPECT_EQ(w->destroyed_total, 1);
    EXPECT_EQ(w->present_count, 0);
    EXPECT_EQ(w->ships[0], -1);
    EXPECT_TRUE(w->flags & WF_WING_GONE);
    EXPECT_EQ(count_log(LOG_WING_DESTROYED), 1);
}

// ------------------------------------------------------------ area blasts

TEST_F(ShipDeathTest, TheBlowUpAreaFallsOffBetweenItsRadii)
{
    // Inner 100, outer 300, damage 50, blast 100.
    const int c = make("Dmg Cruiser", false, 1);
    // Between the radii the damage falls in a straight line. At 150 the share is (300 - 150) / 200
    // = 0.75, so 37.5 of the 50 is taken and 162.5 of 200 hull remains. At 290 the share is 0.05,
    // which costs 2.5. Inside 100 the full 50 applies.
    struct Case {
        float dist;
        float hull;
    } cases[] = {{50.0f, 150.0f}, {150.0f, 162.5f}, {200.0f, 175.0f}, {290.0f, 197.5f}, {400.0f, 200.0f}};
    const int n = (int)(sizeof(cases) / sizeof(cases[0]));
    int ships[n];
    for (int i = 0; i < n; i++) {
        ships[i] = make("Dmg Fighter", false, 0, {cases[i].dist, 0.0f, 0.0f});
        o(ships[i])->flags |= OBJ_FLAG_NO_SHIELDS;
    }
    ship_blow_up_area(o(c));
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE(cases[i].dist);
        EXPECT_NEAR(o(ships[i])->hull_strength, cases[i].hull, 1e-3f);
        if (cases[i].hull < 200.0f) {
            EXPECT_GT(o(ships[i])->phys_info.vel.x, 0.0f);  // pushed away
        } else {
            EXPECT_FLOAT_EQ(o(ships[i])->phys_info.vel.x, 0.0f);
        }
    }
    // Nothing at all below 0.1 of damage and blast.
    const int cls = s(c)->ship_class;
    const shockwave_params saved = Ship_classes[cls].shockwave;
    Ship_classes[cls].shockwave.damage = 0.05f;
    Ship_classes[cls].shockwave.blast = 0.05f;
    // This ship stands at 50, inside the inner radius, so it would show the loss from any blast at
    // once.
    const float before = o(ships[0])->hull_strength;
    ship_blow_up_area(o(c));
    EXPECT_FLOAT_EQ(o(ships[0])->hull_strength, before);
    // A positive speed sends a shockwave instead.
    Ship_classes[cls].shockwave = saved;
    // Damage and blast are back at their old values here, so the speed alone explains why the hull
    // does not change during the call.
    Ship_classes[cls].shockwave.speed = 50.0f;
    ship_blow_up_area(o(c));
    EXPECT_FLOAT_EQ(o(ships[0])->hull_strength, before);
    Ship_classes[cls].shockwave = saved;
    // Training missions have no area damage.
    Mission_info.game_type |= MISSION_TYPE_TRAINING;
    ship_blow_up_area(o(c));
    EXPECT_FLOAT_EQ(o(ships[0])->hull_strength, before);
}

TEST_F(ShipDeathTest, DockedPartnersAreBlastedApart)
{
    const int a = make("Dmg Fighter", false, 1);
    const int b = make("Dmg Fighter", false, 1, {0.0f, 0.0f, 30.0f});
    o(b)->flags |= OBJ_FLAG_NO_SHIELDS;
    o(b)->phys_info.rotvel = {0.1f, 0.0f, 0.0f};
    dock_dead_link(o(a), 0, o(b), 0);
    ship_blow_up_docked(o(a), s(a));
    EXPECT_EQ(dock_get_first_dead_docked_object(o(a)), nullptr);
    EXPECT_FLOAT_EQ(o(b)->hull_strength, 160.0f);  // 0.2 of the 200 of the exploding ship
    EXPECT_GT(o(b)->phys_info.vel.z, 0.0f);
    EXPECT_LT(o(a)->phys_info.vel.z, 0.0f);
    // Both ships are of one class, so pushing them apart should give equal and opposite speeds.
    EXPECT_NEAR(o(b)->phys_info.vel.z, -o(a)->phys_info.vel.z, 1e-4f);
}

// ------------------------------------------------------------ leaving

TEST_F(ShipDeathTest, DepartedAndVanishedShips)
{
    const int d = make("Dmg Fighter", false, 1, {0.0f, 0.0f, 0.0f}, "Leaver");
    const int dsig = o(d)->signature;
    ship_departed(o(d)->instance);
    const int e = ship_find_exited_ship_by_signature(dsig);
    ASSERT_GE(e, 0);
    EXPECT_EQ(Exited_ships[e].flags & (SEF_DESTROYED | SEF_DEPARTED), SEF_DEPARTED);
    EXPECT_EQ(count_log(LOG_SHIP_DEPARTED), 1);

    const int v = make("Dmg Fighter", false, 1, {0.0f, 100.0f, 0.0f}, "Ghost");
    const int vsig = o(v)->signature;
    // The mark on the ship has to come back as SEF_RED_ALERT_CARRY in the exit record, so it is
    // set before the ship vanishes.
    s(v)->flags |= SHIP_RED_ALERT_CARRY;
    ship_vanish(o(v));
    EXPECT_TRUE(o(v)->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_TRUE(s(v)->flags2 & SHIP2_VANISHED);
    const int ev = ship_find_exited_ship_by_signature(vsig);
    ASSERT_GE(ev, 0);
    EXPECT_EQ(Exited_ships[ev].flags, SEF_DEPARTED | SEF_RED_ALERT_CARRY);
    EXPECT_EQ(count_log(LOG_SHIP_DEPARTED), 1);  // no entry for the vanished ship
    // Vanishing writes the exit record at once but merely marks the object; the next frame takes
    // it away.
    world.step(1);
    EXPECT_NE(obj_array[v].signature == vsig && obj_array[v].type == OBJ_SHIP, true);
}

}  // namespace

namespace {

using testworld::TestWorld;

// Counts the destroyed entries whose primary name is the given ship. The comparison adds 1 or 0,
// and names are compared just for entries of the right type.
int count_destroyed_entries(const char *name)
{
    int n = 0;
    for (int i = 0; i < Num_log_entries; i++) {
        n += Mission_log[i].type == LOG_SHIP_DESTROYED && !strcmp(Mission_log[i].primary_name, name);
    }
    return n;
}

TEST(ShipDeathWorld, AFighterShotUntilItDiesRollsExplodesAndIsRecorded)
{
    TestWorld world;
    world.use_bundled_data();
    ASSERT_TRUE(world.start());
    world.level_start();
    mission_log_init();
    // This test does not use the damage fixture, so it empties the log and the exited-ship list
    // itself.
    Num_exited_ships = 0;
    const int kestrel = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
    const int heron = world.create_ship("Heron", {0.0f, 0.0f, 150.0f}, nullptr, 1, "Target");
    ASSERT_GE(kestrel, 0);
    ASSERT_GE(heron, 0);
    // Both hold still: neither AI flies them.
    world.obj(kestrel)->flags |= OBJ_FLAG_PLAYER_SHIP;
    world.obj(heron)->flags |= OBJ_FLAG_PLAYER_SHIP;
    const int sig = world.obj(heron)->signature;
    const float max_hull = world.ship_of(heron)->ship_max_hull_strength;
    const int laser = weapon_class_lookup_by_name("Red Laser");
    ASSERT_GE(laser, 0);

    // Every fourth frame a bolt of the Kestrel strikes the Heron's tail as the
    // collision code hands it over: to the quadrant facing it while that is
    // up, else to the hull.
    bool saw_dying = false;
    int frames = 0;
    // The object is looked up again on every pass and checked for null, because it can disappear
    // in any step after the roll. The limit ends the loop if the ship does not die.
    for (; frames < 3000 && world.obj(heron) && world.obj(heron)->signature == sig; frames++) {
        object *target = world.obj(heron);
        if (!(world.ship_of(heron)->flags & SHIP_DYING)) {
            if (frames % 4 == 0) {
                vec3d from = world.obj(kestrel)->pos;
                from.z += 10.0f;
                const int bolt = weapon_create(&from, nullptr, laser, kestrel);
                ASSERT_GE(bolt, 0);
                // The point is given in the ship's own frame, at its tail. Adding it to the
                // position without turning it is right because the ship was made unrotated and
                // holds still.
                const vec3d local = {0.0f, 0.0f, -target->radius};
                vec3d hit;
                vec3d_add(&hit, &target->pos, &local);
                // The quadrant comes from the local point, and whether its shield is up is asked
                // again for each bolt, so hits pass to the hull as soon as that quadrant gives
                // way.
                const int quadrant = shield_point_quadrant(&local);
                ship_apply_local_damage(target, &obj_array[bolt], &hit, Weapon_classes[laser].damage,
                                        ship_is_shield_up(target, quadrant) ? quadrant : -1, 1, -1, nullptr);
                // The hit has already been handed over by hand. A bolt left alive would fly on and
                // could strike the ship a second time.
                obj_array[bolt].flags |= OBJ_FLAG_SHOULD_BE_DEAD;
            }
        } else {
            saw_dying = true;
        }
        world.step(1);
    }
    ASSERT_LT(frames, 3000);
    EXPECT_TRUE(saw_dying);
    EXPECT_FALSE(world.obj(heron) && world.obj(heron)->signature == sig);

    // The hull held until the shields had given way.
    const std::vector<testworld::frame_entry> log = world.log_of(heron);
    ASSERT_FALSE(log.empty());
    const float first_shields = log.front().shields;
    bool hull_hit = false;
    for (const testworld::frame_entry &e : log) {
        // Looks at the first logged frame with a damaged hull and stops there; by then the shields
        // must already have lost strength.
        if (e.hull < max_hull) {
            EXPECT_LT(e.shields, first_shields);
            hull_hit = true;
            break;
        }
    }
    EXPECT_TRUE(hull_hit);
    const int e = ship_find_exited_ship_by_signature(sig);
    ASSERT_GE(e, 0);
    EXPECT_STREQ(Exited_ships[e].ship_name, "Target");
    EXPECT_TRUE(Exited_ships[e].flags & SEF_DESTROYED);
    EXPECT_GE(count_destroyed_entries("Target"), 1);
}

}  // namespace
