/*
 * Runs the technical database screen: lists of ships, weapons and intelligence entries, each with
 * a wrapped description and a turning model, an animation or a still picture. techroom_init builds
 * the window and ends in techroom_change_tab, which builds a tab's list on first use and points
 * Current_list at it. techroom_select_new_entry turns the chosen line into a model or animation
 * and wrapped text, and techroom_do_frame handles input before it draws that state. All of it is
 * file-level state released by techroom_close, so the two calls belong in pairs.
 * techroom_intel_init has to fill the intelligence table before that tab's list is built, or the
 * list comes out empty.
 */
#include "menuui/techmenu.h"
#include "menuui/techmenu_internal.h"

#include "anim/animplay.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/mouse.h"
#include "lighting/lighting.h"
#include "localization/localize.h"
#include "math/vecmat.h"
#include "missionui/missionscreencommon.h"
#include "model/model.h"
#include "palman/palman.h"
#include "parse/parselo.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ui/ui.h"
#include "weapon/weapon.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Entries 0 to Techroom_intel_count - 1 are complete; a slot beyond them may hold a half-read
// entry after a parse error.
intel_data Techroom_intel_entries[MAX_INTEL_ENTRIES];
int Techroom_intel_count = 0;
// Not reset by techroom_init or techroom_close, so the screen reopens on the tab last shown.
int Techroom_tab = TECH_TAB_SHIPS;

// ---------------------------------------------------------------- intel table

static int Intel_table_read = 0;

// Clears just the flag: the entries stay usable until the next techroom_intel_init reads the table
// again.
void techroom_intel_forget()
{
    Intel_table_read = 0;
}

// Reads the table once; later calls return at once until techroom_intel_forget. After a parse
// error the flag stays 0, so the next call starts over from the first entry.
void techroom_intel_init()
{
    if (Intel_table_read) {
        return;
    }
    lcl_externalization_open();
    try {
        read_file_text("species.tbl", CF_TYPE_ANY);
        reset_parse();
        // Reset after the text has been read, so a parse abort raised while reading the file
        // leaves the former entries counted.
        Techroom_intel_count = 0;
        while (optional_string("$Entry:")) {
            // Entries beyond the array are ignored, and the table still counts as read.
            if (Techroom_intel_count >= MAX_INTEL_ENTRIES) {
                break;
            }
            intel_data &e = Techroom_intel_entries[Techroom_intel_count];
            e.flags = 0;
            required_string("$Name:");
            stuff_string(e.name, STUFF_NAME, (int)sizeof(e.name));
            required_string("$Anim:");
            stuff_string(e.anim_filename, STUFF_NAME, (int)sizeof(e.anim_filename));
            required_string("$AlwaysInTechRoom:");
            int always = 0;
            stuff_int(&always);
            // Two bits are set because they live apart: one is the current visibility, the other
            // remembers the default for techroom_restore_default_flags.
            if (always) {
                e.flags = IIF_IN_TECH_DATABASE | IIF_DEFAULT_IN_TECH_DATABASE;
            }
            required_string("$Description:");
            stuff_string(e.desc, STUFF_MULTI_TEXT, (int)sizeof(e.desc));
            // Counted last, so an entry interrupted by a parse error is not visible to the list or
            // to techroom_intel_find.
            Techroom_intel_count++;
        }
        Intel_table_read = 1;
    } catch (const parse_abort_exception &) {
        // The entries completed before the error stay; the table may be read
        // again later.
    }
    // Reached after success and after a parse error alike, which keeps the open and close calls
    // paired.
    lcl_externalization_close();
}

// Compares without regard to case and returns the index of the first match, or -1 for a null or
// unknown name.
int techroom_intel_find(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < Techroom_intel_count && i < MAX_INTEL_ENTRIES; i++) {
        if (!strcasecmp(Techroom_intel_entries[i].name, name)) {
            return i;
        }
    }
    return -1;
}

// Rewrites the current visibility bits of ships, weapons and intelligence entries from their
// default bits. Lists already built are not refreshed by this.
void techroom_restore_default_flags()
{
    for (int i = 0; i < Num_ship_classes; i++) {
        ship_class_info &sc = Ship_classes[i];
        // Both bits are cleared before the defaults are copied in, so a class made visible during
        // play but without a default bit becomes hidden again.
        sc.flags &= ~(uint)(SCF_IN_TECH_DATABASE | SCF_IN_TECH_DATABASE_MULTI);
        if (sc.flags2 & SCF2_IN_TECH_DATABASE) {
            sc.flags |= SCF_IN_TECH_DATABASE;
        }
        if (sc.flags2 & SCF2_IN_TECH_DATABASE_MULTI) {
            sc.flags |= SCF_IN_TECH_DATABASE_MULTI;
        }
    }
    for (int i = 0; i < Num_weapon_types; i++) {
        weapon_class_info &wc = Weapon_classes[i];
        if (wc.flags2 & WCF2_DEFAULT_IN_TECH_DATABASE) {
            wc.flags |= WCF_IN_TECH_DATABASE;
        } else {
            wc.flags &= ~(uint)WCF_IN_TECH_DATABASE;
        }
    }
    for (int i = 0; i < Techroom_intel_count && i < MAX_INTEL_ENTRIES; i++) {
        intel_data &e = Techroom_intel_entries[i];
        if (e.flags & IIF_DEFAULT_IN_TECH_DATABASE) {
            e.flags |= IIF_IN_TECH_DATABASE;
        } else {
            e.flags &= ~IIF_IN_TECH_DATABASE;
        }
    }
}

// ---------------------------------------------------------------- shared drawing

void techroom_draw_screen_background(int bitmap)
{
    int w = 0, h = 0;
    // The screen is cleared when the bitmap is absent or of another size, because the drawing
    // below would leave old pixels around it: a 640x480 picture on a 1024x768 screen covers just
    // the corner. A negative handle is tested first, so bm_get_info is not asked about it.
    if (bitmap < 0 || bm_get_info(bitmap, &w, &h) < 0 || w != gr_screen.max_w_unscaled
        || h != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (bitmap >= 0) {
        gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
}

// ---------------------------------------------------------------- the screen

#define TECH_NUM_RES 2
// A button's number is its position in Techroom_buttons and Techroom_hotkeys, its case in
// techroom_button_pressed and the button field of Techroom_labels. Moving a button means changing
// all of them.
#define TECH_BUTTONS 16

// Ship class bits that make the model turn slower.
#define TECH_BIG_SHIP_BITS 0x38002c00u
// These bits triple the period, on top of the slower one chosen by TECH_BIG_SHIP_BITS.
#define TECH_HUGE_SHIP_BITS 0x40c01000u
// Seconds for one full turn of an ordinary ship.
#define TECH_TURN_PERIOD 5.2f
#define TECH_TWO_PI (2.0f * VM_PI)
#define TECH_BIG_TURN_PERIOD 8.84f

// Models this many lines or more from the selection have their textures paged out.
#define TECH_TEXTURE_KEEP_LINES 5
#define TECH_ANIM_KEY_OFFSET 2000
#define TECH_LIST_NAME_MAX 255
// Longer wrapped lines are cut to this many characters when drawn.
#define TECH_DESC_LINE_MAX 256

// One button of the screen: its place and artwork, and the live UI_BUTTON that techroom_init
// creates from them.
struct techroom_buttons {
    const char *filename;
    int x, y;
    // Label position, read just for the buttons named in Techroom_labels.
    int xt, yt;
    int hotspot;
    int group;
    int flags;  // bit 0: repeats while held
    // Created in the row of the current resolution, so code must index the table with tech_res()
    // before touching it.
    UI_BUTTON button;
    techroom_buttons(const char *name, int x1, int y1, int xt1, int yt1, int h, int g, int f)
        : filename(name), x(x1), y(y1), xt(xt1), yt(yt1), hotspot(h), group(g), flags(f)
    {
    }
};

// Indexed by tech_res(), then by button number: 0-2 choose a tab, 3-6 are the screens, 7-8 scroll
// the list, 9-10 scroll the description, 11-12 step through entries, 13 is help, 14 options and 15
// exit. The hotspot is a separate number: button 0 has hotspot 4, button 3 has hotspot 0.
static techroom_buttons Techroom_buttons[TECH_NUM_RES][TECH_BUTTONS] = {
    {
        techroom_buttons("TDB_04", 406, 384, 447, 393, 4, -1, 0),
        techroom_buttons("TDB_05", 404, 418, 447, 429, 5, -1, 0),
        techroom_buttons("TDB_06", 404, 447, 447, 461, 6, -1, 0),
        techroom_buttons("TDB_00", 7, 3, 37, 7, 0, -1, 0),
        techroom_buttons("TDB_01", 7, 18, 37, 23, 1, -1, 0),
        techroom_buttons("TDB_02", 7, 34, 37, 38, 2, -1, 0),
        techroom_buttons("TDB_03", 7, 49, 37, 54, 3, -1, 0),
        techroom_buttons("TDB_07", 1, 86, -1, -1, 7, 1, 1),
        techroom_buttons("TDB_08", 1, 317, -1, -1, 8, 1, 1),
        techroom_buttons("TDB_09", 1, 406, -1, -1, 9, 1, 1),
        techroom_buttons("TDB_10", 1, 447, -1, -1, 10, 1, 1),
        techroom_buttons("TDB_11a", 559, 323, -1, -1, 11, 1, 1),
        techroom_buttons("TDB_12a", 609, 323, -1, -1, 12, 1, 1),
        techroom_buttons("TDB_13", 533, 425, 500, 440, 13, -1, 0),
        techroom_buttons("TDB_14", 533, 455, 479, 464, 14, -1, 0),
        techroom_buttons("TDB_15a", 571, 425, 588, 413, 15, -1, 0),
    },
    {
        techroom_buttons("2_TDB_04", 649, 614, 717, 630, 4, -1, 0),
        techroom_buttons("2_TDB_05", 646, 669, 717, 687, 5, -1, 0),
        techroom_buttons("2_TDB_06", 646, 716, 717, 739, 6, -1, 0),
        techroom_buttons("2_TDB_00", 12, 5, 59, 12, 0, -1, 0),
        techroom_buttons("2_TDB_01", 12, 31, 59, 37, 1, -1, 0),
        techroom_buttons("2_TDB_02", 12, 56, 59, 62, 2, -1, 0),
        techroom_buttons("2_TDB_03", 12, 81, 59, 88, 3, -1, 0),
        techroom_buttons("2_TDB_07", 1, 138, -1, -1, 7, 1, 1),
        techroom_buttons("2_TDB_08", 1, 507, -1, -1, 8, 1, 1),
        techroom_buttons("2_TDB_09", 1, 649, -1, -1, 9, 1, 1),
        techroom_buttons("2_TDB_10", 1, 716, -1, -1, 10, 1, 1),
        techroom_buttons("2_TDB_11a", 895, 518, -1, -1, 11, 1, 1),
        techroom_buttons("2_TDB_12a", 974, 518, -1, -1, 12, 1, 1),
        techroom_buttons("2_TDB_13", 854, 681, 800, 704, 13, -1, 0),
        techroom_buttons("2_TDB_14", 854, 728, 780, 743, 14, -1, 0),
        techroom_buttons("2_TDB_15a", 914, 681, 930, 660, 15, -1, 0),
    },
};

// A text attached to a button; button is the position in Techroom_buttons, which also supplies the
// label's coordinates.
struct techroom_label {
    const char *text;
    int id;
    int button;
    int colour_set;
};

static const techroom_label Techroom_labels[] = {
    {"Ships", 293, 0, UI_XSTR_COLOR_GREEN},
    {"Weapons", 1553, 1, UI_XSTR_COLOR_GREEN},
    {"Intelligence", 1066, 2, UI_XSTR_COLOR_GREEN},
    {"Technical Database", 1055, 3, UI_XSTR_COLOR_GREEN},
    {"Mission Simulator", 1056, 4, UI_XSTR_COLOR_GREEN},
    {"Cutscenes", 1057, 5, UI_XSTR_COLOR_GREEN},
    {"Credits", 1058, 6, UI_XSTR_COLOR_GREEN},
    {"Exit", 1418, 15, UI_XSTR_COLOR_PINK},
};

// One key per button in button order; -1 leaves the button without a hotkey.
static const int Techroom_hotkeys[TECH_BUTTONS] = {
    -1, -1, -1, -1, -1, -1, -1, KEY_PAGEUP, KEY_PAGEDOWN, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_F1, -1,
    KEY_CTRLED_BIT | KEY_ENTER};

static const char *const Tech_background[TECH_NUM_RES] = {"TechShipData", "2_TechShipData"};
static const char *const Tech_mask[TECH_NUM_RES] = {"TechShipData-M", "2_TechShipData-M"};
// The four-number tables hold x, y, width and height; Tech_ani_coords holds just x and y.
static const int Tech_list_coords[TECH_NUM_RES][4] = {{27, 98, 161, 234}, {43, 157, 253, 374}};
static const int Tech_desc_coords[TECH_NUM_RES][4] = {{29, 347, 365, 125}, {47, 555, 584, 200}};
static const int Tech_ship_display_coords[TECH_NUM_RES][4] = {{239, 98, 393, 222}, {382, 158, 629, 355}};
static const int Tech_ani_coords[TECH_NUM_RES][2] = {{196, 115}, {449, 245}};
static const int Tech_slider_coords[TECH_NUM_RES][4] = {{2, 118, 20, 194}, {3, 190, 32, 310}};
static const char *const Tech_slider_filename[TECH_NUM_RES] = {"slider", "2_slider"};

static UI_WINDOW Tech_window;
// Hidden buttons, one per visible list line. techroom_draw_list_and_text moves them over the lines
// it draws, so they stand for screen lines and not for entries.
static UI_BUTTON Tech_list_buttons[TECH_LIST_BUTTONS];
// Hidden button over the model's display area; pressing it starts a drag.
static UI_BUTTON Tech_view_button;
static UI_SLIDER2 Tech_slider;
static int Tech_background_bitmap = -1;

// Allocated by techroom_build_ship_list and freed by techroom_unload_lists. Ships_loaded, not the
// pointer or the size, tells whether the list has been built, since a built list may be empty.
static tech_list_entry *Ship_list = nullptr;
static int Ship_list_size = 0;
static int Ships_loaded = 0;
static tech_list_entry *Weapon_list = nullptr;
static int Weapon_list_size = 0;
static int Weapons_loaded = 0;
// A fixed array, unlike the other two lists, so unloading must reset its entries one by one.
static tech_list_entry Intel_list[MAX_INTEL_ENTRIES];
static int Intel_list_size = 0;
static int Intel_loaded = 0;

// Points at one of the three lists and owns nothing; it must be cleared before they are freed.
static tech_list_entry *Current_list = nullptr;
static int Current_list_size = 0;
// Index in Current_list of the first line on screen.
static int List_offset = 0;
static int Select_tease_line = -1;
static int Cur_entry = -1;
static int Cur_entry_index = -1;
static int Techroom_show_all = 0;
static int Trackball_active = 0;
static anim_instance *Cur_anim_instance = nullptr;
// Key of the animation last started, as computed in techroom_start_animation; -1 none.
static int Anim_playing_id = -1;
static int Techroom_ship_modelnum = -1;
static matrix Techroom_ship_orient = vmd_identity_matrix;
// Heading in radians, carried over from one ship to the next.
static float Techroom_ship_rotation = 0.0f;

static int Text_size = 0;
static int Text_offset = 0;
// Length of each wrapped line. The pointers in Text_lines must be used with these lengths, as
// techroom_draw_text does, because the lines are not taken as terminated strings.
static int Text_line_size[TECH_MAX_DESC_LINES];
static const char *Text_lines[TECH_MAX_DESC_LINES];

static color Color_selected, Color_mouse_over, Color_normal, Color_black, Color_red;

// Any resolution other than GR_1024 uses the GR_640 layout, so the result stays within the two-row
// tables.
static int tech_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

// Without a current player the pilot counts as a single-player one.
static bool tech_multi_pilot()
{
    return Player && (Player->flags & PLAYER_FLAG_IS_MULTI);
}

// Whole lines that fit the list box: a height of 234 with a 10-pixel font gives 23. A font height
// of 0 gives 0 instead of a division by zero.
static int tech_visible_lines()
{
    const int font_h = gr_get_font_height();
    return font_h > 0 ? Tech_list_coords[tech_res()][3] / font_h : 0;
}

// Copies the current state into a record. The list pointer in it is borrowed and becomes stale
// when techroom_unload_lists runs.
tech_room_view techroom_view()
{
    tech_room_view v;
    v.list = Current_list;
    v.count = Current_list_size;
    v.list_offset = List_offset;
    v.selection = Cur_entry;
    v.selected_index = Cur_entry_index;
    v.desc_lines = Text_size;
    v.desc_offset = Text_offset;
    v.ship_model = Techroom_ship_modelnum;
    v.heading = Techroom_ship_rotation;
    v.show_all = Techroom_show_all;
    v.dragging = Trackball_active;
    return v;
}

// The two tests combine: 5.2 seconds for an ordinary ship, 8.84 with a big bit, 15.6 with a huge
// bit, and 26.52 with both.
float techroom_ship_turn_period(uint class_flags)
{
    float period = TECH_TURN_PERIOD;
    if (class_flags & TECH_BIG_SHIP_BITS) {
        period = TECH_BIG_TURN_PERIOD;
    }
    if (class_flags & TECH_HUGE_SHIP_BITS) {
        period *= 3.0f;
    }
    return period;
}

// At GR_1024 the name with "2_" in front is tried first and the plain name is the fallback, so a
// missing high-resolution animation still shows something. Returns 0 with a null animation for an
// empty name or when neither loads; the caller then owns a loaded one.
static int techroom_load_animation(anim **animation, const char *name)
{
    *animation = nullptr;
    if (!name || !name[0]) {
        return 0;
    }
    if (tech_res() == GR_1024) {
        char hires[64];
        snprintf(hires, sizeof(hires), "2_%s", name);
        *animation = anim_load(hires);
    }
    if (!*animation) {
        *animation = anim_load(name);
    }
    return *animation ? 1 : 0;
}

// Tests Anim_playing_id but does not change it, so a caller that resets the id must do so after
// this call, or the instance would be dropped without being stopped.
static void techroom_stop_animation()
{
    if (Anim_playing_id != -1 && Cur_anim_instance) {
        anim_stop(Cur_anim_instance);
    }
    Cur_anim_instance = nullptr;
}

// Brings the playing animation in line with the selection; with no valid selection it stops
// everything.
static void techroom_start_animation()
{
    if (Cur_entry < 0 || !Current_list || Cur_entry >= Current_list_size) {
        techroom_stop_animation();
        Anim_playing_id = -1;
        return;
    }
    const int key = Techroom_tab == TECH_TAB_WEAPONS ? Cur_entry : Cur_entry + TECH_ANIM_KEY_OFFSET;
    if (Anim_playing_id != key && Cur_anim_instance) {
        anim_stop(Cur_anim_instance);
        Cur_anim_instance = nullptr;
    }
    const tech_list_entry &e = Current_list[Cur_entry];
    // When the key is unchanged the running animation is left alone, so it does not jump back to
    // its first frame.
    if (!e.animation || Anim_playing_id == key) {
        return;
    }
    const int res = tech_res();
    anim_play_struct aps;
    anim_play_init(&aps, e.animation, Tech_ani_coords[res][0], Tech_ani_coords[res][1]);
    aps.looped = 1;
    Cur_anim_instance = anim_play(&aps);
    Anim_playing_id = key;
    gr_set_palette(e.animation->name, e.animation->palette, 0);
}

// Releases the three lists with their models, animations and bitmaps and clears the selection. A
// list is built again the next time its tab is chosen, since the loaded flags return to 0.
static void techroom_unload_lists()
{
    // The instance is stopped before the loop below frees the animation it plays.
    techroom_stop_animation();
    Anim_playing_id = -1;
    // Cleared before the arrays go, so nothing is left pointing into freed memory.
    Current_list = nullptr;
    Current_list_size = 0;
    Cur_entry = -1;
    Cur_entry_index = -1;
    Techroom_ship_modelnum = -1;
    model_unload_all();
    free(Ship_list);
    Ship_list = nullptr;
    Ship_list_size = 0;
    Ships_loaded = 0;
    // Each weapon entry owns the animation or bitmap loaded for it, so these are released before
    // the array.
    for (int i = 0; i < Weapon_list_size && Weapon_list; i++) {
        if (Weapon_list[i].animation) {
            anim_free(Weapon_list[i].animation);
        }
        if (Weapon_list[i].bitmap >= 0) {
            bm_release(Weapon_list[i].bitmap);
        }
    }
    free(Weapon_list);
    Weapon_list = nullptr;
    Weapon_list_size = 0;
    Weapons_loaded = 0;
    // The handles are put back to null and -1 because this array stays in place and would
    // otherwise offer released ones again.
    for (int i = 0; i < Intel_list_size; i++) {
        if (Intel_list[i].animation) {
            anim_free(Intel_list[i].animation);
            Intel_list[i].animation = nullptr;
        }
        if (Intel_list[i].bitmap >= 0) {
            bm_release(Intel_list[i].bitmap);
            Intel_list[i].bitmap = -1;
        }
    }
    Intel_list_size = 0;
    Intel_loaded = 0;
}

// Makes an entry with nothing loaded: -1 marks a missing bitmap or model, as 0 would count as a
// handle. The name and description pointers are kept as given, so the tables they point into must
// outlive the list.
static tech_list_entry tech_entry(int index, const char *name, const char *desc)
{
    tech_list_entry e;
    e.index = index;
    e.name = name;
    e.desc = desc;
    e.animation = nullptr;
    e.bitmap = -1;
    e.has_animation = 0;
    e.model_num = -1;
    e.textures_loaded = 0;
    return e;
}

// Allocates room for every ship class, at least one, and then stores just the visible ones, so the
// size may be smaller than the array.
static void techroom_build_ship_list()
{
    Ship_list = (tech_list_entry *)calloc((size_t)(Num_ship_classes > 0 ? Num_ship_classes : 1),
                                          sizeof(tech_list_entry));
    if (!Ship_list) {
        Error("Couldn't init ships list!");
    }
    const bool multi = tech_multi_pilot();
    // Multiplayer pilots have their own visibility bits, both current and default.
    const uint bit = multi ? SCF_IN_TECH_DATABASE_MULTI : SCF_IN_TECH_DATABASE;
    const uint default_bit = multi ? SCF2_IN_TECH_DATABASE_MULTI : SCF2_IN_TECH_DATABASE;
    Ship_list_size = 0;
    for (int i = 0; i < Num_ship_classes; i++) {
        const ship_class_info &sc = Ship_classes[i];
        // One reason is enough: show-all, the current bit or the default bit.
        if (Techroom_show_all || (sc.flags & bit) || (sc.flags2 & default_bit)) {
            Ship_list[Ship_list_size++] = tech_entry(i, sc.name, sc.tech_description);
        }
    }
    // The size stays 0, so the list still counts as empty; slot 0 is merely given defined contents
    // with index -1.
    if (Ship_list_size == 0 && Num_ship_classes > 0) {
        Ship_list[0] = tech_entry(-1, nullptr, nullptr);
    }
    Ships_loaded = 1;
}

// Works like the ship list, but also loads each listed weapon's animation or picture, so the first
// visit to the tab does all the loading.
static void techroom_build_weapon_list()
{
    Weapon_list = (tech_list_entry *)calloc((size_t)(Num_weapon_types > 0 ? Num_weapon_types : 1),
                                            sizeof(tech_list_entry));
    if (!Weapon_list) {
        Error("Couldn't init ships list!");
    }
    const bool multi = tech_multi_pilot();
    // For a multiplayer pilot the weapons allowed to players are listed, in place of those marked
    // as in the database.
    const uint bit = multi ? WCF_PLAYER_ALLOWED : WCF_IN_TECH_DATABASE;
    Weapon_list_size = 0;
    for (int i = 0; i < Num_weapon_types; i++) {
        const weapon_class_info &wc = Weapon_classes[i];
        if (!(Techroom_show_all || (wc.flags & bit) || (wc.flags2 & WCF2_DEFAULT_IN_TECH_DATABASE))) {
            continue;
        }
        // The technical title is preferred; an empty one falls back to the weapon's name.
        tech_list_entry e = tech_entry(i, wc.tech_title[0] ? wc.tech_title : wc.name, wc.tech_description);
        e.has_animation = techroom_load_animation(&e.animation, wc.tech_anim_name);
        // When no animation loads, the same name is tried as a still picture, which
        // techroom_draw_animation then shows.
        if (!e.has_animation && wc.tech_anim_name[0]) {
            e.bitmap = bm_load(wc.tech_anim_name);
        }
        Weapon_list[Weapon_list_size++] = e;
    }
    if (Weapon_list_size == 0 && Num_weapon_types > 0) {
        Weapon_list[0] = tech_entry(-1, nullptr, nullptr);
    }
    Weapons_loaded = 1;
}

// Fills the fixed array, which has room for the whole intelligence table, so no allocation is
// needed.
static void techroom_build_intel_list()
{
    Intel_list_size = 0;
    for (int i = 0; i < Techroom_intel_count && i < MAX_INTEL_ENTRIES; i++) {
        const intel_data &d = Techroom_intel_entries[i];
        if (!Techroom_show_all && !(d.flags & (IIF_IN_TECH_DATABASE | IIF_DEFAULT_IN_TECH_DATABASE))) {
            continue;
        }
        tech_list_entry e = tech_entry(i, d.name, d.desc);
        // The name "none", in any case, means the entry has no picture, so no load is tried.
        if (strcasecmp(d.anim_filename, "none") != 0) {
            e.has_animation = techroom_load_animation(&e.animation, d.anim_filename);
            if (!e.has_animation) {
                e.bitmap = bm_load(d.anim_filename);
            }
        }
        Intel_list[Intel_list_size++] = e;
    }
    if (Intel_list_size == 0 && Techroom_intel_count > 0) {
        Intel_list[0] = tech_entry(-1, nullptr, nullptr);
    }
    Intel_loaded = 1;
}

// Makes Cur_entry the shown entry: its table index, model, wrapped text and animation. Whoever
// changes Cur_entry or Current_list calls this afterwards, since the drawing code reads those
// derived values. On an empty list it clears the selection and the text.
void techroom_select_new_entry()
{
    if (!Current_list || Current_list_size <= 0) {
        Cur_entry = -1;
        Cur_entry_index = -1;
        Text_size = Text_offset = 0;
        return;
    }
    // A position outside the list falls back to the first line; the lookups below rely on this.
    if (Cur_entry < 0 || Cur_entry >= Current_list_size) {
        Cur_entry = 0;
    }
    Cur_entry_index = Current_list[Cur_entry].index;

    if (Techroom_tab == TECH_TAB_SHIPS) {
        for (int i = 0; i < Current_list_size; i++) {
            tech_list_entry &e = Current_list[i];
            if (e.model_num >= 0 && e.textures_loaded
                && (i >= Cur_entry + TECH_TEXTURE_KEEP_LINES || i <= Cur_entry - TECH_TEXTURE_KEEP_LINES)) {
                model_page_out_textures(e.model_num, true);
                e.textures_loaded = 0;
            }
        }
        ship_class_info &sc = Ship_classes[Cur_entry_index];
        tech_list_entry &cur = Current_list[Cur_entry];
        cur.model_num = model_load(sc.model_file, sc.subsystem_count, sc.subsystems);
        Techroom_ship_modelnum = cur.model_num;
        // A model that failed to load has a negative number and gets no textures.
        if (cur.model_num >= 0) {
            model_page_in_textures(cur.model_num, Cur_entry_index);
            cur.textures_loaded = 1;
        }
    } else {
        Techroom_ship_modelnum = -1;
    }

    // The scroll position is reset with the text, or a long description's offset could lie beyond
    // a short one's end.
    Text_size = Text_offset = 0;
    const char *desc = Current_list[Cur_entry].desc;
    if (desc) {
        Text_size = split_text_into_lines(desc, Tech_desc_coords[tech_res()][2], Text_line_size, Text_lines,
                                          TECH_MAX_DESC_LINES);
    }
    techroom_start_animation();
}

// Slider callback that moves the list by one line without changing the selection. Sound 9 marks a
// move, sound 10 the end of the list.
static void techroom_slider_up()
{
    if (List_offset > 0) {
        List_offset--;
        gamesnd_play_interface_sound(9);
    } else {
        gamesnd_play_interface_sound(10);
    }
}

static void techroom_slider_down()
{
    // The last line may not rise above the bottom of the box: with 30 entries and 23 visible lines
    // the offset stops at 7.
    if (List_offset + tech_visible_lines() < Current_list_size) {
        List_offset++;
        gamesnd_play_interface_sound(9);
    } else {
        gamesnd_play_interface_sound(10);
    }
}

// Posts the event for another screen and returns 1, which makes techroom_do_frame leave the frame
// at once. A number outside the table returns 0 with neither sound nor event.
int techroom_goto_screen(int screen)
{
    static const int events[] = {GS_EVENT_TECH_MENU, GS_EVENT_SIMULATOR_ROOM, GS_EVENT_GOTO_VIEW_CUTSCENES_SCREEN,
                                 GS_EVENT_CREDITS};
    if (screen < 0 || screen >= (int)(sizeof(events) / sizeof(events[0]))) {
        return 0;
    }
    gamesnd_play_interface_sound(5);
    gameseq_post_event(events[screen]);
    return 1;
}

// Switches to a tab: resets the scroll position and selection, builds the list if it is not
// loaded, then selects the first line. Calling it with the current tab refreshes the screen after
// the lists were unloaded.
void techroom_change_tab(int tab)
{
    Techroom_tab = tab;
    List_offset = 0;
    Cur_entry = 0;
    // Lines of the former tab must not take clicks; drawing the new list enables the ones in use
    // again.
    for (UI_BUTTON &b : Tech_list_buttons) {
        b.disable();
    }
    const int res = tech_res();
    // Buttons 4 and 5, the simulator and the cutscenes, are closed to multiplayer pilots.
    if (tech_multi_pilot()) {
        Techroom_buttons[res][4].button.disable();
        Techroom_buttons[res][5].button.disable();
    }

    switch (tab) {
    case TECH_TAB_SHIPS:
        // Built on the first visit and kept, so returning to the tab loads nothing again.
        if (!Ships_loaded) {
            techroom_build_ship_list();
        }
        Current_list = Ship_list;
        Current_list_size = Ship_list_size;
        break;
    case TECH_TAB_WEAPONS:
        if (!Weapons_loaded) {
            techroom_build_weapon_list();
        }
        Current_list = Weapon_list;
        Current_list_size = Weapon_list_size;
        break;
    case TECH_TAB_INTEL:
        if (!Intel_loaded) {
            techroom_build_intel_list();
        }
        Current_list = Intel_list;
        Current_list_size = Intel_list_size;
        break;
    default:
        Cur_entry = 0;
        techroom_select_new_entry();
        return;
    }

    const int visible = tech_visible_lines();
    // The slider counts scroll positions, not entries: 30 entries with 23 visible give 7, and a
    // list that fits gives 0.
    Tech_slider.set_number_items(Current_list_size > visible ? Current_list_size - visible : 0);
    if (tab == TECH_TAB_WEAPONS || tab == TECH_TAB_INTEL) {
        techroom_start_animation();
    }
    Cur_entry = 0;
    techroom_select_new_entry();
}

// Steps back one entry and wraps from the first to the last, scrolling just far enough to keep the
// selection visible. On an empty list the position becomes -1, which techroom_select_new_entry
// clears.
void techroom_prev_entry()
{
    const int visible = tech_visible_lines();
    Cur_entry--;
    if (Cur_entry < 0) {
        Cur_entry = Current_list_size - 1;
        List_offset = Current_list_size - visible > 0 ? Current_list_size - visible : 0;
        Tech_slider.set_current_item(Tech_slider.get_number_items());
    } else if (Cur_entry < List_offset) {
        if (List_offset > 0) {
            List_offset--;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        Tech_slider.force_down();
    }
    techroom_select_new_entry();
    gamesnd_play_interface_sound(9);
}

// The mirror of techroom_prev_entry: past the last entry it returns to the first and scrolls to
// the top.
void techroom_next_entry()
{
    const int visible = tech_visible_lines();
    Cur_entry++;
    if (Cur_entry >= Current_list_size) {
        Cur_entry = 0;
        List_offset = 0;
        Tech_slider.set_current_item(0);
    } else if (Cur_entry >= List_offset + visible) {
        if (List_offset + visible < Current_list_size) {
            List_offset++;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        Tech_slider.force_up();
    }
    techroom_select_new_entry();
    gamesnd_play_interface_sound(9);
}

// Carries out button n. The result is 1 only when techroom_goto_screen has posted an event;
// options and exit also post one but return 0, so that frame is still drawn.
int techroom_button_pressed(int n)
{
    const int visible = tech_visible_lines();
    const int font_h = gr_get_font_height();
    switch (n) {
    case 0:
    case 1:
    case 2:
        techroom_change_tab(n);
        break;
    // The technical database is the screen already running, so its button does nothing.
    case 3:
        break;
    case 4:
        return techroom_goto_screen(TECH_ROOM_SIMULATOR);
    case 5:
        return techroom_goto_screen(TECH_ROOM_CUTSCENES);
    case 6:
        return techroom_goto_screen(TECH_ROOM_CREDITS);
    case 7:
        if (List_offset > 0) {
            List_offset--;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        Tech_slider.force_down();
        break;
    case 8:
        if (List_offset + visible < Current_list_size) {
            List_offset++;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        Tech_slider.force_up();
        break;
    case 9:
        if (Text_offset > 0) {
            Text_offset--;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        break;
    case 10: {
        // Lines that fit the description box: 125 pixels with a 10-pixel font hold 12, so a text
        // of 20 lines scrolls to offset 8 at most.
        const int desc_lines = font_h > 0 ? Tech_desc_coords[tech_res()][3] / font_h : 0;
        if (Text_offset + desc_lines < Text_size) {
            Text_offset++;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        break;
    }
    case 11:
        techroom_prev_entry();
        break;
    case 12:
        techroom_next_entry();
        break;
    case 13:
        launch_context_help();
        gamesnd_play_interface_sound(6);
        break;
    case 14:
        gamesnd_play_interface_sound(5);
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        break;
    case 15:
        gamesnd_play_interface_sound(7);
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        break;
    default:
        break;
    }
    return 0;
}

// Builds the window, its buttons, labels and slider for the current resolution, then opens the
// last tab.
void techroom_init()
{
    const int res = tech_res();
    // The lists are marked as not built without being freed, so techroom_close must have released
    // those of an earlier visit.
    Ships_loaded = Weapons_loaded = Intel_loaded = 0;
    Techroom_show_all = 0;
    Trackball_active = 0;

    gr_init_color(&Color_selected, 185, 185, 255);
    gr_init_color(&Color_mouse_over, 93, 93, 128);
    gr_init_color(&Color_normal, 105, 105, 105);
    gr_init_color(&Color_black, 0, 0, 0);
    gr_init_color(&Color_red, 126, 6, 6);

    Tech_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Tech_window.set_mask_bmap(Tech_mask[res]);
    Tech_background_bitmap = bm_load(Tech_background[res]);
    if (Tech_background_bitmap < 0) {
        Error("Couldn't load techroom background bitmap");
    }

    for (int i = 0; i < TECH_BUTTONS; i++) {
        techroom_buttons &b = Techroom_buttons[res][i];
        b.button.create(&Tech_window, "", b.x, b.y, 60, 30, b.flags & 1, 1);
        if (b.filename) {
            b.button.set_bmaps(b.filename);
            b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
            b.button.link_hotspot(b.hotspot);
        } else {
            b.button.hide();
        }
    }
    for (const techroom_label &l : Techroom_labels) {
        techroom_buttons &b = Techroom_buttons[res][l.button];
        Tech_window.add_xstr(l.text, l.id, b.xt, b.yt, &b.button, l.colour_set);
    }
    if (tech_multi_pilot()) {
        Techroom_buttons[res][4].button.disable();
        Techroom_buttons[res][5].button.disable();
    }
    for (int i = 0; i < TECH_BUTTONS; i++) {
        if (Techroom_hotkeys[i] >= 0) {
            Techroom_buttons[res][i].button.set_hotkey(Techroom_hotkeys[i]);
        }
    }
    // Size and place are provisional: drawing the list gives each used line its real rectangle and
    // enables it.
    for (UI_BUTTON &b : Tech_list_buttons) {
        b.create(&Tech_window, "", 0, 0, 60, 30, 0, 1);
        b.hide();
        b.disable();
    }
    const int *vc = Tech_ship_display_coords[res];
    Tech_view_button.create(&Tech_window, "", vc[0], vc[1], vc[2], vc[3], 1, 1);
    Tech_view_button.hide();

    help_overlay_set_state(HELP_TECH, 0);

    const int *sc = Tech_slider_coords[res];
    // The number of ship classes is a starting value that techroom_change_tab replaces with the
    // real scroll range. The slider works through the three callbacks, which share this file's
    // state.
    Tech_slider.create(&Tech_window, sc[0], sc[1], sc[2], sc[3], Num_ship_classes, Tech_slider_filename[res],
                       &techroom_slider_up, &techroom_slider_down, &techroom_select_new_entry);

    Cur_anim_instance = nullptr;
    // Set by hand because a zeroed bitmap field would be 0, and values from 0 up are treated as
    // loaded bitmaps.
    for (tech_list_entry &e : Intel_list) {
        e.animation = nullptr;
        e.bitmap = -1;
    }
    Anim_playing_id = -1;

    // Must come last: it uses the buttons and the slider created above and may start an animation,
    // which relies on the cleared playing state.
    techroom_change_tab(Techroom_tab);
}

// Releases the lists and the background, then the window. Show-all is switched off here, so it
// lasts for one visit.
void techroom_close()
{
    techroom_unload_lists();
    Techroom_show_all = 0;
    if (Tech_background_bitmap >= 0) {
        bm_release(Tech_background_bitmap);
    }
    Tech_background_bitmap = -1;
    Tech_window.destroy();
    common_free_interface_palette();
}

// Draws the wrapped description from the description offset, with the red
// "more" under the box while lines remain below.
static void techroom_draw_text(int x, int y, int h)
{
    const int font_h = gr_get_font_height();
    if (font_h <= 0 || h < font_h) {
        return;
    }
    int z = Text_offset;
    int drawn = 0;
    while (z < Text_size && (drawn + 1) * font_h <= h) {
        char line[TECH_DESC_LINE_MAX + 1];
        // The line is copied with its length, cut to the buffer, because gf_string needs a
        // terminated string; a negative length is treated as empty.
        const int len = Text_line_size[z] < TECH_DESC_LINE_MAX ? Text_line_size[z] : TECH_DESC_LINE_MAX;
        memcpy(line, Text_lines[z], (size_t)(len > 0 ? len : 0));
        line[len > 0 ? len : 0] = '\0';
        gr_screen.gf_string(x, y + drawn * font_h, line, true);
        drawn++;
        z++;
    }
    if (z < Text_size) {
        const int *dc = Tech_desc_coords[tech_res()];
        const char *more = XSTR("more", 1469);
        int w = 0, th = 0;
        gr_get_string_size(&w, &th, more);
        // The black box is drawn first so that "more" stays readable over the background.
        gr_set_color_record(&Color_black);
        gr_draw_rect(dc[0] + dc[2] / 2 - 12, dc[1] + dc[3], w + 3, th, true);
        gr_set_color_record(&Color_red);
        gr_screen.gf_string(dc[0] + dc[2] / 2 - 10, dc[1] + dc[3], more, true);
    }
}

// Draws the description and the visible part of the list, and lays the hidden line buttons over
// the drawn names. Clicks in the next frame are therefore matched against what the player saw.
static void techroom_draw_list_and_text()
{
    const int res = tech_res();
    const int font_h = gr_get_font_height();
    gr_set_color_record(&Color_normal);
    const int *dc = Tech_desc_coords[res];
    techroom_draw_text(dc[0], dc[1], dc[3]);

    const int *lc = Tech_list_coords[res];
    int k = 0;
    if (font_h > 0 && lc[3] >= font_h) {
        for (int line = List_offset; line < Current_list_size && k < TECH_LIST_BUTTONS; line++, k++) {
            if ((k + 1) * font_h > lc[3]) {
                break;
            }
            if (line == Cur_entry) {
                gr_set_color_record(&Color_selected);
            } else if (line == Select_tease_line) {
                gr_set_color_record(&Color_mouse_over);
            } else {
                gr_set_color_record(&Color_normal);
            }
            char name[TECH_LIST_NAME_MAX + 1];
            // A copy is used because gr_force_fit_string shortens the text in place, and the
            // original belongs to the class tables.
            engine_strlcpy(name, Current_list[line].name ? Current_list[line].name : "", sizeof(name));
            gr_force_fit_string(name, TECH_LIST_NAME_MAX, lc[2]);
            gr_screen.gf_string(lc[0], lc[1] + k * font_h, name, true);
            Tech_list_buttons[k].update_dimensions(lc[0], lc[1] + k * font_h, lc[2], font_h);
            Tech_list_buttons[k].enable();
        }
    }
    // Screen lines without an entry stay disabled, so a click below the end of a short list
    // selects nothing.
    for (; k < TECH_LIST_BUTTONS; k++) {
        Tech_list_buttons[k].disable();
    }
}

// Draws the weapon and intelligence tabs: text and list first, then the running animation or the
// still picture.
static void techroom_draw_animation(float frametime)
{
    techroom_draw_list_and_text();
    // Raised just for this rendering call and lowered again straight after it.
    Palette_anim_flag = 1;
    anim_render_all(0, frametime);
    Palette_anim_flag = 0;
    if (Cur_entry >= 0 && Current_list && Cur_entry < Current_list_size) {
        const tech_list_entry &e = Current_list[Cur_entry];
        if (!e.has_animation && e.bitmap >= 0) {
            const int res = tech_res();
            gr_screen.gf_set_bitmap(e.bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(Tech_ani_coords[res][0], Tech_ani_coords[res][1], true);
        }
    }
}

// Draws the ship tab. The model turns by itself from the heading, or follows the mouse while a
// drag is active.
static void techroom_draw_ship(float frametime)
{
    techroom_draw_list_and_text();
    if (Cur_entry_index < 0 || Cur_entry_index >= Num_ship_classes) {
        return;
    }
    const ship_class_info &sc = Ship_classes[Cur_entry_index];
    const float period = techroom_ship_turn_period(sc.flags);
    // Scaled by the frame time, so the speed does not depend on the frame rate: with a period of
    // 5.2 seconds, a frame of 0.1 seconds adds about 0.12 radians. The heading advances during a
    // drag too.
    Techroom_ship_rotation += frametime * TECH_TWO_PI / period;
    while (Techroom_ship_rotation > TECH_TWO_PI) {
        Techroom_ship_rotation -= TECH_TWO_PI;
    }

    if (Trackball_active) {
        int dx = 0, dy = 0;
        mouse_get_delta(&dx, &dy);
        if (dx || dy) {
            // The mouse movement is applied on top of the present orientation, so a drag builds up
            // from frame to frame.
            matrix rot, result;
            matrix_trackball(-dx, -dy, &rot);
            matrix_multiply(&result, &rot, &Techroom_ship_orient);
            Techroom_ship_orient = result;
        }
    } else {
        // The orientation is rebuilt each frame from a fixed tilt and the heading. Once a drag
        // ends, the dragged pose is therefore replaced by the automatic turn.
        angles view_angles = {-0.6f, 0.0f, 0.0f};
        matrix base;
        matrix_from_angles(&base, &view_angles);
        angles turn = {0.0f, 0.0f, Techroom_ship_rotation};
        matrix_rotate_by_angles(&base, &turn);
        Techroom_ship_orient = base;
    }

    const int *vc = Tech_ship_display_coords[tech_res()];
    // Keeps the model inside its display area; the clip is lifted at the end so the buttons can be
    // drawn anywhere.
    gr_screen.gf_set_clip(vc[0], vc[1], vc[2], vc[3], true);
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&sc.closeup_position, &vmd_identity_matrix, sc.closeup_zoom * 1.3f);
    if (!Cmdline_nohtl) {
        // These graphics hooks may be null, so each is tested before its call.
        if (gr_screen.gf_set_projection) {
            gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, gr_view_near, gr_view_far);
        }
        if (gr_screen.gf_set_view) {
            gr_screen.gf_set_view(&r3d_eye_position, &r3d_eye_matrix);
        }
    }
    // Earlier lights are dropped first, so the model is lit by the single directional light added
    // here.
    light_reset();
    const vec3d light_dir = {0.0f, 1.0f, 0.0f};
    light_add_directional(&light_dir, 0.85f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
    light_rotate_all();
    model_render_reset_state();
    model_set_locked_detail_level(0);
    model_render(Techroom_ship_modelnum, &Techroom_ship_orient, &vmd_zero_vector,
                 MRF_LOCK_DETAIL | MRF_AUTO_CENTRE);
    // Closed in the reverse order of opening, view before projection, and under the same
    // condition.
    if (!Cmdline_nohtl) {
        if (gr_screen.gf_end_view) {
            gr_screen.gf_end_view();
        }
        if (gr_screen.gf_end_projection) {
            gr_screen.gf_end_projection();
        }
    }
    r3d_end_frame(__FILE__, __LINE__);
    gr_screen.gf_reset_clip();
}

// One frame: window input, keys, drag state, buttons and list lines come first, then the drawing,
// so a change made by the player is visible in the same frame.
void techroom_do_frame(float frametime)
{
    const int res = tech_res();
    if (help_overlay_active(HELP_TECH)) {
        Techroom_buttons[res][13].button.reset_status();
    }
    // While the model is being dragged the other controls ignore the mouse as it passes over them.
    Tech_window.set_ignore_gadgets(Trackball_active);
    int k = Tech_window.process() & ~KEY_DEBUGGED_BIT;
    // With the help overlay open, a key or a released click closes it, and the key is set to 0 so
    // that it does nothing else.
    if ((k > 0 || (ui_mouse.b1_status & UI_MOUSE_JUST_RELEASED)) && help_overlay_active(HELP_TECH)) {
        help_overlay_set_state(HELP_TECH, 0);
        k = 0;
    }

    switch (k) {
    case KEY_ESC:
    case KEY_CTRLED_BIT | KEY_ENTER:
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        break;
    case KEY_TAB:
        // The tabs form a ring: Tab goes from intelligence back to ships, and Shift+Tab the other
        // way round.
        techroom_change_tab(Techroom_tab >= TECH_TAB_INTEL ? TECH_TAB_SHIPS : Techroom_tab + 1);
        break;
    case KEY_SHIFTED_BIT | KEY_TAB:
        techroom_change_tab(Techroom_tab <= TECH_TAB_SHIPS ? TECH_TAB_INTEL : Techroom_tab - 1);
        break;
    case KEY_CTRLED_BIT | KEY_UP:
        Techroom_buttons[res][6].button.press_button();
        break;
    case KEY_CTRLED_BIT | KEY_DOWN:
        // The simulator is disabled for multiplayer pilots, so for them this key presses the
        // credits button instead.
        Techroom_buttons[res][tech_multi_pilot() ? 6 : 4].button.press_button();
        break;
    case KEY_CTRLED_BIT | KEY_SHIFTED_BIT | KEY_S:
        // Set before the lists are thrown away, because the flag is read while they are built. The
        // current tab is rebuilt at once, the others when they are opened.
        Techroom_show_all = 1;
        techroom_unload_lists();
        techroom_change_tab(Techroom_tab);
        break;
    default:
        break;
    }

    if (Tech_view_button.pressed()) {
        Trackball_active = 1;
    }
    // Tested after the press, so a drag cannot outlast the mouse button even if it was released in
    // this frame.
    if (!mouse_down(MOUSE_LEFT_BUTTON)) {
        Trackball_active = 0;
    }

    for (int i = 0; i < TECH_BUTTONS; i++) {
        // When another screen has been requested, the rest of the frame, including the drawing, is
        // skipped.
        if (Techroom_buttons[res][i].button.pressed() && techroom_button_pressed(i)) {
            return;
        }
    }

    // Worked out afresh each frame, so the highlight vanishes when the pointer leaves the list.
    Select_tease_line = -1;
    for (int i = 0; i < TECH_LIST_BUTTONS; i++) {
        if (Tech_list_buttons[i].is_mouse_on() && Tech_list_buttons[i].enabled()) {
            Select_tease_line = i + List_offset;
        }
        if (Tech_list_buttons[i].pressed()) {
            // A button stands for a screen line, so the scroll offset turns it into an entry:
            // button 2 at offset 7 selects entry 9.
            Cur_entry = i + List_offset;
            gamesnd_play_interface_sound(18);
            techroom_select_new_entry();
        }
    }

    techroom_draw_screen_background(Tech_background_bitmap);
    switch (Techroom_tab) {
    case TECH_TAB_SHIPS:
        techroom_draw_ship(frametime);
        break;
    case TECH_TAB_WEAPONS:
    case TECH_TAB_INTEL:
        techroom_draw_animation(frametime);
        break;
    default:
        break;
    }

    Tech_window.draw();
    bool held = false;
    // The button of the current screen is drawn in its forced state unless one of the four screen
    // buttons is being held. This follows the window's drawing, which would otherwise paint over
    // it.
    for (int i = 3; i <= 6; i++) {
        held = held || Techroom_buttons[res][i].button.button_down();
    }
    if (!held) {
        Techroom_buttons[res][3].button.draw_forced(2);
    }
    held = false;
    for (int i = 0; i <= 2; i++) {
        held = held || Techroom_buttons[res][i].button.button_down();
    }
    // The same for the three tab buttons; the range test protects the index into the button table.
    if (!held && Techroom_tab >= 0 && Techroom_tab <= 2) {
        Techroom_buttons[res][Techroom_tab].button.draw_forced(2);
    }

    // Drawn last, so the help overlay lies on top of everything else before the frame is shown.
    help_overlay_maybe_blit(HELP_TECH);
    gr_flip();
}
