// Species definitions: the reader of "species_defs.tbl", its built-in text
// and its add-on tables.

#include "species_defs/species_defs.h"

#include "cfile/cfile.h"
#include "globalincs/def_files.h"
#include "iff_defs/iff_defs.h"
#include "localization/localize.h"
#include "parse/parselo.h"

#include <strings.h>

// Builds the list of species from the main table, or from built-in text when there is no such
// file, and then from the add-on tables. Each entry is read key by key in a fixed order into a
// scratch record, which is appended to Species once complete, or straight into an existing record
// when the entry says "+nocreate". Keys that a new species must give are optional for a change, so
// one routine serves both and an omitted key keeps its old value. The teams have to be read first,
// because default teams are looked up by name and fall back to team 0.
std::vector<species_info> Species;

namespace {

const char SPECIES_TABLE_NAME[] = "species_defs.tbl";

// Not enough by itself to skip a reading: species_init also checks that Species still holds
// something.
bool Species_initted = false;

// Linear search without regard to case; the first match wins, and an unknown name gives -1.
int species_find(const char *name)
{
    for (size_t i = 0; i < Species.size(); i++) {
        if (strcasecmp(Species[i].species_name, name) == 0) {
            return (int)i;
        }
    }
    return -1;
}

// A record with no names (handles -1) and everything else zero.
void species_clear(species_info *species)
{
    // Clearing by memset requires species_info to stay plain data: a member with a constructor,
    // such as a std::string, would be corrupted here. The calls below are still needed, since a
    // zeroed handle would look like a loaded image.
    memset(species, 0, sizeof(*species));
    generic_bitmap_init(&species->debris_texture);
    generic_anim_init(&species->shield_hit_ani);
    generic_anim_init(&species->thruster_pri_normal);
    generic_anim_init(&species->thruster_pri_afterburn);
    generic_anim_init(&species->thruster_glow_normal);
    generic_anim_init(&species->thruster_glow_afterburn);
    generic_bitmap_init(&species->thruster_sec_normal);
    generic_bitmap_init(&species->thruster_sec_afterburn);
    generic_bitmap_init(&species->thruster_ter_normal);
    generic_bitmap_init(&species->thruster_ter_afterburn);
}

// A thruster name; "<none>" leaves the flame without one.
void species_stuff_thruster_name(char *name, int size)
{
    stuff_string(name, STUFF_NAME, size);
    if (strcasecmp(name, "<none>") == 0) {
        name[0] = '\0';
    }
}

void species_stuff_anim(generic_anim *anim)
{
    char name[GENERIC_NAME_SIZE];
    species_stuff_thruster_name(name, (int)sizeof(name));
    generic_anim_init(anim, name);
}

void species_stuff_bitmap(generic_bitmap *bitmap)
{
    char name[GENERIC_NAME_SIZE];
    species_stuff_thruster_name(name, (int)sizeof(name));
    generic_bitmap_init(bitmap, name);
}

// A key that a new species must give and a "+nocreate" entry may; 1 when
// found.
int species_key(const char *token, bool required)
{
    return required ? required_string(token) : optional_string(token);
}

// One of two keys (the first preferred), required or optional as above.
int species_key_either(const char *preferred, const char *fallback, bool required)
{
    // Either key is consumed by the test that finds it. When both are missing and one is required,
    // the parser's complaint names the fallback key.
    if (optional_string(preferred)) {
        return 1;
    }
    return species_key(fallback, required);
}

// Reads one entry, from its name to its last key. A parse abort midway adds no new species,
// because the append comes last, but a "+nocreate" entry keeps the changes made up to that point.
void species_parse_entry()
{
    // Static, so it still holds the previous entry's values on the next call and has to be cleared
    // each time.
    static species_info scratch;
    species_clear(&scratch);

    required_string("$Species_Name:");
    stuff_string(scratch.species_name, STUFF_NAME, SPECIES_NAME_LENGTH);
    parse_set_error_context(scratch.species_name);

    // A "+nocreate" entry changes the species of that name in place; for an
    // unknown name it is read into the scratch record and dropped.
    species_info *species = &scratch;
    // Decides the whole reading below: with is_new set, missing keys are errors or get defaults
    // with a warning; without it they leave the record as it is.
    const bool is_new = !optional_string("+nocreate");
    if (!is_new) {
        const int existing = species_find(scratch.species_name);
        if (existing >= 0) {
            species = &Species[(size_t)existing];
        }
    }

    if (optional_string("$Default IFF:")) {
        char iff_name[IFF_NAME_LENGTH];
        stuff_string(iff_name, STUFF_NAME, IFF_NAME_LENGTH);
        // An unknown team gives a negative index, which is replaced by 0 so that the stored value
        // can index Iff_list.
        species->default_iff = iff_lookup_by_name(iff_name);
        if (species->default_iff < 0) {
            species->default_iff = 0;
            Warning("Species %s default IFF %s not found in iff_defs.tbl!  Defaulting to %s.\n", species->species_name,
                    iff_name, Iff_list[0].iff_name);
        }
    } else if (is_new) {
        species->default_iff = 0;
        Warning("$Default IFF not specified for species %s in species_defs.tbl!  Defaulting to %s.\n",
                species->species_name, Iff_list[0].iff_name);
    }

    if (optional_string("$ORKA Color:") || optional_string("$ORKA Colour:")) {
        // Read through a local array that starts at zero, so a colour is copied into the record
        // only once its list has been read.
        int rgb[3] = {0, 0, 0};
        stuff_int_list(rgb, 3, INTEGER_LIST_TYPE);
        memcpy(species->editor_color, rgb, sizeof(rgb));
    } else if (is_new) {
        // Without a colour, the name selects one: "Idranis" gets (192, 0, 192), "Olmaran" (0, 128,
        // 0), and a name not listed here stays black (0, 0, 0).
        int rgb[3] = {0, 0, 0};
        const char *name = species->species_name;
        if (strcasecmp(name, "Holmar") == 0) {
            rgb[2] = 192;
        } else if (strcasecmp(name, "Olmaran") == 0) {
            rgb[1] = 128;
        } else if (strcasecmp(name, "Kethra") == 0) {
            rgb[0] = 192;
        } else if (strcasecmp(name, "Idranis") == 0 || strcasecmp(name, "Idrani") == 0) {
            rgb[0] = 192;
            rgb[2] = 192;
        }
        memcpy(species->editor_color, rgb, sizeof(rgb));
        Warning("$ORKA Color not specified for species %s in species_defs.tbl!  Defaulting to (%d, %d, %d).\n", name,
                rgb[0], rgb[1], rgb[2]);
    }

    // The heading's result is ignored, because the two keys below are looked for whether or not it
    // is present.
    optional_string("$MiscAnims:");
    if (species_key("+Debris_Texture:", is_new)) {
        char name[GENERIC_NAME_SIZE];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        generic_bitmap_init(&species->debris_texture, name);
    }
    if (species_key("+Shield_Hit_ani:", is_new)) {
        char name[GENERIC_NAME_SIZE];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        generic_anim_init(&species->shield_hit_ani, name);
    }

    // A new species must have the block. A change may omit it, and then none of the flame keys are
    // looked for.
    bool block = is_new ? required_string("$ThrustAnims:") : optional_string("$ThrustAnims:");
    if (block) {
        // A "+nocreate" entry skips this reset, so flames it does not name keep their present
        // images.
        if (is_new) {
            generic_anim_init(&species->thruster_pri_normal);
            generic_anim_init(&species->thruster_pri_afterburn);
            generic_bitmap_init(&species->thruster_sec_normal);
            generic_bitmap_init(&species->thruster_sec_afterburn);
            generic_bitmap_init(&species->thruster_ter_normal);
            generic_bitmap_init(&species->thruster_ter_afterburn);
        }
        // Both spellings fill the same field. The primary flames are required of a new species;
        // the secondary and tertiary ones below are optional and stay nameless when absent.
        if (species_key_either("+Pri_Normal:", "+Normal:", is_new)) {
            species_stuff_anim(&species->thruster_pri_normal);
        }
        if (species_key_either("+Pri_Afterburn:", "+Afterburn:", is_new)) {
            species_stuff_anim(&species->thruster_pri_afterburn);
        }
        if (optional_string("+Sec_Normal:")) {
            species_stuff_bitmap(&species->thruster_sec_normal);
        }
        if (optional_string("+Sec_Afterburn:")) {
            species_stuff_bitmap(&species->thruster_sec_afterburn);
        }
        if (optional_string("+Ter_Normal:")) {
            species_stuff_bitmap(&species->thruster_ter_normal);
        }
        if (optional_string("+Ter_Afterburn:")) {
            species_stuff_bitmap(&species->thruster_ter_afterburn);
        }
    }

    // Same rule as for the flames, but here "+Normal:" and "+Afterburn:" are the only spellings
    // and fill the glow fields.
    block = is_new ? required_string("$ThrustGlows:") : optional_string("$ThrustGlows:");
    if (block) {
        if (is_new) {
            generic_anim_init(&species->thruster_glow_normal);
            generic_anim_init(&species->thruster_glow_afterburn);
        }
        if (species_key("+Normal:", is_new)) {
            species_stuff_anim(&species->thruster_glow_normal);
        }
        if (species_key("+Afterburn:", is_new)) {
            species_stuff_anim(&species->thruster_glow_afterburn);
        }
    }

    if (optional_string("$AwacsMultiplier:")) {
        stuff_float(&species->awacs_multiplier);
    } else if (is_new) {
        const char *name = species->species_name;
        // The factor is neutral unless the name is one of the two below: Olmaran gets 1.25 and
        // Kethra 1.5.
        species->awacs_multiplier = 1.0f;
        if (strcasecmp(name, "Olmaran") == 0) {
            species->awacs_multiplier = 1.25f;
        } else if (strcasecmp(name, "Kethra") == 0) {
            species->awacs_multiplier = 1.5f;
        }
        Warning("$AwacsMultiplier not specified for species %s in species_defs.tbl!  Defaulting to %.2f.\n", name,
                species->awacs_multiplier);
    }

    // The append copies the scratch record and may move the vector's storage. Nothing earlier in
    // the entry may append, since species can point into that vector.
    if (is_new) {
        Species.push_back(scratch);
    }
}

}  // namespace

// The localization file is opened before the reading and closed after the catch, so an abort does
// not leave it open.
void species_parse_table(const char *filename)
{
    lcl_externalization_open();
    try {
        if (filename) {
            read_file_text(filename, CF_TYPE_TABLES);
        } else {
            read_file_text_from_string(default_table_text(SPECIES_TABLE_NAME));
        }
        reset_parse();

        required_string("#SPECIES DEFS");
        // The stated number is read only to get past it; the loop below goes by the entries
        // themselves.
        if (optional_string("$NumSpecies:")) {
            int unused;
            stuff_int(&unused);
        }
        // Gives 0 for "#END" and 1 for "$Species_Name:" without consuming either, which is why
        // both are read again with required_string.
        while (required_string_either("#END", "$Species_Name:")) {
            species_parse_entry();
        }
        required_string("#END");
    } catch (const parse_abort_exception &abort) {
        // The parser has reported the error; the rest of this table is
        // abandoned rather than searched again, the species read so far stay.
        Warning(PARSE_ABORT_MESSAGE, filename ? filename : "internal default file", abort.code);
    }
    lcl_externalization_close();
}

void species_init()
{
    // Once per run, unless the table was emptied since (the class tables'
    // reset does that): what is read next counts the species.
    if (Species_initted && !Species.empty()) {
        return;
    }
    // Set before reading, so a table that yields no species does not count as done: the empty list
    // lets the next call read again.
    Species_initted = true;

    if (cf_exists_in_search_path(SPECIES_TABLE_NAME, CF_TYPE_TABLES)) {
        species_parse_table(SPECIES_TABLE_NAME);
    } else {
        species_parse_table(nullptr);
    }
    // Add-on tables come after the main one, so that their "+nocreate" entries find the species
    // they change.
    parse_modular_tables("*-sdf.tbm", species_parse_table);
}
