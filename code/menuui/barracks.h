/*
 * The barracks (state GS_STATE_BARRACKS_MENU): pilot management during a
 * run. Lists the pilot files of one kind with each pilot's rank icon, shows
 * the current pilot's all-time statistics, portrait and (multiplayer)
 * squadron insignia, and creates, clones, removes, selects and converts
 * pilots.
 *
 * Invariants callers rely on:
 * - Players[0] is the current pilot throughout; an empty callsign means the
 *   barracks has no current pilot (its file could not be read).
 * - Every change of the current pilot saves the previous one first.
 * - The screen stays open while the medals screen is shown over it.
 */
#ifndef MENUUI_BARRACKS_H
#define MENUUI_BARRACKS_H

#include "globalincs/pstypes.h"
#include "menuui/playermenu.h"

struct scoring_record;

#define BARRACKS_NUM_BUTTONS 19
#define BARRACKS_MAX_PILOTS PLAYER_SELECT_MAX_PILOTS
// Longest statistics label and value, in characters.
#define BARRACKS_STAT_LABEL_LEN 40
#define BARRACKS_STAT_VALUE_LEN 10
// Required sizes of the portrait and the insignia.
#define BARRACKS_PILOT_IMAGE_W 160
#define BARRACKS_PILOT_IMAGE_H 120
#define BARRACKS_SQUAD_IMAGE_W 128
#define BARRACKS_SQUAD_IMAGE_H 128

// Which pilots the list shows: 0 single-player, 1 multiplayer.
extern int Barracks_mode;

// Opens the barracks (enter function of its state); saves the current pilot.
void barracks_init();
// One frame of the barracks; frametime in seconds.
void barracks_do_frame(float frametime);
// Closes the barracks (leave function of its state).
void barracks_close();

// Rebuilds the statistics lines from a pilot's scoring record (null: no
// lines). Labels are cut to 40 characters and the label column, values to
// 10 characters and the value column, in the current font.
void barracks_init_stats(const scoring_record *stats);

// The rank icon frame offset of a rank read from a pilot file: the rank
// clamped to the loaded frames, -1 when the icons did not load.
int barracks_rank_icon_frame(int rank);

// Lists the pilots of kind multi and makes the first one current.
void barracks_build_list(int multi);

#endif
