/*
 * Reads the movie table into a fixed array of records, keeps a bit mask of the watchable ones and
 * runs the screen that lists, describes and plays them. Opening the screen turns the mask into
 * Cutscene_list, whose entries are record indices; the selected line and the scroll offset are
 * positions in that list, so reaching a record takes two lookups. A frame handles one key first,
 * then the buttons, then the mouse on the list, and draws last, so input shows in the same frame.
 * The table has to be read before the screen opens, and bits set while it is open show up at the
 * next opening.
 */
#include "cutscene/cutscenes.h"
#include "cutscene/cutscenes_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "cutscene/movie.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "menuui/mainhallmenu.h"
#include "menuui/techmenu.h"
#include "osapi/osutil.h"
#include "parse/parselo.h"
#include "popup/popup.h"
#include "ui/ui.h"

#include <cstdlib>
#include <cstring>

cutscene_info Cutscenes[MAX_CUTSCENES];
int Num_cutscenes = 0;
uint32_t Cutscenes_viewable = 1;

// Maps a line of the screen to an index into Cutscenes. Selected line and scroll offset count
// lines here, not table records.
int Cutscene_list[MAX_CUTSCENES];
int Cutscene_list_count = 0;
int Cutscene_selected_line = 0;
int Cutscene_scroll_offset = 0;

// ---------------------------------------------------------------- table

void cutscene_free_descriptions()
{
    // Walks the whole array, not just the first Num_cutscenes entries. Unused records hold null,
    // which free() accepts, and resetting the pointers lets this run again at exit after a
    // re-read.
    for (cutscene_info &c : Cutscenes) {
        free(c.description);
        c.description = nullptr;
    }
}

// Reads one entry's keys into c (the "$Filename:" token already taken).
static void cutscene_parse_entry(cutscene_info *c)
{
    // The keys are required in this order: name, description, cd. Names are cut to the 32-byte
    // fields, terminator included.
    stuff_string(c->filename, STUFF_NAME, CUTSCENE_NAME_LENGTH);
    required_string("$Name:");
    stuff_string(c->name, STUFF_NAME, CUTSCENE_NAME_LENGTH);
    required_string("$Description:");
    char text[CUTSCENE_DESC_MAX];
    stuff_string(text, STUFF_MULTI_TEXT, CUTSCENE_DESC_MAX);
    // One paragraph: the list shows it wrapped to the box, not by lines.
    for (char *p = text; *p; p++) {
        // Each line-break character becomes one space, so a "\r\n" pair leaves two spaces and the
        // length of the text stays the same.
        if (*p == '\n' || *p == '\r') {
            *p = ' ';
        }
    }
    // Needs a description that is null or came from the heap, so a caller's record must be zeroed
    // before its first use here.
    free(c->description);
    c->description = strdup(text);
    required_string("$cd:");
    stuff_int(&c->cd);
}

void cutscene_init()
{
    static bool exit_registered = false;
    // The static flag keeps a second read of the table from registering the exit handler again.
    if (!exit_registered) {
        atexit(cutscene_free_descriptions);
        exit_registered = true;
    }
    // Old texts go before the count is reset. Leftover names may remain in the array, but with
    // Num_cutscenes at 0 no loop over the records reaches them.
    cutscene_free_descriptions();
    Num_cutscenes = 0;
    Cutscenes_viewable = 1;
    // A game without story movies has no table: the viewer lists nothing.
    if (!cf_exists_in_search_path("cutscenes.tbl", CF_TYPE_TABLES)) {
        return;
    }
    try {
        read_file_text("cutscenes.tbl", CF_TYPE_TABLES);
        reset_parse();
        skip_to_string("#Cutscenes");
        ignore_white_space();
        bool warned = false;
        // The result is 0 for "#End", listed first, which ends the loop. The token itself is still
        // unread, which is why both it and "$Filename:" are required again afterwards.
        while (required_string_either("#End", "$Filename:")) {
            required_string("$Filename:");
            if (Num_cutscenes >= MAX_CUTSCENES) {
                // The viewable set and the list hold MAX_CUTSCENES: read the
                // entry to keep the parse in step, then drop it.
                cutscene_info extra = {};
                cutscene_parse_entry(&extra);
                free(extra.description);
                // One warning per read, however many entries are over the limit.
                if (!warned) {
                    Warning("cutscenes.tbl: more than %d cutscenes; the rest are ignored.", MAX_CUTSCENES);
                    warned = true;
                }
                continue;
            }
            cutscene_parse_entry(&Cutscenes[Num_cutscenes]);
            Num_cutscenes++;
        }
        required_string("#End");
    } catch (const parse_abort_exception &abort) {
        Error("%s", parse_abort_report("cutscenes.tbl", abort.code).c_str());
    }
    Cutscenes_viewable = 1;
}

void cutscene_mark_viewable(const char *name)
{
    if (!name || !name[0]) {
        return;
    }
    char wanted[CUTSCENE_NAME_LENGTH * 8];
    // Works on a copy because the name is cut and lowered in place. A name too long for the buffer
    // is truncated.
    engine_strlcpy(wanted, name, sizeof(wanted));
    char *dot = strchr(wanted, '.');
    if (dot) {
        *dot = '\0';
    }
    // A name such as ".ogg" is empty after the cut. strstr() finds an empty string in any text, so
    // without this test the first record would be marked.
    if (!wanted[0]) {
        return;
    }
    str_lower(wanted);
    for (int i = 0; i < Num_cutscenes; i++) {
        char file[CUTSCENE_NAME_LENGTH];
        engine_strlcpy(file, Cutscenes[i].filename, sizeof(file));
        str_lower(file);
        // A substring test, so the table's extension does not matter: "Ending.OGG" becomes
        // "ending" and matches a record with the file "ending.mve".
        if (strstr(file, wanted)) {
            // i stays below MAX_CUTSCENES (10), well inside the 32 bits of the mask. Setting a bit
            // that is already set changes nothing.
            Cutscenes_viewable |= 1u << i;
            return;
        }
    }
}

// ---------------------------------------------------------------- viewer

#define GR_NUM_RESOLUTIONS 2
#define CUTSCENE_BUTTONS 8
#define CUTSCENE_TEXTS 6
#define CUTSCENE_MAX_DESC_LINES 24

// The row is the resolution from cutscene_res() and the column is the button number: 0 to 3 the
// tabs, 4 and 5 scrolling, 6 play, 7 exit. Hotkeys, labels and the switch in
// cutscenes_screen_button_pressed() use these numbers, so reordering a row means changing them
// all.
static ui_button_info Cutscene_buttons[GR_NUM_RESOLUTIONS][CUTSCENE_BUTTONS] = {
    {
        ui_button_info("TDB_00", 7, 3, 37, 7, 0),
        ui_button_info("TDB_01", 7, 18, 37, 23, 1),
        ui_button_info("TDB_02", 7, 34, 37, 38, 2),
        ui_button_info("TDB_03", 7, 49, 37, 54, 3),
        ui_button_info("VFB_04", 6, 318, -1, -1, 4),
        ui_button_info("VFB_05", 36, 318, -1, -1, 5),
        ui_button_info("VFB_06", 578, 319, 587, 366, 6),
        ui_button_info("VFB_07", 574, 431, 587, 413, 7),
    },
    {
        ui_button_info("2_TDB_00", 12, 5, 59, 12, 0),
        ui_button_info("2_TDB_01", 12, 31, 59, 37, 1),
        ui_button_info("2_TDB_02", 12, 56, 59, 62, 2),
        ui_button_info("2_TDB_03", 12, 81, 59, 88, 3),
        ui_button_info("2_VFB_04", 9, 509, -1, -1, 4),
        ui_button_info("2_VFB_05", 58, 509, -1, -1, 5),
        ui_button_info("2_VFB_06", 925, 511, 940, 586, 6),
        ui_button_info("2_VFB_07", 918, 689, 940, 661, 7),
    },
};

// A label with one position per resolution; button is the column in Cutscene_buttons that it is
// attached to.
struct cutscene_text {
    const char *text;
    int id;
    int x[GR_NUM_RESOLUTIONS], y[GR_NUM_RESOLUTIONS];
    int colour_set;
    int button;
};

// The scroll buttons, 4 and 5, have no label here.
static const cutscene_text Cutscene_text[CUTSCENE_TEXTS] = {
    {"Technical Database", 1055, {37, 59}, {7, 12}, UI_XSTR_COLOR_GREEN, 0},
    {"Mission Simulator", 1056, {37, 59}, {23, 37}, UI_XSTR_COLOR_GREEN, 1},
    {"Cutscenes", 1057, {37, 59}, {38, 62}, UI_XSTR_COLOR_GREEN, 2},
    {"Credits", 1058, {37, 59}, {54, 88}, UI_XSTR_COLOR_GREEN, 3},
    {"Play", 1335, {587, 940}, {366, 586}, UI_XSTR_COLOR_GREEN, 6},
    {"Exit", 1419, {587, 940}, {413, 661}, UI_XSTR_COLOR_PINK, 7},
};

static const char *const Cutscene_background[GR_NUM_RESOLUTIONS] = {"ViewFootage", "2_ViewFootage"};
static const char *const Cutscene_mask[GR_NUM_RESOLUTIONS] = {"ViewFootage-m", "2_ViewFootage-m"};
// Boxes as x, y, width, height, one per resolution.
static const int Cutscene_list_coords[GR_NUM_RESOLUTIONS][4] = {{9, 117, 621, 198}, {14, 188, 994, 316}};
static const int Cutscene_desc_coords[GR_NUM_RESOLUTIONS][4] = {{9, 378, 484, 73}, {14, 605, 775, 117}};
// Must not exceed CUTSCENE_MAX_DESC_LINES, the size of the two arrays that receive the layout.
static const int Cutscene_max_desc_lines[GR_NUM_RESOLUTIONS] = {10, 20};

static UI_WINDOW Cutscene_window;
static UI_BUTTON Cutscene_list_button;
static int Cutscene_background_bitmap = -1;
// The list line whose description is laid out at present. -1 matches no selection, so the first
// frame after opening does the layout.
static int Cutscene_description_shown = -1;
static int Cutscene_desc_line_count = 0;
static int Cutscene_desc_lengths[CUTSCENE_MAX_DESC_LINES];
static const char *Cutscene_desc_starts[CUTSCENE_MAX_DESC_LINES];

// Anything other than GR_1024 falls back to GR_640, so the result can index the per-resolution
// tables.
static int cutscene_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

// Counts whole lines only: a box 198 high with a font 10 high gives 19. A font without height
// gives 0 instead of a division by zero.
static int cutscene_visible_lines()
{
    const int font_h = gr_get_font_height();
    return font_h > 0 ? Cutscene_list_coords[cutscene_res()][3] / font_h : 0;
}

void cutscenes_screen_init()
{
    const int res = cutscene_res();
    // The window comes first, since the buttons, labels and list area below are all created on it.
    Cutscene_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Cutscene_window.set_mask_bmap(Cutscene_mask[res]);

    for (int i = 0; i < CUTSCENE_BUTTONS; i++) {
        ui_button_info &b = Cutscene_buttons[res][i];
        b.button.create(&Cutscene_window, "", b.x, b.y, 60, 30, i < 2, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name);
        b.button.link_hotspot(b.hotspot);
    }
    for (const cutscene_text &t : Cutscene_text) {
        Cutscene_window.add_xstr(t.text, t.id, t.x[res], t.y[res], &Cutscene_buttons[res][t.button].button,
                                 t.colour_set);
    }
    // Hotkeys go to buttons, so these keys run through the same button handling as a mouse click.
    Cutscene_buttons[res][7].button.set_hotkey(KEY_CTRLED_BIT | KEY_ENTER);
    Cutscene_buttons[res][4].button.set_hotkey(KEY_PAGEUP);
    Cutscene_buttons[res][5].button.set_hotkey(KEY_PAGEDOWN);

    const int *lc = Cutscene_list_coords[res];
    Cutscene_list_button.create(&Cutscene_window, "", lc[0], lc[1], lc[2], lc[3], 0, 1);
    // This button only supplies the mouse state and position over the list; the lines themselves
    // are drawn by hand each frame.
    Cutscene_list_button.hide();

    Cutscene_background_bitmap = bm_load(Cutscene_background[res]);
    Cutscene_selected_line = 0;
    Cutscene_scroll_offset = 0;
    Cutscene_description_shown = -1;
    Cutscene_desc_line_count = 0;

    Cutscene_list_count = 0;
    // Packs the set bits into consecutive lines: with three records and mask 5 (bits 0 and 2) the
    // list is {0, 2} and its count 2. Bits beyond Num_cutscenes are passed over, including the
    // default bit 0 when there is no table.
    for (int i = 0; i < Num_cutscenes && i < MAX_CUTSCENES; i++) {
        if (Cutscenes_viewable & (1u << i)) {
            Cutscene_list[Cutscene_list_count++] = i;
        }
    }
}

void cutscenes_screen_close()
{
    if (Cutscene_background_bitmap > 0) {
        bm_release(Cutscene_background_bitmap);
    }
    // Resetting the handle keeps a second close from releasing the same bitmap again.
    Cutscene_background_bitmap = -1;
    Cutscene_window.destroy();
}

void cutscenes_screen_play()
{
    // An empty list has no entry to play.
    if (Cutscene_selected_line < 0 || Cutscene_selected_line >= Cutscene_list_count) {
        return;
    }
    // The selected line goes through Cutscene_list, since hidden records make line and record
    // numbers differ.
    const cutscene_info &c = Cutscenes[Cutscene_list[Cutscene_selected_line]];
    main_hall_stop_music();
    const bool played = movie_play(c.filename);
    // The music resumes whether or not the movie played, and before the popup that reports a
    // failure.
    main_hall_start_music();
    if (!played) {
        popup(0, 1, XSTR("&Ok", 503), XSTR("Unable to play movie %s.", 204), c.name);
    }
}

int cutscenes_screen_button_pressed(int n)
{
    // A nonzero result makes the caller drop the rest of its frame. Only the three other tabs can
    // give one; the rest return 0.
    const int visible = cutscene_visible_lines();
    switch (n) {
    case 0:
        return techroom_goto_screen(TECH_ROOM_DATABASE);
    case 1:
        return techroom_goto_screen(TECH_ROOM_SIMULATOR);
    case 2:
        // This screen's own tab, so there is nothing to switch to.
        return 0;
    case 3:
        return techroom_goto_screen(TECH_ROOM_CREDITS);
    case 4:
        if (Cutscene_scroll_offset > 0) {
            Cutscene_scroll_offset--;
            if (Cutscene_selected_line >= Cutscene_scroll_offset + visible) {
                Cutscene_selected_line = Cutscene_scroll_offset + visible - 1;
            }
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        return 0;
    case 5:
        // Stops once the last line is in view: with 8 lines and 5 visible, the offset goes no
        // further than 3. Sound 9 goes with a step, sound 10 with a refusal.
        if (Cutscene_scroll_offset + visible < Cutscene_list_count) {
            Cutscene_scroll_offset++;
            // The mirror case: a selection that slid off the top moves to the first line shown.
            if (Cutscene_selected_line < Cutscene_scroll_offset) {
                Cutscene_selected_line = Cutscene_scroll_offset;
            }
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        return 0;
    case 6:
        cutscenes_screen_play();
        return 0;
    case 7:
        gamesnd_play_interface_sound(7);
        // Leaving by this button still returns 0, so the current frame is drawn to its end after
        // the event is posted.
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        game_flush_input();
        return 0;
    default:
        return 0;
    }
}

void cutscenes_screen_do_frame()
{
    const int res = cutscene_res();
    const int visible = cutscene_visible_lines();
    const int font_h = gr_get_font_height();

    const int k = Cutscene_window.process();
    switch (k) {
    case KEY_ESC:
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        game_flush_input();
        break;
    case KEY_TAB:
    case KEY_CTRLED_BIT | KEY_DOWN:
        // Pressing the neighbouring tab's button, rather than switching here, leaves the work to
        // the button loop below. Credits is the next tab, the simulator the previous one.
        Cutscene_buttons[res][3].button.press_button();
        break;
    case KEY_SHIFTED_BIT | KEY_TAB:
    case KEY_CTRLED_BIT | KEY_UP:
        Cutscene_buttons[res][1].button.press_button();
        break;
    case KEY_ENTER:
        cutscenes_screen_play();
        break;
    case KEY_F2:
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        break;
    case KEY_UP:
        if (Cutscene_selected_line > 0) {
            Cutscene_selected_line--;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        // The window follows the selection upwards once it passes the top line.
        if (Cutscene_selected_line < Cutscene_scroll_offset) {
            Cutscene_scroll_offset = Cutscene_selected_line;
        }
        break;
    case KEY_DOWN:
        if (Cutscene_selected_line < Cutscene_list_count - 1) {
            Cutscene_selected_line++;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        // The selection moved by one line at most, so one step of scrolling follows it.
        if (Cutscene_selected_line >= Cutscene_scroll_offset + visible) {
            Cutscene_scroll_offset++;
        }
        break;
    default:
        break;
    }

    for (int i = 0; i < CUTSCENE_BUTTONS; i++) {
        // A tab change was accepted, so the screen is being left and nothing more of it is drawn.
        if (Cutscene_buttons[res][i].button.pressed() && cutscenes_screen_button_pressed(i)) {
            return;
        }
    }

    const int *lc = Cutscene_list_coords[res];
    int held_line = -1;
    if (Cutscene_list_button.button_down() && font_h > 0) {
        int my = 0;
        Cutscene_list_button.get_mouse_pos(nullptr, &my);
        // Turns the mouse height within the box into a list line: at 25 with a font 10 high and
        // offset 3, it is 2 + 3 = 5. Positions below the last entry fail the range test.
        const int line = my / font_h + Cutscene_scroll_offset;
        if (my >= 0 && line >= 0 && line < Cutscene_list_count) {
            held_line = line;
        }
    }
    // The same calculation, but here it moves the selection; the held line above affects only the
    // colour.
    if (Cutscene_list_button.pressed() && font_h > 0) {
        int my = 0;
        Cutscene_list_button.get_mouse_pos(nullptr, &my);
        const int line = my / font_h + Cutscene_scroll_offset;
        if (my >= 0 && line >= 0 && line < Cutscene_list_count) {
            Cutscene_selected_line = line;
        }
    }

    techroom_draw_screen_background(Cutscene_background_bitmap);
    Cutscene_window.draw();
    bool tab_held = false;
    for (int i = 0; i < 4; i++) {
        tab_held = tab_held || Cutscene_buttons[res][i].button.button_down();
    }
    // This screen's tab is shown in its forced state unless one of the four tabs is being held
    // down. It has to follow the window's draw(), which would otherwise paint over it.
    if (!tab_held) {
        Cutscene_buttons[res][2].button.draw_forced(2);
    }

    // The list: the selected line, the held one and the rest in their colours.
    if (font_h > 0 && font_h <= lc[3]) {
        int y = 0;
        for (int line = Cutscene_scroll_offset; line < Cutscene_list_count; line++) {
            // A line that would not fit in full is left out rather than drawn across the lower
            // edge.
            if (y + font_h > lc[3]) {
                break;
            }
            if (line == Cutscene_selected_line) {
                gr_set_color(185, 185, 255);
            } else if (line == held_line) {
                gr_set_color(93, 93, 128);
            } else {
                gr_set_color(105, 105, 105);
            }
            gr_screen.gf_string(lc[0], lc[1] + y, Cutscenes[Cutscene_list[line]].name, true);
            y += font_h;
        }
    }

    // The description, laid out again when the selection changed.
    const int *dc = Cutscene_desc_coords[res];
    // Comparing line numbers is enough, since the list is not rebuilt while the screen is open.
    if (Cutscene_selected_line != Cutscene_description_shown) {
        Cutscene_description_shown = Cutscene_selected_line;
        Cutscene_desc_line_count = 0;
        if (Cutscene_selected_line >= 0 && Cutscene_selected_line < Cutscene_list_count) {
            const char *desc = Cutscenes[Cutscene_list[Cutscene_selected_line]].description;
            if (desc) {
                Cutscene_desc_line_count = split_text_into_lines(desc, dc[2], Cutscene_desc_lengths,
                                                                 Cutscene_desc_starts,
                                                                 Cutscene_max_desc_lines[res]);
            }
        }
    }
    if (Cutscene_description_shown >= 0 && font_h > 0) {
        gr_set_color(105, 105, 105);
        int y = 0;
        for (int i = 0; i < Cutscene_desc_line_count; i++) {
            // The box may hold fewer lines than were laid out: 73 high with a font 10 high shows
            // 7, and the others are dropped.
            if (y + font_h > dc[3]) {
                break;
            }
            char line[257];
            // The line is copied by its length and terminated here; 256 characters at most leave
            // room for the final zero in the 257-byte buffer.
            const int len = Cutscene_desc_lengths[i] < 256 ? Cutscene_desc_lengths[i] : 256;
            memcpy(line, Cutscene_desc_starts[i], (size_t)len);
            line[len] = '\0';
            gr_screen.gf_string(dc[0], dc[1] + y, line, true);
            y += font_h;
        }
    }

    gr_flip();
}
