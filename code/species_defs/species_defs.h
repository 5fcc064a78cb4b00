/*
 * Species definitions: what the ship classes of one kind share (default
 * team, editor colour, debris texture, shield-hit animation, thruster flames
 * and glows, AWACS sight factor). Read once per run from "species_defs.tbl"
 * (or its built-in default text) and every "*-sdf.tbm", after the teams.
 *
 * Invariants callers rely on:
 * - A species is an index into Species; entries are only appended, so an
 *   index stays valid for the whole run.
 * - Names are compared without regard to case.
 * - Animation and bitmap fields hold names only (first frame / handle -1);
 *   their users load them on demand. An empty name means none.
 * - The briefing icons and fly-by sounds are zero until their own readers
 *   fill them.
 */
#ifndef SPECIES_DEFS_SPECIES_DEFS_H
#define SPECIES_DEFS_SPECIES_DEFS_H

#include "globalincs/pstypes.h"
#include "graphics/generic.h"
#include "hud/hud.h"
#include "sound/sound.h"

#include <vector>

#define SPECIES_NAME_LENGTH 32

// Briefing icon types: one image set per type and species.
#ifndef MAX_BRIEF_ICONS
#define MAX_BRIEF_ICONS 35
#endif

struct species_info {
    char species_name[SPECIES_NAME_LENGTH];
    int default_iff;      // team index
    int editor_color[3];  // red, green, blue 0..255
    generic_bitmap debris_texture;
    generic_anim shield_hit_ani;
    generic_anim thruster_pri_normal;
    generic_anim thruster_pri_afterburn;
    generic_anim thruster_glow_normal;
    generic_anim thruster_glow_afterburn;
    generic_bitmap thruster_sec_normal;
    generic_bitmap thruster_sec_afterburn;
    generic_bitmap thruster_ter_normal;
    generic_bitmap thruster_ter_afterburn;
    float awacs_multiplier;  // factor on the nebula sight range of its ships

    // Filled by the briefing icon reader: per icon type the icon (frame 0
    // normal, 1 highlighted), its fade and its highlight animation.
    generic_anim icon_bitmaps[MAX_BRIEF_ICONS];
    hud_anim_record icon_fade_anims[MAX_BRIEF_ICONS];
    hud_anim_record icon_highlight_anims[MAX_BRIEF_ICONS];

    // Filled by the sound tables: played when a fighter or a bomber of the
    // species passes the player.
    game_sound_entry snd_flyby_fighter;
    game_sound_entry snd_flyby_bomber;
};

// Every species, indexed by species number.
extern std::vector<species_info> Species;

// Once per run (later calls do nothing while the table holds species): reads
// "species_defs.tbl" when the tables folder holds one, else the built-in
// default text, then every "*-sdf.tbm". Needs the teams (iff_init) first.
void species_init();

// Reads one species table; a null name reads the built-in default text. A
// parse abort abandons the rest of that table (the species read so far stay)
// and is reported as a developer warning.
void species_parse_table(const char *filename);

#endif
