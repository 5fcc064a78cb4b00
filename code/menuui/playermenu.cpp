// The pilot selection screen of GS_STATE_INITIAL_PLAYER_SELECT, and the
// new-user tips.

#include "menuui/playermenu.h"
#include "menuui/playermenu_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "math/floating.h"
#include "menuui/mainhallmenu.h"
#include "mission/missioncampaign.h"
#include "network/multi_options.h"
#include "osapi/osregistry.h"
#include "parse/parselo.h"
#include "playerman/managepilot.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popup.h"
#include "ui/ui.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// 1 while the multiplayer pilots are listed, 0 for single player. It picks the folder and
// extension in use, and its inverse is the "single" argument passed to the pilot file calls.
int Player_select_mode = 0;
// The listed callsigns without extension. The first Player_select_count entries are valid, and
// Player_select_damaged runs parallel to them, so an entry must be moved in both arrays at once
// (player_select_move_name).
char Player_select_names[PLAYER_SELECT_MAX_PILOTS][PLAYER_SELECT_NAME_LEN];
int Player_select_count = 0;
// Index into the names, not a screen row, so the row drawn is this value less Player_select_top.
// -1 means that nothing is selected.
int Player_select_selected = -1;
// 1 for a listed pilot whose file cannot be read (shown as damaged).
static int Player_select_top = 0;
// 1 while a callsign is being typed. Entry 0 of the list is then a blank placeholder for the pilot
// to come, already counted in Player_select_count.
int Player_select_input_mode = 0;
// 1 when the pilot being created starts from the record just read into Player, 0 when it starts
// from the defaults.
int Player_select_clone = 0;
char Player_select_notice[PLAYER_SELECT_NOTICE_LEN];
char Player_select_prompt[PLAYER_SELECT_NOTICE_LEN];
// Set when Escape leaves the screen, which makes player_select_close drop the pilot and not read
// the selected one.
int Player_select_quit = 0;
// Set when the screen opened without a pilot in the list. The first pilot created is then accepted
// without a further key press.
int Player_select_auto_accept = 0;
// Number of pilots in the first list built since the screen opened, taken before a placeholder is
// added. -1 means not recorded yet.
int Player_select_initial_count = -1;
static int Player_select_second_hall = 0;
// 1 from player_select_init to player_select_close.
static int Player_select_screen_active = 0;
// Nonzero where the pilot file failed its check. Such a pilot stays in the list and is drawn with
// a "(damaged)" mark.
int Player_select_damaged[PLAYER_SELECT_MAX_PILOTS];
// 1 once the chosen pilot was read on the screen (the close then keeps it).
static int Player_select_pilot_ready = 0;

// The PS_ values below index the button rows, and they reach player_select_button_pressed as the
// loop index. A new button needs a row in both resolutions, a PS_ value and this count raised
// together.
#define PLAYER_SELECT_NUM_BUTTONS 8
#define PS_CREATE 0
#define PS_CLONE 1
#define PS_REMOVE 2
#define PS_UP 3
#define PS_DOWN 4
#define PS_ACCEPT 5
#define PS_SINGLE 6
#define PS_MULTI 7

// First index is the result of player_select_res, second a PS_ value, so the rows must stay in PS_
// order. Each row gives the bitmap, the button position, the label position and the mask hotspot.
// The two scroll arrows have -1 for the label because Player_select_labels has no entry for them.
static ui_button_info Player_select_buttons[2][PLAYER_SELECT_NUM_BUTTONS] = {
    {
        ui_button_info("CPB_00", 114, 205, 117, 240, 0),
        ui_button_info("CPB_01", 172, 205, 175, 240, 1),
        ui_button_info("CPB_02", 226, 205, 229, 240, 2),
        ui_button_info("CPB_03", 429, 213, -1, -1, 3),
        ui_button_info("CPB_04", 456, 213, -1, -1, 4),
        ui_button_info("CPB_05", 481, 207, 484, 246, 5),
        ui_button_info("CPB_06", 428, 82, 430, 108, 6),
        ui_button_info("CPB_07", 477, 82, 481, 108, 7),
    },
    {
        ui_button_info("2_CPB_00", 182, 328, 199, 384, 0),
        ui_button_info("2_CPB_01", 275, 328, 292, 384, 1),
        ui_button_info("2_CPB_02", 361, 328, 379, 384, 2),
        ui_button_info("2_CPB_03", 686, 341, -1, -1, 3),
        ui_button_info("2_CPB_04", 729, 341, -1, -1, 4),
        ui_button_info("2_CPB_05", 770, 332, 787, 394, 5),
        ui_button_info("2_CPB_06", 685, 132, 700, 173, 6),
        ui_button_info("2_CPB_07", 764, 132, 782, 173, 7),
    },
};

// A translated text attached to a button: the default text, its string id, the PS_ index of the
// button whose text_x and text_y place it, and its colour.
struct player_select_label {
    const char *text;
    int id;
    int button;
    int colour_set;
};

static const player_select_label Player_select_labels[] = {
    {"Create", 1034, PS_CREATE, UI_XSTR_COLOR_GREEN}, {"Clone", 1040, PS_CLONE, UI_XSTR_COLOR_GREEN},
    {"Remove", 1038, PS_REMOVE, UI_XSTR_COLOR_GREEN}, {"Select", 1039, PS_ACCEPT, UI_XSTR_COLOR_PINK},
    {"Single", 1041, PS_SINGLE, UI_XSTR_COLOR_GREEN}, {"Multi", 1042, PS_MULTI, UI_XSTR_COLOR_GREEN},
};

static const char *const Player_select_background_name[2] = {"ChoosePilot", "2_ChoosePilot"};
static const char *const Player_select_mask_name[2] = {"ChoosePilot-m", "2_ChoosePilot-m"};
// List rectangle x, y, w, h and the names shown at once.
static const int Player_select_list_coords[2][4] = {{114, 117, 400, 87}, {183, 186, 640, 139}};
// Rows drawn at once in each layout. PS_DOWN scrolls by the same number, so drawing and scrolling
// agree on which row is the last visible one.
static const int Player_select_max_lines[2] = {8, 15};
static const int Player_select_title_coords[2][2] = {{122, 90}, {195, 143}};
// Prompt and notice are two separate lines of text. Typing clears the prompt but leaves the notice
// standing.
static const int Player_select_prompt_y[2] = {253, 404};
static const int Player_select_notice_y[2] = {314, 502};

static UI_WINDOW Player_select_window;
// Lies hidden over the list rectangle and only collects clicks. The names themselves are drawn by
// player_select_draw_list.
static UI_BUTTON Player_select_list_button;
static UI_INPUTBOX Player_select_input_box;
static int Player_select_background = -1;

// What the input box lets through. It is the same set that callsign_char_ok accepts for plain
// ASCII, so change both together.
static const char Callsign_valid_chars[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-";

static int player_select_res()
{
    // Every resolution other than GR_1024 uses the GR_640 layout. The result indexes the two-row
    // tables above.
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

static void player_select_set_notice(const char *text)
{
    // A null text clears the line, as an empty one does.
    engine_strlcpy(Player_select_notice, text ? text : "", sizeof(Player_select_notice));
}

static void player_select_set_prompt(const char *text)
{
    engine_strlcpy(Player_select_prompt, text ? text : "", sizeof(Player_select_prompt));
}

// ---------------------------------------------------------------- callsigns

static bool callsign_char_ok(int c)
{
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // letters outside ASCII.
    return std::isalnum((unsigned char)c) || c == ' ' || c == '_' || c == '-';
}

// Trims blanks at both ends, cuts to PLAYER_SELECT_CALLSIGN_CHARS and then checks the characters.
// out needs room for that many plus the terminator, and it holds the trimmed text even when the
// result is an error. "  Ace 1 " gives "Ace 1" and CALLSIGN_OK, "1Ace" gives
// CALLSIGN_EMPTY_OR_BAD_FIRST, and "Ace#" gives CALLSIGN_BAD_CHARACTER.
int player_select_check_callsign(const char *typed, char *out)
{
    out[0] = '\0';
    if (!typed) {
        return CALLSIGN_EMPTY_OR_BAD_FIRST;
    }
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (*typed && blank(*typed)) {
        typed++;
    }
    size_t len = std::strlen(typed);
    while (len > 0 && blank(typed[len - 1])) {
        len--;
    }
    // The cut comes after the trim, so leading blanks do not use up the length allowed.
    if (len > PLAYER_SELECT_CALLSIGN_CHARS) {
        len = PLAYER_SELECT_CALLSIGN_CHARS;
    }
    std::memcpy(out, typed, len);
    out[len] = '\0';
    // Starts at 1 because the first character has the stricter rule below. A bad character further
    // on is reported first: "1#" yields CALLSIGN_BAD_CHARACTER.
    for (size_t i = 1; i < len; i++) {
        if (!callsign_char_ok(out[i])) {
            return CALLSIGN_BAD_CHARACTER;
        }
    }
    if (len == 0 || !std::isalpha((unsigned char)out[0])) {
        return CALLSIGN_EMPTY_OR_BAD_FIRST;
    }
    return CALLSIGN_OK;
}

// Splits the stored "LastPlayer" value into the callsign and a last letter for the kind: "AceM"
// gives "Ace" with multi 1, and any other last letter gives multi 0. Returns 1 only when out holds
// a callsign. A name too long for the list still sets multi, with out left empty.
int player_select_parse_last_player(const char *value, char *out, int *multi)
{
    out[0] = '\0';
    *multi = 0;
    // The last character only tells the kind: a value of one character or
    // none names no pilot.
    if (!value || std::strlen(value) < 2) {
        return 0;
    }
    const size_t len = std::strlen(value) - 1;
    *multi = value[len] == 'M' ? 1 : 0;
    if (len >= PLAYER_SELECT_NAME_LEN) {
        return 0;
    }
    std::memcpy(out, value, len);
    out[len] = '\0';
    return 1;
}

// ---------------------------------------------------------------- listing

// Readable pilots of the kind and pilots whose header is damaged are listed
// (the latter marked); pilots of the other kind are not.
static int player_select_file_filter(const char *filename)
{
    // The filter gets only a file name, so the kind wanted comes from Player_select_mode. The mode
    // must therefore be set before a listing starts.
    const int verdict = pilot_verify_file(filename, Player_select_mode ? 0 : 1, nullptr);
    return (verdict == 0 || verdict == -2) ? 1 : 0;
}

// Copies the name and its damaged mark together; the entry at from stays as it was.
static void player_select_move_name(int to, int from)
{
    std::memcpy(Player_select_names[to], Player_select_names[from], PLAYER_SELECT_NAME_LEN);
    Player_select_damaged[to] = Player_select_damaged[from];
}

// Files looked at per folder when listing pilots: the newest 20 of them
// are listed, not merely the first 20 found.
#define PILOT_LIST_SCAN 1024

// The newest files of pattern in the folder that filter accepts, at most
// max, newest first, into names; the count.
static int pilot_list_newest(int path_type, const char *pattern, int max, int (*filter)(const char *),
                             char (*names)[PLAYER_SELECT_NAME_LEN])
{
    // On the heap because of its size: PILOT_LIST_SCAN names of full file name length. The names
    // are copied out below, since this storage ends with the function.
    std::vector<char> buffer((size_t)PILOT_LIST_SCAN * CF_MAX_FILENAME_LENGTH);
    char(*slots)[CF_MAX_FILENAME_LENGTH] = reinterpret_cast<char(*)[CF_MAX_FILENAME_LENGTH]>(buffer.data());
    std::vector<char *> order(PILOT_LIST_SCAN);
    // The filter is handed over through a global, so it has to be set right before the listing
    // call.
    cf_filelist_filter = filter;
    int count = cf_get_filelist_into_array(PILOT_LIST_SCAN, slots, order.data(), path_type, pattern, CF_SORT_TIME);
    // The cut comes after the sort by time, so it is the oldest files that drop out.
    if (count > max) {
        count = max;
    }
    for (int i = 0; i < count; i++) {
        engine_strlcpy(names[i], order[(size_t)i], PLAYER_SELECT_NAME_LEN);
    }
    return count;
}

// Lists up to PLAYER_SELECT_MAX_PILOTS names. Multiplayer pilots come from "*.plr" alone. Single
// player takes "*.pl2" first and fills the room left with "*.plr", so the list is newest first
// within each extension and not across both.
int player_select_list_pilots(int multi, int (*filter)(const char *), char (*names)[PLAYER_SELECT_NAME_LEN])
{
    if (multi) {
        return pilot_list_newest(CF_TYPE_MULTI_PLAYERS, "*.plr", PLAYER_SELECT_MAX_PILOTS, filter, names);
    }
    int count = pilot_list_newest(CF_TYPE_SINGLE_PLAYERS, "*.pl2", PLAYER_SELECT_MAX_PILOTS, filter, names);
    if (count < PLAYER_SELECT_MAX_PILOTS) {
        // The second listing appends behind the first and gets only the remaining room, which
        // keeps names within its bounds.
        count += pilot_list_newest(CF_TYPE_SINGLE_PLAYERS, "*.plr", PLAYER_SELECT_MAX_PILOTS - count, filter,
                                   names + count);
    }
    return count;
}

static int player_select_list_files(int multi, char (*names)[PLAYER_SELECT_NAME_LEN])
{
    // The filter reads Player_select_mode, so the mode is switched for the listing and put back.
    // That lets player_select_last_pilot list either kind without changing the screen's state.
    const int saved_mode = Player_select_mode;
    Player_select_mode = multi;
    const int count = player_select_list_pilots(multi, player_select_file_filter, names);
    Player_select_mode = saved_mode;
    return count;
}

static void player_select_set_input_mode(int on);
static int player_select_begin_create();

// Fills the list for one kind and selects its first entry. No pilot is current afterwards. When
// there is no pilot of that kind, it goes straight into callsign input, so a caller must expect
// Player_select_input_mode to be 1 on return.
void player_select_build_list(int multi)
{
    Player_select_top = 0;
    Player_select_mode = multi ? 1 : 0;
    Player_select_count = player_select_list_files(Player_select_mode, Player_select_names);
    for (int i = 0; i < Player_select_count; i++) {
        // The filter lets damaged files through but gives no reason, so each listed file is
        // checked once more to set its mark.
        Player_select_damaged[i] = pilot_verify_file(Player_select_names[i], Player_select_mode ? 0 : 1, nullptr) != 0;
    }

    Player = nullptr;
    // Only the first list after player_select_init counts. Switching between single and multi
    // later leaves the number alone.
    if (Player_select_initial_count == -1) {
        Player_select_initial_count = Player_select_count;
    }
    if (Player_select_count > 0) {
        Player_select_selected = 0;
        return;
    }
    Player_select_selected = -1;
    player_select_set_prompt(XSTR("Type Callsign and Press Enter", 381));
    for (ui_button_info &b : Player_select_buttons[player_select_res()]) {
        b.button.disable();
    }
    player_select_begin_create();
}

// ---------------------------------------------------------------- creating

static void player_select_set_input_mode(int on)
{
    // Turns the callsign input on or off as a whole: the flag, the buttons, their hotkeys and the
    // input box change together, so switch modes through this function and not by setting the
    // flag.
    Player_select_input_mode = on;
    ui_button_info *buttons = Player_select_buttons[player_select_res()];
    for (int i = 0; i < PLAYER_SELECT_NUM_BUTTONS; i++) {
        buttons[i].button.enable(!on);
    }
    // Enter and C lose their hotkeys while a callsign is typed: Enter must confirm the name and C
    // must be usable as a letter. -1 stands for no hotkey.
    buttons[PS_ACCEPT].button.set_hotkey(on ? -1 : KEY_ENTER);
    buttons[PS_CREATE].button.set_hotkey(on ? -1 : KEY_C);
    if (on) {
        Player_select_input_box.enable();
        Player_select_input_box.unhide();
    } else {
        Player_select_input_box.hide();
        Player_select_input_box.disable();
    }
}

static int player_select_begin_create()
{
    // Returns 0 with the fail sound when the list is full, and 1 once input has begun. The
    // placeholder needs a free entry, so this check must come before the shift below.
    if (Player_select_count >= PLAYER_SELECT_MAX_PILOTS) {
        gamesnd_play_interface_sound(10);
        return 0;
    }
    gamesnd_play_interface_sound(9);
    // Runs from the end downwards so that no name is overwritten before it is moved. With A, B the
    // list becomes blank, A, B, and the new pilot takes entry 0.
    for (int i = Player_select_count; i > 0; i--) {
        player_select_move_name(i, i - 1);
    }
    Player_select_names[0][0] = '\0';
    Player_select_damaged[0] = 0;
    Player_select_count++;
    Player_select_selected = 0;
    // The input box sits on the first row of the list, so the view goes back to the top, where the
    // blank entry is.
    Player_select_top = 0;
    network_settings.protocol = 1;

    player_select_set_input_mode(1);
    const int *lc = Player_select_list_coords[player_select_res()];
    Player_select_input_box.set_focus();
    Player_select_input_box.set_text("");
    Player_select_input_box.update_dimensions(lc[0], lc[1], lc[2], gr_get_font_height());
    return 1;
}

static void player_select_cancel_create()
{
    // Undoes player_select_begin_create: blank, A, B with count 3 becomes A, B with count 2. The
    // last move reads the entry just past the new count, which still holds its name. The selection
    // stays at entry 0 when names remain.
    Player_select_count--;
    if (Player_select_count <= 0) {
        Player_select_count = 0;
        Player_select_selected = -1;
    } else {
        for (int i = 0; i < Player_select_count; i++) {
            player_select_move_name(i, i + 1);
        }
    }
    player_select_set_input_mode(0);
    player_select_set_notice("");
    player_select_set_prompt("");
    Player_select_auto_accept = 0;
}

// Makes Players[0] the cleared current record, in use.
static void player_select_fresh_player()
{
    // This screen works with a single player record, so whatever pilot was in it is gone after
    // this call.
    Player_num = 0;
    Player = &Players[0];
    // A record that never held a pilot has no insignia to let go.
    if (Player->squad_image[0] && Player->squad_bitmap >= 0) {
        bm_release(Player->squad_bitmap);
    }
    *Player = player();
    // -1 marks "no insignia"; 0 would pass the handle test above as a bitmap to release.
    Player->squad_bitmap = -1;
    Player->flags |= PLAYER_FLAG_IN_USE;
}

// Removes name i; the selection stays in range.
static void player_select_remove_name(int i)
{
    // With A, B, C and B selected, removing B leaves A, C with C selected. Removing the last entry
    // moves the selection up by one, and removing the only one makes it -1.
    for (int k = i; k < Player_select_count - 1; k++) {
        player_select_move_name(k, k + 1);
    }
    Player_select_count--;
    if (Player_select_selected >= Player_select_count) {
        Player_select_selected = Player_select_count - 1;
    }
}

static void player_select_delete_pilot()
{
    if (Player_select_selected < 0 || Player_select_selected >= Player_select_count) {
        return;
    }
    // Points into the list itself, so the name must not be removed from the list until the last
    // use of callsign.
    const char *callsign = Player_select_names[Player_select_selected];
    char file[PLAYER_SELECT_NAME_LEN + 8];
    std::snprintf(file, sizeof(file), "%s%s", callsign, Player_select_mode ? ".plr" : ".pl2");
    const int path_type = Player_select_mode ? CF_TYPE_MULTI_PLAYERS : CF_TYPE_SINGLE_PLAYERS;
    // Tries again for as long as the player answers Retry. Any other answer returns with the list
    // entry and the campaign saves untouched.
    while (!cf_delete(file, path_type)) {
        const int choice = popup(POPUP_TITLE_RED | POPUP_TITLE_LARGE, 2, XSTR("&Retry", 41), XSTR("&Cancel", 504),
                                 "%s", XSTR("Error\nFailed to delete pilot file.  File may be read-only.\n", 42));
        if (choice != 0) {
            return;
        }
    }
    // The saves go only once the pilot file is gone. The list entry goes last, because callsign
    // still points at it here.
    mission_campaign_delete_all_saves(callsign, Player_select_mode);
    player_select_remove_name(Player_select_selected);
}

// Enter during the callsign input.
static void player_select_accept_callsign()
{
    // Sized to the character limit given to the input box in player_select_init plus the
    // terminator; the two must stay in step.
    char typed[PLAYER_SELECT_CALLSIGN_CHARS + 1];
    Player_select_input_box.get_text(typed);
    char callsign[PLAYER_SELECT_NAME_LEN];
    bool valid = player_select_check_callsign(typed, callsign) == CALLSIGN_OK;
    if (valid) {
        // Starts at 1 because entry 0 is the blank placeholder. The comparison ignores case, so
        // "ace" clashes with "Ace".
        for (int i = 1; i < Player_select_count; i++) {
            if (strcasecmp(callsign, Player_select_names[i]) != 0) {
                continue;
            }
            if (pilot_duplicate_warning()) {
                // The delete works on the selection, so it is pointed at the old pilot for the
                // call and then set back to the placeholder. Entry 0 does not move, since only the
                // names behind the removed one shift.
                Player_select_selected = i;
                player_select_delete_pilot();
                Player_select_selected = 0;
                // The old file may have stayed (read-only): overwrite it.
            } else {
                valid = false;
            }
            break;
        }
    }
    // A bad callsign or a declined overwrite leaves the input mode on, so the player can correct
    // the name.
    if (!valid) {
        gamesnd_play_interface_sound(10);
        return;
    }

    engine_strlcpy(Player_select_names[0], callsign, PLAYER_SELECT_NAME_LEN);
    // When cloning, Player already holds the pilot that was read, and that record must survive to
    // be saved under the new name. A fresh record is made only when there is none.
    if (!Player) {
        player_select_fresh_player();
    }
    // Clears the whole field first, so a shorter name leaves nothing of a longer one behind it, as
    // when "Maverick" is cloned to "Ace".
    std::memset(Player->callsign, 0, sizeof(Player->callsign));
    engine_strlcpy(Player->callsign, callsign, sizeof(Player->callsign));
    pilot_new_defaults(Player, Player_select_clone ? 0 : 1);
    if (Player_select_mode) {
        // The scoring record keeps no flag word: only the pilot's kind marks
        // a new multiplayer pilot.
        Player->flags |= PLAYER_FLAG_IS_MULTI;
    }
    pilot_save_with_retry(Player);
    // The new pilot is on disk but not current. Accepting it reads it back from its file, like any
    // other entry in the list.
    player_select_fresh_player();
    Player->flags = 0;
    Player = nullptr;
    Player_select_selected = 0;
    player_select_set_input_mode(0);
    player_select_set_notice("");
    player_select_set_prompt("");
}

// Reads the pilot of list entry i into a fresh current record: 1 when read.
// A pilot that cannot be read is refused in a popup naming its file, the file
// left as it is, and no pilot is current.
static int player_select_read_pilot(int i)
{
    const char *callsign = Player_select_names[i];
    // The pilot file calls take 1 for single player, the reverse of Player_select_mode.
    const int single = Player_select_mode ? 0 : 1;
    player_select_fresh_player();
    const int result = pilot_file_read(callsign, single, Player);
    if (result == 0) {
        return 1;
    }
    char file[PLAYER_SELECT_NAME_LEN + 8];
    std::snprintf(file, sizeof(file), "%s.pl2", callsign);
    // Chooses the file name to show. A single player pilot is named as ".pl2" when that file
    // exists; otherwise, and for multiplayer, the ".plr" name is used.
    if (!single || !cf_exists(file, CF_TYPE_SINGLE_PLAYERS)) {
        std::snprintf(file, sizeof(file), "%s.plr", callsign);
    }
    const char *reason = result == EPROTO ? XSTR("it is of a version this game does not read", -1)
                         : result == ENOENT ? XSTR("it is missing", -1)
                                            : XSTR("it is damaged or cut short", -1);
    popup_notice(XSTR("This pilot file cannot be read: \"%s\" (%s).\nIt is left on disk as it is. Choose another "
                      "pilot or create a new one.",
                      -1),
                 file, reason);
    // A failed read may have filled part of the record, so it is cleared again before Player is
    // set to null.
    player_select_fresh_player();
    Player->flags = 0;
    Player = nullptr;
    return 0;
}

// ---------------------------------------------------------------- buttons and keys

static void player_select_disable_buttons()
{
    for (ui_button_info &b : Player_select_buttons[player_select_res()]) {
        b.button.disable();
    }
}

// Carries out one button, whether it was clicked, pressed by hotkey or called for by a key or
// double click. The cases that change the mode or start a creation alter the list, so indices
// taken before the call may no longer fit.
static void player_select_button_pressed(int n)
{
    const int lines = Player_select_max_lines[player_select_res()];
    switch (n) {
    case PS_CREATE:
        if (Player_select_count >= PLAYER_SELECT_MAX_PILOTS) {
            player_select_set_notice(XSTR("You already have the maximum # of pilots!", 379));
            gamesnd_play_interface_sound(10);
            break;
        }
        player_select_begin_create();
        Player_select_clone = 0;
        player_select_set_notice(XSTR("Type Callsign and Press Enter", 381));
        player_select_disable_buttons();
        break;

    case PS_CLONE:
        if (Player_select_count >= PLAYER_SELECT_MAX_PILOTS) {
            player_select_set_notice(XSTR("You already have the maximum # of pilots!", 379));
            gamesnd_play_interface_sound(10);
            break;
        }
        if (Player_select_selected < 0 || Player_select_selected >= Player_select_count) {
            break;
        }
        // The pilot is read into Player before the callsign is typed;
        // player_select_accept_callsign then finds a record and saves it under the new name.
        if (!player_select_read_pilot(Player_select_selected)) {
            break;
        }
        if (!Player_select_mode) {
            mission_campaign_load_for_player(nullptr);
        }
        // Set before the creation starts and taken back if it fails, so that a later new pilot
        // gets its defaults.
        Player_select_clone = 1;
        if (player_select_begin_create()) {
            player_select_set_notice(XSTR("Type Callsign and Press Enter", 381));
            player_select_disable_buttons();
        } else {
            player_select_set_notice(XSTR("Error creating new pilot file!", 380));
            Player_select_clone = 0;
            player_select_fresh_player();
            Player->flags = 0;
            Player = nullptr;
        }
        break;

    case PS_REMOVE:
        player_select_set_notice("");
        if (Player_select_selected >= 0 && Player_select_selected < Player_select_count) {
            const int choice = popup(POPUP_TITLE_RED | POPUP_TITLE_LARGE, 2, XSTR("&No", 506), XSTR("&Yes", 505),
                                     "%s", XSTR("Warning!\n\nAre you sure you wish to delete this pilot?", 382));
            // "No" is the first choice and so is 0. Only 1 deletes, and any other result of the
            // popup keeps the pilot.
            if (choice == 1) {
                player_select_delete_pilot();
            }
        }
        break;

    case PS_UP:
        player_select_set_notice("");
        if (Player_select_selected < 0) {
            break;
        }
        if (Player_select_selected > 0) {
            Player_select_selected--;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        // Scrolls up only when the selection has left the visible rows at the top.
        if (Player_select_selected < Player_select_top) {
            Player_select_top = Player_select_selected;
        }
        break;

    case PS_DOWN:
        player_select_set_notice("");
        if (Player_select_selected < Player_select_count - 1) {
            Player_select_selected++;
            gamesnd_play_interface_sound(9);
        } else {
            gamesnd_play_interface_sound(10);
        }
        // With 8 rows and the view at 0, moving to entry 8 sets the top to 1, so rows 1 to 8 are
        // shown.
        if (Player_select_selected >= Player_select_top + lines) {
            Player_select_top++;
        }
        break;

    case PS_ACCEPT:
        // An automatic accept happens once, whatever comes of it.
        Player_select_auto_accept = 0;
        if (Player_select_selected < 0 || Player_select_selected >= Player_select_count) {
            popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s",
                  XSTR("You must select a valid pilot first", 378));
            break;
        }
        // A nonzero result ends this accept, and the player stays on the screen to choose again.
        if (pilot_offer_conversion(Player_select_names[Player_select_selected], Player_select_mode ? 0 : 1)) {
            break;
        }
        // Read here, while the screen can still say why a pilot is refused.
        if (!player_select_read_pilot(Player_select_selected)) {
            gamesnd_play_interface_sound(10);
            break;
        }
        if (!Player_select_mode) {
            mission_campaign_load_for_player(nullptr);
        }
        // Tells player_select_close that Player already holds the chosen pilot, so the file is not
        // read a second time.
        Player_select_pilot_ready = 1;
        gameseq_post_event(GS_EVENT_MAIN_MENU);
        gamesnd_play_interface_sound(7);
        break;

    case PS_SINGLE:
        player_select_set_notice("");
        Player_select_auto_accept = 0;
        if (!Player_select_mode) {
            gamesnd_play_interface_sound(10);
            break;
        }
        gamesnd_play_interface_sound(18);
        // Set before the list is built. An empty list adds its own text to the prompt line, so
        // both can be seen.
        player_select_set_notice(XSTR("Single Player Mode", 376));
        player_select_build_list(0);
        break;

    case PS_MULTI:
        player_select_set_notice("");
        Player_select_auto_accept = 0;
        if (Multiplayer_disabled) {
            game_feature_disabled_popup();
            break;
        }
        if (Player_select_mode) {
            gamesnd_play_interface_sound(10);
            break;
        }
        gamesnd_play_interface_sound(18);
        player_select_set_notice(XSTR("Multiplayer Mode", 377));
        player_select_build_list(1);
        break;

    default:
        break;
    }
}

// Handles a frame without callsign input: first the buttons, then the keys that have no button,
// then clicks on the list.
static void player_select_process_keys(int key)
{
    ui_button_info *buttons = Player_select_buttons[player_select_res()];
    for (int i = 0; i < PLAYER_SELECT_NUM_BUTTONS; i++) {
        if (buttons[i].button.pressed()) {
            player_select_button_pressed(i);
        }
    }

    if (key == KEY_DELETE && Player_select_selected >= 0) {
        const int choice = popup(POPUP_AFFIRMATIVE_ICON | POPUP_NEGATIVE_ICON, 2, XSTR("&No", 506),
                                 XSTR("&Yes", 505), "%s", XSTR("Are you sure you want to delete this pilot?", 383));
        if (choice == 1) {
            player_select_delete_pilot();
        }
    }
    // Plain Enter reaches PS_ACCEPT as that button's hotkey; Ctrl+Enter has to be matched here.
    if (key == (KEY_CTRLED_BIT | KEY_ENTER)) {
        player_select_button_pressed(PS_ACCEPT);
    }
    if (key == KEY_ESC) {
        gameseq_post_event(GS_EVENT_QUIT_GAME);
    }

    if (Player_select_list_button.pressed()) {
        const int font_h = gr_get_font_height();
        int mouse_y = 0;
        Player_select_list_button.get_mouse_pos(nullptr, &mouse_y);
        const int line = font_h > 0 ? mouse_y / font_h : -1;
        if (line >= 0 && Player_select_top + line < Player_select_count) {
            Player_select_selected = Player_select_top + line;
        }
    }
    // Runs after the click handling, so a double click accepts the entry that the click has just
    // selected.
    if (Player_select_list_button.double_clicked() && Player_select_selected >= 0 &&
        Player_select_selected < Player_select_count) {
        player_select_button_pressed(PS_ACCEPT);
    }
}

static void player_select_process_input(int key)
{
    // During input Escape drops only the new pilot. The quit event is posted from
    // player_select_process_keys, which is not called in the same frame.
    if (key == KEY_ESC) {
        player_select_cancel_create();
    } else if (key == KEY_ENTER) {
        player_select_accept_callsign();
    } else if (key > 0) {
        player_select_set_prompt("");
    }
}

// ---------------------------------------------------------------- the frame

static void player_select_draw_list()
{
    const int res = player_select_res();
    const int *lc = Player_select_list_coords[res];
    const int font_h = gr_get_font_height();
    // Stops at the last row of the view or at the end of the list, whichever comes first. During
    // input the blank entry 0 draws nothing under the input box.
    for (int i = 0; i < Player_select_max_lines[res] && Player_select_top + i < Player_select_count; i++) {
        const int n = Player_select_top + i;
        if (n == Player_select_selected) {
            gr_set_color(255, 255, 255);
        } else {
            gr_set_color(105, 105, 105);
        }
        if (Player_select_damaged[n]) {
            char line[PLAYER_SELECT_NAME_LEN + 40];
            // The mark is part of a translated format, so a translation has to keep its %s. The 40
            // extra bytes are for the text around the name, and a longer one is cut.
            std::snprintf(line, sizeof(line), XSTR("%s (damaged)", -1), Player_select_names[n]);
            gr_screen.gf_string(lc[0], lc[1] + i * font_h, line, true);
        } else {
            gr_screen.gf_string(lc[0], lc[1] + i * font_h, Player_select_names[n], true);
        }
    }
}

static void player_select_draw_version()
{
    char version[256];
    game_version_text(version, (int)sizeof(version));
    gr_set_color(105, 105, 105);
    // Two text lines and 2 pixels above the bottom edge: with a height of 480 and a font height of
    // 10 this is y 458.
    gr_screen.gf_string(0x8000, gr_screen.max_h_unscaled - 2 * gr_get_font_height() - 2, version, true);
}

static void player_select_draw_texts()
{
    const int res = player_select_res();
    gr_set_color(255, 255, 255);
    if (Player_select_notice[0]) {
        gr_screen.gf_string(0x8000, Player_select_notice_y[res], Player_select_notice, true);
    }
    if (Player_select_prompt[0]) {
        gr_screen.gf_string(0x8000, Player_select_prompt_y[res], Player_select_prompt, true);
    }
}

void player_select_init()
{
    const int res = player_select_res();
    main_hall_start_ambient();
    // Cleared at each opening, so the second_hall command holds only for the visit in which it was
    // given.
    Player_select_second_hall = 0;
    Player_select_screen_active = 1;
    Player_select_quit = 0;
    Player_select_pilot_ready = 0;
    Player_select_auto_accept = 0;
    Player_select_clone = 0;
    Player_select_count = 0;
    Player_select_selected = -1;
    Player_select_top = 0;
    player_select_set_notice("");
    player_select_set_prompt("");

    Player_select_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Player_select_window.set_mask_bmap(Player_select_mask_name[res]);
    // The window must exist before its controls are created on it, and each hotspot number refers
    // to the mask set just above.
    for (ui_button_info &b : Player_select_buttons[res]) {
        b.button.create(&Player_select_window, "", b.x, b.y, 60, 30, 1, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name);
        b.button.link_hotspot(b.hotspot);
    }
    for (const player_select_label &l : Player_select_labels) {
        const ui_button_info &b = Player_select_buttons[res][l.button];
        Player_select_window.add_xstr(l.text, l.id, b.text_x, b.text_y, &Player_select_buttons[res][l.button].button,
                                      l.colour_set);
    }
    Player_select_window.add_xstr("Choose Pilot", 1436, Player_select_title_coords[res][0],
                                  Player_select_title_coords[res][1], nullptr, UI_XSTR_COLOR_GREEN);

    const int *lc = Player_select_list_coords[res];
    Player_select_list_button.create(&Player_select_window, "", lc[0], lc[1], lc[2], lc[3], 0, 1);
    Player_select_list_button.hide();

    Player_select_input_box.create(&Player_select_window, lc[0], lc[1], lc[2], PLAYER_SELECT_CALLSIGN_CHARS, "",
                                   INPUTBOX_NO_BACKGROUND | INPUTBOX_PASS_KEYS | INPUTBOX_LETTER_FIRST);
    Player_select_input_box.set_valid_chars(Callsign_valid_chars);
    Player_select_input_box.hide();
    Player_select_input_box.disable();

    // Must come before player_select_build_list, which may switch the input on for an empty list;
    // the other way round would switch it off again.
    player_select_set_input_mode(0);
    Player_select_buttons[res][PS_UP].button.set_hotkey(KEY_UP);
    Player_select_buttons[res][PS_DOWN].button.set_hotkey(KEY_DOWN);

    Player_select_background = bm_load(Player_select_background_name[res]);

    // Lets the build below record the number of pilots found at opening.
    Player_select_initial_count = -1;

    char callsign[PLAYER_SELECT_NAME_LEN];
    int multi = 0;
    const char *last = settings_read_string(nullptr, "LastPlayer", nullptr);
    // Only the kind is used here, to open the screen in the mode last played. The callsign is not
    // looked up, and the list selects its first entry. A missing setting gives a null value, which
    // counts as single player.
    player_select_parse_last_player(last, callsign, &multi);
    player_select_build_list(multi && !Multiplayer_disabled ? 1 : 0);

    // A count of 1 together with input mode means that the only entry is the placeholder, so no
    // pilot was found.
    if (Player_select_count == 1 && Player_select_input_mode) {
        Player_select_auto_accept = 1;
    }
}

// One frame: the window reads the input, the mode keys are handled, the screen is drawn, and only
// then are buttons and keys acted on. A change made by a button therefore shows in the list from
// the next frame, while notice and prompt are drawn last and show at once.
void player_select_do_frame()
{
    if (Player_select_input_mode) {
        Player_select_input_box.set_focus();
    }

    const int key = Player_select_window.process();
    if (key) {
        cheat_code_key(key);
    }

    // Only Escape outside the input mode quits. The flag is set here and
    // player_select_process_keys posts the event later in the same frame.
    if (key == KEY_ESC && !Player_select_input_mode) {
        Player_select_quit = 1;
    }
    // Tab switches between the two lists. It is refused with the fail sound while a callsign is
    // typed.
    if (key == KEY_TAB) {
        if (Player_select_input_mode) {
            gamesnd_play_interface_sound(10);
        } else {
            gamesnd_play_interface_sound(18);
            if (Player_select_mode) {
                player_select_set_notice(XSTR("Single-Player Mode", 376));
                player_select_build_list(0);
            } else {
                player_select_set_notice(XSTR("Multiplayer Mode", 377));
                player_select_build_list(1);
            }
        }
    }

    if (Player_select_background >= 0) {
        gr_screen.gf_set_bitmap(Player_select_background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    } else {
        gr_screen.gf_clear();
    }

    const int res = player_select_res();
    // Pressed anew in each frame until PS_ACCEPT clears the flag. Buttons are looked at only
    // outside input mode, so the press is acted on once the first pilot has been created.
    if (Player_select_auto_accept) {
        Player_select_buttons[res][PS_ACCEPT].button.press_button();
    }

    Player_select_window.draw();
    // Drawn after the window so that the forced frame lies on top and shows which mode is active.
    Player_select_buttons[res][Player_select_mode ? PS_MULTI : PS_SINGLE].button.draw_forced(2);

    player_select_draw_list();
    player_select_draw_version();

    if (Player_select_input_mode) {
        player_select_process_input(key);
    } else {
        player_select_process_keys(key);
    }

    player_select_draw_texts();
    gr_flip();
}

void player_select_close()
{
    Player_select_window.destroy();
    // Takes the placeholder out of the list, so that the blank name is not read as a pilot below.
    if (Player_select_input_mode) {
        player_select_cancel_create();
    }
    if (Player_select_background >= 0) {
        bm_release(Player_select_background);
        Player_select_background = -1;
    }

    // Quitting leaves no pilot current and skips the read.
    if (Player_select_quit) {
        Player = nullptr;
        Player_select_screen_active = 0;
        return;
    }
    if (Player_select_selected < 0 || Player_select_selected >= Player_select_count) {
        // Left for another screen without a pilot: the screens after this
        // one read the current record, so they get an empty one.
        player_select_fresh_player();
        Player_select_screen_active = 0;
        return;
    }

    // The screen can also be left without PS_ACCEPT having run. The selected pilot is then read
    // here, with the same campaign load as in an accept.
    if (!Player_select_pilot_ready || !Player) {
        if (!player_select_read_pilot(Player_select_selected)) {
            // Nothing else is open to go back to: the screens after this one
            // get an empty record.
            player_select_fresh_player();
            Player_select_screen_active = 0;
            return;
        }
        if (!Player_select_mode) {
            mission_campaign_load_for_player(nullptr);
        }
    }
    Player_select_pilot_ready = 0;
    Player->flags |= PLAYER_FLAG_IN_USE;
    // Applied after the read, which would otherwise overwrite the hall with the one from the pilot
    // file.
    if (Player_select_second_hall) {
        Player->main_hall = 1;
    }
    free_parse_text();
    Player_select_screen_active = 0;
}

// Makes the last pilot current without the selection screen. It applies only when one of the four
// command line options tested here is given. Returns 1 with Player set, or 0 when the pilot is
// unknown, not listed or cannot be read.
int player_select_last_pilot()
{
    if (!Cmdline_auto_multi && !Cmdline_startgame && !Cmdline_connect && !Cmdline_almission[0]) {
        return 0;
    }
    char callsign[PLAYER_SELECT_NAME_LEN];
    int multi = 0;
    if (!player_select_parse_last_player(settings_read_string(nullptr, "LastPlayer", nullptr), callsign, &multi)) {
        return 0;
    }
    char names[PLAYER_SELECT_MAX_PILOTS][PLAYER_SELECT_NAME_LEN];
    const int count = player_select_list_files(multi, names);
    int found = -1;
    for (int i = 0; i < count; i++) {
        // Compared exactly, case included, unlike the check for duplicates when a pilot is
        // created.
        if (!std::strcmp(names[i], callsign)) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        return 0;
    }
    player_select_fresh_player();
    // The listing lets damaged pilots through, so the read can still fail. In that case Player
    // goes back to null and no popup is shown.
    if (pilot_file_read(callsign, multi ? 0 : 1, Player) != 0) {
        Player->flags = 0;
        Player = nullptr;
        return 0;
    }
    if (!multi) {
        mission_campaign_load_for_player(nullptr);
    }
    Player->flags |= PLAYER_FLAG_IN_USE;
    return 1;
}

CONSOLE_COMMAND(second_hall, "Starts the pilot chosen on the pilot screen in the second main hall")
{
    // Refused silently outside the pilot screen. The choice takes effect when player_select_close
    // has the pilot.
    if (console_process && gameseq_get_state() == GS_STATE_INITIAL_PLAYER_SELECT) {
        Player_select_second_hall = 1;
        console_printf("The chosen pilot will start in the second main hall.\n");
    }
}
// --- New-user tips ---

char *Player_tips[MAX_PLAYER_TIPS];
// The first Num_player_tips entries of Player_tips are allocated strings owned by this module;
// player_tips_close frees them.
int Num_player_tips = 0;
int Player_tips_shown = 0;

void player_tips_init()
{
    // Frees the tips of an earlier call, so that calling this again replaces the list.
    player_tips_close();
    lcl_externalization_open();
    try {
        read_file_text("tips.tbl", CF_TYPE_TABLES);
        reset_parse();
        // Reads up to "#end" or until the table is full; further tips are then ignored.
        while (!optional_string("#end") && Num_player_tips < MAX_PLAYER_TIPS) {
            required_string("+Tip:");
            char *tip = stuff_string_alloc(STUFF_NAME, nullptr, PLAYER_TIP_MAX_CHARS + 1);
            // A tip without a string is passed over and takes no entry, so the list has no gaps.
            if (tip) {
                Player_tips[Num_player_tips++] = tip;
            }
        }
    } catch (const parse_abort_exception &abort) {
        // A parse error keeps the tips read so far. Execution goes on below, so the
        // externalization is closed in this case too.
        Warning(PARSE_ABORT_MESSAGE, "tips.tbl", abort.code);
    }
    lcl_externalization_close();
}

void player_tips_close()
{
    for (char *&tip : Player_tips) {
        // Each pointer is set to null after it is freed, so a second call cannot free the same
        // string twice.
        mem_free(tip);
        tip = nullptr;
    }
    Num_player_tips = 0;
}

void player_tips_popup()
{
    // Without a pilot the "don't show" answer could be kept nowhere, and
    // without tips there is nothing to show.
    if (!Player || !Player->show_tips || Player_tips_shown || Num_player_tips < 1) {
        return;
    }
    // Set before the popup opens. Later calls return at once, whatever the answer was.
    Player_tips_shown = 1;

    int tip = (int)rand_float_range(0.0f, (float)(Num_player_tips - 1));
    // Keeps the index inside the list whatever the conversion from float gives.
    if (tip < 0 || tip >= Num_player_tips) {
        tip = 0;
    }
    for (;;) {
        const int choice = popup(POPUP_PLAIN_ICONS | POPUP_TITLE_WHITE | POPUP_TITLE, 3, XSTR("&Ok", 669),
                                 XSTR("&Next", 1444), XSTR("Don't show me this again", 1443),
                                 XSTR("NEW USER TIP\n\n%s", 1565), Player_tips[tip]);
        if (choice == 1) {
            // Wraps around: with 5 tips, Next on index 4 shows index 0.
            tip = (tip + 1) % Num_player_tips;
            continue;
        }
        // The answer is saved to the pilot file at once, so it holds for the next start as well.
        // Every answer other than Next closes the popup.
        if (choice == 2) {
            Player->show_tips = 0;
            pilot_save_with_retry(Player);
        }
        return;
    }
}
