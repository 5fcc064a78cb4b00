// Target selection and cycling: every targeting operation of the control
// actions, the automatic choices, the sensor and communication checks and
// the per-frame change check. The target itself lives in the player's AI
// record; these operations change it only through ai_set_target and
// ai_set_targeted_subsystem (plus the ship's remembered subsystem).

#include "hud/hudtarget.h"

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "controlconfig/hotkeyscreen.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/linklist.h"
#include "hud/hud.h"
#include "hud/hudlock.h"
#include "hud/hudmessage.h"
#include "hud/hudshield.h"
#include "hud/hudtargetbox.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "jumpnode/jumpnode.h"
#include "localization/localize.h"
#include "math/vecmat.h"
#include "model/model.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "sound/sound.h"
#include "weapon/emp.h"
#include "weapon/weapon.h"

#include <cstring>

// A ship carrying any of these flags is passed over by eligible_ship and by the direct flag tests
// in the cycling operations. The mask is read afresh during each selection, so a changed value
// affects the next press but does not drop a target already held. Selections here mostly follow
// one path: walk a ring of objects or ships, filter by flags, team and sensor visibility, commit
// with ai_set_target, then settle which subsystem is targeted.
uint Hud_target_exclude_flags = HUD_TARGET_EXCLUDE_DEFAULT;

namespace {

// Big-ship class flags: cruiser, freighter, capital, transport, supercap,
// drydock, corvette, gas miner, awacs, ambrith.
const uint BIG_SHIP_CLASS_FLAGS = 0x78C03C00u;
// Largest finite float, used as the starting "nothing found yet" distance so that a real distance
// compares as nearer.
const float NO_DISTANCE = 3.4028235e38f;
// Cosine of the cone's half angle, about 13.4 degrees. A larger dot product means nearer the
// centre of view.
const float RETICLE_CONE_DOT = 0.9726f;
const float RETICLE_RAY_LENGTH = 10000.0f;
// Cosine of about 3 degrees: a turret this close to straight ahead counts as being aimed at.
const float TURRET_AIM_DOT = 0.9986f;

// Cycle timestamps, re-armed on every press of their action.
int Closest_hostile_stamp = 0;
// Kept apart from the hostile stamp, so pressing one action does not continue or restart the
// other's cycle.
int Closest_friendly_stamp = 0;
int Cargo_cycle_stamp = 0;
int Newest_ship_stamp = 0;
int Live_turret_stamp = 0;

// Ships that sent the last messages.
struct transmit_entry {
    int objnum;
    // Object slots are reused, so the signature stored with the number tells whether the slot
    // still holds the ship that sent the message.
    int objsig;
};
transmit_entry Transmit_ring[HUD_TRANSMIT_RING_SIZE];
// Slot the next message will be written to; the newest entry is therefore the one just before it,
// modulo the ring size.
int Transmit_write = 0;
// Slot at which the next press starts reading, moving towards older entries. It is -1 after a walk
// found nothing, which makes the next press start at the newest entry.
int Transmit_slot = 0;
int Transmit_stamp = 0;

// The reticle candidates: a fixed pool with two circular lists drawn from
// it, the candidates of the current press and the objects already chosen.
const uint RC_IN_USE = 0x1;
// Marks a cone candidate, which is ordered by dot. An entry without it in the current list is a
// ray hit, ordered by dist.
const uint RC_BY_ANGLE = 0x2;
struct reticle_candidate {
    reticle_candidate *next;
    reticle_candidate *prev;
    object *objp;
    // Squared distance from the eye, filled in for ray hits. Unlinking does not clear it, so read
    // it only when RC_BY_ANGLE is absent.
    float dist;
    // Filled in for cone candidates; meaningful only together with RC_BY_ANGLE.
    float dot;
    uint flags;
};
// Both lists take entries from this one pool, so a long list of chosen objects leaves less room
// for the candidates of a press.
reticle_candidate Reticle_pool[HUD_RETICLE_POOL_SIZE];
reticle_candidate Reticle_current;  // list heads
reticle_candidate Reticle_chosen;
int Reticle_stamp = 1;

// A stamp that is not set counts as not expired, so it does not restart a cycle.
bool stamp_expired(int stamp)
{
    return timestamp_is_set(stamp) && timestamp_passed(stamp);
}

// Reads the cycle stamp and re-arms it; true when the cycle starts over.
bool cycle_restart(int *stamp, int period_ms)
{
    // The old stamp has to be judged before it is overwritten, since the new one lies period_ms
    // ahead.
    const bool expired = stamp_expired(*stamp);
    *stamp = timestamp(period_ms);
    return expired;
}

// An unloaded sound table or an index outside it is ignored silently, so callers need no check of
// their own.
void play_game_sound(int n)
{
    if (Snds && n >= 0 && n < Num_game_sounds) {
        snd_play(&Snds[n]);
    }
}

void target_fail()
{
    play_game_sound(HUD_SND_TARGET_FAIL);
}

// Gives null for an index outside the array and for a free slot, so a stored target number of -1
// or one whose object has gone can be passed in directly.
object *obj_at(int objnum)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS || obj_array[objnum].type == OBJ_NONE) {
        return nullptr;
    }
    return &obj_array[objnum];
}

// Null covers three cases alike: no AI record, no target, and a target number whose slot is now
// free.
object *current_target()
{
    return Player_ai ? obj_at(Player_ai->target_obj) : nullptr;
}

int player_objnum()
{
    return player_obj ? OBJ_INDEX(player_obj) : -1;
}

int player_team()
{
    return Player_ship ? Player_ship->team : 0;
}

bool is_dogfight()
{
    // The multiplayer test comes first, so the netgame flags do not count in a single-player game.
    return game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT);
}

bool visible(const object *objp)
{
    return !hud_target_hidden_from_sensors(objp);
}

// Not the player's object and no excluded ship flag.
bool eligible_ship(const object *objp)
{
    // Accepts null from ship_of_object as "not a ship"; callers that need the ship as well still
    // fetch it themselves.
    const ship *shipp = ship_of_object(objp);
    return shipp && objp != player_obj && !(shipp->flags & Hud_target_exclude_flags);
}

bool passes_iff(const ship *shipp, int team_mask)
{
    // In a dogfight every team passes, whatever mask was asked for.
    return is_dogfight() || iff_matches_mask(shipp->team, team_mask);
}

uint class_flags(const ship *shipp)
{
    return shipp ? ship_get_class_flags(shipp) : 0u;
}

bool is_big_ship(const ship *shipp)
{
    return (class_flags(shipp) & BIG_SHIP_CLASS_FLAGS) != 0;
}

// Checks the weapon instance and its class index before using either, so the bomb and missile
// tests may be called on an object of any kind.
const weapon_class_info *weapon_class_of(const object *objp)
{
    if (!objp || objp->type != OBJ_WEAPON || objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
        return nullptr;
    }
    const int wc = Weapons[objp->instance].weapon_info_index;
    return wc >= 0 && wc < MAX_WEAPON_TYPES ? &Weapon_classes[wc] : nullptr;
}

bool is_targetable_bomb(const object *objp)
{
    const weapon_class_info *wip = weapon_class_of(objp);
    // A local subspace missile in its subspace stage is out of reach.
    return wip && (wip->flags & WCF_BOMB) && Weapons[objp->instance].lssm_stage != 3;
}

bool is_missile(const object *objp)
{
    const weapon_class_info *wip = weapon_class_of(objp);
    return wip && wip->subtype == WP_MISSILE;
}

// The subsystem list is a ring whose head is embedded in the ship. A raw walk ends on reaching
// this address, and the head must not be treated as a subsystem.
ship_subsys *subsys_head(ship *shipp)
{
    return &shipp->subsys_list;
}

ship_subsys *subsys_first(ship *shipp)
{
    // An empty ring points back to its own head, and that is turned into null so loops can end on
    // a plain null test.
    ship_subsys *ss = shipp->subsys_list.next;
    return ss && ss != subsys_head(shipp) ? ss : nullptr;
}

ship_subsys *subsys_next(ship *shipp, ship_subsys *ss)
{
    ship_subsys *n = ss->next;
    return n && n != subsys_head(shipp) ? n : nullptr;
}

int subsys_type(const ship_subsys *ss)
{
    // A missing subsystem or missing system_info gives -1, which lets callers compare types
    // without a null test first.
    return ss && ss->system_info ? ss->system_info->type : -1;
}

bool subsys_targetable(const ship_subsys *ss)
{
    return !(ss->flags & SSF_UNTARGETABLE);
}

vec3d eye_position()
{
    // Distances and angles for aiming start at the renderer's eye point, while the direction
    // looked along is the player object's forward axis.
    return r3d_eye_position;
}

const vec3d *player_forward()
{
    static const vec3d z = {0.0f, 0.0f, 1.0f};
    return player_obj ? &player_obj->orient.fvec : &z;
}

// The memory is held per ship and per player slot, and passing a null subsystem erases it. A null
// ship or a player number out of range is ignored.
void remember_subsys(ship *shipp, ship_subsys *ss)
{
    if (shipp && Player_num >= 0 && Player_num < MAX_PLAYERS) {
        shipp->remembered_subsys[Player_num] = ss;
    }
}

ship_subsys *remembered(const ship *shipp)
{
    if (!shipp || Player_num < 0 || Player_num >= MAX_PLAYERS) {
        return nullptr;
    }
    return shipp->remembered_subsys[Player_num];
}

// After a ship became the target: a big ship the player never targeted a
// subsystem on gets its best live turret, then the remembered subsystem is
// the targeted one.
void ship_epilogue(object *objp)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    if (is_big_ship(shipp) && !remembered(shipp)) {
        // This works on the current target, so ai_set_target must already have run for this ship.
        // It also stores its pick as the remembered subsystem, which the restore below then reads.
        hud_cycle_live_turret(1, 1, 0);
    }
    // With nothing remembered, for instance on a big ship without live turrets, this clears the
    // targeted subsystem.
    hud_restore_remembered_subsys(shipp);
}

// The target must be set before the epilogue, because both steps of the epilogue read the player's
// current target.
void set_target_ship(object *objp)
{
    ai_set_target(Player_ai, OBJ_INDEX(objp));
    ship_epilogue(objp);
}

// Unlike set_target_ship, this does not pick a turret on a big ship without a remembered
// subsystem. The transmitter, support ship and cargo selections use it.
void set_target_restore(object *objp)
{
    ai_set_target(Player_ai, OBJ_INDEX(objp));
    if (ship *shipp = ship_of_object(objp)) {
        hud_restore_remembered_subsys(shipp);
    }
}

// ------------------------------------------------------------ reticle lists

void reticle_unlink(reticle_candidate *rc)
{
    ring_remove(rc);
    // Clearing the flags is what returns the entry to the pool, so the entry must already be out
    // of its ring by then.
    rc->flags = 0;
    rc->objp = nullptr;
}

void reticle_list_clear(reticle_candidate *head)
{
    // Fetches the first entry anew each round, so removing it cannot break the walk.
    while (reticle_candidate *rc = ring_first(head)) {
        reticle_unlink(rc);
    }
}

bool reticle_list_has(const reticle_candidate *head, const object *objp)
{
    for (const reticle_candidate *rc = ring_first(head); rc; rc = ring_next(head, rc)) {
        if (rc->objp == objp) {
            return true;
        }
    }
    return false;
}

reticle_candidate *reticle_alloc()
{
    // Linear search for an entry without RC_IN_USE. When the pool is exhausted it returns null,
    // and callers then leave the object out of their list.
    for (reticle_candidate &rc : Reticle_pool) {
        if (!(rc.flags & RC_IN_USE)) {
            rc.flags = RC_IN_USE;
            return &rc;
        }
    }
    return nullptr;
}

// A ray hit, ordered by squared distance (behind equal values), ahead of
// every cone candidate.
void reticle_add_hit(object *objp, float dist_sq)
{
    if (reticle_list_has(&Reticle_current, objp)) {
        return;
    }
    reticle_candidate *rc = reticle_alloc();
    if (!rc) {
        return;
    }
    rc->objp = objp;
    rc->dist = dist_sq;
    reticle_candidate *where = Reticle_current.next;
    // Passes nearer and equally near hits and stops at the first cone candidate. With hits at 100
    // and 400, a new 250 goes between them and a new 400 goes behind the old one.
    while (where != &Reticle_current && !(where->flags & RC_BY_ANGLE) && where->dist <= dist_sq) {
        where = where->next;
    }
    ring_insert_before(where, rc);
}

// A cone candidate, by dot product descending, behind equal values.
void reticle_add_cone(object *objp, float dot)
{
    // An object the ray already hit is in the list, so it keeps its place ahead of the cone
    // candidates and is not entered twice.
    if (reticle_list_has(&Reticle_current, objp)) {
        return;
    }
    reticle_candidate *rc = reticle_alloc();
    if (!rc) {
        return;
    }
    rc->objp = objp;
    rc->dot = dot;
    reticle_candidate *where = Reticle_current.next;
    // Skips all ray hits, then the cone candidates with an equal or larger dot. With 0.99 and 0.98
    // listed, a new 0.985 lands between them.
    while (where != &Reticle_current && (!(where->flags & RC_BY_ANGLE) || where->dot >= dot)) {
        where = where->next;
    }
    rc->flags |= RC_BY_ANGLE;
    ring_insert_before(where, rc);
}

// Takes the best current candidate not yet in the chosen list and records it there. With A and B
// in view, repeated presses give A, then B, then A again once the chosen list has been cleared.
object *reticle_pick()
{
    if (ring_is_empty(&Reticle_current)) {
        return nullptr;
    }
    bool has_major = false;
    bool has_minor = false;
    for (reticle_candidate *rc = ring_first(&Reticle_current); rc; rc = ring_next(&Reticle_current, rc)) {
        const int t = rc->objp->type;
        // A weapon counts as major only if its class is a missile; another weapon leaves both
        // flags unchanged.
        if (t == OBJ_SHIP || t == OBJ_JUMP_NODE || (t == OBJ_WEAPON && is_missile(rc->objp))) {
            has_major = true;
        } else if (t == OBJ_DEBRIS || t == OBJ_ASTEROID) {
            has_minor = true;
        }
    }
    // Debris and asteroids are dropped when something more important is in view. At least one
    // major candidate remains, so the list cannot become empty here.
    if (has_major && has_minor) {
        for (reticle_candidate *rc : ring_each(&Reticle_current)) {
            if (rc->objp->type == OBJ_DEBRIS || rc->objp->type == OBJ_ASTEROID) {
                reticle_unlink(rc);
            }
        }
    }
    for (reticle_candidate *rc = ring_first(&Reticle_current); rc; rc = ring_next(&Reticle_current, rc)) {
        if (!reticle_list_has(&Reticle_chosen, rc->objp)) {
            // If the pool is full the object is still returned but goes unrecorded, so the next
            // press may offer it again.
            if (reticle_candidate *chosen = reticle_alloc()) {
                chosen->objp = rc->objp;
                ring_insert_before(&Reticle_chosen, chosen);
            }
            return rc->objp;
        }
    }
    // Every candidate was chosen before: start over at the best one.
    reticle_list_clear(&Reticle_chosen);
    // The head's next is a real candidate here, because the list was checked for being empty and
    // the pruning keeps a major one.
    object *first = Reticle_current.next->objp;
    if (reticle_candidate *chosen = reticle_alloc()) {
        chosen->objp = first;
        ring_insert_before(&Reticle_chosen, chosen);
    }
    return first;
}

bool jump_node_shown(const object *objp)
{
    // A jump node object without its node data is treated as hidden.
    return objp->jnp && !(objp->jnp->flags & JN_HIDE);
}

// The model a reticle ray is tested against; -1 none.
int reticle_model_of(const object *objp)
{
    switch (objp->type) {
    case OBJ_SHIP: {
        const ship *shipp = ship_of_object(objp);
        return shipp ? shipp->model_num : -1;
    }
    case OBJ_WEAPON: {
        const weapon_class_info *wip = weapon_class_of(objp);
        return wip ? wip->model_num : -1;
    }
    case OBJ_JUMP_NODE:
        return objp->jnp ? objp->jnp->modelnum : -1;
    // Debris and asteroids end up here, so the ray test skips them and they can be chosen only
    // through the view cone.
    default:
        return -1;
    }
}

// The object kinds the reticle offers, visible to the player.
bool reticle_kind_ok(const object *objp)
{
    switch (objp->type) {
    case OBJ_SHIP:
        // No team test is made here: the reticle offers friendly and hostile ships alike.
        return eligible_ship(objp) && visible(objp);
    case OBJ_DEBRIS:
    case OBJ_ASTEROID:
        return visible(objp);
    case OBJ_JUMP_NODE:
        return jump_node_shown(objp) && visible(objp);
    case OBJ_WEAPON:
        return is_targetable_bomb(objp) && visible(objp);
    default:
        return false;
    }
}

// ---------------------------------------------------------------- turrets

struct turret_entry {
    ship_subsys *ss;
    float dist;
    // 1 to 4 by armament when the turret is in sight, 5 to 8 when it is not; lower comes first.
    int rank;
};

int turret_rank(const ship_subsys *ss)
{
    bool beam = false, flak = false, missile = false;
    // Adds up what all banks carry instead of stopping at the first, so a turret with both flak
    // and a beam ranks as a beam turret. Invalid weapon indices, such as those of empty banks, are
    // skipped.
    auto note = [&](int wc) {
        if (wc < 0 || wc >= MAX_WEAPON_TYPES) {
            return;
        }
        const weapon_class_info *wip = &Weapon_classes[wc];
        beam = beam || (wip->flags & WCF_BEAM);
        flak = flak || (wip->flags & WCF_FLAK);
        missile = missile || wip->subtype == WP_MISSILE;
    };
    const ship_weapon *sw = &ss->weapons;
    for (int i = 0; i < sw->num_primary_banks && i < MAX_SHIP_PRIMARY_BANKS; i++) {
        note(sw->primary_bank_weapons[i]);
    }
    for (int i = 0; i < sw->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        note(sw->secondary_bank_weapons[i]);
    }
    // Beam gives 1, flak 2, missile 3 and anything else, including no valid weapon, 4.
    return beam ? 1 : flak ? 2 : missile ? 3 : 4;
}

bool turret_before(const turret_entry &a, const turret_entry &b)
{
    // Strictly before: two turrets equal in rank and distance keep the order in which they were
    // found.
    return a.rank < b.rank || (a.rank == b.rank && a.dist < b.dist);
}

// ------------------------------------------------------------ distance cycles

// Shared by the closest-hostile/friendly and the uninspected-cargo cycles:
// the next farther (or nearer) qualifying ship than the current target,
// wrapping to the closest (next) or farthest (previous). Null: none at all.
template <typename Qualifies> object *distance_step(object *target, int next, Qualifies qualifies)
{
    // Steps are taken relative to this distance. With the target at 500 and others at 300, 700 and
    // 900, next gives 700 and previous gives 300. From 900, next finds nothing farther and wraps
    // to the closest, 300.
    const float d0 = hud_target_distance(target, player_obj);
    object *closest = nullptr, *farthest = nullptr, *candidate = nullptr;
    float closest_d = NO_DISTANCE, farthest_d = -1.0f;
    float cand_d = next ? NO_DISTANCE : 0.0f;
    for (ship_obj *so : ship_objs()) {
        object *objp = obj_at(so->objnum);
        // The current target is left out even for wrapping, so null is returned when it is the
        // only ship that qualifies.
        if (!objp || objp == target || !qualifies(objp)) {
            continue;
        }
        const float d = hud_target_distance(objp, player_obj);
        // With equal distances the ship later in the list wins, here and for the farthest.
        if (d <= closest_d) {
            closest_d = d;
            closest = objp;
        }
        if (d >= farthest_d) {
            farthest_d = d;
            farthest = objp;
        }
        if (next) {
            // The difference must be strictly positive, so a ship exactly as far away as the
            // target is reached only by wrapping.
            if (d - d0 > 0.0f && d < cand_d) {
                cand_d = d;
                candidate = objp;
            }
        } else if (d0 - d > 0.0f && d > cand_d) {
            cand_d = d;
            candidate = objp;
        }
    }
    if (candidate) {
        return candidate;
    }
    return next ? closest : farthest;
}

bool uninspected_cargo(const object *objp)
{
    if (!eligible_ship(objp) || !visible(objp)) {
        return false;
    }
    const ship *shipp = ship_of_object(objp);
    if (shipp->flags & SHIP_CARGO_REVEALED) {
        return false;
    }
    // The ship's own flag is enough; otherwise its ship type decides, and a type index outside the
    // table counts as not scannable.
    if (shipp->flags & SHIP_SCANNABLE) {
        return true;
    }
    const int type = Ship_classes[shipp->ship_class].ship_type;
    return type >= 0 && type < (int)Ship_types.size() && (Ship_types[type].ship_flags & STI_SHIP_SCANNABLE);
}

}  // namespace

// ================================================================ common tests

int hud_target_hidden_from_sensors(const object *objp)
{
    // Null is reported as not hidden, so a visible result does not prove that the object exists.
    if (!objp) {
        return 0;
    }
    // A ship flagged hidden from sensors shows on no sensor, whatever the
    // AWACS coverage.
    const ship *shipp = objp->type == OBJ_SHIP ? ship_of_object(objp) : nullptr;
    if (shipp && (shipp->flags & SHIP_HIDDEN_FROM_SENSORS)) {
        return 1;
    }
    // Without a player ship there is no sensor to judge by, so everything not flagged hidden is
    // shown.
    if (!Player_ship) {
        return 0;
    }
    // For a ship this visibility test is sufficient by itself. Failing it, the ship is judged by
    // level like other objects.
    if (objp->type == OBJ_SHIP && awacs_get_visibility(objp, Player_ship)) {
        return 0;
    }
    // Partial coverage does not count: a level of 0.9 is hidden, 1.0 is visible.
    return awacs_get_level(objp, Player_ship, 1) >= 1.0f ? 0 : 1;
}

int hud_sensors_working(object *ship_obj, int show_message)
{
    // The exemptions come before the EMP and damage tests, so skill level 0, a dead player and an
    // observer keep working targeting in spite of both.
    if (game_skill_level == 0 || game_is_player_dead()) {
        return 1;
    }
    if (game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_OBSERVER)) {
        return 1;
    }
    // An active EMP blocks targeting without message or sound, even when show_message is set.
    if (emp_active_local()) {
        return 0;
    }
    const ship *shipp = ship_of_object(ship_obj);
    if (!shipp) {
        return 1;
    }
    // Strength and disruption are separate conditions: undamaged sensors still fail while they are
    // disrupted.
    if (ship_get_subsys_type_strength(shipp, SUBSYSTEM_SENSORS) >= HUD_SENSORS_MIN_STRENGTH &&
        !ship_subsys_type_disrupted(shipp, SUBSYSTEM_SENSORS)) {
        return 1;
    }
    if (show_message) {
        hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", XSTR("Targeting is disabled due to sensors damage", 330));
        target_fail();
    }
    return 0;
}

// Returns 0 for no communication, 1 for impaired and 2 for full. Strength 0.2 gives 1, 0.3 gives
// 2, and 0.01 or a disrupted subsystem gives 0. A missing ship, skill level 0 and a dead player
// all give 2.
int hud_comm_state(ship *shipp, int show_message)
{
    if (!shipp || game_skill_level == 0 || game_is_player_dead()) {
        return 2;
    }
    const float strength = ship_get_subsys_type_strength(shipp, SUBSYSTEM_COMMUNICATION);
    if (strength > 0.01f && !ship_subsys_type_disrupted(shipp, SUBSYSTEM_COMMUNICATION)) {
        return strength < 0.3f ? 1 : 2;
    }
    if (show_message) {
        hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s",
                                XSTR("Messaging is restricted due to communications damage", 331));
    }
    return 0;
}

void hud_restore_remembered_subsys(ship *shipp)
{
    if (!shipp || !Player_ai) {
        return;
    }
    ship_subsys *ss = remembered(shipp);
    if (ss) {
        // The current target number is passed as the subsystem's parent, so this ship must already
        // be the player's target.
        ai_set_targeted_subsystem(Player_ai, ss, Player_ai->target_obj);
    } else {
        // Nothing is remembered, so any subsystem targeted until now, perhaps one on another ship,
        // is cleared.
        Player_ai->target_subsys = nullptr;
        Player_ai->target_subsys_obj = -1;
    }
}

// ================================================================ operations

static void hud_cycle_target(int team_mask, int next)
{
    if (!Player_ai) {
        return;
    }
    // The walk goes round the used-object ring once, starting after the current target and ending
    // when it is reached again. If nothing else qualifies the target stays and the failure sound
    // plays.
    object *start = current_target();
    if (!start) {
        start = &obj_used_list;
    }
    const vec3d eye = eye_position();
    for (object *objp = next ? start->next : start->prev; objp && objp != start;
         objp = next ? objp->next : objp->prev) {
        // The ring head is not an object of the world, and the walk crosses it whenever it started
        // from a real target.
        if (objp == &obj_used_list || objp == player_obj) {
            continue;
        }
        if (objp->type != OBJ_SHIP && objp->type != OBJ_WEAPON && objp->type != OBJ_JUMP_NODE) {
            continue;
        }
        if (!visible(objp)) {
            continue;
        }
        if (objp->type == OBJ_WEAPON && !is_targetable_bomb(objp)) {
            continue;
        }
        const ship *shipp = ship_of_object(objp);
        if (objp->type == OBJ_SHIP && (!shipp || (shipp->flags & Hud_target_exclude_flags))) {
            continue;
        }
        if (objp->pos.x == eye.x && objp->pos.y == eye.y && objp->pos.z == eye.z) {
            continue;
        }
        // Bombs and jump nodes are taken here, before the team test, so team_mask restricts ships
        // only. They also have no subsystems to restore.
        if (objp->type != OBJ_SHIP) {
            ai_set_target(Player_ai, OBJ_INDEX(objp));
            return;
        }
        if (!passes_iff(shipp, team_mask)) {
            continue;
        }
        set_target_ship(objp);
        return;
    }
    target_fail();
}

void hud_target_next(int team_mask)
{
    hud_cycle_target(team_mask, 1);
}

void hud_target_prev(int team_mask)
{
    hud_cycle_target(team_mask, 0);
}

void hud_cycle_closest(int hostile, int next)
{
    if (!Player_ai || !player_obj) {
        return;
    }
    // Hostile means the teams the player's team attacks; friendly means the mask of the player's
    // own team.
    const int mask = hostile ? iff_get_attack_mask(player_team()) : iff_get_mask(player_team());
    // Presses less than 1500 ms apart step on from the current target; a later one starts again at
    // the closest ship.
    const bool restart = cycle_restart(hostile ? &Closest_hostile_stamp : &Closest_friendly_stamp, 1500);
    object *target = current_target();
    if (!target || restart) {
        hud_target_closest(mask, -1, 1, 0, 0);
        return;
    }
    object *pick = distance_step(target, next, [mask](object *objp) {
        const ship *shipp = ship_of_object(objp);
        // Cargo and nav buoys are left out of the stepping, and sensor visibility is tested last.
        return eligible_ship(objp) && passes_iff(shipp, mask) && !(class_flags(shipp) & (SCF_CARGO | SCF_NAVBUOY)) &&
               visible(objp);
    });
    if (!pick) {
        target_fail();
        return;
    }
    set_target_ship(pick);
}

int hud_target_closest(int team_mask, int attacked_objnum, int play_fail_sound, int fighters_only,
                       int turrets_at_attacked)
{
    if (!Player_ai || !player_obj) {
        return 0;
    }
    // -1 stands for the player. Passing the player's own object number resolves to the same
    // pointer, so both behave alike below.
    object *attacked = attacked_objnum == -1 ? player_obj : obj_at(attacked_objnum);
    // Looking for attackers of another object needs an existing target and an eligible ship as
    // that object.
    if (attacked != player_obj && (!current_target() || !attacked || !eligible_ship(attacked))) {
        if (play_fail_sound) {
            target_fail();
        }
        return 0;
    }
    const int attacked_idx = OBJ_INDEX(attacked);
    object *best = nullptr;
    float best_d = NO_DISTANCE;
    bool best_by_turret = false;
    for (ship_obj *so : ship_objs()) {
        object *objp = obj_at(so->objnum);
        ship *shipp = ship_of_object(objp);
        if (!shipp || !passes_iff(shipp, team_mask) || !eligible_ship(objp)) {
            continue;
        }
        const int type = Ship_classes[shipp->ship_class].ship_type;
        // Only a valid type without the threat flag excludes a ship; a type index outside the
        // table lets it through.
        if (type >= 0 && type < (int)Ship_types.size() && !(Ship_types[type].hud_flags & STI_HUD_TARGET_AS_THREAT)) {
            continue;
        }
        if (!visible(objp)) {
            continue;
        }
        const uint cf = class_flags(shipp);
        if (fighters_only && !(cf & (SCF_FIGHTER | SCF_BOMBER))) {
            continue;
        }
        float d = NO_DISTANCE;
        bool turret_found = false;
        // A big ship is measured to its nearest live turret instead of its centre, since its
        // centre may be far away while its guns are close.
        if (cf & BIG_SHIP_CLASS_FLAGS) {
            for (ship_subsys *ss = subsys_first(shipp); ss; ss = subsys_next(shipp, ss)) {
                if (!subsys_targetable(ss) || subsys_type(ss) != SUBSYSTEM_TURRET || ss->current_hits <= 0.0f) {
                    continue;
                }
                const bool at_attacked = ss->turret_enemy_objnum == attacked_idx;
                if (attacked != player_obj && !at_attacked) {
                    continue;
                }
                // Set before the aim test below. With turrets_at_attacked, a ship whose turrets
                // all aim elsewhere therefore keeps d at NO_DISTANCE, skips the centre distance
                // and cannot win the comparison.
                turret_found = true;
                if (turrets_at_attacked && !at_attacked) {
                    continue;
                }
                vec3d pos;
                hud_subsys_world_pos(objp, ss, &pos);
                const float td = vec3d_dist_quick(&pos, &player_obj->pos);
                if (td <= d) {
                    d = td;
                }
            }
        }
        // Without a usable turret the ship competes by its centre. If the attacked object is not
        // the player, the ship's AI must also have it as target and, when game_is_normal() holds,
        // be in one of the combat modes.
        if (!turret_found) {
            if (attacked != player_obj) {
                if (shipp->ai_index < 0) {
                    continue;
                }
                const ai_info *aip = &Ai_info[shipp->ai_index];
                if (aip->target_obj != attacked_idx) {
                    continue;
                }
                if (game_is_normal()) {
                    const int m = aip->mode;
                    if (!(m == AI_MODE_CHASE || m == AI_MODE_EVADE || m == AI_MODE_AVOID || m == AI_MODE_EVADE_WEAPON ||
                          m == AI_MODE_STRAFE)) {
                        continue;
                    }
                }
            }
            d = vec3d_dist_quick(&objp->pos, &player_obj->pos);
        }
        // Strictly nearer wins, so of two equally near ships the first in the list is kept.
        if (d < best_d) {
            best_d = d;
            best = objp;
            best_by_turret = turret_found;
        }
    }
    if (!best) {
        if (play_fail_sound) {
            target_fail();
        }
        return 0;
    }
    ai_set_target(Player_ai, OBJ_INDEX(best));
    ship *bship = ship_of_object(best);
    // A remembered subsystem is kept unless the caller asked for turrets aiming at the attacked
    // object, in which case the turret replaces it.
    if (best_by_turret && (!remembered(bship) || turrets_at_attacked)) {
        hud_cycle_live_turret(1, 1, turrets_at_attacked);
        remember_subsys(bship, Player_ai->target_subsys);
    } else {
        hud_restore_remembered_subsys(bship);
    }
    return 1;
}

void hud_auto_target_check()
{
    // Nothing is chosen during the first two frames or while the player is dead.
    if (!Player_ai || !player_obj || game_frame_count < 2 || game_is_player_dead()) {
        return;
    }
    const int mask = iff_get_attack_mask(player_team());
    // Tries fighters and bombers first, then any hostile, then asteroids, with the failure sound
    // off for the first two. Each stage is judged by whether a target exists afterwards, so a
    // target held from before also ends the search.
    hud_target_closest(mask, OBJ_INDEX(player_obj), 0, 1, 0);
    if (current_target()) {
        return;
    }
    hud_target_closest(mask, -1, 0, 0, 0);
    if (current_target()) {
        return;
    }
    asteroid_target_nearest_threat();
}

// Sorts the target's live, armed turrets by sight, armament and distance and takes the best one or
// steps from the current one. With automatic set it makes no failure sound and takes the best. The
// pick is targeted and remembered for the ship.
void hud_cycle_live_turret(int next, int automatic, int only_at_player)
{
    if (!Player_ai) {
        return;
    }
    object *target = current_target();
    ship *shipp = ship_of_object(target);
    if (!shipp) {
        if (!automatic) {
            target_fail();
        }
        return;
    }
    // Stepping makes sense only from a turret; with another subsystem or none targeted, the cycle
    // begins at the best one.
    bool restart = automatic || subsys_type(Player_ai->target_subsys) != SUBSYSTEM_TURRET;
    if (!automatic) {
        // The call stands first in the condition so the stamp is re-armed even when restart is
        // already true.
        restart = cycle_restart(&Live_turret_stamp, 1000) || restart;
    }
    const vec3d eye = eye_position();
    turret_entry list[HUD_LIVE_TURRET_MAX];
    int count = 0;
    for (ship_subsys *ss = subsys_first(shipp); ss; ss = subsys_next(shipp, ss)) {
        if (count >= HUD_LIVE_TURRET_MAX) {
            break;  // the buffer is full: the rest are not offered
        }
        if (!subsys_targetable(ss) || subsys_type(ss) != SUBSYSTEM_TURRET || ss->current_hits <= 0.0f) {
            continue;
        }
        // A turret without any weapon bank is no threat and is not offered.
        if (ss->weapons.num_primary_banks <= 0 && ss->weapons.num_secondary_banks <= 0) {
            continue;
        }
        if (only_at_player && ss->turret_enemy_objnum != player_objnum()) {
            continue;
        }
        vec3d pos, dir;
        hud_subsys_world_pos(target, ss, &pos);
        const float dist = vec3d_normalized_dir(&dir, &pos, &eye);
        const bool in_sight = ship_subsys_in_line_of_sight(target, ss, &eye, &pos, 0);
        // On a fresh manual press the turret the player is pointing at wins at once, regardless of
        // rank. The first one found in the ship's list within about 3 degrees and in sight is
        // taken.
        if (!automatic && restart && !only_at_player && vec3d_dot(&dir, player_forward()) > TURRET_AIM_DOT &&
            in_sight) {
            ai_set_targeted_subsystem(Player_ai, ss, OBJ_INDEX(target));
            remember_subsys(shipp, ss);
            return;
        }
        // Adding 4 puts every turret out of sight behind all those in sight: a hidden beam turret
        // has 5, a visible one with plain guns 4.
        turret_entry e = {ss, dist, turret_rank(ss) + (in_sight ? 0 : 4)};
        // Stable insertion by rank, then distance.
        int at = count;
        // Shifts worse entries up by one. The check at the top of the loop guarantees count is
        // below the limit, so writing at index count stays inside the array.
        while (at > 0 && turret_before(e, list[at - 1])) {
            list[at] = list[at - 1];
            at--;
        }
        list[at] = e;
        count++;
    }
    if (count == 0) {
        if (!automatic) {
            target_fail();
        }
        return;
    }
    int pick = 0;
    if (!restart && count > 1) {
        // If the targeted turret is no longer listed, for example because it was destroyed,
        // stepping proceeds as if the best one were current.
        int cur = 0;
        for (int i = 0; i < count; i++) {
            if (list[i].ss == Player_ai->target_subsys) {
                cur = i;
                break;
            }
        }
        // Adding count - 1 keeps the index from going negative: with 3 turrets and cur 0, previous
        // gives 2.
        pick = next ? (cur + 1) % count : (cur + count - 1) % count;
    }
    ai_set_targeted_subsystem(Player_ai, list[pick].ss, OBJ_INDEX(target));
    remember_subsys(shipp, list[pick].ss);
}

void hud_auto_pick_turret()
{
    hud_cycle_live_turret(1, 1, 0);
}

// Walks the ship's subsystem ring once from the targeted subsystem. Turrets are skipped, since
// hud_cycle_live_turret cycles those, but a targeted turret still serves as starting point.
static void hud_cycle_subsys(int next)
{
    if (!Player_ai) {
        return;
    }
    object *target = current_target();
    if (!target) {
        hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", XSTR("No target selected.", 322));
        target_fail();
        return;
    }
    ship *shipp = ship_of_object(target);
    if (!shipp) {
        target_fail();
        return;
    }
    ship_subsys *head = subsys_head(shipp);
    // The targeted subsystem must belong to this ship's ring, otherwise the walk would not pass
    // this head. With none targeted the head itself is the start and ends the loop.
    ship_subsys *start = Player_ai->target_subsys ? Player_ai->target_subsys : head;
    for (ship_subsys *ss = next ? start->next : start->prev; ss && ss != start; ss = next ? ss->next : ss->prev) {
        if (ss == head || subsys_type(ss) == SUBSYSTEM_TURRET || !subsys_targetable(ss)) {
            continue;
        }
        ai_set_targeted_subsystem(Player_ai, ss, OBJ_INDEX(target));
        remember_subsys(shipp, ss);
        return;
    }
    target_fail();
}

void hud_target_subsys_next()
{
    hud_cycle_subsys(1);
}

void hud_target_subsys_prev()
{
    hud_cycle_subsys(0);
}

// Adds cone candidates to whatever Reticle_current already holds, which keeps the ray hits of
// hud_target_in_reticle in front, then targets the object reticle_pick returns.
static void hud_target_in_view_cone()
{
    const vec3d eye = eye_position();
    for (object *objp = obj_used_list.next; objp && objp != &obj_used_list; objp = objp->next) {
        if (objp == player_obj || !reticle_kind_ok(objp)) {
            continue;
        }
        // An object exactly at the eye has no direction, so there is nothing to normalize.
        if (objp->pos.x == eye.x && objp->pos.y == eye.y && objp->pos.z == eye.z) {
            continue;
        }
        vec3d dir;
        vec3d_normalized_dir(&dir, &objp->pos, &eye);
        const float dot = vec3d_dot(&dir, player_forward());
        if (dot > RETICLE_CONE_DOT) {
            reticle_add_cone(objp, dot);
        }
    }
    object *pick = reticle_pick();
    if (!pick) {
        target_fail();
        return;
    }
    if (pick->type == OBJ_SHIP) {
        set_target_ship(pick);
    } else {
        ai_set_target(Player_ai, OBJ_INDEX(pick));
    }
}

void hud_target_in_reticle()
{
    if (!Player_ai || !player_obj) {
        return;
    }
    // The candidates are rebuilt on each press while the chosen list survives, and that is what
    // makes repeated presses step through the objects in view.
    reticle_list_clear(&Reticle_current);
    // Keeps the chosen list alive for another 750 ms; hud_reticle_lists_frame empties it once the
    // stamp runs out.
    Reticle_stamp = timestamp(750);
    const vec3d eye = eye_position();
    vec3d end;
    vec3d_scale_add(&end, &eye, player_forward(), RETICLE_RAY_LENGTH);
    for (object *objp = obj_used_list.next; objp && objp != &obj_used_list; objp = objp->next) {
        if (objp == player_obj || !reticle_kind_ok(objp)) {
            continue;
        }
        const int model_num = reticle_model_of(objp);
        if (model_num < 0) {
            continue;
        }
        model_reset_instance(model_num);
        model_collision_query q = {};
        q.model_num = model_num;
        q.submodel_num = -1;
        q.orientation = &objp->orient;
        q.position = &objp->pos;
        q.ray_start = &eye;
        q.ray_end = &end;
        q.flags = MC_TEST_MODEL;
        if (model_collide(&q)) {
            // The squared distance is enough, because it is only used for ordering among ray hits.
            reticle_add_hit(objp, vec3d_dist_squared(&eye, &q.hit_world));
        }
    }
    hud_target_in_view_cone();
}

void hud_target_subsys_in_reticle()
{
    if (!Player_ai) {
        return;
    }
    if (!current_target()) {
        // With no target yet, the view cone supplies one first, so a single press can choose both
        // a ship and its subsystem.
        hud_target_in_view_cone();
    }
    object *target = current_target();
    if (!target) {
        target_fail();
        return;
    }
    ship *shipp = ship_of_object(target);
    if (!shipp || (shipp->flags & Hud_target_exclude_flags)) {
        return;
    }
    const vec3d eye = eye_position();
    ship_subsys *best = nullptr;
    // Below any dot product of unit vectors, so the first targetable subsystem becomes the initial
    // best.
    float best_dot = -2.0f;
    for (ship_subsys *ss = subsys_first(shipp); ss; ss = subsys_next(shipp, ss)) {
        // There is no test on type, so turrets can be chosen here, unlike in hud_cycle_subsys.
        if (!subsys_targetable(ss)) {
            continue;
        }
        vec3d pos, dir;
        hud_subsys_world_pos(target, ss, &pos);
        vec3d_normalized_dir(&dir, &pos, &eye);
        const float dot = vec3d_dot(&dir, player_forward());
        if (dot > best_dot) {
            best_dot = dot;
            best = ss;
        }
    }
    // The subsystem nearest the centre must still lie within the cone; otherwise the present one
    // is left as it is.
    if (!best || best_dot <= RETICLE_CONE_DOT) {
        target_fail();
        return;
    }
    ai_set_targeted_subsystem(Player_ai, best, OBJ_INDEX(target));
    hud_message_printf_from(HUD_SOURCE_HIDDEN, XSTR("Targeting subsystem %s.", 323),
                            best->system_info ? best->system_info->name : "");
    remember_subsys(shipp, best);
}

void hud_reticle_lists_frame()
{
    for (reticle_candidate *rc : ring_each(&Reticle_current)) {
        // Entries hold plain object pointers that reticle_pick dereferences, so those of dying
        // objects are removed here.
        if (rc->objp->flags & OBJ_FLAG_SHOULD_BE_DEAD) {
            reticle_unlink(rc);
        }
    }
    // After 750 ms without a reticle press the chosen objects are forgotten, and the next press
    // begins at the best candidate again.
    if (stamp_expired(Reticle_stamp)) {
        reticle_list_clear(&Reticle_chosen);
        Reticle_stamp = timestamp(750);
    }
}

void hud_transmit_ring_reset()
{
    for (transmit_entry &e : Transmit_ring) {
        // -1 marks an empty slot, which the transmitter cycle skips.
        e.objnum = -1;
        e.objsig = -1;
    }
    Transmit_write = 0;
    Transmit_slot = 0;
    Transmit_stamp = timestamp(0);
}

void hud_transmit_ring_add(int shipnum)
{
    // A bad ship number or a ship without a valid object is ignored and leaves the ring as it was.
    if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0 || Ships[shipnum].objnum >= MAX_OBJECTS) {
        return;
    }
    const int objnum = Ships[shipnum].objnum;
    Transmit_ring[Transmit_write].objnum = objnum;
    Transmit_ring[Transmit_write].objsig = obj_array[objnum].signature;
    // Once the ring is full, the oldest entry is the one overwritten.
    Transmit_write = (Transmit_write + 1) % HUD_TRANSMIT_RING_SIZE;
}

void hud_cycle_last_transmitter()
{
    if (!Player_ai) {
        return;
    }
    if (Transmit_slot < 0 || stamp_expired(Transmit_stamp)) {
        // The newest entry is one behind the write position. Adding the ring size first keeps the
        // index from being negative when the write position is 0.
        Transmit_slot = (Transmit_write + HUD_TRANSMIT_RING_SIZE - 1) % HUD_TRANSMIT_RING_SIZE;
    }
    Transmit_stamp = timestamp(1500);
    bool saw_target = false;
    int slot = Transmit_slot;
    // Visits each slot at most once, from newer to older, wrapping at the start of the array.
    for (int n = 0; n < HUD_TRANSMIT_RING_SIZE; n++, slot = (slot + HUD_TRANSMIT_RING_SIZE - 1) % HUD_TRANSMIT_RING_SIZE) {
        const transmit_entry &e = Transmit_ring[slot];
        if (e.objnum < 0 || e.objnum >= MAX_OBJECTS) {
            continue;
        }
        if (e.objnum == Player_ai->target_obj) {
            // The current target is passed over but noted, so that no failure sound plays when it
            // is the only usable sender.
            saw_target = true;
            continue;
        }
        object *objp = &obj_array[e.objnum];
        const ship *shipp = ship_of_object(objp);
        // A changed signature means the slot now holds another object, so the entry is stale.
        if (objp->signature != e.objsig || !shipp || (shipp->flags & Hud_target_exclude_flags)) {
            continue;
        }
        // The next press within 1500 ms continues with the entry before this one.
        Transmit_slot = (slot + HUD_TRANSMIT_RING_SIZE - 1) % HUD_TRANSMIT_RING_SIZE;
        // A sender hidden from sensors uses up the press: the target stays and the following press
        // goes on to the next older entry.
        if (visible(objp)) {
            set_target_restore(objp);
        }
        return;
    }
    Transmit_slot = -1;
    if (!saw_target) {
        target_fail();
    }
}

void hud_target_newest_ship()
{
    if (!Player_ai) {
        return;
    }
    object *target = current_target();
    const ship *tship = ship_of_object(target);
    const bool restart = cycle_restart(&Newest_ship_stamp, 1500);
    // Upper bound for the creation time. The largest unsigned value admits every ship, so a
    // missing ship target or an expired stamp starts at the newest.
    const uint t0 = (!tship || restart) ? 0xFFFFFFFFu : (uint)tship->create_time;
    object *best = nullptr;
    uint best_t = 0;
    for (ship_obj *so : ship_objs()) {
        object *objp = obj_at(so->objnum);
        if (!objp || objp == target || !eligible_ship(objp) || !visible(objp)) {
            continue;
        }
        const ship *shipp = ship_of_object(objp);
        if (class_flags(shipp) & SCF_NAVBUOY) {
            continue;
        }
        const uint t = (uint)shipp->create_time;
        // Keeps the latest creation time not above the bound. With ships created at 10, 20 and 30,
        // quick presses give 30, 20, 10 and then the failure sound.
        if (t <= t0 && (!best || t >= best_t)) {
            best = objp;
            best_t = t;
        }
    }
    if (!best) {
        target_fail();
        return;
    }
    set_target_ship(best);
}

void hud_target_targets_target()
{
    if (!Player_ai) {
        return;
    }
    object *target = current_target();
    const ship *tship = ship_of_object(target);
    if (!tship) {
        target_fail();
        return;
    }
    if (!visible(target)) {
        target_fail();
        return;
    }
    // Without an AI record the ship has no target to read.
    if (tship->flags & Hud_target_exclude_flags || tship->ai_index < 0) {
        target_fail();
        return;
    }
    object *tt = obj_at(Ai_info[tship->ai_index].target_obj);
    // If the target is aiming at the player there is nothing new to select.
    if (!tt || tt == player_obj) {
        target_fail();
        return;
    }
    ai_set_target(Player_ai, OBJ_INDEX(tt));
    // The target's target may be something other than a ship, and then there is no subsystem to
    // settle.
    if (tt->type == OBJ_SHIP) {
        ship_epilogue(tt);
    }
}

// With -1 any support ship of the player's team will do, and a message appears if there is none. A
// valid object number restricts the choice to ships whose AI goal is that object and makes failure
// silent. Returns 1 when a target was set.
int hud_target_closest_repair_ship(int serviced_objnum)
{
    if (!Player_ai || !player_obj) {
        return 0;
    }
    object *best = nullptr;
    float best_d = NO_DISTANCE;
    for (ship_obj *so : ship_objs()) {
        object *objp = obj_at(so->objnum);
        const ship *shipp = ship_of_object(objp);
        if (!shipp || !eligible_ship(objp) || !(class_flags(shipp) & SCF_SUPPORT)) {
            continue;
        }
        // Compares the team directly instead of using a mask; in a dogfight the team does not
        // matter.
        if (!is_dogfight() && shipp->team != player_team()) {
            continue;
        }
        if (!visible(objp)) {
            continue;
        }
        if (serviced_objnum >= 0 && (shipp->ai_index < 0 || Ai_info[shipp->ai_index].goal_obj != serviced_objnum)) {
            continue;
        }
        const float d = hud_target_distance(objp, player_obj);
        if (d <= best_d) {
            best_d = d;
            best = objp;
        }
    }
    if (!best) {
        if (serviced_objnum == -1) {
            hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s",
                                    XSTR("No support ships in area.  Use messaging to call one in.", 332));
        }
        return 0;
    }
    set_target_restore(best);
    return 1;
}

// Starting point of the cargo cycle. Unlike distance_step it also considers the current target, so
// the closest uninspected ship may be the one already selected.
static void hud_target_closest_uninspected_cargo()
{
    object *best = nullptr;
    float best_d = NO_DISTANCE;
    for (ship_obj *so : ship_objs()) {
        object *objp = obj_at(so->objnum);
        if (!objp || !uninspected_cargo(objp)) {
            continue;
        }
        const float d = hud_target_distance(objp, player_obj);
        if (d <= best_d) {
            best_d = d;
            best = objp;
        }
    }
    if (!best) {
        target_fail();
        return;
    }
    set_target_restore(best);
}

void hud_cycle_uninspected_cargo(int next)
{
    if (!Player_ai || !player_obj) {
        return;
    }
    const bool restart = cycle_restart(&Cargo_cycle_stamp, 1500);
    object *target = current_target();
    if (!target || restart) {
        hud_target_closest_uninspected_cargo();
        return;
    }
    object *pick = distance_step(target, next, [](object *objp) { return uninspected_cargo(objp); });
    if (!pick) {
        target_fail();
        return;
    }
    set_target_restore(pick);
}

void hud_cycle_hostile_bomb(object *owner_obj, int next)
{
    ship *owner = ship_of_object(owner_obj);
    if (!owner || owner->ai_index < 0) {
        return;
    }
    // The choice is written to the owner's AI record, not necessarily the player's.
    ai_info *aip = &Ai_info[owner->ai_index];
    object *target = obj_at(aip->target_obj);
    const int team = owner->team;

    // Bombs first, in the missile list.
    missile_obj *mstart = &Missile_obj_list;
    // Continues from the missile now targeted; with any other target, or without a list node for
    // it, the walk starts at the list head.
    if (target && is_missile(target)) {
        missile_obj *node = missile_obj_by_index(Weapons[target->instance].missile_list_index);
        if (node) {
            mstart = node;
        }
    }
    for (missile_obj *mo = next ? mstart->next : mstart->prev; mo && mo != mstart; mo = next ? mo->next : mo->prev) {
        if (mo == &Missile_obj_list) {
            continue;
        }
        object *objp = obj_at(mo->objnum);
        if (objp && is_targetable_bomb(objp) && iff_attacks(team, obj_team(objp)) && visible(objp)) {
            ai_set_target(aip, OBJ_INDEX(objp));
            return;
        }
    }

    // Then bombers and ships targetable as bombs.
    auto bomb_like = [](object *objp) {
        const ship *shipp = ship_of_object(objp);
        // A bomber qualifies by class, any other ship by its object flag.
        return shipp && ((class_flags(shipp) & SCF_BOMBER) || (objp->flags & OBJ_FLAG_TARGETABLE_AS_BOMB));
    };
    ship_obj *sstart = Ship_obj_list.next;
    if (target && bomb_like(target)) {
        for (ship_obj *so : ship_objs()) {
            if (so->objnum == OBJ_INDEX(target)) {
                sstart = so;
                break;
            }
        }
    }
    // No ships in the list, so there is nothing to step through.
    if (!sstart || sstart == &Ship_obj_list) {
        target_fail();
        return;
    }
    for (ship_obj *so = next ? sstart->next : sstart->prev; so && so != sstart; so = next ? so->next : so->prev) {
        if (so == &Ship_obj_list) {
            continue;
        }
        object *objp = obj_at(so->objnum);
        const ship *shipp = ship_of_object(objp);
        if (!shipp || !iff_attacks(team, shipp->team) || !visible(objp) || !bomb_like(objp) ||
            (shipp->flags & Hud_target_exclude_flags)) {
            continue;
        }
        ai_set_target(aip, OBJ_INDEX(objp));
        return;
    }
    target_fail();
}

void hud_target_random_ship()
{
    const int shipnum = ship_random_unflagged_ship();
    if (shipnum < 0 || !Player_ai) {
        return;
    }
    object *objp = obj_at(Ships[shipnum].objnum);
    if (!objp || !visible(objp)) {
        return;
    }
    // If the random choice falls on the player's own ship, the target is cleared instead.
    ai_set_target(Player_ai, objp == player_obj ? -1 : OBJ_INDEX(objp));
}

void hud_cease_subsys_targeting(int show_message)
{
    object *target = current_target();
    if (!target || !Player_ai) {
        return;
    }
    // The memory has to go too, or the next hud_restore_remembered_subsys would bring the
    // subsystem back. For a target that is not a ship this does nothing.
    remember_subsys(ship_of_object(target), nullptr);
    Player_ai->target_subsys = nullptr;
    Player_ai->target_subsys_obj = -1;
    if (show_message) {
        hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", XSTR("Deactivating sub-system targeting", 324));
    }
    missile_lock_stop_locking_sound();
    hud_lock_reset(1.0f);
}

void hud_targeting_off()
{
    if (Player_ai) {
        ai_set_target(Player_ai, -1);
    }
    // Player and Player_ai are tested separately, so each is cleaned up even when the other is
    // missing.
    if (Player) {
        Player->flags &= ~PLAYER_FLAG_AUTO_TARGET;
    }
    hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", XSTR("Deactivating targeting system", 325));
    hud_lock_reset(1.0f);
}

void hud_note_target_docked(object *objp)
{
    // Only a docked object that is the present target sets off the flash, the same one a new
    // docked target gets in hud_target_change_check.
    if (objp && Player_ai && obj_is_docked(objp) && OBJ_INDEX(objp) == Player_ai->target_obj) {
        target_monitor_flash_start(5, 2000);
    }
}

// ================================================================ per frame

void hud_target_change_check()
{
    if (!Player_ai || !Player) {
        return;
    }
    // Changes are found by comparing the AI record with the last_* values stored at the end of the
    // previous run, so a switch made through any path is noticed here.
    ai_info *aip = Player_ai;
    if (aip->target_subsys != aip->last_target_subsys) {
        Player->target_subsys_in_view = -1;
    }
    object *target = current_target();
    float speed = target ? target->phys_info.speed : 0.0f;
    if (aip->target_obj == aip->last_target) {
        // 1 means closing, 0 receding and 2 steady within 0.01. From 500 to 499.5 gives 1, because
        // 499.99 is above 499.5.
        aip->target_distance_trend = aip->last_target_distance - 0.01f > aip->target_distance   ? 1
                                     : aip->target_distance > aip->last_target_distance + 0.01f ? 0
                                                                                               : 2;
        // Same scheme for speed: 1 is slowing, 0 is speeding up, 2 is steady.
        aip->target_speed_trend = aip->last_target_speed - 0.01f > speed   ? 1
                                  : speed > aip->last_target_speed + 0.01f ? 0
                                                                           : 2;
        // With automatic matching on, matching is switched on again if it has been dropped while
        // the target stayed the same.
        if ((Player->flags & PLAYER_FLAG_AUTO_MATCH) && !(Player->flags & PLAYER_FLAG_MATCH_SPEED)) {
            player_toggle_speed_match(nullptr, nullptr, nullptr);
        }
    } else {
        if (target) {
            play_game_sound(HUD_SND_TARGET_ACQUIRED);
        }
        const int set = Player->current_hotkey_set;
        // The current hotkey set stays selected only while the new target is one of its members;
        // losing the target deselects it as well.
        if (set >= 0 && set < MAX_KEYED_TARGETS && target) {
            bool member = false;
            const hotkey_node *head = &Player->hotkey_sets[set];
            for (const hotkey_node *n = head->next; n && n != head; n = n->next) {
                if (n->target_obj == target) {
                    member = true;
                    break;
                }
            }
            if (!member) {
                Player->current_hotkey_set = -1;
            }
        } else if (set >= 0 && !target) {
            Player->current_hotkey_set = -1;
        }
        player_stop_scan_sound();
        hud_shield_hit_state_reset(0);
        target_monitor_new_target_flashes();
        target_monitor_flash_start(0, 1400);
        hud_gauge_popup_start(HUD_GAUGE_TARGET_HULL_SHIELD, 4000);
        Player->cargo_inspect_time = 0;
        Player->lock_subsys = nullptr;
        Player->lock_subsys_parent = -1;
        aip->target_distance_trend = 2;
        aip->target_speed_trend = 2;
        if (Player->flags & PLAYER_FLAG_AUTO_MATCH) {
            // Cleared first so that the toggle starts from the off state and matches the new
            // target.
            Player->flags &= ~PLAYER_FLAG_MATCH_SPEED;
            player_toggle_speed_match(nullptr, nullptr, nullptr);
        } else {
            Player->flags &= ~PLAYER_FLAG_MATCH_SPEED;
        }
        hud_lock_reset(1.0f);
        // Restores the subsystem for this ship, which also covers target changes made without
        // going through the selection operations above.
        if (ship *tship = ship_of_object(target)) {
            hud_restore_remembered_subsys(tship);
        }
        // The flash belonging to the previous target is stopped before it may start again for a
        // docked new one.
        target_monitor_flash_stop(5);
        if (target && obj_is_docked(target)) {
            target_monitor_flash_start(5, 2000);
        }
        // The new target's speed is recorded as 0, so on the next frame a target moving at 50 is
        // reported as speeding up.
        speed = 0.0f;
    }
    // Must come after the comparisons and the subsystem restore, so that the next frame compares
    // with the final state of this one.
    aip->last_target_distance = aip->target_distance;
    aip->last_target_speed = speed;
    aip->last_target = aip->target_obj;
    aip->last_target_subsys = aip->target_subsys;
}

void hud_targeting_level_init()
{
    if (Player_ai) {
        ai_set_target(Player_ai, -1);
        // Matches the cleared target, so the first change check of the level does not take "no
        // target" for a switch.
        Player_ai->last_target = -1;
        Player_ai->last_target_subsys = nullptr;
        Player_ai->last_target_distance = 0.0f;
        Player_ai->last_target_speed = 0.0f;
        Player_ai->target_distance = 0.0f;
        Player_ai->target_distance_trend = 2;
        Player_ai->target_speed_trend = 2;
    }
    missile_lock_level_init();
    // Pool and list heads have to be reset together: wiping the entries destroys their links, and
    // the heads must then become empty rings before any list operation.
    for (reticle_candidate &rc : Reticle_pool) {
        rc = reticle_candidate{};
    }
    ring_init(&Reticle_current);
    ring_init(&Reticle_chosen);
    Reticle_stamp = 1;
    Closest_hostile_stamp = timestamp(0);
    Closest_friendly_stamp = timestamp(0);
    Cargo_cycle_stamp = timestamp(0);
    Newest_ship_stamp = timestamp(0);
    Live_turret_stamp = timestamp(0);
    hud_transmit_ring_reset();
    hotkey_sets_level_reset();
    hud_targeting_indicators_init();
    hud_weapon_gauges_level_init();
}
