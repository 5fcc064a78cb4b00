// The OpenGL lights without a context: conversion of the lighting module's
// lights, the sort order, which record each light unit gets in each batch,
// the frame limit of 256 lights, the ambient factor and the number of extra
// light batches a vertex buffer draws.
#include "cmdline/cmdline.h"
#include "graphics/gropengllight.h"
#include "graphics/gropengllight_internal.h"
#include "graphics/gropengltnl.h"
#include "lighting/lighting.h"
#include "lighting/lighting_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a light with its spare fields zeroed and two relations the expected values below depend
// on. The inner radius is half the outer one, so a test can tell which of the two the conversion
// used. The specular colour equals the diffuse one, so any difference between them after
// conversion comes from the option factors.
light make_light(int kind, vec3d pos, float radius, float brightness, float r, float g, float b)
{
    light l = {};
    l.kind = kind;
    l.pos_world = pos;
    l.inner_radius = radius * 0.5f;
    l.outer_radius = radius;
    l.brightness = brightness;
    l.red = r;
    l.green = g;
    l.blue = b;
    l.spec_red = r;
    l.spec_green = g;
    l.spec_blue = b;
    return l;
}

// The light code keeps its state in globals, so each test begins from the same eight units and
// neutral options, and TearDown puts the options back for whatever runs next in the process.
class OpenGLLights : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When this is nonzero gr_opengl_make_light stores nothing, and the sorting, batch and
        // limit tests would find no lights.
        Cmdline_nohtl = 0;
        // 128 is the neutral factor: ambient colours pass through it unchanged.
        Cmdline_ambient_factor = 128;
        Cmdline_ogl_spec = 80.0f;
        Cmdline_spec_static = Cmdline_spec_point = Cmdline_spec_tube = 1.0f;
        // Runs after the options are set because it derives GL_shininess and the starting ambient
        // colour from them. A test that changes those options has to call it again.
        opengl_light_setup(8);
    }
    void TearDown() override
    {
        opengl_light_shutdown();
        Cmdline_nohtl = 0;
        Cmdline_ambient_factor = 128;
        Cmdline_ogl_spec = 80.0f;
        Cmdline_spec_static = Cmdline_spec_point = Cmdline_spec_tube = 1.0f;
    }
};

TEST_F(OpenGLLights, ConversionOfEachKind)
{
    Cmdline_spec_static = 0.5f;
    Cmdline_spec_point = 2.0f;
    Cmdline_spec_tube = 3.0f;
    Cmdline_ogl_spec = 300.0f;  // clamped to 128
    // SetUp has already run this with a shininess of 80, so it is repeated to take in the 300 set
    // above.
    opengl_light_setup(8);
    EXPECT_FLOAT_EQ(GL_shininess, 128.0f);

    opengl_light d, p, t;
    const light sun = make_light(LIGHT_DIRECTIONAL, {0.0f, 0.6f, 0.8f}, 0.0f, 2.0f, 0.5f, 0.25f, 0.125f);
    opengl_convert_light(&sun, &d);
    EXPECT_EQ(d.type, OGL_LIGHT_DIRECTIONAL);
    // A direction: the negated vector, w = 0.
    EXPECT_FLOAT_EQ(d.position[0], 0.0f);
    // The components 0.6 and 0.8 differ, so a swapped axis would show as well as a lost sign.
    EXPECT_FLOAT_EQ(d.position[1], -0.6f);
    EXPECT_FLOAT_EQ(d.position[2], -0.8f);
    EXPECT_FLOAT_EQ(d.position[3], 0.0f);
    // Diffuse is colour times brightness: 0.5 x 2, 0.25 x 2 and 0.125 x 2. Specular red multiplies
    // that by the directional factor as well: 0.5 x 2 x 0.5 = 0.5.
    EXPECT_FLOAT_EQ(d.diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(d.diffuse[1], 0.5f);
    EXPECT_FLOAT_EQ(d.diffuse[2], 0.25f);
    EXPECT_FLOAT_EQ(d.diffuse[3], 1.0f);
    EXPECT_FLOAT_EQ(d.specular[0], 0.5f);  // x the directional factor 0.5
    EXPECT_FLOAT_EQ(d.specular[3], 1.0f);
    EXPECT_FLOAT_EQ(d.ambient[0], 0.0f);
    EXPECT_FLOAT_EQ(d.ambient[3], 1.0f);
    EXPECT_FLOAT_EQ(d.constant_attenuation, 1.0f);
    EXPECT_FLOAT_EQ(d.linear_attenuation, 0.0f);
    // In OpenGL a cutoff of 180 means no cone at all, so the spot direction checked below has no
    // effect on this light.
    EXPECT_FLOAT_EQ(d.spot_cutoff, 180.0f);
    // The clamped shininess is what gets scaled: 128 x 0.5 = 64, where the raw option would give
    // 150.
    EXPECT_FLOAT_EQ(d.spot_exponent, 64.0f);  // shininess x 0.5
    EXPECT_FLOAT_EQ(d.spot_direction[2], -1.0f);

    const light point = make_light(LIGHT_POINT, {1.0f, 2.0f, 3.0f}, 50.0f, 1.0f, 0.8f, 0.2f, 0.4f);
    opengl_convert_light(&point, &p);
    EXPECT_FLOAT_EQ(p.position[0], 1.0f);
    EXPECT_FLOAT_EQ(p.position[2], 3.0f);
    EXPECT_FLOAT_EQ(p.position[3], 1.0f);
    EXPECT_FLOAT_EQ(p.constant_attenuation, 0.0f);
    // The outer radius of 50 gives 0.025; the inner one of 25 would give 0.05. With no constant
    // term, the light's strength at distance 50 is 1 / (50 x 0.025) = 0.8.
    EXPECT_FLOAT_EQ(p.linear_attenuation, 1.25f / 50.0f);  // the larger radius
    // The same ambient in every channel: half the diffuse red.
    EXPECT_FLOAT_EQ(p.ambient[0], 0.4f);
    // Diffuse red is 0.8, half of it 0.4. Taken channel by channel, green would be 0.1 and blue
    // 0.2.
    EXPECT_FLOAT_EQ(p.ambient[1], 0.4f);
    EXPECT_FLOAT_EQ(p.ambient[2], 0.4f);
    EXPECT_FLOAT_EQ(p.specular[1], 0.4f);  // x the point factor 2
    EXPECT_FLOAT_EQ(p.spot_cutoff, 180.0f);

    light tube = make_light(LIGHT_TUBE, {0.0f, 0.0f, 0.0f}, 20.0f, 0.5f, 1.0f, 1.0f, 1.0f);
    // make_light leaves the second end at zero, so it is set here. The spot direction runs from
    // the first end to the second and is not normalised, hence a z of 10 below.
    tube.pos2_world = {0.0f, 0.0f, 10.0f};
    opengl_convert_light(&tube, &t);
    // A tube uses 1.0 over the outer radius, where a point light uses 1.25.
    EXPECT_FLOAT_EQ(t.linear_attenuation, 1.0f / 20.0f);
    EXPECT_FLOAT_EQ(t.spot_direction[2], 10.0f);
    // A 90 degree cutoff opens the cone to a half-space: only vertices on the side the spot
    // direction points to are lit.
    EXPECT_FLOAT_EQ(t.spot_cutoff, 90.0f);
    EXPECT_FLOAT_EQ(t.specular[0], 1.5f);  // 0.5 x the tube factor 3
    EXPECT_FLOAT_EQ(t.ambient[0], 0.0f);
}

TEST_F(OpenGLLights, SunFromTheLightingModuleShinesAlongItsDirection)
{
    // light_add_directional takes the direction toward the light.
    light_reset();
    // Two negations cancel out here. The conversion negates the stored vector, so for the record
    // to end at z = -1, the same as this input, the lighting module must have stored +1. OpenGL
    // also expects a directional light's position to point toward the light.
    const vec3d toward_light = {0.0f, 0.0f, -1.0f};
    light_add_directional(&toward_light, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
    ASSERT_EQ(light_count, 1);
    opengl_light rec;
    opengl_convert_light(&lights[0], &rec);
    EXPECT_FLOAT_EQ(rec.position[0], 0.0f);
    EXPECT_FLOAT_EQ(rec.position[1], 0.0f);
    EXPECT_FLOAT_EQ(rec.position[2], -1.0f);
    EXPECT_FLOAT_EQ(rec.position[3], 0.0f);
    light_reset();
}

// A table of lights given out of order, and the order they must come in.
TEST_F(OpenGLLights, SortTable)
{
    struct entry {
        const char *name;
        int kind;
        float radius;
        float brightness;
    };
    const std::vector<entry> given = {
        {"point far-reaching dim", LIGHT_POINT, 200.0f, 0.2f},
        {"tube short", LIGHT_TUBE, 10.0f, 1.0f},
        {"point short", LIGHT_POINT, 10.0f, 1.0f},
        {"sun dim", LIGHT_DIRECTIONAL, 0.0f, 0.3f},
        {"point far-reaching bright", LIGHT_POINT, 200.0f, 0.9f},
        {"tube long", LIGHT_TUBE, 100.0f, 1.0f},
        {"sun bright", LIGHT_DIRECTIONAL, 0.0f, 1.0f},
    };
    // Kind decides first: directional, tube, point. Within a kind the smaller linear attenuation,
    // meaning the longer reach, comes first: 1.25 / 200 = 0.00625 for the far points against 0.125
    // for the short one. Brightness breaks ties, as between the two suns, whose attenuation is 0.
    const std::vector<std::string> expected = {
        "sun bright", "sun dim", "tube long", "tube short", "point far-reaching bright", "point far-reaching dim",
        "point short",
    };

    gr_opengl_reset_lighting();
    for (const entry &e : given) {
        const light l = make_light(e.kind, {0.0f, 0.0f, 1.0f}, e.radius, e.brightness, 1.0f, 1.0f, 1.0f);
        gr_opengl_make_light(&l);
    }
    ASSERT_EQ(Num_active_gl_lights, (int)given.size());
    opengl_sort_lights();

    // Each record is recognised by its converted attenuation and brightness.
    for (size_t i = 0; i < expected.size(); i++) {
        const opengl_light *rec = &opengl_lights[i];
        std::string found = "?";
        // A record carries no name, so every given entry is converted again and compared with it.
        // The entries all differ in kind, reach or brightness, so at most one matches; "?" remains
        // if none does.
        for (const entry &e : given) {
            const light l = make_light(e.kind, {0.0f, 0.0f, 1.0f}, e.radius, e.brightness, 1.0f, 1.0f, 1.0f);
            opengl_light c;
            opengl_convert_light(&l, &c);
            if (opengl_compare_lights(&c, rec) == 0 && c.type == rec->type) {
                found = e.name;
            }
        }
        EXPECT_EQ(found, expected[i]) << "position " << i;
        // The sort must leave the used records packed at the front, with no empty one among them.
        EXPECT_EQ(rec->occupied, 1);
    }

    // The comparison is an order: equal lights compare equal, and it is
    // antisymmetric.
    for (size_t i = 0; i + 1 < expected.size(); i++) {
        EXPECT_LT(opengl_compare_lights(&opengl_lights[i], &opengl_lights[i + 1]), 0) << i;
        EXPECT_GT(opengl_compare_lights(&opengl_lights[i + 1], &opengl_lights[i]), 0) << i;
        EXPECT_EQ(opengl_compare_lights(&opengl_lights[i], &opengl_lights[i]), 0) << i;
    }
}

// Which record each of 8 units holds in each batch, for several light counts.
TEST_F(OpenGLLights, BatchTable)
{
    struct row {
        int lights;
        int batch;
        int first_unit_on;  // record of unit 0, -1 off
        int units_on;
    };
    // Unit u of batch b holds record b x 8 + u, if that light exists. With 20 lights, batch 2
    // starts at record 16 and has 16 to 19, so four units are on. Batch 31 covers 248 to 255, the
    // last records there can be.
    const std::vector<row> rows = {
        {3, 0, 0, 3},    // units 0 to 2, 3 to 7 off
        {3, 1, -1, 0},   // nothing in a second batch
        {8, 0, 0, 8},
        {8, 1, -1, 0},
        {9, 1, 8, 1},    // the ninth light alone in batch 1
        {20, 1, 8, 8},
        {20, 2, 16, 4},
        {256, 31, 248, 8},
        {256, 32, -1, 0},
    };
    for (const row &r : rows) {
        // Lights accumulate until a reset, so without it each row would add to the previous row's
        // count.
        gr_opengl_reset_lighting();
        for (int i = 0; i < r.lights; i++) {
            const light l = make_light(LIGHT_POINT, {0.0f, 0.0f, 0.0f}, 10.0f, 1.0f, 1.0f, 1.0f, 1.0f);
            gr_opengl_make_light(&l);
        }
        int on = 0;
        for (int unit = 0; unit < 8; unit++) {
            const int rec = opengl_light_for_unit(r.batch, unit);
            if (rec >= 0) {
                EXPECT_EQ(rec, r.batch * 8 + unit) << r.lights << " lights, batch " << r.batch;
                on++;
            }
        }
        EXPECT_EQ(on, r.units_on) << r.lights << " lights, batch " << r.batch;
        EXPECT_EQ(opengl_light_for_unit(r.batch, 0), r.first_unit_on) << r.lights << " lights, batch " << r.batch;
    }
    // Units beyond the driver's and negative batches hold nothing.
    EXPECT_EQ(opengl_light_for_unit(0, 8), -1);
    // The last row's 256 lights are still held, so record 8 exists and unit 8 is refused for its
    // number alone. A batch of -1 would otherwise work out to record -8.
    EXPECT_EQ(opengl_light_for_unit(-1, 0), -1);
}

TEST_F(OpenGLLights, At256LightsFurtherOnesAreIgnored)
{
    gr_opengl_reset_lighting();
    for (int i = 0; i < OGL_MAX_LIGHTS; i++) {
        // The x position carries the light's index, so record 255 can be recognised afterwards.
        const light l = make_light(LIGHT_POINT, {(float)i, 0.0f, 0.0f}, 10.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        gr_opengl_make_light(&l);
    }
    EXPECT_EQ(Num_active_gl_lights, 256);
    // A directional light would sort ahead of all the points, yet it is dropped too: a full list
    // makes no room by priority.
    const light extra = make_light(LIGHT_DIRECTIONAL, {0.0f, 0.0f, 1.0f}, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    gr_opengl_make_light(&extra);
    EXPECT_EQ(Num_active_gl_lights, 256);
    EXPECT_FLOAT_EQ(opengl_lights[255].position[0], 255.0f);
    gr_opengl_make_light(nullptr);
    EXPECT_EQ(Num_active_gl_lights, 256);

    // Reset forgets them all.
    gr_opengl_reset_lighting();
    EXPECT_EQ(Num_active_gl_lights, 0);
    // Reset clears the records' occupied marks as well as the count.
    EXPECT_EQ(opengl_lights[0].occupied, 0);
    EXPECT_EQ(opengl_light_for_unit(0, 0), -1);
}

TEST_F(OpenGLLights, NoHtlKeepsNoLights)
{
    Cmdline_nohtl = 1;
    const light l = make_light(LIGHT_POINT, {0.0f, 0.0f, 0.0f}, 10.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    gr_opengl_make_light(&l);
    EXPECT_EQ(Num_active_gl_lights, 0);
    // The centre alpha request is dropped in this mode as well: -1 is asked for and the value
    // stays 0.
    gr_opengl_center_alpha(-1);
    EXPECT_EQ(GL_center_alpha, 0);
}

TEST_F(OpenGLLights, AmbientFactor)
{
    struct row {
        int factor;
        float in;
        float out;
    };
    // Apart from 128, the factor f adds (2f - 255) / 255 to each channel and the result is held
    // between 0.02 and 1. For 192 that is 129 / 255, taking 0.2 to about 0.706; for 100 it is -55
    // / 255, taking 0.5 to about 0.284. By the formula 128 would add 1 / 255, so it has to be a
    // case of its own.
    const std::vector<row> rows = {
        {128, 0.0f, 0.0f},  // unchanged, not even clamped
        {128, 0.47f, 0.47f},
        {255, 0.47f, 1.0f},  // + 1.0, clamped
        {255, 0.0f, 1.0f},
        {0, 0.47f, 0.02f},  // - 1.0, clamped to 0.02
        {192, 0.2f, 0.2f + 129.0f / 255.0f},
        {100, 0.5f, 0.5f - 55.0f / 255.0f},
    };
    for (const row &r : rows) {
        float out[4];
        opengl_light_ambient_for(r.in, r.in, r.in, r.factor, out);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(out[i], r.out, 1e-6f) << "factor " << r.factor << " from " << r.in;
        }
        EXPECT_FLOAT_EQ(out[3], 1.0f);
    }

    // Start-up adjusts the initial 0.47 grey; slot 83 the colour it is given.
    Cmdline_ambient_factor = 255;
    // Every setup starts again from the 0.47 grey, not from the current colour; otherwise the 1.0
    // reached here would survive the next call.
    opengl_light_setup(8);
    EXPECT_FLOAT_EQ(GL_light_ambient[0], 1.0f);
    Cmdline_ambient_factor = 128;
    opengl_light_setup(8);
    EXPECT_FLOAT_EQ(GL_light_ambient[1], 0.47f);
    // Channels are divided by 255: 51 gives 0.2 and 102 gives 0.4, with the factor still at the
    // neutral 128.
    gr_opengl_set_ambient_light(51, 102, 255);
    EXPECT_FLOAT_EQ(GL_light_ambient[0], 0.2f);
    EXPECT_FLOAT_EQ(GL_light_ambient[1], 0.4f);
    EXPECT_FLOAT_EQ(GL_light_ambient[2], 1.0f);
    EXPECT_FLOAT_EQ(GL_light_ambient[3], 1.0f);
}

TEST(OpenGLLightBatches, ExtraBatchesTable)
{
    struct row {
        int count, max_lights, detail, extra;
    };
    // The batches needed, less the first, are capped at 2 minus the detail level and never fall
    // below 0. 17 lights on 8 units need three batches, so two extra; 25 need four, but the cap
    // leaves two. At detail 3 the cap itself would be -1, giving 0. Zero units must give 0 without
    // a division.
    const std::vector<row> rows = {
        {0, 8, 0, 0},   {8, 8, 0, 0},  {9, 8, 0, 1},  {16, 8, 0, 1}, {17, 8, 0, 2},
        {24, 8, 0, 2},  {25, 8, 0, 2},  // lights of a fourth batch are left out
        {17, 8, 1, 1},  // a coarser model draws fewer
        {17, 8, 2, 0},  {100, 8, 3, 0}, {9, 0, 0, 0},
    };
    for (const row &r : rows) {
        EXPECT_EQ(opengl_extra_light_batches(r.count, r.max_lights, r.detail), r.extra)
            << r.count << " lights, " << r.max_lights << " units, detail " << r.detail;
    }
}

TEST(OpenGLBufferDraws, ElementPieceSizeTable)
{
    // The limit is rounded down to a multiple of three, so that triples of elements stay whole:
    // 4096 gives 4095, while 65535 is already a multiple. A limit of 1 still gives 3, the smallest
    // piece, and zero or negative limits give 0.
    const std::vector<std::pair<int, int>> rows = {{0, 0}, {-5, 0}, {1, 3}, {3, 3}, {5, 3}, {6, 6}, {7, 6},
                                                   {4096, 4095}, {65535, 65535}};
    for (const auto &r : rows) {
        EXPECT_EQ(opengl_element_piece_size(r.first), r.second) << "limit " << r.first;
    }
}

}  // namespace
