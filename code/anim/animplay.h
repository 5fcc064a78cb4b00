/*
 * ".ani" animations: loading and sharing them, and playing them as instances
 * on the screens (menu doors, briefing heads, HUD and interface animations).
 *
 * Invariants callers rely on:
 * - An animation loaded twice under the same name (extension and case
 *   ignored) is shared and counted; each anim_load needs one anim_free.
 * - At most ANIM_MAX_INSTANCES instances play at once; anim_play returns
 *   null when all are playing.
 * - Every header field, key-frame entry and the data size are checked on
 *   loading; a file that does not hold together is refused.
 * - Reverse and ping-pong play need every frame to be a key frame; for other
 *   animations they are refused.
 * - Main thread only.
 */
#ifndef ANIM_ANIMPLAY_H
#define ANIM_ANIMPLAY_H

#include "anim/packunpack.h"

#define ANIM_MAX_INSTANCES 24

// anim_instance.direction
#define ANIM_DIRECT_FORWARD 0
#define ANIM_DIRECT_REVERSE 1

// 3-D bitmap flags of an animation drawn at a world position.
#define ANIM_3D_BITMAP_FLAGS 0x2001

// What a caller fills before anim_play (anim_play_init gives the defaults).
struct anim_play_struct {
    anim *anim_info;
    int x, y;
    int start_at;  // 0
    int stop_at;   // number of frames - 1
    int screen_id;  // 0
    vec3d *world_pos;  // none
    float radius;      // 0
    int framerate_independent;  // 0
    color *aa_color;   // none: frames in their palette colours
    int skip_frames;   // 1
    int looped;        // 0
    int ping_pong;     // 0
};

// When set no instance advances (a key of the mission screens toggles it).
extern int anim_all_paused;

// Once: empties both rings, puts every instance record into the free ring,
// clears anim_all_paused.
void anim_init();
// Does nothing.
void anim_level_init();
// Releases every playing instance (when initialised).
void anim_level_close();

// Reads the header of an open ".ani" file into ptr (sizes, rate, transparent
// colour, palette, key-frame count; ANF_ALL_KEYFRAMES when every frame is a
// key frame). 0 on success; -1 when the file is short or its fields are out
// of range (ptr is then undefined).
int anim_read_header(anim *ptr, cfile *fp);
// Reads what follows the header: the key-frame table (into ptr->keys, owned
// by ptr) and the size of the packed frames, and checks them against the
// header and the file's length. 0 on success, -1 when they do not fit.
int anim_read_key_frames(anim *ptr, cfile *fp);
// Loads (or shares) the animation name (extension replaced by ".ani") from
// any path type; streamed keeps only a 4096-byte window in memory. Null when
// the file is missing or refused.
anim *anim_load(const char *name, int streamed = 0);
// Drops one reference: -2 when ptr is not loaded, -1 while references or
// instances remain, 0 when it was freed.
int anim_free(anim *ptr);

// Fills the play parameters with the defaults for animation ptr at x, y.
void anim_play_init(anim_play_struct *aps, anim *ptr, int x, int y);
// Starts an instance; null when every instance record is playing.
anim_instance *anim_play(anim_play_struct *aps);
// Advances and draws the instance when it belongs to screen_id; releases it
// when it has ended.
void anim_render_one(int screen_id, anim_instance *inst, float frametime);
// The same for every playing instance of screen_id, in ring order.
void anim_render_all(int screen_id, float frametime);
// Advances by frametime seconds and draws: 0 after drawing, -1 when the
// instance has stopped or a frame cannot be unpacked or made a bitmap.
int anim_show_next_frame(anim_instance *inst, float frametime);
// 1 while the instance has a frame buffer (plays), else 0.
int anim_playing(anim_instance *inst);
// Releases the instance when it plays.
void anim_stop(anim_instance *inst);
// Releases a playing instance: frame buffer and bitmap freed, record back to
// the free ring. Nothing for an instance that does not play.
void anim_release_instance(anim_instance *inst);
// Releases every playing instance of screen_id (0 = all), when initialised.
void anim_release_all_instances(int screen_id = 0);
void anim_pause(anim_instance *inst);
void anim_unpause(anim_instance *inst);
// Turns the playing direction around; nothing for an animation whose frames
// are not all key frames.
void anim_reverse_direction(anim_instance *inst);
// The next render call uses a frame time of 0.
void anim_ignore_next_frametime();
// Non-zero when the instance's animation is streamed.
int anim_instance_is_streamed(anim_instance *inst);
// The byte at the instance's file offset + offset of a streamed animation,
// through the shared 4096-byte window; -1 when it lies outside the packed
// frames or cannot be read.
int anim_instance_get_byte(anim_instance *inst, int offset);

#endif
