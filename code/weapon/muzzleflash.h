/*
 * Muzzle flashes from "mflash.tbl" and its add-on tables "*-mfl.tbm": each
 * type is a set of animated blobs, one particle each at a gun's muzzle.
 *
 * Type indices stay valid for the whole run (types are only appended); a
 * blob's animation is loaded only between page-in and level close.
 */
#ifndef WEAPON_MUZZLEFLASH_H
#define WEAPON_MUZZLEFLASH_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#include <vector>

struct physics_info;

struct mflash_blob_info {
    char name[32];    // the animation
    int anim_bitmap;  // first frame, -1 while not loaded
    float offset;     // along the firing direction from the gun point
    float radius;
};

struct mflash_info {
    char name[32];
    int use_count;  // classes of the level that use it
    std::vector<mflash_blob_info> blobs;
};

// Reads "mflash.tbl" and every "*-mfl.tbm" at game start. A file whose read
// fails is dropped; a type whose name exists already is ignored.
void mflash_init();

// Reads one muzzle-flash table file.
void mflash_parse_table(const char *filename);

// The type of that name (case ignored), -1 for none or a null name.
int mflash_lookup_by_name(const char *name);

// One more use of the type (nothing for an index that names no type).
void mflash_count_use(int index);

// Level start: clears the use counts.
void mflash_level_init();

// Loads and pages in the animations of the types in use (all: every type).
void mflash_page_in(bool all = false);

// Releases every loaded muzzle-flash animation.
void mflash_level_close();

// One particle per loaded blob of the type at pos + dir x offset, moving with
// the shooter's velocity and rotational velocity added. Nothing on a
// standalone server or for an index that names no type.
void mflash_create(const vec3d *pos, const vec3d *dir, const physics_info *pi, int type);

#endif
