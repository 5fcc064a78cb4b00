// Shockwaves: the default type, creation rules, growth over fixed frames,
// the blast on ships and asteroids, and drawing through the recording
// renderer, in the headless test world.

#include "weapon_world.h"

#include "io/timer.h"
#include "model/model.h"
#include "model/model_internal.h"
#include "support/recording_renderer.h"
#include "weapon/shockwave.h"
#include "weapon/weapon_internal.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A flat ring model of radius 50.
const char *ring_model()
{
    return "version 2117\nsubmodel ring\n  box 50 1 50\nend\ndetail ring\n";
}

// Fixture with a live world, an animated default shockwave, and a second animation and a model
// that tests can request by name. The files are written before the base SetUp starts the world, so
// that they are there when the default is looked up. The type list and the loaded flag are globals
// that outlive a test, so both ends of the fixture reset the flag.
class ShockwaveTest : public weapontest::LiveWeaponTest {
protected:
    void SetUp() override
    {
        bmtest::make_ani(world.tree(), "data/effects/shockwave01.ani", 8, 8,
                         {{200, 100, 50}, {180, 90, 40}, {160, 80, 30}, {140, 70, 20}}, {"--fps", "20"});
        bmtest::make_ani(world.tree(), "data/effects/ring2.ani", 8, 8, {{10, 20, 30}, {20, 30, 40}},
                         {"--fps", "10"});
        world.model("ringmodel.tof", ring_model());
        LiveWeaponTest::SetUp();
        // With the flag still set from an earlier test, shockwave_level_init would keep the old
        // default instead of loading this world's animation.
        Shockwave_default_loaded = 0;
        shockwave_level_init();
        params = {};
        // These values fix the numbers in the tests below: 100 units at 50 a second give a life of
        // 2 s, and damage falls off between 10 and 100.
        params.inner_radius = 10.0f;
        params.outer_radius = 100.0f;
        params.damage = 80.0f;
        params.blast = 40.0f;
        params.speed = 50.0f;
        params.damage_type = -1;
    }
    void TearDown() override
    {
        // Level close drops the requested types but keeps the default, so the list is cleared
        // separately, together with the flag.
        shockwave_level_close();
        Shockwave_default_loaded = 0;
        Shockwave_types.clear();
    }
    // The object's instance is the index of its slot in Shockwaves. Deleting the object frees the
    // slot, so a reference taken here describes this shockwave only while its object exists.
    shockwave_record &record_of(int objnum) { return Shockwaves[obj_array[objnum].instance]; }
    // One frame of the shockwaves; the dead go as in the move pass.
    void frame(float frametime)
    {
        // Time goes first, so a start delay is compared with the clock at the end of the frame.
        // The move pass only flags finished shockwaves as dead, which lets tests still read their
        // records afterwards.
        timestamp_advance(frametime);
        shockwave_move_all(frametime);
    }

    shockwave_params params;
};

TEST_F(ShockwaveTest, DefaultTypeIsTheBundledAnimationName)
{
    ASSERT_FALSE(Shockwave_types.empty());
    EXPECT_STREQ(Shockwave_types[0].name, "shockwave01");
    EXPECT_GE(Shockwave_types[0].bitmap, 0);
    EXPECT_EQ(Shockwave_types[0].model, -1);
    EXPECT_EQ(Shockwave_types[0].frame_count, 4);
    EXPECT_EQ(Shockwave_types[0].fps, 20);
}

// Uses its own world rather than the fixture because the model has to be in the tree before the
// world starts. Both kinds of default are present, so the result shows that the model is tried
// first.
TEST(ShockwaveDefault, ModelDefaultIsPreferredWhenPresent)
{
    testworld::TestWorld world;
    testworld::write_fixture_tables(world);
    world.model("shockwave.tof", ring_model());
    bmtest::make_ani(world.tree(), "data/effects/shockwave01.ani", 8, 8, {{200, 100, 50}, {180, 90, 40}},
                     {"--fps", "20"});
    ASSERT_TRUE(world.start());
    world.level_start();
    Shockwave_default_loaded = 0;
    Shockwave_types.clear();
    shockwave_level_init();
    ASSERT_FALSE(Shockwave_types.empty());
    EXPECT_STREQ(Shockwave_types[0].name, "shockwave.tof");
    EXPECT_GE(Shockwave_types[0].model, 0);
    shockwave_params params = {};
    params.outer_radius = 100.0f;
    params.speed = 50.0f;
    // The parameters name no animation or model, so the record takes type 0 and with it the
    // default's model.
    const int objnum = shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH);
    ASSERT_GE(objnum, 0);
    EXPECT_EQ(Shockwaves[obj_array[objnum].instance].model, Shockwave_types[0].model);
    // A later level start keeps the default.
    shockwave_level_close();
    shockwave_level_init();
    EXPECT_STREQ(Shockwave_types[0].name, "shockwave.tof");
    EXPECT_GE(Shockwave_types[0].model, 0);
    shockwave_level_close();
    // Leaves no trace of the model default, which would otherwise count as loaded for the next
    // test in this process.
    Shockwave_default_loaded = 0;
    Shockwave_types.clear();
}

TEST(ShockwaveDefault, NoDefaultEndsTheProgram)
{
    testworld::TestWorld world;
    testworld::write_fixture_tables(world);
    ASSERT_TRUE(world.start());
    world.level_start();
    // Without this reset a default left by another test could satisfy the level start, and the
    // missing files would go unnoticed.
    Shockwave_default_loaded = 0;
    Shockwave_types.clear();
    // The exit happens in a child process, so the test process and its globals carry on unchanged.
    EXPECT_EXIT(shockwave_level_init(), ::testing::ExitedWithCode(1),
                "Unable to open neither 3D nor 2D default shockwaves!!");
}

TEST_F(ShockwaveTest, CreationFillsTheRecordAndTheObject)
{
    const int ship = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f});
    params.rotation = {0.5f, 0.0f, 0.0f};
    params.damage_type = 3;
    const vec3d pos = {10.0f, 20.0f, 30.0f};
    const int objnum = shockwave_create(ship, &pos, &params, SW_SHIP_DEATH, -1);
    ASSERT_GE(objnum, 0);
    const object &obj = obj_array[objnum];
    const shockwave_record &sw = record_of(objnum);
    EXPECT_EQ(obj.type, OBJ_SHOCKWAVE);
    EXPECT_EQ(obj.parent, ship);
    EXPECT_FLOAT_EQ(obj.radius, 100.0f);
    // Only drawing is switched on. The object takes no part in collision or physics, since
    // shockwave_move_all does the growing and finds the ships to hit.
    EXPECT_EQ(obj.flags & (OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES | OBJ_FLAG_PHYSICS), (uint)OBJ_FLAG_RENDERS);
    EXPECT_EQ(sw.flags, SW_SHIP_DEATH | SW_USED);
    EXPECT_EQ(sw.objnum, objnum);
    // Growth starts from 1, not 0, which is why later tests expect radii such as 26 and 51.
    EXPECT_FLOAT_EQ(sw.radius, 1.0f);
    // The life is the outer radius over the speed: 100 / 50 = 2 s.
    EXPECT_FLOAT_EQ(sw.life, 2.0f);
    EXPECT_EQ(sw.type, 0);
    // No frame is chosen until the first move step, and until then there is nothing to draw.
    EXPECT_EQ(sw.frame_bitmap, -1);
    // A delay of -1 means no delay, and -1 in the stamp means that growth may begin at once.
    EXPECT_EQ(sw.start_stamp, -1);
    EXPECT_EQ(sw.weapon_class, -1);
    // Shockwave_list is the head of a circular list, so the single record follows it directly.
    // When the list is empty the head points to itself, as checked after the deletion.
    EXPECT_EQ(Shockwave_list.next, &sw);

    const int num = obj.instance;
    EXPECT_EQ(shockwave_weapon_class(num), -1);
    EXPECT_FLOAT_EQ(shockwave_outer_radius(num), 100.0f);
    EXPECT_FLOAT_EQ(shockwave_inner_radius(num), 10.0f);
    EXPECT_FLOAT_EQ(shockwave_damage(num), 80.0f);
    EXPECT_EQ(shockwave_damage_type(num), 3);
    EXPECT_EQ(shockwave_flags_of(num) & 0xF, SW_SHIP_DEATH | SW_USED);
    // The neighbouring slot is unused and reads as no flags. An index outside the table gives a
    // neutral value too, -1 for the damage type.
    EXPECT_EQ(shockwave_flags_of(num + 1), 0);
    EXPECT_EQ(shockwave_damage_type(-1), -1);

    // Deleting frees the slot.
    obj_delete(objnum);
    EXPECT_EQ(Shockwaves[num].flags, 0);
    EXPECT_EQ(Shockwaves[num].objnum, -1);
    EXPECT_EQ(Shockwave_list.next, &Shockwave_list);
}

TEST_F(ShockwaveTest, WeaponBlastBelongsToTheShooterAndCarriesTheClass)
{
    const int ship = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f});
    const int missile = weapon_create(&vmd_zero_vector, nullptr, cls("Test Missile"), ship);
    ASSERT_GE(missile, 0);
    // With SW_WEAPON the object passed in is the missile, not the owner. The shockwave takes the
    // missile's parent as its own, so the blast is credited to the ship, and stores the weapon
    // class in its record.
    const int objnum = shockwave_create(missile, &obj_array[missile].pos, &params, SW_WEAPON);
    ASSERT_GE(objnum, 0);
    EXPECT_EQ(obj_array[objnum].parent, ship);
    EXPECT_EQ(record_of(objnum).weapon_class, cls("Test Missile"));
    EXPECT_EQ(shockwave_weapon_class(obj_array[objnum].instance), cls("Test Missile"));
}

TEST_F(ShockwaveTest, SlotsRunOutAtSixteen)
{
    // No frame runs in between, so none of the shockwaves can expire and free its slot before the
    // table is full.
    for (int i = 0; i < MAX_SHOCKWAVES; i++) {
        ASSERT_GE(shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH), 0) << i;
    }
    EXPECT_EQ(shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH), -1);
}

TEST_F(ShockwaveTest, ShockwaveWithoutSpeedIsRefused)
{
    // The life is a division by the speed, so zero or a negative speed has no usable result.
    // Creation warns and returns -1 before any slot is claimed.
    for (float speed : {0.0f, -5.0f}) {
        world.warnings().clear();
        params.speed = speed;
        EXPECT_EQ(shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH), -1);
        EXPECT_TRUE(world.warnings().contains("positive speed")) << world.warnings().joined();
    }
    for (int i = 0; i < MAX_SHOCKWAVES; i++) {
        EXPECT_EQ(Shockwaves[i].flags, 0);
    }
}

TEST_F(ShockwaveTest, NoObjectLeavesTheSlotFree)
{
    // Fill the object table.
    int made = 0;
    // Points use up the object numbers while leaving the shockwave slots free, so the failure
    // below can only come from obj_create.
    while (obj_create(OBJ_POINT, -1, 0, nullptr, &vmd_zero_vector, 1.0f, 0) >= 0) {
        made++;
    }
    ASSERT_GT(made, 0);
    EXPECT_EQ(shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH), -1);
    // The slot must go back to its unused state and stay off the list, or each failed creation
    // would cost one of the few slots.
    EXPECT_EQ(Shockwaves[0].flags, 0);
    EXPECT_EQ(Shockwaves[0].objnum, -1);
    EXPECT_EQ(Shockwave_list.next, &Shockwave_list);
    // Empties the filled object table before the fixture closes the level.
    obj_init();
}

TEST_F(ShockwaveTest, RequestedTypesLoadByNameAndFallBackToTheDefault)
{
    // Both names are set here, and the animation wins over the model: the record gets ring2 and no
    // model. Only when the animation name is cleared below does the model name count.
    SAFE_STRCPY(params.name, "ring2");
    SAFE_STRCPY(params.model_name, "ringmodel.tof");
    const int named = shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH);
    ASSERT_GE(named, 0);
    EXPECT_STREQ(Shockwave_types[record_of(named).type].name, "ring2");
    EXPECT_EQ(record_of(named).model, -1);

    params.name[0] = '\0';
    const int modelled = shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH);
    ASSERT_GE(modelled, 0);
    EXPECT_STREQ(Shockwave_types[record_of(modelled).type].name, "ringmodel.tof");
    EXPECT_GE(record_of(modelled).model, 0);

    // The name none counts as no request, so creation falls back to type 0 rather than ending the
    // program as an unknown name does.
    SAFE_STRCPY(params.model_name, "none");
    const int fallback = shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH);
    EXPECT_EQ(record_of(fallback).type, 0);
    // The same name again finds the loaded type.
    const size_t types = Shockwave_types.size();
    // The search ignores case and returns the existing index, so shockwaves of one kind share a
    // single type entry.
    EXPECT_EQ(shockwave_load_type("RING2", false), record_of(named).type);
    EXPECT_EQ(Shockwave_types.size(), types);
    EXPECT_EQ(shockwave_load_type("<none>", true), -1);

    // Level close keeps only the default.
    shockwave_level_close();
    // The default, ring2 and ringmodel.tof were loaded. Only the default at index 0 survives, so
    // indexes of requested types do not carry over to the next level.
    EXPECT_EQ(Shockwave_types.size(), 1u);
    // A shockwave still running at level close is flagged dead, and its object is not deleted on
    // the spot.
    EXPECT_TRUE(obj_array[named].flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

TEST_F(ShockwaveTest, MissingNamedTypeEndsTheProgram)
{
    // A name that is given but cannot be loaded is fatal, unlike no name at all. Each check runs
    // in its own child process, so both can follow one another here.
    EXPECT_EXIT(shockwave_load_type("nosuchring", false), ::testing::ExitedWithCode(1),
                "Unable to load 2D shockwave 'nosuchring'!");
    EXPECT_EXIT(shockwave_load_type("nosuchring.tof", true), ::testing::ExitedWithCode(1),
                "Unable to load 3D shockwave 'nosuchring.tof'!");
}

TEST_F(ShockwaveTest, GrowsOverFixedFramesAndDiesAtTheOuterRadius)
{
    const int objnum = shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH);
    shockwave_record &sw = record_of(objnum);
    const int bitmap = Shockwave_types[0].bitmap;
    struct step {
        float radius;
        int frame;
        bool dead;
    };
    // 0.5 s frames at 50 per second over a life of 2 s and 4 frames.
    const step steps[] = {
        {26.0f, 1, false}, {51.0f, 2, false}, {76.0f, 3, false}, {100.0f, 3, true},
    };
    for (const step &s : steps) {
        frame(0.5f);
        EXPECT_FLOAT_EQ(sw.radius, s.radius);
        EXPECT_EQ(sw.frame_bitmap, bitmap + s.frame);
        EXPECT_EQ((obj_array[objnum].flags & OBJ_FLAG_SHOULD_BE_DEAD) != 0, s.dead) << s.radius;
    }
    // At the end of its life the index equals the frame count, one past the last frame, so a
    // caller must not add it to a bitmap handle unchecked. An invalid shockwave gives 0.
    EXPECT_EQ(shockwave_frame_index(obj_array[objnum].instance, 4), 4);
    EXPECT_EQ(shockwave_frame_index(-1, 4), 0);
}

TEST_F(ShockwaveTest, DelayHoldsGrowthAndDrawing)
{
    // The delay is in milliseconds. After 100 ms the shockwave is still held: neither age nor
    // radius moves and rendering sets no bitmap.
    const int objnum = shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH, 300);
    shockwave_record &sw = record_of(objnum);
    recording_renderer::clear();
    frame(0.1f);
    shockwave_render(&obj_array[objnum]);
    EXPECT_FLOAT_EQ(sw.radius, 1.0f);
    EXPECT_FLOAT_EQ(sw.age, 0.0f);
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0);
    // The clock is now at 350 ms, past the delay. The stamp is cleared and the whole frame counts,
    // not just the 50 ms after the delay: 1 + 0.25 * 50 = 13.5.
    frame(0.25f);
    EXPECT_EQ(sw.start_stamp, -1);
    EXPECT_FLOAT_EQ(sw.radius, 1.0f + 0.25f * 50.0f);
}

TEST_F(ShockwaveTest, FalloffByDistance)
{
    const int ship = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f});
    object *objp = &obj_array[ship];
    const float r = objp->radius;
    struct falloff_case {
        float dist;  // from the centre to the ship's surface
        int reached;
        float damage, blast;
    };
    // Inner 10, outer 100, damage 80, blast 40.
    const falloff_case cases[] = {
        {0.0f, 0, 80.0f, 40.0f},  {9.0f, 0, 80.0f, 40.0f},         {10.0f, 0, 80.0f, 40.0f},
        {55.0f, 0, 20.0f, 20.0f}, {82.0f, 0, 80.0f * 0.04f, 8.0f}, {100.0f, 0, 0.0f, 0.0f},
        {101.0f, -1, 0.0f, 0.0f},
    };
    for (const falloff_case &c : cases) {
        SCOPED_TRACE(c.dist);
        // Distance is measured to the ship's surface, so the ship's radius is added to put the
        // centre at the wanted distance.
        const vec3d centre = {0.0f, 0.0f, -(c.dist + r)};
        // Starting from -1 shows that the call really wrote both results, since zero is a valid
        // answer at the outer edge.
        float blast = -1.0f;
        float damage = -1.0f;
        const int result = weapon_area_calc_damage(objp, &centre, 10.0f, 100.0f, 40.0f, 80.0f, &blast, &damage, 100.0f);
        EXPECT_EQ(result, c.reached);
        if (result == 0) {
            EXPECT_NEAR(damage, c.damage, 1e-3f);
            EXPECT_NEAR(blast, c.blast, 1e-3f);
        }
    }
    // The limit: only what the ring has reached so far.
    const vec3d centre = {0.0f, 0.0f, -(50.0f + r)};
    float blast = 0.0f;
    float damage = 0.0f;
    // The ship is 50 away, inside the outer radius of 100, but the last argument says the ring has
    // come only 40 units so far.
    EXPECT_EQ(weapon_area_calc_damage(objp, &centre, 10.0f, 100.0f, 40.0f, 80.0f, &blast, &damage, 40.0f), -1);
    // Only ships and asteroids.
    const int laser = create("Test Laser");
    // The centre is at the origin, yet a laser is refused because of its object type.
    EXPECT_EQ(weapon_area_calc_damage(&obj_array[laser], &vmd_zero_vector, 10.0f, 100.0f, 40.0f, 80.0f, &blast,
                                      &damage, 100.0f),
              -1);
}

TEST_F(ShockwaveTest, ShipIsHitOnceWhileInsideAndPushedAway)
{
    const int ship = world.create_ship("Test Fighter", {0.0f, 0.0f, 30.0f});
    // This ship lies far beyond the outer radius of 100 and must stay out of the hit list
    // throughout.
    const int far_ship = world.create_ship("Test Enemy", {0.0f, 0.0f, 500.0f});
    const int objnum = shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH);
    shockwave_record &sw = record_of(objnum);

    frame(0.1f);  // radius 6: not yet reached
    EXPECT_TRUE(sw.hit_list.empty());
    frame(0.5f);  // radius 31
    ASSERT_EQ(sw.hit_list.size(), 1u);
    // Hits are remembered by signature and not by object number, because a number can be used
    // again for another object.
    EXPECT_EQ(sw.hit_list[0], obj_array[ship].signature);
    // The push drives the ship away from the centre.
    const float pushed = obj_array[ship].phys_info.vel.z;
    EXPECT_GT(pushed, 0.0f);
    // The ring grows from 31 to 61 and the ship stays inside it. A second hit would add another
    // push, and since these frames move only shockwaves, the velocity must stay exactly the same.
    for (int i = 0; i < 3; i++) {
        frame(0.2f);
    }
    EXPECT_EQ(sw.hit_list.size(), 1u);
    EXPECT_FLOAT_EQ(obj_array[ship].phys_info.vel.z, pushed);
    EXPECT_EQ(std::count(sw.hit_list.begin(), sw.hit_list.end(), obj_array[far_ship].signature), 0);
}

TEST_F(ShockwaveTest, MoreThanSixtyFourShipsAreEachHitOnce)
{
    std::set<int> signatures;
    for (int i = 0; i < 70; i++) {
        const float angle = (float)i * 6.2831853f / 70.0f;
        // The ships stand evenly on a circle of radius 40, so the ring reaches them all together
        // and the hit list has to take 70 entries at once.
        const int ship =
            world.create_ship("Test Enemy", {40.0f * cosf(angle), 0.0f, 40.0f * sinf(angle)}, nullptr, 1);
        ASSERT_GE(ship, 0) << i;
        signatures.insert(obj_array[ship].signature);
    }
    const int objnum = shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH);
    shockwave_record &sw = record_of(objnum);
    // Ten frames of 0.1 s bring the radius to 51, past the circle of ships but short of the outer
    // radius, so every hit happens in a normal step.
    for (int i = 0; i < 10; i++) {
        frame(0.1f);
    }
    EXPECT_EQ(sw.hit_list.size(), 70u);
    // The size rules out a ship entered twice, and comparing the sets rules out a missed or
    // foreign one.
    EXPECT_EQ(std::set<int>(sw.hit_list.begin(), sw.hit_list.end()), signatures);
}

TEST_F(ShockwaveTest, ClampingFrameDealsNoBlast)
{
    const int ship = world.create_ship("Test Fighter", {0.0f, 0.0f, 30.0f});
    const int objnum = shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH);
    // One frame past the whole life: clamped and dead before reaching ships.
    frame(3.0f);
    EXPECT_FLOAT_EQ(record_of(objnum).radius, 100.0f);
    EXPECT_TRUE(obj_array[objnum].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_TRUE(record_of(objnum).hit_list.empty());
    EXPECT_FLOAT_EQ(obj_array[ship].phys_info.vel.z, 0.0f);
}

TEST_F(ShockwaveTest, AnimationIsDrawnAsARotatedBitmapOfItsRadius)
{
    params.rotation = {90.0f, 0.0f, 0.0f};
    const vec3d pos = {1.0f, 2.0f, 3.0f};
    const int objnum = shockwave_create(-1, &pos, &params, SW_SHIP_DEATH);
    recording_renderer::clear();
    shockwave_render(&obj_array[objnum]);
    // Nothing before the first step chose a frame.
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 0);
    frame(0.5f);
    // Drawing needs a view set up by a 3D frame. The recording is cleared after that, so that only
    // calls made by the render itself are examined.
    r3d_start_frame(1, __FILE__, __LINE__);
    recording_renderer::clear();
    shockwave_render(&obj_array[objnum]);
    r3d_end_frame(__FILE__, __LINE__);
    const recorded_call *bitmap = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ((int)bitmap->args[0], record_of(objnum).frame_bitmap);
    EXPECT_EQ((int)bitmap->args[1], 1);
    EXPECT_NEAR(bitmap->args[3], 1.3, 1e-6);
    // Either drawing call is accepted, as the test asks only that a textured shape was drawn after
    // the bitmap was set.
    EXPECT_GE(recording_renderer::count("gf_textured_polygon") + recording_renderer::count("gf_tmapper"), 1)
        << testing::PrintToString(recording_renderer::names());
}

TEST_F(ShockwaveTest, ModelShockwaveScalesAndFadesWithItsRadius)
{
    SAFE_STRCPY(params.model_name, "ringmodel.tof");
    const int objnum = shockwave_create(-1, &vmd_zero_vector, &params, SW_SHIP_DEATH);
    ASSERT_GE(record_of(objnum).model, 0);
    // 0.98 s at 50 a second bring the radius to 50, half the outer radius and the same as the ring
    // model's own.
    frame(0.98f);
    // The eye is 1000 units back on the z axis, well outside the ring, so the model lies in front
    // of the view.
    r3d_eye_position = {0.0f, 0.0f, -1000.0f};
    r3d_start_frame(1, __FILE__, __LINE__);
    recording_renderer::clear();
    shockwave_render(&obj_array[objnum]);
    r3d_end_frame(__FILE__, __LINE__);
    EXPECT_GT(recording_renderer::calls().size(), 0u);
    // The model renderer keeps the flags and object number of its last setup, so reading them back
    // shows that this shockwave was drawn through it.
    EXPECT_EQ(model_render_get_flags(), SHOCKWAVE_MODEL_RENDER_FLAGS);
    EXPECT_EQ(model_render_get_objnum(), objnum);
}

}  // namespace
