// The barracks screen of GS_STATE_BARRACKS_MENU.

#include "menuui/barracks.h"
#include "menuui/barracks_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/mouse.h"
#include "localization/localize.h"
#include "mission/missioncampaign.h"
#include "osapi/osregistry.h"
#include "palman/palman.h"
#include "playerman/managepilot.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"
#include "ship/ship.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

// Runs the screen on which a player picks, creates, clones, converts and deletes pilots.
// barracks_init builds the window, gadgets and first list, barracks_do_frame then handles input
// and draws once per frame, and barracks_close releases what was loaded. Barracks_mode (0
// single-player, 1 multiplayer) decides which pilot files are listed, while Barracks_names and
// Barracks_pilot_ranks are parallel arrays indexed by list row. The highlighted row,
// Barracks_selected, is separate from the loaded pilot in Barracks_player until
// barracks_select_pilot reads that row's file. An empty callsign in Barracks_player means no pilot
// is loaded.
int Barracks_mode = 0;
char Barracks_names[BARRACKS_MAX_PILOTS][PLAYER_SELECT_NAME_LEN];
int Barracks_count = 0;
int Barracks_pilot_ranks[BARRACKS_MAX_PILOTS];
// Row of the highlight, an index into Barracks_names. Moving it loads nothing, so it may differ
// from the pilot in Barracks_player. It becomes -1 when the last pilot of a list is deleted.
int Barracks_selected = 0;
// Which pilots the list shows: 0 single-player, 1 multiplayer.
static int Barracks_top = 0;
// 1 while a callsign is being typed. Row 0 is then a blank row held for the new pilot, and it is
// counted in Barracks_count.
int Barracks_input_mode = 0;
// Set by the Create and Clone buttons before the input opens, and read once the callsign is
// accepted, where it picks the second argument of pilot_new_defaults.
int Barracks_clone = 0;
int Barracks_pic_index = -1;
// The current pilot's portrait and insignia among Pilot_images and
// Squad_images, -1 none.
static int Barracks_squad_index = -1;
char **Barracks_stats_labels = nullptr;
char **Barracks_stats_values = nullptr;
int Barracks_stats_count = 0;
// The statistics text: Barracks_stats_count labels and values (a label
// beginning "*" is a heading), shown from Barracks_stats_top.
static int Barracks_stats_top = 0;
// Handle of the first frame of the rank animation, -1 when it is not loaded. The other frames are
// reached by adding the frame number to it, so a rank must first go through
// barracks_rank_icon_frame.
int Barracks_rank_icons = -1;
int Barracks_rank_icon_frames = 0;

// One row of the button table.
struct barracks_buttons {
    const char *bitmap_name;
    int x, y;
    // Position of the text label, used only for buttons that have an entry in Barracks_labels. The
    // arrow buttons have none and hold -1, -1.
    int text_x, text_y;
    // Region of the window's mask bitmap that belongs to this button. In both tables it equals the
    // row's own index.
    int hotspot;
    int repeat;
    UI_BUTTON button;

    barracks_buttons(const char *name, int x1, int y1, int tx, int ty, int h, int r)
        : bitmap_name(name), x(x1), y(y1), text_x(tx), text_y(ty), hotspot(h), repeat(r)
    {
    }
};

// The B_ values index the rows of Barracks_buttons and are also the cases of
// barracks_button_pressed. A new button needs a row at the same position in both resolution tables
// and a matching BARRACKS_NUM_BUTTONS.
#define B_CREATE 0
#define B_UP 1
#define B_DOWN 2
#define B_PIC_PREV 3
#define B_PIC_NEXT 4
#define B_ACCEPT 5
#define B_HELP 6
#define B_OPTIONS 7
#define B_MEDALS 8
#define B_STATS_DOWN 9
#define B_STATS_UP 10
#define B_REMOVE 11
#define B_SELECT 12
#define B_CLONE 13
#define B_SINGLE 14
#define B_MULTI 15
#define B_CONVERT 16
#define B_SQUAD_PREV 17
#define B_SQUAD_NEXT 18

// The first index is the resolution from barracks_res. Each table owns its own UI_BUTTON gadgets,
// and barracks_init creates only those of the current resolution, so code should reach them
// through barracks_button.
static barracks_buttons Barracks_buttons[2][BARRACKS_NUM_BUTTONS] = {
    {
        barracks_buttons("BAB_00", 8, 122, 11, 157, 0, 0),
        barracks_buttons("BAB_01", 323, 130, -1, -1, 1, 1),
        barracks_buttons("BAB_02", 350, 130, -1, -1, 2, 1),
        barracks_buttons("BAB_03", 559, 143, -1, -1, 3, 1),
        barracks_buttons("BAB_04", 598, 143, -1, -1, 4, 1),
        barracks_buttons("BAB_05", 571, 425, 578, 413, 5, 0),
        barracks_buttons("BAB_06", 533, 425, 500, 438, 6, 0),
        barracks_buttons("BAB_07", 533, 453, 481, 465, 7, 0),
        barracks_buttons("BAB_08", 361, 425, 401, 465, 8, 0),
        barracks_buttons("BAB_09", 0, 267, -1, -1, 9, 1),
        barracks_buttons("BAB_10", 0, 224, -1, -1, 10, 1),
        barracks_buttons("BAB_11", 120, 122, 123, 157, 11, 0),
        barracks_buttons("BAB_12", 376, 124, 378, 163, 12, 0),
        barracks_buttons("BAB_13", 66, 122, 69, 157, 13, 0),
        barracks_buttons("BAB_14", 323, 0, 324, 25, 14, 0),
        barracks_buttons("BAB_15", 372, 0, 374, 25, 15, 0),
        barracks_buttons("BAB_16", 180, 122, 182, 157, 16, 0),
        barracks_buttons("BAB_17", 559, 306, -1, -1, 17, 0),
        barracks_buttons("BAB_18", 598, 306, -1, -1, 18, 0),
    },
    {
        barracks_buttons("2_BAB_00", 14, 196, 35, 252, 0, 0),
        barracks_buttons("2_BAB_01", 518, 209, -1, -1, 1, 1),
        barracks_buttons("2_BAB_02", 561, 209, -1, -1, 2, 1),
        barracks_buttons("2_BAB_03", 896, 229, -1, -1, 3, 1),
        barracks_buttons("2_BAB_04", 958, 229, -1, -1, 4, 1),
        barracks_buttons("2_BAB_05", 914, 681, 932, 665, 5, 0),
        barracks_buttons("2_BAB_06", 854, 681, 800, 704, 6, 0),
        barracks_buttons("2_BAB_07", 854, 724, 778, 743, 7, 0),
        barracks_buttons("2_BAB_08", 579, 681, 641, 743, 8, 0),
        barracks_buttons("2_BAB_09", 0, 428, -1, -1, 9, 1),
        barracks_buttons("2_BAB_10", 0, 360, -1, -1, 10, 1),
        barracks_buttons("2_BAB_11", 193, 196, 214, 252, 11, 0),
        barracks_buttons("2_BAB_12", 602, 200, 617, 262, 12, 0),
        barracks_buttons("2_BAB_13", 107, 196, 128, 252, 13, 0),
        barracks_buttons("2_BAB_14", 517, 0, 532, 40, 14, 0),
        barracks_buttons("2_BAB_15", 596, 0, 614, 40, 15, 0),
        barracks_buttons("2_BAB_16", 289, 196, 309, 252, 16, 0),
        barracks_buttons("2_BAB_17", 896, 491, -1, -1, 17, 0),
        barracks_buttons("2_BAB_18", 958, 491, -1, -1, 18, 0),
    },
};

struct barracks_label {
    const char *text;
    int id;
    int button;
    int colour_set;
};

// Texts that barracks_init attaches to buttons, each with its string id. The button field is a B_
// value, so the position comes from the table of the resolution in use.
static const barracks_label Barracks_labels[] = {
    {"Create", 1034, B_CREATE, UI_XSTR_COLOR_GREEN},   {"Accept", 1035, B_ACCEPT, UI_XSTR_COLOR_PINK},
    {"Help", 928, B_HELP, UI_XSTR_COLOR_GREEN},        {"Options", 1036, B_OPTIONS, UI_XSTR_COLOR_GREEN},
    {"Medals", 1037, B_MEDALS, UI_XSTR_COLOR_GREEN},   {"Remove", 1038, B_REMOVE, UI_XSTR_COLOR_GREEN},
    {"Select", 1552, B_SELECT, UI_XSTR_COLOR_GREEN},   {"Clone", 1040, B_CLONE, UI_XSTR_COLOR_GREEN},
    {"Single", 1041, B_SINGLE, UI_XSTR_COLOR_GREEN},   {"Multi", 1042, B_MULTI, UI_XSTR_COLOR_GREEN},
    {"Convert", 1043, B_CONVERT, UI_XSTR_COLOR_GREEN},
};

// Hotkeys that barracks_set_hotkeys gives and takes away.
static const int Barracks_hotkeys[][2] = {
    {B_UP, KEY_UP},         {B_DOWN, KEY_DOWN},           {B_CREATE, KEY_C},     {B_SELECT, KEY_ENTER},
    {B_REMOVE, KEY_DELETE}, {B_PIC_PREV, KEY_LEFT},       {B_PIC_NEXT, KEY_RIGHT},
    {B_ACCEPT, KEY_CTRLED_BIT | KEY_ENTER},
};

// These names and the coordinate tables after them are indexed by barracks_res, with the 640
// layout first and the 1024 layout second.
static const char *const Barracks_background_name[2] = {"Barracks", "2_Barracks"};
static const char *const Barracks_mask_name[2] = {"Barracks-M", "2_Barracks-M"};
static const int Barracks_title_coords[2][2] = {{17, 7}, {27, 11}};
static const int Barracks_stats_title_coords[2][2] = {{17, 180}, {27, 288}};
// List rectangle x, y, w, h.
static const int Barracks_list_coords[2][4] = {{42, 34, 400, 90}, {45, 51, 646, 144}};
static const int Barracks_image_coords[2][2] = {{461, 23}, {782, 58}};
static const int Barracks_image_number_coords[2][2] = {{461, 145}, {732, 239}};
static const int Barracks_squad_coords[2][2] = {{495, 177}, {829, 323}};
static const int Barracks_squad_number_coords[2][2] = {{492, 307}, {794, 500}};
// Statistics labels x, y, w, h and values x, w.
static const int Barracks_stats_coords[2][4] = {{32, 212, 240, 250}, {42, 351, 240, 400}};
static const int Barracks_stats2_coords[2][2] = {{276, 81}, {286, 81}};

static UI_WINDOW Barracks_window;
static UI_BUTTON Barracks_list_button;
static UI_INPUTBOX Barracks_input_box;
static int Barracks_background = -1;
// Points into Players and is not owned here. It is null until barracks_init has run for the first
// time, which is why barracks_has_pilot tests the pointer before the callsign.
static player *Barracks_player = nullptr;
// Handles parallel to Pilot_images, as Barracks_squad_bitmaps is to Squad_images. The value -2
// means not tried yet, -1 means unusable, and 0 or more is a loaded bitmap that barracks_close
// must release.
static int Barracks_pilot_bitmaps[MAX_PILOT_IMAGES];
static int Barracks_squad_bitmaps[MAX_PILOT_IMAGES];
// 1 between barracks_init and barracks_close. It makes a close without a matching init do nothing.
static int Barracks_open = 0;

static color Color_white_b, Color_light_blue, Color_dim_blue, Color_grey, Color_mauve;

static const char Barracks_valid_chars[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-";

static int barracks_res()
{
    // Any resolution other than GR_1024 uses the 640 layout, so the result is always a valid first
    // index for the two-entry tables.
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

static barracks_buttons &barracks_button(int i)
{
    return Barracks_buttons[barracks_res()][i];
}

static bool barracks_has_pilot()
{
    return Barracks_player && Barracks_player->callsign[0];
}

// The pilot file functions take a flag that is 1 for single-player, the reverse of Barracks_mode,
// so the mode must be turned round here before it is passed on.
static int barracks_single()
{
    return Barracks_mode ? 0 : 1;
}

// Turns a rank into a frame that exists, or -1 when there are no icons. With 10 frames, rank 12
// gives frame 9 and rank -1 gives frame 0.
int barracks_rank_icon_frame(int rank)
{
    if (Barracks_rank_icons < 0 || Barracks_rank_icon_frames < 1) {
        return -1;
    }
    if (rank < 0) {
        return 0;
    }
    return rank < Barracks_rank_icon_frames ? rank : Barracks_rank_icon_frames - 1;
}

// ---------------------------------------------------------------- statistics

static void barracks_free_stats()
{
    // Each entry owns two separate blocks, so the strings must go before the arrays that hold
    // their pointers.
    for (int i = 0; i < Barracks_stats_count; i++) {
        mem_free(Barracks_stats_labels[i]);
        mem_free(Barracks_stats_values[i]);
    }
    mem_free(Barracks_stats_labels);
    mem_free(Barracks_stats_values);
    // With the pointers null and the count 0, a second call has no entries to walk and cannot free
    // the same strings twice. barracks_init_stats and barracks_close both rely on this.
    Barracks_stats_labels = nullptr;
    Barracks_stats_values = nullptr;
    Barracks_stats_count = 0;
}

// Appends one line of statistics text. room is the number of entries the two arrays were allocated
// for, and a line that does not fit is dropped silently.
static void barracks_add_stat(int room, const char *label, const char *value)
{
    if (Barracks_stats_count >= room) {
        return;
    }
    // Every line gets its own blocks of a fixed full size, because gr_force_fit_string later edits
    // the strings in place and is told that this much space is there.
    char *l = (char *)mem_alloc(BARRACKS_STAT_LABEL_LEN + 1);
    char *v = (char *)mem_alloc(BARRACKS_STAT_VALUE_LEN + 1);
    engine_strlcpy(l, label ? label : "", BARRACKS_STAT_LABEL_LEN + 1);
    engine_strlcpy(v, value ? value : "", BARRACKS_STAT_VALUE_LEN + 1);
    Barracks_stats_labels[Barracks_stats_count] = l;
    Barracks_stats_values[Barracks_stats_count] = v;
    Barracks_stats_count++;
}

static void barracks_add_count(int room, const char *label, uint count)
{
    char value[32];
    std::snprintf(value, sizeof(value), "%u", count);
    barracks_add_stat(room, label, value);
}

// Adds part as a share of shots with one decimal. 30 hits from 120 shots give 30 * 100 / 120,
// shown as 25.0%.
static void barracks_add_percent(int room, const char *label, uint part, uint shots)
{
    // No shot gives no share (also for friendly hits without shots, which
    // only a damaged file can hold).
    const float pct = (part == 0 || shots == 0) ? 0.0f : (float)part * 100.0f / (float)shots;
    char value[32];
    std::snprintf(value, sizeof(value), XSTR("%.1f%%", 55), pct);
    barracks_add_stat(room, label, value);
}

// Rebuilds the whole statistics text from a scoring record and scrolls it back to the top. The old
// text is freed first, so null stats simply leave the panel empty.
void barracks_init_stats(const scoring_record *stats)
{
    barracks_free_stats();
    Barracks_stats_top = 0;
    if (!stats) {
        return;
    }
    // The class count is forced into 0 to MAX_SHIP_CLASSES, since it sizes the allocations below
    // and limits the index into Ship_classes.
    const int classes = Num_ship_classes < 0 ? 0 : (Num_ship_classes > MAX_SHIP_CLASSES ? MAX_SHIP_CLASSES : Num_ship_classes);
    // The code below adds 20 fixed lines and at most one line per ship class, so 21 leaves one
    // entry spare. With 10 classes there is room for 31 lines and at most 30 are used. Adding more
    // than one fixed line without raising this number can push the last kill lines out.
    const int room = classes + 21;
    Barracks_stats_labels = (char **)mem_alloc(sizeof(char *) * (size_t)room);
    Barracks_stats_values = (char **)mem_alloc(sizeof(char *) * (size_t)room);

    barracks_add_stat(room, XSTR("*All Time Stats", 50), "");
    barracks_add_stat(room, "", "");
    barracks_add_count(room, XSTR("Primary weapon shots:", 51), stats->primary_shots_fired);
    barracks_add_count(room, XSTR("Primary weapon hits:", 52), stats->primary_shots_hit);
    barracks_add_count(room, XSTR("Primary friendly hits:", 53), stats->primary_friendly_hits);
    barracks_add_percent(room, XSTR("Primary hit %:", 54), stats->primary_shots_hit, stats->primary_shots_fired);
    barracks_add_percent(room, XSTR("Primary friendly hit %:", 56), stats->primary_friendly_hits,
                         stats->primary_shots_fired);
    barracks_add_stat(room, "", "");
    barracks_add_count(room, XSTR("Secondary weapon shots:", 57), stats->secondary_shots_fired);
    barracks_add_count(room, XSTR("Secondary weapon hits:", 58), stats->secondary_shots_hit);
    barracks_add_count(room, XSTR("Secondary friendly hits:", 59), stats->secondary_friendly_hits);
    barracks_add_percent(room, XSTR("Secondary hit %:", 60), stats->secondary_shots_hit,
                         stats->secondary_shots_fired);
    barracks_add_percent(room, XSTR("Secondary friendly hit %:", 61), stats->secondary_friendly_hits,
                         stats->secondary_shots_fired);
    barracks_add_stat(room, "", "");
    barracks_add_count(room, XSTR("Total kills:", 62), (uint)stats->kill_count_valid);
    barracks_add_count(room, XSTR("Assists:", 63), (uint)stats->assists);
    barracks_add_stat(room, "", "");
    barracks_add_stat(room, "", "");
    barracks_add_stat(room, XSTR("*Kills by Ship Type", 64), "");
    barracks_add_stat(room, "", "");
    for (int i = 0; i < classes && i < SCORING_MAX_SHIP_CLASSES; i++) {
        // Classes without kills get no line, so the text is usually much shorter than room allows.
        if (stats->kills[i] <= 0) {
            continue;
        }
        char label[64];
        // The precision stops the read at the size of the name field, so a name that fills the
        // field without a terminator is not read past its end. The result is cut to what label can
        // hold.
        std::snprintf(label, sizeof(label), "%.*s:", (int)sizeof(Ship_classes[i].name), Ship_classes[i].name);
        barracks_add_count(room, label, (uint)stats->kills[i]);
    }

    // Fitting comes last, once all lines exist, and uses the column widths of the current layout:
    // 240 for labels and 81 for values.
    const int res = barracks_res();
    for (int i = 0; i < Barracks_stats_count; i++) {
        gr_force_fit_string(Barracks_stats_labels[i], BARRACKS_STAT_LABEL_LEN + 1, Barracks_stats_coords[res][2]);
        gr_force_fit_string(Barracks_stats_values[i], BARRACKS_STAT_VALUE_LEN + 1, Barracks_stats2_coords[res][1]);
    }
}

// ---------------------------------------------------------------- pilots

static void barracks_set_hotkeys(bool on)
{
    // -1 takes a hotkey away. This is done while a callsign is typed, because otherwise the letter
    // C would also press Create, and Delete, the arrows and Enter would act on the list.
    for (const auto &h : Barracks_hotkeys) {
        barracks_button(h[0]).button.set_hotkey(on ? h[1] : -1);
    }
}

static void barracks_enable_buttons(bool on)
{
    for (int i = 0; i < BARRACKS_NUM_BUTTONS; i++) {
        // The two squadron buttons are left alone, because barracks_build_list sets them by mode.
        // Enabling them here after a callsign is entered would turn them on in a single-player
        // list too.
        if (i != B_SQUAD_PREV && i != B_SQUAD_NEXT) {
            barracks_button(i).button.enable(on ? 1 : 0);
        }
    }
}

// Ranks recorded by the file filter, by file name, for the list being built.
struct barracks_filter_rank_entry {
    std::string name;
    int rank;
};
// Filled by barracks_file_filter while the files are being listed and read by barracks_filter_rank
// straight afterwards. barracks_build_list clears it first, so ranks of the other kind of pilot do
// not linger.
static std::vector<barracks_filter_rank_entry> Barracks_filter_ranks;

static int barracks_file_filter(const char *filename)
{
    int rank = 0;
    // pilot_verify_file gives 0 for a file that fits the wanted kind, and reports the rank on the
    // way. Recording it now saves opening each file a second time. Returning 0 from the filter
    // keeps the file out of the list.
    if (pilot_verify_file(filename, barracks_single(), &rank) != 0) {
        return 0;
    }
    std::string stem = filename;
    // Only the part from the last dot is cut, so "a.b.ext" becomes "a.b". The stem has to match
    // the names that end up in Barracks_names.
    const size_t dot = stem.rfind('.');
    if (dot != std::string::npos) {
        stem.resize(dot);
    }
    Barracks_filter_ranks.push_back({stem, rank});
    return 1;
}

// Ranks are found by name and not by position, so the finished list need not be in the order in
// which the filter saw the files. A name without a record counts as rank 0.
static int barracks_filter_rank(const char *name)
{
    for (const barracks_filter_rank_entry &e : Barracks_filter_ranks) {
        if (!strcasecmp(e.name.c_str(), name)) {
            return e.rank;
        }
    }
    return 0;
}

static void barracks_squad_disabled_popup()
{
    popup(POPUP_NO_NETWORK | POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s",
          XSTR("You cannot change your squadron in Single Player mode.", 1445));
}

// The position of image (without a ".pcx" extension, any case) among names,
// count when absent.
static int barracks_image_index(const char *image, const char (*names)[MAX_FILENAME_LEN], int count)
{
    char base[MAX_FILENAME_LEN];
    engine_strlcpy(base, image, sizeof(base));
    const size_t len = std::strlen(base);
    // The length test keeps base + len - 4 from pointing before the start of a name shorter than
    // four characters.
    if (len >= 4 && !strcasecmp(base + len - 4, ".pcx")) {
        base[len - 4] = '\0';
    }
    for (int i = 0; i < count; i++) {
        if (!strcasecmp(base, names[i])) {
            return i;
        }
    }
    // count is out of range on purpose: barracks_do_frame turns it into -1, and no picture is
    // drawn for an unknown name.
    return count;
}

// Writes the loaded pilot and its campaign before something else takes over Barracks_player.
// Without a loaded pilot it does nothing, so clearing the callsign beforehand is the way to
// prevent the save.
static void barracks_save_current()
{
    if (barracks_has_pilot()) {
        pilot_save_with_retry(nullptr);
        mission_campaign_save_with_retry();
    }
}

// Loads the highlighted pilot into Barracks_player and refreshes the statistics and both picture
// indexes. Returns 0 when a pilot was loaded and -1 otherwise.
static int barracks_select_pilot()
{
    // The save must come before the read, which overwrites Barracks_player, or picture changes
    // made on this screen would be lost.
    barracks_save_current();
    if (Barracks_count > 0 && Barracks_selected >= 0 && Barracks_selected < Barracks_count) {
        const char *name = Barracks_names[Barracks_selected];
        // When this returns true the function stops before the read and also before the callsign
        // is cleared, so Barracks_player keeps its callsign even though the result is -1.
        if (pilot_offer_conversion(name, barracks_single())) {
            return -1;
        }
        if (pilot_file_read(name, barracks_single(), Barracks_player) == 0) {
            // A single-player pilot's statistics live in its campaign save.
            if (!Barracks_mode) {
                mission_campaign_load_for_player(Barracks_player);
            }
            // This has to follow the campaign load above, or a single-player pilot's panel would
            // be built before its statistics had arrived.
            barracks_init_stats(&Barracks_player->stats);
            Barracks_pic_index = barracks_image_index(Barracks_player->pilot_image, Pilot_images, Num_pilot_images);
            Barracks_squad_index = barracks_image_index(Barracks_player->squad_image, Squad_images, Num_squad_images);
            return 0;
        }
    }
    // Reached when the list is empty, the highlight is out of range or the read failed. Clearing
    // the callsign marks that no pilot is loaded, so a partly read record is neither accepted nor
    // saved.
    if (Barracks_player) {
        Barracks_player->callsign[0] = '\0';
    }
    return -1;
}

// Makes the loaded pilot the one to go on with: saves it and records it as the last player.
// Returns -1 without a loaded pilot. It acts on Barracks_player, not on the highlighted row.
static int barracks_accept_pilot()
{
    if (!barracks_has_pilot()) {
        return -1;
    }
    char squad[MAX_FILENAME_LEN];
    // The name is copied out first so that pilot_set_squad_image is not given a pointer into the
    // very record it changes.
    engine_strlcpy(squad, Barracks_player->squad_image, sizeof(squad));
    pilot_set_squad_image(Barracks_player, squad);
    pilot_save_with_retry(Barracks_player);
    char last[CALLSIGN_LEN + 2];
    // A final letter tells the two kinds apart, since the same callsign can exist in both: "Ace"
    // is stored as "AceS" for single-player and "AceM" for multiplayer.
    std::snprintf(last, sizeof(last), "%s%s", Barracks_player->callsign,
                  (Barracks_player->flags & PLAYER_FLAG_IS_MULTI) ? "M" : "S");
    settings_write_string(nullptr, "LastPlayer", last);
    return 0;
}

// Switches the screen to one kind of pilot, lists its files and loads the first row. An empty list
// leaves no pilot loaded.
void barracks_build_list(int multi)
{
    // Must be set before the listing below, because barracks_file_filter picks the kind of file to
    // accept through barracks_single.
    Barracks_mode = multi ? 1 : 0;
    Barracks_count = 0;
    Barracks_filter_ranks.clear();
    // Exactly one of GM_MULTIPLAYER and GM_NORMAL is left set, and the other bits of game_mode are
    // kept.
    if (multi) {
        game_mode = (game_mode | GM_MULTIPLAYER) & ~GM_NORMAL;
    } else {
        game_mode = (game_mode & ~GM_MULTIPLAYER) | GM_NORMAL;
    }

    Barracks_count = player_select_list_pilots(Barracks_mode, barracks_file_filter, Barracks_names);
    if (multi) {
        for (int i : {B_SQUAD_PREV, B_SQUAD_NEXT}) {
            barracks_button(i).button.enable();
            barracks_button(i).button.unhide();
        }
    } else {
        for (int i : {B_SQUAD_PREV, B_SQUAD_NEXT}) {
            barracks_button(i).button.hide();
            barracks_button(i).button.disable();
            barracks_button(i).button.set_disabled_action(barracks_squad_disabled_popup);
        }
    }
    for (int i = 0; i < Barracks_count; i++) {
        Barracks_pilot_ranks[i] = barracks_filter_rank(Barracks_names[i]);
    }
    Barracks_selected = 0;
    Barracks_top = 0;
    // The pilot loaded before the switch is saved inside this call, then replaced by row 0 of the
    // new list.
    barracks_select_pilot();
}

// Closes the gap in both parallel arrays. Removing row 1 of 4 moves rows 2 and 3 to 1 and 2 and
// leaves a count of 3. i must be a valid row, and the caller has to correct Barracks_selected if
// it now lies past the end.
static void barracks_list_remove(int i)
{
    for (int k = i; k < Barracks_count - 1; k++) {
        std::memcpy(Barracks_names[k], Barracks_names[k + 1], PLAYER_SELECT_NAME_LEN);
        Barracks_pilot_ranks[k] = Barracks_pilot_ranks[k + 1];
    }
    Barracks_count--;
}

// Leaves callsign entry and undoes what barracks_begin_create did to the buttons, hotkeys and
// input box. It does not touch the list, so a cancelled entry must have its blank row removed
// first.
static void barracks_end_input()
{
    Barracks_input_mode = 0;
    barracks_enable_buttons(true);
    barracks_set_hotkeys(true);
    Barracks_input_box.disable();
    Barracks_input_box.hide();
}

static void barracks_begin_create()
{
    // The new pilot needs a free row, so a full list refuses here. Without this test the shift
    // below would write past the last row.
    if (Barracks_count >= BARRACKS_MAX_PILOTS) {
        gamesnd_play_interface_sound(10);
        return;
    }
    gamesnd_play_interface_sound(9);
    // Saved now because barracks_accept_callsign overwrites Barracks_player with the new pilot.
    barracks_save_current();
    // Works from the end towards the start so that each row is copied before it is overwritten.
    // With 3 pilots, row 2 goes to 3, 1 to 2 and 0 to 1, which frees row 0.
    for (int i = Barracks_count; i > 0; i--) {
        std::memcpy(Barracks_names[i], Barracks_names[i - 1], PLAYER_SELECT_NAME_LEN);
        Barracks_pilot_ranks[i] = Barracks_pilot_ranks[i - 1];
    }
    Barracks_selected = 0;
    Barracks_count++;
    Barracks_names[0][0] = '\0';
    Barracks_pilot_ranks[0] = 0;
    // The list must be scrolled to the top, because the input box is placed at the top line of the
    // list rectangle, exactly where blank row 0 is drawn.
    Barracks_top = 0;
    Barracks_input_mode = 1;

    barracks_enable_buttons(false);
    barracks_set_hotkeys(false);
    const int *lc = Barracks_list_coords[barracks_res()];
    Barracks_input_box.enable();
    Barracks_input_box.unhide();
    Barracks_input_box.set_focus();
    Barracks_input_box.set_text("");
    Barracks_input_box.update_dimensions(lc[0], lc[1], lc[2], gr_get_font_height());
}

// Handles Enter in the callsign box. Unless it reaches the end, the input stays open so the player
// can correct the name or confirm again.
static void barracks_accept_callsign()
{
    char typed[PLAYER_SELECT_CALLSIGN_CHARS + 1];
    Barracks_input_box.get_text(typed);
    char callsign[PLAYER_SELECT_NAME_LEN];
    const int check = player_select_check_callsign(typed, callsign);
    if (check == CALLSIGN_BAD_CHARACTER) {
        return;
    }
    // Starts at 1 because row 0 is the blank row of the pilot being created. Names are compared
    // without regard to case.
    for (int i = 1; i < Barracks_count; i++) {
        if (strcasecmp(callsign, Barracks_names[i]) != 0) {
            continue;
        }
        if (!pilot_duplicate_warning()) {
            return;
        }
        char name[PLAYER_SELECT_NAME_LEN];
        // A copy is needed, as barracks_list_remove moves the next row over Barracks_names[i]
        // before the file is deleted by name.
        engine_strlcpy(name, Barracks_names[i], sizeof(name));
        barracks_list_remove(i);
        pilot_delete_file(name, barracks_single());
        // The input stays open: the next Enter creates the pilot.
        return;
    }
    if (check != CALLSIGN_OK) {
        gamesnd_play_interface_sound(10);
        return;
    }

    engine_strlcpy(Barracks_names[0], callsign, PLAYER_SELECT_NAME_LEN);
    // The whole field is zeroed first, so no characters of a longer previous callsign remain
    // behind the new one.
    std::memset(Barracks_player->callsign, 0, sizeof(Barracks_player->callsign));
    engine_strlcpy(Barracks_player->callsign, callsign, sizeof(Barracks_player->callsign));
    // A clone passes 0 here, as barracks_convert does, and a plain new pilot passes 1.
    pilot_new_defaults(Barracks_player, Barracks_clone ? 0 : 1);
    if (Barracks_mode) {
        Barracks_player->flags |= PLAYER_FLAG_IS_MULTI;
    } else {
        Barracks_player->flags &= ~PLAYER_FLAG_IS_MULTI;
    }
    if (!game_is_standalone()) {
        pilot_save_with_retry(Barracks_player);
    }
    Barracks_selected = 0;
    // Row 0 now has a name and a file, so the new pilot is loaded like any other. This also
    // refreshes the statistics text and the picture indexes.
    barracks_select_pilot();
    barracks_end_input();
}

static void barracks_delete_pilot()
{
    if (Barracks_count < 1 || Barracks_selected < 0 || Barracks_selected >= Barracks_count) {
        gamesnd_play_interface_sound(10);
        return;
    }
    const int choice = popup(POPUP_TITLE_RED | POPUP_TITLE_LARGE, 2, XSTR("&No", 506), XSTR("&Yes", 505), "%s",
                             XSTR("Warning!\n\nAre you sure you wish to delete this pilot?", 65));
    // Popup answers are numbered by button from 0, so 1 is Yes. Every other result keeps the
    // pilot.
    if (choice != 1) {
        return;
    }
    char name[PLAYER_SELECT_NAME_LEN];
    engine_strlcpy(name, Barracks_names[Barracks_selected], sizeof(name));
    // Must be worked out before the list changes. Only when the deleted pilot is also the loaded
    // one does Barracks_player have to be replaced.
    const bool was_current = barracks_has_pilot() && !strcasecmp(name, Barracks_player->callsign);
    // Repeats until the file is gone or the player gives up. The list is changed only after
    // success, so a cancelled deletion leaves the row in place.
    while (!pilot_delete_file(name, barracks_single())) {
        const int again = popup(POPUP_TITLE_RED | POPUP_TITLE_LARGE, 2, XSTR("&Retry", 41), XSTR("&Cancel", 504),
                                "%s", XSTR("Error\nFailed to delete pilot file.  File may be read-only.\n", 42));
        if (again != 0) {
            return;
        }
    }
    barracks_list_remove(Barracks_selected);
    // Deleting the last of 3 rows moves the highlight from 2 to 1. Deleting the only row makes it
    // -1, which barracks_select_pilot and barracks_delete_pilot reject by their range tests.
    if (Barracks_selected >= Barracks_count) {
        Barracks_selected = Barracks_count - 1;
    }
    if (was_current) {
        if (Barracks_count < 1) {
            Barracks_player->callsign[0] = '\0';
        } else {
            // The deleted pilot has no file left to save.
            Barracks_player->callsign[0] = '\0';
            barracks_select_pilot();
        }
    }
    gamesnd_play_interface_sound(18);
}

static void barracks_missing_campaign()
{
    popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s",
          XSTR("The currently active campaign cannot be found.  Please select another...", -1));
    gameseq_post_event(GS_EVENT_CAMPAIGN_ROOM);
}

static void barracks_must_create_popup()
{
    gamesnd_play_interface_sound(10);
    // With the campaign file missing only the fail sound is played, and no popup about creating a
    // pilot appears.
    if (Campaign_file_missing) {
        return;
    }
    if (Barracks_mode) {
        popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", XSTR("You must create a multi player pilot.", 67));
    } else {
        popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", XSTR("You must create a single player pilot.", 66));
    }
}

// Moves the portrait or insignia one step and wraps at both ends. With 5 images, 4 + 1 gives 0,
// and -1 (no image) stepped back gives -2 and so 4. The new name is put into Barracks_player only;
// it reaches the file with the next save.
static void barracks_step_image(bool squad, int step)
{
    const int count = squad ? Num_squad_images : Num_pilot_images;
    if (count < 1 || !barracks_has_pilot()) {
        gamesnd_play_interface_sound(10);
        return;
    }
    int &index = squad ? Barracks_squad_index : Barracks_pic_index;
    index += step;
    if (index < 0) {
        index = count - 1;
    } else if (index >= count) {
        index = 0;
    }
    if (squad) {
        engine_strlcpy(Barracks_player->squad_image, Squad_images[index], sizeof(Barracks_player->squad_image));
    } else {
        engine_strlcpy(Barracks_player->pilot_image, Pilot_images[index], sizeof(Barracks_player->pilot_image));
    }
    gamesnd_play_interface_sound(9);
}

// Makes a pilot of the other kind from the highlighted one. It deletes no file, so the original
// pilot stays in its own list.
static void barracks_convert()
{
    // Conversion works on Barracks_player, so the highlighted row has to be loaded first. This
    // also saves the pilot that was loaded before.
    if (barracks_select_pilot() != 0) {
        gamesnd_play_interface_sound(10);
        return;
    }
    // The other kind's file of this callsign would be overwritten.
    if (pilot_verify_file(Barracks_player->callsign, Barracks_mode ? 1 : 0, nullptr) == 0) {
        char text[256];
        std::snprintf(text, sizeof(text), XSTR("This will overwrite your %s pilot.  Proceed?", 70),
                      Barracks_mode ? XSTR("single player", 69) : XSTR("multiplayer", 68));
        // Cancel is button 0 and Ok is button 1, so anything except a clear Ok stops before
        // Barracks_player is changed.
        if (popup(0, 2, XSTR("&Cancel", 504), XSTR("&Ok", 503), "%s", text) != 1) {
            return;
        }
    }
    // These three values are carried across the reset by pilot_new_defaults and put back
    // afterwards, so the converted pilot keeps its portrait and squadron.
    char image[MAX_FILENAME_LEN], squad_image[MAX_FILENAME_LEN], squad_name[NAME_LENGTH_SQUAD + 1];
    engine_strlcpy(image, Barracks_player->pilot_image, sizeof(image));
    engine_strlcpy(squad_image, Barracks_player->squad_image, sizeof(squad_image));
    engine_strlcpy(squad_name, Barracks_player->squad_name, sizeof(squad_name));
    pilot_new_defaults(Barracks_player, 0);
    engine_strlcpy(Barracks_player->pilot_image, image, sizeof(Barracks_player->pilot_image));
    pilot_set_squad_image(Barracks_player, squad_image);
    pilot_set_squad_name(Barracks_player, squad_name);
    if (Barracks_mode) {
        Barracks_player->flags &= ~PLAYER_FLAG_IS_MULTI;
        pilot_save_with_retry(Barracks_player);
        // Only the single-player direction writes the campaign too, since that is where such a
        // pilot's statistics are kept.
        mission_campaign_save_with_retry();
        // Shows the other list, which loads its first row. That need not be the pilot just
        // converted.
        barracks_build_list(0);
    } else {
        Barracks_player->flags |= PLAYER_FLAG_IS_MULTI;
        pilot_save_with_retry(Barracks_player);
        barracks_build_list(1);
    }
    gamesnd_play_interface_sound(18);
}

// Carries out one button, with n being a B_ value. Hotkeys given by barracks_set_hotkeys arrive
// here as well, because they press the buttons.
static void barracks_button_pressed(int n)
{
    const int res = barracks_res();
    const int font_h = gr_get_font_height();
    switch (n) {
    case B_CREATE:
        Barracks_clone = 0;
        barracks_begin_create();
        break;
    case B_UP:
        if (Barracks_selected > 0) {
            Barracks_selected--;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        // Scrolls the list up when the highlight has moved above the first visible row.
        if (Barracks_selected < Barracks_top) {
            Barracks_top = Barracks_selected;
        }
        break;
    case B_DOWN:
        if (Barracks_selected < Barracks_count - 1) {
            Barracks_selected++;
            gamesnd_play_interface_sound(9);
            // The list height divided by the font height is the number of whole visible rows. With
            // height 90 and font height 10 that is 9, so moving to row 9 with row 0 on top scrolls
            // to row 1. The font test guards the division.
            if (font_h > 0 && Barracks_selected >= Barracks_top + Barracks_list_coords[res][3] / font_h) {
                Barracks_top++;
            }
        } else {
            gamesnd_play_interface_sound(10);
        }
        break;
    case B_PIC_PREV:
        barracks_step_image(false, -1);
        break;
    case B_PIC_NEXT:
        barracks_step_image(false, 1);
        break;
    case B_ACCEPT:
        // An empty list or no loaded pilot blocks leaving the screen this way, and the player is
        // told to create one.
        if (Barracks_count < 1 || barracks_accept_pilot() != 0) {
            barracks_must_create_popup();
            break;
        }
        gamesnd_play_interface_sound(7);
        if (Campaign_file_missing) {
            barracks_missing_campaign();
        } else {
            gameseq_post_event(GS_EVENT_MAIN_MENU);
        }
        break;
    case B_HELP:
        launch_context_help();
        gamesnd_play_interface_sound(6);
        break;
    case B_OPTIONS:
        gamesnd_play_interface_sound(5);
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        break;
    case B_MEDALS:
        gamesnd_play_interface_sound(5);
        gameseq_post_event(GS_EVENT_VIEW_MEDALS);
        break;
    case B_STATS_DOWN:
        // Stops once the last line is visible. With 40 lines, a height of 250 and font height 10,
        // 25 lines fit, so the top line can reach 15 and no further.
        if (font_h <= 0 || Barracks_stats_top + Barracks_stats_coords[res][3] / font_h >= Barracks_stats_count) {
            gamesnd_play_interface_sound(10);
        } else {
            Barracks_stats_top++;
            gamesnd_play_interface_sound(9);
        }
        break;
    case B_STATS_UP:
        if (Barracks_stats_top > 0) {
            Barracks_stats_top--;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        break;
    case B_REMOVE:
        barracks_delete_pilot();
        break;
    case B_SELECT:
        if (barracks_select_pilot() != 0) {
            barracks_must_create_popup();
            break;
        }
        gamesnd_play_interface_sound(9);
        if (Campaign_file_missing) {
            barracks_missing_campaign();
        }
        break;
    case B_CLONE:
        // Cloning uses the pilot loaded in Barracks_player, not the highlighted row, because
        // barracks_begin_create loads nothing.
        if (Barracks_count < 1) {
            gamesnd_play_fail_sound();
            break;
        }
        Barracks_clone = 1;
        barracks_begin_create();
        break;
    case B_SINGLE:
        // Pressing the button of the list already shown does nothing, which avoids a needless save
        // and reload.
        if (Barracks_mode) {
            gamesnd_play_interface_sound(18);
            barracks_build_list(0);
        }
        break;
    case B_MULTI:
        if (Multiplayer_disabled) {
            game_feature_disabled_popup();
        } else if (!Barracks_mode) {
            gamesnd_play_interface_sound(18);
            barracks_build_list(1);
        }
        break;
    case B_CONVERT:
        barracks_convert();
        break;
    case B_SQUAD_PREV:
        barracks_step_image(true, -1);
        break;
    case B_SQUAD_NEXT:
        barracks_step_image(true, 1);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- drawing

// Loads the image of index on first use; an image of the wrong size is let
// go and marked unusable.
static void barracks_load_image(int index, int *handles, const char (*names)[MAX_FILENAME_LEN], bool duplicate,
                                int want_w, int want_h)
{
    // Only an entry still at -2 is loaded, so each picture is tried once per visit. The caller
    // must have limited index to the number of listed images.
    if (index < 0 || handles[index] != -2) {
        return;
    }
    handles[index] = duplicate ? bm_load_duplicate(names[index]) : bm_load(names[index]);
    if (handles[index] < 0) {
        // Every failure is stored as -1 and not as -2, or a bad file would be loaded again in each
        // frame.
        handles[index] = -1;
        return;
    }
    int w = 0, h = 0;
    bm_get_info(handles[index], &w, &h);
    if (w != want_w || h != want_h) {
        bm_release(handles[index]);
        handles[index] = -1;
    }
}

static void barracks_draw_image(int *index, int count, const int *handles, const int *at, const int *number_at,
                                bool show_number)
{
    // Without a loaded pilot, or with an index out of range, the index itself is reset to -1,
    // which is why it is passed by pointer.
    if (!barracks_has_pilot() || *index < 0 || *index >= count) {
        *index = -1;
        return;
    }
    if (handles[*index] < 0) {
        return;
    }
    // The flag is raised for this one bitmap only and must be lowered again before the number text
    // is drawn.
    Palette_anim_flag = 1;
    gr_screen.gf_set_bitmap(handles[*index], GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(at[0], at[1], true);
    Palette_anim_flag = 0;
    if (show_number) {
        char text[32];
        // The index counts from 0 and the text from 1, so index 0 of 12 reads "1 of 12".
        std::snprintf(text, sizeof(text), XSTR("%d of %d", 71), *index + 1, count);
        gr_screen.gf_string(number_at[0], number_at[1], text, true);
    }
}

static void barracks_draw_pilot_list(int hovered)
{
    const int res = barracks_res();
    const int *lc = Barracks_list_coords[res];
    const int font_h = gr_get_font_height();
    if (font_h <= 0) {
        return;
    }
    // The two kinds may share a callsign. Comparing the loaded pilot's kind with the list shown
    // keeps a namesake of the other kind from being drawn as the loaded pilot.
    const bool current_kind = barracks_has_pilot() && ((Barracks_player->flags & PLAYER_FLAG_IS_MULTI) ? 1 : 0) == Barracks_mode;
    // Draws whole lines only. With height 90 and font height 12, seven lines use 84 and an eighth
    // would need 96.
    for (int line = 0; (line + 1) * font_h <= lc[3] && Barracks_top + line < Barracks_count; line++) {
        const int n = Barracks_top + line;
        // The first match decides the colour: the loaded pilot, then the highlighted row, then the
        // row under the mouse, then the rest.
        if (current_kind && !strcasecmp(Barracks_names[n], Barracks_player->callsign)) {
            gr_set_color_record(&Color_white_b);
        } else if (n == Barracks_selected) {
            gr_set_color_record(&Color_light_blue);
        } else if (n == hovered) {
            gr_set_color_record(&Color_dim_blue);
        } else {
            gr_set_color_record(&Color_grey);
        }
        const int y = lc[1] + line * font_h;
        gr_screen.gf_string(lc[0], y, Barracks_names[n], true);
        const int frame = barracks_rank_icon_frame(Barracks_pilot_ranks[n]);
        if (frame >= 0) {
            gr_screen.gf_set_bitmap(Barracks_rank_icons + frame, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            // Icons stand 34 pixels left of the names, at x 8 in the small layout and 11 in the
            // large one.
            gr_draw_bitmap(lc[0] - 34, y, true);
        }
    }
}

static void barracks_draw_stats()
{
    const int res = barracks_res();
    const int *sc = Barracks_stats_coords[res];
    const int *vc = Barracks_stats2_coords[res];
    const int font_h = gr_get_font_height();
    if (font_h <= 0) {
        return;
    }
    // Labels are aligned to this right edge, just before the value column. In the small layout it
    // is 32 + 240 = 272 and values start at 276, so a label 100 wide is drawn at x 172.
    const int right = sc[0] + sc[2];
    for (int line = 0; (line + 1) * font_h <= sc[3] && Barracks_stats_top + line < Barracks_stats_count; line++) {
        const int n = Barracks_stats_top + line;
        const int y = sc[1] + line * font_h;
        const char *label = Barracks_stats_labels[n];
        int w = 0;
        if (label[0] == '*') {
            gr_set_color_record(&Color_mauve);
            gr_get_string_size(&w, nullptr, label + 1);
            gr_screen.gf_string(right - w, y, label + 1, true);
            // A heading sits between two rules at half the line height. In the small layout one
            // runs from 32 to 2 pixels before the text, the other from 273 to 276 + 81 = 357. The
            // "*" itself is never drawn.
            const int mid = y + font_h / 2;
            gr_screen.gf_line(sc[0], mid, right - w - 2, mid, true);
            gr_screen.gf_line(right + 1, mid, vc[0] + vc[1], mid, true);
        } else {
            gr_set_color_record(&Color_grey);
            gr_get_string_size(&w, nullptr, label);
            gr_screen.gf_string(right - w, y, label, true);
        }
        if (Barracks_stats_values[n][0]) {
            gr_screen.gf_string(vc[0], y, Barracks_stats_values[n], true);
        }
    }
}

// ---------------------------------------------------------------- the screen

void barracks_init()
{
    // Entered again without leaving: what the last entry made goes first,
    // or its window, gadgets and statistics would be lost.
    barracks_close();
    const int res = barracks_res();
    Barracks_player = &Players[Player_num];
    // The pilot the player came in with is saved before barracks_build_list loads another one into
    // the same record.
    barracks_save_current();

    gr_init_color(&Color_white_b, 255, 255, 255);
    gr_init_color(&Color_light_blue, 185, 185, 255);
    gr_init_color(&Color_dim_blue, 93, 93, 128);
    gr_init_color(&Color_grey, 105, 105, 105);
    gr_init_color(&Color_mauve, 160, 144, 160);

    Barracks_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Barracks_window.set_mask_bmap(Barracks_mask_name[res]);
    Barracks_background = bm_load(Barracks_background_name[res]);
    // Only the gadgets of the current resolution are created. The window must exist first, as each
    // button is created in it and linked to a region of its mask.
    for (barracks_buttons &b : Barracks_buttons[res]) {
        b.button.create(&Barracks_window, "", b.x, b.y, 60, 30, b.repeat, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name);
        b.button.link_hotspot(b.hotspot);
    }
    for (const barracks_label &l : Barracks_labels) {
        barracks_buttons &b = Barracks_buttons[res][l.button];
        Barracks_window.add_xstr(l.text, l.id, b.text_x, b.text_y, &b.button, l.colour_set);
    }
    Barracks_window.add_xstr("Barracks", 1434, Barracks_title_coords[res][0], Barracks_title_coords[res][1], nullptr,
                             UI_XSTR_COLOR_GREEN);
    Barracks_window.add_xstr("Pilot Stats", 1435, Barracks_stats_title_coords[res][0],
                             Barracks_stats_title_coords[res][1], nullptr, UI_XSTR_COLOR_GREEN);

    const int *lc = Barracks_list_coords[res];
    // A hidden button that covers the list. It draws nothing and serves to report the mouse
    // position and clicks over the rows.
    Barracks_list_button.create(&Barracks_window, "", lc[0], lc[1], lc[2], lc[3], 0, 1);
    Barracks_list_button.hide();
    // Created once and kept hidden until barracks_begin_create shows it. Enter and Escape must
    // still come out of Barracks_window.process while it has the focus, since barracks_do_frame
    // ends the input by them.
    Barracks_input_box.create(&Barracks_window, lc[0], lc[1], lc[2], PLAYER_SELECT_CALLSIGN_CHARS, "",
                              INPUTBOX_NO_BACKGROUND | INPUTBOX_PASS_KEYS | INPUTBOX_LETTER_FIRST);
    Barracks_input_box.set_valid_chars(Barracks_valid_chars);
    Barracks_input_box.disable();
    Barracks_input_box.hide();

    help_overlay_load(HELP_BARRACKS);
    help_overlay_set_state(HELP_BARRACKS, 0);

    Barracks_input_mode = 0;
    Barracks_squad_index = 0;
    Barracks_selected = 0;
    Barracks_pic_index = 0;
    Barracks_stats_top = 0;
    Barracks_top = 0;

    const bool multi = player_is_multi_pilot(Barracks_player) != 0;
    for (int i : {B_SQUAD_PREV, B_SQUAD_NEXT}) {
        barracks_button(i).button.enable(multi ? 1 : 0);
    }
    barracks_set_hotkeys(true);

    Barracks_rank_icon_frames = 0;
    Barracks_rank_icons = bm_load_animation("IconRankMini.ani", &Barracks_rank_icon_frames, nullptr, 0, CF_TYPE_ANY);
    // A failed load is not an error for the screen: with no frames, barracks_rank_icon_frame
    // returns -1 and the list is drawn without icons.
    if (Barracks_rank_icons < 0) {
        Barracks_rank_icon_frames = 0;
    }

    pilot_list_images();
    pilot_list_squad_images();
    // Marks every picture as not yet tried. Loading waits until a picture is shown, so only those
    // the player looks at are read.
    for (int i = 0; i < MAX_PILOT_IMAGES; i++) {
        Barracks_pilot_bitmaps[i] = -2;
        Barracks_squad_bitmaps[i] = -2;
    }

    barracks_init_stats(&Barracks_player->stats);
    // Starts with the list that matches the entering pilot's kind. This needs the buttons created
    // above, because it shows or hides the squadron arrows.
    barracks_build_list(multi ? 1 : 0);
    Barracks_open = 1;
}

void barracks_do_frame(float frametime)
{
    (void)frametime;
    const int res = barracks_res();
    int key = Barracks_window.process();
    // While help is shown, a key press only closes it. The key is then dropped, so Escape does not
    // leave the screen at the same time.
    if (key && help_overlay_active(HELP_BARRACKS)) {
        help_overlay_set_state(HELP_BARRACKS, 0);
        key = 0;
    }

    int hovered = -1;
    if (Barracks_input_mode) {
        // Focus is given back in every frame, so a click elsewhere cannot leave the typing without
        // a target.
        Barracks_input_box.set_focus();
        if (key == KEY_ESC) {
            // Takes out the blank row 0 that barracks_begin_create inserted, which moves the old
            // pilots back to their former rows.
            if (Barracks_count > 0) {
                barracks_list_remove(0);
            }
            barracks_end_input();
        } else if (key == KEY_ENTER) {
            barracks_accept_callsign();
        }
    } else {
        switch (key) {
        case KEY_ENTER:
            gamesnd_play_interface_sound(barracks_select_pilot() == 0 ? 18 : 10);
            break;
        case KEY_ESC:
            if (help_overlay_active(HELP_BARRACKS)) {
                // Escape leaves the same way as Accept does, by saving the loaded pilot first, and
                // is refused with a sound when there is none.
                help_overlay_set_state(HELP_BARRACKS, 0);
            } else if (Barracks_count > 0 && barracks_accept_pilot() == 0) {
                gameseq_post_event(GS_EVENT_MAIN_MENU);
            } else {
                gamesnd_play_interface_sound(10);
            }
            break;
        case KEY_TAB:
            if (Multiplayer_disabled) {
                game_feature_disabled_popup();
            } else {
                barracks_build_list(Barracks_mode ? 0 : 1);
                gamesnd_play_interface_sound(18);
            }
            break;
        case KEY_F2:
            gamesnd_play_interface_sound(5);
            gameseq_post_event(GS_EVENT_OPTIONS_MENU);
            break;
        default:
            break;
        }

        // Buttons are polled only outside callsign entry, so a press cannot change the list while
        // its first row is still blank.
        for (int i = 0; i < BARRACKS_NUM_BUTTONS; i++) {
            if (barracks_button(i).button.pressed()) {
                barracks_button_pressed(i);
            }
        }

        const int font_h = gr_get_font_height();
        if (Barracks_list_button.is_mouse_on() && font_h > 0) {
            int mouse_y = 0;
            Barracks_list_button.get_mouse_pos(nullptr, &mouse_y);
            // Converts the mouse height inside the list to a row. At 30 with font height 12 and
            // row 3 on top, 30 / 12 = 2 gives row 5.
            const int line = mouse_y / font_h + Barracks_top;
            if (mouse_y >= 0 && line >= 0 && line < Barracks_count) {
                hovered = line;
            }
        }
        // A click moves the highlight and does not load the pilot. Clicks below the last name have
        // no hovered row and are ignored.
        if (Barracks_list_button.pressed() && hovered >= 0) {
            Barracks_selected = hovered;
            gamesnd_play_interface_sound(18);
        }
    }

    if (mouse_down(MOUSE_LEFT_BUTTON)) {
        help_overlay_set_state(HELP_BARRACKS, 0);
    }

    // Indexes are limited before barracks_load_image uses them on the handle and name arrays. The
    // "not found" value of barracks_image_index ends here as -1.
    if (Barracks_pic_index < 0 || Barracks_pic_index >= Num_pilot_images) {
        Barracks_pic_index = -1;
    }
    barracks_load_image(Barracks_pic_index, Barracks_pilot_bitmaps, Pilot_images, false, BARRACKS_PILOT_IMAGE_W,
                        BARRACKS_PILOT_IMAGE_H);
    if (Barracks_squad_index < 0 || Barracks_squad_index >= Num_squad_images) {
        Barracks_squad_index = -1;
    }
    barracks_load_image(Barracks_squad_index, Barracks_squad_bitmaps, Squad_images, true, BARRACKS_SQUAD_IMAGE_W,
                        BARRACKS_SQUAD_IMAGE_H);

    gr_screen.gf_reset_clip();
    int w = 0, h = 0;
    // The screen is cleared when the background is absent or does not match the screen size, since
    // parts of the previous frame would otherwise stay visible.
    if (Barracks_background < 0 || bm_get_info(Barracks_background, &w, &h) < 0 || w != gr_screen.max_w_unscaled ||
        h != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (Barracks_background >= 0) {
        gr_screen.gf_set_bitmap(Barracks_background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }

    barracks_draw_image(&Barracks_pic_index, Num_pilot_images, Barracks_pilot_bitmaps, Barracks_image_coords[res],
                        Barracks_image_number_coords[res], true);
    // The squadron position number appears in multiplayer only, where the squadron can be changed.
    barracks_draw_image(&Barracks_squad_index, Num_squad_images, Barracks_squad_bitmaps, Barracks_squad_coords[res],
                        Barracks_squad_number_coords[res], Barracks_mode != 0);
    Barracks_window.draw();
    // Drawn over the finished window so that the button of the current mode shows its forced state
    // instead of its normal one.
    barracks_button(Barracks_mode ? B_MULTI : B_SINGLE).button.draw_forced(2);

    barracks_draw_pilot_list(hovered);
    barracks_draw_stats();
    // Help comes after everything else so that it lies on top, and the flip must be last to show
    // the complete frame.
    help_overlay_maybe_blit(HELP_BARRACKS);
    gr_flip();
}

// Releases all that barracks_init and later frames loaded. It saves no pilot, so changes to keep
// must have been saved before.
void barracks_close()
{
    if (!Barracks_open) {
        return;
    }
    Barracks_open = 0;
    Barracks_window.destroy();
    // Handles are tested before release and set to -1 afterwards, so neither a failed load nor an
    // old handle is released.
    if (Barracks_background >= 0) {
        bm_release(Barracks_background);
    }
    Barracks_background = -1;
    if (Barracks_rank_icons >= 0) {
        bm_release(Barracks_rank_icons);
    }
    Barracks_rank_icons = -1;
    Barracks_rank_icon_frames = 0;
    for (int i = 0; i < MAX_PILOT_IMAGES; i++) {
        if (Barracks_pilot_bitmaps[i] >= 0) {
            bm_release(Barracks_pilot_bitmaps[i]);
        }
        if (Barracks_squad_bitmaps[i] >= 0) {
            bm_release(Barracks_squad_bitmaps[i]);
        }
        // Back to -2, so a later visit loads the pictures again instead of using released handles.
        Barracks_pilot_bitmaps[i] = -2;
        Barracks_squad_bitmaps[i] = -2;
    }
    help_overlay_unload(HELP_BARRACKS);
    barracks_free_stats();
    game_flush_input();
}
