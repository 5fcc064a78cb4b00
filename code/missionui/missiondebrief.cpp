// The debriefing screen.

#include "missionui/missiondebrief.h"
#include "missionui/missiondebrief_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "iff_defs/iff_defs.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_campaign.h"
#include "network/multi_endgame.h"
#include "network/multi_tracker.h"
#include "network/multi_voice.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "sound/audiostr.h"
#include "sound/sound.h"
#include "stats/medals.h"
#include "stats/scoring.h"
#include "stats/stats.h"
#include "tracker/tracker.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// One row of the built-in persona table of the default campaign: mission file
// name and the persona number of its debriefing voices. Empty unless a data
// set fills it.
struct debrief_persona_entry {
    // Compared with the campaign's mission name without regard to case.
    char mission[32];
    // Becomes the number in front of the voice file name: 3 turns "win" into "3_win".
    int persona;
};
// Consulted by debrief_voice_file_name when the campaign is the default one and the mission sets
// no persona of its own.
static std::vector<debrief_persona_entry> Debrief_default_personas;

int Debrief_inited = 0;
// The -1 differs from both tabs, so the first change_tab after the setup counts as a change and
// fills in the tab's state.
int Debrief_current_tab = -1;
// Keys and buttons write their wish here; change_tab carries it out in the next frame.
static int Debrief_new_tab = 0;
// Read by stats_backout when the screen closes: without it the mission's figures are taken out of
// the player's record again.
int Debrief_accepted = 0;
int Debrief_turned_traitor = 0;
// Set when the campaign leads back to the same mission. With Debrief_turned_traitor it blocks
// accepting.
int Debrief_must_replay = 0;
int Debrief_skip_offer_done = 0;
static int Debrief_pilot_info_requested = 0;
// On a client, the screen shows a waiting picture until this is set. A list with no usable stage
// sets it too.
int Debrief_stages_received = 0;
// On a client, marks that the award stages were put in front and the voices opened, which must
// happen once.
int Debrief_voices_opened = 0;
// A client's stage list that came before its debriefing was up (the
// server's debriefing opens and sends it while the client still leaves the
// mission): its count, -1 none, and indices, taken at the init. The server
// sends it once, so dropping it would leave the client waiting.
static int Debrief_early_stage_count = -1;
// Kept as received; take_client_stages checks each index against the debriefing when it uses them.
static int Debrief_early_stages[MAX_DEBRIEF_STAGES];
static int Debrief_background_bitmap = -1;
static int Debrief_award_background = -1;
static int Debrief_please_wait_bitmap = -1;

// Every formula -1, texts null, voices empty until the table is read.
static debriefing empty_debriefing()
{
    debriefing d;
    memset(&d, 0, sizeof(d));
    for (debrief_stage &s : d.stages) {
        // Zero would pass for a valid formula, since the stages are chosen by formula >= 0, so
        // clearing the memory is not enough.
        s.formula = -1;
    }
    return d;
}
static debrief_stage empty_stage()
{
    debrief_stage s;
    memset(&s, 0, sizeof(s));
    s.formula = -1;
    return s;
}

// Kept from one debriefing to the next: the table is read the first time it is needed, and
// debrief_reset_state frees it.
debriefing Traitor_debriefing = empty_debriefing();
int Traitor_parsed = 0;
// Built by debrief_award_init from the rank's text. It is listed because a promotion happened, not
// because of a formula, which stays -1.
debrief_stage Debrief_promotion_stage = empty_stage();
debrief_stage Debrief_badge_stage = empty_stage();
static debriefing *Debrief_chosen = nullptr;
// The stages shown, in order, as borrowed pointers into the team's debriefing, the traitor
// debriefing or the two award stages. The texts belong to those owners.
debrief_stage *Debrief_stages[DEBRIEF_MAX_LIST_STAGES];
int Debrief_num_stages = 0;
// Runs parallel to Debrief_stages. Every entry is spelled out because one left out would be 0,
// which the code takes for an open stream.
int Debrief_voices[DEBRIEF_MAX_LIST_STAGES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Index into the list, -1 before the first. It goes up to Debrief_num_stages when all are done, so
// uses as an index need a check at both ends.
int Debrief_cur_voice = -1;
// 0 means that no wait is running; otherwise the timestamp at which the next stage's voice may
// start.
static int Debrief_voice_timer = 0;
static int Debrief_first_voice_delay = 1;
static int Debrief_voice_paused = 0;
// Owned copies of the wrapped lines; a null entry is a blank line.
char *Debrief_text_lines[DEBRIEF_MAX_TEXT_LINES];
int Debrief_text_kinds[DEBRIEF_MAX_TEXT_LINES];
// Also holds the number of rows on the kill pages, which store nothing in Debrief_text_lines. For
// this reason Debrief_lines_to_free counts the stored lines separately.
int Debrief_num_text_lines = 0;
int Debrief_text_offset = 0;
int Debrief_show_recommendations = 0;

// 0 and 2 are the tables for the mission and for all time, 1 and 3 the matching kill lists. The -1
// makes the next frame enter page 0 and rebuild the text.
int Debrief_stats_page = -1;
static int Debrief_new_stats_page = 0;
// 1 on the debriefing tab, which makes the page buttons refuse and hides the page number; 4 on the
// statistics tab.
int Debrief_num_stats_pages = 1;
static char Debrief_stats_name[32];
// Whose kills are listed. It is changed along with Debrief_stats_name and stats_set_player, so
// that the name, the tables and the lists speak of one player.
static player *Debrief_stats_player = nullptr;
std::vector<debrief_kill> Debrief_kill_list;
int Debrief_rank_bitmap = -1;
int Debrief_medal_bitmap = -1;
int Debrief_badge_bitmap = -1;
int Debrief_wings_bitmap = -1;
int Debrief_crest_bitmap = -1;
int Debrief_awards_shown = 0;
// Rank index, -1 without a promotion. A value from 0 up puts the promotion stage in front.
int Debrief_promotion_rank = -1;
char Debrief_award_text[DEBRIEF_AWARD_LINES][DEBRIEF_AWARD_LINE_LEN];
int Debrief_award_text_num_lines = 0;

struct debrief_list_player {
    // Index into net_players, needed because the list leaves out unconnected slots and its rows do
    // not match them.
    int net_player_index;
    char callsign[28];
};

static debrief_list_player Debrief_player_list[DEBRIEF_MAX_LIST_PLAYERS];
int Debrief_num_players = 0;
// First row shown; clicks add it to turn a place on the screen into a row.
static int Debrief_list_offset = 0;
static int Debrief_list_selected = -1;

namespace {

const int SND_MEDALS = 5;
const int SND_HELP = 6;
const int SND_ACCEPT = 7;
const int SND_TAB = 4;
const int SND_SCROLL = 9;
const int SND_REFUSED = 10;
const int SND_PAGE = 14;
const int SND_PAGE_REFUSED = 15;
const int SND_TOGGLE = 18;
const int SND_OPTIONS = 5;

// The chat box's layout flags on this screen (the briefing's layout too).
const int DEBRIEF_CHATBOX_LAYOUT = 25;

// Tries to open a stage voice in single player.
const int VOICE_OPEN_TRIES = 6;
// How long a voice name may be (the record's 32 bytes).
const int VOICE_NAME_MAX = BRIEF_VOICE_LENGTH - 1;
// Longest part of a wrapped line that debrief_add_text copies; its buffer has one more byte for
// the terminator.
const int LINE_COPY_MAX = 255;

UI_WINDOW Debrief_window;
// Lies over the player list to catch clicks and draws nothing itself; list_click works out the row
// from the mouse position.
UI_BUTTON Debrief_list_button;

// By [resolution][button number]. The order must follow the DEBRIEF_BUTTON numbers, because the
// index of a pressed entry goes straight to debrief_button_pressed.
ui_button_info Debrief_buttons[2][NUM_DEBRIEF_BUTTONS] = {
    {
        ui_button_info("DB_00", 6, 1, 37, 7, 0),
        ui_button_info("DB_01", 6, 21, 37, 23, 1),
        ui_button_info("DB_02", 1, 195, -1, -1, 2),
        ui_button_info("DB_03", 1, 236, -1, -1, 3),
        ui_button_info("DB_04", 1, 428, 49, 447, 4),
        ui_button_info("DB_05", 17, 459, 49, 464, 5),
        ui_button_info("DB_06", 323, 454, -1, -1, 6),
        ui_button_info("DB_07", 348, 454, -1, -1, 7),
        ui_button_info("DB_08", 372, 454, -1, -1, 8),
        ui_button_info("DB_09", 396, 454, -1, -1, 9),
        ui_button_info("DB_10", 441, 384, 433, 413, 10),
        ui_button_info("DB_11", 511, 384, 510, 413, 11),
        ui_button_info("DB_12", 613, 226, -1, -1, 12),
        ui_button_info("DB_13", 615, 329, -1, -1, 13),
        ui_button_info("DB_14", 615, 371, -1, -1, 14),
        ui_button_info("DB_15", 538, 431, 500, 440, 15),
        ui_button_info("DB_16", 538, 455, 479, 464, 16),
        ui_button_info("DB_17", 573, 432, 572, 413, 17),
    },
    {
        ui_button_info("2_DB_00", 10, 1, 59, 12, 0),
        ui_button_info("2_DB_01", 10, 33, 59, 37, 1),
        ui_button_info("2_DB_02", 1, 312, -1, -1, 2),
        ui_button_info("2_DB_03", 1, 378, -1, -1, 3),
        ui_button_info("2_DB_04", 1, 685, 79, 715, 4),
        ui_button_info("2_DB_05", 28, 735, 79, 743, 5),
        ui_button_info("2_DB_06", 517, 726, -1, -1, 6),
        ui_button_info("2_DB_07", 556, 726, -1, -1, 7),
        ui_button_info("2_DB_08", 595, 726, -1, -1, 8),
        ui_button_info("2_DB_09", 633, 726, -1, -1, 9),
        ui_button_info("2_DB_10", 706, 615, 700, 661, 10),
        ui_button_info("2_DB_11", 817, 615, 816, 661, 11),
        ui_button_info("2_DB_12", 981, 362, -1, -1, 12),
        ui_button_info("2_DB_13", 984, 526, -1, -1, 13),
        ui_button_info("2_DB_14", 984, 594, -1, -1, 14),
        ui_button_info("2_DB_15", 861, 689, 801, 705, 15),
        ui_button_info("2_DB_16", 861, 728, 777, 744, 16),
        ui_button_info("2_DB_17", 917, 692, 917, 692, 17),
    },
};

struct debrief_label {
    const char *text;
    int id;
    int pos[2][2];
    int colour_set;
    int button;
};
// Labels 4 to 6 are added only in multiplayer.
const debrief_label LABELS[10] = {
    {"Debriefing", 804, {{37, 7}, {59, 12}}, UI_XSTR_COLOR_GREEN, DEBRIEF_BUTTON_DEBRIEF_TAB},
    {"Statistics", 1333, {{37, 26}, {59, 47}}, UI_XSTR_COLOR_GREEN, DEBRIEF_BUTTON_STATS_TAB},
    {"Replay Mission", 444, {{49, 447}, {79, 715}}, UI_XSTR_COLOR_PINK, DEBRIEF_BUTTON_REPLAY},
    {"Recommendations", 1334, {{49, 464}, {79, 743}}, UI_XSTR_COLOR_GREEN, DEBRIEF_BUTTON_RECOMMEND},
    {"Pilot", 1310, {{433, 413}, {700, 661}}, UI_XSTR_COLOR_GREEN, DEBRIEF_BUTTON_PILOT_INFO},
    {"Info", 1311, {{433, 423}, {700, 679}}, UI_XSTR_COLOR_GREEN, DEBRIEF_BUTTON_PILOT_INFO},
    {"Kick", 1266, {{510, 413}, {816, 661}}, UI_XSTR_COLOR_GREEN, DEBRIEF_BUTTON_KICK},
    {"Help", 928, {{500, 440}, {801, 705}}, UI_XSTR_COLOR_GREEN, DEBRIEF_BUTTON_HELP},
    {"Options", 1036, {{479, 464}, {780, 744}}, UI_XSTR_COLOR_GREEN, DEBRIEF_BUTTON_OPTIONS},
    {"Accept", 1035, {{572, 413}, {917, 672}}, UI_XSTR_COLOR_PINK, DEBRIEF_BUTTON_ACCEPT},
};

struct debrief_hotkey {
    int button;
    int key;
};
const debrief_hotkey HOTKEYS[7] = {
    {DEBRIEF_BUTTON_NEXT_PAGE, KEY_RIGHT},
    {DEBRIEF_BUTTON_PREV_PAGE, KEY_LEFT},
    {DEBRIEF_BUTTON_LAST_PAGE, KEY_SHIFTED_BIT | KEY_RIGHT},
    {DEBRIEF_BUTTON_FIRST_PAGE, KEY_SHIFTED_BIT | KEY_LEFT},
    {DEBRIEF_BUTTON_TEXT_UP, KEY_UP},
    {DEBRIEF_BUTTON_TEXT_DOWN, KEY_DOWN},
    {DEBRIEF_BUTTON_ACCEPT, KEY_CTRLED_BIT | KEY_ENTER},
};

const char *const MASKS[2] = {"Debrief-m", "2_Debrief-m"};
const char *const BACKGROUNDS_SINGLE[2] = {"DebriefSingle", "2_DebriefSingle"};
const char *const BACKGROUNDS_MULTI[2] = {"DebriefMulti", "2_DebriefMulti"};
const char *const PLEASE_WAIT[2] = {"PleaseWait", "2_PleaseWait"};
const int PLEASE_WAIT_POS[2][2] = {{152, 217}, {247, 346}};
const char *const AWARD_BACKGROUND[2] = {"DebriefAward", "2_DebriefAward"};

const int TITLE_RECT[2][3] = {{18, 118, 174}, {28, 193, 280}};
// x, y, width, height. Both the stage text and the statistics are clipped to this box and use
// coordinates counted from its corner.
const int TEXT_BOX[2][4] = {{43, 140, 339, 303}, {69, 224, 535, 485}};
// The x is the right edge: the page number is placed to end there.
const int PAGE_NUMBER_POS[2][2] = {{379, 137}, {578, 224}};
// Counted from the left of the clipped text box, not of the screen.
const int VALUE_COLUMN[2] = {276, 450};
const int AWARD_BACKGROUND_POS[2][2] = {{411, 126}, {658, 203}};
const int AWARD_IMAGE_POS[2][2] = {{416, 140}, {666, 224}};
// x, y and height; the width depends on whether a medal is shown and comes from the two tables
// below.
const int AWARD_TEXT_BOX[2][3] = {{416, 210, 42}, {666, 333, 67}};
const int AWARD_TEXT_WIDTH_MEDAL[2] = {123, 196};
const int AWARD_TEXT_WIDTH_PLAIN[2] = {203, 312};
const int AWARD_LINE_GAP[2] = {2, 6};
// x, y, width, height. The first 16 pixels of each row are left for the player's mark.
const int PLAYER_LIST_RECT[2][4] = {{416, 280, 195, 101}, {666, 448, 312, 162}};
// Limits scrolling down only; the drawing stops by itself where a row no longer fits the height.
const int PLAYER_LIST_ROWS[2] = {9, 12};

int debrief_res()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// True in single player too, where the local machine decides the campaign's outcome by itself.
bool local_is_server()
{
    return !game_is_multiplayer() || multi_is_server();
}

// Tests the index against both the campaign's count and the array, so callers may index
// Campaign.missions after it.
bool campaign_current_valid()
{
    return Campaign.current_mission >= 0 && Campaign.current_mission < Campaign.num_missions
           && Campaign.current_mission < MAX_CAMPAIGN_MISSIONS;
}

// The campaign leads back to the mission just flown.
bool next_is_current()
{
    return Campaign.next_mission == Campaign.current_mission;
}

bool player_on_traitor_team()
{
    return Player_ship && Player_ship->team == Iff_traitor;
}

// The button of the current resolution's set. The other set is never created, so access has to go
// through the same resolution index.
UI_BUTTON &button(int b)
{
    return Debrief_buttons[debrief_res()][b].button;
}

// Copies at most size - 1 bytes and always terminates when size is above 0: size 32 keeps 31
// characters. A null source gives an empty string. The two ranges must not overlap.
void copy_text(char *dest, int size, const char *src)
{
    if (size <= 0) {
        return;
    }
    const char *from = src ? src : "";
    const size_t len = strnlen(from, (size_t)size - 1);
    memcpy(dest, from, len);
    dest[len] = '\0';
}

// False for an empty name and for any name that starts with "none" in either case, so "none.wav"
// counts as no voice too.
bool stage_has_voice(const debrief_stage *st)
{
    return st && st->voice[0] && strncasecmp(st->voice, "none", 4) != 0;
}

// Text drawn as it is: mission and table texts never act as formats.
void draw_string(int x, int y, const char *text)
{
    gr_screen.gf_string(x, y, text, true);
}

// ---- text lines ------------------------------------------------------------

int Debrief_lines_to_free = 0;

void free_text_lines()
{
    // Goes by the number of stored lines, not by Debrief_num_text_lines, which build_kill_list
    // overwrites with its row count.
    for (int i = 0; i < Debrief_lines_to_free && i < DEBRIEF_MAX_TEXT_LINES; i++) {
        mem_free(Debrief_text_lines[i]);
        Debrief_text_lines[i] = nullptr;
    }
    Debrief_lines_to_free = 0;
    Debrief_num_text_lines = 0;
    Debrief_text_offset = 0;
}

// Appends an owned copy, or a blank line for null. Once the table is full further lines are
// dropped without notice.
void add_line(const char *text, int kind)
{
    if (Debrief_num_text_lines >= DEBRIEF_MAX_TEXT_LINES) {
        return;
    }
    char *copy = nullptr;
    if (text) {
        copy = (char *)mem_alloc(strlen(text) + 1);
        strcpy(copy, text);
    }
    Debrief_text_lines[Debrief_num_text_lines] = copy;
    Debrief_text_kinds[Debrief_num_text_lines] = kind;
    Debrief_num_text_lines++;
    Debrief_lines_to_free = Debrief_num_text_lines;
}

void add_blank_line()
{
    add_line(nullptr, DEBRIEF_TEXT_STAGE);
}

// Whole lines that fit the box: a height of 303 with a 10 pixel font gives 30. A font height of 0
// gives 0 instead of dividing by it.
int visible_lines()
{
    const int h = gr_get_font_height();
    return h > 0 ? TEXT_BOX[debrief_res()][3] / h : 0;
}

// With 30 lines visible and 31 in all it is true at offset 0 and false at offset 1. It decides
// both the "More" mark and whether scrolling down is allowed.
bool lines_below_box()
{
    return visible_lines() + Debrief_text_offset < Debrief_num_text_lines;
}

// ---- voices ----------------------------------------------------------------

void stop_current_voice()
{
    // The index may be -1 or, after the last stage, equal to the count, so it is checked at both
    // ends before the handle is read.
    if (Debrief_cur_voice >= 0 && Debrief_cur_voice < Debrief_num_stages
        && Debrief_cur_voice < DEBRIEF_MAX_LIST_STAGES && Debrief_voices[Debrief_cur_voice] >= 0) {
        audio_stream_stop(Debrief_voices[Debrief_cur_voice], 1, 0);
    }
    Debrief_cur_voice = -1;
}

// Tries each named voice up to the given number of times and leaves -1 where there is none or it
// fails. The handles are overwritten, so earlier streams must have been closed before.
void open_stage_voices(int tries)
{
    for (int i = 0; i < Debrief_num_stages && i < DEBRIEF_MAX_LIST_STAGES; i++) {
        Debrief_voices[i] = -1;
        if (!stage_has_voice(Debrief_stages[i])) {
            continue;
        }
        for (int t = 0; t < tries && Debrief_voices[i] < 0; t++) {
            Debrief_voices[i] = audio_stream_open(Debrief_stages[i]->voice, ASF_VOICE);
        }
    }
}

void close_voices()
{
    // Covers the whole array rather than the current stage count, so streams stay known even if
    // the list has become shorter.
    for (int &v : Debrief_voices) {
        if (v >= 0) {
            audio_stream_close(v, 0);
        }
        v = -1;
    }
}

// Steps through the voices, called each frame. When the current voice has ended a gap is started,
// and when the gap is over the next stage is taken. Nothing happens off the debriefing tab, with
// voices switched off, or after the last stage.
void debrief_voice_play()
{
    if (!Briefing_voice_enabled || Debrief_current_tab != 0 || Debrief_cur_voice >= Debrief_num_stages) {
        return;
    }
    if (Debrief_voice_timer == 0) {
        const int cur = Debrief_cur_voice;
        // Before the first stage, after a failed open, or when the voice has ended, the wait
        // begins; until then the timer stays 0 and the function returns below.
        if (cur < 0 || Debrief_voices[cur] < 0 || !audio_stream_is_playing(Debrief_voices[cur])) {
            Debrief_voice_timer = timestamp(DEBRIEF_VOICE_GAP_MS);
        }
    }
    if (Debrief_voice_timer == 0 || !timestamp_passed(Debrief_voice_timer)) {
        return;
    }
    Debrief_cur_voice++;
    const int cur = Debrief_cur_voice;
    // A stage without a voice leaves the expired timer in place, so the next frame moves on at
    // once. With voices on stages 0 and 2, stage 1 costs one frame, not a second gap.
    if (cur < Debrief_num_stages && cur < DEBRIEF_MAX_LIST_STAGES && stage_has_voice(Debrief_stages[cur])) {
        if (Debrief_voices[cur] >= 0) {
            audio_stream_play(Debrief_voices[cur], Master_voice_volume, 0);
        }
        Debrief_voice_timer = 0;
    }
}

// ---- stages ----------------------------------------------------------------

// Mission variables in the stage texts, through a buffer of the text limit:
// the stage's own copy is only as long as the file's text.
void replace_stage_variables(debriefing *d)
{
    // One block serves all stages, one after the other.
    char *buffer = (char *)mem_alloc(DEBRIEF_TEXT_MAX);
    for (int i = 0; i < d->num_stages && i < MAX_DEBRIEF_STAGES; i++) {
        debrief_stage &st = d->stages[i];
        if (!st.text) {
            continue;
        }
        copy_text(buffer, DEBRIEF_TEXT_MAX, st.text);
        if (!sexp_replace_variables_in_text(buffer, DEBRIEF_TEXT_MAX)) {
            continue;
        }
        // Sized to the replaced text, which may be longer than the old one. The old block is freed
        // only where something was replaced.
        char *copy = (char *)mem_alloc(strlen(buffer) + 1);
        strcpy(copy, buffer);
        mem_free(st.text);
        st.text = copy;
    }
    mem_free(buffer);
}

// The record to show. Teams count only in a team game; otherwise, or with a team out of range, it
// is the first debriefing.
debriefing *choose_debriefing()
{
    int team = 0;
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM) && local_net_player) {
        team = local_net_player->team;
    }
    if (team < 0 || team >= MAX_TEAM_BRIEFINGS) {
        team = 0;
    }
    return &Debriefings[team];
}

// A full list drops further stages, so what is appended first has priority: the promotion, the
// badge, then the mission's own stages.
void append_stage(debrief_stage *st)
{
    if (Debrief_num_stages < DEBRIEF_MAX_LIST_STAGES) {
        Debrief_stages[Debrief_num_stages++] = st;
    }
}

// Fills the list and opens the voices. debrief_award_init must have run, because the promotion
// rank and the badge picture decide which award stages go in. A multiplayer server sends each
// team's choice to the clients first.
void debrief_choose_stages()
{
    Debrief_num_stages = 0;
    if (game_is_multiplayer() && multi_is_server()) {
        debrief_multi_server_stages();
    }
    debriefing *d = Debrief_chosen;
    // In single player a pilot who ended up on the traitor team sees the traitor debriefing
    // instead of the mission's.
    if (!game_is_multiplayer() && player_on_traitor_team()) {
        d = &Traitor_debriefing;
    }
    if (Debrief_promotion_rank >= 0) {
        append_stage(&Debrief_promotion_stage);
    }
    if (Debrief_badge_bitmap >= 0) {
        append_stage(&Debrief_badge_stage);
    }
    if (d) {
        for (int i = 0; i < d->num_stages && i < MAX_DEBRIEF_STAGES; i++) {
            // A stage with no formula, -1, is never listed from here; the two award stages are
            // appended above without this test.
            if (d->stages[i].formula >= 0 && sexp_eval(d->stages[i].formula) == 1) {
                append_stage(&d->stages[i]);
            }
        }
    }
    open_stage_voices(game_is_multiplayer() ? 1 : VOICE_OPEN_TRIES);
}

// Reads the table in its fixed order; each required_string moves the parser to the next entry.
// Only stage 0 is filled: further stages counted by the file keep formula -1 from
// empty_debriefing, so debrief_choose_stages passes over them.
void traitor_parse()
{
    debrief_stage &st = Traitor_debriefing.stages[0];
    try {
        lcl_externalization_open();
        read_file_text("traitor.tbl", CF_TYPE_TABLES);
        reset_parse();
        required_string("#Debriefing_info");
        required_string("$Num stages:");
        stuff_int(&Traitor_debriefing.num_stages);
        // The count comes from the file and later bounds loops over the stage array, so it is
        // brought into 0 to MAX_DEBRIEF_STAGES.
        if (Traitor_debriefing.num_stages < 0) {
            Traitor_debriefing.num_stages = 0;
        } else if (Traitor_debriefing.num_stages > MAX_DEBRIEF_STAGES) {
            Traitor_debriefing.num_stages = MAX_DEBRIEF_STAGES;
        }
        required_string("$Formula:");
        st.formula = sexp_parse_from_text();
        required_string("$multi text");
        mem_free(st.text);
        st.text = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, DEBRIEF_TEXT_MAX + 1);
        required_string("$Voice:");
        char voice[BRIEF_VOICE_LENGTH];
        stuff_string(voice, STUFF_FILESPEC, sizeof(voice));
        // With plain fallback: if no persona's file exists, the name is used as the table gives
        // it, without the "9_".
        debrief_voice_file_name(st.voice, voice, 1);
        required_string("$Recommendation text:");
        mem_free(st.recommendation_text);
        st.recommendation_text = stuff_string_alloc(STUFF_MULTI_TEXT, nullptr, RECOMMENDATION_TEXT_MAX + 1);
        lcl_externalization_close();
    } catch (const parse_abort_exception &abort) {
        // The externalization opened above is closed on the failing path as well.
        lcl_externalization_close();
        Error("Unable to parse traitor.tbl!  Code = %i.\n", abort.code);
    }
    Traitor_parsed = 1;
}

// ---- awards ----------------------------------------------------------------

int award_text_width()
{
    // A medal's picture takes some of the room, so its text gets 123 instead of 203 pixels at the
    // lower resolution. The medal picture must therefore be loaded before any name is split.
    const int res = debrief_res();
    return Debrief_medal_bitmap >= 0 ? AWARD_TEXT_WIDTH_MEDAL[res] : AWARD_TEXT_WIDTH_PLAIN[res];
}

int load_award_image(const char *base, int number)
{
    char name[64];
    // Two digits and a prefix for the higher resolution: "DebriefRank" with 3 gives
    // "DebriefRank03" or "2_DebriefRank03".
    snprintf(name, sizeof(name), "%s%s%.2d", debrief_res() ? "2_" : "", base, number);
    return bm_load(name);
}

// The award's name as the next line and, when room is left, what did not fit
// the width as the line after it.
void add_award_name(const char *name, bool translate)
{
    if (Debrief_award_text_num_lines >= DEBRIEF_AWARD_LINES) {
        return;
    }
    char *line = Debrief_award_text[Debrief_award_text_num_lines++];
    copy_text(line, DEBRIEF_AWARD_LINE_LEN, name);
    if (translate && Lcl_current_lang == LCL_GERMAN) {
        medal_name_translate(line, DEBRIEF_AWARD_LINE_LEN);
    }
    if (Debrief_award_text_num_lines >= 5) {
        return;
    }
    char *rest = split_text_once_at_width(line, award_text_width());
    char *next = Debrief_award_text[Debrief_award_text_num_lines++];
    if (rest && rest != line) {
        snprintf(next, DEBRIEF_AWARD_LINE_LEN, " %s", rest);
    } else {
        // The second line is used up even when the name fits, so that each award keeps its pair
        // and the gaps in debrief_award_text_render fall between awards.
        next[0] = '\0';
    }
}

// Rebuilds an award stage with its own copy of the text; null empties it. The old text is freed,
// so the stage must hold either null or memory of its own.
void fill_award_stage(debrief_stage &st, const char *text, const char *voice_base)
{
    mem_free(st.text);
    st.text = nullptr;
    if (text) {
        st.text = (char *)mem_alloc(strlen(text) + 1);
        strcpy(st.text, text);
    }
    st.recommendation_text = nullptr;
    st.formula = -1;
    debrief_voice_file_name(st.voice, voice_base ? voice_base : "", 0);
    // An empty base name would come out as a bare "9_", so the name is cleared and the stage
    // counts as voiceless.
    if (!voice_base || !voice_base[0]) {
        st.voice[0] = '\0';
    }
}

// Takes the handle by reference and leaves -1, so a second call does nothing.
void release_bitmap(int &handle)
{
    if (handle >= 0) {
        bm_release(handle);
    }
    handle = -1;
}

void release_award_bitmaps()
{
    release_bitmap(Debrief_rank_bitmap);
    release_bitmap(Debrief_medal_bitmap);
    release_bitmap(Debrief_badge_bitmap);
    release_bitmap(Debrief_wings_bitmap);
    release_bitmap(Debrief_crest_bitmap);
}

// ---- statistics ------------------------------------------------------------

void build_kill_list(int page)
{
    Debrief_kill_list.clear();
    if (Debrief_stats_player) {
        const scoring_record &sr = Debrief_stats_player->stats;
        for (int c = 0; c < Num_ship_classes && c < SCORING_MAX_SHIP_CLASSES; c++) {
            // Page 1 counts the mission's kills, page 3 those of the whole record.
            const int count = page == 1 ? sr.mission_kills[c] : sr.kills[c];
            if (count > 0) {
                debrief_kill k;
                // Leaves one byte spare so that the colon added next still fits with the
                // terminator.
                copy_text(k.name, (int)sizeof(k.name) - 1, Ship_classes[c].name);
                strcat(k.name, ":");
                k.count = count;
                Debrief_kill_list.push_back(k);
            }
        }
    }
    // Two rows more than there are kills: the heading and a blank row. A value of 2 thus means no
    // kills, which debrief_stats_render relies on.
    Debrief_num_text_lines = (int)Debrief_kill_list.size() + 2;
}

// ---- the statistics kept once ----------------------------------------------

void backout_player(player *pl)
{
    if (pl) {
        scoring_backout_accept(&pl->stats);
    }
}

// Takes the provisionally counted mission out of the record again when it is not to be kept. In
// single player it stays only for an accepted campaign mission. In multiplayer it stays when
// multi_stats_debrief_choice() gives 1; otherwise the server does this for the connected players
// and a client for its own pilot.
void stats_backout()
{
    if (!game_is_multiplayer()) {
        if (Debrief_accepted && game_is_campaign_mode()) {
            if (Player) {
                // Accepting a result turns the skip offer back on, after the player may have asked
                // not to see it.
                Player->show_skip_popup = 1;
            }
            return;
        }
        backout_player(Player);
        if (Debrief_accepted && Player) {
            Player->show_skip_popup = 1;
        }
        return;
    }
    if (multi_stats_debrief_choice() != 1) {
        if (multi_is_server()) {
            for (net_player &np : net_players) {
                const bool connected = (np.flags & NPF_CONNECTED) != 0;
                const bool standalone = (np.flags & NPF_SERVER) && !(np.flags & NPF_HOST);
                const bool temp_observer = (np.flags & NPF_OBSERVER) && !(np.flags & NPF_OBSERVER_PLAYER);
                // Leaves out a standalone server, which has no player, and those who watch only
                // for the moment.
                if (connected && !standalone && !temp_observer && np.pilot) {
                    backout_player(np.pilot);
                }
            }
        } else if (local_net_player) {
            backout_player(local_net_player->pilot);
        }
    }
    if (Debrief_accepted && Player) {
        Player->show_skip_popup = 1;
    }
}

// ---- frame pieces ----------------------------------------------------------

void draw_background()
{
    int bw = 0, bh = 0;
    if (Debrief_background_bitmap >= 0) {
        bm_get_info(Debrief_background_bitmap, &bw, &bh);
    }
    // Without a background that covers the whole screen the last frame would show through, so the
    // screen is cleared first.
    if (Debrief_background_bitmap < 0 || bw != gr_screen.max_w_unscaled || bh != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (Debrief_background_bitmap >= 0) {
        gr_screen.gf_set_bitmap(Debrief_background_bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
}

void draw_bitmap_at(int handle, const int pos[2])
{
    if (handle >= 0) {
        gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(pos[0], pos[1], true);
    }
}

void draw_awards()
{
    const int res = debrief_res();
    // Without the panel neither pictures nor text are drawn, even if an award was loaded.
    if (Debrief_award_background < 0) {
        return;
    }
    draw_bitmap_at(Debrief_award_background, AWARD_BACKGROUND_POS[res]);
    // All pictures share one position and are drawn over each other in this order; handles of -1
    // are skipped.
    for (int h : {Debrief_rank_bitmap, Debrief_medal_bitmap, Debrief_badge_bitmap, Debrief_wings_bitmap,
                  Debrief_crest_bitmap}) {
        draw_bitmap_at(h, AWARD_IMAGE_POS[res]);
    }
    debrief_award_text_render();
}

void draw_title()
{
    const int res = debrief_res();
    char title[256];
    copy_text(title, sizeof(title), Mission_info.name);
    // Shortens the text in place to the width, hence the copy: the mission's name must stay whole.
    gr_force_fit_string(title, 255, TITLE_RECT[res][2]);
    gr_set_color(255, 255, 255);
    draw_string(TITLE_RECT[res][0], TITLE_RECT[res][1], title);
}

void draw_more_mark()
{
    const int *box = TEXT_BOX[debrief_res()];
    const char *more = XSTR("More", 459);
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, more);
    gr_set_color(126, 6, 6);
    // Centred below the box: at the lower resolution it starts at y 140 + 303 = 443.
    draw_string(box[0] + (box[2] - w) / 2, box[1] + box[3], more);
}

// Offers to skip a mission that has been failed repeatedly, at most once per debriefing.
// debrief_init has already counted the present failure.
void skip_offer()
{
    if (game_is_campaign_mode() && Campaign.current_mission < 100 && mission_campaign_skip_exempt()) {
        Debrief_skip_offer_done = 1;
    }
    if (Debrief_skip_offer_done || !Player || !Player->show_skip_popup) {
        return;
    }
    // Needs more than four failures, so the offer first comes with the fifth, as the message says.
    if (!game_is_normal() || !game_is_campaign_mode() || Player->mission_failures <= 4) {
        return;
    }
    const int choice = popup(0, 3, XSTR("Do Not Skip This Mission", 1473), XSTR("Advance To The Next Mission", 1474),
                             XSTR("Don't Show Me This Again", 1475), "%s",
                             XSTR("You have failed this mission five times.  If you like, you may advance to the "
                                  "next mission.",
                                  1472));
    if (choice == 1) {
        // The campaign posts the one event that leads on (briefing, loop
        // briefing or main hall).
        mission_campaign_skip_mission(1);
    } else if (choice == 2) {
        // Stops further offers until stats_backout turns them on again after an accepted result.
        Player->show_skip_popup = 0;
    }
    Debrief_skip_offer_done = 1;
}

// Carries out a requested tab change; called before the page check in debrief_do_frame.
void change_tab()
{
    if (Debrief_new_tab == Debrief_current_tab) {
        return;
    }
    stop_current_voice();
    Debrief_current_tab = Debrief_new_tab;
    // Page -1 against a wanted page 0 makes debrief_do_frame rebuild the text right afterwards,
    // also when the same page number was shown on the other tab.
    Debrief_stats_page = -1;
    Debrief_new_stats_page = 0;
    if (Debrief_current_tab == 0) {
        Debrief_num_stats_pages = 1;
        Debrief_voice_timer = 0;
        Debrief_cur_voice = -1;
        // The longer first wait applies once per opened debriefing. On a later return to the tab
        // the timer stays 0, and debrief_voice_play begins again at stage 0 after the normal gap.
        if (Debrief_first_voice_delay) {
            Debrief_voice_timer = timestamp(DEBRIEF_FIRST_VOICE_DELAY_MS);
            Debrief_first_voice_delay = 0;
        }
    } else {
        Debrief_num_stats_pages = 4;
    }
}

// Makes the clicked player the subject of the statistics. Clicks below the last player are
// ignored.
void list_click()
{
    if (!game_is_multiplayer() || !Debrief_list_button.pressed()) {
        return;
    }
    int mx = 0, my = 0;
    mouse_get_pos_base_res(&mx, &my);
    int bx = 0, by = 0, bw = 0, bh = 0;
    Debrief_list_button.get_dimensions(&bx, &by, &bw, &bh);
    const int h = gr_get_font_height();
    if (h <= 0) {
        return;
    }
    // Pixels to row: with a 10 pixel font, a click 25 below the top at offset 3 gives 2 + 3 = row
    // 5.
    const int row = (my - by) / h + Debrief_list_offset;
    if (row < 0 || row >= Debrief_num_players) {
        return;
    }
    const int index = Debrief_player_list[row].net_player_index;
    stats_set_player(index);
    copy_text(Debrief_stats_name, sizeof(Debrief_stats_name), Debrief_player_list[row].callsign);
    Debrief_stats_player = net_players[index].pilot;
    Debrief_list_selected = row;
    if (Debrief_current_tab == 1 && (Debrief_stats_page == 1 || Debrief_stats_page == 3)) {
        // The tables are read anew each frame, but the kill list is stored and has to be rebuilt
        // for the new player.
        build_kill_list(Debrief_stats_page);
    }
    gamesnd_play_interface_sound(SND_TOGGLE);
}

}  // namespace

// ---------------------------------------------------------------------------
// Stages, text and voices

void debrief_voice_file_name(char *dest, const char *name, int plain_fallback)
{
    // Persona first, then the general name. With persona 3, "win" becomes "3_win" if that file
    // exists; otherwise "9_win", or just "win" with plain_fallback. The result never exceeds the
    // record's field.
    int persona = -1;
    if (campaign_current_valid() && Campaign.missions[Campaign.current_mission].name) {
        const campaign_mission &cm = Campaign.missions[Campaign.current_mission];
        // 0 in the campaign means not set; the built-in table is then asked, but only for the
        // default campaign.
        if (cm.debrief_persona_index != 0) {
            persona = cm.debrief_persona_index;
        } else if (!strcasecmp(Campaign.filename, CAMPAIGN_DEFAULT)) {
            for (const debrief_persona_entry &e : Debrief_default_personas) {
                if (!strcasecmp(e.mission, cm.name)) {
                    persona = e.persona;
                    break;
                }
            }
        }
    }
    char out[64];
    if (persona >= 0) {
        const int n = snprintf(out, sizeof(out), "%d_%s", persona, name);
        // The persona's name is used only when it fits the field untruncated and the file is
        // really there.
        if (n >= 0 && n <= VOICE_NAME_MAX && cf_exists_in_search_path(out, CF_TYPE_VOICE_DEBRIEFINGS)) {
            copy_text(dest, BRIEF_VOICE_LENGTH, out);
            return;
        }
    }
    const int n = snprintf(out, sizeof(out), "%s%s", plain_fallback ? "" : "9_", name);
    // A name that does not fit the record would name another file: no voice.
    if (n < 0 || n > VOICE_NAME_MAX) {
        dest[0] = '\0';
        return;
    }
    copy_text(dest, BRIEF_VOICE_LENGTH, out);
}

// Works out whether the result may be accepted at all, which matters in a single-player campaign.
// It needs Campaign.next_mission to be decided and the window to exist, since it may hide the
// Accept button.
void debrief_traitor_init()
{
    if (!Traitor_parsed) {
        traitor_parse();
    }
    Debrief_accepted = 0;
    Debrief_must_replay = 0;
    Debrief_turned_traitor = 0;
    if (game_is_normal() && game_is_campaign_mode()) {
        Debrief_turned_traitor = player_on_traitor_team() ? 1 : 0;
        Debrief_must_replay = next_is_current() ? 1 : 0;
    }
    if (Debrief_turned_traitor || Debrief_must_replay) {
        button(DEBRIEF_BUTTON_ACCEPT).hide();
        if (Player) {
            Player->flags &= ~PLAYER_FLAG_PROMOTED;
            // This runs before debrief_init calls scoring_accept_mission_stats, so what gets
            // accepted for a failed mission or a traitor is the record as this call leaves it.
            scoring_level_init(&Player->stats);
        }
    }
}

void debrief_add_text(const char *text, int kind)
{
    if (!text) {
        return;
    }
    int lengths[DEBRIEF_MAX_LINES_PER_TEXT];
    const char *starts[DEBRIEF_MAX_LINES_PER_TEXT];
    // Gives starting points and lengths inside the text, not terminated strings, so each line is
    // copied before it is used.
    const int n = split_text_into_lines(text, TEXT_BOX[debrief_res()][2], lengths, starts, DEBRIEF_MAX_LINES_PER_TEXT);
    // n reaching the limit means the text may have been cut: the stage texts
    // want splitting into more stages.
    for (int i = 0; i < n && i < DEBRIEF_MAX_LINES_PER_TEXT; i++) {
        char line[LINE_COPY_MAX + 1];
        // The length is brought into 0 to LINE_COPY_MAX, which keeps the copy and its terminator
        // inside the buffer.
        int len = lengths[i];
        if (len > LINE_COPY_MAX) {
            len = LINE_COPY_MAX;
        }
        if (len < 0) {
            len = 0;
        }
        memcpy(line, starts[i], len);
        line[len] = '\0';
        drop_white_space(line);
        add_line(line, kind);
    }
}

void debrief_rebuild_text()
{
    // Also returns the scroll offset to 0, so any rebuild shows the text from its top.
    free_text_lines();
    if (Debrief_current_tab == 0) {
        bool any_recommendation = false;
        for (int i = 0; i < Debrief_num_stages; i++) {
            const debrief_stage *st = Debrief_stages[i];
            // Separates stages; there is no blank line before the first.
            if (i > 0) {
                add_blank_line();
            }
            if (st->text) {
                debrief_add_text(st->text, DEBRIEF_TEXT_STAGE);
            }
            if (!Debrief_show_recommendations) {
                continue;
            }
            const char *rec = st->recommendation_text;
            if (rec && rec[0]) {
                any_recommendation = true;
            } else if (i == Debrief_num_stages - 1 && !any_recommendation) {
                rec = XSTR("We have no recommendations for you.", 1054);
            } else {
                rec = nullptr;
            }
            if (rec) {
                add_blank_line();
                debrief_add_text(rec, DEBRIEF_TEXT_RECOMMENDATION);
            }
        }
    } else if (Debrief_current_tab == 1 && (Debrief_stats_page == 1 || Debrief_stats_page == 3)) {
        build_kill_list(Debrief_stats_page);
    }
}

void debrief_text_render()
{
    const int *box = TEXT_BOX[debrief_res()];
    const int h = gr_get_font_height();
    // Coordinates count from the box's corner from here on, until the clip is reset at the end.
    gr_screen.gf_set_clip(box[0], box[1], box[2], box[3], true);
    for (int k = Debrief_text_offset; h > 0 && k < Debrief_num_text_lines && k < DEBRIEF_MAX_TEXT_LINES; k++) {
        const int y = (k - Debrief_text_offset) * h;
        // A line that would be cut at the lower edge is not drawn, in agreement with
        // visible_lines().
        if (y + h > box[3]) {
            break;
        }
        if (!Debrief_text_lines[k]) {
            continue;
        }
        // Stage text is grey, recommendations are red.
        if (Debrief_text_kinds[k] == DEBRIEF_TEXT_STAGE) {
            gr_set_color(105, 105, 105);
        } else {
            gr_set_color(200, 0, 0);
        }
        draw_string(0, y, Debrief_text_lines[k]);
    }
    gr_screen.gf_reset_clip();
}

void debrief_pause_voice()
{
    if (Debrief_voice_paused) {
        return;
    }
    // Set so that a second pause does nothing and debrief_unpause_voice resumes only what was
    // paused.
    Debrief_voice_paused = 1;
    if (Brief_music_stream >= 0) {
        audio_stream_pause(Brief_music_stream);
    }
    if (Debrief_cur_voice >= 0 && Debrief_cur_voice < Debrief_num_stages
        && Debrief_cur_voice < DEBRIEF_MAX_LIST_STAGES && Debrief_voices[Debrief_cur_voice] >= 0) {
        audio_stream_pause(Debrief_voices[Debrief_cur_voice]);
    }
}

void debrief_unpause_voice()
{
    if (!Debrief_voice_paused) {
        return;
    }
    Debrief_voice_paused = 0;
    if (Brief_music_stream >= 0) {
        audio_stream_unpause(Brief_music_stream);
    }
    if (Debrief_cur_voice >= 0 && Debrief_cur_voice < Debrief_num_stages
        && Debrief_cur_voice < DEBRIEF_MAX_LIST_STAGES && Debrief_voices[Debrief_cur_voice] >= 0) {
        audio_stream_unpause(Debrief_voices[Debrief_cur_voice]);
    }
}

// Turns the server's list into stages of the local record, replacing any earlier list. The award
// stages are not included here; debrief_do_frame puts them in front once.
static void take_client_stages(int count, const int *indices)
{
    Debrief_chosen = choose_debriefing();
    Debrief_num_stages = 0;
    for (int i = 0; indices && i < count && i < MAX_DEBRIEF_STAGES; i++) {
        const int s = indices[i];
        // An index from a packet names a stage of the record only when in range.
        if (s >= 0 && s < MAX_DEBRIEF_STAGES && s < Debrief_chosen->num_stages) {
            append_stage(&Debrief_chosen->stages[s]);
        }
    }
    // Set even if no index was usable: the client then shows a debriefing without stages instead
    // of waiting on.
    Debrief_stages_received = 1;
}

// May come before or after the client's own debrief_init. An early list is kept and consumed
// there; a later one takes effect at once.
void debrief_set_multi_clients_stages(int count, const int *indices)
{
    if (Debrief_inited) {
        take_client_stages(count, indices);
        return;
    }
    Debrief_early_stage_count = 0;
    for (int i = 0; indices && i < count && i < MAX_DEBRIEF_STAGES; i++) {
        Debrief_early_stages[Debrief_early_stage_count++] = indices[i];
    }
}

// Evaluates the formulas on the server for every team, each list holding stage indices in rising
// order, and sends them all in one call. Clients do not evaluate the mission's formulas
// themselves.
void debrief_multi_server_stages()
{
    int counts[MAX_TEAM_BRIEFINGS] = {0, 0};
    int lists[MAX_TEAM_BRIEFINGS][MAX_DEBRIEF_STAGES];
    for (int t = 0; t < Num_teams && t < MAX_TEAM_BRIEFINGS; t++) {
        const debriefing &d = Debriefings[t];
        for (int i = 0; i < d.num_stages && i < MAX_DEBRIEF_STAGES; i++) {
            if (d.stages[i].formula >= 0 && sexp_eval(d.stages[i].formula) != 0) {
                lists[t][counts[t]++] = i;
            }
        }
    }
    // The clients take their debriefing from the campaign's state.
    if (game_is_campaign_mode()) {
        multi_campaign_send_mission_results();
    }
    send_debrief_stage(counts, lists);
}

// ---------------------------------------------------------------------------
// Statistics, awards and the player list

void debrief_award_init()
{
    // Releases the pictures of an earlier debriefing before the handles are written again.
    release_award_bitmaps();
    Debrief_promotion_rank = -1;
    Debrief_award_text_num_lines = 0;
    memset(Debrief_award_text, 0, sizeof(Debrief_award_text));
    fill_award_stage(Debrief_promotion_stage, nullptr, nullptr);
    fill_award_stage(Debrief_badge_stage, nullptr, nullptr);
    if (!Player) {
        Debrief_awards_shown = 0;
        return;
    }
    const scoring_record &sr = Player->stats;

    const int m = sr.mission_medal;
    if (m >= 0 && m < Num_medals) {
        if (m == DEBRIEF_WINGS_MEDAL) {
            // Picture 01 when the record holds more than one, otherwise 00.
            Debrief_wings_bitmap = load_award_image("DebriefWings", sr.medal_counts[m] > 1 ? 1 : 0);
        } else if (m == DEBRIEF_CREST_MEDAL) {
            char name[32];
            snprintf(name, sizeof(name), "%sDebriefCrest", debrief_res() ? "2_" : "");
            Debrief_crest_bitmap = bm_load(name);
        } else {
            Debrief_medal_bitmap = load_award_image("DebriefMedal", m);
        }
        // The medal comes first because award_text_width() depends on its picture; the rank and
        // badge names below are split to the width it leaves.
        add_award_name(Medals[m].name, true);
    }

    const int r = sr.mission_promotion;
    if (r >= 0 && r < Num_ranks) {
        Debrief_promotion_rank = r;
        // Ranks count from 0 and the pictures from 01, so rank 0 loads number 01.
        Debrief_rank_bitmap = load_award_image("DebriefRank", r + 1);
        fill_award_stage(Debrief_promotion_stage, Ranks[r].promotion_text, Ranks[r].promotion_voice_base);
        add_award_name(Ranks[r].name, false);
    }

    const int b = sr.mission_badge;
    if (b >= 0 && b < Num_medals) {
        Debrief_badge_bitmap = load_award_image("DebriefBadge", Medals[b].badge_index + 1);
        fill_award_stage(Debrief_badge_stage, Medals[b].promotion_text, Medals[b].voice_file);
        add_award_name(Medals[b].name, true);
    }

    // Goes by loaded pictures, not by earned awards: if none loaded, the panel is left out and
    // debrief_init hides the Medals button.
    Debrief_awards_shown = (Debrief_rank_bitmap >= 0 || Debrief_medal_bitmap >= 0 || Debrief_badge_bitmap >= 0
                            || Debrief_wings_bitmap >= 0 || Debrief_crest_bitmap >= 0)
                               ? 1
                               : 0;
}

void debrief_award_text_render()
{
    const int res = debrief_res();
    const int h = gr_get_font_height();
    const int *box = AWARD_TEXT_BOX[res];
    const int n = Debrief_award_text_num_lines;
    const int width = Debrief_medal_bitmap < 1 ? AWARD_TEXT_WIDTH_PLAIN[res] : AWARD_TEXT_WIDTH_MEDAL[res];
    // Centres the block of lines: at the lower resolution two lines of 10 give 210 + (42 - 20) / 2
    // = 221.
    int y = box[1] + (box[2] - h * n) / 2;
    gr_set_color(105, 105, 105);
    for (int i = 0; i < n && i < DEBRIEF_AWARD_LINES; i++) {
        int x = box[0];
        // Without a medal picture each line is centred in the wider space; with one the lines
        // start at the left edge.
        if (Debrief_medal_bitmap < 0) {
            int w = 0, th = 0;
            gr_get_string_size(&w, &th, Debrief_award_text[i]);
            x = box[0] + (width - w) / 2;
        }
        if (i == 4) {
            x += 7;
        }
        draw_string(x, y, Debrief_award_text[i]);
        y += h;
        // The gap follows each pair of lines, where one award ends and the next may begin.
        if (i == 1 || i == 3) {
            y += AWARD_LINE_GAP[res];
        }
    }
}

void debrief_page_number_render()
{
    // The debriefing tab has a single page and shows no number.
    if (Debrief_num_stats_pages < 2) {
        return;
    }
    const int res = debrief_res();
    char text[64];
    snprintf(text, sizeof(text), XSTR("%d of %d", 445), Debrief_stats_page + 1, Debrief_num_stats_pages);
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, text);
    gr_set_color(185, 185, 255);
    // Moves left by the measured width, so "1 of 4" and longer texts end at the same place.
    draw_string(PAGE_NUMBER_POS[res][0] - w, PAGE_NUMBER_POS[res][1], text);
    gr_set_color(105, 105, 105);
}

// Draws the page chosen by Debrief_stats_page inside the clipped text box, with the player's name
// at the top. Before the first page is entered, -1 draws the name alone.
void debrief_stats_render()
{
    const int res = debrief_res();
    const int *box = TEXT_BOX[res];
    const int h = gr_get_font_height();
    const int value_x = VALUE_COLUMN[res];
    gr_screen.gf_set_clip(box[0], box[1], box[2], box[3], true);
    gr_set_color(93, 93, 128);
    draw_string(0, 0, Debrief_stats_name);
    gr_set_color(105, 105, 105);
    switch (Debrief_stats_page) {
    case 0: {
        draw_string(0, 30, XSTR("Mission Time", 446));
        char time[32];
        game_format_time(mission_time, time, sizeof(time));
        draw_string(value_x, 30, time);
        stats_draw_labels(STATS_PAGE_MISSION, 0, 50, h);
        stats_draw_values(STATS_PAGE_MISSION, value_x, 50, h, 0);
        break;
    }
    case 2:
        stats_draw_labels(STATS_PAGE_ALL_TIME, 0, 30, h);
        stats_draw_values(STATS_PAGE_ALL_TIME, value_x, 30, h, 0);
        break;
    case 1:
    case 3: {
        int y = 30;
        int last_y = 30 - h;
        for (int k = Debrief_text_offset; h > 0 && k < Debrief_num_text_lines; k++) {
            // Row 0 is the heading, row 1 blank, kills start at row 2. With a 10 pixel font and no
            // scrolling the first kill stands at 30 + 20 = 50.
            y = 30 + (k - Debrief_text_offset) * h;
            if (y + h > box[3]) {
                break;
            }
            last_y = y;
            if (k == 0) {
                draw_string(0, y, Debrief_stats_page == 1 ? XSTR("Mission Kills by Ship Type", 447)
                                                          : XSTR("All-time Kills by Ship Type", 448));
            } else if (k >= 2 && k - 2 < (int)Debrief_kill_list.size()) {
                // The two leading rows are taken off to find the kill.
                const debrief_kill &kill = Debrief_kill_list[k - 2];
                draw_string(0, y, kill.name);
                char count[16];
                snprintf(count, sizeof(count), "%d", kill.count);
                draw_string(value_x, y, count);
            }
        }
        // Just the heading and the blank row means no kills; the message goes one line below the
        // last row reached.
        if (Debrief_num_text_lines == 2) {
            draw_string(0, last_y + h, Debrief_stats_page == 1 ? XSTR("(No ship kills this mission)", 449)
                                                               : XSTR("(No ship kills)", 450));
        }
        break;
    }
    default: break;
    }
    gr_screen.gf_reset_clip();
}

void debrief_multi_list_rebuild()
{
    Debrief_num_players = 0;
    // Matches the 16 pixels by which debrief_multi_list_draw moves the name to the right of the
    // mark.
    const int width = PLAYER_LIST_RECT[debrief_res()][2] - 16;
    for (int i = 0; i < MAX_NET_PLAYERS && Debrief_num_players < DEBRIEF_MAX_LIST_PLAYERS; i++) {
        const net_player &np = net_players[i];
        const bool standalone = (np.flags & NPF_SERVER) && !(np.flags & NPF_HOST);
        // Skips empty slots, a standalone server and players without a pilot record, which the
        // lines below read.
        if (!(np.flags & NPF_CONNECTED) || standalone || !np.pilot) {
            continue;
        }
        debrief_list_player &e = Debrief_player_list[Debrief_num_players++];
        e.net_player_index = i;
        copy_text(e.callsign, sizeof(e.callsign), np.pilot->callsign);
        gr_force_fit_string(e.callsign, (int)sizeof(e.callsign) - 1, width);
    }
    // A selection past the shortened list is dropped; the next drawing then picks the local
    // player.
    if (Debrief_list_selected >= Debrief_num_players) {
        Debrief_list_selected = -1;
    }
}

// The player list's mark for one player: a player who has made his choice
// (accept or replay) shows the highlighted icon; in a team game every player
// shows his team's colour.
static void draw_player_mark(const net_player &np, int x, int y)
{
    const bool chosen = np.state == NETPLAYER_STATE_DEBRIEF_ACCEPT || np.state == NETPLAYER_STATE_DEBRIEF_REPLAY;
    int icon = -1;
    if (!(netgame.type_flags & NG_TYPE_TEAM)) {
        // Outside team games a mark appears only once the player has chosen.
        icon = chosen ? Multi_common_icons[MICON_TEAM0_SELECT] : -1;
    } else if (np.team == 0 || np.team == 1) {
        icon = Multi_common_icons[np.team == 0 ? MICON_TEAM0 : MICON_TEAM1];
        const int highlighted = Multi_common_icons[np.team == 0 ? MICON_TEAM0_SELECT : MICON_TEAM1_SELECT];
        // If the highlighted icon did not load, the plain team icon stays.
        if (chosen && highlighted >= 0) {
            icon = highlighted;
        }
    }
    if (icon >= 0) {
        gr_screen.gf_set_bitmap(icon, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(x, y, true);
    }
}

void debrief_multi_list_draw()
{
    const int res = debrief_res();
    const int *rect = PLAYER_LIST_RECT[res];
    const int h = gr_get_font_height();
    // With nothing selected, picks the local player, or row 0 when he is not in the list, and sets
    // the statistics to match.
    if (Debrief_num_players > 0 && Debrief_list_selected < 0) {
        int row = 0;
        for (int i = 0; i < Debrief_num_players; i++) {
            if (local_net_player && &net_players[Debrief_player_list[i].net_player_index] == local_net_player) {
                row = i;
            }
        }
        const int index = Debrief_player_list[row].net_player_index;
        stats_set_player(index);
        copy_text(Debrief_stats_name, sizeof(Debrief_stats_name), Debrief_player_list[row].callsign);
        Debrief_stats_player = net_players[index].pilot;
        Debrief_list_selected = row;
    }
    for (int k = Debrief_list_offset; h > 0 && k < Debrief_num_players; k++) {
        const int y = (k - Debrief_list_offset) * h;
        if (y + h > rect[3]) {
            break;
        }
        const net_player &np = net_players[Debrief_player_list[k].net_player_index];
        // The selected row is white, the host light blue, others grey; selection wins over host.
        if (k == Debrief_list_selected) {
            gr_set_color(255, 255, 255);
        } else if (np.flags & NPF_HOST) {
            gr_set_color(185, 185, 255);
        } else {
            gr_set_color(105, 105, 105);
        }
        // Someone who watches only for this mission gets "(O)" after the name and no mark for a
        // choice.
        const bool temp_observer = (np.flags & NPF_OBSERVER) && !(np.flags & NPF_OBSERVER_PLAYER);
        if (!temp_observer) {
            draw_player_mark(np, rect[0], rect[1] + y - 2);
        }
        char name[40];
        snprintf(name, sizeof(name), "%s%s", Debrief_player_list[k].callsign, temp_observer ? XSTR("(O)", 438) : "");
        draw_string(rect[0] + 16, rect[1] + y, name);
    }
}

// ---------------------------------------------------------------------------
// The screen

void debrief_buttons_init()
{
    const int res = debrief_res();
    // All buttons are created in both game types; debrief_init afterwards disables or hides those
    // that do not apply.
    for (int i = 0; i < NUM_DEBRIEF_BUTTONS; i++) {
        ui_button_info &b = Debrief_buttons[res][i];
        b.button.create(&Debrief_window, "", b.x, b.y, 60, 30, 0, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name, 3, 1);
        b.button.link_hotspot(b.hotspot);
    }
    for (int i = 0; i < 10; i++) {
        if (i >= 4 && i <= 6 && !game_is_multiplayer()) {
            continue;
        }
        const debrief_label &l = LABELS[i];
        Debrief_window.add_xstr(XSTR(l.text, l.id), l.id, l.pos[res][0], l.pos[res][1],
                                &Debrief_buttons[res][l.button].button, l.colour_set, -1);
    }
    for (const debrief_hotkey &hk : HOTKEYS) {
        Debrief_buttons[res][hk.button].button.set_hotkey(hk.key);
    }
    // In multiplayer only the host may replay, and not when bit 0x4 of the game's type flags is
    // set.
    if (game_is_multiplayer() && ((netgame.type_flags & 0x4) || !local_net_player || !(local_net_player->flags & NPF_HOST))) {
        Debrief_buttons[res][DEBRIEF_BUTTON_REPLAY].button.disable();
    }
}

void debrief_ui_init()
{
    const int res = debrief_res();
    common_set_interface_palette("DebriefPalette");
    Debrief_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Debrief_window.set_mask_bmap(MASKS[res]);
    debrief_buttons_init();
    help_overlay_load(HELP_DEBRIEF);
    help_overlay_set_state(HELP_DEBRIEF, 0);
    if (!game_is_multiplayer()) {
        Debrief_background_bitmap = bm_load(BACKGROUNDS_SINGLE[res]);
    } else {
        // The chat box of the screen before is taken down before one with this screen's layout is
        // opened.
        chatbox_destroy();
        chatbox_open(DEBRIEF_CHATBOX_LAYOUT);
        Debrief_background_bitmap = bm_load(BACKGROUNDS_MULTI[res]);
        const int *rect = PLAYER_LIST_RECT[res];
        Debrief_list_button.create(&Debrief_window, "", rect[0], rect[1], rect[2], rect[3], 0, 1);
        Debrief_list_button.hide();
    }
    // A missing background leaves the screen cleared each frame.
    Debrief_award_background = bm_load(AWARD_BACKGROUND[res]);
    Debrief_please_wait_bitmap = bm_load(PLEASE_WAIT[res]);
}

// Builds the screen in an order that matters: window, campaign result, traitor check, provisional
// scoring, awards, stages. Each step reads what the ones before it have settled. Debrief_inited is
// set last and lets the frames run.
void debrief_init()
{
    // Reset before mission_campaign_eval_next; debrief_accept later offers the optional mission
    // unless this is -1.
    Campaign.loop_mission = -2;
    Debrief_chosen = choose_debriefing();
    replace_stage_variables(Debrief_chosen);

    // The mission is over from here on, so its bit leaves the game mode.
    game_mode &= ~GM_IN_MISSION;
    game_flush_input();

    Debrief_current_tab = -1;
    Debrief_new_tab = 0;
    Debrief_awards_shown = 0;
    Debrief_show_recommendations = 0;
    Debrief_stats_page = -1;
    Debrief_new_stats_page = 0;
    Debrief_num_stats_pages = 1;
    Debrief_voice_timer = 0;
    Debrief_cur_voice = -1;
    free_text_lines();
    Debrief_first_voice_delay = 1;
    Debrief_voices_opened = 0;
    Debrief_stages_received = 0;
    Debrief_accepted = 0;
    Debrief_turned_traitor = 0;
    Debrief_must_replay = 0;
    Debrief_list_offset = 0;
    Debrief_list_selected = -1;
    Debrief_num_players = 0;
    Debrief_pilot_info_requested = 0;

    // The window comes first: the traitor check hides its Accept button.
    debrief_ui_init();

    if (game_is_campaign_mode() && local_is_server()) {
        mission_campaign_store_goals_events();
        // Settles Campaign.next_mission, which the traitor check, the choice of music and the
        // failure count below all compare with the current mission. A client leaves this to the
        // server.
        mission_campaign_eval_next();
    }
    if (!game_is_multiplayer()) {
        debrief_traitor_init();
    }

    // Provisional: taken out again at close unless the result is accepted.
    scoring_accept_mission_stats(1);

    // Must come before the stages are chosen, because a promotion or badge adds a stage.
    debrief_award_init();
    stats_init();

    // No stream is open at this point; the handles are cleared so that a client, whose voices open
    // later, has nothing to close by mistake.
    for (int &v : Debrief_voices) {
        v = -1;
    }

    if (game_is_multiplayer()) {
        multi_tracker_store_stats();
    }

    Debrief_stats_player = Player;
    copy_text(Debrief_stats_name, sizeof(Debrief_stats_name), Player ? Player->callsign : "");
    if (game_is_multiplayer()) {
        debrief_multi_list_rebuild();
        if (Debrief_num_players > 0) {
            stats_set_player(Debrief_player_list[0].net_player_index);
        }
    }

    // A client does not choose stages: it takes a list that came early or waits for one.
    if (game_is_multiplayer() && !multi_is_server() && !Debrief_stages_received) {
        Debrief_num_stages = 0;
        if (Debrief_early_stage_count >= 0) {
            take_client_stages(Debrief_early_stage_count, Debrief_early_stages);
            // Used up, so the next debriefing does not take it again.
            Debrief_early_stage_count = -1;
        }
    } else {
        debrief_choose_stages();
    }

    // The music: 3 when the campaign repeats the mission, 1 when all goals are complete, 2
    // otherwise.
    int slot = 2;
    if (game_is_campaign_mode() && next_is_current()) {
        slot = 3;
    } else if (mission_goals_all_complete()) {
        slot = 1;
    }
    common_music_init(slot);

    if (Player) {
        if (game_is_campaign_mode() && next_is_current()) {
            // Counts failures in a row; any result that leads on, or a mission outside a campaign,
            // sets it back to 0. skip_offer reads it.
            Player->mission_failures++;
        } else {
            Player->mission_failures = 0;
        }
    }

    const int res = debrief_res();
    if (!game_is_multiplayer()) {
        for (int b : {DEBRIEF_BUTTON_LIST_UP, DEBRIEF_BUTTON_LIST_DOWN, DEBRIEF_BUTTON_PILOT_INFO, DEBRIEF_BUTTON_KICK}) {
            Debrief_buttons[res][b].button.disable();
            Debrief_buttons[res][b].button.hide();
        }
    } else {
        multi_stats_debrief_init();
        if (!local_net_player || !(local_net_player->flags & NPF_HOST)) {
            Debrief_buttons[res][DEBRIEF_BUTTON_KICK].button.disable();
        }
    }
    if (!Debrief_awards_shown) {
        Debrief_buttons[res][DEBRIEF_BUTTON_MEDALS].button.disable();
        Debrief_buttons[res][DEBRIEF_BUTTON_MEDALS].button.hide();
    }

    Debrief_skip_offer_done = 0;
    Debrief_inited = 1;
}

// Joins the description, or a stock text for null, with the question. A text too long for the
// buffer is cut but still terminated.
void debrief_loop_offer_text(char *buffer, int size, const char *loop_description)
{
    if (!buffer || size <= 0) {
        return;
    }
    snprintf(buffer, size, "%s%s",
             loop_description ? loop_description : XSTR("<No Mission Loop Description Available>", 1490),
             XSTR("\n\n\nDo you want to play the optional mission?", 1491));
}

// Accepts the result, or explains why that is impossible and offers ways out. With 0 as argument
// the campaign is still moved on, but no event for the next mission is posted, because the caller
// posts its own.
void debrief_accept(int ok_to_post_start_game_event)
{
    const int ok = ok_to_post_start_game_event;
    if ((Debrief_turned_traitor || Debrief_must_replay) && game_is_campaign_mode()) {
        if (game_is_multiplayer()) {
            return;
        }
        const char *text = player_on_traitor_team()
                               ? XSTR("Your career is over, Traitor!  You can't accept new missions!", 439)
                               : XSTR("You have failed this mission and cannot accept.  What do you you wish to do "
                                      "instead?",
                                      441);
        // Choice 2 replays and choice 1 leaves; anything else returns to the debriefing. None of
        // them sets Debrief_accepted, so the figures are backed out at close.
        const int choice = popup(0, 3, XSTR("Return to &Debriefing", 442), XSTR("Go to &Flight Deck", 443),
                                 XSTR("&Replay Mission", 444), "%s", text);
        if (choice == 2) {
            gameseq_post_event(GS_EVENT_START_BRIEFING);
        } else if (choice == 1) {
            gameseq_post_event(GS_EVENT_END_GAME);
        }
        return;
    }

    // Set before any event is posted, since closing the screen decides by it whether the figures
    // are kept.
    Debrief_accepted = 1;
    if (game_is_multiplayer()) {
        // In multiplayer this sends a request; moving on is left to the network side.
        multi_debrief_accept_request();
        return;
    }

    if (!game_is_campaign_mode()) {
        gameseq_post_event(GS_EVENT_MAIN_MENU);
    } else {
        // The optional mission is offered when the mission has one, it is not ruled out by -1, and
        // the campaign does not lead back to the same mission.
        const bool loop_offered = campaign_current_valid()
                                  && Campaign.missions[Campaign.current_mission].has_mission_loop
                                  && Campaign.loop_mission != -1 && !next_is_current();
        if (loop_offered && ok) {
            // Leaves the campaign where it is: mission_campaign_mission_over is not called on this
            // path.
            gameseq_post_event(GS_EVENT_LOOP_BRIEF);
        } else {
            mission_campaign_mission_over(loop_offered ? 0 : 1);
            // Back at the mission where the loop rejoins the main line, the loop is over.
            if (Campaign.next_mission == Campaign.loop_reentry) {
                Campaign.loop_enabled = 0;
            }
            if (Campaign.next_mission != -1) {
                if (!ok) {
                    game_flush_input();
                    return;
                }
                if (game_mission_start_allowed(Current_mission_filename)) {
                    gameseq_post_event(GS_EVENT_START_GAME);
                } else {
                    gameseq_post_event(GS_EVENT_MAIN_MENU);
                }
            } else {
                gameseq_post_event(GS_EVENT_MAIN_MENU);
            }
        }
    }
    // With debriefings toggled off nothing is shown, so the sound is left out too.
    if (!(Mission_info.flags & MISSION_FLAG_TOGGLE_DEBRIEFING)) {
        gamesnd_play_interface_sound(SND_ACCEPT);
    }
    game_flush_input();
}

void debrief_replay_pressed()
{
    // Warns only when there is a success to lose; after a failure or as a traitor replaying costs
    // nothing.
    if (game_is_campaign_mode() && !Debrief_turned_traitor && !Debrief_must_replay) {
        const int choice =
            popup(0, 2, XSTR("&Cancel", 504), XSTR("&Replay", 451), "%s",
                  XSTR("If you choose to replay this mission, you will be required to complete it again before "
                       "proceeding to future missions.\n\nIn addition, any statistics gathered during this mission "
                       "will be discarded if you choose to replay.",
                       452));
        if (choice != 1) {
            return;
        }
    }
    gameseq_post_event(GS_EVENT_START_BRIEFING);
    gamesnd_play_interface_sound(SND_ACCEPT);
}

void debrief_do_keys(int key)
{
    switch (key) {
    // Goes 0, 1, 0. The change is requested here and carried out by change_tab in the next frame.
    case KEY_TAB: Debrief_new_tab = Debrief_current_tab >= 1 ? 0 : Debrief_current_tab + 1; break;
    case KEY_SHIFTED_BIT | KEY_TAB: Debrief_new_tab = Debrief_current_tab <= 0 ? 1 : Debrief_current_tab - 1; break;
    case KEY_ESC:
        if (game_is_multiplayer()) {
            multi_debrief_leave_request();
            break;
        }
        if (!Debrief_turned_traitor && !Debrief_must_replay) {
            if (game_is_campaign_mode()) {
                const int choice = popup(POPUP_BODY_LARGE, 3, XSTR("&Cancel", 504), XSTR("&Yes", 454),
                                         XSTR("&No, retry later", 455), "%s",
                                         XSTR("Accept this mission outcome?", 456));
                if (choice == 1) {
                    // Moves the campaign on without posting the next mission's start; the two
                    // events after it then lead out of the screen.
                    debrief_accept(0);
                    gameseq_post_event(GS_EVENT_MAIN_MENU);
                    gameseq_post_event(GS_EVENT_END_GAME);
                } else if (choice == 2) {
                    // Leaves without accepting, so stats_backout removes the figures and the
                    // mission stays to be flown.
                    gameseq_post_event(GS_EVENT_END_GAME);
                }
            } else {
                gameseq_post_event(GS_EVENT_END_GAME);
            }
        } else if (Debrief_must_replay && game_is_campaign_mode()) {
            const int choice =
                popup(0, 2, XSTR("&No", 506), XSTR("&Yes", 505), "%s",
                      XSTR("Because this mission was a failure, you must replay this mission when you continue your "
                           "campaign.\n\nReturn to the Flight Deck?",
                           457));
            if (choice == 1) {
                gameseq_post_event(GS_EVENT_END_GAME);
            }
        } else {
            gameseq_post_event(GS_EVENT_END_GAME);
        }
        break;
    default: break;
    }
}

void debrief_button_pressed(int b)
{
    switch (b) {
    case DEBRIEF_BUTTON_DEBRIEF_TAB:
        // Recommendations belong to the debriefing text, so their button works on this tab and is
        // disabled on the statistics tab.
        button(DEBRIEF_BUTTON_RECOMMEND).enable();
        if (Debrief_current_tab != 0) {
            gamesnd_play_interface_sound(SND_TAB);
        }
        Debrief_new_tab = 0;
        break;
    case DEBRIEF_BUTTON_STATS_TAB:
        button(DEBRIEF_BUTTON_RECOMMEND).disable();
        if (Debrief_current_tab != 1) {
            gamesnd_play_interface_sound(SND_TAB);
        }
        Debrief_new_tab = 1;
        break;
    case DEBRIEF_BUTTON_TEXT_UP:
        if (Debrief_text_offset > 0) {
            Debrief_text_offset--;
            gamesnd_play_interface_sound(SND_SCROLL);
        } else {
            gamesnd_play_interface_sound(SND_REFUSED);
        }
        break;
    case DEBRIEF_BUTTON_TEXT_DOWN:
        if (lines_below_box()) {
            Debrief_text_offset++;
            gamesnd_play_interface_sound(SND_SCROLL);
        } else {
            gamesnd_play_interface_sound(SND_REFUSED);
        }
        break;
    case DEBRIEF_BUTTON_REPLAY:
        if (game_is_multiplayer()) {
            multi_debrief_replay_request();
        } else {
            debrief_replay_pressed();
        }
        break;
    case DEBRIEF_BUTTON_RECOMMEND:
        gamesnd_play_interface_sound(SND_TOGGLE);
        Debrief_show_recommendations = !Debrief_show_recommendations;
        // Rebuilds at once, which also returns the text to its top.
        debrief_rebuild_text();
        break;
    case DEBRIEF_BUTTON_FIRST_PAGE:
        // On the debriefing tab page 0 of 1 is current, so all four page buttons end in the
        // refusal sound there.
        if (Debrief_stats_page != 0) {
            Debrief_new_stats_page = 0;
            gamesnd_play_interface_sound(SND_PAGE);
        } else {
            gamesnd_play_interface_sound(SND_PAGE_REFUSED);
        }
        break;
    case DEBRIEF_BUTTON_PREV_PAGE:
        if (Debrief_stats_page != 0) {
            // Only a request: debrief_do_frame compares it with the current page and rebuilds the
            // text.
            Debrief_new_stats_page = Debrief_stats_page - 1;
            gamesnd_play_interface_sound(SND_PAGE);
        } else {
            gamesnd_play_interface_sound(SND_PAGE_REFUSED);
        }
        break;
    case DEBRIEF_BUTTON_NEXT_PAGE:
        if (Debrief_stats_page < Debrief_num_stats_pages - 1) {
            Debrief_new_stats_page = Debrief_stats_page + 1;
            gamesnd_play_interface_sound(SND_PAGE);
        } else {
            gamesnd_play_interface_sound(SND_PAGE_REFUSED);
        }
        break;
    case DEBRIEF_BUTTON_LAST_PAGE:
        if (Debrief_stats_page != Debrief_num_stats_pages - 1) {
            Debrief_new_stats_page = Debrief_num_stats_pages - 1;
            gamesnd_play_interface_sound(SND_PAGE);
        } else {
            gamesnd_play_interface_sound(SND_PAGE_REFUSED);
        }
        break;
    // Handled at the end of the same frame, after the picture has been shown.
    case DEBRIEF_BUTTON_PILOT_INFO: Debrief_pilot_info_requested = 1; break;
    case DEBRIEF_BUTTON_KICK:
        if (Debrief_list_selected >= 0 && Debrief_list_selected < Debrief_num_players) {
            multi_kick_player_reason(Debrief_player_list[Debrief_list_selected].net_player_index, 1, 0);
        }
        break;
    case DEBRIEF_BUTTON_MEDALS:
        gamesnd_play_interface_sound(SND_MEDALS);
        gameseq_post_event(GS_EVENT_VIEW_MEDALS);
        break;
    case DEBRIEF_BUTTON_LIST_UP:
        if (Debrief_list_offset > 0) {
            Debrief_list_offset--;
            gamesnd_play_interface_sound(SND_TOGGLE);
        } else {
            gamesnd_play_interface_sound(SND_REFUSED);
        }
        break;
    case DEBRIEF_BUTTON_LIST_DOWN:
        // With 9 rows and 12 players, 12 > 9 + offset allows offsets up to 3, where the last
        // player is on the last row.
        if (Debrief_num_players > PLAYER_LIST_ROWS[debrief_res()] + Debrief_list_offset) {
            Debrief_list_offset++;
            gamesnd_play_interface_sound(SND_TOGGLE);
        } else {
            gamesnd_play_interface_sound(SND_REFUSED);
        }
        break;
    case DEBRIEF_BUTTON_HELP:
        gamesnd_play_interface_sound(SND_HELP);
        launch_context_help();
        break;
    case DEBRIEF_BUTTON_OPTIONS:
        gamesnd_play_interface_sound(SND_OPTIONS);
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        break;
    case DEBRIEF_BUTTON_ACCEPT: debrief_accept(1); break;
    default: break;
    }
}

void debrief_check_buttons()
{
    for (int i = 0; i < NUM_DEBRIEF_BUTTONS; i++) {
        if (button(i).pressed()) {
            debrief_button_pressed(i);
        }
    }
    list_click();
}

// One frame: a client without stages only waits; otherwise input, tab and page changes, voices,
// drawing, then buttons and keys. Since these act after the drawing, what they request is seen in
// the next frame.
void debrief_do_frame(float frametime)
{
    (void)frametime;
    if (!Debrief_inited) {
        return;
    }
    // With debriefings toggled off the result is accepted at once. A traitor or a failed campaign
    // mission still gets the screen, because accepting would be refused.
    if (Mission_info.flags & MISSION_FLAG_TOGGLE_DEBRIEFING) {
        if (!(game_is_campaign_mode() && (Debrief_turned_traitor || Debrief_must_replay))) {
            debrief_accept(1);
            return;
        }
    }

    const int res = debrief_res();
    if (game_is_multiplayer() && !multi_is_server() && !Debrief_stages_received) {
        int bw = 0, bh = 0;
        if (Debrief_background_bitmap >= 0) {
            bm_get_info(Debrief_background_bitmap, &bw, &bh);
        }
        draw_background();
        Debrief_window.draw();
        chatbox_draw();
        draw_bitmap_at(Debrief_please_wait_bitmap, PLEASE_WAIT_POS[res]);
        gr_set_font(1);
        gr_set_color(105, 105, 105);
        const char *wait = XSTR("Please Wait", 1242);
        int w = 0, h = 0;
        gr_get_string_size(&w, &h, wait);
        draw_string((gr_screen.max_w_unscaled - w) / 2, (gr_screen.max_h_unscaled - h) / 2, wait);
        gr_set_font(0);
        gr_flip();
        multi_stats_debrief_frame();
        // The window is not processed while waiting, so the keys are polled here and Escape can
        // still ask to quit.
        const int k = game_poll();
        if (k == KEY_ESC) {
            multi_request_quit(2, -1, -1, -1);
        }
        return;
    }
    if (game_is_multiplayer() && !multi_is_server() && Debrief_stages_received && !Debrief_voices_opened) {
        // The award stages go in front: the promotion first.
        debrief_stage *front[2];
        int n = 0;
        if (Debrief_promotion_rank >= 0) {
            front[n++] = &Debrief_promotion_stage;
        }
        if (Debrief_badge_bitmap >= 0) {
            front[n++] = &Debrief_badge_stage;
        }
        if (n > 0) {
            // Makes room at the front. If the list is full and two award stages go in, the last
            // two stages are dropped so the count stays within the array.
            const int keep = Debrief_num_stages + n > DEBRIEF_MAX_LIST_STAGES ? DEBRIEF_MAX_LIST_STAGES - n
                                                                              : Debrief_num_stages;
            // Source and target overlap, which memmove allows and memcpy would not.
            memmove(&Debrief_stages[n], &Debrief_stages[0], sizeof(Debrief_stages[0]) * keep);
            for (int i = 0; i < n; i++) {
                Debrief_stages[i] = front[i];
            }
            Debrief_num_stages = keep + n;
        }
        // Opened only now, so that each handle stands at the same index as its stage after the
        // shift.
        open_stage_voices(1);
        Debrief_voices_opened = 1;
    }

    if (help_overlay_active(HELP_DEBRIEF)) {
        button(DEBRIEF_BUTTON_HELP).reset_status();
        Debrief_window.set_ignore_gadgets(1);
    }

    // The chat box sees the keys first, and what it hands back goes on to the window.
    const int chat_key = chatbox_handle_input(-1);
    int k = Debrief_window.process(chat_key, game_is_normal() ? 1 : 0);
    if (chat_key >= 0 || k > 0 || (ui_mouse.b1_status & UI_MOUSE_JUST_RELEASED)) {
        if (help_overlay_active(HELP_DEBRIEF)) {
            help_overlay_set_state(HELP_DEBRIEF, 0);
            Debrief_window.set_ignore_gadgets(0);
            // The key that closes the help is used up, so Escape does not also start leaving the
            // debriefing.
            k = 0;
        }
    }
    if (!help_overlay_active(HELP_DEBRIEF)) {
        Debrief_window.set_ignore_gadgets(0);
    }

    Debrief_pilot_info_requested = 0;

    // Before the page check, because a tab change sets the page to -1 and counts on the rebuild
    // that follows.
    change_tab();
    if (Debrief_new_stats_page != Debrief_stats_page && Debrief_num_stats_pages > 0) {
        Debrief_stats_page = Debrief_new_stats_page;
        debrief_rebuild_text();
    }

    debrief_voice_play();
    common_music_do();
    if (game_is_multiplayer()) {
        multi_stats_debrief_frame();
    }

    draw_background();
    if (Debrief_awards_shown) {
        draw_awards();
    }

    Debrief_window.draw();
    for (int i = 0; i < NUM_DEBRIEF_BUTTONS; i++) {
        // Draws a held button once more in its pressed look, over what the window drew.
        if (button(i).button_down()) {
            button(i).draw_forced(2);
        }
    }
    if (Debrief_current_tab == 0 || Debrief_current_tab == 1) {
        // The current tab's button stays drawn as pressed.
        button(Debrief_current_tab == 0 ? DEBRIEF_BUTTON_DEBRIEF_TAB : DEBRIEF_BUTTON_STATS_TAB).draw_forced(2);
    }
    if (Debrief_show_recommendations && Debrief_current_tab != 1) {
        button(DEBRIEF_BUTTON_RECOMMEND).draw_forced(2);
    }

    gr_set_font(0);
    draw_title();

    const int *box = TEXT_BOX[res];
    if (Debrief_current_tab == 0) {
        if (Debrief_num_stages <= 0) {
            char text[256];
            snprintf(text, sizeof(text), XSTR("No Debriefing for mission: %s", 458), Current_mission_filename);
            gr_set_color(105, 105, 105);
            draw_string(box[0], box[1], text);
        } else {
            debrief_text_render();
        }
    } else {
        debrief_stats_render();
    }
    // Applies to both tabs, since the stage text and the kill lists share the line count and the
    // scroll offset.
    if (lines_below_box()) {
        draw_more_mark();
    }

    debrief_page_number_render();
    if (game_is_multiplayer()) {
        debrief_multi_list_draw();
        chatbox_draw();
        multi_common_render_voice_icon();
    }

    if (!help_overlay_active(HELP_DEBRIEF)) {
        debrief_check_buttons();
        debrief_do_keys(k);
    }

    help_overlay_maybe_blit(HELP_DEBRIEF);
    gr_flip();

    // After the flip, so the question appears over a finished picture.
    skip_offer();

    if (game_is_multiplayer() && Debrief_pilot_info_requested) {
        if (Debrief_list_selected >= 0 && Debrief_list_selected < Debrief_num_players) {
            pilot_info_popup_frame(Debrief_player_list[Debrief_list_selected].net_player_index);
        }
        Debrief_pilot_info_requested = 0;
    }
}

// Releases everything debrief_init and the frames acquired; nothing without an open debriefing.
// The record is settled first, while the accepted flag and the player data are still as the screen
// left them.
void debrief_close()
{
    if (!Debrief_inited) {
        return;
    }
    stats_backout();

    free_text_lines();
    debrief_reset();
    Debrief_award_text_num_lines = 0;

    // The voices go before the stage list and count are cleared further down.
    close_voices();

    common_music_close();
    chatbox_destroy();

    release_bitmap(Debrief_background_bitmap);
    release_bitmap(Debrief_award_background);
    release_bitmap(Debrief_please_wait_bitmap);
    release_award_bitmaps();

    help_overlay_unload(HELP_DEBRIEF);
    Debrief_window.destroy();
    common_free_interface_palette();
    stats_close();
    if (game_is_multiplayer()) {
        multi_debrief_close();
    }

    Debrief_kill_list.clear();
    // clear() keeps the memory; this asks for it to be given back.
    Debrief_kill_list.shrink_to_fit();
    game_flush_input();

    Debrief_num_stages = 0;
    Debrief_chosen = nullptr;
    Debrief_cur_voice = -1;
    Debrief_voice_paused = 0;
    Debrief_inited = 0;
}

// Returns the module to its state at program start, including what debrief_close keeps: the parsed
// traitor debriefing, the award stages and an early stage list.
void debrief_reset_state()
{
    if (Debrief_inited) {
        debrief_close();
    }
    free_text_lines();
    close_voices();
    for (debrief_stage *st : {&Debrief_promotion_stage, &Debrief_badge_stage}) {
        // Award stages never hold a recommendation text, so only the text is freed before the
        // record is replaced.
        mem_free(st->text);
        *st = empty_stage();
    }
    for (debrief_stage &st : Traitor_debriefing.stages) {
        mem_free(st.text);
        mem_free(st.recommendation_text);
    }
    Traitor_debriefing = empty_debriefing();
    // Makes debrief_traitor_init read the table again next time, as its texts have just been
    // freed.
    Traitor_parsed = 0;
    Debrief_early_stage_count = -1;
    release_award_bitmaps();
    Debrief_awards_shown = 0;
    Debrief_promotion_rank = -1;
    Debrief_num_stages = 0;
    Debrief_chosen = nullptr;
    Debrief_current_tab = -1;
    Debrief_new_tab = 0;
    Debrief_accepted = Debrief_turned_traitor = Debrief_must_replay = 0;
    Debrief_show_recommendations = 0;
    Debrief_voice_timer = 0;
    Debrief_cur_voice = -1;
    Debrief_voice_paused = 0;
    Debrief_first_voice_delay = 1;
    Debrief_kill_list.clear();
    Debrief_kill_list.shrink_to_fit();
    Debrief_num_players = 0;
    Debrief_list_selected = -1;
    Debrief_list_offset = 0;
}
