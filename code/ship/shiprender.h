/*
 * Ship rendering: one ship object drawn with its model state, thrusters,
 * glows, insignia, cloak, hardpoint weapons and warp clipping, and the
 * manoeuvring-thruster quads of all ships batched per bitmap frame.
 *
 * Invariants callers rely on:
 * - ship_render leaves the model render state, fog, lights and clip plane as
 *   it found them (the renderer itself ends a cloak after each model).
 * - Manoeuvring-thruster batches are kept until man_thrusters_render_all
 *   draws them; an entry with bitmap -1 is free. The whole list is dropped
 *   every 10 s so unused bitmaps keep no batch.
 */
#ifndef SHIP_SHIPRENDER_H
#define SHIP_SHIPRENDER_H

#include "graphics/grbatch.h"
#include "object/object.h"

#include <vector>

// The manoeuvring-thruster quads of one bitmap frame.
struct man_thruster_renderer {
    int bitmap;  // -1: free for reuse
    geom_batcher batch;
};

// The entry collecting quads of the bitmap: its own, else the first free one
// (taken for it), else a new one appended. The pointer is valid until the
// next call.
man_thruster_renderer *man_thruster_get_batch(int bitmap);
// At exit: frees every batch and empties the list.
void man_thrusters_free();
// Level start: the list is emptied and the next clean-out is due at once.
void man_thrusters_level_init();

#endif
