// Ship lookups and small queries: slots by name and signature, presence in
// the mission, class and type questions, and the random ship pickers used by
// the message code.

#include "ship/ship.h"

#include "ai/ai.h"
#include "ai/aibigship.h"
#include "corvessan2/corvessan2.h"
#include "hud/hud.h"
#include "iff_defs/iff_defs.h"
#include "localization/localize.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "palman/palman.h"
#include "object/objectdock.h"
#include "playerman/playercontrol.h"
#include "sexp/sexp.h"
#include "ship/shield.h"
#include "ship/ship_internal.h"
#include "ship/shipthreat.h"

#include <cstdio>

#include <cstdlib>
#include <cstring>
#include <strings.h>

// Docking submodes up to this one still have an approach to estimate.
#define AIS_DOCK_ETA_LAST_SUBMODE 25

// Most wing ships the player-wing picker collects before it chooses.
#define SHIP_RANDOM_WING_CANDIDATES 30

// ---------------------------------------------------------------- lookups

int ship_find_by_name(const char *name, int include_start)
{
    // A null name finds nothing, so callers may pass an optional name without testing it first.
    if (!name) {
        return -1;
    }
    for (int i = 0; i < MAX_SHIPS; i++) {
        const ship *shipp = &Ships[i];
        // A slot without a usable object index is free. The test must come before the obj_array
        // read below, which would otherwise index out of bounds.
        if (shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
            continue;
        }
        const int type = obj_array[shipp->objnum].type;
        // The object must itself still be a ship. Player starts have their own object type and
        // count just when include_start is set, so a caller passing 0 misses a ship whose object
        // is an OBJ_START.
        if (type != OBJ_SHIP && !(include_start && type == OBJ_START)) {
            continue;
        }
        // Names compare without regard to case, and the first matching slot wins, so of two ships
        // with the same name the lower slot is returned.
        if (!strcasecmp(shipp->ship_name, name)) {
            return i;
        }
    }
    return -1;
}

// Walks the ship object list rather than the slots and returns the slot held in the object's
// instance, or -1. Player starts are not matched, because the type must be exactly OBJ_SHIP.
int ship_find_by_signature(int signature)
{
    for (const ship_obj *so : ship_objs()) {
        const object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        if (objp->type == OBJ_SHIP && objp->signature == signature) {
            return objp->instance;
        }
    }
    return -1;
}

// The result has three values: 0 for a ship in the mission now, -1 for one still waiting among the
// arrivals, and 1 for a name found in neither place. A null name also gives -1, so -1 alone does
// not prove that an arrival exists.
int ship_query_presence(const char *name)
{
    if (!name) {
        return -1;
    }
    // Live ships are asked first, with player starts included, so a ship in the mission reports 0
    // even if an arrival entry of that name remains.
    if (ship_find_by_name(name, 1) >= 0) {
        return 0;
    }
    return mission_find_arrival_parse_object(name) ? -1 : 1;
}

// Counts by walking the list, so the cost grows with the number of ships and the result is current
// at each call.
int ship_obj_count()
{
    int count = 0;
    for (const ship_obj *so : ship_objs()) {
        (void)so;
        count++;
    }
    return count;
}

// ------------------------------------------------------- classes and types

static bool ship_class_valid(int ship_class)
{
    // Num_ship_classes is checked together with the array size, so a count larger than the table
    // still cannot lead to a read past its end.
    return ship_class >= 0 && ship_class < Num_ship_classes && ship_class < MAX_SHIP_CLASSES;
}

static bool ship_slot_valid(int shipnum)
{
    // This is a range check on the slot number alone. It does not say that the slot holds a live
    // ship; callers test objnum for that.
    return shipnum >= 0 && shipnum < MAX_SHIPS;
}

// Gives -1 for an index outside the table. The stored type is returned as it stands, so a caller
// indexing Ship_types must check it, as ship_class_type_info does.
int ship_class_get_type(int ship_class)
{
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
        return -1;
    }
    return Ship_classes[ship_class].ship_type;
}

int ship_class_get_species(int ship_class)
{
    return ship_class_valid(ship_class) ? Ship_classes[ship_class].species : -1;
}

// The type record of a class; null for a class without a known type.
static const ship_type_info *ship_class_type_info(int ship_class)
{
    const int type = ship_class_get_type(ship_class);
    // The type comes from table data, so both ends are checked before it indexes the vector.
    if (type < 0 || type >= (int)Ship_types.size()) {
        return nullptr;
    }
    return &Ship_types[(size_t)type];
}

// Fills buf with the type's name, or with "Unknown" and a result of 0 when the class has no type
// record. A 0 can also mean that nothing was written, which happens with a null buffer or a size
// below 1.
int ship_class_type_name(char *buf, int ship_class, int buf_size)
{
    if (!buf || buf_size <= 0) {
        return 0;
    }
    const ship_type_info *type = ship_class_type_info(ship_class);
    const char *text = type ? type->name : "Unknown";
    // strncpy leaves no terminator when the text fills the space, so the last byte is set by hand.
    // With buf_size 5, "Unknown" becomes "Unkn" plus the terminator.
    strncpy(buf, text, (size_t)buf_size - 1);
    buf[buf_size - 1] = '\0';
    return type ? 1 : 0;
}

// The result is 0, meaning no orders, for a class without a known type.
int ship_class_player_orders(int ship_class)
{
    const ship_type_info *type = ship_class_type_info(ship_class);
    return type ? type->ai_player_orders : 0;
}

int ship_class_with_texture(int bitmap)
{
    // A negative handle is refused before the search, since it could otherwise equal the
    // loaded_handle of a texture that is itself negative.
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
            // The first class whose model uses the bitmap is returned. When several classes share
            // a texture, the lowest class index stands for them all.
            if (pm->textures[t].base.loaded_handle == bitmap) {
                return i;
            }
        }
    }
    return -1;
}

void ship_set_texture_colors(int bitmap)
{
    const int ship_class = ship_class_with_texture(bitmap);
    // Both a bitmap that belongs to no ship class and a class that lists no colors of its own end
    // up with the default list, so one of the two palette calls is made on each path.
    if (ship_class >= 0 && Ship_classes[ship_class].nondarkening_count > 0) {
        palette_set_nondarkening_list(&Ship_classes[ship_class].nondarkening_colors[0][0],
                                      Ship_classes[ship_class].nondarkening_count);
    } else {
        palette_use_default_nondarkening_list();
    }
}

// Needs a slot in use, a loaded model and a bay list with at least one path. The tests run in that
// order because each later one reads through what the earlier one established.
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
    // Indexes obj_array without a check, so shipp->objnum must already be valid. The wing pickers
    // get their ships from ship_of_wing_slot, which ensures that.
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
    // The caller keeps pos within the wing's ship array; just the stored ship number and its
    // object index are checked here.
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

// Picks uniformly but for the small bias of the modulo, and gives -1 for an empty list. The count
// test also keeps the modulo from dividing by zero.
static int ship_pick_random(const int *candidates, int count)
{
    return count > 0 ? candidates[rand() % count] : -1;
}

// A wing counts as a player wing if it appears in either the starting list or the squadron list.
// The caller passes wing numbers from 0 up, so a negative entry in the lists cannot match.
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

// Gathers the eligible ships and picks one at random, or returns the first one met, in wing and
// slot order, when get_first is set. A team of -1 searches the player wings; another value selects
// the single wing TVT_wings gives for that team. The result is a ship slot, or -1 if none
// qualifies.
int ship_random_player_wing_ship(int kind, float max_dist, int persona, int get_first, int team)
{
    int candidates[SHIP_RANDOM_WING_CANDIDATES];
    int count = 0;
    for (int w = 0; w < Num_wings && w < MAX_WINGS && count < SHIP_RANDOM_WING_CANDIDATES; w++) {
        if (team == -1) {
            if (!wing_is_player_wing(w)) {
                // With an explicit team, an index outside TVT_wings skips each wing in turn, so
                // the search ends with no candidates and a result of -1.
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
            // The team and distance rules apply just to the search through the player wings. With
            // an explicit team, max_dist has no effect.
            if (team == -1) {
                if (Player_ship && shipp->team != Player_ship->team) {
                    continue;
                }
                // A limit of 1 or less means no limit here, whereas the other pickers treat 0 or
                // less that way.
                if (max_dist > 1.0f && ship_distance_to_player(&obj_array[shipp->objnum]) > max_dist) {
                    continue;
                }
            }
            // A persona of -1 accepts any ship; otherwise the ship's persona must match exactly.
            if (persona != -1 && persona != shipp->persona_index) {
                continue;
            }
            // Subtracting the array base turns the pointer back into a slot number, the form in
            // which callers receive the result.
            const int shipnum = (int)(shipp - Ships);
            if (get_first) {
                return shipnum;
            }
            candidates[count++] = shipnum;
            // Stops as soon as the array is full, so the next store cannot run past it. The outer
            // loop tests the same count and ends too.
            if (count >= SHIP_RANDOM_WING_CANDIDATES) {
                break;
            }
        }
    }
    return ship_pick_random(candidates, count);
}

// Works like the player wing picker but for one given wing, without persona or team rules. The
// candidate array needs no overflow check, because the loop visits at most MAX_SHIPS_PER_WING
// slots and adds at most one ship for each.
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
        // A max_dist of 0 or less switches the limit off. Without a player object the measured
        // distance is 0, so then no ship is dropped either.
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

// Chooses among all ships on the object list whose team matches the mask, whatever wing they are
// in. The array holds MAX_SHIPS entries, and the count test keeps the walk within it.
int ship_random_team_ship(int team_mask, int kind, float max_dist)
{
    int candidates[MAX_SHIPS];
    int count = 0;
    for (const ship_obj *so : ship_objs()) {
        if (count >= MAX_SHIPS) {
            break;
        }
        const object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        const ship *shipp = ship_of_object(objp);
        if (!shipp || (shipp->flags & SHIP_DYING) || !iff_matches_mask(shipp->team, team_mask)) {
            continue;
        }
        // Cargo, navigation buoys and sentry guns are left out, so none of them can be the ship
        // picked.
        if (ship_get_class_flags(shipp) & (SCF_CARGO | SCF_NAVBUOY | SCF_SENTRYGUN)) {
            continue;
        }
        const bool is_player = (objp->flags & OBJ_FLAG_PLAYER_SHIP) != 0;
        // Two kinds matter here, one excluding players and one requiring them. Any other kind
        // value filters nothing in this function.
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

// Considers neither team, distance nor kind. A ship qualifies unless it carries one of the
// excluded flags, so ships that are dying, exploded, hidden, in the first arrival stage or warping
// out are never returned.
int ship_random_unflagged_ship()
{
    const uint excluded =
        SHIP_DYING | SHIP_DEPART_WARP | SHIP_ARRIVING_STAGE_1 | SHIP_HIDDEN_FROM_SENSORS | SHIP_EXPLODED;
    int candidates[MAX_SHIPS];
    int count = 0;
    for (const ship_obj *so : ship_objs()) {
        if (count >= MAX_SHIPS) {
            break;
        }
        const ship *shipp = ship_obj_ship(so);
        if (!shipp || (shipp->flags & excluded)) {
            continue;
        }
        candidates[count++] = obj_array[so->objnum].instance;
    }
    return ship_pick_random(candidates, count);
}

// ------------------------------------------------------------ model state

void ship_clear_model_instance(object *ship_obj)
{
    // The reset is addressed by model number, not by ship, so it concerns the model that ships of
    // the same kind have in common.
    const ship *shipp = ship_of_object(ship_obj);
    if (shipp) {
        model_reset_instance(shipp->model_num);
    }
}

// Poses the model for one particular ship: the model is reset first, so nothing remains of a pose
// set for another ship, and then the ship's own subsystem states are applied.
void ship_set_model_instance(object *ship_obj)
{
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp) {
        return;
    }
    model_reset_instance(shipp->model_num);
    ship_subsys *head = &shipp->subsys_list;
    // The list is circular, with its head embedded in the ship, so the walk ends on coming back to
    // the head. The null test ends it for a list that was never linked up.
    for (ship_subsys *ss = head->next; ss && ss != head; ss = ss->next) {
        const model_subsystem_info *def = ss->system_info;
        if (!def) {
            continue;
        }
        if (def->type < SUBSYSTEM_ENGINE || def->type > SUBSYSTEM_UNKNOWN) {
            Error("Illegal subsystem type.\n");
        }
        // A subsystem without a submodel of its own has a negative number and has nothing to pose.
        if (def->subobj_num >= 0) {
            model_apply_submodel_instance(shipp->model_num, def->subobj_num, &ss->base_instance);
        }
        // When the barrel is the same submodel as the base, a second call would replace the base
        // pose just applied, so the barrel is posed separately only if it differs.
        if (def->turret_barrel_submodel >= 0 && def->turret_barrel_submodel != def->subobj_num) {
            model_apply_submodel_instance(shipp->model_num, def->turret_barrel_submodel, &ss->barrel_instance);
        }
    }
}

// ------------------------------------------------------- speeds and sizes

float ship_get_max_speed(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0.0f;
    }
    if (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
        const ai_info *aip = &Ai_info[shipp->ai_index];
        // While the ship flies waypoints or flies to a ship, a positive cap is the answer
        // outright, even if it lies above the class speeds. A cap of 0 or less falls through to
        // those.
        if ((aip->mode == AI_MODE_WAYPOINTS || aip->mode == AI_MODE_FLY_TO_SHIP) && aip->waypoint_speed_cap > 0) {
            return (float)aip->waypoint_speed_cap;
        }
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    // Takes the largest of normal, afterburner and overclock speed. With 60, 120 and 75 the result
    // is 120.
    float best = sip->max_velocity.z;
    if (sip->afterburner_max_velocity.z > best) {
        best = sip->afterburner_max_velocity.z;
    }
    if (sip->max_overclock_speed > best) {
        best = sip->max_overclock_speed;
    }
    return best;
}

// The submode is meaningful just together with the warp-out mode, so both are tested. The three
// submodes 302, 303 and 304 give 1; a ship without a valid AI slot gives 0.
int ship_in_final_warpout(const ship *shipp)
{
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return 0;
    }
    const ai_info *aip = &Ai_info[shipp->ai_index];
    return aip->mode == AI_MODE_WARP_OUT && aip->submode >= 302 && aip->submode <= 304;
}

float ship_get_length(const ship *shipp)
{
    const loaded_model *pm = shipp ? model_get_polymodel(shipp->model_num) : nullptr;
    // Length is the extent of the model's bounding box along z. A ship without a loaded model has
    // length 0, so callers that divide by it must check.
    return pm ? pm->box_max.z - pm->box_min.z : 0.0f;
}

bool ship_has_weapon_energy(const ship *shipp)
{
    // The small threshold, instead of zero, makes a class with a negligible energy store count as
    // having none.
    return shipp && shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES &&
           Ship_classes[shipp->ship_class].max_weapon_energy > 0.01f;
}

bool ship_has_max_speed(const ship *shipp)
{
    return shipp && shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES &&
           Ship_classes[shipp->ship_class].max_speed > 0.0f;
}

// ------------------------------------------------------ mission overrides

bool ship_override_index_valid(int index, int count)
{
    // The whole block of count variables starting at index must fit. Comparing against the limit
    // minus count, rather than adding count to index, avoids overflow for a very large index.
    return index >= 0 && count > 0 && index <= MAX_SEXP_VARIABLES - count;
}

int ship_override_value(int index)
{
    if (index < 0 || index >= MAX_SEXP_VARIABLES) {
        return 0;
    }
    // The variable is kept as text, and atoi turns text that does not start with a number into 0.
    // Such a variable therefore acts as a value of 0, not as a missing override.
    return atoi(Sexp_variables[index].text);
}

int ship_get_explosion_damage(const ship *shipp)
{
    if (!shipp) {
        return 0;
    }
    // explosion_override is the first index of a block of variables, with the damage at offset 2
    // and the outer radius at offset 1. The override is tested before the class, so it also works
    // for a ship whose class index is out of range.
    if (ship_override_index_valid(shipp->explosion_override, SHIP_EXPLOSION_OVERRIDE_COUNT)) {
        return ship_override_value(shipp->explosion_override + 2);
    }
    if (shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0;
    }
    // The cast drops the fraction, so a class damage of 99.9 is reported as 99.
    return (int)Ship_classes[shipp->ship_class].shockwave.damage;
}

int ship_get_explosion_outer_radius(const ship *shipp)
{
    if (!shipp) {
        return 0;
    }
    // The same block is checked for its full length although one entry is read, so radius and
    // damage switch between override and class values together.
    if (ship_override_index_valid(shipp->explosion_override, SHIP_EXPLOSION_OVERRIDE_COUNT)) {
        return ship_override_value(shipp->explosion_override + 1);
    }
    if (shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0;
    }
    return (int)Ship_classes[shipp->ship_class].shockwave.outer_radius;
}

// ------------------------------------------------------------------ shields

float ship_shield_fraction_at_point(const object *objp, const vec3d *point)
{
    // An object without shields reports 0, the same result as one whose shields are entirely down.
    if (!objp || !point || (objp->flags & OBJ_FLAG_NO_SHIELDS)) {
        return 0.0f;
    }
    bool any = false;
    for (int i = 0; i < 4; i++) {
        if (objp->shield_quadrant[i] > 0.0f) {
            any = true;
        }
    }
    if (!any) {
        return 0.0f;
    }
    vec3d rel;
    vec3d local;
    // The point is made relative to the object and then turned into its own axes, because
    // quadrants are fixed to the hull and not to the world. Both steps are needed, in this order.
    vec3d_sub(&rel, point, &objp->pos);
    vec3d_rotate(&local, &rel, &objp->orient);
    int quadrant = shield_point_quadrant(&local);
    // A result outside the four quadrants is mapped to 0, which keeps the array read below in
    // bounds.
    if (quadrant < 0 || quadrant > 3) {
        quadrant = 0;
    }
    const float quad_max = obj_get_max_shield_quad(objp);
    // Guards the division below. A quadrant holding 30 of a maximum of 120 gives 0.25.
    if (quad_max <= 0.0f) {
        return 0.0f;
    }
    return objp->shield_quadrant[quadrant] / quad_max;
}

// ------------------------------------------------------------------ weapons

float ship_get_secondary_weapon_range(const ship *shipp)
{
    if (!shipp) {
        return 0.0f;
    }
    const ship_weapon *sw = &shipp->weapons;
    const int bank = sw->current_secondary_bank;
    // An empty bank has no range. ship_threat_level relies on this: a distance is never below 0,
    // so a ship with no ammunition in its current bank cannot count as a threat there.
    if (bank < 0 || bank >= MAX_SHIP_SECONDARY_BANKS || sw->secondary_bank_ammo[bank] <= 0) {
        return 0.0f;
    }
    const int wclass = sw->secondary_bank_weapons[bank];
    if (wclass < 0 || wclass >= MAX_WEAPON_TYPES) {
        return 0.0f;
    }
    // Range is speed times lifetime, so a weapon doing 200 units per second for 6 seconds reaches
    // 1200.
    return Weapon_classes[wclass].max_speed * Weapon_classes[wclass].lifetime;
}

// Either output array may be null if the caller does not want it. One that is given needs room for
// MAX_SHIP_SECONDARY_BANKS entries, since that many banks can be loaded.
int ship_get_loaded_secondary_banks(const ship *shipp, int *weapon_classes, int *banks)
{
    if (!shipp) {
        return 0;
    }
    const ship_weapon *sw = &shipp->weapons;
    int count = 0;
    for (int i = 0; i < sw->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        if (sw->secondary_bank_ammo[i] <= 0) {
            continue;
        }
        if (weapon_classes) {
            // Results are packed and count is the output index. With banks 0 and 2 loaded, banks
            // receives 0 and 2, and the function returns 2.
            weapon_classes[count] = sw->secondary_bank_weapons[i];
        }
        if (banks) {
            banks[count] = i;
        }
        count++;
    }
    return count;
}

// ------------------------------------------------------- mission operations

void ship_process_pre(object *obj, float frametime)
{
    (void)obj;
    (void)frametime;
}

// --------------------------------------------------------------- eye and view

void ship_eye_apply_view_angles(matrix *orient, const angles *slew)
{
    const angles pitch = {slew->p, 0.0f, 0.0f};
    const angles heading = {0.0f, 0.0f, slew->h};
    // Pitch and heading go in as two separate rotations, pitch first. Rotations do not commute, so
    // swapping them would give a different view. The final orthogonalize removes the rounding
    // error the products leave in the matrix.
    matrix_rotate_by_angles(orient, &pitch);
    matrix_rotate_by_angles(orient, &heading);
    matrix_orthogonalize(orient);
}

void ship_get_eye(vec3d *eye_pos, matrix *eye_orient, object *obj)
{
    *eye_pos = obj->pos;
    *eye_orient = obj->orient;
    const ship *shipp = ship_of_object(obj);
    const loaded_model *pm = shipp ? model_get_polymodel(shipp->model_num) : nullptr;
    // The object's own position and orientation were stored first, so an object that is not a
    // ship, or a model without eyes, still yields a usable view.
    if (!pm || pm->eye_count <= 0) {
        return;
    }
    const model_eye *eye = &pm->eyes[0];
    // The eye is defined relative to its parent submodel, so the conversion goes through that
    // submodel and then the object's orientation and position. The eye changes the position alone;
    // the orientation remains the object's.
    model_submodel_point_to_world(eye_pos, &eye->position, shipp->model_num, eye->parent, &obj->orient, &obj->pos);
    // Look angles belong to the viewer, so other ships' eyes keep the plain orientation. Depending
    // on the mode, either the free look angles or the viewer mode's own adjustment is applied,
    // never both.
    if (obj == viewer_obj) {
        if (!(Viewer_mode & VM_LOOK_DIRECTIONS)) {
            ship_eye_apply_view_angles(eye_orient, &free_look_angles);
        } else {
            viewer_mode_adjust_orientation(eye_orient);
        }
    }
}

// ---------------------------------------------------------------- threats

int ship_threat_level(const object *objp)
{
    if (!objp) {
        return 0;
    }
    // The weapon table, not the object list: a missile launched this frame
    // is not on the object list yet.
    for (int i = 0; i < MAX_WEAPONS; i++) {
        const weapon_instance *wp = &Weapons[i];
        // Unused slots, weapons homing on something else and weapons already marked for removal
        // are skipped. The index tests come before the array reads that depend on them.
        if (wp->weapon_info_index < 0 || wp->weapon_info_index >= MAX_WEAPON_TYPES || wp->homing_object != objp ||
            wp->objnum < 0 || wp->objnum >= MAX_OBJECTS || (obj_array[wp->objnum].flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
            continue;
        }
        const weapon_class_info *wip = &Weapon_classes[wp->weapon_info_index];
        if (wip->subtype == WP_MISSILE && (wip->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT))) {
            return 2;
        }
    }
    const int objnum = OBJ_INDEX(objp);
    for (const ship_obj *so : ship_objs()) {
        const object *attacker = ship_obj_object(so);
        const ship *shipp = ship_of_object(attacker);
        if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
            continue;
        }
        const ai_info *aip = &Ai_info[shipp->ai_index];
        // The attacker must be targeting this object and must have held its aspect lock for more
        // than 0.1, so a lock that has barely begun does not count.
        if (aip->target_obj != objnum || aip->aspect_lock_age <= 0.1f) {
            continue;
        }
        if (vec3d_dist(&attacker->pos, &objp->pos) < ship_get_secondary_weapon_range(shipp)) {
            return 1;
        }
    }
    return 0;
}

// Observers in multiplayer have no ship to threaten, so they always get false. For others, a
// positive time from ai_threat_weapon_time means a threat.
bool ship_dumbfire_threat(const ship *shipp)
{
    if (!shipp || (game_is_multiplayer() && multi_is_observer())) {
        return false;
    }
    if (shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return false;
    }
    return ai_threat_weapon_time(&Ai_info[shipp->ai_index]) > 0.0f;
}

// ------------------------------------------------------------- docked groups

void ship_dock_group_warping_check(object *objp, dock_walk_info *info)
{
    // Visitor for a walk over docked objects. The first ship found arriving or departing is
    // recorded and ends the walk. If none is found the results are left untouched, so their
    // starting value must already mean "no".
    const ship *shipp = ship_of_object(objp);
    if (shipp && (shipp->flags & (SHIP_ARRIVING_STAGE_1 | SHIP_ARRIVING_STAGE_2 | SHIP_DEPART_WARP))) {
        info->results.bool_value = true;
        info->results.objp_value = objp;
        info->stop = true;
    }
}

void ship_jettison_docked(object *objp, object *docked_objp)
{
    const ship *shipp = ship_of_object(objp);
    const ship *docked = ship_of_object(docked_objp);
    // The two objects are undocked before the push is applied. An object that is not a ship is
    // logged under an empty name.
    ai_do_objects_undocked_stuff(objp, docked_objp);
    mission_log_add_entry(LOG_SHIP_UNDOCKED, shipp ? shipp->ship_name : "", docked ? docked->ship_name : "", -1);

    vec3d away;
    vec3d_sub(&away, &docked_objp->pos, &objp->pos);
    vec3d impulse = away;
    // The push points from the holder to the released object and grows with their separation:
    // centers 30 units apart give an impulse of 3000. The point of application is the same
    // direction cut to unit length.
    vec3d_scale(&impulse, 100.0f);
    vec3d point = away;
    vec3d_normalize_quiet(&point);
    ship_apply_whack(&impulse, &point, docked_objp);
}

// Changes the ship's AI class together with the values derived from it. Bad arguments are refused
// before anything is written, so no partial change results.
void ship_set_ai_class(int shipnum, int ai_class)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS || ai_class < 0 || ai_class >= Num_ai_classes) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    if (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
        ai_info *aip = &Ai_info[shipp->ai_index];
        aip->ai_class = ai_class;
        // The class is stored both in the AI record and in the weapons record, and the two must
        // stay equal.
        shipp->weapons.ai_class = ai_class;
        // A skill level outside the table falls back to the first column, so the four lookups
        // below stay in bounds.
        const int skill = game_skill_level >= 0 && game_skill_level < AI_SKILL_LEVELS ? game_skill_level : 0;
        const struct ai_class *aicp = &Ai_classes[ai_class];
        aip->accuracy = aicp->accuracy[skill];
        aip->evasion = aicp->evasion[skill];
        aip->courage = aicp->courage[skill];
        aip->patience = aicp->patience[skill];
    }
    if (shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES) {
        // Later ships of the class start with it too.
        Ship_classes[shipp->ship_class].ai_class = ai_class;
    }
}

int ship_distance_falloff(const vec3d *a, const vec3d *b, float inner, float outer, float value1, float value2,
                          float *out1, float *out2)
{
    // Beyond outer the function returns -1 and leaves both outputs unwritten, so callers must test
    // the result before using them.
    const float dist = vec3d_dist(a, b);
    if (dist > outer) {
        return -1;
    }
    float scale = 1.0f;
    // Full values apply up to inner and fall in a straight line to 0 at outer. With inner 50,
    // outer 150 and a distance of 100 the scale is 0.5, so a value of 80 becomes 40. Requiring
    // outer above inner prevents a division by zero.
    if (dist > inner && outer > inner) {
        scale = 1.0f - (dist - inner) / (outer - inner);
    }
    *out1 = value1 * scale;
    *out2 = value2 * scale;
    return 1;
}

// Writes seconds as "mm:ss" (99:99 past 99 minutes; "Unknown" when negative).
static void ship_format_eta(char *buf, int buf_size, float seconds)
{
    if (seconds < 0.0f) {
        snprintf(buf, (size_t)buf_size, "%s", XSTR("Unknown", 497));
        return;
    }
    const int total = (int)seconds;
    int minutes = total / 60;
    int secs = total % 60;
    // 125.9 seconds is cut to 125 and shown as 02:05, while 6000 seconds makes 100 minutes and is
    // shown as 99:99. Capping also keeps the text at five characters.
    if (minutes > 99) {
        minutes = 99;
        secs = 99;
    }
    snprintf(buf, (size_t)buf_size, "%02d:%02d", minutes, secs);
}

// Returns buf when there is something to show and null when there is no estimate, in which case
// buf is not written. Estimates exist for ships flying waypoints and for ships still approaching a
// dock partner.
char *ship_get_eta_text(char *buf, const ship *shipp, int buf_size)
{
    if (!buf || buf_size <= 0 || !shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO ||
        shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    const ai_info *aip = &Ai_info[shipp->ai_index];
    const object *objp = &obj_array[shipp->objnum];
    float speed = shipp->current_max_speed;
    // The cap can only lower the speed. A cap of 0 counts here and leads to "Unknown" below, while
    // a negative one means no cap.
    if (aip->waypoint_speed_cap >= 0 && (float)aip->waypoint_speed_cap < speed) {
        speed = (float)aip->waypoint_speed_cap;
    }
    if (aip->mode == AI_MODE_WAYPOINTS) {
        const int list = aip->waypoint_list;
        if (list < 0 || list >= Num_waypoint_lists || list >= MAX_WAYPOINT_LISTS) {
            return nullptr;
        }
        const waypoint_list *wpl = &Waypoint_lists[list];
        // The stored count is limited to the array size, since both the index check and the path
        // sum below depend on it.
        const int count = wpl->count < MAX_WAYPOINTS_PER_LIST ? wpl->count : MAX_WAYPOINTS_PER_LIST;
        const int index = aip->waypoint_index;
        if (index < 0 || index >= count) {
            return nullptr;
        }
        // The remaining path is the leg from the ship to its current waypoint plus each leg after
        // that one. For the last waypoint the loop adds nothing.
        float dist = vec3d_dist(&objp->pos, &wpl->waypoints[index]);
        for (int i = index; i < count - 1; i++) {
            dist += vec3d_dist(&wpl->waypoints[i], &wpl->waypoints[i + 1]);
        }
        // Less than one unit to go counts as arrived, so there is nothing left to estimate.
        if (dist < 1.0f) {
            return nullptr;
        }
        const float current = objp->phys_info.speed;
        if (current <= 0.0f || speed <= 0.0f) {
            snprintf(buf, (size_t)buf_size, "%s", XSTR("Unknown", 497));
            return buf;
        }
        // The time assumes at least nine tenths of the permitted speed, so a ship still
        // accelerating does not show an inflated figure. For 3000 units, a limit of 50 and a
        // current speed of 20, it divides by 45 and shows 01:06.
        const float slow = 0.9f * speed;
        ship_format_eta(buf, buf_size, dist / (slow > current ? slow : current));
        return buf;
    }
    // Still approaching its dock partner: the HUD's docking estimate.
    if (aip->mode == AI_MODE_DOCK && aip->submode <= AIS_DOCK_ETA_LAST_SUBMODE) {
        ship_format_eta(buf, buf_size, (float)hud_support_eta_seconds(shipp->objnum));
        return buf;
    }
    return nullptr;
}
