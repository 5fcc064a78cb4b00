// The chunk iterator, typed readers and validator of submodel data blocks.

#include "model/modelchunk.h"

#include "cfile/cfile.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

// The values are list indices, as model_chunk_iter_sublist takes them. The validator does not use
// this order; it goes through the lists by index.
const int MODEL_SORT_WALK_ORDER[MODEL_SORT_LIST_COUNT] = {MODEL_SORT_PRE, MODEL_SORT_BACK, MODEL_SORT_ON,
                                                          MODEL_SORT_FRONT, MODEL_SORT_POST};

// ---------------------------------------------------------------------------
// Unaligned reads and writes

void model_chunk_read_vec(const ubyte *p, vec3d *out)
{
    *out = model_chunk_vec(p);
}

// Writes the lowest byte first whatever the host's byte order, and one byte at a time so that p
// needs no alignment. 1.0f has the bits 0x3F800000 and is stored as 00 00 80 3F.
void model_chunk_write_float(ubyte *p, float f)
{
    uint v;
    memcpy(&v, &f, 4);
    p[0] = (ubyte)v;
    p[1] = (ubyte)(v >> 8);
    p[2] = (ubyte)(v >> 16);
    p[3] = (ubyte)(v >> 24);
}

void model_chunk_write_vec(ubyte *p, const vec3d *v)
{
    model_chunk_write_float(p, v->x);
    model_chunk_write_float(p + 4, v->y);
    model_chunk_write_float(p + 8, v->z);
}

// ---------------------------------------------------------------------------
// Walking

static void iter_clear_current(model_chunk_iter *it)
{
    // After a stop, offset therefore tells where the walk ended, and no stale chunk pointer from
    // the previous step remains.
    it->offset = it->next_offset;
    it->chunk = nullptr;
    it->id = 0;
    it->size = 0;
}

void model_chunk_iter_init(model_chunk_iter *it, const ubyte *block, int block_size, int offset, int rules)
{
    it->block = block;
    it->block_size = block_size > 0 ? block_size : 0;
    it->rules = rules;
    it->next_offset = offset;
    it->stop = MODEL_CHUNK_RUNNING;
    iter_clear_current(it);
    // Tested before the null check, so a missing block of size 0 is an empty list and not a broken
    // one.
    if (offset == it->block_size) {
        it->stop = MODEL_CHUNK_STOP_AT_END;
    } else if (!block || offset < 0 || offset > it->block_size) {
        it->stop = MODEL_CHUNK_STOP_BROKEN;
    }
}

bool model_chunk_iter_next(model_chunk_iter *it)
{
    // A stop is final: further calls return false and keep the reason, with the id and size where
    // they were recorded, for the caller to read.
    if (it->stop != MODEL_CHUNK_RUNNING) {
        return false;
    }
    iter_clear_current(it);
    const int off = it->next_offset;
    // A list may run exactly to the end of the block without an end marker.
    if (off == it->block_size) {
        it->stop = MODEL_CHUNK_STOP_AT_END;
        return false;
    }
    if (off < 0 || off > it->block_size - 4) {
        it->stop = MODEL_CHUNK_STOP_BROKEN;
        return false;
    }
    const ubyte *p = it->block + off;
    const int id = model_chunk_int(p);
    // Checked before the room for a full frame, since an end marker in the last 4 bytes of the
    // block has no size field to read.
    if (id == MODEL_CHUNK_END) {
        it->stop = MODEL_CHUNK_STOP_AT_END;
        return false;
    }
    // Without this rule an unknown chunk is handed out like any other and passed by its size. With
    // it the walk stops before the size is even read.
    if ((id < 0 || id > MODEL_CHUNK_BOUNDBOX) && (it->rules & MODEL_CHUNK_STOP_UNKNOWN)) {
        it->id = id;
        it->stop = MODEL_CHUNK_STOP_AT_UNKNOWN;
        return false;
    }
    if (off > it->block_size - MODEL_CHUNK_FRAME_SIZE) {
        it->stop = MODEL_CHUNK_STOP_BROKEN;
        return false;
    }
    const int size = model_chunk_int(p + 4);
    if (size < 1 && (it->rules & MODEL_CHUNK_STOP_SMALL)) {
        it->id = id;
        it->size = size;
        it->stop = MODEL_CHUNK_STOP_AT_SMALL;
        return false;
    }
    // A size below the frame could leave the walk standing still or send it backwards, so passing
    // this test guarantees progress. Comparing with block_size - off instead of adding off + size
    // avoids overflow for huge sizes.
    if (size < MODEL_CHUNK_FRAME_SIZE || size > it->block_size - off) {
        it->id = id;
        it->size = size;
        it->stop = MODEL_CHUNK_STOP_BROKEN;
        return false;
    }
    it->chunk = p;
    it->id = id;
    it->size = size;
    it->next_offset = off + size;
    return true;
}

void model_chunk_iter_sublist(model_chunk_iter *sub, const model_chunk_iter *sort_it, const model_sort *sort,
                              int list, int rules)
{
    const int rel = (list >= 0 && list < MODEL_SORT_LIST_COUNT) ? sort->lists[list] : 0;
    // A zero offset means that the list is absent, and a list number out of range is treated the
    // same way. Starting at the block's end makes the iterator report a normal, empty end.
    if (rel == 0) {
        model_chunk_iter_init(sub, sort_it->block, sort_it->block_size, sort_it->block_size, rules);
        return;
    }
    // List offsets count from the start of the sort chunk: a sort at 200 with a list offset of 120
    // starts that list at 320. The sum is taken in 64 bits because the stored offset can be any
    // int; a start outside the block becomes -1, which the init marks as broken.
    const int64_t start = (int64_t)sort_it->offset + rel;
    const int offset = (start < 0 || start > sort_it->block_size) ? -1 : (int)start;
    model_chunk_iter_init(sub, sort_it->block, sort_it->block_size, offset, rules);
}

// ---------------------------------------------------------------------------
// Typed readers

void model_chunk_defpoints(const model_chunk_iter *it, model_defpoints *out)
{
    // Cleared first, so every early return leaves vertex_count 0 and loops over the result do
    // nothing.
    memset(out, 0, sizeof(*out));
    const ubyte *p = it->chunk;
    const int size = it->size;
    if (!p || size < MODEL_CHUNK_DEFPOINTS_FIXED) {
        return;
    }
    const int n = model_chunk_int(p + 8);
    const int data_offset = model_chunk_int(p + 16);
    if (n < 0 || n > size - MODEL_CHUNK_DEFPOINTS_FIXED || data_offset < 0 || data_offset > size) {
        return;
    }
    int64_t total = 0;
    for (int i = 0; i < n; i++) {
        total += p[MODEL_CHUNK_DEFPOINTS_FIXED + i];
    }
    // Each vertex and each normal takes 12 bytes. Four vertices with normal counts 1, 1, 2 and 1
    // make 4 + 5 = 9 vectors, so 108 bytes must follow data_offset.
    if ((int64_t)data_offset + 12 * ((int64_t)n + total) > size) {
        return;
    }
    out->vertex_count = n;
    out->normal_total = (int)total;
    // These point into the block itself and are valid only as long as it is.
    out->normal_counts = p + MODEL_CHUNK_DEFPOINTS_FIXED;
    out->data = p + data_offset;
}

// Each vertex is followed directly by its own normals, so positions can only be found by walking.
// Counts 2 and 1 put the vertices at bytes 0 and 36 and the normals at 12, 24 and 48. Either table
// may be null; otherwise they need room for vertex_count and normal_total pointers.
void model_chunk_defpoints_tables(const model_defpoints *def, const ubyte **verts, const ubyte **norms)
{
    const ubyte *p = def->data;
    int normal = 0;
    for (int i = 0; i < def->vertex_count; i++) {
        if (verts) {
            verts[i] = p;
        }
        p += 12;
        const int count = def->normal_counts[i];
        for (int k = 0; k < count; k++) {
            if (norms) {
                norms[normal] = p;
            }
            normal++;
            p += 12;
        }
    }
}

void model_chunk_poly(const model_chunk_iter *it, model_poly *out)
{
    memset(out, 0, sizeof(*out));
    // Stays -1 for a flat polygon and for a chunk too short to read, because 0 is a valid texture
    // number.
    out->texture = -1;
    const ubyte *p = it->chunk;
    if (!p || it->size < MODEL_CHUNK_POLY_FIXED) {
        return;
    }
    out->chunk = p;
    out->textured = it->id == MODEL_CHUNK_TMAPPOLY;
    out->normal = model_chunk_vec(p + 8);
    out->centre = model_chunk_vec(p + 20);
    out->radius = model_chunk_float(p + 32);
    out->corner_size = out->textured ? MODEL_CHUNK_TMAP_CORNER_SIZE : MODEL_CHUNK_FLAT_CORNER_SIZE;
    int count = model_chunk_int(p + 36);
    // The stored corner count is limited to what the chunk's bytes can hold, so reading corners 0
    // to corner_count - 1 stays inside the chunk.
    const int room = (it->size - MODEL_CHUNK_POLY_FIXED) / out->corner_size;
    if (count < 0) {
        count = 0;
    } else if (count > room) {
        count = room;
    }
    out->corner_count = count;
    // The bytes at 40 have two meanings: a texture number in a textured polygon, three colour
    // bytes in a flat one.
    if (out->textured) {
        out->texture = model_chunk_int(p + 40);
    } else {
        out->r = p[40];
        out->g = p[41];
        out->b = p[42];
    }
    out->corners = p + MODEL_CHUNK_POLY_FIXED;
}

void model_chunk_sort(const model_chunk_iter *it, model_sort *out)
{
    memset(out, 0, sizeof(*out));
    const ubyte *p = it->chunk;
    if (!p || it->size < MODEL_CHUNK_SORT_FIXED) {
        return;
    }
    out->normal = model_chunk_vec(p + 8);
    out->point = model_chunk_vec(p + 20);
    for (int k = 0; k < MODEL_SORT_LIST_COUNT; k++) {
        out->lists[k] = model_chunk_int(p + 36 + 4 * k);
    }
    // The box follows the five list offsets, at 36 + 4 * 5 = 56. This reader goes by the chunk's
    // size alone; a shorter chunk is still read, with has_box 0.
    if (it->size >= MODEL_CHUNK_SORT_BOX_FIXED) {
        out->has_box = 1;
        out->box_min = model_chunk_vec(p + 56);
        out->box_max = model_chunk_vec(p + 68);
    }
}

void model_chunk_boundbox(const model_chunk_iter *it, vec3d *box_min, vec3d *box_max)
{
    const ubyte *p = it->chunk;
    // A chunk too short for its box yields a zero box, so both outputs are set in every case.
    if (!p || it->size < MODEL_CHUNK_BOUNDBOX_FIXED) {
        *box_min = vmd_zero_vector;
        *box_max = vmd_zero_vector;
        return;
    }
    *box_min = model_chunk_vec(p + 8);
    *box_max = model_chunk_vec(p + 20);
}

// ---------------------------------------------------------------------------
// Validation

namespace {

// Vertex and normal counts of the definitions in force.
struct defs_state {
    int vertices;
    int normals;
};

// As the largest int it is neutral in defs_min: a subtree without definitions never lowers the
// result.
const int DEFS_NONE = INT32_MAX;  // "no definitions in this subtree"

// The two counts are taken separately and may come from different definitions: (10, 40) and (20,
// 30) give (10, 30).
defs_state defs_min(defs_state a, defs_state b)
{
    defs_state m;
    m.vertices = a.vertices < b.vertices ? a.vertices : b.vertices;
    m.normals = a.normals < b.normals ? a.normals : b.normals;
    return m;
}

// Shared by both passes of one check. The structure pass fills sort_mins and the index pass reads
// it back through sort_cursor, which works only while both enter the sort chunks in the same
// order.
struct validator {
    const ubyte *block;
    int size;
    int version;
    char *error;
    int error_size;
    bool failed;
    unsigned short *visited;  // per byte offset: the check's stamp when a chunk starting there was reached
    unsigned short stamp;
    std::vector<defs_state> sort_mins;  // per sort chunk in walk order: the least definitions in its lists
    size_t sort_cursor;
};

void fail(validator *v, const char *format, ...) ENGINE_PRINTF(2, 3);
void fail(validator *v, const char *format, ...)
{
    // Only the first failure is kept, so callers further up the recursion cannot overwrite the
    // message that names the cause.
    if (v->failed) {
        return;
    }
    v->failed = true;
    if (v->error && v->error_size > 0) {
        va_list args;
        va_start(args, format);
        vsnprintf(v->error, (size_t)v->error_size, format, args);
        va_end(args);
    }
}

const char *kind_name(int id)
{
    switch (id) {
    case MODEL_CHUNK_DEFPOINTS:
        return "vertex definition";
    case MODEL_CHUNK_FLATPOLY:
        return "flat polygon";
    case MODEL_CHUNK_TMAPPOLY:
        return "textured polygon";
    case MODEL_CHUNK_SORTNORM:
        return "sort";
    case MODEL_CHUNK_BOUNDBOX:
        return "bounding box";
    default:
        return "unknown";
    }
}

int fixed_size(const validator *v, int id)
{
    switch (id) {
    case MODEL_CHUNK_DEFPOINTS:
        return MODEL_CHUNK_DEFPOINTS_FIXED;
    case MODEL_CHUNK_FLATPOLY:
    case MODEL_CHUNK_TMAPPOLY:
        return MODEL_CHUNK_POLY_FIXED;
    case MODEL_CHUNK_SORTNORM:
        // The version decides what a sort chunk must hold, so a newer one without a box fails here
        // although model_chunk_sort could read it.
        return v->version >= MODEL_CHUNK_SORT_BOX_VERSION ? MODEL_CHUNK_SORT_BOX_FIXED : MODEL_CHUNK_SORT_FIXED;
    case MODEL_CHUNK_BOUNDBOX:
        return MODEL_CHUNK_BOUNDBOX_FIXED;
    default:
        return MODEL_CHUNK_FRAME_SIZE;
    }
}

void report_broken(validator *v, const model_chunk_iter *it)
{
    // Repeats the iterator's tests in the same order to find the one that failed; a broken stop
    // leaves next_offset at the offending chunk. Only in the last case have id and size been read.
    const int off = it->next_offset;
    if (off < 0 || off > v->size - 4) {
        fail(v, "a chunk list reaches offset %d, outside the %d-byte block", off, v->size);
    } else if (off > v->size - MODEL_CHUNK_FRAME_SIZE) {
        fail(v, "the chunk at offset %d has no room for its size", off);
    } else {
        fail(v, "the %s chunk at offset %d claims %d bytes; %d remain in the block", kind_name(it->id), off, it->size,
             v->size - off);
    }
}

// Structure pass: frames, sizes, counts, corners, textures, list offsets,
// nesting and revisits. Chunks of unknown kinds are walked past (framing
// only), so that the block holds for walks that skip them as well as for
// walks that stop there. Returns the least definitions met in the list and
// everything under it (DEFS_NONE when none).
defs_state check_structure(validator *v, int offset, int depth)
{
    defs_state least = {DEFS_NONE, DEFS_NONE};
    // Bounds the recursion, and with it the stack used by deeply nested sorts.
    if (depth > MODEL_CHUNK_MAX_DEPTH) {
        fail(v, "sort lists nest more than %d deep", MODEL_CHUNK_MAX_DEPTH);
        return least;
    }
    model_chunk_iter it;
    model_chunk_iter_init(&it, v->block, v->size, offset, 0);
    while (!v->failed && model_chunk_iter_next(&it)) {
        const int off = it.offset;
        unsigned short *mark = &v->visited[(size_t)off];
        // Each chunk may be reached once only. This ends loops made by list offsets that point
        // backwards, and keeps shared lists from being walked over and over.
        if (*mark == v->stamp) {
            fail(v, "the %s chunk at offset %d is reached twice (sort lists overlap or loop)", kind_name(it.id), off);
            break;
        }
        *mark = v->stamp;
        const int need = fixed_size(v, it.id);
        // Must precede the switch, whose cases read fields at fixed positions in the chunk.
        if (it.size < need) {
            fail(v, "the %s chunk at offset %d has %d bytes; it needs at least %d", kind_name(it.id), off, it.size,
                 need);
            break;
        }
        const ubyte *p = it.chunk;
        switch (it.id) {
        case MODEL_CHUNK_DEFPOINTS: {
            const int n = model_chunk_int(p + 8);
            const int data_offset = model_chunk_int(p + 16);
            if (n < 0 || n > it.size - MODEL_CHUNK_DEFPOINTS_FIXED) {
                fail(v, "the vertex definition chunk at offset %d gives %d vertices; its %d bytes cannot hold them",
                     off, n, it.size);
                break;
            }
            // Stricter than model_chunk_defpoints: the data may not overlap the count bytes, one
            // per vertex, that come before it.
            if (data_offset < MODEL_CHUNK_DEFPOINTS_FIXED + n || data_offset > it.size) {
                fail(v, "the vertex definition chunk at offset %d puts its data at %d, outside %d..%d", off,
                     data_offset, MODEL_CHUNK_DEFPOINTS_FIXED + n, it.size);
                break;
            }
            int64_t total = 0;
            for (int i = 0; i < n; i++) {
                total += p[MODEL_CHUNK_DEFPOINTS_FIXED + i];
            }
            const int64_t needed = (int64_t)data_offset + 12 * ((int64_t)n + total);
            if (needed > it.size) {
                fail(v, "the vertex definition chunk at offset %d needs %lld bytes for %d vertices and %lld normals; "
                        "it has %d",
                     off, (long long)needed, n, (long long)total, it.size);
                break;
            }
            defs_state here = {n, (int)total};
            least = defs_min(least, here);
            break;
        }
        case MODEL_CHUNK_FLATPOLY:
        case MODEL_CHUNK_TMAPPOLY: {
            const bool textured = it.id == MODEL_CHUNK_TMAPPOLY;
            const int corners = model_chunk_int(p + 36);
            const int corner_size = textured ? MODEL_CHUNK_TMAP_CORNER_SIZE : MODEL_CHUNK_FLAT_CORNER_SIZE;
            if (corners < 3) {
                fail(v, "the %s chunk at offset %d has %d corners; at least 3 are needed", kind_name(it.id), off,
                     corners);
                break;
            }
            if ((int64_t)MODEL_CHUNK_POLY_FIXED + (int64_t)corner_size * corners > it.size) {
                fail(v, "the %s chunk at offset %d has %d corners; its %d bytes cannot hold them", kind_name(it.id),
                     off, corners, it.size);
                break;
            }
            if (textured) {
                const int texture = model_chunk_int(p + 40);
                if (texture < 0 || texture > MODEL_CHUNK_MAX_TEXTURE) {
                    fail(v, "the textured polygon chunk at offset %d names texture %d (0 to %d allowed)", off, texture,
                         MODEL_CHUNK_MAX_TEXTURE);
                }
            }
            break;
        }
        case MODEL_CHUNK_SORTNORM: {
            model_sort sort;
            model_chunk_sort(&it, &sort);
            // The slot is taken on entering the sort, before its lists add their own, so that
            // sort_mins follows the order in which the index pass meets the sorts. It is an index
            // because the recursion can reallocate the vector.
            const size_t slot = v->sort_mins.size();
            v->sort_mins.push_back(defs_state{DEFS_NONE, DEFS_NONE});
            defs_state inside = {DEFS_NONE, DEFS_NONE};
            for (int k = 0; k < MODEL_SORT_LIST_COUNT && !v->failed; k++) {
                const int rel = sort.lists[k];
                if (rel == 0) {
                    continue;
                }
                const int64_t start = (int64_t)off + rel;
                // A list must have room for at least the 4 bytes of an id, so one starting exactly
                // at the block's end is refused here, though the iterator would accept it as
                // empty.
                if (start < 0 || start > (int64_t)v->size - 4) {
                    fail(v, "the sort chunk at offset %d has a list at offset %d, outside the %d-byte block", off, rel,
                         v->size);
                    break;
                }
                inside = defs_min(inside, check_structure(v, (int)start, depth + 1));
            }
            v->sort_mins[slot] = inside;
            least = defs_min(least, inside);
            break;
        }
        default:
            break;  // a bounding box: its size was all there was to check
        }
    }
    if (!v->failed && it.stop == MODEL_CHUNK_STOP_BROKEN) {
        report_broken(v, &it);
    }
    return least;
}

// Index pass, in the same walk order as the structure pass: every corner's
// vertex and normal number below the definitions in force. A sort's lists
// may run in any order, so each starts from the least of the definitions in
// force and those met anywhere in the sort, and that least stays in force
// after it.
void check_indices(validator *v, int offset, defs_state *state)
{
    model_chunk_iter it;
    model_chunk_iter_init(&it, v->block, v->size, offset, 0);
    while (!v->failed && model_chunk_iter_next(&it)) {
        switch (it.id) {
        case MODEL_CHUNK_DEFPOINTS: {
            model_defpoints def;
            model_chunk_defpoints(&it, &def);
            // A new definition replaces the counts in force and does not add to them; corner
            // numbers always start from 0.
            state->vertices = def.vertex_count;
            state->normals = def.normal_total;
            break;
        }
        case MODEL_CHUNK_FLATPOLY:
        case MODEL_CHUNK_TMAPPOLY: {
            model_poly poly;
            model_chunk_poly(&it, &poly);
            for (int k = 0; k < poly.corner_count; k++) {
                model_poly_corner c;
                model_chunk_poly_corner(&poly, k, &c);
                // With 8 vertices in force, 0 to 7 pass. Before the first definition the counts
                // are 0, so any corner fails.
                if (c.vertex < 0 || c.vertex >= state->vertices) {
                    fail(v, "the %s chunk at offset %d names vertex %d; %d are defined", kind_name(it.id), it.offset,
                         c.vertex, state->vertices);
                    return;
                }
                if (c.normal < 0 || c.normal >= state->normals) {
                    fail(v, "the %s chunk at offset %d names normal %d; %d are defined", kind_name(it.id), it.offset,
                         c.normal, state->normals);
                    return;
                }
            }
            break;
        }
        case MODEL_CHUNK_SORTNORM: {
            model_sort sort;
            model_chunk_sort(&it, &sort);
            const defs_state inside = v->sort_mins[v->sort_cursor++];
            // With 50 vertices in force and a list that defines 30, every list starts from 30, and
            // 30 stays in force after the sort. A corner that passes is thus valid whichever list
            // was walked before it.
            const defs_state start = defs_min(*state, inside);
            for (int k = 0; k < MODEL_SORT_LIST_COUNT && !v->failed; k++) {
                if (sort.lists[k] == 0) {
                    continue;
                }
                // A fresh copy for each list, so definitions met in one list do not carry over
                // into the next.
                defs_state list_state = start;
                // The structure pass has already checked that this sum lies inside the block.
                check_indices(v, it.offset + sort.lists[k], &list_state);
            }
            *state = start;
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace

// The marks of the reached chunks, kept from check to check: each check
// has its own stamp, so the marks of earlier checks need no clearing (only
// when the stamps wrap round, once in 65535 checks).
static std::vector<unsigned short> Chunk_visited;
// 0 is never used as a check's stamp, so it can stand for "not reached". The stamp and the marks
// are shared by all checks, so two must not run at the same time.
static unsigned short Chunk_visit_stamp = 0;

int model_chunk_validate(const ubyte *block, int block_size, int version, char *error, int error_size)
{
    if (error && error_size > 0) {
        error[0] = '\0';
    }
    // An empty block has no chunks and passes, even with a null pointer.
    if (block_size <= 0) {
        return 1;
    }
    if (!block) {
        if (error && error_size > 0) {
            snprintf(error, (size_t)error_size, "the block is missing");
        }
        return 0;
    }
    validator v;
    v.block = block;
    v.size = block_size;
    v.version = version;
    v.error = error;
    v.error_size = error_size;
    v.failed = false;
    // The marks only ever grow; the added ones are 0 and so match no stamp.
    if (Chunk_visited.size() < (size_t)block_size) {
        Chunk_visited.resize((size_t)block_size, 0);
    }
    if (++Chunk_visit_stamp == 0) {
        std::fill(Chunk_visited.begin(), Chunk_visited.end(), (unsigned short)0);
        Chunk_visit_stamp = 1;
    }
    // Taken after the resize, which may have moved the marks.
    v.visited = Chunk_visited.data();
    v.stamp = Chunk_visit_stamp;
    v.sort_cursor = 0;
    check_structure(&v, 0, 0);
    // The index pass relies on the counts, list offsets and nesting already checked and on
    // sort_mins being complete, so it runs only after a clean structure pass.
    if (!v.failed) {
        defs_state state = {0, 0};
        check_indices(&v, 0, &state);
    }
    return v.failed ? 0 : 1;
}
