// Arrivals: the ships and wings present at mission start, and every frame the
// waiting parse objects, the arriving support ship and the wing waves whose
// cues and delays have come, with their messages, music and log entries.

#include "mission/missionparse.h"
#include "mission/missionparse_internal.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "debris/debris.h"
#include "gamesnd/eventmusic.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "hud/hudwingmanstatus.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/floating.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "physics/physics.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "ship/shipfx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Decides when waiting parse objects and wing waves become ships. Ships not due at mission start
// go on Arrival_list, a ring threaded through the parse objects; each frame mission_check_arrivals
// tries the lone ships, the support ship and then the wings. An arrival needs its cue, then its
// delay, then a usable carrier if it comes from a dock bay. Creation runs through
// parse_object_create_arriving, which brings in a whole docked group at once. The timestamps below
// pace music and messages, so that a burst of arrivals does not trigger one for each.
// mission_initial_arrivals must run first, since it fills the list the wings draw from.
int Player_start_ship_index = -1;
ushort Previous_info_checksum = 0;
int Arrival_music_allowed = 0;
int Enemy_arrival_msg_allowed = 0;
// When the pending enemy warning is to be sent; 0 while none is pending.
int Enemy_arrival_msg_due = 0;
int Team_arrival_msg_allowed[MAX_ARRIVAL_TEAMS];
int Team_arrival_msg_due[MAX_ARRIVAL_TEAMS];

// Seconds added to every wave delay in multiplayer, so that clients keep up.
#define MULTI_WAVE_DELAY_S 7
#define ARRIVAL_MUSIC_GAP_MS 60000
#define ENEMY_ARRIVAL_MSG_GAP_MS 30000

static bool is_server()
{
    // False in single player too, so the network sends guarded by this are skipped there.
    return game_is_multiplayer() && multi_is_server();
}

static bool team_game()
{
    return game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM);
}

// A client that joined a game in progress gets its ships from the server.
static bool joined_in_progress()
{
    return game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_INGAME_JOIN);
}

static bool cue_true(int cue)
{
    // An index outside the node table counts as a false cue, so an object with such a cue keeps
    // waiting.
    return cue >= 0 && cue < Num_sexp_nodes && sexp_result_is_true(sexp_eval(cue));
}

// Set and run out.
static bool stamp_due(int stamp)
{
    return timestamp_is_set(stamp) && timestamp_passed(stamp);
}

// A delay of 0 or less has not started (its seconds are stored negated): it
// starts now. True once it has run out.
static bool arrival_delay_passed(int *delay)
{
    // The sign tells the two meanings of the field apart: -5 means five seconds not yet started
    // and becomes timestamp(5000); a positive value is a running timestamp that later calls only
    // test.
    if (*delay <= 0) {
        *delay = timestamp(-*delay * 1000);
    }
    return timestamp_passed(*delay);
}

static bool in_arrival_list(const parse_object *pobj)
{
    // Membership is read from the links alone, which is why removal must null both of them.
    return pobj->next && pobj->prev;
}

// Adds at the tail, keeping arrival order. Arrival_list itself is the ring's head and points to
// itself when empty; a null next means it has not been set up yet. The object must not be on the
// list already, since its links are overwritten.
static void arrival_list_append(parse_object *pobj)
{
    if (!Arrival_list.next) {
        Arrival_list.next = &Arrival_list;
        Arrival_list.prev = &Arrival_list;
    }
    pobj->prev = Arrival_list.prev;
    pobj->next = &Arrival_list;
    Arrival_list.prev->next = pobj;
    Arrival_list.prev = pobj;
}

void mission_arrival_list_remove(parse_object *pobj)
{
    if (!pobj || !in_arrival_list(pobj)) {
        return;
    }
    pobj->prev->next = pobj->next;
    pobj->next->prev = pobj->prev;
    pobj->next = nullptr;
    pobj->prev = nullptr;
}

// The anchor's name for a bay arrival, or null for a special or bad anchor.
static const char *bay_anchor_name(int anchor)
{
    // Callers skip their carrier checks on null, so an arrival with such an anchor is not held
    // back by a carrier.
    if (anchor < 0 || anchor >= Num_anchor_names || (anchor & SPECIAL_ARRIVAL_ANCHOR_FLAG)) {
        return nullptr;
    }
    return Anchor_names[anchor];
}

// The reinforcement of that name becomes available (the first time its cue
// holds).
static void reinforcement_make_available(const char *name)
{
    for (int i = 0; i < Num_reinforcements && i < MAX_REINFORCEMENTS; i++) {
        if (strcasecmp(Reinforcements[i].name, name) != 0) {
            continue;
        }
        if (!(Reinforcements[i].flags & REINFORCEMENT_AVAILABLE)) {
            Reinforcements[i].flags |= REINFORCEMENT_AVAILABLE;
            // Sent only on the change from unavailable to available; the cue may stay true for
            // many frames without repeating the message.
            if (is_server()) {
                send_reinforcement_ready(i);
            }
        }
        return;
    }
}

static void arrival_music_maybe_start(const ship *shipp)
{
    if (shipp->flags & SHIP_NO_ARRIVAL_MUSIC) {
        return;
    }
    // One stamp is shared by lone ships and wings: after music starts, arrivals within the next 60
    // seconds are silent. An unset stamp also keeps the music off.
    if (stamp_due(Arrival_music_allowed)) {
        Arrival_music_allowed = timestamp(ARRIVAL_MUSIC_GAP_MS);
        event_music_arrival(shipp->team);
    }
}

// ---------------------------------------------------------------------------
// Docked groups

static void mark_visited(parse_object *pobj, dock_walk_info *)
{
    pobj->flags2 |= P2_DOCK_VISITED;
}

static void unmark_visited(parse_object *pobj, dock_walk_info *)
{
    pobj->flags2 &= ~P2_DOCK_VISITED;
}

static void walk_group(parse_object *pobj, pdock_visit_fn visit)
{
    dock_walk_info info;
    memset(&info, 0, sizeof(info));
    pdock_evaluate_tree(pobj, &info, visit);
}

void mission_link_initial_docks()
{
    for (int i = 0; i < Num_initial_docks && i < MAX_INITIAL_DOCKS; i++) {
        const initial_dock &dock = Initial_docks[i];
        parse_object *docker = parse_object_by_name(dock.docker);
        parse_object *dockee = parse_object_by_name(dock.dockee);
        // Entries naming an unknown ship, a ship docked to itself or a pair already linked are
        // skipped, so the same pair listed twice is linked once.
        if (!docker || !dockee || docker == dockee || pdock_check_docked_with(docker, dockee)) {
            continue;
        }
        // Each ship docks with its own point of the entry.
        pdock_link(docker, dock.docker_point, dockee, dock.dockee_point);
    }

    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        parse_object *pobj = &Parse_objects[i];
        if (!pdock_has_docked(pobj) || (pobj->flags2 & P2_DOCK_VISITED)) {
            continue;
        }
        // One leader per group: the marks set here make the loop pass over the other members. With
        // A-B and B-C linked, A's turn chooses a leader and marks all three, so B and C are
        // skipped.
        mission_dock_group_choose_leader(pobj);
        walk_group(pobj, mark_visited);
    }
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        parse_object *pobj = &Parse_objects[i];
        if (pdock_has_docked(pobj) && (pobj->flags2 & P2_DOCK_VISITED)) {
            // The marks are temporary and are taken off again; a group already cleared through one
            // member fails the test for the others.
            walk_group(pobj, unmark_visited);
        }
    }
}

// Creation rule of a docked group: every member is made; members other than
// the leader (whose index rides in params) leave the arrival list. The
// leader's object number goes to results.
static void create_group_member(parse_object *pobj, dock_walk_info *info)
{
    const int objnum = parse_object_create(pobj);
    if (pobj == &Parse_objects[info->params.int_value]) {
        info->results.int_value = objnum;
    } else {
        // The object that was passed in stays listed, as its own caller takes it off; the others
        // have no such caller and would otherwise be tried again.
        mission_arrival_list_remove(pobj);
    }
}

// Creates pobj together with everything docked to it and returns pobj's object number, or -1 on
// failure. Whichever member is passed acts as leader for this creation. The caller deals with the
// arrival list entry of pobj itself.
int parse_object_create_arriving(parse_object *pobj)
{
    if (!pobj) {
        return -1;
    }
    int objnum;
    // The group walk carries the leader as an index into Parse_objects, so an object stored
    // elsewhere cannot use it and is created alone.
    const bool in_table = pobj >= Parse_objects && pobj < Parse_objects + MAX_PARSE_OBJECTS;
    if (!pdock_has_docked(pobj) || !in_table) {
        objnum = parse_object_create(pobj);
    } else if (pobj->destroy_at >= 0) {
        // A ship that starts as a wreck is created without its dock partners and without a
        // warp-in.
        return parse_object_create(pobj);
    } else {
        dock_walk_info info;
        memset(&info, 0, sizeof(info));
        info.params.int_value = (int)(pobj - Parse_objects);
        info.results.int_value = -1;
        pdock_evaluate_tree(pobj, &info, create_group_member);
        objnum = info.results.int_value;
        if (objnum >= 0) {
            // Docking waits until the walk has finished, because it needs the objects of all
            // members to exist.
            pdock_dock_whole_tree(pobj);
        }
        for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
            Parse_objects[i].flags2 &= ~P2_DOCK_VISITED;
        }
    }
    if (objnum < 0) {
        return -1;
    }
    // Wing members are left out because wing_create_wave places the wave as a whole once its ships
    // exist; ships from a dock bay launch instead of warping in.
    if (game_is_in_mission() && pobj->wing < 0 && pobj->arrival_location != ARRIVE_FROM_DOCK_BAY) {
        shipfx_start_warp_in(&obj_array[objnum]);
    }
    return objnum;
}

// ---------------------------------------------------------------------------
// Mission start

// The ship breaks into its hull pieces at once; the pieces drift as if it had
// died destroy_at seconds ago.
static void create_as_wreck(parse_object *pobj, int objnum)
{
    object *objp = &obj_array[objnum];
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    bool before[MAX_DEBRIS_PIECES];
    for (int i = 0; i < MAX_DEBRIS_PIECES; i++) {
        // Remembers which slots were in use, so that after the burst only the new pieces are
        // treated as this wreck and debris from earlier wrecks is not moved again.
        before[i] = (Debris_pieces[i].flags & DEBRIS_USED) != 0;
    }
    shipfx_debris_burst(objp, shipp->model_num, 0, 0, &objp->pos);
    obj_set_flags(objp, objp->flags | OBJ_FLAG_SHOULD_BE_DEAD);

    const float seconds = (float)pobj->destroy_at;
    for (int i = 0; i < MAX_DEBRIS_PIECES; i++) {
        debris_piece *piece = &Debris_pieces[i];
        if (before[i] || !(piece->flags & DEBRIS_USED)) {
            continue;
        }
        // A wreck stays: it is no hull debris that may be removed early.
        debris_unlink_hull_piece(piece);
        piece->time_left = -1.0f;
        if (piece->objnum < 0 || piece->objnum >= MAX_OBJECTS) {
            continue;
        }
        object *debris_obj = &obj_array[piece->objnum];
        if (seconds > 0.0f) {
            // The whole drift is one simulation step: destroy_at 30 moves each piece by 30 seconds
            // at once. With 0 the pieces stay where the burst put them.
            physics_sim(&debris_obj->pos, &debris_obj->orient, &debris_obj->phys_info, seconds);
        }
    }
}

void mission_create_initial_ship(parse_object *pobj)
{
    // An object that already exists is neither created again nor put on the waiting list.
    if (!pobj || pobj->created_object) {
        return;
    }
    // Wing members wait for wing_create_wave, and docked ships other than the leader wait for the
    // leader's creation to bring them in.
    bool due = pobj->wing < 0 && (!pdock_has_docked(pobj) || (pobj->flags & P_SF_DOCK_LEADER));
    if (due) {
        due = cue_true(pobj->arrival_cue);
    }
    if (due) {
        // A delay not started yet counts as passed here.
        due = pobj->arrival_delay < 0 || (pobj->arrival_delay > 0 && timestamp_passed(pobj->arrival_delay));
    }
    // Reinforcements are not created at start, even with a true cue; they wait on the list.
    if (due && (pobj->flags & P_SF_REINFORCEMENT)) {
        due = false;
    }
    if (!due) {
        arrival_list_append(pobj);
        return;
    }
    // The server sends a joiner its ships; meanwhile the ship still waits,
    // so that the mission's formulas find it.
    if (joined_in_progress()) {
        arrival_list_append(pobj);
        return;
    }
    const int objnum = parse_object_create_arriving(pobj);
    if (objnum >= 0 && pobj->destroy_at >= 0) {
        create_as_wreck(pobj, objnum);
    }
}

void mission_initial_arrivals()
{
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        parse_object *pobj = &Parse_objects[i];
        mission_resolve_path_mask(pobj->arrival_anchor, &pobj->arrival_paths);
        mission_resolve_path_mask(pobj->departure_anchor, &pobj->departure_paths);
    }
    for (int w = 0; w < Num_wings && w < MAX_WINGS; w++) {
        mission_resolve_path_mask(Wings[w].arrival_anchor, &Wings[w].arrival_paths);
        mission_resolve_path_mask(Wings[w].departure_anchor, &Wings[w].departure_paths);
    }

    // Links and leaders must be settled before the ships are created, since
    // mission_create_initial_ship tests both.
    mission_link_initial_docks();

    // Ships go before wings for two reasons: this pass puts the wing members on the arrival list,
    // where wing_create_wave looks for them, and it creates or lists the carriers that wings
    // arrive from. A carrier found in neither place would have its wings written off.
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        mission_create_initial_ship(&Parse_objects[i]);
    }
    for (int w = 0; w < Num_wings && w < MAX_WINGS; w++) {
        if (!(Wings[w].flags & WF_REINFORCEMENT)) {
            wing_create_wave(w, Wings[w].ships_per_wave, 0, -1);
        }
    }
}

// ---------------------------------------------------------------------------
// Lone ships

int mission_try_ship_arrival(parse_object *pobj)
{
    if (!pobj) {
        return -1;
    }
    const bool cue = cue_true(pobj->arrival_cue);
    if (pobj->flags & P_SF_REINFORCEMENT) {
        // The cue only makes a reinforcement available; it does not create the ship, so the result
        // is -1 either way.
        if (cue) {
            reinforcement_make_available(pobj->name);
        }
        return -1;
    }
    // The order matters: the delay is not looked at while the cue is false, so its countdown
    // starts with the first call that finds the cue true.
    if (!cue || !arrival_delay_passed(&pobj->arrival_delay)) {
        return -1;
    }

    if (pobj->arrival_location == ARRIVE_FROM_DOCK_BAY) {
        const char *carrier = bay_anchor_name(pobj->arrival_anchor);
        if (carrier) {
            // The carrier is itself still waiting to arrive, so this ship is held and tried again
            // later.
            if (mission_find_arrival_parse_object(carrier)) {
                return -1;
            }
            const int carrier_ship = ship_find_by_name(carrier, 0);
            if (carrier_ship < 0) {
                // The carrier is neither waiting nor present, so the ship is marked as unable to
                // arrive.
                pobj->flags |= P_SF_CANNOT_ARRIVE;
                return -1;
            }
            if (ship_fighterbays_destroyed(&Ships[carrier_ship])) {
                return -1;
            }
        }
    }

    const int objnum = parse_object_create_arriving(pobj);
    if (objnum < 0) {
        return -1;
    }
    const ship *shipp = ship_of_object(&obj_array[objnum]);
    if (shipp) {
        arrival_music_maybe_start(shipp);
    }
    return objnum;
}

// ---------------------------------------------------------------------------
// Wing waves

static bool is_player_start_wing(const char *name)
{
    // Team games compare against their own list of wing names; the usual starting wings do not
    // count there.
    if (team_game()) {
        for (int i = 0; i < MAX_TVT_WINGS; i++) {
            if (!strcasecmp(name, Tvt_wing_names[i])) {
                return true;
            }
        }
        return false;
    }
    for (int i = 0; i < MAX_STARTING_WINGS; i++) {
        if (!strcasecmp(name, Starting_wing_names[i])) {
            return true;
        }
    }
    return false;
}

// The wing's carrier is gone for good: the waves that never came count as
// destroyed (the carrier died) or departed.
static void wing_write_off(wing_record *wingp, int wingnum, const char *carrier)
{
    wingp->flags |= WF_WING_GONE | WF_ARRIVAL_WRITTEN_OFF;
    // Taken before wave is raised to waves below, which would make it 0. With 4 waves of 3 ships
    // and 1 wave arrived, 3 * 3 = 9 ships are added to the arrived total and to either the
    // destroyed or the departed total, so the totals still agree.
    const int missing = (wingp->waves - wingp->wave) * wingp->ships_per_wave;
    wingp->arrived_total += missing;
    wingp->wave = wingp->waves;
    if (mission_log_get_time(LOG_SHIP_DESTROYED, carrier, nullptr, nullptr)) {
        wingp->destroyed_total += missing;
    } else {
        wingp->departed_total += missing;
    }
    for (parse_object *p = Arrival_list.next; p && p != &Arrival_list; p = p->next) {
        if (p->wing == wingnum) {
            p->flags |= P_SF_CANNOT_ARRIVE;
        }
    }
}

// The checks before a wave that is not forced; false holds the wave back.
static bool wing_wave_allowed(wing_record *wingp, int wingnum, int count)
{
    // Evaluated anew for every wave, so a cue that turns false again holds back the later ones.
    if (!cue_true(wingp->arrival_cue)) {
        return false;
    }
    if (!arrival_delay_passed(&wingp->arrival_delay)) {
        return false;
    }
    if (wingp->arrival_location == ARRIVE_FROM_DOCK_BAY) {
        const char *carrier = bay_anchor_name(wingp->arrival_anchor);
        if (carrier) {
            if (mission_find_arrival_parse_object(carrier)) {
                return false;
            }
            const int carrier_ship = ship_find_by_name(carrier, 0);
            if (carrier_ship < 0) {
                wing_write_off(wingp, wingnum, carrier);
                return false;
            }
            if (ship_fighterbays_destroyed(&Ships[carrier_ship])) {
                return false;
            }
        }
    }
    // Tested before the wave timer, so an empty request does not start the countdown.
    if (count == 0) {
        return false;
    }
    // A timer of 0 means no delay has been drawn for this wave. With limits 10 and 20 and a random
    // value of 0.5 the delay is 15 seconds, or 22 in multiplayer; it is drawn once, and later
    // calls only test the stamp.
    if (wingp->wave_timer == 0) {
        if (wingp->wave_delay_min > 0 || wingp->wave_delay_max > 0) {
            int delay = wingp->wave_delay_min +
                        (int)((float)(wingp->wave_delay_max - wingp->wave_delay_min) * rand_float01());
            if (game_is_multiplayer()) {
                delay += MULTI_WAVE_DELAY_S;
            }
            wingp->wave_timer = timestamp(delay * 1000);
            return false;
        }
        wingp->wave_timer = timestamp(game_is_multiplayer() ? MULTI_WAVE_DELAY_S * 1000 : 0);
    }
    return timestamp_passed(wingp->wave_timer);
}

// Brings in up to count ships of the wing. Force skips the cue, delay, carrier and timer checks;
// skip passes over that many waiting members first, in multiplayer only. Returns 0 when the wave
// is held back, otherwise the count asked for, even if fewer ships were created.
int wing_create_wave(int wingnum, int count, int force, int skip)
{
    if (wingnum < 0 || wingnum >= Num_wings || wingnum >= MAX_WINGS) {
        return 0;
    }
    wing_record *wingp = &Wings[wingnum];
    if (!force && !wing_wave_allowed(wingp, wingnum, count)) {
        return 0;
    }
    if (count == 0) {
        return 0;
    }

    wingp->wave++;
    const int arrived_before = wingp->arrived_total;
    int created = 0;
    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        // Stops when the wing is full as well as when the wave is complete; ships[] has room for
        // MAX_SHIPS_PER_WING entries.
        if (wingp->present_count > MAX_SHIPS_PER_WING - 1 || created >= count) {
            break;
        }
        parse_object *pobj = &Parse_objects[i];
        if (pobj->wing != wingnum || !in_arrival_list(pobj)) {
            continue;
        }
        if (game_is_multiplayer() && skip > 0) {
            skip--;
            continue;
        }
        if (game_is_multiplayer()) {
            // Uses the total before it is raised, while the name below uses it after. With 3 ships
            // arrived so far, the next one gets the wing's signature plus 3 and, in a wing named
            // Beta with several waves, the name "Beta 4".
            pobj->net_signature = (ushort)(wingp->net_signature + wingp->arrived_total);
        }
        wingp->arrived_total++;
        if (wingp->waves > 1) {
            snprintf(pobj->name, sizeof(pobj->name), "%s %d", wingp->name, wingp->arrived_total);
        }
        const int objnum = parse_object_create_arriving(pobj);
        if (objnum < 0) {
            continue;
        }
        created++;
        ship *shipp = ship_of_object(&obj_array[objnum]);
        const int shipnum = obj_array[objnum].instance;
        if (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
            ai_info *aip = &Ai_info[shipp->ai_index];
            for (int g = 0; g < MAX_AI_GOALS; g++) {
                // Modes -1 and 0 mark empty goal slots, which are not copied.
                if (wingp->ai_goals[g].mode != -1 && wingp->ai_goals[g].mode != 0) {
                    ai_goal_copy_to_ship(&wingp->ai_goals[g], aip);
                }
            }
            aip->wing_index = wingnum;
            if (wingp->flags & WF_NO_DYNAMIC) {
                aip->flags |= AI_FLAG_NO_DYNAMIC_GOALS;
            }
        }
        // The ship is counted before its gauge slot is looked up: the gauge
        // finds a ship's slot among the wing's counted ships only.
        wingp->ships[wingp->present_count] = shipnum;
        wingp->present_count++;
        hud_wingman_assign_ship(shipnum);
        pobj->gauge_wing = (ubyte)shipp->wing_status_wing;
        pobj->gauge_slot = (ubyte)shipp->wing_status_pos;

        // Until the last wave the parse objects stay listed, because the next wave creates its
        // ships from the same records. Player starts stay listed even after it.
        if (!(pobj->flags & P_SF_PLAYER_START_VALID) && wingp->wave == wingp->waves) {
            mission_arrival_list_remove(pobj);
            if (!joined_in_progress() && pobj->ai_goals >= 0) {
                sexp_free_tree(pobj->ai_goals);
                // Marks the tree as freed, so that it is not freed a second time.
                pobj->ai_goals = -1;
            }
        }
        if (is_player_start_wing(wingp->name)) {
            shipp->flags |= SHIP_FROM_PLAYER_WING;
        }
    }

    // Waves created before the mission runs get no log entry, music, placement or network message
    // here.
    if (created > 0 && game_is_in_mission()) {
        ai_wing_form_on_leader(wingnum);
        mission_log_add_entry(LOG_WING_ARRIVED, wingp->name, nullptr, wingp->wave);
        const int leader = wingp->ships[0];
        if (leader >= 0 && leader < MAX_SHIPS && !(wingp->flags & WF_NO_ARRIVAL_MUSIC)) {
            arrival_music_maybe_start(&Ships[leader]);
        }
        mission_place_wing_wave(wingp, count);
        if (is_server()) {
            // The arrived total from before the wave goes along, since the signatures of its ships
            // are counted from that number.
            send_wing_wave_create(wingnum, count, arrived_before);
        }
    }
    // Makes wing_wave_allowed draw a fresh delay for the next wave.
    wingp->wave_timer = 0;
    return count;
}

// ---------------------------------------------------------------------------
// Every frame

static int builtin_message_by_name(const char *name)
{
    for (int i = 0; i < MAX_BUILTIN_MESSAGE_TYPES; i++) {
        if (!strcasecmp(Builtin_message_names[i], name)) {
            return i;
        }
    }
    return -1;
}

static void wing_arrival_message(wing_record *wingp, int wingnum)
{
    if (wingp->flags & WF_NO_ARRIVAL_MESSAGE) {
        return;
    }
    if (team_game()) {
        const int special = wingp->special_ship;
        // The wing's special ship decides the team; without a valid one the first ship does.
        const int shipnum =
            (special >= 0 && special < MAX_SHIPS_PER_WING) ? wingp->ships[special] : wingp->ships[0];
        if (shipnum < 0 || shipnum >= MAX_SHIPS) {
            return;
        }
        // Only the two teams of a team game have a pacing entry.
        const int team = Ships[shipnum].team;
        if (team < 0 || team >= MAX_ARRIVAL_TEAMS) {
            return;
        }
        // Each team has its own stamp, so a warning for one team does not silence the other for
        // the next 30 seconds.
        if (stamp_due(Team_arrival_msg_allowed[team])) {
            Team_arrival_msg_allowed[team] = timestamp(ENEMY_ARRIVAL_MSG_GAP_MS);
            message_send_builtin(MESSAGE_ARRIVE_ENEMY, nullptr, MESSAGE_PRIORITY_LOW, MESSAGE_TIME_LONG, 0, 0, -1,
                                 team);
        }
        return;
    }

    const int first = wingp->ships[0];
    if (first < 0 || first >= MAX_SHIPS || !Player_ship) {
        return;
    }
    // A wing the player's side does not attack announces itself with a message named after it,
    // such as "Beta Arrived". If no built-in message has that name, nothing is sent.
    if (!iff_attacks(Player_ship->team, Ships[first].team)) {
        const int sender = ship_random_wing_ship(wingnum, SHIP_GET_UNSILENCED);
        if (sender < 0) {
            return;
        }
        char name[NAME_LENGTH + 16];
        snprintf(name, sizeof(name), "%.*s Arrived", NAME_LENGTH - 1, wingp->name);
        const int builtin = builtin_message_by_name(name);
        if (builtin >= 0) {
            message_send_builtin(builtin, &Ships[sender], MESSAGE_PRIORITY_LOW, MESSAGE_TIME_LONG, 0, 0, -1, -1);
        }
        return;
    }
    if (stamp_due(Enemy_arrival_msg_allowed)) {
        if (!Enemy_arrival_msg_due) {
            // The warning is only scheduled here, 2000 to 3000 ms ahead, and
            // mission_check_arrivals sends it. One already pending keeps its time.
            Enemy_arrival_msg_due = timestamp(2000 + rand() % 1001);
        }
        Enemy_arrival_msg_allowed = timestamp(ENEMY_ARRIVAL_MSG_GAP_MS);
    }
}

void mission_check_arrivals()
{
    if (stamp_due(Enemy_arrival_msg_due) && !team_game()) {
        // Above 0 for about a quarter of the draws: 0.9 gives 0.15 and no sender, 0.5 gives -0.25
        // and a random ship of the player's wings. With no such ship available the message also
        // goes out without a sender.
        const float r = rand_float01() - 0.75f;
        const int sender = ship_random_player_wing_ship(SHIP_GET_UNSILENCED);
        ship *from = (sender < 0 || r > 0.0f) ? nullptr : &Ships[sender];
        message_send_builtin(MESSAGE_ARRIVE_ENEMY, from, MESSAGE_PRIORITY_LOW, MESSAGE_TIME_LONG, 0, 0, -1, -1);
        Enemy_arrival_msg_due = 0;
    }

    for (int i = 0; i < Num_parse_objects && i < MAX_PARSE_OBJECTS; i++) {
        parse_object *pobj = &Parse_objects[i];
        // Wing members share the list but arrive by waves in the loop below.
        if (!in_arrival_list(pobj) || pobj->wing >= 0) {
            continue;
        }
        if (mission_try_ship_arrival(pobj) >= 0) {
            mission_arrival_list_remove(pobj);
        }
    }

    // The support ship is tried through its own pointer, with the same cue, delay and carrier
    // checks as a lone ship.
    if (Support_ship_arriving) {
        const int objnum = mission_try_ship_arrival(Support_ship_arriving);
        if (objnum >= 0) {
            mission_support_ship_arrived(objnum);
        }
    }

    for (int w = 0; w < Num_wings && w < MAX_WINGS; w++) {
        wing_record *wingp = &Wings[w];
        // Set when a wing is written off, among other cases; no more waves are tried.
        if (wingp->flags & WF_WING_GONE) {
            continue;
        }
        if (wingp->flags & WF_REINFORCEMENT) {
            if (cue_true(wingp->arrival_cue)) {
                reinforcement_make_available(wingp->name);
            }
            continue;
        }
        if (wingp->flags & WF_WING_DEPARTING) {
            continue;
        }
        if (wingp->wave >= wingp->waves) {
            continue;
        }
        // The first wave ignores the threshold. Later ones wait until the wing has shrunk to it:
        // with a threshold of 1, two ships present hold the next wave and one lets it come.
        if (wingp->wave > 0 && wingp->present_count > wingp->wave_threshold) {
            continue;
        }
        if (wing_create_wave(w, wingp->ships_per_wave, 0, -1) <= 0) {
            continue;
        }
        // Takes effect after the first wave created here; from the next frame the branch above
        // only makes the wing available and starts no further waves.
        if (wingp->flags & WF_BECOMES_REINFORCEMENT) {
            wingp->flags &= ~WF_BECOMES_REINFORCEMENT;
            wingp->flags |= WF_REINFORCEMENT;
        }
        wing_arrival_message(wingp, w);
    }
}

void mission_eval_arrivals_departures()
{
    // Arrivals go first, so a ship created this frame already exists when departures are
    // evaluated.
    mission_check_arrivals();
    mission_eval_departures();
}
