/*
 * The mission record filled from the mission file.
 *
 * Only the fields the game loop touches are laid out so far.
 */
#ifndef MISSION_MISSIONPARSE_H
#define MISSION_MISSIONPARSE_H

#include "globalincs/pstypes.h"

struct parse_object;

#define MISSION_FLAG_SUBSPACE 0x1

struct mission_info {
    int flags;  // MISSION_FLAG_ bits
};

extern mission_info Mission_info;

#define MISSION_FILENAME_LEN 32
// The mission file the next mission start loads (with or without extension).
extern char Current_mission_filename[MISSION_FILENAME_LEN];

// Frees the subsystem status list and the dock lists of the parse objects
// (shutdown).
void mission_parse_release();

// Loads the mission file (extension made ".cv2"): 0 on success, -1 when it
// could not be read or parsed.
int mission_load(const char *filename);

// Reads only the header of a mission file into info (null: Mission_info):
// 0 on success, -1 for a missing or empty file, else the parse error code.
int mission_read_info(const char *filename, mission_info *info = nullptr, int mode = 0);

// Arrivals and departures of ships and wings (every game-play frame).
void mission_eval_arrivals_departures();

// Player and AI fix-up after loading.
void mission_fix_up_player_ai();

// Creates the ship of a parse object: its object number, -1 on failure.
int parse_object_create(parse_object *pobj);

#endif
