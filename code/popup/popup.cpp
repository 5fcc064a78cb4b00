// Modal popups: the record, the gadgets and the popup's own frame loop.

#include "popup/popup.h"
#include "popup/popup_internal.h"

#include "anim/animplay.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/mouse.h"
#include "localization/localize.h"
#include "osapi/osapi.h"
#include "parse/textutil.h"
#include "playerman/playercontrol.h"
#include "ui/ui.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Shows one modal popup at a time and runs a frame loop of its own until a choice, a fulfilled
// condition or a close request ends it. Record, window and gadgets are shared, so popup,
// popup_till_condition and popup_input refuse to start while Popup_active is set. Otherwise
// popup_start fills the record, the message goes into raw_text, popup_open_common marks the popup
// active and popup_init builds the gadgets and wraps the text; raw_text must therefore be filled
// before popup_init. Each pass runs a background frame, handles input and redraws, and popup_close
// releases what the popup held.
popup_info Popup_info;
// Set by popup_open_common and cleared by popup_close. It has to be up before the loop starts,
// because the game code run in each pass may itself ask for a popup.
int Popup_active = 0;
// 1 while a popup with POPUP_RUN_STATE_FRAME is up.
static int Popup_running = 0;
// A request, not an action: popup_kill_any_active sets it, popup_do acts on it, and both
// popup_init and popup_close clear it so that it cannot end a later popup.
int Popup_close_request = 0;
// The choice the keyboard has selected (Enter picks it).
static int Popup_selected_choice = 0;

// The popup's gadgets; only this module works them (tests read them).
UI_WINDOW Popup_dialog_window;
// Icon button i and text button i belong to the same choice; a press on either one selects it.
UI_BUTTON Popup_choice_buttons[POPUP_MAX_CHOICES];
UI_BUTTON Popup_choice_text_buttons[POPUP_MAX_CHOICES];
UI_INPUTBOX Popup_text_input;
UI_SLIDER2 Popup_text_slider;

namespace {

// Clock paused by the popup that is up, to be resumed at its close.
int Popup_paused_clock = 0;

// --- Layout, per interface resolution (0: 640x480, 1: 1024x768) ---

const char *const Popup_background[2][2] = {{"Pop2", "Pop3"}, {"2_Pop2", "2_Pop3"}};
const int Popup_background_coords[2][2] = {{129, 99}, {206, 158}};
// Message area x, y, w, h.
const int Popup_text_coords[2][4] = {{137, 106, 343, 113}, {219, 169, 558, 182}};
// Centre line for the title and also for the body lines and the "More" mark.
const int Popup_title_center_x[2] = {308, 496};
// Number of body lines shown at once; a longer message is scrolled with the slider.
const int Popup_max_display[2] = {11, 19};
const int Popup_slider_coords[2][4] = {{121, 109, 15, 105}, {195, 177, 30, 173}};
const char *const Popup_slider_name[2] = {"slider", "2_slider"};
const int Popup_button_coords[2][POPUP_MAX_CHOICES][2] = {{{474, 224}, {474, 258}, {474, 286}},
                                                          {{758, 358}, {758, 413}, {758, 458}}};
// Left, top, right and bottom of the area beside each icon. The label ends at the left edge, so
// popup_init widens the clickable area to the left by the width of the text.
const int Popup_button_regions[2][POPUP_MAX_CHOICES][4] = {
    {{464, 232, 510, 250}, {464, 262, 510, 279}, {464, 292, 510, 308}},
    {{752, 373, 806, 406}, {752, 421, 806, 461}, {752, 468, 806, 506}}};
// Button bitmaps: negative, affirmative, three generic.
const char *const Popup_button_names[2][5] = {{"Pop_00", "Pop_01", "Pop_02", "Pop_03", "Pop_04"},
                                              {"2_Pop_00", "2_Pop_01", "2_Pop_02", "2_Pop_03", "2_Pop_04"}};

// Counted from the top of the background, not of the message area: at 640x480 the box starts at 99
// + 40 = 139.
const int POPUP_INPUT_Y_OFFSET = 40;
// Moves the message down to leave room for the input box above it.
const int POPUP_INPUT_MESSAGE_OFFSET = 30;
const int POPUP_BUTTON_W = 30;
const int POPUP_BUTTON_H = 25;
const int POPUP_INPUTBOX_FLAGS = 0x20F;
const int POPUP_CHOICE_TEXT_DY = 4;
// Fixed step used to place the "More" mark below the last visible line; it does not follow the
// height of the body font.
const int POPUP_MORE_LINE_STEP = 10;

int res_index()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

void play_highlight()
{
    gamesnd_play_highlight_sound();
}

// The clock stands still in single player and in the menus.
bool popup_pauses_clock()
{
    return game_is_normal() || (game_mode != 0 && !game_is_in_mission());
}

// Copies text without its "&" characters into a new string; the character
// after an "&" becomes the key and its position the underline.
void popup_prepare_choice(popup_info *pi, int i, const char *text)
{
    // A null choice becomes an empty label, so button_text[i] is a valid string for each choice in
    // use.
    if (!text) {
        text = "";
    }
    const size_t len = strlen(text);
    // Dropping characters can only shorten the text, so its own length plus the terminator is
    // enough. The record owns the copy until popup_free_choices.
    char *clean = (char *)mem_alloc(len + 1);
    int out = 0;
    pi->keypress[i] = -1;
    pi->shortcut_index[i] = -1;
    for (size_t k = 0; k < len; k++) {
        if (text[k] == '&') {
            // The first "&" with a character after it wins. "E&xit" gives the label "Exit", the
            // key 'x' and underline position 1, which counts in the cleaned text because out is
            // used and not k.
            if (text[k + 1] && pi->keypress[i] == -1) {
                pi->keypress[i] = tolower((unsigned char)text[k + 1]);
                pi->shortcut_index[i] = out;
            }
            continue;
        }
        clean[out++] = text[k];
    }
    clean[out] = 0;
    pi->button_text[i] = clean;
}

// Covers all slots, not just nchoices of them; popup_start has set the unused ones to null.
void popup_free_choices(popup_info *pi)
{
    for (int i = 0; i < POPUP_MAX_CHOICES; i++) {
        if (pi->button_text[i]) {
            mem_free(pi->button_text[i]);
            pi->button_text[i] = nullptr;
        }
    }
}

// The localised text of id without its "&", compared ignoring case.
bool choice_is(const char *clean, const char *english, int id)
{
    const char *local = XSTR(english, id);
    // The stored labels have already lost their "&", so the localised text must lose it too before
    // the two can match: "&Yes" is compared as "Yes". Text beyond 63 characters is cut.
    char stripped[64];
    int n = 0;
    for (const char *p = local; *p && n < (int)sizeof(stripped) - 1; p++) {
        if (*p != '&') {
            stripped[n++] = *p;
        }
    }
    stripped[n] = 0;
    return strcasecmp(clean, stripped) == 0;
}

// Copies a wrapped line into a record, never past its end.
void copy_line(char *dest, const char *start, int len)
{
    // Leaves one byte for the terminator, so a line can hold at most POPUP_LINE_LEN - 1
    // characters.
    if (len > POPUP_LINE_LEN - 1) {
        len = POPUP_LINE_LEN - 1;
    }
    if (len < 0) {
        len = 0;
    }
    memcpy(dest, start, (size_t)len);
    dest[len] = 0;
}

int body_font(int flags)
{
    return (flags & POPUP_BODY_LARGE) ? 1 : 0;
}

int title_font(int flags)
{
    return (flags & POPUP_TITLE_LARGE) ? 1 : 0;
}

bool has_title(int flags)
{
    return (flags & (POPUP_TITLE | POPUP_TITLE_LARGE)) != 0;
}

// Wraps the raw text into the title and the body lines.
void popup_split_lines(popup_info *pi, int flags)
{
    int lengths[POPUP_MAX_LINES];
    const char *starts[POPUP_MAX_LINES];
    const char *body = pi->raw_text;

    // Starts from nothing each time, because popup_change_text calls this again on a popup that is
    // already showing.
    pi->title[0] = 0;
    pi->nlines = 0;

    gr_set_font(0);
    // The large width is meant to break at line ends rather than at the edge of the message area,
    // so the title is normally the whole first line of the text.
    const int wide = split_text_into_lines(pi->raw_text, 1000, lengths, starts, POPUP_MAX_LINES);
    if (has_title(flags) && wide > 0) {
        copy_line(pi->title, starts[0], lengths[0]);
        // Has to be worked out before the second split, which reuses starts and lengths. The line
        // break after the title is stepped over, or the body would begin with an empty line.
        body = starts[0] + lengths[0];
        if (*body == '\n') {
            body++;
        }
    }

    // Wrapping depends on the width of the characters, so the font must be the one
    // popup_draw_msg_text uses for the body.
    gr_set_font(body_font(flags));
    const int n = split_text_into_lines(body, Popup_text_coords[res_index()][2], lengths, starts, POPUP_MAX_LINES);
    for (int i = 0; i < n; i++) {
        // The starts point into raw_text and the lines there are not terminated, so each one is
        // copied out with its length.
        copy_line(pi->msg_lines[i], starts[i], lengths[i]);
    }
    pi->nlines = n;
    gr_set_font(0);
}

// The flags are tried in the order red, green, blue, white, and the first one set decides. White
// is considered for titles only; with no flag set the text is light blue.
void set_colour_from(int flags, int red, int green, int blue, int white, bool title)
{
    if (flags & red) {
        gr_set_color(126, 6, 6);
    } else if (flags & green) {
        gr_set_color(0, 120, 0);
    } else if (flags & blue) {
        gr_set_color(93, 93, 128);
    } else if (title && (flags & white)) {
        gr_set_color(255, 255, 255);
    } else {
        gr_set_color(185, 185, 255);
    }
}

void set_title_colour(int flags)
{
    set_colour_from(flags, POPUP_TITLE_RED, POPUP_TITLE_GREEN, POPUP_TITLE_BLUE, POPUP_TITLE_WHITE, true);
}

void set_body_colour(int flags)
{
    set_colour_from(flags, POPUP_BODY_RED, POPUP_BODY_GREEN, POPUP_BODY_BLUE, 0, false);
}

// Button position of choice i (the only choice with the affirmative icon
// sits in the second place).
int choice_position(const popup_info *pi, int i, int flags)
{
    // With a single affirmative choice pos is 1 while i stays 0: placement uses pos, but the
    // gadgets and the result still use i.
    if (pi->nchoices == 1 && (flags & POPUP_AFFIRMATIVE_ICON)) {
        return 1;
    }
    return i;
}

// Opens the window and its gadgets and wraps the message.
void popup_init(popup_info *pi, int flags)
{
    const int r = res_index();

    if (popup_pauses_clock()) {
        game_clock_pause();
        // Remembered so that popup_close resumes the clock only if this popup paused it; the game
        // state may have changed by then.
        Popup_paused_clock = 1;
    } else {
        Popup_paused_clock = 0;
    }

    Popup_dialog_window.create(Popup_background_coords[r][0], Popup_background_coords[r][1],
                               Popup_text_coords[r][2] + 100, Popup_text_coords[r][3] + 50, 0);
    // The second background is used for three choices, the first for fewer.
    Popup_dialog_window.set_foreground_bmap(Popup_background[r][pi->nchoices == 3 ? 1 : 0]);

    for (int i = 0; i < pi->nchoices; i++) {
        const int pos = choice_position(pi, i, flags);
        UI_BUTTON &b = Popup_choice_buttons[i];
        b.create(&Popup_dialog_window, "", Popup_button_coords[r][pos][0], Popup_button_coords[r][pos][1],
                 POPUP_BUTTON_W, POPUP_BUTTON_H, 0, 1);
        b.set_bmaps(Popup_button_names[r][popup_choice_bitmap(pi, i, flags)], 3, 0);
        b.set_highlight_action(play_highlight);

        const int *area = Popup_button_regions[r][pos];
        int text_w = 0;
        gr_get_string_size(&text_w, nullptr, pi->button_text[i]);
        UI_BUTTON &t = Popup_choice_text_buttons[i];
        // The area reaches from the start of the label to the right edge of the region. At
        // 640x480, a label 20 wide on the first choice gives x = 464 - 20 = 444, a width of 510 -
        // 444 = 66 and a height of 18.
        t.create(&Popup_dialog_window, "", area[0] - text_w, area[1], area[2] - (area[0] - text_w), area[3] - area[1],
                 0, 1);
        // The button serves as a mouse area only; popup_draw_button_text prints the label over it.
        t.hide();
    }

    if (gr_web_cursor >= 0) {
        // The choice count is checked as well as the flag, because buttons beyond nchoices were
        // not created for this popup.
        if ((flags & POPUP_WEB_CURSOR_SECOND) && pi->nchoices > 1) {
            Popup_choice_buttons[1].set_custom_cursor_bmap(gr_web_cursor);
        }
        if ((flags & POPUP_WEB_CURSOR_THIRD) && pi->nchoices > 2) {
            Popup_choice_buttons[2].set_custom_cursor_bmap(gr_web_cursor);
        }
    }

    if (flags & POPUP_INPUT) {
        Popup_text_input.create(&Popup_dialog_window, Popup_text_coords[r][0],
                                Popup_background_coords[r][1] + POPUP_INPUT_Y_OFFSET, Popup_text_coords[r][2],
                                pi->max_input_text_len, "", POPUP_INPUTBOX_FLAGS);
        Popup_text_input.set_focus();
    }

    Popup_selected_choice = 0;
    Popup_close_request = 0;
    Popup_running = (flags & POPUP_RUN_STATE_FRAME) ? 1 : 0;

    popup_split_lines(pi, flags);

    const int visible = Popup_max_display[r];
    // Number of lines that do not fit: 15 lines at 640x480 leave 15 - 11 = 4 to scroll, and a
    // message that fits gives 0.
    const int positions = pi->nlines > visible ? pi->nlines - visible : 0;
    Popup_text_slider.create(&Popup_dialog_window, Popup_slider_coords[r][0], Popup_slider_coords[r][1],
                             Popup_slider_coords[r][2], Popup_slider_coords[r][3], positions, Popup_slider_name[r],
                             nullptr, nullptr);
}

// Fills the record for a new popup; the choices come from args.
void popup_start(popup_info *pi, int flags, int nchoices, const char *const *choices)
{
    pi->flags = flags;
    pi->nchoices = nchoices;
    for (int i = 0; i < POPUP_MAX_CHOICES; i++) {
        pi->button_text[i] = nullptr;
        pi->keypress[i] = -1;
        pi->shortcut_index[i] = -1;
    }
    // Runs after all slots were reset, so the slots above nchoices keep null and -1. With nchoices
    // 0 the choices pointer is not read and may be null, as popup_input passes it.
    for (int i = 0; i < nchoices; i++) {
        popup_prepare_choice(pi, i, choices[i]);
    }
    pi->raw_text[0] = 0;
    pi->title[0] = 0;
    pi->nlines = 0;
    pi->input_text[0] = 0;
}

void popup_open_common()
{
    gamesnd_play_interface_sound(POPUP_SOUND_OPEN);
    mouse_hidden = 0;
    Popup_active = 1;
}

// Has to be reached on each way out of a popup loop: until it runs, Popup_active blocks further
// popups and a paused clock stands still.
void popup_close(popup_info *pi, int screen_id)
{
    gamesnd_play_interface_sound(POPUP_SOUND_CLOSE);
    popup_free_choices(pi);
    // The id is -1 when no screen was saved, which is the case with POPUP_RUN_STATE_FRAME or a
    // renderer without that function.
    if (screen_id >= 0 && gr_screen.gf_free_screen) {
        gr_screen.gf_free_screen(screen_id);
    }
    Popup_dialog_window.destroy();
    anim_ignore_next_frametime();
    // Keys and clicks still waiting were meant for the popup and should not reach the screen below
    // it.
    game_flush_input();
    Popup_active = 0;
    Popup_running = 0;
    // A request to close belonged to this popup.
    Popup_close_request = 0;
    if (Popup_paused_clock) {
        Popup_paused_clock = 0;
        game_clock_resume();
    }
}

bool choice_text_under_mouse(int i)
{
    return Popup_choice_text_buttons[i].is_mouse_on() && !Popup_choice_text_buttons[i].button_down();
}

// Sound 18 unless the pointer or a held button already speaks for a choice.
void popup_play_move_sound(const popup_info *pi)
{
    // With fewer than two choices the selection has nowhere to go, so no sound is played.
    if (pi->nchoices < 2) {
        return;
    }
    for (int i = 0; i < pi->nchoices; i++) {
        if (Popup_choice_text_buttons[i].button_down() || choice_text_under_mouse(i)
            || Popup_choice_buttons[i].is_mouse_on()) {
            return;
        }
    }
    gamesnd_play_interface_sound(POPUP_SOUND_MOVE);
}

// The leftover key of the frame: a choice, POPUP_ESCAPED or POPUP_UNDECIDED.
int popup_process_keys(popup_info *pi, int k, int flags)
{
    if (k <= 0) {
        return POPUP_UNDECIDED;
    }

    const int c = key_to_ascii(k);
    for (int i = 0; i < pi->nchoices; i++) {
        // Choices without a shortcut hold -1 and are left out before the comparison, so a key that
        // has no character cannot match them.
        if (pi->keypress[i] != -1 && c == pi->keypress[i]) {
            Popup_selected_choice = i;
            // Makes the icon react as if it had been clicked; the choice itself is reported by the
            // return value.
            Popup_choice_buttons[i].press_button();
            return i;
        }
    }

    switch (k) {
    case KEY_UP:
    case KEY_PAD8:
    case KEY_SHIFTED_BIT | KEY_TAB:
        popup_play_move_sound(pi);
        if (pi->nchoices > 0) {
            // The selection wraps round: with three choices, up from 0 goes to 2 and down from 2
            // goes to 0. The nchoices test around it keeps the index from becoming -1 when there
            // are no choices.
            Popup_selected_choice = Popup_selected_choice > 0 ? Popup_selected_choice - 1 : pi->nchoices - 1;
        }
        break;
    case KEY_DOWN:
    case KEY_PAD2:
    case KEY_TAB:
        popup_play_move_sound(pi);
        if (pi->nchoices > 0) {
            Popup_selected_choice = Popup_selected_choice < pi->nchoices - 1 ? Popup_selected_choice + 1 : 0;
        }
        break;
    case KEY_ENTER:
        // The selection starts at 0 and cannot move without choices, so Enter in an input popup
        // returns 0, which popup_input takes as confirmation.
        return Popup_selected_choice;
    case KEY_ESC:
        if (!(flags & POPUP_NO_ESCAPE)) {
            return POPUP_ESCAPED;
        }
        break;
    default:
        break;
    }

    // Keys that decided nothing still reach the controls allowed under a
    // popup while a mission runs.
    if (game_is_in_mission()) {
        action_bits_set_from_list(k & ~KEY_CTRLED_BIT, ACTIONS_DEAD_COUNT, ACTIONS_DEAD);
    }
    return POPUP_UNDECIDED;
}

// Asked only when the keys decided nothing. If two choices were pressed in the same frame, the
// lower index wins.
int popup_check_buttons(const popup_info *pi)
{
    for (int i = 0; i < pi->nchoices; i++) {
        if (Popup_choice_text_buttons[i].pressed() || Popup_choice_buttons[i].pressed()) {
            return i;
        }
    }
    return POPUP_UNDECIDED;
}

void popup_force_draw_buttons(const popup_info *pi)
{
    int drawn = 0;
    for (int i = 0; i < pi->nchoices; i++) {
        if (Popup_choice_text_buttons[i].button_down()) {
            Popup_choice_buttons[i].draw_forced(UI_FRAME_DOWN);
            drawn++;
        } else if (Popup_choice_buttons[i].is_mouse_on()
                   || (Popup_choice_text_buttons[i].is_mouse_on() && !Popup_choice_buttons[i].button_down())) {
            // Pointing at a choice also selects it, so Enter picks the one last pointed at, even
            // after the mouse has moved away.
            Popup_selected_choice = i;
            Popup_choice_buttons[i].draw_forced(UI_FRAME_HIGHLIGHT);
            drawn++;
        }
    }
    // The keyboard selection is highlighted when no button was drawn above, and only if there are
    // at least two choices to tell apart.
    if (!drawn && pi->nchoices >= 2 && Popup_selected_choice >= 0 && Popup_selected_choice < pi->nchoices) {
        Popup_choice_buttons[Popup_selected_choice].draw_forced(UI_FRAME_HIGHLIGHT);
    }
}

// Draws text centred on centre_x with its top at y.
void draw_centred(int centre_x, int y, const char *text)
{
    int w = 0;
    gr_get_string_size(&w, nullptr, text);
    gr_printf(centre_x - w / 2, y, "%s", text);
}

void popup_draw_msg_text(const popup_info *pi, int flags)
{
    const int r = res_index();
    const int visible = Popup_max_display[r];
    const int shown = pi->nlines < visible ? pi->nlines : visible;
    // The slider is asked only when the message is too long; otherwise the first line is always at
    // the top.
    const int first = pi->nlines > visible ? Popup_text_slider.get_current_position() : 0;
    const bool title = has_title(flags);

    gr_set_font(title_font(flags));
    const int title_h = title ? gr_get_font_height() : 0;
    gr_set_font(body_font(flags));
    const int body_h = gr_get_font_height();

    const float half = (float)(title_h + body_h * shown) / 2.0f;
    // Centres title and body together in the message area. At 640x480, three lines of height 10
    // without a title give 106 + 56 - 15 = 147.
    int top = Popup_text_coords[r][1] + Popup_text_coords[r][3] / 2 - (int)lroundf(half);
    if (flags & POPUP_INPUT) {
        top += POPUP_INPUT_MESSAGE_OFFSET;
    }

    if (title) {
        gr_set_font(title_font(flags));
        set_title_colour(flags);
        draw_centred(Popup_title_center_x[r], top, pi->title);
        top += title_h;
    }

    gr_set_font(body_font(flags));
    set_body_colour(flags);
    // The second test stops at the last line if the slider stands so far down that fewer than a
    // full page is left.
    for (int k = 0; k < visible && first + k < pi->nlines; k++) {
        int line_h = 0;
        gr_get_string_size(nullptr, &line_h, pi->msg_lines[first + k]);
        draw_centred(Popup_title_center_x[r], top + k * line_h, pi->msg_lines[first + k]);
    }

    // Shown while lines remain below: with 15 lines and 11 visible it appears at position 0 and is
    // gone at position 4.
    if (first + visible < pi->nlines) {
        gr_set_color(200, 0, 0);
        gr_printf(Popup_title_center_x[r], top + visible * POPUP_MORE_LINE_STEP, "%s", XSTR("More", 459));
    }
    // Puts font 0 back, which popup_draw_button_text then uses for measuring and printing the
    // labels.
    gr_set_font(0);
}

void popup_draw_button_text(const popup_info *pi, int flags)
{
    const int r = res_index();
    gr_set_color(185, 185, 255);
    for (int i = 0; i < pi->nchoices; i++) {
        const int pos = choice_position(pi, i, flags);
        const int *area = Popup_button_regions[r][pos];
        int w = 0;
        gr_get_string_size(&w, nullptr, pi->button_text[i]);
        // Right-aligns the label against the region; the click area made in popup_init is built
        // from the same numbers, so the two must change together.
        const int x = area[0] - w;
        const int y = area[1] + POPUP_CHOICE_TEXT_DY;
        gr_printf(x, y, "%s", pi->button_text[i]);
        if (pi->shortcut_index[i] >= 0) {
            int before = 0;
            // Measures just the characters before the shortcut: for "Exit" with position 1 that is
            // the width of "E", so the underscore lands under the "x".
            gr_get_string_size(&before, nullptr, pi->button_text[i], pi->shortcut_index[i]);
            gr_printf(x + before, y, "_");
        }
    }
}

void popup_draw(const popup_info *pi, int flags)
{
    // The window goes first, as the forced button frames and the texts are painted over it; the
    // flip then shows the finished picture.
    Popup_dialog_window.draw();
    popup_force_draw_buttons(pi);
    popup_draw_msg_text(pi, flags);
    popup_draw_button_text(pi, flags);
    gr_flip();
}

int save_screen()
{
    // Returns -1 when the renderer cannot save screens; restore_screen and popup_close treat a
    // negative id as nothing to do.
    return gr_screen.gf_save_screen ? gr_screen.gf_save_screen() : -1;
}

void restore_screen(int id)
{
    if (id >= 0 && gr_screen.gf_restore_screen) {
        gr_screen.gf_restore_screen(id);
    }
}

void format_message(popup_info *pi, const char *format, va_list args)
{
    // A null format gives an empty message, and a message too long for raw_text is cut to fit.
    vsnprintf(pi->raw_text, sizeof(pi->raw_text), format ? format : "", args);
}

}  // namespace

int popup_active()
{
    return Popup_active;
}

int popup_running()
{
    return Popup_running;
}

// Returns a column of Popup_button_names: 0 negative, 1 affirmative, 2 to 4 generic. Known labels
// are recognised first, so the icon flags matter only for other texts.
int popup_choice_bitmap(const popup_info *pi, int choice, int flags)
{
    const bool plain = (flags & POPUP_PLAIN_ICONS) != 0;
    const char *text = pi->button_text[choice] ? pi->button_text[choice] : "";
    if (!plain && (choice_is(text, "&Ok", 503) || choice_is(text, "&Yes", 505))) {
        return 1;
    }
    if (!plain && (choice_is(text, "&Cancel", 504) || choice_is(text, "&No", 506))) {
        return 0;
    }
    switch (pi->nchoices) {
    case 1:
        if ((flags & POPUP_AFFIRMATIVE_ICON) && !plain) {
            return 1;
        }
        if ((flags & POPUP_NEGATIVE_ICON) && !plain) {
            return 0;
        }
        return 2;
    case 2:
        if (choice == 0) {
            return (flags & POPUP_NEGATIVE_ICON) ? 0 : 2;
        }
        return (flags & POPUP_AFFIRMATIVE_ICON) ? 1 : 3;
    default:
        // Three choices without a known label get the generic icons 2, 3 and 4, one each.
        return 2 + choice;
    }
}

// The result is a choice index, POPUP_ESCAPED, or -1 after a close request. The record must be
// complete and the popup marked active beforehand.
int popup_do(popup_info *pi, int flags)
{
    popup_init(pi, flags);
    const int screen_id = (flags & POPUP_RUN_STATE_FRAME) ? -1 : save_screen();

    int result;
    for (;;) {
        os_poll();
        // Checked before the frame is run, so a request made during the last pass ends the popup
        // without another frame or any more input.
        if (Popup_close_request) {
            result = -1;
            break;
        }

        // With this flag the state's normal frame runs under the popup. Otherwise just a
        // background frame runs, and the saved screen is put back below before the popup is drawn.
        if (flags & POPUP_RUN_STATE_FRAME) {
            game_do_state(gameseq_get_state());
        } else {
            game_set_frametime(-1);
            game_state_background_frame(gameseq_get_state(), (flags & POPUP_NO_NETWORK) ? 1 : 0);
        }

        const int k = Popup_dialog_window.process();
        int choice = popup_process_keys(pi, k, flags);
        if (choice == POPUP_UNDECIDED) {
            choice = popup_check_buttons(pi);
        }

        if (!(flags & POPUP_RUN_STATE_FRAME)) {
            restore_screen(screen_id);
        }
        if (flags & POPUP_INPUT) {
            // Fetched before the result is looked at, so the text typed up to the deciding key is
            // in the record when the loop ends.
            Popup_text_input.get_text(pi->input_text);
        }
        popup_draw(pi, flags);

        if (choice != POPUP_UNDECIDED) {
            result = choice;
            break;
        }
    }

    popup_close(pi, screen_id);
    return result;
}

// The arguments after nchoices are the choice texts, then the format, then the values for the
// format. Returns the index of the choice, or -1 if the popup was escaped, closed or refused.
int popup(int flags, int nchoices, ...)
{
    if (Popup_active) {
        return -1;
    }
    if (nchoices < 0) {
        nchoices = 0;
    }
    if (nchoices > POPUP_MAX_CHOICES) {
        nchoices = POPUP_MAX_CHOICES;
    }

    va_list args;
    va_start(args, nchoices);
    const char *choices[POPUP_MAX_CHOICES] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < nchoices; i++) {
        // The choices must be taken from the list first: the format is read as the next argument,
        // and what remains is passed on to format_message.
        choices[i] = va_arg(args, const char *);
    }
    popup_start(&Popup_info, flags, nchoices, choices);
    const char *format = va_arg(args, const char *);
    format_message(&Popup_info, format, args);
    va_end(args);

    popup_open_common();
    const int choice = popup_do(&Popup_info, flags);
    return choice == POPUP_ESCAPED ? -1 : choice;
}

// A renderer is installed that popups can draw on (the front end or a
// flight): not before the screen exists nor after it is closed.
static int popup_screen_up()
{
    // Uses the flip function as the sign of a working renderer, as popup_draw cannot finish a
    // frame without one.
    return gr_screen.gf_flip != nullptr ? 1 : 0;
}

void popup_notice(const char *format, ...)
{
    if (!format) {
        return;
    }
    char text[POPUP_MAX_CHARS];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Written to stderr before the popup is considered, so the message is not lost when no popup
    // can be shown.
    std::fprintf(stderr, "%s\n", text);
    if (popup_screen_up() && !Popup_active) {
        // The finished text is passed through "%s", since a percent sign in it would otherwise be
        // read as a format instruction.
        popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", text);
    }
}

// Returns the positive value of the condition, 0 if the user pressed the button or Esc first, and
// -1 if another popup is up.
int popup_till_condition(int (*condition)(), const char *choice_text, const char *format, ...)
{
    if (Popup_active) {
        return -1;
    }
    popup_info *pi = &Popup_info;
    const char *choices[1] = {choice_text};
    popup_start(pi, 0, 1, choices);
    va_list args;
    va_start(args, format);
    format_message(pi, format, args);
    va_end(args);

    popup_open_common();
    const int flags = 0;
    // Saved before popup_init and put back in each pass, so each picture of the popup is drawn on
    // the same background.
    const int screen_id = save_screen();
    popup_init(pi, flags);

    int result;
    for (;;) {
        os_poll();
        game_set_frametime(-1);
        game_state_background_frame(gameseq_get_state(), 0);
        restore_screen(screen_id);
        popup_draw(pi, flags);

        // Asked once per pass and before the input, so a condition that comes true wins over a key
        // pressed in the same frame. Without a condition only the user can end the popup.
        const int test = condition ? condition() : 0;
        if (test > 0) {
            result = test;
            break;
        }

        const int k = Popup_dialog_window.process();
        int choice = popup_process_keys(pi, k, flags);
        if (choice == POPUP_UNDECIDED) {
            choice = popup_check_buttons(pi);
        }
        if (choice != POPUP_UNDECIDED) {
            result = 0;
            break;
        }
    }

    popup_close(pi, screen_id);
    return result;
}

// The pointer returned leads into the shared record, and the next popup empties that text, so
// callers have to use or copy it before then. Null means escaped, closed or refused; an empty
// string is a confirmed empty input.
char *popup_input(int flags, const char *caption, int max_len)
{
    if (Popup_active) {
        return nullptr;
    }
    popup_info *pi = &Popup_info;
    flags |= POPUP_INPUT;
    // There are no choice buttons, so typed letters cannot hit a shortcut, and Enter or Esc ends
    // the input.
    popup_start(pi, flags, 0, nullptr);
    snprintf(pi->raw_text, sizeof(pi->raw_text), "%s", caption ? caption : "");
    if (max_len == -1 || max_len > POPUP_INPUT_MAX_CHARS) {
        max_len = POPUP_INPUT_MAX_CHARS - 1;
    }
    if (max_len < 0) {
        max_len = 0;
    }
    pi->max_input_text_len = max_len;

    popup_open_common();
    const int result = popup_do(pi, flags);
    if (result == -1 || result == POPUP_ESCAPED) {
        return nullptr;
    }
    return pi->input_text;
}

void popup_kill_any_active()
{
    // Without a popup nothing is noted, so a stray call does not affect one opened later.
    if (Popup_active) {
        Popup_close_request = 1;
    }
}

void popup_change_text(const char *text)
{
    if (!Popup_active || !text) {
        return;
    }
    snprintf(Popup_info.raw_text, sizeof(Popup_info.raw_text), "%s", text);
    // Wraps again with the flags stored by popup_start, so title and fonts are treated as they
    // were when the popup was opened.
    popup_split_lines(&Popup_info, Popup_info.flags);
}
