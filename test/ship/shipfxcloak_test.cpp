// Fire-light flashes (slots refreshed per object, signature and light,
// aged and freed) and the cloak stages with the fade by distance.

#include "shipfx_fixture.h"

#include "io/timer.h"
#include "render/3d.h"
#include "ship/ship_internal.h"

namespace {

using shipfxtest::ShipFxWorld;

// Puts one fighter at the origin and checks its flashes from both ends: the slots of the
// Fire_lights table and the brightness written into the model's lights. The tests rely on the
// light order of the fixture's model: 0 at the left gun, 1 at the right gun, 2 the type 0 light
// between them.
class FireLights : public ShipFxWorld {
protected:
    void SetUp() override
    {
        ShipFxWorld::SetUp();
        me_ = spawn("Fx Fighter", 0.0f, 0.0f, 0.0f);
        o_ = world.obj(me_);
        s_ = world.ship_of(me_);
        pm_ = model_get_polymodel(s_->model_num);
        ASSERT_NE(pm_, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests can index lights
        // 0 to 2 unchecked.
        ASSERT_EQ(pm_->light_point_count, 3);
    }
    // The model light brightness (0..255) after the ship's flashes are
    // applied.
    uint applied(int light)
    {
        // The values belong to the model, not the ship, so they are cleared first; what is read
        // back then comes from this one apply call.
        for (int i = 0; i < pm_->light_point_count; i++) {
            pm_->light_points[i].value = 0;
        }
        shipfx_fire_light_apply(o_, s_);
        return pm_->light_points[light].value;
    }

    int me_ = -1;
    object *o_ = nullptr;
    ship *s_ = nullptr;
    loaded_model *pm_ = nullptr;
};

TEST_F(FireLights, AShotLightsTheNearestTypeOneLightAndRefreshesIt)
{
    const vec3d left_gun = {-1.0f, 0.0f, 5.0f};
    const vec3d right_gun = {1.0f, 0.0f, 5.0f};
    shipfx_fire_light_start(o_, s_, &left_gun, &o_->orient.fvec, 0, -1);
    ASSERT_EQ(Fire_light_highest, 0);
    EXPECT_EQ(Fire_lights[0].light_index, 0);
    EXPECT_FLOAT_EQ(Fire_lights[0].duration, 0.5f);
    EXPECT_EQ(applied(0), 255u);
    EXPECT_EQ(applied(2), 0u);  // type 0 never flashes

    shipfx_fire_light_frame(0.25f);
    // 0.25 s of the 0.5 s remain: 0.5 x 255 = 127.5, which rounds up to 128.
    EXPECT_EQ(applied(0), 128u);  // half its time left
    // Firing the same gun again refreshes its slot.
    shipfx_fire_light_start(o_, s_, &left_gun, &o_->orient.fvec, 0, -1);
    EXPECT_EQ(Fire_light_highest, 0);
    EXPECT_FLOAT_EQ(Fire_lights[0].elapsed, 0.0f);
    // The other gun takes a slot of its own; a secondary's lasts 0.25 s.
    shipfx_fire_light_start(o_, s_, &right_gun, &o_->orient.fvec, 1, -1);
    ASSERT_EQ(Fire_light_highest, 1);
    EXPECT_EQ(Fire_lights[1].light_index, 1);
    EXPECT_FLOAT_EQ(Fire_lights[1].duration, 0.25f);

    // Slot 1 passes its 0.25 s and is freed, while the refreshed slot 0 is only at 0.3 of 0.5 s.
    // The second step takes slot 0 to 0.6 s and empties the table.
    shipfx_fire_light_frame(0.3f);
    EXPECT_EQ(Fire_lights[1].objnum, -1);
    EXPECT_EQ(Fire_light_highest, 0);
    shipfx_fire_light_frame(0.3f);
    EXPECT_EQ(Fire_light_highest, -1);
    EXPECT_EQ(applied(0), 0u);
}

TEST_F(FireLights, AFlashOfADeletedObjectGoesAtTheNextFrame)
{
    const vec3d gun = {-1.0f, 0.0f, 5.0f};
    shipfx_fire_light_start(o_, s_, &gun, &o_->orient.fvec, 0, -1);
    ASSERT_EQ(Fire_light_highest, 0);
    // The object number stays valid, so only the signature can reveal the change; the 0.01 s step
    // is far too short for the flash to run out by age.
    obj_array[me_].signature += 1000;  // the slot now holds someone else
    shipfx_fire_light_frame(0.01f);
    EXPECT_EQ(Fire_lights[0].objnum, -1);
    EXPECT_EQ(Fire_light_highest, -1);
    obj_array[me_].signature -= 1000;
}

TEST_F(FireLights, AFullTableTakesNoMoreFlashes)
{
    const vec3d gun = {-1.0f, 0.0f, 5.0f};
    for (int i = 0; i < MAX_FIRE_LIGHTS; i++) {
        // Object and light match the shot below; only signature -5 differs, so the shot cannot
        // count as a refresh and has to look for a free slot.
        Fire_lights[i] = {me_, -5, 0, 0.0f, 1.0f};
    }
    // The slots were filled by hand, so the top index has to be set by hand too.
    Fire_light_highest = MAX_FIRE_LIGHTS - 1;
    shipfx_fire_light_start(o_, s_, &gun, &o_->orient.fvec, 0, -1);
    for (int i = 0; i < MAX_FIRE_LIGHTS; i++) {
        EXPECT_EQ(Fire_lights[i].signature, -5);
    }
    // A free slot below the top is reused before the top grows.
    Fire_lights[5].objnum = -1;
    shipfx_fire_light_start(o_, s_, &gun, &o_->orient.fvec, 0, -1);
    EXPECT_EQ(Fire_lights[5].signature, o_->signature);
    shipfx_fire_light_init();
    EXPECT_EQ(Fire_light_highest, -1);
}

// ------------------------------------------------------------------ cloak

class Cloak : public ShipFxWorld {
protected:
    void SetUp() override
    {
        ShipFxWorld::SetUp();
        me_ = spawn("Fx Fighter", 0.0f, 0.0f, 0.0f);
        o_ = world.obj(me_);
        s_ = world.ship_of(me_);
        saved_eye_ = r3d_eye_position;
    }
    void TearDown() override
    {
        r3d_eye_position = saved_eye_;
        ShipFxWorld::TearDown();
    }
    // Brings the ship to the fully cloaked stage: the clock moves exactly the 500 ms delay, and
    // the zero frame time adds no texture drift. A failed ASSERT here leaves only this helper, not
    // the calling test.
    void cloak_now()
    {
        shipfx_cloak_pending(s_, 500, 1);
        timestamp_advance(0.5f);
        shipfx_cloak_step(s_, 0.0f);
        ASSERT_EQ(s_->cloak_stage, 2);
    }

    int me_ = -1;
    object *o_ = nullptr;
    ship *s_ = nullptr;
    // The eye position is a global that the fade test moves, so TearDown puts it back.
    vec3d saved_eye_{};
};

TEST_F(Cloak, PendingCloaksAfterItsDelayAndDriftsItsTexture)
{
    shipfx_cloak_pending(s_, 500, 1);
    EXPECT_EQ(s_->cloak_stage, 1);
    EXPECT_FLOAT_EQ(s_->cloak_tex_shift_speed.z, 0.0f);
    EXPECT_NEAR(vec3d_mag(&s_->cloak_tex_shift_speed), 1.0f, 1e-4f);
    // The clock decides the stage and the step's argument drives the drift, independently: at 400
    // of 500 ms the ship is still pending, yet its texture has moved by 0.5 x speed.
    timestamp_advance(0.4f);
    shipfx_cloak_step(s_, 0.5f);
    EXPECT_EQ(s_->cloak_stage, 1);
    EXPECT_FALSE(s_->flags2 & SHIP2_STEALTH);
    vec3d moved = s_->cloak_tex_shift_speed;
    vec3d_scale(&moved, 0.5f);
    EXPECT_NEAR(s_->cloak_tex_shift.x, moved.x, 1e-5f);
    EXPECT_NEAR(s_->cloak_tex_shift.y, moved.y, 1e-5f);
    timestamp_advance(0.1f);
    shipfx_cloak_step(s_, 0.0f);
    EXPECT_EQ(s_->cloak_stage, 2);
    EXPECT_TRUE(s_->flags2 & SHIP2_STEALTH);
    // A new delay without a new direction keeps the drift.
    const vec3d rate = s_->cloak_tex_shift_speed;
    shipfx_cloak_pending(s_, 500, 0);
    EXPECT_EQ(s_->cloak_stage, 1);
    EXPECT_FLOAT_EQ(s_->cloak_tex_shift_speed.x, rate.x);
}

TEST_F(Cloak, ACloakedShipFadesWithDistanceInRadii)
{
    cloak_now();
    const float r = o_->radius;
    // Between the flat ends alpha is linear and truncated: 10 radii give 0.3125 x 255 = 79.7, so
    // 79. Both limits belong to the flat parts: the line would give 128 at 3 radii and 9 at 20,
    // not 127 and 7.
    const struct {
        float radii;
        int alpha;
    } cases[] = {
        {1.0f, 127}, {3.0f, 127}, {10.0f, (int)((10.0f * -0.02757353f + 0.5882353f) * 255.0f)}, {19.5f, (int)((19.5f * -0.02757353f + 0.5882353f) * 255.0f)},
        {20.0f, 7},  {100.0f, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.radii);
        // The ship is at the origin, so the eye's distance is exactly the wanted number of radii.
        r3d_eye_position = {0.0f, 0.0f, -c.radii * r};
        shipfx_cloak_step(s_, 0.0f);
        EXPECT_EQ(s_->cloak_alpha, c.alpha);
    }
}

TEST_F(Cloak, AWarpOrHeavyDamageDropsTheCloak)
{
    cloak_now();
    s_->flags |= SHIP_DEPART_WARP;
    shipfx_cloak_step(s_, 0.0f);
    EXPECT_EQ(s_->cloak_stage, 3);
    EXPECT_FALSE(s_->flags2 & SHIP2_STEALTH);
    EXPECT_EQ(timestamp_until(s_->cloak_stage_stamp), 1000);
    timestamp_advance(1.0f);
    shipfx_cloak_step(s_, 0.0f);
    EXPECT_EQ(s_->cloak_stage, 0);
    // Cleared before cloaking again, so that the next drop can only come from the hull damage.
    s_->flags &= ~SHIP_DEPART_WARP;

    // Below a fifth of its hull it stays uncloaking for 25 s.
    cloak_now();
    o_->hull_strength = 0.19f * s_->ship_max_hull_strength;
    shipfx_cloak_step(s_, 0.0f);
    EXPECT_EQ(s_->cloak_stage, 3);
    // Still uncloaking after 24.9 s, which rules out the 1 s used for a warp; the last 0.1 s
    // completes the 25 s.
    timestamp_advance(24.9f);
    shipfx_cloak_step(s_, 0.0f);
    EXPECT_EQ(s_->cloak_stage, 3);
    timestamp_advance(0.1f);
    shipfx_cloak_step(s_, 0.0f);
    EXPECT_EQ(s_->cloak_stage, 0);

    // A stealth class stays stealthy when its cloak drops.
    o_->hull_strength = s_->ship_max_hull_strength;
    Ship_classes[s_->ship_class].flags |= SCF_STEALTH;
    cloak_now();
    s_->flags |= SHIP_ARRIVING_STAGE_2;
    shipfx_cloak_step(s_, 0.0f);
    EXPECT_EQ(s_->cloak_stage, 3);
    EXPECT_TRUE(s_->flags2 & SHIP2_STEALTH);
    // The flag sits in the class entry, not in this ship, so it would otherwise stay set for the
    // whole class.
    Ship_classes[s_->ship_class].flags &= ~SCF_STEALTH;
}

}  // namespace
