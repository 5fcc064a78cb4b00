/*
 * Playing ".ani" animations: the instance rings and the pause flag.
 */
#ifndef ANIM_ANIMPLAY_H
#define ANIM_ANIMPLAY_H

#include "globalincs/pstypes.h"

// Once: empties both instance rings, frees every instance record and clears
// the pause flag.
void anim_init();

struct anim;

// Does nothing.
void anim_level_init();
// Releases every playing instance (when initialised).
void anim_level_close();
// Loads (or shares) the animation name (extension replaced by ".ani") from
// any path type; streamed keeps only a window in memory. Null when the file
// is missing or refused.
anim *anim_load(const char *name, int streamed = 0);
// Drops one reference: -2 when ptr is not loaded, -1 while references or
// instances remain, 0 when it was freed.
int anim_free(anim *ptr);
// Steps and draws every playing instance of screen_id.
void anim_render_all(int screen_id, float frametime);

#endif
