// Vertex buffers of submodels and the index-buffer cache (".ibx" files in
// the cache folder): the builder turns a submodel's textured polygons into
// one merged vertex list and one triangle index list per texture, and keeps
// both in the cache while the model file's CRC-32 stays the same.

#include "cfile/cfile.h"
#include "graphics/2d.h"
#include "model/model.h"
#include "model/modelchunk.h"
#include "model/modelinterp.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// The first four bytes of a cache file, followed by the model's CRC. model_ibx_open turns away a
// file that starts with any other value and starts a new one in its place.
const int IBX_SIGNATURE = 0x58424920;  // " IBX"
// ibx_write_vertices and ibx_read_record share this layout, with the position at byte 0, u at 12,
// v at 16 and the normal at 20. The stored CRC covers only the model file, so a layout change must
// also change the signature, or old records would still be accepted.
const int IBX_VERTEX_BYTES = 32;       // x, y, z, u, v, normal x, y, z
// The least a cache record can take per vertex (its 32 bytes and one 2-byte
// index): a count the rest of the cache cannot hold is refused before reading.
const int IBX_SAFETY_BYTES_PER_VERTEX = 34;
// Indices are stored as 16-bit values. 21845 triangles give exactly 65535 corners, whose highest
// index, 65534, still fits.
const int MAX_BUFFER_VERTICES = 65535;
// Vertex buffer format: position, normal, texture coordinates.
const int MODEL_VERTEX_FORMAT = 0x1 | 0x4 | 0x20;

// Build workspace, reused for every submodel.
struct geom_workspace {
    bool ready;
    mesh_list lists[MAX_MODEL_TEXTURES];
    // Set by count_list. It fixes the room each texture list gets before fill_list writes to it,
    // and later becomes the triangle count of the finished buffer.
    uint triangle_counts[MAX_MODEL_TEXTURES];
    mesh_list combined;
    mesh_list from_cache;  // a record read from the cache, checked before use
};
geom_workspace Geom;

// The cache file of the model being read.
struct ibx_state {
    // At most one of the two handles is open: model_ibx_open opens the write file only when no
    // usable read file is left. With both null the buffers are built without a cache.
    cfile *read;
    cfile *write;
    int64_t remaining;  // bytes of the read file not yet consumed
    char name[MODEL_FILENAME_LEN];
};
ibx_state Ibx;

// Clearing the ready flag makes a later geom_init_workspace zero the workspace again instead of
// using freed lists.
void geom_free_workspace()
{
    for (int t = 0; t < MAX_MODEL_TEXTURES; t++) {
        mesh_list_free(&Geom.lists[t]);
    }
    mesh_list_free(&Geom.combined);
    mesh_list_free(&Geom.from_cache);
    Geom.ready = false;
}

void geom_init_workspace()
{
    if (Geom.ready) {
        return;
    }
    // Zeroing comes before any list is allocated or freed, so each mesh_list starts from a known
    // empty state.
    memset((void *)&Geom, 0, sizeof(Geom));
    Geom.ready = true;
    // Kept apart from Geom.ready, which the free routine clears, so that a second initialisation
    // does not register the exit handler twice.
    static bool registered = false;
    if (!registered) {
        registered = true;
        atexit(geom_free_workspace);
    }
}

// ------------------------------------------------------------------ vertices

// The eight values that make two buffer vertices the same. Signed zeros are
// made one (they compare equal); a NaN matches only its own bit pattern, so
// every vertex finds at least itself.
struct vertex_key {
    uint bits[8];
    bool operator==(const vertex_key &o) const { return memcmp(bits, o.bits, sizeof(bits)) == 0; }
};

struct vertex_key_hash {
    size_t operator()(const vertex_key &k) const
    {
        // Mixes the eight words by exclusive-or and multiplication; unsigned overflow simply
        // wraps. A collision costs only time, because operator== decides whether two vertices are
        // the same.
        uint64_t h = 1469598103934665603ULL;
        for (uint b : k.bits) {
            h = (h ^ b) * 1099511628211ULL;
        }
        return (size_t)h;
    }
};

uint key_bits(float f)
{
    // The comparison is true for -0.0f as well, whose bits differ from those of +0.0f; without
    // this step two equal positions could get different keys.
    if (f == 0.0f) {
        f = 0.0f;
    }
    uint b;
    memcpy(&b, &f, 4);
    return b;
}

// Both merge_duplicates and the index lookup in model_build_vertex_buffers build their keys here,
// so a corner is found again only while both use the same eight values.
vertex_key key_of(const mesh_list *list, int i)
{
    const vertex &v = list->vert[i];
    const vec3d &n = list->norm[i];
    vertex_key k;
    const float values[8] = {v.world.x, v.world.y, v.world.z, v.u, v.v, n.x, n.y, n.z};
    for (int j = 0; j < 8; j++) {
        k.bits[j] = key_bits(values[j]);
    }
    return k;
}

typedef std::unordered_map<vertex_key, int, vertex_key_hash> vertex_index_map;

// Drops every vertex equal to an earlier one, keeping the order of the rest;
// index_of receives the position of each kept vertex.
void merge_duplicates(mesh_list *list, vertex_index_map *index_of)
{
    index_of->clear();
    index_of->reserve((size_t)list->n_verts);
    // Next free position in the compacted list. For the vertices A, B, A, C the kept positions are
    // A 0, B 1 and C 2; C moves from slot 3 to slot 2 and the count becomes 3.
    int kept = 0;
    for (int i = 0; i < list->n_verts; i++) {
        vertex_key k = key_of(list, i);
        if (index_of->find(k) != index_of->end()) {
            continue;
        }
        (*index_of)[k] = kept;
        // kept never exceeds i, so compacting in place overwrites only slots that have already
        // been read.
        if (kept != i) {
            list->vert[kept] = list->vert[i];
            list->norm[kept] = list->norm[i];
        }
        kept++;
    }
    list->n_verts = kept;
}

// The normal a corner takes in the buffer.
vec3d corner_normal(const ubyte *stored, const vec3d *plane_normal)
{
    vec3d n = model_chunk_vec(stored);
    // An all-zero stored normal means the corner has none of its own, so it takes the normal of
    // its polygon.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) {
        n = *plane_normal;
    }
    // Tested after the plane normal may have been substituted, so an invalid value from either
    // source ends up as the unit x axis.
    if (!vec3d_is_valid(&n)) {
        n.x = 1.0f;
        n.y = 0.0f;
        n.z = 0.0f;
    }
    vec3d_normalize_quiet(&n);
    return n;
}

// ------------------------------------------------------------------ walks

struct count_result {
    int vertices;  // the most any vertex definitions give
    int normals;
};

// First of two passes over the polygon data: it only measures, so that the lists and point tables
// can be sized before fill_list writes to them. Results accumulate in out and Geom.triangle_counts
// across the recursive calls, so both must be zero at the start.
void count_list(const ubyte *block, int size, int offset, count_result *out)
{
    model_chunk_iter it;
    model_chunk_iter_init(&it, block, size, offset, MODEL_CHUNK_STOP_ALL);
    while (model_chunk_iter_next(&it)) {
        switch (it.id) {
        case MODEL_CHUNK_DEFPOINTS: {
            model_defpoints def;
            model_chunk_defpoints(&it, &def);
            // The maximum is enough, not the sum, because fill_list loads each set of definitions
            // into the same tables over the previous one.
            out->vertices = std::max(out->vertices, def.vertex_count);
            out->normals = std::max(out->normals, def.normal_total);
            break;
        }
        case MODEL_CHUNK_TMAPPOLY: {
            model_poly poly;
            model_chunk_poly(&it, &poly);
            if (poly.corner_count >= 3 && poly.texture >= 0 && poly.texture < MAX_MODEL_TEXTURES) {
                // A polygon of n corners is cut into n - 2 triangles, so five corners count as
                // three triangles and nine list entries.
                Geom.triangle_counts[poly.texture] += (uint)(poly.corner_count - 2);
            }
            break;
        }
        case MODEL_CHUNK_SORTNORM: {
            model_sort sort;
            model_chunk_sort(&it, &sort);
            for (int list : MODEL_SORT_WALK_ORDER) {
                // List offsets are relative to the sort chunk, and zero marks a list that is
                // absent.
                if (sort.lists[list] != 0) {
                    count_list(block, size, it.offset + sort.lists[list], out);
                }
            }
            break;
        }
        default:
            break;
        }
    }
}

// Adds one corner without a bounds check, relying on the room reserved from count_list's totals.
// The corner's numbers refer to the point tables loaded last, so the matching definitions must
// have been walked already.
void append_corner(mesh_list *list, const model_poly *poly, const model_poly_corner *c)
{
    vertex *v = &list->vert[list->n_verts];
    memset((void *)v, 0, sizeof(*v));
    vec3d pos = model_chunk_vec(Interp_verts[c->vertex]);
    v->x = pos.x;
    v->y = pos.y;
    v->z = pos.z;
    v->world = pos;
    v->u = c->u;
    v->v = c->v;
    list->norm[list->n_verts] = corner_normal(Interp_norms[c->normal], &poly->normal);
    list->n_verts++;
}

// Second pass: walks the chunks in the same order as count_list and writes three vertices per
// triangle to the list of the polygon's texture.
void fill_list(const ubyte *block, int size, int offset)
{
    model_chunk_iter it;
    model_chunk_iter_init(&it, block, size, offset, MODEL_CHUNK_STOP_ALL);
    while (model_chunk_iter_next(&it)) {
        switch (it.id) {
        case MODEL_CHUNK_DEFPOINTS: {
            model_defpoints def;
            model_chunk_defpoints(&it, &def);
            model_chunk_defpoints_tables(&def, Interp_verts, Interp_norms);
            break;
        }
        case MODEL_CHUNK_TMAPPOLY: {
            model_poly poly;
            model_chunk_poly(&it, &poly);
            // Must accept exactly the polygons that count_list counted; one accepted only here
            // would write past the end of its list.
            if (poly.corner_count < 3 || poly.texture < 0 || poly.texture >= MAX_MODEL_TEXTURES) {
                break;
            }
            mesh_list *list = &Geom.lists[poly.texture];
            model_poly_corner first, a, b;
            model_chunk_poly_corner(&poly, 0, &first);
            // Cuts the polygon into a fan around corner 0: four corners give the triangles 0, 1, 2
            // and 0, 2, 3.
            for (int k = 1; k < poly.corner_count - 1; k++) {
                model_chunk_poly_corner(&poly, k, &a);
                model_chunk_poly_corner(&poly, k + 1, &b);
                append_corner(list, &poly, &first);
                append_corner(list, &poly, &a);
                append_corner(list, &poly, &b);
            }
            break;
        }
        case MODEL_CHUNK_SORTNORM: {
            model_sort sort;
            model_chunk_sort(&it, &sort);
            for (int list : MODEL_SORT_WALK_ORDER) {
                if (sort.lists[list] != 0) {
                    fill_list(block, size, it.offset + sort.lists[list]);
                }
            }
            break;
        }
        default:
            break;
        }
    }
}

// ------------------------------------------------------------------ cache

void ibx_clear()
{
    memset((void *)&Ibx, 0, sizeof(Ibx));
}

// Writes the lowest byte first whatever the byte order of the machine, so 0x01020304 is stored as
// 04 03 02 01.
void put_le32(ubyte *p, uint v)
{
    p[0] = (ubyte)v;
    p[1] = (ubyte)(v >> 8);
    p[2] = (ubyte)(v >> 16);
    p[3] = (ubyte)(v >> 24);
}

void put_float(ubyte *p, float f)
{
    uint v;
    memcpy(&v, &f, 4);
    put_le32(p, v);
}

// The vertex count and the vertices of a record, in one write.
void ibx_write_vertices(const mesh_list *list)
{
    // Four bytes for the count plus 32 per vertex, so three vertices take 100 bytes. The index
    // lists of the record are written later, texture by texture.
    std::vector<ubyte> bytes(4 + (size_t)IBX_VERTEX_BYTES * (size_t)list->n_verts);
    put_le32(bytes.data(), (uint)list->n_verts);
    ubyte *p = bytes.data() + 4;
    for (int i = 0; i < list->n_verts; i++, p += IBX_VERTEX_BYTES) {
        const vertex &v = list->vert[i];
        const vec3d &n = list->norm[i];
        const float values[8] = {v.world.x, v.world.y, v.world.z, v.u, v.v, n.x, n.y, n.z};
        for (int k = 0; k < 8; k++) {
            put_float(p + 4 * k, values[k]);
        }
    }
    cf_write(bytes.data(), 1, (int)bytes.size(), Ibx.write);
}

// The damaged or stale read file goes; the buffers are built without it.
void ibx_safety_failure()
{
    Warning("IBX: Safety Check Failure!  The file doesn't contain enough data, deleting '%s'\n", Ibx.name);
    // The name is copied because ibx_clear wipes Ibx.name before the delete needs it. With both
    // handles then null, the remaining submodels neither read nor write a cache until
    // model_ibx_open runs again.
    char name[MODEL_FILENAME_LEN];
    SAFE_STRCPY(name, Ibx.name);
    cf_close(Ibx.read);
    if (Ibx.write) {
        cf_close(Ibx.write);
    }
    ibx_clear();
    cf_delete(name, CF_TYPE_CACHE);
}

// Reads the current record of the read file: its vertices into
// Geom.from_cache and every texture's index list into indices (index_total
// entries in ascending texture order). False when the record does not fit
// what was built: a vertex count above the built list, fewer bytes than the
// record needs, or an index past its vertex count.
bool ibx_read_record(int built_vertices, int index_total, std::vector<ushort> *indices)
{
    if (Ibx.remaining < 4) {
        return false;
    }
    const int count = cf_read_int(Ibx.read);
    Ibx.remaining -= 4;
    // Merging can only shrink the list, so a record with more vertices than there are corners
    // cannot belong to this submodel.
    if (count < 0 || count > built_vertices) {
        return false;
    }
    if (Ibx.remaining < (int64_t)IBX_SAFETY_BYTES_PER_VERTEX * count) {
        return false;
    }
    // For example, 4 vertices and 6 indices need 128 + 12 = 140 bytes after the count.
    const int64_t needed = (int64_t)IBX_VERTEX_BYTES * count + 2 * (int64_t)index_total;
    if (Ibx.remaining < needed) {
        return false;
    }
    std::vector<ubyte> bytes((size_t)needed);
    if (needed > 0 && cf_read(bytes.data(), 1, (int)needed, Ibx.read) != (int)needed) {
        return false;
    }
    mesh_list *list = &Geom.from_cache;
    mesh_list_allocate(list, count);
    const ubyte *p = bytes.data();
    for (int i = 0; i < count; i++, p += IBX_VERTEX_BYTES) {
        vertex *v = &list->vert[i];
        memset((void *)v, 0, sizeof(*v));
        v->world = model_chunk_vec(p);
        v->x = v->world.x;
        v->y = v->world.y;
        v->z = v->world.z;
        v->u = model_chunk_float(p + 12);
        v->v = model_chunk_float(p + 16);
        list->norm[i] = model_chunk_vec(p + 20);
    }
    list->n_verts = count;
    indices->resize((size_t)index_total);
    for (int k = 0; k < index_total; k++, p += 2) {
        const ushort index = (ushort)(p[0] | (p[1] << 8));
        // Checked before the buffers are made, so no index from disk can point outside the vertex
        // list it came with.
        if (index >= count) {
            return false;
        }
        (*indices)[(size_t)k] = index;
    }
    // Leaves the file position and the remaining count at the start of the next submodel's record.
    Ibx.remaining -= needed;
    return true;
}

}  // namespace

// Call before building a model's submodels and follow with model_ibx_close. Records carry no
// submodel number and are read in sequence, so the submodels must be built in the same order when
// the cache is written and when it is read.
void model_ibx_open(uint model_crc, const char *filename)
{
    const uint crc = model_crc;
    if (Ibx.read) {
        cf_close(Ibx.read);
    }
    if (Ibx.write) {
        cf_close(Ibx.write);
    }
    ibx_clear();

    SAFE_STRCPY(Ibx.name, filename ? filename : "");
    // Cuts at the first dot, not the last: "a.b.pof" becomes "a.ibx".
    char *dot = strchr(Ibx.name, '.');
    if (dot) {
        *dot = '\0';
    }
    // Leaves room for the four characters of the extension and the terminator; a longer name goes
    // without a cache.
    if (strlen(Ibx.name) + 4 >= sizeof(Ibx.name)) {
        ibx_clear();
        return;
    }
    strcat(Ibx.name, ".ibx");

    Ibx.read = cf_open(Ibx.name, "rb", CFILE_NORMAL, CF_TYPE_CACHE);
    if (Ibx.read && cf_length(Ibx.read) <= 0) {
        cf_close(Ibx.read);
        Ibx.read = nullptr;
    }
    if (Ibx.read) {
        Ibx.remaining = cf_length(Ibx.read);
        const int signature = cf_read_int(Ibx.read);
        Ibx.remaining -= 4;
        bool good = signature == IBX_SIGNATURE;
        if (good) {
            const uint file_crc = cf_read_uint(Ibx.read);
            Ibx.remaining -= 4;
            // Besides a matching CRC this needs the full eight-byte header, since a shorter file
            // would leave the remaining count negative.
            good = file_crc == crc && Ibx.remaining >= 0;
        }
        if (!good) {
            cf_close(Ibx.read);
            Ibx.read = nullptr;
            Ibx.remaining = 0;
        }
    }
    // Reached when the file is absent, empty or stale. Opening with "wb" empties an old file, and
    // the builder then adds one record per submodel that has textured triangles.
    if (!Ibx.read) {
        Ibx.write = cf_open(Ibx.name, "wb", CFILE_NORMAL, CF_TYPE_CACHE);
        if (Ibx.write) {
            cf_write_int(IBX_SIGNATURE, Ibx.write);
            cf_write_uint(crc, Ibx.write);
        }
    }
}

void model_ibx_close()
{
    if (Ibx.read) {
        cf_close(Ibx.read);
    }
    if (Ibx.write) {
        cf_close(Ibx.write);
    }
    ibx_clear();
}

// Counts, fills one list per texture, joins the lists, then takes vertices and indices from the
// cache or from merging. A submodel without data or textured triangles keeps vertex_buffer at -1
// and uses no cache record, either when writing or when reading.
void model_build_vertex_buffers(submodel_info *sm, loaded_model *pm)
{
    geom_init_workspace();
    sm->vertex_buffer = -1;
    for (int t = 0; t < MAX_MODEL_TEXTURES; t++) {
        Geom.lists[t].n_verts = 0;
        Geom.triangle_counts[t] = 0;
    }
    if (!sm->data || sm->data_size <= 0) {
        return;
    }

    count_result counts = {0, 0};
    count_list(sm->data, sm->data_size, 0, &counts);
    int64_t total_triangles = 0;
    for (int t = 0; t < MAX_MODEL_TEXTURES; t++) {
        total_triangles += Geom.triangle_counts[t];
    }
    if (total_triangles < 1) {
        return;
    }
    const int64_t total_corners = 3 * total_triangles;
    // The limit applies to corners before merging, so a submodel can exceed it even if its merged
    // vertices would fit.
    if (total_corners > MAX_BUFFER_VERTICES) {
        Error("Unable to generate vertex buffer data because model '%s' with %i verts is over the maximum of %i "
              "verts!\n",
              pm->filename, (int)std::min<int64_t>(total_corners, INT32_MAX), MAX_BUFFER_VERTICES);
    }

    for (int t = 0; t < MAX_MODEL_TEXTURES; t++) {
        mesh_list_allocate(&Geom.lists[t], 3 * (int)Geom.triangle_counts[t]);
        Geom.lists[t].n_verts = 0;
    }
    // The tables must hold the largest set of definitions before fill_list loads any of them.
    model_interp_ensure_buffers(counts.vertices, counts.normals, 0);
    fill_list(sm->data, sm->data_size, 0);

    mesh_list *combined = &Geom.combined;
    mesh_list_allocate(combined, (int)total_corners);
    combined->n_verts = 0;
    for (int t = 0; t < MAX_MODEL_TEXTURES; t++) {
        const mesh_list *list = &Geom.lists[t];
        if (list->n_verts > 0) {
            memcpy((void *)(combined->vert + combined->n_verts), list->vert, sizeof(vertex) * (size_t)list->n_verts);
            memcpy((void *)(combined->norm + combined->n_verts), list->norm, sizeof(vec3d) * (size_t)list->n_verts);
            combined->n_verts += list->n_verts;
        }
    }
    // Still the unmerged corner count. It is both the upper limit for a cached vertex count and
    // the exact number of indices, hence its use for both arguments below.
    const int built_vertices = combined->n_verts;

    // The cached record, when there is one and it fits.
    std::vector<ushort> cached_indices;
    mesh_list *buffer_list = combined;
    if (Ibx.read) {
        if (ibx_read_record(built_vertices, built_vertices, &cached_indices)) {
            buffer_list = &Geom.from_cache;
        } else {
            ibx_safety_failure();
            // A record that fails on a bad index has already resized this vector. Left filled, it
            // would be taken for valid cached indices further down.
            cached_indices.clear();
        }
    }

    vertex_index_map index_of;
    if (buffer_list == combined) {
        // Works on the joined copy; the lists per texture keep all their corners, which are looked
        // up in index_of below.
        merge_duplicates(combined, &index_of);
        if (Ibx.write) {
            ibx_write_vertices(combined);
        }
    }

    sm->vertex_buffer = gr_screen.gf_make_vertex_buffer ? gr_screen.gf_make_vertex_buffer(buffer_list, MODEL_VERTEX_FORMAT)
                                                        : -1;
    if (sm->vertex_buffer < 0) {
        Error("Could not generate model->indexed_vertex_buffer");
    }

    // Runs on across the textures, because the cached indices of all lists lie end to end in
    // ascending texture order.
    size_t cursor = 0;
    for (int t = 0; t < MAX_MODEL_TEXTURES; t++) {
        const mesh_list *list = &Geom.lists[t];
        if (list->n_verts <= 0) {
            continue;
        }
        buffer_data bd;
        bd.texture = t;
        bd.triangle_count = Geom.triangle_counts[t];
        bd.index_list = (ushort *)mem_alloc(sizeof(ushort) * (size_t)list->n_verts);
        for (int k = 0; k < list->n_verts; k++) {
            ushort index;
            if (!cached_indices.empty()) {
                index = cached_indices[cursor++];
            } else {
                auto found = index_of.find(key_of(list, k));
                index = (ushort)(found != index_of.end() ? found->second : 0);
            }
            bd.index_list[k] = index;
        }
        // Follows the vertices written above, in the same texture order in which ibx_read_record
        // expects the indices.
        if (Ibx.write && cached_indices.empty()) {
            std::vector<ubyte> bytes(2 * (size_t)list->n_verts);
            for (int k = 0; k < list->n_verts; k++) {
                bytes[2 * (size_t)k] = (ubyte)bd.index_list[k];
                bytes[2 * (size_t)k + 1] = (ubyte)(bd.index_list[k] >> 8);
            }
            cf_write(bytes.data(), 1, (int)bytes.size(), Ibx.write);
        }
        sm->buffers = (buffer_data *)mem_realloc(sm->buffers, sizeof(buffer_data) * (size_t)(sm->buffer_count + 1));
        // The copied entry carries the index_list pointer with it, so the submodel now holds that
        // allocation.
        sm->buffers[sm->buffer_count++] = bd;
    }
}
