// The old background nebula: its ".neb" reader and the "nebula" console.

#include "nebula/oldneb.h"
#include "nebula/oldneb_internal.h"

#include "cfile/cfile.h"
#include "debugconsole/console.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Reads a mesh from a binary file into one shared state and keeps an orientation beside it.
// old_nebula_load builds the file name and calls old_nebula_read, which opens the file and lets
// read_body check and convert it. The loaded flag is set by old_nebula_load alone, so a direct
// old_nebula_read changes the mesh but not the flag. The console command goes through the same
// load, without angles.
old_nebula_state Old_nebula = {};

int Old_nebula_index = -1;
int Old_nebula_color = 1;
int Old_nebula_pitch = 0;
int Old_nebula_bank = 0;
int Old_nebula_heading = 0;
const char *const Old_nebula_filenames[NUM_OLD_NEBULAS] = {"Nebula01", "Nebula02", "Nebula03"};
const char *const Old_nebula_colornames[NUM_OLD_NEBULA_COLORS] = {"Red",    "Blue",  "Gold",      "Purple",    "Maroon",
                                                                  "Green", "Grey blue", "Violet", "Grey Green"};

namespace {

// Put together byte by byte, so the result does not depend on the machine's byte order: 2C 01 00
// 00 gives 300.
bool read_int32(cfile *fp, int *value)
{
    ubyte b[4];
    if (cf_read(b, 1, 4, fp) != 4) {
        return false;
    }
    *value = (int)((uint)b[0] | ((uint)b[1] << 8) | ((uint)b[2] << 16) | ((uint)b[3] << 24));
    return true;
}

bool read_float32(cfile *fp, float *value)
{
    int bits;
    if (!read_int32(fp, &bits)) {
        return false;
    }
    // Copies the bits; reading the int through a float pointer would break the language's aliasing
    // rules.
    memcpy(value, &bits, sizeof(*value));
    return true;
}

bool read_body(cfile *fp)
{
    char magic[4];
    if (cf_read(magic, 1, 4, fp) != 4 || memcmp(magic, "NEBU", 4) != 0) {
        return false;
    }
    int version;
    if (!read_int32(fp, &version) || version / 100 != 1) {
        return false;
    }
    int points, triangles;
    if (!read_int32(fp, &points) || !read_int32(fp, &triangles)) {
        return false;
    }
    // Must come before the loops, which index the fixed arrays up to these counts.
    if (points < 0 || points > MAX_OLD_NEBULA_POINTS || triangles < 0 || triangles > MAX_OLD_NEBULA_TRIANGLES) {
        return false;
    }
    for (int i = 0; i < points; i++) {
        float x, y;
        int brightness;
        if (!read_float32(fp, &x) || !read_float32(fp, &y) || !read_int32(fp, &brightness)) {
            return false;
        }
        // x runs around the sphere from +pi to -pi and y from z = -1 to z = 1: x = 0.5, y = 0.5
        // gives the point (10, 0, 0).
        const float z = 2.0f * y - 1.0f;
        // Rounding or a y outside 0..1 can push 1 - z * z below zero, which sqrtf would turn into
        // a NaN.
        const float radius = sqrtf(std::max(0.0f, 1.0f - z * z));
        const float angle = ((1.0f - x) * 2.0f - 1.0f) * 3.1415927f;
        Old_nebula.points[i].x = radius * cosf(angle) * OLD_NEBULA_RADIUS;
        Old_nebula.points[i].y = radius * sinf(angle) * OLD_NEBULA_RADIUS;
        Old_nebula.points[i].z = z * OLD_NEBULA_RADIUS;
        // Scales 0..31 to 0..255 in whole numbers: 15 gives 123, 31 gives 255.
        const ubyte level = (ubyte)(brightness * 255 / 31);
        Old_nebula.vertices[i] = vertex();
        Old_nebula.vertices[i].r = Old_nebula.vertices[i].g = Old_nebula.vertices[i].b = level;
        Old_nebula.vertices[i].a = 255;
    }
    for (int i = 0; i < triangles; i++) {
        for (int k = 0; k < 3; k++) {
            if (!read_int32(fp, &Old_nebula.triangles[i][k])) {
                return false;
            }
        }
    }
    Old_nebula.point_count = points;
    Old_nebula.triangle_count = triangles;
    return true;
}

}  // namespace

int old_nebula_read(const char *filename)
{
    if (!filename) {
        return 0;
    }
    cfile *fp = cf_open(filename, "rb");
    if (!fp) {
        return 0;
    }
    const bool ok = read_body(fp);
    cf_close(fp);
    if (!ok) {
        // read_body writes the arrays as it goes, so after a failure they may hold a mix of two
        // meshes; zero counts keep it from being used. A file that cannot be opened leaves the
        // earlier counts alone.
        Old_nebula.point_count = 0;
        Old_nebula.triangle_count = 0;
    }
    return ok ? 1 : 0;
}

void old_nebula_load(const char *name, const angles *a)
{
    // Cleared first, so an empty name or a failed read ends with no nebula.
    Old_nebula.loaded = 0;
    if (name && name[0]) {
        char filename[128];
        SAFE_STRCPY(filename, cf_add_ext(name, ".neb"));
        if (filename[0] && old_nebula_read(filename)) {
            Old_nebula.loaded = 1;
        }
    }
    // The orientation is stored even when no file was loaded.
    if (a) {
        Old_nebula.orient_angles = *a;
        matrix_from_angles(&Old_nebula.orient, a);
    } else {
        Old_nebula.orient_angles = angles{0.0f, 0.0f, 0.0f};
        Old_nebula.orient = vmd_identity_matrix;
    }
}

void old_nebula_load_angles(const char *name, int pitch, int bank, int heading)
{
    const float to_radians = 3.1415927f / 180.0f;
    const angles a = {(float)pitch * to_radians, (float)bank * to_radians, (float)heading * to_radians};
    old_nebula_load(name, &a);
}

void old_nebula_close()
{
    // The mesh, its counts and the orientation stay in memory until the next load.
    Old_nebula.loaded = 0;
}

void old_nebula_render()
{
    // The old nebula is kept for missions that name one but no longer drawn.
}

CONSOLE_COMMAND(nebula, "Loads a different nebula")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_WORD | CONSOLE_ARG_NONE);
        if (console_arg_type & CONSOLE_ARG_NONE) {
            Old_nebula.loaded = 0;
        } else {
            old_nebula_load(console_arg_text_as_typed, nullptr);
        }
    }
    if (console_help) {
        console_printf("Usage: nebula filename\nLoads the nebula file. No filename takes away nebula\n");
    }
}
