// The hotkey assignment screen: lists the mission's ships and wings by team,
// edits a working copy of the eight hotkey sets and rebuilds the real sets
// from it on accept.

#include "controlconfig/hotkeyscreen.h"
#include "controlconfig/hotkeyscreen_internal.h"

#include "bmpman/bmpman.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "io/key.h"
#include "io/mouse.h"
#include "localization/localize.h"
#include "missionui/missionscreencommon.h"
#include "object/object.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "sound/audiostr.h"
#include "ui/ui.h"
#include "weapon/beam.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Runs the hotkey screen on a working copy: hotkey_fill_edit_bits reads the player's real sets
// into Hotkey_edit_bits, the edit functions change those bits, and apply_sets writes them back on
// accept, so cancelling drops the edits. Ships and wings are flattened into Hotkey_lines;
// selection, scrolling and mouse hits are indices into that array and can point to other lines
// after hotkey_build_listing runs again. A frame handles keys, then buttons, then list clicks, and
// draws last, when draw_lines also places the list buttons for the next frame's clicks. Init must
// come before the first frame; close gives back what init took.
static_assert(sizeof(Hotkey_edit_bits) / sizeof(Hotkey_edit_bits[0]) == MAX_SHIPS, "one word per ship slot");

int Hotkey_edit_bits[MAX_SHIPS];
// The friendly block comes first, then the enemy one, and the ships of an expanded wing follow
// their wing line directly. Labels are borrowed pointers to names held elsewhere, so the lines are
// only good while those names are.
hotkey_line Hotkey_lines[HOTKEY_MAX_LINES];
int Num_hotkey_lines = 0;
int Hotkey_selected_line = 1;
// A line index, not pixels: drawing subtracts this line's y from the y of the lines below it.
int Hotkey_scroll_offset = 0;
int Hotkey_current_set = 0;

namespace {

const int NUM_RES = 2;
const int HOTKEY_NUM_BUTTONS = 10;
// Ship flags: dying or departing, and hidden from sensors.
const uint HOTKEY_SHIP_GONE = 0x58000000;
const uint HOTKEY_SHIP_HIDDEN = 0x4000;

// Indexed by set. The scan codes jump from 0x44 (F10) to 0x57 (F11), so a set cannot be had by
// subtracting the first code; set 6 is 0x57.
const int Set_keys[HOTKEY_NUM_SETS] = {0x3f, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58};

const char *Background_name[NUM_RES] = {"Hotkeys", "2_Hotkeys"};
const char *Mask_name[NUM_RES] = {"Hotkeys-M", "2_Hotkeys-M"};
const int List_coords[NUM_RES][4] = {{29, 22, 502, 315}, {47, 35, 802, 505}};
// Eight columns must fit between the list's left edge and the wing icon: 29 + 8 * 27 = 245 with
// the icon at 246, and 47 + 8 * 44 = 399 with the icon at 400.
const int Key_column_width[NUM_RES] = {27, 44};
const int Wing_icon_x[NUM_RES] = {246, 400};
const int Name_x[NUM_RES] = {280, 448};
const int Title_box[NUM_RES][4] = {{570, 14, 59, 22}, {912, 22, 94, 36}};

struct hk_button_def {
    const char *bitmap;
    int x[NUM_RES], y[NUM_RES];
};
// The position in this table is also the action number in hotkey_button_pressed, the hotspot
// number given to link_hotspot and the button number in Labels, so a reordering must change all of
// them together.
const hk_button_def Button_defs[HOTKEY_NUM_BUTTONS] = {
    {"HKB_00", {1, 2}, {94, 150}},    {"HKB_01", {1, 2}, {133, 213}},   {"HKB_02", {15, 24}, {342, 548}},
    {"HKB_03", {84, 135}, {342, 548}}, {"HKB_04", {161, 258}, {342, 548}}, {"HKB_05", {539, 862}, {5, 8}},
    {"HKB_06", {539, 862}, {44, 71}},  {"HKB_07", {539, 863}, {431, 690}}, {"HKB_08", {539, 862}, {455, 728}},
    {"HKB_09", {575, 920}, {432, 692}},
};
struct hk_label {
    const char *text;
    int id;
    int x[NUM_RES], y[NUM_RES];
    int button;
};
const hk_label Labels[] = {
    {"Cancel", 1516, {7, 30}, {392, 629}, 2},  {"Clear", 1517, {85, 151}, {392, 629}, 3},
    {"Reset", 1518, {159, 269}, {392, 629}, 4}, {"Help", 1519, {500, 800}, {440, 704}, 7},
    {"Options", 1520, {479, 797}, {464, 743}, 8}, {"Accept", 1521, {573, 902}, {413, 661}, 9},
};

UI_WINDOW Hotkey_window;
UI_BUTTON Hotkey_buttons[HOTKEY_NUM_BUTTONS];
UI_BUTTON Hotkey_list_buttons[HOTKEY_LIST_BUTTONS];
// Tells draw_lines whether the list buttons exist and may be touched, and tells init and close
// whether there is a window to destroy.
int Hotkey_window_open = 0;
int Hotkey_background = -1;
int Hotkey_wing_icon = -1;
// The line under a held mouse button, found anew in each frame; it only picks a colour in
// draw_lines.
int Hotkey_held_line = -1;

// The result indexes the two-entry layout tables, whose first column is for 640. Any resolution
// other than GR_1024 uses that column.
int res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

void hk_sound(int n)
{
    gamesnd_play_interface_sound(n);
}

// Gives -1 without a player ship, which equals no ship slot, so comparisons against it simply
// fail.
int player_ship_index()
{
    return Player_ship ? (int)(Player_ship - Ships) : -1;
}

// The range test comes first so that Ships is not read out of bounds; a negative objnum marks a
// slot without an object.
bool valid_ship(int s)
{
    return s >= 0 && s < MAX_SHIPS && Ships[s].objnum >= 0;
}

bool valid_line(int line)
{
    return line >= 0 && line < Num_hotkey_lines;
}

bool is_heading(int line)
{
    return valid_line(line) && Hotkey_lines[line].type == LINE_HEADING;
}

int wing_ship(const wing_record &w, int i)
{
    return (i >= 0 && i < MAX_SHIPS_PER_WING) ? w.ships[i] : -1;
}

// Clamps the stored count to the size of the ships array: -1 gives 0, and a count above
// MAX_SHIPS_PER_WING gives that maximum. Loops over a wing rely on this.
int wing_count(const wing_record &w)
{
    return w.present_count < 0 ? 0 : (w.present_count > MAX_SHIPS_PER_WING ? MAX_SHIPS_PER_WING : w.present_count);
}

// Whether a ship is listed depends on its ship type, reached through its class. Both indices are
// checked before use, and a ship with a bad one is left off the list.
bool ship_on_hotkey_list(const ship &s)
{
    if (s.ship_class < 0 || s.ship_class >= MAX_SHIP_CLASSES) {
        return false;
    }
    const int type = Ship_classes[s.ship_class].ship_type;
    if (type < 0 || type >= (int)Ship_types.size()) {
        return false;
    }
    return (Ship_types[type].hud_flags & STI_HUD_HOTKEY_ON_LIST) != 0;
}

// Inserts a line in name order among the lines from start on; wing members
// stay under their wing. Returns the new line, -1 when the list is full.
int insert_sorted(int start, const hotkey_line &line)
{
    if (Num_hotkey_lines >= HOTKEY_MAX_LINES) {
        return -1;
    }
    int at = start;
    // Searches from the end for the last line whose name is not greater, so equal names keep the
    // order they came in. If there is none, the new line goes to start.
    for (int i = Num_hotkey_lines - 1; i >= start; i--) {
        if (Hotkey_lines[i].type == LINE_WING_MEMBER) {
            continue;
        }
        if (strcasecmp(Hotkey_lines[i].label, line.label) <= 0) {
            at = i + 1;
            while (at < Num_hotkey_lines && Hotkey_lines[at].type == LINE_WING_MEMBER) {
                at++;
            }
            break;
        }
    }
    for (int i = Num_hotkey_lines; i > at; i--) {
        Hotkey_lines[i] = Hotkey_lines[i - 1];
    }
    Hotkey_lines[at] = line;
    Num_hotkey_lines++;
    return at;
}

// Puts a line at exactly the given place, without sorting, and moves the rest down by one. The
// place may equal Num_hotkey_lines, which appends. Returns -1 when the list is full.
int append_at(int at, const hotkey_line &line)
{
    if (Num_hotkey_lines >= HOTKEY_MAX_LINES) {
        return -1;
    }
    for (int i = Num_hotkey_lines; i > at; i--) {
        Hotkey_lines[i] = Hotkey_lines[i - 1];
    }
    Hotkey_lines[at] = line;
    Num_hotkey_lines++;
    return at;
}

int font_height()
{
    return gr_get_font_height();
}

// Tests the lower edge of the list box only. A line above the scroll offset gives a negative
// distance and passes, so callers compare with the offset themselves where that matters.
bool line_visible(int line)
{
    if (!valid_line(line) || !valid_line(Hotkey_scroll_offset)) {
        return false;
    }
    return Hotkey_lines[line].y - Hotkey_lines[Hotkey_scroll_offset].y + font_height() <= List_coords[res()][3];
}

// Applies fn(ship slot) to every ship a line stands for.
template <typename Fn> void for_line_ships(int line, Fn fn)
{
    if (!valid_line(line)) {
        return;
    }
    const hotkey_line &l = Hotkey_lines[line];
    if (l.type == LINE_WING) {
        if (l.index < 0 || l.index >= Num_wings) {
            return;
        }
        const wing_record &w = Wings[l.index];
        // A wing line stands for the ships present now, so empty or unused slots are skipped. A
        // heading matches neither branch, which is why the edit functions have no effect on it.
        for (int i = 0; i < wing_count(w); i++) {
            const int s = wing_ship(w, i);
            if (valid_ship(s)) {
                fn(s);
            }
        }
    } else if (l.type == LINE_SHIP || l.type == LINE_WING_MEMBER) {
        if (l.index >= 0 && l.index < MAX_SHIPS) {
            fn(l.index);
        }
    }
}

// Sets the current set's bit on all ships of the line. For the player's own wing this includes the
// player's ship, but hud_target_hotkey_add_remove refuses that one on accept.
void line_add(int line)
{
    const int bit = 1 << Hotkey_current_set;
    for_line_ships(line, [bit](int s) { Hotkey_edit_bits[s] |= bit; });
}

void line_remove(int line)
{
    const int bit = 1 << Hotkey_current_set;
    for_line_ships(line, [bit](int s) { Hotkey_edit_bits[s] &= ~bit; });
}

void line_clear(int line)
{
    if (!valid_line(line)) {
        return;
    }
    if (Hotkey_lines[line].type == LINE_WING) {
        // Clears only the sets the whole wing shares, which are the ones shown on its line. Ships
        // with bits 0x05 and 0x04 share 0x04 and are left with 0x01 and 0; a single ship loses all
        // its sets instead.
        const int shared = hotkey_line_bits(line);
        for_line_ships(line, [shared](int s) { Hotkey_edit_bits[s] &= ~shared; });
    } else {
        for_line_ships(line, [](int s) { Hotkey_edit_bits[s] = 0; });
    }
}

// Flips the flag in the wing record, not in the line, so that the rebuild sees it and the state
// outlives the listing.
void toggle_wing(int line)
{
    if (!valid_line(line) || Hotkey_lines[line].type != LINE_WING) {
        return;
    }
    const int wing = Hotkey_lines[line].index;
    if (wing < 0 || wing >= Num_wings) {
        return;
    }
    Wings[wing].flags ^= HOTKEY_WING_EXPANDED;
    hotkey_build_listing();
    // The rebuild may have moved the wing to another line, so it is looked up again by wing index
    // to keep it selected.
    for (int i = 0; i < Num_hotkey_lines; i++) {
        if (Hotkey_lines[i].type == LINE_WING && Hotkey_lines[i].index == wing) {
            Hotkey_selected_line = i;
            break;
        }
    }
}

void scroll_up()
{
    if (Hotkey_scroll_offset <= 0) {
        hk_sound(10);
        return;
    }
    Hotkey_scroll_offset--;
    while (Hotkey_selected_line > 0 && (!line_visible(Hotkey_selected_line) || is_heading(Hotkey_selected_line))) {
        Hotkey_selected_line--;
    }
    hk_sound(9);
}

// Rebuilds the real sets from the working bits. Each set is emptied before it is filled because
// hud_target_hotkey_add_remove toggles: a ship still in the set would be taken out instead of
// kept. The members end up in the order of the ship object list.
void apply_sets()
{
    for (int j = 0; j < HOTKEY_NUM_SETS; j++) {
        hud_target_hotkey_clear(j);
        for (ship_obj *so : ship_objs()) {
            object *objp = ship_obj_object(so);
            if (!objp) {
                continue;
            }
            const ship *shipp = ship_of_object(objp);
            if (!shipp) {
                continue;
            }
            if (Hotkey_edit_bits[shipp - Ships] & (1 << j)) {
                hud_target_hotkey_add_remove(j, objp, HOTKEY_USER_ADDED);
            }
        }
    }
}

int set_of_key(int scan)
{
    for (int j = 0; j < HOTKEY_NUM_SETS; j++) {
        if (Set_keys[j] == scan) {
            return j;
        }
    }
    return -1;
}

void draw_lines()
{
    const int r = res();
    const int lx = List_coords[r][0], ly = List_coords[r][1], lw = List_coords[r][2], lh = List_coords[r][3];
    const int font_h = font_height();
    int slot = 0;
    char buf[256];
    for (int i = Hotkey_scroll_offset; i < Num_hotkey_lines && slot < HOTKEY_LIST_BUTTONS; i++, slot++) {
        const hotkey_line &l = Hotkey_lines[i];
        // Rows are placed relative to the first line shown. In the 315 pixel box with a font
        // height of 10, a row at distance 305 is still drawn and one at 306 ends the loop.
        const int dy = l.y - Hotkey_lines[Hotkey_scroll_offset].y;
        if (dy + font_h > lh) {
            break;
        }
        const int y = ly + dy;
        if (l.type == LINE_HEADING) {
            // The slot may have held a ship line in the previous frame, so its button is switched
            // off to keep the heading from being clicked.
            if (Hotkey_window_open) {
                Hotkey_list_buttons[slot].disable();
            }
            gr_set_color(160, 144, 160);
            int w = 0;
            gr_get_string_size(&w, nullptr, l.label);
            gr_screen.gf_string(Name_x[r], y, l.label, true);
            gr_screen.gf_line(lx, y + font_h / 2, Name_x[r] - 2, y + font_h / 2, true);
            gr_screen.gf_line(Name_x[r] + w + 1, y + font_h / 2, lx + lw, y + font_h / 2, true);
            continue;
        }
        if (Hotkey_window_open) {
            Hotkey_list_buttons[slot].update_dimensions(lx, y, lw, font_h);
            Hotkey_list_buttons[slot].enable();
        }
        const int bits = hotkey_line_bits(i);
        // Membership in the current set wins over selection, and selection over a held button, so
        // a selected line that is in the set is drawn white.
        if (bits & (1 << Hotkey_current_set)) {
            gr_set_color(255, 255, 255);
        } else if (i == Hotkey_selected_line) {
            gr_set_color(185, 185, 255);
        } else if (i == Hotkey_held_line) {
            gr_set_color(93, 93, 128);
        } else {
            gr_set_color(105, 105, 105);
        }
        if (l.type == LINE_WING && Hotkey_wing_icon >= 0) {
            int bw = 0, bh = 0;
            bm_get_info(Hotkey_wing_icon, &bw, &bh);
            gr_screen.gf_set_bitmap(Hotkey_wing_icon, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(Wing_icon_x[r], y + font_h / 2 - bh / 2 - 1, true);
        }
        for (int j = 0; j < HOTKEY_NUM_SETS; j++) {
            // The column is fixed by the set number, not by how many keys are shown: set 2 is at
            // 29 + 2 * 27 = 83 in the low resolution even if it is the only one.
            if (bits & (1 << j)) {
                gr_screen.gf_string(lx + j * Key_column_width[r], y, key_name_table[Set_keys[j]], true);
            }
        }
        const int name_x = Name_x[r] + (l.type == LINE_WING_MEMBER ? 20 : 0);
        // The label belongs to someone else, so the fitting works on a local copy.
        std::snprintf(buf, sizeof(buf), "%s", l.label);
        gr_force_fit_string(buf, (int)sizeof(buf) - 1, lx + lw - name_x);
        gr_screen.gf_string(name_x, y, buf, true);
    }
    if (Hotkey_window_open) {
        // Slots past the last drawn row keep their old position and would still take clicks for
        // lines that are no longer there, so they are switched off.
        for (; slot < HOTKEY_LIST_BUTTONS; slot++) {
            Hotkey_list_buttons[slot].disable();
        }
    }
}

}  // namespace

int hotkey_line_bits(int line)
{
    if (!valid_line(line)) {
        return 0;
    }
    const hotkey_line &l = Hotkey_lines[line];
    if (l.type == LINE_SHIP || l.type == LINE_WING_MEMBER) {
        return (l.index >= 0 && l.index < MAX_SHIPS) ? Hotkey_edit_bits[l.index] : 0;
    }
    if (l.type != LINE_WING) {
        return 0;
    }
    // Starts with all eight bits set and ANDs in each ship: 0x05 and 0x04 give 0x04, so a wing
    // shows a key only when all the ships counted are in that set.
    int bits = 0xff;
    const int player = player_ship_index();
    for_line_ships(line, [&bits, player](int s) {
        // The player's ship cannot be in a real set, so after a reload its bits are 0. Counting it
        // would leave the player's own wing without any key.
        if (s != player) {
            bits &= Hotkey_edit_bits[s];
        }
    });
    return bits;
}

// Also serves as the reset action, since it throws away all edits. Without a player the copy stays
// all zero.
void hotkey_fill_edit_bits()
{
    std::memset(Hotkey_edit_bits, 0, sizeof(Hotkey_edit_bits));
    if (!Player) {
        return;
    }
    for (int j = 0; j < HOTKEY_NUM_SETS; j++) {
        const hotkey_node *head = &Player->hotkey_sets[j];
        // The ring ends when it is back at its sentinel; the null test covers a sentinel that was
        // never linked.
        for (const hotkey_node *n = head->next; n && n != head; n = n->next) {
            const ship *shipp = ship_of_object(n->target_obj);
            if (shipp) {
                Hotkey_edit_bits[shipp - Ships] |= 1 << j;
            }
        }
    }
}

int hotkey_build_team_list(int mask, int y, bool enemy)
{
    const char *heading = enemy ? XSTR("Enemy ships", 403) : XSTR("Friendly ships", 402);
    // Friendly means not in the attack mask, so the inverted mask selects all other teams and the
    // two lists are built by the same code.
    const int test_mask = enemy ? mask : ~mask;
    auto passes = [test_mask](int team) { return iff_matches_mask(team, test_mask) != 0; };

    bool any = false;
    // Looks at the team of all slots without asking whether the ship can be listed, so a heading
    // may have no lines under it.
    for (int s = 0; s < MAX_SHIPS && !any; s++) {
        any = passes(Ships[s].team);
    }
    if (!any) {
        return y;
    }
    if (Num_hotkey_lines < HOTKEY_MAX_LINES) {
        Hotkey_lines[Num_hotkey_lines++] = hotkey_line{heading, LINE_HEADING, 0, y};
    }
    const int start = Num_hotkey_lines;
    const int player = player_ship_index();

    for (ship_obj *so : ship_objs()) {
        ship *shipp = ship_obj_ship(so);
        if (!shipp) {
            continue;
        }
        const int s = (int)(shipp - Ships);
        // In single player the own ship is not listed, as it cannot be a target; in multiplayer it
        // is.
        if (s == player && !game_is_multiplayer()) {
            continue;
        }
        if (!ship_on_hotkey_list(*shipp) || (shipp->flags & HOTKEY_SHIP_GONE) || (shipp->flags & HOTKEY_SHIP_HIDDEN)) {
            continue;
        }
        // The value 8, one past the last set, keeps a ship off the list outside a mission. During
        // a mission it is reset to -1 and the ship is listed from then on.
        if (shipp->hotkey == HOTKEY_NUM_SETS) {
            if (!game_is_in_mission()) {
                continue;
            }
            shipp->hotkey = -1;
        }
        // Ships that belong to a wing do not get a line of their own; they appear only under their
        // wing when it is expanded.
        if (!passes(shipp->team) || shipp->wingnum >= 0) {
            continue;
        }
        insert_sorted(start, hotkey_line{shipp->ship_name, LINE_SHIP, s, 0});
    }

    for (int w = 0; w < Num_wings; w++) {
        wing_record &wing = Wings[w];
        const int count = wing_count(wing);
        if (count <= 0 || wing.special_ship < 0 || wing.special_ship >= MAX_SHIPS_PER_WING) {
            continue;
        }
        // The team of the ship in the special_ship slot decides for the whole wing which list it
        // goes on.
        const int leader = wing.ships[wing.special_ship];
        if (!valid_ship(leader) || !passes(Ships[leader].team)) {
            continue;
        }
        // A wing made up of the player alone has nothing to assign. The test on player keeps an
        // index of -1 from matching an empty slot.
        if (count == 1 && wing.ships[0] == player && player >= 0) {
            continue;
        }
        if (wing.hotkey == HOTKEY_NUM_SETS) {
            if (!game_is_in_mission()) {
                continue;
            }
            wing.hotkey = -1;
        }
        // One ship hidden from sensors keeps the whole wing off the list, so that its line does
        // not give the ship away.
        bool hidden = false;
        for (int i = 0; i < count; i++) {
            const int s = wing_ship(wing, i);
            hidden = hidden || (valid_ship(s) && (Ships[s].flags & HOTKEY_SHIP_HIDDEN));
        }
        if (hidden) {
            continue;
        }
        // Wings are sorted in among the single ships already listed. Members are then placed one
        // after another behind the wing line, in wing order and not by name.
        int at = insert_sorted(start, hotkey_line{wing.name, LINE_WING, w, 0});
        if (at < 0 || !(wing.flags & HOTKEY_WING_EXPANDED)) {
            continue;
        }
        for (int i = 0; i < count; i++) {
            const int s = wing_ship(wing, i);
            if (!valid_ship(s)) {
                continue;
            }
            at = append_at(at + 1, hotkey_line{Ships[s].ship_name, LINE_WING_MEMBER, s, 0});
            if (at < 0) {
                break;
            }
        }
    }

    const int font_h = font_height();
    // The y values are set only now because insertions shift lines. With y 0 and a font height of
    // 10, a wing gets 2 + 12 = 14, its first member 24 and the next ship 36; the value returned is
    // 36 + 10 + 8 = 54.
    int running = y + 2;
    for (int i = start; i < Num_hotkey_lines; i++) {
        running += font_h + (Hotkey_lines[i].type == LINE_WING_MEMBER ? 0 : 2);
        Hotkey_lines[i].y = running;
    }
    return running + font_h + 8;
}

// Leaves selection and scroll offset alone, so a caller that changes the list must put them right.
// The y returned for the friendly block is where the enemy block starts.
void hotkey_build_listing()
{
    Num_hotkey_lines = 0;
    const int team = Player_ship ? Player_ship->team : 0;
    const int mask = iff_get_attack_mask(team);
    const int y = hotkey_build_team_list(mask, 0, false);
    hotkey_build_team_list(mask, y, true);
}

void hotkey_scroll_down()
{
    // Once the last line is visible there is nothing more to scroll to; this also keeps the offset
    // inside the list.
    if (Num_hotkey_lines <= 0 || line_visible(Num_hotkey_lines - 1)) {
        hk_sound(10);
        return;
    }
    Hotkey_scroll_offset++;
    // A selected line that has left the top of the box moves down with it, past headings, but no
    // further than the last line.
    while (Hotkey_selected_line < Num_hotkey_lines - 1
           && (Hotkey_selected_line < Hotkey_scroll_offset || is_heading(Hotkey_selected_line))) {
        Hotkey_selected_line++;
    }
    hk_sound(9);
}

void hotkey_button_pressed(int button)
{
    switch (button) {
    case 0:
        scroll_up();
        break;
    case 1:
        hotkey_scroll_down();
        break;
    case 2:
        gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
        hk_sound(18);
        break;
    case 3:
        line_clear(Hotkey_selected_line);
        hk_sound(18);
        break;
    case 4:
        hotkey_fill_edit_bits();
        hk_sound(18);
        break;
    case 5:
        line_add(Hotkey_selected_line);
        hk_sound(18);
        break;
    case 6:
        line_remove(Hotkey_selected_line);
        hk_sound(18);
        break;
    case 7:
        launch_context_help();
        hk_sound(6);
        break;
    case 8:
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        hk_sound(18);
        break;
    case 9:
        apply_sets();
        // Accept writes the sets first and then leaves the way cancel does, including its sound.
        hotkey_button_pressed(2);
        break;
    default:
        break;
    }
}

void hotkey_screen_handle_key(int key)
{
    // The developer bit is 0x0800 like everywhere else; no key code carries
    // 0x8000, so clearing that would leave developer keys unmatched.
    key &= ~KEY_DEBUGGED_BIT;
    switch (key) {
    case KEY_UP: {
        int i = Hotkey_selected_line - 1;
        // Headings are stepped over. If only headings lie above, i reaches -1, and the selection
        // stays where it is with the fail sound.
        while (i >= 0 && is_heading(i)) {
            i--;
        }
        if (i < 0 || !valid_line(Hotkey_selected_line)) {
            hk_sound(10);
            return;
        }
        Hotkey_selected_line = i;
        if (i < Hotkey_scroll_offset) {
            Hotkey_scroll_offset = i;
        }
        hk_sound(9);
        return;
    }
    case KEY_DOWN: {
        int i = Hotkey_selected_line + 1;
        while (i < Num_hotkey_lines && is_heading(i)) {
            i++;
        }
        if (i >= Num_hotkey_lines) {
            hk_sound(10);
            return;
        }
        Hotkey_selected_line = i;
        // Scrolls only as far as needed to show the line. The first condition ends the loop when
        // the line is at the top, even if the box were too low for one row.
        while (Hotkey_scroll_offset < i && !line_visible(i)) {
            Hotkey_scroll_offset++;
        }
        hk_sound(9);
        return;
    }
    case KEY_PAGEUP:
        scroll_up();
        return;
    case KEY_PAGEDOWN:
        hotkey_scroll_down();
        return;
    case KEY_TAB:
    case KEY_ENTER:
    case KEY_PADENTER:
        toggle_wing(Hotkey_selected_line);
        return;
    case KEY_EQUAL:
    case KEY_PADPLUS:
        line_add(Hotkey_selected_line);
        return;
    case KEY_MINUS:
    case KEY_PADMINUS:
        line_remove(Hotkey_selected_line);
        return;
    case KEY_CTRLED_BIT | KEY_C:
        line_clear(Hotkey_selected_line);
        return;
    case KEY_CTRLED_BIT | KEY_R:
        hotkey_fill_edit_bits();
        return;
    case KEY_CTRLED_BIT | KEY_ENTER:
        apply_sets();
        gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
        return;
    case KEY_ESC:
        gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
        return;
    case KEY_F2:
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        return;
    default:
        break;
    }
    const int set = set_of_key(key & 0xff);
    if (set < 0) {
        return;
    }
    // Bits above 0xff are modifiers. F7 (0x41) alone makes set 2 current, Shift+F7 adds the
    // selected line to set 2 and then restores the current set; other combinations are ignored.
    if ((key & ~0xff) == 0) {
        Hotkey_current_set = set;
    } else if ((key & ~0xff) == KEY_SHIFTED_BIT) {
        const int saved = Hotkey_current_set;
        Hotkey_current_set = set;
        line_add(Hotkey_selected_line);
        Hotkey_current_set = saved;
    }
}

void hotkey_screen_init()
{
    beam_pause_sounds();
    audio_stream_pause_all();
    hotkey_fill_edit_bits();

    const int r = res();
    common_set_interface_palette("HotkeyPalette");
    // Creating over a live window would leave the earlier one undestroyed, so it goes first. The
    // same holds for the two bitmaps further down.
    if (Hotkey_window_open) {
        // Back from the options screen: the window was kept.
        Hotkey_window.destroy();
    }
    Hotkey_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    const int mask = bm_load(Mask_name[r]);
    if (mask >= 0) {
        Hotkey_window.set_mask_bmap_id(mask, Mask_name[r]);
    }
    for (int i = 0; i < HOTKEY_NUM_BUTTONS; i++) {
        UI_BUTTON &b = Hotkey_buttons[i];
        b.create(&Hotkey_window, "", Button_defs[i].x[r], Button_defs[i].y[r], 60, 30, i < 2 ? 1 : 0, 1);
        b.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        char name[32];
        // The high resolution art has a "2_" prefix: button 0 loads "2_HKB_00" there and "HKB_00"
        // otherwise.
        std::snprintf(name, sizeof(name), "%s%s", r == GR_1024 ? "2_" : "", Button_defs[i].bitmap);
        b.set_bmaps(name);
        b.link_hotspot(i);
    }
    for (const hk_label &l : Labels) {
        Hotkey_window.add_xstr(l.text, l.id, l.x[r], l.y[r], &Hotkey_buttons[l.button]);
    }
    // Size and position are placeholders: draw_lines moves a button onto its row and enables it
    // when the row is drawn.
    for (UI_BUTTON &b : Hotkey_list_buttons) {
        b.create(&Hotkey_window, "", 0, 0, 60, 30, 0, 1);
        b.hide();
        b.disable();
    }
    Hotkey_buttons[0].set_hotkey(KEY_PAGEUP);
    Hotkey_buttons[1].set_hotkey(KEY_PAGEDOWN);
    Hotkey_window_open = 1;

    help_overlay_set_state(HELP_HOTKEY, 0);
    if (Hotkey_background >= 0) {
        bm_release(Hotkey_background);
    }
    if (Hotkey_wing_icon >= 0) {
        bm_release(Hotkey_wing_icon);
    }
    Hotkey_background = bm_load(Background_name[r]);
    Hotkey_wing_icon = bm_load("WingDesignator");

    Hotkey_scroll_offset = 0;
    Hotkey_selected_line = 1;
    Hotkey_held_line = -1;
    hotkey_build_listing();
}

// Input is handled before drawing, so an edit or a scroll shows in the same frame.
void hotkey_screen_do_frame(float frametime)
{
    (void)frametime;
    const bool overlay = help_overlay_active(HELP_HOTKEY) != 0;
    if (overlay) {
        Hotkey_buttons[7].reset_status();
        Hotkey_window.set_ignore_gadgets(1);
    }
    int key = Hotkey_window.process();
    // The key that closes the help is swallowed, so Esc here closes the help and not the screen.
    if (overlay && (key || mouse_up_count(MOUSE_LEFT_BUTTON))) {
        help_overlay_set_state(HELP_HOTKEY, 0);
        Hotkey_window.set_ignore_gadgets(0);
        key = 0;
    }
    if (key) {
        hotkey_screen_handle_key(key);
    }

    for (int i = 0; i < HOTKEY_NUM_BUTTONS; i++) {
        if (Hotkey_buttons[i].pressed()) {
            hotkey_button_pressed(i);
            break;
        }
    }

    const int r = res();
    Hotkey_held_line = -1;
    for (int k = 0; k < HOTKEY_LIST_BUTTONS; k++) {
        UI_BUTTON &b = Hotkey_list_buttons[k];
        // Slot k stands for line offset + k, the same mapping draw_lines uses. The line is checked
        // on each pass because toggle_wing can shorten the list inside this loop.
        const int line = Hotkey_scroll_offset + k;
        if (!valid_line(line) || !b.enabled()) {
            continue;
        }
        if (b.button_down()) {
            Hotkey_held_line = line;
        }
        if (b.pressed()) {
            Hotkey_selected_line = line;
            int mx = 0;
            b.get_mouse_pos(&mx, nullptr);
            // The position counts from the button's left edge, which is the list's, so the list's
            // x makes it comparable with the icon. In the low resolution a click from 246 to 272
            // on a wing line toggles the wing.
            mx += List_coords[r][0];
            if (Hotkey_lines[line].type == LINE_WING && mx >= Wing_icon_x[r]
                && mx < Wing_icon_x[r] + Key_column_width[r]) {
                toggle_wing(line);
            }
        }
        if (b.double_clicked()) {
            Hotkey_selected_line = line;
            // A wing counts as in the set only if all its ships but the player's are. With two of
            // three in it, the first double click adds the third and the next removes all.
            if (hotkey_line_bits(line) & (1 << Hotkey_current_set)) {
                line_remove(line);
            } else {
                line_add(line);
            }
        }
    }

    gr_screen.gf_reset_clip();
    int w = 0, h = 0;
    if (Hotkey_background < 0 || bm_get_info(Hotkey_background, &w, &h) < 0) {
        gr_screen.gf_clear();
    } else {
        gr_screen.gf_set_bitmap(Hotkey_background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    Hotkey_window.draw();
    gr_set_font(1);
    gr_set_color(105, 105, 105);
    const char *title = key_name_table[Set_keys[Hotkey_current_set & 7]];
    int tw = 0;
    gr_get_string_size(&tw, nullptr, title);
    gr_screen.gf_string(Title_box[r][0] + (Title_box[r][2] - tw) / 2, Title_box[r][1], title, true);
    // Row heights are taken from the current font, so the title's font must be replaced before the
    // lines are drawn.
    gr_set_font(0);
    draw_lines();
    help_overlay_maybe_blit(HELP_HOTKEY);
    gr_flip();
}

void hotkey_screen_close()
{
    if (Hotkey_background >= 0) {
        bm_release(Hotkey_background);
    }
    if (Hotkey_wing_icon >= 0) {
        bm_release(Hotkey_wing_icon);
    }
    // With the handles at -1 the next init does not release these bitmaps a second time.
    Hotkey_background = Hotkey_wing_icon = -1;
    beam_unpause_sounds();
    audio_stream_unpause_all();
    if (Hotkey_window_open) {
        Hotkey_window.destroy();
        Hotkey_window_open = 0;
    }
    common_free_interface_palette();
    game_flush_input();
}
