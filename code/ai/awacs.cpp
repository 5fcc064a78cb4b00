// AWACS visibility: the team-by-ship table and the per-pair sight level.

#include "ai/awacs.h"

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "species_defs/species_defs.h"

#include <cstring>

// The first index is the viewing team, the second the ship's index (the object's instance, not its
// object number); 1 means seen.
ubyte Awacs_team_visibility[MAX_IFFS][MAX_SHIPS];
int Awacs_num_sources = 0;

namespace {

// One AWACS subsystem and the ship that carries it. The list is also searched between rebuilds, so
// the carrier is kept as an object number and looked up again at each use.
struct awacs_source {
    int team;
    ship_subsys *subsys;
    int objnum;
};

awacs_source Awacs_sources[AWACS_MAX_SOURCES];
// -1 means that no refresh is pending, which makes the next awacs_process rebuild at once.
int Awacs_stamp = -1;

// Ships that neither count nor are seen while they come, go or hide.
const uint AWACS_UNSEEN_FLAGS = SHIP_DYING | SHIP_ARRIVING_STAGE_1 | SHIP_ARRIVING_STAGE_2 | SHIP_DEPART_DOCKBAY |
                                SHIP_DEPART_WARP | SHIP_HIDDEN_FROM_SENSORS;

bool ship_is_stealthy(const ship *shipp)
{
    return (shipp->flags2 & SHIP2_STEALTH) != 0;
}

// Both bits must be set: a ship with stealth alone stays visible to its own team, and the friendly
// bit without stealth hides nothing.
bool hidden_from_own_team(const ship *shipp)
{
    return (shipp->flags2 & (SHIP2_STEALTH | SHIP2_FRIENDLY_STEALTH_INVISIBLE)) ==
           (SHIP2_STEALTH | SHIP2_FRIENDLY_STEALTH_INVISIBLE);
}

bool class_is_big(const ship *shipp)
{
    return (ship_get_class_flags(shipp) & SCF_BIG_SHIP) != 0;
}

// Distance from point to the target: to its model's box for a big ship
// (0 inside), else to its centre (quick length).
float awacs_distance_to(const object *target, const vec3d *point)
{
    const ship *shipp = ship_of_object(target);
    if (shipp && class_is_big(shipp)) {
        vec3d nearest;
        if (ai_nearest_point_on_bbox(target, point, &nearest)) {
            return 0.0f;
        }
        return vec3d_dist(point, &nearest);
    }
    return vec3d_dist_quick(point, &target->pos);
}

// A source of the viewer's team whose radius reaches the target.
bool awacs_source_reaches(const object *target, int team)
{
    for (int i = 0; i < Awacs_num_sources; i++) {
        const awacs_source &src = Awacs_sources[i];
        if (src.team != team || src.objnum < 0 || src.objnum >= MAX_OBJECTS) {
            continue;
        }
        const object *carrier = &obj_array[src.objnum];
        if (carrier->type != OBJ_SHIP || !src.subsys) {
            continue;
        }
        vec3d pos;
        ship_subsys_world_position(&pos, carrier, src.subsys);
        if (awacs_distance_to(target, &pos) <= src.subsys->awacs_radius) {
            return true;
        }
    }
    return false;
}

float species_awacs_multiplier(const ship *viewer)
{
    const int species = ship_class_get_species(viewer->ship_class);
    if (species < 0 || species >= (int)Species.size()) {
        return 1.0f;
    }
    return Species[species].awacs_multiplier;
}

void awacs_gather_sources()
{
    Awacs_num_sources = 0;
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        ship *shipp = ship_of_object(objp);
        // This set is shorter than AWACS_UNSEEN_FLAGS: a ship that is still arriving, or is hidden
        // from sensors, provides its AWACS to its team although it gets no entry in the table
        // itself.
        if (!shipp || (shipp->flags & (SHIP_DYING | SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY))) {
            continue;
        }
        if (!(ship_get_class_flags(shipp) & SCF_HAS_AWACS)) {
            continue;
        }
        for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
            if (!ss->system_info || !(ss->system_info->flags & MSS_AWACS)) {
                continue;
            }
            if (Awacs_num_sources >= AWACS_MAX_SOURCES) {
                return;
            }
            awacs_source &src = Awacs_sources[Awacs_num_sources++];
            src.team = shipp->team;
            src.subsys = ss;
            src.objnum = so->objnum;
        }
    }
}

}  // namespace

void awacs_level_init()
{
    Awacs_stamp = -1;
    Awacs_num_sources = 0;
    memset(Awacs_team_visibility, 0, sizeof(Awacs_team_visibility));
}

void awacs_process()
{
    if (Awacs_stamp != -1 && !timestamp_passed(Awacs_stamp)) {
        return;
    }
    Awacs_stamp = timestamp(AWACS_REFRESH_MS);
    // The sources have to be gathered first, because awacs_update_all calls awacs_get_level, which
    // searches that list.
    awacs_gather_sources();
    awacs_update_all();
}

void awacs_update_all()
{
    memset(Awacs_team_visibility, 0, sizeof(Awacs_team_visibility));

    // Object numbers of the ships that count, grouped by team. count[t] tells how much of row t is
    // valid, so contents left from the last rebuild need no clearing.
    static int members[MAX_IFFS][MAX_SHIPS];
    int count[MAX_IFFS] = {0};
    for (ship_obj *so : ship_objs()) {
        const object *objp = ship_obj_object(so);
        const ship *shipp = ship_of_object(objp);
        if (!shipp || (shipp->flags & AWACS_UNSEEN_FLAGS)) {
            continue;
        }
        if (shipp->team < 0 || shipp->team >= MAX_IFFS) {
            continue;
        }
        // A ship is marked for its own team without a level check. One that is hidden from its own
        // side is marked too; awacs_get_visibility filters it out on reading.
        Awacs_team_visibility[shipp->team][objp->instance] = 1;
        members[shipp->team][count[shipp->team]++] = so->objnum;
    }

    for (int t = 0; t < MAX_IFFS; t++) {
        if (count[t] == 0) {
            continue;
        }
        for (int u = 0; u < MAX_IFFS; u++) {
            if (u == t) {
                continue;
            }
            for (int k = 0; k < count[u]; k++) {
                const object *target = &obj_array[members[u][k]];
                // Whether a source reaches the target depends on the target and the team, not on
                // the viewer. The search is therefore requested with the first viewer that is
                // neither cargo nor buoy, and not repeated for the others.
                bool first = true;
                for (int m = 0; m < count[t]; m++) {
                    const ship *viewer = ship_of_object(&obj_array[members[t][m]]);
                    if (ship_get_class_flags(viewer) & (SCF_CARGO | SCF_NAVBUOY)) {
                        continue;
                    }
                    const float level = awacs_get_level(target, viewer, first ? 1 : 0);
                    first = false;
                    // The full level (1.5) passes, a partial one (0.5) leaves the entry at 0. One
                    // such viewer is enough for the team, so the rest are not asked.
                    if (level > 1.0f) {
                        Awacs_team_visibility[t][target->instance] = 1;
                        break;
                    }
                }
            }
        }
    }
}

// A chain of early returns, so the order of the rules decides: observer, own team, tag, stealth,
// nebula. The local sensors is the level the viewer's own equipment gives, returned where no rule
// sets another. With check_sources 0 the AWACS search is left out and counts as nothing found.
float awacs_get_level(const object *target, const ship *viewer, int check_sources)
{
    if (!target || !viewer || viewer->objnum < 0 || viewer->objnum >= MAX_OBJECTS) {
        return AWACS_LEVEL_NONE;
    }
    const object *vobj = &obj_array[viewer->objnum];
    const int d = (int)vec3d_dist_quick(&vobj->pos, &target->pos);
    float sensors = AWACS_LEVEL_FULL;
    if (viewer->flags2 & SHIP2_PRIMITIVE_SENSORS) {
        // The distance was cut to whole units: with a range of 1000, a target at 999.9 counts as
        // 999 and gives partial, one at 1000 gives none.
        sensors = d < viewer->primitive_sensor_range ? AWACS_LEVEL_PARTIAL : AWACS_LEVEL_NONE;
    }

    if (game_is_multiplayer() && vobj == player_obj && local_net_player && (local_net_player->flags & NPF_OBSERVER)) {
        return AWACS_LEVEL_FULL;
    }

    const ship *tship = nullptr;
    if (target->type == OBJ_SHIP) {
        if (target->instance < 0) {
            return AWACS_LEVEL_NONE;
        }
        tship = ship_of_object(target);
        if (!tship) {
            return AWACS_LEVEL_NONE;
        }
        // A ship of the viewer's team is exempt from the stealth and nebula rules, unless it is
        // hidden from its own side; then it goes through them like a foreign one.
        if (tship->team == viewer->team && !hidden_from_own_team(tship)) {
            return sensors;
        }
    }

    const bool stealthy = tship && ship_is_stealthy(tship);
    const bool nebula = (Mission_info.flags & MISSION_FLAG_FULLNEB) != 0;
    bool found = false;
    if (check_sources && (stealthy || nebula)) {
        found = awacs_source_reaches(target, viewer->team);
    }

    // A tag lifts the limits of stealth and nebula, but not that of primitive sensors.
    if (tship && (tship->tag_left > 0.0f || tship->level2_tag_left > 0.0f)) {
        return sensors;
    }

    if (stealthy) {
        if (!found) {
            return AWACS_LEVEL_NONE;
        }
        return nebula ? AWACS_LEVEL_PARTIAL : sensors;
    }

    if (nebula) {
        if (found) {
            return sensors;
        }
        // With a reach of 1000, a target at 499 gets the viewer's sensor level, one from 500 to
        // just below 1000 a partial level, and one at 1000 none.
        const float reach = species_awacs_multiplier(viewer) * Neb_awacs_factor;
        const float dist = awacs_distance_to(target, &vobj->pos);
        if (dist < reach * 0.5f) {
            return sensors;
        }
        if (dist < reach) {
            return AWACS_LEVEL_PARTIAL;
        }
        return AWACS_LEVEL_NONE;
    }
    return sensors;
}

// Answers from the stored table, so the result can lag behind the current positions. A viewer with
// primitive sensors gets 0 before the table is looked at, even for ships of its own team.
int awacs_get_visibility(const object *target, const ship *viewer)
{
    if (!target || !viewer) {
        return 0;
    }
    if (viewer->flags2 & SHIP2_PRIMITIVE_SENSORS) {
        return 0;
    }
    const ship *tship = ship_of_object(target);
    if (!tship) {
        return 0;
    }
    if (tship->team == viewer->team && hidden_from_own_team(tship)) {
        return 0;
    }
    if (viewer->team < 0 || viewer->team >= MAX_IFFS) {
        return 0;
    }
    return Awacs_team_visibility[viewer->team][target->instance];
}
