// Jump nodes: creation, lookups, drawing and the level's list.

#include "jumpnode/jumpnode.h"
#include "jumpnode/jumpnode_internal.h"

#include "hud/hud.h"
#include "localization/localize.h"
#include "model/model.h"

#include <cstdio>
#include <strings.h>

// Keeps the level's jump nodes in a doubly linked list that constructing a node appends to and
// destroying it unlinks from. Each node is tied both ways to an object: objnum indexes obj_array,
// and that entry's jnp points back. The node stores no position, so the containment test reads it
// from the object, while drawing takes it from the caller. Lookups walk the list from its head,
// and level close empties it along with the objects.
jump_node_list jump_nodes = {nullptr, nullptr, 0};
int num_jump_nodes = 0;

static void jumpnode_list_append(jump_node *node)
{
    node->prev = jump_nodes.last;
    node->next = nullptr;
    if (jump_nodes.last) {
        jump_nodes.last->next = node;
    } else {
        jump_nodes.first = node;
    }
    jump_nodes.last = node;
    jump_nodes.count++;
}

// 1 when the node is linked into jump_nodes.
static int jumpnode_is_linked(const jump_node *node)
{
    // A lone node has neither neighbour, so only the comparison with the head recognises it as
    // linked.
    return node->prev || node->next || jump_nodes.first == node;
}

static void jumpnode_list_unlink(jump_node *node)
{
    // Lets a node be unlinked twice, as happens at level close. Without it, a detached node's null
    // links would clear both ends of the list and lower the count again.
    if (!jumpnode_is_linked(node)) {
        return;
    }
    if (node->prev) {
        node->prev->next = node->next;
    } else {
        jump_nodes.first = node->next;
    }
    if (node->next) {
        node->next->prev = node->prev;
    } else {
        jump_nodes.last = node->prev;
    }
    node->next = nullptr;
    node->prev = nullptr;
    jump_nodes.count--;
}

jump_node::jump_node(const vec3d *pos)
    : next(nullptr), prev(nullptr), list_reserved(0), modelnum(-1), objnum(-1), flags(0)
{
    // Uses the count before it is raised below, so the first node gets number 0. The name must be
    // set before the model load, whose warning prints it.
    snprintf(name, sizeof(name), XSTR("Jump Node %d", 632), num_jump_nodes);

    float radius = 0.0f;
    modelnum = model_load(JN_DEFAULT_MODEL, 0, nullptr, 0, 0);
    if (modelnum < 0) {
        Warning("Could not load default model for %s", name);
        modelnum = -1;
    } else {
        radius = model_get_radius(modelnum);
    }

    gr_init_alphacolor(&display_color, 0, 255, 0, 255, AC_TYPE_HALF);

    objnum = obj_create(OBJ_JUMP_NODE, -1, -1, nullptr, pos, radius, OBJ_FLAG_RENDERS);
    // Without an object the node is still listed and can be found by name, but the containment
    // test skips it.
    if (objnum >= 0) {
        obj_array[objnum].jnp = this;
    }

    jumpnode_list_append(this);
    num_jump_nodes++;
}

jump_node::~jump_node()
{
    jumpnode_list_unlink(this);
}

void jumpnode_set_model(jump_node *node, const char *model_name, int show_polys)
{
    if (!node || !model_name) {
        return;
    }
    // The new model is loaded before the old one is given up, so a failed load leaves the node as
    // it was.
    const int new_model = model_load(model_name, 0, nullptr, 0, 0);
    if (new_model < 0) {
        Warning("Couldn't load model file %s for jump node %s", model_name, node->name);
        return;
    }
    if (node->modelnum >= 0) {
        model_unload(node->modelnum);
    }
    node->modelnum = new_model;
    node->flags |= JN_SPECIAL_MODEL;
    if (show_polys) {
        node->flags |= JN_SHOW_POLYS;
    } else {
        node->flags &= ~JN_SHOW_POLYS;
    }
}

static int jumpnode_clamp_255(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

void jumpnode_set_color(jump_node *node, int r, int g, int b, int alpha)
{
    if (!node) {
        return;
    }
    // Until this bit is set, drawing ignores display_color, including the green given by the
    // constructor.
    node->flags |= JN_USE_DISPLAY_COLOR;
    gr_init_alphacolor(&node->display_color, jumpnode_clamp_255(r), jumpnode_clamp_255(g), jumpnode_clamp_255(b),
                       jumpnode_clamp_255(alpha), AC_TYPE_HALF);
}

jump_node *jumpnode_find(const char *name)
{
    if (!name) {
        return nullptr;
    }
    for (jump_node *node = jump_nodes.first; node; node = node->next) {
        if (!strcasecmp(node->name, name)) {
            return node;
        }
    }
    return nullptr;
}

jump_node *jumpnode_find_containing(const object *obj)
{
    if (!obj) {
        return nullptr;
    }
    for (jump_node *node = jump_nodes.first; node; node = node->next) {
        if (node->modelnum < 0 || node->objnum < 0) {
            continue;
        }
        // Measured from the current model, so a replacement model changes the reach at once.
        const float radius = model_get_radius(node->modelnum);
        if (vec3d_dist(&obj->pos, &obj_array[node->objnum].pos) <= radius) {
            return node;
        }
    }
    return nullptr;
}

int jumpnode_alpha_level(float dist)
{
    if (dist < JN_FADE_NEAR) {
        return JN_ALPHA_LEVEL_NEAR;
    }
    if (dist > JN_FADE_FAR) {
        return JN_ALPHA_LEVEL_FAR;
    }
    // Eleven levels over the first 1000 units, falling by 12 levels over the
    // next 9000; rounded, then kept visible.
    const int level = (int)((dist - JN_FADE_NEAR) * -12.0f / (JN_FADE_FAR - JN_FADE_NEAR) +
                            (float)JN_ALPHA_LEVEL_NEAR + 0.5f);
    // At 4000 the sum is -4 + 11 + 0.5 = 7.5, cut to 7. At 7750 it is 2.5, cut to 2 and raised to
    // 3, so the level stays at 3 from there outwards.
    return level <= 2 ? JN_ALPHA_LEVEL_FAR : level;
}

void jumpnode_render(jump_node *node, const vec3d *pos, const vec3d *eye)
{
    if (!node || (node->flags & JN_HIDE) || node->modelnum < 0) {
        return;
    }

    // The node's own colour wins over the distance fade, even when an eye is given.
    if (node->flags & JN_USE_DISPLAY_COLOR) {
        gr_set_color_record(&node->display_color);
    } else if (eye) {
        const float dist = vec3d_dist_quick(eye, pos);
        gr_set_color_record(&Hud_level_colors[jumpnode_alpha_level(dist)]);
    } else {
        gr_set_color(Hud_color_red, Hud_color_green, Hud_color_blue);
    }

    uint render_flags;
    if (node->flags & JN_SHOW_POLYS) {
        render_flags = MRF_LOCK_DETAIL | MRF_UNLIT;
    } else {
        render_flags = MRF_LOCK_DETAIL | MRF_NO_POLYS | MRF_UNLIT | MRF_OUTLINE_NO_COLOR | MRF_NO_CULL;
    }
    model_render(node->modelnum, &vmd_identity_matrix, pos, render_flags, -1, -1, nullptr);
}

void jumpnode_level_close()
{
    while (jump_nodes.first) {
        jump_node *node = jump_nodes.first;
        // The slot is deleted only if it still holds this node's object, since the index alone
        // does not prove that.
        if (node->objnum >= 0 && obj_array[node->objnum].type == OBJ_JUMP_NODE && obj_array[node->objnum].jnp == node) {
            obj_array[node->objnum].jnp = nullptr;
            obj_delete(node->objnum);
        }
        jumpnode_list_unlink(node);
        // The destructor does not touch this counter, so it is lowered here.
        num_jump_nodes--;
        delete node;
    }
    if (num_jump_nodes != 0) {
        Warning("Num_jump_nodes should be 0, but is actually %d.", num_jump_nodes);
    }
}
