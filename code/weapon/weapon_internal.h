// Helpers shared by the weapon module's source files: the live weapon and
// class behind an object, and the game sounds the weapons play. 3-D sounds,
// like the damage and push a blast hands to ships and asteroids, go through
// the collision services table, whose slots tests replace to see them.
#ifndef WEAPON_WEAPON_INTERNAL_H
#define WEAPON_WEAPON_INTERNAL_H

#include "gamesnd/gamesnd.h"
#include "object/objcollide.h"
#include "render/3d.h"
#include "sound/sound.h"
#include "weapon/weapon.h"

// The name the default countermeasure class is found by once the tables are
// read: the first entry of a "#Countermeasures" section; empty for none.
extern char Default_countermeasure_name[32];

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

#endif
