// Ship lookups and small queries: slots by name and signature, presence in
// the mission, class and type questions, and the random ship pickers used by
// the message code.

#include "ship/ship.h"

#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// Most wing ships the player-wing picker collects before it chooses.
#define SHIP_RANDOM_WING_CANDIDATES 30

// ---------------------------------------------------------------- lookups

int ship_find_by_name(const char *name, int include_start)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < MAX_SHIPS; i++) {
        const ship *shipp = &Ships[i];
        if (shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
            continue;
        }
        const int type = obj_array[shipp->objnum].type;
        if (type != OBJ_SHIP && !(include_start && type == OBJ_START)) {
            continue;
        }
        if (!strcasecmp(shipp->ship_name, name)) {
            return i;
        }
    }
    return -1;
}

int ship_find_by_signature(int signature)
{
    for (const ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
        if (so->objnum < 0 || so->objnum >= MAX_OBJECTS) {
            continue;
        }
        const object *objp = &obj_array[so->objnum];
        if (objp->type == OBJ_SHIP && objp->signature == signature) {
            return objp->instance;
        }
    }
    return -1;
}

int ship_query_presence(const char *name)
{
    if (!name) {
        return -1;
    }
    if (ship_find_by_name(name, 1) >= 0) {
        return 0;
    }
    return mission_find_arrival_parse_object(name) ? -1 : 1;
}

int ship_obj_count()
{
    int count = 0;
    for (const ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
        count++;
    }
    return count;
}

ship_obj *ship_obj_by_index(int index)
{
    if (index < 0 || index >= MAX_SHIPS) {
        return nullptr;
    }
    return &Ship_objs[index];
}

// ------------------------------------------------------- classes and types

static bool ship_class_valid(int ship_class)
{
    return ship_class >= 0 && ship_class < Num_ship_classes && ship_class < MAX_SHIP_CLASSES;
}

static bool ship_slot_valid(int shipnum)
{
    return shipnum >= 0 && shipnum < MAX_SHIPS;
}

uint ship_get_class_flags(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0;
    }
    return Ship_classes[shipp->ship_class].flags;
}

uint ship_get_class_flags_by_index(int shipnum)
{
    return ship_slot_valid(shipnum) ? ship_get_class_flags(&Ships[shipnum]) : 0;
}

int ship_class_get_type(int ship_class)
{
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
        return -1;
    }
    return Ship_classes[ship_class].ship_type;
}

int ship_get_type(int shipnum)
{
    return ship_slot_valid(shipnum) ? ship_class_get_type(Ships[shipnum].ship_class) : -1;
}

int ship_class_get_species(int ship_class)
{
    return ship_class_valid(ship_class) ? Ship_classes[ship_class].species : -1;
}

int ship_class_compare_types(int class_a, int class_b)
{
    const int a = ship_class_get_type(class_a);
    const int b = ship_class_get_type(class_b);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The type record of a class; null for a class without a known type.
static const ship_type_info *ship_class_type_info(int ship_class)
{
    const int type = ship_class_get_type(ship_class);
    if (type < 0 || type >= (int)Ship_types.size()) {
        return nullptr;
    }
    return &Ship_types[(size_t)type];
}

int ship_class_type_name(char *buf, int ship_class, int buf_size)
{
    if (!buf || buf_size <= 0) {
        return 0;
    }
    const ship_type_info *type = ship_class_type_info(ship_class);
    const char *text = type ? type->name : "Unknown";
    strncpy(buf, text, (size_t)buf_size - 1);
    buf[buf_size - 1] = '\0';
    return type ? 1 : 0;
}

int ship_class_player_orders(int ship_class)
{
    const ship_type_info *type = ship_class_type_info(ship_class);
    return type ? type->ai_player_orders : 0;
}

int ship_query_always_true()
{
    return 1;
}

int ship_class_with_texture(int bitmap)
{
    if (bitmap < 0) {
        return -1;
    }
    for (int i = 0; i < Num_ship_classes && i < MAX_SHIP_CLASSES; i++) {
        if (Ship_classes[i].model_num < 0) {
            continue;
        }
        const loaded_model *pm = model_get_polymodel(Ship_classes[i].model_num);
        if (!pm) {
            continue;
        }
        for (int t = 0; t < pm->texture_count && t < MAX_MODEL_TEXTURES; t++) {
            if (pm->textures[t].base.loaded_handle == bitmap) {
                return i;
            }
        }
    }
    return -1;
}

bool ship_model_has_bay_paths(int shipnum)
{
    if (!ship_slot_valid(shipnum) || Ships[shipnum].objnum < 0) {
        return false;
    }
    const loaded_model *pm = model_get_polymodel(Ships[shipnum].model_num);
    return pm && pm->bay_list && pm->bay_list->count > 0;
}

// ------------------------------------------------------------ random picks

// Distance from the player's object; 0 without a player, so no limit bites.
static float ship_distance_to_player(const object *objp)
{
    if (!player_obj) {
        return 0.0f;
    }
    return vec3d_dist(&objp->pos, &player_obj->pos);
}

// The kind rules shared by the wing pickers: players excluded for kinds 1
// and 3, silenced ships for kind 3.
static bool ship_kind_allows(const ship *shipp, int kind)
{
    const object *objp = &obj_array[shipp->objnum];
    if ((kind == SHIP_GET_NO_PLAYERS || kind == SHIP_GET_UNSILENCED) && (objp->flags & OBJ_FLAG_PLAYER_SHIP)) {
        return false;
    }
    if (kind == SHIP_GET_UNSILENCED && (shipp->flags2 & SHIP2_NO_BUILTIN_MESSAGES)) {
        return false;
    }
    return true;
}

// The live ship of a wing slot; null for an empty or stale one.
static ship *ship_of_wing_slot(const wing_record *wingp, int pos)
{
    const int shipnum = wingp->ships[pos];
    if (!ship_slot_valid(shipnum)) {
        return nullptr;
    }
    ship *shipp = &Ships[shipnum];
    if (shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    return shipp;
}

static int ship_pick_random(const int *candidates, int count)
{
    return count > 0 ? candidates[rand() % count] : -1;
}

static bool wing_is_player_wing(int wingnum)
{
    for (int i = 0; i < MAX_STARTING_WINGS; i++) {
        if (Starting_wings[i] == wingnum) {
            return true;
        }
    }
    for (int i = 0; i < MAX_SQUADRON_WINGS; i++) {
        if (Squadron_wings[i] == wingnum) {
            return true;
        }
    }
    return false;
}

int ship_random_player_wing_ship(int kind, float max_dist, int persona, int get_first, int team)
{
    int candidates[SHIP_RANDOM_WING_CANDIDATES];
    int count = 0;
    for (int w = 0; w < Num_wings && w < MAX_WINGS && count < SHIP_RANDOM_WING_CANDIDATES; w++) {
        if (team == -1) {
            if (!wing_is_player_wing(w)) {
                continue;
            }
        } else if (team < 0 || team >= MAX_TVT_WINGS || TVT_wings[team] != w) {
            continue;
        }
        const wing_record *wingp = &Wings[w];
        for (int j = 0; j < wingp->present_count && j < MAX_SHIPS_PER_WING; j++) {
            ship *shipp = ship_of_wing_slot(wingp, j);
            if (!shipp || (shipp->flags & SHIP_DYING) || !ship_kind_allows(shipp, kind)) {
                continue;
            }
            if (team == -1) {
                if (Player_ship && shipp->team != Player_ship->team) {
                    continue;
                }
                if (max_dist > 1.0f && ship_distance_to_player(&obj_array[shipp->objnum]) > max_dist) {
                    continue;
                }
            }
            if (persona != -1 && persona != shipp->persona_index) {
                continue;
            }
            const int shipnum = (int)(shipp - Ships);
            if (get_first) {
                return shipnum;
            }
            candidates[count++] = shipnum;
            if (count >= SHIP_RANDOM_WING_CANDIDATES) {
                break;
            }
        }
    }
    return ship_pick_random(candidates, count);
}

int ship_random_wing_ship(int wingnum, int kind, float max_dist, int get_first)
{
    if (wingnum < 0 || wingnum >= MAX_WINGS) {
        return -1;
    }
    const wing_record *wingp = &Wings[wingnum];
    int candidates[MAX_SHIPS_PER_WING];
    int count = 0;
    for (int j = 0; j < wingp->present_count && j < MAX_SHIPS_PER_WING; j++) {
        ship *shipp = ship_of_wing_slot(wingp, j);
        if (!shipp || (shipp->flags & SHIP_DYING) || !ship_kind_allows(shipp, kind)) {
            continue;
        }
        if (max_dist > 0.0f && ship_distance_to_player(&obj_array[shipp->objnum]) > max_dist) {
            continue;
        }
        const int shipnum = (int)(shipp - Ships);
        if (get_first) {
            return shipnum;
        }
        candidates[count++] = shipnum;
    }
    return ship_pick_random(candidates, count);
}

int ship_random_team_ship(int team_mask, int kind, float max_dist)
{
    int candidates[MAX_SHIPS];
    int count = 0;
    for (const ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list && count < MAX_SHIPS; so = so->next) {
        if (so->objnum < 0 || so->objnum >= MAX_OBJECTS) {
            continue;
        }
        const object *objp = &obj_array[so->objnum];
        const ship *shipp = ship_of_object(objp);
        if (!shipp || (shipp->flags & SHIP_DYING) || !iff_matches_mask(shipp->team, team_mask)) {
            continue;
        }
        if (ship_get_class_flags(shipp) & (SCF_CARGO | SCF_NAVBUOY | SCF_SENTRYGUN)) {
            continue;
        }
        const bool is_player = (objp->flags & OBJ_FLAG_PLAYER_SHIP) != 0;
        if ((kind == SHIP_GET_NO_PLAYERS && is_player) || (kind == SHIP_GET_ONLY_PLAYERS && !is_player)) {
            continue;
        }
        if (max_dist > 0.0f && ship_distance_to_player(objp) > max_dist) {
            continue;
        }
        candidates[count++] = objp->instance;
    }
    return ship_pick_random(candidates, count);
}

int ship_random_unflagged_ship()
{
    const uint excluded =
        SHIP_DYING | SHIP_DEPART_WARP | SHIP_ARRIVING_STAGE_1 | SHIP_HIDDEN_FROM_SENSORS | SHIP_EXPLODED;
    int candidates[MAX_SHIPS];
    int count = 0;
    for (const ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list && count < MAX_SHIPS; so = so->next) {
        if (so->objnum < 0 || so->objnum >= MAX_OBJECTS) {
            continue;
        }
        const ship *shipp = ship_of_object(&obj_array[so->objnum]);
        if (!shipp || (shipp->flags & excluded)) {
            continue;
        }
        candidates[count++] = obj_array[so->objnum].instance;
    }
    return ship_pick_random(candidates, count);
}
