// The mission sections that set the scene: "#Waypoints", "#Background
// bitmaps", "#Asteroid Fields" and "#Music".

#include "mission/missionparse.h"
#include "mission/missionparse_sections_internal.h"

#include "asteroid/asteroid.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "gamesnd/eventmusic.h"
#include "jumpnode/jumpnode.h"
#include "math/floating.h"
#include "mission/missionbriefcommon.h"
#include "mission/missionmessage.h"
#include "model/model.h"
#include "nebula/neb.h"
#include "nebula/oldneb.h"
#include "network/multi.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "starfield/starfield.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

// ---------------------------------------------------------------------------
// "#Waypoints"

void mission_parse_waypoints(mission_info *pm)
{
    (void)pm;
    // Jump nodes come before the waypoint lists in the text. The first loop stops at the first
    // line that is not "$Jump Node:", and the second accepts nothing but "$Name:" or the
    // "#Messages" header that ends it.
    required_string("#Waypoints");

    while (optional_string("$Jump Node:")) {
        vec3d pos;
        stuff_vec3d(&pos);
        jump_node *node = new jump_node(&pos);
        // Both spellings of the label are accepted; a node with neither keeps the name its
        // constructor gave it.
        if (optional_string("$Jump Node Name:") || optional_string("+Jump Node Name:")) {
            mission_read_name(node->name, JUMP_NODE_NAME_LENGTH);
        }
        if (optional_string("+Model File:")) {
            char model[NAME_LENGTH];
            mission_read_name(model, NAME_LENGTH);
            jumpnode_set_model(node, model, 0);
        }
        if (optional_string("+Alphacolor:")) {
            int rgba[4];
            stuff_int_array(rgba, 4);
            jumpnode_set_color(node, rgba[0], rgba[1], rgba[2], rgba[3]);
        }
        // The value matters, not just the presence of the line: a false value clears JN_HIDE, and
        // without the line the flag stays as the constructor left it.
        if (optional_string("+Hidden:")) {
            int hidden = 0;
            stuff_boolean_int(&hidden);
            if (hidden) {
                node->flags |= JN_HIDE;
            } else {
                node->flags &= ~JN_HIDE;
            }
        }
    }

    // This only looks ahead. The name line is still there for required_string below, and
    // "#Messages" is left for whatever reads the next section.
    while (required_string_either("#Messages", "$Name:")) {
        // Takes the place of a table slot once the table is full. The surplus list still has to be
        // read in full, or the parser would stop in the middle of it and the next loop test would
        // not find a label it accepts.
        waypoint_list spare;
        waypoint_list *wpl = &spare;
        const bool full = Num_waypoint_lists >= MAX_WAYPOINT_LISTS;
        if (!full) {
            wpl = &Waypoint_lists[Num_waypoint_lists];
        }
        required_string("$Name:");
        mission_read_name(wpl->name, NAME_LENGTH);
        required_string("$List:");
        wpl->count = stuff_vec3d_list(wpl->waypoints, MAX_WAYPOINTS_PER_LIST);
        if (full) {
            parse_error_report(0, "Too many waypoint lists; the limit is %d. %s is ignored.\n", MAX_WAYPOINT_LISTS,
                               spare.name);
            continue;
        }
        // Counted only after the slot has been filled, so waypoint_list_lookup does not come
        // across a half-read list.
        Num_waypoint_lists++;
    }
}

// Compares without regard to case and returns the lowest matching index, so of two lists with the
// same name the first read is found. A null name fails the loop condition at once and gives -1, as
// does a name that matches nothing.
int waypoint_list_lookup(const char *name)
{
    for (int i = 0; name && i < Num_waypoint_lists && i < MAX_WAYPOINT_LISTS; i++) {
        if (!strcasecmp(Waypoint_lists[i].name, name)) {
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// "#Background bitmaps"

#define AMBIENT_LIGHT_DEFAULT 0x787878

// Reads "+Angles:" (pitch, bank, heading) into an entry.
static void read_background_angles(starfield_list_entry *entry)
{
    required_string("+Angles:");
    stuff_float(&entry->ang.p);
    stuff_float(&entry->ang.b);
    stuff_float(&entry->ang.h);
}

// Reads all suns first, then all star bitmaps. A "$Sun:" line that follows a bitmap therefore ends
// this list, and the loop in mission_parse_backgrounds takes it as the start of another
// background. Both vectors are emptied first because a slot can be filled more than once.
void mission_parse_background_list(background_t *background)
{
    background->suns.clear();
    background->bitmaps.clear();

    while (optional_string("$Sun:")) {
        starfield_list_entry sun;
        memset(&sun, 0, sizeof(sun));
        mission_read_name(sun.name, STARFIELD_NAME_LEN);
        read_background_angles(&sun);
        required_string("+Scale:");
        stuff_float(&sun.scale_x);
        // A sun has a single scale in the file, used for both axes, and is not divided into tiles.
        sun.scale_y = sun.scale_x;
        sun.div_x = 1;
        sun.div_y = 1;
        background->suns.push_back(sun);
    }

    while (optional_string("$Starbitmap:")) {
        starfield_list_entry bitmap;
        memset(&bitmap, 0, sizeof(bitmap));
        mission_read_name(bitmap.name, STARFIELD_NAME_LEN);
        read_background_angles(&bitmap);
        // Two forms are accepted. A single "+Scale:" sets both axes and leaves one division each
        // way; without it all four separate lines are required, in this order.
        if (optional_string("+Scale:")) {
            stuff_float(&bitmap.scale_x);
            bitmap.scale_y = bitmap.scale_x;
            bitmap.div_x = 1;
            bitmap.div_y = 1;
        } else {
            required_string("+ScaleX:");
            stuff_float(&bitmap.scale_x);
            required_string("+ScaleY:");
            stuff_float(&bitmap.scale_y);
            required_string("+DivX:");
            stuff_int(&bitmap.div_x);
            required_string("+DivY:");
            stuff_int(&bitmap.div_y);
        }
        background->bitmaps.push_back(bitmap);
    }
}

// Index of name in list (case ignored), or -1.
static int name_index(const char *name, const char *const *list, int count)
{
    for (int i = 0; i < count; i++) {
        if (!strcasecmp(name, list[i])) {
            return i;
        }
    }
    return -1;
}

// Depends on pm->flags having been read already, since the full nebula flag decides which lines
// are looked for. The globals set here get their defaults before the optional lines are tried, so
// values from a previous mission do not carry over.
void mission_parse_backgrounds(mission_info *pm)
{
    required_string("#Background bitmaps");

    required_string("$Num stars:");
    stuff_int(&Num_stars);
    if (Num_stars > MAX_STARS) {
        Num_stars = MAX_STARS;
    }
    // A negative count would draw nothing anyway; the star arrays take no sign.
    if (Num_stars < 0) {
        Num_stars = 0;
    }

    required_string("$Ambient light level:");
    stuff_int(&pm->ambient_light_level);
    // Zero is treated as "not set", so a mission cannot store a level of 0.
    if (pm->ambient_light_level == 0) {
        pm->ambient_light_level = AMBIENT_LIGHT_DEFAULT;
    }

    Old_nebula_index = -1;
    Old_nebula_color = 1;
    strcpy(Neb2_texture_name, "Eraseme3");
    Neb2_poof_flags = 0x3F;
    if (optional_string("+Neb2:")) {
        // The flags line is mandatory once a texture is named; otherwise both defaults above
        // stand.
        mission_read_name(Neb2_texture_name, NEB2_TEXTURE_NAME_LEN);
        required_string("+Neb2Flags:");
        stuff_int(&Neb2_poof_flags);
    }

    // With the full nebula flag the old-style nebula is shut down and its lines are not looked for
    // at all.
    if (pm->flags & MISSION_FLAG_FULLNEB) {
        old_nebula_close();
    } else {
        if (optional_string("+Nebula:")) {
            char name[NAME_LENGTH];
            mission_read_name(name, NAME_LENGTH);
            // An unknown name gives -1, the same as no nebula, and ends in old_nebula_close below.
            // An unknown colour is handled differently: it leaves the default of 1 in place.
            Old_nebula_index = name_index(name, Old_nebula_filenames, NUM_OLD_NEBULAS);
        }
        if (optional_string("+Color:")) {
            char name[NAME_LENGTH];
            mission_read_name(name, NAME_LENGTH);
            const int color = name_index(name, Old_nebula_colornames, NUM_OLD_NEBULA_COLORS);
            if (color >= 0) {
                Old_nebula_color = color;
            }
        }
        Old_nebula_pitch = 0;
        Old_nebula_bank = 0;
        Old_nebula_heading = 0;
        if (optional_string("+Pitch:")) {
            stuff_int(&Old_nebula_pitch);
        }
        if (optional_string("+Bank:")) {
            stuff_int(&Old_nebula_bank);
        }
        if (optional_string("+Heading:")) {
            stuff_int(&Old_nebula_heading);
        }
        // The angles are read before the load because they are passed to it. The index test also
        // protects the read from the file name table.
        if (Old_nebula_index >= 0) {
            old_nebula_load_angles(Old_nebula_filenames[Old_nebula_index], Old_nebula_pitch, Old_nebula_bank,
                                   Old_nebula_heading);
        } else {
            old_nebula_close();
        }
    }

    Num_mission_backgrounds = 0;
    // optional_string consumes the "$Bitmap List:" header, while the two check_for_string calls
    // only look, leaving the line for mission_parse_background_list. This lets a mission with a
    // single background omit the header.
    while (optional_string("$Bitmap List:") || check_for_string("$Sun:") || check_for_string("$Starbitmap:")) {
        if (Num_mission_backgrounds >= MAX_MISSION_BACKGROUNDS) {
            Warning("Too many backgrounds in mission!  Max is %d.", MAX_MISSION_BACKGROUNDS);
            // Steps back to the last slot, so each surplus background overwrites the one before
            // it. The parser keeps advancing, the index stays inside the array, and the last
            // background read is the one that remains there.
            Num_mission_backgrounds = MAX_MISSION_BACKGROUNDS - 1;
        }
        mission_parse_background_list(&Mission_backgrounds[Num_mission_backgrounds]);
        Num_mission_backgrounds++;
    }
    // Called after the loop, once the backgrounds and their count are complete.
    starfield_set_mission_background();

    if (optional_string("$Environment Map:")) {
        mission_read_name(pm->envmap_name, NAME_LENGTH);
    }

    // Passes over whatever is left unread, so unknown lines at the end of this section do not stop
    // the next one from being found.
    skip_to_start_of_string("#");
}

// ---------------------------------------------------------------------------
// "#Asteroid Fields"

void mission_parse_asteroid_fields()
{
    asteroid_field *field = &Asteroid_field;
    // Cleared before the section is looked for, so a mission without asteroid fields does not
    // inherit the count of the previous one.
    field->initial_count = 0;
    if (!optional_string("#Asteroid Fields")) {
        return;
    }

    // Whether any "+Field Debris Type:" of this section was read.
    bool debris_type_read = false;
    // There is only one field record. If the section holds several "$Density:" blocks, each is
    // written over the one before and the last one stands.
    while (check_for_string("$Density:")) {
        float density = 0.0f;
        required_string("$Density:");
        stuff_float(&density);
        // Truncated toward zero; a value outside int's range counts as none.
        field->initial_count = (density > 0.0f && density < 2147483520.0f) ? (int)density : 0;

        field->field_mode = 0;
        if (optional_string("+Field Type:")) {
            stuff_int(&field->field_mode);
        }
        field->contents = 0;
        if (optional_string("+Debris Genre:")) {
            stuff_int(&field->contents);
        }
        // -1 marks a slot as unused, and it has to be restored here because the record is reused
        // from block to block.
        for (int &slot : field->content_slots) {
            slot = -1;
        }

        int read = 0;
        while (read < MAX_ACTIVE_DEBRIS_TYPES && optional_string("+Field Debris Type:")) {
            int value = -1;
            stuff_int(&value);
            debris_type_read = true;
            // The value means different things by genre. With contents 1 it is stored as read, in
            // reading order; otherwise it selects the slot to mark with 1. Given the values 2 and
            // 0, the first case leaves the slots at 2, 0, -1 and the second at 1, -1, 1.
            if (field->contents == 1) {
                field->content_slots[read] = value;
            } else if (value >= 0 && value < MAX_ACTIVE_DEBRIS_TYPES) {
                field->content_slots[value] = 1;
            } else {
                parse_error_report(0, "Field debris type %d is not 0, 1 or 2; it is ignored.\n", value);
            }
            // An ignored value still uses up one of the permitted lines, so the loop reads at most
            // MAX_ACTIVE_DEBRIS_TYPES of them.
            read++;
        }
        // Without any type line so far, genre 0 still gets its first slot in use: 0 differs from
        // the -1 that means unused.
        if (field->contents == 0 && !debris_type_read) {
            field->content_slots[0] = 0;
        }

        required_string("$Average Speed:");
        stuff_float(&field->average_speed);
        vec3d direction;
        // The file gives only a speed, so the heading is drawn at random and differs between
        // loads. A speed of 30 gives a drift vector of length 30.
        vec3d_rand_unit(&direction);
        vec3d_copy_scale(&field->drift_velocity, &direction, field->average_speed);

        required_string("$Minimum:");
        stuff_vec3d(&field->box_min);
        required_string("$Maximum:");
        stuff_vec3d(&field->box_max);

        if (optional_string("+Inner Bound:")) {
            field->has_inner_box = 1;
            required_string("$Minimum:");
            stuff_vec3d(&field->inner_box_min);
            required_string("$Maximum:");
            stuff_vec3d(&field->inner_box_max);
        } else {
            // The inner corners are not reset here, so has_inner_box must be checked before they
            // are used.
            field->has_inner_box = 0;
        }
    }
}

// ---------------------------------------------------------------------------
// "#Music"

void mission_parse_music(mission_info *pm)
{
    // Must come before the early return, so that a mission with no music section still starts from
    // cleared choices.
    event_music_reset_choices();
    if (!optional_string("#Music")) {
        return;
    }

    required_string("$Event Music:");
    mission_read_name(pm->event_music, NAME_LENGTH);
    if (optional_string("$Substitute Event Music:")) {
        mission_read_name(pm->substitute_event_music, NAME_LENGTH);
    }
    required_string("$Briefing Music:");
    mission_read_name(pm->briefing_music, NAME_LENGTH);
    if (optional_string("$Substitute Briefing Music:")) {
        mission_read_name(pm->substitute_briefing_music, NAME_LENGTH);
    }

    // Scratch space for the debriefing names, which go straight to event_music_set_score and are
    // not kept in pm.
    char name[NAME_LENGTH];
    if (optional_string("$Debriefing Success Music:")) {
        mission_read_name(name, NAME_LENGTH);
        event_music_set_score(SCORE_DEBRIEF_SUCCESS, name);
    }
    if (optional_string("$Debriefing Fail Music:")) {
        mission_read_name(name, NAME_LENGTH);
        event_music_set_score(SCORE_DEBRIEF_FAIL, name);
    }

    // A combined form of the two substitute lines above, read after them so that it overrides
    // them. "A, B" sets the event substitute to A and the briefing substitute to B; "A" alone
    // leaves the briefing substitute as it was.
    if (optional_string("$Substitute Music:")) {
        stuff_string(pm->substitute_event_music, STUFF_NAME, NAME_LENGTH, ",");
        // Without the comma the line held only the first name.
        if (check_for_string_raw(",")) {
            optional_string(",");
            mission_read_name(pm->substitute_briefing_music, NAME_LENGTH);
        }
    }

    // A substitute is used only if it is found and flagged valid; otherwise the mission's regular
    // track is set by name. The substitute names are not cleared in this function, so without
    // their lines the lookups work on whatever pm held on entry.
    const int substitute = event_music_get_soundtrack_index(pm->substitute_event_music);
    if (substitute >= 0 && (Soundtracks[substitute].flags & SOUNDTRACK_VALID)) {
        Current_soundtrack = substitute;
    } else {
        event_music_set_soundtrack(pm->event_music);
    }

    // Same rule as for the event music, but against the menu tracks. The index is tested before
    // the array is read, since a failed search is negative.
    const int briefing = event_music_find_menu_track(pm->substitute_briefing_music);
    if (briefing >= 0 && (Menu_music_tracks[briefing].flags & MENU_MUSIC_VALID)) {
        Mission_music[SCORE_BRIEFING] = briefing;
    } else {
        event_music_set_score(SCORE_BRIEFING, pm->briefing_music);
    }
}
