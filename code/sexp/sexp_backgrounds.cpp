// Mission-language operators: background bitmaps and suns added while the
// mission runs. The index the new sky instance will have goes into a number
// variable, so that later formulas can remove the instance again.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"
#include "sexp/sexp_support.h"

#include "globalincs/pstypes.h"
#include "starfield/starfield.h"

#include <cstdio>

// The argument after node, or -1.
static int next_arg(int node)
{
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

static float clamp_float(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

static int clamp_int(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Whole degrees to radians after one turn is taken off (the remainder keeps
// the sign of the angle).
static float sky_angle(int degrees)
{
    return (float)(degrees % 360) * 3.14159f / 180.0f;
}

// Reads pitch, bank and heading from node on; returns the node after them.
static int read_sky_angles(int node, angles *ang)
{
    ang->p = sky_angle(sexp_eval_num(node));
    node = next_arg(node);
    ang->b = sky_angle(sexp_eval_num(node));
    node = next_arg(node);
    ang->h = sky_angle(sexp_eval_num(node));
    return next_arg(node);
}

// The number variable that receives the new instance's index: the slot, or
// -1 with a warning. A mission may name any variable here.
static int sky_index_variable(int node, const char *op_name)
{
    const int slot = sexp_variable_slot_of_node(node, op_name);
    if (slot >= 0 && !(Sexp_variables[slot].type & SEXP_VARIABLE_NUMBER)) {
        Warning("%s: Variable %s must be a number variable!", op_name, Sexp_variables[slot].name);
        return -1;
    }
    return slot;
}

// Stores the index the next instance of that kind will have.
static void store_next_index(int slot, int is_sun)
{
    char text[TOKEN_LENGTH];
    snprintf(text, sizeof(text), "%d", starfield_count(is_sun, 0));
    sexp_set_variable_text(slot, text);
}

static int sexp_op_add_background_bitmap(int node, int, int)
{
    const char *name = sexp_node_text(node);
    if (!name || starfield_find_bitmap(name) < 0) {
        Warning("sexp-add-background-bitmap: Background bitmap %s not found!", name ? name : "");
        return 1;
    }
    starfield_list_entry entry = {};
    snprintf(entry.name, sizeof(entry.name), "%s", name);
    int n = read_sky_angles(next_arg(node), &entry.ang);
    entry.scale_x = clamp_float((float)sexp_eval_num(n) / 100.0f, 0.1f, 18.0f);
    n = next_arg(n);
    entry.scale_y = clamp_float((float)sexp_eval_num(n) / 100.0f, 0.1f, 18.0f);
    n = next_arg(n);
    entry.div_x = clamp_int(sexp_eval_num(n), 1, 5);
    n = next_arg(n);
    entry.div_y = clamp_int(sexp_eval_num(n), 1, 5);
    const int slot = sky_index_variable(next_arg(n), "sexp-add-background-bitmap");
    if (slot < 0) {
        return 1;
    }
    store_next_index(slot, 0);
    if (!starfield_add_bitmap(&entry)) {
        Warning("Unable to add starfield bitmap: '%s'!", name);
    }
    return 1;
}

static int sexp_op_add_sun_bitmap(int node, int, int)
{
    const char *name = sexp_node_text(node);
    if (!name || starfield_find_sun(name) < 0) {
        Warning("sexp-add-sun-bitmap: Sun %s not found!", name ? name : "");
        return 1;
    }
    starfield_list_entry entry = {};
    snprintf(entry.name, sizeof(entry.name), "%s", name);
    const int n = read_sky_angles(next_arg(node), &entry.ang);
    entry.scale_x = clamp_float((float)sexp_eval_num(n) / 100.0f, 0.1f, 50.0f);
    entry.scale_y = entry.scale_x;
    entry.div_x = 1;
    entry.div_y = 1;
    const int slot = sky_index_variable(next_arg(n), "sexp-add-sun-bitmap");
    if (slot < 0) {
        return 1;
    }
    store_next_index(slot, 1);
    if (!starfield_add_sun(&entry)) {
        Warning("Unable to add sun: '%s'!", name);
    }
    return 1;
}

static const sexp_body_row Sexp_background_bodies[] = {
    {OP_ADD_BACKGROUND_BITMAP, sexp_op_add_background_bitmap},
    {OP_ADD_SUN_BITMAP, sexp_op_add_sun_bitmap},
};

static const sexp_help_text Sexp_background_help[] = {
    {OP_ADD_BACKGROUND_BITMAP,
     "add-background-bitmap\r\n\tAdds a background bitmap to the sky and stores its index, for "
     "remove-background-bitmap, in a number variable.\r\n\r\nTakes 9 arguments...\r\n"
     "\t1:\tName of the background bitmap.\r\n\t2:\tPitch in degrees.\r\n\t3:\tBank in degrees.\r\n"
     "\t4:\tHeading in degrees.\r\n\t5:\tX scale in percent (10 to 1800).\r\n"
     "\t6:\tY scale in percent (10 to 1800).\r\n\t7:\tX divisions (1 to 5).\r\n\t8:\tY divisions (1 to 5).\r\n"
     "\t9:\tNumber variable that receives the index."},
    {OP_ADD_SUN_BITMAP,
     "add-sun-bitmap\r\n\tAdds a sun to the sky and stores its index, for remove-sun-bitmap, in a number "
     "variable.\r\n\r\nTakes 6 arguments...\r\n\t1:\tName of the sun.\r\n\t2:\tPitch in degrees.\r\n"
     "\t3:\tBank in degrees.\r\n\t4:\tHeading in degrees.\r\n\t5:\tScale in percent (10 to 5000).\r\n"
     "\t6:\tNumber variable that receives the index."},
};

void sexp_family_backgrounds_register()
{
    sexp_register_operator_bodies(Sexp_background_bodies,
                                  (int)(sizeof(Sexp_background_bodies) / sizeof(Sexp_background_bodies[0])));
    sexp_register_help_texts(Sexp_background_help,
                             (int)(sizeof(Sexp_background_help) / sizeof(Sexp_background_help[0])));
}
