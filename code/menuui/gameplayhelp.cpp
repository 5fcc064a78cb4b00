// The key help screen.

#include "menuui/gameplayhelp.h"

#include "bmpman/bmpman.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "menuui/techmenu.h"
#include "missionui/missionscreencommon.h"
#include "sound/audiostr.h"
#include "ui/ui.h"
#include "weapon/beam.h"

#include <cstdio>
#include <cstring>

#define HELP_NUM_BUTTONS 3
// These indices must match the order of Gameplay_help_buttons and Gameplay_help_hotkeys.
#define HELP_PREV_BUTTON 0
#define HELP_NEXT_BUTTON 1
#define HELP_CONTINUE_BUTTON 2

#define HELP_SOUND_PAGE 5
#define HELP_SOUND_CONTINUE 7
#define HELP_SOUND_HIGHLIGHT 17

// Left edges of the key column and the description column, the same at both resolutions.
#define HELP_KEY_X 70
#define HELP_TEXT_X 263
#define HELP_FIRST_LINE_Y 70

namespace {

// The two-element arrays are indexed by resolution, with the GR_1024 values second.
struct help_button {
    const char *name[2];
    int x[2], y[2];
    int hotspot;
    UI_BUTTON button;
};

help_button Gameplay_help_buttons[HELP_NUM_BUTTONS] = {
    {{"F1B_00", "2_F1B_00"}, {15, 24}, {389, 622}, 0, {}},
    {{"F1B_01", "2_F1B_01"}, {60, 96}, {389, 622}, 1, {}},
    {{"F1B_02", "2_F1B_02"}, {574, 919}, {431, 689}, 2, {}},
};
const int Gameplay_help_hotkeys[HELP_NUM_BUTTONS] = {KEY_LEFT, KEY_RIGHT, KEY_CTRLED_BIT | KEY_ENTER};

UI_WINDOW Gameplay_help_window;
int Gameplay_help_background = -1;
// Zero-based index into Help_pages; the page buttons keep it between 0 and
// Gameplay_help_last_page.
int Gameplay_help_page = 0;
// Inclusive: 8 in single-player, 9 in multiplayer, where the last entry of Help_pages becomes
// reachable.
int Gameplay_help_last_page = 8;
// Set as the last step of gameplay_help_init; gameplay_help_do_frame does nothing while it is 0.
int Gameplay_help_ready = 0;
int Gameplay_help_res = GR_640;
color Help_colour_title;
color Help_colour_text;

// One line of a page: an action, a fixed key and its description, or a
// sub-heading (key text null, description set).
struct help_line {
    // Row on the page, not the position in the array: a gap in the numbers shows as blank rows.
    int line;
    int action;  // -1: a fixed line or a sub-heading
    const char *key;
    // String number passed to XSTR along with the text before it; -1 where there is no text.
    int key_id;
    const char *text;
    int text_id;
};

struct help_page {
    const char *title;
    int title_id;
    // Points to one of the static Page_ arrays, whose length is count.
    const help_line *lines;
    int count;
};

// Shorthands for the three kinds of line. gameplay_help_page_text tells them apart in this order:
// an action of 0 or more, then a key text, and what remains is a sub-heading.
#define A(line, action) {line, action, nullptr, -1, nullptr, -1}
#define FIXED(line, key, key_id, text, text_id) {line, -1, key, key_id, text, text_id}
#define HEADING(line, text, text_id) {line, -1, nullptr, -1, text, text_id}

// An A line holds a row and an index into Control_config, so its key text follows the current
// bindings. FIXED lines show the key names written here, whatever the bindings are.
const help_line Page_basic[] = {
    A(1, 66), A(2, 17), A(3, 33), A(4, 32), A(5, 0), A(6, 1), A(7, 4),
    HEADING(9, "Function Keys", 134),
    FIXED(11, "F1", 135, "context-sensitive help", 136),
    FIXED(12, "F2", 137, "options screen (available anywhere in game)", 138),
    FIXED(13, "F3", 139, "hotkey assignment", 140),
    FIXED(14, "F4", 141, "HUD message scroll-back", 142),
    FIXED(15, "F5...F12", 143, "hotkeys", 144),
    FIXED(16, "Shift-Esc", 145, "quit Corvessan 2 immediately", 146),
};
const help_line Page_movement[] = {
    A(0, 24), A(1, 33), A(2, 34), A(3, 35), A(4, 37), A(5, 36), A(6, 32), A(7, 68),
    A(8, 25), A(9, 28), A(10, 29), A(11, 30), A(12, 31), A(13, 26), A(14, 27), A(15, 84),
};
const help_line Page_targeting[] = {
    A(0, 0), A(1, 1), A(2, 4), A(3, 7), A(4, 2), A(5, 3), A(6, 5),
    A(7, 6), A(8, 12), A(9, 13), A(10, 11), A(11, 15), A(12, 16),
};
// Row 17 is the lowest row used on the pages. With a font 9 pixels high a row takes 12, so it
// starts at 70 + 17 * 12 = 274; a longer page must still end above the buttons.
const help_line Page_advanced_targeting[] = {
    A(0, 50), A(1, 8), A(2, 9), A(3, 67), A(4, 88), A(5, 89), A(6, 90), A(7, 91), A(8, 92),
    A(9, 95), A(10, 96), A(11, 10), A(12, 93), A(13, 94), A(14, 14),
    FIXED(15, "F5...F12", 143, "Select target assigned to that hotkey", 150),
    FIXED(16, "Shift-F5...F12", 151, "Add/remove target from that hotkey", 152),
    FIXED(17, "Alt-Shift-F5...F12", 153, "Clear that hotkey", 154),
};
const help_line Page_messaging[] = {
    A(0, 64), A(1, 49), A(2, 38), A(3, 39), A(4, 40), A(5, 42), A(6, 43),
    A(7, 44), A(8, 45), A(9, 46), A(10, 47), A(11, 48),
    FIXED(12, "F5...F12", 143, "send specified order to these target(s)", 156),
};
const help_line Page_weapons[] = {
    A(0, 17), A(1, 18), A(2, 19), A(3, 20), A(4, 21), A(5, 22), A(6, 23),
};
const help_line Page_energy[] = {
    A(0, 76), A(1, 77), A(2, 78), A(3, 79), A(4, 80), A(5, 69),
    A(6, 70), A(7, 71), A(8, 72), A(9, 73), A(10, 74), A(11, 75),
};
const help_line Page_views[] = {
    A(0, 59), A(1, 60), A(2, 61), A(3, 62), A(4, 51), A(5, 52),
    A(6, 53), A(7, 54), A(8, 56), A(9, 57), A(10, 58), A(11, 55),
};
const help_line Page_misc[] = {
    A(1, 66),
    FIXED(2, "ESC", 160, "invoke abort mission popup", 161),
    A(3, 102), A(4, 103), A(5, 63), A(6, 86), A(7, 87),
    FIXED(8, "Pause", 162, "pause game", 163),
    FIXED(9, "Print Scrn", 164, "take screen shot", 165),
};
const help_line Page_multi[] = {
    HEADING(0, "Ingame messaging keys (tap for text, hold for voice)", 168),
    A(2, 97), A(3, 98), A(4, 99), A(5, 100),
};

#undef A
#undef FIXED
#undef HEADING

// The count comes from sizeof, so lines has to be a real array; a pointer would give a wrong
// number.
#define PAGE(title, id, lines) {title, id, lines, (int)(sizeof(lines) / sizeof(lines[0]))}
// The order here is the page order. The multiplayer page must stay last, at index 9, because
// single-player hides it merely by stopping at index 8; a page added or removed means changing
// both limits in gameplay_help_init.
const help_page Help_pages[] = {
    PAGE("Basic Keys", 133, Page_basic),
    PAGE("Movement Keys", 147, Page_movement),
    PAGE("Basic Targeting Keys", 148, Page_targeting),
    PAGE("Advanced Targeting Keys", 149, Page_advanced_targeting),
    PAGE("Messaging Keys", 155, Page_messaging),
    PAGE("Weapon Keys", 157, Page_weapons),
    PAGE("Energy Management Keys", 158, Page_energy),
    PAGE("View Keys", 166, Page_views),
    PAGE("Miscellaneous Keys", 159, Page_misc),
    PAGE("Multiplayer Keys", 167, Page_multi),
};
#undef PAGE

// Centres on the unscaled screen width: a text 240 wide on a 640 screen starts at 200. Passing it
// through "%s" keeps percent signs in a translation from being read as formats.
void draw_centred(int y, const char *text)
{
    int w = 0;
    gr_get_string_size(&w, nullptr, text);
    gr_printf((gr_screen.max_w_unscaled - w) / 2, y, "%s", text);
}

// Leaves the text colour set, which gameplay_help_page_text relies on for the lines that follow.
void gameplay_help_draw_heading(const help_page &page)
{
    const int h = gr_get_font_height();
    gr_set_color_record(&Help_colour_title);
    draw_centred(35, XSTR(page.title, page.title_id));
    char text[64];
    // Shown counting from 1: page 0 with last page 8 reads "Page 1 of 9". The translated string
    // serves as the format, so it must keep two integer fields in this order.
    snprintf(text, sizeof(text), XSTR("Page %d of %d", 132), Gameplay_help_page + 1, Gameplay_help_last_page + 1);
    draw_centred(h + 37, text);
    gr_set_color_record(&Help_colour_text);
}

void gameplay_help_page_text()
{
    // Guards the access to Help_pages below, which has no check of its own.
    if (Gameplay_help_page < 0 || Gameplay_help_page > Gameplay_help_last_page) {
        return;
    }
    const help_page &page = Help_pages[Gameplay_help_page];
    gameplay_help_draw_heading(page);
    const int h = gr_get_font_height();
    for (int i = 0; i < page.count; i++) {
        const help_line &l = page.lines[i];
        const int y = HELP_FIRST_LINE_Y + l.line * (h + 3);
        if (l.action >= 0) {
            gr_printf(HELP_KEY_X, y, "%s", gameplay_help_binding_text(l.action));
            gr_printf(HELP_TEXT_X, y, "%s", control_action_text(l.action));
        } else if (l.key) {
            gr_printf(HELP_KEY_X, y, "%s", XSTR(l.key, l.key_id));
            gr_printf(HELP_TEXT_X, y, "%s", XSTR(l.text, l.text_id));
        } else {
            // A sub-heading borrows the title colour, which has to be put back or the following
            // lines would be drawn in it.
            gr_set_color_record(&Help_colour_title);
            draw_centred(y, XSTR(l.text, l.text_id));
            gr_set_color_record(&Help_colour_text);
        }
    }
}

// Undoes the two pauses that gameplay_help_do_frame makes, then asks for the previous state. The
// calling frame still runs on and draws the page once more.
void gameplay_help_leave()
{
    beam_unpause_sounds();
    audio_stream_unpause_all();
    gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
    game_flush_input();
}

}  // namespace

// Joins the key and the joystick button bound to an action: key text "A" and button name "B1" give
// "A, B1". One binding stands alone without a comma, none gives the "no binding" text, and an
// action out of range gives an empty string.
const char *gameplay_help_binding_text(int action)
{
    // Shared by all calls: the result holds until the next call, so use or copy it before asking
    // for another action.
    static char text[128];
    text[0] = 0;
    if (action < 0 || action >= CONTROL_ACTION_COUNT) {
        return text;
    }
    const control_config_item &item = Control_config[action];
    if (item.key_id >= 0) {
        snprintf(text, sizeof(text), "%s", key_code_text(item.key_id));
    }
    // The upper limit and the null test protect the lookup in joy_button_name_table; a button
    // beyond them counts as unbound.
    if (item.joy_id >= 0 && item.joy_id < 36 && joy_button_name_table) {
        if (text[0]) {
            // strncat writes its terminator beyond the given count, hence the - 1. Text that is
            // too long is cut.
            strncat(text, XSTR(", ", 129), sizeof(text) - strlen(text) - 1);
        }
        strncat(text, joy_button_name_table[item.joy_id], sizeof(text) - strlen(text) - 1);
    }
    if (!text[0]) {
        snprintf(text, sizeof(text), "%s", XSTR("no binding", 130));
    }
    return text;
}

void gameplay_help_init()
{
    if (Gameplay_help_ready) {
        return;
    }
    // Used as an index into the two-element arrays, so other resolutions take the GR_640 values.
    const int res = gr_screen.res == GR_1024 ? GR_1024 : GR_640;
    Gameplay_help_res = res;
    gr_init_color(&Help_colour_title, 185, 185, 255);
    gr_init_color(&Help_colour_text, 105, 105, 105);
    common_set_interface_palette("InterfacePalette");
    Gameplay_help_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Gameplay_help_window.set_mask_bmap(res == GR_1024 ? "2_F1-m" : "F1-m");
    for (help_button &b : Gameplay_help_buttons) {
        b.button.create(&Gameplay_help_window, "", b.x[res], b.y[res], 60, 30, 0, 1);
        b.button.set_highlight_action([]() { gamesnd_play_interface_sound(HELP_SOUND_HIGHLIGHT); });
        b.button.set_bmaps(b.name[res], 3, 1);
        b.button.link_hotspot(b.hotspot);
    }
    const int esc_x[2] = {263, 421}, esc_y[2] = {389, 622};
    const int cont_x[2] = {571, 928}, cont_y[2] = {413, 663};
    Gameplay_help_window.add_xstr("Press ESC to return to the game", 1441, esc_x[res], esc_y[res], nullptr,
                                  UI_XSTR_COLOR_GREEN);
    Gameplay_help_window.add_xstr("Continue", 1069, cont_x[res], cont_y[res],
                                  &Gameplay_help_buttons[HELP_CONTINUE_BUTTON].button, UI_XSTR_COLOR_GREEN);
    Gameplay_help_last_page = game_is_multiplayer() ? 9 : 8;
    for (int i = 0; i < HELP_NUM_BUTTONS; i++) {
        Gameplay_help_buttons[i].button.set_hotkey(Gameplay_help_hotkeys[i]);
    }
    Gameplay_help_background = bm_load(res == GR_1024 ? "2_F1" : "F1");
    Gameplay_help_page = 0;
    Gameplay_help_ready = 1;
}

void gameplay_help_do_frame(float frametime)
{
    (void)frametime;
    if (!Gameplay_help_ready) {
        return;
    }
    // Repeated on each frame, and placed before the input handling so that the unpausing in
    // gameplay_help_leave is not undone later in the same frame.
    beam_pause_sounds();
    audio_stream_pause_all();

    // Dropping the debug bit lets a key pressed with that modifier match the plain cases below.
    const int key = Gameplay_help_window.process() & ~KEY_DEBUGGED_BIT;
    switch (key) {
    case KEY_ESC:
        gameplay_help_leave();
        break;
    case KEY_TAB:
    case KEY_ENTER:
    case KEY_SPACEBAR:
        Gameplay_help_buttons[HELP_NEXT_BUTTON].button.press_button();
        break;
    case KEY_SHIFTED_BIT | KEY_TAB:
        Gameplay_help_buttons[HELP_PREV_BUTTON].button.press_button();
        break;
    default:
        break;
    }

    // Paging wraps both ways: back from page 0 leads to the last page, forward from the last page
    // to 0. This keeps the index within range.
    if (Gameplay_help_buttons[HELP_PREV_BUTTON].button.pressed()) {
        Gameplay_help_page = Gameplay_help_page > 0 ? Gameplay_help_page - 1 : Gameplay_help_last_page;
        gamesnd_play_interface_sound(HELP_SOUND_PAGE);
    }
    if (Gameplay_help_buttons[HELP_NEXT_BUTTON].button.pressed()) {
        Gameplay_help_page = Gameplay_help_page < Gameplay_help_last_page ? Gameplay_help_page + 1 : 0;
        gamesnd_play_interface_sound(HELP_SOUND_PAGE);
    }
    if (Gameplay_help_buttons[HELP_CONTINUE_BUTTON].button.pressed()) {
        gameplay_help_leave();
        gamesnd_play_interface_sound(HELP_SOUND_CONTINUE);
    }

    // Drawing comes after the input, so a page turned in this frame is already the one shown.
    techroom_draw_screen_background(Gameplay_help_background);
    Gameplay_help_window.draw();
    gameplay_help_page_text();
    gr_flip();
}
