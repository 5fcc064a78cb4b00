// HUD gauge layouts: the built-in gauge rows, "hud_gauges.tbl" and its
// add-on tables, and the choice of the current layout.

#include "hud/hudparse.h"
#include "hud/hudparse_internal.h"

#include "cfile/cfile.h"
#include "localization/localize.h"
#include "parse/parselo.h"
#include "ship/ship.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Builds the HUD gauge layouts in two stages: built-in rows fill the default layout, then each
// table overwrites parts of it and of the ship class layouts. Hud_gauge_defs describes which
// gauges exist, while a hud_gauge_layout holds their values, so the row number or custom number
// ties the two together. While a table is read, child coordinates are stored relative to their
// parent and marked in Hud_coords_given; a later pass adds the parent's position. hud_gauges_init
// has to run before any table is read, and hud_layout_select then copies one finished layout into
// Current_hud_layout. The parser's position, the block scale and the last size are shared static
// state, so tables are read one at a time.
#define HUD_GAUGES_TABLE_NAME "hud_gauges.tbl"

// Rows 0 to 16 are the built-in gauges and custom gauges follow in the order they are read. A
// parent has a lower row number than its children, which hud_layout_make_absolute depends on.
hud_gauge_def Hud_gauge_defs[HUD_MAX_GAUGE_DEFS];
int Hud_gauge_def_count = 0;
int Hud_custom_gauge_count = 0;

hud_gauge_layout Default_hud_layout;
hud_gauge_layout Ship_hud_layouts[MAX_SHIP_CLASSES];
hud_gauge_layout Current_hud_layout;

int Hud_max_escort_ships = -1;

// Scale of child coordinates in the block being read, and the last "+Size:".
static float Hud_block_scale_x = 1.0f;
static float Hud_block_scale_y = 1.0f;
static int Hud_last_size[2] = {0, 0};

// Child rows whose coordinates the table being read gave, per layout (slot 0
// the default layout, slot 1 + n ship class n): only those are relative to
// their parent. Children the table leaves alone keep their absolute defaults.
static ubyte Hud_coords_given[MAX_SHIP_CLASSES + 1][HUD_MAX_GAUGE_DEFS];

// Template for one built-in hud_gauge_def. A size_slot or image_slot of -1 means that the layout
// keeps no such field for the row.
struct hud_builtin_row {
    const char *token;
    int parent;
    int coords[2][2];
    int size_slot;
    int image_slot;
    int has_text;
    int flags;
};

// The order must match the HG_ row numbers, because a row's position here is also its slot in
// hud_gauge_layout.coords and the value its children use as parent. The first coordinate pair is
// for 640x480, the second for 1024x768. Rows with HGF_ABSOLUTE hold offsets or steps, such as (0,
// 11) for "$Ship:", so the parent's position is not added to them.
static const hud_builtin_row Hud_builtin_rows[HUD_NUM_BUILTIN_GAUGE_DEFS] = {
    {"$Player Shield:", -1, {{396, 379}, {634, 670}}, -1, -1, 0, 0},
    {"$Target Shield:", -1, {{142, 379}, {292, 670}}, -1, -1, 0, 0},
    {"$Shield Mini:", -1, {{305, 291}, {497, 470}}, -1, HG_IMAGE_SHIELD_MINI, 0, 0},
    {"$Afterburner Energy:", -1, {{171, 265}, {274, 424}}, HG_SIZE_AFTERBURNER, HG_IMAGE_AFTERBURNER, 0, 0},
    {"$Weapons Energy:", -1, {{416, 265}, {666, 424}}, HG_SIZE_WEAPONS_ENERGY, HG_IMAGE_WEAPONS_ENERGY, 0, 0},
    {"$Weapons Energy Text:", -1, {{439, 318}, {708, 509}}, -1, -1, 0, 0},
    {"$Escort List:", -1, {{486, 206}, {865, 330}}, -1, HG_IMAGE_ESCORT_TOP, 1, 0},
    {"$Text Base:", HG_SHIELD_MINI, {{310, 298}, {502, 477}}, -1, -1, 0, 0},
    {"$Text 1 digit:", HG_SHIELD_MINI, {{316, 298}, {511, 477}}, -1, -1, 0, 0},
    {"$Text 2 digit:", HG_SHIELD_MINI, {{313, 298}, {506, 477}}, -1, -1, 0, 0},
    {"$Header Text:", HG_ESCORT_LIST, {{489, 208}, {869, 331}}, -1, -1, 0, 0},
    {"$List:", HG_ESCORT_LIST, {{0, 12}, {0, 13}}, -1, -1, 0, HGF_ABSOLUTE},
    {"$Ship:", HG_ESCORT_LIST, {{0, 11}, {0, 11}}, -1, HG_IMAGE_ESCORT_SHIP, 0, HGF_ABSOLUTE},
    {"$Last Ship:", HG_ESCORT_LIST, {{0, 11}, {0, 11}}, -1, HG_IMAGE_ESCORT_LAST_SHIP, 0, HGF_ABSOLUTE},
    {"$Ship Name:", HG_ESCORT_LIST, {{3, 0}, {4, 0}}, -1, -1, 0, HGF_ABSOLUTE},
    {"$Ship Hull:", HG_ESCORT_LIST, {{128, 0}, {116, 0}}, -1, -1, 0, HGF_ABSOLUTE},
    {"$Ship Status:", HG_ESCORT_LIST, {{-12, 0}, {-11, 0}}, -1, -1, 0, HGF_ABSOLUTE},
};

// Picks the column of every [GR_640 / GR_1024] pair; any resolution other than GR_1024 uses the
// 640 values.
static int hud_res_index()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

static void hud_base_size(int *w, int *h)
{
    *w = hud_res_index() ? 1024 : 640;
    *h = hud_res_index() ? 768 : 480;
}

static void hud_copy_name(char *dst, const char *src)
{
    // Cuts the text to 31 characters and terminates it, so src may be longer than the layout
    // field.
    std::snprintf(dst, HUD_GAUGE_NAME_LEN, "%s", src);
}

int *hud_gauge_def_coords(hud_gauge_layout *layout, const hud_gauge_def *def)
{
    if (def->custom >= 0) {
        return layout->custom_coords[def->custom];
    }
    // The pointer difference is the row number, so def must point into Hud_gauge_defs itself; a
    // local copy of a row would give a meaningless index.
    return layout->coords[def - Hud_gauge_defs];
}

// Null when a built-in row has no size in the layout. Callers still have to read the table's value
// before testing for null, or the parser would stay in front of it.
static int *hud_row_size(hud_gauge_layout *layout, const hud_gauge_def *def)
{
    if (def->custom >= 0) {
        return layout->custom_sizes[def->custom];
    }
    return def->size_slot >= 0 ? layout->sizes[def->size_slot] : nullptr;
}

static char *hud_row_image(hud_gauge_layout *layout, const hud_gauge_def *def)
{
    if (def->custom >= 0) {
        return layout->custom_images[def->custom];
    }
    return def->image_slot >= 0 ? layout->images[def->image_slot] : nullptr;
}

// Among built-in rows one text is stored, the escort header; custom rows each have a text of their
// own.
static char *hud_row_text(hud_gauge_layout *layout, const hud_gauge_def *def)
{
    if (def->custom >= 0) {
        return layout->custom_texts[def->custom];
    }
    return def->has_text ? layout->escort_header : nullptr;
}

hud_gauge_def *hud_gauge_def_find(const char *name)
{
    if (!name) {
        return nullptr;
    }
    for (int i = 0; i < Hud_gauge_def_count; i++) {
        const char *token = Hud_gauge_defs[i].token;
        const size_t len = std::strlen(token);
        // Cleared or one-character tokens are passed over: len - 2 is unsigned and would wrap to a
        // huge count.
        if (len < 2) {
            continue;
        }
        if (!strncasecmp(token + 1, name, len - 2)) {
            return &Hud_gauge_defs[i];
        }
    }
    return nullptr;
}

// The default layout from the built-in values of the current base resolution.
static void hud_default_layout_build()
{
    hud_gauge_layout *l = &Default_hud_layout;
    // Also clears the set flag, which lets the first "$Default:" block of a table be accepted.
    std::memset(l, 0, sizeof(*l));
    const int res = hud_res_index();
    hud_base_size(&l->base_w, &l->base_h);
    for (int s = 0; s < HG_NUM_SIZES; s++) {
        l->sizes[s][0] = res ? 96 : 60;
        l->sizes[s][1] = 0;
    }
    hud_copy_name(l->images[HG_IMAGE_SHIELD_MINI], "targhit1");
    hud_copy_name(l->images[HG_IMAGE_AFTERBURNER], res ? "2_energy2" : "energy2");
    hud_copy_name(l->images[HG_IMAGE_WEAPONS_ENERGY], res ? "2_energy2" : "energy2");
    hud_copy_name(l->images[HG_IMAGE_ESCORT_TOP], "escort1");
    hud_copy_name(l->images[HG_IMAGE_ESCORT_SHIP], "escort2");
    hud_copy_name(l->images[HG_IMAGE_ESCORT_LAST_SHIP], "escort3");
    hud_copy_name(l->escort_header, XSTR("monitoring", 285));
    // At this point the table holds just the built-in rows, since hud_gauges_init calls this
    // before any table is read.
    for (int i = 0; i < Hud_gauge_def_count; i++) {
        int *xy = hud_gauge_def_coords(l, &Hud_gauge_defs[i]);
        xy[0] = Hud_gauge_defs[i].default_coords[res][0];
        xy[1] = Hud_gauge_defs[i].default_coords[res][1];
    }
}

static void hud_builtin_rows_build()
{
    // Clears rows left by custom gauges of an earlier run too, so hud_gauges_init can be repeated.
    std::memset(Hud_gauge_defs, 0, sizeof(Hud_gauge_defs));
    for (int i = 0; i < HUD_NUM_BUILTIN_GAUGE_DEFS; i++) {
        const hud_builtin_row &b = Hud_builtin_rows[i];
        hud_gauge_def *def = &Hud_gauge_defs[i];
        def->parent = b.parent;
        std::snprintf(def->token, sizeof(def->token), "%s", b.token);
        std::memcpy(def->default_coords, b.coords, sizeof(def->default_coords));
        def->flags = b.flags;
        def->spare = -1;
        def->custom = -1;
        def->size_slot = b.size_slot;
        def->image_slot = b.image_slot;
        def->has_text = b.has_text;
    }
    Hud_gauge_def_count = HUD_NUM_BUILTIN_GAUGE_DEFS;
    Hud_custom_gauge_count = 0;
}

// Moves to the earliest of the tokens ahead (or to the end of the text).
static void hud_skip_to_first(const char *const *tokens, int count)
{
    char *best = nullptr;
    for (int i = 0; i < count; i++) {
        char *p = std::strstr(parse_ptr, tokens[i]);
        if (p && (!best || p < best)) {
            best = p;
        }
    }
    // A token at the current position counts as found, so a caller that wants the next block must
    // already have consumed the token of the present one.
    if (best) {
        parse_ptr = best;
    } else {
        parse_ptr += std::strlen(parse_ptr);
    }
}

// Maps a layout to its row in Hud_coords_given: 0 for the default layout, 1 for ship class 0, 2
// for class 1. The layout must be Default_hud_layout or an element of Ship_hud_layouts;
// Current_hud_layout has no slot.
static int hud_layout_slot(const hud_gauge_layout *l)
{
    return l == &Default_hud_layout ? 0 : 1 + (int)(l - Ship_hud_layouts);
}

// A pair of sizes where 0 stands for the screen's size; negative sizes are
// refused (they would scale children by a negative or infinite factor).
static bool hud_read_base_size(int pair[2])
{
    stuff_int_list(pair, 2, INTEGER_LIST_TYPE);
    if (pair[0] < 0 || pair[1] < 0) {
        parse_error_report(1, "Negative HUD base size (%d, %d)", pair[0], pair[1]);
        return false;
    }
    if (pair[0] == 0) {
        pair[0] = gr_screen.max_w;
    }
    if (pair[1] == 0) {
        pair[1] = gr_screen.max_h;
    }
    return pair[0] > 0 && pair[1] > 0;
}

// Opens a "$Default:" or "$Resolution:" block for layout l; 1 when accepted.
// Must be called at one of the two tokens.
static int hud_block_open(hud_gauge_layout *l)
{
    int pair[2] = {0, 0};
    int accepted = 0;
    if (optional_string("$Default:")) {
        const bool valid = hud_read_base_size(pair);
        // The sizes are read before set is tested, so a refused block has its header consumed and
        // the caller can skip ahead. Once a layout is set, a further "$Default:" block for it is
        // ignored, in add-on tables as well; those can still change it through "$Resolution:".
        if (valid && !l->set) {
            accepted = 1;
            l->base_w = pair[0];
            l->base_h = pair[1];
        }
    } else if (optional_string("$Resolution:")) {
        stuff_int_list(pair, 2, INTEGER_LIST_TYPE);
        int w, h;
        hud_base_size(&w, &h);
        // A table may carry one block for 640x480 and one for 1024x768; just the one for the
        // current base resolution applies. Zero is not replaced by the screen size here, so (0, 0)
        // does not match.
        if (pair[0] == w && pair[1] == h) {
            accepted = 1;
            if (Default_hud_layout.set) {
                if (l != &Default_hud_layout) {
                    *l = Default_hud_layout;
                    // The copy brought along the default layout's set flag, which must not count
                    // as a layout of the class's own. The marks are cleared because the copied
                    // coordinates are already absolute; keeping them would add the parent's
                    // position a second time.
                    l->set = 0;
                    std::memset(Hud_coords_given[hud_layout_slot(l)], 0, HUD_MAX_GAUGE_DEFS);
                }
            } else {
                l->base_w = pair[0];
                l->base_h = pair[1];
            }
        }
    }
    if (accepted) {
        // Stays in force until the next accepted block. A block written for 640 on a screen 1024
        // wide gives 1024 / 640 = 1.6.
        Hud_block_scale_x = l->base_w > 0 ? (float)gr_screen.max_w / (float)l->base_w : 1.0f;
        Hud_block_scale_y = l->base_h > 0 ? (float)gr_screen.max_h / (float)l->base_h : 1.0f;
    }
    return accepted;
}

// Reads what follows a gauge's token: the coordinates, then the optional fields. Each field is
// tried once in the order size, percentage, image, text, colour, so the table has to list them in
// that order.
static void hud_read_row_fields(hud_gauge_layout *l, int row)
{
    hud_gauge_def *def = &Hud_gauge_defs[row];
    int xy[2] = {0, 0};
    stuff_int_list(xy, 2, INTEGER_LIST_TYPE);
    // Child offsets are scaled to the screen and truncated toward zero: at scale 1.6 an offset of
    // 3 becomes 4. Top-level coordinates are taken unscaled. The mark tells
    // hud_layout_make_absolute to add the parent's position later.
    if (def->parent >= 0) {
        xy[0] = (int)((float)xy[0] * Hud_block_scale_x);
        xy[1] = (int)((float)xy[1] * Hud_block_scale_y);
        Hud_coords_given[hud_layout_slot(l)][row] = 1;
    }
    if (optional_string("+Size:")) {
        // Remembered even when the row has no size field, because "+Percentage:" centres the gauge
        // with it. The value carries over to later rows until another "+Size:" is read.
        stuff_int_list(Hud_last_size, 2, INTEGER_LIST_TYPE);
        int *size = hud_row_size(l, def);
        if (size) {
            size[0] = Hud_last_size[0];
            size[1] = Hud_last_size[1];
        }
    }
    if (optional_string("+Percentage:")) {
        float pct[2] = {0.0f, 0.0f};
        stuff_float_list(pct, 2);
        float px = (float)gr_screen.max_w / 100.0f * pct[0];
        float py = (float)gr_screen.max_h / 100.0f * pct[1];
        // Centres the gauge on the percentage point: 50 percent of 640 with a width of 60 gives
        // 320 - 30 = 290, which is added to the coordinates read above. An axis given as 0 is left
        // out altogether, since centring it would shift the gauge by minus half its size.
        if (px != 0.0f) {
            px -= (float)(Hud_last_size[0] / 2);
        }
        if (py != 0.0f) {
            py -= (float)(Hud_last_size[1] / 2);
        }
        xy[0] += (int)px;
        xy[1] += (int)py;
    }
    int *coords = hud_gauge_def_coords(l, def);
    coords[0] = xy[0];
    coords[1] = xy[1];

    char text[HUD_GAUGE_NAME_LEN];
    // The string is read whether or not the row has an image, so that parsing goes on behind it;
    // the same holds for "+Text:" below.
    if (optional_string("+Image:")) {
        stuff_string(text, STUFF_NAME, HUD_GAUGE_NAME_LEN);
        char *image = hud_row_image(l, def);
        if (image) {
            hud_copy_name(image, text);
        }
    }
    if (optional_string("+Text:")) {
        stuff_string(text, STUFF_NAME, HUD_GAUGE_NAME_LEN);
        char *field = hud_row_text(l, def);
        if (field) {
            hud_copy_name(field, text);
        }
    }
    if (optional_string("+Color:")) {
        ubyte rgb[3];
        for (ubyte &c : rgb) {
            stuff_ubyte(&c);
        }
        // The three values are consumed for any row, but layouts store colours for custom gauges
        // alone.
        if (def->custom >= 0) {
            gr_init_color(&l->custom_colors[def->custom], rgb[0], rgb[1], rgb[2]);
        }
    }
}

static const char *const Hud_block_tokens[] = {"$Resolution:", "$Default:", "#End"};
// Within ship sections a skip must also stop at "$Ship:"; otherwise it would run on into the next
// class's blocks and read them into the present layout. The counts passed to hud_skip_to_first
// must match the lengths of these lists.
static const char *const Hud_ship_block_tokens[] = {"$Resolution:", "$Default:", "$Ship:", "#End"};

// Only looks ahead; hud_block_open is what consumes the token.
static bool hud_at_block()
{
    return check_for_string("$Default:") || check_for_string("$Resolution:");
}

// A "#Main Gauges"-style sequence of blocks: the top-level rows.
static void hud_read_main_blocks(hud_gauge_layout *l, bool in_ship)
{
    while (hud_at_block()) {
        if (!hud_block_open(l)) {
            in_ship ? hud_skip_to_first(Hud_ship_block_tokens, 4) : hud_skip_to_first(Hud_block_tokens, 3);
            continue;
        }
        // One pass over the rows per block, so entries must appear in row order, with custom
        // gauges after the built-in ones. An entry that comes after a higher row's entry is not
        // picked up, and the block loop ends in front of it.
        for (int row = 0; row < Hud_gauge_def_count; row++) {
            const hud_gauge_def *def = &Hud_gauge_defs[row];
            if (def->parent < 0 && def->token[0] && optional_string(def->token)) {
                hud_read_row_fields(l, row);
            }
        }
    }
}

// A "#Gauges"-style sequence of blocks: "$Gauge:" entries and their children.
static void hud_read_child_blocks(hud_gauge_layout *l, bool in_ship)
{
    while (hud_at_block()) {
        if (!hud_block_open(l)) {
            in_ship ? hud_skip_to_first(Hud_ship_block_tokens, 4) : hud_skip_to_first(Hud_block_tokens, 3);
            continue;
        }
        while (optional_string("$Gauge:")) {
            char name[HUD_GAUGE_NAME_LEN];
            stuff_string(name, STUFF_NAME, HUD_GAUGE_NAME_LEN);
            const hud_gauge_def *parent = hud_gauge_def_find(name);
            if (!parent) {
                continue;
            }
            const int parent_row = (int)(parent - Hud_gauge_defs);
            // Children are matched by parent row, which lets the same token appear under different
            // gauges. As with the main blocks, a single pass means the children must be listed in
            // row order.
            for (int row = 0; row < Hud_gauge_def_count; row++) {
                const hud_gauge_def *def = &Hud_gauge_defs[row];
                if (def->parent == parent_row && def->token[0] && optional_string(def->token)) {
                    hud_read_row_fields(l, row);
                }
            }
        }
        // This is the one place that marks a layout as given by a table. hud_layout_select passes
        // over a ship layout without the mark, and the default layout's mark decides whether
        // "$Resolution:" blocks of ships start from a copy of it.
        l->set = 1;
    }
}

static void hud_read_custom_gauge()
{
    // With 17 built-in rows and 32 custom gauges at most, 49 of the 64 rows can be filled, so the
    // custom limit is reached first. Further entries are passed over without being stored.
    if (Hud_gauge_def_count >= HUD_MAX_GAUGE_DEFS || Hud_custom_gauge_count >= HUD_MAX_CUSTOM_GAUGES) {
        static const char *const next[] = {"$Name:", "#End"};
        ignore_white_space();
        // Steps over the present "$Name:" before searching. Without this the search would find the
        // same token again and the caller's loop would never end.
        parse_ptr += std::strlen("$Name:");
        hud_skip_to_first(next, 2);
        return;
    }
    required_string("$Name:");
    const int c = Hud_custom_gauge_count;
    hud_gauge_def *def = &Hud_gauge_defs[Hud_gauge_def_count];
    std::memset(def, 0, sizeof(*def));
    def->parent = -1;
    def->custom = c;
    def->spare = -1;
    def->size_slot = -1;
    def->image_slot = -1;
    char name[HUD_GAUGE_NAME_LEN];
    stuff_string(name, STUFF_NAME, HUD_GAUGE_NAME_LEN);
    // The longest token is "$" + 31 characters + ":" = 33, which fills HUD_GAUGE_TOKEN_LEN exactly
    // with its terminator.
    std::snprintf(def->token, sizeof(def->token), "$%.31s:", name);
    if (optional_string("+Default640X:")) {
        stuff_int(&def->default_coords[0][0]);
    }
    if (optional_string("+Default640Y:")) {
        stuff_int(&def->default_coords[0][1]);
    }
    if (optional_string("+Default1024X:")) {
        stuff_int(&def->default_coords[1][0]);
    }
    if (optional_string("+Default1024Y:")) {
        stuff_int(&def->default_coords[1][1]);
    }
    if (optional_string("+Parent:")) {
        char parent_name[HUD_GAUGE_NAME_LEN];
        stuff_string(parent_name, STUFF_NAME, HUD_GAUGE_NAME_LEN);
        const hud_gauge_def *parent = hud_gauge_def_find(parent_name);
        // The lookup sees only rows already counted, and this one is counted below. A parent must
        // therefore be defined earlier in the tables, and a gauge cannot become its own parent; an
        // unknown name makes it a top-level gauge.
        def->parent = parent ? (int)(parent - Hud_gauge_defs) : -1;
    }
    Hud_gauge_def_count++;
    Hud_custom_gauge_count++;
}

// Children the table gave are relative to their parent: make them absolute.
static void hud_layout_make_absolute(hud_gauge_layout *l)
{
    ubyte *given = Hud_coords_given[hud_layout_slot(l)];
    for (int row = 0; row < Hud_gauge_def_count; row++) {
        const hud_gauge_def *def = &Hud_gauge_defs[row];
        if (def->parent < 0 || (def->flags & HGF_ABSOLUTE) || !given[row]) {
            continue;
        }
        // The parent has a lower row number, so its own position is already absolute here, even
        // when it is a child itself. With a parent at (305, 291) and a child given as (5, 7), the
        // child ends at (310, 298).
        const int *p = hud_gauge_def_coords(l, &Hud_gauge_defs[def->parent]);
        int *xy = hud_gauge_def_coords(l, def);
        xy[0] += p[0];
        xy[1] += p[1];
    }
    // Makes a second call harmless: with no marks left, no parent position is added twice.
    std::memset(given, 0, HUD_MAX_GAUGE_DEFS);
}

// Reads one optional section made of "$Ship:" entries, each followed by blocks for that class. The
// flag children chooses between "$Gauge:" entries with child rows and plain top-level rows.
static void hud_read_ship_sections(const char *section, bool children)
{
    // A table without the section returns here, before "#End" is demanded.
    if (!optional_string(section)) {
        return;
    }
    static const char *const next[] = {"$Ship:", "#End"};
    while (optional_string("$Ship:")) {
        char name[HUD_GAUGE_NAME_LEN];
        stuff_string(name, STUFF_NAME, HUD_GAUGE_NAME_LEN);
        const int ship_class = ship_class_lookup_by_name(name);
        if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
            // A layout for a class this game does not have: its blocks are
            // passed over rather than abandoning the rest of the table.
            Warning("Unknown ship class '%s' in the HUD gauge table; its layout is skipped.", name);
            hud_skip_to_first(next, 2);
            continue;
        }
        hud_gauge_layout *l = &Ship_hud_layouts[ship_class];
        if (children) {
            hud_read_child_blocks(l, true);
        } else {
            hud_read_main_blocks(l, true);
        }
    }
    required_string("#End");
}

void hud_gauges_parse_table(const char *filename)
{
    if (!filename) {
        return;
    }
    std::memset(Hud_coords_given, 0, sizeof(Hud_coords_given));
    lcl_externalization_open();
    bool aborted = false;
    try {
        read_file_text(filename, CF_TYPE_TABLES);
        reset_parse();

        // Sections are tried once each in a fixed order. Custom gauges come first because the
        // gauge sections can only match rows that already exist.
        if (optional_string("$Max Escort Ships:")) {
            // A later table that gives this value replaces the earlier one.
            stuff_int(&Hud_max_escort_ships);
        }
        if (optional_string("#Custom Gauges")) {
            while (check_for_string("$Name:")) {
                hud_read_custom_gauge();
            }
            required_string("#End");
        }
        if (optional_string("#Main Gauges")) {
            hud_read_main_blocks(&Default_hud_layout, false);
            required_string("#End");
        }
        if (optional_string("#Gauges")) {
            hud_read_child_blocks(&Default_hud_layout, false);
            required_string("#End");
        }
    } catch (const parse_abort_exception &abort) {
        // What was read before the abort stays in the default layout, and control still reaches
        // the lines below that finish the coordinates and close the externalization opened above.
        Warning(PARSE_ABORT_MESSAGE, filename, abort.code);
        aborted = true;
    }
    // Must come before the ship layouts are copied from the default one: the copies carry no marks
    // in their own slots, so relative coordinates would stay relative in them.
    hud_layout_make_absolute(&Default_hud_layout);

    // After an abort the parser stands somewhere inside the broken section, so the ship sections
    // are not attempted.
    if (Num_ship_classes > 0 && !aborted) {
        // A class without a layout of its own starts from the default one, so
        // that what its blocks leave out keeps the default values.
        for (int i = 0; i < MAX_SHIP_CLASSES; i++) {
            // Repeated for each table, so changes an add-on table makes to the default layout also
            // reach classes that have no layout yet. Classes already set keep theirs.
            if (!Ship_hud_layouts[i].set) {
                Ship_hud_layouts[i] = Default_hud_layout;
                Ship_hud_layouts[i].set = 0;
            }
        }
        try {
            hud_read_ship_sections("#Ship Main Gauges", false);
            hud_read_ship_sections("#Ship Gauges", true);
        } catch (const parse_abort_exception &abort) {
            Warning(PARSE_ABORT_MESSAGE, filename, abort.code);
        }
        // Runs after both ship sections, because a child's parent may have been moved in either of
        // them. It also runs when the second reading was aborted.
        for (int i = 0; i < MAX_SHIP_CLASSES; i++) {
            if (Ship_hud_layouts[i].set) {
                hud_layout_make_absolute(&Ship_hud_layouts[i]);
            }
        }
    }
    std::memset(Hud_coords_given, 0, sizeof(Hud_coords_given));
    lcl_externalization_close();
}

// The rows must exist before the default layout can take their coordinates, and both before the
// first table. Add-on tables come after the main one and so override it.
void hud_gauges_init()
{
    if (!Ship_tables_loaded) {
        Error("Could not initialize hudparse.cpp as ships were not inited first.");
    }
    hud_builtin_rows_build();
    hud_default_layout_build();
    std::memset(Ship_hud_layouts, 0, sizeof(Ship_hud_layouts));
    Hud_max_escort_ships = -1;
    Hud_last_size[0] = Hud_last_size[1] = 0;

    if (cf_exists_in_search_path(HUD_GAUGES_TABLE_NAME, CF_TYPE_TABLES)) {
        // The main table is optional; without it the built-in values stand.
        hud_gauges_parse_table(HUD_GAUGES_TABLE_NAME);
    }
    parse_modular_tables("*-hdg.tbm", hud_gauges_parse_table);
    // Gives the gauges a valid layout before the first hud_layout_select.
    Current_hud_layout = Default_hud_layout;
}

void hud_layout_select(int ship_class)
{
    // The set test matters because a class without a layout holds just a copy of the default one,
    // or zeros when no table has been read.
    if (ship_class >= 0 && ship_class < MAX_SHIP_CLASSES && Ship_hud_layouts[ship_class].set) {
        Current_hud_layout = Ship_hud_layouts[ship_class];
    } else {
        Current_hud_layout = Default_hud_layout;
    }
}
