// Subspace missile strikes: "ssm.tbl", the strikes in progress and their
// plans on the wire.

#include "weapon/ssm.h"

#include "ai/ai.h"
#include "cfile/cfile.h"
#include "fireball/fireballs.h"
#include "globalincs/linklist.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/timer.h"
#include "math/floating.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include <cstring>
#include <strings.h>

ssm_info Ssm_info[MAX_SSM_TYPES];
int Ssm_info_count = 0;
static ssm_strike Ssm_strikes[MAX_SSM_STRIKES];
static ssm_strike Ssm_strikes_free;  // sentinel of the free list
ssm_strike Ssm_strikes_active;
int Ssm_strike_count = 0;

// Reads one entry after its "$SSM:" into *s.
static void ssm_parse_entry(ssm_info *s)
{
    memset(s, 0, sizeof(*s));
    stuff_string(s->name, STUFF_NAME, (int)sizeof(s->name));
    char weapon_name[SSM_NAME_LEN];
    required_string("+Weapon:");
    stuff_string(weapon_name, STUFF_NAME, (int)sizeof(weapon_name));
    required_string("+Count:");
    stuff_int(&s->count);
    required_string("+WarpRadius:");
    stuff_float(&s->warp_radius);
    required_string("+WarpTime:");
    stuff_float(&s->warp_time);
    required_string("+Radius:");
    stuff_float(&s->radius);
    required_string("+Offset:");
    stuff_float(&s->offset);
    if (s->count > MAX_SSM_COUNT) {
        // A strike record holds only so many missiles.
        parse_error_report(0, "Subspace missile strike \"%s\" asks for %d missiles; %d is the most.\n", s->name,
                           s->count, MAX_SSM_COUNT);
        s->count = MAX_SSM_COUNT;
    }
    s->weapon_class = weapon_class_index(weapon_name);
}

void ssm_init()
{
    Ssm_info_count = 0;
    // A data set without strikes simply has none.
    if (!cf_exists_in_search_path("ssm.tbl", CF_TYPE_ANY)) {
        return;
    }
    try {
        read_file_text("ssm.tbl", CF_TYPE_ANY);
        reset_parse();
        for (;;) {
            ignore_white_space();
            if (optional_string("#end")) {
                break;
            }
            if (!optional_string("$SSM:")) {
                // Neither an entry nor the end: say what is there and stop,
                // keeping the types read so far.
                char found[33];
                if (*parse_ptr == PARSE_EOF_CHAR || *parse_ptr == '\0') {
                    std::snprintf(found, sizeof(found), "%s", "end of file");
                } else {
                    copy_to_next_white(found, parse_ptr, (int)sizeof(found) - 1);
                }
                parse_error_report(1, "Expected \"$SSM:\" or \"#end\" in ssm.tbl, found [%s].\n", found);
                break;
            }
            ssm_info entry;
            ssm_parse_entry(&entry);
            // Entries past the table's capacity are read and dropped; one
            // naming no weapon class leaves its slot to the next entry.
            if (Ssm_info_count < MAX_SSM_TYPES) {
                Ssm_info[Ssm_info_count] = entry;
                if (entry.weapon_class >= 0) {
                    Ssm_info_count++;
                }
            }
        }
    } catch (const parse_abort_exception &abort) {
        Warning(PARSE_ABORT_MESSAGE, "ssm.tbl", abort.code);
    }
}

int ssm_lookup_by_name(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < Ssm_info_count; i++) {
        if (!strcasecmp(Ssm_info[i].name, name)) {
            return i;
        }
    }
    return -1;
}

void ssm_level_init()
{
    Ssm_strike_count = 0;
    ring_init(&Ssm_strikes_free);
    ring_init(&Ssm_strikes_active);
    for (ssm_strike &s : Ssm_strikes) {
        ring_append(&Ssm_strikes_free, &s);
    }
}

static bool ssm_type_valid(int index)
{
    return index >= 0 && index < Ssm_info_count;
}

void ssm_create(const vec3d *target, const vec3d *start, int ssm_index, const ssm_strike_plan *plan, int team)
{
    if (Ssm_strike_count >= MAX_SSM_STRIKES || !target || !start) {
        return;
    }
    // A received plan carries its own type index: it must name a type too.
    if (!ssm_type_valid(ssm_index) || (plan && !ssm_type_valid(plan->ssm_index))) {
        return;
    }
    // Before the first level start the lists are not linked yet.
    ssm_strike *s = ring_first(&Ssm_strikes_free);
    if (!s) {
        return;
    }
    ring_remove(s);
    ring_append(&Ssm_strikes_active, s);
    Ssm_strike_count++;

    if (plan) {
        s->plan = *plan;
    } else {
        memset(&s->plan, 0, sizeof(s->plan));
        const ssm_info *si = &Ssm_info[ssm_index];
        vec3d dir;
        vec3d_normalized_dir(&dir, target, start);
        matrix orient;
        matrix_from_vectors(&orient, &dir, nullptr, nullptr);
        s->plan.ssm_index = ssm_index;
        s->plan.target_pos = *target;
        for (int i = 0; i < si->count && i < MAX_SSM_COUNT; i++) {
            s->plan.delay_time[i] = timestamp((int)rand_float_range(-199.0f, 1000.0f) + 200);
            vec3d_rand_point_on_circle(&s->plan.start_pos[i], start, &orient, si->radius, 1);
            vec3d_add_scaled(&s->plan.start_pos[i], &dir, si->offset);
        }
    }
    for (int i = 0; i < MAX_SSM_COUNT; i++) {
        s->done[i] = 0;
        s->warp_objnum[i] = -1;
    }
    s->team = team;
}

static void ssm_release(ssm_strike *s)
{
    ring_remove(s);
    ring_append(&Ssm_strikes_free, s);
    Ssm_strike_count--;
}

// One missile of the strike leaves its hole, flying for the strike's team.
static void ssm_launch(const ssm_strike *s, const ssm_info *si, int i, const matrix *orient)
{
    const int objnum = weapon_create(&s->plan.start_pos[i], orient, si->weapon_class, -1, -1, 1, 0);
    if (objnum >= 0 && obj_array[objnum].type == OBJ_WEAPON) {
        Weapons[obj_array[objnum].instance].team = s->team;
    }
}

void ssm_process()
{
    // Launching may free objects; the walk keeps its next strike first.
    // (Before the first level start the lists are not linked yet: the walk
    // finds nothing.)
    for (ssm_strike *s : ring_each(&Ssm_strikes_active)) {
        if (!ssm_type_valid(s->plan.ssm_index) || Ssm_info[s->plan.ssm_index].count <= 0) {
            ssm_release(s);
            continue;
        }
        const ssm_info *si = &Ssm_info[s->plan.ssm_index];
        const int count = si->count < MAX_SSM_COUNT ? si->count : MAX_SSM_COUNT;
        bool all_done = true;
        for (int i = 0; i < count; i++) {
            if (s->done[i]) {
                continue;
            }
            all_done = false;
            vec3d dir;
            vec3d_normalized_dir(&dir, &s->plan.target_pos, &s->plan.start_pos[i]);
            matrix orient;
            matrix_from_vectors(&orient, &dir, nullptr, nullptr);
            if (s->warp_objnum[i] < 0) {
                const int delay = s->plan.delay_time[i];
                if (delay <= 0 || !timestamp_passed(delay)) {
                    continue;
                }
                s->warp_objnum[i] = fireball_create(&s->plan.start_pos[i], FIREBALL_WARP, -1, si->warp_radius, 0,
                                                    nullptr, si->warp_time, -1, &orient);
                if (s->warp_objnum[i] < 0) {
                    // No hole can open (no warp effect, no free object):
                    // the missile comes through at once rather than never.
                    ssm_launch(s, si, i, &orient);
                    s->done[i] = 1;
                }
                continue;
            }
            object *hole = &obj_array[s->warp_objnum[i]];
            // A hole whose object went away early counts as half through.
            if (hole->type != OBJ_FIREBALL || 1.0f - fireball_life_left_fraction(hole) >= 0.5f) {
                ssm_launch(s, si, i, &orient);
                s->done[i] = 1;
            }
        }
        if (all_done) {
            ssm_release(s);
        }
    }
}

void ssm_hud_prepare() {}

void ssm_hud_draw() {}

void ssm_hud_debug_lock()
{
    if (!Player_ai || Player_ai->artillery_objnum < 0) {
        return;
    }
    gr_set_color(185, 185, 255);
    gr_printf(10, 50, "%f", Player_ai->artillery_lock_time);
}
