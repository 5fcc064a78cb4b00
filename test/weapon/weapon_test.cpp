// Live weapons: creation and deletion with their records, the life rule,
// start speeds and radii, the missile list, signatures, page-in marks and
// the firing-group counter, in the headless test world.

#include "weapon_world.h"

#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multiutil.h"
#include "physics/physics.h"
#include "weapon/flak.h"
#include "weapon/trails.h"
#include "weapon/weapon_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using weapontest::LiveWeaponTest;

// The parent ship supplies the team and species, the class supplies mass, speed, damage and life,
// and the caller supplies the group id. Each link to something not attached yet starts at -1 or
// null, so a field that keeps a value from the slot's former user fails here.
TEST_F(LiveWeaponTest, CreatedWeaponCarriesItsClassParentAndDefaults)
{
    const int ship = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 1);
    ASSERT_GE(ship, 0);
    const vec3d pos = {5.0f, 6.0f, 7.0f};
    const int objnum = weapon_create(&pos, nullptr, cls("Test Laser"), ship, 17);
    ASSERT_GE(objnum, 0);
    const object &obj = obj_array[objnum];
    const weapon_instance &wp = wp_of(objnum);
    EXPECT_EQ(obj.type, OBJ_WEAPON);
    EXPECT_EQ(obj.parent, ship);
    // Comparing with the whole mask makes the check fail when even one of the three low bits is
    // missing, which a test for non-zero would let through.
    EXPECT_EQ(obj.flags & 0x7u, 0x7u);
    EXPECT_EQ(wp.weapon_info_index, cls("Test Laser"));
    EXPECT_EQ(wp.objnum, objnum);
    EXPECT_EQ(wp.team, 1);
    EXPECT_EQ(wp.species, Ship_classes[world.ship_of(ship)->ship_class].species);
    EXPECT_EQ(wp.group_id, 17);
    // Having no target is expressed by the address of the used-list head, not by null, so code
    // that asks whether a weapon homes must compare with &obj_used_list.
    EXPECT_EQ(wp.homing_object, &obj_used_list);
    EXPECT_EQ(wp.target_num, -1);
    EXPECT_EQ(wp.target_sig, -1);
    EXPECT_EQ(wp.cmeasure_ignore_sig, -1);
    EXPECT_EQ(wp.cmeasure_chase_sig, -1);
    EXPECT_EQ(wp.thruster_bitmap, -1);
    EXPECT_FLOAT_EQ(wp.thruster_glow_noise, 1.0f);
    EXPECT_EQ(wp.swarm_index, -1);
    EXPECT_EQ(wp.cscrew_index, -1);
    EXPECT_EQ(wp.flak_index, -1);
    EXPECT_EQ(wp.missile_list_index, -1);
    EXPECT_EQ(wp.lssm_stage, -1);
    EXPECT_EQ(wp.trail, nullptr);
    EXPECT_FLOAT_EQ(wp.alpha_current, -1.0f);
    // Test Laser gives only a plain lifetime of 2, without minimum or maximum, so its life has no
    // random part and can be compared exactly.
    EXPECT_FLOAT_EQ(wp.lifeleft, 2.0f);
    EXPECT_EQ(wp.weapon_flags, 0u);
    // Physics: the class mass, a forward top speed, no turning; the first
    // shield value carries the damage.
    EXPECT_FLOAT_EQ(obj.phys_info.mass, 0.2f);
    EXPECT_FLOAT_EQ(obj.phys_info.max_vel.z, 300.0f);
    EXPECT_FLOAT_EQ(obj.phys_info.max_rotvel.x, 0.0f);
    EXPECT_FLOAT_EQ(obj.shield_quadrant[0], 12.0f);
    EXPECT_FLOAT_EQ(obj.hull_strength, 0.0f);
    EXPECT_EQ(Num_weapons, 1);

    // Without a parent there is no team or species.
    const int orphan = create("Test Laser");
    EXPECT_EQ(wp_of(orphan).team, -1);
    EXPECT_EQ(wp_of(orphan).species, -1);
    EXPECT_EQ(Num_weapons, 2);
}

TEST_F(LiveWeaponTest, StartSpeedPhysicsAndRadiusByKind)
{
    const int ship = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f});
    ASSERT_GE(ship, 0);
    // The parent flies forward at 40 and sideways at 30: only the forward
    // part counts for a homing missile.
    obj_array[ship].phys_info.vel = {30.0f, 0.0f, 40.0f};
    // The model is loaded by the first weapon of the class.
    obj_delete(create("Test Missile"));
    const float model_radius = model_get_radius(Weapon_classes[cls("Test Missile")].model_num);
    // The radius must differ from the 2.0 that Remote Bomb gets without a model; otherwise the
    // rows below could not tell a model's radius from that default.
    ASSERT_GT(model_radius, 2.0f);

    struct speed_case {
        const char *name;
        int parent;
        float speed;
        float radius;
        bool const_vel;
        float hull;
    };
    // Heat Missile has a class velocity of 120 and starts at a quarter of it, 30. With the
    // parent's forward 40 that makes 70; the full length of the parent's velocity, 50, would make
    // 80. The other rows start at full class speed, with or without a parent. Test Laser takes its
    // radius from its head radius, and only Remote Bomb, which has the Bomb flag, has hull.
    const speed_case cases[] = {
        {"Test Laser", ship, 300.0f, 0.75f, true, 0.0f},
        {"Test Missile", ship, 100.0f, model_radius, true, 0.0f},
        {"Heat Missile", ship, 40.0f + 30.0f, model_radius, false, 0.0f},
        {"Heat Missile", -1, 30.0f, model_radius, false, 0.0f},
        {"Remote Bomb", -1, 60.0f, 2.0f, true, 50.0f},
        {"Test Gun", -1, 250.0f, 1.0f, true, 0.0f},
    };
    for (const speed_case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.parent < 0 ? " without parent" : " with parent"));
        matrix orient;
        // Firing along +y, while the parent faces +z, shows that the velocity follows the
        // orientation passed in and not the parent's own.
        const vec3d fwd = {0.0f, 1.0f, 0.0f};
        matrix_from_vectors(&orient, &fwd, nullptr, nullptr);
        const int objnum = weapon_create(&vmd_zero_vector, &orient, cls(c.name), c.parent);
        ASSERT_GE(objnum, 0);
        const object &obj = obj_array[objnum];
        EXPECT_NEAR(obj.phys_info.speed, c.speed, 1e-3f);
        EXPECT_NEAR(obj.phys_info.vel.y, c.speed, 1e-3f);
        // The desired velocity must equal the actual one from the moment of creation, also for the
        // homing missile, which lacks PF_CONST_VEL.
        EXPECT_NEAR(obj.phys_info.desired_vel.y, c.speed, 1e-3f);
        EXPECT_NEAR(obj.radius, c.radius, 1e-4f);
        EXPECT_EQ((obj.phys_info.flags & PF_CONST_VEL) != 0, c.const_vel);
        EXPECT_FLOAT_EQ(obj.hull_strength, c.hull);
    }
}

TEST_F(LiveWeaponTest, FieldOfFireSpreadsShotsWithinItsCone)
{
    // A fixed seed repeats the same random turns on each run, so the lower bound on the widest
    // angle does not fail now and then by chance.
    srand(7);
    float widest = 0.0f;
    for (int i = 0; i < 50; i++) {
        const int objnum = create("Fof Laser");
        ASSERT_GE(objnum, 0);
        const vec3d &f = obj_array[objnum].orient.fvec;
        EXPECT_NEAR(vec3d_mag(&f), 1.0f, 1e-4f);
        // Without an orientation a shot faces +z, so the z part of its unit forward vector is the
        // cosine of its deviation. Rounding can lift that part just above 1, where acosf gives
        // NaN; the min prevents it.
        const float angle = acosf(std::min(1.0f, f.z)) * 180.0f / 3.1415927f;
        widest = std::max(widest, angle);
        // Each axis turns by at most 10 degrees: together well inside 20.
        EXPECT_LT(angle, 20.0f);
        obj_delete(objnum);
    }
    // The upper limit alone would also hold if no shot were turned at all, so at least one must
    // deviate by more than a degree.
    EXPECT_GT(widest, 1.0f);
    // A class without a cone fires straight.
    const int straight = create("Test Laser");
    EXPECT_FLOAT_EQ(obj_array[straight].orient.fvec.z, 1.0f);
}

TEST_F(LiveWeaponTest, BeamClassIsRefusedWithItsWarning)
{
    // Starting the world may already have logged warnings; clearing them ties the count below to
    // this one call.
    world.warnings().clear();
    EXPECT_EQ(create("Test Beam"), -1);
    EXPECT_EQ(world.warnings().count("An attempt to fire a beam ('Test Beam') through weapon_create() was made."), 1)
        << world.warnings().joined();
    EXPECT_EQ(Num_weapons, 0);
}

TEST_F(LiveWeaponTest, AboveTheLimitTheCollisionCodeFreesSlots)
{
    for (int i = 0; i < 345; i++) {
        ASSERT_GE(create("Test Laser"), 0) << i;
    }
    EXPECT_EQ(Num_weapons, 345);
    // 345 live: the next one has the collision code free slots first (the
    // four shots without pairs nearest their end, here the first four), and
    // takes the lowest of them.
    const int objnum = create("Test Laser");
    ASSERT_GE(objnum, 0);
    EXPECT_EQ(obj_array[objnum].instance, 0);
    // The sum is 345 live shots, less the four freed, plus the new one: 342.
    EXPECT_EQ(Num_weapons, 342);
    // Slot 1 was freed but not refilled, so its objnum is back at -1, while slot 0 was freed and
    // taken at once by the new shot.
    EXPECT_EQ(Weapons[1].objnum, -1);
    EXPECT_EQ(Weapons[0].objnum, objnum);
}

TEST_F(LiveWeaponTest, AllSlotsTakenGivesNoWeapon)
{
    // Fill every slot by hand (no object behind any): the collision code
    // frees none and no slot is found.
    for (int i = 0; i < MAX_WEAPONS; i++) {
        // The class index alone marks a slot as taken: any value other than -1 does, even with no
        // object behind it.
        Weapons[i].weapon_info_index = 0;
    }
    // The count stays at 0 on purpose, so that creation fails in the search for a free slot and
    // not because of the number of live weapons.
    Num_weapons = 0;
    EXPECT_EQ(create("Test Laser"), -1);
    // No object exists whose deletion would free these slots, so they are given back by hand.
    for (int i = 0; i < MAX_WEAPONS; i++) {
        Weapons[i].weapon_info_index = -1;
    }
}

// Collects the object numbers from head to tail. The list is circular with Missile_obj_list as its
// sentinel: the walk ends on coming back to it, and an empty list, whose head points to itself,
// gives an empty vector.
std::vector<int> missile_list_objnums()
{
    std::vector<int> out;
    for (missile_obj *m = Missile_obj_list.next; m != &Missile_obj_list; m = m->next) {
        out.push_back(m->objnum);
    }
    return out;
}

TEST_F(LiveWeaponTest, SecondariesJoinTheMissileListInCreationOrder)
{
    const int a = create("Test Missile");
    const int laser = create("Test Laser");
    const int b = create("Remote Bomb");
    const int c = create("Ranged Missile");
    ASSERT_GE(c, 0);
    // A primary takes no node, so the laser created between two secondaries leaves no gap: a has
    // index 0 and b has index 1.
    EXPECT_EQ(wp_of(laser).missile_list_index, -1);
    EXPECT_EQ(missile_list_objnums(), (std::vector<int>{a, b, c}));
    EXPECT_EQ(wp_of(a).missile_list_index, 0);
    EXPECT_EQ(wp_of(b).missile_list_index, 1);
    ASSERT_NE(missile_obj_by_index(1), nullptr);
    EXPECT_EQ(missile_obj_by_index(1)->objnum, b);
    EXPECT_EQ(missile_obj_by_index(1)->flags, MISSILE_OBJ_USED);
    // A weapon outside the list carries index -1, so looking that up must give null, as must an
    // index just past the last node.
    EXPECT_EQ(missile_obj_by_index(-1), nullptr);
    EXPECT_EQ(missile_obj_by_index(MAX_WEAPONS), nullptr);

    // Deleting unlinks and clears the node; the next secondary takes the
    // lowest free node but goes to the tail.
    obj_delete(b);
    EXPECT_EQ(missile_list_objnums(), (std::vector<int>{a, c}));
    // The node can still be reached by its index after the deletion. Flags of 0 mark it as free,
    // so a non-null result alone does not mean that a missile is there.
    EXPECT_EQ(missile_obj_by_index(1)->flags, 0);
    const int d = create("Test Missile");
    EXPECT_EQ(wp_of(d).missile_list_index, 1);
    EXPECT_EQ(missile_list_objnums(), (std::vector<int>{a, c, d}));
    // Four are live: a, the laser, c and d. The deleted b no longer counts.
    EXPECT_EQ(Num_weapons, 4);

    // No weapon is deleted first: the level start itself has to empty the list, the count and all
    // slots while four weapons are still live.
    weapon_level_init();
    EXPECT_TRUE(missile_list_objnums().empty());
    EXPECT_EQ(Num_weapons, 0);
    for (int i = 0; i < MAX_WEAPONS; i++) {
        ASSERT_EQ(Weapons[i].weapon_info_index, -1);
    }
}

TEST_F(LiveWeaponTest, AttachedRecordsAreCreatedAndReleased)
{
    // Flak shells take a flak record and are never drawn.
    const int flak = create("Flak Shell");
    ASSERT_GE(flak, 0);
    const int index = wp_of(flak).flak_index;
    ASSERT_GE(index, 0);
    // A record just taken holds range 0; a released one holds -1, as checked after the deletion
    // below.
    EXPECT_FLOAT_EQ(Flak[index].range, 0.0f);
    EXPECT_EQ(obj_array[flak].flags & OBJ_FLAG_RENDERS, 0u);
    const int second = create("Flak Shell");
    EXPECT_EQ(wp_of(second).flak_index, index + 1);

    // A trail starts with the position twice and outlives its weapon.
    const vec3d pos = {1.0f, 2.0f, 3.0f};
    const int trailed = create("Trail Missile", pos);
    trail *t = wp_of(trailed).trail;
    ASSERT_NE(t, nullptr);
    // Head is one past the newest position and tail is the oldest, so 2 and 0 mean that entries 0
    // and 1 are filled.
    EXPECT_EQ(t->head, 2);
    EXPECT_EQ(t->tail, 0);
    EXPECT_FLOAT_EQ(t->pos[0].z, 3.0f);
    EXPECT_FLOAT_EQ(t->pos[1].z, 3.0f);
    EXPECT_EQ(Trail_list, t);

    const int spew = create("Spew Missile");
    EXPECT_EQ(wp_of(spew).pspew_stamp, -1);

    obj_delete(flak);
    EXPECT_FLOAT_EQ(Flak[index].range, -1.0f);
    obj_delete(trailed);
    // Deleting the missile only sets object_is_dead; the trail stays linked in Trail_list, and the
    // weapon's slot no longer owns it.
    EXPECT_EQ(Trail_list, t);
    EXPECT_EQ(t->object_is_dead, 1);
    // Two flak shells, the trailed missile and the spewing one make four; two of them are deleted.
    EXPECT_EQ(Num_weapons, 2);
    // Deleting a free slot again changes nothing.
    Weapons[obj_array[second].instance].weapon_info_index = -1;
    // The object still exists and is still counted, but its slot already reads as free. The count
    // must stay at 2, where a second decrement would make it 1.
    weapon_delete(&obj_array[second]);
    EXPECT_EQ(Num_weapons, 2);
}

// A weapon still flying when its level ends leaves its slot at the next level
// start with nothing of the old level: its trail was freed with the others,
// so a slot later filled by hand and deleted writes to no freed trail.
TEST_F(LiveWeaponTest, ALevelStartLeavesNoSlotHoldingTheLastLevelsTrail)
{
    const int trailed = create("Trail Missile");
    const int flak = create("Flak Shell");
    ASSERT_GE(trailed, 0);
    ASSERT_GE(flak, 0);
    // The slot numbers are noted while the objects still exist, because after the level start the
    // old object numbers no longer lead to them.
    const int slot = obj_array[trailed].instance;
    const int flak_slot = obj_array[flak].instance;
    ASSERT_NE(Weapons[slot].trail, nullptr);

    obj_init();
    weapon_level_init();
    EXPECT_EQ(Trail_list, nullptr);
    EXPECT_EQ(Weapons[slot].trail, nullptr);
    EXPECT_EQ(Weapons[slot].missile_list_index, -1);
    EXPECT_EQ(Weapons[flak_slot].flak_index, -1);

    // The slot taken again by a weapon object made by hand, then deleted.
    const int shot = obj_create(OBJ_WEAPON, -1, slot, nullptr, &vmd_zero_vector, 1.0f, 0);
    ASSERT_GE(shot, 0);
    // The class index marks the slot as taken, objnum links it back to the object, and the count
    // of 1 lets the deletion bring it down to 0. The trail, flak and missile fields are left as
    // the level start set them, and the deletion has to cope with exactly those.
    Weapons[slot].weapon_info_index = cls("Test Laser");
    Weapons[slot].objnum = shot;
    Num_weapons = 1;
    obj_delete(shot);
    EXPECT_EQ(Weapons[slot].weapon_info_index, -1);
    EXPECT_EQ(Num_weapons, 0);
}

TEST_F(LiveWeaponTest, TrailsAreOffWithTheDetailSetting)
{
    Detail.weapon_trails = 0;
    // The class has a full trail block, so the null trail below comes from the detail setting,
    // which is read when the weapon is created.
    const int objnum = create("Trail Missile");
    ASSERT_GE(objnum, 0);
    EXPECT_EQ(wp_of(objnum).trail, nullptr);
    EXPECT_EQ(Trail_list, nullptr);
}

TEST_F(LiveWeaponTest, PlayerShotsHaveNoFlybyAndFlagsFollowTheCaller)
{
    const int ship = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f});
    const int other = world.create_ship("Test Enemy", {0.0f, 100.0f, 0.0f});
    player_obj = &obj_array[ship];
    const int mine = create("Test Laser", {0.0f, 0.0f, 0.0f}, ship);
    const int theirs = create("Test Laser", {0.0f, 0.0f, 0.0f}, other);
    EXPECT_EQ(wp_of(mine).weapon_flags, (uint)WF_NO_FLYBY);
    EXPECT_EQ(wp_of(theirs).weapon_flags, 0u);

    // The last two arguments are the locked and the spawned mark, and each sets one flag. The
    // parent is not the player's ship, so WF_NO_FLYBY stays out and the flags can be compared as
    // whole values.
    const int locked = weapon_create(&vmd_zero_vector, nullptr, cls("Test Missile"), other, -1, 1, 0);
    const int spawned = weapon_create(&vmd_zero_vector, nullptr, cls("Cluster Child"), other, -1, 0, 1);
    EXPECT_EQ(wp_of(locked).weapon_flags, (uint)WF_LOCKED_WHEN_FIRED);
    EXPECT_EQ(wp_of(spawned).weapon_flags, (uint)WF_SPAWNED);
    // player_obj is a global pointing into obj_array; left set, it could make a later test's
    // shooter in the same object slot count as the player.
    player_obj = nullptr;
}

TEST_F(LiveWeaponTest, LifeFollowsMinimumAndMaximumOverManyDraws)
{
    struct life_case {
        const char *name;
        float low, high;  // every life in [low, high]
        bool fixed;
    };
    // A minimum of 0 counts as given: Zero Min Missile draws from 0 to 5. Max Only Missile has no
    // minimum, so each life is exactly its maximum of 3.
    const life_case cases[] = {
        {"Ranged Missile", 2.0f, 4.0f, false},
        {"One Min Missile", 1.0f, 4.0f, false},
        {"Zero Min Missile", 0.0f, 5.0f, false},
        {"Max Only Missile", 3.0f, 3.0f, true},
        {"Test Missile", 5.0f, 5.0f, true},
    };
    for (const life_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Seeding again for each class keeps its draws independent of the classes tested before
        // it.
        srand(11);
        const std::vector<float> lives = lives_of(c.name, 400);
        float lo = 1e9f, hi = -1e9f, sum = 0.0f;
        for (float life : lives) {
            ASSERT_GE(life, c.low);
            ASSERT_LE(life, c.high);
            lo = std::min(lo, life);
            hi = std::max(hi, life);
            sum += life;
        }
        if (c.fixed) {
            EXPECT_FLOAT_EQ(lo, c.low);
            EXPECT_FLOAT_EQ(hi, c.high);
        } else {
            // Uniform: the draws reach both ends and centre on the middle.
            const float span = c.high - c.low;
            // For Ranged Missile the span is 2: the shortest life must be under 2.1, the longest
            // over 3.9 and the mean within 0.2 of 3. With 400 uniform draws, the chance that none
            // falls in an end strip of 5% is below one in a hundred million.
            EXPECT_LT(lo, c.low + 0.05f * span);
            EXPECT_GT(hi, c.high - 0.05f * span);
            EXPECT_NEAR(sum / (float)lives.size(), c.low + span / 2.0f, 0.1f * span);
        }
    }
}

TEST(WeaponLife, PickedLifeTable)
{
    weapon_class_info wi = {};
    struct pick_case {
        float min, max, lifetime, r, scale, expected;
    };
    // With a minimum of 0 or more the life is min + (max - min) * r * scale: 2 + 2 * 0.5 * 0.5
    // gives 2.5. A negative minimum means none was given, and the maximum is used whole; if both
    // are negative, the plain lifetime is used. Minimum and maximum both 0 count as given, so the
    // life is 0 and not 9.
    const pick_case cases[] = {
        {2.0f, 4.0f, 9.0f, 0.0f, 1.0f, 2.0f},   {2.0f, 4.0f, 9.0f, 0.5f, 1.0f, 3.0f},
        {1.0f, 4.0f, 9.0f, 0.999f, 1.0f, 3.997f}, {0.0f, 5.0f, 9.0f, 0.2f, 1.0f, 1.0f},
        {-1.0f, 3.0f, 9.0f, 0.7f, 1.0f, 3.0f},  {-1.0f, -1.0f, 9.0f, 0.7f, 1.0f, 9.0f},
        {2.0f, 4.0f, 9.0f, 0.5f, 0.5f, 2.5f},   {0.0f, 0.0f, 9.0f, 0.5f, 1.0f, 0.0f},
    };
    for (const pick_case &c : cases) {
        wi.lifetime_min = c.min;
        wi.lifetime_max = c.max;
        wi.lifetime = c.lifetime;
        EXPECT_NEAR(weapon_pick_life(&wi, c.r, c.scale), c.expected, 1e-4f)
            << c.min << " " << c.max << " r " << c.r;
    }
}

TEST_F(LiveWeaponTest, RemoteDetonateLivesShorterForAiShooters)
{
    const int ai_ship = world.create_ship("Test Enemy", {0.0f, 0.0f, 0.0f});
    const int player_ship = world.create_ship("Test Fighter", {0.0f, 50.0f, 0.0f});
    // This flag on the parent object is what tells a player's bomb from an AI's; the test does not
    // set player_obj.
    obj_array[player_ship].flags |= OBJ_FLAG_PLAYER_SHIP;
    srand(3);
    const std::vector<float> ai_lives = lives_of("Remote Bomb", 200, ai_ship);
    float lo = 1e9f, hi = 0.0f;
    for (float life : ai_lives) {
        // The class lifetime is 10: an AI's bomb draws between half of it and all of it, while a
        // player's keeps the full 10.
        ASSERT_GE(life, 5.0f);
        ASSERT_LE(life, 10.0f);
        lo = std::min(lo, life);
        hi = std::max(hi, life);
    }
    EXPECT_LT(lo, 5.5f);
    EXPECT_GT(hi, 9.5f);
    for (float life : lives_of("Remote Bomb", 20, player_ship)) {
        EXPECT_FLOAT_EQ(life, 10.0f);
    }
}

TEST_F(LiveWeaponTest, MultiplayerSignaturesReserveTheChildrenOfSpawningSecondaries)
{
    game_mode = GM_MULTIPLAYER;
    multi_netsig_set(0x8100, MULTI_SIG_NON_PERMANENT);
    // Cluster spawns three children, so it takes 0x8100 for itself and keeps 0x8101 to 0x8103
    // back; the next free signature is 0x8104.
    const int cluster = create("Cluster");
    EXPECT_EQ(obj_array[cluster].net_signature, 0x8100);
    // Three children reserved after the missile's own signature.
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_NON_PERMANENT), 0x8104);
    const int laser = create("Test Laser");
    EXPECT_EQ(obj_array[laser].net_signature, 0x8104);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_NON_PERMANENT), 0x8105);

    // The life's random part comes from the signature: the same on every
    // machine.
    multi_netsig_set(0x8200, MULTI_SIG_NON_PERMANENT);
    const int a = create("Ranged Missile");
    const float life_a = wp_of(a).lifeleft;
    obj_delete(a);
    // Another seed would change a life drawn from rand(), so an equal life shows that only the
    // signature decides it. The counter must be set back as well, since the first missile used up
    // 0x8200.
    srand(99);
    multi_netsig_set(0x8200, MULTI_SIG_NON_PERMANENT);
    const int b = create("Ranged Missile");
    EXPECT_FLOAT_EQ(wp_of(b).lifeleft, life_a);
    game_mode = GM_NORMAL;

    // Single player gives no signature.
    const int single = create("Test Laser");
    EXPECT_EQ(obj_array[single].net_signature, 0);
}

TEST_F(LiveWeaponTest, CountermeasureCreationRequestsTheDecoyCheck)
{
    Cmeasures_pending = 0;
    create("Test Missile");
    EXPECT_EQ(Cmeasures_pending, 0);
    // No class in the table is a countermeasure, so the flag is set by hand; creation reads it
    // from the class each time.
    Weapon_classes[cls("Ranged Missile")].flags |= WCF_COUNTERMEASURE;
    create("Ranged Missile");
    EXPECT_EQ(Cmeasures_pending, 2);
}

TEST_F(LiveWeaponTest, ModelDetailDistancesFollowTheWeaponRadius)
{
    const int objnum = create("Test Missile");
    ASSERT_GE(objnum, 0);
    const loaded_model *pm = model_get_polymodel(Weapon_classes[cls("Test Missile")].model_num);
    ASSERT_NE(pm, nullptr);
    ASSERT_GE(pm->detail_level_count, 1);
    for (int i = 0; i < pm->detail_level_count; i++) {
        // The distances grow in equal steps from 0 for level 0. A radius of 4 would make the step
        // 4 * 20 + 20 = 100, which puts level 2 at 200.
        EXPECT_FLOAT_EQ(pm->detail_distances[i], (obj_array[objnum].radius * 20.0f + 20.0f) * (float)i);
    }
}

TEST_F(LiveWeaponTest, WeaponFliesStraightAtItsClassSpeed)
{
    const int ship = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f});
    ASSERT_GE(ship, 0);
    const vec3d start = {0.0f, 0.0f, 20.0f};
    const int missile = weapon_create(&start, &obj_array[ship].orient, cls("Test Missile"), ship);
    const int laser = weapon_create(&start, &obj_array[ship].orient, cls("Test Laser"), ship);
    ASSERT_GE(laser, 0);
    obj_merge_created_list();
    // Thirty steps of a thirtieth make one second, less than either life (5 for the missile, 2 for
    // the laser), so both are still flying when they are measured.
    world.step(30, 1.0f / 30.0f);
    // One second: the class speed along the firing direction, nothing
    // sideways.
    EXPECT_NEAR(obj_array[missile].pos.z, 20.0f + 100.0f, 0.5f);
    EXPECT_NEAR(obj_array[laser].pos.z, 20.0f + 300.0f, 1.0f);
    EXPECT_NEAR(obj_array[laser].pos.x, 0.0f, 1e-3f);
    EXPECT_NEAR(obj_array[laser].pos.y, 0.0f, 1e-3f);
    EXPECT_NEAR(obj_array[laser].phys_info.speed, 300.0f, 1e-2f);
}

TEST_F(LiveWeaponTest, GroupIdsWrapAfter255)
{
    int first = weapon_next_group_id();
    int last = first;
    // The counter may start anywhere, so each id is checked against the one before it. 300 calls
    // exceed the 256 values, so the step from 255 to 0 is passed at least once.
    for (int i = 0; i < 300; i++) {
        const int id = weapon_next_group_id();
        ASSERT_GE(id, 0);
        ASSERT_LE(id, 255);
        EXPECT_EQ(id, (last + 1) % 256);
        last = id;
    }
    (void)first;
}

TEST_F(LiveWeaponTest, PageInMarksPoolsAndSpawnChildrenOneLevelDeep)
{
    const int cluster = cls("Cluster");
    const int child = cls("Cluster Child");
    const int laser = cls("Test Laser");
    // A child class that spawns in turn: only one level is followed.
    Weapon_classes[child].flags |= WCF_SPAWN;
    Weapon_classes[child].spawn_type = (short)cls("Ranged Missile");

    memset(Team_pools, 0, sizeof(Team_pools));
    Team_pools[1].weapon_amount[cluster] = 4;
    // The level start zeroes the usage counts, so it has to come before the marks; the pool
    // amounts set above are only added in by weapon_page_in.
    weapon_level_init();
    weapon_class_mark_used(laser);
    weapon_class_mark_used(laser);
    // The indices just below and just past the class table must be ignored, not counted or written
    // outside the array.
    weapon_class_mark_used(-1);
    weapon_class_mark_used(Num_weapon_types);
    weapon_page_in();

    EXPECT_EQ(Weapon_usage[laser], 2);
    EXPECT_EQ(Weapon_usage[cluster], 4);
    // The child is marked once, whatever the four missiles in the pool or the three children of
    // each; its own spawn class stays at 0 because the marking stops there.
    EXPECT_EQ(Weapon_usage[child], 1);
    EXPECT_EQ(Weapon_usage[cls("Ranged Missile")], 0);
    EXPECT_EQ(Weapon_usage[cls("Test Missile")], 0);

    // A level start zeroes the counts.
    weapon_level_init();
    EXPECT_EQ(Weapon_usage[laser], 0);
    memset(Team_pools, 0, sizeof(Team_pools));
}

TEST_F(LiveWeaponTest, PageInLoadsModelsOfUsedClassesAndOthersOnRequest)
{
    const int missile = cls("Test Missile");
    const int heat = cls("Heat Missile");
    memset(Team_pools, 0, sizeof(Team_pools));
    model_unload_all();
    // After the unload the old model numbers refer to nothing. Setting them to -1 also lets the
    // checks below see which classes were loaded again.
    Weapon_classes[missile].model_num = -1;
    Weapon_classes[heat].model_num = -1;
    weapon_level_init();
    weapon_class_mark_used(missile);
    weapon_page_in();
    EXPECT_GE(Weapon_classes[missile].model_num, 0);
    // The class names no separate external model, so both numbers refer to the same one.
    EXPECT_EQ(Weapon_classes[missile].external_model_num, Weapon_classes[missile].model_num);
    // Heat Missile names the same model file, yet stays at -1: page-in fills the numbers of marked
    // classes only, and the call below fills the rest.
    EXPECT_EQ(Weapon_classes[heat].model_num, -1);

    weapon_load_other_models();
    EXPECT_GE(Weapon_classes[heat].model_num, 0);
}

}  // namespace
