/*
 * The debriefing screen: the stages of the mission's debriefing whose
 * formulas came out true (or the traitor debriefing of "traitor.tbl"), with
 * their voices and recommendations; four pages of statistics and kills; the
 * awards of the mission; and the player's choice of what the result counts
 * for.
 *
 * Invariants callers rely on:
 * - The mission's statistics are folded into the pilot's all-time record
 *   when the screen opens and taken out again when it closes, unless the
 *   result was accepted: whatever road the player takes through the medals
 *   and options screens (which neither close nor reopen the screen), a
 *   mission counts once or not at all.
 * - Stage, recommendation and award texts are drawn as plain text.
 * - At most DEBRIEF_MAX_TEXT_LINES text lines are kept; lines past them are
 *   dropped. Every stage of the list may have a voice.
 */
#ifndef MISSIONUI_MISSIONDEBRIEF_H
#define MISSIONUI_MISSIONDEBRIEF_H

#include "globalincs/pstypes.h"
#include "mission/missionbriefcommon.h"

#include <string>
#include <vector>

struct player;

#define NUM_DEBRIEF_BUTTONS 18
#define DEBRIEF_BUTTON_DEBRIEF_TAB 0
#define DEBRIEF_BUTTON_STATS_TAB 1
#define DEBRIEF_BUTTON_TEXT_UP 2
#define DEBRIEF_BUTTON_TEXT_DOWN 3
#define DEBRIEF_BUTTON_REPLAY 4
#define DEBRIEF_BUTTON_RECOMMEND 5
#define DEBRIEF_BUTTON_FIRST_PAGE 6
#define DEBRIEF_BUTTON_PREV_PAGE 7
#define DEBRIEF_BUTTON_NEXT_PAGE 8
#define DEBRIEF_BUTTON_LAST_PAGE 9
#define DEBRIEF_BUTTON_PILOT_INFO 10
#define DEBRIEF_BUTTON_KICK 11
#define DEBRIEF_BUTTON_MEDALS 12
#define DEBRIEF_BUTTON_LIST_UP 13
#define DEBRIEF_BUTTON_LIST_DOWN 14
#define DEBRIEF_BUTTON_HELP 15
#define DEBRIEF_BUTTON_OPTIONS 16
#define DEBRIEF_BUTTON_ACCEPT 17

// The stage list holds the mission's stages and the two award stages.
#define DEBRIEF_MAX_LIST_STAGES (MAX_DEBRIEF_STAGES + 2)
#define DEBRIEF_MAX_TEXT_LINES 200
#define DEBRIEF_MAX_LINES_PER_TEXT 60
#define DEBRIEF_AWARD_LINES 6
#define DEBRIEF_AWARD_LINE_LEN 128
#define DEBRIEF_MAX_LIST_PLAYERS 12

// Voice timing: the first voice waits after the first entry into the
// debriefing tab, each further one after the previous ended.
#define DEBRIEF_FIRST_VOICE_DELAY_MS 1200
#define DEBRIEF_VOICE_GAP_MS 400

// Medals with pictures of their own.
#define DEBRIEF_WINGS_MEDAL 13
#define DEBRIEF_CREST_MEDAL 17

// Line kinds of the text box.
#define DEBRIEF_TEXT_STAGE 1
#define DEBRIEF_TEXT_RECOMMENDATION 2

struct debrief_kill {
    char name[36];  // ship class name followed by ":"
    int count;
};

struct debrief_list_player {
    int net_player_index;
    char callsign[28];
};

// One row of the built-in persona table of the default campaign: mission file
// name and the persona number of its debriefing voices. Empty unless a data
// set fills it.
struct debrief_persona_entry {
    char mission[32];
    int persona;
};
extern std::vector<debrief_persona_entry> Debrief_default_personas;

// Screen state (see the .cpp for the lifetime of each).
extern int Debrief_inited;
extern int Debrief_current_tab;
extern int Debrief_new_tab;
extern int Debrief_accepted;
extern int Debrief_turned_traitor;
extern int Debrief_must_replay;
extern int Debrief_skip_offer_done;
extern int Debrief_pilot_info_requested;
extern int Debrief_stages_received;
extern int Debrief_voices_opened;
extern int Debrief_background_bitmap;
extern int Debrief_award_background;
extern int Debrief_please_wait_bitmap;

extern debriefing Traitor_debriefing;
extern int Traitor_parsed;
extern debrief_stage Debrief_promotion_stage;
extern debrief_stage Debrief_badge_stage;
extern debriefing *Debrief_chosen;
extern debrief_stage *Debrief_stages[DEBRIEF_MAX_LIST_STAGES];
extern int Debrief_num_stages;
extern int Debrief_voices[DEBRIEF_MAX_LIST_STAGES];
extern int Debrief_cur_voice;
extern int Debrief_voice_timer;
extern int Debrief_first_voice_delay;
extern int Debrief_voice_paused;
extern char *Debrief_text_lines[DEBRIEF_MAX_TEXT_LINES];
extern int Debrief_text_kinds[DEBRIEF_MAX_TEXT_LINES];
extern int Debrief_num_text_lines;
extern int Debrief_text_offset;
extern int Debrief_show_recommendations;

extern int Debrief_stats_page;
extern int Debrief_new_stats_page;
extern int Debrief_num_stats_pages;
extern char Debrief_stats_name[32];
extern player *Debrief_stats_player;
extern std::vector<debrief_kill> Debrief_kill_list;
extern int Debrief_rank_bitmap;
extern int Debrief_medal_bitmap;
extern int Debrief_badge_bitmap;
extern int Debrief_wings_bitmap;
extern int Debrief_crest_bitmap;
extern int Debrief_awards_shown;
extern int Debrief_promotion_rank;
extern char Debrief_award_text[DEBRIEF_AWARD_LINES][DEBRIEF_AWARD_LINE_LEN];
extern int Debrief_award_text_num_lines;
extern debrief_list_player Debrief_player_list[DEBRIEF_MAX_LIST_PLAYERS];
extern int Debrief_num_players;
extern int Debrief_list_offset;
extern int Debrief_list_selected;

// Opens the debriefing screen (enter function of its state): statistics
// folded in provisionally, stages, voices, awards, music.
void debrief_init();
// One frame of the debriefing screen; frametime in seconds.
void debrief_do_frame(float frametime);
// Closes the debriefing screen (leave function of its state); backs the
// statistics out unless the result was accepted.
void debrief_close();
// Pauses the screen music and the playing voice (once).
void debrief_pause_voice();
// Resumes what debrief_pause_voice paused.
void debrief_unpause_voice();

// The Accept action; posts the next game event only with
// ok_to_post_start_game_event set.
void debrief_accept(int ok_to_post_start_game_event);
void debrief_replay_pressed();
void debrief_do_keys(int key);
void debrief_button_pressed(int button);
void debrief_check_buttons();
void debrief_ui_init();
void debrief_buttons_init();

// Writes the mission loop's description (a placeholder text when null) and
// the question whether to play it into buffer, cut to size bytes.
void debrief_loop_offer_text(char *buffer, int size, const char *loop_description);

// Reads "traitor.tbl" once per run (a missing or malformed table is fatal)
// and sets the traitor and must-replay flags.
void debrief_traitor_init();
// The voice file name for name: "<persona>_<name>" when such a file exists
// in the debriefing voice folder, else name (plain_fallback) or "9_" + name.
// A result longer than the 31 characters of a voice name gives "".
void debrief_voice_file_name(char *dest, const char *name, int plain_fallback);
void debrief_rebuild_text();
// Appends the lines of text wrapped at the text box width; kind is
// DEBRIEF_TEXT_STAGE or DEBRIEF_TEXT_RECOMMENDATION. Null text adds nothing.
void debrief_add_text(const char *text, int kind);
void debrief_text_render();
// Multiplayer client: the server's stage list for the local team.
void debrief_set_multi_clients_stages(int count, const int *indices);
// Multiplayer server: evaluates each team's stages and sends the lists.
void debrief_multi_server_stages();

// Loads the award images, builds the award lines and fills the award stages
// from the player's mission record.
void debrief_award_init();
void debrief_award_text_render();
void debrief_stats_render();
void debrief_page_number_render();
void debrief_multi_list_rebuild();
void debrief_multi_list_draw();

// Test support: every screen-state value back to program start (the traitor
// table is read again at the next init). Frees what the screen owns.
void debrief_reset_state();

#endif
