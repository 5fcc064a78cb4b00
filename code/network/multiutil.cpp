/*
 * Converts mission state to and from the forms that machines exchange: object signatures, a header
 * checksum, orientations cut to four floats plus signs, and bit-packed object updates. The
 * signature counters are the only state kept here between calls; the codecs work on the caller's
 * buffers and structs. Each object-update codec handles both directions, so its two branches
 * describe one byte layout and must change together. A velocity is packed along the axes of an
 * orientation, so a reader needs that orientation before unpacking it. The last function screens
 * file names.
 */
#include "network/multiutil.h"

#include "network/multi.h"

#include "object/object.h"
#include "physics/physics.h"

#include <cmath>
#include <cstring>
#include <strings.h>

ushort multi_header_checksum(const ubyte *data, int length)
{
    uint sum1 = 0;
    uint sum2 = 0;
    for (int i = 0; i < length; i++) {
        sum1 += data[i];
        // sum1 is below 255 here before the byte is added, and a byte adds at most 255, so one
        // subtraction always brings it back below 255.
        if (sum1 >= 255) {
            sum1 -= 255;
        }
        sum2 += sum1;
    }
    // sum2 grows by at most 254 per byte, so one reduction at the end is enough until about 16.9
    // million bytes. The bytes 1, 2 leave sum1 at 3 and sum2 at 4, giving 0x0304.
    sum2 %= 255;
    return (ushort)((sum1 << 8) + sum2);
}

// Indexed by kind (1 to 4); a counter at 0 has not handed anything out yet.
static ushort Netsig_counters[5];
// Entry 0 is padding because kinds start at 1. The ranges do not overlap, so two kinds never share
// a signature, and none contains 0, which is left to mean no signature.
static const ushort Netsig_first[5] = {0, 1, 0x6000, 0x8000, 0x4000};
static const ushort Netsig_last[5] = {0, SHIP_SIG_MAX, ASTEROID_SIG_MAX, NON_PERMANENT_SIG_MAX,
                                      DEBRIS_SIG_MAX};

ushort multi_netsig_next(int kind)
{
    if (kind < MULTI_SIG_SHIP || kind > MULTI_SIG_DEBRIS) {
        return 0;
    }
    if (Netsig_counters[kind] == 0) {
        Netsig_counters[kind] = Netsig_first[kind];
    }
    const ushort sig = Netsig_counters[kind];
    // The counter holds the value to hand out next, so it moves on after sig is read. A ship
    // counter at 0x2FFE returns 0x2FFE and goes back to 1; the >= also brings back a counter that
    // was set beyond its range.
    Netsig_counters[kind] = sig >= Netsig_last[kind] ? Netsig_first[kind] : (ushort)(sig + 1);
    return sig;
}

ushort multi_netsig_peek(int kind)
{
    if (kind < MULTI_SIG_SHIP || kind > MULTI_SIG_DEBRIS) {
        return 0;
    }
    if (Netsig_counters[kind] == 0) {
        Netsig_counters[kind] = Netsig_first[kind];
    }
    return Netsig_counters[kind];
}

void multi_netsig_set(ushort value, int kind)
{
    if (kind >= MULTI_SIG_SHIP && kind <= MULTI_SIG_DEBRIS) {
        // Storing 0 makes the following next or peek start again from the first value of the kind.
        Netsig_counters[kind] = value;
    }
}

object *multi_object_by_netsig(ushort netsig)
{
    // Without this test, a search for 0 would return the first object whose net_signature is 0.
    if (netsig == 0) {
        return nullptr;
    }
    // The list is a ring whose head is not an object itself, so the walk ends on returning to the
    // head; an empty list ends at once.
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        if (o->net_signature == netsig) {
            return o;
        }
    }
    for (object *o = obj_create_list.next; o != &obj_create_list; o = o->next) {
        if (o->net_signature == netsig) {
            return o;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Orientation compaction.

static_assert(sizeof(vec3d) == 12, "vec3d must stay three packed floats");
static_assert(sizeof(matrix) == 36, "matrix must stay nine packed floats");

// Rows and columns of a rotation matrix have unit length, so two known elements give the size of
// the third but not its sign. Hence the five sign bits. The identity matrix becomes 1, 0, 0, 1
// with no bits set.
void multi_orient_compact(compacted_orient *out, const matrix *m)
{
    out->elements[0] = m->rvec.x;
    out->elements[1] = m->rvec.y;
    out->elements[2] = m->uvec.x;
    out->elements[3] = m->uvec.y;
    ubyte signs = 0;
    if (m->rvec.z < 0.0f) {
        signs |= COMPACT_SIGN_RIGHT_Z;
    }
    if (m->uvec.z < 0.0f) {
        signs |= COMPACT_SIGN_UP_Z;
    }
    if (m->fvec.z < 0.0f) {
        signs |= COMPACT_SIGN_FORWARD_Z;
    }
    if (m->fvec.x < 0.0f) {
        signs |= COMPACT_SIGN_FORWARD_X;
    }
    if (m->fvec.y < 0.0f) {
        signs |= COMPACT_SIGN_FORWARD_Y;
    }
    out->signs = signs;
}

// The element that completes a unit row or column with a and b.
static float orient_complete(float a, float b, ubyte signs, ubyte bit)
{
    // Rounding can push a * a + b * b slightly above 1; fabsf keeps the root from becoming NaN.
    // With a 0.6 and b 0 the result is 0.8, or -0.8 when the bit is set.
    const float v = sqrtf(fabsf(1.0f - a * a - b * b));
    return (signs & bit) ? -v : v;
}

void multi_orient_expand(const compacted_orient *in, matrix *m)
{
    const float *e = in->elements;
    m->rvec.x = e[0];
    m->rvec.y = e[1];
    m->uvec.x = e[2];
    m->uvec.y = e[3];
    m->rvec.z = orient_complete(e[0], e[1], in->signs, COMPACT_SIGN_RIGHT_Z);
    m->uvec.z = orient_complete(e[2], e[3], in->signs, COMPACT_SIGN_UP_Z);
    // This completes the z column, so it must come after rvec.z and uvec.z are rebuilt.
    m->fvec.z = orient_complete(m->rvec.z, m->uvec.z, in->signs, COMPACT_SIGN_FORWARD_Z);
    m->fvec.x = orient_complete(e[0], e[2], in->signs, COMPACT_SIGN_FORWARD_X);
    m->fvec.y = orient_complete(e[1], e[3], in->signs, COMPACT_SIGN_FORWARD_Y);
}

// ---------------------------------------------------------------------------
// Object-update bit packing.

// v (already scaled) dropped to an integer toward zero and clamped to
// [lo, hi]. The clamp comes first so that no out-of-range float is
// converted; a NaN gives 0.
static int oo_quantise(float v, int lo, int hi)
{
    // Only a NaN differs from itself; it would fail both range tests and reach a conversion with
    // no defined result.
    if (v != v) {
        return 0;
    }
    if (v >= (float)hi) {
        return hi;
    }
    if (v <= (float)lo) {
        return lo;
    }
    return (int)v;
}

// The low width bits of code as a signed value.
static int oo_sign_extend(uint code, int width)
{
    const uint mask = (1u << width) - 1u;
    const uint top = 1u << (width - 1);
    // Flipping the top bit and subtracting its weight extends the sign. For width 10, 0x3FF
    // becomes 0x1FF, and 511 - 512 is -1.
    return (int)((code & mask) ^ top) - (int)top;
}

// With 105 steps per unit, 24 signed bits reach about 79,891 units either side of the origin.
#define OO_POS_SCALE 105.0f
#define OO_POS_MIN -8388608
#define OO_POS_MAX 8388607

int oo_pack_position(int pack, ubyte *data, vec3d *pos)
{
    float *v[3] = {&pos->x, &pos->y, &pos->z};
    for (int i = 0; i < 3; i++) {
        ubyte *b = data + i * 3;
        if (pack) {
            // The half is added before truncation toward zero: 1.0 gives 105.5 and code 105, while
            // -1.0 gives -104.5 and code -104.
            const uint code = (uint)oo_quantise(*v[i] * OO_POS_SCALE + 0.5f, OO_POS_MIN, OO_POS_MAX);
            b[0] = (ubyte)(code >> 16);
            b[1] = (ubyte)(code >> 8);
            b[2] = (ubyte)code;
        } else {
            const uint code = ((uint)b[0] << 16) | ((uint)b[1] << 8) | b[2];
            *v[i] = (float)oo_sign_extend(code, 24) / OO_POS_SCALE;
        }
    }
    return OO_POSITION_SIZE;
}

// Three signed 10-bit fields and two zero bits in four bytes.
static void oo_write_10x3(ubyte *b, int x, int y, int z)
{
    // The masks drop the upper sign bits of negative values, which would otherwise spill into
    // neighbouring fields. For -1, 0, 0 the bytes are FF C0 00 00.
    const uint ux = (uint)x & 0x3FF;
    const uint uy = (uint)y & 0x3FF;
    const uint uz = (uint)z & 0x3FF;
    b[0] = (ubyte)(ux >> 2);
    b[1] = (ubyte)(((ux & 0x3) << 6) | (uy >> 4));
    b[2] = (ubyte)(((uy & 0xF) << 4) | (uz >> 6));
    b[3] = (ubyte)((uz & 0x3F) << 2);
}

static void oo_read_10x3(const ubyte *b, int *x, int *y, int *z)
{
    *x = oo_sign_extend(((uint)b[0] << 2) | (b[1] >> 6), 10);
    *y = oo_sign_extend(((uint)(b[1] & 0x3F) << 4) | (b[2] >> 4), 10);
    *z = oo_sign_extend(((uint)(b[2] & 0xF) << 6) | (b[3] >> 2), 10);
}

// The signed 10-bit range, shared by both velocities: -1024 to 1022 in steps of 2, and -16 to
// 15.96875 in steps of 1/32.
#define OO_VEL_MIN -512
#define OO_VEL_MAX 511

int oo_pack_velocity(int pack, ubyte *data, const matrix *orient, physics_info *pi)
{
    if (pack) {
        // Each dot product is the speed along one axis. Halving and truncating loses just under 2
        // units at most within range: 5.0 becomes code 2 and unpacks as 4.0.
        const int x = oo_quantise(vec3d_dot(&pi->vel, &orient->rvec) * 0.5f, OO_VEL_MIN, OO_VEL_MAX);
        const int y = oo_quantise(vec3d_dot(&pi->vel, &orient->uvec) * 0.5f, OO_VEL_MIN, OO_VEL_MAX);
        const int z = oo_quantise(vec3d_dot(&pi->vel, &orient->fvec) * 0.5f, OO_VEL_MIN, OO_VEL_MAX);
        oo_write_10x3(data, x, y, z);
    } else {
        int x, y, z;
        oo_read_10x3(data, &x, &y, &z);
        // Summing the scaled axes undoes the projection, provided that orient matches the one used
        // for packing.
        vec3d vel = {0.0f, 0.0f, 0.0f};
        vec3d_add_scaled(&vel, &orient->rvec, (float)x * 2.0f);
        vec3d_add_scaled(&vel, &orient->uvec, (float)y * 2.0f);
        vec3d_add_scaled(&vel, &orient->fvec, (float)z * 2.0f);
        pi->vel = vel;
    }
    return OO_VELOCITY_SIZE;
}

int oo_pack_rot_velocity(int pack, ubyte *data, physics_info *pi)
{
    if (pack) {
        oo_write_10x3(data, oo_quantise(pi->rotvel.x * 32.0f, OO_VEL_MIN, OO_VEL_MAX),
                      oo_quantise(pi->rotvel.y * 32.0f, OO_VEL_MIN, OO_VEL_MAX),
                      oo_quantise(pi->rotvel.z * 32.0f, OO_VEL_MIN, OO_VEL_MAX));
    } else {
        int x, y, z;
        oo_read_10x3(data, &x, &y, &z);
        pi->rotvel.x = (float)x * 0.03125f;
        pi->rotvel.y = (float)y * 0.03125f;
        pi->rotvel.z = (float)z * 0.03125f;
    }
    return OO_ROT_VELOCITY_SIZE;
}

#define OO_ORIENT_FULL_FORM 0xFF
#define OO_AXIS_SCALE 2048.0f
#define OO_AXIS_MIN -2048
#define OO_AXIS_MAX 2047
#define OO_ELEMENT_SCALE 32768.0f

int oo_pack_orientation(int pack, ubyte *data, matrix *orient)
{
    // The full form travels as forward, up, right; both directions use this table, so its order is
    // part of the byte layout.
    float *rows[9] = {&orient->fvec.x, &orient->fvec.y, &orient->fvec.z,
                      &orient->uvec.x, &orient->uvec.y, &orient->uvec.z,
                      &orient->rvec.x, &orient->rvec.y, &orient->rvec.z};
    if (pack) {
        angles a;
        angles_from_matrix(&a, orient);
        // Near a heading of pi the axis-angle form loses too much; the test
        // is made in double, as every peer makes it.
        const double heading = a.h;
        if (heading > 3.13 && heading < 3.15) {
            data[0] = OO_ORIENT_FULL_FORM;
            for (int i = 0; i < 9; i++) {
                // An element of 1.0 scales to 32768 and clamps to 32767, so it unpacks as about
                // 0.99997.
                const uint code = (uint)oo_quantise(*rows[i] * OO_ELEMENT_SCALE, -32768, 32767);
                data[1 + i * 2] = (ubyte)(code >> 8);
                data[2 + i * 2] = (ubyte)code;
            }
            return OO_ORIENT_FULL_SIZE;
        }
        float angle;
        vec3d axis;
        matrix_to_axis_angle(orient, &angle, &axis);
        const uint x = (uint)oo_quantise(axis.x * OO_AXIS_SCALE, OO_AXIS_MIN, OO_AXIS_MAX) & 0xFFF;
        const uint y = (uint)oo_quantise(axis.y * OO_AXIS_SCALE, OO_AXIS_MIN, OO_AXIS_MAX) & 0xFFF;
        const uint z = (uint)oo_quantise(axis.z * OO_AXIS_SCALE, OO_AXIS_MIN, OO_AXIS_MAX) & 0xFFF;
        // Maps an angle of 0 to pi onto -1 to 1 to use the whole signed field: 0 gives -2048, half
        // pi gives 0, and pi clamps to 2047.
        const uint t = (uint)oo_quantise(((angle + angle) / VM_PI - 1.0f) * OO_AXIS_SCALE, OO_AXIS_MIN,
                                         OO_AXIS_MAX) & 0xFFF;
        data[0] = 0;
        data[1] = (ubyte)(x >> 4);
        data[2] = (ubyte)(((x & 0xF) << 4) | (y >> 8));
        data[3] = (ubyte)y;
        data[4] = (ubyte)(z >> 4);
        data[5] = (ubyte)(((z & 0xF) << 4) | (t >> 8));
        data[6] = (ubyte)t;
        return OO_ORIENT_COMPACT_SIZE;
    }

    // The form byte decides how many bytes follow, so the caller must advance by the returned
    // size.
    if (data[0] != 0) {
        for (int i = 0; i < 9; i++) {
            const uint code = ((uint)data[1 + i * 2] << 8) | data[2 + i * 2];
            *rows[i] = (float)oo_sign_extend(code, 16) / OO_ELEMENT_SCALE;
        }
        return OO_ORIENT_FULL_SIZE;
    }
    const int x = oo_sign_extend(((uint)data[1] << 4) | (data[2] >> 4), 12);
    const int y = oo_sign_extend(((uint)(data[2] & 0xF) << 8) | data[3], 12);
    const int z = oo_sign_extend(((uint)data[4] << 4) | (data[5] >> 4), 12);
    const int t = oo_sign_extend(((uint)(data[5] & 0xF) << 8) | data[6], 12);
    const vec3d axis = {(float)x / OO_AXIS_SCALE, (float)y / OO_AXIS_SCALE, (float)z / OO_AXIS_SCALE};
    const float angle = ((float)t / OO_AXIS_SCALE + 1.0f) * VM_HALF_PI;
    matrix_from_axis_angle(orient, angle, &axis);
    // The quantised axis is no longer exactly of unit length, so the rebuilt matrix needs squaring
    // up.
    matrix_orthogonalize(orient);
    return OO_ORIENT_COMPACT_SIZE;
}


bool multi_file_name_acceptable(const char *name, const char *extension, int max_length)
{
    if (!name || !extension) {
        return false;
    }
    const size_t length = std::strlen(name);
    const size_t tail = std::strlen(extension);
    // Refusing a name no longer than the extension rejects a bare ".txt" and keeps the tail
    // pointer below inside the string.
    if (length <= tail || length > (size_t)max_length) {
        return false;
    }
    if (std::strpbrk(name, "/\\:") || std::strstr(name, "..")) {
        return false;
    }
    // Only the tail is compared, so a dot is required only if the extension passed in has one.
    return strcasecmp(name + length - tail, extension) == 0;
}
