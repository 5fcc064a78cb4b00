// Looping sounds attached to objects: the record table, attaching and
// detaching, the paced update pass, Doppler, fly-by and the console commands.

#include "object/objectsnd.h"

#include "debugconsole/console.h"
#include "gamesnd/gamesnd.h"
#include "io/joy.h"
#include "io/timer.h"
#include "object/object.h"
#include "object/object_internal.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "sound/ds.h"
#include "species_defs/species_defs.h"

#include <cstring>
#include <strings.h>

// Sounds live in a fixed table of records reached two ways: from an object, whose objsnd_num slots
// hold record indexes, and from a circular list that the update pass walks. obj_snd_assign links a
// record into both but plays nothing. obj_snd_do_frame later measures its distance from the view
// position, starts it when near and loud enough, then adjusts or stops it. Stopping leaves the
// record attached so a later pass can start it again; detaching frees record and slot together.
// obj_snd_level_init has to run before a level's sounds are attached, and obj_snd_level_close once
// they are finished with.
obj_snd Obj_snd_records[MAX_OBJ_SNDS];
// Sentinel head of the circular list, not a sound itself. When it points at itself the list is
// empty, so appending and unlinking need no special case for the ends, and every walk stops on
// reaching this address.
obj_snd Obj_snd_list = {&Obj_snd_list, &Obj_snd_list, -1, -1, -1, 0.0f, 0.0f, 0, 0, {0.0f, 0.0f, 0.0f}, nullptr};

// While this is 0, obj_snd_assign refuses new sounds and obj_snd_do_frame returns at once. Both
// the level start, when the sound system is not ready, and the console toggle can clear it.
int Obj_snd_enabled = 1;
int Doppler_enabled = 1;
int Obj_snd_level_inited = 0;
// Raised by obj_snd_try_start and lowered by obj_snd_stop; it is what gets compared with
// OBJ_SND_VOICE_LIMIT.
int Obj_snd_playing = 0;
int Obj_snd_last_update = 0;

// Fly-by state: the timestamps that gate the next fly-by and the next one of
// the same ship, and that ship (object number and signature, -1 none).
static int Obj_snd_flyby_stamp = 1;
static int Obj_snd_flyby_repeat_stamp = 1;
int Obj_snd_flyby_last_objnum = -1;
static int Obj_snd_flyby_last_sig = -1;

// Priority of looping object sounds (at most three plays of one sound) and
// of the fly-by sound (one at a time).
#define OBJ_SND_PRIORITY 3
#define OBJ_SND_FLYBY_PRIORITY 1

// ------------------------------------------------------------------ helpers

static void obj_snd_list_make_empty()
{
    Obj_snd_list.next = &Obj_snd_list;
    Obj_snd_list.prev = &Obj_snd_list;
}

static void obj_snd_list_append(obj_snd *rec)
{
    rec->prev = Obj_snd_list.prev;
    rec->next = &Obj_snd_list;
    Obj_snd_list.prev->next = rec;
    Obj_snd_list.prev = rec;
}

static void obj_snd_list_unlink(obj_snd *rec)
{
    // A record outside the list has null links, so unlinking it a second time does nothing.
    if (rec->next && rec->prev) {
        rec->prev->next = rec->next;
        rec->next->prev = rec->prev;
    }
    rec->next = nullptr;
    rec->prev = nullptr;
}

static int obj_snd_valid_objnum(int objnum)
{
    return objnum >= 0 && objnum < MAX_OBJECTS;
}

// The ship record of a ship object, or null.
static uint obj_snd_class_flags(const object *obj)
{
    // Without a ship record the result is 0, so every SCF_ test on it comes out false and callers
    // need no null check of their own.
    const ship *shipp = ship_of_object(obj);
    return shipp ? ship_get_class_flags(shipp) : 0;
}

// Stopping a sound lowers the count only for the owners the voice limit
// watches.
static int obj_snd_counts_as_voice(const object *obj)
{
    return obj->type == OBJ_SHIP || obj->type == OBJ_DEBRIS || obj->type == OBJ_GHOST || obj->type == OBJ_ASTEROID;
}

// Stops a record's sound; the record stays attached.
static void obj_snd_stop(obj_snd *rec)
{
    if (rec->instance == -1) {
        return;
    }
    snd_stop(rec->instance);
    rec->instance = -1;
    // The owner's type is read at the moment of stopping, not when the sound began, so rec->objnum
    // must still name the owner here.
    if (obj_snd_valid_objnum(rec->objnum) && obj_snd_counts_as_voice(&obj_array[rec->objnum])) {
        Obj_snd_playing--;
    }
}

// Stops the sound in slot of obj and frees its record and the slot.
static void obj_snd_detach(object *obj, int slot)
{
    const int index = obj->objsnd_num[slot];
    // An index outside the table has no record to free, so only the slot is reset.
    if (index < 0 || index >= MAX_OBJ_SNDS) {
        obj->objsnd_num[slot] = -1;
        return;
    }
    obj_snd *rec = &Obj_snd_records[index];
    // This must come before objnum is cleared, because obj_snd_stop looks up the owner through it
    // to decide whether to lower Obj_snd_playing.
    obj_snd_stop(rec);
    obj_snd_list_unlink(rec);
    rec->objnum = -1;
    // Clearing OS_USED is what hands the record back to the search in obj_snd_assign.
    rec->flags = 0;
    obj->objsnd_num[slot] = -1;
}

// World position of a record's sound.
static void obj_snd_source_pos(vec3d *pos, const obj_snd *rec, const object *obj)
{
    vec3d offset_world;
    // The offset is stored in the object's own frame, so it is turned by the current orientation
    // on each call and the sound follows the object as it rotates.
    vec3d_unrotate(&offset_world, &rec->offset, &obj->orient);
    vec3d_add(pos, &obj->pos, &offset_world);
}

// ------------------------------------------------------------------ level

void obj_snd_level_init()
{
    // The list and the records are reset without stopping anything: a handle still held in a
    // record would be forgotten while its sound played on. obj_snd_level_close therefore has to
    // run before this is called again.
    obj_snd_list_make_empty();
    for (obj_snd &rec : Obj_snd_records) {
        rec.next = nullptr;
        rec.prev = nullptr;
        rec.objnum = -1;
        rec.instance = -1;
        rec.flags = 0;
    }
    Obj_snd_playing = 0;
    Obj_snd_flyby_stamp = 1;
    Obj_snd_flyby_repeat_stamp = 1;
    Obj_snd_flyby_last_objnum = -1;
    Obj_snd_flyby_last_sig = -1;
    Obj_snd_last_update = 0;

    if (snd_is_initialized() == 1) {
        Obj_snd_level_inited = 1;
    } else {
        Obj_snd_enabled = 0;
    }
}

void obj_snd_level_close()
{
    if (!Obj_snd_level_inited) {
        return;
    }
    if (!Obj_snd_list.next) {
        obj_snd_list_make_empty();
    }
    // Deleting by object can free several records at once, including ones further along, so the
    // loop restarts from the head instead of keeping a next pointer. Each turn removes at least
    // the head record, which is why it ends.
    while (Obj_snd_list.next != &Obj_snd_list) {
        obj_snd *rec = Obj_snd_list.next;
        const int objnum = rec->objnum;
        if (obj_snd_valid_objnum(objnum)) {
            obj_snd_delete(objnum, -1, nullptr);
        }
        if (Obj_snd_list.next == rec) {
            // No slot of the owner held it: free it on its own.
            obj_snd_stop(rec);
            obj_snd_list_unlink(rec);
            rec->objnum = -1;
            rec->flags = 0;
        }
    }
    Obj_snd_level_inited = 0;
}

// ------------------------------------------------------------------ attach

int obj_snd_assign(int objnum, int sndnum, const vec3d *offset, int to_surface, ship_subsys *owner_key)
{
    if (!Obj_snd_enabled) {
        return -1;
    }
    if (sndnum == -1) {
        return -1;
    }
    if (sndnum < 0 || sndnum >= Num_game_sounds || !obj_snd_valid_objnum(objnum)) {
        return -1;
    }
    if (!Obj_snd_list.next) {
        obj_snd_list_make_empty();
    }

    object *obj = &obj_array[objnum];
    int slot = -1;
    // Takes the lowest free slot. Both searches finish before anything is written, so a full
    // object or a full record table returns -1 and leaves no half-attached sound.
    for (int i = 0; i < MAX_OBJECT_SOUNDS; i++) {
        if (obj->objsnd_num[i] == -1) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        return -1;
    }

    int index = -1;
    for (int i = 0; i < MAX_OBJ_SNDS; i++) {
        if (!(Obj_snd_records[i].flags & OS_USED)) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        return -1;
    }

    obj->objsnd_num[slot] = (short)index;
    obj_snd *rec = &Obj_snd_records[index];
    rec->flags = OS_USED;
    if (to_surface) {
        rec->flags |= OS_TO_SURFACE;
    }
    rec->id = sndnum;
    // No handle yet: the sound stays silent until obj_snd_do_frame finds the listener in range.
    rec->instance = -1;
    rec->vol = 0.0f;
    rec->pan = 0.0f;
    rec->freq = 0;
    rec->objnum = objnum;
    rec->offset = offset ? *offset : vmd_zero_vector;
    // Kept only as a tag for obj_snd_delete to compare, so that one subsystem's sounds can be
    // removed without touching others on the same object.
    rec->owner_key = owner_key;
    obj_snd_list_append(rec);
    // The caller gets the object's slot number, not the record index; it is the value
    // obj_snd_delete_slot expects.
    return slot;
}

// Removes every matching sound, not just the first. A sndnum of -1 matches any sound and a null
// owner_key any owner. With sound 12 attached twice under keys A and B, asking for 12 and A frees
// only the first, while 12 and null frees both.
void obj_snd_delete(int objnum, int sndnum, ship_subsys *owner_key)
{
    if (!obj_snd_valid_objnum(objnum)) {
        return;
    }
    object *obj = &obj_array[objnum];
    for (int slot = 0; slot < MAX_OBJECT_SOUNDS; slot++) {
        const int index = obj->objsnd_num[slot];
        if (index < 0 || index >= MAX_OBJ_SNDS) {
            continue;
        }
        const obj_snd *rec = &Obj_snd_records[index];
        if (sndnum != -1 && rec->id != sndnum) {
            continue;
        }
        if (owner_key && rec->owner_key != owner_key) {
            continue;
        }
        obj_snd_detach(obj, slot);
    }
}

void obj_snd_delete_slot(int objnum, int slot)
{
    if (!obj_snd_valid_objnum(objnum) || slot < 0 || slot >= MAX_OBJECT_SOUNDS) {
        return;
    }
    object *obj = &obj_array[objnum];
    if (obj->objsnd_num[slot] == -1) {
        return;
    }
    obj_snd_detach(obj, slot);
}

void obj_snd_stop_all()
{
    if (!Obj_snd_list.next) {
        return;
    }
    // obj_snd_stop does not unlink, so rec->next stays valid during the walk. The records remain
    // attached, and the next update pass may start them again unless Obj_snd_enabled is cleared
    // too.
    for (obj_snd *rec = Obj_snd_list.next; rec != &Obj_snd_list; rec = rec->next) {
        obj_snd_stop(rec);
    }
}

// ------------------------------------------------------------------ update

int obj_snd_doppler_frequency(int base_freq, const vec3d *sound_pos, const vec3d *source_vel,
                              const vec3d *listener_pos, const vec3d *listener_vel)
{
    vec3d to_sound;
    vec3d to_listener;
    vec3d_normalized_dir(&to_sound, sound_pos, listener_pos);
    vec3d_normalized_dir(&to_listener, listener_pos, sound_pos);
    // The listener's speed toward the sound and the source's toward the
    // listener; near the speed of sound the shift would blow up or turn
    // negative, so both are held within the cap.
    float listener_speed = vec3d_dot(&to_sound, listener_vel);
    float source_speed = vec3d_dot(&to_listener, source_vel);
    // The cap has to stay below OBJ_SND_SPEED_OF_SOUND, or the divisor further down could reach
    // zero.
    if (listener_speed < -OBJ_SND_DOPPLER_MAX_SPEED) {
        listener_speed = -OBJ_SND_DOPPLER_MAX_SPEED;
    } else if (listener_speed > OBJ_SND_DOPPLER_MAX_SPEED) {
        listener_speed = OBJ_SND_DOPPLER_MAX_SPEED;
    }
    if (source_speed < -OBJ_SND_DOPPLER_MAX_SPEED) {
        source_speed = -OBJ_SND_DOPPLER_MAX_SPEED;
    } else if (source_speed > OBJ_SND_DOPPLER_MAX_SPEED) {
        source_speed = OBJ_SND_DOPPLER_MAX_SPEED;
    }

    // Approach by either side raises the pitch. Taking 340 as the speed of sound for illustration,
    // a base of 22050 with a still listener and a source closing at 34 gives 22050 * 340 / 306 =
    // 24500, before the limits below are applied.
    int freq = (int)((float)base_freq * (OBJ_SND_SPEED_OF_SOUND + listener_speed) /
                     (OBJ_SND_SPEED_OF_SOUND - source_speed));
    const int lowest = (int)((float)base_freq * OBJ_SND_DOPPLER_MIN_FACTOR);
    const int highest = (int)((float)base_freq * OBJ_SND_DOPPLER_MAX_FACTOR);
    if (freq < lowest) {
        freq = lowest;
    } else if (freq > highest) {
        freq = highest;
    }
    return freq;
}

// The volume scale of a small ship's engine: half at rest, full from half
// its top forward speed on.
static float obj_snd_volume_scale(const object *obj)
{
    if (obj->type != OBJ_SHIP || (obj_snd_class_flags(obj) & SCF_BIG_SHIP)) {
        return 1.0f;
    }
    // Top speed is the divisor, so a ship that cannot move forward is treated as being at rest.
    const float top = obj->phys_info.max_vel.z;
    if (top <= 0.0f) {
        return 0.5f;
    }
    const float fraction = obj->phys_info.fspeed / top;
    // At 20 of a top speed of 80 the fraction is 0.25 and the scale 0.75; at 40 it reaches 1 and
    // stays there.
    return fraction < 0.5f ? fraction + 0.5f : 1.0f;
}

// The playing record with the lowest stored volume (the first on a tie), or
// null.
static obj_snd *obj_snd_quietest_playing()
{
    obj_snd *quietest = nullptr;
    // Compares the volume stored by the last distance calculation, without the engine scale, which
    // matches how obj_snd_try_start works out the volume of the newcomer.
    for (obj_snd *rec = Obj_snd_list.next; rec != &Obj_snd_list; rec = rec->next) {
        if (rec->instance == -1) {
            continue;
        }
        if (!quietest || rec->vol < quietest->vol) {
            quietest = rec;
        }
    }
    return quietest;
}

// Starts a silent record when the listener is in range and it is loud
// enough; 1 when it now plays.
static int obj_snd_try_start(obj_snd *rec, object *obj, game_sound_entry *gs, const vec3d *pos, float dist,
                             float radius, float scale)
{
    if (dist >= (float)gs->max) {
        return 0;
    }
    float vol = gs->default_volume;
    if (dist > (float)gs->min) {
        // Linear fall from full volume at min to nothing at max. With min 100, max 500 and a
        // default of 0.8, a distance of 300 gives 0.8 - 200 * 0.8 / 400 = 0.4. The two distance
        // tests guarantee max is above min here, so the divisor is positive.
        vol -= (dist - (float)gs->min) * vol / (float)(gs->max - gs->min);
    }
    if (vol < OBJ_SND_MIN_VOLUME) {
        return 0;
    }

    const int limited = obj->type == OBJ_SHIP || obj->type == OBJ_DEBRIS || obj->type == OBJ_ASTEROID;
    if (limited && Obj_snd_playing > OBJ_SND_VOICE_LIMIT) {
        obj_snd *quietest = obj_snd_quietest_playing();
        if (quietest) {
            // The newcomer must be strictly louder to take a voice. On a tie the playing sound
            // stays, which keeps two equal sounds from displacing each other on every pass.
            if (vol <= quietest->vol) {
                // Tried again on a later pass.
                return 0;
            }
            obj_snd_stop(quietest);
        }
    }

    if (ds_device_3d_active()) {
        rec->instance = snd_play_3d(gs, pos, &r3d_view_position, radius, &obj->phys_info.vel, 1, 1.0f,
                                    OBJ_SND_PRIORITY, nullptr, 1.0f, 0);
    } else {
        snd_get_3d_volume_and_pan(gs, pos, &rec->vol, &rec->pan, radius);
        // The volume is passed as a fraction of the default: a computed 0.2 with a default of 0.8
        // and a scale of 1 is sent as 0.25. The later snd_set_volume call takes 0.2 itself.
        rec->instance = snd_play_looping(gs, rec->pan, 0, 0, scale * rec->vol / gs->default_volume,
                                         OBJ_SND_PRIORITY, 0);
        if (rec->instance != -1) {
            // This unshifted pitch is the base for every later Doppler calculation, so it is read
            // once at the start, before any shift is applied.
            rec->freq = snd_get_pitch(rec->instance);
        }
    }
    if (rec->instance == -1) {
        return 0;
    }
    Obj_snd_playing++;
    return 1;
}

// Keeps a playing record's volume, pan and pitch up to date; stops it out of
// range.
static void obj_snd_update_playing(obj_snd *rec, object *obj, game_sound_entry *gs, const vec3d *pos, float dist,
                                   float radius, float scale)
{
    // A sound exactly at max keeps playing, although a silent one at that distance is not started.
    if (dist > (float)gs->max) {
        obj_snd_stop(rec);
        return;
    }

    const ship *shipp = ship_of_object(obj);
    // A ship with its engines off is muted, not stopped. It keeps its handle and its place in the
    // voice count, and is heard again on the first pass after the engines return.
    const int audible = !shipp || (shipp->flags & SHIP_ENGINES_ON);
    const int big_ship = (obj_snd_class_flags(obj) & SCF_BIG_SHIP) != 0;

    if (ds_device_3d_active()) {
        const int channel = ds_find_playing_channel(rec->instance);
        snd_set_volume(rec->instance, audible ? scale * gs->default_volume : 0.0f);
        snd_channel_update_3d(channel, gs->min, gs->max, pos,
                              (shipp && big_ship) ? nullptr : &obj->phys_info.vel);
        // The sound device places the sound itself in this mode; the stored volume and pan are
        // refreshed for obj_snd_quietest_playing and the console list, which read them from the
        // record.
        snd_get_3d_volume_and_pan(gs, pos, &rec->vol, &rec->pan, radius);
        return;
    }

    if (!audible) {
        snd_set_volume(rec->instance, 0.0f);
        return;
    }
    snd_get_3d_volume_and_pan(gs, pos, &rec->vol, &rec->pan, radius);
    snd_set_volume(rec->instance, scale * rec->vol);
    snd_set_pan(rec->instance, rec->pan);

    // A base of -1 (or 0) means the pitch could not be read: leave it alone.
    if (shipp && Doppler_enabled && !big_ship && player_obj && rec->freq > 0) {
        const int freq = obj_snd_doppler_frequency(rec->freq, pos, &obj->phys_info.vel, &player_obj->pos,
                                                   &player_obj->phys_info.vel);
        const int change = freq > rec->freq ? freq - rec->freq : rec->freq - freq;
        if (change > OBJ_SND_DOPPLER_MIN_CHANGE) {
            snd_set_pitch(rec->instance, freq);
        }
    }
}

void obj_snd_do_frame()
{
    if (!Obj_snd_enabled) {
        return;
    }
    const int now = timer_milliseconds();
    // However often this is called, a pass runs only once more than OBJ_SND_UPDATE_MS has gone by
    // since the last one.
    if (now - Obj_snd_last_update <= OBJ_SND_UPDATE_MS) {
        return;
    }
    Obj_snd_last_update = now;
    if (!Obj_snd_list.next) {
        obj_snd_list_make_empty();
    }

    float nearest_dist = 1000000.0f;
    object *nearest_ship = nullptr;

    for (obj_snd *rec = Obj_snd_list.next; rec != &Obj_snd_list; rec = rec->next) {
        if (!obj_snd_valid_objnum(rec->objnum) || rec->id < 0 || rec->id >= Num_game_sounds) {
            continue;
        }
        object *obj = &obj_array[rec->objnum];
        // Sounds attached to the player's own object are neither started nor updated here, and
        // that object can never be the fly-by ship.
        if (obj == player_obj) {
            continue;
        }

        vec3d pos;
        obj_snd_source_pos(&pos, rec, obj);
        float dist = vec3d_dist_quick(&pos, &r3d_view_position);
        float radius = 0.0f;
        if (rec->flags & OS_TO_SURFACE) {
            radius = obj->radius;
            // The distance is taken to the hull instead of the centre, so a listener 300 from the
            // source of an object of radius 200 hears it as if 100 away. Inside the radius the
            // result is negative and is raised to 0 below.
            dist -= radius;
        }
        if (dist < 0.0f) {
            dist = 0.0f;
        }

        // The nearest ship is found while walking sound records, so a ship with no attached sound
        // is not considered for a fly-by.
        if (obj->type == OBJ_SHIP && dist < nearest_dist && (obj_snd_class_flags(obj) & SCF_SMALL_SHIP)) {
            nearest_dist = dist;
            nearest_ship = obj;
        }
        const float scale = obj_snd_volume_scale(obj);

        game_sound_entry *gs = &Snds[rec->id];
        // A record that has just been started goes straight on to obj_snd_update_playing, so its
        // scaled volume is set in the same pass.
        if (rec->instance == -1 && !obj_snd_try_start(rec, obj, gs, &pos, dist, radius, scale)) {
            continue;
        }
        obj_snd_update_playing(rec, obj, gs, &pos, dist, radius, scale);
    }

    obj_snd_flyby(nearest_dist, nearest_ship);
}

void obj_snd_flyby(float dist, object *ship_obj)
{
    if (!ship_obj || ship_obj->type != OBJ_SHIP || !player_obj || dist >= OBJ_SND_FLYBY_DIST) {
        return;
    }
    vec3d relative;
    vec3d_sub(&relative, &player_obj->phys_info.vel, &ship_obj->phys_info.vel);
    // Relative speed is what counts: two ships flying fast side by side cause no fly-by.
    if (vec3d_mag_quick(&relative) <= OBJ_SND_FLYBY_SPEED) {
        return;
    }
    if (!timestamp_passed(Obj_snd_flyby_stamp)) {
        return;
    }
    const int objnum = OBJ_INDEX(ship_obj);
    // Object numbers can be reused, so the signature is compared as well to tell the same ship
    // from a newcomer with its old number.
    if (objnum == Obj_snd_flyby_last_objnum && ship_obj->signature == Obj_snd_flyby_last_sig) {
        if (!timestamp_passed(Obj_snd_flyby_repeat_stamp)) {
            return;
        }
        Obj_snd_flyby_repeat_stamp = timestamp(OBJ_SND_FLYBY_REPEAT_MS);
    }

    const ship *shipp = ship_of_object(ship_obj);
    if (shipp && shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES) {
        const ship_class_info *sci = &Ship_classes[shipp->ship_class];
        if (sci->species >= 0 && sci->species < (int)Species.size()) {
            species_info *sp = &Species[sci->species];
            game_sound_entry *gs = (sci->flags & SCF_BOMBER) ? &sp->snd_flyby_bomber : &sp->snd_flyby_fighter;
            snd_play_3d(gs, &ship_obj->pos, &r3d_view_position, 0.0f, nullptr, 0, 1.0f, OBJ_SND_FLYBY_PRIORITY,
                        nullptr, 1.0f, 0);
        }
    }

    // Strength grows with closeness: at a quarter of OBJ_SND_FLYBY_DIST it is 75, and at distance
    // 0 it is 100. The effect and the stamps below apply even when the class or species check has
    // skipped the sound.
    joy_ff_flyby(100 - (int)(dist * 100.0f / OBJ_SND_FLYBY_DIST));
    Obj_snd_flyby_stamp = timestamp(OBJ_SND_FLYBY_INTERVAL_MS);
    Obj_snd_flyby_last_objnum = objnum;
    Obj_snd_flyby_last_sig = ship_obj->signature;
}

// ------------------------------------------------------------------ console

static const char *obj_snd_owner_name(const object *obj)
{
    if (obj->type == OBJ_SHIP) {
        const ship *shipp = ship_of_object(obj);
        return shipp ? shipp->ship_name : "Unknown";
    }
    if (obj->type == OBJ_DEBRIS) {
        return "Debris";
    }
    return "Unknown";
}

static void obj_snd_list_playing()
{
    if (!Obj_snd_list.next) {
        obj_snd_list_make_empty();
    }
    for (const obj_snd *rec = Obj_snd_list.next; rec != &Obj_snd_list; rec = rec->next) {
        if (rec->instance == -1 || !obj_snd_valid_objnum(rec->objnum)) {
            continue;
        }
        const object *obj = &obj_array[rec->objnum];
        vec3d pos;
        obj_snd_source_pos(&pos, rec, obj);
        // Measured to the sound's position; unlike in the update pass, no radius is taken off for
        // OS_TO_SURFACE records.
        const float dist = vec3d_dist_quick(&pos, &r3d_view_position);
        console_printf("Object %d => name: %s vol: %.2f pan: %.2f dist: %.2f status: %s\n", rec->objnum,
                       obj_snd_owner_name(obj), rec->vol, rec->pan, dist, "ON");
    }
    console_printf("Number object-linked sounds playing: %d\n", Obj_snd_playing);
}

CONSOLE_COMMAND(objsnd, "Persistant sound stuff")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_NONE | CONSOLE_ARG_WORD);
        if (console_arg_type & CONSOLE_ARG_NONE) {
            if (Obj_snd_enabled == 1) {
                // The sounds have to be stopped here, because the update pass returns early while
                // disabled and would leave them looping. Their records stay attached, so switching
                // back on lets them resume, but sounds assigned in the meantime are refused.
                obj_snd_stop_all();
                Obj_snd_enabled = 0;
            } else {
                Obj_snd_enabled = 1;
            }
        } else if (!strcasecmp(console_arg_text, "list")) {
            obj_snd_list_playing();
        }
    }
    if (console_help) {
        console_printf("Usage: objsnd [list]\n");
        console_printf("[list] --  displays status of all objects with linked sounds\n");
        console_printf("with no parameters, object sounds are toggled on/off\n");
        // Keeps the status line below from being printed after the help text.
        console_status = 0;
    }
    if (console_status) {
        console_printf("Object sounds are: %s\n", Obj_snd_enabled ? "ON" : "OFF");
    }
}

CONSOLE_COMMAND(doppler, "Toggles Doppler_enabled")
{
    console_standard_bool("doppler", "Doppler_enabled", &Doppler_enabled);
}
