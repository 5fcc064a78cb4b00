// The death popup: choice sets by game mode, keyboard and mouse selection,
// and the skip-mission question of a campaign.

#include "popup/popupdead.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "localization/localize.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popup.h"
#include "ui/ui.h"

#define POPUPDEAD_NUM_CHOICES 4

// Interface sounds.
#define POPUPDEAD_SOUND_HIGHLIGHT 17
#define POPUPDEAD_SOUND_MOVE 18
#define POPUPDEAD_SOUND_CLOSE 29

// Failures of one mission after which a campaign offers to skip it.
#define POPUPDEAD_SKIP_AFTER_FAILURES 4

// Set last in popupdead_start and cleared in popupdead_teardown; while it is 0, popupdead_frame
// and popupdead_close do nothing.
static int Popupdead_active = 0;
static UI_WINDOW Popupdead_window;
static UI_BUTTON Popupdead_buttons[POPUPDEAD_NUM_CHOICES];
// Hidden click areas over the drawn texts, index for index with Popupdead_buttons, so a click on
// either the bitmap or its words picks the same choice.
static UI_BUTTON Popupdead_text_buttons[POPUPDEAD_NUM_CHOICES];
static const char *Popupdead_texts[POPUPDEAD_NUM_CHOICES];
// Only the first Popupdead_choice_count entries of the button and text arrays belong to the open
// popup; every loop stops there.
static int Popupdead_choice_count = 0;
// -1 in single player, where choice indexes go to the caller unchanged; 1 to 4 in multiplayer,
// where popupdead_map_choice turns them into POPUPDEAD_DO_ codes.
static int Popupdead_multi_kind = -1;
static int Popupdead_selection = 0;
// -1 while undecided. Once set it stays until the next popupdead_start, so later frames keep
// returning it unless a new pick replaces it.
static int Popupdead_result = -1;
// 1 once the skip question needs no more asking for this death; teardown clears it, so the next
// death may ask again.
static int Popupdead_skip_handled = 0;
static color Popupdead_text_colour;

static const int Popupdead_window_coords[2][2] = {{131, 363}, {205, 581}};
static const char *const Popupdead_background[2] = {"PopDeath", "2_PopDeath"};
static const char *const Popupdead_button_names[2][POPUPDEAD_NUM_CHOICES] = {
    {"PopD_00", "PopD_01", "PopD_02", "PopD_03"}, {"2_PopD_00", "2_PopD_01", "2_PopD_02", "2_PopD_03"}};
static const int Popupdead_button_coords[2][POPUPDEAD_NUM_CHOICES][2] = {
    {{478, 387}, {478, 410}, {478, 432}, {478, 455}}, {{760, 620}, {760, 656}, {760, 692}, {760, 728}}};
// Text areas as x1, y1, x2, y2.
static const int Popupdead_text_areas[2][POPUPDEAD_NUM_CHOICES][4] = {
    {{464, 389, 497, 403}, {464, 413, 497, 427}, {464, 435, 497, 446}, {464, 457, 497, 466}},
    {{745, 627, 809, 664}, {745, 663, 809, 700}, {745, 699, 809, 736}, {745, 735, 809, 772}}};

static int popupdead_res()
{
    // The result is the first index into the two-row tables above, so any resolution other than
    // GR_1024 uses the GR_640 row.
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

// The multiplayer choice set 1 to 4 of the local player.
static int popupdead_choose_multi_kind()
{
    const uint flags = local_net_player ? local_net_player->flags : 0;
    // Leading means being a server with more than one player, or a team captain. Leaders get the
    // odd kinds, which do not offer the return to the flight deck.
    const bool leads = (multi_is_server() && multi_count_players() > 1) || (flags & NPF_TEAM_CAPTAIN);
    if (flags & NPF_DEAD_NO_RESPAWN) {
        return leads ? 1 : 2;
    }
    return leads ? 3 : 4;
}

// Fills the texts and the count together. It must run before the buttons are created, since their
// number and the widths of the text areas depend on it.
static void popupdead_choose_texts()
{
    Popupdead_multi_kind = -1;
    if (!game_is_multiplayer()) {
        Popupdead_texts[0] = XSTR("Quick Start Mission", 105);
        Popupdead_texts[1] = XSTR("Return To Flight Deck", 106);
        Popupdead_texts[2] = XSTR("Return To Briefing", 107);
        Popupdead_choice_count = 3;
        // Only a red alert mission has the fourth choice, so a single-player result of 3 can come
        // only from there.
        if (Mission_info.flags & MISSION_FLAG_RED_ALERT) {
            Popupdead_texts[3] = XSTR("Replay previous mission", 1432);
            Popupdead_choice_count = 4;
        }
        return;
    }
    Popupdead_multi_kind = popupdead_choose_multi_kind();
    switch (Popupdead_multi_kind) {
    case 1:
    case 2:
        Popupdead_texts[0] = XSTR("Observer Mode", 108);
        Popupdead_choice_count = 1;
        if (Popupdead_multi_kind == 2) {
            Popupdead_texts[1] = XSTR("Return To Flight Deck", 106);
            Popupdead_choice_count = 2;
        }
        break;
    default:
        Popupdead_texts[0] = XSTR("Respawn", 109);
        Popupdead_choice_count = 1;
        // For example, kind 4 normally has two choices, but with Cmdline_mpnoreturn set only
        // Respawn is left. Kind 2 is not affected by that setting.
        if (Popupdead_multi_kind == 4 && !Cmdline_mpnoreturn) {
            Popupdead_texts[1] = XSTR("Return To Flight Deck", 106);
            Popupdead_choice_count = 2;
        }
        break;
    }
}

void popupdead_start()
{
    // A second call while the popup is up must not count the same death as another failure or
    // create the gadgets again.
    if (Popupdead_active) {
        return;
    }
    if (Player) {
        Player->mission_failures++;
    }
    const int res = popupdead_res();
    gr_init_color(&Popupdead_text_colour, 185, 185, 255);
    Popupdead_window.create(Popupdead_window_coords[res][0], Popupdead_window_coords[res][1], 1, 1, 0);
    // The panel is decoration: without it the choices still work, and a
    // flight must not end on a missing picture.
    const int panel = bm_load(Popupdead_background[res]);
    // The bitmap is loaded here only to learn whether it exists; it is released at once and the
    // window is given the name.
    if (panel >= 0) {
        bm_release(panel);
        Popupdead_window.set_foreground_bmap(Popupdead_background[res]);
    }
    popupdead_choose_texts();

    for (int i = 0; i < Popupdead_choice_count; i++) {
        UI_BUTTON &b = Popupdead_buttons[i];
        b.create(&Popupdead_window, "", Popupdead_button_coords[res][i][0], Popupdead_button_coords[res][i][1], 30,
                 20, 0, 1);
        b.set_bmaps(Popupdead_button_names[res][i], 3, 0);
        b.set_highlight_action([]() { gamesnd_play_interface_sound(POPUPDEAD_SOUND_HIGHLIGHT); });

        const int *area = Popupdead_text_areas[res][i];
        int w = 0;
        // The text is right-aligned to end at area[0], so the click area grows left by its width.
        // With w = 120 in the first 640 row it starts at 464 - 120 = 344 and is 497 + 120 - 464 =
        // 153 wide, ending at 497.
        gr_get_string_size(&w, nullptr, Popupdead_texts[i]);
        UI_BUTTON &t = Popupdead_text_buttons[i];
        t.create(&Popupdead_window, "", area[0] - w, area[1], area[2] + w - area[0], area[3] - area[1], 0, 1);
        t.hide();
    }
    Popupdead_selection = 0;
    Popupdead_result = -1;
    Popupdead_active = 1;
}

// The window goes with its bitmaps; the queued input is dropped.
static void popupdead_teardown()
{
    Popupdead_window.destroy();
    game_flush_input();
    Popupdead_active = 0;
    Popupdead_skip_handled = 0;
}

void popupdead_close()
{
    if (!Popupdead_active) {
        return;
    }
    // Played only on this path; a skipped mission goes through popupdead_teardown directly and
    // stays silent.
    gamesnd_play_interface_sound(POPUPDEAD_SOUND_CLOSE);
    popupdead_teardown();
}

int popupdead_is_active()
{
    return Popupdead_active;
}

// A choice index as the caller's result.
static int popupdead_map_choice(int choice)
{
    if (Popupdead_multi_kind < 0) {
        return choice;
    }
    // Escape names choice 1 even where only one choice is offered (a server
    // with others, a team captain, or "-mpnoreturn"): it means the first.
    if (choice >= Popupdead_choice_count) {
        // With kind 3 there is one choice, so Escape's 1 becomes 0 and gives POPUPDEAD_DO_RESPAWN;
        // with kind 2 it stays 1 and gives POPUPDEAD_DO_MAIN_HALL.
        choice = 0;
    }
    if (choice > 0) {
        return POPUPDEAD_DO_MAIN_HALL;
    }
    return Popupdead_multi_kind <= 2 ? POPUPDEAD_DO_OBSERVER : POPUPDEAD_DO_RESPAWN;
}

static void popupdead_move_sound()
{
    // No move sound while the mouse is on a choice; the tests are the same ones
    // popupdead_draw_choice_frames uses to let the mouse decide the highlight.
    for (int i = 0; i < Popupdead_choice_count; i++) {
        if (Popupdead_text_buttons[i].button_down() || Popupdead_buttons[i].button_hilighted()
            || (Popupdead_text_buttons[i].button_hilighted() && !Popupdead_buttons[i].button_down())) {
            return;
        }
    }
    gamesnd_play_interface_sound(POPUPDEAD_SOUND_MOVE);
}

// The choice a key picks, -1 none.
static int popupdead_handle_key(int key)
{
    if (key <= 0) {
        return -1;
    }
    if (key == KEY_ESC) {
        // In single player this is Return To Flight Deck; in multiplayer popupdead_map_choice
        // settles what it means.
        return 1;
    }
    if (key == KEY_ENTER) {
        return Popupdead_selection;
    }
    // At least 1, so that the remainders below never divide by zero.
    const int count = Popupdead_choice_count > 0 ? Popupdead_choice_count : 1;
    if (key == KEY_TAB || key == KEY_PAD2 || key == KEY_DOWN) {
        popupdead_move_sound();
        Popupdead_selection = (Popupdead_selection + 1) % count;
    } else if (key == (KEY_SHIFTED_BIT | KEY_TAB) || key == KEY_PAD8 || key == KEY_UP) {
        popupdead_move_sound();
        // Adding count before subtracting keeps the value from going negative: with 3 choices,
        // moving up from 0 gives (0 + 3 - 1) % 3 = 2.
        Popupdead_selection = (Popupdead_selection + count - 1) % count;
    } else if (key == KEY_PAUSE) {
        game_request_pause();
    }
    // The actions a dead player may still use keep working under the popup.
    action_bits_set_from_list(key & ~KEY_CTRLED_BIT, ACTIONS_DEAD_COUNT, ACTIONS_DEAD);
    // Moving the selection or asking for a pause decides nothing, so these keys too reach the
    // action list above and end here.
    return -1;
}

static void popupdead_draw_choice_frames()
{
    bool drawn = false;
    for (int i = 0; i < Popupdead_choice_count; i++) {
        if (Popupdead_text_buttons[i].button_down()) {
            Popupdead_buttons[i].draw_forced(UI_FRAME_DOWN);
            drawn = true;
        } else if (Popupdead_buttons[i].button_hilighted()
                   || (Popupdead_text_buttons[i].button_hilighted() && !Popupdead_buttons[i].button_down())) {
            // Hovering moves the keyboard selection as well, so Enter on a later frame takes the
            // choice last pointed at.
            Popupdead_selection = i;
            Popupdead_buttons[i].draw_forced(UI_FRAME_HIGHLIGHT);
            drawn = true;
        }
    }
    // With no choice under the mouse, the keyboard selection is shown highlighted. A single choice
    // gets no such highlight, as there is nothing to choose between.
    if (!drawn && Popupdead_choice_count >= 2) {
        Popupdead_buttons[Popupdead_selection].draw_forced(UI_FRAME_HIGHLIGHT);
    }
}

// The skip-mission question; true when the mission was skipped (the popup is
// then gone).
static bool popupdead_skip_question()
{
    if (game_is_campaign_mode() && mission_campaign_skip_exempt()) {
        Popupdead_skip_handled = 1;
    }
    // The failure count already includes this death, because popupdead_start raised it: at 4
    // nothing is asked, at 5 the question appears.
    if (Popupdead_skip_handled || !Player || !Player->show_skip_popup || !game_is_normal()
        || !game_is_campaign_mode() || Player->mission_failures <= POPUPDEAD_SKIP_AFTER_FAILURES) {
        return false;
    }
    // This call blocks in the popup's own loop, so the death popup's frame waits here until the
    // question is answered.
    const int choice = popup(0, 3, XSTR("Do Not Skip This Mission", 1473), XSTR("Advance To The Next Mission", 1474),
                             XSTR("Don't Show Me This Again", 1475),
                             XSTR("You have failed this mission five times.  If you like, you may advance to the "
                                  "next mission.",
                                  1472));
    if (choice == 1) {
        // The campaign posts the event that leads on (briefing, loop briefing
        // or main hall); the popup goes without its close sound.
        popupdead_teardown();
        mission_campaign_skip_mission(1);
        return true;
    }
    if (choice == 2) {
        Player->show_skip_popup = 0;
    }
    // Any answer but the skip, Escape's -1 included, ends the asking for this death; only the
    // third choice also clears the player's show_skip_popup.
    Popupdead_skip_handled = 1;
    return false;
}

int popupdead_frame()
{
    if (!Popupdead_active) {
        return -1;
    }
    // After a skip the window is already destroyed, so the frame must end before touching any
    // gadget.
    if (popupdead_skip_question()) {
        return -1;
    }

    // The debug bit is removed so that the plain key comparisons in popupdead_handle_key still
    // match.
    const int key = Popupdead_window.process() & ~KEY_DEBUGGED_BIT;
    const int picked = popupdead_handle_key(key);
    if (picked >= 0) {
        Popupdead_result = popupdead_map_choice(picked);
    }

    // Checked after the keys, so a click overrides a key pick made in the same frame; the lowest
    // pressed index wins.
    for (int i = 0; i < Popupdead_choice_count; i++) {
        if (Popupdead_buttons[i].pressed() || Popupdead_text_buttons[i].pressed()) {
            Popupdead_result = popupdead_map_choice(i);
            break;
        }
    }

    Popupdead_window.draw();
    // Drawn after the window so that the forced frames lie over the buttons' normal look.
    popupdead_draw_choice_frames();

    const int res = popupdead_res();
    gr_set_color_record(&Popupdead_text_colour);
    for (int i = 0; i < Popupdead_choice_count; i++) {
        const int *area = Popupdead_text_areas[res][i];
        int w = 0;
        // Measured again with the same formula as in popupdead_start, which keeps the drawn words
        // over their hidden click areas.
        gr_get_string_size(&w, nullptr, Popupdead_texts[i]);
        gr_printf(area[0] - w, area[1] + 4, "%s", Popupdead_texts[i]);
    }
    return Popupdead_result;
}
