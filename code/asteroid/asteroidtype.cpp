// Asteroid types: the reader of "asteroid.tbl" and the loading of the
// variants' models.

#include "asteroid/asteroid.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "localization/localize.h"
#include "model/model.h"
#include "parse/parselo.h"
#include "species_defs/species_defs.h"

#include <cstring>
#include <string>
#include <strings.h>

// Filled by asteroid_parse_table by appending, so running the parser twice would add a second set
// of types. Since an entry's position is its type number, the table must list the generic
// asteroids first and each group from small to large. Models are not touched by the parser;
// asteroid_load fills in their numbers and pointers later, one variant at a time.
std::vector<asteroid_info> Asteroid_info;
int Asteroid_impact_explosion_ani = -1;
float Asteroid_impact_explosion_radius = 0.0f;

// Case-insensitive: whether needle occurs in haystack.
static bool asteroid_name_contains(const char *haystack, const char *needle)
{
    const size_t n = strlen(needle);
    if (n == 0) {
        return true;
    }
    // A tail shorter than the needle cannot match, because the comparison stops at the haystack's
    // terminator.
    for (const char *p = haystack; *p; p++) {
        if (strncasecmp(p, needle, n) == 0) {
            return true;
        }
    }
    return false;
}

// The keys must stand in exactly this order, since each one is required before its value is read.
// The name comes first because it decides whether a third model file is expected.
void asteroid_parse_entry(asteroid_info *record)
{
    stuff_string(record->name, STUFF_NAME, (int)sizeof(record->name));

    required_string("$TOF file1:");
    stuff_string(record->model_files[0], STUFF_NAME, (int)sizeof(record->model_files[0]));
    required_string("$TOF file2:");
    stuff_string(record->model_files[1], STUFF_NAME, (int)sizeof(record->model_files[1]));
    // Only rocks come in a third variant.
    if (asteroid_name_contains(record->name, "Asteroid")) {
        required_string("$TOF file3:");
        stuff_string(record->model_files[2], STUFF_NAME, (int)sizeof(record->model_files[2]));
    }

    required_string("$Detail distance:");
    record->detail_count = stuff_int_list(record->detail_ranges, MAX_ASTEROID_DETAIL_LEVELS, INTEGER_LIST_TYPE);

    required_string("$Max Speed:");
    stuff_float(&record->speed_limit);
    required_string("$Expl inner rad:");
    stuff_float(&record->blast_inner_radius);
    required_string("$Expl outer rad:");
    stuff_float(&record->blast_outer_radius);
    required_string("$Expl damage:");
    stuff_float(&record->blast_damage);
    required_string("$Expl blast:");
    stuff_float(&record->blast_force);
    required_string("$Hitpoints:");
    stuff_float(&record->hit_points);
}

// The group of an entry: the last species whose name occurs in the entry's
// name, or the generic group (index = number of species).
static int asteroid_entry_group(const asteroid_info &record)
{
    // Searching from the end makes the last matching species win when a name contains several.
    // With three species the results are 0 to 2, and 3 stands for the generic group.
    for (int i = (int)Species.size() - 1; i >= 0; i--) {
        if (asteroid_name_contains(record.name, Species[i].species_name)) {
            return i;
        }
    }
    return (int)Species.size();
}

void asteroid_parse_table(const char *filename)
{
    // One counter more than there are species; the extra one at the end counts the generic
    // entries.
    std::vector<int> group_counts(Species.size() + 1, 0);

    lcl_externalization_open();
    try {
        read_file_text(filename, CF_TYPE_TABLES);
        reset_parse();
        required_string("#Asteroid Types");

        // The loop test only looks ahead at which of the two strings comes next, so "$Name:" and
        // "#End" are still read by their own calls.
        while (required_string_either("#End", "$Name:")) {
            required_string("$Name:");
            asteroid_info record;
            memset(&record, 0, sizeof(record));
            // The cleared record already has empty file names and null model pointers, but 0 would
            // count as a valid model number, so these start at -1.
            for (int &num : record.model_numbers) {
                num = -1;
            }
            asteroid_parse_entry(&record);

            const int group = asteroid_entry_group(record);
            // A fourth entry of a group is read to its end and then dropped, which keeps later
            // type numbers from shifting and type % 3 from losing its meaning.
            if (group_counts[group] < 3) {
                group_counts[group]++;
                Asteroid_info.push_back(record);
            }
        }
        required_string("#End");

        Asteroid_impact_explosion_ani = -1;
        char impact_name[NAME_LENGTH];
        required_string("$Impact Explosion:");
        stuff_string(impact_name, STUFF_NAME, (int)sizeof(impact_name));
        // With "none" the handle stays at the -1 set above, and asteroid_hit draws no impact
        // explosion.
        if (strcasecmp(impact_name, "none") != 0) {
            int frames = 0, fps = 0;
            Asteroid_impact_explosion_ani = bm_load_animation(impact_name, &frames, &fps, 0, CF_TYPE_ANY);
        }
        required_string("$Impact Explosion Radius:");
        stuff_float(&Asteroid_impact_explosion_radius);
    } catch (const parse_abort_exception &abort) {
        // Fields and debris index the list by type number: the game cannot go
        // on with a partial table.
        lcl_externalization_close();
        Error("%s", parse_abort_report(filename, abort.code).c_str());
    }
    // The counterpart for a table read without an abort; the handler above closes for itself
    // before it reports.
    lcl_externalization_close();

    // All incomplete species are gathered first, so one error names every one of them.
    std::string missing;
    for (size_t i = 0; i < Species.size(); i++) {
        if (group_counts[i] < 3) {
            missing += Species[i].species_name;
            missing += "\n";
        }
    }
    if (!missing.empty()) {
        Error("%s", ("The following species are missing debris types in asteroids.tbl:\n" + missing).c_str());
    }
}

void asteroid_init()
{
    asteroid_parse_table("asteroid.tbl");
}

void asteroid_load(int type, int variant)
{
    if (type < 0 || type >= (int)Asteroid_info.size() || variant < 0 || variant >= MAX_ASTEROID_VARIANTS) {
        return;
    }
    asteroid_info *asip = &Asteroid_info[type];
    const char *file = asip->model_files[variant];
    if (file[0] == '\0' || strcasecmp(file, "none") == 0) {
        return;
    }
    // A failed load leaves a negative number in the record, which the contact test takes as no
    // model.
    asip->model_numbers[variant] = model_load(file, 0, nullptr, 1);
    if (asip->model_numbers[variant] < 0) {
        return;
    }
    loaded_model *pm = model_get_polymodel(asip->model_numbers[variant]);
    asip->models[variant] = pm;
    // The table's detail ranges overwrite those of the loaded model; the loop is bounded by the
    // count read and by the model's own array.
    for (int i = 0; i < asip->detail_count && i < MAX_MODEL_DETAIL_LEVELS; i++) {
        pm->detail_distances[i] = (float)asip->detail_ranges[i];
    }
}
