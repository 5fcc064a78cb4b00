// The host options screen: the netgame's rules (who may order AI ships and
// end the mission, the limits, observers, skill and voice). Sliders act at
// once; buttons, the toggle and the boxes count only when the host accepts,
// which checks the limits, stores the options in the netgame and the host
// pilot's file and sends them to every player.

#include "network/multiui.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_options.h"
#include "network/multi_voice.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "ui/ui.h"

#include <cstdio>

namespace {

// Runs one interface screen in three stages. Init builds the window and its gadgets, then fills
// them from the netgame's options; the frame function, called again and again, passes the key
// through the window and the chat line, handles buttons, sliders and keyboard focus, and draws;
// close releases the bitmap and the window. Choices made with buttons wait in file-level variables
// and typed numbers wait in the boxes until accepting reads them back. Screen_up guards the frame
// and close functions, so calls outside the init-close span return at once.
const int RES_COUNT = 2;

enum {
    BUTTON_SQUAD_FIRST = 0,  // 0-3: who may order AI ships, rules 0-3
    BUTTON_END_FIRST = 4,    // 4-7: who may end the mission, rules 0-3
    BUTTON_VOICE_ON = 8,
    BUTTON_VOICE_OFF = 9,
    BUTTON_HOST_MODIFIES = 10,
    BUTTON_ACCEPT = 11,
    NUM_BUTTONS
};
// Both rule groups have this many buttons, and a rule is its button's distance from the group's
// first one.
const int RULE_COUNT = 4;

// Interface sounds.
const int SOUND_COMMIT = 7;
const int SOUND_CHOICE = 18;

// The skill level every team game is played at.
const int TEAM_SKILL_LEVEL = 2;

// The limits Accept checks.
const int MAX_TIME_LIMIT_MIN = 500;
const int MAX_OBSERVERS = 4;
const int MAX_KILL_LIMIT = 9999;
const int MAX_VOICE_WAIT_S = 5;

// Option flags Accept sets: missions go to in-game joiners and pilot images
// are exchanged, always; voice off and the host modifying ships from the
// screen's choices.
const int OPTION_FLAGS_ALWAYS = 0x3;
const int OPTION_FLAG_VOICE_OFF = 0x4;
const int OPTION_FLAG_HOST_MODIFIES = 0x8;

// One slider position is worth half a second of recording, so ten positions span 500 to 5000 ms.
const int VOICE_STEP_MS = 500;

// The entries must stand in the order of the button enum, because that enum indexes them. The last
// number of an entry follows its bitmap name instead: BUTTON_VOICE_ON is index 8 but carries 9, as
// 8, 11 and 12 are the sliders' hotspots.
ui_button_info Buttons[RES_COUNT][NUM_BUTTONS] = {
    {
        ui_button_info("MH_00", 3, 160, -1, -1, 0),
        ui_button_info("MH_01", 3, 179, -1, -1, 1),
        ui_button_info("MH_02", 3, 196, -1, -1, 2),
        ui_button_info("MH_03", 3, 214, -1, -1, 3),
        ui_button_info("MH_04", 3, 257, -1, -1, 4),
        ui_button_info("MH_05", 3, 276, -1, -1, 5),
        ui_button_info("MH_06", 3, 294, -1, -1, 6),
        ui_button_info("MH_07", 3, 311, -1, -1, 7),
        ui_button_info("MH_09", 542, 158, -1, -1, 9),
        ui_button_info("MH_10", 598, 158, -1, -1, 10),
        ui_button_info("MH_13", 542, 377, -1, -1, 13),
        ui_button_info("MH_14", 572, 428, -1, -1, 14),
    },
    {
        ui_button_info("2_MH_00", 5, 256, -1, -1, 0),
        ui_button_info("2_MH_01", 5, 286, -1, -1, 1),
        ui_button_info("2_MH_02", 5, 314, -1, -1, 2),
        ui_button_info("2_MH_03", 5, 341, -1, -1, 3),
        ui_button_info("2_MH_04", 5, 412, -1, -1, 4),
        ui_button_info("2_MH_05", 5, 442, -1, -1, 5),
        ui_button_info("2_MH_06", 5, 470, -1, -1, 6),
        ui_button_info("2_MH_07", 5, 497, -1, -1, 7),
        ui_button_info("2_MH_09", 867, 253, -1, -1, 9),
        ui_button_info("2_MH_10", 957, 253, -1, -1, 10),
        ui_button_info("2_MH_13", 867, 603, -1, -1, 13),
        ui_button_info("2_MH_14", 916, 685, -1, -1, 14),
    },
};

// A text with one position per resolution. The owning button is given as an index into Buttons, so
// create_screen can turn it into a gadget pointer for the resolution in use.
struct label {
    const char *text;
    int id;
    int pos[RES_COUNT][2];
    int button;  // the owning button, -1 for a heading
    int colour;
};
const label LABELS[] = {
    {"Highest rank", 1280, {{46, 166}, {62, 269}}, 0, UI_XSTR_COLOR_GREEN},
    {"Team / wing-leader", 1281, {{46, 185}, {62, 297}}, 1, UI_XSTR_COLOR_GREEN},
    {"Any", 1282, {{46, 203}, {62, 325}}, 2, UI_XSTR_COLOR_GREEN},
    {"Host", 1283, {{46, 220}, {62, 352}}, 3, UI_XSTR_COLOR_GREEN},
    {"Highest rank", 1280, {{46, 265}, {62, 425}}, 4, UI_XSTR_COLOR_GREEN},
    {"Team / wing-leader", 1281, {{46, 283}, {62, 452}}, 5, UI_XSTR_COLOR_GREEN},
    {"Any", 1282, {{46, 300}, {62, 480}}, 6, UI_XSTR_COLOR_GREEN},
    {"Host", 1283, {{46, 317}, {62, 508}}, 7, UI_XSTR_COLOR_GREEN},
    {"On", 1285, {{545, 185}, {877, 294}}, 8, UI_XSTR_COLOR_GREEN},
    {"Off", 1286, {{604, 185}, {967, 293}}, 9, UI_XSTR_COLOR_GREEN},
    {"Host modifies ships", 1287, {{437, 363}, {869, 589}}, 10, UI_XSTR_COLOR_GREEN},
    {"Exit", 1417, {{572, 418}, {953, 672}}, 11, UI_XSTR_COLOR_PINK},
    {"AI Orders", 1289, {{32, 144}, {48, 238}}, -1, UI_XSTR_COLOR_GREEN},
    {"End Mission", 1290, {{32, 242}, {48, 394}}, -1, UI_XSTR_COLOR_GREEN},
    {"Time Limit", 1291, {{32, 347}, {50, 568}}, -1, UI_XSTR_COLOR_GREEN},
    {"Min", 1292, {{74, 362}, {119, 581}}, -1, UI_XSTR_COLOR_GREEN},
    {"Respawn Limit", 1288, {{32, 378}, {50, 618}}, -1, UI_XSTR_COLOR_GREEN},
    {"Kill Limit", 1293, {{32, 409}, {50, 668}}, -1, UI_XSTR_COLOR_GREEN},
    {"Observers", 1294, {{32, 441}, {50, 718}}, -1, UI_XSTR_COLOR_GREEN},
    {"Skill Level", 1284, {{230, 411}, {398, 670}}, -1, UI_XSTR_COLOR_GREEN},
    {"Voice Transmission", 1295, {{437, 144}, {869, 239}}, -1, UI_XSTR_COLOR_GREEN},
    {"Voice Quality", 1296, {{437, 199}, {690, 331}}, -1, UI_XSTR_COLOR_GREEN},
    {"Message Duration", 1297, {{437, 246}, {690, 405}}, -1, UI_XSTR_COLOR_GREEN},
    {"sec", 1522, {{523, 292}, {837, 467}}, -1, UI_XSTR_COLOR_GREEN},
    {"sec", 1523, {{523, 332}, {837, 534}}, -1, UI_XSTR_COLOR_GREEN},
    {"Voice Wait", 1298, {{437, 313}, {742, 510}}, -1, UI_XSTR_COLOR_GREEN},
};

enum { SLIDER_VOICE_QUALITY = 0, SLIDER_MESSAGE_DURATION, SLIDER_SKILL, NUM_SLIDERS };
// What create_screen needs to build a slider. Levels run from 0 to levels - 1, which is also the
// range set_controls clamps to.
struct slider_spec {
    const char *names[RES_COUNT];
    int pos[RES_COUNT][2];
    int hotspot;
    int levels;
    int step[RES_COUNT];
};
const slider_spec SLIDERS[NUM_SLIDERS] = {
    {{"MH_11", "2_MH_11"}, {{428, 214}, {684, 343}}, 11, 10, {19, 32}},
    {{"MH_12", "2_MH_12"}, {{428, 261}, {685, 418}}, 12, 10, {19, 32}},
    {{"MH_08", "2_MH_08"}, {{237, 454}, {379, 727}}, 8, NUM_SKILL_LEVELS, {36, 60}},
};

enum { BOX_RESPAWN = 0, BOX_TIME_LIMIT, BOX_VOICE_WAIT, BOX_KILL_LIMIT, BOX_OBSERVERS, NUM_BOXES };
// The length is the most characters the box takes; no length here may exceed BOX_TEXT_MAX, which
// sizes the buffer in box_value.
struct box_spec {
    int rect[RES_COUNT][3];  // x, y, width
    int length;
    const char *chars;
};
// Digits pass every box (the toolkit takes them always), so the limits are
// Accept's to check.
const box_spec BOXES[NUM_BOXES] = {
    {{{36, 394, 45}, {58, 632, 72}}, 6, "0123456789"},
    {{{36, 362, 36}, {58, 581, 57}}, 3, "-0123456789"},
    {{{467, 332, 55}, {750, 534, 85}}, 1, "01243456789"},
    {{{36, 425, 45}, {58, 684, 72}}, 4, "0123456789"},
    {{{36, 457, 45}, {58, 733, 72}}, 1, "01234"},
};
const int BOX_FLAGS = INPUTBOX_NO_BACKGROUND | INPUTBOX_ESC_UNFOCUS | INPUTBOX_NO_LETTERS;
// Equal to the longest box, the respawn box with 6 characters. A longer box needs this raised too.
const int BOX_TEXT_MAX = 6;

const int DURATION_POS[RES_COUNT][2] = {{467, 292}, {750, 467}};
const int SKILL_NAME_POS[RES_COUNT][2] = {{249, 435}, {403, 699}};
const int RESPAWN_MAX_POS[RES_COUNT][2] = {{150, 378}, {190, 618}};

const char *const BACKGROUNDS[RES_COUNT] = {"MultiHost", "2_MultiHost"};
const char *const MASKS[RES_COUNT] = {"MultiHost-M", "2_MultiHost-M"};

// Set at the end of init and cleared by close.
int Screen_up = 0;
// -1 means no bitmap is held; drawing and releasing test for that.
int Background = -1;
UI_WINDOW Window;
UI_DOT_SLIDER_NEW Sliders[NUM_SLIDERS];
UI_INPUTBOX Boxes[NUM_BOXES];
// The choice of each group: the two rules (0-3) and the voice (0 on, 1 off).
int Squad_choice = 0;
// These choices are copies: leaving with Escape drops them, and the next init reads them from the
// netgame again.
int End_choice = 0;
int Voice_choice = 0;
int Host_modifies = 0;
// The selected mission's respawn maximum, -1 none known.
int Respawn_max = -1;
// 1 while the keyboard belongs to one of the boxes, 0 while the chat line
// has it.
int Focus_mode = 0;

// Gives the column of the two-entry tables. A resolution other than GR_1024 falls back to the
// GR_640 layout.
int host_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

bool campaign_game()
{
    return netgame.campaign_mode != 0;
}

bool team_game()
{
    return (netgame.type_flags & NG_TYPE_TEAM) != 0;
}

int clamp_int(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// A box's text read as a decimal number: its leading digits (after a minus
// sign), 0 when there are none.
int box_value(UI_INPUTBOX &box)
{
    // Room for the longest box text and its terminator.
    char text[BOX_TEXT_MAX + 1];
    box.get_text(text);
    const char *p = text;
    // A minus sign can be typed only in the time limit box. A negative value there passes the
    // upper limit check and is later stored as no limit.
    const bool negative = *p == '-';
    if (negative) {
        p++;
    }
    int v = 0;
    // Stops at the first character that is not a digit, so the "NA" of a campaign game reads as 0.
    // With at most six digits the value stays below 1000000 and cannot overflow.
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        p++;
    }
    return negative ? -v : v;
}

void set_box_number(UI_INPUTBOX &box, int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    box.set_text(text);
}

// Turns milliseconds into a slider position, rounding down: 2000 gives 3, 1700 gives 2, and
// anything from 0 to 499 gives -1, which the caller has to clamp.
int record_time_position(int record_time_ms)
{
    return record_time_ms / VOICE_STEP_MS - 1;
}

// The inverse for exact multiples of the step: position 0 is 500 ms, position 9 is 5000 ms. A time
// of 1700 ms comes back as 1500.
int position_record_time(int position)
{
    return (position + 1) * VOICE_STEP_MS;
}

// Copies the netgame's options into the choices and gadgets. The gadgets must exist already, so
// this runs after create_screen.
void set_controls()
{
    const multi_server_options &o = netgame.options;
    Squad_choice = o.squad_set;
    End_choice = o.endgame_set;
    Voice_choice = (o.flags & OPTION_FLAG_VOICE_OFF) ? 1 : 0;
    // Values from a packet or a pilot file may lie outside a slider.
    Sliders[SLIDER_VOICE_QUALITY].level = clamp_int(o.voice_qos - 1, 0, SLIDERS[SLIDER_VOICE_QUALITY].levels - 1);
    Sliders[SLIDER_MESSAGE_DURATION].level =
        clamp_int(record_time_position(o.voice_record_time), 0, SLIDERS[SLIDER_MESSAGE_DURATION].levels - 1);
    // The skill comes from the running game's level, not from the netgame's options; accepting
    // copies it into the options.
    Sliders[SLIDER_SKILL].level = clamp_int(game_skill_level, 0, SLIDERS[SLIDER_SKILL].levels - 1);
    set_box_number(Boxes[BOX_OBSERVERS], o.max_observers);
    // In a campaign game the box keeps the "NA" that create_screen put there.
    if (!campaign_game()) {
        set_box_number(Boxes[BOX_RESPAWN], netgame.respawn);
    }
    // The limit is held in fixed-point seconds and shown in minutes: 1800 seconds show as 30. A
    // negative limit means none and shows as 0, which accepting turns back into the negative
    // value.
    set_box_number(Boxes[BOX_TIME_LIMIT], o.mission_time_limit < 0 ? 0 : f2i(o.mission_time_limit) / 60);
    set_box_number(Boxes[BOX_KILL_LIMIT], o.kill_limit);
    // Held in milliseconds, typed in whole seconds; 2500 shows as 2.
    set_box_number(Boxes[BOX_VOICE_WAIT], o.voice_token_wait / 1000);
    Host_modifies = (o.flags & OPTION_FLAG_HOST_MODIFIES) ? 1 : 0;
}

// Builds the gadgets for the current resolution. The window comes first because buttons, texts,
// sliders and boxes are attached to it.
void create_screen()
{
    const int res = host_res();
    Window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Window.set_mask_bmap(MASKS[res]);
    Background = bm_load(BACKGROUNDS[res]);
    multi_common_notify_clear();
    multi_common_load_palette();

    for (ui_button_info &b : Buttons[res]) {
        ui_create_screen_button(&Window, &b);
    }
    for (const label &l : LABELS) {
        // A heading has no owner, so its text stands alone and follows no button.
        UI_GADGET *owner = l.button >= 0 ? &Buttons[res][l.button].button : nullptr;
        Window.add_xstr(XSTR(l.text, l.id), l.id, l.pos[res][0], l.pos[res][1], owner, l.colour);
    }
    for (int i = 0; i < NUM_SLIDERS; i++) {
        const slider_spec &s = SLIDERS[i];
        Sliders[i].create(&Window, s.pos[res][0], s.pos[res][1], s.levels, s.names[res], s.hotspot, nullptr, -1, 0,
                          0, nullptr, -1, 0, 0, s.step[res]);
    }
    color text_colour;
    gr_init_color(&text_colour, 185, 185, 255);
    for (int i = 0; i < NUM_BOXES; i++) {
        const box_spec &b = BOXES[i];
        Boxes[i].create(&Window, b.rect[res][0], b.rect[res][1], b.rect[res][2], b.length, "", BOX_FLAGS, -1,
                        &text_colour);
        Boxes[i].set_valid_chars(b.chars);
    }
    // The respawn count cannot be typed in a campaign game, and accepting leaves the netgame's
    // count alone to match.
    if (campaign_game()) {
        Boxes[BOX_RESPAWN].set_text(XSTR("NA", 795));
        Boxes[BOX_RESPAWN].disable();
    }
}

// A group's button: its value becomes the choice, or the refusal sound when
// it is the choice already.
void choose(int *choice, int value)
{
    // Also keeps a repeated click from sounding like a change.
    if (*choice == value) {
        gamesnd_play_fail_sound();
        return;
    }
    *choice = value;
    gamesnd_play_interface_sound(SOUND_CHOICE);
}

// The typed values against their limits, in order: the first one past its
// limit is told in a warning and gives 0; 1 when all are within.
int limits_hold()
{
    // With no known maximum the count is not checked. In a campaign game the box reads as 0 and so
    // passes any maximum from 0 up.
    if (Respawn_max != -1 && box_value(Boxes[BOX_RESPAWN]) > Respawn_max) {
        popup(0, 1, XSTR("&Ok", 503), XSTR("Warning\nRespawn count in greater than mission specified max (%d)", 796),
              Respawn_max);
        return 0;
    }
    struct limit {
        int box;
        int max;
        const char *text;
        int id;
    };
    const limit limits[] = {
        {BOX_TIME_LIMIT, MAX_TIME_LIMIT_MIN, "Warning\nMission time limit is greater than max allowed (%d)", 797},
        {BOX_OBSERVERS, MAX_OBSERVERS, "Warning\nObserver count is greater than max allowed (%d)", 798},
        {BOX_KILL_LIMIT, MAX_KILL_LIMIT, "Warning\nMission kill limit is greater than max allowed (%d)", 799},
        {BOX_VOICE_WAIT, MAX_VOICE_WAIT_S, "Warning\nvoice wait time is greater than max allowed (%d)", 800},
    };
    for (const limit &l : limits) {
        // Only the upper end is tested, and a value equal to the maximum is allowed: 500 minutes
        // pass, 501 do not.
        if (box_value(Boxes[l.box]) > l.max) {
            popup(0, 1, XSTR("&Ok", 503), XSTR(l.text, l.id), l.max);
            return 0;
        }
    }
    return 1;
}

// Checks first and writes afterwards, so a refused value leaves the netgame untouched by this
// function and the screen open. Once the checks hold, the options are filled completely before
// they are copied to the pilot, given to the voice code and sent.
void multi_host_options_accept()
{
    if (!limits_hold()) {
        return;
    }
    multi_server_options &o = netgame.options;
    // The netgame's own flag word (closed, joining, tables invalid) is the
    // game's state, not an option: it stays.
    o.flags = OPTION_FLAGS_ALWAYS;
    o.squad_set = (ubyte)Squad_choice;
    o.endgame_set = (ubyte)End_choice;
    if (Voice_choice) {
        o.flags |= OPTION_FLAG_VOICE_OFF;
    }
    // The slider counts from 0 and the quality from 1, so positions 0-9 are stored as 1-10.
    o.voice_qos = (ubyte)(Sliders[SLIDER_VOICE_QUALITY].level + 1);
    o.voice_record_time = position_record_time(Sliders[SLIDER_MESSAGE_DURATION].level);
    // Must come before the skill is copied into the options below. A team game ignores the slider.
    game_skill_level = team_game() ? TEAM_SKILL_LEVEL : Sliders[SLIDER_SKILL].level;

    if (!campaign_game()) {
        const int respawn = box_value(Boxes[BOX_RESPAWN]);
        if (Respawn_max == -1 || respawn <= Respawn_max) {
            o.respawn = (uint)respawn;
            netgame.respawn = respawn;
        }
    }
    const int minutes = box_value(Boxes[BOX_TIME_LIMIT]);
    // Zero, an empty box and negative input all end here as no limit, stored as minus one in fixed
    // point.
    if (minutes < 1) {
        o.mission_time_limit = -F1_0;
    } else if (minutes <= MAX_TIME_LIMIT_MIN) {
        // Minutes become seconds before the fixed-point conversion: 30 is stored as 1800 seconds,
        // and the highest allowed value, 500, as 30000.
        o.mission_time_limit = i2f(minutes * 60);
    }
    o.max_observers = (ubyte)box_value(Boxes[BOX_OBSERVERS]);
    o.kill_limit = box_value(Boxes[BOX_KILL_LIMIT]);
    o.voice_token_wait = box_value(Boxes[BOX_VOICE_WAIT]) * 1000;
    o.skill_level = (ubyte)game_skill_level;
    // The flag word was reset above, so a choice that is off needs no clearing.
    if (Host_modifies) {
        o.flags |= OPTION_FLAG_HOST_MODIFIES;
    }

    // The next game this pilot hosts starts from these.
    if (Player) {
        // The pilot also keeps the local player's own options, when there is a local player.
        if (local_net_player) {
            Player->multi_local_options[0] = (int)local_net_player->local_options.flags;
            Player->multi_local_options[1] = local_net_player->local_options.obj_update_level;
        }
        // Copies the whole structure, so it has to follow the last change to the options; the save
        // then writes what was accepted.
        Player->multi_host_options = o;
        pilot_save_with_retry(Player);
    }

    // Uses the values just stored, so the host's recorder matches what the players are sent next.
    multi_voice_set_quality(o.voice_qos, o.voice_record_time);
    multi_options_send_netgame();
    gameseq_post_event(GS_EVENT_MULTI_HOST_SETUP);
}

// Maps a button index to its effect. For example 6 lies in the second group and makes End_choice
// 2.
void button_pressed(int n)
{
    if (n >= BUTTON_SQUAD_FIRST && n < BUTTON_SQUAD_FIRST + RULE_COUNT) {
        choose(&Squad_choice, n - BUTTON_SQUAD_FIRST);
    } else if (n >= BUTTON_END_FIRST && n < BUTTON_END_FIRST + RULE_COUNT) {
        choose(&End_choice, n - BUTTON_END_FIRST);
    } else if (n == BUTTON_VOICE_ON || n == BUTTON_VOICE_OFF) {
        // On and off are neighbours in the enum, so the difference is 0 for on and 1 for off.
        choose(&Voice_choice, n - BUTTON_VOICE_ON);
    } else if (n == BUTTON_HOST_MODIFIES) {
        Host_modifies = !Host_modifies;
        gamesnd_play_interface_sound(SOUND_CHOICE);
    } else if (n == BUTTON_ACCEPT) {
        gamesnd_play_interface_sound(SOUND_COMMIT);
        multi_host_options_accept();
    }
}

// Handles at most one press in a frame, the one with the lowest index.
void check_buttons()
{
    const int res = host_res();
    for (int i = 0; i < NUM_BUTTONS; i++) {
        if (Buttons[res][i].button.pressed()) {
            button_pressed(i);
            break;
        }
    }
}

// Compares the sliders with the live values instead of waiting for a change event. A value that
// set_controls had to clamp or round therefore differs on the first frame and is replaced: a
// quality of 0 becomes 1, a duration of 1700 ms becomes 1500.
void check_sliders()
{
    const int skill = Sliders[SLIDER_SKILL].level;
    if (skill != game_skill_level) {
        // In a team game the level is held at its fixed value wherever the slider stands, and
        // without a sound, since the difference can last for many frames.
        if (team_game()) {
            game_skill_level = TEAM_SKILL_LEVEL;
        } else {
            game_skill_level = skill;
            gamesnd_play_interface_sound(SOUND_CHOICE);
        }
    }
    multi_server_options &o = netgame.options;
    const int quality = Sliders[SLIDER_VOICE_QUALITY].level;
    if (quality != o.voice_qos - 1) {
        o.voice_qos = (ubyte)(quality + 1);
        gamesnd_play_interface_sound(SOUND_CHOICE);
    }
    const int record_time = position_record_time(Sliders[SLIDER_MESSAGE_DURATION].level);
    if (record_time != o.voice_record_time) {
        o.voice_record_time = record_time;
        gamesnd_play_interface_sound(SOUND_CHOICE);
    }
}

// The keyboard goes to one of the boxes or to the chat line, never both:
// Enter in a box hands it back to the chat line, a click on a box takes it
// from the chat line, a click on the chat line takes it from the boxes.
void check_focus()
{
    // Both answers are gathered over all boxes first, because the box that took Enter need not be
    // the one holding the focus.
    bool entered = false;
    bool box_focused = false;
    for (UI_INPUTBOX &box : Boxes) {
        entered = entered || box.pressed();
        box_focused = box_focused || box.has_focus();
    }
    if (entered) {
        if (box_focused) {
            // A box has the focus here, so the window's focus gadget is set and can be used.
            Window.focus_gadget->clear_focus();
        }
        gamesnd_play_interface_sound(SOUND_COMMIT);
        chatbox_set_focus();
        Focus_mode = 0;
    } else if (Focus_mode == 1) {
        // Focus_mode tells who had the keyboard before. When box and chat line both claim it, the
        // one that did not have it is the newcomer and wins; here that is the chat line.
        if (chatbox_has_focus()) {
            if (box_focused) {
                Window.focus_gadget->clear_focus();
            }
            Focus_mode = 0;
        }
    } else if (box_focused) {
        // The mode was 0, so the box is the newcomer and the chat line gives way.
        chatbox_clear_focus();
        Focus_mode = 1;
    }
}

void draw_texts()
{
    const int res = host_res();
    gr_set_color(185, 185, 255);
    const int t = position_record_time(Sliders[SLIDER_MESSAGE_DURATION].level);
    // The time is a multiple of 500 ms, so the decimal is 0 or 5: 2500 prints as 2.5.
    gr_printf(DURATION_POS[res][0], DURATION_POS[res][1], "%d.%d", t / 1000, (t % 1000) / 500 * 5);

    if (!campaign_game()) {
        gr_set_color(105, 105, 105);
        gr_printf(RESPAWN_MAX_POS[res][0], RESPAWN_MAX_POS[res][1], "(%d)", Respawn_max);
    }

    int level = Sliders[SLIDER_SKILL].level;
    // Keeps the name lookup within the known levels.
    if (level < 0 || level >= NUM_SKILL_LEVELS) {
        level = 0;
    }
    const char *name = ai_skill_level_name(level, 1);
    gr_set_color(185, 185, 255);
    gr_printf(SKILL_NAME_POS[res][0], SKILL_NAME_POS[res][1], "%s", name ? name : "");
}

// Draws from back to front: background, window, forced button frames, texts, then the chat box.
// The pressed frames have to follow the window's own drawing or it would cover them.
void draw_screen()
{
    const int res = host_res();
    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
    int bw = 0, bh = 0;
    if (Background >= 0) {
        bm_get_info(Background, &bw, &bh);
    }
    // Clearing is needed only when the bitmap is absent or does not match the screen size, as it
    // would then leave old pixels showing.
    if (Background < 0 || bw != gr_screen.max_w_unscaled || bh != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (Background >= 0) {
        gr_screen.gf_set_bitmap(Background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    Window.draw();

    // A rule from a packet or a pilot file outside the groups shows no
    // button pressed.
    if (Squad_choice >= 0 && Squad_choice < RULE_COUNT) {
        Buttons[res][BUTTON_SQUAD_FIRST + Squad_choice].button.draw_forced(2);
    }
    if (End_choice >= 0 && End_choice < RULE_COUNT) {
        Buttons[res][BUTTON_END_FIRST + End_choice].button.draw_forced(2);
    }
    // Needs no range test, because the voice choice is only ever set to 0 or 1.
    Buttons[res][BUTTON_VOICE_ON + Voice_choice].button.draw_forced(2);
    multi_common_render_notify();
    draw_texts();
    if (Host_modifies) {
        Buttons[res][BUTTON_HOST_MODIFIES].button.draw_forced(2);
    }
    chatbox_draw();
    multi_common_render_voice_icon();
    gr_flip();
}

}  // namespace

void multi_host_options_init()
{
    // A second init without a close would otherwise lose the bitmap and window still held.
    if (Screen_up) {
        multi_host_options_close();
    }
    create_screen();
    set_controls();
    Focus_mode = 0;
    // Read once per opening; the limit check and the drawn maximum use this copy until the next
    // init.
    Respawn_max = multi_create_selected_respawns();
    Screen_up = 1;
}

void multi_host_options_do()
{
    if (!Screen_up) {
        return;
    }
    // The window sees the key first and the chat line gets what it returns. The debug bit is
    // removed so that the comparisons below match the plain key codes.
    const int key = chatbox_handle_input(Window.process()) & ~KEY_DEBUGGED_BIT;
    if (key == KEY_ESC) {
        // Back without the checks; the sliders have acted already.
        gameseq_post_event(GS_EVENT_MULTI_HOST_SETUP);
    } else if (key == (KEY_CTRLED_BIT | KEY_ENTER)) {
        gamesnd_play_interface_sound(SOUND_COMMIT);
        multi_host_options_accept();
    }
    // These still run in a frame that has posted an event, so the screen is drawn once more before
    // it is left.
    check_buttons();
    check_sliders();
    check_focus();
    draw_screen();
}

void multi_host_options_close()
{
    if (!Screen_up) {
        return;
    }
    if (Background >= 0) {
        bm_release(Background);
        // Back to -1 so that the handle is not drawn or released again.
        Background = -1;
    }
    Window.destroy();
    Screen_up = 0;
}

// Hands out the bitmap without giving up ownership; close still releases it. -1 while the screen
// is down.
int multi_host_options_background()
{
    return Screen_up ? Background : -1;
}
