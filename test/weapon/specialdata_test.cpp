// The special weapons of the bundled data set in the test world: the flak
// cannon, swarm and corkscrew missiles, the EMP bomb and the artillery tag
// with its subspace strike read as their tables say, the flak burst loaded
// at level start, a swarm volley from one of our fighters weaving onto an
// enemy, flak from a ship's gun bursting near a fighter, an EMP bomb
// scrambling a fighter in its blast, and a tag hit opening the strike's warp
// holes.

#include "support/test_world.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "object/objcollide.h"
#include "ship/ship.h"
#include "weapon/emp.h"
#include "weapon/flak.h"
#include "weapon/ssm.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;

// Plays the bundled data set through the engine: most tests place fighters, set a weapon bank and
// a target by hand, pull the trigger once and then step fixed frames while scanning the global
// Weapons array. Missiles are gone by the time results are checked, so the tests record positions
// or peak counts as they step. This lookup gives null for an unknown name, whereas the fixture's
// cls passes the negative index on, so its callers get no check from it.
const weapon_class_info *weapon_class(const char *name)
{
    const int i = weapon_class_lookup_by_name(name);
    return i >= 0 ? &Weapon_classes[i] : nullptr;
}

class BundledSpecialWeapons : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        // Strike entries name weapon classes, so their table is read once the world has started,
        // and the strikes are set up after the level.
        ssm_init();
        world.level_start(7);
        ssm_level_init();
    }

    // A failed creation is only recorded; the negative number still goes back to the caller.
    int fighter(const char *cls, const vec3d &pos, int team)
    {
        const int objnum = world.create_ship(cls, pos, nullptr, team);
        EXPECT_GE(objnum, 0) << cls;
        return objnum;
    }
    static object *o(int objnum) { return &obj_array[objnum]; }
    static int cls(const char *name) { return weapon_class_lookup_by_name(name); }
    // The signature goes in along with the object number, so that the pair names this very object.
    // The lock is set by hand, so that no test has to fly the shooter until it gets one.
    void aim_at(int shooter, int target)
    {
        ai_info *aip = world.ai_of(shooter);
        aip->mode = AI_MODE_PLAY_DEAD;  // the test pulls the trigger
        aip->target_obj = target;
        aip->target_sig = o(target)->signature;
        aip->target_locked = 1;
    }
    int count_of(int weapon_class)
    {
        int n = 0;
        for (int i = 0; i < MAX_WEAPONS; i++) {
            // The comparison yields 0 or 1, which is added to the count; free slots have a
            // negative objnum and add 0.
            n += Weapons[i].objnum >= 0 && Weapons[i].weapon_info_index == weapon_class;
        }
        return n;
    }

    testworld::TestWorld world;
};

TEST_F(BundledSpecialWeapons, TheirTablesReadAsWritten)
{
    const weapon_class_info *flak = weapon_class("Flak Cannon");
    const weapon_class_info *swarm = weapon_class("Swarm Missile");
    const weapon_class_info *screw = weapon_class("Corkscrew Missile");
    const weapon_class_info *emp = weapon_class("EMP Bomb");
    const weapon_class_info *tag = weapon_class("Artillery Tag");
    // The pointers are checked before the first read through any of them, since a class missing
    // from the tables gives null.
    ASSERT_TRUE(flak && swarm && screw && emp && tag);

    EXPECT_TRUE(flak->flags & WCF_FLAK);
    EXPECT_EQ(flak->subtype, WEAPON_SUBTYPE_PRIMARY);

    EXPECT_TRUE(swarm->flags & WCF_SWARM);
    EXPECT_EQ(swarm->swarm_count, 4);
    // The wait is held in milliseconds, so 150 is 0.15 s.
    EXPECT_EQ(swarm->swarm_wait, 150);

    EXPECT_TRUE(screw->flags & WCF_CORKSCREW);
    EXPECT_EQ(screw->cscrew_num_fired, 4);
    EXPECT_EQ(screw->cscrew_counter_rotate, 1);

    // Comparing with the whole mask demands both flags; a plain truth test would pass with either
    // one.
    EXPECT_EQ(emp->flags & (WCF_EMP | WCF_BOMB), (uint)(WCF_EMP | WCF_BOMB));
    EXPECT_FLOAT_EQ(emp->emp_intensity, 250.0f);
    EXPECT_FLOAT_EQ(emp->emp_time, 15.0f);
    EXPECT_GT(emp->shockwave.outer_radius, 0.0f);

    EXPECT_TRUE(tag->flags & WCF_TAG);
    EXPECT_EQ(tag->tag_level, 3);
    // Stops the test here if the count is wrong, because the lines below read Ssm_info[0].
    ASSERT_EQ(Ssm_info_count, 1);
    EXPECT_EQ(tag->ssm_index, 0);
    EXPECT_EQ(ssm_lookup_by_name("Torpedo Strike"), 0);
    EXPECT_EQ(Ssm_info[0].weapon_class, cls("Strike Torpedo"));
    EXPECT_EQ(Ssm_info[0].count, 4);
}

// The flak burst of our own art loads at level start: five frames of 32 x 32.
TEST_F(BundledSpecialWeapons, TheFlakBurstLoadsAtLevelStart)
{
    const fs::path from = fs::path(TEST_BINARY_DIR) / "data" / "effects" / "flk2.ani";
    ASSERT_TRUE(fs::exists(from));
    // copy_file does not create directories, so the target directory has to exist first.
    fs::create_directories(world.tree().file("data/effects"));
    fs::copy_file(from, world.tree().file("data/effects/flk2.ani"), fs::copy_options::overwrite_existing);
    // The file arrived after the world had indexed its files, so lookups would not find it without
    // a new index.
    cf_build_file_index(nullptr);
    // SetUp has already started a level. Ending the flak level first makes the second level_start
    // load the burst afresh, with the file now in the index.
    flak_level_end();
    world.level_start(7);
    ASSERT_GE(Flak_explosion_bitmap, 0);
    int w = 0;
    int h = 0;
    int frames = 0;
    EXPECT_EQ(bm_get_info(Flak_explosion_bitmap, &w, &h, nullptr, &frames), Flak_explosion_bitmap);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(frames, 5);
    // The bitmap handle is global, so it is let go before the next test.
    flak_level_end();
}

TEST_F(BundledSpecialWeapons, ASwarmVolleyFromOurFighterWeavesOntoAnEnemy)
{
    const int shooter = fighter("Kestrel", {0.0f, 0.0f, 0.0f}, 0);
    const int target = fighter("Heron", {0.0f, 0.0f, 700.0f}, 1);
    // With the target held still on the z axis, the straight path is that axis, and a missile's
    // distance from it, the root of x² + y², measures the weave.
    world.hold_throttle(target, 0.0f);
    world.ai_of(target)->mode = AI_MODE_STILL;
    aim_at(shooter, target);
    ship *sp = world.ship_of(shooter);
    sp->weapons.secondary_bank_weapons[0] = cls("Swarm Missile");
    sp->weapons.secondary_bank_ammo[0] = 20;
    sp->weapons.current_secondary_bank = 0;
    sp->weapons.next_secondary_fire_stamp[0] = 1;
    // One trigger pull is enough: the volley's missiles leave during the frames stepped below.
    ship_fire_secondary_weapon(o(shooter), 0);

    const int swarm = cls("Swarm Missile");
    // Keyed by signature because a Weapons slot can be used again after its missile is gone. Each
    // frame overwrites the entry, which leaves the position from the last frame the missile was
    // seen in.
    std::map<int, vec3d> last_pos;  // by weapon signature
    float widest = 0.0f;
    // At most 300 frames of 0.05 s, which is 15 s.
    for (int frame = 0; frame < 300; frame++) {
        world.step(1, 0.05f);
        for (int i = 0; i < MAX_WEAPONS; i++) {
            if (Weapons[i].objnum < 0 || Weapons[i].weapon_info_index != swarm) {
                continue;
            }
            const object *m = o(Weapons[i].objnum);
            last_pos[m->signature] = m->pos;
            widest = std::max(widest, std::sqrt(m->pos.x * m->pos.x + m->pos.y * m->pos.y));
        }
        // Both halves are needed: four entries alone can mean missiles still in flight, and a zero
        // count alone can mean that the next missile has not left yet.
        if (last_pos.size() == 4 && count_of(swarm) == 0) {
            break;
        }
    }
    ASSERT_EQ(last_pos.size(), 4u) << "one volley is four missiles";
    EXPECT_EQ(count_of(swarm), 0);
    EXPECT_GT(widest, 4.0f) << "they weave off the straight line";
    // The recorded position comes from before the missile vanished, so the margin of 40 leaves
    // room for its last stretch of flight.
    for (const auto &entry : last_pos) {
        EXPECT_LT(vec3d_dist(&entry.second, &o(target)->pos), o(target)->radius + 40.0f);
    }
}

TEST_F(BundledSpecialWeapons, FlakFromAShipsGunBurstsNearAFighter)
{
    // Fixes the sequence of rand, so that the draws behind the bursts repeat from run to run.
    srand(3);
    const int shooter = fighter("Kestrel", {0.0f, 0.0f, 0.0f}, 0);
    const int target = fighter("Heron", {0.0f, 0.0f, 400.0f}, 1);
    world.hold_throttle(target, 0.0f);
    world.ai_of(target)->mode = AI_MODE_STILL;
    aim_at(shooter, target);
    ship *sp = world.ship_of(shooter);
    sp->weapons.primary_bank_weapons[0] = cls("Flak Cannon");
    sp->weapons.current_primary_bank = 0;
    sp->weapons.next_primary_fire_stamp[0] = 1;
    ASSERT_GT(ship_fire_primary_weapons(o(shooter), 0, 1), 0);

    const int flak = cls("Flak Cannon");
    std::map<int, vec3d> last_pos;
    for (int frame = 0; frame < 80; frame++) {
        world.step(1, 0.05f);
        int alive = 0;
        for (int i = 0; i < MAX_WEAPONS; i++) {
            if (Weapons[i].objnum < 0 || Weapons[i].weapon_info_index != flak) {
                continue;
            }
            last_pos[o(Weapons[i].objnum)->signature] = o(Weapons[i].objnum)->pos;
            alive++;
        }
        // The map check keeps the loop going until a shell has been seen at least once.
        if (alive == 0 && !last_pos.empty()) {
            break;
        }
    }
    ASSERT_FALSE(last_pos.empty());
    EXPECT_EQ(count_of(flak), 0) << "every shell burst before its life ran out";
    // The bound adds up to 103, so the last z seen of each shell must lie between 297 and 503.
    // Only z is checked, since the shot runs along that axis.
    for (const auto &entry : last_pos) {
        // Within the range error (and a frame's flight) of the fighter, far
        // short of the 1050 a shell would fly in its life.
        EXPECT_LE(std::fabs(entry.second.z - 400.0f), 65.0f + 20.0f + 18.0f);
    }
}

TEST_F(BundledSpecialWeapons, AnEmpBombScramblesAFighterInItsBlastAndSparesOneOutside)
{
    const int near_ship = fighter("Heron", {0.0f, 0.0f, 100.0f}, 1);
    const int far_ship = fighter("Heron", {0.0f, 0.0f, 900.0f}, 1);
    const int shooter = fighter("Kestrel", {0.0f, 0.0f, -200.0f}, 0);
    matrix orient;
    matrix_set_identity(&orient);
    // The bomb sits 80 from the near fighter and 880 from the far one.
    const vec3d at = {0.0f, 0.0f, 20.0f};
    const int bomb = weapon_create(&at, &orient, cls("EMP Bomb"), shooter);
    ASSERT_GE(bomb, 0);
    // Set off directly, without flight or impact; the ships are read after one more frame.
    weapon_detonate(o(bomb));
    world.step(1, 0.05f);
    EXPECT_GT(world.ship_of(near_ship)->emp_intensity, 0.0f);
    EXPECT_LE(world.ship_of(far_ship)->emp_intensity, 0.0f);
}

TEST_F(BundledSpecialWeapons, ATagHitOpensTheStrikesWarpHolesAndLaunchesItsTorpedoes)
{
    const int shooter = fighter("Kestrel", {0.0f, 0.0f, 0.0f}, 0);
    const int target = fighter("Bastion", {0.0f, 0.0f, 1500.0f}, 1);
    world.hold_throttle(target, 0.0f);
    world.ai_of(target)->mode = AI_MODE_STILL;
    // No tag weapon is fired here: the effect of a hit is applied directly, and the strike must be
    // active as soon as the call returns.
    ship_apply_tag(o(target)->instance, 3, 5.0f, &o(target)->pos, &o(shooter)->pos, 0, obj_team(o(shooter)));
    ASSERT_EQ(Ssm_strike_count, 1);
    const int torpedo = cls("Strike Torpedo");
    // Keeps the highest count of any frame, because torpedoes may have hit and gone by the end. A
    // peak of 4 means that all four flew at the same time.
    int most = 0;
    // 200 frames of 0.05 s give the strike 10 s to open its holes, launch and be released.
    for (int frame = 0; frame < 200; frame++) {
        world.step(1, 0.05f);
        ssm_process();  // the game frame's strike pass
        most = std::max(most, count_of(torpedo));
    }
    EXPECT_EQ(most, 4) << "the strike launches its count of torpedoes";
    EXPECT_EQ(Ssm_strike_count, 0) << "and is released";
}

}  // namespace
