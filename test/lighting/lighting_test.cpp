/*
 * Follows lights from the table they are added to, through selection and rotation, to the colour
 * computed for a point and its normal. Adding fills a table, selecting picks the entries that can
 * reach an object or a box and stacks the result as a level, and rotating gives the local
 * positions that shading works with, so tests with lights shade after those steps. Settings, table
 * and instance transform are globals shared by the module and the tests, and the Lights fixture
 * sets them before a test and restores its defaults after. Expected colours are worked out by hand
 * from those defaults. The console commands that change the settings, and the calls that reach a
 * recording renderer, are checked as well.
 */
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "lighting/lighting.h"
#include "lighting/lighting_internal.h"
#include "render/3d.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds the channels as int, not ubyte, so that a failed comparison prints numbers instead of
// characters. GoogleTest needs both operators: == to compare, and the << below, in the same
// namespace, to print.
struct rgb {
    int r, g, b;
    bool operator==(const rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream &operator<<(std::ostream &os, const rgb &c)
{
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Shades one point with the lights as they now stand. Unless only ambient light is expected,
// light_rotate_all() must have run since the last light was added, or the new light has no local
// position yet.
rgb apply(const vec3d &pos, const vec3d &norm, float level)
{
    ubyte r, g, b;
    light_apply_rgb(&r, &g, &b, &pos, &norm, level);
    return {r, g, b};
}

rgb specular(const vec3d &pos, const vec3d &norm, const vec3d &eye)
{
    ubyte r, g, b;
    light_specular_rgb(&r, &g, &b, &pos, &norm, &eye);
    return {r, g, b};
}

// Joins the console rows with newlines, without one after the current row. Output that ends in a
// newline leaves the current row empty, so the joined text still ends in "\n", as the status check
// in ConsoleCommand expects.
std::string console_text()
{
    std::string out;
    for (int r = 0; r <= Console_text_row; r++) {
        out += Console_text[r];
        if (r < Console_text_row) {
            out += "\n";
        }
    }
    return out;
}

const vec3d ORIGIN = {0, 0, 0};
const vec3d UP_Z = {0, 0, 1};

// Gives each test an empty light table and known settings. The module keeps its state in globals,
// so a setting left changed would alter the colours in a later test.
class Lights : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the lighting detail is changed below, since TearDown puts this copy
        // back.
        saved_detail_ = Detail;
        default_settings();
        // At detail 0 shading returns the static level alone and specular light is black, so the
        // tests need a higher level.
        Detail.lighting = 4;
        // With no rotation and no offset, local positions equal world positions, and the tests can
        // give both in the same numbers.
        r3d_instance_orient = vmd_identity_matrix;
        r3d_instance_origin = vmd_zero_vector;
        gr_screen = screen_info();
        recording_renderer::install();
        light_reset();
        console_text_clear();
    }
    void TearDown() override
    {
        // The console command and the tests change settings that live for
        // the run: the next test finds the program's defaults.
        default_settings();
        Detail = saved_detail_;
        light_reset();
        gr_screen = screen_info();
    }
    static void default_settings()
    {
        // The hand-worked colours rest on the 0.15 and 0.75 set here; changing either means
        // working them out again.
        light_ambient = 0.15f;
        light_reflective = 0.75f;
        light_dynamic = 1;
        light_mode = LIGHT_MODE_NORMAL;
        light_all_off = 0;
        light_in_shadow = 0;
        Cmdline_spec = 0;
        // With 0 here the specular sum uses exponent 16, as SpecularTable shows; a value such as 2
        // takes its place.
        Cmdline_spec_exp = 0.0f;
        Cmdline_spec_static = Cmdline_spec_point = Cmdline_spec_tube = 1.0f;
    }
    detail_levels saved_detail_;

    // Selects for object 0 at the origin, as a model does before shading.
    void select_and_rotate(int objnum = 0, float radius = 1.0f)
    {
        // Only the lights in the table at this moment can be picked, so a test that adds another
        // one calls this helper again.
        light_select_for_object(objnum, &ORIGIN, radius);
        // Directional lights are not part of the selection but need this step too, since shading
        // uses their local direction.
        light_rotate_all();
    }
};

}  // namespace

TEST_F(Lights, TableHoldsAtMost256PerFrame)
{
    const vec3d p = {1, 2, 3};
    for (int i = 0; i < 256; i++) {
        light_add_point(&p, 1, 2, 1, 1, 1, 1, i, 0, 0, 0, false);
    }
    EXPECT_EQ(light_count, 256);
    // The slot is the index in the table, so the last of 256 entries has slot 255.
    EXPECT_EQ(lights[255].slot, 255);
    // A full table drops further lights of either kind without disturbing the stored ones; the
    // count stays at 256.
    light_add_point(&p, 1, 2, 1, 1, 1, 1, 999, 0, 0, 0, false);
    light_add_directional(&UP_Z, 1, 1, 1, 1, 0, 0, 0, false);
    EXPECT_EQ(light_count, 256);
    // The refused directional light must not be counted as a global one either.
    EXPECT_EQ(light_get_global_count(), 0);

    light_reset();
    EXPECT_EQ(light_count, 0);
    light_add_point(&p, 1, 2, 1, 1, 1, 1, 7, 0, 0, 0, false);
    EXPECT_EQ(light_count, 1);
}

TEST_F(Lights, RecordsOfEachKind)
{
    const vec3d p = {1, 2, 3}, q = {4, 5, 6}, dir = {0, 1, 0};
    // The arguments are position, inner and outer radius, intensity, three diffuse channels, an
    // object number, three specular channels and whether to use those specular channels.
    light_add_point(&p, 2, 10, 0.5f, 0.1f, 0.2f, 0.3f, 42, 0.7f, 0.8f, 0.9f, true);
    light_add_point_for_object(&p, 1, 3, 1, 1, 1, 1, 17, 0.7f, 0.8f, 0.9f, false);
    light_add_tube_segment(&p, &q, 1, 3, 1, 1, 0, 0, 18, 0, 0, 0, false);
    light_add_directional(&dir, 2, 1, 1, 1, 0, 0, 0, false);

    const light &point = lights[0];
    EXPECT_EQ(point.kind, LIGHT_POINT);
    // The radii are also kept squared, 2 x 2 = 4 and 10 x 10 = 100, which suits a falloff that
    // compares squared distances.
    EXPECT_FLOAT_EQ(point.inner_radius_sq, 4.0f);
    EXPECT_FLOAT_EQ(point.outer_radius_sq, 100.0f);
    // A plain point light carries its object number as a tag and is not limited to it; one added
    // for an object has the number in only_objnum instead. -1 means none in both fields.
    EXPECT_EQ(point.tag_objnum, 42);
    EXPECT_EQ(point.only_objnum, -1);
    EXPECT_FLOAT_EQ(point.spec_green, 0.8f);

    const light &for_object = lights[1];
    EXPECT_EQ(for_object.tag_objnum, -1);
    EXPECT_EQ(for_object.only_objnum, 17);
    EXPECT_FLOAT_EQ(for_object.spec_red, 1.0f);  // the diffuse colour without use_specular

    const light &tube = lights[2];
    EXPECT_EQ(tube.kind, LIGHT_TUBE);
    EXPECT_FLOAT_EQ(tube.pos2_world.z, 6.0f);
    EXPECT_EQ(tube.only_objnum, 18);

    const light &sun = lights[3];
    EXPECT_EQ(sun.kind, LIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(sun.pos_world.y, -1.0f);  // the way the light travels
    EXPECT_FLOAT_EQ(sun.outer_radius, 0.0f);
    EXPECT_EQ(sun.only_objnum, -1);
    EXPECT_EQ(sun.slot, 3);
    // Only the directional light counts as global, although the table holds four.
    EXPECT_EQ(light_get_global_count(), 1);
}

TEST_F(Lights, DynamicOffKeepsOnlyDirectionalLights)
{
    light_dynamic = 0;
    const vec3d p = {1, 2, 3};
    light_add_point(&p, 1, 2, 1, 1, 1, 1, 0, 0, 0, 0, false);
    light_add_point_for_object(&p, 1, 2, 1, 1, 1, 1, 0, 0, 0, 0, false);
    light_add_tube_segment(&p, &p, 1, 2, 1, 1, 1, 1, 0, 0, 0, 0, false);
    // The setting is applied when a light is added: the three local lights do not even take a
    // slot.
    EXPECT_EQ(light_count, 0);
    light_add_directional(&UP_Z, 1, 1, 1, 1, 0, 0, 0, false);
    EXPECT_EQ(light_count, 1);
}

TEST_F(Lights, GlobalDirectionComesBackAsGiven)
{
    const vec3d dir = {0.6f, 0.8f, 0};
    light_add_directional(&dir, 1, 1, 1, 1, 0, 0, 0, false);
    vec3d out;
    EXPECT_EQ(light_get_global_dir(&out, 0), 1);
    // The stored vector is the negated one, so the sign has to be turned back here to give the
    // direction that was passed in.
    EXPECT_FLOAT_EQ(out.x, 0.6f);
    EXPECT_FLOAT_EQ(out.y, 0.8f);
    // A null output is accepted; the return value then just tells whether a global light with that
    // index exists.
    EXPECT_EQ(light_get_global_dir(nullptr, 0), 1);
    EXPECT_EQ(light_get_global_dir(&out, 1), 0);
    EXPECT_EQ(light_get_global_dir(&out, -1), 0);

    // The mode matters at the moment of adding. In darken mode the vector is stored without the
    // sign change, and it also comes back as given.
    light_mode = LIGHT_MODE_DARKEN;
    light_add_directional(&dir, 1, 1, 1, 1, 0, 0, 0, false);
    EXPECT_FLOAT_EQ(lights[1].pos_world.x, 0.6f);
    EXPECT_EQ(light_get_global_dir(&out, 1), 1);
    EXPECT_FLOAT_EQ(out.x, 0.6f);
}

TEST_F(Lights, AmbientAloneAndTheStaticLevel)
{
    // Channels are cut off, not rounded, throughout these tests: the 50.7 worked out in the point
    // light test gives 50.
    EXPECT_EQ(apply(ORIGIN, UP_Z, 1.0f), (rgb{38, 38, 38}));  // 0.15 x 255 = 38.25
    EXPECT_EQ(apply(ORIGIN, UP_Z, 0.5f), (rgb{19, 19, 19}));  // 0.075 x 255 = 19.1

    // Ambient light no longer counts at this detail: 0.5 x 255 = 127.5 gives 127.
    Detail.lighting = 0;
    EXPECT_EQ(apply(ORIGIN, UP_Z, 0.5f), (rgb{127, 127, 127}));  // static level only
}

TEST_F(Lights, DirectionalContributionsTable)
{
    // One directional light and the colour expected on a surface facing +z. The vector is passed
    // to light_add_directional() as it stands, and level scales the sum of ambient and directional
    // light.
    struct dir_case {
        vec3d toward_light;
        float brightness;
        float r, g, b;
        float level;
        int mode;
        rgb expected;
    };
    // The sum is held at both ends. In the second to last row 0.15 - 0.75 falls below zero and
    // gives black, and in the last one the vector points away from the darkened side, so the
    // ambient 38 is left.
    const dir_case cases[] = {
        // l = 1 x 1 x 0.75; 0.15 + 0.75 = 0.9, held at 0.75: 191.25
        {{0, 0, 1}, 1.0f, 1, 1, 1, 1.0f, LIGHT_MODE_NORMAL, {191, 191, 191}},
        // l = 0.4 x 0.75 = 0.3: 0.45 -> 114.75, and half of it at level 0.5
        {{0, 0, 1}, 0.4f, 1, 1, 1, 1.0f, LIGHT_MODE_NORMAL, {114, 114, 114}},
        {{0, 0, 1}, 0.4f, 1, 1, 1, 0.5f, LIGHT_MODE_NORMAL, {57, 57, 57}},
        // Coloured: red 0.15 + 0.3, green 0.15 + 0.15, blue 0.15
        {{0, 0, 1}, 0.4f, 1, 0.5f, 0, 1.0f, LIGHT_MODE_NORMAL, {114, 76, 38}},
        // Light from behind the surface adds nothing.
        {{0, 0, -1}, 1.0f, 1, 1, 1, 1.0f, LIGHT_MODE_NORMAL, {38, 38, 38}},
        // At 60 degrees: cos = 0.5, l = 0.5 x 0.75 = 0.375 -> 0.525 x 255 = 133.9
        {{0.8660254f, 0, 0.5f}, 1.0f, 1, 1, 1, 1.0f, LIGHT_MODE_NORMAL, {133, 133, 133}},
        // Darken keeps the given vector as stored, so it darkens the side the
        // vector points to: 0.15 - 0.075 = 0.075 -> 19.1
        {{0, 0, -1}, 0.1f, 1, 1, 1, 1.0f, LIGHT_MODE_DARKEN, {19, 19, 19}},
        {{0, 0, -1}, 1.0f, 1, 1, 1, 1.0f, LIGHT_MODE_DARKEN, {0, 0, 0}},
        {{0, 0, 1}, 1.0f, 1, 1, 1, 1.0f, LIGHT_MODE_DARKEN, {38, 38, 38}},
    };
    for (const dir_case &c : cases) {
        SCOPED_TRACE(c.expected);
        // Has to be set before the light is added, because adding decides by the mode whether to
        // negate the vector.
        light_mode = c.mode;
        // Removes the light of the previous row, which would otherwise add to this one.
        light_reset();
        light_add_directional(&c.toward_light, c.brightness, c.r, c.g, c.b, 0, 0, 0, false);
        select_and_rotate();
        EXPECT_EQ(apply(ORIGIN, UP_Z, c.level), c.expected);
    }
}

TEST_F(Lights, ShadowLeavesOnlyAmbientAndPointLights)
{
    light_add_directional(&UP_Z, 1.0f, 1, 1, 1, 0, 0, 0, false);
    const vec3d p = {0, 0, 1};
    // At distance 1 the surface is well inside the inner radius of 5, so this light has its full
    // weight.
    light_add_point(&p, 5, 10, 0.4f, 1, 1, 1, -1, 0, 0, 0, false);
    select_and_rotate();
    // Set after selecting and rotating, and still in time: it takes effect when the colour is
    // computed. The sun would otherwise bring the sum up to 0.75 by itself.
    light_set_in_shadow(1);
    // 0.15 + 1 (D . N) x 0.4 x 0.25 = 0.25 -> 63.75
    EXPECT_EQ(apply(ORIGIN, UP_Z, 1.0f), (rgb{63, 63, 63}));
    light_set_in_shadow(0);
}

TEST_F(Lights, PointLightFallsOffWithSquaredDistance)
{
    // Distance 5 lies between the radii 2 and 10, so the light is weakened but not cut off.
    const vec3d p = {0, 0, 5};
    light_add_point(&p, 2, 10, 0.1f, 1, 0.5f, 0, -1, 0, 0, 0, false);
    select_and_rotate();
    // D . N = 5 (not normalised); weight 1 - (25 - 4) / (100 - 4) = 0.78125;
    // f = 3.90625, times 0.1 x 0.25 = 0.09765625 of the colour.
    // red 0.24765625 -> 63.15, green 0.19882813 -> 50.7, blue 0.15 -> 38.25
    EXPECT_EQ(apply(ORIGIN, UP_Z, 1.0f), (rgb{63, 50, 38}));

    // Inside the inner radius: full strength, 1 x 0.1 x 0.25 = 0.025.
    light_reset();
    const vec3d near_p = {0, 0, 1};
    light_add_point(&near_p, 2, 10, 0.1f, 1, 1, 1, -1, 0, 0, 0, false);
    select_and_rotate();
    EXPECT_EQ(apply(ORIGIN, UP_Z, 1.0f), (rgb{44, 44, 44}));  // 0.175 x 255 = 44.6

    // At the outer radius it adds nothing; behind the surface neither.
    light_reset();
    const vec3d far_p = {0, 0, 10}, below = {0, 0, -1};
    // At distance 10 the weight is 1 - (100 - 4) / (100 - 4) = 0. The intensity of 10 would make
    // even a small leftover visible.
    light_add_point(&far_p, 2, 10, 10.0f, 1, 1, 1, -1, 0, 0, 0, false);
    light_add_point(&below, 2, 10, 10.0f, 1, 1, 1, -1, 0, 0, 0, false);
    // The wide radius makes sure both lights are selected, so that the result shows the shading
    // leaving them out and not the selection.
    light_select_for_object(0, &ORIGIN, 100.0f);
    light_rotate_all();
    EXPECT_EQ(apply(ORIGIN, UP_Z, 1.0f), (rgb{38, 38, 38}));
}

// Dividing by the brightest channel keeps the hue. Capping the channels one by one would turn this
// orange light into (255, 255, 38).
TEST_F(Lights, BrightestChannelAboveOneScalesAllThree)
{
    const vec3d p = {0, 0, 5};
    // The inner radius of 100 keeps the weight at 1 at distance 5, so nothing but the intensity
    // drives the sum above 1.
    light_add_point(&p, 100, 200, 100.0f, 1, 0.5f, 0, -1, 0, 0, 0, false);
    select_and_rotate();
    // add = 5 x 100 x 0.25 = 125: red 125.15, green 62.65, blue 0.15, then / 125.15
    EXPECT_EQ(apply(ORIGIN, UP_Z, 1.0f), (rgb{255, 127, 0}));
}

TEST_F(Lights, TubeLightOnlyForItsObjectAndAlongsideItsSegment)
{
    const vec3d a = {-10, 0, 2}, b = {10, 0, 2};
    light_add_tube_segment(&a, &b, 5, 10, 0.5f, 1, 1, 1, 3, 0, 0, 0, false);
    // The segment was added for object 3, so object 4 gets none although it stands at the same
    // place.
    EXPECT_EQ(light_select_for_object(4, &ORIGIN, 1.0f), 0);
    EXPECT_EQ(light_select_for_object(3, &ORIGIN, 1.0f), 1);
    light_rotate_all();
    // Nearest point (0, 0, 2): D . N = 2, inside the inner radius:
    // 2 x 0.5 x 0.25 = 0.25 -> 0.4 x 255 = 102
    EXPECT_EQ(apply(ORIGIN, UP_Z, 1.0f), (rgb{102, 102, 102}));
    // Beyond an end of the segment the tube gives nothing.
    const vec3d beyond = {11, 0, 0};
    // The point is only about 2.2 from the segment's end, well within the radius of 10. It gets
    // nothing because x = 11 lies past the end at x = 10, so no point of the segment is straight
    // alongside it.
    EXPECT_EQ(apply(beyond, UP_Z, 1.0f), (rgb{38, 38, 38}));
}

TEST_F(Lights, SelectionByObjectDistanceAndBox)
{
    const vec3d close = {5, 0, 0}, far = {50, 0, 0}, boxed = {0, 20, 0};
    light_add_point(&close, 1, 2, 1, 1, 1, 1, -1, 0, 0, 0, false);         // reach 2 + radius 4 > 5
    light_add_point(&far, 1, 2, 1, 1, 1, 1, -1, 0, 0, 0, false);           // too far
    light_add_point_for_object(&close, 1, 2, 1, 1, 1, 1, 9, 0, 0, 0, false);  // other object
    light_add_point(&boxed, 1, 17, 1, 1, 1, 1, -1, 0, 0, 0, false);        // reach 17 + 4 > 20
    light_add_directional(&UP_Z, 1, 1, 1, 1, 0, 0, 0, false);              // never selected
    // The return value is the number of lights selected, here the first and the fourth.
    EXPECT_EQ(light_select_for_object(0, &ORIGIN, 4.0f), 2);
    EXPECT_EQ(light_current_level, 2);

    // Box around the origin: the light at x = 5 with outer radius 2 lies
    // within [min - 2, max + 2] only when max.x >= 3.
    const vec3d bmin = {-1, -1, -1}, bmax = {3, 1, 1};
    // A box narrows the current selection and does not search the table again: object 9's light
    // sits at the same place as the first one but is not counted. The fourth light drops out,
    // since 1 + 17 is less than 20.
    EXPECT_EQ(light_select_in_box(&bmin, &bmax), 1);
    EXPECT_EQ(light_current_level, 3);
    const vec3d smaller = {2.9f, 1, 1};
    // 2.9 + 2 = 4.9 does not reach x = 5. A selection that comes out empty still takes a level,
    // which is why two pops follow.
    EXPECT_EQ(light_select_in_box(&bmin, &smaller), 0);
    light_select_pop();
    light_select_pop();
    EXPECT_EQ(light_current_level, 2);

    // Leaves out any calls made earlier, so the list below holds just what
    // light_send_to_renderer() does.
    recording_renderer::clear();
    light_send_to_renderer();
    EXPECT_EQ(recording_renderer::names(),
              (std::vector<std::string>{"gf_reset_lights", "gf_add_light", "gf_add_light", "gf_add_light"}));
    const auto &calls = recording_renderer::calls();
    // The arguments recorded are the kind and the slot. The directional light goes first although
    // it was added last and is not in the selection; the two points are those of the object's
    // selection, back in force after the pops.
    EXPECT_EQ(calls[1].args, (std::vector<double>{LIGHT_DIRECTIONAL, 4}));
    EXPECT_EQ(calls[2].args, (std::vector<double>{LIGHT_POINT, 0}));
    EXPECT_EQ(calls[3].args, (std::vector<double>{LIGHT_POINT, 3}));
}

TEST_F(Lights, SelectionDeeperThanSixteenLevelsIsRefused)
{
    const vec3d p = {0, 0, 0};
    light_add_point(&p, 1, 2, 1, 1, 1, 1, -1, 0, 0, 0, false);
    light_select_for_object(0, &ORIGIN, 1.0f);
    const vec3d bmin = {-1, -1, -1}, bmax = {1, 1, 1};
    // The object's selection is already at level 2, so the boxes fill the levels from 3 up to the
    // limit.
    for (int level = 3; level <= LIGHT_MAX_LEVELS; level++) {
        EXPECT_EQ(light_select_in_box(&bmin, &bmax), 1);
        EXPECT_EQ(light_current_level, level);
    }
    // The return value is still the count of the selection in force, so a caller can go on drawing
    // with it.
    EXPECT_EQ(light_select_in_box(&bmin, &bmax), 1);  // refused: the selection stays
    EXPECT_EQ(light_select_in_box(&bmin, &bmax), 1);
    EXPECT_EQ(light_current_level, LIGHT_MAX_LEVELS);
    // Refused selections are counted, and the same number of pops does nothing. Callers can
    // therefore pair each selection with a pop without knowing whether it was refused.
    light_select_pop();  // absorbed
    light_select_pop();  // absorbed
    EXPECT_EQ(light_current_level, LIGHT_MAX_LEVELS);
    light_select_pop();
    EXPECT_EQ(light_current_level, LIGHT_MAX_LEVELS - 1);
}

TEST_F(Lights, InstanceTransformOfEachKind)
{
    const vec3d sun = {0, 0, 1}, p = {0, 0, 10}, a = {1, 0, 10}, b = {-1, 0, 10};
    light_add_directional(&sun, 1, 1, 1, 1, 0, 0, 0, false);
    light_add_point(&p, 1, 100, 1, 1, 1, 1, -1, 0, 0, 0, false);
    light_add_tube_segment(&a, &b, 1, 100, 1, 1, 1, 1, 0, 0, 0, 0, false);
    // Done before the object is moved: the selection compares world positions, and only the
    // rotation below depends on the instance.
    light_select_for_object(0, &ORIGIN, 1.0f);
    // An object at (0, 0, 10) turned to face world +x.
    r3d_instance_origin = {0, 0, 10};
    // The three vectors are the object's right, up and forward axes in world space. A local
    // coordinate is the dot product with one of them: the sun's stored (0, 0, -1) along right
    // gives x = 1.
    r3d_instance_orient = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    light_rotate_all();
    // The sun travels along world -z: the object's +x.
    EXPECT_NEAR(lights[0].pos_local.x, 1.0f, 1e-6f);
    // A direction is turned but not shifted. Subtracting the object's position from it as well
    // would have given x = 11 instead of 1.
    EXPECT_NEAR(lights[0].pos_local.z, 0.0f, 1e-6f);
    // A position has the object's origin taken off before it is turned, so a light at the object's
    // own place ends up at zero.
    EXPECT_NEAR(lights[1].pos_local.x, 0.0f, 1e-6f);
    EXPECT_NEAR(lights[1].pos_local.z, 0.0f, 1e-6f);
    EXPECT_NEAR(lights[2].pos_local.z, 1.0f, 1e-6f);   // world +x is the object's forward
    EXPECT_NEAR(lights[2].pos2_local.z, -1.0f, 1e-6f);
}

TEST_F(Lights, AllOffGivesFullLightAndAddsNothing)
{
    light_all_off = 1;
    // The static level of 0.3 is ignored as well.
    EXPECT_EQ(apply(ORIGIN, UP_Z, 0.3f), (rgb{255, 255, 255}));
    light_add_directional(&UP_Z, 1, 1, 1, 1, 0, 0, 0, false);
    EXPECT_EQ(light_count, 0);
    EXPECT_EQ(light_select_for_object(0, &ORIGIN, 1.0f), 0);
    // Turned on so that the black result below comes from light_all_off and not from the missing
    // option.
    Cmdline_spec = 1;
    EXPECT_EQ(specular(ORIGIN, UP_Z, UP_Z), (rgb{0, 0, 0}));
}

TEST_F(Lights, SpecularTable)
{
    const vec3d eye = {0, 0, 10};
    EXPECT_EQ(specular(ORIGIN, UP_Z, eye), (rgb{0, 0, 0}));  // without "-spec"
    Cmdline_spec = 1;

    // The diffuse colour is black, so the result can only come from the separate specular
    // channels.
    light_add_directional(&UP_Z, 0.5f, 0, 0, 0, 1, 1, 1, true);
    select_and_rotate();
    // H = unit(V - pos_local) = (0, 0, 1); s = 1^16 x 0.5 x 1 -> 0.5 x 254 = 127
    EXPECT_EQ(specular(ORIGIN, UP_Z, eye), (rgb{127, 127, 127}));

    // The normal is normalised first; the same at twice its length.
    const vec3d long_norm = {0, 0, 2};
    EXPECT_EQ(specular(ORIGIN, long_norm, eye), (rgb{127, 127, 127}));

    // A point light within its inner radius: s = 0.5, and the contribution
    // 0.5 x 0.5 x 1 x 0.25 = 0.0625 -> 0.5625 x 254 = 142.9
    const vec3d p = {0, 0, 5};
    // The sun stays in the table and supplies the 127 seen in blue, where this light adds nothing.
    // Green gets half of red's share: 0.53125 x 254 = 134.9.
    light_add_point(&p, 10, 20, 0.5f, 0, 0, 0, -1, 1, 0.5f, 0, true);
    select_and_rotate();
    EXPECT_EQ(specular(ORIGIN, UP_Z, eye), (rgb{142, 134, 127}));

    // Factor 2 for point lights enters twice: s = 1, 1 x 0.5 x 2 x 0.25 = 0.25.
    Cmdline_spec_point = 2.0f;
    EXPECT_EQ(specular(ORIGIN, UP_Z, eye), (rgb{190, 158, 127}));

    // Above 1 gives 254, not 255.
    Cmdline_spec_point = 4.0f;
    // Here s = 2 and the contribution is 2 x 0.5 x 4 x 0.25 = 1, which makes 1.5 with the sun's
    // 0.5.
    EXPECT_EQ(specular(ORIGIN, UP_Z, eye).r, 254);

    // At 60 degrees with exponent 16 the directional term all but vanishes:
    // H . N = cos 30 = 0.866, 0.866^16 = 0.1001 -> x 0.5 x 254 = 12.7
    light_reset();
    Cmdline_spec_point = 1.0f;
    const vec3d side = {0.8660254f, 0, 0.5f};
    light_add_directional(&side, 0.5f, 0, 0, 0, 1, 1, 1, true);
    select_and_rotate();
    const vec3d eye_up = {0, 0, 10};
    EXPECT_EQ(specular(ORIGIN, UP_Z, eye_up), (rgb{12, 12, 12}));
    // "-spec_exp 2": 0.866^2 = 0.75 -> x 0.5 x 254 = 95.25
    Cmdline_spec_exp = 2.0f;
    EXPECT_EQ(specular(ORIGIN, UP_Z, eye_up), (rgb{95, 95, 95}));
    Detail.lighting = 0;
    EXPECT_EQ(specular(ORIGIN, UP_Z, eye_up), (rgb{0, 0, 0}));
}

TEST_F(Lights, ConsoleCommand)
{
    EXPECT_EQ(console_run_line("light ambient 0.5"), CONSOLE_RUN_DONE);
    EXPECT_FLOAT_EQ(light_ambient, 0.5f);
    console_run_line("light reflect 0.25");
    EXPECT_FLOAT_EQ(light_reflective, 0.25f);

    console_text_clear();
    console_run_line("light ambient 1.5");
    // 1.5 is refused: the earlier 0.5 stays and the usage text is printed instead.
    EXPECT_FLOAT_EQ(light_ambient, 0.5f);
    // Searching backwards from position 0 can only match at the very start, so this checks how the
    // text begins.
    EXPECT_EQ(console_text().rfind("Usage: light keyword\nWhere keyword can be in the following forms:\n", 0), 0u)
        << console_text();
    EXPECT_NE(console_text().find("   and 'darken' means the global light subtracts light.\n"), std::string::npos);

    console_run_line("light mode darken");
    EXPECT_EQ(light_mode, LIGHT_MODE_DARKEN);
    // Keywords are matched without regard to case.
    console_run_line("light MODE Light");
    EXPECT_EQ(light_mode, LIGHT_MODE_NORMAL);

    console_run_line("light dynamic off");
    EXPECT_EQ(light_dynamic, 0);
    // Without an argument the command flips the setting, here from 0 to 1.
    console_run_line("light dynamic");
    EXPECT_EQ(light_dynamic, 1);
    console_run_line("light dynamic 0");
    EXPECT_EQ(light_dynamic, 0);
    console_run_line("light dynamic true");
    EXPECT_EQ(light_dynamic, 1);

    console_run_line("light default");
    EXPECT_FLOAT_EQ(light_ambient, 0.15f);
    EXPECT_FLOAT_EQ(light_reflective, 0.75f);
    // The command's default for dynamic lights is off, unlike default_settings() above, which
    // turns them on for the tests.
    EXPECT_EQ(light_dynamic, 0);

    console_run_line("light off");
    EXPECT_EQ(light_all_off, 1);
    EXPECT_EQ(apply(ORIGIN, UP_Z, 1.0f), (rgb{255, 255, 255}));
    console_run_line("light on");
    EXPECT_EQ(light_all_off, 0);

    console_text_clear();
    console_run_line("status light");
    EXPECT_EQ(console_text(),
              "Ambient light is set to 0.15\nReflective light is set to 0.75\nDynamic lighting is: off\n"
              "Lighting mode is: light\n");
    // A value outside the known modes, to reach the fallback name in the status text.
    light_mode = 7;
    console_text_clear();
    console_run_line("status light");
    EXPECT_NE(console_text().find("Lighting mode is: UNKNOWN\n"), std::string::npos);
}

// Does not use the Lights fixture, so it blanks gr_screen and installs the recorder itself, and
// blanks gr_screen again at the end.
TEST(GraphicsConsole, ClearColorReachesTheRenderer)
{
    gr_screen = screen_info();
    recording_renderer::install();
    EXPECT_EQ(console_run_line("clear_color 10 20 30"), CONSOLE_RUN_DONE);
    const recorded_call *call = recording_renderer::last("gf_set_clear_color");
    // Stops the test here if no call was recorded, before the pointer is used.
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args, (std::vector<double>{10, 20, 30}));

    recording_renderer::clear();
    // The argument that is not a number ends the command before it reaches the renderer. The empty
    // call list below covers this line and the "gr" command together.
    EXPECT_EQ(console_run_line("clear_color 10 x"), CONSOLE_RUN_ABANDONED);
    EXPECT_EQ(console_run_line("gr"), CONSOLE_RUN_DONE);
    EXPECT_TRUE(recording_renderer::calls().empty());
    gr_screen = screen_info();
}
