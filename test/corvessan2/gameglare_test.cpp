// The sun glare of the flight view against real ship models: a ship or a
// hull debris piece between the eye and the sun hides the glare, the
// viewer's own ship never does, and a ship farther along the light than ten
// of its radii does not either.

#include "../ship/shipfx_death_fixture.h"

#include "corvessan2/corvessan2.h"
#include "lighting/lighting.h"
#include "nebula/neb.h"
#include "nebula/neb_internal.h"
#include "starfield/starfield.h"

#include <vector>

namespace {

using shipfxdeath::ShipFxDeathTest;

class GameGlare : public ShipFxDeathTest {
protected:
    void SetUp() override
    {
        ShipFxDeathTest::SetUp();
        saved_suns_ = Placed_suns;
        saved_table_ = Sun_table;
        saved_neb_ = Neb2_render_mode;
        Neb2_render_mode = 0;
        // One glaring sun straight ahead of the eye, along +z.
        starfield_bitmap sb = {};
        sb.bitmap = -1;
        sb.glare = 1;
        Sun_table = {sb};
        starfield_bitmap_instance sun = {};
        sun.scale_x = sun.scale_y = 1.0f;
        sun.div_x = sun.div_y = 1;
        sun.star_bitmap_index = 0;
        Placed_suns = {sun};
        light_reset();
        const vec3d toward_sun = {0.0f, 0.0f, 1.0f};
        light_add_directional(&toward_sun, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
        r3d_eye_position = vmd_zero_vector;
        r3d_view_position = vmd_zero_vector;
        matrix_set_identity(&r3d_eye_matrix);
        matrix_set_identity(&r3d_view_matrix);
        Sun_glare = 0.0f;
    }
    void TearDown() override
    {
        Placed_suns = saved_suns_;
        Sun_table = saved_table_;
        Neb2_render_mode = saved_neb_;
        Sun_glare = 0.0f;
        viewer_obj = nullptr;
        light_reset();
        ShipFxDeathTest::TearDown();
    }
    // The glare after a second, long enough to reach its target.
    static float glare()
    {
        game_sun_glare_frame(1.0f);
        return Sun_glare;
    }

    std::vector<starfield_bitmap_instance> saved_suns_;
    std::vector<starfield_bitmap> saved_table_;
    int saved_neb_ = 0;
};

TEST_F(GameGlare, ShipsAndHullDebrisBetweenTheEyeAndTheSunHideItsGlare)
{
    const int me = make("Fx Fighter");
    viewer_obj = o(me);
    // Looking straight at the sun: full glare.
    EXPECT_NEAR(glare(), 1.0f, 1e-4f);

    // A ship on the line to the sun.
    const int blocker = make("Fx Fighter", {0.0f, 0.0f, 40.0f});
    ASSERT_GT(10.0f * o(blocker)->radius, 40.0f);
    EXPECT_NEAR(glare(), 0.0f, 1e-6f);
    // Seen from inside that ship, it hides nothing.
    viewer_obj = o(blocker);
    EXPECT_NEAR(glare(), 1.0f, 1e-4f);
    viewer_obj = o(me);
    // Beside the line, or farther than ten of its radii: the glare is back.
    o(blocker)->pos = {30.0f, 0.0f, 20.0f};
    EXPECT_NEAR(glare(), 1.0f, 1e-4f);
    o(blocker)->pos = {0.0f, 0.0f, 10.0f * o(blocker)->radius + 10.0f};
    EXPECT_NEAR(glare(), 1.0f, 1e-4f);

    // A hull debris piece on the line.
    const int cap = make("Fx Breaker", {0.0f, 5000.0f, 0.0f});
    const int bow_sm = submodel_named(cap, "debris01");
    ASSERT_GE(bow_sm, 0);
    const vec3d at = {0.0f, 0.0f, 100.0f};
    object *piece = debris_create(o(cap), s(cap)->model_num, bow_sm, &at, &at, 1, 1.0f);
    ASSERT_NE(piece, nullptr);
    piece->pos = at;
    EXPECT_NEAR(glare(), 0.0f, 1e-6f);
}

// Inside a full nebula the sun's light crosses the whole cloud: facing it,
// the glare is that of thick fog, (0.5 + 0.05) times the glare factor, not
// that of clear space; facing away, none.
TEST_F(GameGlare, InANebulaTheSunGlaresThroughTheWholeCloud)
{
    const int me = make("Fx Fighter");
    viewer_obj = o(me);
    const float saved_near = Neb2_fog_near, saved_far = Neb2_fog_far;
    Neb2_render_mode = NEB2_RENDER_HTL;
    Neb2_fog_near = 10.0f;
    Neb2_fog_far = 750.0f;
    EXPECT_NEAR(glare(), 0.55f * glare_factor, 1e-3f);
    matrix away = vmd_identity_matrix;
    away.fvec.z = -1.0f;
    away.rvec.x = -1.0f;
    r3d_eye_matrix = away;
    EXPECT_NEAR(glare(), 0.0f, 1e-6f);
    Neb2_fog_near = saved_near;
    Neb2_fog_far = saved_far;
}

}  // namespace
