/*
 * Geometry batcher: many small textured quads (lasers, particles, glows,
 * beam sections) queued as triangle pairs in one vertex array and drawn with
 * one renderer call; plus a global list of per-texture batches.
 *
 * Invariants callers rely on:
 * - vert_list[i] always points at vert[i]; the queued triangles are the
 *   first n_to_render x 3 vertices.
 * - The add operations do not make room: callers allocate or grow first.
 * - Vertices are built in the current frame's 3-D coordinates and marked as
 *   projected; the batcher never projects.
 * - Drawing keeps the capacity; only n_to_render returns to 0.
 */
#ifndef GRAPHICS_GRBATCH_H
#define GRAPHICS_GRBATCH_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "render/3d.h"

struct geom_batcher {
    int n_to_render;  // triangles queued
    int n_allocated;  // vertices the arrays hold
    vertex *vert;
    vertex **vert_list;

    geom_batcher() : n_to_render(0), n_allocated(0), vert(nullptr), vert_list(nullptr) {}
    geom_batcher(const geom_batcher &other);
    geom_batcher &operator=(const geom_batcher &other);
    ~geom_batcher();
};

// Frees both arrays.
void geom_batcher_free(geom_batcher *batcher);
// Room for quads x 6 + triangles x 3 vertices (negative counts count as 0);
// queued triangles are dropped.
void geom_batcher_allocate(geom_batcher *batcher, int quads, int triangles);
// Room for count vertices: grows (losing the queue) only when needed;
// n_to_render becomes 0 in every case.
void geom_batcher_allocate_vertices(geom_batcher *batcher, int count);
// Room for the queued triangles plus quads x 6 and triangles x 3 more
// vertices, keeping the queue. Growth is exact.
void geom_batcher_grow(geom_batcher *batcher, int quads, int triangles);
// Queues a square of half-side radius facing the viewer at the vertex's
// point (orient bit 1 mirrors u, bit 2 mirrors v); depth moves it toward
// the viewer.
void geom_batcher_add_bitmap(geom_batcher *batcher, const vertex *position, int orient, float radius, float depth);
// The same square turned by angle (radians) about the line of sight.
void geom_batcher_add_bitmap_rotated(geom_batcher *batcher, const vertex *position, int orient, float radius,
                                     float angle, float depth);
// Queues a quad from start to end, width to each side, facing the viewer.
void geom_batcher_add_beam(geom_batcher *batcher, const vec3d *start, const vec3d *end, float width,
                           float intensity);
// Queues a laser quad; returns the z coordinate of the midpoint of p0 and p1.
float geom_batcher_add_laser(geom_batcher *batcher, const vec3d *p0, float width0, const vec3d *p1, float width1,
                             int r, int g, int b);
// Draws the queue with the current bitmap (triangle list) and empties it.
void geom_batcher_render(geom_batcher *batcher, int tmap_flags);

// One texture's batch in the global list.
struct batch_item {
    geom_batcher batch;
    int texture;  // bitmap handle
    int tmap_flags;
    float alpha;
    int laser;
};

// Queues a square of texture; returns 1 (nothing queued) for a negative
// texture, else 0.
int batch_add_bitmap(int texture, int tmap_flags, const vertex *position, int orient, float radius, float alpha,
                     float depth);
// Queues a laser of texture; returns 0 for a negative texture, else the
// result of geom_batcher_add_laser.
float batch_add_laser(int texture, const vec3d *p0, float width0, const vec3d *p1, float width1, int r, int g,
                      int b);
// Draws every laser item with queued triangles.
void batch_render_lasers();
// Draws every other item with queued triangles.
void batch_render_bitmaps();
// Lasers, then bitmaps.
void batch_render_all();
// Removes all items; called at every level start.
void batch_reset();

#endif
