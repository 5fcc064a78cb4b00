/*
 * Keeps images by name until they are needed and then asks the bitmap manager for a handle. An
 * init call must come first, since loading reads the stored name.
 */
#include "graphics/generic.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"

#include <strings.h>

// True when the name names nothing.
static bool generic_name_is_none(const char *name)
{
    return !name[0] || !strcasecmp(name, "none") || !strcasecmp(name, "<none>");
}

void generic_anim_init(generic_anim *ga, const char *filename)
{
    if (!ga) {
        return;
    }
    // A longer name is cut to fit, and null is stored as an empty name, which the loaders refuse.
    engine_strlcpy(ga->filename, filename ? filename : "", sizeof(ga->filename));
    ga->first_frame = -1;
    ga->num_frames = 0;
    ga->total_time = 0;
}

void generic_bitmap_init(generic_bitmap *gb, const char *filename)
{
    if (!gb) {
        return;
    }
    engine_strlcpy(gb->filename, filename ? filename : "", sizeof(gb->filename));
    gb->bitmap = -1;
}

int generic_anim_load(generic_anim *ga)
{
    if (!ga || generic_name_is_none(ga->filename)) {
        return -1;
    }
    int fps = 0;
    ga->first_frame = bm_load_animation(ga->filename, &ga->num_frames, &fps, 0, CF_TYPE_ANY);
    if (ga->first_frame < 0) {
        Warning("Couldn't load animation %s", ga->filename);
        return -1;
    }
    // Integer division: 45 frames at 15 fps give 3 seconds, 29 frames at 30 give 0.
    ga->total_time = (fps > 0) ? ga->num_frames / fps : 0;
    return 0;
}

int generic_bitmap_load(generic_bitmap *gb)
{
    if (!gb || generic_name_is_none(gb->filename)) {
        return -1;
    }
    gb->bitmap = bm_load(gb->filename);
    if (gb->bitmap < 0) {
        Warning("Couldn't load bitmap %s", gb->filename);
        return -1;
    }
    return 0;
}
