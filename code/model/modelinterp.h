/*
 * The module-wide point tables of the submodel walkers: the vertex and
 * normal references of the vertex definitions being walked, the rotated
 * points, the expanded outline shell, the per-normal light cache and the
 * corner list of the polygon being drawn.
 *
 * Invariants callers rely on:
 * - The tables only grow (model_interp_ensure_buffers); after a call with
 *   (v, n, c) the vertex tables hold at least v entries, the normal tables n
 *   and Interp_list c, and the collision walk's point list at least the
 *   largest v ever asked for.
 * - Interp_verts and Interp_norms hold byte pointers into a submodel data
 *   block (read them with model_chunk_vec, modelchunk.h); their contents are
 *   dropped when the vertex or normal tables grow, while Interp_points,
 *   Interp_splode_points and Interp_splode_verts keep theirs.
 * - Interp_light_applied and Interp_lit_colours are zeroed whenever the
 *   normal tables grow.
 * - A failed allocation is fatal ("Verify failure: %s\n" naming the table).
 * - Main thread only; one walk at a time uses the tables.
 */
#ifndef MODEL_MODELINTERP_H
#define MODEL_MODELINTERP_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "render/3d.h"

// The cached light of one normal: diffuse r, g, b then specular r, g, b.
struct interp_lit_colour {
    ubyte r, g, b;
    ubyte spec_r, spec_g, spec_b;
};

extern const ubyte **Interp_verts;       // per vertex: its position in the data block
extern vertex *Interp_points;            // per vertex: the rotated (and maybe projected) point
extern vertex *Interp_splode_points;     // per vertex: the rotated point of the expanded shell
extern vec3d *Interp_splode_verts;       // per vertex: the position of the expanded shell
extern const ubyte **Interp_norms;       // per normal: the normal in the data block
extern ubyte *Interp_light_applied;      // per normal: 1 when its Interp_lit_colours entry is valid
extern interp_lit_colour *Interp_lit_colours;  // per normal
extern vertex **Interp_list;             // per corner of the polygon being drawn

// Counts of the last vertex definitions (set by model_interp_ensure_buffers).
extern int Interp_num_verts;
extern int Interp_num_norms;

// Grows the tables to hold vertices, normals and corners entries (see the
// header comment for what survives), grows the collision point list with the
// vertex tables, and records vertices and normals as the current counts. The
// first call registers the frees to run at exit. Negative counts count as 0.
void model_interp_ensure_buffers(int vertices, int normals, int corners);

// Frees every table; the next model_interp_ensure_buffers starts over.
void model_interp_free_buffers();

#endif
