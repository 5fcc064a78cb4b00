// Brackets around objects and the targeted subsystem.

#include "hud/hudbrackets.h"
#include "hud/hudbrackets_internal.h"

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "jumpnode/jumpnode.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "weapon/emp.h"
#include "weapon/weapon.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Minimum bracket sizes (width and height) by base resolution, 640 then 1024.
static const int Bracket_min_size[2] = {20, 30};
// Indexed by res_index(): 12 for the 640 base, 24 for the 1024 base. It is compared with sizes
// already brought back to base-resolution units.
static const int Subsys_bracket_min_size[2] = {12, 24};
int Attacker_tick_bitmap = -1;
int Target_bracket_drawn = 0;

// Gauge of the attacker ticks ("attacking target count").
#define HUD_GAUGE_ATTACKING_TARGET_COUNT 34
// Longer counts look the same as exactly this many: the column stops at four ticks.
#define ATTACKER_TICKS_MAX 4

namespace {

int res_index()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// The end points are screen pixels already scaled by hud_draw_corner_brackets, so the last
// argument turns resizing off.
void gradient(int x1, int y1, int x2, int y2)
{
    gr_screen.gf_gradient_line(x1, y1, x2, y2, false);
}

// Unlike gradient(), this takes base-resolution coordinates and leaves the scaling to the graphics
// call.
void line(int x1, int y1, int x2, int y2)
{
    gr_screen.gf_line(x1, y1, x2, y2, true);
}

// Null or empty text draws nothing, so a caller can pass on a line that target_info_lines left
// blank.
void text_at(int x, int y, const char *text)
{
    if (text && text[0]) {
        gr_screen.gf_string(x, y, text, true);
    }
}

// Works on a private copy because strip_name_suffix edits the buffer it is given, and the class
// tables must keep their full names. A null source gives an empty string.
void copy_stripped(char *dst, size_t size, const char *src)
{
    std::snprintf(dst, size, "%s", src ? src : "");
    strip_name_suffix(dst);
}

// The two lines of target information beside the brackets.
void target_info_lines(const object *objp, char *line1, char *line2, size_t size)
{
    // Emptied first, so that every early return below leaves two valid strings.
    line1[0] = 0;
    line2[0] = 0;
    switch (objp->type) {
    case OBJ_SHIP: {
        const ship *shipp = ship_of_object(objp);
        if (!shipp) {
            return;
        }
        // With the option on, a ship in a wing has its name withheld when the player's team
        // attacks its team; a ship outside a wing (wingnum below 0) keeps its name. The second
        // line is filled in either way.
        const bool hide_name =
            Cmdline_merova && shipp->wingnum >= 0 && Player_ship && iff_attacks(Player_ship->team, shipp->team);
        if (!hide_name) {
            std::snprintf(line1, size, "%s", shipp->ship_name);
        }
        // A valid alternative type takes the place of the class name; a negative index or one past
        // the table falls back to the class.
        if (shipp->alt_type >= 0 && shipp->alt_type < Num_alt_type_names) {
            char alt[NAME_LENGTH];
            mission_alt_type_get(shipp->alt_type, alt);
            std::snprintf(line2, size, "%s", alt);
        } else {
            copy_stripped(line2, size, Ship_classes[shipp->ship_class].name);
        }
        return;
    }
    case OBJ_WEAPON:
        if (objp->instance >= 0 && objp->instance < MAX_WEAPONS) {
            const int wc = Weapons[objp->instance].weapon_info_index;
            if (wc >= 0 && wc < MAX_WEAPON_TYPES) {
                copy_stripped(line1, size, Weapon_classes[wc].name);
            }
        }
        return;
    case OBJ_ASTEROID: {
        // Types 0 to 2 count as asteroids. The instance is range-checked before it indexes the
        // table, and one out of range is labelled as debris.
        const bool generic = objp->instance >= 0 && objp->instance < MAX_ASTEROIDS &&
                             Asteroids[objp->instance].type_index >= 0 && Asteroids[objp->instance].type_index <= 2;
        std::snprintf(line1, size, "%s", generic ? "Asteroid" : XSTR("Debris", 348));
        return;
    }
    case OBJ_DEBRIS:
        std::snprintf(line1, size, "%s", XSTR("Debris", 348));
        return;
    case OBJ_JUMP_NODE:
        if (objp->jnp) {
            std::snprintf(line1, size, "%s", objp->jnp->name);
        }
        return;
    default:
        return;
    }
}

}  // namespace

// Eight arms run from the corners inward. For a rectangle from x 100 to 180 an arm is 80 / 4 = 20
// pixels: the left one covers 100 to 119, the right one 180 back to 161.
void hud_draw_corner_brackets(int x1, int y1, int x2, int y2, int resize)
{
    // Both corners are scaled before the quarter lengths are taken, so the arms keep their
    // proportion to the rectangle on screen.
    if (resize || gr_screen.rendering_to_texture != -1) {
        gr_resize_screen_pos(&x1, &y1);
        gr_resize_screen_pos(&x2, &y2);
    }
    const int w = (x2 - x1) / 4;
    const int h = (y2 - y1) / 4;
    const int right = gr_screen.clip_right;
    const int bottom = gr_screen.clip_bottom;
    if (x1 + w > 0 && x1 < right) {
        gradient(x1, y1, x1 + w - 1, y1);
        gradient(x1, y2, x1 + w - 1, y2);
    }
    if (x2 - w < right && x2 > 0) {
        gradient(x2, y1, x2 - w + 1, y1);
        gradient(x2, y2, x2 - w + 1, y2);
    }
    if (y1 + h > 0 && y1 < bottom) {
        gradient(x1, y1, x1, y1 + h - 1);
        gradient(x2, y1, x2, y1 + h - 1);
    }
    if (y2 - h < bottom && y2 > 0) {
        gradient(x1, y2, x1, y2 - h + 1);
        gradient(x2, y2, x2, y2 - h + 1);
    }
}

void hud_draw_bracket_distance(int x, int y, float distance)
{
    if (x < 0 || y < 0 || x > gr_screen.clip_right || y > gr_screen.clip_bottom) {
        return;
    }
    char text[32];
    // Adding a half before truncating rounds to the nearest unit: 1249.6 is shown as 1250.
    std::snprintf(text, sizeof(text), "%d", (int)(distance + 0.5f));
    // Must come before the measuring, since it may change the text and the width has to be that of
    // the text drawn.
    hud_text_fix_ones(text);
    int w = 0;
    gr_get_string_size(&w, nullptr, text);
    // The text ends at x + 2: 30 pixels wide at x 300, it starts at 272.
    text_at(x + 2 - w, y + (Target_bracket_drawn ? 8 : 4), text);
}

void hud_draw_target_brackets(int x1, int y1, int x2, int y2, int w_correction, int h_correction, float distance,
                              int objnum)
{
    // Rejects a rectangle only when both edges lie beyond the same side, so one that is partly
    // visible goes on. This is done while the coordinates are still screen pixels, the unit of the
    // clip limits.
    if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 > gr_screen.clip_right && x2 > gr_screen.clip_right) ||
        (y1 > gr_screen.clip_bottom && y2 > gr_screen.clip_bottom)) {
        return;
    }
    // From here on everything is in base-resolution units, which the minimum sizes, the tick
    // spacing and the text offsets assume.
    gr_unsize_screen_pos(&x1, &y1);
    gr_unsize_screen_pos(&x2, &y2);
    int width = x2 - x1;
    int height = y2 - y1;
    const int base_w = gr_screen.res == GR_1024 ? 1024 : 640;
    const int base_h = gr_screen.res == GR_1024 ? 768 : 480;
    // An object that fills the whole screen in both directions gets no brackets, ticks or
    // information.
    if (width >= base_w && height >= base_h) {
        return;
    }
    const int min_size = Bracket_min_size[res_index()];
    // Small rectangles grow about their own centre: a width of 10 with a minimum of 20 moves each
    // side out by 5.
    if (width < min_size) {
        const int grow = (min_size - width) / 2;
        x1 -= grow;
        x2 += grow;
    }
    if (height < min_size) {
        const int grow = (min_size - height) / 2;
        y1 -= grow;
        y2 += grow;
    }
    // The corrections apply to the brackets and the distance only; x1 to y2 stay uncorrected for
    // the ticks and text below.
    hud_draw_corner_brackets(x1 - w_correction, y1 - h_correction, x2 + w_correction, y2 + h_correction, 1);
    if (distance > 0.0f) {
        hud_draw_bracket_distance(x2 + w_correction, y2 + h_correction, distance);
    }
    // The index must be in range before obj_array is read; -1 ends the drawing here.
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    const object *objp = &obj_array[objnum];
    if (hud_gauge_is_active(HUD_GAUGE_ATTACKING_TARGET_COUNT)) {
        const int count = ai_count_attackers(objnum);
        if (Attacker_tick_bitmap < 0) {
            Attacker_tick_bitmap = bm_load("attacker");
            if (Attacker_tick_bitmap < 0) {
                return;
            }
        }
        // One attacker is left out of the count unless the target is a ship that the player's team
        // does not attack. With three attackers, a hostile ship shows two ticks and a friendly one
        // three.
        int own = 1;
        const ship *shipp = ship_of_object(objp);
        if (shipp && Player_ship && !iff_attacks(Player_ship->team, shipp->team)) {
            own = 0;
        }
        if (count > own) {
            int n = count - own;
            // Six attackers on a hostile give n = 5, cut to 4. The raised y1 also lifts the
            // information text drawn later.
            if (n >= ATTACKER_TICKS_MAX) {
                n = ATTACKER_TICKS_MAX;
                y1 -= 3;
            }
            for (int i = 0; i < n; i++) {
                // Asked for each tick, so single ticks can drop out under EMP; the others keep
                // their places because the position follows i.
                if (!emp_gauge_visible()) {
                    continue;
                }
                int tx = x2 + 3;
                int ty = y1 + 7 * i;
                emp_jitter_position(&tx, &ty);
                gr_screen.gf_set_bitmap(Attacker_tick_bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
                gr_screen.gf_alpha_bitmap(tx, ty, true, false);
            }
            // Moves the information text clear of the tick column; without ticks it starts right
            // beside the brackets.
            x2 += 7;
        }
    }
    if (Cmdline_targetinfo) {
        // One size is passed for both buffers, so they must stay equally long.
        char line1[64], line2[64];
        target_info_lines(objp, line1, line2, sizeof(line1));
        text_at(x2 + 3, y1, line1);
        // Keeps its own row even when the first line is blank, as with a withheld name.
        text_at(x2 + 3, y1 + 9, line2);
    }
}

void hud_draw_square_brackets(int x1, int y1, int x2, int y2, int thick)
{
    const int w = (x2 - x1) / 4;
    const int h = (y2 - y1) / 4;
    line(x1, y1, x1 + w, y1);
    line(x2, y1, x2 - w, y1);
    if (thick) {
        line(x1, y1 + 1, x1 + w, y1 + 1);
        line(x2, y1 + 1, x2 - w, y1 + 1);
    }
    line(x1, y2, x1 + w, y2);
    line(x2, y2, x2 - w, y2);
    if (!thick) {
        // The verticals start one pixel in, because the horizontal arms already cover the corner
        // pixels.
        line(x1, y1 + 1, x1, y1 + h);
        line(x1, y2 - 1, x1, y2 - h);
        line(x2, y1 + 1, x2, y1 + h);
        line(x2, y2 - 1, x2, y2 - h);
        return;
    }
    line(x1, y2 - 1, x1 + w, y2 - 1);
    line(x2, y2 - 1, x2 - w, y2 - 1);
    // The second column of each side lies inward, like the second row. The verticals start two
    // pixels in, past both rows.
    for (int column : {x1, x1 + 1, x2, x2 - 1}) {
        line(column, y1 + 2, column, y1 + h);
        line(column, y2 - 2, column, y2 - h);
    }
}

void hud_draw_diamond_brackets(int x1, int y1, int x2, int y2, int flag)
{
    (void)flag;
    const int hw = (int)((x2 - x1) * 0.5f + 0.5f);
    const int hh = (int)((y2 - y1) * 0.5f + 0.5f);
    const int cx = x1 + hw;
    const int cy = y1 + hh;
    const float side = (float)std::hypot((double)hw, (double)hh);
    if (side <= 0.0f) {
        return;  // a point: nothing to stroke
    }
    // t / side is always 0.125, so dx and dy come to an eighth of the width and height, rounded. A
    // box from 0 to 80 gives dx = dy = 10 and a top stroke from (30, 10) to the tip at (40, 0).
    const float t = side * 0.125f;
    const int dx = (int)((x2 - x1) * t / side + 0.5f);
    const int dy = (int)((y2 - y1) * t / side + 0.5f);
    line(cx - dx, y1 + dy, cx, y1);
    line(x1 + dx, cy - dy, x1, cy);
    line(cx + dx, y1 + dy, cx, y1);
    line(x2 - dx, cy - dy, x2, cy);
    line(x1 + dx, cy + dy, x1, cy);
    line(cx - dx, y2 - dy, cx, y2);
    line(x2 - dx, cy + dy, x2, cy);
    line(cx + dx, y2 - dy, cx, y2);
    line(cx - dx, cy - dy, cx + dx, cy + dy);
    line(cx - dx, cy + dy, cx + dx, cy - dy);
}

void hud_draw_subsys_brackets()
{
    // The subsystem pointer counts only while it belongs to the current target, and the target
    // index is checked before it is used on obj_array.
    if (!Player_ai || !Player || !Player_ai->target_subsys || Player_ai->target_subsys_obj != Player_ai->target_obj ||
        Player_ai->target_obj < 0 || Player_ai->target_obj >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[Player_ai->target_obj];
    ship_subsys *ss = Player_ai->target_subsys;
    vec3d pos;
    hud_subsys_world_pos(objp, ss, &pos);
    vertex v = {};
    r3d_rotate_vertex(&v, &pos);
    r3d_project_vertex(&v);
    if (v.flags & PF_OVERFLOW) {
        return;
    }
    int sx = (int)(v.sx + 0.5f);
    int sy = (int)(v.sy + 0.5f);
    // Without model information the radius is 0, and the minimum size below sets the brackets.
    const float radius = ss->system_info ? ss->system_info->radius : 0.0f;
    int x1, y1, x2, y2;
    if (model_sphere_screen_rect(radius, &pos, &x1, &y1, &x2, &y2) != 0) {
        return;
    }
    int width = x2 - x1 + 1;
    int height = y2 - y1 + 1;
    if (width > gr_screen.clip_right) {
        width = gr_screen.clip_right;
    }
    if (height > gr_screen.clip_bottom) {
        height = gr_screen.clip_bottom;
    }
    if (gr_screen.max_w < width) {
        x1 = sx - (gr_screen.max_w >> 1);
        x2 = sx + (gr_screen.max_w >> 1);
    }
    if (gr_screen.max_h < height) {
        y1 = sy - (gr_screen.max_h >> 1);
        y2 = sy + (gr_screen.max_h >> 1);
    }
    // The size goes through the same conversion as the positions, so that it can be compared with
    // the base-resolution minimum.
    gr_unsize_screen_pos(&width, &height);
    gr_unsize_screen_pos(&sx, &sy);
    gr_unsize_screen_pos(&x1, &y1);
    gr_unsize_screen_pos(&x2, &y2);
    const int min_size = Subsys_bracket_min_size[res_index()];
    // Centred on the projected subsystem: with a minimum of 12 and sx at 100 the brackets run from
    // 94 to 106.
    if (width < min_size) {
        x1 = sx - min_size / 2;
        x2 = sx + min_size / 2;
    }
    if (height < min_size) {
        y1 = sy - min_size / 2;
        y2 = sy + min_size / 2;
    }
    const vec3d eye = r3d_eye_position;
    const bool in_sight = ship_subsys_in_line_of_sight(objp, ss, &eye, &pos, 0);
    Player->target_subsys_in_view = in_sight ? 1 : 0;
    // The colour must be set before the brackets, which draw in the current one. A subsystem with
    // no hits left gets the message colour only if it can be destroyed; otherwise it keeps its
    // object's colour.
    if (ss->current_hits <= 0.0f && ship_subsys_is_destructible(ss)) {
        gr_set_color_record(iff_get_color(IFF_COLOR_MESSAGE, 1));
    } else {
        hud_color_for_object(objp, 1);
    }
    if (in_sight) {
        hud_draw_square_brackets(x1, y1, x2, y2, 0);
    } else {
        hud_draw_diamond_brackets(x1, y1, x2, y2, 0);
    }
}

void hud_show_object_brackets(object *objp, vertex *projected)
{
    // The target brackets project the object's own box.
    (void)projected;
    hud_show_target_brackets(objp);
}
