// The star and sun tables, the mission backgrounds with the items placed
// from them, and the starfield's share of each level.

#include "starfield/starfield.h"
#include "starfield/starfield_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "hud/hud.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "nebula/neb.h"
#include "parse/parselo.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

// Reads the star, sun and dust tables, places the items of a mission's background and manages
// their images over a level. Table entries hold names, settings and image handles; placed items
// refer to them by index, so the tables must not be reordered while anything is placed. In a
// level, a background is chosen and placed, a default sun is added if none was, and the images are
// paged in. Clearing the level drops the placed items and releases the images but keeps the table
// entries for the next one. Changes to the placed lists are followed by a rebuild of the shared
// bitmap buffers.
std::vector<starfield_bitmap> Starfield_bitmap_table;
std::vector<starfield_bitmap> Sun_table;

background_t Mission_backgrounds[MAX_MISSION_BACKGROUNDS];
int Num_mission_backgrounds = 0;
// -1 while no background is loaded.
int Current_background = -1;
// A slot with a negative star_bitmap_index is a removed item. It stays in the list so that the
// indices of later items do not shift, and is filled again by the next item placed.
std::vector<starfield_bitmap_instance> Placed_bitmaps;
std::vector<starfield_bitmap_instance> Placed_suns;

namespace {

const char *const SUBSPACE_MODEL_INNER = "subspace_small.tof";
const char *const SUBSPACE_MODEL_OUTER = "subspace_big.tof";
const char *const SUBSPACE_GLOW = "SunGlow01";

// A blank entry for the parsers to fill. Handles must be -1, not 0, because the loaders take any
// value from 0 up as an image already loaded.
starfield_bitmap new_table_entry()
{
    starfield_bitmap sb;
    memset(&sb, 0, sizeof(sb));
    sb.bitmap = -1;
    sb.glow_bitmap = -1;
    // The sun's own frame_count stays 0 until an animation is loaded, so code that pages images in
    // raises such counts to at least 1.
    sb.glow_frame_count = 1;
    for (flare_texture_info &t : sb.flare_textures) {
        t.bitmap = -1;
    }
    for (flare_glow_info &g : sb.flare_glows) {
        g.texture = -1;
    }
    return sb;
}

// The first match wins, without regard to case. A null or unknown name gives -1.
int find_by_name(const std::vector<starfield_bitmap> &table, const char *name)
{
    if (!name) {
        return -1;
    }
    for (size_t i = 0; i < table.size(); i++) {
        if (!strcasecmp(table[i].name, name)) {
            return (int)i;
        }
    }
    return -1;
}

// Skips white space first, so blank lines after the last entry still count as the end.
bool at_end_of_text()
{
    ignore_white_space();
    return *parse_ptr == PARSE_EOF_CHAR || *parse_ptr == '\0';
}

// Reads bitmap entries up to "#end". A name already in the table is not replaced, so the first
// entry wins, also over add-on tables.
void parse_bitmap_section(const char *filename)
{
    while (!optional_string("#end")) {
        int transparent;
        if (optional_string("$BitmapX:")) {
            transparent = 1;
        } else if (optional_string("$Bitmap:")) {
            transparent = 0;
        } else {
            // Neither key fits, so the section ends here without consuming the text. An add-on
            // table may simply lack this section, hence no warning for it.
            if (!parse_modular_table_flag) {
                Warning("Unknown section in \"%s\"!  Going to skip it...\n", filename);
            }
            return;
        }
        starfield_bitmap sb = new_table_entry();
        stuff_string(sb.name, STUFF_NAME, (int)sizeof(sb.name));
        sb.transparent = transparent;

        const int existing = starfield_find_bitmap(sb.name);
        if (existing < 0) {
            Starfield_bitmap_table.push_back(sb);
        } else if (Starfield_bitmap_table[existing].transparent == transparent) {
            // Repeating a name with the same transparency is reported for the main table only; a
            // conflict in transparency, below, is reported for add-on tables too.
            if (!parse_modular_table_flag) {
                Warning("Starfield bitmap '%s' listed more than once!!  Only using the first entry!", sb.name);
            }
        } else if (!transparent) {
            Warning("Starfield bitmap '%s' already listed as a xparent bitmap!!  Only using the xparent version!",
                    sb.name);
        } else {
            Warning("Starfield xparent bitmap '%s' already listed as a non-xparent bitmap!!  Only using the "
                    "non-xparent version!",
                    sb.name);
        }
    }
}

// Reads one glow of a flare into the given slot. The three keys must come in this order, and the
// count rises only after all of them were read.
void parse_flare_glow(starfield_bitmap *sb, int slot)
{
    flare_glow_info *glow = &sb->flare_glows[slot];
    required_string("+FlareTexture:");
    stuff_int(&glow->texture);
    required_string("+FlarePos:");
    stuff_float(&glow->position);
    required_string("+FlareScale:");
    stuff_float(&glow->scale);
    sb->flare_glow_count++;
}

void parse_flare(starfield_bitmap *sb)
{
    // Set before the details are read; loading and warnings consult the flare textures only when
    // it is set.
    sb->has_flare = 1;
    int declared_count = 0;
    required_string("+FlareCount:");
    stuff_int(&declared_count);  // the glows are counted as they come

    // Room for the longest key built here: the 13 characters of "$FlareTexture", a number of up to
    // ten digits, the colon and the terminator.
    char key[32];
    required_string("$FlareTexture1:");
    stuff_string(sb->flare_textures[0].name, STUFF_NAME, STARFIELD_NAME_LEN);
    sb->flare_texture_count = 1;
    // Key numbers start at 1 and slots at 0, so "$FlareTexture2:" fills slot 1. The first texture
    // is required, the others are optional.
    for (int n = 2; n <= MAX_FLARE_TEXTURES; n++) {
        snprintf(key, sizeof(key), "$FlareTexture%d:", n);
        if (optional_string(key)) {
            stuff_string(sb->flare_textures[n - 1].name, STUFF_NAME, STARFIELD_NAME_LEN);
            sb->flare_texture_count++;
        }
    }

    required_string("$FlareGlow1:");
    parse_flare_glow(sb, 0);
    for (int n = 2; n <= MAX_FLARE_GLOWS; n++) {
        snprintf(key, sizeof(key), "$FlareGlow%d:", n);
        if (optional_string(key)) {
            parse_flare_glow(sb, n - 1);
        }
    }
}

// Reads sun entries up to "#end" in the fixed key order below. A sun is added only after its last
// key, so a parse abort midway adds nothing for it.
void parse_sun_section(const char *filename)
{
    while (!optional_string("#end")) {
        if (!optional_string("$Sun:")) {
            if (!parse_modular_table_flag) {
                Warning("Unknown section in \"%s\"!  Going to skip it...\n", filename);
            }
            return;
        }
        starfield_bitmap sb = new_table_entry();
        stuff_string(sb.name, STUFF_NAME, (int)sizeof(sb.name));
        required_string("$Sunglow:");
        stuff_string(sb.glow_name, STUFF_NAME, (int)sizeof(sb.glow_name));
        required_string("$SunRGBI:");
        stuff_float(&sb.light_r);
        stuff_float(&sb.light_g);
        stuff_float(&sb.light_b);
        stuff_float(&sb.light_intensity);
        if (optional_string("$SunSpecularRGB:")) {
            stuff_float(&sb.specular_r);
            stuff_float(&sb.specular_g);
            stuff_float(&sb.specular_b);
        } else {
            // Without a specular colour of its own, the sun uses its light colour for highlights.
            sb.specular_r = sb.light_r;
            sb.specular_g = sb.light_g;
            sb.specular_b = sb.light_b;
        }
        if (optional_string("$Flare:")) {
            parse_flare(&sb);
        }
        // The key switches glare off; a sun that does not mention it has glare.
        sb.glare = optional_string("$NoGlare:") ? 0 : 1;

        // Checked after the whole entry was read, so that a duplicate's keys are consumed and the
        // parser stands at the next sun.
        if (starfield_find_sun(sb.name) < 0) {
            Sun_table.push_back(sb);
        } else if (!parse_modular_table_flag) {
            Warning("Sun bitmap '%s' listed more than once!!  Only using the first entry!", sb.name);
        }
    }
}

// Appends clip names to one of the two dust sets. The count carries over between tables, so add-on
// names follow those of the main table until the set is full.
void parse_dust_section(int set, const char *key, const char *overflow_warning)
{
    while (!optional_string("#end")) {
        // Text that ends without "#end" closes the section quietly; otherwise the main table would
        // go on to demand another key.
        if (at_end_of_text()) {
            return;
        }
        // In an add-on table any other key ends the section, while the main table must have the
        // expected key here.
        if (parse_modular_table_flag) {
            if (!optional_string(key)) {
                return;
            }
        } else {
            required_string(key);
        }
        char name[STARFIELD_NAME_LEN];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        // A name too many has already been read, so skipping it keeps the parser in step and the
        // entries after it are still reached.
        if (Dust_table_count[set] >= MAX_DUST_CLIPS) {
            Warning(overflow_warning, name, MAX_DUST_CLIPS);
            continue;
        }
        SAFE_STRCPY(Dust_sets[set][Dust_table_count[set]].name, name);
        Dust_table_count[set]++;
    }
}

// Loads one image as a still image, else as an animation.
void load_image(const char *name, int *bitmap, int *frame_count, int *fps)
{
    // Calling this again for a loaded image does nothing, so callers need not track what is
    // loaded. An empty name is left unloaded without an attempt.
    if (*bitmap >= 0 || !name[0]) {
        return;
    }
    *bitmap = bm_load(name);
    // Frame count and rate are written only when the animation loads; a still image or a failure
    // leaves them as they were.
    if (*bitmap < 0) {
        int frames = 0;
        int rate = 0;
        *bitmap = bm_load_animation(name, &frames, &rate, 0, CF_TYPE_ANY);
        if (*bitmap >= 0) {
            *frame_count = frames;
            *fps = rate;
        }
    }
}

// Resets the handle to -1 after the release, so a second call does not release the image twice and
// the loaders will load it anew.
void release_handle(int *handle)
{
    if (*handle >= 0) {
        bm_release(*handle);
    }
    *handle = -1;
}

// Copies scale, divisions and angles from a mission's entry. The instance is not valid for placing
// until the caller has set star_bitmap_index, because -1 marks a removed slot.
starfield_bitmap_instance make_instance(const starfield_list_entry *entry)
{
    starfield_bitmap_instance sbi;
    sbi.scale_x = entry->scale_x;
    sbi.scale_y = entry->scale_y;
    // The grid is sized from the divisions: keep them where the grid can be
    // built (a mission may give any number).
    sbi.div_x = std::max(1, std::min(entry->div_x, MAX_BITMAP_DIVISIONS));
    // A value of 0 or below becomes 1, and one above the limit becomes MAX_BITMAP_DIVISIONS.
    sbi.div_y = std::max(1, std::min(entry->div_y, MAX_BITMAP_DIVISIONS));
    sbi.ang = entry->ang;
    sbi.n_prim = 0;
    sbi.star_bitmap_index = -1;
    return sbi;
}

// Puts the instance into the first removed slot, or appends it.
void place_instance(std::vector<starfield_bitmap_instance> &list, starfield_bitmap_instance &sbi)
{
    // Reusing a slot gives the new item the removed one's index. The given instance is moved from,
    // so the caller must not use it afterwards.
    for (starfield_bitmap_instance &slot : list) {
        if (slot.star_bitmap_index < 0) {
            slot = std::move(sbi);
            return;
        }
    }
    list.push_back(std::move(sbi));
}

// Reports the images still missing after a load attempt. For a plain bitmap that is its one image;
// for a sun also the glow and the named flare textures.
void warn_unloaded(const starfield_bitmap *sb, int is_sun)
{
    if (!is_sun) {
        if (sb->bitmap < 0) {
            Warning("Unable to load starfield bitmap: '%s'!\n", sb->name);
        }
        return;
    }
    if (sb->bitmap < 0) {
        Warning("Unable to load sun bitmap: '%s'!\n", sb->name);
    }
    if (sb->glow_bitmap < 0) {
        Warning("Unable to load sun glow bitmap: '%s'!\n", sb->glow_name);
    }
    if (sb->has_flare) {
        for (const flare_texture_info &t : sb->flare_textures) {
            if (t.name[0] && t.bitmap < 0) {
                Warning("Unable to load sun flare bitmap: '%s'!\n", t.name);
            }
        }
    }
}

// Loads an entry's images where needed and pages them in, once until the level is cleared.
void page_in_entry(starfield_bitmap *sb, int is_sun)
{
    if (!sb->paged_in) {
        starfield_load_entry_bitmaps(sb, is_sun);
        warn_unloaded(sb, is_sun);
        if (is_sun) {
            for (flare_texture_info &t : sb->flare_textures) {
                if (t.bitmap >= 0) {
                    bm_page_in_texture(t.bitmap);
                }
            }
            if (sb->bitmap >= 0) {
                // An entry with a still image can have a frame count of 0, but at least one frame
                // has to be paged in.
                bm_page_in_texture(sb->bitmap, std::max(1, sb->frame_count));
            }
            if (sb->glow_bitmap >= 0) {
                bm_page_in_texture(sb->glow_bitmap, std::max(1, sb->glow_frame_count));
            }
        } else if (sb->bitmap >= 0) {
            if (sb->transparent) {
                bm_page_in_transparent_texture(sb->bitmap, std::max(1, sb->frame_count));
            } else {
                bm_page_in_texture(sb->bitmap, std::max(1, sb->frame_count));
            }
        }
        // Counted even when an image failed to load, so the same warning is not repeated for every
        // placed item that uses the entry.
        sb->paged_in++;
    }
}

// Pages in the base texture of each of the model's texture slots that has one loaded. A model that
// failed to load, with a negative number, is skipped.
void page_in_model_textures(int model_num)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    if (model_num < 0 || !pm) {
        return;
    }
    for (int i = 0; i < pm->texture_count && i < MAX_MODEL_TEXTURES; i++) {
        if (pm->textures[i].base.loaded_handle >= 0) {
            bm_page_in_texture(pm->textures[i].base.loaded_handle);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- tables

void starfield_init()
{
    // A second reading (a restart, another data set) replaces the entries of
    // the first: kept ahead of its own, an old first sun would stand in as
    // the default sun of a mission that places none.
    Starfield_bitmap_table.clear();
    Sun_table.clear();
    // Resetting the count is enough to empty a dust set; the old names are overwritten as new ones
    // are read.
    Dust_table_count[DUST_SET_NORMAL] = 0;
    Dust_table_count[DUST_SET_NEBULA] = 0;
    // The main table goes first: as first entries win, its bitmaps and suns take precedence over
    // add-ons, and its first sun becomes number 0, the default sun.
    starfield_parse_table("stars.tbl");
    parse_modular_tables("*-str.tbm", starfield_parse_table);
}

// Reads the sections in the order they must have in the file: bitmaps, suns, normal dust, nebula
// dust. Entries are stored as they are read, so an abort leaves the earlier ones in place.
void starfield_parse_table(const char *filename)
{
    try {
        read_file_text(filename, CF_TYPE_TABLES);
        reset_parse();
        parse_bitmap_section(filename);
        parse_sun_section(filename);
        // With motion debris switched off, both dust sections are left unread and the dust sets
        // gain nothing.
        if (Cmdline_nomotiondebris) {
            return;
        }
        parse_dust_section(DUST_SET_NORMAL, "$Debris:", "Could not load normal motion debris '%s'; maximum of %d exceeded.");
        parse_dust_section(DUST_SET_NEBULA, "$DebrisNeb:",
                           "Could not load nebula motion debris '%s'; maximum of %d exceeded.");
    } catch (const parse_abort_exception &abort) {
        // A missing table adds nothing; a broken one keeps what was read.
        if (abort.code != PARSE_ABORT_FILE_UNREADABLE) {
            Warning(PARSE_ABORT_MESSAGE, filename, abort.code);
        }
    }
}

int starfield_find_bitmap(const char *name)
{
    return find_by_name(Starfield_bitmap_table, name);
}

int starfield_find_sun(const char *name)
{
    return find_by_name(Sun_table, name);
}

// Only marks the entry; starfield_page_in does the loading. The mark must therefore be set before
// paging in and after starfield_level_clear, which removes it. Unknown names are ignored.
void starfield_preload_bitmap(const char *name)
{
    const int idx = starfield_find_bitmap(name);
    if (idx >= 0) {
        Starfield_bitmap_table[idx].preload = 1;
    }
}

void starfield_preload_sun(const char *name)
{
    const int idx = starfield_find_sun(name);
    if (idx >= 0) {
        Sun_table[idx].preload = 1;
    }
}

// Loads whatever the entry still lacks without paging it in or reporting failures. Glow and flare
// images are loaded for suns only.
void starfield_load_entry_bitmaps(starfield_bitmap *entry, int is_sun)
{
    if (!entry) {
        return;
    }
    load_image(entry->name, &entry->bitmap, &entry->frame_count, &entry->fps);
    if (!is_sun) {
        return;
    }
    load_image(entry->glow_name, &entry->glow_bitmap, &entry->glow_frame_count, &entry->glow_fps);
    if (entry->has_flare) {
        // Flare textures are loaded as still images only, with no attempt at an animation.
        for (flare_texture_info &t : entry->flare_textures) {
            if (t.name[0] && t.bitmap < 0) {
                t.bitmap = bm_load(t.name);
            }
        }
    }
}

// ---------------------------------------------------------------- backgrounds

int starfield_first_valid_background()
{
    for (int i = 0; i < Num_mission_backgrounds && i < MAX_MISSION_BACKGROUNDS; i++) {
        const background_t &bg = Mission_backgrounds[i];
        int suns = 0;
        for (const starfield_list_entry &e : bg.suns) {
            if (starfield_find_sun(e.name) >= 0) {
                suns++;
            }
        }
        int bitmaps = 0;
        for (const starfield_list_entry &e : bg.bitmaps) {
            if (starfield_find_bitmap(e.name) >= 0) {
                bitmaps++;
            }
        }
        // Half is rounded up: of 3 listed suns 2 must be known, of 1 the one, and an empty list
        // needs 0 and passes.
        if (suns >= ((int)bg.suns.size() + 1) / 2 && bitmaps >= ((int)bg.bitmaps.size() + 1) / 2) {
            return i;
        }
    }
    return -1;
}

void starfield_set_mission_background()
{
    const int i = starfield_first_valid_background();
    if (i < 0) {
        if (Num_mission_backgrounds < 2) {
            Warning("Unable to find a sufficient number of bitmaps for this mission's background.  The background "
                    "will not be displayed.");
        } else {
            Warning("Unable to find a sufficient number of bitmaps for any background listed in this mission.  No "
                    "background will be displayed.");
        }
    }
    // Called with -1 too, when nothing was suitable: that clears what was placed before and
    // records that no background is current.
    starfield_load_background(i);
}

void starfield_load_background(int index)
{
    // Comes before the index check, so an index out of range leaves an empty sky, not the previous
    // background.
    starfield_clear_placed();
    Current_background = index;
    if (index < 0 || index >= MAX_MISSION_BACKGROUNDS) {
        Current_background = -1;
        return;
    }
    const background_t &bg = Mission_backgrounds[index];
    for (const starfield_list_entry &e : bg.suns) {
        // An item that cannot be placed is reported and skipped; the rest of the background is
        // still built.
        if (!starfield_add_sun(&e)) {
            Warning("Failed to add sun '%s' to the mission!", e.name);
        }
    }
    for (const starfield_list_entry &e : bg.bitmaps) {
        if (!starfield_add_bitmap(&e)) {
            Warning("Failed to add starfield bitmap '%s' to the mission!", e.name);
        }
    }
}

// Places one sun and returns 1, or returns 0 with the list unchanged when the name is unknown or
// its main image does not load.
int starfield_add_sun(const starfield_list_entry *entry)
{
    if (!entry) {
        return 0;
    }
    starfield_bitmap_instance sbi = make_instance(entry);
    const int idx = starfield_find_sun(entry->name);
    if (idx < 0) {
        Warning("Trying to add a sun that does not exist in stars.tbl!");
        return 0;
    }
    starfield_bitmap *sb = &Sun_table[idx];
    // The main image is tried alone first, because a sun without it is refused and its glow and
    // flares then need no loading.
    load_image(sb->name, &sb->bitmap, &sb->frame_count, &sb->fps);
    if (sb->bitmap < 0) {
        Warning("Unable to load sun bitmap: '%s'!\n", sb->name);
        return 0;
    }
    // Loads the remaining images, the main one being skipped as already loaded. A missing glow or
    // flare is only reported and does not keep the sun out.
    starfield_load_entry_bitmaps(sb, 1);
    warn_unloaded(sb, 1);
    sbi.star_bitmap_index = idx;
    place_instance(Placed_suns, sbi);
    // Rebuilt after each placing, so the buffers take in the new item.
    starfield_build_bitmap_buffers();
    return 1;
}

// Works like starfield_add_sun, but a plain bitmap has just the one image, so nothing remains to
// load after it.
int starfield_add_bitmap(const starfield_list_entry *entry)
{
    if (!entry) {
        return 0;
    }
    starfield_bitmap_instance sbi = make_instance(entry);
    const int idx = starfield_find_bitmap(entry->name);
    if (idx < 0) {
        Warning("Trying to add a bitmap that does not exist in stars.tbl!");
        return 0;
    }
    starfield_bitmap *sb = &Starfield_bitmap_table[idx];
    load_image(sb->name, &sb->bitmap, &sb->frame_count, &sb->fps);
    if (sb->bitmap < 0) {
        Warning("Unable to load starfield bitmap: '%s'!\n", sb->name);
        return 0;
    }
    sbi.star_bitmap_index = idx;
    // A reused slot's old index list goes with the old item.
    place_instance(Placed_bitmaps, sbi);
    starfield_build_bitmap_buffers();
    return 1;
}

// Only marks the slot as free, so the other items keep their indices; an index out of range is
// ignored.
void starfield_remove_placed(int index, int is_sun)
{
    std::vector<starfield_bitmap_instance> &list = is_sun ? Placed_suns : Placed_bitmaps;
    if (index < 0 || index >= (int)list.size()) {
        return;
    }
    list[index].star_bitmap_index = -1;
    starfield_build_bitmap_buffers();
}

// With of_tables set, counts table entries, otherwise placed slots. The latter includes removed
// ones, so a caller walking them must expect a null type from starfield_get_placed_type.
int starfield_count(int is_sun, int of_tables)
{
    if (of_tables) {
        return (int)(is_sun ? Sun_table.size() : Starfield_bitmap_table.size());
    }
    return (int)(is_sun ? Placed_suns.size() : Placed_bitmaps.size());
}

// Gives the table entry behind a placed item, or null for an index out of range, a removed slot or
// an entry no longer in the table.
starfield_bitmap *starfield_get_placed_type(int index, int is_sun)
{
    std::vector<starfield_bitmap_instance> &list = is_sun ? Placed_suns : Placed_bitmaps;
    std::vector<starfield_bitmap> &table = is_sun ? Sun_table : Starfield_bitmap_table;
    if (index < 0 || index >= (int)list.size()) {
        return nullptr;
    }
    const int idx = list[index].star_bitmap_index;
    if (idx < 0 || idx >= (int)table.size()) {
        return nullptr;
    }
    return &table[idx];
}

// Makes room for count indices in a placed bitmap, three to a triangle: 36 indices give n_prim 12.
// A count below 1 frees the list.
void starfield_resize_placed_indices(int index, int count)
{
    if (index < 0 || index >= (int)Placed_bitmaps.size()) {
        return;
    }
    starfield_bitmap_instance &sbi = Placed_bitmaps[index];
    // An unchanged size keeps the list and its contents; any other size drops it, and it comes
    // back filled with zeros.
    if (count < 1 || count != 3 * sbi.n_prim) {
        sbi.verts.clear();
        sbi.verts.shrink_to_fit();
    }
    if (count < 1) {
        sbi.n_prim = 0;
        return;
    }
    // Also reached when the size matches but the list was not yet allocated.
    if (sbi.verts.empty()) {
        sbi.verts.assign(count, 0);
    }
    sbi.n_prim = count / 3;
}

// Empties both placed lists. The shared vertex buffer goes first and its handle becomes -1, so it
// is not destroyed again on the next call.
void starfield_clear_placed()
{
    if (!Cmdline_nohtl) {
        if (Bitmap_vertex_buffer >= 0 && gr_screen.gf_destroy_vertex_buffer) {
            gr_screen.gf_destroy_vertex_buffer(Bitmap_vertex_buffer);
        }
        Bitmap_vertex_buffer = -1;
    }
    Placed_bitmaps.clear();
    Placed_suns.clear();
}

// ---------------------------------------------------------------- level life cycle

void starfield_level_clear(int clear_backgrounds)
{
    if (clear_backgrounds) {
        for (background_t &bg : Mission_backgrounds) {
            bg.bitmaps.clear();
            bg.suns.clear();
        }
    }
    starfield_clear_placed();
    starfield_set_background_model(nullptr, nullptr);

    for (starfield_bitmap &sb : Starfield_bitmap_table) {
        release_handle(&sb.bitmap);
        // Must be reset along with the handles: an entry still marked as paged in would be passed
        // over in the next level, though its images are gone.
        sb.paged_in = 0;
        sb.preload = 0;
    }
    for (starfield_bitmap &sb : Sun_table) {
        release_handle(&sb.bitmap);
        release_handle(&sb.glow_bitmap);
        for (flare_texture_info &t : sb.flare_textures) {
            release_handle(&t.bitmap);
        }
        sb.paged_in = 0;
        sb.preload = 0;
    }
}

// Runs once the mission is read and its background placed, since it looks at the mission's flags
// and skybox and at whether a sun is there yet.
void starfield_post_level_init()
{
    starfield_set_background_model(Mission_info.skybox_model, nullptr);
    starfield_load_dust(((Mission_info.flags & MISSION_FLAG_FULLNEB) || Nebula_toggle_used) ? 1 : 0);
    starfield_create_stars();
    Last_stars_filled = 0;

    // A mission without a sun gets the first one of the table at normal size. This sets only the
    // index; its images are loaded later by starfield_page_in.
    if (Placed_suns.empty() && !Sun_table.empty() && Sun_table[0].name[0]) {
        starfield_bitmap_instance sbi;
        sbi.scale_x = 1.0f;
        sbi.scale_y = 1.0f;
        sbi.div_x = 1;
        sbi.div_y = 1;
        sbi.ang.p = 0.0f;
        sbi.ang.b = 0.0f;
        sbi.ang.h = 1.0471975f;  // 60 degrees
        sbi.n_prim = 0;
        sbi.star_bitmap_index = 0;
        Placed_suns.push_back(sbi);
    }
    // Done last so that the buffers match the final lists.
    starfield_build_bitmap_buffers();
}

// Loads and pages in what the level will draw: the subspace models and glow if needed, then marked
// and placed entries, then dust. Entries that were both marked and placed, or placed several
// times, are handled once thanks to paged_in.
void starfield_page_in()
{
    if (game_subspace_effect) {
        // Models and glow are loaded only while their numbers are negative, so paging in again
        // during subspace reuses them; their textures are paged in each time.
        if (Subspace_model_inner < 0) {
            Subspace_model_inner = model_load(SUBSPACE_MODEL_INNER);
        }
        if (Subspace_model_outer < 0) {
            Subspace_model_outer = model_load(SUBSPACE_MODEL_OUTER);
        }
        page_in_model_textures(Subspace_model_inner);
        page_in_model_textures(Subspace_model_outer);
        if (Subspace_glow_bitmap < 0) {
            Subspace_glow_bitmap = bm_load(SUBSPACE_GLOW);
        }
        if (Subspace_glow_bitmap >= 0) {
            bm_page_in_transparent_texture(Subspace_glow_bitmap);
        }
    } else {
        Subspace_model_inner = -1;
        Subspace_model_outer = -1;
        release_handle(&Subspace_glow_bitmap);
    }

    // Marked entries are paged in even when no placed item uses them, so they are ready if one is
    // added during the level.
    for (starfield_bitmap &sb : Starfield_bitmap_table) {
        if (sb.preload && !sb.paged_in) {
            page_in_entry(&sb, 0);
        }
    }
    for (starfield_bitmap &sb : Sun_table) {
        if (sb.preload && !sb.paged_in) {
            page_in_entry(&sb, 1);
        }
    }
    for (size_t i = 0; i < Placed_bitmaps.size(); i++) {
        starfield_bitmap *sb = starfield_get_placed_type((int)i, 0);
        // Null stands for a removed slot, which has nothing to page in.
        if (sb && !sb->paged_in) {
            page_in_entry(sb, 0);
        }
    }
    for (size_t i = 0; i < Placed_suns.size(); i++) {
        starfield_bitmap *sb = starfield_get_placed_type((int)i, 1);
        if (sb && !sb->paged_in) {
            page_in_entry(sb, 1);
        }
    }

    if (!Cmdline_nomotiondebris && Dust_set_current) {
        // Goes over all slots, not just the used ones; a slot without an image has a negative
        // handle and is skipped.
        for (int i = 0; i < MAX_DUST_CLIPS; i++) {
            if (Dust_set_current[i].bitmap >= 0) {
                bm_page_in_transparent_texture(Dust_set_current[i].bitmap, std::max(1, Dust_set_current[i].frame_count));
            }
        }
    }
}

// Drops the placed items and their vertex buffer; the tables and their image handles are left as
// they are.
void starfield_shutdown()
{
    starfield_clear_placed();
}

// Switches the full nebula on or off during a level, keeping the mission flag, HUD settings,
// render mode and dust in step.
void starfield_set_nebula(int on)
{
    if (on) {
        Mission_info.flags |= MISSION_FLAG_FULLNEB;
        Hud_toggle_text_alpha = 127;
        Hud_contrast = 1;
        // The render mode depends on the command line: without hardware transform the nebula is
        // drawn as a textured sphere model set as the background.
        if (Cmdline_nohtl) {
            Neb2_render_mode = NEB2_RENDER_POF;
            starfield_set_background_model("spherec.tof", Neb2_texture_name);
        } else {
            Neb2_render_mode = NEB2_RENDER_HTL;
        }
        // The nebula dust is loaded here so that it draws at once.
        starfield_load_dust(1);
        neb2_mark_for_regen();
    } else {
        Mission_info.flags &= ~MISSION_FLAG_FULLNEB;
        Hud_toggle_text_alpha = 160;
        Neb2_render_mode = NEB2_RENDER_NONE;
        // Goes back to the normal dust set, the counterpart of the nebula set loaded above.
        starfield_load_dust(0);
        Hud_contrast = 0;
    }
}
