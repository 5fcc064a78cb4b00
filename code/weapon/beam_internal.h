// State and small helpers shared by the beam module's source files (the
// simulation in beam.cpp, collisions and damage in beamcollide.cpp, drawing
// and lights in beamrender.cpp) and its tests.
#ifndef WEAPON_BEAM_INTERNAL_H
#define WEAPON_BEAM_INTERNAL_H

#include "globalincs/linklist.h"
#include "io/timer.h"
#include "ship/ship.h"
#include "weapon/beam.h"
#include "weapon/weapon.h"

struct debris_piece;

extern beam_instance Beams[MAX_BEAMS];
extern beam_instance Beams_free;    // list sentinels
extern beam_instance Beams_active;
extern int Beams_active_count;

// Console values (console commands "b_whack_small", "b_whack_big",
// "b_whack_damage", "h_time", "blight", "b_aim").
extern float Beam_whack_small;
extern float Beam_whack_big;
extern float Beam_whack_damage;
extern int Beam_particle_interval_ms;
extern float Beam_light_scale;
extern float Beam_aim_factor;

// One entry of the frame's beam light list.
struct beam_light_entry {
    beam_instance *beam;
    int objnum;
    ubyte source;  // 0 muzzle, 1 object touched, 2 hit point
    vec3d point;   // source 2 only
};
extern beam_light_entry Beam_lights[MAX_BEAM_LIGHTS];
extern int Beam_light_count;

// A hull piece's record; null for small debris, which beams never touch.
const debris_piece *beam_hull_debris_of(const object *obj);
// The model an object is tested and aimed against; -1 when it has none.
int beam_object_model(const object *obj);
// Plays game sound index at pos for the listener; -1 when the index names no
// sound or it does not play.
int beam_play_sound(int index, const vec3d *pos, const vec3d *listener, int looping = 0, int force = 0);

// The lists start empty even when nothing called beam_init (tools and tests
// that run the object pass without the game's start-up).
inline void beam_lists_ready()
{
    if (!ring_is_linked(&Beams_active)) {
        ring_init(&Beams_active);
    }
    if (!ring_is_linked(&Beams_free)) {
        ring_init(&Beams_free);
    }
}

inline weapon_class_info *beam_class(const beam_instance *b)
{
    if (!b || b->weapon_class < 0 || b->weapon_class >= Num_weapon_types || b->weapon_class >= MAX_WEAPON_TYPES) {
        return nullptr;
    }
    return &Weapon_classes[b->weapon_class];
}

inline bool beam_warming_up(const beam_instance *b)
{
    return b->warmup_end != -1;
}

inline bool beam_warming_down(const beam_instance *b)
{
    return b->warmdown_end != -1;
}

inline bool beam_firing(const beam_instance *b)
{
    return b->warmup_end == -1 && b->warmdown_end == -1;
}

// A set stamp that is due: non-zero, not -1, and not later than now.
inline bool beam_stamp_reached(int stamp)
{
    return stamp != -1 && timestamp_passed(stamp);
}

inline ship *beam_ship_of(const object *obj)
{
    if (!obj || obj->type != OBJ_SHIP || obj->instance < 0 || obj->instance >= MAX_SHIPS) {
        return nullptr;
    }
    return &Ships[obj->instance];
}

inline bool beam_class_is_big(const ship *shipp)
{
    return shipp && (ship_get_class_flags(shipp) & SCF_BIG_SHIP);
}

// The widest section times the width factor; -1 without a class.
inline float beam_width(const beam_instance *b)
{
    const weapon_class_info *wip = beam_class(b);
    if (!wip) {
        return -1.0f;
    }
    float widest = -1.0f;
    const int count = wip->beam.section_count < MAX_BEAM_SECTIONS ? wip->beam.section_count : MAX_BEAM_SECTIONS;
    for (int i = 0; i < count; i++) {
        if (wip->beam.sections[i].width > widest) {
            widest = wip->beam.sections[i].width;
        }
    }
    return widest * b->width_scale;
}

#endif
