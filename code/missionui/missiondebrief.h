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
// Multiplayer client: the server's stage list for the local team; a list
// that comes before the debriefing is up is kept for its init.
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

#endif
