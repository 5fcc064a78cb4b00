/*
 * Pilot management: what the pilot selection screen and the barracks use to
 * create, list, check, delete and convert pilots, the squadron name and
 * image of a pilot, and the console command "pilot".
 *
 * Invariants callers rely on:
 * - The image lists hold at most 64 names each, sorted by name.
 * - Nothing here ends the program on a bad pilot file; a file is deleted
 *   only by pilot_delete_file.
 */
#ifndef PLAYERMAN_MANAGEPILOT_H
#define PLAYERMAN_MANAGEPILOT_H

#include "globalincs/pstypes.h"
#include "playerman/pilotfile.h"
#include "playerman/player.h"

#define MAX_PILOT_IMAGES 64

// Portrait file names of "data/players/images" and their count.
extern char Pilot_images[MAX_PILOT_IMAGES][MAX_FILENAME_LEN];
extern int Num_pilot_images;
// Insignia file names of "data/players/squads" and their count.
extern char Squad_images[MAX_PILOT_IMAGES][MAX_FILENAME_LEN];
extern int Num_squad_images;

// Lists the pilot images ("*.pcx" in data/players/images, at most 64, sorted).
void pilot_list_images();

// Lists the squadron images ("*.pcx" in data/players/squads, at most 64, sorted).
void pilot_list_squad_images();

// Fills a new pilot: reset nonzero for a pilot made from scratch (HUD,
// bindings, detail, skill, mouse and joystick back to their defaults, random
// images), 0 for one cloned from the record's current pilot. The caller sets
// the callsign and saves.
void pilot_new_defaults(player *pl, int reset);

// Checks a pilot file's header: 0 when filename (cut at its first ".") names a
// readable pilot of the requested kind, -2 when its file is there but its
// header cannot be read (damaged, cut, or of a version not read), else -1;
// stores the rank found when rank is not null.
int pilot_verify_file(const char *filename, int single, int *rank);

// Deletes the pilot named by filename (folder and extension dropped) from the
// list the pilot screens show (single-player or multiplayer), with its
// campaign saves. 1 when its file was deleted, else 0.
int pilot_delete_file(const char *filename, int single);

// For a single-player callsign with an earlier ".plr" file, asks whether to
// convert it: 1 when the user refuses, else 0.
int pilot_offer_conversion(const char *callsign, int single);

// Asks whether to overwrite a pilot of the same name: 1 for "&Yes", else 0.
int pilot_duplicate_warning();

// Sets the player's squadron name (at most 32 characters). Null does nothing.
void pilot_set_squad_name(player *pl, const char *name);
// Releases the loaded insignia, stores image (at most 31 characters) and,
// unless it is empty, loads it and keeps it resident as 16-bit;
// squad_bitmap is -1 when loading failed. Null pl does nothing.
void pilot_set_squad_image(player *pl, const char *image);

#endif
