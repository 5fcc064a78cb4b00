// Helpers shared by the weapon module's source files: the live weapon and
// class behind an object, and the game sounds the weapons play. 3-D sounds,
// like the damage and push a blast hands to ships and asteroids, go through
// the collision services table, whose slots tests replace to see them.
// Below them, the module's own state: the tables and console values that
// only the weapon code (and its tests) reads.
#ifndef WEAPON_WEAPON_INTERNAL_H
#define WEAPON_WEAPON_INTERNAL_H

#include "gamesnd/gamesnd.h"
#include "object/objcollide.h"
#include "render/3d.h"
#include "sound/sound.h"
#include "weapon/corkscrew.h"
#include "weapon/emp.h"
#include "weapon/flak.h"
#include "weapon/muzzleflash.h"
#include "weapon/shockwave.h"
#include "weapon/ssm.h"
#include "weapon/swarm.h"
#include "weapon/trails.h"
#include "weapon/weapon.h"

// Game sounds of the weapon code.
#define WEAPON_SND_LOCK_WARNING_HEAT 25
#define WEAPON_SND_HIT_PLAYER_PRIMARY 36
#define WEAPON_SND_HIT_PLAYER_SECONDARY 37
#define WEAPON_SND_HIT_SHIELD 39
#define WEAPON_SND_HIT_PLAYER_SHIELD 40
#define WEAPON_SND_LOCK_WARNING_ASPECT 42
#define WEAPON_SND_FLYBY 67
#define WEAPON_SND_CMEASURE_EVADED 74

// The live weapon of a weapon object with a valid class; null otherwise.
inline weapon_instance *weapon_of_object(const object *obj)
{
    if (!obj || obj->type != OBJ_WEAPON || obj->instance < 0 || obj->instance >= MAX_WEAPONS) {
        return nullptr;
    }
    weapon_instance *wp = &Weapons[obj->instance];
    if (wp->weapon_info_index < 0 || wp->weapon_info_index >= Num_weapon_types) {
        return nullptr;
    }
    return wp;
}

inline weapon_class_info *weapon_class_of(const weapon_instance *wp)
{
    return &Weapon_classes[wp->weapon_info_index];
}

// The object of a stored reference while its signature still matches; null
// once it is gone.
inline object *weapon_object_if_alive(int objnum, int signature)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    object *o = &obj_array[objnum];
    return (o->type != OBJ_NONE && o->signature == signature) ? o : nullptr;
}

inline void weapon_play_sound_2d(int sound)
{
    if (Snds && sound >= 0 && sound < Num_game_sounds) {
        snd_play(&Snds[sound]);
    }
}

inline void weapon_play_sound_3d(int sound, const vec3d *pos)
{
    if (sound >= 0) {
        collide_play_3d_sound(sound, pos);
    }
}

// ------------------------------------------------------------ module state

// The name the default countermeasure class is found by once the tables are
// read: the first entry of a "#Countermeasures" section; empty for none.
extern char Default_countermeasure_name[32];

// Weapons and explosions.
extern std::vector<weapon_expl_info> Weapon_explosions;
extern std::vector<lod_checker> Weapon_expl_lod_checkers;
// Per class, how many the level uses (for page-in); zeroed at level start.
extern std::vector<int> Weapon_usage;
// Frames in which homing weapons still check for new countermeasures.
extern int Cmeasures_pending;
// When the next fly-by sound may play, and the impact-sound gate.
extern int Weapon_flyby_stamp;
extern int Weapon_impact_sound_stamp;

// Corkscrew records, and the console values: the drawn missile faces along
// its helix (helix), and a new missile's centre lies one radius below it
// (down first). The rest are only listed by cscrew_print_settings.
extern cscrew_state Cscrew_states[MAX_CSCREW_MISSILES];
extern int Cscrew_helix;
extern int Cscrew_down_first;
extern int Cscrew_delay;
extern int Cscrew_count;
extern float Cscrew_radius;
extern float Cscrew_twist;
extern int Cscrew_counterrotate;
extern int Cscrew_shrink;
extern float Cscrew_shrink_value;

// The player's EMP effect beyond its intensity.
extern float Emp_local_decrease;   // intensity lost per second
extern int Emp_target_change_time; // when the player's target next jumps; -1 none
extern emp_text_entry Emp_text_cache[EMP_TEXT_ITEMS];

// The flak shells' detonation records (range -1: free).
extern flak_info Flak[MAX_FLAK_INFO];

// Flak console settings: the detonation range error, the aim error, the
// muzzle flash radius (nothing reads it) and the shot counter of the muzzle
// flash (every third flak shot flashes).
extern float Flak_range_error;
extern float Flak_aim_error;
extern float Flak_muzzle_flash_radius;
extern int Flak_muzzle_flash_counter;
// The flak explosion animation "flk2", -1 until loaded.
extern int Flak_explosion_bitmap;

extern std::vector<mflash_info> Muzzle_flash_types;

// Shockwave types (the default is type 0) and records.
extern std::vector<shockwave_info> Shockwave_types;
extern shockwave_record Shockwaves[MAX_SHOCKWAVES];
// Head of the live list (next and prev only).
extern shockwave_record Shockwave_list;
// 1 once the first level start of the run has loaded the default type; later
// level starts only reload a 3-D default.
extern int Shockwave_default_loaded;

// Subspace missile types and the active strikes (sentinel of their list).
extern ssm_info Ssm_info[MAX_SSM_TYPES];
extern int Ssm_info_count;
extern ssm_strike Ssm_strikes_active;
extern int Ssm_strike_count;

extern swarm_state Swarm_states[MAX_SWARM_MISSILES];
extern turret_swarm_info Turret_swarm_infos[MAX_TURRET_SWARM_INFO];
extern int Turret_swarm_prune_stamp;

// Live trails, newest first.
extern trail *Trail_list;
extern int Num_trails;

#endif
