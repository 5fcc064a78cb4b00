/*
 * The pilot file: one binary file per pilot, named after the callsign,
 * ".pl2" in the single-player pilots folder and ".plr" in the multiplayer
 * pilots folder. Both hold the pilot's names, bindings, HUD configuration,
 * volumes, detail, recent missions, skill, axes, host options and variables;
 * the multiplayer file also holds statistics, loadout, tech-room flags and
 * the red-alert block.
 *
 * Invariants callers rely on:
 * - Every field is written and read one by one, little-endian, with fixed
 *   widths; writing, reading and writing again gives identical bytes.
 * - A file that cannot be read whole (wrong signature, unknown version,
 *   truncated, a length or count beyond its end) changes nothing: neither the
 *   record nor the bindings, HUD configuration, volumes or detail.
 * - The global settings (bindings, HUD configuration, volumes, detail and the
 *   other program-wide values the file holds) are read from and applied to
 *   the program only for the current pilot (the record Player); any other
 *   record gets only its own fields.
 * - A callsign is also a file name: only plain names are accepted.
 */
#ifndef PLAYERMAN_PILOTFILE_H
#define PLAYERMAN_PILOTFILE_H

#include "globalincs/pstypes.h"
#include "playerman/player.h"

struct cf_writer;

// The bytes "C", "V", "P", "F" read as one little-endian word.
#define PILOT_FILE_ID 0x46505643u
#define PILOT_FILE_VERSION_SINGLE 242
#define PILOT_FILE_VERSION_MULTI 142
// The oldest version still read.
#define PILOT_FILE_VERSION_MIN 140
// Fields that only earlier single-player files and multiplayer files carry
// are read from versions up to this one.
#define PILOT_FILE_VERSION_OLD_MAX 241

// Bindings stored in the file.
#define PILOT_FILE_BINDINGS 118

// Results of pilot_file_read and pilot_verify_file besides 0 and error numbers.
#define PILOT_FILE_BAD_SIGNATURE (-1)

// 1 when callsign can name a pilot file: 1 to 28 characters, no "/", "\",
// ":", "..", control characters or leading "."; else 0 (0 for null).
int pilot_callsign_is_valid(const char *callsign);

// Writes the pilot file of pl (null: Players[Player_num]). 0 on success, and
// without writing for a standalone server or an empty callsign; EINVAL for a
// callsign that is not a plain name; the system error number when the file
// cannot be opened, written or closed.
int pilot_file_write(player *pl);

// Writes the pilot file, asking to retry, ignore or quit on failure: 0 when
// written, the error number after "&Ignore"; "&Quit Game" ends the program
// with status 1.
int pilot_save_with_retry(player *pl);

// Reads the callsign's ".pl2" (single nonzero) or ".plr" file into pl (null:
// Players[Player_num]); an earlier single-player pilot kept as ".plr" in the
// single-player folder is read and converted. 0 on success;
// PILOT_FILE_BAD_SIGNATURE for a file that is not a pilot or is damaged;
// ENOENT when there is no file; EINVAL for a callsign that is not a plain
// name; EPROTO for a version too old or too new. On any failure nothing
// changes. On a standalone server the fixed pilot "Standalone" is made
// instead.
int pilot_file_read(const char *callsign, int single, player *pl);

// Checks a pilot file's header: the version (into *version) and, when it is
// one this program reads, the multiplayer byte and the rank (into the
// pointers that are not null). 0 when read; PILOT_FILE_BAD_SIGNATURE, EPROTO
// (version outside what a file of that kind may hold) or ENOENT otherwise.
int pilot_file_read_header(const char *filename, int path_type, int max_version, int *version, int *is_multi,
                           int *rank);

// The name of loaded ship class index, "" outside the loaded classes.
const char *pilot_ship_class_name(int index);
// The name of loaded weapon class index, "" outside the loaded classes.
const char *pilot_weapon_class_name(int index);
// The technical database's flags as the pilot and campaign files keep them:
// one byte for each of the first ships ship classes, weapons weapon classes
// and intel intel entries, 1 where the database shows it. The counts are the
// caller's (written before, where its format has them).
void pilot_write_tech_flags(cf_writer *w, int ships, int weapons, int intel);
// The loaded ship class of that name (case ignored); -1 for an empty name or
// one no loaded class has, so a saved name never yields an index past the table.
int pilot_lookup_ship_class(const char *name);
// The same for weapon classes.
int pilot_lookup_weapon_class(const char *name);

#endif
