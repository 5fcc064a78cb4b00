// The object render pass: culling by clip codes, far-to-near order, the
// viewer's own ship, the nebula fog around each object, through the
// recording renderer.

#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "nebula/neb.h"
#include "support/object_world.h"
#include "support/recording_renderer.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Rendered;
// Renderer calls recorded before each render call.
std::vector<size_t> Calls_before_render;

void record_render(object *obj)
{
    Rendered.push_back(OBJ_INDEX(obj));
    Calls_before_render.push_back(recording_renderer::calls().size());
}

class RenderPass : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        Rendered.clear();
        Calls_before_render.clear();
        gr_screen = screen_info();
        gr_screen.rendering_to_texture = -1;
        recording_renderer::install();
        gr_init_screen(GR_640, GR_STUB, 400, 400);
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
        recording_renderer::clear();
        viewer_obj = nullptr;
        Viewer_mode = 0;
        Neb2_render_mode = 0;
    }
    void TearDown() override
    {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        gr_screen = screen_info();
        viewer_obj = nullptr;
        Viewer_mode = 0;
        Neb2_render_mode = 0;
        ObjectWorld::TearDown();
    }

    int place(int type, float x, float y, float z, float radius, int instance = -1)
    {
        const int objnum = make(type, instance, OBJ_FLAG_RENDERS);
        obj_array[objnum].pos = vec3d{x, y, z};
        obj_array[objnum].radius = radius;
        return objnum;
    }
};

}  // namespace

TEST_F(RenderPass, DrawsFarthestFirstAfterFullDepthBuffering)
{
    const int near_one = place(OBJ_WEAPON, 0, 0, 100, 1);
    const int far_one = place(OBJ_WEAPON, 5, 0, 300, 1);
    const int middle = place(OBJ_DEBRIS, 0, -5, 200, 1);
    bool viewer_last = true;
    obj_render_all(record_render, &viewer_last);

    EXPECT_EQ(Rendered, (std::vector<int>{far_one, middle, near_one}));
    EXPECT_FALSE(viewer_last);
    EXPECT_EQ(obj_render_count, 3);
    ASSERT_EQ(recording_renderer::count("gf_zbuffer_set"), 1);
    EXPECT_EQ(recording_renderer::last("gf_zbuffer_set")->args[0], 3.0);
    // The depth mode is set before the first object is drawn.
    EXPECT_GE(Calls_before_render[0], 1u);
    for (int objnum : Rendered) {
        EXPECT_TRUE(obj_array[objnum].flags & OBJ_FLAG_WAS_RENDERED);
    }

    // The list keeps the depths along the eye's forward axis.
    const obj_render_entry &entry = obj_render_list[obj_render_order[0]];
    EXPECT_EQ(entry.obj, &obj_array[far_one]);
    EXPECT_FLOAT_EQ(entry.z, 300.0f);
    EXPECT_FLOAT_EQ(entry.min_z, 299.0f);
    EXPECT_FLOAT_EQ(entry.max_z, 301.0f);
}

TEST_F(RenderPass, OrderFollowsTheFarthestPointAndFireballsComeNearer)
{
    // A large ship whose far side lies beyond a small far object comes first.
    const int small_far = place(OBJ_WEAPON, 0, 0, 400, 1);
    const int big = place(OBJ_ASTEROID, 0, 0, 300, 150);
    // A fireball is taken twice its radius nearer: 210 - 20 + 10 = 200 < 205.
    const int ship = place(OBJ_DEBRIS, 0, 0, 195, 10);
    const int ball = place(OBJ_FIREBALL, 0, 0, 210, 10);
    obj_render_all(record_render, nullptr);
    EXPECT_EQ(Rendered, (std::vector<int>{big, small_far, ship, ball}));
}

TEST_F(RenderPass, CullsByClipCodes)
{
    const int ahead = place(OBJ_WEAPON, 0, 0, 100, 1);
    const int behind = place(OBJ_WEAPON, 0, 0, -100, 1);
    const int far_left = place(OBJ_WEAPON, -500, 0, 100, 1);
    const int far_above = place(OBJ_WEAPON, 0, 400, 100, 1);
    // Every corner off screen, but on different sides: not culled.
    const int around_eye = place(OBJ_ASTEROID, 0, 0, -2, 10);
    // Partly on screen across the left edge.
    const int straddling = place(OBJ_WEAPON, -100, 0, 100, 10);
    const int hidden = make(OBJ_WEAPON, -1, 0);
    obj_array[hidden].pos = vec3d{0, 0, 50};
    obj_array[behind].flags |= OBJ_FLAG_WAS_RENDERED;

    obj_render_all(record_render, nullptr);
    std::vector<int> drawn = Rendered;
    std::sort(drawn.begin(), drawn.end());
    std::vector<int> expected = {ahead, around_eye, straddling};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
    EXPECT_FALSE(obj_array[behind].flags & OBJ_FLAG_WAS_RENDERED);
    EXPECT_FALSE(obj_array[far_left].flags & OBJ_FLAG_WAS_RENDERED);
    EXPECT_FALSE(obj_array[far_above].flags & OBJ_FLAG_WAS_RENDERED);
}

TEST_F(RenderPass, NothingVisibleSetsNoDepthMode)
{
    place(OBJ_WEAPON, 0, 0, -100, 1);
    obj_render_all(record_render, nullptr);
    EXPECT_TRUE(Rendered.empty());
    EXPECT_EQ(obj_render_count, 0);
    EXPECT_EQ(recording_renderer::count("gf_zbuffer_set"), 0);
}

TEST_F(RenderPass, ViewersOwnShipIsLeftForLastInCockpitViews)
{
    const int own = make_ship(0, OBJ_FLAG_RENDERS);
    obj_array[own].pos = vec3d{0, 0, 10};
    const int other = place(OBJ_WEAPON, 0, 0, 50, 1);
    viewer_obj = &obj_array[own];
    Ship_classes[0].flags2 = SCF2_SHOW_SHIP;

    struct view_case {
        int mode;
        bool left_for_last;
    };
    const view_case cases[] = {
        {0, true},
        {0x80, true},           // top view
        {0x400, true},          // right view
        {VM_OTHER_SHIP, true},
        {VM_EXTERNAL, false},
        {VM_CHASE, false},
    };
    for (const view_case &c : cases) {
        Viewer_mode = c.mode;
        Rendered.clear();
        bool viewer_last = false;
        obj_render_all(record_render, &viewer_last);
        EXPECT_EQ(viewer_last, c.left_for_last) << c.mode;
        if (c.left_for_last) {
            EXPECT_EQ(Rendered, (std::vector<int>{other})) << c.mode;
        } else {
            EXPECT_EQ(Rendered, (std::vector<int>{other, own})) << c.mode;
        }
        // Drawn now or later, it counts as rendered.
        EXPECT_TRUE(obj_array[own].flags & OBJ_FLAG_WAS_RENDERED);
    }

    // A class that does not show itself is simply drawn.
    Viewer_mode = 0;
    Ship_classes[0].flags2 = 0;
    Rendered.clear();
    bool viewer_last = true;
    obj_render_all(record_render, &viewer_last);
    EXPECT_FALSE(viewer_last);
    EXPECT_EQ(Rendered, (std::vector<int>{other, own}));
}

TEST_F(RenderPass, NebulaFogIsSetPerObjectAndSwitchedOffAfterwards)
{
    place(OBJ_WEAPON, 0, 0, 100, 1);
    place(OBJ_WEAPON, 0, 0, 200, 1);
    Mission_info.flags = MISSION_FLAG_FULLNEB;
    Neb2_render_mode = 4;

    // The fog range differs from the renderer's: set before each object.
    gr_screen.fog_near = 5.0f;
    gr_screen.fog_far = 50.0f;
    gr_init_color(&gr_screen.current_fog_color, 30, 52, 157);
    obj_render_all(record_render, nullptr);
    ASSERT_EQ(Rendered.size(), 2u);
    std::vector<std::string> fog_calls;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_fog") {
            fog_calls.push_back(c.describe());
        }
    }
    ASSERT_EQ(fog_calls.size(), 3u);
    // A weapon's range is 10 to 500.
    EXPECT_EQ(fog_calls[0], "gf_set_fog(1, 30, 52, 157, 10, 500)");
    EXPECT_EQ(fog_calls[2], "gf_set_fog(0, 0, 0, 0, -1, -1)");
    // Each object's fog is in place when it is drawn.
    EXPECT_EQ(recording_renderer::calls()[Calls_before_render[0] - 1].name, "gf_set_fog");
    EXPECT_EQ(recording_renderer::calls()[Calls_before_render[1] - 1].name, "gf_set_fog");

    // The same range as the renderer's: only the switch-off.
    recording_renderer::clear();
    gr_screen.fog_near = 10.0f;
    gr_screen.fog_far = 500.0f;
    obj_render_all(record_render, nullptr);
    EXPECT_EQ(recording_renderer::count("gf_set_fog"), 1);

    // Outside a nebula, or with the nebula off: no fog at all.
    recording_renderer::clear();
    Neb2_render_mode = 0;
    obj_render_all(record_render, nullptr);
    EXPECT_EQ(recording_renderer::count("gf_set_fog"), 0);
    Neb2_render_mode = 4;
    Mission_info.flags = 0;
    obj_render_all(record_render, nullptr);
    EXPECT_EQ(recording_renderer::count("gf_set_fog"), 0);
}
