// The multiplayer tab of the options screen: protocol, the direct-connection
// address list, local broadcasts, the tracker login, the pilot's local
// options and the voice settings with a microphone test.

#include "network/optionsmulti.h"
#include "network/optionsmulti_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/alphacolors.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "network/multi_options.h"
#include "network/multi_voice.h"
#include "network/tsnet.h"
#include "osapi/osregistry.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "popup/contexthelp_internal.h"
#include "popup/popup.h"
#include "sound/ds.h"
#include "sound/rtvoice.h"
#include "tracker/tracker.h"
#include "tracker/tracker_internal.h"
#include "ui/ui.h"

#include <cstring>

// Holds the choices of the tab from options_multi_init until options_multi_accept, which alone
// hands them to the pilot, the network settings and the address file. If accept is not called, the
// next init loads the stored values again and the edits are gone.
options_multi_state Options_multi;

namespace {

options_multi_state &S = Options_multi;

// Played for a press that changes nothing, such as a step past the end of a list or a choice that
// is already set.
const int SOUND_REFUSED = 10;
const int SOUND_LIST_STEP = 9;
const int SOUND_CHANGE = 18;
const int SOUND_FIELD_DONE = 7;
const int SOUND_HIGHLIGHT = 17;

const int ADDRESS_ROWS = 5;
const int HEARING_ROWS = 6;
// Height in pixels of a row in both lists. clicked_row divides by it and the drawing loops
// multiply by it, so a click lands on the row that was drawn there.
const int ROW_HEIGHT = 10;

// Local option flags of the pilot kept by this tab.
const int FLAG_IMAGES = 0x01;
// Stored the other way round from the other flags: a set bit means voice is off, so a pilot whose
// flags are 0 starts with voice on.
const int FLAG_VOICE_OFF = 0x02;
const int FLAG_MULTIDATA = 0x10;

// One vertical line is drawn per column. During playback a column averages WAVE_SAMPLES_PLAYING
// bytes, so the picture spans 300 * 6 = 1800 bytes of the test buffer.
const int WAVE_COLUMNS = 300;
const int WAVE_Y = 240;
// The last byte a playing column may read.
const int WAVE_LAST_BYTE = 49149;
const int WAVE_SAMPLES_PLAYING = 6;

const int LOGIN_FLAGS = 0x407;
const int PASSWORD_FLAGS = 0x417;
const int ADDRESS_FLAGS = 7;

// In each pair, here and in the tables below, index 0 belongs to the low resolution and 1 to
// 1024x768; G.res is the index.
struct om_button {
    const char *name;  // base name; "2_" in front at 1024x768
    int x[2], y[2];
    int hotspot;
    UI_BUTTON button;
};

// These enumerators index the button tables below by position, so a new entry needs the same place
// in both.
enum {
    L_TCP, L_IPX, L_UP, L_DOWN, L_ADD, L_REMOVE, L_BROADCAST, L_TRACKER, L_VOICE_PAGE, L_GENERAL_PAGE, L_COUNT
};
enum { G_LOW, G_MEDIUM, G_HIGH, G_LAN, G_IMAGES_YES, G_IMAGES_NO, G_MULTIDATA, G_MISSIONS, G_NEVER, G_BEFORE, G_COUNT };
enum { V_MIC, V_ON, V_OFF, V_UP, V_DOWN, V_MUTE, V_COUNT };

om_button Left_buttons[L_COUNT] = {
    {"OMuB_07", {7, 12}, {66, 105}, 7, {}},      {"OMuB_08", {7, 12}, {84, 134}, 8, {}},
    {"OMuB_09", {1, 2}, {124, 198}, 9, {}},      {"OMuB_10", {1, 2}, {157, 252}, 10, {}},
    {"OMuB_11", {20, 32}, {207, 332}, 11, {}},   {"OMuB_12", {64, 103}, {207, 332}, 12, {}},
    {"OMuB_13", {9, 14}, {251, 402}, 13, {}},    {"OMuB_14", {9, 14}, {282, 452}, 14, {}},
    {"OMuB_15", {610, 976}, {53, 85}, 15, {}},   {"OMuB_16", {610, 976}, {72, 114}, 16, {}},
};
om_button General_buttons[G_COUNT] = {
    {"OGB_17", {598, 957}, {117, 188}, 17, {}}, {"OGB_18", {598, 957}, {139, 223}, 18, {}},
    {"OGB_19", {598, 957}, {161, 258}, 19, {}}, {"OGB_20", {598, 957}, {183, 293}, 20, {}},
    {"OGB_21", {549, 879}, {229, 366}, 21, {}}, {"OGB_22", {598, 957}, {229, 366}, 22, {}},
    {"OGB_23", {598, 957}, {286, 457}, 23, {}}, {"OGB_24", {598, 957}, {307, 491}, 24, {}},
    {"OGB_25", {598, 957}, {347, 555}, 25, {}}, {"OGB_26", {598, 957}, {368, 589}, 26, {}},
};
// Hotspots 17 and 19 to 23 are also used by the general page. The two pages can share them because
// only one page's buttons are enabled at a time and set_page_mask changes the mask along with
// them.
om_button Voice_buttons[V_COUNT] = {
    {"OVB_17", {562, 900}, {118, 189}, 17, {}}, {"OVB_19", {551, 882}, {208, 333}, 19, {}},
    {"OVB_20", {599, 959}, {208, 333}, 20, {}}, {"OVB_21", {614, 983}, {256, 410}, 21, {}},
    {"OVB_22", {614, 983}, {290, 464}, 22, {}}, {"OVB_23", {599, 959}, {354, 566}, 23, {}},
};

// Label owners: a button of a part (its index plus the part's base) or a
// part's anchor.
enum {
    // An owner is a base plus a button index, so a table must stay below 100 entries to keep the
    // ranges apart. OWN_GENERAL + G_LAN is 103, which label_owner turns back into
    // General_buttons[3].
    OWN_LEFT = 0,
    OWN_GENERAL = 100,
    OWN_VOICE = 200,
    OWN_LEFT_ANCHOR = 300,
    OWN_GENERAL_ANCHOR,
    OWN_VOICE_ANCHOR,
};

struct om_label {
    const char *text;
    int id;
    int x[2], y[2];
    int owner;
};

// "Broadcast Locally" keeps the id stored for it, which "/multidata" shares.
const om_label Labels[] = {
    {"TCP", 1378, {38, 61}, {70, 113}, OWN_LEFT + L_TCP},
    {"IPX", 1379, {38, 61}, {88, 141}, OWN_LEFT + L_IPX},
    {"IP Address", 1380, {30, 47}, {128, 206}, OWN_LEFT_ANCHOR},
    {"add", 1381, {22, 36}, {235, 375}, OWN_LEFT + L_ADD},
    {"rem.", 1382, {68, 109}, {235, 375}, OWN_LEFT + L_REMOVE},
    {"Broadcast Locally", 1397, {42, 68}, {260, 417}, OWN_LEFT + L_BROADCAST},
    {"TQO", 1383, {42, 68}, {291, 467}, OWN_LEFT + L_TRACKER},
    {"Login", 1384, {14, 23}, {309, 495}, OWN_LEFT_ANCHOR},
    {"Password", 1385, {14, 23}, {336, 538}, OWN_LEFT_ANCHOR},
    {"Squadron", 1386, {14, 23}, {363, 582}, OWN_LEFT_ANCHOR},
    {"Voice", 1528, {557, 921}, {60, 96}, OWN_LEFT + L_VOICE_PAGE},
    {"General", 1388, {542, 902}, {77, 123}, OWN_LEFT + L_GENERAL_PAGE},
    {"Object Update", 1391, {511, 818}, {104, 166}, OWN_GENERAL_ANCHOR},
    {"Low", 1160, {558, 913}, {127, 204}, OWN_GENERAL + G_LOW},
    {"Medium", 1161, {538, 892}, {149, 239}, OWN_GENERAL + G_MEDIUM},
    {"High", 1162, {556, 909}, {171, 274}, OWN_GENERAL + G_HIGH},
    {"Lan", 1392, {561, 916}, {193, 310}, OWN_GENERAL + G_LAN},
    {"Pilot / Squad Images", 1393, {463, 821}, {214, 345}, OWN_GENERAL_ANCHOR},
    {"Yes", 1394, {555, 887}, {257, 411}, OWN_GENERAL + G_IMAGES_YES},
    {"No", 1395, {604, 966}, {257, 411}, OWN_GENERAL + G_IMAGES_NO},
    {"Transfer Missions", 1396, {478, 844}, {271, 435}, OWN_GENERAL_ANCHOR},
    {"/multidata", 1397, {519, 858}, {292, 468}, OWN_GENERAL + G_MULTIDATA},
    {"/missions", 1398, {527, 870}, {314, 503}, OWN_GENERAL + G_MISSIONS},
    {"Flush Cache", 1399, {529, 886}, {334, 533}, OWN_GENERAL_ANCHOR},
    {"Never", 1400, {548, 897}, {355, 568}, OWN_GENERAL + G_NEVER},
    {"Before Game", 1401, {502, 849}, {377, 603}, OWN_GENERAL + G_BEFORE},
    {"Mic test", 1389, {567, 908}, {104, 166}, OWN_VOICE + V_MIC},
    {"Voice Quality", 1531, {439, 703}, {149, 239}, OWN_VOICE_ANCHOR},
    {"Voice Transmission", 1530, {439, 783}, {193, 310}, OWN_VOICE_ANCHOR},
    {"On", 1285, {556, 890}, {233, 373}, OWN_VOICE + V_ON},
    {"Off", 1286, {604, 967}, {233, 373}, OWN_VOICE + V_OFF},
    {"Mute", 1390, {594, 950}, {381, 609}, OWN_VOICE + V_MUTE},
};

struct om_box {
    int x[2], y[2], w[2];
};
const om_box Login_boxes[3] = {
    {{19, 31}, {322, 518}, {226, 361}},
    {{19, 31}, {350, 562}, {226, 361}},
    {{19, 31}, {378, 607}, {226, 361}},
};
const om_box Address_box = {{109, 132}, {128, 206}, {140, 261}};

struct om_area {
    int x[2], y[2], w[2], h[2];
};
const om_area Address_area = {{29, 46}, {137, 220}, {227, 364}, {67, 106}};
const om_area Hearing_area = {{377, 604}, {270, 432}, {232, 371}, {79, 127}};

const int Slider_x[2] = {429, 686};
const int Slider_y[2] = {162, 259};
const int SLIDER_HOTSPOT = 18;
const int SLIDER_LEVELS = 10;

// The first index is the resolution and the second the page, so OM_PAGE_GENERAL and OM_PAGE_VOICE
// must be usable as indices 0 and 1.
const char *const Backgrounds[2][2] = {{"OptionsMultiGen", "OptionsMultiVox"},
                                       {"2_OptionsMultiGen", "2_OptionsMultiVox"}};
const char *const Masks[2][2] = {{"OptionsMultiGen-M", "OptionsMultiVox-M"},
                                 {"2_OptionsMultiGen-M", "2_OptionsMultiVox-M"}};

// Gadgets and bitmaps of one visit of the options screen.
struct om_gadgets {
    // Belongs to the caller: options_multi_free only forgets the pointer. Null also tells
    // set_page_mask that there is nothing to set.
    UI_WINDOW *window = nullptr;
    int res = 0;
    int background[2] = {-1, -1};
    int mask[2] = {-1, -1};
    UI_INPUTBOX login[3];
    UI_INPUTBOX address;
    UI_BUTTON address_list;
    UI_BUTTON hearing_list;
    // Gadgets without size that own the labels which belong to no button, so that such a label is
    // shown and hidden with its part of the tab.
    UI_GADGET left_anchor, general_anchor, voice_anchor;
    UI_DOT_SLIDER_NEW quality;
};
om_gadgets G;

void play_highlight()
{
    gamesnd_play_interface_sound(SOUND_HIGHLIGHT);
}

void create_button(om_button &b)
{
    const int res = G.res;
    char name[MAX_FILENAME_LEN];
    snprintf(name, sizeof(name), "%s%s", res ? "2_" : "", b.name);
    // The size is a mere 1 by 1 because the clickable shape comes from the hotspot in the window's
    // mask bitmap, linked below.
    b.button.create(G.window, "", b.x[res], b.y[res], 1, 1, 0, 1);
    b.button.set_bmaps(name, 3, 1);
    b.button.set_highlight_action(play_highlight);
    b.button.link_hotspot(b.hotspot);
}

void show_buttons(om_button *table, int count, bool on)
{
    for (int i = 0; i < count; i++) {
        if (on) {
            table[i].button.enable();
            table[i].button.unhide();
        } else {
            table[i].button.hide();
            table[i].button.disable();
        }
    }
}

void show_gadget(UI_GADGET &g, bool on)
{
    if (on) {
        g.enable();
        g.unhide();
    } else {
        g.hide();
        g.disable();
    }
}

void show_login_fields()
{
    // The three boxes stay visible either way; with the tracker off they are disabled, so their
    // text can be seen but not edited.
    for (UI_INPUTBOX &box : G.login) {
        box.unhide();
        if (S.tracker_on) {
            box.enable();
        } else {
            box.disable();
        }
    }
}

UI_GADGET *label_owner(int owner)
{
    // The anchors have the highest numbers and must be tested first. Otherwise 300 would pass the
    // OWN_VOICE test and index Voice_buttons[100], far outside the table.
    if (owner == OWN_LEFT_ANCHOR) {
        return &G.left_anchor;
    }
    if (owner == OWN_GENERAL_ANCHOR) {
        return &G.general_anchor;
    }
    if (owner == OWN_VOICE_ANCHOR) {
        return &G.voice_anchor;
    }
    if (owner >= OWN_VOICE) {
        return &Voice_buttons[owner - OWN_VOICE].button;
    }
    if (owner >= OWN_GENERAL) {
        return &General_buttons[owner - OWN_GENERAL].button;
    }
    return &Left_buttons[owner - OWN_LEFT].button;
}

void set_page_mask(int page)
{
    // A mask that failed to load is left out, and the window keeps the one it had.
    if (G.window && G.mask[page] >= 0) {
        G.window->set_mask_bmap_id(G.mask[page], Masks[G.res][page]);
    }
}

void show_message(const char *text)
{
    snprintf(S.message, sizeof(S.message), "%s", text);
    // message_frame shows the text until this time. A new message replaces the old one and starts
    // the full period again.
    S.message_until = timestamp(OM_MESSAGE_MS);
}

bool connected_to_game()
{
    // The null test matters: the options screen can be open with no local network player at all.
    return local_net_player && (local_net_player->flags & NPF_CONNECTED);
}

// Lists the other connected players whose voice can be muted, leaving out the local player and a
// standalone server's entry. Outside a game the list stays empty and the selection is -1.
void build_hearing_list()
{
    S.hearing_count = 0;
    if (connected_to_game()) {
        const int mask = multi_voice_mute_mask();
        for (int i = 0; i < MAX_NET_PLAYERS; i++) {
            const net_player &np = net_players[i];
            if (!(np.flags & NPF_CONNECTED) || &np == local_net_player ||
                multi_is_standalone_entry(np)) {
                continue;
            }
            S.hearing[S.hearing_count].net_index = i;
            // Bit i of the mask belongs to net_players[i], and a set bit means the player is
            // heard. With bit 2 clear, player 2 enters the list with hear 0.
            S.hearing[S.hearing_count].hear = (mask >> i) & 1;
            S.hearing_count++;
        }
    }
    S.hearing_selected = S.hearing_count > 0 ? 0 : -1;
    S.hearing_top = 0;
}

void mic_reset()
{
    // Only a running playback is stopped here. A recording goes on until multi_voice_test_stop, so
    // the callers that leave the voice page or the tab call both.
    if (S.play_handle >= 0) {
        voice_stop_playback();
    }
    S.mic_state = OM_MIC_IDLE;
    S.test_filled = 0;
    S.chunk_length = 0;
    S.play_handle = -1;
}

void close_address_input()
{
    // The typed text is lost here, so whoever wants it must read it before this call, as left_keys
    // does on Enter.
    G.address.set_text("");
    G.address.clear_focus();
    G.address.hide();
    G.address.disable();
    S.address_input_open = 0;
}

void show_general(bool on)
{
    show_buttons(General_buttons, G_COUNT, on);
    show_gadget(G.general_anchor, on);
}

void show_voice(bool on)
{
    show_buttons(Voice_buttons, V_COUNT, on);
    show_gadget(G.voice_anchor, on);
    show_gadget(G.quality, on);
    show_gadget(G.hearing_list, on);
    // The list gadget serves only as a click area. It stays enabled to report presses but is
    // hidden, as voice_frame draws the names itself.
    G.hearing_list.hide();
}

int verify_address()
{
    // Sized for the limit of OM_ADDRESS_LEN characters given to the box when it was created, plus
    // the terminator.
    char text[OM_ADDRESS_LEN + 1];
    G.address.get_text(text);
    if (tsnet_host_text_valid(text)) {
        return OM_ADDRESS_OK;
    }
    // The popup stays open with this text in place of the progress message, because the 0 returned
    // below does not end the wait.
    popup_change_text(XSTR("Ip string is invalid!", 386));
    return 0;
}

// The popup asks the check once; afterwards it only waits for Cancel.
int Verify_checked = 0;
int verify_condition()
{
    if (Verify_checked) {
        return 0;
    }
    // Set before the check, so that each popup runs the check a single time whatever its result.
    // add_typed_address clears it again for the next popup.
    Verify_checked = 1;
    return verify_address();
}

void add_typed_address()
{
    char text[OM_ADDRESS_LEN + 1];
    // The text is read here for the list, while verify_address reads the box again for the check.
    // Both see the same address because the box is closed only after this method returns.
    G.address.get_text(text);
    Verify_checked = 0;
    // Any result other than OM_ADDRESS_OK, such as the player's Cancel after a failed check,
    // leaves the list as it was.
    if (popup_till_condition(verify_condition, XSTR("Cancel", 387), "%s", XSTR("Verifying ip address", 388)) ==
        OM_ADDRESS_OK) {
        options_multi_add_address(text);
    }
}

int focused_login_field()
{
    for (int i = 0; i < 3; i++) {
        // A click gives even a disabled box the focus; it takes no keys.
        if (G.login[i].has_focus() && !G.login[i].disabled()) {
            return i;
        }
    }
    return -1;
}

void draw_forced_unless_down(UI_BUTTON &b)
{
    // Shows a stored choice by drawing the button's pressed frame. A button held down by the mouse
    // is left to its own drawing.
    if (!b.button_down()) {
        b.draw_forced(UI_FRAME_DOWN);
    }
}

// Row under the pointer in a list area, -1 when the click was elsewhere.
int clicked_row(UI_BUTTON &area)
{
    if (!area.pressed()) {
        return -1;
    }
    int mx = 0, my = 0;
    area.get_mouse_pos(&mx, &my);
    // The position is relative to the area, so 27 pixels down is row 2. Negative values are caught
    // first, since -5 / 10 would round to row 0.
    return my < 0 ? -1 : my / ROW_HEIGHT;
}

void left_buttons_frame()
{
    // Only the first pressed button in table order is handled in a frame.
    int pressed = -1;
    for (int i = 0; i < L_COUNT && pressed < 0; i++) {
        if (Left_buttons[i].button.pressed()) {
            pressed = i;
        }
    }
    // Decides whether the common change sound follows the switch. Cases that did nothing, or that
    // already played a sound of their own, clear it.
    bool acted = true;
    // While an address is being typed, the list, broadcast and tracker buttons do nothing and stay
    // silent. The protocol and page buttons still work.
    const bool input_open = S.address_input_open != 0;
    switch (pressed) {
    case L_TCP:
    case L_IPX:
        S.protocol = pressed == L_TCP ? NET_TCP : 2;
        break;
    case L_UP:
        if (input_open) {
            // address_top is the entry in the first row, and the rows below it show lower indices.
            // Going up therefore raises the index, up to the newest entry at address_count - 1.
            acted = false;
        } else if (S.address_top >= S.address_count - 1) {
            gamesnd_play_interface_sound(SOUND_REFUSED);
            acted = false;
        } else {
            gamesnd_play_interface_sound(SOUND_LIST_STEP);
            S.address_top++;
        }
        break;
    case L_DOWN:
        if (input_open) {
            acted = false;
        } else if (S.address_top < ADDRESS_ROWS) {
            gamesnd_play_interface_sound(SOUND_REFUSED);
            acted = false;
        } else {
            gamesnd_play_interface_sound(SOUND_LIST_STEP);
            S.address_top--;
        }
        break;
    case L_ADD:
        if (input_open) {
            acted = false;
        } else {
            G.address.enable();
            G.address.unhide();
            G.address.set_text("");
            G.address.set_focus();
            S.address_input_open = 1;
        }
        break;
    case L_REMOVE:
        if (input_open) {
            acted = false;
        } else if (S.address_selected >= 0 && S.address_selected < S.address_count) {
            const int had = S.address_count;
            // Closes the gap by moving the later entries down one slot, which keeps their order
            // and leaves no hole for the file written on accept.
            for (int i = S.address_selected; i < S.address_count - 1; i++) {
                memcpy(S.addresses[i], S.addresses[i + 1], sizeof(S.addresses[i]));
            }
            S.address_count--;
            // Follows the entries that moved down. Removing entry 3 of 8 with the top at 7 leaves
            // 7 entries, the top at 6, still on the newest address, and entry 2 selected.
            S.address_top--;
            if (had <= 1) {
                // The last address is gone, so nothing is selected. In a longer list a selected
                // entry 0 stays at 0, which is now the following address.
                S.address_selected = -1;
            } else if (S.address_selected > 0) {
                S.address_selected--;
            }
        }
        break;
    case L_BROADCAST:
        if (input_open) {
            acted = false;
        } else {
            S.broadcast = !S.broadcast;
        }
        break;
    case L_TRACKER:
        if (input_open) {
            acted = false;
        } else {
            S.tracker_on = !S.tracker_on;
            show_login_fields();
        }
        break;
    case L_VOICE_PAGE:
        // A press on the page already open changes nothing, though the change sound is still
        // played.
        if (S.page != OM_PAGE_VOICE) {
            S.page = OM_PAGE_VOICE;
            show_general(false);
            show_voice(true);
            // The selection and scrolling start over on each visit, but the hear values changed
            // earlier remain until the list is built again by init.
            S.hearing_selected = S.hearing_count > 0 ? 0 : -1;
            S.hearing_top = 0;
            mic_reset();
            set_page_mask(OM_PAGE_VOICE);
        }
        break;
    case L_GENERAL_PAGE:
        if (S.page != OM_PAGE_GENERAL) {
            S.page = OM_PAGE_GENERAL;
            show_voice(false);
            mic_reset();
            // Needed because mic_frame runs on the voice page alone: after the switch nothing in
            // the frame code would end the test.
            multi_voice_test_stop();
            show_general(true);
            set_page_mask(OM_PAGE_GENERAL);
        }
        break;
    default:
        acted = false;
        break;
    }
    if (acted) {
        gamesnd_play_interface_sound(SOUND_CHANGE);
    }

    if (S.broadcast) {
        draw_forced_unless_down(Left_buttons[L_BROADCAST].button);
    }
    if (S.tracker_on) {
        draw_forced_unless_down(Left_buttons[L_TRACKER].button);
    }
}

void left_keys(int key)
{
    if (key == KEY_TAB) {
        const int f = focused_login_field();
        if (f >= 0) {
            // Goes from login to password to squadron and back to login: from field 2, (2 + 1) % 3
            // gives 0. With no usable field in focus, Tab does nothing.
            G.login[(f + 1) % 3].set_focus();
        }
    } else if (key == KEY_ENTER) {
        if (S.address_input_open) {
            // Must come before close_address_input, which empties the box this call reads from.
            add_typed_address();
            close_address_input();
        }
        for (UI_INPUTBOX &box : G.login) {
            // This test uses has_focus alone, so a disabled box that was clicked gives up the
            // focus as well.
            if (box.has_focus()) {
                box.clear_focus();
                gamesnd_play_interface_sound(SOUND_FIELD_DONE);
            }
        }
    } else if (key == KEY_ESC) {
        if (S.address_input_open) {
            close_address_input();
        }
    }
}

void left_frame(int key)
{
    // Buttons and keys are handled before the drawing below, so a change made in this frame is
    // already visible in it.
    left_buttons_frame();
    left_keys(key);

    draw_forced_unless_down(Left_buttons[S.protocol == NET_TCP ? L_TCP : L_IPX].button);
    draw_forced_unless_down(Left_buttons[S.page == OM_PAGE_VOICE ? L_VOICE_PAGE : L_GENERAL_PAGE].button);

    const int row = clicked_row(G.address_list);
    // The area is taller than its five rows: at the low resolution it has 67 pixels, so a click at
    // 55 gives row 5 and is dropped. The entry is also checked, because a short list leaves rows
    // empty.
    if (row >= 0 && row < ADDRESS_ROWS && S.address_top - row >= 0 && S.address_top - row < S.address_count) {
        S.address_selected = S.address_top - row;
    }

    const int res = G.res;
    // Row r shows entry address_top - r, so no more than address_top + 1 rows have an entry. A top
    // of 2 gives three rows, and the -1 of an empty list gives none.
    const int rows = S.address_top + 1 < ADDRESS_ROWS ? S.address_top + 1 : ADDRESS_ROWS;
    for (int r = 0; r < rows; r++) {
        const int entry = S.address_top - r;
        if (entry < 0 || entry >= S.address_count) {
            continue;
        }
        gr_set_color_record(entry == S.address_selected ? &alpha_color_bright_blue : &alpha_color_silver);
        char shown[OM_ADDRESS_LEN + 1];
        // The fitting below works on a copy, so the stored address, which is later written to the
        // file, keeps its full text.
        snprintf(shown, sizeof(shown), "%s", S.addresses[entry]);
        gr_force_fit_string(shown, OM_ADDRESS_LEN, Address_area.w[res]);
        gr_printf(Address_area.x[res], Address_area.y[res] + ROW_HEIGHT * r, "%s", shown);
    }

    const int f = focused_login_field();
    // The sound marks a field that newly gets the focus. Losing it is silent, but sets focus_field
    // to -1, so entering the same field again is heard.
    if (f >= 0 && f != S.focus_field) {
        gamesnd_play_interface_sound(SOUND_CHANGE);
    }
    S.focus_field = f;
}

void message_frame()
{
    // Zero means no message, which is why the time is cleared below as soon as it has passed.
    if (!S.message_until) {
        return;
    }
    if (timestamp_passed(S.message_until)) {
        S.message_until = 0;
        return;
    }
    int lengths[3];
    const char *starts[3];
    const int n = split_text_into_lines(S.message, 600, lengths, starts, 3);
    gr_set_color_record(&alpha_color_bright_blue);
    for (int i = 0; i < n; i++) {
        char line[OM_ADDRESS_LEN + 1];
        // The split returns pointers into the message together with lengths, not terminated
        // strings. Each piece is copied to get its own terminator and is cut if it would not fit
        // in line.
        const int len = lengths[i] < OM_ADDRESS_LEN ? lengths[i] : OM_ADDRESS_LEN;
        memcpy(line, starts[i], (size_t)len);
        line[len] = '\0';
        int w = 0;
        gr_get_string_size(&w, nullptr, line);
        gr_printf(300 - w / 2, 430 + 10 * i, "%s", line);
    }
}

// Sets a choice of the General page: sound 10 when it is already so.
void choose(int &value, int choice)
{
    if (value == choice) {
        gamesnd_play_interface_sound(SOUND_REFUSED);
        return;
    }
    value = choice;
    gamesnd_play_interface_sound(SOUND_CHANGE);
}

void general_frame()
{
    for (int i = 0; i < G_COUNT; i++) {
        if (!General_buttons[i].button.pressed()) {
            continue;
        }
        switch (i) {
        case G_LOW:
        case G_MEDIUM:
        case G_HIGH:
        case G_LAN: choose(S.obj_update_level, i - G_LOW); break;
        case G_IMAGES_YES: choose(S.images, 1); break;
        case G_IMAGES_NO: choose(S.images, 0); break;
        case G_MULTIDATA: choose(S.to_multidata, 1); break;
        case G_MISSIONS: choose(S.to_multidata, 0); break;
        case G_NEVER: choose(S.flush_cache, 0); break;
        case G_BEFORE: choose(S.flush_cache, 1); break;
        default: break;
        }
        // Ends the loop, not the switch, so one press is handled per frame.
        break;
    }
    // The level comes from the pilot's stored options and may lie outside the four buttons. Then
    // none of them is lit, where an unchecked index could reach past the group.
    if (S.obj_update_level >= 0 && S.obj_update_level <= 3) {
        draw_forced_unless_down(General_buttons[G_LOW + S.obj_update_level].button);
    }
    draw_forced_unless_down(General_buttons[S.images ? G_IMAGES_YES : G_IMAGES_NO].button);
    draw_forced_unless_down(General_buttons[S.to_multidata ? G_MULTIDATA : G_MISSIONS].button);
    draw_forced_unless_down(General_buttons[S.flush_cache ? G_BEFORE : G_NEVER].button);
}

void mic_button()
{
    // The test is for use outside a game only. A refusal leaves mic_state untouched and gives its
    // reason through show_message.
    if (connected_to_game()) {
        show_message(XSTR("Cannot test mic while in a multiplayer game!", 391));
        return;
    }
    if (!multi_voice_record_ok()) {
        show_message(XSTR("DirectSoundCapture could not be initialized. To initialize DirectSoundCapture your "
                          "sound card must be full duplex and your sound card drivers must support "
                          "DirectSoundCapture",
                          392));
        return;
    }
    if (multi_voice_test_running()) {
        return;
    }
    // Adding one makes slider level 0 quality 1, and level 9 quality 10. It is set before the
    // recording starts so that the test is encoded with the quality now on the slider.
    voice_set_codec_quality(G.quality.level + 1);
    // 128 is the middle of unsigned 8-bit samples, that is silence. Parts of the buffer that no
    // chunk fills thus draw as a flat line.
    memset(S.test_buffer, 128, sizeof(S.test_buffer));
    S.test_filled = 0;
    S.chunk_length = 0;
    S.mic_state = OM_MIC_RECORDING;
    multi_voice_test_start();
}

// The byte of the test buffer the playback has reached; the filled length
// once it no longer plays.
int play_position()
{
    const int channel = S.play_handle >= 0 ? ds_find_playing_channel(S.play_handle) : -1;
    if (channel < 0 || !ds_is_channel_playing(channel)) {
        // Reporting the filled length makes the end of playback look like a position past the last
        // byte, which is how mic_frame knows that the test is over.
        return S.test_filled;
    }
    return (int)ds_get_play_position(channel);
}

// Carries the test from recording to playback and back to idle. mic_button starts it,
// options_multi_voice_chunk fills the buffer meanwhile, and this method notices when each stage
// has ended.
void mic_frame()
{
    if (S.mic_state == OM_MIC_RECORDING) {
        // Runs before the test of multi_voice_test_running, so that a recording it ends is noticed
        // in this same frame.
        multi_voice_test_check_timeout();
        draw_forced_unless_down(Voice_buttons[V_MIC].button);
        if (!multi_voice_test_running()) {
            // Set first, as mic_reset returns it to idle when nothing was recorded or playback
            // cannot start.
            S.mic_state = OM_MIC_PLAYING;
            if (S.test_filled > 0) {
                voice_stop_playback();
                const int buffer = multi_voice_get_output_buffer();
                S.play_handle = buffer >= 0 ? voice_play_buffer(buffer, S.test_buffer, S.test_filled) : -1;
                if (S.play_handle < 0) {
                    show_message(XSTR("Error trying to playback recorded voice! Check your hardware", 390));
                    mic_reset();
                }
            } else {
                mic_reset();
            }
        }
    } else if (S.mic_state == OM_MIC_PLAYING) {
        if (play_position() >= S.test_filled) {
            mic_reset();
        }
    }
}

void voice_frame()
{
    for (int i = 0; i < V_COUNT; i++) {
        if (!Voice_buttons[i].button.pressed()) {
            continue;
        }
        switch (i) {
        case V_MIC: mic_button(); break;
        case V_ON:
        case V_OFF: {
            const int want = i == V_ON ? 1 : 0;
            // The old value must be compared before it is replaced below, or the refused sound
            // would be played every time.
            gamesnd_play_interface_sound(S.voice_on == want ? SOUND_REFUSED : SOUND_CHANGE);
            S.voice_on = want;
            break;
        }
        case V_UP:
            if (S.hearing_top == 0) {
                gamesnd_play_interface_sound(SOUND_REFUSED);
            } else {
                S.hearing_top--;
                gamesnd_play_interface_sound(SOUND_CHANGE);
            }
            break;
        case V_DOWN:
            if (S.hearing_count < HEARING_ROWS || S.hearing_count - S.hearing_top < HEARING_ROWS) {
                gamesnd_play_interface_sound(SOUND_REFUSED);
            } else {
                S.hearing_top++;
                gamesnd_play_interface_sound(SOUND_CHANGE);
            }
            break;
        case V_MUTE:
            if (S.hearing_selected >= 0 && S.hearing_selected < S.hearing_count) {
                // Changes the list entry only; the mask that does the muting is built from the
                // entries in options_multi_accept.
                S.hearing[S.hearing_selected].hear = !S.hearing[S.hearing_selected].hear;
                gamesnd_play_interface_sound(SOUND_CHANGE);
            } else {
                gamesnd_play_interface_sound(SOUND_REFUSED);
            }
            break;
        default: break;
        }
        break;
    }
    draw_forced_unless_down(Voice_buttons[S.voice_on ? V_ON : V_OFF].button);
    // The mute button shows the state of the selected player, so it appears pressed or released as
    // the selection moves.
    if (S.hearing_selected >= 0 && S.hearing_selected < S.hearing_count && !S.hearing[S.hearing_selected].hear) {
        draw_forced_unless_down(Voice_buttons[V_MUTE].button);
    }

    const int row = clicked_row(G.hearing_list);
    // Rows count downward from hearing_top here, unlike the address list: with the top at 2, a
    // click on row 1 selects entry 3. Rows below the last player are ignored.
    if (row >= 0 && row < HEARING_ROWS && S.hearing_top + row < S.hearing_count) {
        S.hearing_selected = S.hearing_top + row;
    }
    const int res = G.res;
    for (int r = 0; r < HEARING_ROWS && S.hearing_top + r < S.hearing_count; r++) {
        const int k = S.hearing_top + r;
        const net_player &np = net_players[S.hearing[k].net_index];
        char name[CALLSIGN_LEN + 1];
        // A player without a pilot record gets an empty name but keeps the row, so the rows still
        // match the entries that clicks select.
        snprintf(name, sizeof(name), "%s", np.pilot ? np.pilot->callsign : "");
        gr_force_fit_string(name, CALLSIGN_LEN, Hearing_area.w[res]);
        gr_set_color_record(k == S.hearing_selected ? &alpha_color_bright_blue : &alpha_color_silver);
        gr_printf(Hearing_area.x[res], Hearing_area.y[res] + ROW_HEIGHT * r, "%s", name);
    }

    mic_frame();
}

void draw_column(int x, int mean)
{
    // Draws from the middle line by the distance from silence: a mean of 100 ends 28 pixels above
    // y 240, a mean of 150 ends 22 below, and 128 gives no height.
    gr_screen.gf_line(x, WAVE_Y, x, WAVE_Y + mean - 128, false);
}

}  // namespace

void options_multi_read_addresses()
{
    S.address_count = 0;
    cfile *fp = cf_open(OM_ADDRESS_FILE, "rt", CFILE_NORMAL, CF_TYPE_DATA);
    // With no file the list is simply empty, because the count was set to 0 above.
    if (!fp) {
        return;
    }
    char line[OM_ADDRESS_LEN + 2];
    int got;
    while ((got = cf_read_line(fp, line, (int)sizeof(line))) != CF_LINE_END) {
        // A line longer than a slot is skipped, never cut into an address.
        if (got == CF_LINE_CUT || strlen(line) > OM_ADDRESS_LEN) {
            continue;
        }
        // Blank lines and text that is not a valid host are passed over. Once the list is full,
        // the remaining lines are still read but not kept.
        if (!line[0] || !tsnet_host_text_valid(line) || S.address_count >= OM_MAX_ADDRESSES_READ) {
            continue;
        }
        snprintf(S.addresses[S.address_count], sizeof(S.addresses[0]), "%s", line);
        S.address_count++;
    }
    cf_close(fp);
}

void options_multi_add_address(const char *text)
{
    if (S.address_count > OM_MAX_ADDRESSES_READ) {
        show_message(XSTR("Max # of IP addresses reached!", 389));
        return;
    }
    snprintf(S.addresses[S.address_count], sizeof(S.addresses[0]), "%s", text ? text : "");
    // Puts the new address in the first row, whatever the list was scrolled to.
    S.address_top = S.address_count;
    S.address_count++;
    // Only the first address is selected by itself; later additions leave the player's selection
    // alone.
    if (S.address_count == 1) {
        S.address_selected = 0;
    }
}

void options_multi_voice_chunk(const ubyte *raw, int raw_length, const ubyte *compressed, int compressed_length,
                               int decoded_length, double gain)
{
    // The raw sound is kept for the picture alone. Each chunk replaces the one before, so the
    // waveform drawn while recording shows the latest chunk.
    if (raw && raw_length > 0) {
        S.chunk_length = raw_length < OM_TEST_CHUNK_SIZE ? raw_length : OM_TEST_CHUNK_SIZE;
        memcpy(S.chunk, raw, (size_t)S.chunk_length);
    }
    // The compressed form is decoded and appended for playback, so the player hears the voice as
    // the codec leaves it. A chunk that would not fit whole is dropped, not cut.
    if (compressed && compressed_length > 0 && decoded_length > 0 &&
        S.test_filled + decoded_length <= OM_TEST_BUFFER_SIZE - 1 &&
        voice_decompress(compressed, compressed_length, gain, S.test_buffer + S.test_filled, decoded_length) == 0) {
        // Moves on only after a successful decode, so the next chunk overwrites whatever a failed
        // one left behind.
        S.test_filled += decoded_length;
    }
}

void options_multi_init(UI_WINDOW *wnd)
{
    G.window = wnd;
    // This value indexes the two-column tables, so any resolution other than GR_1024 is treated as
    // the low one.
    G.res = gr_screen.res == GR_1024 ? GR_1024 : GR_640;
    const int res = G.res;
    for (int p = 0; p < 2; p++) {
        G.background[p] = bm_load(Backgrounds[res][p]);
        G.mask[p] = bm_load(Masks[res][p]);
    }

    for (om_button &b : Left_buttons) {
        create_button(b);
    }
    // The order login, password, squadron is shared with Login_boxes and with the fields that
    // options_multi_accept reads back. A change here must be made there too.
    const char *fields[3] = {tracker_login_name, settings_read_string(SETTINGS_TRACKER_SECTION,
                                                                      SETTINGS_PASSWORD_KEY, ""),
                             tracker_squad_name};
    char password[TRACKER_FIELD_LEN + 1];
    snprintf(password, sizeof(password), "%s", fields[1]);
    // The box is filled from this local copy, which can be cleared after use without touching the
    // buffer of the settings layer.
    fields[1] = password;
    for (int i = 0; i < 3; i++) {
        G.login[i].create(wnd, Login_boxes[i].x[res], Login_boxes[i].y[res], Login_boxes[i].w[res], OM_FIELD_LEN,
                          fields[i], i == 1 ? PASSWORD_FLAGS : LOGIN_FLAGS);
    }
    // Has to wait until the loop is done, since the creation of box 1 reads the text.
    memset(password, 0, sizeof(password));
    G.address_list.create(wnd, "", Address_area.x[res], Address_area.y[res], Address_area.w[res],
                          Address_area.h[res], 0, 1);
    // Hidden because it is only a click area: left_frame draws the addresses and asks this gadget
    // for presses.
    G.address_list.hide();
    G.address.create(wnd, Address_box.x[res], Address_box.y[res], Address_box.w[res], OM_ADDRESS_LEN, "",
                     ADDRESS_FLAGS);
    G.left_anchor.base_create(wnd, UI_KIND_ICON, 0, 0, 0, 0);

    for (om_button &b : General_buttons) {
        create_button(b);
    }
    G.general_anchor.base_create(wnd, UI_KIND_ICON, 0, 0, 0, 0);

    for (om_button &b : Voice_buttons) {
        create_button(b);
    }
    char bar[MAX_FILENAME_LEN];
    snprintf(bar, sizeof(bar), "%sOVB_18", res ? "2_" : "");
    G.quality.create(wnd, Slider_x[res], Slider_y[res], SLIDER_LEVELS, bar, SLIDER_HOTSPOT, nullptr, -1, 0, 0,
                     nullptr, -1, 0, 0, res ? 16 : 10);
    G.hearing_list.create(wnd, "", Hearing_area.x[res], Hearing_area.y[res], Hearing_area.w[res],
                          Hearing_area.h[res], 0, 1);
    G.voice_anchor.base_create(wnd, UI_KIND_ICON, 0, 0, 0, 0);

    for (const om_label &l : Labels) {
        const char *text = l.text;
        // One label differs in its text between the resolutions; the id stays the same.
        if (res == GR_1024 && l.owner == OWN_VOICE + V_MIC) {
            text = "mic test";
        }
        wnd->add_xstr(text, l.id, l.x[res], l.y[res], label_owner(l.owner));
    }

    S.protocol = network_settings.protocol;
    // Without a pilot every local option falls back to a default: broadcast off, update level 0
    // and, because its flag is inverted, voice on.
    S.broadcast = Player && (Player->multi_local_options[0] & LOCAL_OPTION_BROADCAST) ? 1 : 0;
    S.tracker_on = (int)settings_read_uint(SETTINGS_TRACKER_SECTION, "CV2CoreTQO", 0) ? 1 : 0;
    options_multi_read_addresses();
    // The newest address is both selected and in the first row. For an empty list both become -1,
    // which the drawing and the click checks accept.
    S.address_selected = S.address_top = S.address_count - 1;
    S.address_input_open = 0;
    const int flags = Player ? Player->multi_local_options[0] : 0;
    S.obj_update_level = Player ? Player->multi_local_options[1] : 0;
    S.images = (flags & FLAG_IMAGES) ? 1 : 0;
    S.to_multidata = (flags & FLAG_MULTIDATA) ? 1 : 0;
    S.flush_cache = (flags & LOCAL_OPTION_FLUSH_CACHE) ? 1 : 0;
    S.voice_on = (flags & FLAG_VOICE_OFF) ? 0 : 1;
    build_hearing_list();
    if (!connected_to_game()) {
        multi_voice_init();
    }
    // Must precede mic_reset, which would otherwise take a handle left in the state for a running
    // playback and stop it.
    S.play_handle = -1;
    mic_reset();
    S.message_until = 0;
    S.focus_field = -1;
    // No page is open until options_multi_show, so options_multi_do_frame draws neither page and
    // the background is -1.
    S.page = OM_PAGE_NONE;
    // Set last. The other entry points of the tab test it and do nothing before init or after
    // free.
    S.inited = 1;
}

void options_multi_show()
{
    if (!S.inited) {
        return;
    }
    // The tab opens on the general page each time, and the mask must match it because the hotspot
    // numbers of the two pages overlap.
    set_page_mask(OM_PAGE_GENERAL);
    S.page = OM_PAGE_GENERAL;
    S.message_until = 0;
    show_buttons(Left_buttons, L_COUNT, true);
    show_gadget(G.left_anchor, true);
    show_gadget(G.address_list, true);
    // show_gadget has just unhidden the click area along with enabling it; only the enabling is
    // wanted.
    G.address_list.hide();
    show_login_fields();
    show_general(true);
}

void options_multi_close()
{
    if (!S.inited) {
        return;
    }
    // Puts the tab away but keeps the choices and gadgets, so options_multi_show can bring it back
    // and options_multi_accept still works after it.
    S.page = OM_PAGE_NONE;
    show_buttons(Left_buttons, L_COUNT, false);
    show_gadget(G.left_anchor, false);
    show_gadget(G.address_list, false);
    for (UI_INPUTBOX &box : G.login) {
        show_gadget(box, false);
    }
    show_general(false);
    show_voice(false);
    close_address_input();
    mic_reset();
    multi_voice_test_stop();
}

void options_multi_free()
{
    if (!S.inited) {
        return;
    }
    for (int p = 0; p < 2; p++) {
        if (G.background[p] >= 0) {
            bm_release(G.background[p]);
        }
        // The window releases the mask it holds.
        if (G.mask[p] >= 0 && !(G.window && G.window->mask_bitmap == G.mask[p])) {
            bm_release(G.mask[p]);
        }
        // Cleared after the release, so that a bitmap cannot be released a second time through
        // these handles.
        G.background[p] = G.mask[p] = -1;
    }
    mic_reset();
    multi_voice_test_stop();
    S.page = OM_PAGE_NONE;
    S.inited = 0;
    G.window = nullptr;
}

void options_multi_do_frame(int key)
{
    if (!S.inited) {
        return;
    }
    // The left part belongs to both pages and is handled first. A page button pressed there takes
    // effect at once, because the page is tested only afterwards.
    left_frame(key);
    message_frame();
    if (S.page == OM_PAGE_GENERAL) {
        general_frame();
    } else if (S.page == OM_PAGE_VOICE) {
        voice_frame();
    }
}

void options_multi_draw_mic_test()
{
    if (!S.inited || S.mic_state == OM_MIC_IDLE) {
        return;
    }
    gr_set_tint(&Help_overlay_tint);
    // Darkens the whole screen under the waveform, so this has to be called after everything that
    // should lie beneath it has been drawn.
    gr_draw_tint_rect(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, false);
    // Centres the 300 columns: a width of 640 gives 170, and 1024 gives 362.
    const int left = (gr_screen.max_w_unscaled - WAVE_COLUMNS) / 2;
    if (S.mic_state == OM_MIC_RECORDING) {
        gr_set_color_record(&alpha_color_green);
        if (S.chunk_length > 0) {
            // Divides the chunk evenly among the columns. 1000 bytes give 3 per column and the
            // last 100 are not drawn; fewer than 300 bytes give 0, and the line is flat.
            const int per = S.chunk_length / WAVE_COLUMNS;
            for (int c = 0; c < WAVE_COLUMNS; c++) {
                int mean = 128;
                if (per > 0) {
                    int sum = 0;
                    for (int i = 0; i < per; i++) {
                        sum += S.chunk[c * per + i];
                    }
                    mean = sum / per;
                }
                draw_column(left + c, mean);
            }
        }
    } else {
        gr_set_color_record(&alpha_color_red);
        const int start = play_position();
        for (int c = 0; c < WAVE_COLUMNS; c++) {
            int sum = 0;
            int n = 0;
            for (int i = 0; i < WAVE_SAMPLES_PLAYING; i++) {
                // The picture runs ahead of the sound: from position 1200, column 10 averages
                // bytes 1260 to 1265. Bytes beyond the last readable one are left out of the mean.
                const int at = start + c * WAVE_SAMPLES_PLAYING + i;
                if (at >= 0 && at <= WAVE_LAST_BYTE) {
                    sum += S.test_buffer[at];
                    n++;
                }
            }
            // A column with no readable byte is drawn as silence, which also avoids a division by
            // zero.
            draw_column(left + c, n ? sum / n : 128);
        }
    }
    if (multi_voice_test_overflow()) {
        gr_set_color_record(&alpha_color_bright_blue);
        gr_printf(100, 100, "%s", XSTR("Packet Overflow", 393));
    }
}

void options_multi_accept()
{
    if (!S.inited) {
        return;
    }
    // Commits the choices in turn: protocol, tracker login, address file, pilot options and mute
    // mask. Only then does it refresh the local player's options and send them.
    network_settings.protocol = S.protocol;
    char fields[3][OM_FIELD_LEN + 1];
    for (int i = 0; i < 3; i++) {
        G.login[i].get_text(fields[i]);
    }
    tracker_enabled = S.tracker_on;
    tracker_set_login_values(fields[0], fields[1], fields[2]);

    // The same key is read in options_multi_init, so the tracker choice survives until the next
    // visit.
    settings_write_uint(SETTINGS_TRACKER_SECTION, "CV2CoreTQO", (uint)S.tracker_on);
    settings_write_string(SETTINGS_TRACKER_SECTION, "Login", fields[0]);
    settings_write_string(SETTINGS_TRACKER_SECTION, "SquadName", fields[2]);
    // The settings layer keeps the password in the credential store only.
    settings_write_string(SETTINGS_TRACKER_SECTION, SETTINGS_PASSWORD_KEY, fields[1]);
    // Follows both uses of the password, by the tracker and by the settings layer; cleared any
    // earlier, they would receive an empty one.
    memset(fields[1], 0, sizeof(fields[1]));

    // The file layer finds an existing file of this name in any case.
    cfile *fp = cf_open(OM_ADDRESS_FILE, "wt", CFILE_NORMAL, CF_TYPE_DATA);
    // The file is written anew from the list, so lines that were skipped while reading are gone
    // after an accept. If it cannot be opened, the remaining choices are still applied.
    if (fp) {
        for (int i = 0; i < S.address_count; i++) {
            cf_puts(S.addresses[i], fp);
            const size_t len = strlen(S.addresses[i]);
            // The length test comes first because an empty entry has no last character to look at.
            // The line end is added only where it is missing, so that no blank lines appear.
            if (len == 0 || S.addresses[i][len - 1] != '\n') {
                cf_puts("\n", fp);
            }
        }
        cf_close(fp);
    }

    if (Player) {
        // A reference, so each line below changes one bit in the pilot's own options and leaves
        // the bits this tab does not know as they are.
        int &flags = Player->multi_local_options[0];
        flags = S.broadcast ? flags | LOCAL_OPTION_BROADCAST : flags & ~LOCAL_OPTION_BROADCAST;
        flags = S.images ? flags | FLAG_IMAGES : flags & ~FLAG_IMAGES;
        flags = S.to_multidata ? flags | FLAG_MULTIDATA : flags & ~FLAG_MULTIDATA;
        flags = S.flush_cache ? flags | LOCAL_OPTION_FLUSH_CACHE : flags & ~LOCAL_OPTION_FLUSH_CACHE;
        // The two results are swapped compared with the lines above, since this bit means voice
        // off.
        flags = S.voice_on ? flags & ~FLAG_VOICE_OFF : flags | FLAG_VOICE_OFF;
        Player->multi_local_options[1] = S.obj_update_level;
    }

    // Starts with everyone heard, so players who are not in the list keep their bit set. Muting
    // net_players[3] clears bit 3, that is the value 8.
    int mask = ~0;
    for (int i = 0; i < S.hearing_count; i++) {
        if (!S.hearing[i].hear) {
            mask &= ~(1 << S.hearing[i].net_index);
        }
    }
    multi_voice_set_mute_mask(mask);

    if (local_net_player) {
        multi_options_fill_local(&local_net_player->local_options, nullptr);
        // Only a connected client sends its options; a server, or a player in no game, just has
        // the local copy filled in above.
        if ((local_net_player->flags & NPF_CONNECTED) && !(local_net_player->flags & NPF_SERVER)) {
            multi_options_send_local();
        }
    }
}

int options_multi_background_bitmap()
{
    // The page test is also what keeps OM_PAGE_NONE from being used as an index into the
    // backgrounds.
    if (!S.inited || S.page == OM_PAGE_NONE) {
        return -1;
    }
    return G.background[S.page];
}

int options_multi_login_has_focus()
{
    // A disabled login box does not count even when a click has given it the focus, since it takes
    // no keys.
    return S.inited && focused_login_field() >= 0 ? 1 : 0;
}

int options_multi_address_input_open()
{
    return S.inited && S.address_input_open ? 1 : 0;
}
