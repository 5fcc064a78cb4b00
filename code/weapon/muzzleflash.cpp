// Muzzle-flash types and the particles they make.

#include "weapon/muzzleflash.h"

#include "bmpman/bmpman.h"
#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "parse/parselo.h"
#include "particle/particle.h"
#include "physics/physics.h"
#include "weapon/weapon_internal.h"

#include <cstring>
#include <strings.h>

// Keeps the muzzle-flash types read from tables and turns a type into particles when a gun fires.
// mflash_init fills the shared vector, and other code refers to a type by its index there. For a
// level, mflash_level_init zeroes the use counts, mflash_count_use raises them, and mflash_page_in
// then loads the animations of the counted types, so the calls need that order. mflash_create
// skips blobs that are not loaded, and mflash_level_close releases the animations again.
std::vector<mflash_info> Muzzle_flash_types;

void mflash_parse_table(const char *filename)
{
    // A data set without muzzle flashes simply has none.
    if (!cf_exists_in_search_path(filename, CF_TYPE_ANY)) {
        return;
    }
    lcl_externalization_open();
    try {
        read_file_text(filename, CF_TYPE_ANY);
        reset_parse();
        required_string("#Muzzle flash types");
        while (optional_string("$Mflash:")) {
            mflash_info flash;
            // Only the name is cleared by memset, because the struct also holds a std::vector
            // whose internals must not be overwritten.
            memset(flash.name, 0, sizeof(flash.name));
            flash.use_count = 0;
            required_string("+name:");
            stuff_string(flash.name, STUFF_NAME, (int)sizeof(flash.name));
            while (optional_string("+blob_name:")) {
                mflash_blob_info blob;
                memset(&blob, 0, sizeof(blob));
                stuff_string(blob.name, STUFF_NAME, (int)sizeof(blob.name));
                // The memset above left 0 here, which the other functions would take for a loaded
                // bitmap.
                blob.anim_bitmap = -1;
                required_string("+blob_offset:");
                stuff_float(&blob.offset);
                required_string("+blob_radius:");
                stuff_float(&blob.radius);
                flash.blobs.push_back(blob);
            }
            // The name is checked after the blobs are read, so the parser has already moved past a
            // duplicate entry and can go on with the next one. The type is stored only when
            // complete, so an abort halfway through a type drops that type.
            if (mflash_lookup_by_name(flash.name) >= 0) {
                Warning("Muzzle flash \"%s\" already exists!  Using existing entry instead.", flash.name);
            } else {
                Muzzle_flash_types.push_back(flash);
            }
        }
        required_string("#end");
    } catch (const parse_abort_exception &abort) {
        // The rest of this file is dropped; the types read so far stay.
        Warning(PARSE_ABORT_MESSAGE, filename, abort.code);
    }
    // Placed after the catch block so that the open call above is matched after a parse abort as
    // well.
    lcl_externalization_close();
}

void mflash_init()
{
    Muzzle_flash_types.clear();
    // The main table is read first, so on a name clash its type wins over one from an add-on
    // table.
    mflash_parse_table("mflash.tbl");
    parse_modular_tables("*-mfl.tbm", mflash_parse_table);
}

int mflash_lookup_by_name(const char *name)
{
    if (!name) {
        return -1;
    }
    // The index returned is the position in the vector, which is why types are appended and not
    // reordered.
    for (size_t i = 0; i < Muzzle_flash_types.size(); i++) {
        if (!strcasecmp(Muzzle_flash_types[i].name, name)) {
            return (int)i;
        }
    }
    return -1;
}

void mflash_count_use(int index)
{
    if (index < 0 || index >= (int)Muzzle_flash_types.size()) {
        return;
    }
    Muzzle_flash_types[(size_t)index].use_count++;
}

void mflash_level_init()
{
    for (mflash_info &flash : Muzzle_flash_types) {
        flash.use_count = 0;
    }
}

void mflash_page_in(bool all)
{
    for (mflash_info &flash : Muzzle_flash_types) {
        // A type left out here keeps its blobs at -1, so mflash_create draws nothing for it during
        // the level.
        if (!all && flash.use_count == 0) {
            continue;
        }
        for (mflash_blob_info &blob : flash.blobs) {
            int frames = 0;
            if (blob.anim_bitmap < 0) {
                blob.anim_bitmap = bm_load_animation(blob.name, &frames, nullptr, 0, CF_TYPE_ANY);
            } else {
                // The animation is already loaded, but its frame count is not stored in the blob
                // and has to be asked for again before paging in.
                bm_get_info(blob.anim_bitmap, nullptr, nullptr, nullptr, &frames);
            }
            if (blob.anim_bitmap >= 0) {
                bm_page_in_transparent_texture(blob.anim_bitmap, frames);
            }
        }
    }
}

void mflash_level_close()
{
    for (mflash_info &flash : Muzzle_flash_types) {
        for (mflash_blob_info &blob : flash.blobs) {
            // Use counts are not looked at, since a page-in with all set also loads types nobody
            // counted. The reset to -1 makes the next page-in load the animation afresh.
            if (blob.anim_bitmap >= 0) {
                bm_release(blob.anim_bitmap);
                blob.anim_bitmap = -1;
            }
        }
    }
}

void mflash_create(const vec3d *pos, const vec3d *dir, const physics_info *pi, int type)
{
    if (game_is_standalone()) {
        return;
    }
    if (type < 0 || type >= (int)Muzzle_flash_types.size()) {
        return;
    }
    for (const mflash_blob_info &blob : Muzzle_flash_types[(size_t)type].blobs) {
        if (blob.anim_bitmap < 0) {
            continue;
        }
        particle_spawn_info p;
        memset(&p, 0, sizeof(p));
        // With pos (10, 0, 0), dir (0, 0, 1) and offset 5 the particle starts at (10, 0, 5).
        vec3d_scale_add(&p.pos, pos, dir, blob.offset);
        vec3d_add(&p.velocity, &pi->rotvel, &pi->vel);
        p.lifetime = 0.0f;
        p.radius = blob.radius;
        p.type = PARTICLE_BITMAP;
        p.bitmap = blob.anim_bitmap;
        p.tracer_length = -1.0f;
        // The particle is tied to no object; it follows the gun only through the velocity given
        // above.
        p.attached_objnum = -1;
        p.attached_sig = -1;
        p.reverse = false;
        particle_create_from_info(&p);
    }
}
