/*
 * Looping sounds attached to objects (engines, subsystems, engine wash,
 * burning debris): a table of 256 records, up to 32 on one object, and a
 * paced update that starts, stops, fades, pans and pitch-shifts them as the
 * objects and the listener move.
 *
 * Invariants callers rely on:
 * - A record is in use exactly when it is on the list of records in use, and
 *   exactly one sound slot of its owner object holds its index.
 * - Attaching plays nothing; the update pass starts a sound when the
 *   listener is in range and stops it when the listener leaves.
 * - The update pass runs at most once per 100 ms of real time.
 * - Playing, stopping and adjusting go through the sound layer.
 */
#ifndef OBJECT_OBJECTSND_H
#define OBJECT_OBJECTSND_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "sound/sound.h"

struct object;
struct ship_subsys;

#define MAX_OBJ_SNDS 256

// obj_snd.flags bits.
#define OS_USED 0x1
#define OS_TO_SURFACE 0x4  // the distance is measured to the owner's surface

// The update pass runs when more than this many ms passed since the last.
#define OBJ_SND_UPDATE_MS 100
// From this many playing ship, debris and asteroid sounds on, a new one must
// be louder than the quietest playing sound, which it then replaces.
#define OBJ_SND_VOICE_LIMIT 4
// Quieter sounds are not started.
#define OBJ_SND_MIN_VOLUME 0.1f

// Doppler shift: the speed of sound in world units per second. Source and
// listener speeds along the line between them are held within the cap, and
// the shifted frequency within the factors of the base frequency.
#define OBJ_SND_SPEED_OF_SOUND 600.0f
#define OBJ_SND_DOPPLER_MAX_SPEED 540.0f
#define OBJ_SND_DOPPLER_MIN_FACTOR 0.5f
#define OBJ_SND_DOPPLER_MAX_FACTOR 2.0f
// A frequency change of this much or less is not applied.
#define OBJ_SND_DOPPLER_MIN_CHANGE 10

// Fly-by: a small ship nearer than this passing the player faster than the
// speed below; at most one a second, the same ship again after 4 s.
#define OBJ_SND_FLYBY_DIST 90.0f
#define OBJ_SND_FLYBY_SPEED 100.0f
#define OBJ_SND_FLYBY_INTERVAL_MS 1000
#define OBJ_SND_FLYBY_REPEAT_MS 4000

struct obj_snd {
    obj_snd *next;  // links of Obj_snd_list; null while free
    obj_snd *prev;
    int objnum;     // owner, -1 when free
    int id;         // game sound index into Snds
    int instance;   // signature of the playing sound, -1 while silent
    float vol;      // volume last computed at the sound's position (0..1)
    float pan;      // pan last computed (-1 left .. 1 right)
    int freq;       // playback frequency when a 2-D sound started
    int flags;      // OS_ bits
    vec3d offset;   // position in the owner's frame
    ship_subsys *owner_key;  // the attaching owner's token, null none
};

extern int Obj_snd_enabled;  // console "objsnd"; 0 when sound was not up at level start

// Level start: every record free, counters and fly-by state reset. When the
// sound layer is not up, object sounds stay off until "objsnd" turns them on.
void obj_snd_level_init();
// Level close: detaches every sound (when the level was inited).
void obj_snd_level_close();

// Attaches game sound sndnum to object objnum at offset (owner frame; null:
// the centre). to_surface measures the distance to the owner's surface.
// Returns the object's slot index (0..31), or -1 when object sounds are off,
// sndnum is -1 or not a game sound, or no slot or record is free.
int obj_snd_assign(int objnum, int sndnum, const vec3d *offset, int to_surface, ship_subsys *owner_key = nullptr);
// Detaches every sound of object objnum whose sound matches sndnum (-1: any)
// and whose owner key matches (null: any).
void obj_snd_delete(int objnum, int sndnum = -1, ship_subsys *owner_key = nullptr);
// Detaches the sound in slot (0..31) of object objnum; nothing for an empty
// slot.
void obj_snd_delete_slot(int objnum, int slot);
// Stops every attached looping sound; the records stay attached and start
// again when next updated.
void obj_snd_stop_all();

// The update pass (at most once per 100 ms); ends with the fly-by test.
void obj_snd_do_frame();
// The fly-by test of the nearest small ship at distance dist (ship may be
// null).
void obj_snd_flyby(float dist, object *ship_obj);

// The Doppler-shifted frequency of a sound at sound_pos with base frequency
// base_freq, heard at listener_pos; speeds along the line between them are
// capped and the result kept within the factors of the base.
int obj_snd_doppler_frequency(int base_freq, const vec3d *sound_pos, const vec3d *source_vel,
                              const vec3d *listener_pos, const vec3d *listener_vel);

#endif
