// The chat box: a ring of the last lines of chat drawn in the layout the
// screen chose, an input box whose lines go to every player as chat text,
// and the history of the lines sent.

#include "network/chatbox.h"
#include "network/chatbox_internal.h"

#include "bmpman/bmpman.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>

// Stores chat lines in a ring of linked slots, draws a window of them starting at Chatbox.top, and
// sends what is typed. chatbox_open must succeed first; until then the calls that work on the box
// do nothing. chatbox_handle_input feeds keys to the window, then serves the history, the buttons
// and send_check, which passes finished lines to send_line and so to the network, the history and
// chatbox_add_line. That wraps text and hands the pieces to store_line, which also moves the view.
// Growing and shrinking swap the layout in place and then correct top, as the number of visible
// rows changes.
chatbox_state Chatbox;

namespace {

// These values index the rows of LAYOUTS and the shown table in chatbox_open, so the orders must
// agree.
enum {
    LAYOUT_SMALL = 0,
    LAYOUT_BIG,
    LAYOUT_DEFAULT,
};

// Per layout and resolution (640x480, 1024x768).
const chatbox_layout LAYOUTS[3][2] = {
    {{192, 0, 214, 13, 392, 7, 204, 100, 371, 214 - 18}, {308, 0, 333, 22, 636, 12, 328, 163, 591, 333 - 18}},
    {{192, 0, 214, 13, 392, 32, 204, 352, 371, 214 - 18}, {307, 0, 333, 22, 636, 51, 328, 565, 591, 333 - 18}},
    {{0, 0, 121, 149, 362, 17, 106, 328, 379, 121 - 18}, {0, 0, 183, 244, 636, 26, 165, 525, 607, 183 - 18}},
};

// The backgrounds, in the order of chatbox_state::backgrounds.
enum {
    BACKGROUND_PAUSED = 0,
    BACKGROUND_SMALL,
    BACKGROUND_BIG,
};
const char *const BACKGROUND_NAMES[3][2] = {
    {"MPPause", "2_MPPause"},
    {"Chatbox", "2_Chatbox"},
    {"ChatboxBig", "2_ChatboxBig"},
};
const char *const MASK_NAMES[2] = {"Chatbox-m", "2_Chatbox-m"};

// Indexes both BUTTONS and Chat_buttons, so a new button needs its row at the same place.
enum {
    BUTTON_SCROLL_UP = 0,
    BUTTON_SCROLL_DOWN,
    BUTTON_SIZE,
    BUTTON_COUNT,
};
// The first index of names and pos is the resolution, as res_index gives it.
struct chat_button_spec {
    const char *names[2];
    int pos[2][2];
    int hotspot;
    int repeats;
};
const chat_button_spec BUTTONS[BUTTON_COUNT] = {
    {{"CHB_00", "2_CHB_00"}, {{613, 3}, {981, 5}}, 0, 1},
    {{"CHB_01", "2_CHB_01"}, {{613, 41}, {981, 67}}, 1, 1},
    {{"CHB_02a", "2_CHB_02a"}, {{607, 74}, {971, 119}}, 2, 0},
};
// The size button's picture in the big layout.
const char *const SIZE_BUTTON_BIG[2] = {"CHB_02b", "2_CHB_02b"};
const int BUTTON_W = 60;
const int BUTTON_H = 30;
// Height of the input box after a change of layout.
const int INPUT_H = 15;

// Chat colours by player index.
const ubyte PLAYER_COLOURS[MAX_NET_PLAYERS][3] = {
    {105, 105, 105}, {255, 255, 255}, {185, 185, 255}, {126, 6, 6},     {200, 0, 0},     {93, 93, 128},
    {50, 190, 50},   {185, 185, 255}, {113, 184, 124}, {162, 210, 162}, {190, 228, 190}, {228, 190, 190},
};

// The window and its gadgets live as long as the program; Chatbox.open says
// whether they are created.
UI_WINDOW Chat_window;
UI_INPUTBOX Chat_input;
UI_BUTTON Chat_buttons[BUTTON_COUNT];
UI_BUTTON Chat_focus_button;

int res_index()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// The small flag wins when both size flags are given.
int layout_of(int flags)
{
    if (flags & CHATBOX_FLAG_SMALL) {
        return LAYOUT_SMALL;
    }
    if (flags & CHATBOX_FLAG_BIG) {
        return LAYOUT_BIG;
    }
    return LAYOUT_DEFAULT;
}

// Without both flags the buttons are never created, so code that touches Chat_buttons asks here
// first.
bool has_buttons()
{
    return (Chatbox.flags & CHATBOX_FLAG_BUTTONS) && (Chatbox.flags & CHATBOX_FLAG_DRAW_BOX);
}

// In C++ the remainder of a negative number is negative, hence the second round: slot 0 with -1
// step gives -1, and adding the ring size makes it the last slot.
int slot_after(int slot, int steps)
{
    return ((slot + steps) % CHATBOX_MAX_LINES + CHATBOX_MAX_LINES) % CHATBOX_MAX_LINES;
}

// Closes the slots into a ring; store_line later overwrites contents but leaves these links alone.
void empty_lines()
{
    for (int i = 0; i < CHATBOX_MAX_LINES; i++) {
        chatbox_line &l = Chatbox.lines[i];
        l.colour_index = 0;
        l.indent = 0;
        memset(l.text, 0, sizeof(l.text));
        l.next = slot_after(i, 1);
        l.prev = slot_after(i, -1);
    }
    Chatbox.head = Chatbox.count = Chatbox.top = 0;
}

void empty_history()
{
    memset(Chatbox.history, 0, sizeof(Chatbox.history));
    Chatbox.history_count = 0;
    Chatbox.history_last = -1;
}

// The oldest stored line.
int oldest_slot()
{
    // Slots fill from 0 upward, so slot 0 is the oldest until the ring is full. From then on it is
    // the one about to be overwritten, which is head.
    return Chatbox.count == CHATBOX_MAX_LINES ? Chatbox.head : 0;
}

// Lines from top to the newest, both counted.
int lines_from_top()
{
    if (Chatbox.count == 0) {
        return 0;
    }
    const int n = slot_after(Chatbox.head, -Chatbox.top);
    // A distance of 0 in a full ring means top stands on the oldest line, so the whole ring lies
    // ahead of it.
    return (n == 0 && Chatbox.count == CHATBOX_MAX_LINES) ? CHATBOX_MAX_LINES : n;
}

void store_line(const char *text, int len, int player_index, int indent)
{
    // head is the slot to write next; in a full ring this replaces the oldest line.
    chatbox_line &l = Chatbox.lines[Chatbox.head];
    // Cleared because text is usually a piece of a longer string and the copy below brings no
    // terminator.
    memset(l.text, 0, sizeof(l.text));
    if (len > CHATBOX_LINE_LEN) {
        len = CHATBOX_LINE_LEN;
    }
    if (len > 0) {
        memcpy(l.text, text, (size_t)len);
    }
    // Keeps the player's index, not a finished colour; chatbox_draw looks up the colour and the
    // team icon from it each time.
    l.colour_index = (ubyte)player_index;
    l.indent = indent;
    if (Chatbox.count < CHATBOX_MAX_LINES) {
        Chatbox.count++;
    }
    Chatbox.head = l.next;

    // The local player always sees his own line; a line of somebody else
    // moves a view that was scrolled back by one line only.
    const int n = Chatbox.layout.visible_lines;
    // While everything fits, top stays where it is and new lines appear below the others.
    if (Chatbox.count > n) {
        const bool local = local_net_player && local_net_player - net_players == player_index;
        if (local) {
            // Puts the newest line in the last visible row, however far back the view was.
            Chatbox.top = slot_after(Chatbox.head, -n);
        } else if (slot_after(Chatbox.top, n) != Chatbox.head) {
            // head has already moved on, so a view at the bottom needs one step to stay there:
            // with n = 7 and the eighth line just stored, head is 8 and top goes from 0 to 1.
            Chatbox.top = Chatbox.lines[Chatbox.top].next;
        }
    }
}

int local_index()
{
    // The pointer is checked against the array before the subtraction; without a local player,
    // index 0 supplies name and colour.
    if (local_net_player && local_net_player >= net_players && local_net_player < net_players + MAX_NET_PLAYERS) {
        return (int)(local_net_player - net_players);
    }
    return 0;
}

void set_button_bitmaps(UI_BUTTON &b, const char *name)
{
    // The old frames are released before the new picture is loaded, so repeated size changes do
    // not pile up bitmaps.
    for (int &frame : b.frame_bitmaps) {
        if (frame >= 0) {
            bm_release(frame);
        }
        frame = -1;
    }
    b.set_bmaps(name, 3, 0);
}

// The size change shared by grow and shrink: the layout's values, the
// background, the size button's picture and the input box.
void take_layout(int layout, int flag)
{
    const int res = res_index();
    // Leaves exactly one size flag set and keeps the others; top is not adjusted here, which is
    // left to the caller.
    Chatbox.flags = (Chatbox.flags & ~(CHATBOX_FLAG_SMALL | CHATBOX_FLAG_BIG)) | flag;
    Chatbox.layout = LAYOUTS[layout][res];
    // A switch loads nothing, as chatbox_open loaded all the backgrounds. Without the draw-box
    // flag they are all -1, and so is this.
    Chatbox.background = Chatbox.backgrounds[layout == LAYOUT_BIG ? BACKGROUND_BIG : BACKGROUND_SMALL];
    if (has_buttons()) {
        set_button_bitmaps(Chat_buttons[BUTTON_SIZE],
                           layout == LAYOUT_BIG ? SIZE_BUTTON_BIG[res] : BUTTONS[BUTTON_SIZE].names[res]);
    }
    const chatbox_layout &lay = Chatbox.layout;
    Chat_input.update_dimensions(lay.input_x, lay.input_y, lay.input_w, INPUT_H);
    Chat_input.set_focus();
}

// Skips and resets to -1, so it works on a half-loaded set and may run twice. background is one of
// these same handles, so it is cleared but not released again.
void release_backgrounds()
{
    for (int &handle : Chatbox.backgrounds) {
        if (handle >= 0) {
            bm_release(handle);
        }
        handle = -1;
    }
    Chatbox.background = -1;
}

void remember_sent(const char *text)
{
    // -1 means no browsing is under way; the next Up starts again at the newest entry.
    Chatbox.history_last = -1;
    // A line equal to the newest entry is not stored twice in a row; older duplicates are kept.
    if (Chatbox.history_count > 0 && strcmp(Chatbox.history[0], text) == 0) {
        return;
    }
    // Moves each entry one place down and drops the last one when full; the ranges overlap, so
    // memcpy would not do.
    memmove(Chatbox.history[1], Chatbox.history[0], sizeof(Chatbox.history[0]) * (CHATBOX_HISTORY_COUNT - 1));
    snprintf(Chatbox.history[0], sizeof(Chatbox.history[0]), "%s", text);
    if (Chatbox.history_count < CHATBOX_HISTORY_COUNT) {
        Chatbox.history_count++;
    }
}

void send_line(const char *text)
{
    // Also catches the empty part that send_check produces when the only blank is the first
    // character.
    if (!text[0]) {
        return;
    }
    remember_sent(text);
    // Without a local network player the line still reaches the history and this box.
    if (local_net_player) {
        multi_send_chat_text(local_net_player, text, 0);
    }
    chatbox_add_line(text, local_index(), 1);
}

// Up shows the next older entry, Down the next newer one or an empty line.
void browse_history(int key)
{
    if (Chatbox.history_count == 0) {
        return;
    }
    if (key == KEY_UP) {
        // Stops at the oldest entry, so further presses of Up show it again.
        if (Chatbox.history_last < Chatbox.history_count - 1) {
            Chatbox.history_last++;
        }
        Chat_input.set_text(Chatbox.history[Chatbox.history_last]);
    } else if (Chatbox.history_last <= 0) {
        Chatbox.history_last = -1;
        Chat_input.set_text("");
    } else {
        Chatbox.history_last--;
        Chat_input.set_text(Chatbox.history[Chatbox.history_last]);
    }
}

// A line that fills the box goes at its last blank, the word after it stays
// to be typed on; Enter or the character limit send the whole line.
void send_check()
{
    char text[CHATBOX_TYPED_LEN + 1];
    Chat_input.get_text(text);
    // The width depends on the current font, so the font is set before measuring.
    gr_set_font(Chat_window.font_number);
    int width = 0;
    gr_get_string_size(&width, nullptr, text);
    if (text[0] && width >= Chatbox.layout.input_w - CHATBOX_SEND_MARGIN) {
        // If the box fills while "hello big wor" is typed, "hello big" is sent and "wor" stays in
        // the box.
        char *blank = strrchr(text, ' ');
        if (blank) {
            *blank = '\0';
            char rest[CHATBOX_TYPED_LEN + 1];
            snprintf(rest, sizeof(rest), "%s", blank + 1);
            send_line(text);
            Chat_input.set_text(rest);
        } else {
            send_line(text);
            Chat_input.set_text("");
        }
    } else if ((Chat_input.pressed() && text[0]) || strlen(text) > CHATBOX_SEND_LEN) {
        // What exceeds the limit is dropped; on a shorter line sent with Enter the extra
        // terminator changes nothing.
        text[CHATBOX_SEND_LEN] = '\0';
        send_line(text);
        Chat_input.set_text("");
    }
}

void draw_team_icon(int player_index, int y)
{
    // Players of any other team number get no icon.
    const net_player &np = net_players[player_index];
    int icon;
    if (np.team == 0) {
        icon = (np.flags & NPF_TEAM_CAPTAIN) ? MICON_TEAM0_SELECT : MICON_TEAM0;
    } else if (np.team == 1) {
        icon = (np.flags & NPF_TEAM_CAPTAIN) ? MICON_TEAM1_SELECT : MICON_TEAM1;
    } else {
        return;
    }
    if (Multi_common_icons[icon] >= 0 && gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(Multi_common_icons[icon], GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(Chatbox.layout.icon_x, y - 2, true);
    }
}

}  // namespace

void chatbox_player_colour(int player_index, int *r, int *g, int *b)
{
    // An index outside the player range takes the colour of player 0.
    const ubyte *c = PLAYER_COLOURS[(player_index >= 0 && player_index < MAX_NET_PLAYERS) ? player_index : 0];
    *r = c[0];
    *g = c[1];
    *b = c[2];
}

int chatbox_open(int mode_flags)
{
    // A second open fails and leaves the existing box as it is.
    if (Chatbox.open) {
        return -1;
    }
    const int res = res_index();
    const int layout = layout_of(mode_flags);
    Chatbox.flags = mode_flags;
    Chatbox.layout = LAYOUTS[layout][res];
    empty_lines();
    empty_history();

    // Set before any loading, so that release_backgrounds after a failure frees just the ones that
    // did load.
    for (int &handle : Chatbox.backgrounds) {
        handle = -1;
    }
    Chatbox.background = -1;
    if (mode_flags & CHATBOX_FLAG_DRAW_BOX) {
        // All three are loaded whatever the layout, so a missing one shows here, before the window
        // exists, and not at a later size change.
        for (int i = 0; i < 3; i++) {
            Chatbox.backgrounds[i] = bm_load(BACKGROUND_NAMES[i][res]);
            if (Chatbox.backgrounds[i] < 0) {
                release_backgrounds();
                return -1;
            }
        }
        // Translates layout order into background order, which differ: LAYOUT_SMALL is 0 but
        // BACKGROUND_SMALL is 1.
        const int shown[3] = {BACKGROUND_SMALL, BACKGROUND_BIG, BACKGROUND_PAUSED};
        Chatbox.background = Chatbox.backgrounds[shown[layout]];
    }

    Chat_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    // The pause screen's layout has no mask of its own: its window takes
    // clicks by the gadgets' rectangles.
    if (layout != LAYOUT_DEFAULT) {
        Chat_window.set_mask_bmap(MASK_NAMES[res]);
    }

    const chatbox_layout &lay = Chatbox.layout;
    color text_colour;
    int r, g, b;
    chatbox_player_colour(local_index(), &r, &g, &b);
    gr_init_color(&text_colour, r, g, b);
    Chat_input.create(&Chat_window, lay.input_x, lay.input_y, lay.input_w, CHATBOX_TYPED_LEN, "",
                      INPUTBOX_NO_BACKGROUND | INPUTBOX_PASS_KEYS | INPUTBOX_ESC_CLEARS | INPUTBOX_EAT_USED_KEYS,
                      lay.text_w, &text_colour);
    Chat_input.set_focus();
    Chat_input.set_invalid_chars("~`");

    if (has_buttons()) {
        for (int i = 0; i < BUTTON_COUNT; i++) {
            const chat_button_spec &spec = BUTTONS[i];
            UI_BUTTON &button = Chat_buttons[i];
            button.create(&Chat_window, "", spec.pos[res][0], spec.pos[res][1], BUTTON_W, BUTTON_H, spec.repeats, 1);
            // Must match the choice in take_layout, which swaps this picture when the size
            // changes.
            const char *name = (i == BUTTON_SIZE && layout != LAYOUT_SMALL) ? SIZE_BUTTON_BIG[res] : spec.names[res];
            button.set_bmaps(name, 3, 0);
            button.link_hotspot(spec.hotspot);
            button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        }
    }

    // A click on the mask's text area gives the input box the focus.
    Chat_focus_button.create(&Chat_window, "", 0, 0, BUTTON_W, BUTTON_H, 0, 1);
    Chat_focus_button.hide();
    Chat_focus_button.link_hotspot(CHATBOX_FOCUS_HOTSPOT);

    // Set last, once the window and its gadgets exist, because the other functions use them as
    // soon as this is nonzero.
    Chatbox.open = 1;
    return 0;
}

void chatbox_destroy()
{
    if (!Chatbox.open) {
        return;
    }
    Chat_window.destroy();
    release_backgrounds();
    // The stored chat and the sent history go too; a box opened again starts empty.
    empty_lines();
    empty_history();
    Chatbox.open = 0;
}

void chatbox_clear()
{
    if (!Chatbox.open) {
        return;
    }
    empty_lines();
    empty_history();
}

void chatbox_set_focus()
{
    if (Chatbox.open) {
        Chat_input.set_focus();
    }
}

void chatbox_clear_focus()
{
    if (Chatbox.open) {
        Chat_input.clear_focus();
    }
}

int chatbox_has_focus()
{
    return Chatbox.open && Chat_input.has_focus() ? 1 : 0;
}

int chatbox_handle_input(int key)
{
    if (!Chatbox.open) {
        return key;
    }
    // The window sees the key first; what it does not use comes back and is returned to the
    // caller.
    int left = Chat_window.process(key, 1);
    if (left == KEY_UP || left == KEY_DOWN) {
        browse_history(left);
        // The arrows are used up here even when there is no history to show.
        left = 0;
    }
    if (has_buttons()) {
        if (Chat_buttons[BUTTON_SCROLL_UP].pressed()) {
            chatbox_scroll_up();
        }
        if (Chat_buttons[BUTTON_SCROLL_DOWN].pressed()) {
            chatbox_scroll_down();
        }
        if (Chat_buttons[BUTTON_SIZE].pressed()) {
            // With neither size flag set this reaches chatbox_shrink, which then does nothing.
            if (Chatbox.flags & CHATBOX_FLAG_SMALL) {
                chatbox_grow();
            } else {
                chatbox_shrink();
            }
            gamesnd_play_interface_sound(0);
        }
    }
    if (Chat_focus_button.pressed()) {
        Chat_input.set_focus();
    }
    // Runs on each call, whatever the key, as it looks at the text now in the box. It comes after
    // any size change and so measures against the current width.
    send_check();
    return left;
}

void chatbox_draw()
{
    if (!Chatbox.open) {
        return;
    }
    const chatbox_layout &lay = Chatbox.layout;
    if ((Chatbox.flags & CHATBOX_FLAG_DRAW_BOX) && Chatbox.background >= 0 && gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(Chatbox.background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(lay.bg_x, lay.bg_y, true);
    }

    const bool teams = game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM);
    gr_set_font(Chat_window.font_number);
    int slot = Chatbox.top;
    // Bounded by the stored lines as well, or a nearly empty ring would be walked into its unused
    // slots.
    for (int row = 0; row < lay.visible_lines && row < Chatbox.count; row++) {
        const chatbox_line &l = Chatbox.lines[slot];
        const int y = lay.text_y + row * CHATBOX_ROW_H;
        if (teams) {
            draw_team_icon(l.colour_index, y);
        }
        int r, g, b;
        chatbox_player_colour(l.colour_index, &r, &g, &b);
        gr_set_color(r, g, b);
        if (gr_screen.gf_string && l.text[0]) {
            gr_screen.gf_string(lay.text_x + l.indent, y, l.text, true);
        }
        slot = l.next;
    }

    // Drawn after the background, so that the gadgets are not covered by it.
    Chat_window.draw();
}

void chatbox_add_line(const char *text, int player_index, int with_sender)
{
    if (!Chatbox.open || !text || player_index < 0 || player_index >= MAX_NET_PLAYERS) {
        return;
    }
    char shown[512];
    if (with_sender) {
        const net_player &np = net_players[player_index];
        // The standalone server is shown under a fixed localized name instead of a pilot's
        // callsign.
        if (multi_is_standalone_entry(np)) {
            snprintf(shown, sizeof(shown), "%s %s", XSTR("<SERVER>", 698), text);
        } else {
            snprintf(shown, sizeof(shown), "%s: %s", np.pilot ? np.pilot->callsign : "", text);
        }
    } else {
        snprintf(shown, sizeof(shown), "%s", text);
    }

    gr_set_font(Chat_window.font_number);
    const int width = Chatbox.layout.text_w;
    int lengths[3];
    const char *starts[3];
    const int first = split_text_into_lines(shown, width, lengths, starts, 3);
    // Text that gives no line at all still takes up one blank row in the player's colour.
    if (first < 1) {
        store_line(shown, 0, player_index, 0);
        return;
    }
    // Has to be stored before the second split, which reuses lengths and starts. That split begins
    // at the second line and is narrower, since the following rows are drawn indented.
    store_line(starts[0], lengths[0], player_index, 0);
    if (first < 2) {
        return;
    }
    // The rest of the message, indented, in at most three more lines.
    const int rest = split_text_into_lines(starts[1], width - CHATBOX_INDENT, lengths, starts, 3);
    for (int i = 0; i < rest; i++) {
        store_line(starts[i], lengths[i], player_index, CHATBOX_INDENT);
    }
}

int chatbox_scroll_up()
{
    // Stops at the oldest line; going further would wrap round to the newest.
    if (!Chatbox.open || Chatbox.count <= Chatbox.layout.visible_lines || Chatbox.top == oldest_slot()) {
        return 0;
    }
    Chatbox.top = Chatbox.lines[Chatbox.top].prev;
    return 1;
}

int chatbox_scroll_down()
{
    // At the bottom the slot after the last visible row is head: with 10 lines stored and 7
    // visible, top is 3 and 3 + 7 = 10.
    if (!Chatbox.open || Chatbox.count <= Chatbox.layout.visible_lines ||
        slot_after(Chatbox.top, Chatbox.layout.visible_lines) == Chatbox.head) {
        return 0;
    }
    Chatbox.top = Chatbox.lines[Chatbox.top].next;
    return 1;
}

void chatbox_reset_buttons()
{
    if (!Chatbox.open || !has_buttons()) {
        return;
    }
    for (UI_BUTTON &b : Chat_buttons) {
        b.reset_timestamps();
    }
}

void chatbox_grow()
{
    if (!Chatbox.open || !(Chatbox.flags & CHATBOX_FLAG_SMALL)) {
        return;
    }
    take_layout(LAYOUT_BIG, CHATBOX_FLAG_BIG);
    const int n = Chatbox.layout.visible_lines;
    if (Chatbox.count <= n) {
        Chatbox.top = 0;
    } else {
        // Rows that would stay empty below the newest line are filled with older ones: with 15
        // rows and 9 lines from top, top moves back 6. More than n lines are stored here, so there
        // are enough older ones.
        const int back = n - lines_from_top();
        if (back > 0) {
            Chatbox.top = slot_after(Chatbox.top, -back);
        }
    }
}

void chatbox_shrink()
{
    if (!Chatbox.open || !(Chatbox.flags & CHATBOX_FLAG_BIG)) {
        return;
    }
    take_layout(LAYOUT_SMALL, CHATBOX_FLAG_SMALL);
    // Keeps the newest line in view by dropping rows at the top: 15 lines from top with 6 rows
    // moves top on by 9. A view that was scrolled back therefore also ends at the newest line.
    const int excess = lines_from_top() - Chatbox.layout.visible_lines;
    if (excess > 0) {
        Chatbox.top = slot_after(Chatbox.top, excess);
    }
}
