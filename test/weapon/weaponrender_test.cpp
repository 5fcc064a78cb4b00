// Weapon drawing: laser bolts and glows queued in the laser batch, model
// weapons through the model renderer, the alpha cycle of transparent
// classes, the particle spew and its console commands.

#include "weapon_world.h"

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "graphics/grbatch.h"
#include "graphics/grbatch_internal.h"
#include "io/timer.h"
#include "model/model.h"
#include "model/model_internal.h"
#include "particle/particle.h"
#include "particle/particle_internal.h"
#include "support/recording_renderer.h"

#include <algorithm>
#include <string>

namespace {

class WeaponRenderTest : public weapontest::LiveWeaponTest {
protected:
    void SetUp() override
    {
        LiveWeaponTest::SetUp();
        batch_reset();
        // Straight above the middle of the bolts: their quads lie flat along z.
        r3d_eye_position = {0.0f, 100.0f, 55.0f};
        recording_renderer::clear();
    }
    void TearDown() override { batch_reset(); }

    // The batch item of a texture, or null.
    const batch_item *item_of(int texture)
    {
        for (int i = 0; i < batch_item_count(); i++) {
            if (batch_get_item(i)->texture == texture) {
                return batch_get_item(i);
            }
        }
        return nullptr;
    }
    // Lowest and highest z of an item's queued vertices.
    static void z_extent(const batch_item *item, float *lo, float *hi)
    {
        *lo = 1e9f;
        *hi = -1e9f;
        for (int i = 0; i < item->batch.n_to_render * 3; i++) {
            *lo = std::min(*lo, item->batch.vert[i].z);
            *hi = std::max(*hi, item->batch.vert[i].z);
        }
    }
    const vec3d at = {0.0f, 0.0f, 50.0f};
};

TEST_F(WeaponRenderTest, LaserQueuesTheBoltAndALargerGlowAhead)
{
    const int objnum = create("Test Laser", at);
    const weapon_class_info &wc = Weapon_classes[cls("Test Laser")];
    ASSERT_GE(wc.laser_bitmap, 0);
    ASSERT_GE(wc.laser_glow, 0);
    weapon_render(&obj_array[objnum]);

    const batch_item *bolt = item_of(wc.laser_bitmap);
    const batch_item *glow = item_of(wc.laser_glow);
    ASSERT_NE(bolt, nullptr);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(bolt->batch.n_to_render, 2);
    EXPECT_EQ(glow->batch.n_to_render, 2);
    EXPECT_TRUE(Weapons[obj_array[objnum].instance].weapon_flags & WF_VISIBLE);
    // Fog off for the bolts.
    const recorded_call *fog = recording_renderer::last("gf_set_fog");
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->args[0], 0.0);

    // The bolt runs from its tail at the position to a length ahead; the
    // glow from half a length behind to one and a half ahead, 2.3 times as
    // wide. Each end reaches half its width beyond.
    float lo = 0.0f, hi = 0.0f;
    z_extent(bolt, &lo, &hi);
    EXPECT_NEAR(lo, 50.0f - 0.25f, 1e-3f);
    EXPECT_NEAR(hi, 60.0f + 0.375f, 1e-3f);
    z_extent(glow, &lo, &hi);
    EXPECT_NEAR(lo, 45.0f - 0.5f * 2.3f / 2.0f, 1e-3f);
    EXPECT_NEAR(hi, 65.0f + 0.75f * 2.3f / 2.0f, 1e-3f);

    // Colours: the bolt white at full alpha, the glow at 85 %.
    EXPECT_EQ(bolt->batch.vert[0].r, 255);
    EXPECT_EQ(bolt->batch.vert[0].g, 255);
    EXPECT_EQ(glow->batch.vert[0].r, 216);
    EXPECT_EQ(glow->batch.vert[0].g, 216);
    EXPECT_EQ(glow->batch.vert[0].b, 216);
}

TEST_F(WeaponRenderTest, GlowColourMovesTowardTheSecondColourOverHalfTheLife)
{
    const int objnum = create("Test Laser", at);
    weapon_instance &wp = Weapons[obj_array[objnum].instance];
    const int glow_texture = Weapon_classes[cls("Test Laser")].laser_glow;
    struct colour_case {
        float lifeleft;
        int r, g, b;
    };
    // White to red over a life of 2 s: pink at a quarter, red from half on.
    const colour_case cases[] = {
        {2.0f, 216, 216, 216}, {1.5f, 216, 107, 107}, {1.0f, 216, 0, 0}, {0.2f, 216, 0, 0}, {3.0f, 216, 216, 216},
    };
    for (const colour_case &c : cases) {
        SCOPED_TRACE(c.lifeleft);
        batch_reset();
        wp.lifeleft = c.lifeleft;
        weapon_render(&obj_array[objnum]);
        const batch_item *glow = item_of(glow_texture);
        ASSERT_NE(glow, nullptr);
        EXPECT_EQ(glow->batch.vert[0].r, c.r);
        EXPECT_EQ(glow->batch.vert[0].g, c.g);
        EXPECT_EQ(glow->batch.vert[0].b, c.b);

        // The bolt's light has the same colour at full strength.
        color light;
        weapon_get_laser_color(&light, &obj_array[objnum]);
        EXPECT_EQ(light.red, c.r * 255 / 216);
    }
}

TEST_F(WeaponRenderTest, GlowOnlyClassIsNeverVisibleForFlyby)
{
    // A laser class whose bolt texture is gone keeps its glow.
    Weapon_classes[cls("Glow Only")].render_type = WEAPON_RENDER_LASER;
    const int objnum = create("Glow Only", at);
    weapon_instance &wp = Weapons[obj_array[objnum].instance];
    wp.weapon_flags |= WF_VISIBLE;
    weapon_render(&obj_array[objnum]);
    ASSERT_EQ(batch_item_count(), 1);
    EXPECT_EQ(batch_get_item(0)->texture, Weapon_classes[cls("Glow Only")].laser_glow);
    // Only a drawn bolt sets or clears the flag.
    EXPECT_TRUE(wp.weapon_flags & WF_VISIBLE);
    wp.weapon_flags = 0;
    weapon_render(&obj_array[objnum]);
    EXPECT_FALSE(wp.weapon_flags & WF_VISIBLE);
}

TEST_F(WeaponRenderTest, TransparentClassCyclesItsAlphaOncePerDrawing)
{
    const int objnum = create("Glass Laser", at);
    weapon_instance &wp = Weapons[obj_array[objnum].instance];
    const int bolt_texture = Weapon_classes[cls("Glass Laser")].laser_bitmap;
    const int glow_texture = Weapon_classes[cls("Glass Laser")].laser_glow;
    EXPECT_FLOAT_EQ(wp.alpha_current, -1.0f);

    std::vector<float> alphas;
    for (int i = 0; i < 24; i++) {
        batch_reset();
        weapon_render(&obj_array[objnum]);
        alphas.push_back(wp.alpha_current);
        // The bolt at 255 x alpha; the glow 38 below it, in its colour.
        const int a = (int)(255.0f * wp.alpha_current);
        EXPECT_EQ(item_of(bolt_texture)->batch.vert[0].r, a);
        EXPECT_EQ(item_of(glow_texture)->batch.vert[0].g, (a - 38) * 200 / 255);
        EXPECT_EQ(item_of(glow_texture)->batch.vert[0].r, 0);
    }
    const float first[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f};
    for (int i = 0; i < 5; i++) {
        EXPECT_NEAR(alphas[i], first[i], 1e-4f) << i;
    }
    // It reaches the minimum, turns back up to the maximum and down again,
    // never leaving [0.5, 1].
    int turns = 0;
    for (size_t i = 0; i < alphas.size(); i++) {
        EXPECT_GE(alphas[i], 0.5f - 1e-6f);
        EXPECT_LE(alphas[i], 1.0f + 1e-6f);
        if (i >= 2 && (alphas[i] - alphas[i - 1]) * (alphas[i - 1] - alphas[i - 2]) < 0.0f) {
            turns++;
        }
    }
    EXPECT_NEAR(*std::min_element(alphas.begin(), alphas.end()), 0.5f, 1e-4f);
    EXPECT_GE(turns, 2);
}

TEST_F(WeaponRenderTest, ModelWeaponIsDrawnThroughTheModelRenderer)
{
    const int objnum = create("Test Missile", at);
    weapon_instance &wp = Weapons[obj_array[objnum].instance];
    r3d_start_frame(1, __FILE__, __LINE__);
    weapon_render(&obj_array[objnum]);
    EXPECT_EQ(model_render_get_flags(), (uint)(MRF_CENTRE_Z | MRF_UNLIT));
    EXPECT_EQ(model_render_get_objnum(), objnum);
    const size_t drawn = recording_renderer::calls().size();
    EXPECT_GT(drawn, 0u);

    // A local subspace missile out of normal space is not drawn.
    recording_renderer::clear();
    wp.lssm_stage = 3;
    weapon_render(&obj_array[objnum]);
    EXPECT_EQ(recording_renderer::calls().size(), 0u) << testing::PrintToString(recording_renderer::names());
    r3d_end_frame(__FILE__, __LINE__);
}

TEST_F(WeaponRenderTest, UnknownRenderTypeWarns)
{
    const int objnum = create("Test Gun", at);
    world.warnings().clear();
    weapon_render(&obj_array[objnum]);
    EXPECT_TRUE(world.warnings().contains("Unknown weapon rendering type = ")) << world.warnings().joined();
    EXPECT_EQ(batch_item_count(), 0);
}

TEST_F(WeaponRenderTest, ParticleSpewAtTheClassInterval)
{
    Particles.clear();
    particles_enabled = 1;
    const int objnum = create("Spew Missile", at);
    object *obj = &obj_array[objnum];
    weapon_instance &wp = Weapons[obj->instance];

    weapon_particle_spew(obj);
    ASSERT_EQ(Particles.size(), 3u);
    for (const particle &p : Particles) {
        EXPECT_FLOAT_EQ(p.lifetime, 0.3f);
        EXPECT_FLOAT_EQ(p.radius, 1.5f);
        EXPECT_EQ(p.type, PARTICLE_SMOKE);
        EXPECT_NEAR(p.velocity.z, 50.0f, 1e-3f);  // half the weapon's 100
        EXPECT_LE(vec3d_dist(&p.pos, &obj->pos), 1.0f + 1e-4f);
    }
    // The next spew waits 100 ms.
    weapon_particle_spew(obj);
    EXPECT_EQ(Particles.size(), 3u);
    timestamp_advance(0.11f);
    weapon_particle_spew(obj);
    EXPECT_EQ(Particles.size(), 6u);

    // A stamp of 0 never spews; a count below 1 only restarts the interval.
    wp.pspew_stamp = 0;
    timestamp_advance(1.0f);
    weapon_particle_spew(obj);
    EXPECT_EQ(Particles.size(), 6u);
    Weapon_classes[cls("Spew Missile")].pspew_count = 0;
    wp.pspew_stamp = -1;
    weapon_particle_spew(obj);
    EXPECT_EQ(Particles.size(), 6u);
    EXPECT_GT(wp.pspew_stamp, 0);

    // A class with a spew bitmap spews bitmap particles of it.
    Weapon_classes[cls("Spew Missile")].pspew_count = 1;
    Weapon_classes[cls("Spew Missile")].pspew_bitmap = Weapon_classes[cls("Test Laser")].laser_bitmap;
    timestamp_advance(1.0f);
    weapon_particle_spew(obj);
    ASSERT_EQ(Particles.size(), 7u);
    EXPECT_EQ(Particles.back().type, PARTICLE_BITMAP);
    EXPECT_EQ(Particles.back().bitmap, Weapon_classes[cls("Test Laser")].laser_bitmap);
    Particles.clear();
}

std::string console_text()
{
    std::string out;
    for (int i = 0; i < CONSOLE_ROWS; i++) {
        out += Console_text[i];
        out += "\n";
    }
    return out;
}

TEST(WeaponPspewCommands, SetAndListTheSettings)
{
    struct command_case {
        const char *line;
        const char *shown;
    };
    const command_case cases[] = {
        {"pspew_count 5", "Particle spew count (pspew_count) : 5"},
        {"pspew_time 40", "Particle spew time (pspew_time) : 40"},
        {"pspew_vel 0.75", "Particle spew velocity (pspew_vel) : 0.750000"},
        {"pspew_size 3.5", "Particle spew size (pspew_size) : 3.500000"},
        {"pspew_life 0.5", "Particle spew lifetime (pspew_life) : 0.500000"},
        {"pspew_scale 1.25", "Particle spew scale (psnew_scale) : 1.250000"},
        // Without an argument the value stays.
        {"pspew_count", "Particle spew count (pspew_count) : 5"},
        {"pspew_scale", "Particle spew scale (psnew_scale) : 1.250000"},
    };
    for (const command_case &c : cases) {
        SCOPED_TRACE(c.line);
        console_text_clear();
        EXPECT_EQ(console_run_line(c.line), CONSOLE_RUN_DONE);
        const std::string text = console_text();
        EXPECT_NE(text.find("Particle spew settings"), std::string::npos) << text;
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
    }
    ASSERT_NE(console_command_find("pspew_vel"), nullptr);
    EXPECT_STREQ(console_command_find("pspew_vel")->help, "Relative velocity of particles (0.0 - 1.0)");
    EXPECT_STREQ(console_command_find("pspew_scale")->help, "How far away particles are from the weapon path");
    // Back to the defaults for other tests.
    for (const char *line : {"pspew_count 1", "pspew_time 25", "pspew_vel 0.4", "pspew_size 2.0", "pspew_life 0.15",
                             "pspew_scale 0.8"}) {
        console_run_line(line);
    }
}

}  // namespace
