// Submodel data blocks: the input is one block, checked by the validator the
// model reader runs, then walked the way the geometry walkers walk it (every
// chunk through its typed reader, every sort list in an order the input
// picks, vertex and normal tables filled from the definitions).
//
// Input: one byte (bit 0: a file version from before sort chunks held a
// box; bits 1-2: stop rules of the walk; bits 3-7: the order of the sort
// lists), then the block (copied into a buffer of exactly its size).
//
// What must hold: no read outside the block (the sanitizers watch the exact
// buffer) however broken it is; and for a block the validator accepts, what
// its contract promises to every walker: no broken chunk, every chunk of a
// known kind whole and at least its fixed size, counts and corners inside
// their chunk, textures 0-63, every corner's vertex and normal number below
// the definitions in force whatever order the sort lists run in and whatever
// the stop rules, no chunk reached twice, sort lists at most 1024 deep.
#include "fuzz_util.h"

#include "model/modelchunk.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const int RULES[] = {MODEL_CHUNK_STOP_UNKNOWN, MODEL_CHUNK_STOP_ALL, 0, MODEL_CHUNK_STOP_SMALL};

struct walk {
    const ubyte *block;
    int size;
    int version;
    int rules;
    int order;
    bool valid;  // the validator accepted the block
    int vertices, normals;  // definitions in force
    std::vector<ubyte> reached;
    int steps;
    int max_steps;  // steps allowed on a refused block (it may loop)
    std::vector<const ubyte *> verts, norms;
};

int fixed_size(const walk &w, int id)
{
    switch (id) {
    case MODEL_CHUNK_DEFPOINTS:
        return MODEL_CHUNK_DEFPOINTS_FIXED;
    case MODEL_CHUNK_FLATPOLY:
    case MODEL_CHUNK_TMAPPOLY:
        return MODEL_CHUNK_POLY_FIXED;
    case MODEL_CHUNK_SORTNORM:
        return w.version >= MODEL_CHUNK_SORT_BOX_VERSION ? MODEL_CHUNK_SORT_BOX_FIXED : MODEL_CHUNK_SORT_FIXED;
    case MODEL_CHUNK_BOUNDBOX:
        return MODEL_CHUNK_BOUNDBOX_FIXED;
    default:
        return MODEL_CHUNK_FRAME_SIZE;
    }
}

bool inside(const walk &w, const ubyte *p, int64_t bytes)
{
    return p >= w.block && bytes >= 0 && (p - w.block) + bytes <= w.size;
}

void walk_list(walk &w, model_chunk_iter &it, int depth)
{
    if (w.valid) {
        fuzz_check(depth <= MODEL_CHUNK_MAX_DEPTH, "a validated block nests its sort lists too deep");
    } else if (depth > 64) {
        return;
    }
    while (model_chunk_iter_next(&it)) {
        if (!w.valid && ++w.steps > w.max_steps) {
            return;
        }
        fuzz_check(it.offset >= 0 && it.size >= MODEL_CHUNK_FRAME_SIZE && it.offset + (int64_t)it.size <= w.size,
                   "the iterator gave a chunk outside the block");
        if (w.valid && (it.id < MODEL_CHUNK_DEFPOINTS || it.id > MODEL_CHUNK_BOUNDBOX)) {
            // A chunk of an unknown kind, walked past under these rules: a
            // validated block reaches it once at most too.
            fuzz_check(!w.reached[(size_t)it.offset], "a validated block reaches an unknown chunk twice");
            w.reached[(size_t)it.offset] = 1;
        }
        if (w.valid && it.id >= MODEL_CHUNK_DEFPOINTS && it.id <= MODEL_CHUNK_BOUNDBOX) {
            fuzz_check(!w.reached[(size_t)it.offset], "a validated block reaches a chunk twice");
            w.reached[(size_t)it.offset] = 1;
            fuzz_check(it.size >= fixed_size(w, it.id), "a validated chunk is shorter than its kind");
        }
        switch (it.id) {
        case MODEL_CHUNK_DEFPOINTS: {
            if (it.size < MODEL_CHUNK_DEFPOINTS_FIXED) {
                break;
            }
            model_defpoints def;
            model_chunk_defpoints(&it, &def);
            if (!w.valid) {
                // Only a validated block promises that the tables fit.
                break;
            }
            fuzz_check(def.vertex_count >= 0 && def.normal_total >= 0, "negative counts in a validated block");
            fuzz_check(inside(w, def.normal_counts, def.vertex_count) &&
                           inside(w, def.data, 12 * ((int64_t)def.vertex_count + def.normal_total)),
                       "validated vertex definitions run past the block");
            w.verts.assign((size_t)def.vertex_count + 1, nullptr);
            w.norms.assign((size_t)def.normal_total + 1, nullptr);
            model_chunk_defpoints_tables(&def, w.verts.data(), w.norms.data());
            for (int i = 0; i < def.vertex_count; i++) {
                fuzz_check(inside(w, w.verts[(size_t)i], 12), "a vertex outside the block");
                (void)model_chunk_vec(w.verts[(size_t)i]);
            }
            for (int i = 0; i < def.normal_total; i++) {
                fuzz_check(inside(w, w.norms[(size_t)i], 12), "a normal outside the block");
                (void)model_chunk_vec(w.norms[(size_t)i]);
            }
            w.vertices = def.vertex_count;
            w.normals = def.normal_total;
            break;
        }
        case MODEL_CHUNK_FLATPOLY:
        case MODEL_CHUNK_TMAPPOLY: {
            if (it.size < MODEL_CHUNK_POLY_FIXED) {
                break;
            }
            model_poly poly;
            model_chunk_poly(&it, &poly);
            if (!w.valid) {
                // Corners as far as the chunk holds them.
                for (int k = 0; k < poly.corner_count && k < 64; k++) {
                    if (!inside(w, poly.corners, (int64_t)(k + 1) * poly.corner_size) ||
                        (int64_t)(k + 1) * poly.corner_size + MODEL_CHUNK_POLY_FIXED > it.size) {
                        break;
                    }
                    model_poly_corner c;
                    model_chunk_poly_corner(&poly, k, &c);
                }
                break;
            }
            fuzz_check(poly.corner_count >= 3, "a validated polygon has fewer than three corners");
            fuzz_check(!poly.textured || (poly.texture >= 0 && poly.texture <= MODEL_CHUNK_MAX_TEXTURE),
                       "a validated polygon names a texture outside 0-63");
            fuzz_check(inside(w, poly.corners, (int64_t)poly.corner_count * poly.corner_size) &&
                           MODEL_CHUNK_POLY_FIXED + (int64_t)poly.corner_count * poly.corner_size <= it.size,
                       "validated corners run past their chunk");
            for (int k = 0; k < poly.corner_count; k++) {
                model_poly_corner c;
                model_chunk_poly_corner(&poly, k, &c);
                fuzz_check(c.vertex >= 0 && c.vertex < w.vertices, "a validated corner names an undefined vertex");
                fuzz_check(c.normal >= 0 && c.normal < w.normals, "a validated corner names an undefined normal");
            }
            break;
        }
        case MODEL_CHUNK_SORTNORM: {
            if (it.size < MODEL_CHUNK_SORT_FIXED) {
                break;
            }
            model_sort sort;
            model_chunk_sort(&it, &sort);
            // The lists in an order of the input's choosing: a rotation,
            // forwards or backwards.
            const int first = w.order % MODEL_SORT_LIST_COUNT;
            const bool backwards = (w.order / MODEL_SORT_LIST_COUNT) & 1;
            for (int k = 0; k < MODEL_SORT_LIST_COUNT; k++) {
                const int list = (first + (backwards ? MODEL_SORT_LIST_COUNT - k : k)) % MODEL_SORT_LIST_COUNT;
                model_chunk_iter sub;
                model_chunk_iter_sublist(&sub, &it, &sort, list, w.rules);
                walk_list(w, sub, depth + 1);
            }
            break;
        }
        case MODEL_CHUNK_BOUNDBOX: {
            if (it.size < MODEL_CHUNK_BOUNDBOX_FIXED) {
                break;
            }
            vec3d box_min, box_max;
            model_chunk_boundbox(&it, &box_min, &box_max);
            break;
        }
        default:
            break;
        }
    }
    if (w.valid) {
        fuzz_check(it.stop != MODEL_CHUNK_STOP_BROKEN, "a walk of a validated block met a broken chunk");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const std::string bytes = in.rest();
    // An exact copy, so that any read past the end is seen.
    std::vector<ubyte> block(bytes.begin(), bytes.end());
    const ubyte *start = block.empty() ? nullptr : block.data();

    walk w;
    w.block = start;
    w.size = (int)block.size();
    w.version = (mode & 1) ? 1999 : 2117;
    w.rules = RULES[(mode >> 1) & 3];
    w.order = mode >> 3;
    char error[256];
    w.valid = model_chunk_validate(start, w.size, w.version, error, (int)sizeof(error)) == 1;
    fuzz_check(w.valid || (strlen(error) > 0 && strlen(error) < sizeof(error)), "a refused block gives no reason");
    w.vertices = 0;
    w.normals = 0;
    w.reached.assign(block.size() + 1, 0);
    w.steps = 0;
    // A refused block is walked about as far as an accepted one of its size
    // could reach (each chunk takes at least a frame): its sort lists may
    // loop or fan out, and a walk bounded by a fixed count would make every
    // such input thousands of times slower than the block is long.
    w.max_steps = w.size / MODEL_CHUNK_FRAME_SIZE + 1;
    model_chunk_iter it;
    model_chunk_iter_init(&it, start, w.size, 0, w.rules);
    walk_list(w, it, 0);
    return 0;
}
