/*
 * Runs two menu screens, one listing missions to start and one listing campaigns to choose or
 * restart, plus the step that moves a campaign on to its next mission. For each screen the init
 * function creates the gadgets and the row table, the frame function handles input before it
 * draws, and the close function frees the data and saves the pilot and the campaign. Both screens
 * share the window, the row table, the row buttons, the scroll offset and the list rectangle, so
 * they must not be open together. Rows borrow their strings, so the arrays that own these must
 * outlive the rows.
 */
#include "menuui/readyroom.h"
#include "menuui/readyroom_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "menuui/techmenu.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "parse/parselo.h"
#include "parse/textutil.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"
#include "ui/ui.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#define SIM_NUM_RES 2
#define SIM_BUTTONS 11
#define SIM_TITLE_MAX_NAME 28  // names this long or longer get no title
#define SIM_DRAW_TEXT_MAX 255

#define MISSION_EXT ".cv2"
#define CAMPAIGN_EXT ".cc2"

// Rows of whichever screen is open. The text and file name are borrowed pointers into the title
// arrays, the file list, the loaded campaign or the campaign list. Whoever frees one of those must
// also set Sim_room_num_lines to 0 or rebuild the rows before the next draw.
sim_room_line Sim_room_lines[SIM_MAX_LINES];
int Sim_room_num_lines = 0;
// Index of the row drawn at the top of the list, in rows and not pixels. Both screens add it to a
// row button's index to find which line was hovered or clicked.
int Sim_room_scroll_offset = 0;
int Sim_room_selected_line = 0;
// Nonzero lists campaign missions that have not been completed too. It goes back to 0 when the
// screen opens and on a change between single and campaign missions.
int Sim_room_show_all = 0;

ubyte Campaign_room_no_campaigns = 0;
// Index into the campaign list of the highlighted campaign, -1 for none. Campaign_room_active is
// the loaded campaign in the same numbering; moving the highlight leaves it alone, and the restart
// button works on it rather than on the highlight.
int Campaign_room_selected = -1;
int Campaign_room_active = -1;
int Campaign_room_desc_count = 0;
int Campaign_room_desc_scroll = 0;

// ---------------------------------------------------------------- shared window

static UI_WINDOW Sim_room_window;
// A fixed pool of invisible buttons laid over the text rows. Button i stands for line i +
// Sim_room_scroll_offset; the drawing code moves the buttons onto the visible rows in every drawn
// frame and disables the ones left over.
static UI_BUTTON Sim_room_list_buttons[SIM_LIST_BUTTONS];

// Picks the row of the coordinate and bitmap tables below. They have SIM_NUM_RES rows, so a
// resolution other than GR_1024 falls back to the GR_640 layout instead of indexing past the end.
static int sim_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

// Vertical distance between rows: the current font's height plus a gap of two pixels. A font 10
// pixels high gives rows at 0, 12, 24 and so on. The y values are stored in the rows, so a change
// of font needs a new listing.
static int line_pitch()
{
    return gr_get_font_height() + 2;
}

// Copies text into a bounded buffer and cuts it to width pixels.
static void draw_fitted(int x, int y, const char *text, int width)
{
    // The work is done on a copy because fitting shortens the string in place, and the text passed
    // in belongs to someone else. Null text draws as an empty string, and so does a width of zero
    // or less, which arises when a row starts at or beyond the right edge of its column.
    char buf[SIM_DRAW_TEXT_MAX + 1];
    engine_strlcpy(buf, text ? text : "", sizeof(buf));
    if (width > 0) {
        gr_force_fit_string(buf, SIM_DRAW_TEXT_MAX, width);
    } else {
        buf[0] = '\0';
    }
    gr_screen.gf_string(x, y, buf, true);
}

static void draw_background(int bitmap)
{
    techroom_draw_screen_background(bitmap);
}

// Appends a line; nothing once SIM_MAX_LINES are used.
static void sim_room_add_line(int type, const char *text, const char *filename, int x, int y, int flags)
{
    // A full table drops the line silently. The title stays in its own array and is freed from
    // there, so nothing leaks.
    if (Sim_room_num_lines >= SIM_MAX_LINES) {
        return;
    }
    sim_room_line &l = Sim_room_lines[Sim_room_num_lines++];
    l.type = type;
    l.text = text;
    l.filename = filename;
    l.x = x;
    l.y = y;
    l.flags = flags;
}

// The built-in mark: the name (".cv2" added when it has no extension) is in
// the table of shipped missions with bit 0 set.
static int sim_room_builtin_flag(const char *name)
{
    if (!name || !name[0]) {
        return 0;
    }
    char with_ext[CF_MAX_FILENAME_LENGTH + 8];
    engine_strlcpy(with_ext, name, sizeof(with_ext));
    // Any dot counts as an extension, so "nw-depot" is looked up as "nw-depot.cv2", while a name
    // that already has one is looked up as it stands. The buffer has 8 bytes to spare for the four
    // added characters and the terminator.
    if (!strchr(with_ext, '.')) {
        strncat(with_ext, MISSION_EXT, sizeof(with_ext) - strlen(with_ext) - 1);
    }
    const builtin_mission_info *b = game_find_builtin_mission(with_ext);
    return (b && (b->flags & 0x1)) ? SIM_LINE_BUILTIN : 0;
}

// ---------------------------------------------------------------- the simulator's tables

struct sim_room_buttons {
    const char *filename;
    int x, y;
    int xt, yt;
    int hotspot;
    UI_BUTTON button;
    sim_room_buttons(const char *name, int x1, int y1, int xt1, int yt1, int h)
        : filename(name), x(x1), y(y1), xt(xt1), yt(yt1), hotspot(h)
    {
    }
};

// One row per resolution. The position within a row is the number that sim_room_button_pressed
// switches on and that the label table and the hotkeys use, so entries cannot be reordered alone.
// The label position is -1 for the two scroll buttons, which have no label. The last number links
// the button to its area in the mask bitmap and does not follow the array order.
static sim_room_buttons Sim_room_buttons[SIM_NUM_RES][SIM_BUTTONS] = {
    {
        sim_room_buttons("LMB_04", 1, 99, -1, -1, 4),
        sim_room_buttons("LMB_05", 1, 381, -1, -1, 5),
        sim_room_buttons("LMB_06", 6, 438, 40, 445, 6),
        sim_room_buttons("LMB_07", 6, 457, 40, 462, 7),
        sim_room_buttons("LMB_08", 534, 426, 500, 440, 8),
        sim_room_buttons("LMB_09", 571, 426, 572, 413, 9),
        sim_room_buttons("LMB_10", 534, 455, 480, 462, 10),
        sim_room_buttons("TDB_00", 7, 3, 37, 7, 0),
        sim_room_buttons("TDB_01", 7, 18, 37, 23, 1),
        sim_room_buttons("TDB_02", 7, 34, 37, 38, 2),
        sim_room_buttons("TDB_03", 7, 49, 37, 54, 3),
    },
    {
        sim_room_buttons("2_LMB_04", 2, 159, -1, -1, 4),
        sim_room_buttons("2_LMB_05", 2, 609, -1, -1, 5),
        sim_room_buttons("2_LMB_06", 10, 701, 64, 712, 6),
        sim_room_buttons("2_LMB_07", 10, 732, 64, 739, 7),
        sim_room_buttons("2_LMB_08", 854, 681, 800, 704, 8),
        sim_room_buttons("2_LMB_09", 914, 681, 915, 660, 9),
        sim_room_buttons("2_LMB_10", 854, 728, 800, 728, 10),
        sim_room_buttons("2_TDB_00", 12, 5, 59, 12, 0),
        sim_room_buttons("2_TDB_01", 12, 31, 59, 37, 1),
        sim_room_buttons("2_TDB_02", 12, 56, 59, 62, 2),
        sim_room_buttons("2_TDB_03", 12, 81, 59, 88, 3),
    },
};

struct sim_room_label {
    const char *text;
    int id;
    int button;
    int colour_set;
};

// The third value is an index into a row of Sim_room_buttons. It supplies both the place of the
// label and the button the label is attached to.
static const sim_room_label Sim_room_labels[] = {
    {"Single Missions", 1060, 2, UI_XSTR_COLOR_GREEN},
    {"Campaign Missions", 1061, 3, UI_XSTR_COLOR_GREEN},
    {"Help", 928, 4, UI_XSTR_COLOR_GREEN},
    {"Commit", 1062, 5, UI_XSTR_COLOR_PINK},
    {"Options", 1036, 6, UI_XSTR_COLOR_GREEN},
    {"Technical Database", 1055, 7, UI_XSTR_COLOR_GREEN},
    {"Mission Simulator", 1056, 8, UI_XSTR_COLOR_GREEN},
    {"Cutscenes", 1057, 9, UI_XSTR_COLOR_GREEN},
    {"Credits", 1058, 10, UI_XSTR_COLOR_GREEN},
};

static const int Sim_heading_coords[SIM_NUM_RES][2][2] = {{{33, 95}, {491, 95}}, {{43, 155}, {491, 155}}};
static const char *const Sim_background[SIM_NUM_RES] = {"LoadMission", "2_LoadMission"};
static const char *const Sim_mask[SIM_NUM_RES] = {"LoadMission-m", "2_LoadMission-m"};
// Left, top, width and height of the list box. The height is also used by the campaign room, whose
// own coordinates hold just the first three.
static const int Sim_list_coords[SIM_NUM_RES][4] = {{33, 108, 402, 279}, {43, 175, 402, 459}};
static const int Sim_filename_coords[SIM_NUM_RES][2] = {{491, 115}, {491, 115}};
static const int Sim_slider_coords[SIM_NUM_RES][4] = {{4, 131, 20, 245}, {5, 209, 32, 392}};
static const char *const Sim_slider_filename[SIM_NUM_RES] = {"slider", "2_slider"};
static const int Sim_mark_x[SIM_NUM_RES] = {38, 49};
static const char *const Sim_mark_bitmap = "icon-brontell";

// ---------------------------------------------------------------- the simulator's state

static UI_SLIDER2 Sim_room_slider;
static int Sim_room_background = -1;
static int Sim_room_builtin_bitmap = -1;

// The list rectangle and the file name column in use. The init functions set the rectangle for
// their screen; sim_room_build_listing then sets the top and height again, because the campaign
// heading takes a row away from the list.
static int List_x, List_y, List_w, List_h, Column_x, Column_w;
static int Sim_room_hover_line = -1;

// Allocated names of the stand-alone missions, without extension. Rows point at these strings, so
// they are kept until the screen closes.
static char *Sim_room_mission_files[SIM_MAX_MISSION_FILES];
static int Sim_room_num_mission_files = 0;

// Titles parallel to Sim_room_mission_files: slot k belongs to file k. A null slot means the title
// has not been read, could not be read or was left out because of its long file name, and the
// listing skips it.
static char *Sim_room_single_titles[SIM_MAX_MISSION_FILES];
static int Single_titles_loaded = 0;
// Next file to read. It outlives a cancelled loading popup, so a later listing goes on from here
// instead of starting again.
static int Single_progress = 0;

static char *Sim_room_campaign_titles[MAX_CAMPAIGN_MISSIONS];
static int Campaign_titles_loaded = 0;
static int Campaign_progress = 0;
// Number of campaign rows so far while loading runs; it gives the y of the next one. It is
// separate from Campaign_progress because missions that are not completed or not readable advance
// the progress without adding a row.
static int Campaign_lines_added = 0;

// Allocated mission names gathered from the campaign files. The hash nodes point into these
// strings, so the table must not be searched once they are freed.
static char *Sim_room_campaign_mission_names[SIM_MAX_MISSION_FILES];
static int Sim_room_num_campaign_mission_names = 0;

struct sim_hash_node {
    sim_hash_node *next;
    const char *name;  // points into Sim_room_campaign_mission_names
};
static sim_hash_node *Sim_room_mission_hash[SIM_HASH_SIZE];
static int Sim_room_hash_built = 0;

static color Color_heading, Color_selected, Color_mouse_over, Color_normal, Color_white;

// Without a current player the answer is campaign mode, and sim_set_mode then changes nothing. The
// mode is kept in the player record and not here, so it lasts beyond this screen.
static int sim_mode()
{
    return (Player && Player->sim_room_list_mode == READYROOM_MODE_SINGLE) ? READYROOM_MODE_SINGLE
                                                                         : READYROOM_MODE_CAMPAIGN;
}

static void sim_set_mode(int mode)
{
    if (Player) {
        Player->sim_room_list_mode = mode;
    }
}

static void init_colours()
{
    gr_init_color(&Color_heading, 160, 144, 160);
    gr_init_color(&Color_selected, 185, 185, 255);
    gr_init_color(&Color_mouse_over, 93, 93, 128);
    gr_init_color(&Color_normal, 105, 105, 105);
    gr_init_color(&Color_white, 255, 255, 255);
}

// ---------------------------------------------------------------- the campaign-mission table

// Length of the part of a name that is hashed and compared: a real ".cv2"
// extension is left out, so "Nw-Depot" and "nw-depot.cv2" are one mission
// (the campaign reader adds the extension to a name without one).
static size_t mission_stem_length(const char *name)
{
    const size_t n = strlen(name);
    const size_t ext = sizeof(MISSION_EXT) - 1;
    if (n >= ext && !strcasecmp(name + n - ext, MISSION_EXT)) {
        return n - ext;
    }
    return n;
}

// Hashes the name without case and without ".cv2", matching what same_mission treats as equal; if
// the two differed, a mission could sit in a bucket that is never searched. "ab" becomes 'A' (65)
// and 'B' (66), so 65 * 16 + 66 = 1106, taken modulo SIM_HASH_SIZE. Null hashes like an empty
// name.
int sim_room_hash_bucket(const char *name)
{
    if (!name) {
        name = "";
    }
    const size_t n = mission_stem_length(name);
    uint64_t acc = 0;
    for (size_t i = 0; i < n; i++) {
        // The value is the signed character sign-extended, so the buckets are
        // the same whatever the platform's plain char is.
        int c = (int)(signed char)name[i];
        if (c >= 'a' && c <= 'z') {
            c -= 'a' - 'A';
        }
        // Each step shifts the sum by four bits and overflow simply wraps, so after 16 more
        // characters an earlier one has left the 64 bits. Long names that share their last 16
        // characters therefore meet in one bucket, which is harmless because the search compares
        // whole names.
        acc = acc * 16 + (uint64_t)(int64_t)c;
    }
    return (int)(acc % SIM_HASH_SIZE);
}

static bool same_mission(const char *a, const char *b)
{
    const size_t na = mission_stem_length(a);
    const size_t nb = mission_stem_length(b);
    return na == nb && !strncasecmp(a, b, na);
}

static void sim_room_free_hash()
{
    for (sim_hash_node *&bucket : Sim_room_mission_hash) {
        while (bucket) {
            sim_hash_node *next = bucket->next;
            mem_free(bucket);
            bucket = next;
        }
    }
    Sim_room_hash_built = 0;
}

// Builds the lookup table from the collected names, clearing an older one first. New nodes go to
// the end of their bucket, so names keep the order in which they were collected. If memory runs
// out the function leaves early with Sim_room_hash_built at 0, and the listing then shows no
// single missions.
static void sim_room_build_hash()
{
    sim_room_free_hash();
    for (int i = 0; i < Sim_room_num_campaign_mission_names; i++) {
        const char *name = Sim_room_campaign_mission_names[i];
        if (!name) {
            continue;
        }
        sim_hash_node *node = (sim_hash_node *)mem_alloc(sizeof(sim_hash_node), 1);
        if (!node) {
            return;
        }
        node->next = nullptr;
        node->name = name;
        sim_hash_node **tail = &Sim_room_mission_hash[sim_room_hash_bucket(name)];
        while (*tail) {
            tail = &(*tail)->next;
        }
        *tail = node;
    }
    Sim_room_hash_built = 1;
}

static void sim_room_free_campaign_names()
{
    for (int i = 0; i < Sim_room_num_campaign_mission_names; i++) {
        Sim_room_campaign_mission_names[i] = (char *)mem_free(Sim_room_campaign_mission_names[i]);
    }
    Sim_room_num_campaign_mission_names = 0;
}

// Used as a file filter for its side effect: while the campaign files are enumerated, it appends
// the mission names of each one to the shared array. It returns 0, dropping the file, when the
// names cannot be read, otherwise 1.
int sim_room_collect_campaign_missions(const char *filename)
{
    // Space left in the array. Once it is full, 0 is passed, so later campaigns are still accepted
    // but add no names.
    const int room = SIM_MAX_MISSION_FILES - Sim_room_num_campaign_mission_names;
    const int got = mission_campaign_get_mission_names(
        filename, &Sim_room_campaign_mission_names[Sim_room_num_campaign_mission_names], room > 0 ? room : 0);
    if (got < 0) {
        return 0;
    }
    Sim_room_num_campaign_mission_names += got;
    return 1;
}

// File filter that keeps a mission for the single list if no collected campaign uses it and its
// game type is 0 or has bit 0 set. A type of 2 is dropped, a type of 3 is kept. The hash table
// must be filled before the file list is requested, or campaign missions would pass.
int sim_room_single_mission_filter(const char *filename)
{
    if (!filename) {
        return 0;
    }
    for (const sim_hash_node *n = Sim_room_mission_hash[sim_room_hash_bucket(filename)]; n; n = n->next) {
        if (same_mission(n->name, filename)) {
            return 0;
        }
    }
    char name[NAME_LENGTH];
    const int type = mission_get_multi_game_type(filename, name);
    return (type == 0 || (type & 0x1)) ? 1 : 0;
}

// ---------------------------------------------------------------- listing

static int sim_visible_lines()
{
    const int pitch = line_pitch();
    return pitch > 0 ? List_h / pitch : 0;
}

// A row is visible if its full text height fits between the top row and the bottom of the box;
// partly cut rows do not count. With a font 10 high, a pitch of 12 and a box of 279, the 23rd row
// starts at 264 and ends at 274, so it fits, but the 24th would end at 286. An index or scroll
// offset out of range gives false.
static bool sim_line_visible(int i)
{
    if (i < 0 || i >= Sim_room_num_lines || Sim_room_scroll_offset < 0
        || Sim_room_scroll_offset >= Sim_room_num_lines) {
        return false;
    }
    const int offset = Sim_room_lines[i].y - Sim_room_lines[Sim_room_scroll_offset].y;
    return offset >= 0 && offset + gr_get_font_height() <= List_h;
}

// One step of loading, run repeatedly by the popup: handles a single file and returns 0 while more
// remain, 1 when done. Doing one file at a time lets the popup show the name and be cancelled
// between files. A file that cannot be read is passed over without a row.
static int sim_room_load_next_single_mission()
{
    if (Single_progress >= Sim_room_num_mission_files) {
        Single_titles_loaded = 1;
        return 1;
    }
    const int k = Single_progress;
    Sim_room_single_titles[k] = (char *)mem_free(Sim_room_single_titles[k]);
    const char *file = Sim_room_mission_files[k];
    if (file && strlen(file) < SIM_TITLE_MAX_NAME) {
        char text[POPUP_MAX_CHARS + 1];
        snprintf(text, sizeof(text), XSTR("Single Mission\n\n%s", 989), file);
        popup_change_text(text);
        char with_ext[CF_MAX_FILENAME_LENGTH + 8];
        snprintf(with_ext, sizeof(with_ext), "%s%s", file, MISSION_EXT);
        static mission_info info;
        if (mission_read_info(with_ext, &info) == 0) {
            // The title is copied because the static info record is overwritten by the next file,
            // while the row keeps pointing at its text.
            Sim_room_single_titles[k] = mem_strdup(info.name);
            sim_room_add_line(SIM_LINE_SINGLE_MISSION, Sim_room_single_titles[k], file, List_x + 19,
                              line_pitch() * Sim_room_num_lines, sim_room_builtin_flag(with_ext));
        }
    }
    Single_progress++;
    if (Single_progress >= Sim_room_num_mission_files) {
        Single_titles_loaded = 1;
        return 1;
    }
    return 0;
}

// The same kind of step for the loaded campaign. It lists a mission that is completed, or any
// named one while Sim_room_show_all is set, provided its file can be read. Skipped missions still
// advance the progress, so loading comes to an end.
static int sim_room_load_next_campaign_mission()
{
    const int count = Campaign.num_missions < MAX_CAMPAIGN_MISSIONS ? Campaign.num_missions : MAX_CAMPAIGN_MISSIONS;
    if (Campaign_progress >= count) {
        Campaign_lines_added = 0;
        Campaign_titles_loaded = 1;
        return 1;
    }
    const int k = Campaign_progress;
    const campaign_mission &cm = Campaign.missions[k];
    char text[POPUP_MAX_CHARS + 1];
    snprintf(text, sizeof(text), XSTR("Campaign Mission\n\n%s", 990), cm.name ? cm.name : "");
    popup_change_text(text);
    Sim_room_campaign_titles[k] = (char *)mem_free(Sim_room_campaign_titles[k]);
    if (cm.name && (cm.completed || Sim_room_show_all)) {
        static mission_info info;
        if (mission_read_info(cm.name, &info) == 0) {
            Sim_room_campaign_titles[k] = mem_strdup(info.name);
            sim_room_add_line(SIM_LINE_CAMPAIGN_MISSION, Sim_room_campaign_titles[k], cm.name, List_x + 19,
                              line_pitch() * Campaign_lines_added, sim_room_builtin_flag(cm.name));
            Campaign_lines_added++;
        }
    }
    Campaign_progress++;
    if (Campaign_progress >= count) {
        Campaign_lines_added = 0;
        Campaign_titles_loaded = 1;
        return 1;
    }
    return 0;
}

// Rebuilds the rows for the current mode: first those whose titles are already in memory, then,
// through a popup, the ones still to be read. Going back to a mode that was fully loaded thus
// needs no file access. The slider is resized last, when the number of rows is known.
static void sim_room_build_listing()
{
    const int res = sim_res();
    const int pitch = line_pitch();
    Sim_room_num_lines = 0;
    // Both values are taken afresh from the table because the campaign branch below changes them;
    // otherwise they would drift with each rebuild.
    List_y = Sim_list_coords[res][1];
    List_h = Sim_list_coords[res][3];
    // The titles read so far are listed first, so that a listing whose
    // loading was cancelled keeps them when loading goes on.
    if (sim_mode() != READYROOM_MODE_SINGLE) {
        // The campaign's heading takes the top row; the list keeps two
        // pixels of the box's height below it.
        List_y += pitch;
        List_h = List_h - gr_get_font_height() + 2;
        const int count = Campaign_progress < MAX_CAMPAIGN_MISSIONS ? Campaign_progress : MAX_CAMPAIGN_MISSIONS;
        for (int i = 0; i < count; i++) {
            if (!Sim_room_campaign_titles[i]) {
                continue;
            }
            const char *name = Campaign.missions[i].name;
            sim_room_add_line(SIM_LINE_CAMPAIGN_MISSION, Sim_room_campaign_titles[i], name, List_x + 19,
                              pitch * Sim_room_num_lines, sim_room_builtin_flag(name));
        }
        if (!Campaign_titles_loaded && Campaign_progress >= Campaign.num_missions) {
            // Nothing to read: no popup to flash.
            sim_room_load_next_campaign_mission();
        }
        if (!Campaign_titles_loaded) {
            // Loading goes on below the rows just relisted. With three of them and a pitch of 12,
            // the next title is placed at y 36.
            Campaign_lines_added = Sim_room_num_lines;
            popup_till_condition(sim_room_load_next_campaign_mission, XSTR("&Cancel", 504), "%s",
                                 XSTR("Loading campaign missions", 992));
        }
    } else if (Sim_room_hash_built) {
        // This branch needs the complete hash table. With names left out of it, missions that
        // belong to a campaign could have passed the filter and would show up here as single ones.
        for (int i = 0; i < Single_progress && i < Sim_room_num_mission_files; i++) {
            if (!Sim_room_single_titles[i]) {
                continue;
            }
            sim_room_add_line(SIM_LINE_SINGLE_MISSION, Sim_room_single_titles[i], Sim_room_mission_files[i],
                              List_x + 19, pitch * Sim_room_num_lines,
                              sim_room_builtin_flag(Sim_room_mission_files[i]));
        }
        if (!Single_titles_loaded && Single_progress >= Sim_room_num_mission_files) {
            sim_room_load_next_single_mission();
        }
        if (!Single_titles_loaded) {
            popup_till_condition(sim_room_load_next_single_mission, XSTR("&Cancel", 504), "%s",
                                 XSTR("Loading missions", 991));
        }
    }
    free_parse_text();
    const int visible = sim_visible_lines();
    // The slider counts scroll positions, not rows: 30 rows with 23 visible give 7, and a list
    // that fits gives 0.
    Sim_room_slider.set_number_items(Sim_room_num_lines > visible ? Sim_room_num_lines - visible : 0);
    Sim_room_slider.set_current_item(0);
}

// ---------------------------------------------------------------- scrolling

static void sim_room_scroll_up()
{
    if (Sim_room_scroll_offset <= 0) {
        gamesnd_play_interface_sound(10);
        return;
    }
    Sim_room_scroll_offset--;
    if (sim_mode() == READYROOM_MODE_SINGLE) {
        while (Sim_room_selected_line > 0 && Sim_room_selected_line < Sim_room_num_lines
               && !sim_line_visible(Sim_room_selected_line)) {
            Sim_room_selected_line--;
        }
    }
    gamesnd_play_interface_sound(9);
}

// Counterpart of sim_room_scroll_up, also called by the campaign room. That works because both
// screens keep their rows in Sim_room_lines and their box height in List_h.
static void sim_room_scroll_down()
{
    const int fh = gr_get_font_height();
    // Scrolling stops once the bottom of the last row is inside the box. With 30 rows, a pitch of
    // 12, a font 10 high and a box of 279, the last row ends at 358. Offset 6 reaches down to 351,
    // so one more step is allowed; offset 7 reaches 363 and is the end.
    if (Sim_room_num_lines <= 0 || Sim_room_scroll_offset >= Sim_room_num_lines - 1
        || Sim_room_lines[Sim_room_num_lines - 1].y + fh
               <= Sim_room_lines[Sim_room_scroll_offset].y + List_h) {
        gamesnd_play_interface_sound(10);
        return;
    }
    Sim_room_scroll_offset++;
    if (sim_mode() == READYROOM_MODE_SINGLE) {
        while (Sim_room_selected_line < Sim_room_num_lines - 1 && !sim_line_visible(Sim_room_selected_line)) {
            Sim_room_selected_line++;
        }
    }
    gamesnd_play_interface_sound(9);
}

static void sim_room_no_capture() {}

// ---------------------------------------------------------------- commit and buttons

// 1 when the mission file (extension replaced by ".cv2") can be opened and
// read whole and holds a "#Mission Info" section; else 0 with *reason a
// short text saying why. Touches no mission state.
static int readyroom_mission_file_check(const char *filename, const char **reason)
{
    const char *why = nullptr;
    char name[56];
    const size_t length = filename ? strcspn(filename, ".") : 0;
    // The name is cut at its first dot, so "nw-depot.cv2" has a length of 8. The stem, the four
    // characters of the extension and the terminator must fit the 56 bytes, which allows stems of
    // up to 51 characters. Null, an empty name and one starting with a dot are refused here too.
    if (!filename || length == 0 || length + 4 >= sizeof(name)) {
        why = XSTR("its name is not a mission file name", -1);
    } else {
        memcpy(name, filename, length);
        strcpy(name + length, ".cv2");
        cfile *fp = cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_ANY);
        if (!fp) {
            why = XSTR("it is not in the data", -1);
        } else {
            const int size = cf_length(fp);
            std::string text(size > 0 ? (size_t)size : 0, '\0');
            // The size is tested before reading, because an empty string gives no buffer to read
            // into. The file is closed after this chain whichever test failed.
            if (size <= 0) {
                why = XSTR("it is empty", -1);
            } else if (cf_read(&text[0], size, 1, fp) != 1) {
                why = XSTR("it cannot be read", -1);
            } else if (text.find("#Mission Info") == std::string::npos) {
                why = XSTR("it is not a mission file", -1);
            }
            cf_close(fp);
        }
    }
    if (reason) {
        *reason = why;
    }
    return why ? 0 : 1;
}

// Tells the player why a mission cannot start. Returns 1 after showing the notice and 0, without
// showing anything, when the file passes the check. A null name means Current_mission_filename. It
// plays no sound, so callers add their own.
int readyroom_mission_refused(const char *filename)
{
    const char *name = filename ? filename : Current_mission_filename;
    const char *reason = nullptr;
    if (readyroom_mission_file_check(name, &reason)) {
        return 0;
    }
    // Named as the file the data should hold.
    char file[MISSION_FILENAME_LEN + 8];
    std::snprintf(file, sizeof(file), "%.*s.cv2", (int)std::min(std::strcspn(name, "."), (size_t)MISSION_FILENAME_LEN),
                  name);
    popup_notice(XSTR("The mission \"%s\" cannot be started: %s.", -1), file, reason);
    return 1;
}


// Starts the highlighted mission on its own: campaign mode is switched off even if the row came
// from the campaign list. The file is checked before the current mission name is changed, so a
// refusal leaves the game state as it was. With no usable row it just plays a sound.
static void sim_room_commit()
{
    if (Sim_room_selected_line >= 0 && Sim_room_selected_line < Sim_room_num_lines
        && Sim_room_lines[Sim_room_selected_line].filename) {
        // A mission that cannot be read is refused here; the screen stays.
        if (readyroom_mission_refused(Sim_room_lines[Sim_room_selected_line].filename)) {
            gamesnd_play_interface_sound(10);
            return;
        }
        engine_strlcpy(Current_mission_filename, Sim_room_lines[Sim_room_selected_line].filename,
                       sizeof(Current_mission_filename));
        game_mode &= ~GM_CAMPAIGN_MODE;
        if (game_mission_start_allowed()) {
            gameseq_post_event(GS_EVENT_START_GAME);
            gamesnd_play_interface_sound(7);
        }
        return;
    }
    gamesnd_play_interface_sound(10);
}

// Refuses when no campaign is loaded, which an empty Campaign.filename marks. Show-all is cleared
// when coming from single missions, but pressing the button again in campaign mode keeps it.
static void sim_room_switch_to_campaign_mode()
{
    if (!Campaign.filename[0]) {
        popup(POPUP_NO_NETWORK, 1, XSTR("&Ok", 503), "%s",
              "The currently active campaign cannot be found, unable to switch to campaign mode!");
        return;
    }
    if (sim_mode() == READYROOM_MODE_SINGLE) {
        Sim_room_show_all = 0;
    }
    sim_set_mode(READYROOM_MODE_CAMPAIGN);
    Sim_room_scroll_offset = 0;
    gamesnd_play_interface_sound(18);
    sim_room_build_listing();
}

// Acts on a button by its index in Sim_room_buttons. A nonzero result makes the caller end the
// frame without drawing, as happens when the options screen is requested; for the tech room
// screens the result of techroom_goto_screen is passed on. Button 8 stands for this screen itself,
// so it falls to the default and does nothing.
static int sim_room_button_pressed(int n)
{
    switch (n) {
    case 0:
        sim_room_scroll_up();
        Sim_room_slider.force_down();
        break;
    case 1:
        sim_room_scroll_down();
        Sim_room_slider.force_up();
        break;
    case 2:
        Sim_room_show_all = 0;
        sim_set_mode(READYROOM_MODE_SINGLE);
        Sim_room_scroll_offset = Sim_room_selected_line = 0;
        gamesnd_play_interface_sound(18);
        sim_room_build_listing();
        break;
    case 3:
        sim_room_switch_to_campaign_mode();
        break;
    case 4:
        launch_context_help();
        gamesnd_play_interface_sound(6);
        break;
    case 5:
        sim_room_commit();
        break;
    case 6:
        gamesnd_play_interface_sound(5);
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        return 1;
    case 7:
        return techroom_goto_screen(TECH_ROOM_DATABASE);
    case 9:
        return techroom_goto_screen(TECH_ROOM_CUTSCENES);
    case 10:
        return techroom_goto_screen(TECH_ROOM_CREDITS);
    default:
        break;
    }
    return 0;
}

// ---------------------------------------------------------------- drawing the simulator

static void sim_room_draw_frame_start()
{
    draw_background(Sim_room_background);
    Sim_room_window.draw();
}

// Draws the visible rows and places the clickable buttons over them in the same pass, so what is
// clicked matches what was drawn. In campaign mode the campaign's name and file go in the heading
// row above the list.
static void sim_room_draw_lines()
{
    const int res = sim_res();
    const int fh = gr_get_font_height();
    gr_set_font(0);
    if (sim_mode() != READYROOM_MODE_SINGLE) {
        gr_set_color_record(&Color_heading);
        draw_fitted(List_x, Sim_list_coords[res][1], Campaign.name, List_w);
        if (Campaign.filename[0]) {
            char file[CF_MAX_FILENAME_LENGTH + 8];
            snprintf(file, sizeof(file), "%s%s", Campaign.filename, CAMPAIGN_EXT);
            draw_fitted(Column_x, Sim_list_coords[res][1], file, Column_w);
        }
    }
    int k = 0;
    if (Sim_room_scroll_offset >= 0 && Sim_room_scroll_offset < Sim_room_num_lines) {
        for (int line = Sim_room_scroll_offset; line < Sim_room_num_lines && k < SIM_LIST_BUTTONS; line++, k++) {
            if (!sim_line_visible(line)) {
                break;
            }
            const sim_room_line &l = Sim_room_lines[line];
            // Rows store their distance from the start of the list. Subtracting the top row's y
            // puts that row at List_y whatever the offset: with offset 5 and a pitch of 12, row 7
            // is drawn at List_y + 84 - 60.
            const int y = List_y + l.y - Sim_room_lines[Sim_room_scroll_offset].y;
            UI_BUTTON &b = Sim_room_list_buttons[k];
            b.update_dimensions(List_x, y, Column_x + Column_w - List_x, fh);
            if (l.type == SIM_LINE_CAMPAIGN) {
                b.disable();
            } else {
                b.enable();
            }
            if (line == Sim_room_selected_line) {
                gr_set_color_record(&Color_selected);
            } else if (line == Sim_room_hover_line) {
                gr_set_color_record(&Color_mouse_over);
            } else {
                gr_set_color_record(&Color_normal);
            }
            draw_fitted(l.x, y, l.text, List_x + List_w - l.x);
            if (l.filename) {
                draw_fitted(Column_x, y, l.filename, Column_w);
            }
            if ((l.flags & SIM_LINE_BUILTIN) && Sim_room_builtin_bitmap >= 0) {
                gr_screen.gf_set_bitmap(Sim_room_builtin_bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
                gr_draw_bitmap(Sim_mark_x[res], y - 1, true);
            }
        }
    }
    // Buttons without a row are disabled; they would otherwise still react at the place they had
    // in an earlier frame.
    for (; k < SIM_LIST_BUTTONS; k++) {
        Sim_room_list_buttons[k].disable();
    }
}

// ---------------------------------------------------------------- the simulator's entry points

void sim_room_init()
{
    const int res = sim_res();
    List_x = Sim_list_coords[res][0];
    List_y = Sim_list_coords[res][1];
    List_w = Sim_list_coords[res][2];
    List_h = Sim_list_coords[res][3];
    Column_x = Sim_filename_coords[res][0];
    Column_w = Sim_filename_coords[res][1];
    if (Player && Player->sim_room_list_mode != READYROOM_MODE_SINGLE) {
        Player->sim_room_list_mode = READYROOM_MODE_CAMPAIGN;
    }
    Current_mission_filename[0] = '\0';
    init_colours();

    common_set_interface_palette("InterfacePalette");

    Sim_room_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Sim_room_window.set_mask_bmap(Sim_mask[res]);
    for (int i = 0; i < SIM_BUTTONS; i++) {
        sim_room_buttons &b = Sim_room_buttons[res][i];
        b.button.create(&Sim_room_window, "", b.x, b.y, 60, 30, i < 2 ? 1 : 0, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.filename);
        b.button.link_hotspot(b.hotspot);
    }
    for (const sim_room_label &l : Sim_room_labels) {
        sim_room_buttons &b = Sim_room_buttons[res][l.button];
        Sim_room_window.add_xstr(l.text, l.id, b.xt, b.yt, &b.button, l.colour_set);
    }
    Sim_room_window.add_xstr("Mission", 1063, Sim_heading_coords[res][0][0], Sim_heading_coords[res][0][1], nullptr,
                             UI_XSTR_COLOR_GREEN);
    Sim_room_window.add_xstr("Filename", 1064, Sim_heading_coords[res][1][0], Sim_heading_coords[res][1][1], nullptr,
                             UI_XSTR_COLOR_GREEN);
    // These buttons have no picture of their own: they stay hidden and disabled until
    // sim_room_draw_lines gives them a row to cover.
    for (UI_BUTTON &b : Sim_room_list_buttons) {
        b.create(&Sim_room_window, "", 0, 0, 60, 30, 0, 1);
        b.hide();
        b.disable();
    }
    Sim_room_buttons[res][0].button.set_hotkey(KEY_PAGEUP);
    Sim_room_buttons[res][1].button.set_hotkey(KEY_PAGEDOWN);
    Sim_room_buttons[res][5].button.set_hotkey(KEY_CTRLED_BIT | KEY_ENTER);
    Sim_room_background = bm_load(Sim_background[res]);

    help_overlay_load(HELP_SIMULATOR);
    help_overlay_set_state(HELP_SIMULATOR, 0);
    Sim_room_selected_line = 0;
    Sim_room_scroll_offset = 0;
    Sim_room_hover_line = -1;

    // A campaign that cannot be loaded is marked by an empty file name and no missions. The mode
    // switch, the heading and the choice of the first listing test for exactly that.
    if (mission_campaign_load_for_player(nullptr) != 0) {
        Campaign.filename[0] = '\0';
        Campaign.num_missions = 0;
    } else {
        mission_campaign_advance();
    }

    // Every campaign file gives its mission names, whatever its type.
    sim_room_free_campaign_names();
    campaign_list_free();
    cf_filelist_filter = sim_room_collect_campaign_missions;
    campaign_list_build(0, 1, 0);
    cf_filelist_filter = nullptr;

    sim_room_build_hash();

    if (!Campaign.filename[0]) {
        sim_set_mode(READYROOM_MODE_SINGLE);
    }

    // Puts the empty screen on display before the mission files are examined, since the filter has
    // to look at each of them.
    sim_room_draw_frame_start();
    gr_flip();

    Sim_room_num_mission_files = 0;
    cf_filelist_filter = sim_room_single_mission_filter;
    Sim_room_num_mission_files =
        cf_get_filelist(SIM_MAX_MISSION_FILES, Sim_room_mission_files, CF_TYPE_MISSIONS, "*" MISSION_EXT, CF_SORT_NAME);
    cf_filelist_filter = nullptr;
    // A negative count is treated as an empty list, so the loops over the files and the clean-up
    // at closing need no test of their own.
    if (Sim_room_num_mission_files < 0) {
        Sim_room_num_mission_files = 0;
    }

    const int *sc = Sim_slider_coords[res];
    Sim_room_slider.create(&Sim_room_window, sc[0], sc[1], sc[2], sc[3], 0, Sim_slider_filename[res],
                           sim_room_scroll_up, sim_room_scroll_down, sim_room_no_capture);

    // Progress and loaded flags are cleared before the first listing. That listing takes rows from
    // the title arrays up to the progress counters, so old values would make it skip files.
    Single_titles_loaded = Campaign_titles_loaded = 0;
    Single_progress = Campaign_progress = Campaign_lines_added = 0;
    Sim_room_show_all = 0;
    sim_room_build_listing();

    Sim_room_builtin_bitmap = bm_load(Sim_mark_bitmap);
}

// One frame: keys first, then pressed buttons, then the row buttons, then drawing. The row buttons
// still have the places given to them by the previous draw when they are read. Leaving through a
// button can end the frame early, before anything is drawn.
void sim_room_do_frame(float frametime)
{
    (void)frametime;
    const int res = sim_res();
    // While the help overlay is up the gadgets are ignored, so a click meant to dismiss it does
    // not also press a button beneath it.
    if (help_overlay_active(HELP_SIMULATOR)) {
        Sim_room_buttons[res][4].button.reset_status();
        Sim_room_window.set_ignore_gadgets(1);
    }
    int k = Sim_room_window.process() & ~KEY_DEBUGGED_BIT;
    // A key or the release of the mouse button closes the overlay and is used up by that: setting
    // k to 0 keeps Escape, for instance, from leaving the screen as well.
    if ((k > 0 || (ui_mouse.b1_status & UI_MOUSE_JUST_RELEASED)) && help_overlay_active(HELP_SIMULATOR)) {
        help_overlay_set_state(HELP_SIMULATOR, 0);
        Sim_room_window.set_ignore_gadgets(0);
        k = 0;
    }
    if (!help_overlay_active(HELP_SIMULATOR)) {
        Sim_room_window.set_ignore_gadgets(0);
    }

    switch (k) {
    case KEY_ESC:
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        break;
    case KEY_TAB:
        if (sim_mode() != READYROOM_MODE_SINGLE) {
            sim_set_mode(READYROOM_MODE_SINGLE);
        } else if (Campaign.filename[0]) {
            sim_set_mode(READYROOM_MODE_CAMPAIGN);
        }
        Sim_room_show_all = 0;
        Sim_room_scroll_offset = Sim_room_selected_line = 0;
        gamesnd_play_interface_sound(18);
        sim_room_build_listing();
        break;
    case KEY_F2:
        gamesnd_play_interface_sound(5);
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        break;
    case KEY_UP:
        if (Sim_room_selected_line <= 0) {
            gamesnd_play_interface_sound(10);
        } else {
            Sim_room_selected_line--;
            // Going up, the highlight can leave the view by one row at the top, so that row simply
            // becomes the new top row.
            if (Sim_room_selected_line < Sim_room_scroll_offset) {
                Sim_room_scroll_offset = Sim_room_selected_line;
                Sim_room_slider.force_down();
            }
            gamesnd_play_interface_sound(9);
        }
        break;
    case KEY_DOWN:
        if (Sim_room_selected_line >= Sim_room_num_lines - 1) {
            gamesnd_play_interface_sound(10);
        } else {
            Sim_room_selected_line++;
            // Scrolls until the highlighted row is fully in view. With 23 visible rows, going from
            // row 22 to row 23 at offset 0 takes one step. The second condition ends the loop when
            // the highlight is itself the top row, which matters if a row is taller than the box.
            while (!sim_line_visible(Sim_room_selected_line) && Sim_room_scroll_offset < Sim_room_selected_line) {
                Sim_room_scroll_offset++;
                Sim_room_slider.force_up();
            }
            gamesnd_play_interface_sound(9);
        }
        break;
    case KEY_CTRLED_BIT | KEY_UP:
        // Presses the neighbouring screen's button instead of switching directly, so the key takes
        // the same path as a click.
        Sim_room_buttons[res][7].button.press_button();
        break;
    case KEY_CTRLED_BIT | KEY_DOWN:
        Sim_room_buttons[res][9].button.press_button();
        break;
    case KEY_CTRLED_BIT | KEY_SHIFTED_BIT | KEY_S:
        if (sim_mode() != READYROOM_MODE_SINGLE) {
            Sim_room_show_all = !Sim_room_show_all;
            if (Campaign_titles_loaded) {
                // The choice of missions depends on the flag just changed, so the titles are
                // dropped and loading restarts from the first mission. The existing rows point at
                // the freed strings until sim_room_build_listing clears them, so it has to follow
                // before anything is drawn.
                for (char *&t : Sim_room_campaign_titles) {
                    t = (char *)mem_free(t);
                }
                Campaign_titles_loaded = 0;
                Campaign_progress = 0;
                sim_room_build_listing();
            }
        }
        break;
    default:
        break;
    }

    for (int i = 0; i < SIM_BUTTONS; i++) {
        if (Sim_room_buttons[res][i].button.pressed() && sim_room_button_pressed(i)) {
            return;
        }
    }

    Sim_room_hover_line = -1;
    for (int i = 0; i < SIM_LIST_BUTTONS; i++) {
        if (Sim_room_list_buttons[i].is_mouse_on()) {
            Sim_room_hover_line = i + Sim_room_scroll_offset;
        }
        if (Sim_room_list_buttons[i].pressed()) {
            Sim_room_selected_line = i + Sim_room_scroll_offset;
            gamesnd_play_interface_sound(18);
        }
    }

    sim_room_draw_frame_start();
    bool held = false;
    for (int i = 7; i <= 10; i++) {
        held = held || Sim_room_buttons[res][i].button.button_down();
    }
    // Button 8 is drawn in its forced state as the tab of the current screen, unless one of the
    // four tabs is being held down. The same is done below for the two mode buttons, where the
    // current mode decides which one is lit.
    if (!held) {
        Sim_room_buttons[res][8].button.draw_forced(2);
    }
    if (!Sim_room_buttons[res][3].button.button_down() && !Sim_room_buttons[res][2].button.button_down()) {
        Sim_room_buttons[res][sim_mode() == READYROOM_MODE_SINGLE ? 2 : 3].button.draw_forced(2);
    }
    sim_room_draw_lines();
    help_overlay_maybe_blit(HELP_SIMULATOR);
    gr_flip();
}

// Frees what the screen owns and then saves the pilot and the campaign. The row count drops to 0
// because the strings behind the rows are gone. The names go before the hash nodes that point at
// them, which is fine as long as freeing the nodes does not read the names.
void sim_room_close()
{
    sim_room_free_campaign_names();
    if (Sim_room_background >= 0) {
        bm_release(Sim_room_background);
    }
    Sim_room_background = -1;
    for (char *&t : Sim_room_single_titles) {
        t = (char *)mem_free(t);
    }
    for (char *&t : Sim_room_campaign_titles) {
        t = (char *)mem_free(t);
    }
    Single_titles_loaded = Campaign_titles_loaded = 0;
    for (int i = 0; i < Sim_room_num_mission_files; i++) {
        Sim_room_mission_files[i] = (char *)mem_free(Sim_room_mission_files[i]);
    }
    Sim_room_num_mission_files = 0;
    Sim_room_num_lines = 0;
    campaign_list_free();
    help_overlay_unload(HELP_SIMULATOR);
    sim_room_free_hash();
    Sim_room_window.destroy();
    common_free_interface_palette();
    if (Player) {
        pilot_save_with_retry(Player);
    }
    mission_campaign_save_with_retry();
    if (Sim_room_builtin_bitmap >= 0) {
        bm_unload(Sim_room_builtin_bitmap);
    }
    Sim_room_builtin_bitmap = -1;
}

// ---------------------------------------------------------------- the campaign room

#define CAMPAIGN_ROOM_BUTTONS 6

// The index within a row is the case number in campaign_room_button_pressed and also the index
// into Campaign_room_hotkeys. Labels have a table of their own, so the label positions here stay
// at -1.
static ui_button_info Campaign_room_buttons[SIM_NUM_RES][CAMPAIGN_ROOM_BUTTONS] = {
    {
        ui_button_info("CAB_00", 2, 42, -1, -1, 0),
        ui_button_info("CAB_01", 2, 89, -1, -1, 1),
        ui_button_info("CAB_02", 2, 279, -1, -1, 2),
        ui_button_info("CAB_03", 2, 325, -1, -1, 3),
        ui_button_info("CAB_04", 579, 353, -1, -1, 4),
        ui_button_info("CAB_05", 575, 434, -1, -1, 5),
    },
    {
        ui_button_info("2_CAB_00", 3, 68, -1, -1, 0),
        ui_button_info("2_CAB_01", 3, 142, -1, -1, 1),
        ui_button_info("2_CAB_02", 3, 446, -1, -1, 2),
        ui_button_info("2_CAB_03", 3, 520, -1, -1, 3),
        ui_button_info("2_CAB_04", 927, 565, -1, -1, 4),
        ui_button_info("2_CAB_05", 920, 694, -1, -1, 5),
    },
};

static const int Campaign_room_hotkeys[CAMPAIGN_ROOM_BUTTONS] = {KEY_PAGEUP, KEY_PAGEDOWN, -1, -1, KEY_DELETE,
                                                                  KEY_CTRLED_BIT | KEY_ENTER};

struct campaign_room_label {
    const char *text;
    int id;
    int xy[SIM_NUM_RES][2];
    int colour_set;
    int button;
};

// The last value is the button a label belongs to. Button 4 has two entries because its caption
// takes two lines.
static const campaign_room_label Campaign_room_labels[] = {
    {"Restart", 1403, {{569, 326}, {922, 523}}, UI_XSTR_COLOR_GREEN, 4},
    {"Campaign", 1404, {{569, 337}, {922, 538}}, UI_XSTR_COLOR_GREEN, 4},
    {"Select", 1409, {{568, 413}, {921, 665}}, UI_XSTR_COLOR_PINK, 5},
};

static const char *const Campaign_background[SIM_NUM_RES] = {"Campaign", "2_Campaign"};
static const char *const Campaign_mask[SIM_NUM_RES] = {"Campaign-m", "2_Campaign-m"};
static const int Campaign_list_coords[SIM_NUM_RES][3] = {{47, 21, 565}, {64, 34, 916}};
static const int Campaign_desc_coords[SIM_NUM_RES][4] = {{28, 267, 476, 103}, {45, 427, 761, 165}};

static int Campaign_room_background = -1;
static int Campaign_room_hover = -1;
// Start of each wrapped line of the description. The lines are not terminated; their lengths are
// in the array below. They are usable while the campaign list holds its descriptions, so the count
// is set to 0 when the screen closes.
static const char *Campaign_room_desc_starts[CAMPAIGN_ROOM_DESC_LINES];
static int Campaign_room_desc_lengths[CAMPAIGN_ROOM_DESC_LINES];

// Whether leaving the loaded campaign resets the tech database.
static bool campaign_resets_tech()
{
    return (Campaign.flags & 0x1) || !strcasecmp(Campaign.filename, CAMPAIGN_DEFAULT);
}

// Splits the highlighted campaign's description into lines as wide as its box and scrolls back to
// the first. It has to run after each change of the highlight; without a valid highlight or a
// description it leaves no lines.
static void campaign_room_wrap_description()
{
    Campaign_room_desc_count = 0;
    Campaign_room_desc_scroll = 0;
    if (Campaign_room_selected < 0 || Campaign_room_selected >= Campaign_list_count) {
        return;
    }
    const char *desc = Campaign_list_descs[Campaign_room_selected];
    if (!desc) {
        return;
    }
    Campaign_room_desc_count = split_text_into_lines(desc, Campaign_desc_coords[sim_res()][2], Campaign_room_desc_lengths,
                                                     Campaign_room_desc_starts, CAMPAIGN_ROOM_DESC_LINES);
    // The arrays hold CAMPAIGN_ROOM_DESC_LINES entries, so a larger count is cut to keep the
    // drawing loop inside them.
    if (Campaign_room_desc_count > CAMPAIGN_ROOM_DESC_LINES) {
        Campaign_room_desc_count = CAMPAIGN_ROOM_DESC_LINES;
    }
}

// Asks for confirmation, then deletes campaign n's saved progress, loads the campaign again and
// moves it to its first step. Returns 0 when that was done and 1 when the player declined or n
// names no file. The save is deleted before loading so that old progress cannot come back with it.
static int campaign_room_restart_campaign(int n)
{
    const int choice = popup(POPUP_TITLE_LARGE | POPUP_TITLE_RED, 2, XSTR("&Cancel", 504), XSTR("&Ok", 503), "%s",
                             XSTR("Warning\nThis will cause all progress in your\ncurrent campaign to be lost", 110));
    if (choice != 1 || n < 0 || n >= Campaign_list_count || !Campaign_list_files[n]) {
        return 1;
    }
    char filename[CF_MAX_FILENAME_LENGTH + 8];
    snprintf(filename, sizeof(filename), "%s%s", Campaign_list_files[n], CAMPAIGN_EXT);
    mission_campaign_delete_save(filename);
    mission_campaign_load(filename, nullptr, 1);
    mission_campaign_advance();
    return 0;
}

// Makes the highlighted campaign the current one and leaves for the main menu. Choosing the one
// already loaded skips the loading, so its progress and the player's variables are kept. If the
// campaign has no mission to go on to, a sound is played and the screen stays.
static void campaign_room_commit()
{
    if (Campaign_room_selected < 0 || Campaign_room_selected >= Campaign_list_count) {
        gamesnd_play_interface_sound(10);
        return;
    }
    const char *file = Campaign_list_files[Campaign_room_selected];
    if (file && strcasecmp(file, Campaign.filename) != 0) {
        // This must be asked before the load below, which replaces the campaign whose flags and
        // file name are tested.
        if (campaign_resets_tech()) {
            techroom_restore_default_flags();
        }
        mission_campaign_load(file, nullptr, 1);
        if (Player) {
            engine_strlcpy(Player->campaign_file, Campaign.filename, sizeof(Player->campaign_file));
            Player->num_variables = 0;
        }
    }
    if (mission_campaign_advance() == 0) {
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        gamesnd_play_interface_sound(7);
    } else {
        gamesnd_play_interface_sound(10);
    }
}

static int campaign_room_button_pressed(int n)
{
    const int fh = gr_get_font_height();
    switch (n) {
    case 0:
        if (Sim_room_scroll_offset <= 0) {
            gamesnd_play_interface_sound(10);
        } else {
            Sim_room_scroll_offset--;
            gamesnd_play_interface_sound(9);
        }
        break;
    case 1:
        sim_room_scroll_down();
        break;
    case 2:
        if (Campaign_room_desc_scroll > 0) {
            Campaign_room_desc_scroll--;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        break;
    case 3:
        // Scrolls while the remaining lines are taller than the box. In the 640 layout the box is
        // 103 high: with a font height of 10 and 12 lines, 120 and 110 still allow a step, and at
        // offset 2 the remaining 100 fit, so it stops.
        if ((Campaign_room_desc_count - Campaign_room_desc_scroll) * fh > Campaign_desc_coords[sim_res()][3]) {
            Campaign_room_desc_scroll++;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        break;
    case 4:
        // The restart applies to the loaded campaign, not to the highlighted one. After it
        // succeeds, the tech database goes back to its defaults if the campaign asks for that, and
        // the player's stored variables are dropped.
        if (Campaign_room_active >= 0 && Campaign_room_active < Campaign_list_count
            && campaign_room_restart_campaign(Campaign_room_active) == 0) {
            gamesnd_play_interface_sound(18);
            if (campaign_resets_tech()) {
                techroom_restore_default_flags();
            }
            if (Player) {
                Player->num_variables = 0;
            }
        } else {
            gamesnd_play_interface_sound(10);
        }
        break;
    case 5:
        campaign_room_commit();
        break;
    default:
        break;
    }
    return 0;
}

// Sets up the campaign list with the shared window and row table. The player's campaign is loaded
// before the list is built, so that it can be found in the list and highlighted together with its
// description. If it fails to load, nothing is highlighted.
void campaign_room_init()
{
    const int res = sim_res();
    init_colours();
    List_x = Campaign_list_coords[res][0];
    List_y = Campaign_list_coords[res][1];
    List_w = Campaign_list_coords[res][2];
    List_h = Sim_list_coords[res][3];

    Sim_room_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Sim_room_window.set_mask_bmap(Campaign_mask[res]);
    for (int i = 0; i < CAMPAIGN_ROOM_BUTTONS; i++) {
        ui_button_info &b = Campaign_room_buttons[res][i];
        b.button.create(&Sim_room_window, "", b.x, b.y, 60, 30, i < 2 ? 1 : 0, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name);
        b.button.link_hotspot(b.hotspot);
    }
    for (UI_BUTTON &b : Sim_room_list_buttons) {
        b.create(&Sim_room_window, "", 0, 0, 60, 30, 0, 1);
        b.hide();
        b.disable();
    }
    for (const campaign_room_label &l : Campaign_room_labels) {
        Sim_room_window.add_xstr(l.text, l.id, l.xy[res][0], l.xy[res][1], &Campaign_room_buttons[res][l.button].button,
                                 l.colour_set);
    }
    for (int i = 0; i < CAMPAIGN_ROOM_BUTTONS; i++) {
        if (Campaign_room_hotkeys[i] >= 0) {
            Campaign_room_buttons[res][i].button.set_hotkey(Campaign_room_hotkeys[i]);
        }
    }
    Campaign_room_background = bm_load(Campaign_background[res]);

    help_overlay_load(HELP_CAMPAIGN);
    help_overlay_set_state(HELP_CAMPAIGN, 0);
    Sim_room_scroll_offset = 0;
    Campaign_room_desc_scroll = 0;
    Campaign_room_desc_count = 0;
    Campaign_room_hover = -1;

    const int loaded = mission_campaign_load_for_player(nullptr) == 0;
    if (!loaded) {
        Campaign.filename[0] = '\0';
        Campaign.num_missions = 0;
    } else {
        mission_campaign_advance();
    }

    campaign_list_free();
    campaign_list_build(1, 1, 0);

    Sim_room_num_lines = 0;
    const int pitch = line_pitch();
    int y = 0;
    for (int i = 0; i < Campaign_list_count; i++) {
        if (!Campaign_list_names[i]) {
            continue;
        }
        sim_room_add_line(SIM_LINE_CAMPAIGN, Campaign_list_names[i], Campaign_list_files[i], List_x, y, 0);
        y += pitch;
    }

    Campaign_room_active = Campaign_room_selected = -1;
    if (loaded && Campaign_list_count > 0) {
        for (int i = 0; i < Campaign_list_count; i++) {
            if (Campaign_list_files[i] && !strcasecmp(Campaign_list_files[i], Campaign.filename)) {
                Campaign_room_active = Campaign_room_selected = i;
                campaign_room_wrap_description();
                break;
            }
        }
    }
    Campaign_room_no_campaigns = 0;
}

// The current-campaign mark: a small circle with four white ticks.
static void campaign_room_draw_mark(int x, int y)
{
    // The mark is centred 6 pixels left of x and just above the middle of the text. For x 47, y 21
    // and a font 10 high the centre is (41, 25). The ticks run from 2 to 4 pixels away from it on
    // each side, for example from 37 to 39 on the left.
    const int m = y + gr_get_font_height() / 2;
    const int c = m - 1;
    gr_set_color_record(&Color_normal);
    gr_screen.gf_circle(x - 6, c, 5, true);
    gr_set_color_record(&Color_white);
    gr_screen.gf_line(x - 10, c, x - 8, c, true);
    gr_screen.gf_line(x - 6, m - 5, x - 6, m - 3, true);
    gr_screen.gf_line(x - 4, c, x - 2, c, true);
    gr_screen.gf_line(x - 6, m + 1, x - 6, m + 3, true);
}

// One frame, in the same order as the simulator: help overlay, keys, buttons, rows, drawing. Its
// rows get their buttons while they are drawn, so a click is judged by the places of the previous
// draw.
void campaign_room_do_frame(float frametime)
{
    (void)frametime;
    const int res = sim_res();
    const int fh = gr_get_font_height();
    const bool overlay = help_overlay_active(HELP_CAMPAIGN) != 0;
    Sim_room_window.set_ignore_gadgets(overlay ? 1 : 0);
    int k = Sim_room_window.process() & ~KEY_DEBUGGED_BIT;
    if ((k > 0 || (ui_mouse.b1_status & UI_MOUSE_JUST_RELEASED)) && help_overlay_active(HELP_CAMPAIGN)) {
        help_overlay_set_state(HELP_CAMPAIGN, 0);
        k = 0;
    }
    if (!help_overlay_active(HELP_CAMPAIGN)) {
        Sim_room_window.set_ignore_gadgets(0);
    }

    const int old_selection = Campaign_room_selected;
    switch (k) {
    case KEY_UP:
        // With no highlight yet, the first press of either arrow key goes to the first campaign,
        // provided there is one.
        if (Campaign_room_selected < 0) {
            if (Campaign_list_count > 0) {
                Campaign_room_selected = 0;
            }
        } else if (Campaign_room_selected == 0) {
            gamesnd_play_interface_sound(10);
        } else {
            Campaign_room_selected--;
        }
        break;
    case KEY_DOWN:
        if (Campaign_room_selected < Campaign_list_count - 1) {
            Campaign_room_selected = Campaign_room_selected < 0 ? 0 : Campaign_room_selected + 1;
        } else {
            gamesnd_play_interface_sound(10);
        }
        break;
    case KEY_ESC:
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        break;
    default:
        break;
    }
    // Covers changes made by key, so the description is wrapped again only if the highlight really
    // moved. A click on a row wraps it by itself further down.
    if (Campaign_room_selected != old_selection) {
        campaign_room_wrap_description();
        gamesnd_play_interface_sound(9);
    }

    for (int i = 0; i < CAMPAIGN_ROOM_BUTTONS; i++) {
        if (Campaign_room_buttons[res][i].button.pressed()) {
            campaign_room_button_pressed(i);
        }
    }

    Campaign_room_hover = -1;
    for (int i = 0; i < SIM_LIST_BUTTONS; i++) {
        if (Sim_room_list_buttons[i].is_mouse_on()) {
            Campaign_room_hover = i + Sim_room_scroll_offset;
        }
        if (Sim_room_list_buttons[i].pressed()) {
            const int line = i + Sim_room_scroll_offset;
            if (line >= 0 && line < Campaign_list_count) {
                Campaign_room_selected = line;
                campaign_room_wrap_description();
            }
            gamesnd_play_interface_sound(18);
        }
    }

    draw_background(Campaign_room_background);
    Sim_room_window.draw();
    gr_set_font(0);

    int drawn = 0;
    if (Sim_room_scroll_offset >= 0 && Sim_room_scroll_offset < Sim_room_num_lines) {
        for (int line = Sim_room_scroll_offset; line < Sim_room_num_lines && drawn < SIM_LIST_BUTTONS; line++) {
            if (!sim_line_visible(line)) {
                break;
            }
            const sim_room_line &l = Sim_room_lines[line];
            const int y = List_y + l.y - Sim_room_lines[Sim_room_scroll_offset].y;
            UI_BUTTON &b = Sim_room_list_buttons[drawn++];
            b.update_dimensions(List_x, y, List_w, fh);
            b.enable();
            if (l.filename && Campaign.filename[0] && !strcasecmp(l.filename, Campaign.filename)) {
                campaign_room_draw_mark(List_x, y);
            }
            if (line == Campaign_room_selected) {
                gr_set_color_record(&Color_selected);
            } else if (line == Campaign_room_hover) {
                gr_set_color_record(&Color_mouse_over);
            } else {
                gr_set_color_record(&Color_normal);
            }
            draw_fitted(l.x, y, l.text, List_x + List_w - l.x);
        }
    }
    for (; drawn < SIM_LIST_BUTTONS; drawn++) {
        Sim_room_list_buttons[drawn].disable();
    }

    const int *dc = Campaign_desc_coords[res];
    gr_set_color_record(&Color_normal);
    if (fh > 0 && dc[3] >= fh) {
        int shown = 0;
        for (int i = Campaign_room_desc_scroll; i < Campaign_room_desc_count; i++) {
            // Lines that would be cut at the bottom edge are left out: a box of 103 with a font
            // height of 10 shows 10 lines, since the 11th would need 110.
            if ((shown + 1) * fh > dc[3]) {
                break;
            }
            char line[SIM_DRAW_TEXT_MAX + 1];
            int len = Campaign_room_desc_lengths[i];
            if (len < 0) {
                len = 0;
            }
            if (len > SIM_DRAW_TEXT_MAX) {
                len = SIM_DRAW_TEXT_MAX;
            }
            // The stored lines have no terminator, so each is copied and ended here. The length is
            // first forced into 0 to 255 to fit the buffer. Trimming also needs a copy, as it
            // changes the string.
            memcpy(line, Campaign_room_desc_starts[i], (size_t)len);
            line[len] = '\0';
            drop_white_space(line);
            gr_screen.gf_string(dc[0], dc[1] + shown * fh, line, true);
            shown++;
        }
    }

    // An empty list sends the player back to the main menu after a message.
    // Campaign_room_no_campaigns records this and stays set until the screen is opened again.
    if (Campaign_list_count < 1) {
        popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", "No campaigns are available!");
        Campaign_room_no_campaigns = 1;
        gameseq_post_event(GS_EVENT_MAIN_MENU);
    }

    help_overlay_maybe_blit(HELP_CAMPAIGN);
    gr_flip();
}

void campaign_room_close()
{
    if (Campaign_room_background >= 0) {
        bm_release(Campaign_room_background);
    }
    Campaign_room_background = -1;
    Sim_room_num_lines = 0;
    Campaign_room_desc_count = 0;
    campaign_list_free();
    Campaign_room_selected = Campaign_room_active = -1;
    help_overlay_unload(HELP_CAMPAIGN);
    // The main hall of the campaign's current mission is stored in the player record before the
    // pilot is saved below, so the saved file contains it. The range check covers a campaign
    // without a current mission.
    if (Player && Campaign.current_mission >= 0 && Campaign.current_mission < MAX_CAMPAIGN_MISSIONS) {
        Player->main_hall = Campaign.missions[Campaign.current_mission].main_hall;
    }
    Sim_room_window.destroy();
    common_free_interface_palette();
    if (Player) {
        pilot_save_with_retry(Player);
    }
    mission_campaign_save_with_retry();
}

// ---------------------------------------------------------------- the campaign flow

int readyroom_continue_campaign()
{
    // Handles a finished mission that offers an optional loop, outside multiplayer and when no
    // loop is running. With no current mission but a valid previous one, the previous mission is
    // made current again so that its branches can be evaluated. If no loop mission results,
    // control goes on to the normal advance below.
    if (!game_is_multiplayer() && !Campaign.loop_enabled && Campaign.current_mission == -1
        && Campaign.prev_mission >= 0 && Campaign.prev_mission < MAX_CAMPAIGN_MISSIONS
        && Campaign.prev_mission < Campaign.num_missions && Campaign.next_mission != -1
        && Campaign.missions[Campaign.prev_mission].has_mission_loop) {
        Campaign.current_mission = Campaign.prev_mission;
        const char *name = Campaign.missions[Campaign.current_mission].name;
        engine_strlcpy(Current_mission_filename, name ? name : "", sizeof(Current_mission_filename));
        game_mode |= GM_CAMPAIGN_MODE;
        // The value -2 triggers the evaluation of the branches; after that, a loop mission above 0
        // leads to the loop briefing.
        if (Campaign.loop_mission == -2) {
            mission_campaign_eval_next();
        }
        if (Campaign.loop_mission > 0) {
            gameseq_post_event(GS_EVENT_LOOP_BRIEF);
            return 0;
        }
    }

    const int result = mission_campaign_advance();
    if (result == -1) {
        gamesnd_play_interface_sound(10);
        popup(0, 1, XSTR("&Ok", 503), "%s",
              XSTR("The campaign is over.  To replay the campaign, either create a new pilot or restart the "
                   "campaign in the campaign room.",
                   112));
        return -1;
    }
    if (result == -2) {
        gamesnd_play_interface_sound(10);
        popup(0, 1, XSTR("&Ok", 503), "%s", "The current campaign has no missions");
        return -1;
    }
    // Called without a name, so it checks Current_mission_filename. It shows its own message,
    // which is why just a sound is added here. Checking before the start event keeps the player in
    // the menu when the file cannot be used.
    if (readyroom_mission_refused()) {
        gamesnd_play_interface_sound(10);
        return -1;
    }
    if (game_mission_start_allowed()) {
        game_mode |= GM_CAMPAIGN_MODE;
        gameseq_post_event(GS_EVENT_START_GAME);
        return 0;
    }
    return -1;
}
