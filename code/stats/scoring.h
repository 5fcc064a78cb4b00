/*
 * Scoring of missions: who damaged a ship, who gets the kill and the assist,
 * weapon hits, points per kill, and the debriefing's acceptance of a
 * mission into the pilot's all-time statistics (and its undoing). Ranks come
 * from "rank.tbl".
 *
 * Invariants callers rely on:
 * - Only the authoritative machine scores (single-player play, or the
 *   server of a multiplayer game); elsewhere the damage, hit and kill calls
 *   do nothing.
 * - A mission's numbers stay in the mission part of a scoring_record until
 *   scoring_accept_record folds them in; scoring_backout_accept on the same
 *   record afterwards gives back the all-time part exactly.
 * - Ranks holds Num_ranks entries read in file order (at most 10); a
 *   promotion never goes past the last rank read.
 */
#ifndef STATS_SCORING_H
#define STATS_SCORING_H

#include "globalincs/pstypes.h"

struct scoring_record;
struct object;

#define NUM_RANKS 10
#define RANK_NAME_LEN 32
// Longest promotion text of a rank or badge (characters).
#define PROMOTION_TEXT_MAX 4095

// Share of a ship's damage that earns its kill, and an assist.
#define SCORING_KILL_SHARE 0.3f
#define SCORING_ASSIST_SHARE 0.15f
// How long the kills gauge pops up after a hostile kill.
#define SCORING_KILLS_POPUP_MS 4000

// One rank of "rank.tbl".
struct rank_info {
    char name[RANK_NAME_LEN];
    char *promotion_text;  // owned, null none; freed by rank_close
    int points;            // score at which the rank is reached
    char bitmap[RANK_NAME_LEN];  // insignia ("2_" in front at 1024x768)
    char promotion_voice_base[RANK_NAME_LEN];
};

// The ranks in file order; a pilot's rank indexes it (0 lowest).
extern rank_info Ranks[NUM_RANKS];
// Ranks read from "rank.tbl" (0 before it is read).
extern int Num_ranks;

// Clears the per-mission statistics of all 12 player records.
void scoring_level_init_all_players();

// Reads "rank.tbl" at start-up; a parse failure ends the program with the
// parser's abort message. Entries past the tenth are dropped with a warning.
void rank_parse_table();
// Frees the promotion texts; Num_ranks becomes 0.
void rank_close();

// Sets the whole record to zero; null does nothing.
void scoring_clear(scoring_record *stats);

// Clears the mission part: medal, badge and promotion -1, the rest 0. Null
// does nothing.
void scoring_level_init(scoring_record *stats);

// A hit of damage on ship_obj by source (a weapon, a ship, a shockwave...):
// adds it to the ship's total and to the attacking ship's damage slot.
// Nothing for a null object or off the authoritative machine.
void scoring_add_damage(object *ship_obj, object *source, float damage);

// Counts a weapon hit (blast 0: direct, 1: blast damage) on a ship or an
// asteroid for the pilot of the ship that fired it.
void scoring_count_weapon_hit(object *target, object *weapon_obj, int blast);

// Once when a ship dies: deaths, the kill, the score and one assist; slot 0
// of the ship's damage record afterwards names the killer and its share.
void scoring_eval_kill(object *ship_obj);

// The debriefing's acceptance: with accept 1, folds the mission of the local
// pilot (multiplayer: of every connected player) into the all-time part. A
// training mission counts only its medal, whatever accept says.
void scoring_accept_mission_stats(int accept);

// Folds one record's mission part into its all-time part: medal, promotion,
// badge, every counter, flight time and the flown dates. Null does nothing.
void scoring_accept_record(scoring_record *stats);

// Undoes one scoring_accept_record on the record, so that its all-time part
// is as it was before the mission. Null does nothing.
void scoring_backout_accept(scoring_record *stats);


// The score multiplier of the current skill level: 1.0 in a multiplayer
// dogfight game; a level outside 0-4 takes level 0's factor.
float scoring_skill_factor();

#endif
