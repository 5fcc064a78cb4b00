// Model rendering through the recording renderer: the renderer slots a
// model draw reaches for each render flag and setter, the detail level
// choice, detail boxes, thruster submodels, darkening and the cloak.

#include "model/modelrender_fixture.h"
#include "corvessan2/frametime_internal.h"
#include "render/3d_internal.h"
#include "model/model_internal.h"

#include <cmath>

using namespace modelrendertest;

namespace {

// These tests drive model_render and its setters against a recording renderer and check what each
// buffer draw saw. A HandModel is built and installed into a model table slot, then globals, model
// fields or setters are changed, and draw() runs the model. draw() empties the call log and the
// draws() list first, so an expectation covers the latest draw alone, and references into either
// must be used before the next draw. SetUp resets the shared globals for each test, while loops
// over case tables call reset_globals themselves. Vertex buffer handles are 100 plus the submodel
// number, which is how the expected lists name submodels.
class ModelRender : public ModelRenderFixture {};

// One root with one buffer of texture 0.
int single_model(HandModel &hm, int slot = 7)
{
    // With the defaults the root gets vertex buffer handle 100 and a single index list for texture
    // 0, so one draw of it yields exactly one entry in draws().
    hm.add(-1);
    // The table record points into the storage of hm, so hm must stay alive, with no more
    // submodels added, for as long as the slot is drawn. Its destructor zeroes the slot.
    return hm.install(slot);
}

}  // namespace

// Checks the order of renderer calls for a draw without flags and the complete state its single
// buffer draw sees. The other tests vary one setting at a time from this baseline.
TEST_F(ModelRender, PlainDrawReachesTheBufferSlotsInOrder)
{
    HandModel hm;
    const int model = single_model(hm);
    draw(model, 0);

    // The buffer draw proper, in the order the renderer needs it.
    std::vector<std::string> seen;
    // The log also holds calls outside this sequence, such as the instance and model drawing
    // calls, so it is reduced to the names whose relative order matters.
    for (const std::string &n : recording_renderer::names()) {
        if (n == "gf_set_lighting" || n == "gf_push_scale" || n == "gf_set_vertex_buffer" || n == "gf_set_bitmap" ||
            n == "gf_center_alpha" || n == "gf_render_vertex_buffer" || n == "gf_pop_scale") {
            seen.push_back(n);
        }
    }
    // Lighting and scale are set before the buffer is bound, the bitmap and centre alpha follow
    // the buffer, and after the draw the scale is popped and lighting set once more. The pop must
    // balance the push, or the scale would carry over to whatever is drawn next.
    const std::vector<std::string> expected_head = {"gf_set_lighting", "gf_push_scale", "gf_set_vertex_buffer",
                                                    "gf_set_bitmap",   "gf_center_alpha", "gf_render_vertex_buffer",
                                                    "gf_pop_scale",    "gf_set_lighting"};
    // The size is asserted first because the next line builds a range of expected_head.size()
    // elements from seen.
    ASSERT_GE(seen.size(), expected_head.size());
    // Only the leading eight names are compared, so later calls with these names do not fail the
    // test.
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + (long)expected_head.size()), expected_head);

    ASSERT_EQ(draws().size(), 1u);
    const buffer_draw &d = draws()[0];
    EXPECT_EQ(d.vertex_buffer, 100);
    EXPECT_EQ(d.bitmap, base_handle(0));
    EXPECT_EQ(d.blend, 0);
    EXPECT_FLOAT_EQ(d.alpha, 1.0f);
    EXPECT_EQ(d.cull, 1);
    EXPECT_EQ(d.center, 0);
    EXPECT_EQ(d.tmap_flags, 0x1B);
    // This is the lighting value at the moment of the draw. The capture reads the log up to that
    // point, so the gf_set_lighting call that comes after the draw cannot affect it.
    EXPECT_EQ(d.lighting, 1);
    EXPECT_EQ(d.glowmap, glow_handle(0));
    EXPECT_EQ(d.specmap, shine_handle(0));
    EXPECT_FLOAT_EQ(d.scale.x, 1.0f);
    EXPECT_FLOAT_EQ(d.scale.z, 1.0f);

    // Model drawing is bracketed, the instance handed to the renderer and closed.
    EXPECT_EQ(recording_renderer::count("gf_start_instance"), recording_renderer::count("gf_end_instance"));
    EXPECT_GE(recording_renderer::count("gf_model_drawing"), 2);
    // After the draw the maps are back to none and the offsets to zero.
    EXPECT_EQ(gr_glowmap, -1);
    EXPECT_EQ(gr_specmap, -1);
    vec3d origin;
    model_render_get_submodel_origin(&origin);
    // draw() puts the model at z = 100 by default. Once the submodel offsets are back to zero the
    // query returns just the model's position.
    EXPECT_FLOAT_EQ(origin.z, 100.0f);
}

// What one buffer draw sees for each render flag and setter.
struct buffer_case {
    // Labels the failure trace and also selects behaviour: the row named "replacement texture" is
    // the one drawn with a replacement table, so renaming it changes the test.
    const char *name;
    uint flags;
    // Runs after the model is installed and before it is drawn, so it may change the table record
    // as well as globals and setters. Null leaves the baseline as it is.
    void (*setup)(loaded_model *pm);
    int bitmap;  // -2: no bitmap set
    // Blend and alpha are compared only in rows that expect a bitmap.
    int blend;
    float alpha;
    int zbuffer;  // -1: not set after the submodel's own
    int cull;
    int center;
    // The flags handed to the buffer draw itself. Rows differ from the plain 0x1B by single bits:
    // untextured drops 0x01, a tiled model adds 0x40 to give 0x5B, and fog adds 0x800 to give
    // 0x81B.
    int tmap_flags;
};

// Runs each row on a fresh model and fresh globals, so that a row shows the effect of its own flag
// or setter. Several rows come in pairs, where the second removes one precondition and must fall
// back to the plain result.
TEST_F(ModelRender, BufferStateForEachFlagAndSetter)
{
    // Replacement handles are indexed by texture number. Entry 0 is 900 and the rest are zero,
    // which is enough because the model uses texture 0 alone.
    static const int replacement_900[MAX_MODEL_TEXTURES] = {900};
    const buffer_case cases[] = {
        {"plain", 0, nullptr, 500, 0, 1.0f, -1, 1, 0, 0x1B},
        {"untextured", MRF_UNTEXTURED, nullptr, -2, 0, 0, -1, 1, 0, 0x1A},
        {"no flag 2", MRF_NO_TMAP_FLAG2, nullptr, 500, 0, 1.0f, -1, 1, 0, 0x19},
        {"all transparent", MRF_ALL_TRANSPARENT, [](loaded_model *) { model_set_alpha(0.3f); }, 500, 1, 0.3f, 0, 0,
         0, 0x1B},
        {"forced bitmap", MRF_FORCE_BITMAP, [](loaded_model *) { model_set_forced_bitmap(777); }, 777, 0, 1.0f, -1,
         1, 0, 0x1B},
        {"force flag without a bitmap", MRF_FORCE_BITMAP, nullptr, 500, 0, 1.0f, -1, 1, 0, 0x1B},
        {"forced bitmap without the flag", 0, [](loaded_model *) { model_set_forced_bitmap(777); }, 500, 0, 1.0f, -1,
         1, 0, 0x1B},
        {"override bitmap", 0, [](loaded_model *) { model_set_scale_and_fade(1, 1, 1, 800, 0.5f); }, 800, 1, 0.5f, 2,
         0, 0, 0x1B},
        {"transparent slot", 0, [](loaded_model *pm) { pm->textures[0].transparent = 1; }, 500, 1, 0.8f, 2, 1, 0,
         0x1B},
        {"transparent slot faded",
         0,
         [](loaded_model *pm) {
             // A transparent slot is drawn with alpha 0.8 when no fade is set, as the row before
             // shows. Here the fade of 0.5 takes the place of that value.
             pm->textures[0].transparent = 1;
             // Bitmap -1 means no override, so the slot keeps its own handle 500 and only the fade
             // applies. The override row passes 800 instead and also ends up with culling off.
             model_set_scale_and_fade(1, 1, 1, -1, 0.5f);
         },
         500, 1, 0.5f, 2, 1, 0, 0x1B},
        {"centre light minus", MRF_CENTER_LIGHT_MINUS, nullptr, 500, 0, 1.0f, -1, 1, -1, 0x1B},
        {"centre light plus", MRF_CENTER_LIGHT_PLUS, nullptr, 500, 0, 1.0f, -1, 1, 1, 0x1B},
        {"both centre lights", MRF_CENTER_LIGHT_MINUS | MRF_CENTER_LIGHT_PLUS, nullptr, 500, 0, 1.0f, -1, 1, -1,
         0x1B},
        {"no cull", MRF_NO_CULL, nullptr, 500, 0, 1.0f, -1, 0, 0, 0x1B},
        {"tiled model", 0, [](loaded_model *pm) { pm->flags |= MODEL_FLAG_TILED; }, 500, 0, 1.0f, -1, 1, 0, 0x5B},
        {"tiled model, tiling off",
         0,
         [](loaded_model *pm) {
             // The tiled flag on the model is not sufficient: with the global switch at 0 the 0x40
             // bit stays out and the flags remain 0x1B.
             pm->flags |= MODEL_FLAG_TILED;
             Model_tiling = 0;
         },
         500, 0, 1.0f, -1, 1, 0, 0x1B},
        {"full nebula",
         0,
         [](loaded_model *) {
             // Fog needs both the mission flag and a nonzero render mode. The row with render mode
             // 0 sets the same mission flag and gets no 0x800 bit.
             Mission_info.flags |= MISSION_FLAG_FULLNEB;
             Neb2_render_mode = 1;
         },
         500, 0, 1.0f, -1, 1, 0, 0x81B},
        {"full nebula without fog",
         MRF_NO_NEBULA_FOG,
         [](loaded_model *) {
             // The same nebula setup as the row above, but the render flag keeps the 0x800 bit out
             // of the draw.
             Mission_info.flags |= MISSION_FLAG_FULLNEB;
             Neb2_render_mode = 1;
         },
         500, 0, 1.0f, -1, 1, 0, 0x1B},
        {"nebula render mode 0",
         0,
         [](loaded_model *) {
             Mission_info.flags |= MISSION_FLAG_FULLNEB;
             Neb2_render_mode = 0;
         },
         500, 0, 1.0f, -1, 1, 0, 0x1B},
        {"texturing switched off", 0, [](loaded_model *) { Model_texturing = 0; }, -2, 0, 0, -1, 1, 0, 0x1A},
        {"hardware wireframe", MRF_NO_POLYS | MRF_HW_WIREFRAME, nullptr, -2, 0, 0, -1, 1, 0, 0x12},
        {"replacement texture", 0, nullptr, 900, 0, 1.0f, -1, 1, 0, 0x1B},
    };
    for (const buffer_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Setups write globals that outlive the row, such as Model_texturing = 0 or a forced
        // bitmap. Without this reset they would leak into the rows that follow.
        reset_globals();
        HandModel hm;
        const int model = single_model(hm);
        if (c.setup) {
            // This has to come after install: pm() looks up the slot that install records, and
            // install zeroes the whole record, which would wipe any earlier change.
            c.setup(hm.pm());
        }
        const bool replace = std::string(c.name) == "replacement texture";
        draw(model, c.flags, 100.0f, -1, replace ? replacement_900 : nullptr);
        ASSERT_EQ(draws().size(), 1u);
        const buffer_draw &d = draws()[0];
        EXPECT_EQ(d.bitmap, c.bitmap);
        // When no bitmap is set after the buffer, the summary keeps its initial blend of -1 and
        // alpha of 0. The table holds 0 for blend in those rows, so comparing it would fail.
        if (c.bitmap != -2) {
            EXPECT_EQ(d.blend, c.blend);
            EXPECT_FLOAT_EQ(d.alpha, c.alpha);
        }
        // The capture reports the last z-buffer mode since the call started, including modes set
        // before this buffer. Rows with -1 therefore make no claim about it.
        if (c.zbuffer >= 0) {
            EXPECT_EQ(d.zbuffer, c.zbuffer);
        }
        EXPECT_EQ(d.cull, c.cull);
        EXPECT_EQ(d.center, c.center);
        EXPECT_EQ(d.tmap_flags, c.tmap_flags);
    }
}

// A wireframe drawn by the renderer still goes through the vertex buffer, but with the fill mode
// switched first to 1 and put back to 2 at the end.
TEST_F(ModelRender, HardwareWireframeDrawsUnlitInLineMode)
{
    HandModel hm;
    const int model = single_model(hm);
    draw(model, MRF_NO_POLYS | MRF_HW_WIREFRAME);
    ASSERT_EQ(draws().size(), 1u);
    // Accepts both 0 and -1, since the summary holds -1 if no lighting call came before the draw.
    EXPECT_NE(draws()[0].lighting, 1);
    const recorded_call *fill = nullptr;
    // Stops at the first fill mode call, because the last one is the restoring call checked
    // separately below.
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_fill_mode") {
            fill = &c;
            break;
        }
    }
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->args[0], 1.0);
    // Solid again at the end.
    EXPECT_EQ(recording_renderer::last("gf_set_fill_mode")->args[0], 2.0);
}

// Covers two ways to leave the vertex buffer path: an outline without polygons, chosen by flags
// for one draw, and Cmdline_nohtl, which does it for a plain draw too.
TEST_F(ModelRender, SoftwareOutlineTakesTheInterpreterPath)
{
    HandModel hm;
    const int model = single_model(hm);
    draw(model, MRF_NO_POLYS | MRF_OUTLINE);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(recording_renderer::count("gf_set_vertex_buffer"), 0);
    // The command line switch is not touched by draw() or reset_globals. It stays set for the rest
    // of this test and TearDown clears it.
    Cmdline_nohtl = 1;
    draw(model, 0);
    EXPECT_TRUE(draws().empty());
    // Renderer lighting is never switched on without hardware transform.
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_lighting") {
            EXPECT_EQ(c.args[0], 0.0);
        }
    }
    EXPECT_EQ(recording_renderer::count("gf_reset_lights"), 0);
}

// The two maps are controlled independently, so each step checks both: the one that was switched
// off reads -1 while the other keeps its handle.
TEST_F(ModelRender, GlowAndShineMapsFollowTheSettings)
{
    HandModel hm;
    const int model = single_model(hm);
    draw(model, MRF_NO_GLOWMAPS);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].glowmap, -1);
    EXPECT_EQ(draws()[0].specmap, shine_handle(0));

    // Shine maps only with the lighting detail above 2.
    Detail.lighting = 2;
    draw(model, 0);
    EXPECT_EQ(draws()[0].glowmap, glow_handle(0));
    EXPECT_EQ(draws()[0].specmap, -1);

    // A ship with glow maps switched off.
    Detail.lighting = 3;
    // The glow switch is found through the object: object 2 is a ship whose instance is 0, which
    // leads to Ships[0].flags2. Both entries lie in the range reset_globals clears, so the flag
    // does not reach other tests.
    obj_array[2].type = OBJ_SHIP;
    obj_array[2].instance = 0;
    Ships[0].flags2 = SHIP2_GLOWMAPS_DISABLED;
    draw(model, 0, 100.0f, 2);
    EXPECT_EQ(draws()[0].glowmap, -1);
    EXPECT_EQ(draws()[0].specmap, shine_handle(0));
}

// Separates two kinds of missing data: a texture without a base handle drops just its own index
// list, while a submodel without a vertex buffer draws nothing.
TEST_F(ModelRender, BufferWithoutBaseBitmapIsSkipped)
{
    HandModel hm;
    // One submodel with two index lists, for textures 0 and 1, so that a skipped list can be told
    // from a skipped submodel.
    hm.add(-1, 0, 0, 0, -2, {0, 1});
    const int model = hm.install(7);
    // Changed after install because install fills in the handles. Texture 0 now has no base, which
    // leaves one draw with bitmap 510 and glow map 610.
    hm.pm()->textures[0].base.current_handle = -1;
    draw(model, 0);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].bitmap, base_handle(1));
    EXPECT_EQ(draws()[0].glowmap, glow_handle(1));

    // A submodel without a vertex buffer draws nothing at all.
    HandModel empty;
    // The submodel still has an index list for texture 0, so the handle of -1 is what stops the
    // draw. Omitting the argument would give handle 100.
    empty.add(-1, 0, 0, 0, -1);
    // Uses a slot of its own, since hm still owns slot 7 and its destructor will zero that one.
    const int none = empty.install(8);
    draw(none, 0);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(recording_renderer::count("gf_set_vertex_buffer"), 0);
}

// The frame is chosen from the time since the ship's model change time, wraps around after
// total_time, and is added to the base handle.
TEST_F(ModelRender, AnimatedTexturesCountFramesFromTheShipsChangeTime)
{
    HandModel hm;
    const int model = single_model(hm);
    model_texture_map &base = hm.pm()->textures[0].base;
    // Four frames in one second make a frame last 0.25 s, with handles 500 to 503.
    base.animated = 1;
    base.frame_count = 4;
    base.total_time = 1.0f;

    // At 0.6 s, 0.6 x 4 = 2.4 gives frame 2. At 1.3 s the first second wraps off and 0.3 x 4 = 1.2
    // gives frame 1. With a change time of 0.5, a game time of 2.8 leaves 2.3, which wraps to 0.3
    // and again gives frame 1.
    const struct {
        float game_seconds;
        float change_seconds;
        int frame;
    } cases[] = {{0.0f, 0.0f, 0}, {0.6f, 0.0f, 2}, {0.99f, 0.0f, 3}, {1.3f, 0.0f, 1}, {0.6f, 0.5f, 0}, {2.8f, 0.5f, 1}};
    obj_array[1].type = OBJ_SHIP;
    obj_array[1].instance = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.game_seconds);
        // Both times are fixed point with 65536 units to the second.
        game_total_time = (fix)(c.game_seconds * 65536.0f);
        Ships[0].model_change_time = (fix)(c.change_seconds * 65536.0f);
        draw(model, 0, 100.0f, 1);
        ASSERT_EQ(draws().size(), 1u);
        EXPECT_EQ(draws()[0].bitmap, base_handle(0) + c.frame);
    }
    // Not a ship: counted from zero.
    game_total_time = (fix)(0.6f * 65536.0f);
    // The last row left the ship's change time at 0.5 s. Counting from it would leave 0.1 s and
    // frame 0, so frame 2 shows that the ship is ignored when no object is given.
    draw(model, 0, 100.0f, -1);
    EXPECT_EQ(draws()[0].bitmap, base_handle(0) + 2);
}

// Detail levels by the distance from the eye to the detail-0 box (box -1..1,
// model at (0, 0, z): distance z - 1).
TEST_F(ModelRender, DetailLevelByBoxDistance)
{
    struct detail_case {
        std::vector<float> distances;
        int detail_setting;
        // Distance from the eye to the near face of the box, not to the model's origin.
        float box_distance;
        uint flags;
        // Takes effect only together with MRF_LOCK_DETAIL.
        int locked;
        // Subtracted from the chosen level: at distance 400 a bias of 1 turns level 1 into 0, and
        // at distance 100 a bias of -1 turns level 0 into 1.
        int bias;
        int level;
    };
    // A level starts strictly beyond its distance: 300 still gives level 0 and 301 gives level 1.
    // The detail setting scales the distance first, so 50 at setting 0 counts as 400 and picks
    // level 1. Results are limited to the levels that exist: plus one at 601 stays at 2, and a
    // locked level of 5 becomes 2.
    const detail_case cases[] = {
        {{0, 300, 600}, 2, 100, 0, 0, 0, 0},
        {{0, 300, 600}, 2, 300, 0, 0, 0, 0},
        {{0, 300, 600}, 2, 301, 0, 0, 0, 1},
        {{0, 300, 600}, 2, 600, 0, 0, 0, 1},
        {{0, 300, 600}, 2, 601, 0, 0, 0, 2},
        {{0, 300, 0.5f}, 2, 100, 0, 0, 0, 0},
        {{0, 300, 0.5f}, 2, 400, 0, 0, 0, 0},
        {{0, 0, 0}, 2, 5000, 0, 0, 0, 0},
        {{0, 300, 600}, 0, 50, 0, 0, 0, 1},    // x8: 400
        {{0, 300, 600}, 1, 100, 0, 0, 0, 1},   // x4: 400
        {{0, 300, 600}, 3, 1000, 0, 0, 0, 0},  // x0.25: 250
        {{0, 300, 600}, 4, 4000, 0, 0, 0, 1},  // x0.125: 500
        {{0, 300, 600}, 2, 100, MRF_DETAIL_PLUS_ONE, 0, 0, 1},
        {{0, 300, 600}, 2, 601, MRF_DETAIL_PLUS_ONE, 0, 0, 2},
        {{0, 300, 600}, 2, 400, 0, 0, 1, 0},
        {{0, 300, 600}, 2, 100, 0, 0, -1, 1},
        {{0, 300, 600}, 2, 5000, MRF_LOCK_DETAIL, 1, 0, 1},
        {{0, 300, 600}, 2, 5000, MRF_LOCK_DETAIL, 5, 0, 2},
        {{0, 300, 600}, 2, 5000, MRF_LOCK_DETAIL | MRF_DETAIL_PLUS_ONE, 0, 0, 1},
    };
    for (const detail_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.box_distance << " setting " << c.detail_setting
                                        << " flags " << c.flags << " locked " << c.locked << " bias " << c.bias);
        reset_globals();
        HandModel hm;
        // Three separate roots, one for each detail level, with buffer handles 100, 101 and 102.
        // The buffer drawn therefore tells which level was used.
        hm.add(-1);
        hm.add(-1);
        hm.add(-1);
        const int model = hm.install(9, {0, 1, 2}, c.distances);
        Detail.model_detail_distance = c.detail_setting;
        Game_detail_bias = c.bias;
        model_set_locked_detail_level(c.locked);
        // The box reaches one unit towards the eye from the model's origin, so a box distance of
        // 300 needs the model at z = 301.
        draw(model, c.flags, c.box_distance + 1.0f);
        EXPECT_EQ(model_render_get_detail_level(), c.level);
        ASSERT_EQ(draws().size(), 1u);
        EXPECT_EQ(draws()[0].vertex_buffer, 100 + c.level);
    }
}

// A locked level of 3, the plus-one flag and a great distance all push towards a coarser level,
// yet a model with one level has to stay at 0.
TEST_F(ModelRender, OneDetailLevelAlwaysDrawsLevelZero)
{
    HandModel hm;
    const int model = single_model(hm);
    model_set_locked_detail_level(3);
    draw(model, MRF_LOCK_DETAIL | MRF_DETAIL_PLUS_ONE, 10000.0f);
    EXPECT_EQ(model_render_get_detail_level(), 0);
    ASSERT_EQ(draws().size(), 1u);
}

TEST_F(ModelRender, DarkeningWithDistance)
{
    HandModel hm;
    const int model = single_model(hm);
    // Beyond the darkening distance of 1500 the factor is 1500 / z, so 3000 gives 0.5 and 47000
    // about 0.032. At 49000 the factor is 0 and the model is not drawn at all.
    const struct {
        float z;
        float factor;
        bool drawn;
    } cases[] = {{1000, 1.0f, true}, {1500, 1.0f, true}, {3000, 0.5f, true}, {47000, 1500.0f / 47000.0f, true},
                 {49000, 0.0f, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.z);
        // The flag turns culling off for the draw, so the check below can show that it is switched
        // back on, including when the model is too dark to draw.
        draw(model, MRF_DARKEN_WITH_DISTANCE | MRF_NO_CULL, c.z);
        // The tolerance is two percent of the expected factor, with a tiny absolute part so that
        // the row expecting 0 still has some margin.
        EXPECT_NEAR(model_render_get_light_factor(), c.factor, 0.02f * c.factor + 1e-6f);
        EXPECT_EQ(draws().size(), c.drawn ? 1u : 0u);
        // Culling is on after the call either way.
        ASSERT_NE(recording_renderer::last("gf_set_cull"), nullptr);
        EXPECT_EQ(recording_renderer::last("gf_set_cull")->args[0], 1.0);
    }
    // Unlit models are never darkened.
    draw(model, MRF_DARKEN_WITH_DISTANCE | MRF_UNLIT, 3000.0f);
    // At z = 3000 darkening would give 0.5, so a factor of 1 shows that MRF_UNLIT overrides it.
    EXPECT_FLOAT_EQ(model_render_get_light_factor(), 1.0f);
    EXPECT_EQ(draws().size(), 1u);
    EXPECT_NE(draws()[0].lighting, 1);
}

// Takes the early way out of a model draw: a single circle replaces the buffers, and the instance
// depth must still return to 0.
TEST_F(ModelRender, ModelsSwitchedOffDrawASphere)
{
    HandModel hm;
    const int model = single_model(hm);
    Game_detail_flags &= ~(uint)DETAIL_FLAG_MODELS;
    draw(model, 0, 50.0f);
    EXPECT_TRUE(draws().empty());
    EXPECT_EQ(recording_renderer::count("gf_circle"), 1);
    EXPECT_EQ(r3d_instance_depth, 0);
}

// Fixes the drawing order of a submodel tree and the separate treatment of thrusters, which are
// left out of the normal pass even when the flag is not given.
TEST_F(ModelRender, ChildrenFirstThenRootThenThrusters)
{
    HandModel hm;
    const int root = hm.add(-1);                  // 100
    const int a = hm.add(root, 5, 0, 0);          // 101
    const int thruster = hm.add(root, 0, 0, -3);  // 102
    const int b = hm.add(root, -5, 0, 0);         // 103
    const int grandchild = hm.add(a, 0, 2, 0);    // 104
    const int deep_thruster = hm.add(a, 0, 0, -1);  // 105: not a direct child of the root
    hm.sub(thruster).is_thruster = 1;
    hm.sub(deep_thruster).is_thruster = 1;
    (void)b;
    (void)grandchild;
    const int model = hm.install(10);

    draw(model, 0);
    // The root comes last, but below it a submodel is drawn before its own children: 101 before
    // 104, then its sibling 103. Both thrusters, 102 and 105, are missing.
    EXPECT_EQ(buffers_drawn(), (std::vector<int>{101, 104, 103, 100}));

    // Thrusters after everything else, only under the flag, unlit and
    // stretched by the thruster length, with the flame bitmap.
    Model_thruster_state.length = 0.5f;
    Model_thruster_state.flame_bitmap = 950;
    draw(model, MRF_SHOW_THRUSTERS);
    // Only 102 joins the list. Thruster 105 hangs below submodel 101 and stays undrawn even with
    // the flag set.
    ASSERT_EQ(buffers_drawn(), (std::vector<int>{101, 104, 103, 100, 102}));
    const buffer_draw &t = draws()[4];
    EXPECT_EQ(t.bitmap, 950);
    EXPECT_EQ(t.blend, 1);
    EXPECT_FLOAT_EQ(t.alpha, 1.2f);
    EXPECT_EQ(t.zbuffer, 2);
    EXPECT_FLOAT_EQ(t.scale.x, 1.0f);
    EXPECT_FLOAT_EQ(t.scale.z, 0.5f);
    EXPECT_EQ(t.lighting, 0);
    // The model's z of 100 plus the thruster's own offset of -3.
    EXPECT_FLOAT_EQ(t.origin.z, 97.0f);
    // The other submodels are lit.
    EXPECT_EQ(draws()[0].lighting, 1);

    // Without a flame bitmap the thruster has nothing to draw.
    Model_thruster_state.flame_bitmap = -1;
    draw(model, MRF_SHOW_THRUSTERS);
    EXPECT_EQ(buffers_drawn(), (std::vector<int>{101, 104, 103, 100}));
}

// Follows a chain of root, gun and barrel to check the origin each draw reports and the instances
// passed to the renderer.
TEST_F(ModelRender, ChildOffsetsAndAnglesMakeTheInstances)
{
    HandModel hm;
    const int root = hm.add(-1);
    const int gun = hm.add(root, 5, 0, 0);
    const int barrel = hm.add(gun, 0, 2, 0);
    hm.sub(gun).angles = {0.1f, 0.0f, 0.3f};
    hm.sub(barrel).gun_rotation = 1;
    const int model = hm.install(11);
    // Out of range on purpose: the draw should bring it to 2 pi - 1, about 5.28, and store that in
    // the model record.
    hm.pm()->gun_rotation_angle = -1.0f;

    draw(model, 0);
    ASSERT_EQ(draws().size(), 3u);
    // Draw order is gun, barrel, root. Origins are plain sums of the offsets, so the barrel reads
    // (5, 2) although the gun above it is turned by its angles.
    EXPECT_FLOAT_EQ(draws()[0].origin.x, 5.0f);
    EXPECT_FLOAT_EQ(draws()[1].origin.x, 5.0f);
    EXPECT_FLOAT_EQ(draws()[1].origin.y, 2.0f);
    EXPECT_FLOAT_EQ(draws()[2].origin.x, 0.0f);
    // The gun rotation is brought into 0..2 pi and stored back.
    EXPECT_NEAR(hm.pm()->gun_rotation_angle, 2.0f * 3.14159265f - 1.0f, 1e-4f);
    // The instances of the two children are handed to the renderer.
    EXPECT_EQ(recording_renderer::count("gf_start_instance"), 1);
    EXPECT_EQ(recording_renderer::count("gf_start_instance_angles"), 2);
    // One end for the model's own instance and one for each of the two children.
    EXPECT_EQ(recording_renderer::count("gf_end_instance"), 3);
    // The barrel's instance carries the gun rotation in its bank angle.
    const recorded_call *barrel_instance = recording_renderer::last("gf_start_instance_angles");
    ASSERT_NE(barrel_instance, nullptr);
    // The argument count is asserted before the fifth value is read, as a shorter list would make
    // that access invalid.
    ASSERT_EQ(barrel_instance->args.size(), 6u);
    EXPECT_NEAR(barrel_instance->args[4], 2.0 * 3.14159265 - 1.0, 1e-4);
    // The submodel's own angles are left as they were.
    EXPECT_FLOAT_EQ(hm.sub(barrel).angles.b, 0.0f);
}

TEST_F(ModelRender, BlownOffSubmodelTakesItsSubtree)
{
    HandModel hm;
    const int root = hm.add(-1);
    const int a = hm.add(root, 1, 0, 0);
    hm.add(a, 0, 1, 0);
    hm.add(root, -1, 0, 0);
    // Set on the parent alone. Its child, buffer 102, has no flag of its own but must disappear
    // with it, while the sibling 103 and the root are still drawn.
    hm.sub(a).blown_off = 1;
    const int model = hm.install(12);
    draw(model, 0);
    EXPECT_EQ(buffers_drawn(), (std::vector<int>{103, 100}));
}

// Two children share the same box with opposite senses, so at any eye position exactly one of them
// should appear unless boxes are ignored.
TEST_F(ModelRender, DetailBoxesFollowTheEye)
{
    HandModel hm;
    const int root = hm.add(-1);
    const int inner = hm.add(root, 0, 0, 0);  // drawn while the eye is inside its box
    const int outer = hm.add(root, 0, 0, 0);  // drawn while the eye is outside
    hm.sub(inner).detail_box = 1;
    hm.sub(inner).detail_box_min = {-10, -10, -10};
    hm.sub(inner).detail_box_max = {10, 10, 10};
    hm.sub(outer).detail_box = -1;
    hm.sub(outer).detail_box_min = {-10, -10, -10};
    hm.sub(outer).detail_box_max = {10, 10, 10};
    const int model = hm.install(13);

    // Detail-distance setting 3: the box at its own size. Model at z = 9:
    // the eye (origin) lies at z = -9 in the model's frame.
    Detail.model_detail_distance = 3;
    draw(model, 0, 9.0f);
    EXPECT_EQ(buffers_drawn(), (std::vector<int>{101, 100}));
    // The eye is now at z = -11 in the model's frame, outside the box from -10 to 10, so the
    // children swap.
    draw(model, 0, 11.0f);
    EXPECT_EQ(buffers_drawn(), (std::vector<int>{102, 100}));
    // Setting 2 shrinks the box to 0.8: at 9 the eye is outside.
    Detail.model_detail_distance = 2;
    draw(model, 0, 9.0f);
    // Scaled by 0.8 the box ends at 8 units, which leaves the eye at 9 outside it.
    EXPECT_EQ(buffers_drawn(), (std::vector<int>{102, 100}));
    // Ignored on request.
    draw(model, MRF_IGNORE_DETAIL_BOXES, 11.0f);
    EXPECT_EQ(buffers_drawn(), (std::vector<int>{101, 102, 100}));

    // The root's own box is tested on the root.
    hm.sub(root).detail_box = 1;
    hm.sub(root).detail_box_min = {-1, -1, -1};
    hm.sub(root).detail_box_max = {1, 1, 1};
    draw(model, 0, 50.0f);
    // The eye is far outside the root's box, so the root's buffer 100 is not drawn, yet its
    // children are still visited and judged by their own boxes.
    EXPECT_EQ(buffers_drawn(), (std::vector<int>{102}));

    // Resetting the renderer state puts the scale back to 1.
    model_render_clear_detail_box();
    EXPECT_FLOAT_EQ(Model_render.detail_box_scale, 1.0f);
}

TEST_F(ModelRender, ScaleAndFade)
{
    HandModel hm;
    const int model = single_model(hm);
    // The bitmap of -1 and the fade of -1 mean no override and no fade, so only the scale changes
    // and the bitmap stays 500.
    model_set_scale_and_fade(2.0f, 3.0f, 4.0f, -1, -1.0f);
    draw(model, 0);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_FLOAT_EQ(draws()[0].scale.x, 2.0f);
    EXPECT_FLOAT_EQ(draws()[0].scale.y, 3.0f);
    EXPECT_FLOAT_EQ(draws()[0].scale.z, 4.0f);
    EXPECT_EQ(draws()[0].bitmap, base_handle(0));
    // The state persists until restored.
    draw(model, 0);
    EXPECT_FLOAT_EQ(draws()[0].scale.y, 3.0f);
    model_set_scale_and_fade(1, 1, 1, -1, -1.0f);
    draw(model, 0);
    EXPECT_FLOAT_EQ(draws()[0].scale.y, 1.0f);
}

// A full cloak sets up texture matrix, forced bitmap and sort order before the draw, and the draw
// itself undoes the first two. model_setup_cloak must therefore be called again for each cloaked
// draw.
TEST_F(ModelRender, FullCloakLastsOneDraw)
{
    HandModel hm;
    const int model = single_model(hm);
    Ship_cloakmap_bitmap = 4321;
    // Given a value first so that the -1 expected after the cloak setup proves that a full cloak
    // clears it.
    model_set_insignia_bitmap(55);
    const vec3d shift = {0.25f, 0.5f, 0.0f};
    recording_renderer::clear();
    model_setup_cloak(&shift, 1, 100);
    ASSERT_NE(recording_renderer::last("gf_push_texture_matrix"), nullptr);
    EXPECT_EQ(recording_renderer::last("gf_push_texture_matrix")->args[0], 0.0);
    const recorded_call *translate = recording_renderer::last("gf_translate_texture_matrix");
    ASSERT_NE(translate, nullptr);
    // The first argument is the texture unit, the same 0 as in the push, followed by the three
    // parts of the shift.
    EXPECT_EQ(translate->args, (std::vector<double>{0.0, 0.25, 0.5, 0.0}));
    EXPECT_EQ(recording_renderer::last("gf_set_cull")->args[0], 1.0);
    EXPECT_EQ(gr_cloak.texture, 0);
    EXPECT_EQ(gr_cloak.alpha, 100);
    EXPECT_EQ(gr_cloak.map_bitmap, 4321);
    EXPECT_EQ(model_render_get_insignia_bitmap(), -1);
    EXPECT_EQ(Model_render.sort_reversed, 1);

    draw(model, MRF_FORCE_BITMAP | MRF_UNLIT);
    ASSERT_EQ(draws().size(), 1u);
    // The setup made the cloak map the forced bitmap, and MRF_FORCE_BITMAP is what lets the draw
    // use it.
    EXPECT_EQ(draws()[0].bitmap, 4321);
    ASSERT_NE(recording_renderer::last("gf_pop_texture_matrix"), nullptr);
    EXPECT_EQ(recording_renderer::last("gf_pop_texture_matrix")->args[0], 0.0);
    EXPECT_EQ(gr_cloak.texture, -1);
    EXPECT_EQ(gr_cloak.map_bitmap, -1);
    // The reversed order stays until a draw without a full cloak.
    EXPECT_EQ(Model_render.sort_reversed, 1);

    // The next draw is plain again.
    draw(model, MRF_FORCE_BITMAP | MRF_UNLIT);
    // The flags are the same as in the cloaked draw, so falling back to handle 500 shows that the
    // forced bitmap was dropped along with the cloak.
    EXPECT_EQ(draws()[0].bitmap, base_handle(0));
    EXPECT_EQ(recording_renderer::count("gf_pop_texture_matrix"), 0);
    EXPECT_EQ(Model_render.sort_reversed, 0);
    // reset_globals does not assign this global itself, so the test puts it back to none.
    Ship_cloakmap_bitmap = -1;
}

TEST_F(ModelRender, PartialCloakUsesTheThirdUnit)
{
    HandModel hm;
    const int model = single_model(hm);
    model_set_insignia_bitmap(55);
    // A partial cloak accepts a null shift. Unlike the full one it keeps the insignia, the sort
    // order and the model's own bitmap.
    model_setup_cloak(nullptr, 0, 200);
    EXPECT_EQ(gr_cloak.texture, 1);
    EXPECT_EQ(gr_cloak.alpha, 200);
    EXPECT_EQ(gr_cloak.map_bitmap, -1);
    EXPECT_EQ(model_render_get_insignia_bitmap(), 55);
    EXPECT_EQ(Model_render.sort_reversed, 0);
    draw(model, 0);
    EXPECT_EQ(draws()[0].bitmap, base_handle(0));
    ASSERT_NE(recording_renderer::last("gf_pop_texture_matrix"), nullptr);
    // Units count from zero, so 2 is the third unit. The full cloak pops unit 0 instead.
    EXPECT_EQ(recording_renderer::last("gf_pop_texture_matrix")->args[0], 2.0);
    EXPECT_EQ(gr_cloak.texture, -1);
}

TEST_F(ModelRender, SettersKeepTheirValues)
{
    // These first checks read the state left by the reset in SetUp, before any setter has run.
    EXPECT_EQ(model_render_get_insignia_bitmap(), -1);
    EXPECT_EQ(gr_cloak.texture, -1);
    EXPECT_EQ(gr_cloak.alpha, 255);
    model_set_insignia_bitmap(12);
    EXPECT_EQ(model_render_get_insignia_bitmap(), 12);
    model_set_outline_color(10, 20, 30);
    EXPECT_EQ(Model_render.outline_color.red, 10);
    EXPECT_EQ(Model_render.outline_color.green, 20);
    EXPECT_EQ(Model_render.outline_color.blue, 30);
    EXPECT_EQ(Model_render.outline_color.alpha, 255);
    // Setting the outline colour must not disturb the insignia kept beside it.
    EXPECT_EQ(model_render_get_insignia_bitmap(), 12);
}

TEST_F(ModelRender, ThrusterRotationClearedAfterEveryDraw)
{
    HandModel hm;
    const int model = single_model(hm);
    // The rotation serves one draw only. A caller that wants it again has to set it before the
    // next draw, even if the model has no thruster.
    Model_thruster_state.rotation = {1, 2, 3};
    draw(model, 0);
    EXPECT_FLOAT_EQ(Model_thruster_state.rotation.x, 0.0f);
    EXPECT_FLOAT_EQ(Model_thruster_state.rotation.z, 0.0f);
}

// Checks that fog is switched on once for the draw and is off again afterwards, so that it does
// not spill over to later drawing.
TEST_F(ModelRender, FogInAFullNebula)
{
    HandModel hm;
    const int model = single_model(hm);
    Mission_info.flags |= MISSION_FLAG_FULLNEB;
    Neb2_render_mode = 2;
    draw(model, 0);
    // Calls are sorted by their first argument, where zero means off.
    int on = 0, off = 0;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_fog") {
            (c.args[0] != 0.0 ? on : off)++;
        }
    }
    EXPECT_EQ(on, 1);
    EXPECT_EQ(off, 1);
    EXPECT_EQ(recording_renderer::last("gf_set_fog")->args[0], 0.0);
    // Without fog in the polygon flags only the final switch-off remains.
    draw(model, MRF_NO_NEBULA_FOG);
    EXPECT_EQ(recording_renderer::count("gf_set_fog"), 1);
}

TEST_F(ModelRender, SubmodelDrawnByItself)
{
    HandModel hm;
    const int root = hm.add(-1);
    // Uses texture 1 and gets buffer 101, so its draw cannot be confused with the root's or that
    // of its child, buffer 102.
    const int part = hm.add(root, 4, 0, 0, -2, {1});
    hm.add(part, 1, 0, 0);
    const int model = hm.install(14);
    const vec3d pos = {0, 0, 30};
    // model_render_submodel is called directly here, so the log and the draw list have to be
    // cleared by hand as draw() would do.
    recording_renderer::clear();
    draws().clear();
    model_render_submodel(model, part, &vmd_identity_matrix, &pos, 0);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].vertex_buffer, 101);
    EXPECT_EQ(draws()[0].bitmap, base_handle(1));
    EXPECT_EQ(draws()[0].lighting, 1);
    EXPECT_EQ(recording_renderer::count("gf_start_instance"), recording_renderer::count("gf_end_instance"));
    // Culling off at the end; lights were handed to the renderer.
    EXPECT_EQ(recording_renderer::last("gf_set_cull")->args[0], 0.0);
    EXPECT_GE(recording_renderer::count("gf_reset_lights"), 1);

    // The texturing switch applies, the polygon switch does not.
    Model_texturing = 0;
    // model_render reacts to this switch by adding MRF_NO_POLYS. A submodel drawn by itself still
    // produces its draw, now with flags 0x1A as in the untextured case.
    Model_polys = 0;
    recording_renderer::clear();
    draws().clear();
    model_render_submodel(model, part, &vmd_identity_matrix, &pos, 0);
    ASSERT_EQ(draws().size(), 1u);
    EXPECT_EQ(draws()[0].bitmap, -2);
    EXPECT_EQ(draws()[0].tmap_flags, 0x1A);

    // Bad numbers draw nothing.
    recording_renderer::clear();
    draws().clear();
    // The model has submodels 0 to 2, so 99 is out of range, and the next call uses a negative
    // model number. Both must return before any renderer call is made.
    model_render_submodel(model, 99, &vmd_identity_matrix, &pos, 0);
    model_render_submodel(-1, 0, &vmd_identity_matrix, &pos, 0);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(ModelRender, PolygonSwitchAddsTheNoPolygonFlag)
{
    HandModel hm;
    const int model = single_model(hm);
    Model_polys = 0;
    draw(model, MRF_OUTLINE);
    // The caller passed MRF_OUTLINE alone, so the bit found here was added by the draw from the
    // global switch.
    EXPECT_EQ(model_render_get_flags() & MRF_NO_POLYS, (uint)MRF_NO_POLYS);
    // With an outline flag that makes it a software outline: no buffers.
    EXPECT_TRUE(draws().empty());
}

TEST_F(ModelRender, AutoCentreShiftsTheModel)
{
    HandModel hm;
    const int root = hm.add(-1);
    // The extent in z is 8 and half of it is 4, which gives the shift of -4 expected below. The
    // middle of the box lies at 6, so the two cannot be mixed up.
    hm.sub(root).box_min = {-1, -1, 2};
    hm.sub(root).box_max = {1, 1, 10};
    const int model = hm.install(15);

    // No auto-centre point and no MRF_CENTRE_Z: one instance only.
    draw(model, MRF_AUTO_CENTRE);
    EXPECT_EQ(recording_renderer::count("gf_start_instance"), 1);

    // Half the root's z extent, inside the model's instance.
    draw(model, MRF_AUTO_CENTRE | MRF_CENTRE_Z);
    // The shift is a second instance nested in the model's, so starts and ends both rise to two.
    ASSERT_EQ(recording_renderer::count("gf_start_instance"), 2);
    EXPECT_EQ(recording_renderer::count("gf_end_instance"), 2);
    const recorded_call *shift = recording_renderer::last("gf_start_instance");
    EXPECT_NEAR(shift->args[0], 0.0, 1e-4);
    EXPECT_NEAR(shift->args[2], -4.0, 1e-4);

    // The model's own point wins.
    hm.pm()->flags |= MODEL_FLAG_AUTOCENTRE;
    hm.pm()->autocentre = {3, 0, 0};
    draw(model, MRF_AUTO_CENTRE | MRF_CENTRE_Z);
    shift = recording_renderer::last("gf_start_instance");
    // The shift is the negated point (3, 0, 0). A z of 0 shows that the half extent is not added
    // when the model has its own point.
    EXPECT_NEAR(shift->args[0], -3.0, 1e-4);
    EXPECT_NEAR(shift->args[2], 0.0, 1e-4);
}

TEST_F(ModelRender, HardwareWireframeKeepsTheInstanceFromOtherRenderers)
{
    HandModel hm;
    const int model = single_model(hm);
    // The recording renderer stands in for the stub renderer (mode 100).
    draw(model, MRF_NO_POLYS | MRF_HW_WIREFRAME);
    EXPECT_EQ(recording_renderer::count("gf_start_instance"), 0);
    EXPECT_EQ(recording_renderer::count("gf_end_instance"), 0);
    EXPECT_EQ(draws().size(), 1u);
    // Only the mode value changes. The recording functions stay installed, so the same log can be
    // counted, and TearDown resets gr_screen.
    gr_screen.mode = GR_OPENGL;
    draw(model, MRF_NO_POLYS | MRF_HW_WIREFRAME);
    EXPECT_EQ(recording_renderer::count("gf_start_instance"), 1);
    EXPECT_EQ(recording_renderer::count("gf_end_instance"), 1);
}

TEST_F(ModelRender, InsigniasOfTheDrawnLevelAfterTheSubmodels)
{
    HandModel hm;
    hm.add(-1);
    hm.add(-1);
    // Two detail levels with zero distances, so the draw stays at level 0.
    const int model = hm.install(16, {0, 1}, {0, 0});
    loaded_model *pm = hm.pm();
    pm->insignia_count = 2;
    for (int i = 0; i < 2; i++) {
        model_insignia &ins = pm->insignias[i];
        // One insignia for each level, otherwise identical, so the number of faces drawn tells
        // whether the other level's was left out.
        ins.detail_level = i;
        ins.face_count = 1;
        ins.vertex_count = 3;
        ins.faces[0][0] = 0;
        ins.faces[0][1] = 1;
        ins.faces[0][2] = 2;
        ins.vertices[0] = {0, 0, -1};
        ins.vertices[1] = {1, 0, -1};
        ins.vertices[2] = {0, 1, -1};
    }
    model_set_insignia_bitmap(77);
    draw(model, 0);
    // After the submodel's buffer: z-buffer mode 2, the bitmap, one face.
    const std::vector<recorded_call> &calls = recording_renderer::calls();
    // Positions in the call log, with -1 for not found. The comparisons below then fail if a step
    // is missing as well as if it is out of order.
    int buffer_at = -1, zbuffer_at = -1, bitmap_at = -1, faces = 0;
    for (int i = 0; i < (int)calls.size(); i++) {
        if (calls[i].slot == 66) {
            buffer_at = i;
        } else if (calls[i].slot == 31 && calls[i].args[0] == 2.0 && buffer_at >= 0 && zbuffer_at < 0) {
            zbuffer_at = i;
        } else if (calls[i].slot == 12 && calls[i].args[0] == 77.0) {
            bitmap_at = i;
        } else if (calls[i].slot == 26) {
            faces++;
        }
    }
    EXPECT_GT(zbuffer_at, buffer_at);
    EXPECT_GT(bitmap_at, zbuffer_at);
    // A count of 2 would mean that the insignia of level 1 was drawn too.
    EXPECT_EQ(faces, 1);

    // A full cloak takes the insignia away.
    model_setup_cloak(nullptr, 1, 255);
    draw(model, 0);
    EXPECT_EQ(recording_renderer::count("gf_textured_polygon"), 0);
    // The full cloak cleared the bitmap for good. It does not come back after the draw and would
    // have to be set again.
    EXPECT_EQ(model_render_get_insignia_bitmap(), -1);
}
