// Jump nodes: names and the level's list, their objects, colours by
// distance, the lookups and the level close.

#include "jumpnode/jumpnode.h"
#include "jumpnode/jumpnode_internal.h"

#include "hud/hud.h"
#include "support/object_world.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

namespace {

// Fixture that gives a test an empty jump node list and a blank gr_screen before and after it, so
// names count from 0 and a colour left by one test cannot satisfy the next one's expectation.
class JumpNodes : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        jumpnode_level_close();
        gr_screen = screen_info();
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        recording_renderer::install();
        // Each HUD level gets an alpha of its own to tell them apart.
        for (int level = 0; level < HUD_NUM_COLOR_LEVELS; level++) {
            // Levels 0, 1 and 2 get alphas 5, 15 and 25, and level 11 gets 115, so a test can read
            // the level used straight from current_color.alpha.
            gr_init_alphacolor(&Hud_level_colors[level], 0, 255, 0, 10 * level + 5, AC_TYPE_HALF);
        }
    }
    void TearDown() override
    {
        // Closing the level deletes the nodes' objects too, so it runs while the object world
        // below it still stands.
        jumpnode_level_close();
        gr_screen = screen_info();
        ObjectWorld::TearDown();
    }

    // The constructor links the node into jump_nodes and jumpnode_level_close takes it out again,
    // so a test keeps the pointer without deleting it.
    static jump_node *make_node(float x, float y, float z)
    {
        const vec3d pos = {x, y, z};
        return new jump_node(&pos);
    }
};

}  // namespace

TEST_F(JumpNodes, NamesCountFromZeroInCreationOrder)
{
    jump_node *a = make_node(0, 0, 0);
    jump_node *b = make_node(100, 0, 0);
    jump_node *c = make_node(0, 100, 0);
    EXPECT_STREQ(a->name, "Jump Node 0");
    EXPECT_STREQ(b->name, "Jump Node 1");
    EXPECT_STREQ(c->name, "Jump Node 2");
    EXPECT_EQ(num_jump_nodes, 3);
    EXPECT_EQ(jump_nodes.count, 3);
    EXPECT_EQ(jump_nodes.first, a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(jump_nodes.last, c);

    EXPECT_EQ(jumpnode_find("jump node 1"), b);
    EXPECT_EQ(jumpnode_find("JUMP NODE 2"), c);
    EXPECT_EQ(jumpnode_find("Jump Node 3"), nullptr);
    EXPECT_EQ(jumpnode_find(nullptr), nullptr);
}

TEST_F(JumpNodes, EachNodeHasAnObjectPointingBack)
{
    jump_node *node = make_node(5, 6, 7);
    ASSERT_GE(node->objnum, 0);
    const object *obj = &obj_array[node->objnum];
    EXPECT_EQ(obj->type, OBJ_JUMP_NODE);
    EXPECT_EQ(obj->jnp, node);
    EXPECT_EQ(obj->instance, -1);
    EXPECT_EQ(obj->parent, -1);
    EXPECT_TRUE(obj->flags & OBJ_FLAG_RENDERS);
    EXPECT_EQ(obj->pos.z, 7.0f);
    // The default model cannot be loaded here: no model, radius 0.
    EXPECT_EQ(node->modelnum, -1);
    EXPECT_EQ(obj->radius, 0.0f);
    // Default colour: opaque green, not used until asked for.
    EXPECT_EQ(node->display_color.green, 255);
    EXPECT_EQ(node->display_color.alpha, 255);
    EXPECT_EQ(node->flags, 0);
}

TEST_F(JumpNodes, WireframeAlphaFadesWithDistance)
{
    jump_node *node = make_node(0, 0, 0);
    node->modelnum = 0;  // drawn as if its model had loaded

    // Straight along one axis the quick distance is the distance.
    struct fade_case {
        float dist;
        int level;
    };
    // The cases fit 11.5 - 8 * (dist - 1000) / 6000, cut to a whole number and held within 3 to
    // 11: 2000 gives 10.17 and level 10, 3000 gives 8.83 and level 8, 5500 gives 5.5 and level 5,
    // while 9000 would give 0.83 and is held at 3.
    const fade_case cases[] = {
        {0.0f, 11},    {500.0f, 11},   {999.0f, 11},  {1000.0f, 11}, {2000.0f, 10},
        {3000.0f, 8},  {5500.0f, 5},   {7000.0f, 3},  {9000.0f, 3},  {10000.0f, 3},
        {20000.0f, 3},
    };
    for (const fade_case &c : cases) {
        EXPECT_EQ(jumpnode_alpha_level(c.dist), c.level) << c.dist;
        const vec3d eye = {0.0f, 0.0f, -c.dist};
        // No HUD level has alpha 1, since theirs end in 5, so a render that sets no colour shows
        // up as a mismatch.
        gr_screen.current_color.alpha = 1;
        jumpnode_render(node, &obj_array[node->objnum].pos, &eye);
        EXPECT_EQ(gr_screen.current_color.alpha, 10 * c.level + 5) << c.dist;
    }
    // 7000: -8 + 11.5 = 3.5, level 3; 6500: 3.67 + 0.5 gives 4.
    EXPECT_EQ(jumpnode_alpha_level(6500.0f), 4);
}

TEST_F(JumpNodes, CustomColourAndHudColour)
{
    jump_node *node = make_node(0, 0, 0);
    node->modelnum = 0;

    // Components are clamped to 0..255: 300 and 999 become 255, -5 becomes 0, and 128 passes
    // unchanged.
    jumpnode_set_color(node, 300, -5, 128, 999);
    EXPECT_TRUE(node->flags & JN_USE_DISPLAY_COLOR);
    EXPECT_EQ(node->display_color.red, 255);
    EXPECT_EQ(node->display_color.green, 0);
    EXPECT_EQ(node->display_color.blue, 128);
    EXPECT_EQ(node->display_color.alpha, 255);

    // The fade colours made by the fixture have red 0, so a red of 255 can only come from the
    // node's own colour.
    const vec3d near_eye = {0, 0, -10};
    jumpnode_render(node, &obj_array[node->objnum].pos, &near_eye);
    EXPECT_EQ(gr_screen.current_color.red, 255);
    EXPECT_EQ(gr_screen.current_color.blue, 128);

    // Without its own colour and without an eye: the HUD's colour.
    node->flags &= ~JN_USE_DISPLAY_COLOR;
    Hud_color_red = 12;
    Hud_color_green = 34;
    Hud_color_blue = 56;
    jumpnode_render(node, &obj_array[node->objnum].pos, nullptr);
    EXPECT_EQ(gr_screen.current_color.red, 12);
    EXPECT_EQ(gr_screen.current_color.green, 34);
    EXPECT_EQ(gr_screen.current_color.blue, 56);
    // The HUD colour is global and this fixture's own SetUp and TearDown do not set it, so the
    // test puts it back itself.
    Hud_color_red = 0;
    Hud_color_green = 255;
    Hud_color_blue = 0;
}

TEST_F(JumpNodes, HiddenNodesAndNodesWithoutModelsAreNotDrawn)
{
    jump_node *node = make_node(0, 0, 0);
    const vec3d eye = {0, 0, -500};
    // The alpha keeps this mark as long as rendering returns before it sets a colour. The node
    // still has modelnum -1 at this point.
    gr_screen.current_color.alpha = 1;
    jumpnode_render(node, &obj_array[node->objnum].pos, &eye);
    EXPECT_EQ(gr_screen.current_color.alpha, 1);

    node->modelnum = 0;
    node->flags |= JN_HIDE;
    jumpnode_render(node, &obj_array[node->objnum].pos, &eye);
    EXPECT_EQ(gr_screen.current_color.alpha, 1);
    jumpnode_render(nullptr, &obj_array[node->objnum].pos, &eye);
    EXPECT_EQ(gr_screen.current_color.alpha, 1);
}

TEST_F(JumpNodes, AModelThatCannotLoadChangesNothing)
{
    jump_node *node = make_node(0, 0, 0);
    // The 7 is a mark to recognise afterwards: a failed load must keep the old model number and
    // flags rather than leave the node half changed.
    node->modelnum = 7;
    node->flags = JN_SHOW_POLYS;
    jumpnode_set_model(node, "missing.tof", 0);
    EXPECT_EQ(node->modelnum, 7);
    EXPECT_EQ(node->flags, JN_SHOW_POLYS);
}

TEST_F(JumpNodes, ContainingNodeReachesTheObjectWithItsModelRadius)
{
    // Both nodes lie at the same point and the one without a model comes first in the list, so the
    // lookup has to pass it over to reach the second.
    jump_node *without_model = make_node(0, 0, 0);
    jump_node *with_model = make_node(0, 0, 0);
    with_model->modelnum = 0;  // radius 0 from the model service here
    (void)without_model;

    const int at_centre = make(OBJ_SHIP);
    EXPECT_EQ(jumpnode_find_containing(&obj_array[at_centre]), with_model);

    const int outside = make(OBJ_SHIP);
    obj_array[outside].pos = vec3d{0.0f, 0.5f, 0.0f};
    EXPECT_EQ(jumpnode_find_containing(&obj_array[outside]), nullptr);
    EXPECT_EQ(jumpnode_find_containing(nullptr), nullptr);
}

TEST_F(JumpNodes, LevelCloseDeletesNodesAndObjects)
{
    jump_node *a = make_node(0, 0, 0);
    jump_node *b = make_node(1, 0, 0);
    obj_merge_created_list();
    // The object numbers are copied now because the nodes no longer exist after the close.
    const int obj_a = a->objnum;
    const int obj_b = b->objnum;
    ASSERT_EQ(obj_array[obj_a].type, OBJ_JUMP_NODE);

    jumpnode_level_close();
    EXPECT_EQ(num_jump_nodes, 0);
    EXPECT_EQ(jump_nodes.count, 0);
    EXPECT_EQ(jump_nodes.first, nullptr);
    EXPECT_EQ(jump_nodes.last, nullptr);
    EXPECT_EQ(obj_array[obj_a].type, OBJ_NONE);
    EXPECT_EQ(obj_array[obj_b].type, OBJ_NONE);

    // The next level numbers from 0 again.
    jump_node *next = make_node(0, 0, 0);
    EXPECT_STREQ(next->name, "Jump Node 0");
}
