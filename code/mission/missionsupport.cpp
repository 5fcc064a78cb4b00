// The support ship: brought in near a ship that asks for rearming, with a
// waiting list for the ships that ask while it is on its way, handed over to
// it when it arrives.

#include "mission/missionparse.h"
#include "mission/missionparse_internal.h"

#include "ai/ai.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "math/floating.h"
#include "math/staticrand.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "sexp/sexp.h"
#include "ship/ship.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Brings in one support ship at a time for ships that ask to be rearmed. The first request fills
// in a single parse object for the newcomer and points Support_ship_arriving at it; while that
// pointer is set, further requests only add the requester's name to a waiting list. When the ship
// arrives, the waiting ships that can still be found get a rearm goal on it, and the queue is
// reset so that the next request can start over. Ships can also be taken off the list earlier, and
// a network update goes out for each addition and removal.
static parse_object Support_ship_parse_object;
parse_object *Support_ship_arriving = nullptr;
// Entries 0 to Support_waiting_count - 1 are in use, in order of request and without duplicates.
// Ships are held by name, so each one is looked up again when the support ship arrives.
char Support_waiting_names[MAX_SUPPORT_WAITING][NAME_LENGTH];
int Support_waiting_count = 0;

// Notice codes of the support queue sent to the clients.
#define SUPPORT_NOTICE_ADDED 7
#define SUPPORT_NOTICE_REMOVED 8

// Distance of the trial positions from the requester.
#define SUPPORT_TRIAL_DISTANCE 800.0f
#define SUPPORT_AI_BEHAVIOR_NONE 9

// Factors along the requester's right, up and forward vectors, tried in this order: four diagonal
// points slightly above or below it, then one almost straight overhead.
static const vec3d Support_trial_offsets[] = {
    {1.0f, 0.1f, 1.0f}, {1.0f, 0.2f, -1.0f}, {-1.0f, -0.2f, -1.0f}, {-1.0f, -0.1f, 1.0f}, {0.1f, 1.0f, 0.2f},
};

// Clears the pointer as well as the list, because mission_warp_in_support_ship takes a set pointer
// to mean that a ship is on its way and would turn each later request into a mere list entry.
void mission_support_queue_reset()
{
    Support_ship_arriving = nullptr;
    Support_waiting_count = 0;
    memset(Support_waiting_names, 0, sizeof(Support_waiting_names));
}

static int waiting_index(const char *name)
{
    for (int i = 0; i < Support_waiting_count && i < MAX_SUPPORT_WAITING; i++) {
        if (!strcmp(Support_waiting_names[i], name)) {
            return i;
        }
    }
    return -1;
}

// The class a support ship for the requester flies: the mission's, else the
// first support class of the requester's species; -1 when there is none.
static int support_class_for(const ship *requester)
{
    // An index outside the class table falls through to the search by species.
    const int mission_class = Mission_info.support.ship_class;
    if (mission_class >= 0 && mission_class < Num_ship_classes && mission_class < MAX_SHIP_CLASSES) {
        return mission_class;
    }
    const int species = ship_class_get_species(requester->ship_class);
    for (int i = 0; i < Num_ship_classes && i < MAX_SHIP_CLASSES; i++) {
        if (Ship_classes[i].species == species && (Ship_classes[i].flags & SCF_SUPPORT)) {
            return i;
        }
    }
    return -1;
}

// The first trial point whose line from the requester crosses no big ship;
// the last trial point when all are blocked.
static void support_position(const object *requester, vec3d *out)
{
    const int count = (int)(sizeof(Support_trial_offsets) / sizeof(Support_trial_offsets[0]));
    for (int i = 0; i < count; i++) {
        const float r = game_is_multiplayer() ? seeded_rand_float(requester->net_signature) : rand_float01();
        // Turns a number from 0 to 1 into a scale from 0.9 to 1.1: r = 0.75 gives 1.05, which puts
        // the first point 840 units right, 84 up and 840 forward of the requester.
        const float f = (r - 0.5f) * 0.2f + 1.0f;
        const vec3d &o = Support_trial_offsets[i];
        *out = requester->pos;
        vec3d_add_scaled(out, &requester->orient.rvec, SUPPORT_TRIAL_DISTANCE * o.x * f);
        vec3d_add_scaled(out, &requester->orient.uvec, SUPPORT_TRIAL_DISTANCE * o.y * f);
        vec3d_add_scaled(out, &requester->orient.fvec, SUPPORT_TRIAL_DISTANCE * o.z * f);
        // The last point is taken without a line test, so a position is set even when every line
        // is blocked.
        if (i == count - 1 ||
            ai_first_ship_on_line(&requester->pos, out, requester->radius, OBJ_INDEX(requester), -1, 1) < 0) {
            return;
        }
    }
}

// "Support %d" with the smallest number no live or departed ship uses.
static void support_name(char *out, size_t size)
{
    // Counts from 1 for each support ship. Departed ships matter too: with Support 1 gone and
    // Support 2 present, the result is Support 3.
    for (int n = 1;; n++) {
        snprintf(out, size, "Support %d", n);
        if (ship_find_by_name(out, 1) < 0 && ship_find_exited_ship_by_name(out) < 0) {
            return;
        }
    }
}

// The cargo "nothing" (any case), added when missing; -1 when the cargo
// table is full.
static int support_cargo()
{
    for (int i = 0; i < Num_cargo && i < MAX_CARGO; i++) {
        if (!strcasecmp(Cargo_names[i], "nothing")) {
            return i;
        }
    }
    if (Num_cargo >= MAX_CARGO) {
        return -1;
    }
    // A slot is free here, and the index of the new entry is the old count, which the
    // post-increment returns.
    strcpy(Cargo_names[Num_cargo], "Nothing");
    return Num_cargo++;
}

void mission_warp_in_support_ship(object *requester)
{
    const ship *req = ship_of_object(requester);
    if (!req) {
        return;
    }
    if (Support_ship_arriving) {
        // A full list, or a ship that is already on it, ends the request without a notice.
        if (Support_waiting_count >= MAX_SUPPORT_WAITING || waiting_index(req->ship_name) >= 0) {
            return;
        }
        strcpy(Support_waiting_names[Support_waiting_count++], req->ship_name);
        multi_server_send_support_update(nullptr, requester, SUPPORT_NOTICE_ADDED);
        return;
    }

    const int cls = support_class_for(req);
    if (cls < 0) {
        // No valid class: no support ship comes and the request ends.
        Warning("No support ship class for the species of %s; its rearm request is cancelled.\n", req->ship_name);
        // Support_ship_arriving is still null at this point, so a later request is again handled
        // as a first one.
        ai_abort_rearm(requester);
        return;
    }

    // The one static parse object is reused for each support ship, so the assignments below have
    // to replace what the previous ship left in it.
    parse_object *pobj = &Support_ship_parse_object;
    Support_ship_arriving = pobj;
    support_position(requester, &pobj->location);
    Mission_info.support.ships_used++;
    support_name(pobj->name, sizeof(pobj->name));
    pobj->orientation = vmd_identity_matrix;
    pobj->ship_class = cls;
    pobj->max_hull = Ship_classes[cls].max_hull_strength;
    pobj->max_shield = Ship_classes[cls].max_shield_strength;
    pobj->team = req->team;
    pobj->ai_behavior = SUPPORT_AI_BEHAVIOR_NONE;
    pobj->ai_goals = -1;

    // The first requester goes on the list as well, so it gets its rearm goal on arrival in the
    // same way as those that join later.
    memset(Support_waiting_names, 0, sizeof(Support_waiting_names));
    strcpy(Support_waiting_names[0], req->ship_name);
    Support_waiting_count = 1;
    multi_server_send_support_update(nullptr, requester, SUPPORT_NOTICE_ADDED);

    pobj->cargo1 = (signed char)support_cargo();
    pobj->status_count = 0;
    pobj->status_entry_count = 0;
    pobj->initial_velocity = 100;
    pobj->initial_hull = 100;
    pobj->initial_shields = 100;
    pobj->arrival_location = Mission_info.support.arrival_location;
    pobj->arrival_anchor = Mission_info.support.arrival_anchor;
    pobj->departure_location = Mission_info.support.departure_location;
    pobj->departure_anchor = Mission_info.support.departure_anchor;
    pobj->arrival_distance = 0;
    pobj->arrival_paths = 0;
    pobj->departure_paths = 0;
    pobj->arrival_cue = Sexp_locked_true;
    // Between 3000 and 6000 milliseconds from now, as the remainder runs from 0 to 3000.
    pobj->arrival_delay = timestamp(3000 + rand() % 3001);
    pobj->departure_cue = Sexp_locked_false;
    pobj->departure_delay = 0;
    pobj->determination = 10;
    pobj->wing = -1;
    // Shields and subspace drive follow the player's own restrictions at the time of the request.
    pobj->flags = (player_obj && (player_obj->flags & OBJ_FLAG_NO_SHIELDS)) ? 0x10 : 0;  // "no-shields"
    pobj->flags2 = (Player_ship && (Player_ship->flags2 & SHIP2_NO_SUBSPACE_DRIVE)) ? 0x2 : 0;  // "no-subspace-drive"
    pobj->ai_class = Ship_classes[cls].ai_class;
    pobj->hotkey = -1;
    pobj->score = 0;
    pobj->special_exp_index = -1;
    pobj->special_hitpoint_index = -1;
    pobj->dock_list = nullptr;
    pobj->created_object = nullptr;
    pobj->group = -1;
    pobj->persona_index = -1;
    pobj->net_signature = multi_netsig_next(MULTI_SIG_SHIP);
    pobj->gauge_wing = 0xff;
    pobj->gauge_slot = 0xff;
    pobj->respawn_count = 0;
    pobj->alt_type = -1;
    pobj->texture_replace_count = 0;
    pobj->destroy_at = -1;
    pobj->next = nullptr;
    pobj->prev = nullptr;
}

int mission_is_ship_awaiting_support(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (!Support_ship_arriving || !shipp) {
        return 0;
    }
    return waiting_index(shipp->ship_name) >= 0 ? 1 : 0;
}

int mission_remove_from_support_queue(object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (!Support_ship_arriving || !shipp) {
        return 0;
    }
    const int at = waiting_index(shipp->ship_name);
    if (at < 0) {
        return 0;
    }
    // Closes the gap so that the order of request is kept: taking B out of A, B, C leaves A, C and
    // a count of 2. The support ship stays pending even when the list becomes empty.
    for (int i = at; i < Support_waiting_count - 1; i++) {
        strcpy(Support_waiting_names[i], Support_waiting_names[i + 1]);
    }
    Support_waiting_count--;
    Support_waiting_names[Support_waiting_count][0] = '\0';
    multi_server_send_support_update(nullptr, objp, SUPPORT_NOTICE_REMOVED);
    return 1;
}

void mission_support_ship_arrived(int objnum)
{
    if (objnum >= 0 && objnum < MAX_OBJECTS) {
        object *support = &obj_array[objnum];
        for (int i = 0; i < Support_waiting_count && i < MAX_SUPPORT_WAITING; i++) {
            // A ship may have been destroyed or have left since it asked; a name that finds
            // nothing is passed over.
            const int shipnum = ship_find_by_name(Support_waiting_names[i], 0);
            if (shipnum >= 0 && Ships[shipnum].objnum >= 0) {
                ai_issue_rearm_goal(&obj_array[Ships[shipnum].objnum], support);
            }
        }
        ship *shipp = ship_of_object(support);
        if (shipp) {
            shipp->flags |= SHIP_WARPED_SUPPORT;
        }
    }
    // Runs for an invalid objnum too, otherwise the pointer would stay set and later requests
    // could not bring in a ship.
    mission_support_queue_reset();
}
