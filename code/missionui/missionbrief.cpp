// The briefing screen and its icon close-up.

#include "missionui/missionbrief.h"
#include "missionui/missionbrief_internal.h"

#include "asteroid/asteroid.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "math/vecmat.h"
#include "menuui/snazzyui.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionshipchoice.h"
#include "missionui/redalert.h"
#include "model/model.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_voice.h"
#include "network/multiui.h"
#include "network/multiteamselect.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"
#include "render/3d.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Runs the briefing screen from entry to exit, with a close-up window for icons on its map. Setup
// compacts the briefing's stages and builds the window, buttons and bitmaps once. After that, each
// frame reads input, lets buttons or the clock change Current_brief_stage, and then compares it
// with Last_brief_stage to start a camera move or a transition animation before drawing.
// Brief_new_stage holds the target while the first half of a transition plays. Closing releases
// the bitmaps and clears Brief_inited, so the next entry builds everything again.
int Brief_voice_paused = 0;
brief_icon *Brief_closeup_icon = nullptr;
int Brief_background_bitmap = -1;

int Brief_inited = 0;
int Num_brief_stages = 0;
int Current_brief_stage = 0;
int Last_brief_stage = 0;
// While this holds a target, Current_brief_stage is put back to the old stage, so the old map and
// text stay on screen until the first half of the transition has ended.
int Brief_new_stage = -1;
int Brief_start_transition = 0;
int Brief_end_transition = 0;
// Screen state: set up; stages shown (the briefing's plus the objectives
// stage, outside training); the stage shown or asked for and the stage last
// started; the transition's target (-1 none), halves and clock (seconds).
static float Brief_transition_time = 0.0f;
// timer_milliseconds of the last automatic advance (0 none).
static int Brief_last_advance_time = 0;

int Brief_closeup_model = -1;
// The close-up's model (-1 none), its radius, label, heading (radians) and
// seconds per turn.
static float Brief_closeup_radius = 0.0f;
char Brief_closeup_label[64] = "";
float Brief_closeup_heading = 0.0f;
float Brief_closeup_turn_period = 6.0f;
vec3d Brief_closeup_eye = {0.0f, 0.0f, 0.0f};
// The close-up's eye (the model sits at the origin) and zoom.
static float Brief_closeup_zoom = 0.5f;

namespace {

// Interface sounds of the screen.
const int SND_TEXT_SCROLL = 9;
const int SND_REFUSED = 10;
const int SND_STAGE = 14;
const int SND_CLOSEUP = 16;
const int SND_PAUSE = 18;
const int SND_TRANSITION = 42;

const int NUM_REGIONS = 12;
// One mask value for each entry of Brief_regions, registered in this order by brief_init. The
// frame only asks whether some region was hit, so the index that comes back is not tied to a
// button.
const int REGION_MASK_VALUES[NUM_REGIONS] = {0, 1, 2, 5, 6, 7, 7, 8, 9, 10, 11, 12};

// Icon types with a close-up of their own.
const int ICON_TYPE_NO_CLOSEUP = 7;
const int ICON_TYPE_ASTEROID = 8;
const int ICON_TYPE_UNKNOWN = 20;
const int ICON_TYPE_UNKNOWN_WING = 21;
const int ICON_TYPE_JUMP_NODE = 33;

// Classes whose close-up label reads "<name> class".
const uint CLASS_KIND_FLAGS = SCF_SUPPORT | SCF_FIGHTER | SCF_BOMBER | SCF_CRUISER | SCF_FREIGHTER | SCF_CAPITAL
                              | SCF_TRANSPORT | SCF_SENTRYGUN | SCF_ESCAPEPOD | SCF_SUPERCAP | SCF_DRYDOCK
                              | SCF_CORVETTE | SCF_GAS_MINER | SCF_AWACS | SCF_AMBRITH;

const float TWO_PI = 6.28318530718f;
// Largest turn in radians for one frame, so a slow frame does not make the model jump. At 6
// seconds per turn a step is about 1.047 times the frame time, so the cap takes over from about
// 0.14 seconds.
const float CLOSEUP_MAX_STEP = 0.15f;
// Render flags of the close-up model: auto-centre, unlit, locked detail;
// the jump node is drawn as an outline.
const uint CLOSEUP_FLAGS = MRF_AUTO_CENTRE | MRF_UNLIT | MRF_LOCK_DETAIL;
const uint CLOSEUP_NODE_FLAGS = CLOSEUP_FLAGS | MRF_NO_POLYS | MRF_OUTLINE;

UI_WINDOW Brief_window;
UI_BUTTON Brief_close_button;
snazzy_region Brief_regions[NUM_REGIONS];
int Brief_mask = -1;
// Pixels of Brief_mask, valid only while that bitmap stays locked, which is from brief_init to
// brief_close. Null means the lock or the load failed, and then there is nothing to unlock.
const ubyte *Brief_mask_data = nullptr;
int Brief_mask_w = 0, Brief_mask_h = 0;
int Brief_textwin_bitmap = -1;
int Brief_infobox_bitmap = -1;
int Brief_closeup_bitmap = -1;
hud_anim_record Brief_transition_anim;
// Set when the first half of a transition plays its sound and cleared by start_stage, so the sound
// is heard once and not on every frame of the animation.
int Brief_transition_sound_played = 0;
// The jump node's outline colour in the close-up.
const int Brief_closeup_outline[3] = {0, 255, 0};

// First index is the resolution from brief_res, second the BRIEF_BUTTON_ number, so the rows must
// keep the order of those constants. The seventh and the last entry share bitmap, place and
// hotspot; brief_buttons_init decides which of them stays visible.
ui_button_info Brief_buttons[2][NUM_BRIEF_BUTTONS] = {
    {
        ui_button_info("BRB_08", 110, 116, 117, 157, 8),
        ui_button_info("BRB_09", 84, 116, 117, 157, 9),
        ui_button_info("BRB_10", 29, 116, 117, 157, 10),
        ui_button_info("BRB_11", 4, 116, 117, 157, 11),
        ui_button_info("BRB_12", 0, 405, 117, 157, 12),
        ui_button_info("BRB_13", 0, 447, 117, 157, 13),
        ui_button_info("BRB_15", 562, 0, 117, 157, 15),
        ui_button_info("BRB_16", 56, 116, 117, 157, 16),
        ui_button_info("TSB_34", 603, 374, 117, 157, 34),
        ui_button_info("BRB_15", 562, 0, 117, 157, 15),
    },
    {
        ui_button_info("2_BRB_08", 175, 187, 117, 157, 8),
        ui_button_info("2_BRB_09", 135, 187, 117, 157, 9),
        ui_button_info("2_BRB_10", 47, 187, 117, 157, 10),
        ui_button_info("2_BRB_11", 8, 187, 117, 157, 11),
        ui_button_info("2_BRB_12", 0, 649, 117, 157, 12),
        ui_button_info("2_BRB_13", 0, 716, 117, 157, 13),
        ui_button_info("2_BRB_15", 900, 0, 117, 157, 15),
        ui_button_info("2_BRB_16", 91, 187, 117, 157, 16),
        ui_button_info("2_TSB_34", 966, 599, 117, 157, 34),
        ui_button_info("2_BRB_15", 900, 0, 117, 157, 15),
    },
};

// Same order as the rows of Brief_buttons. -1 means no key, and brief_buttons_init skips it.
const int BUTTON_HOTKEYS[NUM_BRIEF_BUTTONS] = {
    KEY_SHIFTED_BIT | KEY_RIGHT, KEY_RIGHT, KEY_LEFT, KEY_SHIFTED_BIT | KEY_LEFT, KEY_UP, KEY_DOWN, -1, -1, -1, -1};

// First index is 1 in multiplayer and 0 otherwise, second the resolution. The mask table below
// uses the same layout and must be picked with the same pair, or the clickable areas would not
// match the picture.
const char *const BACKGROUND_NAMES[2][2] = {{"Brief", "2_Brief"}, {"BriefMulti", "2_BriefMulti"}};
const char *const MASK_NAMES[2][2] = {{"Brief-m", "2_Brief-m"}, {"BriefMulti-m", "2_BriefMulti-m"}};
const char *const TEXTWIN_NAMES[2] = {"Briefwin", "2_Briefwin"};
const char *const INFOBOX_NAMES[2] = {"InfoBox", "2_Infobox"};
const char *const CLOSEUP_NAMES[2] = {"BriefPop", "2_BriefPop"};
const char *const TRANSITION_NAMES[2] = {"BriefMap", "2_BriefMap"};
const int TRANSITION_POS[2][2] = {{10, 130}, {15, 208}};
const int TEXTWIN_POS[2][2] = {{0, 115}, {0, 184}};
const int INFOBOX_POS[2][2] = {{0, 391}, {0, 627}};
const int CLOSEUP_POS[2][2] = {{203, 151}, {325, 241}};
// Left, top, width and height of the clip the model is drawn in. The label is centred in the same
// rectangle.
const int CLOSEUP_VIEW[2][4] = {{211, 158, 215, 157}, {337, 253, 345, 252}};
const int CLOSE_BUTTON_POS[2][2] = {{374, 316}, {599, 506}};
const char *const CLOSE_BUTTON_NAMES[2] = {"BPB_00", "2_BPB_00"};
const int CLOSE_BUTTON_HOTSPOT = 14;
// The x is where the mission name ends, not where it begins: a name 100 pixels wide starts at 575
// - 100 = 475 in the low resolution.
const int TITLE_SINGLE_RIGHT[2][2] = {{575, 117}, {918, 194}};
const int TITLE_MULTI_POS[2][2] = {{1, 105}, {1, 174}};
const int TITLE_MULTI_WIDTH[2] = {190, 304};
const int OBJECTIVES_AREA[2][4] = {{65, 152, 508, 211}, {104, 243, 813, 332}};
const int TEXT_BOX[2][4] = {{28, 399, 395, 74}, {46, 637, 630, 120}};
// Lines that fit in the text box. Scrolling and the "more" mark both test against it, so they
// agree on whether text is left below.
const int TEXT_VISIBLE_LINES[2] = {8, 13};
const int MORE_CENTRE_WIDTH[2] = {375, 600};

// Labels: Lock, Skip Training, Exit Loop.
struct brief_label {
    const char *text;
    int id;
    int pos[2][2];
    // Index into a row of Brief_buttons: the button that the label is attached to.
    int button;
};
const brief_label BRIEF_LABELS[3] = {
    {"Lock", 1270, {{602, 364}, {964, 584}}, BRIEF_BUTTON_MULTI_LOCK},
    {"Skip Training", 1442, {{467, 7}, {805, 12}}, BRIEF_BUTTON_SKIP_TRAINING},
    {"Exit Loop", 1477, {{490, 7}, {830, 12}}, BRIEF_BUTTON_EXIT_LOOP},
};

// Index for every table here that has one entry per resolution: 1 for 1024, 0 for anything else.
int brief_res()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

bool multi()
{
    return game_is_multiplayer() != 0;
}

bool team_game()
{
    return multi() && (netgame.type_flags & NG_TYPE_TEAM);
}

bool training_mission()
{
    return (Mission_info.game_type & MISSION_TYPE_TRAINING) != 0;
}

// Stages of the briefing itself, without the objectives stage. That makes this count also the
// index of the objectives stage: with 3 stages, index 3 shows the objectives.
int stage_count()
{
    return Briefing ? Briefing->num_stages : 0;
}

// False for the objectives stage, which has no entry in Briefing->stages. Check it before indexing
// that array with the current stage.
bool real_stage(int stage)
{
    return stage >= 0 && stage < stage_count() && stage < MAX_BRIEF_STAGES;
}

// The objectives stage reads as having no flags, so stepping back from it moves the camera and
// does not count as a cut.
int stage_flags(int stage)
{
    return real_stage(stage) ? Briefing->stages[stage].flags : 0;
}

int stage_camera_time(int stage)
{
    return real_stage(stage) ? Briefing->stages[stage].camera_time : 0;
}

void draw_bitmap_at(int handle, int x, int y)
{
    // A bitmap that failed to load or is not held has a negative handle and is simply left out of
    // the picture.
    if (handle < 0) {
        return;
    }
    gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(x, y, true);
}

void release_bitmap(int *handle)
{
    if (*handle >= 0) {
        bm_release(*handle);
    }
    *handle = -1;
}

// Drops a pending transition.
void cancel_transition()
{
    // Acts only while a target is pending. Once brief_stage_change has taken the target,
    // Brief_new_stage is -1 again and the second half of the animation plays to its end.
    if (Brief_new_stage != -1) {
        Brief_new_stage = -1;
        Brief_start_transition = 0;
        Brief_end_transition = 0;
        Brief_transition_time = 0.0f;
    }
}

// Closes the close-up the way the screen's own steps do.
void close_closeup()
{
    // Returning early keeps the sound from playing when nothing was open, since start_stage calls
    // this on each stage change and the frame calls it while help is shown.
    if (!Brief_closeup_icon) {
        return;
    }
    gamesnd_play_interface_sound(SND_CLOSEUP);
    Brief_closeup_icon = nullptr;
    Brief_close_button.disable();
    Brief_close_button.hide();
}

// The mission variables in each stage's text: the value goes into a buffer
// of the briefing's text limit, and the stage gets a text sized to the
// result. The stage's own copy is only as long as the file's text, so the
// replacement never works inside it.
void replace_stage_variables(briefing *b)
{
    for (int i = 0; i < b->num_stages && i < MAX_BRIEF_STAGES; i++) {
        brief_stage &bs = b->stages[i];
        if (!bs.text) {
            continue;
        }
        char buffer[BRIEF_STAGE_TEXT_MAX];
        strncpy(buffer, bs.text, sizeof(buffer) - 1);
        buffer[sizeof(buffer) - 1] = '\0';
        // No variable was replaced, so the stage keeps the text it has, including any part beyond
        // the buffer's size.
        if (!sexp_replace_variables_in_text(buffer, (int)sizeof(buffer))) {
            continue;
        }
        // The stage owns this copy in place of the old text; brief_compact_stages frees it if the
        // stage is dropped.
        char *copy = (char *)mem_alloc(strlen(buffer) + 1);
        strcpy(copy, buffer);
        mem_free(bs.text);
        bs.text = copy;
    }
}

// Removes the stages whose formula is false, moving the later ones down.
void brief_compact_stages()
{
    if (!Briefing) {
        return;
    }
    briefing *b = Briefing;
    int count = std::min(b->num_stages, MAX_BRIEF_STAGES);
    int i = 0;
    while (i < count) {
        brief_stage &bs = b->stages[i];
        // A negative formula means the stage has no condition and stays. The index moves on only
        // for a kept stage, because a removal puts the next stage into the same slot. With stages
        // A, B, C and B false, C moves to slot 1 and is tested there next.
        if (bs.formula < 0 || sexp_eval(bs.formula, -1)) {
            i++;
            continue;
        }
        // Free what the stage owns before the shift below, which overwrites its pointers with
        // those of the next stage.
        mem_free(bs.text);
        mem_free(bs.icons);
        mem_free(bs.lines);
        bs.text = nullptr;
        bs.icons = nullptr;
        bs.lines = nullptr;
        bs.num_icons = 0;
        bs.num_lines = 0;
        for (int j = i; j < count - 1; j++) {
            b->stages[j] = b->stages[j + 1];
        }
        count--;
        // After the shift the last slot still holds the same pointers as the one before it.
        // Clearing it leaves each text and icon array with one owner.
        memset(&b->stages[count], 0, sizeof(brief_stage));
        // Zero would be taken as a formula to evaluate; -1 marks the empty slot as having no
        // condition.
        b->stages[count].formula = -1;
    }
    b->num_stages = count;
}

void brief_skip_training_pressed()
{
    const int choice = popup(POPUP_NEGATIVE_ICON | POPUP_AFFIRMATIVE_ICON, 2, XSTR("&No", 506), XSTR("&Yes", 505),
                             "%s", XSTR("Skip Training\n\n\n\nAre you sure you want to skip this training mission?", 429));
    // Answers count from 0 in the order of the captions, so 1 is Yes. Any other result leaves the
    // mission as it is.
    if (choice != 1) {
        return;
    }
    message_kill_all();
    if (!game_is_campaign_mode()) {
        gameseq_post_event(GS_EVENT_MAIN_MENU);
    }
    // The order counts: the goal results are settled first, then stored for the campaign, and only
    // then does the campaign evaluate what comes next and close this mission.
    mission_goals_mark_all_complete();
    mission_goals_fail_unresolved();
    mission_campaign_store_goals_events();
    mission_campaign_eval_next();
    mission_campaign_mission_over(1);
    if (game_mission_start_allowed(Current_mission_filename)) {
        gameseq_post_event(GS_EVENT_START_GAME);
    } else {
        gameseq_post_event(GS_EVENT_MAIN_MENU);
    }
}

void brief_exit_loop_pressed()
{
    const int choice = popup(POPUP_NEGATIVE_ICON | POPUP_AFFIRMATIVE_ICON, 2, XSTR("&No", 506), XSTR("&Yes", 505),
                             "%s", XSTR("Exit Loop\n\n\n\nAre you sure you want to leave the mission loop?", 1489));
    if (choice == 1) {
        mission_campaign_exit_loop();
    }
}

// Needs Brief_window and its mask to exist already. Creates every button first and then disables
// or hides those that do not fit the kind of game, so code elsewhere can index the whole row
// without asking which buttons are in use.
void brief_buttons_init()
{
    const int res = brief_res();
    for (int i = 0; i < NUM_BRIEF_BUTTONS; i++) {
        ui_button_info &b = Brief_buttons[res][i];
        b.button.create(&Brief_window, "", b.x, b.y, 60, 30, 0, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        // The skip and exit-loop buttons use their bitmaps from frame 0, the others from frame 1.
        const int first_frame = (i == BRIEF_BUTTON_SKIP_TRAINING || i == BRIEF_BUTTON_EXIT_LOOP) ? 0 : 1;
        b.button.set_bmaps(b.bitmap_name, 3, first_frame);
        b.button.link_hotspot(b.hotspot);
    }
    for (const brief_label &l : BRIEF_LABELS) {
        Brief_window.add_xstr(XSTR(l.text, l.id), l.id, l.pos[res][0], l.pos[res][1],
                              &Brief_buttons[res][l.button].button, UI_XSTR_COLOR_GREEN, -1);
    }

    Brief_close_button.create(&Brief_window, "", CLOSE_BUTTON_POS[res][0], CLOSE_BUTTON_POS[res][1], 60, 30, 0, 1);
    Brief_close_button.set_bmaps(CLOSE_BUTTON_NAMES[res], 3, 1);
    Brief_close_button.link_hotspot(CLOSE_BUTTON_HOTSPOT);
    // Starts disabled and hidden; brief_render_closeup brings it out while a close-up is drawn,
    // and close_closeup puts it away again.
    Brief_close_button.disable();
    Brief_close_button.hide();

    for (int i = 0; i < NUM_BRIEF_BUTTONS; i++) {
        if (BUTTON_HOTKEYS[i] >= 0) {
            Brief_buttons[res][i].button.set_hotkey(BUTTON_HOTKEYS[i]);
        }
    }

    UI_BUTTON &skip = Brief_buttons[res][BRIEF_BUTTON_SKIP_TRAINING].button;
    // Offered only in a normal game on a training mission.
    if (!(game_is_normal() && training_mission())) {
        skip.disable();
        skip.hide();
    }
    UI_BUTTON &exit_loop = Brief_buttons[res][BRIEF_BUTTON_EXIT_LOOP].button;
    // Offered only in a normal campaign game while the campaign has a loop enabled.
    if (!(game_is_normal() && game_is_campaign_mode() && Campaign.loop_enabled)) {
        exit_loop.disable();
        exit_loop.hide();
    }
    UI_BUTTON &lock = Brief_buttons[res][BRIEF_BUTTON_MULTI_LOCK].button;
    if (!multi()) {
        lock.hide();
        lock.disable();
    } else if (team_game()) {
        // In a team game the captain may lock, otherwise the host. A missing local player counts
        // as having no right to.
        if (!local_net_player || !(local_net_player->flags & NPF_TEAM_CAPTAIN)) {
            lock.disable();
        }
    } else if (!local_net_player || !(local_net_player->flags & NPF_HOST)) {
        lock.disable();
    }

    // Nothing to step through, scroll or pause. This happens only in a training mission without
    // stages, because elsewhere the objectives stage brings the count to at least 1.
    if (Num_brief_stages <= 0) {
        static const int stage_buttons[] = {0, 1, 2, 3, 4, 5, 7};
        for (int i : stage_buttons) {
            Brief_buttons[res][i].button.disable();
            Brief_buttons[res][i].button.hide();
        }
    }
}

// Carries out one button. The stage cases only change Current_brief_stage; brief_stage_change
// notices the difference later in the same frame and starts the move. Any press also restarts the
// wait before a button flashes as a hint.
void brief_button_do(int button)
{
    common_flash_button_init();
    const int last = Num_brief_stages - 1;
    switch (button) {
    case BRIEF_BUTTON_LAST_STAGE:
        if (Current_brief_stage >= last) {
            gamesnd_play_interface_sound(SND_REFUSED);
        } else {
            gamesnd_play_interface_sound(SND_STAGE);
            Current_brief_stage = last;
            // Dropping the pending target makes brief_stage_change treat this as a fresh jump from
            // the stage on screen. Without it, the jump would be taken for the end of the old
            // transition.
            cancel_transition();
        }
        break;
    case BRIEF_BUTTON_NEXT_STAGE:
        // A press right after an automatic advance is swallowed without a sound, so a player who
        // clicks just as the stage changes does not skip one.
        if (Brief_last_advance_time != 0 && timer_milliseconds() - Brief_last_advance_time < BRIEF_ADVANCE_GUARD_MS) {
            break;
        }
        Current_brief_stage++;
        // Step first, then pull back: at the last stage the number ends where it was, so no stage
        // change follows and only the refusal is heard.
        if (Current_brief_stage > last) {
            Current_brief_stage = last;
            gamesnd_play_interface_sound(SND_REFUSED);
            cancel_transition();
        } else {
            gamesnd_play_interface_sound(SND_STAGE);
        }
        break;
    case BRIEF_BUTTON_PREV_STAGE:
        Current_brief_stage--;
        if (Current_brief_stage < 0) {
            Current_brief_stage = 0;
            gamesnd_play_interface_sound(SND_REFUSED);
            cancel_transition();
        } else {
            gamesnd_play_interface_sound(SND_STAGE);
        }
        break;
    case BRIEF_BUTTON_FIRST_STAGE:
        if (Current_brief_stage == 0) {
            gamesnd_play_interface_sound(SND_REFUSED);
        } else {
            gamesnd_play_interface_sound(SND_STAGE);
            Current_brief_stage = 0;
            cancel_transition();
        }
        break;
    case BRIEF_BUTTON_SCROLL_UP:
        Brief_top_line--;
        if (Brief_top_line < 0) {
            Brief_top_line = 0;
            gamesnd_play_interface_sound(SND_REFUSED);
        } else {
            gamesnd_play_interface_sound(SND_TEXT_SCROLL);
        }
        break;
    case BRIEF_BUTTON_SCROLL_DOWN:
        // Scrolls while more lines remain than fit. With 12 lines and 8 visible, a top line of 3
        // gives 12 - 3 - 1 = 8 and moves on to 4; there the result is 7 and the press is refused
        // with the last line in view.
        if (Num_brief_text_lines[0] - Brief_top_line - 1 >= TEXT_VISIBLE_LINES[brief_res()]) {
            Brief_top_line++;
            gamesnd_play_interface_sound(SND_TEXT_SCROLL);
        } else {
            gamesnd_play_interface_sound(SND_REFUSED);
        }
        break;
    case BRIEF_BUTTON_SKIP_TRAINING:
        brief_skip_training_pressed();
        break;
    case BRIEF_BUTTON_PAUSE:
        gamesnd_play_interface_sound(SND_PAUSE);
        if (Player) {
            // The choice is kept in the player's record, not in the screen, so it outlasts the
            // briefing. The frame draws the button as pressed while automatic advance is off.
            Player->auto_advance = !Player->auto_advance;
        }
        break;
    case BRIEF_BUTTON_MULTI_LOCK:
        teamselect_lock_pressed();
        // Locking may not have succeeded, so the button is disabled only once the team really
        // reports itself locked.
        if (teamselect_local_team_locked()) {
            Brief_buttons[brief_res()][BRIEF_BUTTON_MULTI_LOCK].button.disable();
        }
        break;
    case BRIEF_BUTTON_EXIT_LOOP:
        brief_exit_loop_pressed();
        break;
    default:
        break;
    }
}

void brief_check_buttons()
{
    const int res = brief_res();
    for (int i = 0; i < NUM_BRIEF_BUTTONS; i++) {
        if (Brief_buttons[res][i].button.pressed()) {
            brief_button_do(i);
        }
    }
    if (Brief_close_button.pressed()) {
        close_closeup();
    }
}

// Leaves out the mask, which needs unlocking first, and the transition animation; brief_close
// releases both itself.
void brief_unload_bitmaps()
{
    release_bitmap(&Brief_background_bitmap);
    release_bitmap(&Brief_textwin_bitmap);
    release_bitmap(&Brief_infobox_bitmap);
    release_bitmap(&Brief_closeup_bitmap);
    help_overlay_unload(HELP_BRIEFING);
}

// Starts stage Current_brief_stage with the camera moving there in
// camera_time ms.
void start_stage(int camera_time)
{
    // Current_brief_stage already names the new stage here, so the voice to stop belongs to
    // Last_brief_stage. This has to come before that variable is updated below.
    brief_voice_stop(Last_brief_stage);
    Current_brief_stage = std::max(0, Current_brief_stage);
    if (real_stage(Current_brief_stage)) {
        const brief_stage &bs = Briefing->stages[Current_brief_stage];
        brief_set_new_stage(&bs.camera_pos, &bs.camera_orient, camera_time, Current_brief_stage);
    } else {
        // The objectives stage has no camera of its own: it gets the origin, a neutral orientation
        // and no travel time.
        brief_set_new_stage(&vmd_zero_vector, &vmd_identity_matrix, 0, Current_brief_stage);
    }
    Brief_transition_sound_played = 0;
    Last_brief_stage = Current_brief_stage;
    brief_clear_icon_highlight_anims(Current_brief_stage);
    // The open icon belongs to the stage being left, so its close-up may not stay open over the
    // new one.
    close_closeup();
}

// Turns a changed Current_brief_stage into a move. A step to a neighbour slides the camera, unless
// the stage being left carries a cut flag for that direction. A cut or a longer jump goes through
// the transition animation, and this method then runs a second time, at its midpoint, to start the
// target stage.
void brief_stage_change()
{
    if (Current_brief_stage == Last_brief_stage) {
        return;
    }
    int camera_time = 0;
    if (Brief_new_stage == -1) {
        const int left = Last_brief_stage;
        if (Current_brief_stage == left + 1 && !(stage_flags(left) & BRIEF_STAGE_CUT_FORWARD)) {
            camera_time = stage_camera_time(Current_brief_stage);
        } else if (Current_brief_stage == left - 1 && !(stage_flags(left) & BRIEF_STAGE_CUT_BACKWARD)) {
            // Going back uses the camera time of the stage being left, so both directions take the
            // time of the later stage. Between stages 1 and 2 that is the time of stage 2 either
            // way.
            camera_time = stage_camera_time(left);
        } else {
            Brief_new_stage = Current_brief_stage;
            // Put back so that the old stage is still drawn while the animation covers it.
            // Brief_render_transition sets the number again at the midpoint.
            Current_brief_stage = Last_brief_stage;
            Brief_start_transition = 1;
            return;
        }
    } else {
        // A target was pending, so this is either the midpoint of the transition or a step taken
        // during its first half. In both cases the new stage starts at once, with a camera time of
        // 0.
        Brief_new_stage = -1;
        brief_forget_stage();
    }
    start_stage(camera_time);
}

// Draws frame n of the transition animation.
void draw_transition_frame(int n)
{
    if (Brief_transition_anim.first_frame < 0) {
        return;
    }
    // The frames of the animation have consecutive bitmap handles, so frame n is the first handle
    // plus n.
    draw_bitmap_at(Brief_transition_anim.first_frame + n, Brief_transition_anim.sx, Brief_transition_anim.sy);
}

int transition_frame(float time)
{
    const int frames = Brief_transition_anim.num_frames;
    const float total = Brief_transition_anim.total_time;
    if (frames <= 0 || total <= 0.0f) {
        return 0;
    }
    // Scales time to a frame number. With 15 frames over 1 second, 0.5 gives 7. At exactly 1
    // second the result would be 15, so it is held at the last frame, 14.
    const int f = (int)(time * (float)frames / total);
    return std::max(0, std::min(f, frames - 1));
}

// Plays the animation forwards over the old stage, switches the stage, then plays it backwards
// over the new one. Each half lasts the animation's full time, and one clock serves both.
void brief_render_transition(float frametime)
{
    const float total = Brief_transition_anim.total_time;
    if (Brief_start_transition) {
        Brief_transition_time += frametime;
        if (!Brief_transition_sound_played) {
            gamesnd_play_interface_sound(SND_TRANSITION);
            Brief_transition_sound_played = 1;
        }
        if (Brief_transition_time > total) {
            Brief_transition_time = 0.0f;
            Brief_start_transition = 0;
            Brief_end_transition = 1;
            // This only names the new stage. The next frame's brief_stage_change sees that it
            // differs from Last_brief_stage and starts it.
            Current_brief_stage = Brief_new_stage;
            // The target is gone if the player stepped to another stage during the first half,
            // because brief_stage_change clears it and starts that stage directly. The second half
            // is then dropped and the stage already running is kept.
            if (Brief_new_stage < 0) {
                Brief_new_stage = -1;
                Brief_end_transition = 0;
                Current_brief_stage = Last_brief_stage;
            }
        } else {
            draw_transition_frame(transition_frame(Brief_transition_time));
        }
    } else if (Brief_end_transition) {
        Brief_transition_time += frametime;
        if (Brief_transition_time > total) {
            Brief_transition_time = 0.0f;
            Brief_start_transition = 0;
            Brief_end_transition = 0;
        } else {
            // Counts down from the last frame: with 15 frames it starts at 14 and ends at 0.
            draw_transition_frame(Brief_transition_anim.num_frames - 1 - transition_frame(Brief_transition_time));
        }
    }
}

void draw_more_mark(int x, int y, int h, int centre_width)
{
    const char *more = XSTR("more", 1469);
    int w = 0, th = 0;
    gr_get_string_size(&w, &th, more);
    // Roughly centres the word under the text. In the low resolution that is 375 / 2 + 28 - 12 =
    // 203.
    const int mx = centre_width / 2 + x - 12;
    const int my = y + h - 2;
    // The black box goes down first, so the briefing text behind the word does not show through.
    gr_set_color(0, 0, 0);
    gr_draw_rect(mx, my, w + 3, th, true);
    gr_set_color(126, 6, 6);
    gr_screen.gf_string(mx + 2, my, more, true);
}

void draw_title()
{
    const int res = brief_res();
    gr_set_color(255, 255, 255);
    const char *name = Mission_info.name;
    if (multi()) {
        char cut[NAME_LENGTH];
        // Works on a copy, because the shortening below writes into the string and the mission's
        // own name must stay whole.
        strncpy(cut, name, sizeof(cut) - 1);
        cut[sizeof(cut) - 1] = '\0';
        // Cut from the end until the name fits its field.
        for (size_t len = strlen(cut); len > 0; len--) {
            int w = 0, h = 0;
            gr_get_string_size(&w, &h, cut);
            if (w <= TITLE_MULTI_WIDTH[res]) {
                break;
            }
            cut[len - 1] = '\0';
        }
        gr_screen.gf_string(TITLE_MULTI_POS[res][0], TITLE_MULTI_POS[res][1], cut, true);
    } else {
        int w = 0, h = 0;
        gr_get_string_size(&w, &h, name);
        gr_screen.gf_string(TITLE_SINGLE_RIGHT[res][0] - w, TITLE_SINGLE_RIGHT[res][1], name, true);
    }
}

void brief_render(float frametime)
{
    const int res = brief_res();
    // Without stages only this message is shown, and the return skips the map, text, voice,
    // transition and title.
    if (Num_brief_stages <= 0) {
        char text[256];
        snprintf(text, sizeof(text), XSTR("No Briefing exists for mission: %s", 430), Current_mission_filename);
        int w = 0, h = 0;
        gr_get_string_size(&w, &h, text);
        gr_set_color(105, 105, 105);
        gr_screen.gf_string((gr_screen.max_w_unscaled - w) / 2, 200, text, true);
        return;
    }

    draw_bitmap_at(Brief_textwin_bitmap, TEXTWIN_POS[res][0], TEXTWIN_POS[res][1]);
    brief_map_render(Current_brief_stage, frametime);
    // Lifts the clip that applies to the map; the info box and the text lie outside that
    // rectangle.
    gr_screen.gf_reset_clip();
    draw_bitmap_at(Brief_infobox_bitmap, INFOBOX_POS[res][0], INFOBOX_POS[res][1]);
    brief_render_stage_count(Current_brief_stage, Num_brief_stages);

    const int *box = TEXT_BOX[res];
    // The result of the text drawing decides when the voice starts, so the call is needed for more
    // than its picture.
    if (brief_render_text(Brief_top_line, box[0], box[1], box[3], frametime, 0, 0)) {
        brief_voice_play(Current_brief_stage);
    }
    if (Num_brief_text_lines[0] - Brief_top_line > TEXT_VISIBLE_LINES[res]) {
        draw_more_mark(box[0], box[1], box[3], MORE_CENTRE_WIDTH[res]);
    }

    // Drawn after the map and the text so that it covers them, and before the title, which stays
    // readable during a transition.
    brief_render_transition(frametime);
    draw_title();

    // The index just past the real stages is the objectives stage. A training mission has no such
    // stage and its numbers stop one short of this.
    if (Current_brief_stage == stage_count()) {
        mission_goals_display_draw(0);
    }
}

// Hints at the next useful button after a pause: Next while stages remain, then the ship selection
// tab, unless the mission allows only the briefing. An open close-up or the mouse on the button
// restarts the wait.
void brief_maybe_flash_button()
{
    if (Num_brief_stages <= 0) {
        return;
    }
    if (Brief_closeup_icon) {
        common_flash_button_init();
        return;
    }
    if (!common_flash_button()) {
        return;
    }
    const int res = brief_res();
    UI_BUTTON *b = nullptr;
    if (Current_brief_stage < Num_brief_stages - 1) {
        b = &Brief_buttons[res][BRIEF_BUTTON_NEXT_STAGE].button;
    } else if (!brief_only_allow_briefing()) {
        // Screen numbers start at 1 while the table starts at 0.
        b = Common_buttons[COMMON_BRIEFING_SCREEN - 1][res][COMMON_SS_BUTTON].button;
    }
    if (!b) {
        return;
    }
    if (b->button_hilighted()) {
        common_flash_button_init();
    } else {
        b->draw_forced(1);
    }
}

void draw_lock_button()
{
    UI_BUTTON &lock = Brief_buttons[brief_res()][BRIEF_BUTTON_MULTI_LOCK].button;
    if (teamselect_local_team_locked()) {
        lock.draw_forced(2);
    } else if (team_game()) {
        const uint both = NPF_TEAM_CAPTAIN | NPF_HOST;
        if (local_net_player && (local_net_player->flags & both) == both) {
            lock.draw();
        } else {
            lock.draw_forced(0);
        }
    } else {
        lock.draw();
    }
}

}  // namespace

// Nonzero for training, red alert and scramble missions, where the player may not go on to the
// other selection screens.
int brief_only_allow_briefing()
{
    if (training_mission()) {
        return 1;
    }
    return (Mission_info.flags & (MISSION_FLAG_RED_ALERT | MISSION_FLAG_SCRAMBLE)) ? 1 : 0;
}

brief_icon *brief_closeup_active()
{
    return Brief_closeup_icon;
}

void brief_turn_off_closeup()
{
    close_closeup();
}

// Works in two parts. The first runs on every entry and picks the briefing, prepares its texts and
// resets the shared state. The second builds the screen and runs only while Brief_inited is 0, so
// coming back to a screen that is still built keeps its stage and bitmaps.
void brief_init()
{
    if (multi() && local_net_player) {
        local_net_player->state = NETPLAYER_STATE_BRIEFING;
    }
    // Leaves before anything is built, so Brief_inited stays 0 and brief_close has nothing to do.
    if (red_alert_mission()) {
        gameseq_post_event(GS_EVENT_RED_ALERT);
        return;
    }

    Briefing = &Briefings[0];
    // Team games use the briefing of the player's team. An out-of-range team or a missing player
    // falls back to the first one set above.
    if (multi() && (netgame.type_flags & NG_TYPE_TEAM) && local_net_player && local_net_player->team >= 0
        && local_net_player->team < MAX_TEAM_BRIEFINGS) {
        Briefing = &Briefings[local_net_player->team];
    }
    replace_stage_variables(Briefing);

    Brief_last_advance_time = 0;
    // Must come before the stages are counted and their voices loaded, so that a stage with a
    // false condition leaves no gap.
    brief_compact_stages();

    common_set_interface_palette("BriefingPalette");
    ss_stop_ship_anim();
    common_set_active_window(&Brief_window);
    Common_current_screen = COMMON_BRIEFING_SCREEN;

    brief_voice_state_reset();
    common_flash_button_init();
    common_music_init(0);
    help_overlay_set_state(HELP_BRIEFING, 0);

    // The screen is still built: only the buttons shared between the selection screens need fresh
    // bitmaps and states.
    if (Brief_inited) {
        common_buttons_load_bitmaps();
        common_reset_buttons();
        return;
    }

    const int res = brief_res();
    // The extra stage shows the objectives. A briefing with 3 stages gives 4 here, numbered 0 to
    // 3, but stays at 3 in a training mission.
    Num_brief_stages = Briefing->num_stages + (training_mission() ? 0 : 1);
    Current_brief_stage = Last_brief_stage = 0;
    Brief_new_stage = -1;
    Brief_start_transition = Brief_end_transition = 0;
    Brief_transition_time = 0.0f;
    hud_anim_prepare(&Brief_transition_anim, TRANSITION_POS[res][0], TRANSITION_POS[res][1], TRANSITION_NAMES[res]);
    hud_anim_load(&Brief_transition_anim);

    common_select_init();
    help_overlay_load(HELP_BRIEFING);

    for (int i = 0; i < NUM_REGIONS; i++) {
        snazzy_menu_add_region(&Brief_regions[i], "", REGION_MASK_VALUES[i], 0, -1);
    }

    const int kind = multi() ? 1 : 0;
    Brief_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Brief_window.set_mask_bmap(MASK_NAMES[kind][res]);
    // The window was given the mask by name for its own buttons. The region menu needs the raw
    // pixels, so the mask is loaded here as well and stays locked until brief_close.
    Brief_mask = bm_load(MASK_NAMES[kind][res]);
    Brief_mask_data = nullptr;
    Brief_mask_w = Brief_mask_h = 0;
    if (Brief_mask >= 0) {
        bitmap *locked = bm_lock(Brief_mask, 8, BMP_AABITMAP);
        Brief_mask_data = locked ? (const ubyte *)locked->data : nullptr;
        bm_get_info(Brief_mask, &Brief_mask_w, &Brief_mask_h);
    }

    // The window must exist by now, since the shared buttons and those of this screen are both
    // created on it.
    common_buttons_init(&Brief_window);
    brief_buttons_init();

    if (multi()) {
        chatbox_open(25);
        chatbox_shrink();
    }

    brief_init_map_coords();
    Brief_background_bitmap = bm_load(BACKGROUND_NAMES[kind][res]);
    if (Num_brief_stages > 0) {
        Brief_infobox_bitmap = bm_load(INFOBOX_NAMES[res]);
        Brief_textwin_bitmap = bm_load(TEXTWIN_NAMES[res]);
        if (Brief_closeup_bitmap < 0) {
            Brief_closeup_bitmap = bm_load(CLOSEUP_NAMES[res]);
        }
    }

    brief_init_map();
    brief_voices_init();
    brief_voices_load();
    const int *area = OBJECTIVES_AREA[res];
    mission_goals_display_init(area[0], area[1], area[2], area[3]);

    // Current and last stage are both 0, so brief_stage_change would see no difference; the first
    // stage has to be started here.
    if (Briefing->num_stages > 0) {
        const brief_stage &bs = Briefing->stages[0];
        brief_set_new_stage(&bs.camera_pos, &bs.camera_orient, 0, 0);
        brief_clear_icon_highlight_anims(0);
    }

    Brief_transition_sound_played = 0;
    Common_mouse_pressed = 0;
    Brief_closeup_icon = nullptr;
    Brief_inited = 1;
}

// One frame, in an order that matters: input, button actions, automatic advance, stage change,
// icon click, drawing, flip, and commit last. Presses are handled before the stage change, so a
// step takes effect in the frame it was made.
void brief_do_frame(float frametime)
{
    if (red_alert_mission()) {
        return;
    }
    // Builds the screen if the state was entered without it. The second test covers a brief_init
    // that returned early.
    if (!Brief_inited) {
        brief_init();
        if (!Brief_inited) {
            return;
        }
    }
    // Such a single-player mission goes straight to the commit, and nothing of the screen is
    // drawn.
    if (!multi() && (Mission_info.flags & MISSION_FLAG_NO_BRIEFING)) {
        loadout_commit();
        return;
    }

    // The region menu reads the mouse module directly: bring in this
    // frame's input first, so that it sees the same press as the window.
    os_poll();
    int action = SNAZZY_ACTION_NONE;
    const int region = snazzy_menu_do(Brief_mask_data, Brief_mask_w, Brief_mask_h, NUM_REGIONS, Brief_regions,
                                      &action, 0, nullptr);
    const int key = common_select_do(frametime);

    // While a close-up is open, clicks on the map are dropped, so no second icon opens beneath it.
    if (Brief_closeup_icon) {
        Common_mouse_pressed = 0;
    }
    const bool help_on = help_overlay_active(HELP_BRIEFING) != 0;
    if (help_on) {
        common_flash_button_init();
        close_closeup();
    }

    common_check_keys(key);
    common_check_buttons();
    brief_check_buttons();
    if (region >= 0) {
        // A click on a control never counts as a click on the map.
        Common_mouse_pressed = 0;
    }

    gr_screen.gf_clear();
    common_render(frametime);

    // The time check comes last in the condition, so it is not even called on the last stage or
    // while help is shown.
    if (Current_brief_stage < Num_brief_stages - 1 && !help_overlay_active(HELP_BRIEFING)
        && brief_time_to_advance(Current_brief_stage, frametime)) {
        const int now = timer_milliseconds();
        if (Brief_last_advance_time == 0 || now - Brief_last_advance_time >= BRIEF_ADVANCE_GUARD_MS) {
            Current_brief_stage++;
            if (Current_brief_stage > Num_brief_stages - 1) {
                Current_brief_stage = Num_brief_stages - 1;
                gamesnd_play_interface_sound(SND_REFUSED);
                cancel_transition();
            }
        }
        common_flash_button_init();
        // Noted even when the guard held the step back, so the guard time runs from the latest
        // moment an advance was due.
        Brief_last_advance_time = now;
    }

    brief_stage_change();

    // Comes after the stage change, so the click is tested against the icons of the stage that is
    // about to be drawn.
    if (Common_mouse_pressed && !Brief_closeup_icon) {
        brief_check_for_icon_click();
    }

    brief_render(frametime);
    // Runs after the drawing, so the new camera position shows in the next frame.
    brief_camera_move(frametime, Current_brief_stage);

    const int res = brief_res();
    // The close-up's frame goes down before the window, which puts the close button on top of it;
    // the model and label follow after the buttons.
    if (Brief_closeup_icon && Brief_closeup_bitmap >= 0) {
        draw_bitmap_at(Brief_closeup_bitmap, CLOSEUP_POS[res][0], CLOSEUP_POS[res][1]);
    }

    Brief_window.draw();
    common_redraw_pressed_buttons();
    for (int i = 0; i < NUM_BRIEF_BUTTONS; i++) {
        UI_BUTTON &b = Brief_buttons[res][i].button;
        if (b.button_down()) {
            b.draw_forced(2);
        }
    }
    if (Player && !Player->auto_advance) {
        Brief_buttons[res][BRIEF_BUTTON_PAUSE].button.draw_forced(2);
    }
    common_draw_screen_button();

    if (Brief_closeup_icon) {
        brief_render_closeup(Brief_closeup_icon->ship_class, frametime);
    }

    if (multi()) {
        chatbox_draw();
        multi_common_render_voice_icon();
        draw_lock_button();
    }

    brief_maybe_flash_button();
    // The help overlay is the last thing drawn before the flip, so it covers everything else.
    help_overlay_maybe_blit(HELP_BRIEFING);
    gr_flip();

    // Left until the frame is finished, because a commit may leave this screen. Clearing the flag
    // makes one press count once.
    if (Common_commit_pressed) {
        if (multi()) {
            teamselect_commit_pressed();
        } else {
            loadout_commit();
        }
        Common_commit_pressed = 0;
    }
}

void brief_close()
{
    if (!Brief_inited) {
        return;
    }
    mission_goals_display_close();
    brief_voices_close();
    if (Brief_transition_anim.first_frame >= 0) {
        bm_release(Brief_transition_anim.first_frame);
        Brief_transition_anim.first_frame = -1;
    }
    Brief_window.destroy();
    if (Brief_mask >= 0) {
        // Unlock before release, and only if the lock had succeeded; the data pointer is the
        // record of that.
        if (Brief_mask_data) {
            bm_unlock(Brief_mask);
        }
        bm_release(Brief_mask);
    }
    Brief_mask = -1;
    Brief_mask_data = nullptr;
    brief_unload_bitmaps();
    brief_unload_anims();
    // The icon lives in the briefing's stage data, so the pointer may not outlast the screen.
    Brief_closeup_icon = nullptr;
    Brief_voice_paused = 0;
    Brief_inited = 0;
}

void brief_stop_voice()
{
    brief_voice_stop(Current_brief_stage);
}

void brief_pause_voice()
{
    // A second pause does nothing, so however many pauses came before, a single unpause resumes
    // both music and voice.
    if (Brief_voice_paused) {
        return;
    }
    Brief_voice_paused = 1;
    if (Brief_music_stream >= 0) {
        audio_stream_pause(Brief_music_stream);
    }
    brief_voice_pause(Current_brief_stage);
}

void brief_unpause_voice()
{
    if (!Brief_voice_paused) {
        return;
    }
    Brief_voice_paused = 0;
    if (Brief_music_stream >= 0) {
        audio_stream_unpause(Brief_music_stream);
    }
    brief_voice_unpause(Current_brief_stage);
}

// ---------------------------------------------------------------------------
// The icon close-up

void brief_check_for_icon_click()
{
    int mx = 0, my = 0;
    mouse_get_pos_base_res(&mx, &my);
    const int res = brief_res();
    // The stage buttons lie over the map, so a click on one must not reach an icon behind it. The
    // loop relies on the four button numbers being consecutive, from last stage to first stage.
    for (int b = BRIEF_BUTTON_LAST_STAGE; b <= BRIEF_BUTTON_FIRST_STAGE; b++) {
        const UI_BUTTON &button = Brief_buttons[res][b].button;
        if (mx >= button.x && mx <= button.x + button.w && my >= button.y && my <= button.y + button.h) {
            return;
        }
    }

    const brief_map_rect &r = Brief_map_rect;
    // Icon positions are relative to the map, so the mouse is moved into the same coordinates
    // before any comparison.
    mx -= r.left;
    my -= r.top;
    if (mx < 0 || my < 0 || mx > r.right - r.left + 1 || my > r.bottom - r.top + 1) {
        return;
    }
    if (!real_stage(Current_brief_stage)) {
        return;
    }

    brief_stage &bs = Briefing->stages[Current_brief_stage];
    for (int i = 0; i < bs.num_icons; i++) {
        brief_icon &bi = bs.icons[i];
        int w = 0, h = 0;
        brief_get_icon_size(&w, &h, bi.type, bi.ship_class);
        // Edges count as hits. Where icons overlap, the first one in the list takes the click,
        // because the loop returns after it.
        if (mx < bi.x || mx > bi.x + w || my < bi.y || my > bi.y + h) {
            continue;
        }
        const int result = brief_setup_closeup(&bi);
        gamesnd_play_interface_sound(result == 0 ? SND_CLOSEUP : SND_REFUSED);
        return;
    }
}

// Prepares label, eye, zoom and model for an icon and makes it the open close-up. Returns 0 on
// success; on -1 the close-up is shut, and the caller plays the refusal sound. Drawing starts with
// the next call of brief_render_closeup.
int brief_setup_closeup(brief_icon *icon)
{
    if (!icon) {
        return -1;
    }
    Brief_closeup_icon = icon;
    Brief_closeup_model = -1;
    Brief_closeup_radius = 0.0f;
    Brief_closeup_turn_period = 6.0f;
    Brief_closeup_zoom = 0.5f;

    const char *model_file = nullptr;
    const ship_class_info *sip = nullptr;
    switch (icon->type) {
    case ICON_TYPE_NO_CLOSEUP:
        Brief_closeup_icon = nullptr;
        return -1;
    case ICON_TYPE_ASTEROID:
        // With no asteroid types loaded the name is empty and no model is loaded below.
        model_file = (!Asteroid_info.empty()) ? Asteroid_info[0].model_files[0] : "";
        strncpy(Brief_closeup_label, XSTR("asteroid", 431), sizeof(Brief_closeup_label) - 1);
        // The eye sits on the negative z axis and looks along positive z at the model in the
        // origin, so a larger distance suits a larger model.
        Brief_closeup_eye = {0.0f, 0.0f, -334.0f};
        break;
    case ICON_TYPE_UNKNOWN:
    case ICON_TYPE_UNKNOWN_WING:
        model_file = "unknownship.tof";
        strncpy(Brief_closeup_label, XSTR("unknown", 433), sizeof(Brief_closeup_label) - 1);
        Brief_closeup_eye = {0.0f, 0.0f, -22.0f};
        break;
    case ICON_TYPE_JUMP_NODE:
        model_file = "subspacenode.tof";
        strncpy(Brief_closeup_label, XSTR("jump node", 432), sizeof(Brief_closeup_label) - 1);
        Brief_closeup_eye = {0.0f, 0.0f, -2700.0f};
        Brief_closeup_turn_period = 18.0f;
        break;
    default: {
        if (icon->ship_class < 0 || icon->ship_class >= Num_ship_classes) {
            // Nothing to show; the close-up stays shut rather than read past
            // the class table.
            Brief_closeup_icon = nullptr;
            return -1;
        }
        sip = &Ship_classes[icon->ship_class];
        // If a ship of this class is already in the mission, its loaded model and radius are
        // reused and no load is needed. The list is circular, so reaching its head again ends the
        // search.
        for (object *objp = obj_used_list.next; objp && objp != &obj_used_list; objp = objp->next) {
            if (objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
                continue;
            }
            const ship &sh = Ships[objp->instance];
            if (sh.ship_class == icon->ship_class && sh.model_num >= 0) {
                Brief_closeup_model = sh.model_num;
                Brief_closeup_radius = objp->radius;
                break;
            }
        }
        char name[sizeof(sip->name)];
        strncpy(name, sip->name, sizeof(name) - 1);
        name[sizeof(name) - 1] = '\0';
        strip_name_suffix(name);
        strncpy(Brief_closeup_label, name, sizeof(Brief_closeup_label) - 1);
        Brief_closeup_label[sizeof(Brief_closeup_label) - 1] = '\0';
        if (!Cmdline_merova && (sip->flags & CLASS_KIND_FLAGS)) {
            const char *suffix = XSTR(" class", 434);
            // Space left after the name, with one byte kept for the terminator that strncat adds.
            // A name of 60 characters leaves 64 - 60 - 1 = 3, so only " cl" is appended.
            const size_t room = sizeof(Brief_closeup_label) - strlen(Brief_closeup_label) - 1;
            strncat(Brief_closeup_label, suffix, room);
        }
        Brief_closeup_eye = sip->closeup_position;
        Brief_closeup_zoom = sip->closeup_zoom;
        break;
    }
    }
    // The strncpy calls for the fixed labels do not terminate a translation that fills the buffer,
    // so it is done here for every case.
    Brief_closeup_label[sizeof(Brief_closeup_label) - 1] = '\0';

    if (Brief_closeup_model < 0) {
        if (sip) {
            Brief_closeup_model = model_load(sip->model_file, sip->subsystem_count, sip->subsystems);
        } else if (model_file && model_file[0]) {
            Brief_closeup_model = model_load(model_file);
        }
        Brief_closeup_radius = model_get_radius(Brief_closeup_model);
    }
    // Half a turn: each close-up opens with the model at the same heading, whatever the last one
    // had reached.
    Brief_closeup_heading = TWO_PI / 2.0f;
    return 0;
}

void brief_render_closeup(int ship_class, float frametime)
{
    if (ship_class < 0 || Brief_closeup_bitmap < 0 || !Brief_closeup_icon) {
        return;
    }
    const float step = frametime * TWO_PI / Brief_closeup_turn_period;
    Brief_closeup_heading += std::min(CLOSEUP_MAX_STEP, step);
    // One subtraction is enough, because a step is at most 0.15 radians.
    if (Brief_closeup_heading > TWO_PI) {
        Brief_closeup_heading -= TWO_PI;
    }
    matrix orient;
    const angles a = {0.0f, 0.0f, Brief_closeup_heading};
    matrix_from_angles(&orient, &a);

    const int *v = CLOSEUP_VIEW[brief_res()];
    // Without a model the label and the close button are still drawn, so the player can shut the
    // window.
    if (Brief_closeup_model >= 0) {
        gr_screen.gf_set_clip(v[0], v[1], v[2], v[3], true);
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&Brief_closeup_eye, &vmd_identity_matrix, Brief_closeup_zoom);
        if (!Cmdline_nohtl) {
            // A renderer may leave these entries null, so each one is tested before its call.
            if (gr_screen.gf_set_projection) {
                gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, gr_view_near, gr_view_far);
            }
            if (gr_screen.gf_set_view) {
                gr_screen.gf_set_view(&r3d_eye_position, &r3d_eye_matrix);
            }
        }
        model_reset_instance(Brief_closeup_model);
        model_set_locked_detail_level(0);

        const int saved_flags = Mission_info.flags;
        // The mission's full-nebula setting is switched off for this one model and put back right
        // after, so the close-up looks the same in every mission. No return may come between the
        // two.
        Mission_info.flags &= ~MISSION_FLAG_FULLNEB;
        uint flags = CLOSEUP_FLAGS;
        if (Brief_closeup_icon->type == ICON_TYPE_JUMP_NODE) {
            model_set_outline_color(Brief_closeup_outline[0], Brief_closeup_outline[1], Brief_closeup_outline[2]);
            flags = CLOSEUP_NODE_FLAGS;
        }
        model_render(Brief_closeup_model, &orient, &vmd_zero_vector, flags);
        Mission_info.flags = saved_flags;

        if (!Cmdline_nohtl) {
            // View and projection are ended in the reverse order of their setup, and before the 3D
            // frame closes.
            if (gr_screen.gf_end_view) {
                gr_screen.gf_end_view();
            }
            if (gr_screen.gf_end_projection) {
                gr_screen.gf_end_projection();
            }
        }
        r3d_end_frame(__FILE__, __LINE__);
        gr_screen.gf_reset_clip();
    }

    gr_set_color(255, 255, 255);
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, Brief_closeup_label);
    // Centred on the view: in the low resolution the middle is 211 + 215 / 2 = 318, and half the
    // label's width goes to the left of it.
    gr_screen.gf_string(v[0] + v[2] / 2 - w / 2, v[1] + 2, Brief_closeup_label, true);

    // Repeated each frame the close-up is drawn; close_closeup undoes it when the icon is cleared.
    Brief_close_button.enable();
    Brief_close_button.unhide();
    gr_screen.gf_reset_clip();
}
