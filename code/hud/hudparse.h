/*
 * HUD gauge layouts per ship class.
 *
 * Positions, sizes, images, texts and colours of the table-driven gauges live
 * in layout records: one default layout and one per ship class, built at
 * program start from the built-in gauge rows and "hud_gauges.tbl" with its
 * add-on tables "*-hdg.tbm". The layout of the player's class is copied into
 * Current_hud_layout whenever the game-play state is entered; gauges read
 * that copy, and the mission operators change it (the change lasts until the
 * next selection).
 *
 * Invariants callers rely on:
 * - Every coordinate in a layout is absolute (a child row's position already
 *   has its parent's added where the table gave it relative to the parent).
 * - There are never more than HUD_MAX_GAUGE_DEFS gauge definition rows, and
 *   Hud_custom_gauge_count never exceeds HUD_MAX_CUSTOM_GAUGES.
 */
#ifndef HUD_HUDPARSE_H
#define HUD_HUDPARSE_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"

#define HUD_MAX_GAUGE_DEFS 64
#define HUD_MAX_CUSTOM_GAUGES 32
#define HUD_NUM_BUILTIN_GAUGE_DEFS 17
#define HUD_GAUGE_NAME_LEN 32
// "$" + name (at most 31 characters) + ":" + terminator.
#define HUD_GAUGE_TOKEN_LEN (HUD_GAUGE_NAME_LEN + 2)

// Built-in rows, which are also the slots of hud_gauge_layout.coords.
#define HG_PLAYER_SHIELD 0
#define HG_TARGET_SHIELD 1
#define HG_SHIELD_MINI 2
#define HG_AFTERBURNER_ENERGY 3
#define HG_WEAPONS_ENERGY 4
#define HG_WEAPONS_ENERGY_TEXT 5
#define HG_ESCORT_LIST 6
#define HG_SHIELD_MINI_TEXT_BASE 7
#define HG_SHIELD_MINI_TEXT_1_DIGIT 8
#define HG_SHIELD_MINI_TEXT_2_DIGIT 9
#define HG_ESCORT_HEADER_TEXT 10
#define HG_ESCORT_LIST_START 11
#define HG_ESCORT_SHIP_STEP 12
#define HG_ESCORT_LAST_SHIP_STEP 13
#define HG_ESCORT_SHIP_NAME 14
#define HG_ESCORT_SHIP_HULL 15
#define HG_ESCORT_SHIP_STATUS 16

// Slots of hud_gauge_layout.sizes.
#define HG_SIZE_AFTERBURNER 0
#define HG_SIZE_WEAPONS_ENERGY 1
#define HG_NUM_SIZES 2

// Slots of hud_gauge_layout.images.
#define HG_IMAGE_SHIELD_MINI 0
#define HG_IMAGE_AFTERBURNER 1
#define HG_IMAGE_WEAPONS_ENERGY 2
#define HG_IMAGE_ESCORT_TOP 3
#define HG_IMAGE_ESCORT_SHIP 4
#define HG_IMAGE_ESCORT_LAST_SHIP 5
#define HG_NUM_IMAGES 6

// hud_gauge_def.flags: the coordinates are not relative to the parent.
#define HGF_ABSOLUTE 0x1

// One gauge definition row.
struct hud_gauge_def {
    int parent;  // row number, -1 for a top-level gauge
    char token[HUD_GAUGE_TOKEN_LEN];  // "$Name:"
    int default_coords[2][2];  // [GR_640 / GR_1024][x, y]
    int flags;                 // HGF_ bits
    int spare;                 // -1 in the built-in rows
    int custom;                // custom gauge number, -1 for a built-in row
    // Built-in rows: where their fields live in the layout (-1 none).
    int size_slot;
    int image_slot;
    int has_text;
};

// One layout.
struct hud_gauge_layout {
    int set;  // non-zero when a table gave it
    int base_w, base_h;  // resolution it was written for
    int coords[HUD_NUM_BUILTIN_GAUGE_DEFS][2];
    int sizes[HG_NUM_SIZES][2];
    char images[HG_NUM_IMAGES][HUD_GAUGE_NAME_LEN];
    char escort_header[HUD_GAUGE_NAME_LEN];
    // Per custom gauge, by its number.
    int custom_coords[HUD_MAX_CUSTOM_GAUGES][2];
    int custom_sizes[HUD_MAX_CUSTOM_GAUGES][2];
    char custom_images[HUD_MAX_CUSTOM_GAUGES][HUD_GAUGE_NAME_LEN];
    int custom_frames[HUD_MAX_CUSTOM_GAUGES];
    char custom_texts[HUD_MAX_CUSTOM_GAUGES][HUD_GAUGE_NAME_LEN];
    color custom_colors[HUD_MAX_CUSTOM_GAUGES];  // red, green, blue count
};

extern int Hud_custom_gauge_count;

// The layout the gauges read: the player's class's, as selected last.
extern hud_gauge_layout Current_hud_layout;

// Escort list length asked for by "$Max Escort Ships:"; -1 when no table
// gave one.
extern int Hud_max_escort_ships;

// Makes the layout of ship_class current (the default layout when the class
// is outside 0..129 or has no layout of its own).
void hud_layout_select(int ship_class);

// At program start, after the ship tables: the default gauge layout and
// "hud_gauges.tbl" with its add-on tables. Fatal when the ship classes have
// not been read.
void hud_gauges_init();

// Reads one layout table from a file in the tables folder (null: nothing);
// the reader of hud_gauges_init, usable again for tests.
void hud_gauges_parse_table(const char *filename);

// The row whose name (token without "$" and ":") matches, case ignored; null
// for none or a null name.
hud_gauge_def *hud_gauge_def_find(const char *name);

// Where a row's coordinates live in a layout (never null for a row in use).
int *hud_gauge_def_coords(hud_gauge_layout *layout, const hud_gauge_def *def);

#endif
