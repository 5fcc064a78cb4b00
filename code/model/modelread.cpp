// Reading ".tof" model files: the chunk frame, the header, submodels and
// textures, and every point, bank, dock, path and mesh chunk. Every count is
// checked against what is left of its chunk and every index against the list
// it refers to before anything is stored; a file that fails a check is
// refused whole with a message naming the file and the fault.

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "model/model.h"
#include "model/modelchunk.h"
#include "parse/textutil.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// Packs four characters into an int, first character lowest, the same byte order field_at uses for
// file data, so an id read from the file compares directly. "HDR2" (0x48 0x44 0x52 0x32) becomes
// 0x32524448. The array type accepts four-character literals only, which is why "EYE " carries a
// trailing blank.
constexpr int chunk_id(const char (&id)[5])
{
    return (int)((uint)(ubyte)id[0] | ((uint)(ubyte)id[1] << 8) | ((uint)(ubyte)id[2] << 16) |
                 ((uint)(ubyte)id[3] << 24));
}

const int ID_HDR2 = chunk_id("HDR2");
const int ID_OBJ2 = chunk_id("OBJ2");
const int ID_TXTR = chunk_id("TXTR");
const int ID_ACEN = chunk_id("ACEN");
const int ID_SPCL = chunk_id("SPCL");
const int ID_GPNT = chunk_id("GPNT");
const int ID_MPNT = chunk_id("MPNT");
const int ID_TGUN = chunk_id("TGUN");
const int ID_TMIS = chunk_id("TMIS");
const int ID_DOCK = chunk_id("DOCK");
const int ID_FUEL = chunk_id("FUEL");
const int ID_SHLD = chunk_id("SHLD");
const int ID_EYE = chunk_id("EYE ");
const int ID_INSG = chunk_id("INSG");
const int ID_PATH = chunk_id("PATH");
const int ID_GLOW = chunk_id("GLOW");

// Versions at which the layout changes.
const int VERSION_HEADER_MASS_BLOCK = 1903;
const int VERSION_PATH_PARENT = 2002;
const int VERSION_THRUSTER_RADIUS = 2005;
const int VERSION_HEADER_LIGHTS = 2007;
const int VERSION_HEADER_MASS = 2009;
const int VERSION_HEADER_CROSS_SECTIONS = 2014;
const int VERSION_THRUSTER_PROPERTIES = 2117;

// The smallest "OBJ2" chunk (frame included): every submodel the header
// announces needs one, which bounds the submodel count by the file size.
const int OBJ2_MIN_CHUNK = 8 + 88;

const char UNKNOWN_SUBMODEL_NAME[] = "unknown object name";

// State shared by the readers of one file. Each reader advances pos and must stay below chunk_end;
// the loop in read_model_file sets both for every chunk. Once failed is set, the read functions
// return zeros and no longer move pos, so a reader may finish a short run of reads and test failed
// afterwards.
struct tof_reader {
    const ubyte *data;  // the whole file, read at once
    const char *filename;
    loaded_model *pm;
    int n_subsystems;
    model_subsystem_info *subsystems;
    // Number of bytes really read, which can be less than the length the file layer reported.
    int file_length;
    int pos;  // our position in the file, kept beside the file layer's
    // Offset of the chunk's first content byte; the frame of id and length lies in the 8 bytes
    // before it, hence the "- 8" in messages.
    int chunk_start;
    int chunk_end;
    char chunk_name[5];
    bool failed;
    ubyte *submodel_seen;  // per submodel: its "OBJ2" chunk was read
};

void refuse(tof_reader *r, const char *format, ...) ENGINE_PRINTF(2, 3);
// Records the first fault and reports it both as a Warning and on stderr. Later calls return at
// once, so follow-on faults caused by zeros read after a failure do not hide the real reason.
void refuse(tof_reader *r, const char *format, ...)
{
    if (r->failed) {
        return;
    }
    r->failed = true;
    char reason[256];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof(reason), format, args);
    va_end(args);
    Warning("Model file <%s> refused: %s", r->filename, reason);
    fprintf(stderr, "Model file <%s> refused: %s\n", r->filename, reason);
}

// True when n more bytes of the current chunk can be read.
bool have(tof_reader *r, int64_t n)
{
    if (r->failed) {
        return false;
    }
    // The sum is made in 64 bits, so a huge n from the file cannot wrap round and pass the test. A
    // read that ends exactly at chunk_end is allowed.
    if ((int64_t)r->pos + n > r->chunk_end) {
        refuse(r, "chunk '%s' at offset %d ends inside its contents", r->chunk_name, r->chunk_start - 8);
        return false;
    }
    return true;
}

// A little-endian 32-bit field at the file offset (the caller checked it).
uint field_at(const tof_reader *r, int offset)
{
    const ubyte *p = r->data + offset;
    return (uint)p[0] | (uint)p[1] << 8 | (uint)p[2] << 16 | (uint)p[3] << 24;
}

// Returns 0 on failure, which is also a valid value; callers that act on the result must look at
// failed, directly or through count_ok or submodel_ok.
int read_int(tof_reader *r)
{
    if (!have(r, 4)) {
        return 0;
    }
    const int v = (int)field_at(r, r->pos);
    r->pos += 4;
    return v;
}

float read_float(tof_reader *r)
{
    if (!have(r, 4)) {
        return 0.0f;
    }
    const uint bits = field_at(r, r->pos);
    r->pos += 4;
    float f;
    // Copies the bit pattern instead of casting the pointer, which would break the aliasing rules
    // of the language. Not-a-number and infinite values pass through unchanged.
    memcpy(&f, &bits, sizeof(f));
    return f;
}

void read_vector(tof_reader *r, vec3d *v)
{
    // Checks all 12 bytes first, so a vector cut short comes out as zero and not as a mix of read
    // and missing parts.
    if (!have(r, 12)) {
        *v = vmd_zero_vector;
        return;
    }
    v->x = read_float(r);
    v->y = read_float(r);
    v->z = read_float(r);
}

// Moves past n bytes of the chunk without keeping them.
void skip_bytes(tof_reader *r, int64_t n)
{
    if (!have(r, n)) {
        return;
    }
    r->pos += (int)n;
}

// A length-prefixed string; at most size - 1 characters are kept.
void read_string(tof_reader *r, char *buf, int size)
{
    buf[0] = '\0';
    int length = read_int(r);
    if (r->failed) {
        return;
    }
    // Must come before have(), which would let a negative length through, since it only tests the
    // upper end.
    if (length < 0) {
        refuse(r, "chunk '%s' holds a string of negative length %d", r->chunk_name, length);
        return;
    }
    if (!have(r, length)) {
        return;
    }
    int keep = length < size - 1 ? length : size - 1;
    if (keep > 0) {
        memcpy(buf, r->data + r->pos, (size_t)keep);
    }
    buf[keep] = '\0';
    r->pos += keep;
    if (length > keep) {
        skip_bytes(r, length - keep);
    }
}

// A count read from the file (what: the items, plural): not negative, not above limit (limit < 0: no
// fixed limit) and small enough that count items of at least item_size bytes
// fit in what is left of the chunk.
bool count_ok(tof_reader *r, int count, int item_size, int limit, const char *what)
{
    if (r->failed) {
        return false;
    }
    if (count < 0) {
        refuse(r, "chunk '%s' gives a negative count of %s (%d)", r->chunk_name, what, count);
        return false;
    }
    if (limit >= 0 && count > limit) {
        refuse(r, "chunk '%s' gives %d %s; at most %d are allowed", r->chunk_name, count, what, limit);
        return false;
    }
    // Multiplied in 64 bits: 536870912 items of 24 bytes would wrap to 0 in 32 bits and seem to
    // fit.
    if ((int64_t)count * item_size > (int64_t)(r->chunk_end - r->pos)) {
        refuse(r, "chunk '%s' gives %d %s, more than its %d remaining bytes can hold", r->chunk_name, count, what,
               r->chunk_end - r->pos);
        return false;
    }
    return true;
}

// A submodel number read from the file (-1 allowed when allow_none).
bool submodel_ok(tof_reader *r, int n, bool allow_none, const char *what)
{
    if (r->failed) {
        return false;
    }
    if (allow_none && n == -1) {
        return true;
    }
    if (n < 0 || n >= r->pm->submodel_count) {
        refuse(r, "chunk '%s': %s names submodel %d; the model has %d", r->chunk_name, what, n,
               r->pm->submodel_count);
        return false;
    }
    return true;
}

// Gives null for an empty list; the loops over such a list then run zero times. T must be a type
// for which all-zero bytes are a valid start, since no constructor runs.
template <typename T> T *alloc_zeroed(int count)
{
    if (count < 1) {
        return nullptr;
    }
    T *list = (T *)mem_alloc(sizeof(T) * (size_t)count);
    memset((void *)list, 0, sizeof(T) * (size_t)count);
    return list;
}

void drop_leading_dollar(char *name)
{
    if (name[0] == '$') {
        // Moves strlen(name) bytes starting at the second character, which takes the terminator
        // along: for "$abc" the four bytes are 'a', 'b', 'c' and the zero. memmove is needed
        // because the ranges overlap.
        memmove(name, name + 1, strlen(name));
    }
}

// The value of key in a properties text into out (capacity size); 0 when the
// key is absent (out empty). The value starts after blanks and '=' that
// follow the key and runs to the first control character; skip_first passes
// over the character right after the key first.
int prop_value(const char *props, const char *key, char *out, int size, bool skip_first)
{
    if (size > 0) {
        out[0] = '\0';
    }
    // Finds the first occurrence of the key anywhere in the text, with case significant. For
    // "$special: subsystem" and skip_first, the colon is passed over, then the blank, and the
    // value is "subsystem".
    const char *p = strstr(props, key);
    if (!p) {
        return 0;
    }
    p += strlen(key);
    // Stops at the terminator, so a key at the very end of the text gives an empty value but still
    // counts as present.
    if (skip_first && *p) {
        p++;
    }
    while (*p == ' ' || *p == '\t' || *p == '=') {
        p++;
    }
    int n = 0;
    while (p[n] && !iscntrl((ubyte)p[n])) {
        n++;
    }
    // A value too long for out is cut without notice; the return value is 1 all the same.
    if (size > 0) {
        int keep = n < size - 1 ? n : size - 1;
        memcpy(out, p, (size_t)keep);
        out[keep] = '\0';
    }
    return 1;
}

// Three comma-separated numbers after key ("$box_min:"): the first after the
// character that follows the colon, the next two after the following commas.
// Numbers the text does not give keep the default.
void prop_three_numbers(const char *props, const char *key, vec3d *out, const vec3d *deflt)
{
    *out = *deflt;
    const char *p = strstr(props, key);
    if (!p) {
        return;
    }
    p += strlen(key);
    if (*p) {
        p++;
    }
    out->x = (float)atof(p);
    p = strchr(p, ',');
    if (!p) {
        return;
    }
    // The increment steps over the comma just found, so the next strchr looks for the following
    // one.
    out->y = (float)atof(++p);
    p = strchr(p, ',');
    if (!p) {
        return;
    }
    out->z = (float)atof(++p);
}

// The first definition whose subobj_name matches name (plural ignored).
model_subsystem_info *find_subsystem_by_name(tof_reader *r, const char *name)
{
    for (int i = 0; i < r->n_subsystems; i++) {
        // The comparison returns 0 for a match. With several matching definitions the first is
        // taken, and the others stay unbound.
        if (!name_cmp_ignore_plural(r->subsystems[i].subobj_name, name)) {
            return &r->subsystems[i];
        }
    }
    return nullptr;
}

// Ties a subsystem definition to a place in this model: a submodel number, or -1 when a special
// point gives the place. pm->id must be set before the file is read, because it is stored here as
// the model number.
void bind_subsystem(tof_reader *r, model_subsystem_info *psub, int subobj_num, const vec3d *position, float radius,
                    const char *props, const char *bound_name)
{
    psub->subobj_num = subobj_num;
    // Starts without a barrel; read_turret_banks fills it in when a turret bank names this
    // submodel.
    psub->turret_barrel_submodel = -1;
    psub->model_num = r->pm->id;
    psub->position = *position;
    psub->radius = radius;
    model_parse_subsystem_properties(psub, props, bound_name);
    // Replaces the definition's name with the file's spelling, as the two may differ in the plural
    // that the lookup ignores.
    SAFE_STRCPY(psub->subobj_name, bound_name);
}

// ------------------------------------------------------------------ header

void read_header(tof_reader *r)
{
    loaded_model *pm = r->pm;
    // A submodel list that already exists is the sign that a header was read, so the model must be
    // handed in with this pointer null. A second header would replace lists that submodels read so
    // far already fill.
    if (pm->submodels) {
        refuse(r, "a second 'HDR2' header chunk at offset %d", r->chunk_start - 8);
        return;
    }
    pm->radius = read_float(r);
    pm->flags = read_int(r);
    int count = read_int(r);
    if (r->failed) {
        return;
    }
    // At least one submodel is required; a count of zero would leave the list null and look like a
    // missing header later on.
    if (count < 1) {
        refuse(r, "the header gives %d submodels", count);
        return;
    }
    // Compared with the bytes after this chunk, not inside it, because the submodels come in
    // chunks of their own. This keeps a false count from causing a huge allocation.
    if ((int64_t)count * OBJ2_MIN_CHUNK > (int64_t)(r->file_length - r->chunk_end)) {
        refuse(r, "the header gives %d submodels, more than the rest of the file can hold", count);
        return;
    }
    pm->submodel_count = count;
    pm->submodels = alloc_zeroed<submodel_info>(count);
    r->submodel_seen = alloc_zeroed<ubyte>(count);
    for (int i = 0; i < count; i++) {
        // Zeroed memory would name submodel 0 as the parent and buffer 0 as the vertex buffer, so
        // both start at -1.
        pm->submodels[i].parent = -1;
        pm->submodels[i].vertex_buffer = -1;
    }

    read_vector(r, &pm->box_min);
    read_vector(r, &pm->box_max);
    model_box_corners(&pm->box_min, &pm->box_max, pm->box_corners);

    int n = read_int(r);
    if (!count_ok(r, n, 4, MAX_MODEL_DETAIL_LEVELS, "detail levels")) {
        return;
    }
    pm->detail_level_count = n;
    for (int i = 0; i < n; i++) {
        // The number is stored first and tested next. A bad one stays in the array, but the file
        // is then refused.
        pm->detail_level_roots[i] = read_int(r);
        if (!submodel_ok(r, pm->detail_level_roots[i], false, "a detail level root")) {
            return;
        }
        pm->detail_distances[i] = 0.0f;
    }

    n = read_int(r);
    if (!count_ok(r, n, 4, MAX_MODEL_DEBRIS, "debris pieces")) {
        return;
    }
    pm->debris_count = n;
    for (int i = 0; i < n; i++) {
        pm->debris_submodels[i] = read_int(r);
        if (!submodel_ok(r, pm->debris_submodels[i], false, "a debris piece")) {
            return;
        }
    }

    // These files carry no mass fields, so nothing is read here: mass is 50, the centre is the
    // origin, and the inertia matrix is the identity scaled by 0.001.
    if (pm->version < VERSION_HEADER_MASS_BLOCK) {
        pm->mass = 50.0f;
        pm->mass_centre = vmd_zero_vector;
        matrix_set_identity(&pm->inertia);
        vec3d_scale(&pm->inertia.rvec, 0.001f);
        vec3d_scale(&pm->inertia.uvec, 0.001f);
        vec3d_scale(&pm->inertia.fvec, 0.001f);
    } else {
        float mass_or_volume = read_float(r);
        read_vector(r, &pm->mass_centre);
        read_vector(r, &pm->inertia.rvec);
        read_vector(r, &pm->inertia.uvec);
        read_vector(r, &pm->inertia.fvec);
        if (pm->version < VERSION_HEADER_MASS) {
            // Older files hold a volume; the mass follows the old area rule
            // and the inertia rows were stored per unit of volume.
            float volume = mass_or_volume;
            // A volume of 1000 gives a mass of about 465, and the inertia rows are then multiplied
            // by 1000 / 465, about 2.15.
            pm->mass = (float)(4.65 * pow((double)volume, 0.6667));
            float scale = volume / pm->mass;
            vec3d_scale(&pm->inertia.rvec, scale);
            vec3d_scale(&pm->inertia.uvec, scale);
            vec3d_scale(&pm->inertia.fvec, scale);
        } else {
            pm->mass = mass_or_volume;
        }
    }

    // Cross sections come before the lights in the chunk although they joined the layout at a
    // later version, so these two blocks must keep this order.
    if (pm->version >= VERSION_HEADER_CROSS_SECTIONS) {
        n = read_int(r);
        // Zero or a negative number means no cross sections here, and reading goes on; count_ok
        // would refuse a negative one.
        if (n > 0) {
            if (!count_ok(r, n, 8, -1, "cross sections")) {
                return;
            }
            pm->cross_sections = alloc_zeroed<model_cross_section>(n);
            pm->cross_section_count = n;
            for (int i = 0; i < n; i++) {
                pm->cross_sections[i].depth = read_float(r);
                pm->cross_sections[i].radius = read_float(r);
            }
        }
    }

    if (pm->version >= VERSION_HEADER_LIGHTS) {
        n = read_int(r);
        if (!count_ok(r, n, 16, -1, "lights")) {
            return;
        }
        pm->light_points = alloc_zeroed<model_light>(n);
        pm->light_point_count = n;
        for (int i = 0; i < n; i++) {
            read_vector(r, &pm->light_points[i].position);
            pm->light_points[i].type = read_int(r);
            pm->light_points[i].value = 0;
        }
    }
}

// --------------------------------------------------------------- submodels

void read_submodel(tof_reader *r)
{
    loaded_model *pm = r->pm;
    // The list this chunk fills is allocated by read_header, so the header has to come first.
    if (!pm->submodels) {
        refuse(r, "an 'OBJ2' chunk comes before the 'HDR2' header");
        return;
    }
    int s = read_int(r);
    if (!submodel_ok(r, s, false, "the submodel chunk")) {
        return;
    }
    // A second chunk for the same submodel would overwrite the pointer to the data block allocated
    // for the first.
    if (r->submodel_seen[s]) {
        refuse(r, "submodel %d is given by two 'OBJ2' chunks", s);
        return;
    }
    r->submodel_seen[s] = 1;
    submodel_info *sm = &pm->submodels[s];

    sm->radius = read_float(r);
    sm->parent = read_int(r);
    if (!submodel_ok(r, sm->parent, true, "the parent of a submodel")) {
        return;
    }
    // Catches the shortest loop at once. Longer ones can be seen only when all parents are known,
    // so check_whole_model looks for them.
    if (sm->parent == s) {
        refuse(r, "submodel %d is its own parent", s);
        return;
    }
    read_vector(r, &sm->offset);
    read_vector(r, &sm->geometric_centre);
    read_vector(r, &sm->box_min);
    read_vector(r, &sm->box_max);
    model_box_corners(&sm->box_min, &sm->box_max, sm->box_corners);
    read_string(r, sm->name, MODEL_NAME_LEN);
    // The properties text lives only as long as this call; what is needed later is taken from it
    // into the submodel or the bound subsystem.
    char props[MODEL_PROPERTIES_LEN];
    read_string(r, props, MODEL_PROPERTIES_LEN);
    sm->movement_type = read_int(r);
    sm->movement_axis = read_int(r);
    int reserved = read_int(r);
    if (r->failed) {
        return;
    }
    if (reserved > 0) {
        Error("Model file <%s> holds a chunked submodel (submodel %d), a layout this program does not read",
              r->filename, s);
    }
    int data_size = read_int(r);
    if (r->failed) {
        return;
    }
    // Negative sizes must be turned away before have(), which would accept them, and before the
    // conversion to size_t, which would make them enormous.
    if (data_size < 0) {
        refuse(r, "submodel %d has a data block of negative size %d", s, data_size);
        return;
    }
    if (!have(r, data_size)) {
        return;
    }
    sm->data_size = data_size;
    if (data_size > 0) {
        // The submodel gets its own copy, since the file buffer is used again for the next model.
        sm->data = (ubyte *)mem_alloc((size_t)data_size);
        memcpy(sm->data, r->data + r->pos, (size_t)data_size);
        r->pos += data_size;
    }
    // Every walker of the block trusts it from here on.
    char block_fault[200];
    // Runs for an empty block too, with a null pointer and size 0, so the validator decides
    // whether a submodel may have no data. It must come before model_build_vertex_buffers, which
    // is handed this submodel.
    if (!model_chunk_validate(sm->data, sm->data_size, r->pm->version, block_fault, sizeof(block_fault))) {
        refuse(r, "submodel %d has a broken data block: %s", s, block_fault);
        return;
    }

    // Only submodels marked as subsystems, turret parts and triggered parts
    // keep the rotation the file gives them.
    if (sm->movement_type == MODEL_MOVE_ROTATE) {
        // The words are matched with case, anywhere in the name, and the turret words win: a name
        // holding both "turret" and "thruster" becomes a turret. Types other than plain rotation
        // are not touched by this block.
        if (strstr(sm->name, "turret") || strstr(sm->name, "gun") || strstr(sm->name, "cannon")) {
            sm->movement_type = MODEL_MOVE_TURRET;
        } else if (strstr(sm->name, "thruster")) {
            sm->movement_type = MODEL_MOVE_NONE;
            sm->movement_axis = MODEL_AXIS_NONE;
        } else if (strstr(props, "$triggered:")) {
            sm->movement_type = MODEL_MOVE_TRIGGERED;
        }
    }
    // Done after the name tests above but before the subsystem lookup, which therefore searches
    // for the placeholder when the file gives no name.
    if (!sm->name[0]) {
        SAFE_STRCPY(sm->name, UNKNOWN_SUBMODEL_NAME);
    }

    char special[MODEL_PROPERTIES_LEN];
    bool is_subsystem = false;
    if (prop_value(props, "$special", special, sizeof(special), true)) {
        if (!strcasecmp(special, "subsystem")) {
            is_subsystem = true;
            if (r->n_subsystems > 0 && r->subsystems) {
                model_subsystem_info *psub = find_subsystem_by_name(r, sm->name);
                // A submodel marked as a subsystem that no definition matches is no error; it just
                // stays unbound and keeps its rotation.
                if (psub) {
                    bind_subsystem(r, psub, s, &sm->offset, sm->radius, props, sm->name);
                }
            }
        } else if (!strcasecmp(special, "no_rotate")) {
            sm->movement_type = MODEL_MOVE_NONE;
            sm->movement_axis = MODEL_AXIS_NONE;
        }
    }
    // Turrets and triggered parts were given another type above, so this stops just the plain
    // rotators without the subsystem mark. A rotating "dish" with "$special=subsystem" goes on
    // turning; without it the dish stands still.
    if (sm->movement_type == MODEL_MOVE_ROTATE && !is_subsystem) {
        sm->movement_type = MODEL_MOVE_NONE;
        sm->movement_axis = MODEL_AXIS_NONE;
    }

    // Rotation is on unless the property is present; any value after the key is ignored.
    sm->gun_rotation = strstr(props, "$gun_rotation:") ? 0 : 1;

    const char *detail_box = strstr(props, "$detail_box:");
    if (detail_box) {
        detail_box += strlen("$detail_box:");
        if (*detail_box) {
            // Steps over the one character after the colon, as prop_three_numbers does, before the
            // number is read.
            detail_box++;
        }
        sm->detail_box = atoi(detail_box);
        // Without its own limits, the detail box falls back to the submodel's bounding box, which
        // has been read by this point.
        prop_three_numbers(props, "$box_min:", &sm->detail_box_min, &sm->box_min);
        prop_three_numbers(props, "$box_max:", &sm->detail_box_max, &sm->box_max);
    }

    sm->angles.p = 0.0f;
    sm->angles.b = 0.0f;
    sm->angles.h = 0.0f;
    sm->is_thruster = strstr(sm->name, "thruster") ? 1 : 0;
    sm->blown_off_at_start = strstr(sm->name, "-destroyed") ? 1 : 0;

    // Comes last, when the data block is validated and the fields are filled. The call falls
    // between model_ibx_open and model_ibx_close in read_model_file, which opens under the same
    // switch.
    if (!Cmdline_nohtl) {
        model_build_vertex_buffers(sm, pm);
    }
}

void read_textures(tof_reader *r)
{
    int n = read_int(r);
    // Each texture needs at least the 4 bytes of its name length. An empty name is passed on like
    // any other, so slot numbers stay in step with the file.
    if (!count_ok(r, n, 4, MAX_MODEL_TEXTURES, "textures")) {
        return;
    }
    for (int i = 0; i < n && !r->failed; i++) {
        char name[MODEL_TEXTURE_FILE_LEN - 1];
        read_string(r, name, (int)sizeof(name));
        if (!r->failed) {
            model_load_texture(r->pm, i, name);
        }
    }
    r->pm->texture_count = n;
}

// ----------------------------------------------------------- special points

void read_special_points(tof_reader *r)
{
    loaded_model *pm = r->pm;
    int n = read_int(r);
    // The least size of a point is 24 bytes: two empty strings at 4 each, a vector of 12 and a
    // radius of 4.
    if (!count_ok(r, n, 24, -1, "special points")) {
        return;
    }
    for (int i = 0; i < n && !r->failed; i++) {
        char name[MODEL_NAME_LEN];
        char props[MODEL_PROPERTIES_LEN];
        vec3d point;
        read_string(r, name, MODEL_NAME_LEN);
        read_string(r, props, MODEL_PROPERTIES_LEN);
        read_vector(r, &point);
        float radius = read_float(r);
        if (r->failed) {
            return;
        }
        // Split planes are plain data, not places for subsystems: just the z coordinate is kept,
        // and the continue leaves out the binding below.
        if (strstr(name, "$split")) {
            if (pm->split_plane_count < MAX_SPLIT_PLANES) {
                pm->split_planes[pm->split_plane_count++] = point.z;
            } else {
                Warning("Model %s has more than %d split planes; '%s' is ignored", pm->filename, MAX_SPLIT_PLANES,
                        name);
            }
            continue;
        }
        char special[MODEL_PROPERTIES_LEN];
        bool has_special = prop_value(props, "$special", special, sizeof(special), true) != 0;
        // An explicit "$special" decides alone. The two engine names count only when that property
        // is absent, so "$enginelarge" with "$special=other" is not bound.
        bool bind = has_special ? !strcasecmp(special, "subsystem")
                                : (strstr(name, "$enginelarge") || strstr(name, "$enginehuge"));
        // Each point has been read completely by now, so skipping it leaves the position at the
        // next one.
        if (!bind || r->n_subsystems < 1 || !r->subsystems) {
            continue;
        }
        // Point names carry a leading '$' that subsystem names do not.
        const char *bound_name = name[0] ? name + 1 : name;
        model_subsystem_info *psub = find_subsystem_by_name(r, bound_name);
        if (psub) {
            // Passes -1 because a point belongs to no submodel; position and radius come from the
            // point itself.
            bind_subsystem(r, psub, -1, &point, radius, props, bound_name);
        }
    }
}

// ---------------------------------------------------------------- banks

void read_fire_banks(tof_reader *r, model_fire_bank **list, int *count, const char *what)
{
    mem_free(*list);
    *list = nullptr;
    *count = 0;
    int n = read_int(r);
    if (!count_ok(r, n, 4, -1, what)) {
        return;
    }
    *list = alloc_zeroed<model_fire_bank>(n);
    *count = n;
    for (int i = 0; i < n && !r->failed; i++) {
        model_fire_bank *bank = &(*list)[i];
        int slots = read_int(r);
        // A slot is a point and a normal, 12 bytes each. The upper limit protects the arrays
        // inside the bank.
        if (!count_ok(r, slots, 24, MAX_MODEL_BANK_SLOTS, "bank slots")) {
            return;
        }
        bank->slot_count = slots;
        for (int j = 0; j < slots; j++) {
            read_vector(r, &bank->points[j]);
            read_vector(r, &bank->normals[j]);
        }
    }
}

// Gives firing points to subsystems bound earlier. The turret is found by the submodel number that
// bind_subsystem stored, so its "OBJ2" chunk must come before this one. A bank for a turret
// already filled replaces its points.
void read_turret_banks(tof_reader *r)
{
    loaded_model *pm = r->pm;
    int n = read_int(r);
    if (!count_ok(r, n, 24, -1, "turret banks")) {
        return;
    }
    for (int i = 0; i < n && !r->failed; i++) {
        int turret = read_int(r);
        int barrel = read_int(r);
        if (!submodel_ok(r, turret, false, "a turret bank") || !submodel_ok(r, barrel, true, "a turret barrel")) {
            return;
        }
        model_subsystem_info *psub = nullptr;
        for (int k = 0; k < r->n_subsystems && r->subsystems; k++) {
            if (r->subsystems[k].subobj_num == turret) {
                psub = &r->subsystems[k];
                break;
            }
        }
        vec3d normal;
        read_vector(r, &normal);
        int points = read_int(r);
        if (!count_ok(r, points, 12, -1, "turret firing points")) {
            return;
        }
        if (!psub) {
            // No subsystem wants these points, yet they must be passed over, or the next bank
            // would be read from the middle of this one.
            skip_bytes(r, (int64_t)points * 12);
            continue;
        }
        psub->turret_normal = normal;
        // Builds the turret's orientation from the normal alone; the other two directions are not
        // given.
        matrix_from_vectors(&psub->turret_matrix, &normal, nullptr, nullptr);
        psub->turret_barrel_submodel = barrel;
        for (int j = 0; j < points; j++) {
            vec3d p;
            read_vector(r, &p);
            // Surplus points are still read, to keep the position right, but dropped. The stored
            // count is cut to the same limit below.
            if (j < MAX_TURRET_FIRING_POINTS) {
                psub->turret_firing_points[j] = p;
            }
        }
        if (points > MAX_TURRET_FIRING_POINTS) {
            Warning("Model %s has too many turret firing points on subsystem %s", pm->filename, psub->name);
            points = MAX_TURRET_FIRING_POINTS;
        }
        psub->turret_firing_point_count = points;
    }
}

void read_docks(tof_reader *r)
{
    loaded_model *pm = r->pm;
    int n = read_int(r);
    if (!count_ok(r, n, 12, -1, "dock points")) {
        return;
    }
    // The list is zeroed and its count set before the docks are read, so a refusal halfway leaves
    // later entries with null path lists and counts of 0.
    pm->docks = alloc_zeroed<model_dock_point>(n);
    pm->dock_count = n;
    for (int i = 0; i < n && !r->failed; i++) {
        model_dock_point *dock = &pm->docks[i];
        char props[MODEL_PROPERTIES_LEN];
        read_string(r, props, MODEL_PROPERTIES_LEN);
        if (!prop_value(props, "$name", dock->name, MODEL_NAME_LEN, false)) {
            // The letter comes from the dock's place in the list: the first unnamed dock at index
            // 0 gets 'A', one at index 2 gets 'C'.
            snprintf(dock->name, sizeof(dock->name), "<unnamed bay %c>", (char)('A' + i));
        }
        int paths = read_int(r);
        if (!count_ok(r, paths, 4, -1, "dock paths")) {
            return;
        }
        dock->paths = alloc_zeroed<int>(paths);
        dock->path_count = paths;
        for (int j = 0; j < paths; j++) {
            dock->paths[j] = read_int(r);  // checked once every path is known
        }
        // strncasecmp returns 0 for a match, so the first branch is for names that do not begin
        // with "cargo". The name must be set before this, including the made-up one.
        dock->type_flags = strncasecmp(dock->name, "cargo", 5) ? (DOCK_TYPE_REARM | DOCK_TYPE_GENERIC)
                                                                : DOCK_TYPE_CARGO;
        int slots = read_int(r);
        if (r->failed) {
            return;
        }
        // A wrong number of slots is reported but not refused. Missing slots are left out of the
        // count, and extra ones are read and dropped.
        if (slots != MAX_DOCK_SLOTS) {
            Warning("Model '%s' has %d slots in dock point '%s'; models must have exactly %d slots per dock point.",
                    pm->filename, slots, dock->name, MAX_DOCK_SLOTS);
        }
        if (!count_ok(r, slots, 24, -1, "dock slots")) {
            return;
        }
        for (int j = 0; j < slots; j++) {
            vec3d point, normal;
            read_vector(r, &point);
            read_vector(r, &normal);
            if (j < MAX_DOCK_SLOTS) {
                dock->points[j] = point;
                dock->normals[j] = normal;
            }
        }
        dock->slot_count = slots < MAX_DOCK_SLOTS ? slots : MAX_DOCK_SLOTS;
    }
}

// Reads 28 bytes a point with the radius and 24 without; callers use the same sizes in their
// count_ok check, so the two must change together.
void read_glow_points(tof_reader *r, model_glow_point *points, int count, bool with_radius)
{
    for (int j = 0; j < count; j++) {
        read_vector(r, &points[j].position);
        read_vector(r, &points[j].normal);
        points[j].radius = with_radius ? read_float(r) : 1.0f;
    }
}

void read_thruster_banks(tof_reader *r)
{
    loaded_model *pm = r->pm;
    int n = read_int(r);
    if (!count_ok(r, n, 4, -1, "thruster banks")) {
        return;
    }
    pm->thruster_banks = alloc_zeroed<model_thruster_bank>(n);
    pm->thruster_bank_count = n;
    for (int i = 0; i < n; i++) {
        // Set for all banks before any is read: zero would mean the first subsystem, and a refusal
        // partway must not leave such a link behind.
        pm->thruster_banks[i].subsystem_index = -1;
    }
    bool with_radius = pm->version >= VERSION_THRUSTER_RADIUS;
    for (int i = 0; i < n && !r->failed; i++) {
        model_thruster_bank *bank = &pm->thruster_banks[i];
        // The count stands before the engine name in the file but is tested after it, so that the
        // test measures only the bytes left for points.
        int points = read_int(r);
        bank->engine_wash = nullptr;
        bank->subsystem_index = -1;
        if (pm->version >= VERSION_THRUSTER_PROPERTIES) {
            char engine[MODEL_PROPERTIES_LEN];
            read_string(r, engine, MODEL_PROPERTIES_LEN);
            drop_leading_dollar(engine);
            if (engine[0] && r->n_subsystems > 0 && r->subsystems) {
                model_subsystem_info *psub = find_subsystem_by_name(r, engine);
                if (psub) {
                    // Copies the pointer held by the definition. That value came from the caller's
                    // record, so it outlives the working copy of the definitions.
                    bank->engine_wash = psub->engine_wash;
                    if (n > 1) {
                        // The index within the working list is the same as in the caller's list,
                        // as model_read_file copies the definitions in order. With a single bank
                        // the index stays -1.
                        bank->subsystem_index = (int)(psub - r->subsystems);
                    }
                } else {
                    Warning("Inconsistent model: Engine wash engine subsystem does not match any ship subsytem "
                            "names for ship model %s",
                            pm->filename);
                }
            }
        }
        if (!count_ok(r, points, with_radius ? 28 : 24, -1, "thruster points")) {
            return;
        }
        bank->points = alloc_zeroed<model_glow_point>(points);
        bank->point_count = points;
        read_glow_points(r, bank->points, points, with_radius);
    }
}

// ------------------------------------------------------ shield, eyes, insignias

void read_shield(tof_reader *r)
{
    loaded_model *pm = r->pm;
    int n = read_int(r);
    if (!count_ok(r, n, 12, -1, "shield vertices")) {
        return;
    }
    pm->shield_vertices = alloc_zeroed<vec3d>(n);
    pm->shield_vertex_count = n;
    for (int i = 0; i < n; i++) {
        read_vector(r, &pm->shield_vertices[i]);
    }
    int faces = read_int(r);
    if (!count_ok(r, faces, 36, -1, "shield faces")) {
        return;
    }
    pm->shield_faces = alloc_zeroed<model_shield_face>(faces);
    pm->shield_face_count = faces;
    for (int i = 0; i < faces && !r->failed; i++) {
        model_shield_face *face = &pm->shield_faces[i];
        read_vector(r, &face->normal);
        for (int k = 0; k < 3; k++) {
            face->vertices[k] = read_int(r);
        }
        for (int k = 0; k < 3; k++) {
            face->neighbours[k] = read_int(r);
        }
        for (int k = 0; k < 3 && !r->failed; k++) {
            if (face->vertices[k] < 0 || face->vertices[k] >= n) {
                refuse(r, "shield face %d names vertex %d; the shield has %d", i, face->vertices[k], n);
            } else if (face->neighbours[k] < -1 || face->neighbours[k] >= faces) {
                refuse(r, "shield face %d names neighbour %d; the shield has %d faces", i, face->neighbours[k],
                       faces);
            }
        }
    }
}

void read_eyes(tof_reader *r)
{
    loaded_model *pm = r->pm;
    int n = read_int(r);
    if (!count_ok(r, n, 28, MAX_MODEL_EYES, "eye points")) {
        return;
    }
    pm->eye_count = n;
    for (int i = 0; i < n; i++) {
        pm->eyes[i].parent = read_int(r);
        // An eye may have no parent, given as -1.
        if (!submodel_ok(r, pm->eyes[i].parent, true, "an eye point")) {
            return;
        }
        read_vector(r, &pm->eyes[i].position);
        read_vector(r, &pm->eyes[i].normal);
    }
}

void read_insignias(tof_reader *r)
{
    loaded_model *pm = r->pm;
    int n = read_int(r);
    if (!count_ok(r, n, 24, MAX_MODEL_INSIGNIAS, "insignias")) {
        return;
    }
    pm->insignia_count = n;
    for (int i = 0; i < n && !r->failed; i++) {
        model_insignia *ins = &pm->insignias[i];
        ins->detail_level = read_int(r);
        int faces = read_int(r);
        int vertices = read_int(r);
        // Both counts are tested against the same remaining bytes, so together they may still ask
        // for too much; the reads below catch that. Neither is stored until both pass.
        if (!count_ok(r, faces, 36, MAX_INSIGNIA_FACES, "insignia faces") ||
            !count_ok(r, vertices, 12, MAX_INSIGNIA_VERTICES, "insignia vertices")) {
            return;
        }
        ins->face_count = faces;
        ins->vertex_count = vertices;
        // The file gives the vertices, then the offset, then the faces, so the face indices can be
        // tested as soon as they are read.
        for (int j = 0; j < vertices; j++) {
            read_vector(r, &ins->vertices[j]);
        }
        read_vector(r, &ins->offset);
        for (int f = 0; f < faces && !r->failed; f++) {
            for (int k = 0; k < 3; k++) {
                ins->faces[f][k] = read_int(r);
                ins->u[f][k] = read_float(r);
                ins->v[f][k] = read_float(r);
                if (!r->failed && (ins->faces[f][k] < 0 || ins->faces[f][k] >= vertices)) {
                    refuse(r, "insignia %d face %d names vertex %d; the insignia has %d", i, f, ins->faces[f][k],
                           vertices);
                    return;
                }
            }
            // The normal is not in the file; it is worked out from the three corners. The indices
            // must have passed the test above, as they are used here without another.
            vec3d_triangle_perp(&ins->normals[f], &ins->vertices[ins->faces[f][0]], &ins->vertices[ins->faces[f][1]],
                                &ins->vertices[ins->faces[f][2]]);
        }
    }
}

// ------------------------------------------------------------------- paths

void read_paths(tof_reader *r)
{
    loaded_model *pm = r->pm;
    bool with_parent = pm->version >= VERSION_PATH_PARENT;
    int n = read_int(r);
    // The least path is a name length and a point count, 8 bytes, plus 4 for the parent's name
    // length in newer versions.
    if (!count_ok(r, n, with_parent ? 12 : 8, -1, "paths")) {
        return;
    }
    pm->paths = alloc_zeroed<model_path_info>(n);
    pm->path_count = n;
    for (int i = 0; i < n && !r->failed; i++) {
        model_path_info *path = &pm->paths[i];
        read_string(r, path->name, MODEL_PATH_NAME_LEN - 1);
        path->parent_submodel = -1;
        if (with_parent) {
            read_string(r, path->parent_name, MODEL_PATH_NAME_LEN - 1);
            drop_leading_dollar(path->parent_name);
            // Looks for the parent by name, ignoring case, among the submodels read so far; with
            // equal names the last one wins. A name that matches nothing leaves the parent at -1
            // and is not refused.
            for (int s = 0; s < pm->submodel_count; s++) {
                if (!strcasecmp(pm->submodels[s].name, path->parent_name)) {
                    path->parent_submodel = s;
                }
            }
        }
        int points = read_int(r);
        if (!count_ok(r, points, 20, -1, "path points")) {
            return;
        }
        path->points = alloc_zeroed<model_path_point>(points);
        path->point_count = points;
        // Comes to -1 for a path without points.
        path->last_point = points - 1;
        for (int j = 0; j < points && !r->failed; j++) {
            model_path_point *pp = &path->points[j];
            read_vector(r, &pp->position);
            pp->radius = read_float(r);
            int turrets = read_int(r);
            if (!count_ok(r, turrets, 4, -1, "path turrets")) {
                return;
            }
            // Each point owns its turret list, which is why free_before_repeat goes down three
            // levels for paths.
            pp->turrets = alloc_zeroed<int>(turrets);
            pp->turret_count = turrets;
            for (int k = 0; k < turrets; k++) {
                pp->turrets[k] = read_int(r);
                if (!submodel_ok(r, pp->turrets[k], false, "a path point turret")) {
                    return;
                }
            }
        }
    }
}

// -------------------------------------------------------------- glow banks

void read_glow_banks(tof_reader *r)
{
    loaded_model *pm = r->pm;
    int n = read_int(r);
    // Seven ints and the length of the texture name make 32 bytes, the least a bank can occupy.
    if (!count_ok(r, n, 32, -1, "glow banks")) {
        return;
    }
    pm->glow_banks = alloc_zeroed<model_glow_bank>(n);
    pm->glow_bank_count = n;
    for (int i = 0; i < n; i++) {
        // Means no bitmap. It is set for all banks first, as 0 from the zeroed list could be taken
        // for a real bitmap number.
        pm->glow_banks[i].bitmap = -1;
        pm->glow_banks[i].nebula_bitmap = -1;
    }
    for (int i = 0; i < n && !r->failed; i++) {
        model_glow_bank *bank = &pm->glow_banks[i];
        bank->phase_offset = read_int(r);
        bank->on_time = read_int(r);
        bank->off_time = read_int(r);
        bank->parent_submodel = read_int(r);
        bank->detail_level = read_int(r);
        bank->type = read_int(r);
        int points = read_int(r);
        if (!submodel_ok(r, bank->parent_submodel, true, "a glow bank")) {
            return;
        }
        bank->last_toggle = 0;
        // A bank starts dark only if it blinks and has a delay: off_time 500 with phase_offset 200
        // starts dark, while off_time 0 or phase_offset 0 starts lit.
        bank->lit = (bank->off_time > 0 && bank->phase_offset > 0) ? 0 : 1;
        // The four extra bytes are room for the "-neb" suffix. read_string is told the smaller
        // size, so the strcat below fits even after a name of full length.
        char name[MODEL_PROPERTIES_LEN + 4];
        read_string(r, name, MODEL_PROPERTIES_LEN);
        if (r->failed) {
            return;
        }
        if (name[0]) {
            drop_leading_dollar(name);
            bank->bitmap = bm_load(name);
            if (bank->bitmap < 0) {
                Warning("Couldn't open texture '%s'\nreferenced by model '%s'\n", name, pm->filename);
            }
            strcat(name, "-neb");
            bank->nebula_bitmap = bm_load(name);
            // Without a nebula version the normal bitmap serves for both; if that failed to load
            // too, the value is -1 again.
            if (bank->nebula_bitmap < 0) {
                bank->nebula_bitmap = bank->bitmap;
            }
        }
        if (!count_ok(r, points, 28, -1, "glow points")) {
            return;
        }
        bank->points = alloc_zeroed<model_glow_point>(points);
        bank->point_count = points;
        // The radius is read in every accepted version here, unlike for thrusters, which matches
        // the 28 bytes in the check above.
        read_glow_points(r, bank->points, points, true);
    }
}

// Frees a list chunk's earlier list before a repeated chunk replaces it.
void free_before_repeat(tof_reader *r, int id)
{
    loaded_model *pm = r->pm;
    if (id == ID_DOCK && pm->docks) {
        for (int i = 0; i < pm->dock_count; i++) {
            mem_free(pm->docks[i].paths);
        }
        pm->docks = (model_dock_point *)mem_free(pm->docks);
        pm->dock_count = 0;
    } else if (id == ID_FUEL && pm->thruster_banks) {
        for (int i = 0; i < pm->thruster_bank_count; i++) {
            mem_free(pm->thruster_banks[i].points);
        }
        pm->thruster_banks = (model_thruster_bank *)mem_free(pm->thruster_banks);
        pm->thruster_bank_count = 0;
    } else if (id == ID_SHLD) {
        pm->shield_vertices = (vec3d *)mem_free(pm->shield_vertices);
        pm->shield_faces = (model_shield_face *)mem_free(pm->shield_faces);
        pm->shield_vertex_count = 0;
        pm->shield_face_count = 0;
    } else if (id == ID_PATH && pm->paths) {
        for (int i = 0; i < pm->path_count; i++) {
            for (int j = 0; j < pm->paths[i].point_count; j++) {
                mem_free(pm->paths[i].points[j].turrets);
            }
            mem_free(pm->paths[i].points);
        }
        pm->paths = (model_path_info *)mem_free(pm->paths);
        pm->path_count = 0;
    } else if (id == ID_GLOW && pm->glow_banks) {
        for (int i = 0; i < pm->glow_bank_count; i++) {
            mem_free(pm->glow_banks[i].points);
        }
        pm->glow_banks = (model_glow_bank *)mem_free(pm->glow_banks);
        pm->glow_bank_count = 0;
    }
}

// Hands the chunk to its reader. A reader need not use up the chunk, since the loop in
// read_model_file jumps to the end by the stated length; this also lets files carry extra data at
// a chunk's end.
void read_chunk(tof_reader *r, int id)
{
    loaded_model *pm = r->pm;
    free_before_repeat(r, id);
    if (id == ID_HDR2) {
        read_header(r);
    } else if (id == ID_OBJ2) {
        read_submodel(r);
    } else if (id == ID_TXTR) {
        read_textures(r);
    } else if (id == ID_ACEN) {
        read_vector(r, &pm->autocentre);
        // read_header assigns the flags as a whole, so this bit lasts only if the header chunk
        // came earlier.
        pm->flags |= MODEL_FLAG_AUTOCENTRE;
    } else if (id == ID_SPCL) {
        read_special_points(r);
    } else if (id == ID_GPNT) {
        read_fire_banks(r, &pm->gun_banks, &pm->gun_bank_count, "gun banks");
    } else if (id == ID_MPNT) {
        read_fire_banks(r, &pm->missile_banks, &pm->missile_bank_count, "missile banks");
    } else if (id == ID_TGUN || id == ID_TMIS) {
        // Gun and missile turrets share one layout and end up in the same subsystem fields.
        read_turret_banks(r);
    } else if (id == ID_DOCK) {
        read_docks(r);
    } else if (id == ID_FUEL) {
        read_thruster_banks(r);
    } else if (id == ID_SHLD) {
        read_shield(r);
    } else if (id == ID_EYE) {
        read_eyes(r);
    } else if (id == ID_INSG) {
        read_insignias(r);
    } else if (id == ID_PATH) {
        read_paths(r);
    } else if (id == ID_GLOW) {
        read_glow_banks(r);
    }
    // Anything else ("PINF", "GRID", unknown ids) is skipped by its length.
}

// Checks that need the whole file: the header and every submodel were given,
// every parent chain ends at a root, and dock paths name existing paths.
void check_whole_model(tof_reader *r)
{
    loaded_model *pm = r->pm;
    if (!pm->submodels) {
        refuse(r, "the file has no 'HDR2' header chunk");
        return;
    }
    for (int s = 0; s < pm->submodel_count; s++) {
        if (!r->submodel_seen[s]) {
            refuse(r, "submodel %d of %d has no 'OBJ2' chunk", s, pm->submodel_count);
            return;
        }
    }
    for (int s = 0; s < pm->submodel_count; s++) {
        int at = s;
        int steps = 0;
        while (at != -1) {
            // A chain without a loop visits each submodel at most once. With 3 submodels, 0 and 1
            // being each other's parent, the fourth step from 0 exceeds 3 and the file is refused.
            // The parent numbers are valid indices here, because read_submodel tested them.
            if (++steps > pm->submodel_count) {
                refuse(r, "submodel %d is its own ancestor", s);
                return;
            }
            at = pm->submodels[at].parent;
        }
    }
    // Docks may come before the paths in the file, so their path numbers can be tested only now.
    for (int i = 0; i < pm->dock_count; i++) {
        for (int j = 0; j < pm->docks[i].path_count; j++) {
            int path = pm->docks[i].paths[j];
            if (path < 0 || path >= pm->path_count) {
                refuse(r, "dock point '%s' names path %d; the model has %d", pm->docks[i].name, path,
                       pm->path_count);
                return;
            }
        }
    }
}

// Undoes chunk_id for use in messages, lowest byte first. Bytes that cannot be printed become '?',
// so a damaged id does not garble the report.
void name_chunk(char out[5], int id)
{
    for (int k = 0; k < 4; k++) {
        ubyte c = (ubyte)((uint)id >> (8 * k));
        out[k] = isprint(c) ? (char)c : '?';
    }
    out[4] = '\0';
}

}  // namespace

// Fills a definition from the properties text. Flags are only added here, so those set in the
// definition beforehand remain. Fields whose property is missing either get a default or keep
// their value, depending on the property.
void model_parse_subsystem_properties(model_subsystem_info *subsystem, const char *props, const char *bound_name)
{
    char value[MODEL_PROPERTIES_LEN];

    if (!prop_value(props, "$name", subsystem->name, MODEL_NAME_LEN, false)) {
        SAFE_STRCPY(subsystem->name, bound_name);
    }

    char lower[MODEL_NAME_LEN];
    SAFE_STRCPY(lower, bound_name);
    for (char *c = lower; *c; c++) {
        *c = (char)tolower((ubyte)*c);
    }
    static const struct {
        const char *word;
        int type;
    } TYPE_WORDS[] = {
        {"engine", SUBSYSTEM_ENGINE},
        {"radar", SUBSYSTEM_RADAR},
        {"turret", SUBSYSTEM_TURRET},
        {"navigation", SUBSYSTEM_NAVIGATION},
        {"communication", SUBSYSTEM_COMMUNICATION},
        {"weapons", SUBSYSTEM_WEAPONS},
        {"sensors", SUBSYSTEM_SENSORS},
        {"solar", SUBSYSTEM_SOLAR},
        {"gas", SUBSYSTEM_GAS_COLLECT},
        {"activator", SUBSYSTEM_ACTIVATION},
    };
    subsystem->type = SUBSYSTEM_UNKNOWN;
    // The first word found in the lowered name wins, so the order of the table matters: "engine
    // turret" is an engine, not a turret.
    for (const auto &tw : TYPE_WORDS) {
        if (strstr(lower, tw.word)) {
            subsystem->type = tw.type;
            break;
        }
    }

    if (subsystem->type == SUBSYSTEM_TURRET) {
        int fov = prop_value(props, "$fov", value, sizeof(value), false) ? atoi(value) : 180;
        // Stores the cosine of half the angle: the default of 180 degrees gives about 0, and 90
        // degrees gives about 0.707.
        subsystem->turret_fov = cosf((float)fov * VM_PI / 180.0f * 0.5f);
        // Binding a turret drops the points of an earlier model; read_turret_banks supplies the
        // new ones afterwards.
        subsystem->turret_firing_point_count = 0;
        if (prop_value(props, "$crewspot", value, sizeof(value), false)) {
            subsystem->flags |= MSS_CREWSPOT;
            SAFE_STRCPY(subsystem->crewspot, value);
        }
    }

    if (strstr(props, "$triggered:")) {
        subsystem->flags |= MSS_TRIGGERED | MSS_ROTATES;
    }

    if (prop_value(props, "$rotate", value, sizeof(value), false)) {
        subsystem->flags |= MSS_ROTATES;
        float turn_time = (float)atof(value);
        if (prop_value(props, "$pbank", value, sizeof(value), false)) {
            subsystem->flags |= MSS_ROTATES_WITH_BANK;
            subsystem->rotation_bank = atoi(value);
        }
        // Stepped turning uses its own record and leaves turn_rate as it was; the number after
        // "$rotate" then has no effect.
        if (strstr(props, "$stepped")) {
            model_stepped_rotation *sr = subsystem->stepped_rotation;
            if (!sr) {
                // Owned by the definition for the whole run; a later binding
                // reuses it.
                sr = (model_stepped_rotation *)mem_alloc(sizeof(model_stepped_rotation));
                subsystem->stepped_rotation = sr;
            }
            // Clears what an earlier binding left in a record that is used again.
            memset(sr, 0, sizeof(*sr));
            subsystem->flags |= MSS_STEPPED;
            sr->steps = prop_value(props, "$steps", value, sizeof(value), false) ? atoi(value) : 8;
            if (sr->steps < 1) {
                // A turn of no steps would divide by zero every frame.
                sr->steps = 8;
            }
            sr->pause_time = prop_value(props, "$t_paused", value, sizeof(value), false) ? (float)atof(value) : 2.0f;
            sr->transit_time =
                prop_value(props, "$t_transit", value, sizeof(value), false) ? (float)atof(value) : 2.0f;
            sr->accel_fraction =
                prop_value(props, "$fraction_accel", value, sizeof(value), false) ? (float)atof(value) : 0.3f;
            float a = sr->accel_fraction;
            float w = sr->transit_time;
            // Each step turns 2*pi / steps, speeding up for the fraction a of the transit time w,
            // holding, and slowing for the same fraction. With the defaults (8 steps, a 0.3, w 2)
            // the step is 0.785 radians, the top speed 6.283 / 11.2 = 0.561 and the acceleration
            // 6.283 / 6.72 = 0.935.
            float accel_den = a * (1.0f - a) * (float)sr->steps * w * w;
            float vel_den = (float)sr->steps * (1.0f - a) * w;
            // A zero transit time, or a fraction of 0 or 1, makes a denominator zero; the result
            // is then 0 instead of a division by zero.
            sr->max_acceleration = accel_den != 0.0f ? VM_TWO_PI / accel_den : 0.0f;
            sr->max_velocity = vel_den != 0.0f ? VM_TWO_PI / vel_den : 0.0f;
        } else {
            // The property gives the seconds for a full turn: 10 becomes about 0.628 radians per
            // second. Zero or a negative time means no turning.
            subsystem->turn_rate = turn_time > 0.0f ? VM_TWO_PI / turn_time : 0.0f;
        }
    }
}

namespace {

// Reads the file into memory, checks the signature and version, then takes the chunks one by one.
// Returns 1 when the model was read whole and -1 otherwise. Subsystem definitions are changed
// while reading, also when the file is refused later, so the caller passes a working copy.
int read_model_file(loaded_model *pm, const char *filename, int n_subsystems, model_subsystem_info *subsystems,
                    int must_exist)
{

    cfile *fp = cf_open(filename, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    if (!fp) {
        if (must_exist) {
            Error("Can't open model file <%s>", filename);
        }
        Warning("Can't open model file <%s>", filename);
        return -1;
    }

    // The whole file in one read: the chunks are then taken from memory, and
    // the cache's checksum is of these same bytes. A read that comes short
    // leaves a shorter file, refused as truncated where it matters.
    // The buffer is kept from model to model: fresh memory for every file
    // would cost a page fault per page.
    static std::vector<ubyte> bytes;
    const int file_bytes = cf_length(fp);
    bytes.resize(file_bytes > 0 ? (size_t)file_bytes : 0);
    const int got = file_bytes > 0 ? cf_read(bytes.data(), 1, file_bytes, fp) : 0;
    bytes.resize(got > 0 ? (size_t)got : 0);
    cf_close(fp);

    if (!Cmdline_nohtl && !Cmdline_noibx) {
        model_ibx_open(cf_crc32_update(0, bytes.data(), (int)bytes.size()), filename);
    }

    tof_reader r;
    memset(&r, 0, sizeof(r));
    r.data = bytes.data();
    r.filename = filename;
    r.pm = pm;
    r.n_subsystems = subsystems ? n_subsystems : 0;
    r.subsystems = subsystems;
    r.file_length = (int)bytes.size();
    // Until the first frame is read the whole file counts as the current chunk, so that have() has
    // a limit to test against.
    r.chunk_end = r.file_length;
    SAFE_STRCPY(r.chunk_name, "file");

    // A file too short for its frame reads as zeros, which no signature is.
    const int signature = r.file_length >= 8 ? (int)field_at(&r, 0) : 0;
    const int version = r.file_length >= 8 ? (int)field_at(&r, 4) : 0;
    r.pos = 8;
    if (signature != MODEL_FILE_ID) {
        Error("Bad ID in model file <%s>", filename);
    }
    // Returns before anything in the model is changed. The cache opened above must be closed on
    // this path too.
    if (version < MODEL_VERSION_MIN || version > MODEL_VERSION_MAX) {
        Warning("Bad version (%d) in model file <%s>", version, filename);
        refuse(&r, "bad version %d (accepted: %d to %d)", version, MODEL_VERSION_MIN, MODEL_VERSION_MAX);
        model_ibx_close();
        return -1;
    }

    pm->version = version;
    SAFE_STRCPY(pm->filename, filename);
    memset(pm->eyes, 0, sizeof(pm->eyes));
    pm->eye_count = 0;
    pm->insignia_count = 0;
    pm->glow_bank_count = 0;

    while (!r.failed) {
        // Up to 7 stray bytes at the end are ignored, not refused.
        if (r.file_length - r.pos < 8) {
            break;  // no room for another chunk frame
        }
        // The frame lies outside the previous chunk, so the limit has to go back to the end of the
        // file, or read_int would refuse the id.
        r.chunk_end = r.file_length;
        int id = read_int(&r);
        int length = read_int(&r);
        if (r.pos >= r.file_length) {
            break;  // a frame with nothing after it is not handled
        }
        name_chunk(r.chunk_name, id);
        // Compared by subtraction, since adding a huge length to the position could overflow. A
        // chunk that ends exactly at the end of the file passes.
        if (length < 0 || length > r.file_length - r.pos) {
            refuse(&r, "chunk '%s' at offset %d claims %d bytes; %d remain in the file", r.chunk_name, r.pos - 8,
                   length, r.file_length - r.pos);
            break;
        }
        r.chunk_start = r.pos;
        r.chunk_end = r.pos + length;
        read_chunk(&r, id);
        if (r.failed) {
            break;
        }
        // Goes by the stated length, not by what the reader used, so unknown chunks and unread
        // remainders are passed over.
        r.pos = r.chunk_end;
    }
    if (!r.failed) {
        check_whole_model(&r);
    }

    // This list serves the reading alone, whereas the lists stored in the model stay there even
    // when the file is refused.
    mem_free(r.submodel_seen);
    model_ibx_close();
    return r.failed ? -1 : 1;
}

}  // namespace

int model_read_file(loaded_model *pm, const char *filename, int n_subsystems, model_subsystem_info *subsystems,
                    int must_exist)
{
    // Without definitions there is nothing to protect, so no working copy is made.
    if (!subsystems || n_subsystems < 1) {
        return read_model_file(pm, filename, 0, nullptr, must_exist);
    }

    // The reader binds a working copy of the definitions; only a model that
    // is read whole hands its bindings to the caller. The one thing the
    // reader allocates or writes through, a stepped rotation, is copied too.
    const size_t bytes = sizeof(model_subsystem_info) * (size_t)n_subsystems;
    model_subsystem_info *work = (model_subsystem_info *)mem_alloc(bytes);
    // A plain byte copy also copies pointers, so both lists would share one stepped rotation
    // record; the loop below gives the working copy its own.
    memcpy((void *)work, subsystems, bytes);
    for (int i = 0; i < n_subsystems; i++) {
        if (subsystems[i].stepped_rotation) {
            work[i].stepped_rotation = (model_stepped_rotation *)mem_alloc(sizeof(model_stepped_rotation));
            *work[i].stepped_rotation = *subsystems[i].stepped_rotation;
        }
    }

    // The model itself has no such copy: after a result of -1 it may be partly filled.
    const int result = read_model_file(pm, filename, n_subsystems, work, must_exist);

    for (int i = 0; i < n_subsystems; i++) {
        // There are three cases. If both sides have a record, the new values go into the caller's
        // own, so pointers to it stay good. If only the reader made one, it passes to the caller.
        // If reading failed, the working record is freed and the caller's definition is left as it
        // was.
        model_stepped_rotation *mine = subsystems[i].stepped_rotation;
        model_stepped_rotation *read = work[i].stepped_rotation;
        if (result >= 0) {
            if (mine && read) {
                *mine = *read;  // keep the caller's record where it is
                mem_free(read);
                read = mine;
            }
            subsystems[i] = work[i];
            // The assignment above also brought over the working pointer, which may just have been
            // freed, so the right one has to be put back.
            subsystems[i].stepped_rotation = read;
        } else if (read) {
            mem_free(read);
        }
    }
    mem_free(work);
    return result;
}
