/*
 * The old background nebula: a small triangle mesh on the sky sphere read
 * from a ".neb" file, kept with its orientation. Nothing of it is drawn.
 *
 * File layout (little-endian): "NEBU", version (int32, 100..199), point count
 * and triangle count (int32), then per point x, y (float32, 0..1 around the
 * sphere and from pole to pole) and brightness (int32, 0..31), then three
 * int32 point indices per triangle. A file whose counts do not fit the
 * arrays, or that ends before its counts say, is refused.
 */
#ifndef NEBULA_OLDNEB_H
#define NEBULA_OLDNEB_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "render/3d.h"

#define MAX_OLD_NEBULA_POINTS 300
#define MAX_OLD_NEBULA_TRIANGLES 200
// Radius of the sphere the points lie on.
#define OLD_NEBULA_RADIUS 10.0f

struct old_nebula_state {
    int loaded;  // a file was read successfully
    vec3d points[MAX_OLD_NEBULA_POINTS];
    vertex vertices[MAX_OLD_NEBULA_POINTS];  // colour bytes hold the brightness 0..255
    int triangles[MAX_OLD_NEBULA_TRIANGLES][3];
    int point_count;
    int triangle_count;
    angles orient_angles;
    matrix orient;  // identity when no angles were given
};

#define NUM_OLD_NEBULAS 3
#define NUM_OLD_NEBULA_COLORS 9
// The mission's choice: nebula file index (-1 none) and colour index, with
// its orientation in whole degrees.
extern int Old_nebula_index;
extern int Old_nebula_color;
extern int Old_nebula_pitch;
extern int Old_nebula_bank;
extern int Old_nebula_heading;
// The names a mission file gives them, compared without regard to case.
extern const char *const Old_nebula_filenames[NUM_OLD_NEBULAS];
extern const char *const Old_nebula_colornames[NUM_OLD_NEBULA_COLORS];

// Reads a ".neb" file (name as given): 1 on success, 0 when it is missing,
// not a nebula file, of another version, or its counts are out of range or
// longer than the file.
int old_nebula_read(const char *filename);
// Reads name (".neb" added unless present) and keeps the angles (null: none,
// the identity orientation).
void old_nebula_load(const char *name, const angles *a);
// The same with angles in whole degrees.
void old_nebula_load_angles(const char *name, int pitch, int bank, int heading);
// Forgets the nebula.
void old_nebula_close();
// The starfield's nebula step: draws nothing.
void old_nebula_render();

#endif
