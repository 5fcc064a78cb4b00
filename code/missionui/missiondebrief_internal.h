// State of the missiondebrief module that its own sources and its tests share;
// no other module includes this header.
#ifndef MISSIONUI_MISSIONDEBRIEF_INTERNAL_H
#define MISSIONUI_MISSIONDEBRIEF_INTERNAL_H

#include "missionui/missiondebrief.h"

#include <vector>

struct debrief_kill {
    char name[36];  // ship class name followed by ":"
    int count;
};

// Screen state (see the .cpp for the lifetime of each).
extern int Debrief_inited;
extern int Debrief_current_tab;
extern int Debrief_accepted;
extern int Debrief_turned_traitor;
extern int Debrief_must_replay;
extern int Debrief_skip_offer_done;
extern int Debrief_stages_received;
extern int Debrief_voices_opened;
extern debriefing Traitor_debriefing;
extern int Traitor_parsed;
extern debrief_stage Debrief_promotion_stage;
extern debrief_stage Debrief_badge_stage;
extern debrief_stage *Debrief_stages[DEBRIEF_MAX_LIST_STAGES];
extern int Debrief_num_stages;
extern int Debrief_voices[DEBRIEF_MAX_LIST_STAGES];
extern int Debrief_cur_voice;
extern char *Debrief_text_lines[DEBRIEF_MAX_TEXT_LINES];
extern int Debrief_text_kinds[DEBRIEF_MAX_TEXT_LINES];
extern int Debrief_num_text_lines;
extern int Debrief_text_offset;
extern int Debrief_show_recommendations;
extern int Debrief_stats_page;
extern int Debrief_num_stats_pages;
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
extern int Debrief_num_players;

// For tests and tools: every screen-state value back to program start (the traitor
// table is read again at the next init). Frees what the screen owns.
void debrief_reset_state();

#endif
