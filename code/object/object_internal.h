// State of the object module that its own sources and its tests share; no
// other module includes this header.
#ifndef OBJECT_OBJECT_INTERNAL_H
#define OBJECT_OBJECT_INTERNAL_H

#include "object/object.h"
#include "object/objectsnd.h"

// --- Slots ---
// Ring head of the free slots; only next and prev are meaningful.
extern object obj_free_list;
extern int obj_highest_ever_index;  // highest object number ever used
extern int obj_peak_count;          // highest obj_count ever
extern int obj_next_signature;
extern int obj_next_ship_signature;

// --- The frame's render list ---
extern obj_render_entry obj_render_list[MAX_OBJECTS];
extern int obj_render_order[MAX_OBJECTS];
extern int obj_render_count;

// --- Object sounds ---
extern obj_snd Obj_snd_records[MAX_OBJ_SNDS];
// Head of the circular list of records in use, in the order attached.
extern obj_snd Obj_snd_list;
extern int Doppler_enabled;      // console "doppler"
extern int Obj_snd_level_inited;
extern int Obj_snd_playing;      // object-linked sounds started and not stopped
extern int Obj_snd_last_update;  // timer_milliseconds of the last pass
// The ship of the last fly-by (object number, -1 none).
extern int Obj_snd_flyby_last_objnum;

#endif
