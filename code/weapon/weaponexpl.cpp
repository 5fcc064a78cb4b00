// Weapon explosions: "weapon_expl.tbl" and its add-on tables, loading the
// detail levels of each explosion, and the level to draw by on-screen size.

#include "weapon/weapon.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/systemvars.h"
#include "localization/localize.h"
#include "parse/parselo.h"
#include "render/3d.h"
#include "weapon/weapon_internal.h"

#include <cstring>
#include <strings.h>

// The tables are first gathered as pairs of name and level count, and weapon_expl_init then loads
// each pair's animations into Weapon_explosions and drops the pairs. The index weapon_expl_load
// returns is the one weapon_expl_get_bitmap takes, so entries are appended and must keep their
// places. The first successful load of a name fixes its levels, which is why the counts are
// settled across all tables before loading starts.
std::vector<weapon_expl_info> Weapon_explosions;
std::vector<lod_checker> Weapon_expl_lod_checkers;

void weapon_expl_parse(const char *filename)
{
    // A data set without explosions simply has none.
    if (!cf_exists_in_search_path(filename, CF_TYPE_ANY)) {
        return;
    }
    lcl_externalization_open();
    try {
        read_file_text(filename, CF_TYPE_ANY);
        reset_parse();
        required_string("#Start");
        while (required_string_either("#End", "$Name:")) {
            lod_checker entry;
            // Zeroing leaves a count of 0 when "$LOD:" is absent; weapon_expl_load then loads the
            // base animation alone and reports nothing missing.
            memset(&entry, 0, sizeof(entry));
            required_string("$Name:");
            stuff_string(entry.filename, STUFF_NAME, (int)sizeof(entry.filename));
            if (optional_string("$LOD:")) {
                stuff_int(&entry.num_lods);
            }
            // The last entry of a name sets the count every entry loads with.
            for (lod_checker &earlier : Weapon_expl_lod_checkers) {
                if (!strcasecmp(earlier.filename, entry.filename)) {
                    // The earlier entry is loaded first and later loads of the name ignore their
                    // count, so an add-on's count must be written back to take effect.
                    earlier.num_lods = entry.num_lods;
                }
            }
            Weapon_expl_lod_checkers.push_back(entry);
        }
        required_string("#End");
    } catch (const parse_abort_exception &abort) {
        // The rest of this file is dropped; what it listed so far stays.
        Warning(PARSE_ABORT_MESSAGE, filename, abort.code);
    }
    // Reached after an aborted parse as well, since the abort is caught above, so the opening call
    // stays paired.
    lcl_externalization_close();
}

void weapon_expl_init()
{
    // Weapon_explosions is not cleared with it: a repeated call finds the names already loaded and
    // their indices stay valid.
    Weapon_expl_lod_checkers.clear();
    weapon_expl_parse("weapon_expl.tbl");
    parse_modular_tables("*-wxp.tbm", weapon_expl_parse);
    for (const lod_checker &entry : Weapon_expl_lod_checkers) {
        weapon_expl_load(entry.filename, entry.num_lods);
    }
    Weapon_expl_lod_checkers.clear();
}

// Returns the explosion's index, or -1 for a null name or a base animation that does not load. A
// failure stores nothing, so the next call for that name tries again.
int weapon_expl_load(const char *name, int lod_count)
{
    if (!name) {
        return -1;
    }
    for (size_t i = 0; i < Weapon_explosions.size(); i++) {
        // The match ignores case, and lod_count plays no part once the name is known.
        if (!strcasecmp(name, Weapon_explosions[i].lod[0].filename)) {
            return (int)i;
        }
    }
    if (lod_count > MAX_WEAPON_EXPL_LOD) {
        Warning("Weapon explosion '%s' asks for %d LODs; only %d are loaded", name, lod_count, MAX_WEAPON_EXPL_LOD);
        lod_count = MAX_WEAPON_EXPL_LOD;
    }

    weapon_expl_info info;
    memset(&info, 0, sizeof(info));
    info.lod_count = 1;
    for (weapon_expl_lod &lod : info.lod) {
        lod.bitmap_id = -1;
    }
    weapon_expl_lod *lod0 = &info.lod[0];
    SAFE_STRCPY(lod0->filename, name);
    lod0->bitmap_id = bm_load_animation(lod0->filename, &lod0->num_frames, &lod0->fps, 1, CF_TYPE_ANY);
    if (lod0->bitmap_id < 0) {
        Warning("Weapon explosion '%s' does not have an LOD0 anim!", name);
        return -1;
    }

    // Level n is the base name with "_n" added. Asked for 4 levels with "_2" missing, the loop
    // stops with lod_count 2 and the warning says 2 of 4, even if "_3" exists: levels must run
    // without gaps, as the drawing code clamps to lod_count - 1.
    for (int n = 1; n < lod_count; n++) {
        weapon_expl_lod *lod = &info.lod[n];
        char lod_name[NAME_LENGTH + 16];
        snprintf(lod_name, sizeof(lod_name), "%s_%d", lod0->filename, n);
        lod->bitmap_id = bm_load_animation(lod_name, &lod->num_frames, &lod->fps, 1, CF_TYPE_ANY);
        if (lod->bitmap_id < 0) {
            memset(lod, 0, sizeof(*lod));
            lod->bitmap_id = -1;
            break;
        }
        SAFE_STRCPY(lod->filename, lod_name);
        info.lod_count++;
    }
    if (info.lod_count < lod_count) {
        Warning("For '%s', %i of %i LODs are missing!", name, lod_count - info.lod_count, lod_count);
    }

    Weapon_explosions.push_back(info);
    return (int)Weapon_explosions.size() - 1;
}

int weapon_expl_get_bitmap(int index, const vec3d *pos, float radius)
{
    if (index < 0 || index >= (int)Weapon_explosions.size()) {
        return -1;
    }
    const weapon_expl_info &expl = Weapon_explosions[(size_t)index];
    if (expl.lod_count == 1) {
        return expl.lod[0].bitmap_id;
    }

    // Behind the viewer the flash is measured as if straight ahead.
    int w = 0, size = 0, behind = 0;
    const int off_screen =
        r3d_measure_bitmap_from_eye(expl.lod[0].bitmap_id, pos, radius, View_zoom, false, &w, &size, &behind);
    int level = 0;
    if (off_screen) {
        level = 1;
    } else {
        const bool detailed = Detail.effects_detail == 4;
        // With size 128 and a detail other than 4, a width of 16 gives level 3, 40 gives 2, 140
        // gives 1 and 150 stays at 0.
        if (w <= size / 8) {
            level = 3;
        } else if (w <= (detailed ? size / 2 : size / 3)) {
            level = 2;
        } else if ((float)w <= (float)size * (detailed ? 1.3f : 1.15f)) {
            level = 1;
        }
    }
    level += behind;
    // The choice above assumes four levels; with two loaded, levels 2 and 3 both become 1.
    if (level > expl.lod_count - 1) {
        level = expl.lod_count - 1;
    }
    return expl.lod[level].bitmap_id;
}
