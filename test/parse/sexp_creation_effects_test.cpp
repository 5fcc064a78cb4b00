// Ship and weapon creation, explosions and warp holes on the action world:
// ships with and without names and angles, weapons with and without a living
// target, immediate falloff damage and push at chosen distances, warp holes
// of each type and shape in the real fireball table, and the warnings.
#include "parse/sexp_action_fixture.h"
#include "parse/sexp_eval_test_util.h"

#include "fireball/fireballs.h"
#include "io/timer.h"
#include "weapon/emp.h"
#include "weapon/shockwave.h"
#include "math/vecmat.h"
#include "object/object.h"
#include "ship/ship.h"
#include "support/warning_sink.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using sexpaction::ActionWorldTest;

// Extends the action world with a homing missile and a fireball table that needs no art. The
// fireball slots and types are globals shared by the whole test program, so SetUp puts them in a
// known state and TearDown deletes what the tests made and puts the types back.
class SexpCreationEffectsTest : public ActionWorldTest {
protected:
    // The order matters: the missile's table is written before the base SetUp, because nothing
    // after that call in this fixture reads tables again, and the fireball changes come after it.
    void SetUp() override
    {
        // A missile of our own that homes on what it is locked on to.
        world.table("homer-wep.tbm", "#Secondary Weapons\n$Name: Test Homer\n$Velocity: 100\n$Damage: 10\n"
                                     "$Lifetime: 10\n$Homing: YES\n+Type: ASPECT\n+Turn Time: 1.0\n"
                                     "+View Cone: 360\n#End\n");
        ActionWorldTest::SetUp();
        // The copy has to be taken before the loop below overwrites five of the entries; TearDown
        // writes the whole table back from it.
        std::memcpy(saved_types, Fireball_types, sizeof(saved_types));
        // The fireball slots as a level start leaves them.
        for (fireball &fb : Fireballs) {
            // An object number of -1 marks a slot as free. TearDown, the_fireball and
            // fireball_count all take any slot with objnum >= 0 as a live fireball, so a stale
            // number here would be counted or deleted.
            fb.objnum = -1;
        }
        Num_fireballs = 0;
        // The warp and explosion types defined with one level of detail,
        // without art.
        for (int type : {FIREBALL_WARP, FIREBALL_AMBRITH_WARP, FIREBALL_EXPLOSION_MEDIUM, FIREBALL_EXPLOSION_LARGE1,
                         FIREBALL_EXPLOSION_LARGE2}) {
            fireball_type &t = Fireball_types[type];
            // Only the five types in the list above get this minimal setup. A test that makes
            // another type depends on whatever the table already held, so extend the list along
            // with such a test.
            t.lod_count = 1;
            t.lod[0].bitmap_id = -1;
            t.lod[0].num_frames = 1;
            t.lod[0].fps = 1;
        }
    }
    // Undoes SetUp in reverse: the fireball objects go first, while the types they were made from
    // are still in place, then the types, then the world itself.
    void TearDown() override
    {
        for (fireball &fb : Fireballs) {
            if (fb.objnum >= 0) {
                obj_delete(fb.objnum);
            }
        }
        obj_merge_created_list();
        std::memcpy(Fireball_types, saved_types, sizeof(saved_types));
        ActionWorldTest::TearDown();
    }
    // Objects in use of that type.
    static std::vector<object *> objects_of(int type)
    {
        std::vector<object *> found;
        // The list is a ring whose head is obj_used_list itself, so the walk ends on coming back
        // to the head; the null check covers links that were never set.
        for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
            if (o->type == type) {
                found.push_back(o);
            }
        }
        // The second pass picks up objects that carry the type but are not linked on the used
        // list. Without it, an object a formula has just made could be missed.
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == type) {
                bool listed = false;
                for (object *f : found) {
                    // An object the first pass already found must not be added again, or the
                    // before and after counts in the tests would be off.
                    listed = listed || f == &obj_array[i];
                }
                if (!listed) {
                    found.push_back(&obj_array[i]);
                }
            }
        }
        return found;
    }
    // Returns the first slot in use, or null when there is none. With several fireballs alive it
    // says nothing about which is newest, so the tests clear the old ones before each formula.
    static const fireball *the_fireball()
    {
        for (const fireball &fb : Fireballs) {
            if (fb.objnum >= 0) {
                return &fb;
            }
        }
        return nullptr;
    }
    static int fireball_count()
    {
        int n = 0;
        for (const fireball &fb : Fireballs) {
            // The comparison adds 1 for a slot in use and 0 for a free one.
            n += fb.objnum >= 0;
        }
        return n;
    }
    // Holds the fireball types as they were before SetUp changed them.
    fireball_type saved_types[MAX_FIREBALL_TYPES];
};

TEST_F(SexpCreationEffectsTest, ShipsWithAndWithoutNamesAndAngles)
{
    run("( ship-create \"Zeta 1\" \"Test Enemy\" 100 200 300 )", true);
    // The lookup gives an index into Ships, negative when no ship has the name, hence the ASSERT
    // before it is used to index the array.
    const int zeta = ship_find_by_name("Zeta 1", 0);
    ASSERT_GE(zeta, 0);
    const object &z = obj_array[Ships[zeta].objnum];
    EXPECT_FLOAT_EQ(z.pos.x, 100.0f);
    EXPECT_FLOAT_EQ(z.pos.y, 200.0f);
    EXPECT_FLOAT_EQ(z.pos.z, 300.0f);
    // A byte comparison with no tolerance: without angles the orientation has to be the identity
    // matrix exactly, not one computed from zero angles that merely comes close.
    EXPECT_EQ(std::memcmp(&z.orient, &vmd_identity_matrix, sizeof(matrix)), 0);
    EXPECT_EQ(Ships[zeta].ship_class, class_of("Test Enemy"));

    // A pitch alone builds the orientation from (90, 0, 0) degrees.
    run("( ship-create \"Zeta 2\" \"Test Fighter\" 0 0 -500 90 )", true);
    const int zeta2 = ship_find_by_name("Zeta 2", 0);
    ASSERT_GE(zeta2, 0);
    matrix expected;
    // The factor turns degrees into radians, so 90 becomes about 1.5708. The angles are listed as
    // pitch, bank, heading.
    const angles pitch = {90.0f * 0.017453292f, 0.0f, 0.0f};
    matrix_from_angles(&expected, &pitch);
    const matrix &m = obj_array[Ships[zeta2].objnum].orient;
    // Compared with a small tolerance, since the operator's own conversion from degrees may differ
    // from the factor above in the last digits.
    EXPECT_NEAR(m.fvec.x, expected.fvec.x, 1e-5f);
    EXPECT_NEAR(m.fvec.y, expected.fvec.y, 1e-5f);
    EXPECT_NEAR(m.fvec.z, expected.fvec.z, 1e-5f);
    EXPECT_NEAR(m.uvec.y, expected.uvec.y, 1e-5f);

    // "<none>" leaves the name to the ship code.
    const int ships_before = (int)objects_of(OBJ_SHIP).size();
    run("( ship-create \"<none>\" \"Test Fighter\" 0 500 0 )", true);
    EXPECT_EQ((int)objects_of(OBJ_SHIP).size(), ships_before + 1);
    EXPECT_LT(ship_find_by_name("<none>", 0), 0);

    testutil::WarningRecorder warnings;
    run("( ship-create \"Zeta 3\" \"No Such Class\" 0 0 0 )", true);
    // An unknown class makes no ship at all, and the warning names the class that was asked for.
    EXPECT_LT(ship_find_by_name("Zeta 3", 0), 0);
    EXPECT_TRUE(warnings.contains("Invalid ship class passed to ship-create; ship type 'No Such Class' does not "
                                  "exist"))
        << warnings.joined();
}

// Runs each formula between two snapshots of the weapon objects, so the weapon it made can be
// picked out and its class, position and parent checked.
TEST_F(SexpCreationEffectsTest, WeaponsHomeOnlyOnALivingTarget)
{
    struct weapon_case {
        const char *formula;
        const char *parent;  // null: none
        const char *target;  // null: none
        const char *subsys;  // null: none
    };
    const weapon_case cases[] = {
        {"( weapon-create \"Alpha 1\" \"Test Missile\" 0 50 0 )", "Alpha 1", nullptr, nullptr},
        {"( weapon-create \"<none>\" \"Test Missile\" 0 50 0 0 0 0 \"Enemy 1\" )", nullptr, "Enemy 1", nullptr},
        {"( weapon-create \"Alpha 2\" \"Test Missile\" 0 50 0 0 0 0 \"Enemy 1\" \"weapons\" )", "Alpha 2",
         "Enemy 1", "weapons"},
        // A ship still to arrive is no target: the weapon flies straight.
        {"( weapon-create \"Alpha 1\" \"Test Missile\" 0 50 0 0 0 0 \"Beta 1\" )", "Alpha 1", nullptr, nullptr},
        {"( weapon-create \"Nobody\" \"Test Missile\" 0 50 0 )", nullptr, nullptr, nullptr},
    };
    for (const weapon_case &c : cases) {
        SCOPED_TRACE(c.formula);
        const std::vector<object *> before = objects_of(OBJ_WEAPON);
        run(c.formula, true);
        const std::vector<object *> after = objects_of(OBJ_WEAPON);
        // Weapons from earlier rows stay in the world, so the count is checked against this row's
        // own snapshot and not against 1.
        ASSERT_EQ(after.size(), before.size() + 1);
        object *made = nullptr;
        for (object *o : after) {
            bool old = false;
            for (object *b : before) {
                old = old || b == o;
            }
            if (!old) {
                made = o;
            }
        }
        ASSERT_NE(made, nullptr);
        EXPECT_FLOAT_EQ(made->pos.y, 50.0f);
        const weapon_instance &w = Weapons[made->instance];
        EXPECT_EQ(w.weapon_info_index, weapon_of("Test Missile"));
        EXPECT_EQ(made->parent, c.parent ? ship_named(c.parent).objnum : -1);
        // Our test missile does not home, so the target it was given is not
        // checked here; a weapon with no target never gets a subsystem.
        if (!c.target) {
            EXPECT_EQ(w.homing_subsys, nullptr);
        }
    }
    testutil::WarningRecorder warnings;
    const size_t count = objects_of(OBJ_WEAPON).size();
    run("( weapon-create \"Alpha 1\" \"Water Balloon\" 0 50 0 )", true);
    // An unknown weapon type leaves the number of weapons unchanged and only gives the warning.
    EXPECT_EQ(objects_of(OBJ_WEAPON).size(), count);
    EXPECT_TRUE(warnings.contains("weapon type 'Water Balloon' does not exist")) << warnings.joined();
}

// The weapon made by the last formula run: the one weapon object not in before.
static object *new_weapon(const std::vector<object *> &before, const std::vector<object *> &after)
{
    for (object *o : after) {
        if (std::find(before.begin(), before.end(), o) == before.end()) {
            return o;
        }
    }
    return nullptr;
}

TEST_F(SexpCreationEffectsTest, AHomingMissileTurnsTowardItsLivingTarget)
{
    // Both fly along +x (heading 90) from the same point; Enemy 1 is ahead
    // along +z. Only the one given a living target turns toward it.
    struct homing_case {
        const char *formula;
        bool homes;
    };
    const homing_case cases[] = {
        {"( weapon-create \"Alpha 1\" \"Test Homer\" 0 0 700 0 0 90 \"Enemy 1\" \"weapons\" )", true},
        {"( weapon-create \"Alpha 1\" \"Test Homer\" 0 0 700 0 0 90 \"Beta 1\" )", false},
    };
    for (const homing_case &c : cases) {
        SCOPED_TRACE(c.formula);
        const std::vector<object *> before = objects_of(OBJ_WEAPON);
        run(c.formula, true);
        object *made = new_weapon(before, objects_of(OBJ_WEAPON));
        ASSERT_NE(made, nullptr);
        // The index and signature are noted because the missile could be removed during the steps
        // below and its slot given to another object; the signature tells the two apart.
        const int objnum = OBJ_INDEX(made);
        const int signature = made->signature;
        // Confirms the starting heading of 90 degrees, along +x, so that a later +z part of the
        // forward vector can only come from turning.
        EXPECT_NEAR(made->orient.fvec.x, 1.0f, 1e-4f);
        const weapon_instance &w = Weapons[made->instance];
        if (c.homes) {
            EXPECT_EQ(w.homing_object, &obj_at(enemy1));
            EXPECT_EQ(w.homing_subsys, subsys("Enemy 1", "weapons"));
            EXPECT_EQ(w.target_num, enemy1);
        } else {
            // A weapon without a target points at the head of the used list, not at null, so code
            // testing for a target has to compare with &obj_used_list.
            EXPECT_EQ(w.homing_object, &obj_used_list);
            EXPECT_EQ(w.homing_subsys, nullptr);
        }
        world.step(15);
        // Checked before the orientation is read, so that the slot is known to still hold the same
        // missile.
        ASSERT_EQ(obj_array[objnum].signature, signature);
        const vec3d &fvec = obj_array[objnum].orient.fvec;
        if (c.homes) {
            // Enemy 1 is 300 m away along +z from the launch point at z = 700. The turn only has
            // to be clearly under way, not finished.
            EXPECT_GT(fvec.z, 0.1f);
        } else {
            EXPECT_NEAR(fvec.x, 1.0f, 1e-3f);
            EXPECT_NEAR(fvec.z, 0.0f, 1e-3f);
        }
        // Removes this row's missile so that the next row flies without it.
        obj_delete(objnum);
        obj_merge_created_list();
    }
}

TEST_F(SexpCreationEffectsTest, ExplosionTypesMakeTheirFireballs)
{
    struct fireball_case {
        const char *args;  // size, inner, outer, speed, type
        int type;          // -1: no fireball
    };
    // Types 0, 1 and 2 pick the medium and the two large explosions. The last three rows zero the
    // size, the inner and the outer radius in turn, showing that each one alone is enough to
    // suppress the fireball.
    const fireball_case cases[] = {
        {"20 10 30 0 0", FIREBALL_EXPLOSION_MEDIUM},
        {"20 10 30 0 1", FIREBALL_EXPLOSION_LARGE1},
        {"20 10 30 0 2", FIREBALL_EXPLOSION_LARGE2},
        // Without a size or either radius nothing shows.
        {"0 10 30 0 1", -1},
        {"20 0 30 0 1", -1},
        {"20 10 0 0 1", -1},
    };
    for (const fireball_case &c : cases) {
        SCOPED_TRACE(c.args);
        // Fireballs of earlier rows would still be alive, and the_fireball would return one of
        // them or the count would exceed 1.
        for (fireball &fb : Fireballs) {
            if (fb.objnum >= 0) {
                obj_delete(fb.objnum);
            }
        }
        obj_merge_created_list();
        // The three numbers after "explosion-effect" are the position, and the two zeros the
        // damage and blast, so only the visible part is tested. The final -1 is the sound.
        const std::string formula = std::string("( explosion-effect 5 6 -7 0 0 ") + c.args + " -1 )";
        run(formula.c_str(), true);
        const fireball *fb = the_fireball();
        if (c.type < 0) {
            EXPECT_EQ(fb, nullptr);
            continue;
        }
        ASSERT_NE(fb, nullptr);
        EXPECT_EQ(fb->type, c.type);
        EXPECT_EQ(fireball_count(), 1);
        const object &o = obj_array[fb->objnum];
        EXPECT_FLOAT_EQ(o.pos.x, 5.0f);
        EXPECT_FLOAT_EQ(o.pos.y, 6.0f);
        EXPECT_FLOAT_EQ(o.pos.z, -7.0f);
        // The size argument becomes the radius of the fireball's object.
        EXPECT_FLOAT_EQ(o.radius, 20.0f);
        EXPECT_EQ(o.parent, -1);
    }
}

TEST_F(SexpCreationEffectsTest, AnElectromagneticPulseReachesShipsWithinTheOuterRadius)
{
    struct emp_case {
        const char *formula;
        float share;  // of the full intensity Enemy 1 (z = 1000) gets; 0 none
    };
    // In the second row Enemy 1 is 150 m away and gets 1 - 150/300 = 0.5. This is not the falloff
    // of the blast damage, which would give (300 - 150) / (300 - 100) = 0.75 at that distance. In
    // the third row 350 m is beyond the outer radius.
    const emp_case cases[] = {
        // Enemy 1 inside the inner radius, then between the radii, then beyond.
        {"( explosion-effect 0 0 950 0 0 0 100 300 0 0 -1 50 10 )", 1.0f},
        {"( explosion-effect 0 0 850 0 0 0 100 300 0 0 -1 50 10 )", 0.5f},
        {"( explosion-effect 0 0 650 0 0 0 100 300 0 0 -1 50 10 )", 0.0f},
        // Without a duration or an intensity there is no pulse.
        {"( explosion-effect 0 0 950 0 0 0 100 300 0 0 -1 50 )", 0.0f},
        {"( explosion-effect 0 0 950 0 0 0 100 300 0 0 -1 0 10 )", 0.0f},
    };
    for (const emp_case &c : cases) {
        SCOPED_TRACE(c.formula);
        restore_world();
        ship &enemy = ship_at(enemy1);
        // Starting from -1 lets the rows without a pulse be recognised: the value must still be -1
        // afterwards.
        enemy.emp_intensity = -1.0f;
        enemy.emp_decrease = 0.0f;
        const float hull_before = obj_at(enemy1).hull_strength;
        run(c.formula, true);
        if (c.share > 0.0f) {
            EXPECT_NEAR(enemy.emp_intensity, 50.0f * c.share / EMP_FULL_PULSE, 1e-4f);
            // The duration shrinks with the share just as the intensity does. At a share of 0.5
            // the pulse has half the strength and lasts 5 instead of 10, so the rate of decrease
            // is the same as at full strength.
            EXPECT_NEAR(enemy.emp_decrease, enemy.emp_intensity / (10.0f * c.share), 1e-4f);
        } else {
            EXPECT_FLOAT_EQ(enemy.emp_intensity, -1.0f);
        }
        // A pulse without damage hurts nothing.
        EXPECT_EQ(obj_at(enemy1).hull_strength, hull_before);
    }
}

TEST_F(SexpCreationEffectsTest, ImmediateDamageFallsOffBetweenTheRadiiAndPushesFully)
{
    // Enemy 1 sits at z = 1000; the blast is set off at chosen distances
    // behind it, with inner radius 100 and outer radius 300.
    struct blast_case {
        float distance;
        float share;  // of the full damage
    };
    // Full damage holds up to and including the inner radius, then falls in a straight line: at
    // 200 it is (300 - 200) / (300 - 100) = 0.5, at 250 it is 50 / 200 = 0.25, and at 301 nothing
    // is left.
    const blast_case cases[] = {{50, 1.0f}, {100, 1.0f}, {200, 0.5f}, {250, 0.25f}, {301, 0.0f}};
    // Negative means not measured yet. The first row sets the full damage that the others are
    // compared with, so a row with a share of 1 has to stay first.
    float full = -1.0f;
    for (const blast_case &c : cases) {
        SCOPED_TRACE(c.distance);
        restore_world();
        // With all four quadrants at zero the damage shows up in the hull, which is what this test
        // measures.
        quadrants(enemy1, 0, 0, 0, 0);
        object &enemy = obj_at(enemy1);
        // At rest beforehand, so any speed found after the blast comes from its push.
        enemy.phys_info.vel = {0.0f, 0.0f, 0.0f};
        const float hull_before = enemy.hull_strength;
        // The cast keeps the coordinate a whole number in the formula text: a distance of 50 gives
        // 950, where std::to_string on a float would add decimals.
        const std::string formula = "( explosion-effect 0 0 " + std::to_string((int)(1000 - c.distance)) +
                                    " 100 40 0 100 300 0 0 -1 )";
        run(formula.c_str(), true);
        const float taken = hull_before - enemy.hull_strength;
        if (full < 0.0f) {
            full = taken;
            ASSERT_GT(full, 0.0f);
        }
        // The tolerance is 1% of the full damage for every row, so it also works where the
        // expected damage is zero.
        EXPECT_NEAR(taken, full * c.share, full * 0.01f);
        if (c.share > 0.0f) {
            // Pushed away from the blast, by the full blast value each time.
            EXPECT_GT(enemy.phys_info.vel.z, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(enemy.phys_info.vel.z, 0.0f);
        }
    }
    // Nothing visible was made without a size.
    EXPECT_EQ(fireball_count(), 0);
}

// The explosion world with the default shockwave's animation.
class SexpShockwaveTest : public SexpCreationEffectsTest {
protected:
    // The animation file is written before the base SetUp, like the missile table. The shockwave
    // types and the loaded flag are then cleared so that shockwave_level_init starts afresh,
    // whatever an earlier test left behind.
    void SetUp() override
    {
        bmtest::make_ani(world.tree(), "data/effects/shockwave01.ani", 8, 8, {{200, 100, 50}, {180, 90, 40}},
                         {"--fps", "20"});
        SexpCreationEffectsTest::SetUp();
        Shockwave_default_loaded = 0;
        Shockwave_types.clear();
        shockwave_level_init();
    }
    // Frames of 1/30 s for the shockwaves alone.
    static void step_shockwaves(int frames)
    {
        for (int f = 0; f < frames; f++) {
            // The clock and the shockwaves advance by the same 1/30 s, so the waves move in step
            // with the timestamps while the ships stay where they are.
            timestamp_advance(1.0f / 30.0f);
            shockwave_move_all(1.0f / 30.0f);
        }
    }
    void TearDown() override
    {
        // The shockwaves are closed while their types still exist; only then are the types cleared
        // and the world taken down.
        shockwave_level_close();
        Shockwave_default_loaded = 0;
        Shockwave_types.clear();
        SexpCreationEffectsTest::TearDown();
    }
};

TEST_F(SexpShockwaveTest, ASpeedOfOneOrMoreSpreadsTheDamageAsAShockwave)
{
    quadrants(enemy1, 0, 0, 0, 0);
    object &enemy = obj_at(enemy1);
    const float hull_before = enemy.hull_strength;
    // Enemy 1 (z = 1000) is 100 from the blast.
    run("( explosion-effect 0 0 900 100 40 0 50 300 100 0 -1 )", true);
    const std::vector<object *> waves = objects_of(OBJ_SHOCKWAVE);
    ASSERT_EQ(waves.size(), 1u);
    const object &o = *waves[0];
    const shockwave_record &sw = Shockwaves[o.instance];
    EXPECT_EQ(o.parent, -1);
    EXPECT_FLOAT_EQ(o.pos.z, 900.0f);
    EXPECT_FLOAT_EQ(sw.inner_radius, 50.0f);
    EXPECT_FLOAT_EQ(sw.outer_radius, 300.0f);
    EXPECT_FLOAT_EQ(sw.damage, 100.0f);
    EXPECT_FLOAT_EQ(sw.blast, 40.0f);
    EXPECT_FLOAT_EQ(sw.speed, 100.0f);
    EXPECT_EQ(sw.flags, SW_SHIP_DEATH | SW_USED);
    EXPECT_EQ(sw.damage_type, -1);
    for (float a : {sw.rotation.x, sw.rotation.y, sw.rotation.z}) {
        EXPECT_GE(a, 0.0f);
        EXPECT_LE(a, 6.2517695f);
    }
    // Nothing is hurt until the wave gets there.
    EXPECT_EQ(enemy.hull_strength, hull_before);
    // 15 frames are half a second, which at speed 100 puts the wave 50 out, still short of Enemy 1
    // at 100.
    step_shockwaves(15);  // the wave is 50 out
    EXPECT_EQ(enemy.hull_strength, hull_before);
    step_shockwaves(30);  // 150 out: it has passed Enemy 1
    EXPECT_LT(enemy.hull_strength, hull_before);

    // A speed below 1 hurts at once and leaves no shockwave.
    const float hull_now = enemy.hull_strength;
    // The first wave, 150 out of 300, may still be alive here, so the count is compared with its
    // value before the formula and not with zero.
    const size_t waves_before = objects_of(OBJ_SHOCKWAVE).size();
    run("( explosion-effect 0 0 900 100 40 0 50 300 0 0 -1 )", true);
    EXPECT_LT(enemy.hull_strength, hull_now);
    EXPECT_EQ(objects_of(OBJ_SHOCKWAVE).size(), waves_before);
}

// Tries the values just outside the valid types 0 to 2. The blast is 50 m from Enemy 1, inside the
// inner radius of 100, so an unchanged hull shows that a bad type stops the damage too and not
// only the fireball.
TEST_F(SexpCreationEffectsTest, ExplosionTypeOutOfRangeDoesNothing)
{
    quadrants(enemy1, 0, 0, 0, 0);
    const float hull_before = obj_at(enemy1).hull_strength;
    for (const char *type : {"3", "-1"}) {
        SCOPED_TRACE(type);
        testutil::WarningRecorder warnings;
        const std::string formula = std::string("( explosion-effect 0 0 950 100 40 0 100 300 0 ") + type + " -1 )";
        run(formula.c_str(), true);
        EXPECT_EQ(obj_at(enemy1).hull_strength, hull_before);
        EXPECT_EQ(warnings.count("explosion-effect type is out of range; quitting the explosion...\n"), 1)
            << warnings.joined();
    }
}

TEST_F(SexpCreationEffectsTest, WarpHolesOfEachTypeAndShape)
{
    struct warp_case {
        const char *args;  // radius, duration, sounds, type, shape
        int type;
        int flags;
        float lifetime;
    };
    // A missing shape counts as 0. Durations below 4 are raised to 4, as the rows with 2 and 3
    // show, while 4 and 10 are kept.
    const warp_case cases[] = {
        {"50 10 7 8 0 0", FIREBALL_WARP, FBF_WARP_VIA_SEXP, 10.0f},
        {"50 10 7 8 0", FIREBALL_WARP, FBF_WARP_VIA_SEXP, 10.0f},
        {"50 2 7 8 1 1", FIREBALL_AMBRITH_WARP, FBF_WARP_VIA_SEXP | FBF_WARP_3D, 4.0f},
        {"50 3 7 8 1 0", FIREBALL_AMBRITH_WARP, FBF_WARP_VIA_SEXP, 4.0f},
        {"50 4 7 8 0 1", FIREBALL_WARP, FBF_WARP_VIA_SEXP | FBF_WARP_3D, 4.0f},
    };
    for (const warp_case &c : cases) {
        SCOPED_TRACE(c.args);
        for (fireball &fb : Fireballs) {
            if (fb.objnum >= 0) {
                obj_delete(fb.objnum);
            }
        }
        obj_merge_created_list();
        // The fixed numbers are two points, (10, 0, 0) and (10, 0, 100). Their difference is (0,
        // 0, 100), so the hole has to face along +z.
        const std::string formula = std::string("( warp-effect 10 0 0 10 0 100 ") + c.args + " )";
        run(formula.c_str(), true);
        const fireball *fb = the_fireball();
        ASSERT_NE(fb, nullptr);
        EXPECT_EQ(fb->type, c.type);
        // Masked to the two flags under test, so any others the fireball carries do not matter.
        EXPECT_EQ(fb->flags & (FBF_WARP_VIA_SEXP | FBF_WARP_3D), c.flags);
        EXPECT_FLOAT_EQ(fb->total_time, c.lifetime);
        EXPECT_EQ(fb->warp_open_sound_index, 7);
        EXPECT_EQ(fb->warp_close_sound_index, 8);
        const object &o = obj_array[fb->objnum];
        EXPECT_FLOAT_EQ(o.pos.x, 10.0f);
        EXPECT_FLOAT_EQ(o.radius, 50.0f);
        // It faces from the origin toward the location.
        EXPECT_NEAR(o.orient.fvec.z, 1.0f, 1e-5f);
    }
}

TEST_F(SexpCreationEffectsTest, WarpHolesRefusedWithTheirWarnings)
{
    struct refused_case {
        const char *formula;
        const char *warning;
    };
    // The first two rows go one past the valid values 0 and 1 for the type and the shape. In the
    // third both points are the same, which leaves no direction to face.
    const refused_case cases[] = {
        {"( warp-effect 0 0 0 0 0 100 50 10 7 8 2 0 )", "warp-effect type is out of range; quitting the warp...\n"},
        {"( warp-effect 0 0 0 0 0 100 50 10 7 8 0 2 )", "warp-effect shape is out of range; quitting the warp...\n"},
        {"( warp-effect 5 5 5 5 5 5 50 10 7 8 0 0 )",
         "error in warp-effect: warp can't point to itself; quitting the warp...\n"},
    };
    for (const refused_case &c : cases) {
        SCOPED_TRACE(c.formula);
        // A new recorder for each row, so the count of 1 below covers that row's formula alone.
        testutil::WarningRecorder warnings;
        run(c.formula, true);
        EXPECT_EQ(fireball_count(), 0);
        EXPECT_EQ(warnings.count(c.warning), 1) << warnings.joined();
    }
}

TEST_F(SexpCreationEffectsTest, HelpRowsForEveryOperator)
{
    sexptest::expect_help_rows({"ship-create", "weapon-create", "explosion-effect", "warp-effect"});
}

}  // namespace
