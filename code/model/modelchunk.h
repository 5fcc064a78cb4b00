/*
 * Submodel data blocks: the one chunk iterator that every walker of a
 * submodel's geometry uses (vertex buffer builder, software interpreter,
 * collision, octants, polygon counts, random surface points), the typed
 * readers of the five chunk kinds, and the validator that the model file
 * reader runs once per block.
 *
 * A block is a list of chunks, each "int id, int size (frame included)",
 * little-endian, the next chunk starting at start + size. Ids: 0 end of list,
 * 1 vertex definitions, 2 flat polygon, 3 textured polygon, 4 sort (a plane
 * with five child lists at offsets from the sort chunk), 5 bounding box.
 *
 * Invariants callers rely on:
 * - The iterator never reads outside the block it was given, whatever the
 *   bytes say: a chunk whose frame or size leaves the block ends the list
 *   (stop reason MODEL_CHUNK_STOP_BROKEN).
 * - Every value is read with memcpy: nothing in a block is assumed aligned,
 *   so pointers into a block are byte pointers read through the helpers below.
 * - A block accepted by model_chunk_validate (every block of a loaded model)
 *   also satisfies: every chunk of kind 1 to 5 reached by any walk lies whole
 *   inside the block and is at least its kind's fixed size; vertex counts,
 *   normal counts and corner lists fit their chunk; corners >= 3; texture
 *   numbers 0..63; every corner's vertex and normal number is below the
 *   counts of the vertex definitions in force whatever order the sort lists
 *   are walked in; sort list offsets are 0 or start a list inside the block;
 *   no chunk other than an end chunk is reached twice (so every walk ends,
 *   in time linear in the block size) and sort lists nest at most
 *   MODEL_CHUNK_MAX_DEPTH deep. Chunks of unknown kinds are checked as
 *   frames only (size at least 8, inside the block), whatever the stop rules.
 *   Walkers of a validated block need no checks of their own beyond the
 *   iterator's.
 */
#ifndef MODEL_MODELCHUNK_H
#define MODEL_MODELCHUNK_H

#include "cfile/cfile.h"
#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#include <cstring>

// Chunk ids.
#define MODEL_CHUNK_END 0
#define MODEL_CHUNK_DEFPOINTS 1
#define MODEL_CHUNK_FLATPOLY 2
#define MODEL_CHUNK_TMAPPOLY 3
#define MODEL_CHUNK_SORTNORM 4
#define MODEL_CHUNK_BOUNDBOX 5

// Fixed sizes of the chunk kinds (frame included), before their variable parts.
#define MODEL_CHUNK_FRAME_SIZE 8
#define MODEL_CHUNK_DEFPOINTS_FIXED 20  // then one normal-count byte per vertex, then the data
#define MODEL_CHUNK_POLY_FIXED 44       // then the corners
#define MODEL_CHUNK_FLAT_CORNER_SIZE 4  // vertex (short), normal (short)
#define MODEL_CHUNK_TMAP_CORNER_SIZE 12 // vertex (short), normal (short), u, v (floats)
#define MODEL_CHUNK_SORT_FIXED 56       // plane, reserved int, five list offsets
#define MODEL_CHUNK_SORT_BOX_FIXED 80   // files of version 2000 on: the box of the lists follows
#define MODEL_CHUNK_BOUNDBOX_FIXED 32
#define MODEL_CHUNK_SORT_BOX_VERSION 2000

#define MODEL_CHUNK_MAX_TEXTURE 63
#define MODEL_CHUNK_MAX_DEPTH 1024  // nesting of sort lists

// Stop rules of a walk (bits of model_chunk_iter.rules). Every walk ends at
// an end chunk, at the end of the block, and at a broken chunk.
#define MODEL_CHUNK_STOP_UNKNOWN 0x1  // an id other than 0 to 5 ends the list
#define MODEL_CHUNK_STOP_SMALL 0x2    // a chunk whose size is below 1 ends the list
#define MODEL_CHUNK_STOP_ALL (MODEL_CHUNK_STOP_UNKNOWN | MODEL_CHUNK_STOP_SMALL)

// Why a walk ended (model_chunk_iter.stop).
#define MODEL_CHUNK_RUNNING 0
#define MODEL_CHUNK_STOP_AT_END 1      // an end chunk, or the block ran out exactly between chunks
#define MODEL_CHUNK_STOP_AT_UNKNOWN 2  // an unknown id under MODEL_CHUNK_STOP_UNKNOWN
#define MODEL_CHUNK_STOP_AT_SMALL 3    // a size below 1 under MODEL_CHUNK_STOP_SMALL
#define MODEL_CHUNK_STOP_BROKEN 4      // a frame or size leaving the block (never in a validated block)

// Sort list numbers, in the order their offsets are stored.
#define MODEL_SORT_FRONT 0
#define MODEL_SORT_BACK 1
#define MODEL_SORT_PRE 2
#define MODEL_SORT_POST 3
#define MODEL_SORT_ON 4
#define MODEL_SORT_LIST_COUNT 5

// The fixed order in which every walk that ignores the eye visits a sort
// chunk's lists: pre-list, back, on-plane, front, post-list.
extern const int MODEL_SORT_WALK_ORDER[MODEL_SORT_LIST_COUNT];

// A walk over one chunk list. Fill with model_chunk_iter_init, then call
// model_chunk_iter_next until it returns false; between the calls the
// fields id, size, offset and chunk describe the current chunk.
struct model_chunk_iter {
    const ubyte *block;
    int block_size;
    int rules;        // MODEL_CHUNK_STOP_ bits
    int next_offset;  // where the next call looks
    int offset;       // current chunk, from the block start
    const ubyte *chunk;
    int id;
    int size;
    int stop;  // MODEL_CHUNK_RUNNING, then why the list ended
};

// Vertex definitions (chunk 1).
struct model_defpoints {
    int vertex_count;
    int normal_total;             // sum of the per-vertex normal counts (the stored total is ignored)
    const ubyte *normal_counts;   // vertex_count bytes
    const ubyte *data;            // per vertex: position (3 floats), then its normals (3 floats each)
};

// Flat (chunk 2) or textured (chunk 3) polygon.
struct model_poly {
    const ubyte *chunk;
    int textured;
    vec3d normal;  // plane normal
    vec3d centre;
    float radius;
    int corner_count;
    int texture;           // textured: 0..63; flat: -1
    ubyte r, g, b;         // flat: the colour; textured: 0
    const ubyte *corners;  // the first corner
    int corner_size;       // MODEL_CHUNK_FLAT_CORNER_SIZE or MODEL_CHUNK_TMAP_CORNER_SIZE
};

struct model_poly_corner {
    int vertex;
    int normal;
    float u, v;  // 0 for a flat polygon
};

// Sort chunk (chunk 4).
struct model_sort {
    vec3d normal;
    vec3d point;
    int lists[MODEL_SORT_LIST_COUNT];  // offsets from the chunk start, 0 none (MODEL_SORT_ order)
    int has_box;                       // the chunk is long enough to hold the box
    vec3d box_min, box_max;
};

// ---------------------------------------------------------------------------
// Unaligned little-endian reads and writes at a byte pointer.

// (Inline: loading, drawing and collision read every corner through them.)
inline int model_chunk_int(const ubyte *p)
{
    const uint v = cf_le32(p);
    int out;
    memcpy(&out, &v, 4);
    return out;
}

inline short model_chunk_short(const ubyte *p)
{
    const ushort v = cf_le16(p);
    short out;
    memcpy(&out, &v, 2);
    return out;
}

inline float model_chunk_float(const ubyte *p)
{
    const uint v = cf_le32(p);
    float out;
    memcpy(&out, &v, 4);
    return out;
}

// Three floats x, y, z.
inline vec3d model_chunk_vec(const ubyte *p)
{
    vec3d v;
    v.x = model_chunk_float(p);
    v.y = model_chunk_float(p + 4);
    v.z = model_chunk_float(p + 8);
    return v;
}
void model_chunk_read_vec(const ubyte *p, vec3d *out);
// Writes three floats (the only writer: octants recompute old polygon centres).
void model_chunk_write_vec(ubyte *p, const vec3d *v);
void model_chunk_write_float(ubyte *p, float f);

// ---------------------------------------------------------------------------
// Walking

// Starts a walk of the list at offset (from the block start) under rules.
// A null block or an offset outside it gives an empty walk (stop
// MODEL_CHUNK_STOP_AT_END for offset == block_size, BROKEN otherwise).
void model_chunk_iter_init(model_chunk_iter *it, const ubyte *block, int block_size, int offset, int rules);
// Moves to the next chunk of the list (the first one on the first call).
// True with the current chunk set; false when the list ended (it->stop says
// why). An unknown id is returned as a chunk only without MODEL_CHUNK_STOP_UNKNOWN.
bool model_chunk_iter_next(model_chunk_iter *it);
// A walk of one of a sort chunk's lists: offset 0 (no list) gives an empty walk.
void model_chunk_iter_sublist(model_chunk_iter *sub, const model_chunk_iter *sort_it, const model_sort *sort,
                              int list, int rules);

// ---------------------------------------------------------------------------
// Typed readers of the current chunk (the caller checked it->id). They read
// only inside the chunk; in a validated block every field is meaningful.

void model_chunk_defpoints(const model_chunk_iter *it, model_defpoints *out);
// Fills verts[i] with the position of vertex i and norms[j] with normal j
// (byte pointers into the block; either table may be null). The tables hold
// at least vertex_count and normal_total entries.
void model_chunk_defpoints_tables(const model_defpoints *def, const ubyte **verts, const ubyte **norms);
void model_chunk_poly(const model_chunk_iter *it, model_poly *out);
// Corner k (0 <= k < corner_count) of a polygon read by model_chunk_poly.
inline void model_chunk_poly_corner(const model_poly *poly, int k, model_poly_corner *out)
{
    const ubyte *c = poly->corners + k * poly->corner_size;
    out->vertex = model_chunk_short(c);
    out->normal = model_chunk_short(c + 2);
    if (poly->textured) {
        out->u = model_chunk_float(c + 4);
        out->v = model_chunk_float(c + 8);
    } else {
        out->u = 0.0f;
        out->v = 0.0f;
    }
}
void model_chunk_sort(const model_chunk_iter *it, model_sort *out);
void model_chunk_boundbox(const model_chunk_iter *it, vec3d *box_min, vec3d *box_max);

// ---------------------------------------------------------------------------
// Validation

// Checks a submodel data block of a file of the given version against the
// invariants in the header comment. Returns 1 when it holds; 0 otherwise,
// with the first fault described in error (capacity error_size; may be null).
// An empty block (size 0) is valid.
int model_chunk_validate(const ubyte *block, int block_size, int version, char *error, int error_size);

#endif
