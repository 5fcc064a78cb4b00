// The weapon classes: "weapons.tbl" and its add-on tables, the sort into
// groups, the default countermeasure, spawn links and the lookups by name.

#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "localization/localize.h"
#include "parse/parselo.h"
#include "ship/armor.h"
#include "weapon/muzzleflash.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Reads the weapon tables into one fixed array of classes, which the rest of the program addresses
// by index. weapon_init drives it: weapon_parse_sections walks the sections of a table,
// weapon_parse_entry fills a class by calling one helper per group of keys, and the finished array
// is sorted into groups. Add-on tables run through the same reader and change existing classes in
// place, so the helpers overwrite only what an entry names and apply derived defaults only to new
// classes. Indices change in the sort, so spawn links and the default countermeasure are held as
// names until it is done, and the precedence list is renumbered by it.
weapon_class_info Weapon_classes[MAX_WEAPON_TYPES];
// Classes fill slots 0 to Num_weapon_types - 1 without gaps. Lookups and the sort stop at this
// count, so a slot beyond it is never found by name.
int Num_weapon_types = 0;

// Has to equal the number of entries in Weapon_subtype_names, since nothing here derives one from
// the other.
const int Num_weapon_subtypes = 3;
const char *const Weapon_subtype_names[] = {"Laser", "Missile", "Beam"};

// Stays -1 until weapon_init has sorted the classes; an index taken earlier would point at another
// class after the sort.
int Default_countermeasure_class = -1;
// Filled by the first class accepted from a "#Countermeasures" section. A later section or table
// doesn't replace it, because it is only written while empty.
char Default_countermeasure_name[32] = "";

// Class indices in the order the table lists them. While tables are read they refer to reading
// order; weapon_sort_classes rewrites them to the final order.
int Player_weapon_precedence[MAX_WEAPON_TYPES];
int Num_player_weapon_precedence = 0;

namespace {

// Class names after "Spawn" in "$Flags:" lists; a class's spawn_type indexes
// this list until weapon_init turns the names into class indices.
// Owned strings, so that a fatal exit leaves no name unreachable.
std::vector<std::string> Spawn_names;

// The table being read, for the message of a failed read.
char Weapon_parse_filename[PARSE_FILENAME_SIZE] = "";

// The classes are read once per program run (until weapon_close).
bool Weapons_inited = false;

// One full turn in radians, the period angle_into_turn folds by.
const float TWO_PI = 6.2831853f;
// Degrees to the units of a shockwave rotation.
const float SHOCKWAVE_ROTATION_SCALE = 0.034906585f;

// One row of the flag table. Both masks are ORed into the class, so 0 means that word is left
// alone, and one name can set bits in both words, as "beam" does. A row can only set bits;
// clearing one needs its own branch in weapon_parse_flags.
struct weapon_flag_name {
    const char *name;
    uint flag;   // bit of flags
    uint flag2;  // bit of flags2
};

// The "$Flags:" names in the order they are tried; "Spawn", "beam", "no
// pierce shields" and "beam no whack" are handled apart.
const weapon_flag_name Weapon_flag_names[] = {
    {"Electronics", WCF_ELECTRONICS, 0},
    {"Remote Detonate", WCF_REMOTE_DETONATE, 0},
    {"Puncture", WCF_PUNCTURE, 0},
    {"supercap", WCF_SUPERCAP, 0},
    {"countermeasure", WCF_COUNTERMEASURE, 0},
    {"Big Ship", WCF_BIG_SHIP, 0},
    {"child", WCF_CHILD, 0},
    {"Bomb", WCF_BOMB, 0},
    {"Huge", WCF_HUGE, 0},
    {"No Dumbfire", WCF_NO_DUMBFIRE, 0},
    {"In tech database", WCF_IN_TECH_DATABASE, 0},
    {"Player allowed", WCF_PLAYER_ALLOWED, 0},
    {"Bomber+", WCF_BOMBER_PLUS, 0},
    {"Corkscrew", WCF_CORKSCREW, 0},
    {"Particle Spew", WCF_PARTICLE_SPEW, 0},
    {"EMP", WCF_EMP, 0},
    {"Esuck", WCF_ENERGY_SUCK, 0},
    {"Flak", WCF_FLAK, 0},
    {"beam", WCF_BEAM, WCF2_PIERCE_SHIELDS},
    {"Shudder", WCF_SHUDDER, 0},
    {"lockarm", WCF_LOCKARM, 0},
    {"stream", WCF_STREAM, 0},
    {"ballistic", 0, WCF2_BALLISTIC},
    {"pierce shields", 0, WCF2_PIERCE_SHIELDS},
    {"local ssm", 0, WCF2_LOCAL_SSM},
    {"tagged only", 0, WCF2_TAGGED_ONLY},
    {"cycle", 0, WCF2_CYCLE},
    {"small only", 0, WCF2_SMALL_ONLY},
    {"same turret cooldown", 0, WCF2_SAME_TURRET_COOLDOWN},
    {"apply no light", 0, WCF2_APPLY_NO_LIGHT},
};

void shockwave_set_defaults(shockwave_params *sw)
{
    // Zero is the right start for the sizes, the rotation and the name buffers, but not for
    // damage_type, where -1 stands for none given.
    memset(sw, 0, sizeof(*sw));
    sw->damage_type = -1;
}

void spawn_names_clear()
{
    Spawn_names.clear();
}

// A still image, else an animation: the handle or -1; frames and fps are
// those of the animation, 1 and still_fps for a still image.
int weapon_load_texture(const char *name, int *frames, int *fps, int still_fps, bool still_first)
{
    // On failure the result is negative and the two outputs are left untouched, so a caller must
    // test the handle before storing frames and fps. The flag still_first decides which kind wins
    // when a name exists both as a still image and as an animation.
    int handle = -1;
    if (still_first) {
        handle = bm_load(name);
        if (handle >= 0) {
            *frames = 1;
            *fps = still_fps;
            return handle;
        }
    }
    int nframes = 0, rate = 0;
    handle = bm_load_animation(name, &nframes, &rate, 1, CF_TYPE_ANY);
    if (handle >= 0) {
        *frames = nframes;
        *fps = rate;
        return handle;
    }
    // Tried only if the still image wasn't already attempted above, so a name is looked up at most
    // once in each form.
    if (!still_first) {
        handle = bm_load(name);
        if (handle >= 0) {
            *frames = 1;
            *fps = still_fps;
        }
    }
    return handle;
}

// Replaces a loaded bitmap by a new one, releasing the old.
void weapon_replace_bitmap(int *slot, int handle)
{
    // A slot of -1 holds nothing to release. The second test keeps a bitmap alive when the new
    // handle equals the old one, since the slot goes on using it. Passing -1 as the handle empties
    // the slot.
    if (*slot >= 0 && *slot != handle) {
        bm_release(*slot);
    }
    *slot = handle;
}

// One float on the current line, when one follows there.
bool stuff_float_on_line(float *value)
{
    // Looks ahead through a copy of parse_ptr, so when no number follows, the text is still there
    // for the next key. This matters because keys may begin with '+': "+0.5" and "-.5" count as
    // numbers, while "+BeamSound:" is refused, its '+' being followed by a letter.
    ignore_blanks();
    const char *p = parse_ptr;
    if (*p == '-' || *p == '+') {
        p++;
    }
    // The cast to unsigned char is needed because isdigit is undefined for negative char values
    // other than EOF. Reading p[1] stays inside the text, as it happens only when *p is a dot and
    // so not the terminator.
    if (!isdigit((unsigned char)*p) && !(*p == '.' && isdigit((unsigned char)p[1]))) {
        return false;
    }
    stuff_float(value);
    return true;
}

float angle_into_turn(float a)
{
    // An infinite or NaN angle would come out of fmod as NaN and stay in the class, so it is
    // replaced by no rotation.
    if (!std::isfinite(a)) {
        return 0.0f;
    }
    // fmod keeps the sign of its first argument, so a negative angle stays negative here and needs
    // the extra turn added below.
    a = std::fmod(a, TWO_PI);
    if (a < 0.0f) {
        a += TWO_PI;
    }
    return a;
}

// The "Spawn" flag: name and count into the class.
void weapon_parse_spawn_flag(weapon_class_info *weaponp, const char *text)
{
    // A class has room for one spawn link. The first one stays, also when a second one comes from
    // an add-on entry for the same class.
    if (weaponp->spawn_type != -1) {
        Warning("Illegal to have two spawn types for one weapon.\nIgnoring weapon %s", weaponp->name);
        return;
    }
    // Steps over the five letters of "Spawn", which the caller has matched. With "Spawn Shard, 5"
    // the name becomes "Shard" and the count 5; with "Spawn Shard" alone the count is 10.
    const char *p = text + 5;
    while (*p == ' ' || *p == '\t') {
        p++;
    }
    char name[NAME_LENGTH];
    const char *comma = strchr(p, ',');
    size_t length = comma ? (size_t)(comma - p) : strlen(p);
    // A name too long for the buffer is cut, leaving one byte for the terminator that memcpy
    // doesn't write.
    if (length >= sizeof(name)) {
        length = sizeof(name) - 1;
    }
    memcpy(name, p, length);
    name[length] = '\0';
    // Removes blanks between the name and the comma, as in "Shard , 5"; otherwise the lookup by
    // name in weapon_init would not match.
    drop_trailing_white_space(name);

    weaponp->flags |= WCF_SPAWN;
    // The target class may come later in the table or in another table, so only its name is kept.
    // spawn_type holds the position in this list until weapon_init replaces it by a class index.
    Spawn_names.push_back(name);
    weaponp->spawn_type = (short)(Spawn_names.size() - 1);
    weaponp->spawn_count = comma ? (short)atoi(comma + 1) : 10;
}

// Picks the section the following keys write to, then reads them. Without "+Index:" a new section
// is appended. With it, an index below the count edits that section and an index equal to the
// count appends one, unless "+nocreate" is present. With two sections, index 1 edits the second,
// index 2 adds a third and index 4 is read but not kept.
void weapon_parse_beam_section(weapon_class_info *wip)
{
    beam_params *beam = &wip->beam;
    int index = -1;
    const bool has_index = optional_string("+Index:") != 0;
    if (has_index) {
        stuff_int(&index);
        if (index < 0 || index >= beam->section_count) {
            Warning("Invalid +Index value of %d specified for beam section on weapon '%s'; valid values at this "
                    "point are %d to %d.",
                    index, wip->name, 0, beam->section_count - 1);
        }
    }
    const bool nocreate = optional_string("+nocreate") != 0;

    // Receives the keys of a section that can't be stored. They still have to be consumed, or the
    // parser would stand at "+Width:" where the caller expects the next "$Section:" or another
    // key.
    beam_section_params scratch;
    memset(&scratch, 0, sizeof(scratch));
    // After the memset the texture would be 0, which counts as a loaded handle in
    // weapon_replace_bitmap and would be released when a texture is read.
    scratch.texture = -1;
    beam_section_params *section = &scratch;
    if (!has_index) {
        if (beam->section_count < MAX_BEAM_SECTIONS) {
            // The section already holds the values given by weapon_class_set_defaults, so keys the
            // table leaves out need no handling here.
            section = &beam->sections[beam->section_count++];
        } else {
            Warning("Too many beam sections for weapon %s - max is %d", wip->name, MAX_BEAM_SECTIONS);
        }
    } else if (index >= 0 && index < beam->section_count) {
        section = &beam->sections[index];
    } else if (index == beam->section_count && index < MAX_BEAM_SECTIONS && !nocreate) {
        // Only the index directly after the last section may create one; this keeps sections 0 to
        // section_count - 1 all in use.
        section = &beam->sections[beam->section_count++];
    } else if (nocreate && index >= beam->section_count) {
        Warning("Invalid index for manually-indexed beam section %d, and +nocreate specified, on weapon %s", index,
                wip->name);
    } else {
        Warning("Invalid index for manually-indexed beam section %d (max %d) on weapon %s.", index,
                MAX_BEAM_SECTIONS, wip->name);
    }

    if (optional_string("+Width:")) {
        stuff_float(&section->width);
    }
    if (optional_string("+Texture:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        int frames = 1, fps = 1;
        const int handle = weapon_load_texture(name, &frames, &fps, 1, false);
        // If neither form of the texture loads, the section keeps its previous texture together
        // with the matching frames and fps.
        if (handle >= 0) {
            weapon_replace_bitmap(&section->texture, handle);
            section->frames = frames;
            section->fps = fps;
        }
    }
    if (optional_string("+RGBA Inner:")) {
        // Iterates by reference because the four bytes are written straight into the section.
        for (ubyte &c : section->rgba_inner) {
            stuff_ubyte(&c);
        }
    }
    if (optional_string("+RGBA Outer:")) {
        for (ubyte &c : section->rgba_outer) {
            stuff_ubyte(&c);
        }
    }
    if (optional_string("+Flicker:")) {
        stuff_float(&section->flicker);
    }
    if (optional_string("+Zadd:")) {
        stuff_float(&section->z_add);
    }
    if (optional_string("+Tile Factor:")) {
        // This key carries two values on its line, the factor and then the tile type; both must be
        // read before the next key is tried.
        stuff_float(&section->tile_factor);
        stuff_int(&section->tile_type);
    }
    if (optional_string("+Translation:")) {
        stuff_float(&section->translation);
    }
    // A section read only to pass over it keeps nothing.
    if (section == &scratch && scratch.texture >= 0) {
        bm_release(scratch.texture);
    }
}

// Reads the keys after "$BeamInfo:". Each is tried once and in this order, so a key out of order
// isn't picked up by its test. Keys left out keep the class's values, which lets an add-on entry
// change a single setting.
void weapon_parse_beam_info(weapon_class_info *wip)
{
    beam_params *beam = &wip->beam;
    if (optional_string("+Type:")) {
        stuff_int(&beam->type);
    }
    if (optional_string("+Life:")) {
        stuff_float(&beam->life);
    }
    if (optional_string("+Warmup:")) {
        stuff_int(&beam->warmup);
    }
    if (optional_string("+Warmdown:")) {
        stuff_int(&beam->warmdown);
    }
    if (optional_string("+Radius:")) {
        stuff_float(&beam->muzzle_radius);
    }
    if (optional_string("+PCount:")) {
        stuff_int(&beam->particle_count);
    }
    if (optional_string("+PRadius:")) {
        stuff_float(&beam->particle_radius);
    }
    if (optional_string("+PAngle:")) {
        stuff_float(&beam->particle_angle);
    }
    if (optional_string("+PAni:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        const int handle = bm_load_animation(name, nullptr, nullptr, 1, CF_TYPE_ANY);
        // A failed load keeps the animation already in the class, and its handle is released only
        // once a new one is in hand.
        if (handle >= 0) {
            weapon_replace_bitmap(&beam->particle_ani, handle);
        }
    }
    if (optional_string("+Miss Factor:")) {
        int count = 0;
        float value = 0.0f;
        bool warned = false;
        // The list has no count; it ends at the first text that isn't a number. Fewer values than
        // skill levels leave the later levels as they were. Surplus values are still consumed,
        // with one warning, so that parsing continues at the next key.
        while (stuff_float_on_line(&value)) {
            if (count < NUM_SKILL_LEVELS) {
                beam->miss_factor[count++] = value;
            } else if (!warned) {
                Warning("Weapon %s has more than %d miss factors; the rest are ignored", wip->name,
                        NUM_SKILL_LEVELS);
                warned = true;
            }
        }
    }
    gamesnd_parse_optional_index("+BeamSound:", &beam->beam_snd, wip->name);
    gamesnd_parse_optional_index("+WarmupSound:", &beam->warmup_snd, wip->name);
    gamesnd_parse_optional_index("+WarmdownSound:", &beam->warmdown_snd, wip->name);
    if (optional_string("+Muzzleglow:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        int frames = 1, fps = 1;
        const int handle = weapon_load_texture(name, &frames, &fps, 1, false);
        if (handle >= 0) {
            weapon_replace_bitmap(&beam->muzzle_glow, handle);
            beam->muzzle_glow_frames = frames;
            beam->muzzle_glow_fps = fps;
        }
    }
    if (optional_string("+Shots:")) {
        stuff_int(&beam->shots);
    }
    // Tested whether or not "+Shots:" was present, so a class that becomes type 3 later, through
    // an add-on entry, is held to the same minimum of one shot.
    if (beam->type == 3 && beam->shots < 1) {
        Warning("Type D beam weapon, '%s', has less than one \"+Shots\" specified!  It must be set to at least 1!!",
                wip->name);
        beam->shots = 1;
    }
    if (optional_string("+ShrinkFactor:")) {
        stuff_float(&beam->shrink_factor);
    }
    if (optional_string("+ShrinkPct:")) {
        stuff_float(&beam->shrink_pct);
    }
    if (optional_string("+Range:")) {
        stuff_float(&beam->range);
    }
    if (optional_string("+Attenuation:")) {
        stuff_float(&beam->attenuation);
    }
    // Sections may repeat. They come last, after the other beam keys have been tried.
    while (optional_string("$Section:")) {
        weapon_parse_beam_section(wip);
    }
}

// Reads the homing kind and its settings. HEAT and ASPECT exclude each other, so choosing one
// clears the other's bit; without that, an add-on entry which changes the kind would leave a class
// with both.
void weapon_parse_homing(weapon_class_info *wip)
{
    char type_name[NAME_LENGTH] = "";
    if (optional_string("+Type:")) {
        stuff_string(type_name, STUFF_NAME, (int)sizeof(type_name));
        if (!strcasecmp(type_name, "HEAT")) {
            wip->flags |= WCF_HOMING_HEAT | WCF_HOMING;
            wip->flags &= ~WCF_HOMING_ASPECT;
        } else if (!strcasecmp(type_name, "ASPECT")) {
            wip->flags |= WCF_HOMING_ASPECT | WCF_HOMING;
            wip->flags &= ~WCF_HOMING_HEAT;
        }
    }
    // Tests the flags and not the text just read, so an add-on entry may leave out "+Type:" if the
    // class already has a kind. A new class with a missing or unknown kind gets here with neither
    // bit set.
    if (!(wip->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT))) {
        Error("Illegal homing type = %s.\nMust be HEAT or ASPECT.\n", type_name);
    }

    if (optional_string("+Turn Time:")) {
        stuff_float(&wip->turn_time);
    }
    if (optional_string("+View Cone:")) {
        float degrees = 0.0f;
        stuff_float(&degrees);
        // Stored as the cosine of half the cone, which can be compared directly with a dot product
        // of unit vectors. A table value of 120 degrees becomes cos(60°), or 0.5; a wider cone
        // gives a smaller number.
        wip->fov = cosf(degrees * (3.14159265f / 180.0f) / 2.0f);
    }
    // The lock keys are looked for on aspect seekers only. This relies on the kind having been
    // settled above, either by this entry or by an earlier one.
    if (wip->flags & WCF_HOMING_ASPECT) {
        if (optional_string("+Min Lock Time:")) {
            stuff_float(&wip->min_lock_time);
        }
        if (optional_string("+Lock Pixels/Sec:")) {
            stuff_int(&wip->lock_pixels_per_sec);
        }
        if (optional_string("+Catch-up Pixels/Sec:")) {
            stuff_int(&wip->catchup_pixels_per_sec);
        }
        if (optional_string("+Catch-up Penalty:")) {
            stuff_int(&wip->catchup_penalty);
        }
    }
    if (optional_string("+Seeker Strength:")) {
        stuff_float(&wip->seeker_strength);
        if (wip->seeker_strength <= 0.0f) {
            Error("Seeker Strength for missile '%s' must be greater than zero.", wip->name);
        }
    }
}

// Settings of the electronics effect. The style is read first because the warnings below depend on
// it; when neither style key is present, the class keeps the style it had, which is old style for
// a new class.
void weapon_parse_electronics(weapon_class_info *wip)
{
    if (optional_string("+New Style:")) {
        wip->elec_new_style = 1;
    } else if (optional_string("+Old Style:")) {
        wip->elec_new_style = 0;
    }
    struct electronics_key {
        const char *key;
        float *value;
        const char *old_style_warning;
    };
    // The intensity is stored in either style; with the old one the entry merely draws a warning.
    if (optional_string("+Intensity:")) {
        stuff_float(&wip->elec_intensity);
        if (!wip->elec_new_style) {
            Warning("+Intensity may only be used with new style electronics");
        }
    }
    if (optional_string("+Lifetime:")) {
        stuff_int(&wip->elec_lifetime);
    }
    // Each row ties a key to the class field it fills, so the loop can treat the four multipliers
    // alike. The row order is also the order in which the keys are tried.
    const electronics_key multipliers[] = {
        {"+Engine Multiplier:", &wip->elec_engine_mult, "+Engine multiplier may only be used with new style electronics"},
        {"+Weapon Multiplier:", &wip->elec_weapon_mult, "+Weapon multiplier may only be used with new style electronics"},
        {"+Beam Turret Multiplier:", &wip->elec_beam_turret_mult,
         "+Beam turret multiplier may only be used with new style electronics"},
        {"+Sensors Multiplier:", &wip->elec_sensors_mult,
         "+Sensors multiplier may only be used with new style electronics"},
    };
    // As with the intensity, a multiplier given with the old style is stored and warned about, not
    // dropped.
    for (const electronics_key &k : multipliers) {
        if (optional_string(k.key)) {
            stuff_float(k.value);
            if (!wip->elec_new_style) {
                Warning("%s", k.old_style_warning);
            }
        }
    }
    if (optional_string("+Randomness Time:")) {
        stuff_int(&wip->elec_randomness);
    }
}

// Loads the decal's base image and derives the names of two companions from it: "hole" leads to
// "hole-glow" and "hole-burn". A companion that doesn't load leaves its field as it was. The
// texture and the radius are mandatory once "$decal:" appears.
void weapon_parse_decal(weapon_class_info *wip)
{
    required_string("+texture:");
    char name[NAME_LENGTH];
    stuff_string(name, STUFF_NAME, (int)sizeof(name));
    int handle = bm_load(name);
    if (handle >= 0) {
        wip->decal_texture = handle;
    }
    // Room for the suffix within a name of the usual size.
    const bool suffixed = strlen(name) <= 26;
    char other[NAME_LENGTH + 8];
    // Both suffixes have five characters, so a name of 26 grows to 31 and fits 32 bytes with its
    // terminator. A longer name is used without the suffix, which makes the companion the same
    // image as the base.
    snprintf(other, sizeof(other), suffixed ? "%s-glow" : "%s", name);
    handle = bm_load(other);
    if (handle >= 0) {
        wip->decal_glow_texture = handle;
    }
    snprintf(other, sizeof(other), suffixed ? "%s-burn" : "%s", name);
    handle = bm_load(other);
    if (handle >= 0) {
        wip->decal_burn_texture = handle;
    }
    if (optional_string("+backface texture:")) {
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        handle = bm_load(name);
        if (handle >= 0) {
            wip->decal_backface_texture = handle;
        }
    }
    required_string("+radius:");
    stuff_float(&wip->decal_radius);
    if (optional_string("+burn time:")) {
        stuff_int(&wip->decal_burn_time);
    }
}

// Unlike most groups, every key here is mandatory and the order is fixed: an entry that writes
// "$Pspew:" must give all seven.
void weapon_parse_pspew(weapon_class_info *wip)
{
    required_string("+Count:");
    stuff_int(&wip->pspew_count);
    required_string("+Time:");
    stuff_int(&wip->pspew_time);
    required_string("+Vel:");
    stuff_float(&wip->pspew_vel);
    required_string("+Radius:");
    stuff_float(&wip->pspew_radius);
    required_string("+Life:");
    stuff_float(&wip->pspew_life);
    required_string("+Scale:");
    stuff_float(&wip->pspew_scale);
    required_string("+Bitmap:");
    stuff_string(wip->pspew_bitmap_name, STUFF_NAME, (int)sizeof(wip->pspew_bitmap_name));
    // The still image is tried first and counts as one frame at 0 fps. If nothing loads, the
    // bitmap name stays in the class while handle, frames and fps keep their earlier values.
    int frames = 1, fps = 0;
    const int handle = weapon_load_texture(wip->pspew_bitmap_name, &frames, &fps, 0, true);
    if (handle >= 0) {
        wip->pspew_bitmap = handle;
        wip->pspew_bitmap_frames = frames;
        wip->pspew_bitmap_fps = fps;
    } else {
        Warning("Couldn't open paticle texture '%s'\nreferenced by weapon '%s'\n", wip->pspew_bitmap_name,
                wip->name);
    }
}

void weapon_parse_transparent(weapon_class_info *wip)
{
    wip->flags2 |= WCF2_TRANSPARENT;
    required_string("+Alpha:");
    stuff_float(&wip->alpha_max);
    if (wip->alpha_max > 1.0f) {
        wip->alpha_max = 1.0f;
    }
    if (wip->alpha_max <= 0.0f) {
        Warning("WARNING:  Alpha is set to 0 or a negative value for '%s'!  Defaulting to 1.0!", wip->name);
        wip->alpha_max = 1.0f;
    }
    if (optional_string("+Alpha Min:")) {
        stuff_float(&wip->alpha_min);
        // The lower end may be 0, unlike the maximum, so it is clamped to the range 0 to 1 without
        // a warning.
        if (wip->alpha_min < 0.0f) {
            wip->alpha_min = 0.0f;
        } else if (wip->alpha_min > 1.0f) {
            wip->alpha_min = 1.0f;
        }
    }
    if (optional_string("+Alpha Cycle:")) {
        stuff_float(&wip->alpha_cycle);
        // Compared after both ends were clamped, so two different table values above 1 also count
        // as equal here. The cycle time is kept in any case.
        if (wip->alpha_max == wip->alpha_min) {
            Warning("WARNING:  Alpha is set to cycle for '%s', but max and min values are the same!", wip->name);
        }
    }
}

// The two descriptions are the heap texts a class owns here. The pointers are cleared because
// slots are freed repeatedly: weapon_close frees all of them and the next weapon_init does so
// again, which without the reset would free the same memory twice.
void weapon_free_texts(weapon_class_info *wip)
{
    mem_free(wip->description);
    wip->description = nullptr;
    mem_free(wip->tech_description);
    wip->tech_description = nullptr;
}

}  // namespace

// Puts a slot into the state of a class about which the table has said nothing. It overwrites the
// text pointers without freeing them, so a slot that may hold texts must go through
// weapon_free_texts first, as weapon_parse_entry does when it drops a class.
void weapon_class_set_defaults(weapon_class_info *wip)
{
    // Every field not named below starts as zero: flags, damage, pointers and name buffers. What
    // follows lists the fields where zero would be a real value or a wrong default, above all
    // handles and indices, which use -1 for none.
    memset(wip, 0, sizeof(*wip));
    wip->subtype = -1;
    wip->render_type = WEAPON_RENDER_NONE;
    wip->model_num = -1;
    wip->external_model_num = -1;
    wip->target_lod = -1;
    wip->hud_image = -1;
    wip->laser_bitmap = -1;
    wip->laser_bitmap_frames = 1;
    wip->laser_glow = -1;
    wip->laser_length = 10.0f;
    gr_init_color(&wip->laser_color_1, 255, 255, 255);
    gr_init_color(&wip->laser_color_2, 0, 0, 0);
    wip->laser_head_radius = 1.0f;
    wip->laser_tail_radius = 1.0f;
    wip->max_speed = 10.0f;
    wip->mass = 1.0f;
    wip->fire_wait = 1.0f;
    shockwave_set_defaults(&wip->shockwave);
    shockwave_set_defaults(&wip->dinky_shockwave);
    wip->armor_factor = 1.0f;
    wip->shield_factor = 1.0f;
    wip->subsystem_factor = 1.0f;
    // Negative marks a bound that wasn't given; weapon_entry_factors_and_lifetime tests for that,
    // and there 0 is a legal bound.
    wip->lifetime_min = -1.0f;
    wip->lifetime_max = -1.0f;
    wip->lifetime = 1.0f;
    wip->turn_time = 1.0f;
    wip->cargo_size = 1.0f;
    wip->rearm_rate = 1.0f;
    // Large enough not to limit anything by itself: in the minimum range check the distance flown,
    // speed times lifetime, is then normally the smaller of the two.
    wip->weapon_range = 1000000000.0f;
    wip->spawn_type = -1;
    wip->spawn_angle = 180.0f;
    wip->swarm_count = -1;
    wip->lock_pixels_per_sec = 50;
    wip->catchup_pixels_per_sec = 50;
    wip->catchup_penalty = 50;
    wip->seeker_strength = 1.0f;
    wip->launch_snd = -1;
    wip->impact_snd = -1;
    wip->disarmed_impact_snd = -1;
    wip->flyby_snd = -1;
    wip->trail.start_width = 1.0f;
    wip->trail.end_width = 1.0f;
    wip->trail.start_alpha = 1.0f;
    wip->trail.end_alpha = 1.0f;
    wip->trail.max_life = 1.0f;
    wip->trail.bitmap = -1;
    wip->impact_explosion = -1;
    wip->impact_explosion_radius = 1.0f;
    wip->dinky_impact_explosion = -1;
    wip->dinky_impact_explosion_radius = 1.0f;
    wip->emp_intensity = 300.0f;
    wip->emp_time = 10.0f;
    wip->leech_weapon = 10.0f;
    wip->leech_afterburner = 10.0f;

    beam_params *beam = &wip->beam;
    beam->type = -1;
    beam->life = -1.0f;
    beam->warmup = -1;
    beam->warmdown = -1;
    beam->particle_count = -1;
    beam->particle_ani = -1;
    for (float &f : beam->miss_factor) {
        f = 0.00001f;
    }
    beam->beam_snd = -1;
    beam->warmup_snd = -1;
    beam->warmdown_snd = -1;
    beam->muzzle_glow = -1;
    beam->muzzle_glow_frames = 1;
    beam->shots = 1;
    // All sections get defaults, not only those in use, because weapon_parse_beam_section later
    // just raises section_count and takes the next slot as it finds it.
    for (int i = 0; i < MAX_BEAM_SECTIONS; i++) {
        beam_section_params *s = &beam->sections[i];
        s->texture = -1;
        for (int c = 0; c < 4; c++) {
            s->rgba_outer[c] = 255;
        }
        s->flicker = 0.1f;
        // Counts down from MAX_BEAM_SECTIONS - 1 for the first section to 0 for the last, so no
        // two sections share an offset by default.
        s->z_add = (float)(MAX_BEAM_SECTIONS - 1 - i);
        s->tile_factor = 1.0f;
        s->frames = 1;
        s->fps = 1;
    }
    beam->range = 30000.0f;
    beam->attenuation = 1.0f;

    wip->tag_time = -1.0f;
    wip->tag_level = -1;
    wip->muzzle_flash = -1;
    wip->ssm_index = -1;
    wip->pspew_count = 1;
    wip->pspew_time = 25;
    wip->pspew_vel = 0.4f;
    wip->pspew_radius = 2.0f;
    wip->pspew_life = 0.15f;
    wip->pspew_scale = 0.8f;
    wip->pspew_bitmap = -1;
    wip->cscrew_num_fired = 4;
    wip->cscrew_radius = 1.25f;
    wip->cscrew_twist = 5.0f;
    wip->cscrew_counter_rotate = 1;
    wip->cscrew_fire_delay = 30;
    wip->decal_texture = -1;
    wip->decal_glow_texture = -1;
    wip->decal_burn_texture = -1;
    wip->decal_burn_time = 1000;
    wip->decal_backface_texture = -1;
    wip->decal_radius = -1.0f;
    wip->elec_intensity = 1.0f;
    wip->elec_lifetime = 6000;
    wip->elec_engine_mult = 1.0f;
    wip->elec_weapon_mult = 1.0f;
    wip->elec_beam_turret_mult = 1.0f;
    wip->elec_sensors_mult = 1.0f;
    wip->elec_randomness = 4000;
    wip->lssm_lock_range = 1000000.0f;
    wip->shots = 1;
    wip->cm_aspect_effectiveness = 1.0f;
    wip->cm_heat_effectiveness = 1.0f;
    wip->cm_effective_radius = 300.0f;
    wip->swarm_wait = 150;
    wip->submodel_rot_accel = 10.0f;
    wip->damage_type = -1;
    wip->alpha_max = 1.0f;
    wip->ship_collision_hook = {0, -1, 0, -1};
    wip->weapon_collision_hook = {0, -1, 0, -1};
}

// The form that accepts a null name and returns -1 for it. Its signature also suits the parser's
// list lookups, where it is installed below.
int weapon_class_lookup_by_name(const char *name)
{
    if (!name) {
        return -1;
    }
    return weapon_class_index(name);
}

// Weapon class names in the integer lists of tables, installed from program
// start (tables are read before any start-up code of the weapon module).
static const bool Weapon_list_lookups_installed =
    (parse_set_name_lookup(WEAPON_LIST_TYPE, weapon_class_lookup_by_name),
     parse_set_name_lookup(WEAPON_POOL_LIST_TYPE, weapon_class_lookup_by_name), true);

// Linear search without regard to case; returns -1 when nothing matches. The name must not be
// null. An index obtained before weapon_sort_classes holds for the reading order only.
int weapon_class_index(const char *name)
{
    for (int i = 0; i < Num_weapon_types; i++) {
        if (!strcasecmp(Weapon_classes[i].name, name)) {
            return i;
        }
    }
    return -1;
}

// One reader serves two key styles: prefix "$" gives "$Blast Force:" for the main shockwave, "+"
// gives "+Blast Force:" for the block under "$Dinky shockwave:". Fields whose key is absent keep
// the values already in sw, which is how the dinky shockwave inherits from the main one.
void weapon_parse_shockwave(shockwave_params *sw, const char *prefix)
{
    char key[64];
    // Builds the full key in the shared buffer and tries it. The buffer is rewritten on each call,
    // so it is valid only for the test being made.
    auto has = [&](const char *base) {
        snprintf(key, sizeof(key), "%s%s", prefix, base);
        return optional_string(key) != 0;
    };
    if (has("Shockwave damage:")) {
        stuff_float(&sw->damage);
    }
    if (has("Shockwave damage type:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        sw->damage_type = ship_damage_type_add(name);
    }
    if (has("Blast Force:")) {
        stuff_float(&sw->blast);
    }
    if (has("Inner Radius:")) {
        stuff_float(&sw->inner_radius);
    }
    if (has("Outer Radius:")) {
        stuff_float(&sw->outer_radius);
    }
    if (has("Shockwave Speed:")) {
        stuff_float(&sw->speed);
    }
    if (has("Shockwave Rotation:")) {
        // Started at zero so that no angle is used uninitialised if the list holds fewer than
        // three numbers.
        float angles[3] = {0.0f, 0.0f, 0.0f};
        stuff_float_list(angles, 3);
        sw->rotation.x = angle_into_turn(angles[0] * SHOCKWAVE_ROTATION_SCALE);
        sw->rotation.y = angle_into_turn(angles[1] * SHOCKWAVE_ROTATION_SCALE);
        sw->rotation.z = angle_into_turn(angles[2] * SHOCKWAVE_ROTATION_SCALE);
    }
    if (has("Shockwave Model:")) {
        stuff_string(sw->model_name, STUFF_NAME, (int)sizeof(sw->model_name));
    }
    if (has("Shockwave Name:")) {
        stuff_string(sw->name, STUFF_NAME, (int)sizeof(sw->name));
    }
}

// Applies the "$Flags:" list and then settles combinations that exclude each other. Apart from "no
// pierce shields", names add to what the class already has, so an add-on entry extends the flags
// and doesn't reset them. Homing, swarm and subtype must have been read before, as the closing
// checks use them.
void weapon_parse_flags(weapon_class_info *wip)
{
    if (!optional_string("$Flags:")) {
        return;
    }
    char names[MAX_WEAPON_FLAGS][NAME_LENGTH];
    const int count = stuff_string_list(names, MAX_WEAPON_FLAGS);
    for (int i = 0; i < count; i++) {
        const char *name = names[i];
        // Matched by its first five letters because the rest of the string carries the class name
        // and the count; an exact comparison would never succeed.
        if (!strncasecmp(name, "Spawn", 5)) {
            weapon_parse_spawn_flag(wip, name);
            continue;
        }
        // Takes effect at its place in the list. "beam" sets the pierce bit too, so this name
        // works only after it: with "no pierce shields" followed by "beam" the bit ends up set.
        if (!strcasecmp(name, "no pierce shields")) {
            wip->flags2 &= ~WCF2_PIERCE_SHIELDS;
            continue;
        }
        if (!strcasecmp(name, "beam no whack")) {
            Warning("The \"beam no whack\" flag has been deprecated.  Set the beam's mass to 0 instead.  This has "
                    "been done for you.\n");
            // The old flag is translated into data: it overrides any "$Mass:" of the entry, which
            // has been read by now.
            wip->mass = 0.0f;
            continue;
        }
        bool found = false;
        for (const weapon_flag_name &f : Weapon_flag_names) {
            if (!strcasecmp(name, f.name)) {
                wip->flags |= f.flag;
                wip->flags2 |= f.flag2;
                found = true;
                break;
            }
        }
        if (!found) {
            Warning("Bogus string in weapon flags: %s\n", name);
        }
    }

    // Keeps a second copy in flags2, so that the table's setting can still be told when the first
    // bit is changed later.
    if (wip->flags & WCF_IN_TECH_DATABASE) {
        wip->flags2 |= WCF2_DEFAULT_IN_TECH_DATABASE;
    }
    // Flak outranks the other two, and swarm outranks corkscrew. A class with all three keeps only
    // flak; one with swarm and corkscrew keeps swarm. The swarm bit doesn't come from this list
    // but from "$Swarm:".
    if ((wip->flags & WCF_FLAK) && (wip->flags & (WCF_SWARM | WCF_CORKSCREW))) {
        Warning("Swarm, Corkscrew, and Flak are mutually exclusive!  Removing Swarm and Corkscrew attributes.\n");
        wip->flags &= ~(WCF_SWARM | WCF_CORKSCREW);
    } else if ((wip->flags & WCF_SWARM) && (wip->flags & WCF_CORKSCREW)) {
        Warning("Swarm and Corkscrew are mutually exclusive!  Defaulting to Swarm.\n");
        wip->flags &= ~WCF_CORKSCREW;
    }
    // The homing bit comes from "$Homing:", which weapon_entry_guidance has handled earlier in the
    // entry. A mismatch only warns; the flag stays.
    if ((wip->flags2 & WCF2_LOCAL_SSM) &&
        (!(wip->flags & WCF_HOMING) || wip->subtype != WEAPON_SUBTYPE_SECONDARY)) {
        Warning("local ssm must be guided missile: %s", wip->name);
    }
    if ((wip->flags2 & WCF2_SMALL_ONLY) && (wip->flags & WCF_HUGE)) {
        Warning("\"small only\" and \"huge\" flags are mutually exclusive.\nThey are used together in %s\nAI will "
                "most likely not use this weapon",
                wip->name);
    }
}

// "$Name:" and "+nocreate": the class the entry fills, new (first_time set)
// or the one of that name; -1 when the entry is skipped.
static int weapon_entry_slot(int modular, bool *first_time)
{
    char fname[NAME_LENGTH];
    required_string("$Name:");
    stuff_string(fname, STUFF_NAME, (int)sizeof(fname));
    {
        char context[PARSE_CONTEXT_SIZE];
        // Names the entry in parse messages from here on, until the next entry sets its own
        // context.
        snprintf(context, sizeof(context), "\nin weapon: %s", fname);
        parse_set_error_context(context);
    }
    // A leading '@' isn't part of the name. It must go before the lookup, or "@Name" and "Name"
    // would be two classes.
    if (fname[0] == '@') {
        drop_first_char(fname);
    }

    bool nocreate = false;
    if (optional_string("+nocreate")) {
        if (!modular) {
            Warning("+nocreate flag used for weapon in non-modular table");
        } else {
            nocreate = true;
        }
    }

    int index = weapon_class_lookup_by_name(fname);
    // An existing name means different things by table: in a modular one the entry edits that
    // class, in the main one it is a duplicate and the first entry stands. Skipping moves to the
    // next "$Name:" or "#End", which is where the section loop expects to be.
    if (index >= 0) {
        if (!modular) {
            Warning("Weapon name %s already exists in weapons.tbl.  All weapon names must be unique; the second "
                    "entry has been skipped",
                    fname);
            skip_to_start_of_string_either("$Name:", "#End");
            return -1;
        }
    } else if (nocreate) {
        skip_to_start_of_string_either("$Name:", "#End");
        return -1;
    } else {
        if (Num_weapon_types >= MAX_WEAPON_TYPES) {
            Warning("Too many weapon classes before '%s'; maximum is %d, so only the first %d will be used", fname,
                    MAX_WEAPON_TYPES, MAX_WEAPON_TYPES);
            skip_to_start_of_string_either("$Name:", "#End");
            return -1;
        }
        // A new class always takes the slot after the last one. weapon_parse_entry relies on this
        // when it drops a class by lowering the count.
        index = Num_weapon_types++;
        weapon_class_set_defaults(&Weapon_classes[index]);
        SAFE_STRCPY(Weapon_classes[index].name, fname);
        *first_time = true;
    }
    return index;
}

// The subtype: named, or that of the section the entry is in.
static void weapon_entry_subtype(weapon_class_info *wip, int section_type, bool first_time)
{
    // An explicit subtype wins over the section. Only the two names below are accepted here; an
    // unknown one leaves the field alone, so a new class stays at -1 and weapon_parse_entry later
    // refuses it.
    if (optional_string("$Subtype:")) {
        char text[NAME_LENGTH];
        stuff_string(text, STUFF_NAME, (int)sizeof(text));
        if (!strcasecmp(text, "Primary")) {
            wip->subtype = WEAPON_SUBTYPE_PRIMARY;
        } else if (!strcasecmp(text, "Secondary")) {
            wip->subtype = WEAPON_SUBTYPE_SECONDARY;
        } else {
            Warning("Unknown subtype on weapon '%s'", wip->name);
        }
    } else if (first_time || wip->subtype == -1) {
        wip->subtype = section_type;
    } else if (wip->subtype != section_type) {
        Warning("Type of weapon %s entry does not agree with original entry type.", wip->name);
    }
}

// Names, descriptions and the tech room and HUD art.
static void weapon_entry_texts(weapon_class_info *wip)
{
    if (optional_string("+Title:")) {
        stuff_string(wip->title, STUFF_NAME, (int)sizeof(wip->title));
    }
    if (optional_string("+Description:")) {
        stuff_string_alloc_replace(&wip->description, STUFF_MULTI_TEXT);
    }
    if (optional_string("+Tech Title:")) {
        stuff_string(wip->tech_title, STUFF_NAME, (int)sizeof(wip->tech_title));
    }
    if (optional_string("+Tech Anim:")) {
        stuff_string(wip->tech_anim_name, STUFF_NAME, (int)sizeof(wip->tech_anim_name));
    }
    if (optional_string("+Tech Description:")) {
        stuff_string_alloc_replace(&wip->tech_description, STUFF_MULTI_TEXT);
    }
    if (optional_string("$Tech Model:")) {
        stuff_string(wip->tech_model_name, STUFF_NAME, (int)sizeof(wip->tech_model_name));
    }
    if (optional_string("$HUD Image:")) {
        stuff_string(wip->hud_image_name, STUFF_NAME, (int)sizeof(wip->hud_image_name));
    }
}

static void weapon_entry_model(weapon_class_info *wip)
{
    if (optional_string("$Model file:")) {
        stuff_string(wip->model_name, STUFF_NAME, (int)sizeof(wip->model_name));
        // An empty name or "none" leaves the render type as it is, so a laser isn't turned into a
        // model weapon by a placeholder.
        if (wip->model_name[0] && strcasecmp(wip->model_name, "none") != 0) {
            wip->render_type = WEAPON_RENDER_MODEL;
            // A model replaces the laser look, so the bitmap is released and the slot emptied.
            // "@Laser Bitmap:" is read after this and may turn the class back into a laser.
            weapon_replace_bitmap(&wip->laser_bitmap, -1);
        }
    }
    if (optional_string("$POF target LOD:")) {
        stuff_int(&wip->target_lod);
    }
    if (optional_string("$External Model File:")) {
        stuff_string(wip->external_model_name, STUFF_NAME, (int)sizeof(wip->external_model_name));
    }
    if (optional_string("$Submodel Rotation Speed:")) {
        stuff_float(&wip->submodel_rot_speed);
    }
    if (optional_string("$Submodel Rotation Acceleration:")) {
        stuff_float(&wip->submodel_rot_accel);
    }
}

static void weapon_entry_laser_bitmaps(weapon_class_info *wip)
{
    if (optional_string("@Laser Bitmap:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        // Here a still image is preferred, recorded as one frame at 0 fps.
        int frames = 1, fps = 0;
        const int handle = weapon_load_texture(name, &frames, &fps, 0, true);
        if (handle < 0) {
            Warning("Couldn't open texture '%s'\nreferenced by weapon '%s'\n", name, wip->name);
        } else {
            weapon_replace_bitmap(&wip->laser_bitmap, handle);
            wip->laser_bitmap_frames = frames;
            wip->laser_bitmap_fps = fps;
            // Lasers keep the bitmap's name in model_name, overwriting any model read just before.
            // The field's meaning therefore depends on render_type.
            SAFE_STRCPY(wip->model_name, name);
            wip->render_type = WEAPON_RENDER_LASER;
        }
    }
    if (optional_string("@Laser Glow:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        // Unlike the laser bitmap, a still glow is stored with 0 frames, since only the animation
        // load fills these in.
        int frames = 0, fps = 0;
        int handle = bm_load(name);
        if (handle < 0) {
            handle = bm_load_animation(name, &frames, &fps, 1, CF_TYPE_ANY);
        }
        if (handle < 0) {
            Warning("Couldn't open glow texture '%s'\nreferenced by weapon '%s'\n", name, wip->name);
        } else {
            weapon_replace_bitmap(&wip->laser_glow, handle);
            wip->laser_glow_frames = frames;
            wip->laser_glow_fps = fps;
        }
    }
}

// Colours and sizes of a laser, mass, speed and rate of fire.
static void weapon_entry_laser_shape(weapon_class_info *wip)
{
    if (optional_string("@Laser Color:")) {
        int rgb[3];
        // Colours are read as three integers, red, green and blue, and then handed to
        // gr_init_color.
        stuff_int_array(rgb, 3);
        gr_init_color(&wip->laser_color_1, rgb[0], rgb[1], rgb[2]);
    }
    if (optional_string("@Laser Color2:")) {
        int rgb[3];
        stuff_int_array(rgb, 3);
        gr_init_color(&wip->laser_color_2, rgb[0], rgb[1], rgb[2]);
    }
    if (optional_string("@Laser Length:")) {
        stuff_float(&wip->laser_length);
    }
    if (optional_string("@Laser Head Radius:")) {
        stuff_float(&wip->laser_head_radius);
    }
    if (optional_string("@Laser Tail Radius:")) {
        stuff_float(&wip->laser_tail_radius);
    }
    if (optional_string("$Mass:")) {
        stuff_float(&wip->mass);
    }
    if (optional_string("$Velocity:")) {
        stuff_float(&wip->max_speed);
    }
    if (optional_string("$Fire Wait:")) {
        stuff_float(&wip->fire_wait);
    }
}

static void weapon_entry_damage_and_arming(weapon_class_info *wip, bool first_time)
{
    if (optional_string("$Damage:")) {
        stuff_float(&wip->damage);
        // Gives the shockwave the weapon's damage as a starting value, before weapon_entry_blasts
        // reads an explicit one. An add-on entry that changes "$Damage:" leaves the shockwave's
        // damage alone, as it may have been set on its own.
        if (first_time) {
            wip->shockwave.damage = wip->damage;
        }
    }
    if (optional_string("$Damage Type:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        wip->damage_type = ship_damage_type_add(name);
    }
    if (optional_string("$Arm time:")) {
        // The table gives seconds, while the class keeps the value converted by fl2f; hence the
        // detour through a local.
        float seconds = 0.0f;
        stuff_float(&seconds);
        wip->arm_time = fl2f(seconds);
    }
    if (optional_string("$Arm distance:")) {
        stuff_float(&wip->arm_dist);
    }
    if (optional_string("$Arm radius:")) {
        stuff_float(&wip->arm_radius);
    }
    if (optional_string("$Detonation Range:")) {
        stuff_float(&wip->det_range);
    }
}

// The shockwave and the dinky one (a quarter of the damage unless given).
static void weapon_entry_blasts(weapon_class_info *wip, bool first_time)
{
    // The main shockwave has to be complete before it is copied. With "$Damage: 100" and no
    // shockwave damage the main one does 100 and the dinky one 25; with "$Shockwave damage: 40"
    // they do 40 and 10. The dinky block then overrides single fields. For an existing class there
    // is no copy, so its dinky values survive changes to the main shockwave.
    weapon_parse_shockwave(&wip->shockwave, "$");
    if (first_time) {
        wip->dinky_shockwave = wip->shockwave;
        wip->dinky_shockwave.damage /= 4.0f;
    }
    if (optional_string("$Dinky shockwave:")) {
        weapon_parse_shockwave(&wip->dinky_shockwave, "+");
    }
}

// Damage factors, lifetime, energy and cargo size.
static void weapon_entry_factors_and_lifetime(weapon_class_info *wip)
{
    if (optional_string("$Armor Factor:")) {
        stuff_float(&wip->armor_factor);
    }
    if (optional_string("$Shield Factor:")) {
        stuff_float(&wip->shield_factor);
    }
    if (optional_string("$Subsystem Factor:")) {
        stuff_float(&wip->subsystem_factor);
    }
    if (optional_string("$Lifetime Min:")) {
        stuff_float(&wip->lifetime_min);
        // Clamping to 0 also keeps the value apart from the negative mark for a bound not given,
        // so a negative table value still counts as given.
        if (wip->lifetime_min < 0.0f) {
            Warning("Lifetime min for weapon '%s' cannot be less than 0. Setting to 0.", wip->name);
            wip->lifetime_min = 0.0f;
        }
    }
    if (optional_string("$Lifetime Max:")) {
        stuff_float(&wip->lifetime_max);
        if (wip->lifetime_max < 0.0f) {
            Warning("Lifetime max for weapon '%s' cannot be less than 0. Setting to 0.", wip->name);
            wip->lifetime_max = 0.0f;
        }
    }
    // A minimum alone doesn't make a range. With a minimum of 3 and no maximum, the lifetime
    // becomes 3 and the minimum returns to -1, so the test at "$Lifetime:" doesn't take it for a
    // range. A "$Lifetime:" that follows then overrides the 3.
    if (wip->lifetime_min >= 0.0f && wip->lifetime_max < 0.0f) {
        Warning("Lifetime min, but not lifetime max, specified for weapon %s. Assuming static lifetime of %.2f "
                "seconds.",
                wip->name, wip->lifetime_min);
        wip->lifetime = wip->lifetime_min;
        wip->lifetime_min = -1.0f;
    }
    if (optional_string("$Lifetime:")) {
        if (wip->lifetime_min >= 0.0f || wip->lifetime_max >= 0.0f) {
            Warning("Lifetime min or max specified, but $Lifetime was also specified; min or max will be used.");
        }
        // Stored even when bounds exist, and used later in this entry for the minimum range check.
        stuff_float(&wip->lifetime);
    }
    if (optional_string("$Energy Consumed:")) {
        stuff_float(&wip->energy_consumed);
    }
    if (optional_string("$Cargo Size:")) {
        stuff_float(&wip->cargo_size);
    }
}

// Homing, swarm and free flight.
static void weapon_entry_guidance(weapon_class_info *wip, bool first_time)
{
    // Records what this entry says, not what the class is: the free flight default below applies
    // only to a new class that declares itself homing.
    bool is_homing = false;
    if (optional_string("$Homing:")) {
        ubyte value = 0;
        stuff_boolean(&value);
        is_homing = value != 0;
        // An add-on entry for a class that homes already goes through the homing keys whatever the
        // value is, so they are consumed.
        if (is_homing || (wip->flags & WCF_HOMING)) {
            weapon_parse_homing(wip);
        }
    }

    if (optional_string("$Swarm:")) {
        int count = 0;
        stuff_int(&count);
        wip->swarm_count = (short)count;
        wip->flags |= WCF_SWARM;
    }
    // The swarm bit may come from an earlier entry, which lets an add-on change the wait without
    // repeating "$Swarm:". The key isn't looked for on other weapons.
    if ((wip->flags & WCF_SWARM) && optional_string("+SwarmWait:")) {
        float wait = 0.0f;
        stuff_float(&wait);
        // The whole swarm must be out before the weapon can fire again. With a count of 4 and a
        // fire wait of 1 second, a wait of 0.125 takes 0.5 seconds and is stored as 125
        // milliseconds; a wait of 0.25 takes the full second and is ignored, leaving the earlier
        // value.
        if (wait > 0.0f && wip->fire_wait > wip->swarm_count * wait) {
            wip->swarm_wait = (int)(wait * 1000.0f);
        }
    }
    if (optional_string("$Free Flight Time:")) {
        stuff_float(&wip->free_flight_time);
    } else if (first_time && is_homing) {
        wip->free_flight_time = 0.25f;
    }
}

static void weapon_entry_sounds(weapon_class_info *wip, int section_type)
{
    gamesnd_parse_optional_index("$LaunchSnd:", &wip->launch_snd, wip->name);
    gamesnd_parse_optional_index("$ImpactSnd:", &wip->impact_snd, wip->name);
    gamesnd_parse_optional_index("$Disarmed ImpactSnd:", &wip->disarmed_impact_snd, wip->name);
    // Decided by the section the entry stands in, not by "$Subtype:".
    if (section_type == WEAPON_SUBTYPE_SECONDARY) {
        gamesnd_parse_optional_index("$FlyBySnd:", &wip->flyby_snd, wip->name);
    } else if (check_for_string("$FlyBySnd:")) {
        Warning("$FlyBySnd: flag found on %s, but is not used with primary weapons; ignoring...", wip->name);
        // The value goes into a local that is thrown away. Reading it is still necessary, or the
        // key would stay in front of the parser and block the keys after it.
        int dropped = -1;
        gamesnd_parse_optional_index("$FlyBySnd:", &dropped, wip->name);
    }
}

// "$Model:", the rearm rate and the ranges; true when a rearm rate was given.
static bool weapon_entry_model_rearm_range(weapon_class_info *wip)
{
    if (optional_string("$Model:")) {
        wip->render_type = WEAPON_RENDER_MODEL;
        stuff_string(wip->model_name, STUFF_NAME, (int)sizeof(wip->model_name));
    }
    // Whether a rearm rate is allowed or expected depends on the ballistic flag, which is read
    // only later in weapon_entry_flags. The fact that the key was there is therefore returned and
    // passed on.
    const bool has_rearm_rate = optional_string("$Rearm Rate:") != 0;
    if (has_rearm_rate) {
        float rate = 0.0f;
        stuff_float(&rate);
        if (rate > 0.0f) {
            // The table value is inverted for storage: 4 becomes 0.25.
            wip->rearm_rate = 1.0f / rate;
        } else {
            Warning("Rearm wait of less than 0 on weapon %s; setting to 1", wip->name);
        }
    }
    if (optional_string("+Weapon Range:")) {
        stuff_float(&wip->weapon_range);
    }
    if (optional_string("+Weapon Min Range:")) {
        float min_range = 0.0f;
        stuff_float(&min_range);
        // A weapon can't hit beyond speed times lifetime, so the minimum must lie below both that
        // and the stated range. With speed 100 and lifetime 5 the reach is 500; at the default
        // range a minimum of 50 is accepted and one of 600 refused. Speed and lifetime have been
        // read by this point.
        const float reach = wip->max_speed * wip->lifetime;
        const float limit = reach < wip->weapon_range ? reach : wip->weapon_range;
        if (min_range > 0.0f && min_range < limit) {
            wip->min_range = min_range;
        } else {
            Warning("Invalid minimum range on weapon %s; setting to 0", wip->name);
        }
    }
    return has_rearm_rate;
}

// The flags and the checks of what they allow.
static void weapon_entry_flags(weapon_class_info *wip, int section_type, bool first_time, bool has_rearm_rate)
{
    // Has to run first, since the checks below test the flags it sets.
    weapon_parse_flags(wip);
    // Goes by section, so entries under the beam heading lose the flag as well as secondaries.
    if (section_type != WEAPON_SUBTYPE_PRIMARY && (wip->flags2 & WCF2_BALLISTIC)) {
        Warning("Secondary weapon %s can't be ballistic.  Removing this flag...\n", wip->name);
        wip->flags2 &= ~WCF2_BALLISTIC;
    }
    if (section_type == WEAPON_SUBTYPE_PRIMARY) {
        if (wip->flags2 & WCF2_BALLISTIC) {
            if (first_time && !has_rearm_rate) {
                Warning("$Rearm Rate for ballistic primary %s not specified.  Defaulting to 100...\n", wip->name);
                wip->rearm_rate = 100.0f;
            }
        } else if (has_rearm_rate) {
            Warning("$Rearm Rate specified for non-ballistic primary %s\n", wip->name);
        }
    }
    // The radius was settled by weapon_entry_blasts. This is a warning only; the class keeps its
    // EMP flag.
    if ((wip->flags & WCF_EMP) && wip->shockwave.outer_radius == 0.0f) {
        Warning("Outer blast radius of weapon %s is zero - EMP will not work.\nAdd $Outer Radius to weapon table "
                "entry.\n",
                wip->name);
    }
    // Bank capacity is divided by the cargo size of every secondary and
    // ballistic primary, whichever section or flag made it one.
    if ((section_type == WEAPON_SUBTYPE_SECONDARY || wip->subtype == WEAPON_SUBTYPE_SECONDARY ||
         (wip->flags2 & WCF2_BALLISTIC)) &&
        wip->cargo_size == 0.0f) {
        Warning("Cargo size of weapon %s cannot be 0.  Setting to 1.\n", wip->name);
        wip->cargo_size = 1.0f;
    }
}

static void weapon_entry_trail(weapon_class_info *wip)
{
    if (optional_string("$Trail:")) {
        trail_params *trail = &wip->trail;
        // The presence of "$Trail:" is enough to switch the trail on; its keys are optional and
        // fall back on the class defaults.
        wip->flags |= WCF_TRAIL;
        if (optional_string("+Start Width:")) {
            stuff_float(&trail->start_width);
        }
        if (optional_string("+End Width:")) {
            stuff_float(&trail->end_width);
        }
        if (optional_string("+Start Alpha:")) {
            stuff_float(&trail->start_alpha);
        }
        if (optional_string("+End Alpha:")) {
            stuff_float(&trail->end_alpha);
        }
        if (optional_string("+Max Life:")) {
            stuff_float(&trail->max_life);
            // The cast applies before the division, so this is integer arithmetic: a life of 1.0
            // gives 1000 / 129 = 7, and one below 0.129 gives 0. It is computed only when the key
            // is present.
            trail->stamp = (int)(1000.0f * trail->max_life) / 129;
        }
        if (optional_string("+Bitmap:")) {
            char name[NAME_LENGTH];
            stuff_string(name, STUFF_NAME, (int)sizeof(name));
            const int handle = bm_load(name);
            if (handle >= 0) {
                trail->bitmap = handle;
            }
        }
    }
}

// Loadout art, impact explosions and the muzzle flash.
static void weapon_entry_art_and_explosions(weapon_class_info *wip, bool first_time)
{
    if (optional_string("$Icon:")) {
        stuff_string(wip->icon_name, STUFF_NAME, (int)sizeof(wip->icon_name));
    }
    if (optional_string("$Anim:")) {
        stuff_string(wip->anim_name, STUFF_NAME, (int)sizeof(wip->anim_name));
    }
    if (optional_string("$Impact Explosion:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        // "none" leaves the class's value as it is: no explosion for a new class, the earlier one
        // for an existing class.
        if (strcasecmp(name, "none") != 0) {
            wip->impact_explosion = weapon_expl_load(name, MAX_WEAPON_EXPL_LOD);
        }
    }
    if (optional_string("$Impact Explosion Radius:")) {
        stuff_float(&wip->impact_explosion_radius);
    }
    if (optional_string("$Dinky Impact Explosion:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        if (strcasecmp(name, "none") != 0) {
            wip->dinky_impact_explosion = weapon_expl_load(name, MAX_WEAPON_EXPL_LOD);
        }
    } else if (first_time) {
        wip->dinky_impact_explosion = wip->impact_explosion;
    }
    if (optional_string("$Dinky Impact Explosion Radius:")) {
        stuff_float(&wip->dinky_impact_explosion_radius);
    } else if (first_time) {
        wip->dinky_impact_explosion_radius = wip->impact_explosion_radius;
    }
    if (optional_string("$Muzzleflash:")) {
        char name[NAME_LENGTH];
        stuff_string(name, STUFF_NAME, (int)sizeof(name));
        wip->muzzle_flash = mflash_lookup_by_name(name);
        // The flag is raised only for a name that was found, so code testing the flag doesn't meet
        // a negative index through this path.
        if (wip->muzzle_flash >= 0) {
            wip->flags |= WCF_MUZZLE_FLASH;
        }
    }
}

// EMP, leech, corkscrew, electronics and the spawn angle.
static void weapon_entry_effects(weapon_class_info *wip)
{
    if (optional_string("$EMP Intensity:")) {
        stuff_float(&wip->emp_intensity);
    }
    if (optional_string("$EMP Time:")) {
        stuff_float(&wip->emp_time);
    }
    if (optional_string("$Leech Weapon:")) {
        stuff_float(&wip->leech_weapon);
    }
    if (optional_string("$Leech Afterburner:")) {
        stuff_float(&wip->leech_afterburner);
    }
    // Only tunes the corkscrew; the flag that makes a weapon fly that way comes from "$Flags:".
    if (optional_string("$Corkscrew:")) {
        if (optional_string("+Num Fired:")) {
            stuff_int(&wip->cscrew_num_fired);
        }
        if (optional_string("+Radius:")) {
            stuff_float(&wip->cscrew_radius);
        }
        if (optional_string("+Fire Delay:")) {
            stuff_int(&wip->cscrew_fire_delay);
        }
        if (optional_string("+Counter rotate:")) {
            stuff_boolean_int(&wip->cscrew_counter_rotate);
        }
        if (optional_string("+Twist:")) {
            stuff_float(&wip->cscrew_twist);
        }
    }
    if (optional_string("$Electronics:")) {
        weapon_parse_electronics(wip);
    }
    if (optional_string("$Spawn Angle:")) {
        stuff_float(&wip->spawn_angle);
    }
}

static void weapon_entry_local_ssm(weapon_class_info *wip)
{
    // The flag is tested first, so for other weapons the key isn't even tried and stays unread.
    // This group must therefore follow weapon_entry_flags.
    if ((wip->flags2 & WCF2_LOCAL_SSM) && optional_string("$Local SSM:")) {
        if (optional_string("+Warpout Delay:")) {
            stuff_int(&wip->lssm_warpout_delay);
        }
        if (optional_string("+Warpin Delay:")) {
            stuff_int(&wip->lssm_warpin_delay);
        }
        if (optional_string("+Stage 5 Velocity:")) {
            stuff_float(&wip->lssm_stage5_vel);
        }
        if (optional_string("+Warpin Radius:")) {
            stuff_float(&wip->lssm_warpin_radius);
        }
        if (optional_string("+Lock Range:")) {
            stuff_float(&wip->lssm_lock_range);
        }
    }
}

static void weapon_entry_countermeasure(weapon_class_info *wip)
{
    if (optional_string("$Countermeasure:")) {
        // The values below are read and stored with or without the flag.
        if (!(wip->flags & WCF_COUNTERMEASURE)) {
            Warning("Weapon '%s' has countermeasure information defined, but the \"countermeasure\" flag wasn't "
                    "found in the '$Flags:' field.\n",
                    wip->name);
        }
        if (optional_string("+Heat Effectiveness:")) {
            stuff_float(&wip->cm_heat_effectiveness);
        }
        if (optional_string("+Aspect Effectiveness:")) {
            stuff_float(&wip->cm_aspect_effectiveness);
        }
        if (optional_string("+Effective Radius:")) {
            stuff_float(&wip->cm_effective_radius);
        }
    }
}

// Beam, particle spew, tag, SSM, field of fire, shots, decal and transparency.
static void weapon_entry_beam_and_extras(weapon_class_info *wip)
{
    if (optional_string("$BeamInfo:")) {
        weapon_parse_beam_info(wip);
    }
    // Depends on the flag in the same way as "$Local SSM:": without it, the block isn't consumed.
    if ((wip->flags & WCF_PARTICLE_SPEW) && optional_string("$Pspew:")) {
        weapon_parse_pspew(wip);
    }
    if (optional_string("$Tag:")) {
        // "$Tag:" carries two values, the level first and then the time. Its presence sets the
        // flag, as no name in "$Flags:" does.
        stuff_int(&wip->tag_level);
        stuff_float(&wip->tag_time);
        wip->flags |= WCF_TAG;
    }
    if (optional_string("$SSM:")) {
        stuff_int(&wip->ssm_index);
    }
    if (optional_string("$FOF:")) {
        stuff_float(&wip->fof);
    }
    if (optional_string("$Shots:")) {
        stuff_int(&wip->shots);
    }
    if (optional_string("$decal:")) {
        weapon_parse_decal(wip);
    }
    if (optional_string("$Transparent:")) {
        weapon_parse_transparent(wip);
    }
}

// Reads one entry and returns the index of its class, or -1 when nothing was kept. The index is in
// reading order and holds only until the sort. Helpers that derive one value from another get
// first_time, so that such defaults don't overwrite the settings of an existing class.
int weapon_parse_entry(int section_type, int modular)
{
    bool first_time = false;
    const int index = weapon_entry_slot(modular, &first_time);
    if (index < 0) {
        return -1;
    }
    weapon_class_info *wip = &Weapon_classes[index];

    // The key groups in table order.
    weapon_entry_subtype(wip, section_type, first_time);
    weapon_entry_texts(wip);
    weapon_entry_model(wip);
    weapon_entry_laser_bitmaps(wip);
    weapon_entry_laser_shape(wip);
    weapon_entry_damage_and_arming(wip, first_time);
    weapon_entry_blasts(wip, first_time);
    weapon_entry_factors_and_lifetime(wip);
    weapon_entry_guidance(wip, first_time);
    weapon_entry_sounds(wip, section_type);
    const bool has_rearm_rate = weapon_entry_model_rearm_range(wip);
    // Sits between the groups it checks and those that depend on it: it needs the subtype, cargo
    // size, shockwave, swarm and homing results, while the local SSM, countermeasure and particle
    // groups need its flags.
    weapon_entry_flags(wip, section_type, first_time, has_rearm_rate);
    weapon_entry_trail(wip);
    weapon_entry_art_and_explosions(wip, first_time);
    weapon_entry_effects(wip);
    weapon_entry_local_ssm(wip);
    weapon_entry_countermeasure(wip);
    weapon_entry_beam_and_extras(wip);

    // Checked last because "$Tag:" is among the last keys read.
    if ((wip->flags & WCF_TAG) && (wip->flags2 & WCF2_TAGGED_ONLY)) {
        Warning("%s is a tag missile, but the target must be tagged to shoot it", wip->name);
    }

    // A new class still without a subtype would fall out of every sort group.
    if (first_time && wip->subtype == -1) {
        Warning("Weapon %s has no known subtype; the class is not created", wip->name);
        // Undoing a creation works by lowering the count, which is right only because a new class
        // is the last one. The texts must be freed before the defaults overwrite their pointers. A
        // spawn name it added stays in the list, where it does no harm to the positions of the
        // others.
        weapon_free_texts(wip);
        weapon_class_set_defaults(wip);
        Num_weapon_types--;
        return -1;
    }
    return index;
}

// Reads one table, the main one or an add-on; weapon_init also passes it as the callback for the
// modular tables. Sections are optional but must come in the order they are tried here.
void weapon_parse_sections(const char *filename)
{
    // Noted before the first read, so that weapon_init can name the right table if parsing aborts.
    SAFE_STRCPY(Weapon_parse_filename, filename);
    lcl_externalization_open();
    read_file_text(filename, CF_TYPE_ANY);
    reset_parse();

    // The position in this array is passed on as the section's subtype, so the order must agree
    // with the WEAPON_SUBTYPE values.
    const char *const sections[] = {"#Primary Weapons", "#Secondary Weapons", "#Beam Weapons"};
    for (int type = 0; type < 3; type++) {
        if (optional_string(sections[type])) {
            // Runs as long as another entry follows. Refused entries also leave the parser at
            // "$Name:" or "#End", so one bad entry doesn't end the section.
            while (required_string_either("#End", "$Name:")) {
                weapon_parse_entry(type, parse_modular_table_flag);
            }
            required_string("#End");
        }
    }

    if (optional_string("#Countermeasures")) {
        parse_set_error_context("in the counter measure table entry");
        while (required_string_either("#End", "$Name:")) {
            // Countermeasures are read as secondaries. Their flag is added after the entry, so
            // being listed in this section is sufficient to mark the class.
            const int index = weapon_parse_entry(WEAPON_SUBTYPE_SECONDARY, parse_modular_table_flag);
            if (index >= 0) {
                Weapon_classes[index].flags |= WCF_COUNTERMEASURE;
                // Stores the name, not the index, because the sort moves the class. The first
                // accepted entry of all the tables wins.
                if (!Default_countermeasure_name[0]) {
                    SAFE_STRCPY(Default_countermeasure_name, Weapon_classes[index].name);
                }
            }
        }
        required_string("#End");
    }

    // The main table must contain the list; an add-on may leave it out and so keep the one already
    // read.
    const bool has_precedence = parse_modular_table_flag ? optional_string("$Player Weapon Precedence:") != 0
                                                         : required_string("$Player Weapon Precedence:") != 0;
    if (has_precedence) {
        parse_set_error_context("in the player weapon precedence list");
        // A list in an add-on replaces the earlier one as a whole, count included; it isn't
        // appended. The names become indices in the present reading order.
        Num_player_weapon_precedence = stuff_int_list(Player_weapon_precedence, MAX_WEAPON_TYPES, WEAPON_LIST_TYPE);
    }

    parse_set_error_context(nullptr);
    lcl_externalization_close();
}

// Reorders the classes into groups: primaries, big ship primaries, beams, secondaries, big ship
// secondaries, child secondaries. Within a group the reading order is kept, because each pass
// scans from the front. All indices taken earlier become invalid, except those translated at the
// end.
void weapon_sort_classes()
{
    // Static, so this second full array doesn't land on the stack. It keeps bitwise copies of the
    // classes after the sort, including their text pointers, but the owner is Weapon_classes and
    // nothing may be freed through this array.
    static weapon_class_info sorted[MAX_WEAPON_TYPES];
    int new_index[MAX_WEAPON_TYPES];
    auto group_of = [](const weapon_class_info &w) {
        switch (w.subtype) {
        case WEAPON_SUBTYPE_PRIMARY:
            return (w.flags & WCF_BIG_SHIP) ? 1 : 0;
        case WEAPON_SUBTYPE_BEAM:
            return 2;
        case WEAPON_SUBTYPE_SECONDARY:
            // The child bit is tested first, so a child weapon with the big ship bit still goes
            // into group 5.
            if (w.flags & WCF_CHILD) {
                return 5;
            }
            return (w.flags & WCF_BIG_SHIP) ? 4 : 3;
        default:
            // Never made (refused by the reader); kept last rather than lost.
            return 6;
        }
    };
    int count = 0;
    // One pass per group, 0 to 6. As group_of gives each class exactly one of these numbers, each
    // class is copied once and count ends equal to Num_weapon_types; a number outside the range
    // would lose the class.
    for (int group = 0; group <= 6; group++) {
        for (int i = 0; i < Num_weapon_types; i++) {
            if (group_of(Weapon_classes[i]) == group) {
                // Maps the old place to the new one. If a secondary was read first and a primary
                // second, new_index is {1, 0}, and a precedence list {0, 1} becomes {1, 0}, naming
                // the same weapons as before.
                new_index[i] = count;
                sorted[count++] = Weapon_classes[i];
            }
        }
    }
    memcpy(Weapon_classes, sorted, sizeof(weapon_class_info) * (size_t)count);

    // The precedence list was read as indices in reading order.
    for (int i = 0; i < Num_player_weapon_precedence; i++) {
        const int old = Player_weapon_precedence[i];
        // The bounds test keeps an entry that isn't a class index, such as -1, from reading
        // outside new_index; it is left unchanged.
        if (old >= 0 && old < Num_weapon_types) {
            Player_weapon_precedence[i] = new_index[old];
        }
    }
}

// The table part runs once until weapon_close; the closing call to weapon_level_init runs every
// time. The steps depend on each other: clear, read all tables, sort, then turn names into
// indices.
void weapon_init()
{
    if (!Weapons_inited) {
        // Comes before the tables because their entries load explosions through weapon_expl_load.
        weapon_expl_init();

        for (int i = 0; i < MAX_WEAPON_TYPES; i++) {
            // Must precede the memset, which would otherwise wipe the only pointers to the texts.
            weapon_free_texts(&Weapon_classes[i]);
        }
        memset(Weapon_classes, 0, sizeof(Weapon_classes));
        for (weapon_class_info &w : Weapon_classes) {
            // After the memset the subtype would be 0, the number of the primary section, and
            // unused slots would look like primaries.
            w.subtype = -1;
        }
        Num_weapon_types = 0;
        spawn_names_clear();
        Default_countermeasure_class = -1;
        Default_countermeasure_name[0] = '\0';
        Num_player_weapon_precedence = 0;

        try {
            // The main table goes first: the add-ons edit its classes and need them to be there
            // already.
            weapon_parse_sections("weapons.tbl");
            if (parse_modular_tables("*-wep.tbm", weapon_parse_sections) > 0) {
                Modular_tables_loaded = 1;
            }
        } catch (const parse_abort_exception &abort) {
            Error("%s", parse_abort_report(Weapon_parse_filename, abort.code).c_str());
        }

        // From here on class indices are final. The lookups below must not move above this call,
        // or they would store places in the reading order.
        weapon_sort_classes();

        if (Default_countermeasure_name[0]) {
            Default_countermeasure_class = weapon_class_lookup_by_name(Default_countermeasure_name);
        }
        // Used when no "#Countermeasures" section supplied a class: the first class in sorted
        // order with the flag is taken. If there is none, the index remains -1.
        if (Default_countermeasure_class < 0) {
            for (int i = 0; i < Num_weapon_types; i++) {
                if (Weapon_classes[i].flags & WCF_COUNTERMEASURE) {
                    Default_countermeasure_class = i;
                    break;
                }
            }
        }

        Weapons_inited = true;

        for (int i = 0; i < Num_weapon_types; i++) {
            weapon_class_info *wip = &Weapon_classes[i];
            // Negative means the class spawns nothing. Otherwise the value is still a position in
            // Spawn_names, and each class is converted exactly once; a second pass would take a
            // class index for a list position.
            if (wip->spawn_type < 0) {
                continue;
            }
            const int name_index = wip->spawn_type;
            const int target = name_index < (int)Spawn_names.size()
                                   ? weapon_class_lookup_by_name(Spawn_names[(size_t)name_index].c_str())
                                   : -1;
            if (target < 0) {
                // An unresolved name must not pass for a class index.
                Warning("Weapon %s spawns '%s', which is no weapon class; it spawns nothing",
                        wip->name, name_index < (int)Spawn_names.size() ? Spawn_names[(size_t)name_index].c_str() : "");
                // The flag and the link are cleared together, so no class claims to spawn without
                // a target.
                wip->spawn_type = -1;
                wip->flags &= ~WCF_SPAWN;
                continue;
            }
            // The same field changes its meaning here, from a position in the name list to a class
            // index.
            wip->spawn_type = (short)target;
            // Only a warning; the link to itself is kept.
            if (target == i) {
                Warning("Weapon %s spawns itself.  Infinite recursion?\n", wip->name);
            }
        }
    }

    weapon_level_init();
}

// Frees the texts of all slots and not only of those counted, and clears the flag so that the next
// weapon_init reads the tables again. The default countermeasure and the precedence list keep
// their old values until then, so they must not be used in between.
void weapon_close()
{
    for (int i = 0; i < MAX_WEAPON_TYPES; i++) {
        weapon_free_texts(&Weapon_classes[i]);
    }
    spawn_names_clear();
    Num_weapon_types = 0;
    Weapons_inited = false;
}
