/*
 * Species definitions from "species_defs.tbl" or its built-in default.
 *
 * Only the fields other modules touch so far are laid out; the rest of the
 * record arrives with the species reader.
 */
#ifndef SPECIES_DEFS_SPECIES_DEFS_H
#define SPECIES_DEFS_SPECIES_DEFS_H

#include "globalincs/pstypes.h"
#include "sound/sound.h"

#include <vector>

struct species_info {
    char species_name[32];
    // Played when a fighter or a bomber of the species passes the player.
    game_sound_entry snd_flyby_fighter;
    game_sound_entry snd_flyby_bomber;
};

// Every species, indexed by species number.
extern std::vector<species_info> Species;

// Once per run: reads "species_defs.tbl" (or its built-in default), then
// every "*-sdf.tbm".
void species_init();

#endif
