// Weapon lock, turret, beam and rotation operators on our capital ship and
// fighters: bank locks that stop a ship's firing (and leave ships still to
// arrive alone), freeing turrets and beams up to an unknown name with random
// first-shot delays, beams fired on command that hit a fighter, turret
// target orders, and rotating subsystems locked, reversed and timed.
#include "sexp/sexp_capital_fixture.h"
#include "sexp/sexp_eval_test_util.h"

#include "io/timer.h"
#include "mission/missionparse.h"
#include "weapon/beam.h"
#include "weapon/beam_internal.h"

#include <cmath>
#include <set>
#include <string>

namespace {

using sexpcapital::capital_row;
using sexpcapital::CapitalWorldTest;
using W = CapitalWorldTest;

using sexpcapital::BF;
using sexpcapital::LK;

// Parse-object flag-2 bit of a ship whose primaries start locked.
const uint PF2_PRIMARIES_LOCKED = 0x100;

// Beams fired and still alive, and the newest of them (null none).
int beam_count(beam_instance **last = nullptr)
{
    // Beams_active is the head of a circular list, so the walk ends on coming back to it, and a
    // null next, as in a list not yet set up, ends it too. "last" is overwritten at each beam and
    // so finishes on the tail; with no beam alive it is not written at all, which is why callers
    // start it at nullptr.
    int n = 0;
    for (beam_instance *b = Beams_active.next; b && b != &Beams_active; b = b->next) {
        n++;
        if (last) {
            *last = b;
        }
    }
    return n;
}

// Adds two helpers to the capital ship fixture: a scene with one hostile over the beam turret, and
// a reader for a subsystem's target order. The tests run operators as formula text through run()
// and then check the flags, stamps, rates or beams left behind.
class SexpWeaponLocksTest : public CapitalWorldTest {
protected:
    // "Enemy 1" 500 above the beam turret, everyone held still.
    void enemy_above_beam_turret()
    {
        // The throttles are held at zero so the fighter is still at this spot seconds later, when
        // a beam is due; a drifting target would make the timing and hit checks depend on flight.
        obj_named("Enemy 1").pos = {2000.0f, 500.0f, -60.0f};
        for (const char *name : {"Alpha 1", "Alpha 2", "Enemy 1"}) {
            world.hold_throttle(ship_named(name).objnum, 0.0f);
        }
    }
    std::vector<int> orders(const char *name)
    {
        // The subsystem is read without a null check, so the name has to exist on the capital
        // ship.
        const ship_subsys *ss = cap_subsys(name);
        return {ss->turret_target_order[0], ss->turret_target_order[1], ss->turret_target_order[2]};
    }
};

TEST_F(SexpWeaponLocksTest, BankLocksOnPresentShipsStopTheirFiring)
{
    // Each row is an optional setup, the formula to run and a check on the world afterwards.
    const capital_row rows[] = {
        {nullptr, "( lock-primary-weapon \"Alpha 1\" )",
         [](W &w) {
             // Masking with both bits and comparing for equality checks two things at once: the
             // primary lock is on and the secondary lock did not come along with it.
             EXPECT_EQ(w.ship_named("Alpha 1").flags2 & (SHIP2_PRIMARIES_LOCKED | SHIP2_SECONDARIES_LOCKED),
                       SHIP2_PRIMARIES_LOCKED);
             EXPECT_FALSE(w.ship_named("Alpha 2").flags2 & SHIP2_PRIMARIES_LOCKED);
         }},
        {[](W &w) { w.ship_named("Alpha 1").flags2 |= SHIP2_PRIMARIES_LOCKED | SHIP2_SECONDARIES_LOCKED; },
         "( unlock-primary-weapon \"Alpha 1\" )",
         [](W &w) {
             // Both locks were set beforehand, so what remains shows that unlocking clears its own
             // bit and leaves the other bank's lock alone.
             EXPECT_EQ(w.ship_named("Alpha 1").flags2 & (SHIP2_PRIMARIES_LOCKED | SHIP2_SECONDARIES_LOCKED),
                       SHIP2_SECONDARIES_LOCKED);
         }},
        {nullptr, "( lock-secondary-weapon \"Alpha 2\" )",
         [](W &w) {
             EXPECT_EQ(w.ship_named("Alpha 2").flags2 & (SHIP2_PRIMARIES_LOCKED | SHIP2_SECONDARIES_LOCKED),
                       SHIP2_SECONDARIES_LOCKED);
         }},
        {[](W &w) { w.ship_named("Alpha 2").flags2 |= SHIP2_PRIMARIES_LOCKED | SHIP2_SECONDARIES_LOCKED; },
         "( unlock-secondary-weapon \"Alpha 2\" )",
         [](W &w) {
             EXPECT_EQ(w.ship_named("Alpha 2").flags2 & (SHIP2_PRIMARIES_LOCKED | SHIP2_SECONDARIES_LOCKED),
                       SHIP2_PRIMARIES_LOCKED);
         }},
        // A ship still to arrive is left alone.
        {nullptr, "( lock-primary-weapon \"Beta 1\" )",
         [](W &) { EXPECT_FALSE(W::pobj("Beta 1").flags2 & PF2_PRIMARIES_LOCKED); }},
    };
    run_capital_rows(rows, sizeof(rows) / sizeof(rows[0]));

    // Locked banks do not fire; unlocked they do again.
    fresh();
    // The direct shots below use one ship and one bank. The same call gives 0 under the lock and
    // more than 0 after it, so the 0 can't be put down to an empty or unready bank.
    object &a1 = obj_named("Alpha 1");
    run("( lock-primary-weapon \"Alpha 1\" )");
    EXPECT_EQ(ship_fire_primary_weapons(&a1, 0, 1, flFrametime), 0);
    run("( unlock-primary-weapon \"Alpha 1\" )");
    EXPECT_GT(ship_fire_primary_weapons(&a1, 0, 1, flFrametime), 0);
    run("( lock-secondary-weapon \"Alpha 1\" )");
    EXPECT_EQ(ship_fire_secondary_weapon(&a1, 0), 0);
}

TEST_F(SexpWeaponLocksTest, LockedPrimariesHoldTheFireOfAnAiShipOnTheAttack)
{
    // "Alpha 2", flown by its AI, is ordered onto "Enemy 1", held still
    // ahead of it; every shot it fires in three seconds is counted. The
    // fixture's laser is made fast enough for the AI to find its target in
    // range (the tables are read afresh for every test). The AI launches no
    // missile at this range, so the secondary lock is shown by the direct
    // firing above.
    Weapon_classes[weapon_of("Test Laser")].max_speed = 500.0f;
    obj_named("Enemy 1").pos = {0.0f, 0.0f, 400.0f};
    // "Alpha 2" is left out of this list on purpose: it has to fly and aim under its own AI while
    // the others stand still.
    for (const char *name : {"Alpha 1", "Enemy 1", "Capital 1"}) {
        world.hold_throttle(ship_named(name).objnum, 0.0f);
    }
    const int attacker = ship_named("Alpha 2").objnum;
    run("( add-ship-goal \"Alpha 2\" ( ai-chase \"Enemy 1\" 89 ) )");
    // A shot lives for many frames, and the set makes it count once. The slot number alone would
    // not do, since a slot is used again after its weapon dies: two shots that both sat in slot 12
    // differ by signature and count as two.
    std::set<std::pair<int, int>> shots;  // weapon object and signature
    // Scans the objects after every single frame, so a short-lived shot is not missed between
    // scans. Shots still alive from before the call would be counted again; that does no harm
    // here, as the first call must find none. 90 frames are the three seconds.
    auto fly = [&](int frames) {
        shots.clear();
        for (int f = 0; f < frames; f++) {
            world.step(1);
            for (int i = 0; i < MAX_OBJECTS; i++) {
                if (obj_array[i].type == OBJ_WEAPON && obj_array[i].parent == attacker) {
                    shots.insert({i, obj_array[i].signature});
                }
            }
        }
        return (int)shots.size();
    };

    run("( lock-primary-weapon \"Alpha 2\" )");
    EXPECT_EQ(fly(90), 0);
    // On the attack all along: only the lock held its fire.
    const ai_info &aip = Ai_info[ship_named("Alpha 2").ai_index];
    // Without these two checks the test would also pass for a ship that had lost its target or was
    // never in a position to shoot.
    EXPECT_EQ(aip.target_obj, ship_named("Enemy 1").objnum);
    EXPECT_EQ(aip.submode, CHASE_SUB_ATTACK);

    run("( unlock-primary-weapon \"Alpha 2\" )");
    // No new goal is given: the chase ordered before the lock still stands, and lifting the lock
    // is the one thing changed between the two flights.
    EXPECT_GT(fly(90), 0);
}

TEST_F(SexpWeaponLocksTest, AShipLockedBeforeItArrivesArrivesUnlocked)
{
    run("( lock-primary-weapon \"Beta 1\" )");
    parse_object &p = pobj("Beta 1");
    EXPECT_EQ(p.flags2 & PF2_PRIMARIES_LOCKED, 0u);
    // Creates the ship straight from its parse object instead of waiting for its arrival cue. The
    // result is an object number, and the ship is reached through that object's instance, so a
    // negative number must stop the test first.
    const int objnum = parse_object_create(&p);
    ASSERT_GE(objnum, 0);
    EXPECT_FALSE(Ships[obj_array[objnum].instance].flags2 & SHIP2_PRIMARIES_LOCKED);
}

TEST_F(SexpWeaponLocksTest, FreeingTurretsStopsAtTheFirstUnknownNameWithRandomDelays)
{
    // "start" is given to all four turrets before the formula runs. "expected" and "delayed" are
    // indexed like CAPITAL_TURRETS, so the last entry belongs to turret04.
    struct free_case {
        const char *formula;
        int start;
        std::vector<int> expected;
        std::vector<bool> delayed;
    };
    // In the first row turret04 is freed, turret09 does not exist and the walk ends there, so
    // turret01 keeps its 0. The second row shows that freeing beams adds BF without lifting LK.
    // The third shows the reverse: turret-free takes LK off turret02 and turret03 and keeps BF,
    // then stops at "bogus". An unknown ship changes nothing.
    const free_case cases[] = {
        {"( beam-free \"Capital 1\" \"turret04\" \"turret09\" \"turret01\" )", 0, {0, 0, 0, BF}, {false, false, false, true}},
        {"( beam-free \"Capital 1\" \"turret01\" \"turret04\" )", LK, {BF | LK, LK, LK, BF | LK}, {true, false, false, true}},
        {"( turret-free \"Capital 1\" \"turret02\" \"turret03\" \"bogus\" \"turret01\" )", BF | LK, {BF | LK, BF, BF, BF | LK},
         {false, true, true, false}},
        {"( turret-free \"Nobody\" \"turret01\" )", LK, {LK, LK, LK, LK}, {false, false, false, false}},
    };
    for (const free_case &c : cases) {
        SCOPED_TRACE(c.formula);
        fresh();
        set_all_turret_flags(c.start);
        // 10000 ms lies well outside the 50 to 4000 ms a freed turret is given, so afterwards a
        // stamp that was rewritten can be told from one that was left alone.
        for (const char *name : sexpcapital::CAPITAL_TURRETS) {
            cap_subsys(name)->turret_next_fire_check = timestamp(10000);
        }
        run(c.formula, true);
        EXPECT_EQ(turret_flags(), c.expected);
        for (int i = 0; i < 4; i++) {
            const int until = timestamp_until(cap_subsys(sexpcapital::CAPITAL_TURRETS[i])->turret_next_fire_check);
            if (c.delayed[i]) {
                // The delay is random, so only its range can be checked; the index in the message
                // tells which turret failed.
                EXPECT_GE(until, 50) << i;
                EXPECT_LE(until, 4000) << i;
            } else {
                EXPECT_EQ(until, 10000) << i;
            }
        }
    }
}

TEST_F(SexpWeaponLocksTest, FreeingTheBeamTurretMakesItFireAtAHostileWithinTheDelay)
{
    enemy_above_beam_turret();
    // The other turrets stay quiet; the beam turret is not free to fire.
    run("( turret-lock \"Capital 1\" \"turret01\" \"turret02\" \"turret03\" )");
    ship_subsys *beam_turret = cap_subsys("turret04");
    // Cleared by hand so the two seconds that follow serve as a comparison: with a hostile
    // overhead and no leave to fire beams, the turret must stay silent.
    beam_turret->turret_flags &= ~TURRET_FLAG_BEAMS_FREE;
    world.step(60);
    EXPECT_EQ(beam_count(), 0);

    run("( beam-free \"Capital 1\" \"turret04\" )");
    // The clock and the remaining delay are read together, before any frame is stepped, so both
    // count from the same moment. With a delay of 1200 ms the beam has to appear between 1200 and
    // 2200 ms after this point.
    const int start = timestamp_now();
    const int delay = timestamp_until(beam_turret->turret_next_fire_check);
    ASSERT_GE(delay, 50);
    ASSERT_LE(delay, 4000);
    // -1 means nothing has fired yet; it keeps the loop going and marks failure after it. The 180
    // frames make 6 s, longer than the longest delay of 4 s plus the second allowed for aiming.
    int fired_after = -1;
    for (int frame = 0; frame < 30 * 6 && fired_after < 0; frame++) {
        world.step(1);
        if (beam_count() > 0) {
            fired_after = timestamp_now() - start;
        }
    }
    ASSERT_GE(fired_after, 0) << "no beam within 6 s";
    EXPECT_GE(fired_after, delay);
    // Aiming takes the turret at most a second once it may fire.
    EXPECT_LE(fired_after, delay + 1000);
    beam_instance *b = nullptr;
    // Called again just to fetch the beam itself; the loop above only needed the count.
    beam_count(&b);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->target, &obj_named("Enemy 1"));
}

TEST_F(SexpWeaponLocksTest, FireBeamFiresTheLastBeamBankAndHitsTheFighter)
{
    enemy_above_beam_turret();
    run("( turret-lock \"Capital 1\" \"turret01\" \"turret02\" \"turret03\" )");
    // Taken before the shot, since the damage is judged by comparison and not by a fixed amount.
    const float hull0 = obj_named("Enemy 1").hull_strength;
    run("( fire-beam \"Capital 1\" \"turret04\" \"Enemy 1\" )");
    beam_instance *b = nullptr;
    // No frame has been stepped since the formula ran, so the beam must come from the operator
    // itself and not from the turret's own aiming and firing.
    ASSERT_EQ(beam_count(&b), 1);
    // The weapon class tells which bank fired: a turret with several beam banks uses the last one.
    EXPECT_EQ(b->weapon_class, weapon_class_lookup_by_name("Cap Beam B"));
    EXPECT_EQ(b->target, &obj_named("Enemy 1"));
    EXPECT_EQ(b->target_subsys, nullptr);
    // The object number is copied out because the beam may end during the frames below; the hit
    // count is then asked for by number and "b" is not touched again.
    const int beam_obj = b->objnum;
    // Thirty steps of 0.01 s make 0.3 s, in small steps.
    world.step(30, 0.01f);
    EXPECT_GE(beam_last_hit_count(beam_obj), 1);
    EXPECT_LT(obj_named("Enemy 1").hull_strength, hull0);
}

TEST_F(SexpWeaponLocksTest, FireBeamAtASubsystemAndItsRefusals)
{
    enemy_above_beam_turret();
    run("( turret-lock \"Capital 1\" \"turret01\" \"turret02\" \"turret03\" )");
    run("( fire-beam \"Capital 1\" \"turret04\" \"Enemy 1\" \"weapons\" )");
    beam_instance *b = nullptr;
    ASSERT_EQ(beam_count(&b), 1);
    EXPECT_EQ(b->target_subsys, subsys("Enemy 1", "weapons"));
    // Removes the beam so that each refusal below can be judged by a plain count of zero.
    beam_release(b);
    ASSERT_EQ(beam_count(), 0);

    // One formula that must fire nothing, with an optional setup and the one warning it should
    // raise.
    struct refusal {
        void (*setup)(W &w);
        const char *formula;
        const char *warning;  // null: none
    };
    // The first two differ in how far the turret falls short: turret03 has no primaries at all,
    // turret01 has some but no beam among them. The silent ones are a destroyed turret, an unknown
    // turret, an unknown target, a target still to arrive and an unknown firing ship.
    const refusal refusals[] = {
        {nullptr, "( fire-beam \"Capital 1\" \"turret03\" \"Enemy 1\" )",
         "Couldn't fire turret on ship Capital 1; subsystem turret03 has no primary weapons"},
        {nullptr, "( fire-beam \"Capital 1\" \"turret01\" \"Enemy 1\" )",
         "Couldn't fire turret on ship Capital 1; subsystem turret01 has no beam weapons"},
        {[](W &w) { w.cap_subsys("turret04")->current_hits = 0.0f; }, "( fire-beam \"Capital 1\" \"turret04\" \"Enemy 1\" )",
         nullptr},
        {nullptr, "( fire-beam \"Capital 1\" \"turret09\" \"Enemy 1\" )", nullptr},
        {nullptr, "( fire-beam \"Capital 1\" \"turret04\" \"Nobody\" )", nullptr},
        {nullptr, "( fire-beam \"Capital 1\" \"turret04\" \"Beta 1\" )", nullptr},
        {nullptr, "( fire-beam \"Nobody\" \"turret04\" \"Enemy 1\" )", nullptr},
    };
    for (const refusal &r : refusals) {
        SCOPED_TRACE(r.formula);
        if (r.setup) {
            r.setup(*this);
        }
        // Made anew for each row, so a warning from one formula is not counted against the next.
        testutil::WarningRecorder warnings;
        run(r.formula, true);
        EXPECT_EQ(beam_count(), 0);
        if (r.warning) {
            EXPECT_EQ(warnings.count(r.warning), 1) << warnings.joined();
        } else {
            // Only the firing warning is ruled out here; the row does not claim that nothing else
            // was reported.
            EXPECT_FALSE(warnings.contains("Couldn't fire turret")) << warnings.joined();
        }
        // The rows share one world, with no fresh() between them. Without this repair the rows
        // after the destroyed turret would be refused for that reason and prove nothing about
        // their own.
        cap_subsys("turret04")->current_hits = cap_subsys("turret04")->max_hits;
    }
}

TEST_F(SexpWeaponLocksTest, TargetOrdersTakeTheFirstTypeWordIntoAllThreeSlots)
{
    using V = std::vector<int>;
    // "turret02" is the turret named in the single-turret formulas; "others" shows whether the
    // order spread beyond it.
    struct order_case {
        const char *formula;
        V turret02;
        V others;  // turret01, radar01 and engine01
    };
    // Untouched slots read {0, 1, 2}. The first word alone decides: "Ships" gives 1 in all three
    // slots whatever follows, and "Junk" before "Ships" does not fall through to the second word.
    // With an unknown word or none, the ship-wide operator writes 0 while the single-turret one
    // writes -1. Case does not matter, and an unknown ship or turret leaves the slots as they
    // were.
    const order_case cases[] = {
        {"( ship-turret-target-order \"Capital 1\" \"Ships\" )", V{1, 1, 1}, V{1, 1, 1}},
        {"( ship-turret-target-order \"Capital 1\" \"asteroids\" \"Bombs\" \"Ships\" )", V{2, 2, 2}, V{2, 2, 2}},
        {"( ship-turret-target-order \"Capital 1\" )", V{0, 0, 0}, V{0, 0, 0}},
        {"( ship-turret-target-order \"Capital 1\" \"Junk\" \"Ships\" )", V{0, 0, 0}, V{0, 0, 0}},
        {"( turret-set-target-order \"Capital 1\" \"turret02\" \"Ships\" \"Bombs\" )", V{1, 1, 1}, V{0, 1, 2}},
        {"( turret-set-target-order \"Capital 1\" \"turret02\" \"sHiPs\" \"bombs\" \"asteroids\" )", V{1, 1, 1}, V{0, 1, 2}},
        {"( turret-set-target-order \"Capital 1\" \"turret02\" )", V{-1, -1, -1}, V{0, 1, 2}},
        {"( turret-set-target-order \"Capital 1\" \"turret02\" \"Junk\" )", V{-1, -1, -1}, V{0, 1, 2}},
        {"( turret-set-target-order \"Capital 1\" \"turret09\" \"Ships\" )", V{0, 1, 2}, V{0, 1, 2}},
        {"( ship-turret-target-order \"Nobody\" \"Ships\" )", V{0, 1, 2}, V{0, 1, 2}},
    };
    for (const order_case &c : cases) {
        SCOPED_TRACE(c.formula);
        fresh();
        run(c.formula, true);
        EXPECT_EQ(orders("turret02"), c.turret02);
        // A radar and an engine are checked along with a turret because the ship-wide operator
        // writes the order into every one of these, not just into subsystems that can shoot.
        for (const char *name : {"turret01", "radar01", "engine01"}) {
            EXPECT_EQ(orders(name), c.others) << name;
        }
    }
}

TEST_F(SexpWeaponLocksTest, RotatingSubsystemsLockFreeAndReverseForTheWholeClass)
{
    // A second ship of the same class is needed to see which changes reach beyond the ship named
    // in the formula.
    const int second = spawn("Test Capital", "Capital 2", {-2000.0f, 0.0f, 0.0f}, friendly);
    ASSERT_GE(second, 0);
    ship_subsys *radar1 = cap_subsys("radar01");
    ship_subsys *radar2 = cap_subsys("radar02");
    ship_subsys *other_radar1 = subsys("Capital 2", "radar01");
    // Both ships point at one subsystem definition. Everything below about the other ship rests on
    // this.
    ASSERT_EQ(radar1->system_info, other_radar1->system_info);
    const float rate1 = radar1->system_info->turn_rate;
    // A full turn of 2 pi in 4 seconds, about 1.5708 radians a second.
    EXPECT_NEAR(rate1, 6.2831855f / 4.0f, 1e-6f);

    run("( lock-rotating-subsystem \"Capital 1\" \"radar01\" \"bogus\" \"radar02\" )", true);
    EXPECT_FALSE(radar1->system_info->flags & MSS_ROTATES);
    // "bogus" ended the list, so radar02 after it was never reached.
    EXPECT_TRUE(radar2->system_info->flags & MSS_ROTATES);
    // The other ship of the class stands still too.
    const angles before = other_radar1->base_instance.angles;
    flFrametime = 0.1f;
    // Turns the subsystem directly instead of stepping the world, so the lock is the only thing
    // that can hold the angle.
    ship_subsys_rotate(&ship_at(second), other_radar1->system_info, other_radar1, flFrametime);
    EXPECT_EQ(other_radar1->base_instance.angles.h, before.h);

    run("( free-rotating-subsystem \"Capital 1\" \"radar01\" \"radar02\" )");
    EXPECT_TRUE(radar1->system_info->flags & MSS_ROTATES);
    EXPECT_TRUE(radar2->system_info->flags & MSS_ROTATES);
    ship_subsys_rotate(&ship_at(second), other_radar1->system_info, other_radar1, flFrametime);
    // The same call now moves the angle, which shows that the standstill above came from the lock.
    EXPECT_NE(other_radar1->base_instance.angles.h, before.h);

    // Two different values, neither equal to the class rate, so a rate copied from elsewhere can't
    // pass for one that changed sign.
    radar1->base_instance.current_rate = 0.5f;
    radar1->base_instance.desired_rate = 1.5f;
    const float rate2 = radar2->system_info->turn_rate;
    run("( reverse-rotating-subsystem \"Capital 1\" \"radar01\" \"nothing\" \"radar02\" )", true);
    EXPECT_FLOAT_EQ(radar1->system_info->turn_rate, -rate1);
    EXPECT_FLOAT_EQ(radar1->base_instance.current_rate, -0.5f);
    EXPECT_FLOAT_EQ(radar1->base_instance.desired_rate, -1.5f);
    // Again the unknown name ends the list before radar02.
    EXPECT_FLOAT_EQ(radar2->system_info->turn_rate, rate2);
    // Only the named ship's own instance turns round; the definition is shared.
    EXPECT_FLOAT_EQ(other_radar1->system_info->turn_rate, -rate1);
}

TEST_F(SexpWeaponLocksTest, TurnTimesSetTheRatesByHand)
{
    struct turn_case {
        const char *formula;
        float current;
        float desired;
    };
    // The radar starts at current 0.25 and desired 0.75.
    const turn_case cases[] = {
        {"( rotating-subsys-set-turn-time \"Capital 1\" \"radar01\" -2000 )", -3.1415927f, -3.1415927f},
        {"( rotating-subsys-set-turn-time \"Capital 1\" \"radar01\" 4000 )", 1.5707964f, 1.5707964f},
        {"( rotating-subsys-set-turn-time \"Capital 1\" \"radar01\" 500 )", 12.566371f, 12.566371f},
        // A fourth argument keeps the desired rate.
        {"( rotating-subsys-set-turn-time \"Capital 1\" \"radar01\" 1000 3 )", 6.2831855f, 0.75f},
        // No turn in no time: the rates stay.
        {"( rotating-subsys-set-turn-time \"Capital 1\" \"radar01\" 0 )", 0.25f, 0.75f},
        {"( rotating-subsys-set-turn-time \"Capital 1\" \"bogus\" 1000 )", 0.25f, 0.75f},
        {"( rotating-subsys-set-turn-time \"Nobody\" \"radar01\" 1000 )", 0.25f, 0.75f},
    };
    for (const turn_case &c : cases) {
        SCOPED_TRACE(c.formula);
        fresh();
        ship_subsys *radar = cap_subsys("radar01");
        // Set after fresh() and different from each other, so rows that must change nothing can be
        // told from rows that write one rate or both.
        radar->base_instance.current_rate = 0.25f;
        radar->base_instance.desired_rate = 0.75f;
        run(c.formula, true);
        EXPECT_FLOAT_EQ(radar->base_instance.current_rate, c.current);
        EXPECT_FLOAT_EQ(radar->base_instance.desired_rate, c.desired);
        // A time of 0 put into the division would give an infinite rate.
        EXPECT_TRUE(std::isfinite(radar->base_instance.current_rate));
    }
}

TEST_F(SexpWeaponLocksTest, TurnTimeIsTheAtomTextNotAFormula)
{
    // A number written as a formula is not evaluated: its text reads as 0
    // and the rates stay.
    ship_subsys *radar = cap_subsys("radar01");
    radar->base_instance.current_rate = 0.25f;
    radar->base_instance.desired_rate = 0.75f;
    // Evaluated, the sum would be 2000 and both rates would become 3.1415927.
    run("( rotating-subsys-set-turn-time \"Capital 1\" \"radar01\" ( + 1000 1000 ) )", true);
    EXPECT_FLOAT_EQ(radar->base_instance.current_rate, 0.25f);
    EXPECT_FLOAT_EQ(radar->base_instance.desired_rate, 0.75f);
}

TEST_F(SexpWeaponLocksTest, HelpRowsForEveryOperator)
{
    // Names the thirteen operators under test here; turret-lock and add-ship-goal only help to set
    // scenes and are left out. A further operator has to be added by hand.
    sexptest::expect_help_rows({"lock-primary-weapon", "unlock-primary-weapon", "lock-secondary-weapon",
                                "unlock-secondary-weapon", "turret-free", "beam-free", "fire-beam",
                                "ship-turret-target-order", "turret-set-target-order", "lock-rotating-subsystem",
                                "free-rotating-subsystem", "reverse-rotating-subsystem",
                                "rotating-subsys-set-turn-time"});
}

}  // namespace
