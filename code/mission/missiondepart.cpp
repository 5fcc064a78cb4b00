// Departures of ships and wings (every frame after the arrivals), the bay
// path masks of path restrictions and the arrival leader of each group of
// parse objects docked at the start.

#include "mission/missionparse.h"
#include "mission/missionparse_internal.h"

#include "ai/ai.h"
#include "io/timer.h"
#include "model/model.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "sexp/sexp.h"
#include "ship/ship.h"

#include <cstring>
#include <strings.h>

// ---------------------------------------------------------------------------
// Departures

#define SHIP_DEPARTING (SHIP_DEPART_DOCKBAY | SHIP_DEPART_WARP)
// Ships in these states can only leave through a fighter bay.
#define SHIP_CANNOT_WARP (SHIP_WARP_NEVER | SHIP_WARP_BROKEN | SHIP_DISABLED)

// A negative cue means there is none and counts as false, so a ship or wing without a departure
// cue is left alone by this pass. The range test comes first and keeps the negative number away
// from sexp_eval.
static bool cue_holds(int cue)
{
    return cue >= 0 && sexp_result_is_true(sexp_eval(cue));
}

// A delay of 0 or less has not started: it starts now (its seconds are
// stored negated). True once it has run out.
static bool departure_delay_passed(int *delay)
{
    // A stored -30 becomes timestamp(30000). The stamp overwrites the delay in the record, so
    // later calls find a positive value and only test it instead of starting the wait again.
    if (*delay <= 0) {
        *delay = timestamp(-*delay * 1000);
    }
    return timestamp_passed(*delay);
}

// Lone ships are handled first, then wings as units. The cue is tested before the delay, so the
// delay starts on the first pass where the cue holds, and the cue must hold again on the pass
// where the delay has run out.
void mission_eval_departures()
{
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        ship *shipp = ship_of_object(objp);
        if (!shipp) {
            continue;
        }
        if (shipp->flags & (SHIP_DYING | SHIP_DEPARTING)) {
            continue;
        }
        if ((shipp->flags & SHIP_CANNOT_WARP) && shipp->departure_location != DEPART_AT_DOCK_BAY) {
            continue;
        }
        // This only postpones the departure: the test runs before the delay is touched, so a ship
        // whose engines are disrupted starts no countdown here.
        if (ship_subsys_type_disrupted(shipp, SUBSYSTEM_ENGINE)) {
            continue;
        }
        // Wing members leave on the cue and delay of their wing, in the loop below; their own
        // departure cue is not looked at.
        if (shipp->wingnum >= 0) {
            continue;
        }
        if (!cue_holds(shipp->departure_cue)) {
            continue;
        }
        // The result is ignored. A ship that could not leave keeps its expired delay, so it is
        // tried again on later passes while its cue holds.
        if (departure_delay_passed(&shipp->departure_delay)) {
            mission_do_departure(objp);
        }
    }

    for (int w = 0; w < Num_wings && w < MAX_WINGS; w++) {
        wing_record *wingp = &Wings[w];
        if (wingp->flags & WF_WING_DEPARTING) {
            continue;
        }
        if (!cue_holds(wingp->departure_cue)) {
            continue;
        }
        if (!departure_delay_passed(&wingp->departure_delay)) {
            continue;
        }
        // The mark makes the order a single one: later passes skip the wing at the top of the
        // loop, so a member for which mission_do_departure returns 0 is not tried again from here.
        wingp->flags |= WF_WING_DEPARTING;
        for (int k = 0; k < wingp->present_count && k < MAX_SHIPS_PER_WING; k++) {
            const int shipnum = wingp->ships[k];
            // Both the slot and the ship's object number are checked, because the object number
            // indexes obj_array below.
            if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0) {
                continue;
            }
            if (Ships[shipnum].flags & (SHIP_DYING | SHIP_DEPARTING)) {
                continue;
            }
            mission_do_departure(&obj_array[Ships[shipnum].objnum]);
        }
    }
}

// The anchor ship a bay departure can use: present (not still waiting to
// arrive), not dying or leaving, with a working fighter bay; null otherwise.
static ship *departure_carrier(int anchor)
{
    // The range test must come before Anchor_names is indexed. An anchor carrying the special flag
    // is not looked up as a ship name at all.
    if (anchor < 0 || anchor >= Num_anchor_names || (anchor & SPECIAL_ARRIVAL_ANCHOR_FLAG)) {
        return nullptr;
    }
    const char *name = Anchor_names[anchor];
    if (mission_find_arrival_parse_object(name)) {
        return nullptr;
    }
    const int shipnum = ship_find_by_name(name, 0);
    if (shipnum < 0) {
        return nullptr;
    }
    ship *carrier = &Ships[shipnum];
    if (carrier->flags & (SHIP_DYING | SHIP_DEPARTING)) {
        return nullptr;
    }
    if (ship_fighterbays_destroyed(carrier)) {
        return nullptr;
    }
    return carrier;
}

// A fighter bay is tried first when the ship is set to use one, and warping out is the fallback.
// The result is 0 when objp is not a ship or when the ship may not warp.
int mission_do_departure(object *objp)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return 0;
    }
    if (shipp->departure_location == DEPART_AT_DOCK_BAY) {
        const ship *carrier = departure_carrier(shipp->departure_anchor);
        // A result of -1 means that no path was acquired. The ship then falls through to the warp
        // branch, just as it does when departure_carrier finds no usable carrier.
        if (carrier && ai_acquire_depart_path(objp, carrier->objnum, shipp->departure_path_mask) != -1) {
            return 1;
        }
    }
    ai_info *aip = (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) ? &Ai_info[shipp->ai_index] : nullptr;
    // A ship that cannot warp stays in the mission. Its departing flags are cleared because
    // mission_eval_departures skips ships that carry them, and its AI mode is reset so that it
    // does not go on with a departure.
    if ((shipp->flags2 & SHIP2_NO_SUBSPACE_DRIVE) || !ship_navigation_allows_warp(shipp)) {
        shipp->flags &= ~SHIP_DEPARTING;
        if (aip) {
            aip->mode = AI_MODE_NONE;
        }
        return 0;
    }
    if (aip) {
        ai_start_warp_out(objp, aip);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Path masks

void mission_resolve_path_mask(int anchor, int *path_field)
{
    if (!path_field) {
        return;
    }
    // The field comes in as the index of a path restriction and goes out as a bit mask, so it may
    // be resolved only once. If index 2 gave mask 5, a second call would take the 5 for
    // restriction number 5.
    const int index = *path_field;
    if (index < 0) {
        *path_field = 0;
        return;
    }
    if (index >= Num_path_restrictions || index >= MAX_PATH_RESTRICTIONS) {
        Warning("Path restriction %d does not exist; the paths are not restricted.\n", index);
        *path_field = 0;
        return;
    }
    path_restriction *prp = &Path_restrictions[index];
    // The first ship anchor to resolve a restriction fixes its mask. Later fields with the same
    // index copy it without loading a model, whatever their own anchor is.
    if (!(prp->cached_mask & PATH_MASK_NOT_COMPUTED)) {
        *path_field = prp->cached_mask;
        return;
    }

    // Only a ship of "#Objects" has a model to look the names up in; a wing,
    // a special anchor or none restricts nothing (and caches nothing, so a
    // ship anchor sharing the record still gets its mask).
    const parse_object *anchor_pobj = nullptr;
    if (anchor >= 0 && anchor < Num_anchor_names && !(anchor & SPECIAL_ARRIVAL_ANCHOR_FLAG)) {
        anchor_pobj = parse_object_by_name(Anchor_names[anchor]);
    }
    if (!anchor_pobj || anchor_pobj->ship_class < 0 || anchor_pobj->ship_class >= Num_ship_classes) {
        *path_field = 0;
        return;
    }
    ship_class_info *sip = &Ship_classes[anchor_pobj->ship_class];
    const int model_num = model_load(sip->model_file, sip->subsystem_count, sip->subsystems);
    int mask = 0;
    const int count = prp->num_paths < MAX_SHIP_BAY_PATHS ? prp->num_paths : MAX_SHIP_BAY_PATHS;
    for (int i = 0; i < count; i++) {
        const int bay = model_find_bay_path_by_name(model_num, prp->path_names[i]);
        // Each bay path that is found sets the bit of its number: paths 0 and 2 give 1 | 4 = 5.
        // Stopping at 30 keeps the shift inside a signed int. Names the model lacks are skipped,
        // and if none is found the mask stays 0, the same value as no restriction.
        if (bay >= 0 && bay < 31) {
            mask |= 1 << bay;
        }
    }
    if (model_num >= 0) {
        model_unload(model_num);
    }
    *path_field = mask;
    prp->cached_mask = mask;
}

// ---------------------------------------------------------------------------
// Leaders of docked groups

static int parse_object_index(const parse_object *pobj)
{
    // A pointer outside the table gives -1, which dock_leader_choose reads as no leader so far.
    if (pobj < Parse_objects || pobj >= Parse_objects + MAX_PARSE_OBJECTS) {
        return -1;
    }
    return (int)(pobj - Parse_objects);
}

// The member's arrival cue is replaced by the locked false node.
static void lose_arrival_cue(parse_object *pobj)
{
    // The tree has to be freed while the field still refers to it. Afterwards the field holds a
    // node shared by all objects that lose their cue.
    sexp_free_tree(pobj->arrival_cue);
    pobj->arrival_cue = Sexp_locked_false;
}

// Runs as the callback of pdock_evaluate_tree. Between calls info->params.int_value holds the
// index of the leader so far, -1 for none, and info->results.int_value counts the candidates.
void dock_leader_choose(parse_object *pobj, dock_walk_info *info)
{
    if (!pobj || !info) {
        return;
    }
    // A wing member is judged by the cue of its wing. If the cue that applies is already
    // permanently false, the member can't lead and is not counted.
    const int cue = (pobj->wing >= 0 && pobj->wing < MAX_WINGS) ? Wings[pobj->wing].arrival_cue : pobj->arrival_cue;
    if (cue >= 0 && cue < Num_sexp_nodes && Sexp_nodes[cue].value == SEXP_STICKY_FALSE) {
        return;
    }
    info->results.int_value++;

    const int leader_index = info->params.int_value;
    if (leader_index >= 0 && leader_index < Num_parse_objects) {
        parse_object *leader = &Parse_objects[leader_index];
        // Only a strictly lower type loses, so on a tie the later member takes over. With types 2,
        // 5 and 5 the first leads, the second replaces it, the third replaces the second, and the
        // count ends at 3.
        if (ship_class_get_type(pobj->ship_class) < ship_class_get_type(leader->ship_class)) {
            lose_arrival_cue(pobj);
            return;
        }
        leader->flags &= ~P_SF_DOCK_LEADER;
        lose_arrival_cue(leader);
    }
    pobj->flags |= P_SF_DOCK_LEADER;
    info->params.int_value = parse_object_index(pobj);
}

// Choosing has side effects: the winner gets P_SF_DOCK_LEADER, and the candidates it beat lose
// their arrival cues. With no candidate in the group the result is null.
parse_object *mission_dock_group_choose_leader(parse_object *pobj)
{
    if (!pobj) {
        return nullptr;
    }
    dock_walk_info info;
    memset(&info, 0, sizeof(info));
    // The memset leaves 0 here, which would name the first parse object as the leader before the
    // walk has begun.
    info.params.int_value = -1;
    pdock_evaluate_tree(pobj, &info, dock_leader_choose);
    const int leader_index = info.params.int_value;
    parse_object *leader =
        (leader_index >= 0 && leader_index < Num_parse_objects) ? &Parse_objects[leader_index] : nullptr;
    if (info.results.int_value == 0 || !leader) {
        Warning("No dock leaders found in the docking group containing %s.  The group will not appear in-mission!\n",
                pobj->name);
        return nullptr;
    }
    // Several candidates are no failure: the callback has already settled on one of them, and this
    // only reports the choice.
    if (info.results.int_value > 1) {
        Warning("There are multiple dock leaders in the docking group containing the leader %s!  Setting %s as the "
                "sole leader...\n",
                leader->name, leader->name);
    }
    return leader;
}
