// The handles of the object world in the headless test world with our
// bundled ships and weapons: object, ship, wing, subsystem, weapon banks,
// Weapon, camera, Team, shields and textures. Handles are kept in Lua
// globals across frames, as hooks keep them; a stale handle (its ship dead
// and its object slot taken by another) gives nil from every member.

#include "scripting/lua_internal.h"
#include "scripting/lua_test_util.h"

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "bmpman/bmpman.h"
#include "camera/camera.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionlog.h"
#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"
#include "support/asteroid_fixture.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// kind(h): the registered type name of a handle, "none" for anything else.
int handle_kind(lua_State *L)
{
    // A value that is no registered handle yields a null name, which becomes "none". This lets a
    // chunk tell a handle from nil, false or a plain number.
    const char *name = lua_handle_type_name(L, 1);
    lua_pushstring(L, name ? name : "none");
    return 1;
}

// One chunk and the text its return values must give: the values joined by commas without spaces,
// so "return 1, nil, true" is expected as "1,nil,true".
struct script_case {
    std::string chunk;
    std::string expected;
};

// Every test gets its own world and its own Lua state. Within a test the state is kept, so a
// global set by one chunk, or a member it wrote, is seen by the chunks that follow.
class HandleWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: add_data() comes after the bundled data is chosen and before start(),
        // so tables and models written by a derived fixture are in place when the world reads its
        // data. Being called from SetUp and not from a constructor, the virtual call reaches the
        // derived version.
        world_.use_bundled_data();
        add_data();
        // A failed start leaves SetUp here, and googletest then skips the test body but still runs
        // TearDown, where resetting the empty state_ does nothing.
        ASSERT_TRUE(world_.start());
        world_.level_start();
        mission_log_init();
        state_ = std::make_unique<luatest::State>();
        state_->set_function("kind", handle_kind);
    }
    void TearDown() override
    {
        // The Lua state goes first, so no handle in its globals outlives the wings and cameras
        // cleared next. Both of those are global data that would otherwise carry over into the
        // following test.
        state_.reset();
        Num_wings = 0;
        cameras_close();
    }
    virtual void add_data() {}

    int make_ship(const char *cls, float z, int team = 0, const char *name = nullptr)
    {
        // The ship stands on the z axis at z, without an orientation of its own. A failure is
        // recorded but does not end the test, and the negative number is returned as it is.
        const int objnum = world_.create_ship(cls, vec3d{0.0f, 0.0f, z}, nullptr, team, name);
        EXPECT_GE(objnum, 0) << cls;
        return objnum;
    }
    // The Lua global name becomes a handle of the object (nil for none).
    void bind(const char *name, int objnum)
    {
        // The object's type picks the type of handle: a ship gives "ship", a laser "Weapon", and a
        // point, beam or asteroid the plain "object". The check on objnum keeps a negative number
        // from being used as an index.
        lua_push_object_ref(L(), objnum >= 0 ? &obj_array[objnum] : nullptr);
        lua_setglobal(L(), name);
    }
    std::string run(const std::string &chunk) { return state_->run(chunk); }
    void expect_cases(const std::vector<script_case> &cases)
    {
        // The cases run in list order in one state, so a list can build on its earlier entries. A
        // mismatch is reported with its chunk and the rest still run.
        for (const script_case &c : cases) {
            EXPECT_EQ(run(c.chunk), c.expected) << c.chunk;
        }
    }
    // Frees objnum and has the next new object take its slot: every other
    // free slot is taken first, then given back after it.
    void free_slot_for_reuse(int objnum)
    {
        // Say objnum is 3 and new objects are given slots 7, 8 and then 3. The points in 7 and 8
        // are kept as fillers, 3 is released first, and 7 and 8 follow. The release order is what
        // puts 3 at the head for the next creation, so the loops must not be merged or swapped.
        obj_delete(objnum);
        std::vector<int> fillers;
        for (;;) {
            const int n = obj_create(OBJ_POINT, -1, -1, nullptr, &vmd_zero_vector, 1.0f, 0);
            // This also bounds the loop: if the slots ran out before objnum came up, the failed
            // creation would leave the helper. It leaves only the helper and not the test, so a
            // caller still has to check which slot its new object got.
            ASSERT_GE(n, 0);
            if (n == objnum) {
                obj_delete(n);
                break;
            }
            fillers.push_back(n);
        }
        for (int n : fillers) {
            obj_delete(n);
        }
        obj_merge_created_list();
    }
    lua_State *L() { return state_->L; }
    // Valid only for an object that is a ship. For a laser the same instance field is an index
    // into Weapons instead.
    ship *ship_rec(int objnum) { return &Ships[obj_array[objnum].instance]; }

    testworld::TestWorld world_;
    // Declared after world_, so it is destroyed before it even when TearDown has not already reset
    // it.
    std::unique_ptr<luatest::State> state_;
};

// ---------------------------------------------------------------- object

TEST_F(HandleWorld, ObjectMembersReadWriteAndIgnoreOutOfRange)
{
    const int a = make_ship("Kestrel", 0.0f);
    const int b = make_ship("Heron", 100.0f);
    bind("a", a);
    bind("b", b);
    // HitpointsLeft refuses -0.5 and stays at 50, a stricter limit than that of a ship's
    // HitpointsMax or a weapon's LifeLeft, which both take -0.5. Orientation is read, changed and
    // assigned back, because the test writes it as a whole value.
    expect_cases({
        {"a.Position = ma.newVector(1, 2, 3) local p = a.Position return p.x, p.y, p.z", "1,2,3"},
        {"a.Velocity = ma.newVector(0, 0, 5) return a.Velocity.z", "5"},
        {"a.MaxVelocity = ma.newVector(4, 5, 6) return a.MaxVelocity.y", "5"},
        {"local o = a.Orientation o.h = 0.5 a.Orientation = o return math.floor(a.Orientation.h * 1000 + 0.5)", "500"},
        {"a.HitpointsLeft = 50 return a.HitpointsLeft", "50"},
        {"a.HitpointsLeft = -0.5 return a.HitpointsLeft", "50"},
        {"return a:getBreed(), kind(a), kind(a.Shields), kind(a.Orientation), kind(a.Position)",
         "Ship,ship,shields,orientation,vector"},
        {"return a == a, a == b, b == b", "true,false,true"},
    });
    // Reading back through Lua would not show where a value was stored, so the object record is
    // checked as well: the vector (1, 2, 3) must leave 2 in pos.y.
    EXPECT_EQ(obj_array[a].pos.y, 2.0f);
    EXPECT_EQ(obj_array[a].phys_info.vel.z, 5.0f);
    EXPECT_EQ(obj_array[a].phys_info.max_vel.z, 6.0f);
    EXPECT_EQ(obj_array[a].hull_strength, 50.0f);
    // The matrix assigned is the one the angles make.
    matrix m;
    // The third angle is the one the script calls h. The other two are zero because the ship was
    // created without a rotation and the script changed only h.
    angles ang = {0.0f, 0.0f, 0.5f};
    matrix_from_angles(&m, &ang);
    EXPECT_NEAR(obj_array[a].orient.fvec.x, m.fvec.x, 1e-5f);

    // Shields assigned from another object copy its four quadrants.
    for (int q = 0; q < 4; q++) {
        // The four values are distinct, 10, 20, 30 and 40, so a mixed-up quadrant would show:
        // 'Back' is the fourth and reads 40, and index 1 holds 20.
        obj_array[b].shield_quadrant[q] = 10.0f * (float)(q + 1);
    }
    EXPECT_EQ(run("a.Shields = b.Shields return a.Shields['Back']"), "40");
    EXPECT_EQ(obj_array[a].shield_quadrant[1], 20.0f);
}

TEST_F(HandleWorld, BreedNamesEveryKindOfObject)
{
    const int a = make_ship("Kestrel", 0.0f);
    const int laser = weapon_create(&obj_array[a].pos, &obj_array[a].orient, weapon_class_lookup_by_name("Red Laser"), a);
    ASSERT_GE(laser, 0);
    // A point and a beam are made as bare objects with no ship or weapon record behind them, which
    // is enough for getBreed() to name their type.
    const int point = obj_create(OBJ_POINT, -1, -1, nullptr, &vmd_zero_vector, 1.0f, 0);
    const int beam = obj_create(OBJ_BEAM, -1, -1, nullptr, &vmd_zero_vector, 1.0f, 0);
    // A rock of the Kestrel's model.
    testutil::stand_in_asteroids(ship_rec(a)->model_num, 1, 100.0f, 1000.0f);
    object *rock = asteroid_create(&Asteroid_field, 0, 0);
    ASSERT_NE(rock, nullptr);
    bind("s", a);
    bind("w", laser);
    bind("p", point);
    bind("m", beam);
    bind("r", OBJ_INDEX(rock));
    EXPECT_EQ(run("return s:getBreed(), w:getBreed(), p:getBreed(), m:getBreed(), r:getBreed()"),
              "Ship,Weapon,Point,Beam,Asteroid");
    // Only ships and weapons have handle types of their own here. The other three share "object",
    // so a script has to ask getBreed() to tell them apart.
    EXPECT_EQ(run("return kind(s), kind(w), kind(p), kind(m), kind(r)"), "ship,Weapon,object,object,object");
    // The rock is deleted before Asteroid_info is emptied, so no asteroid is left that refers to a
    // removed entry. The list is global and would otherwise reach the next test.
    obj_delete(point);
    obj_delete(beam);
    obj_delete(OBJ_INDEX(rock));
    Asteroid_info.clear();
}

// Handles kept in globals across frames follow their objects; once the ship
// is gone and its slot holds another ship, every member of every kind of
// handle made from it gives nil, and it no longer equals a fresh handle.
TEST_F(HandleWorld, StaleHandlesGiveNilAfterTheSlotIsReused)
{
    const int a = make_ship("Bastion", 0.0f);
    bind("old", a);
    // These names are assigned without "local" on purpose: as globals they outlive this chunk and
    // can be tried again once the ship is gone.
    ASSERT_EQ(run("sub = old['turret01'] banks = old.PrimaryBanks tsub = sub.PrimaryBanks bank = tsub[1] "
                  "sh = old.Shields tex = old.Textures return kind(sub), kind(bank), kind(banks)"),
              "subsystem,weaponbank,weaponbanktype");
    // The ship starts at z = 0, so a position above 0 after ten steps shows that the handle reads
    // the live object and not a copy from when it was made.
    world_.hold_throttle(a, 1.0f);
    world_.step(10);
    EXPECT_EQ(run("return old.Position.z > 0"), "true");

    free_slot_for_reuse(a);
    const int fresh = make_ship("Bastion", 50.0f);
    // The test depends on this. In a different slot the old handle could fail merely because its
    // object is gone, and the harder case, a live ship at the same place, would not be covered.
    ASSERT_EQ(fresh, a);
    // Both handles now point at the same obj_array entry and differ only in the signature stored
    // beside the pointer. That signature is what makes old stale and new valid.
    bind("new", fresh);
    // The parentheses around a last call, as in (old:warpOut()), matter. Lua adds nothing to the
    // list for a final call that returns no values, while the parentheses turn it into exactly one
    // value, nil, so the number of results is fixed.
    expect_cases({
        {"return old.Position, old.Velocity, old.MaxVelocity, old.Orientation, old.HitpointsLeft, old.Shields", "nil,nil,nil,nil,nil,nil"},
        {"return old:getBreed(), old.Name, old.Class, old.Team, old.Textures, old.Target", "nil,nil,nil,nil,nil,nil"},
        {"return old.PrimaryBanks, old.SecondaryBanks, old.TertiaryBanks, old.HitpointsMax, old.CountermeasuresLeft",
         "nil,nil,nil,nil,nil"},
        {"return old.AfterburnerFuelLeft, old.AfterburnerFuelMax, old.CountermeasureClass, old['turret01'], old[1]",
         "nil,nil,nil,nil,nil"},
        {"return old:getNumSubsystems(), old:getNumTextures(), old:kill(), old:warpIn(), (old:warpOut())",
         "nil,nil,nil,nil,nil"},
        {"return old:getAnimationDoneTime('initial'), (old:triggerAnimation('initial'))", "nil,nil"},
        {"return sub:getName(), sub.HitpointsLeft, sub.Position, sub.PrimaryBanks, sub.Target", "nil,nil,nil,nil,nil"},
        {"return banks:getNum(), banks.Linked, banks[1], bank.AmmoLeft, bank.WeaponClass", "nil,nil,nil,nil,nil"},
        {"return sh['Front'], sh['None'], tex[1], (tsub:getNum())", "nil,nil,nil,nil"},
        {"old.Name = 'Ghost' old.HitpointsLeft = 1 return old == new, new == old, new.Name ~= 'Ghost'",
         "false,false,true"},
    });
    // The stale write of 1 to HitpointsLeft just above must not have landed on the ship that now
    // owns the slot.
    EXPECT_FALSE(obj_array[fresh].hull_strength == 1.0f);
}

// A class change gives the ship new subsystem records and hands the old ones
// back to the pool, free or for the next ship to take: handles of the old
// records give nil and write nothing, while the ship's own handle and its
// banks still work.
TEST_F(HandleWorld, SubsystemAndTurretBankHandlesDieWithAClassChange)
{
    const int a = make_ship("Bastion", 0.0f);
    bind("a", a);
    // Four globals are kept: three lead through the turret's subsystem record and one, banks,
    // belongs to the ship itself. Only the first three are expected to go stale.
    ASSERT_EQ(run("sub = a['turret01'] tbanks = sub.PrimaryBanks tbank = tbanks[1] banks = a.SecondaryBanks "
                  "return sub:getName(), tbanks:getNum(), tbank.AmmoLeft ~= nil"),
              "turret01,1,true");
    ship_change_class(obj_array[a].instance, ship_class_lookup_by_name("Anvil"), 0);
    // A ship made afterwards draws on the same pool.
    const int b = make_ship("Bastion", 500.0f);
    bind("b", b);
    // If sub or tbank still wrote to their old records, and b had been given one of them, b's
    // turret would read 0 hitpoints. Asking a for its turrets anew gives working handles, since
    // only the handles went stale and not the names.
    expect_cases({
        {"return sub:getName(), sub.HitpointsLeft, sub.Target, tbanks:getNum(), tbanks[1], tbank.AmmoLeft",
         "nil,nil,nil,nil,nil,nil"},
        {"sub.HitpointsLeft = 0 tbank.AmmoLeft = 0 return b['turret01'].HitpointsLeft > 0", "true"},
        {"return a['turret01']:getName(), a['turret03'].SecondaryBanks:getNum(), banks:getNum() ~= nil",
         "turret01,1,true"},
    });
}

// ---------------------------------------------------------------- ship

TEST_F(HandleWorld, ShipMembersReadWriteAndIgnoreOutOfRange)
{
    const int a = make_ship("Kestrel", 0.0f, 0, "Alpha 1");
    const int b = make_ship("Kestrel", 100.0f, 1, "Alpha 2");
    bind("a", a);
    bind("b", b);
    ship *sa = ship_rec(a);
    // A starting count other than 4 makes sure that the 4 checked later was written by the script.
    sa->cmeasure_count = 10;
    // Texts are cut to fit: of 40 letters the name keeps 31. HitpointsMax takes -0.5 but ignores
    // -1, so its limit is not zero. An unknown animation type gives false, which differs from the
    // nil of a stale handle.
    expect_cases({
        {"return a.Name", "Alpha 1"},
        {"a.Name = string.rep('x', 40) return string.len(a.Name)", "31"},
        {"a.AfterburnerFuelLeft = 12 a.AfterburnerFuelLeft = -1 return a.AfterburnerFuelLeft", "12"},
        // The capacity belongs to the class: every ship of it sees the change.
        {"a.AfterburnerFuelMax = 77 a.AfterburnerFuelMax = -3 return a.AfterburnerFuelMax, b.AfterburnerFuelMax",
         "77,77"},
        {"a.CountermeasuresLeft = 4 a.CountermeasuresLeft = -2 return a.CountermeasuresLeft", "4"},
        {"a.HitpointsMax = -0.5 return a.HitpointsMax", "-0.5"},
        {"a.HitpointsMax = -1 return a.HitpointsMax", "-0.5"},
        {"return kind(a.Class), kind(a.Team), kind(a.Textures), kind(a.PrimaryBanks)",
         "shipclass,Team,shiptextures,weaponbanktype"},
        {"a.Team = b.Team return a.Team == b.Team, a.Team.Name == b.Team.Name", "true,true"},
        {"a.Class = b.Class return kind(a.Class)", "shipclass"},
        {"return a:getNumSubsystems(), a:getNumTextures() > 0", "2,true"},
        {"return a:getAnimationDoneTime('no such type'), a:triggerAnimation('no such type')", "false,false"},
        {"return a:triggerAnimation('initial'), type(a:getAnimationDoneTime('initial'))", "true,number"},
        {"return a:warpOut(true)", "true"},
    });
    EXPECT_STREQ(sa->ship_name, std::string(31, 'x').c_str());
    // The 77 is stored in the class record, which is why ship b read it too without being written
    // to.
    EXPECT_EQ(Ship_classes[sa->ship_class].afterburner_fuel, 77.0f);
    EXPECT_EQ(sa->cmeasure_count, 4);
    EXPECT_EQ(sa->team, 1);

    // A countermeasure class: the class handle of the mounted class.
    sa->current_cmeasure = -1;
    // With -1 there is no class to make a handle of, so a live ship can give nil here as well.
    EXPECT_EQ(run("return a.CountermeasureClass"), "nil");
}

TEST_F(HandleWorld, ShipMembersGiveNilForAnObjectThatIsNoShip)
{
    const int a = make_ship("Kestrel", 0.0f);
    const int laser =
        weapon_create(&obj_array[a].pos, &obj_array[a].orient, weapon_class_lookup_by_name("Red Laser"), a);
    ASSERT_GE(laser, 0);
    // An object handle of the laser passes where a ship is expected: the
    // ship members find no ship record and give nil.
    const script_object_ref ref = {&obj_array[laser], obj_array[laser].signature};
    lua_set_args(L(), "o", lua_object_data{Lua_type_ship, &ref, (int)sizeof(ref)});
    lua_setglobal(L(), "fake");
    // The writes to Name and HitpointsMax must be ignored without ending the script, since the
    // chunk goes on to return its values.
    expect_cases({
        {"return fake.Name, fake.Class, fake.PrimaryBanks, fake[1], (fake:getNumSubsystems())", "nil,nil,nil,nil,nil"},
        {"fake.Name = 'x' fake.HitpointsMax = 3 return fake.Textures, fake.Target, (fake:kill())", "nil,nil,nil"},
        // The object members still work on it.
        {"return fake:getBreed(), kind(fake.Position)", "Weapon,vector"},
    });
    // And a ship handle where a Weapon is expected gives nil from the
    // Weapon members.
    const script_object_ref sref = {&obj_array[a], obj_array[a].signature};
    lua_set_args(L(), "o", lua_object_data{Lua_type_weapon, &sref, (int)sizeof(sref)});
    lua_setglobal(L(), "wfake");
    // For a live weapon DestroyedByWeapon is true or false, so nil here shows that no weapon
    // record was reached at all.
    EXPECT_EQ(run("wfake.LifeLeft = 3 return wfake.Class, wfake.LifeLeft, wfake.Team, wfake.DestroyedByWeapon"),
              "nil,nil,nil,nil");
}

TEST_F(HandleWorld, IndexerFindsSubsystemsByNamePluralNameAndNumber)
{
    const int a = make_ship("Bastion", 0.0f);
    bind("a", a);
    const int count = ship_get_subsys_def_count(ship_rec(a));
    // The checks at the end need at least three subsystems: the last one is renamed to "1", and
    // a[2] must be a different one.
    ASSERT_GT(count, 2);
    // Names are matched without regard to case, and a trailing S is tolerated, so 'ENGINE01S'
    // finds engine01. A string of digits counts like the number, from 1: '0' and count + 1 both
    // give nil. Negative hitpoints and a negative AWACS radius leave the earlier value.
    expect_cases({
        {"return a['engine01']:getName(), a['ENGINE01S']:getName()", "engine01,engine01"},
        {"return a['1']:getName() == a[1]:getName(), a['0'], a['no such']", "true,nil,nil"},
        {("return a[" + std::to_string(count) + "] ~= nil, a[" + std::to_string(count + 1) + "]").c_str(),
         "true,nil"},
        {"local s = a['sensors'] s.HitpointsLeft = 2 s.HitpointsLeft = -1 s.HitpointsMax = 9 "
         "return s.HitpointsLeft, s.HitpointsMax",
         "2,9"},
        {"local s = a['sensors'] s.AWACSIntensity = 0.5 s.AWACSRadius = 300 s.AWACSRadius = -1 "
         "return s.AWACSIntensity, s.AWACSRadius",
         "0.5,300"},
    });
    ship_subsys *sensors = ship_find_subsys_by_name(ship_rec(a), "sensors");
    ASSERT_NE(sensors, nullptr);
    EXPECT_EQ(sensors->current_hits, 2.0f);
    EXPECT_EQ(sensors->awacs_radius, 300.0f);
    // A subsystem whose name is a number is found by that name first.
    ship_subsys *last = ship_get_subsys_by_index(ship_rec(a), count - 1);
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->system_info, nullptr);
    // The names live in a record the subsystem only points to, so the change is not private to
    // this ship. The whole record is saved and put back after the check.
    model_subsystem_info saved = *last->system_info;
    strcpy(last->system_info->name, "1");
    strcpy(last->system_info->subobj_name, "1");
    // Before the renaming a['1'] was the first subsystem by number; now it must be the last one,
    // by name. A failed EXPECT does not leave the test, so the saved record is restored either
    // way.
    EXPECT_EQ(run("return a['1']:getName(), a[2]:getName() ~= '1'"), "1,true");
    *last->system_info = saved;
}

TEST_F(HandleWorld, SubsystemPositionsMoveTheModelsSubmodel)
{
    const int a = make_ship("Bastion", 0.0f);
    const int b = make_ship("Bastion", 300.0f);
    bind("a", a);
    bind("b", b);
    // A turret is bound to a submodel; its offset is the model's, shared by
    // every ship of the model.
    EXPECT_EQ(run("local t = a['turret01'] t.Position = ma.newVector(1, 2, 3) return b['turret01'].Position.y"), "2");
    // Either a handle or nil will do for GunPosition. The case fails only for some other value,
    // such as false, for which kind() gives "none".
    EXPECT_EQ(run("return kind(a['turret01'].GunPosition) ~= 'none' or a['turret01'].GunPosition == nil"), "true");
    // A special point has no submodel.
    EXPECT_EQ(run("return a['sensors'].Position"), "nil");
}

TEST_F(HandleWorld, BanksReadWriteCopyAndRefuseOutOfRange)
{
    const int a = make_ship("Kestrel", 0.0f);
    const int b = make_ship("Heron", 100.0f);
    bind("a", a);
    bind("b", b);
    ship *sa = ship_rec(a);
    ship *sb = ship_rec(b);
    // The cases rely on exactly two primaries: p[3] has to be the first number past the end.
    ASSERT_EQ(sa->weapons.num_primary_banks, 2);
    // A bank number out of range gives false, while nil is kept for stale handles. Banks count
    // from 1, so p[0] is out of range too. The class of a primary weapon may be put into a
    // secondary bank; no check of the kind of bank stops it.
    expect_cases({
        {"local p = a.PrimaryBanks return p:getNum(), kind(p[1]), p[0], p[3]", "2,weaponbank,false,false"},
        {"return a.SecondaryBanks:getNum(), a.TertiaryBanks:getNum(), a.TertiaryBanks[1]", "2,0,false"},
        {"local p = a.PrimaryBanks[1] p.AmmoLeft = 7 p.AmmoLeft = -1 return p.AmmoLeft", "7"},
        {"local s = a.SecondaryBanks[2] s.AmmoMax = 30 s.AmmoLeft = 11 return s.AmmoMax, s.AmmoLeft", "30,11"},
        {"local s = a.SecondaryBanks[1] s.WeaponClass = a.PrimaryBanks[2].WeaponClass return kind(s.WeaponClass)",
         "weaponclass"},
        {"return a.PrimaryBanks.Linked, a.SecondaryBanks.Linked, a.PrimaryBanks.DualFire, a.TertiaryBanks.Linked",
         "false,false,false,false"},
        {"a.PrimaryBanks.Linked = true a.SecondaryBanks.Linked = true a.SecondaryBanks.DualFire = true "
         "a.PrimaryBanks.DualFire = true return a.PrimaryBanks.Linked, a.SecondaryBanks.DualFire",
         "true,true"},
    });
    // Lua's bank 1 is index 0 here and bank 2 is index 1, so the 30 given to SecondaryBanks[2] is
    // found in secondary_bank_start_ammo[1].
    EXPECT_EQ(sa->weapons.primary_bank_ammo[0], 7);
    EXPECT_EQ(sa->weapons.secondary_bank_start_ammo[1], 30);
    EXPECT_EQ(sa->weapons.secondary_bank_weapons[0], sa->weapons.primary_bank_weapons[1]);
    EXPECT_TRUE(sa->flags & SHIP_PRIMARY_LINKED);
    EXPECT_TRUE(sa->flags & SHIP_SECONDARY_DUAL_FIRE);

    // A tertiary bank the script gives the ship: its ammunition and limit;
    // its class is no bank class's.
    sa->weapons.num_tertiary_banks = 1;
    EXPECT_EQ(run("local t = a.TertiaryBanks[1] t.AmmoMax = 5 return t.AmmoMax, t.AmmoLeft, t.WeaponClass"),
              "5,0,false");

    // The group copy: Kestrel's two primaries onto the Heron, its linked
    // flag kept.
    sb->flags &= ~SHIP_PRIMARY_LINKED;
    // Selecting the second bank on the source lets the check below see that the selected bank is
    // copied along with the weapons.
    sa->weapons.current_primary_bank = 1;
    EXPECT_EQ(run("b.PrimaryBanks = a.PrimaryBanks return b.PrimaryBanks:getNum(), b.PrimaryBanks.Linked"), "2,false");
    EXPECT_EQ(sb->weapons.current_primary_bank, 1);
    EXPECT_EQ(sb->weapons.primary_bank_weapons[1], sa->weapons.primary_bank_weapons[1]);
    // The 7 is the ammunition a script gave the Kestrel's first bank earlier, so ammunition is
    // copied too and not refilled from the class.
    EXPECT_EQ(sb->weapons.primary_bank_ammo[0], 7);
    // Nothing of the other groups moves.
    EXPECT_NE(sb->weapons.num_secondary_banks, 2);
    // The Heron was just seen not to have two secondary banks, so the 2 read at the end of this
    // test can only come from the last assignment.
    EXPECT_EQ(run("b.TertiaryBanks = a.TertiaryBanks return b.TertiaryBanks:getNum(), b.TertiaryBanks[1].AmmoMax"),
              "1,5");
    // The source is the value's ship, whichever kind its handle names.
    EXPECT_EQ(run("b.SecondaryBanks = a.PrimaryBanks return b.SecondaryBanks:getNum()"), "2");
}

TEST_F(HandleWorld, TurretBanksAndTargetsAndTheirCopy)
{
    const int a = make_ship("Anvil", 0.0f);
    const int enemy = make_ship("Kestrel", 500.0f, 1);
    bind("a", a);
    bind("e", enemy);
    ship_subsys *t1 = ship_find_subsys_by_name(ship_rec(a), "turret01");
    ship_subsys *t3 = ship_find_subsys_by_name(ship_rec(a), "turret03");
    ASSERT_NE(t1, nullptr);
    ASSERT_NE(t3, nullptr);
    // With no enemy number the turret has no target, and the second case below can expect nil.
    t1->turret_enemy_objnum = -1;
    // A turret's SecondaryBanks is assigned from a subsystem handle, a['turret03'], and not from a
    // bank handle. The ship's own members differ: there a subsystem ends the script with a type
    // error.
    expect_cases({
        {"return a['turret01'].PrimaryBanks:getNum(), a['turret03'].SecondaryBanks:getNum()", "1,1"},
        {"return a['turret01'].Target", "nil"},
        // A turret's target is an object handle even for a ship, and so is
        // not equal to the ship's handle: __eq joins handles of one type.
        {"local t = a['turret01'] t.Target = e return t.Target:getBreed(), kind(t.Target), t.Target == e",
         "Ship,object,false"},
        {"a['turret01'].SecondaryBanks = a['turret03'] return a['turret01'].SecondaryBanks:getNum()", "1"},
        // The flags of a turret's banks are the ship's.
        {"a['turret01'].PrimaryBanks.Linked = true return a.PrimaryBanks.Linked", "true"},
    });
    EXPECT_EQ(t1->turret_enemy_objnum, enemy);
    EXPECT_EQ(t1->weapons.secondary_bank_weapons[0], t3->weapons.secondary_bank_weapons[0]);
    // The target was a whole ship, so no subsystem of it is singled out.
    EXPECT_EQ(t1->turret_enemy_subsys, nullptr);
}

TEST_F(HandleWorld, KillWithAndWithoutTheShipAsKiller)
{
    // The ships are given names because the mission log is searched by name below.
    const int a = make_ship("Kestrel", 0.0f, 0, "Victim");
    const int b = make_ship("Kestrel", 200.0f, 0, "Selfish");
    bind("a", a);
    bind("b", b);
    EXPECT_EQ(run("return a:kill()"), "true");
    // kill() starts the ship's death and does not remove the object, so its record can still be
    // read here.
    EXPECT_TRUE(ship_rec(a)->flags & SHIP_DYING);
    EXPECT_EQ(mission_log_get_time(LOG_SHIP_DESTROYED, "Victim", nullptr, nullptr), 1);
    // Named as its own killer, the ship self-destructs: no destruction entry.
    EXPECT_EQ(run("return b:kill(b)"), "true");
    EXPECT_TRUE(ship_rec(b)->flags & SHIP_DYING);
    EXPECT_EQ(mission_log_get_time(LOG_SHIP_DESTROYED, "Selfish", nullptr, nullptr), 0);
}

TEST_F(HandleWorld, TargetOfShipsWeaponsNothingAndNoAi)
{
    const int a = make_ship("Kestrel", 0.0f);
    const int b = make_ship("Heron", 300.0f, 1);
    const int laser =
        weapon_create(&obj_array[b].pos, &obj_array[b].orient, weapon_class_lookup_by_name("Green Laser"), b);
    ASSERT_GE(laser, 0);
    bind("a", a);
    bind("b", b);
    bind("w", laser);
    ai_info *aip = &Ai_info[ship_rec(a)->ai_index];
    // The number and the signature are cleared together, as a target is kept as a pair: the number
    // alone could later belong to another object.
    aip->target_obj = -1;
    aip->target_sig = -1;
    // A ship as target comes back as a ship handle and equals b. A weapon comes back as a plain
    // object handle, so it does not equal w although both mean the same laser.
    expect_cases({
        {"return a.Target", "nil"},
        {"a.Target = b return kind(a.Target), a.Target == b", "ship,true"},
        {"a.Target = w return kind(a.Target), a.Target:getBreed(), a.Target == w", "object,Weapon,false"},
    });
    EXPECT_EQ(aip->target_obj, laser);
    EXPECT_EQ(aip->target_sig, obj_array[laser].signature);
    // A new target starts with its age at zero.
    EXPECT_EQ(aip->target_age, 0.0f);
    // A ship without an AI slot has no target to give.
    ship_rec(b)->ai_index = -1;
    // The assignment has no effect, and the answer is false, unlike the nil given above by a ship
    // that has an AI slot but no target.
    EXPECT_EQ(run("b.Target = a return b.Target"), "false");
}

TEST_F(HandleWorld, WingPositionsCountFromZero)
{
    const int a = make_ship("Kestrel", 0.0f, 0, "Gold 1");
    const int b = make_ship("Kestrel", 50.0f, 0, "Gold 2");
    const int c = make_ship("Heron", 100.0f, 0, "Loner");
    Num_wings = 1;
    // The wing is built by hand from a fresh record, so ships[2] holds 0 and the last check can
    // tell whether a refused write reached it.
    Wings[0] = wing_record();
    strcpy(Wings[0].name, "Gold");
    Wings[0].present_count = 2;
    Wings[0].ships[0] = obj_array[a].instance;
    Wings[0].ships[1] = obj_array[b].instance;
    lua_push_wing(L(), 0);
    lua_setglobal(L(), "gold");
    // With Num_wings at 1 only wing 0 exists, so this handle names a wing out of range and
    // indexing it gives nil.
    lua_push_wing(L(), 1);
    lua_setglobal(L(), "none");
    bind("c", c);
    // With present_count at 2 the valid positions are 0 and 1. Writing position 1 replaces Gold 2
    // with the Loner; writing position 2 is ignored and does not make the wing longer.
    expect_cases({
        {"return gold[0].Name, gold[1].Name, gold[2], gold[-1], kind(gold[0]), none[0]",
         "Gold 1,Gold 2,nil,nil,ship,nil"},
        {"gold[1] = c return gold[1].Name", "Loner"},
        {"gold[2] = c return gold[2]", "nil"},
    });
    // A wing keeps indexes into Ships, not object numbers, so the assignment has to convert the
    // handle's object to its instance.
    EXPECT_EQ(Wings[0].ships[1], obj_array[c].instance);
    EXPECT_EQ(Wings[0].ships[2], 0);
}

// ---------------------------------------------------------------- Weapon, Team, camera

TEST_F(HandleWorld, WeaponMembersReadWriteAndIgnoreOutOfRange)
{
    const int a = make_ship("Kestrel", 0.0f, 0);
    const int laser =
        weapon_create(&obj_array[a].pos, &obj_array[a].orient, weapon_class_lookup_by_name("Red Laser"), a);
    ASSERT_GE(laser, 0);
    bind("w", laser);
    weapon_instance *wp = &Weapons[obj_array[laser].instance];
    // LifeLeft accepts -0.5 but ignores -1, so a value slightly below zero is valid and must not
    // be cut to 0.
    expect_cases({
        {"w.LifeLeft = 2.5 w.LifeLeft = -1 return w.LifeLeft", "2.5"},
        {"w.LifeLeft = -0.5 return w.LifeLeft", "-0.5"},
        {"return w.DestroyedByWeapon", "false"},
        {"w.DestroyedByWeapon = true return w.DestroyedByWeapon", "true"},
        {"return kind(w.Class), kind(w.Team), w:getBreed(), w.Position ~= nil", "weaponclass,Team,Weapon,true"},
    });
    EXPECT_TRUE(wp->weapon_flags & WF_DESTROYED_BY_WEAPON);
    EXPECT_EQ(wp->lifeleft, -0.5f);
    // The check that follows reads Iff_list[1], which needs at least two teams in the loaded
    // table.
    ASSERT_GT(Num_iffs, 1);
    const int b = make_ship("Kestrel", 100.0f, 1);
    bind("b", b);
    EXPECT_EQ(run("w.Team = b.Team return w.Team == b.Team, w.Team.Name"),
              std::string("true,") + Iff_list[1].iff_name);
    EXPECT_EQ(wp->team, 1);
}

TEST_F(HandleWorld, TeamNamesAndEquality)
{
    const int a = make_ship("Kestrel", 0.0f, 0);
    const int b = make_ship("Kestrel", 100.0f, 0);
    const int c = make_ship("Kestrel", 200.0f, 1);
    bind("a", a);
    bind("b", b);
    bind("c", c);
    // A number past the end of the team table: handles of it can be made and compared, but there
    // is no team to read a name from.
    const int no_iff = Num_iffs + 3;
    lua_push_team(L(), no_iff);
    lua_setglobal(L(), "t1");
    lua_push_team(L(), no_iff);
    lua_setglobal(L(), "t2");
    // The two handles t1 and t2 were pushed separately, so their equality comes from the team
    // number. A name set through one handle is read back through a new one, cut to 31 letters.
    // Assigning the unknown team is ignored, so a still matches b.
    expect_cases({
        {"return a.Team == b.Team, a.Team == c.Team", "true,false"},
        {"return t1 == t2, t1.Name, t1 == a.Team", "true,nil,false"},
        {"local t = c.Team t.Name = string.rep('n', 40) return string.len(c.Team.Name)", "31"},
        {"a.Team = t1 return a.Team == b.Team", "true"},
    });
}

TEST_F(HandleWorld, CameraMovesThroughItsTimedMoves)
{
    const int a = make_ship("Kestrel", 0.0f);
    bind("a", a);
    expect_cases({
        {"cam = ts.createCamera('Watch', ma.newVector(0, 0, 0)) return kind(cam)", "camera"},
        {"return cam:setPosition(ma.newVector(0, 0, 100), 10, 0)", "true"},
        {"local o = a.Orientation o.h = 0.5 return cam:setOrientation(o, 4, 1)", "true"},
    });
    camera *cam = cameras[(size_t)camera_find("Watch")];
    // A move of ten seconds and a turn of four have only begun.
    EXPECT_EQ(cam->pos.z, 0.0f);
    ASSERT_NE(cam->desired_pos, nullptr);
    EXPECT_EQ(cam->desired_pos->z, 100.0f);
    EXPECT_NE(cam->desired_orient, nullptr);
    // Without a vector or an orientation the move and the turn stop.
    EXPECT_EQ(run("return cam:setPosition(), cam:setOrientation()"), "true,true");
    // Stopping drops the destinations and leaves the camera where it is; it does not jump to z =
    // 100.
    EXPECT_EQ(cam->desired_pos, nullptr);
    EXPECT_EQ(cam->desired_orient, nullptr);
    EXPECT_EQ(cam->pos.z, 0.0f);
    // A camera handle holds a plain int, and 7 is no camera here because the test created only
    // one. The members answer nil rather than ending the script.
    int bad = 7;
    lua_set_args(L(), "o", lua_object_data{Lua_type_camera, &bad, (int)sizeof(bad)});
    lua_setglobal(L(), "gone");
    EXPECT_EQ(run("return gone:setPosition(ma.newVector(1, 1, 1)), (gone:setOrientation())"), "nil,nil");
}

// ---------------------------------------------------------------- shields

TEST_F(HandleWorld, ShieldsByEveryKey)
{
    const int a = make_ship("Kestrel", 0.0f);
    bind("a", a);
    object *objp = &obj_array[a];
    for (int q = 0; q < 4; q++) {
        // The quadrants 1, 2, 3 and 4 are all different and add up to 10, the number that 'None'
        // gives.
        objp->shield_quadrant[q] = (float)(q + 1);
    }
    // 'None' stands for the whole shield. Reading it gives the sum; writing it shares the value
    // out evenly: after the fourth case the quadrants are 1, 9, 0 and 4, and setting 100 makes
    // each of them 25, not a share in proportion. Zero is accepted and negative values are
    // ignored.
    expect_cases({
        {"local s = a.Shields return s['Front'], s['left'], s['RIGHT'], s['back']", "1,2,3,4"},
        {"local s = a.Shields return s['1'], s['2'], s['3'], s['4'], s[1]", "1,2,3,4,1"},
        {"local s = a.Shields return s['5'], s['0'], s['Top'], s['None'], s['none']", "nil,nil,nil,10,10"},
        {"local s = a.Shields s['Left'] = 9 s['Left'] = -1 s[3] = 0 return s['Left'], s[3]", "9,0"},
        {"local s = a.Shields s['None'] = 100 return s['None'], s['Front'], s['Back']", "100,25,25"},
        {"local s = a.Shields s['None'] = -5 return s['None']", "100"},
    });
}

// ---------------------------------------------------------------- textures

class TextureWorld : public HandleWorld {
protected:
    // Ship classes on models with chosen texture counts, each texture an
    // image of its own in data/maps.
    void add_data() override
    {
        write_model("tex3.tof", 3);
        write_model("tex64.tof", 64);
        if (oversized_) {
            write_model("tex65.tof", 65);
        }
        std::string classes = testutil::read_file(world_.tree().file("data/tables/ships.tbl"));
        const std::string end = "#End";
        // The new classes must come before the table's closing #End, so the text is cut at its
        // last occurrence and the marker is added again after them.
        classes = classes.substr(0, classes.rfind(end));
        for (const char *m : {"tex3", "tex64", "tex65"}) {
            // The model tex65.tof is written only for the oversized fixture. Without it the class
            // would name a file that does not exist.
            if (!oversized_ && !strcmp(m, "tex65")) {
                continue;
            }
            classes += std::string("$Name: Painted ") + m + "\n$TOF file: " + m +
                       ".tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n$Max Velocity: 0.0, 0.0, 70.0\n"
                       "$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n$Forward accel: 2.0\n"
                       "$Forward decel: 1.5\n$Shields: 300\n$Power Output: 2.0\n$Max Weapon Eng: 100\n"
                       "$Hitpoints: 200\n$Flags: ( \"fighter\" )\n$AI Class: " +
                       first_ai_class() + "\n";
        }
        classes += "#End\n";
        world_.table("ships.tbl", classes);
        // Five colours make five frames of 8 by 4 pixels at 15 frames a second, the figures the
        // texture test expects back.
        bmtest::make_ani(world_.tree(), "data/maps/spin.ani", 8, 4,
                         {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}}, {"--fps", "15"});
        // The replacement image is 8 high while the models' own textures are 16, so getHeight() is
        // enough to tell which of them a slot shows.
        world_.tree().write("data/maps/paint.tga", bmtest::header_text(16, 8, 16));
    }
    static std::string first_ai_class() { return "Regular"; }
    // Also a class on a model of 65 textures, which the model reader refuses.
    bool oversized_ = false;
    void write_model(const std::string &name, int textures)
    {
        std::string d = "version 2117\n";
        for (int i = 0; i < textures; i++) {
            // The name is the model's without its extension plus a number from 0: "tex3.tof" with
            // i = 1 gives "tex3_1", which Lua finds as Textures[2].
            const std::string tex = name.substr(0, name.find('.')) + "_" + std::to_string(i);
            d += "texture " + tex + "\n";
            world_.tree().write("data/maps/" + tex + ".tga", bmtest::header_text(16, 16, 16));
        }
        d += "submodel hull\n";
        for (int i = 0; i < textures; i++) {
            // Each texture gets a box of its own, two units further along x than the one before,
            // so the hull uses all of them.
            d += "  box 1 1 1 at " + std::to_string(i * 2) + " 0 0 texture " + std::to_string(i) + "\n";
        }
        d += "end\ndetail hull\nshield box 5 3 11\n";
        world_.model(name, d);
    }
};

TEST_F(TextureWorld, TextureFramesSizesAndRate)
{
    int frames = 0, fps = 0;
    const int first = bm_load_animation("spin", &frames, &fps, 0, CF_TYPE_MAPS);
    ASSERT_GE(first, 0);
    ASSERT_EQ(frames, 5);
    const int still = bm_load("paint");
    ASSERT_GE(still, 0);
    // The handle is made from the third frame on purpose. Indexing still counts from the
    // animation's first frame, so third[1] is first and third[5] is first + 4, and getFramesLeft()
    // gives the whole 5.
    lua_push_texture(L(), first + 2);
    lua_setglobal(L(), "third");
    lua_push_texture(L(), still);
    lua_setglobal(L(), "still");
    lua_push_texture(L(), -1);
    lua_setglobal(L(), "bad");
    // This hands the bare bitmap number to the script, so frames can be compared exactly. h starts
    // at -1 so that it has a defined value whatever the argument is.
    state_->set_function("handle_of", [](lua_State *L) -> int {
        int h = -1;
        lua_get_args(L, "o", lua_object_data{Lua_type_texture, &h, (int)sizeof(h)});
        lua_pushnumber(L, h);
        return 1;
    });
    expect_cases({
        {"return handle_of(third[1]), handle_of(third[5]), third[6], third[0]",
         std::to_string(first) + "," + std::to_string(first + 4) + ",nil,nil"},
        {"return third:getWidth(), third:getHeight(), third:getFPS(), third:getFramesLeft()", "8,4,15,5"},
        {"return still:getWidth(), still:getHeight(), still:getFPS(), still:getFramesLeft(), handle_of(still[1]), "
         "still[2]",
         "16,8,0,1," + std::to_string(still) + ",nil"},
        {"return bad:getWidth(), bad:getFPS(), bad[1]", "false,false,nil"},
    });
}

TEST_F(TextureWorld, ShipTexturesByNameReplacementAndNumber)
{
    const int a = make_ship("Painted tex3", 0.0f);
    const int b = make_ship("Painted tex3", 100.0f);
    bind("a", a);
    bind("b", b);
    const int paint = bm_load("paint");
    ASSERT_GE(paint, 0);
    lua_push_texture(L(), paint);
    lua_setglobal(L(), "paint");
    const loaded_model *pm = model_get_polymodel(ship_rec(a)->model_num);
    ASSERT_EQ(pm->texture_count, 3);
    // The ship begins without a replacement table, so the first assignment below must create one.
    ASSERT_EQ(ship_rec(a)->ship_replacement_textures, nullptr);
    // The order counts: b is read as 16 high before the copy and 8 after it, so a's replacement is
    // seen not to affect another ship of the same class until it is copied. A missing name or
    // number gives false, not nil.
    expect_cases({
        {"return a:getNumTextures(), kind(a.Textures['tex3_1']), a.Textures['4'], a.Textures['0'], "
         "a.Textures['nothing']",
         "3,texture,false,false,false"},
        {"return a.Textures['TEX3_2']:getWidth(), a.Textures[1]:getWidth()", "16,16"},
        // The first assignment gives the ship its replacement table.
        {"a.Textures['tex3_1'] = paint return a.Textures[2]:getHeight()", "8"},
        // The slot is found by the replacement's name as well.
        {"return a.Textures['paint']:getHeight(), b.Textures['tex3_1']:getHeight()", "8,16"},
        // Copying the textures of a ship with replacements.
        {"b.Textures = a.Textures return b.Textures[2]:getHeight()", "8"},
    });
    // The pointer is read only now because it was null before the script ran. Entries that were
    // not replaced hold -1, up to the last at index 63, although the model has just three
    // textures.
    const int *rep = ship_rec(a)->ship_replacement_textures;
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep[0], -1);
    EXPECT_EQ(rep[1], paint);
    EXPECT_EQ(rep[63], -1);
}

class OversizedTextureWorld : public TextureWorld {
protected:
    void add_data() override
    {
        // The flag has to be set before the base version runs, as that reads it to decide whether
        // to write the 65-texture model and its class.
        oversized_ = true;
        TextureWorld::add_data();
    }
};

// The ship record keeps 64 replacement entries: a model with all 64 slots
// reaches the last one, and a model with more textures is refused when read.
TEST_F(OversizedTextureWorld, ShipTexturesStopAtSixtyFourSlots)
{
    const int a = make_ship("Painted tex64", 0.0f);
    bind("a", a);
    const int paint = bm_load("paint");
    lua_push_texture(L(), paint);
    lua_setglobal(L(), "paint");
    // Lua's number 64 is entry 63, whose own texture is tex64_63. Number 65 is past the end and
    // gives false.
    expect_cases({
        {"return a:getNumTextures()", "64"},
        {"a.Textures[64] = paint return a.Textures['tex64_63']:getHeight(), a.Textures[65]", "8,false"},
    });
    EXPECT_EQ(ship_rec(a)->ship_replacement_textures[63], paint);
    // This goes to the world directly, since make_ship() would record the expected failure as an
    // error of the test.
    EXPECT_LT(world_.create_ship("Painted tex65", vec3d{0.0f, 0.0f, 300.0f}), 0);
}

// ---------------------------------------------------------------- type errors

TEST_F(HandleWorld, WrongTypesEndTheScript)
{
    const int a = make_ship("Kestrel", 0.0f);
    const int laser =
        weapon_create(&obj_array[a].pos, &obj_array[a].orient, weapon_class_lookup_by_name("Red Laser"), a);
    struct fatal_case {
        const char *chunk;
        const char *message;
    };
    // Arguments are counted with the handle as the first. In an assignment the key is the second
    // and the value the third, hence "Argument 3"; in a:kill(w) the weapon is the second. A plain
    // number and a handle of the wrong type give different messages.
    const fatal_case cases[] = {
        {"a.Position = 3", "varPosition: Argument 3 is an invalid type 'Number'; type 'vector' expected"},
        {"a:kill(w)", "kill: Argument 2 is the wrong type of userdata; Weapon given, but ship expected"},
        {"a.PrimaryBanks = a['engine01']",
         "varPrimaryBanks: Argument 3 is the wrong type of userdata; subsystem given, but weaponbanktype expected"},
    };
    for (const fatal_case &c : cases) {
        // Each chunk runs in a Lua state of its own, passed in as s. The globals must be set
        // there, so bind(), which writes to the fixture's state, cannot be used.
        const testutil::ChildResult r = luatest::run_fatal(c.chunk, [&](luatest::State &s) {
            lua_push_object_ref(s.L, &obj_array[a]);
            lua_setglobal(s.L, "a");
            lua_push_object_ref(s.L, &obj_array[laser]);
            lua_setglobal(s.L, "w");
        });
        EXPECT_EQ(r.exit_status, 1) << c.chunk;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.chunk << ": " << r.err;
        EXPECT_EQ(r.out.find("survived"), std::string::npos) << c.chunk;
    }
}

}  // namespace
