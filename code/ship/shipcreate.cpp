// Ship records: the static tables, level start and shutdown, creation and
// deletion, the link of a ship to its class (physics, subsystem instances,
// weapon banks), the engine and subsystem sounds and the ship type counts.

#include "ship/ship.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "globalincs/linklist.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "model/modelanim.h"
#include "object/objectsnd.h"
#include "physics/physics.h"
#include "sexp/sexp.h"
#include "ship/ets.h"
#include "ship/ship_internal.h"
#include "ship/shipcontrails.h"
#include "ship/shipfx.h"
#include "ship/shiprender.h"
#include "weapon/weapon.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Keeps the ship records, and what is tied to them, from level start to deletion. ship_level_init
// rebuilds the subsystem pool, the ship-object list and the wings. ship_create claims a free slot,
// loads the model, makes the object and AI slot, fits the banks, fills the record from its class
// and, near the end, links a node into Ship_obj_list; ship_delete gives these back. Subsystem
// instances move between the free list and the ships' own lists. An objnum of -1 marks a free
// slot, and running list walks are registered so that a deletion can move them on.
ship_obj Ship_objs[MAX_SHIPS];
ship_subsys Ship_subsys_pool[MAX_SHIP_SUBSYS_POOL];
ship_subsys Ship_subsys_free_list;
exited_ship_entry Exited_ships[MAX_EXITED_SHIPS];
int Num_exited_ships = 0;
// Indexed by ship type and grown on demand by ship_type_counts_entry, so its size says nothing
// about how many types exist.
std::vector<ship_counts> Ship_type_counts;

// The game sounds of the big engine subsystems, by name.
#define SHIP_SND_ENGINE_LARGE 71
#define SHIP_SND_ENGINE_HUGE 75

// Afterburner trails start at thruster points facing backwards at least
// this much.
#define SHIP_AB_TRAIL_MIN_BACKWARD (-0.5f)

// ------------------------------------------------------------ list helpers

// The innermost running ship-object walk; each links to the one it
// interrupted.
static ship_obj_walk *Ship_obj_walks = nullptr;

// A walk holds the node it will visit next and registers itself as the innermost one. Nested loops
// over the ships therefore form a chain that ship_obj_unlink can follow.
ship_obj_walk::ship_obj_walk() : next(Ship_obj_list.next), outer(Ship_obj_walks)
{
    Ship_obj_walks = this;
}

// Searches the chain instead of just dropping its first entry, so a walk that is not the innermost
// one can end without cutting off the others.
ship_obj_walk::~ship_obj_walk()
{
    for (ship_obj_walk **link = &Ship_obj_walks; *link; link = &(*link)->outer) {
        if (*link == this) {
            *link = outer;
            break;
        }
    }
}

void ship_obj_unlink(ship_obj *so)
{
    if (ring_is_linked(so)) {
        // Every running walk about to visit this node is moved to its successor before the links
        // go. With A, B, C in the list and a walk at A, its next is B; unlinking B makes it C.
        for (ship_obj_walk *walk = Ship_obj_walks; walk; walk = walk->outer) {
            if (walk->next == so) {
                walk->next = so->next;
            }
        }
        ring_remove(so);
    }
    // Cleared even for a node that was not linked, because a flags value without SHIP_OBJ_USED is
    // what makes the slot available to ship_obj_link.
    so->flags = 0;
}

// Moves every subsystem of the ship, in list order, to the tail of the
// pool's free list.
static void ship_return_subsystems(ship *shipp)
{
    ship_subsys *head = &shipp->subsys_list;
    // A head that was never linked has nothing to give back; it is only made into an empty ring,
    // so that later appends work.
    if (!ring_is_linked(head)) {
        ring_init(head);
        return;
    }
    // The first record is taken off until the head points to itself. Returned records go to the
    // tail while ship_subsys_take takes from the front, so a record just given back is the last
    // one to be used again.
    while (head->next != head) {
        ship_subsys *ss = head->next;
        ring_remove(ss);
        ring_append(&Ship_subsys_free_list, ss);
    }
}

// --------------------------------------------------------- static set-up

namespace {

// Builds the ship module's fixed tables before the entry point: every
// subsystem record's animation state, each ship's list head and built-in
// turret record, the empty exited-ships list; undoes it at exit.
struct ship_static_tables {
    // Static storage starts as zeros, and 0 is a valid object index, so the -1 values must be
    // written before anything searches for a free ship slot.
    ship_static_tables()
    {
        for (ship &s : Ships) {
            s.objnum = -1;
            s.ai_index = -1;
            s.ship_list_index = -1;
            ring_init(&s.subsys_list);
            model_anim_state_init(&s.subsys_list.anim_state);
            model_anim_state_init(&s.fighter_beam_turret_data.anim_state);
        }
        for (ship_subsys &ss : Ship_subsys_pool) {
            model_anim_state_init(&ss.anim_state);
        }
        // The free list is still empty at this point. ship_level_init chains the pool onto it, and
        // a subsystem taken before that would end in the error of ship_subsys_take.
        ring_init(&Ship_subsys_free_list);
        for (exited_ship_entry &e : Exited_ships) {
            e.obj_signature = -1;
            e.ship_class = -1;
        }
    }
    // Ends the animation states only. The memory the ships own is released by
    // ship_free_all_ship_records or at the next level start.
    ~ship_static_tables()
    {
        for (ship &s : Ships) {
            model_anim_state_destroy(&s.subsys_list.anim_state);
            model_anim_state_destroy(&s.fighter_beam_turret_data.anim_state);
        }
        for (ship_subsys &ss : Ship_subsys_pool) {
            model_anim_state_destroy(&ss.anim_state);
        }
        Ship_type_counts.clear();
        // Clearing alone keeps the vector's memory; this asks for it to be given back as well.
        Ship_type_counts.shrink_to_fit();
    }
};

// Statics of one source file are destroyed in reverse order of definition. Ship_type_counts is
// defined above, so it still exists when this destructor clears it.
ship_static_tables Ship_static_tables;

}  // namespace

// Frees what a ship record owns (its private definitions, shield integrity,
// glow flags and replacement texture table) and empties those fields.
static void ship_free_owned(ship *shipp)
{
    // free accepts null, and each pointer is emptied after it, so calling this again on the same
    // record does nothing.
    free(shipp->own_subsystems);
    shipp->own_subsystems = nullptr;
    shipp->n_own_subsystems = 0;
    free(shipp->shield_integrity);
    shipp->shield_integrity = nullptr;
    free(shipp->glow_bank_active);
    shipp->glow_bank_active = nullptr;
    shipp->glow_bank_active_count = 0;
    free(shipp->ship_replacement_textures);
    shipp->ship_replacement_textures = nullptr;
}

// Releases memory only; objnum, names and lists stay as they were, so the slots do not become free
// through this call.
void ship_free_all_ship_records()
{
    for (ship &s : Ships) {
        ship_free_owned(&s);
    }
}

void ship_level_init()
{
    ship_firing_level_init();
    man_thrusters_level_init();
    Num_exited_ships = 0;
    for (ship &s : Ships) {
        // The object table was emptied without deleting its ships: what the
        // last level's ships owned is freed here.
        ship_free_owned(&s);
        s.objnum = -1;
        s.ai_index = -1;
        s.ship_list_index = -1;
        s.ship_name[0] = '\0';
        // The old subsystem records are not returned one by one, because the whole pool is cleared
        // and chained anew further down.
        ring_init(&s.subsys_list);
    }
    for (exited_ship_entry &e : Exited_ships) {
        memset(&e, 0, sizeof(e));
        e.obj_signature = -1;
    }

    Num_wings = 0;
    for (wing_record &w : Wings) {
        memset(&w, 0, sizeof(w));
        w.waves = -1;
        w.squad_logo_bitmap = -1;
        for (int i = 0; i < MAX_SHIPS_PER_WING; i++) {
            // 0 would name ship slot 0, so an empty place in a wing has to be -1. The goal fields
            // and the wing index tables below follow the same rule.
            w.ships[i] = -1;
        }
        for (ai_goal &g : w.ai_goals) {
            g.signature = -1;
            g.mode = -1;
            g.priority = -1;
            g.target_name_index = -1;
        }
    }
    for (int &w : Starting_wings) {
        w = -1;
    }
    for (int &w : Squadron_wings) {
        w = -1;
    }
    for (int &w : TVT_wings) {
        w = -1;
    }
    static const char *const starting[MAX_STARTING_WINGS] = {"Alpha", "Beta", "Gamma"};
    static const char *const squadron[MAX_SQUADRON_WINGS] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
    static const char *const tvt[MAX_TVT_WINGS] = {"Alpha", "Zeta"};
    for (int i = 0; i < MAX_STARTING_WINGS; i++) {
        // The names are written afresh for each level, so names that replaced these defaults in an
        // earlier mission do not carry over.
        SAFE_STRCPY(Starting_wing_names[i], starting[i]);
    }
    for (int i = 0; i < MAX_SQUADRON_WINGS; i++) {
        SAFE_STRCPY(Squadron_wing_names[i], squadron[i]);
    }
    for (int i = 0; i < MAX_TVT_WINGS; i++) {
        SAFE_STRCPY(Tvt_wing_names[i], tvt[i]);
    }

    // The pool: every record cleared (its animation state constructed again)
    // and chained onto the free list in pool order.
    ring_init(&Ship_subsys_free_list);
    for (ship_subsys &ss : Ship_subsys_pool) {
        // Clearing also wipes the links, so it must come before the append. As records go to the
        // tail in pool order, the first one taken in a level is Ship_subsys_pool[0].
        memset(&ss, 0, sizeof(ss));
        model_anim_state_init(&ss.anim_state);
        ring_append(&Ship_subsys_free_list, &ss);
    }

    // The list is rebuilt: no running walk can go on.
    for (ship_obj_walk *walk = Ship_obj_walks; walk; walk = walk->outer) {
        walk->next = nullptr;
    }
    ring_init(&Ship_obj_list);
    Ship_obj_list.flags = 0;
    Ship_obj_list.objnum = -1;
    for (ship_obj &so : Ship_objs) {
        so.next = nullptr;
        so.prev = nullptr;
        // With the used flag gone, each node is open to ship_obj_link again.
        so.flags = 0;
        so.objnum = -1;
    }
    // Tallies start over with each level; entries come back as the first ship of a type is
    // counted.
    Ship_type_counts.clear();
    shipfx_split_level_init();
}

// ------------------------------------------------------------ type counts

// The tally entry of the class's type, growing the vector; null for a class
// without a type.
static ship_counts *ship_type_counts_entry(int ship_class)
{
    // The pointer returned leads into the vector, so it holds only until a later call makes the
    // vector grow. The callers use it at once and do not store it.
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
        return nullptr;
    }
    const int type = Ship_classes[ship_class].ship_type;
    if (type < 0) {
        return nullptr;
    }
    // With 2 entries and type 4 the vector grows to 5, the new entries starting at 0 ships and 0
    // kills.
    if ((int)Ship_type_counts.size() <= type) {
        Ship_type_counts.resize(type + 1, ship_counts{0, 0});
    }
    return &Ship_type_counts[type];
}

// Adds n to the total of the class's type; a class without a type is passed over and leaves no
// entry.
void ship_type_counts_add_total(int ship_class, int n)
{
    ship_counts *c = ship_type_counts_entry(ship_class);
    if (c) {
        c->total += n;
    }
}

// Counts one kill per call and leaves the total alone, so the two numbers of an entry can be
// compared with each other.
void ship_type_counts_add_killed(int ship_class)
{
    ship_counts *c = ship_type_counts_entry(ship_class);
    if (c) {
        c->killed++;
    }
}

// ---------------------------------------------------------------- physics

void ship_set_physics_from_class(object *objp)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    ship_class_info *sip = &Ship_classes[shipp->ship_class];
    physics_info *pi = &objp->phys_info;
    // Must come first, since what follows fills in or adds flags to the state this call sets up.
    physics_init(pi);

    loaded_model *pm = model_get_polymodel(shipp->model_num);
    // Without a loaded model the mass is 0 and the centre of mass and inertia keep what
    // physics_init gave them.
    float model_mass = pm ? pm->mass : 0.0f;
    pi->mass = model_mass * sip->density;
    // A model without mass gets one from its box; a class of density 0 keeps
    // its massless ships and leaves the model alone for the other classes.
    if (pm && pm->mass == 0.0f) {
        vec3d size;
        vec3d_sub(&size, &pm->box_max, &pm->box_min);
        const float volume = size.x * size.y * size.z;
        // The mass grows with the box's surface rather than its volume: a box of 10 by 10 by 10
        // has volume 1000, which to the power 2/3 is 100, times 4.65 gives 465. With density 2 the
        // ship weighs 930. The absolute value keeps powf from being given a negative base when box
        // corners are swapped.
        const float mass = powf(fabsf(volume), 2.0f / 3.0f) * 4.65f;
        Warning("%s (%s) has no mass! setting to %f", sip->name, sip->model_file, mass);
        // Storing the mass in the model means that later ships with it find a value and skip this
        // branch and its warning, unless the box has no volume and the result is 0 again.
        pm->mass = mass;
        pi->mass = mass * sip->density;
    }
    if (pm) {
        pi->center_of_mass = pm->mass_centre;
        // Copied before the scaling below, so the model shared with other ships keeps its own
        // matrix.
        pi->I_body_inv = pm->inertia;
        vec3d_scale(&pi->I_body_inv.rvec, sip->density);
        vec3d_scale(&pi->I_body_inv.uvec, sip->density);
        vec3d_scale(&pi->I_body_inv.fvec, sip->density);
    }

    pi->side_slip_time_const = sip->damp;
    pi->rotdamp = sip->rotdamp;
    pi->max_vel = sip->max_velocity;
    pi->afterburner_max_vel = sip->afterburner_max_velocity;
    pi->max_rotvel = sip->max_rotation_velocity;
    pi->max_rear_vel = sip->max_rear_velocity;
    pi->forward_accel_time_const = sip->forward_accel;
    pi->afterburner_forward_accel_time_const = sip->afterburner_forward_accel;
    pi->forward_decel_time_const = sip->forward_decel;
    pi->slide_accel_time_const = sip->slide_accel;
    pi->slide_decel_time_const = sip->slide_decel;

    pi->flags |= PF_ACCELERATES;
    // A class that can move sideways or vertically gets sliding; the tiny limit treats a speed of
    // practically 0 as none.
    if (sip->max_velocity.x > 0.000001f || sip->max_velocity.y > 0.000001f) {
        pi->flags |= PF_SLIDE_ENABLED;
    }
    // ship_change_class also runs this on a ship in flight, whose desired motion then starts again
    // from zero.
    pi->desired_vel = vmd_zero_vector;
    pi->desired_rotvel = vmd_zero_vector;
    pi->prev_ramp_vel = vmd_zero_vector;
    pi->last_rotmat = vmd_identity_matrix;
}

// ------------------------------------------------------------- subsystems

// Takes the first record of the pool's free list; an empty pool ends the
// program with a message naming the limit.
static ship_subsys *ship_subsys_take()
{
    ship_subsys *ss = Ship_subsys_free_list.next;
    // A list whose head points to itself is empty; a null link means that the head was not set up
    // yet.
    if (ss == &Ship_subsys_free_list || !ss) {
        Error("Ran out of ship subsystems: at most %d subsystems may exist in the mission at once.",
              MAX_SHIP_SUBSYS_POOL);
    }
    // Once off the free list the record belongs to the caller, which must append it to a ship's
    // list, or the pool loses it until the next level start.
    ring_remove(ss);
    return ss;
}

// Packs the definition's bank weapons that are not -1 from slot 0 on, with
// their capacities and full ammunition.
static void ship_subsys_set_banks(ship_subsys *ss, const model_subsystem_info *def)
{
    ship_weapon *sw = &ss->weapons;
    memset(sw, 0, sizeof(*sw));
    // After the clearing every bank would name weapon class 0, so the empty ones are set to -1
    // before the real weapons go in.
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        sw->primary_bank_weapons[i] = -1;
    }
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        sw->secondary_bank_weapons[i] = -1;
    }
    int n = 0;
    for (int i = 0; i < MAX_SUBSYS_PRIMARY_BANKS && i < MAX_SHIP_PRIMARY_BANKS; i++) {
        // Gaps are closed up: with -1 in the first place and weapon 5 in the second, weapon 5
        // lands in slot 0 and the count is 1. The slot number never passes i, so the loop's limits
        // guard the target arrays too.
        if (def->primary_banks[i] == -1) {
            continue;
        }
        sw->primary_bank_weapons[n] = def->primary_banks[i];
        sw->primary_bank_capacity[n] = def->primary_bank_capacity[i];
        sw->primary_bank_ammo[n] = def->primary_bank_capacity[i];
        sw->next_primary_fire_stamp[n] = timestamp(0);
        n++;
    }
    sw->num_primary_banks = n;
    n = 0;
    for (int i = 0; i < MAX_SUBSYS_SECONDARY_BANKS && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        if (def->secondary_banks[i] == -1) {
            continue;
        }
        sw->secondary_bank_weapons[n] = def->secondary_banks[i];
        sw->secondary_bank_capacity[n] = def->secondary_bank_capacity[i];
        sw->secondary_bank_ammo[n] = def->secondary_bank_capacity[i];
        sw->next_secondary_fire_stamp[n] = timestamp(0);
        n++;
    }
    sw->num_secondary_banks = n;
    // No bank is selected to begin with, even where the definition gives weapons.
    sw->current_primary_bank = -1;
    sw->current_secondary_bank = -1;
}

// Gives a record taken from the pool the initial values of a subsystem of
// that definition on a ship of the class.
static void ship_subsys_setup(ship_subsys *ss, model_subsystem_info *def, const ship_class_info *sip)
{
    // The caller has already appended the record to the ship's list. Its links are saved across
    // the clearing, which would otherwise break the ring for its neighbours as well.
    ship_subsys *next = ss->next;
    ship_subsys *prev = ss->prev;
    memset(ss, 0, sizeof(*ss));
    // The clearing overwrites the animation state too, so it has to be built again.
    model_anim_state_init(&ss->anim_state);
    ss->next = next;
    ss->prev = prev;

    ss->system_info = def;
    // Of the definition's flags only the untargetable one is carried into the instance.
    ss->flags = (def->flags & MSS_UNTARGETABLE) ? SSF_UNTARGETABLE : 0;
    ss->max_hits = def->max_subsys_strength;
    // A new subsystem starts undamaged, at the full strength of its definition.
    ss->current_hits = ss->max_hits;

    ss->turret_next_target_check = timestamp(0);
    // The delay is drawn from 1 to 500, so turrets created together do not all make their first
    // fire check in the same frame.
    ss->turret_next_fire_check = timestamp(1 + rand() % 500);
    ss->turret_enemy_objnum = -1;
    ss->turret_enemy_signature = -1;
    ss->turret_decay_weapon = -1;
    // A turret that has not fired yet points along its rest direction.
    ss->turret_last_fire_direction = def->turret_normal;
    ss->turret_attack_point_timer = timestamp(0);
    for (int i = 0; i < 3; i++) {
        ss->turret_target_order[i] = i;
    }
    ship_subsys_set_banks(ss, def);

    ss->ai_class = sip->ai_class;
    ss->turret_swarm_index = -1;
    // -1 stands for no cargo name, since 0 is a valid index.
    ss->subsys_cargo_name = -1;
    ss->disruption_timestamp = timestamp(0);
    ss->awacs_intensity = def->awacs_intensity;
    ss->awacs_radius = def->awacs_radius;
    // This writes to the definition, not the instance, so other ships that share the class's
    // definitions see the flag too.
    if (ss->awacs_intensity > 0.0f) {
        def->flags |= MSS_AWACS;
    }
    submodel_instance_init(&ss->base_instance, def->turn_rate, 0.5f);
    submodel_instance_clear(&ss->barrel_instance);
}

// Rebuilds the per-type sums from the instances instead of adjusting them, so it can be called at
// any time and as often as needed. Two engines with 100 of 100 and 40 of 100 hits give a count of
// 2, a total of 200 and a current value of 140.
void ship_recalc_subsys_totals(ship *shipp)
{
    if (!shipp) {
        return;
    }
    memset(shipp->subsys_info, 0, sizeof(shipp->subsys_info));
    ship_subsys *head = &shipp->subsys_list;
    if (ring_is_linked(head)) {
        for (ship_subsys *ss = head->next; ss != head; ss = ss->next) {
            const int type = ss->system_info ? ss->system_info->type : -1;
            // Instances without a definition or with a type outside the table are left out, which
            // also keeps the index below within the array.
            if (type < 0 || type >= SHIP_SUBSYS_TYPE_COUNT) {
                continue;
            }
            shipp->subsys_info[type].num++;
            shipp->subsys_info[type].total_hits += ss->max_hits;
            shipp->subsys_info[type].current_hits += ss->current_hits;
        }
    }
    // The flag is worked out anew: a ship is disabled when it has engines and their hits add up to
    // exactly 0. A ship that never had engines is not disabled.
    shipp->flags &= ~SHIP_DISABLED;
    if (shipp->subsys_info[SUBSYSTEM_ENGINE].num > 0 && shipp->subsys_info[SUBSYSTEM_ENGINE].current_hits == 0.0f) {
        shipp->flags |= SHIP_DISABLED;
    }
}

// The subsystem definitions a ship uses: its private copy when it flies a
// model of its own, else its class's.
static model_subsystem_info *ship_subsys_defs(const ship *shipp, int *count)
{
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    // A ship whose private model could not be loaded still flies the class model and gets the
    // class's list, even though it holds a copy.
    if (shipp->model_num == sip->model_num || !shipp->own_subsystems) {
        *count = sip->subsystem_count;
        return sip->subsystems;
    }
    *count = shipp->n_own_subsystems;
    return shipp->own_subsystems;
}

// Gives the ship one instance per usable definition, in the order of the definitions. The record
// must already hold its class, model number and object, as these decide which definitions are
// used.
void ship_link_subsystems_to_model(int objnum)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    ship *shipp = ship_of_object(&obj_array[objnum]);
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];

    // A class change links again: the old records go back to the pool first.
    ship_return_subsystems(shipp);

    int count = 0;
    model_subsystem_info *defs = ship_subsys_defs(shipp, &count);
    for (int i = 0; i < count && defs; i++) {
        model_subsystem_info *def = &defs[i];
        // A definition not bound to a model gets no instance. Positions in the ship's list can
        // therefore be lower than positions in the definitions, which matters to
        // ship_fix_turret_paths.
        if (def->model_num == -1) {
            Warning("Invalid subobj_num or model_num in subsystem '%s' on ship type '%s'.\nNot linking into ship!\n\n"
                    "(This warning means that a subsystem was present in %s and not present in the model\nit should "
                    "probably be removed from the table or added to the model.)\n",
                    def->subobj_name, sip->name, "ships.tbl");
            continue;
        }
        ship_subsys *ss = ship_subsys_take();
        // Appended before the set-up, which keeps the links. A tail append makes the list follow
        // the definitions' order.
        ring_append(&shipp->subsys_list, ss);
        ship_subsys_setup(ss, def, sip);
    }

    ship_recalc_subsys_strengths(shipp);
}

// ---------------------------------------------------------------- banks

int ship_bank_full_load(int weapon_class, int capacity, int secondary)
{
    if (weapon_class < 0 || weapon_class >= MAX_WEAPON_TYPES) {
        return 0;
    }
    const weapon_class_info *wip = &Weapon_classes[weapon_class];
    // The weapon table never gives a bank weapon a cargo size of 0; a bank
    // of such a weapon simply holds nothing.
    if (wip->cargo_size <= 0.0f) {
        return 0;
    }
    if (secondary) {
        return (int)((float)capacity / wip->cargo_size);
    }
    // A primary weapon that is not ballistic uses no rounds, so its bank holds 0.
    if (!(wip->flags2 & WCF2_BALLISTIC)) {
        return 0;
    }
    return (int)((float)capacity / wip->cargo_size + 0.5f);
}

// Keeps a selection that still exists and otherwise falls back to bank 0, or to -1 when there is
// no bank or the first one is empty. With bank 2 selected and just 2 banks left, the selection
// becomes 0.
void ship_fit_bank_selection(ship *shipp)
{
    if (!shipp) {
        return;
    }
    ship_weapon *sw = &shipp->weapons;
    if (sw->current_primary_bank < 0 || sw->current_primary_bank >= sw->num_primary_banks) {
        sw->current_primary_bank = (sw->num_primary_banks > 0 && sw->primary_bank_weapons[0] >= 0) ? 0 : -1;
    }
    if (sw->current_secondary_bank < 0 || sw->current_secondary_bank >= sw->num_secondary_banks) {
        sw->current_secondary_bank = (sw->num_secondary_banks > 0 && sw->secondary_bank_weapons[0] >= 0) ? 0 : -1;
    }
    // Linked fire needs two primary banks, so the flag must not outlive a change to fewer.
    if (sw->num_primary_banks < 2) {
        shipp->flags &= ~SHIP_PRIMARY_LINKED;
    }
}

// Copies the class's weapons into the ship, settles differing bank counts in favour of the model,
// then loads the banks. The ship's model must be set beforehand; without a loaded model the
// class's counts stand as they are.
void ship_check_weapon_banks(ship *shipp, int ship_class)
{
    if (!shipp || ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    ship_class_info *sip = &Ship_classes[ship_class];
    ship_weapon *sw = &shipp->weapons;
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        sw->primary_bank_weapons[i] = sip->primary_bank_weapons[i];
    }
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        sw->secondary_bank_weapons[i] = sip->secondary_bank_weapons[i];
    }

    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (pm) {
        // Working copies: the limits below cut these and leave the model's own counts untouched.
        int gun_banks = pm->gun_bank_count;
        int missile_banks = pm->missile_bank_count;
        // The ship record holds at most 3 gun and 4 missile banks.
        if (gun_banks > MAX_SHIP_PRIMARY_BANKS) {
            Warning("Model %s has %d gun banks; %s uses the first %d\n", pm->filename, gun_banks, sip->name,
                    MAX_SHIP_PRIMARY_BANKS);
            gun_banks = MAX_SHIP_PRIMARY_BANKS;
        }
        if (missile_banks > MAX_SHIP_SECONDARY_BANKS) {
            Warning("Model %s has %d missile banks; %s uses the first %d\n", pm->filename, missile_banks, sip->name,
                    MAX_SHIP_SECONDARY_BANKS);
            missile_banks = MAX_SHIP_SECONDARY_BANKS;
        }

        if (sip->primary_bank_count < gun_banks) {
            Warning("There are %d primary banks in the model file,\nbut only %d primary banks in %s for %s\n",
                    gun_banks, sip->primary_bank_count, "ships.tbl", sip->name);
            // The class's weapons cover the banks up to its own count; the model's further banks
            // get a stock weapon. A negative count starts at 0, so the index stays in the array.
            for (int i = sip->primary_bank_count < 0 ? 0 : sip->primary_bank_count; i < gun_banks; i++) {
                sw->primary_bank_weapons[i] = weapon_class_lookup_by_name("Light Laser");
            }
            sip->primary_bank_count = gun_banks;
        } else if (sip->primary_bank_count > gun_banks) {
            Warning("There are %d primary banks in %s for %s\nbut only %d primary banks in the model\n",
                    sip->primary_bank_count, "ships.tbl", sip->name, gun_banks);
            // The count is changed in the class record, not just for this ship, so later ships of
            // the class start from the model's number.
            sip->primary_bank_count = gun_banks;
        }

        if (sip->secondary_bank_count < missile_banks) {
            Warning("There are %d secondary banks in model,\nbut only %d secondary banks in %s for %s\n",
                    missile_banks, sip->secondary_bank_count, "ships.tbl", sip->name);
            for (int i = sip->secondary_bank_count < 0 ? 0 : sip->secondary_bank_count; i < missile_banks; i++) {
                sw->secondary_bank_weapons[i] = weapon_class_lookup_by_name("Pirsk Missile");
            }
            sip->secondary_bank_count = missile_banks;
        } else if (sip->secondary_bank_count > missile_banks) {
            Warning("There are %d secondary banks in %s for %s,\n but only %d secondary banks in the model.\n",
                    sip->secondary_bank_count, "ships.tbl", sip->name, missile_banks);
            sip->secondary_bank_count = missile_banks;
        }
    }

    // Read only now, after the counts have been settled, because the loops below and later bank
    // code rely on it.
    sw->num_primary_banks = sip->primary_bank_count;
    for (int i = 0; i < sw->num_primary_banks; i++) {
        sw->primary_bank_ammo[i] = ship_bank_full_load(sw->primary_bank_weapons[i], sip->primary_bank_capacity[i], 0);
        // The starting load is kept beside the current one, so firing lowers one and leaves the
        // other for comparison.
        sw->primary_bank_start_ammo[i] = sw->primary_bank_ammo[i];
        sw->primary_bank_capacity[i] = sip->primary_bank_capacity[i];
    }
    sw->num_secondary_banks = sip->secondary_bank_count;
    for (int i = 0; i < sw->num_secondary_banks; i++) {
        sw->secondary_bank_ammo[i] =
            ship_bank_full_load(sw->secondary_bank_weapons[i], sip->secondary_bank_capacity[i], 1);
        sw->secondary_bank_start_ammo[i] = sw->secondary_bank_ammo[i];
        sw->secondary_bank_capacity[i] = sip->secondary_bank_capacity[i];
    }
    // Runs over all slots, not just those in use, so no old firing delay is left in any of them.
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        sw->next_primary_fire_stamp[i] = timestamp(0);
    }
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        sw->next_secondary_fire_stamp[i] = timestamp(0);
    }
}

// ------------------------------------------------------------- set-up

// A record as a new ship starts it: everything cleared, the list head
// linked to itself, the built-in turret record's animation state rebuilt.
static void ship_record_reset(ship *shipp)
{
    // This overwrites the pointers to owned memory and the subsystem list without releasing
    // either, so ship_free_owned has to run first, as it does in ship_create.
    memset(shipp, 0, sizeof(*shipp));
    ring_init(&shipp->subsys_list);
    model_anim_state_init(&shipp->subsys_list.anim_state);
    model_anim_state_init(&shipp->fighter_beam_turret_data.anim_state);
    shipp->objnum = -1;
    shipp->ai_index = -1;
    shipp->ship_list_index = -1;
    shipp->alt_type = -1;
    shipp->arrival_cue = -1;
    shipp->departure_cue = -1;
    shipp->wingnum = -1;
    shipp->hotkey = -1;
    shipp->special_warp_objnum = -1;
}

// Fills a record with its class's starting values. ship_create calls it after the object and AI
// slot exist and the banks have been checked, because it reads the AI slot, picks a bank and
// refills the loads.
void ship_set_from_class(int shipnum, int objnum, int ship_class)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS || objnum < 0 || objnum >= MAX_OBJECTS || ship_class < 0 ||
        ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    object *objp = &obj_array[objnum];
    const ship_class_info *sip = &Ship_classes[ship_class];

    shipp->ship_class = ship_class;
    // Set before the physics, energy and subsystem calls below, which find the ship through its
    // object or the object through its ship.
    shipp->objnum = objnum;

    shipp->wingnum = -1;
    shipp->arrival_location = 0;
    shipp->arrival_distance = 0;
    shipp->arrival_anchor = -1;
    shipp->arrival_path_mask = 0;
    shipp->arrival_delay = 0;
    shipp->arrival_cue = -1;
    shipp->departure_location = 0;
    shipp->departure_anchor = -1;
    shipp->departure_path_mask = 0;
    shipp->departure_delay = 0;
    shipp->departure_cue = -1;

    shipp->final_death_time = timestamp(-1);
    shipp->really_final_death_time = -1;
    shipp->explosion_end_time = 0;
    shipp->blow_up_time = timestamp(-1);
    shipp->next_fireball_time = timestamp(-1);
    shipp->next_spark_time = timestamp(-1);
    shipp->warp_start_time = timestamp(-1);
    shipp->warp_end_time = timestamp(-1);
    shipp->warp_anim_bitmap = -1;
    shipp->warp_anim_nframes = 0;
    shipp->num_hit_sparks = 0;
    shipp->explosion_override = -1;
    shipp->persona_index = -1;
    shipp->hull_shield_override = -1;
    shipp->large_ship_blowup_index = -1;
    shipp->debris_net_sig = 0;
    shipp->awacs_warning_75 = 0;
    shipp->awacs_warning_25 = 0;
    shipp->swarm_next_fire = 1;
    shipp->cscrew_next_fire = 1;
    shipp->swarm_path_counter = 0;
    shipp->turret_swarm_count = 0;
    shipp->emp_intensity = -1.0f;
    shipp->emp_decrease = 0.0f;
    shipp->death_roll_snd = -1;
    shipp->explosion_snd_handles[0] = -1;
    shipp->explosion_snd_handles[1] = -1;
    for (int i = 0; i < MAX_SHIP_ARCS; i++) {
        shipp->arc_end_stamp[i] = timestamp(-1);
    }
    shipp->next_arc_stamp = 0;
    shipp->tag_left = -1.0f;
    shipp->time_first_tagged = 0;
    shipp->level2_tag_left = -1.0f;
    shipp->primitive_sensor_range = 10000;
    shipp->thruster_bitmap = -1;
    shipp->thruster_glow_bitmap = -1;
    shipp->thruster_glow_noise = 1.0f;
    shipp->thruster_secondary_glow_bitmap = -1;
    shipp->thruster_tertiary_glow_bitmap = -1;
    shipp->cloak_stage = 0;
    shipp->cloak_stage_stamp = timestamp(0);
    shipp->cloak_alpha = 255;
    for (int b = 0; b < MAX_SHIP_SECONDARY_BANKS; b++) {
        // A value of 1 means fully reloaded, so a new ship shows all its missiles in place.
        for (int p = 0; p < MAX_SHIP_BANK_SLOTS; p++) {
            shipp->secondary_point_reload_pct[b][p] = 1.0f;
        }
    }
    shipp->disrupted_types = 0;
    shipp->disrupted_check_stamp = timestamp(0);

    shipp->current_max_speed = sip->max_speed;
    shipp->fighter_beam_bank = 255;
    shipp->fighter_beam_handle = -1;
    // The maximum goes into the ship record and the current hull into the object; both take the
    // class's value, so the ship starts whole.
    shipp->ship_max_hull_strength = sip->max_hull_strength;
    objp->hull_strength = sip->max_hull_strength;
    shipp->afterburner_fuel = sip->afterburner_fuel;
    shipp->cmeasure_count = sip->countermeasure_count;
    shipp->current_cmeasure = sip->countermeasure_type;
    shipp->cmeasure_fire_stamp = timestamp(0);
    shipp->weapons.last_fired_weapon_index = -1;
    shipp->weapons.last_fired_weapon_signature = -1;
    shipp->weapons.detonate_weapon_time = timestamp(0);

    // Banks: the weapons come from the bank check (or a loadout); the loads
    // are the full loads of their capacities.
    ship_weapon *sw = &shipp->weapons;
    sw->current_primary_bank = -1;
    sw->current_secondary_bank = -1;
    // The selection was just set to -1, so this picks bank 0 when it holds a weapon. It depends on
    // the bank counts and weapons already being in place.
    ship_fit_bank_selection(shipp);
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        sw->next_primary_fire_stamp[i] = timestamp(0);
    }
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        sw->next_secondary_fire_stamp[i] = timestamp(0);
    }
    for (int i = 0; i < sw->num_primary_banks && i < MAX_SHIP_PRIMARY_BANKS; i++) {
        // An empty primary bank is skipped and keeps its count; an empty secondary one gets 0 from
        // ship_bank_full_load.
        if (sw->primary_bank_weapons[i] >= 0 && Weapon_classes[sw->primary_bank_weapons[i]].cargo_size > 0.0f) {
            sw->primary_bank_ammo[i] = ship_bank_full_load(sw->primary_bank_weapons[i], sw->primary_bank_capacity[i], 0);
        }
    }
    for (int i = 0; i < sw->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        sw->secondary_bank_ammo[i] =
            ship_bank_full_load(sw->secondary_bank_weapons[i], sw->secondary_bank_capacity[i], 1);
    }

    shipp->weapon_energy = sip->max_weapon_energy;
    ets_set_default_levels(objp);
    ship_set_physics_from_class(objp);
    shipp->ship_max_shield_strength = sip->max_shield_strength;
    obj_set_shield_strength(objp, sip->max_shield_strength);
    shipp->target_shield_transfer = 0.0f;
    shipp->target_weapon_transfer = 0.0f;

    ai_ship_class_assigned(objp, shipp->ai_index);
    // Read after ai_ship_class_assigned, so a change that call makes to the slot's AI class
    // reaches the weapons as well.
    if (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
        sw->ai_class = Ai_info[shipp->ai_index].ai_class;
    }
    // Comes after the class, object and model are known; the private definitions, if the ship has
    // them, were made earlier in ship_create.
    ship_link_subsystems_to_model(objnum);

    shipp->orders_accepted = 0;
    if (sip->ship_type >= 0 && sip->ship_type < (int)Ship_types.size()) {
        // Ships of a class without a known type accept no orders, because the value stays 0.
        shipp->orders_accepted = Ship_types[sip->ship_type].ai_player_orders;
    }
    shipp->flags |= SHIP_ENGINES_ON;
    shipp->next_engine_stutter = 1;
    shipp->kill_score = sip->score;
    for (int i = 0; i < MAX_SHIP_TRAIL_HANDLES; i++) {
        shipp->trail_handles[i] = nullptr;
    }
    shipp->max_decals = sip->max_decals;
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        const int w = sw->secondary_bank_weapons[i];
        const float wait = (w >= 0 && w < MAX_WEAPON_TYPES) ? Weapon_classes[w].fire_wait : 0.0f;
        // The rate is the inverse of the weapon's wait: 4 gives 0.25. An empty bank or a weapon
        // without a wait gets 1, which also avoids dividing by zero.
        shipp->reload_time[i] = wait > 0.0f ? 1.0f / wait : 1.0f;
    }
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        shipp->primary_rotate_rate[i] = 0.0f;
        shipp->primary_rotate_angle[i] = 0.0f;
    }
    for (int i = 0; i < MAX_SHIP_MAN_THRUSTERS; i++) {
        shipp->thruster_start_time[i] = 0;
        shipp->thruster_loop_sound[i] = -1;
    }
}

// Collects the emitters from the model's thruster points. The count starts again at 0, so after a
// class change the old emitters are overwritten.
void ship_build_afterburner_trails(ship *shipp)
{
    shipp->num_ab_trails = 0;
    if (shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (!sip->has_afterburner_trails || !pm || pm->id != shipp->model_num) {
        return;
    }
    for (int b = 0; b < pm->thruster_bank_count && pm->thruster_banks; b++) {
        const model_thruster_bank *bank = &pm->thruster_banks[b];
        for (int p = 0; p < bank->point_count && bank->points; p++) {
            // Negative z points to the rear. A normal with z -1 passes, as does exactly -0.5,
            // while a sideways nozzle with z 0 is skipped. For a unit normal the limit means at
            // most 60 degrees from straight back.
            if (bank->points[p].normal.z > SHIP_AB_TRAIL_MIN_BACKWARD) {
                continue;
            }
            // The record holds 12 emitters; further thruster points get none.
            if (shipp->num_ab_trails >= MAX_SHIP_AB_TRAILS) {
                return;
            }
            trail_params *t = &shipp->ab_trails[shipp->num_ab_trails++];
            t->pt = bank->points[p].position;
            // The trail tapers from the scaled nozzle size to a thin line: radius 2 with a class
            // width of 1.5 starts at 3. Its alpha falls to 0 at the same end, so it fades as it
            // narrows.
            t->start_width = bank->points[p].radius * sip->afterburner_trail_width;
            t->end_width = 0.05f;
            t->start_alpha = sip->afterburner_trail_alpha;
            t->end_alpha = 0.0f;
            t->max_life = sip->afterburner_trail_life;
            t->stamp = 60;
            // Copied by value, so the class's bitmap has to be loaded before this runs. With a
            // negative number in the first emitter, afterburner_trails_process skips the ship.
            t->bitmap = sip->afterburner_trail_bitmap;
        }
    }
}

// ------------------------------------------------------------- creation

void ship_set_model_detail_distances(int ship_class, int model_num)
{
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    ship_class_info *sip = &Ship_classes[ship_class];
    loaded_model *pm = model_get_polymodel(model_num);
    if (!pm) {
        return;
    }
    // With fewer distances in the class than levels in the model, the given ones are dropped as
    // well: 3 distances against 4 levels sets the first 4 to 0.
    if (sip->detail_count < pm->detail_level_count) {
        Warning("For ship '%s', detail level\nmismatch (TOF needs %d)", sip->name, pm->detail_level_count);
        // The class keeps 5 distances; model levels beyond them get 0 in the
        // model only.
        for (int i = 0; i < pm->detail_level_count && i < MAX_SHIP_DETAIL_LEVELS; i++) {
            sip->detail_distances[i] = 0;
        }
    }
    for (int i = 0; i < pm->detail_level_count && i < MAX_MODEL_DETAIL_LEVELS; i++) {
        // The distances live in the model, so when classes share a model, the values of the latest
        // call apply to both.
        pm->detail_distances[i] = i < MAX_SHIP_DETAIL_LEVELS ? (float)sip->detail_distances[i] : 0.0f;
    }
}

// True when a live ship or an exited ship carries the name.
static bool ship_name_taken(const char *name)
{
    // Exited ships count too, so a later ship cannot be mistaken by name for one that was
    // destroyed or has left.
    return ship_find_by_name(name, 0) >= 0 || ship_find_exited_ship_by_name(name) >= 0;
}

// The ship's name: the given one (cut to the record) unless it is missing or
// taken, else the class name and the ship index, the class name cut so that
// the blank and the index always fit.
static void ship_choose_name(ship *shipp, int shipnum, const char *name, const ship_class_info *sip)
{
    char given[NAME_LENGTH];
    if (name && name[0]) {
        // The name is cut before the test because the cut form is what gets stored. Two long names
        // that differ only past the limit are thus seen as the same.
        SAFE_STRCPY(given, name);
        if (!ship_name_taken(given)) {
            SAFE_STRCPY(shipp->ship_name, given);
            return;
        }
    }
    char suffix[16];
    snprintf(suffix, sizeof(suffix), " %d", shipnum);
    // One place is kept for the terminating zero and the rest for the suffix: slot 12 gives a
    // suffix of 3 characters, leaving NAME_LENGTH - 4 for the class name.
    const int room = NAME_LENGTH - 1 - (int)strlen(suffix);
    snprintf(shipp->ship_name, sizeof(shipp->ship_name), "%.*s%s", room, sip->name, suffix);
}

// The mission gives the named ship replacement textures.
static bool ship_has_texture_replacements(const char *name)
{
    if (!name || !name[0]) {
        return false;
    }
    for (int p = 0; p < Num_parse_objects && p < MAX_PARSE_OBJECTS; p++) {
        // The comparison ignores case, and an entry counts only if it has at least one
        // replacement.
        if (Parse_objects[p].texture_replace_count > 0 && !strcasecmp(Parse_objects[p].name, name)) {
            return true;
        }
    }
    return false;
}

// Replaces every turret submodel number in the model's paths by the position
// in the ship's list of the subsystem bound to that submodel.
static void ship_fix_turret_paths(ship *shipp, int model_num)
{
    // The entries are rewritten in place, so a second pass would read positions as submodel
    // numbers; callers guard against that with paths_fixed_up. The ship's subsystems must be
    // linked first, as the search runs over them.
    loaded_model *pm = model_get_polymodel(model_num);
    if (!pm || !pm->paths) {
        return;
    }
    for (int p = 0; p < pm->path_count; p++) {
        model_path_info *path = &pm->paths[p];
        for (int v = 0; v < path->point_count && path->points; v++) {
            model_path_point *pt = &path->points[v];
            for (int t = 0; t < pt->turret_count && pt->turrets; t++) {
                const int submodel = pt->turrets[t];
                int position = 0;
                int found = -1;
                // With subsystems bound to submodels 7, 3 and 9, an entry of 9 becomes position 2.
                for (ship_subsys *ss = shipp->subsys_list.next; ss != &shipp->subsys_list; ss = ss->next, position++) {
                    if (ss->system_info && ss->system_info->subobj_num == submodel) {
                        found = position;
                        break;
                    }
                }
                if (found < 0) {
                    Warning("Couldn't fix up turret indices in spline path\n\nModel: %s\nPath: %s\nVertex: %d\nTurret "
                            "model id:%d\n\nThis probably means that the turret was not specified in the ship "
                            "table(s).",
                            pm->filename, path->name, v, submodel);
                    // An entry without a matching subsystem keeps its submodel number; the other
                    // entries are still translated.
                    continue;
                }
                pt->turrets[t] = found;
            }
        }
    }
}

// The ship-object node of a new ship, appended to Ship_obj_list.
static int ship_obj_link(int objnum)
{
    // Takes the lowest unused node and returns its index, which ship_delete needs to find the node
    // again. The list order is creation order, whichever node is used.
    for (int i = 0; i < MAX_SHIPS; i++) {
        ship_obj *so = &Ship_objs[i];
        if (so->flags & SHIP_OBJ_USED) {
            continue;
        }
        so->objnum = objnum;
        ring_append(&Ship_obj_list, so);
        so->flags = SHIP_OBJ_USED;
        return i;
    }
    // No value is returned after this, so the function relies on Error not coming back.
    Error("Fatal Error: Ran out of ship object nodes\n");
}

// A creation time no other live ship has: the clock, counted up past
// clashes (the search gives up after 51 steps and keeps the clock).
static int ship_unique_create_time(const ship *self)
{
    // Example: with the clock at 5000 and other ships made at 5000 and 5001, the result is 5002.
    const int start = timer_milliseconds();
    int value = start;
    for (int tries = 0; tries <= 51; tries++) {
        bool clash = false;
        for (ship_obj *so : ship_objs()) {
            const ship *s = ship_obj_ship(so);
            // The new ship is already in the list when this runs, so it must not be compared with
            // itself.
            if (s && s != self && s->create_time == value) {
                clash = true;
                break;
            }
        }
        if (!clash) {
            return value;
        }
        value++;
    }
    return start;
}

// Returns the new object's index, or -1 when the class, a slot, the model, the object or the AI
// slot is not to be had. A full ship-object list and a failed allocation end the program instead.
// The steps build on each other, so moving one means checking what it reads.
int ship_create(const matrix *orient, const vec3d *pos, int ship_class, const char *name)
{
    if (ship_obj_count() >= MAX_SHIPS) {
        Error(XSTR("There is a limit of %d ships in the mission at once.  Please be sure that you do not have more "
                   "than %d ships present in the mission at the same time.",
                   1495),
              MAX_SHIPS, MAX_SHIPS);
    }
    if (ship_class < 0 || ship_class >= Num_ship_classes || ship_class >= MAX_SHIP_CLASSES) {
        return -1;
    }
    int shipnum = -1;
    for (int i = 0; i < MAX_SHIPS; i++) {
        // Searches for the lowest free slot; the slot is not claimed until objnum is written
        // further down.
        if (Ships[i].objnum == -1) {
            shipnum = i;
            break;
        }
    }
    if (shipnum < 0) {
        return -1;
    }
    ship *shipp = &Ships[shipnum];
    ship_class_info *sip = &Ship_classes[ship_class];
    // Memory must be released before the reset, which clears the pointers to it.
    ship_free_owned(shipp);
    ship_record_reset(shipp);
    shipp->ship_class = ship_class;

    sip->model_num = model_load(sip->model_file, sip->subsystem_count, sip->subsystems);
    shipp->model_num = sip->model_num;
    // objnum is still -1 after the reset, so returning here leaves the slot free for the next
    // creation.
    if (sip->model_num < 0) {
        return -1;
    }

    // Replaced textures must not show on other ships of the class, so this ship gets a model of
    // its own and a copy of the definitions to bind to it.
    if (ship_has_texture_replacements(name)) {
        const size_t bytes = sizeof(model_subsystem_info) * (size_t)(sip->subsystem_count > 0 ? sip->subsystem_count : 0);
        if (bytes > 0) {
            shipp->own_subsystems = (model_subsystem_info *)malloc(bytes);
            if (!shipp->own_subsystems) {
                Error("Out of memory copying the subsystems of %s", sip->name);
            }
            memcpy(shipp->own_subsystems, sip->subsystems, bytes);
            shipp->n_own_subsystems = sip->subsystem_count;
        }
        const int copy = model_load(sip->model_file, shipp->n_own_subsystems, shipp->own_subsystems, 0, 1);
        // If the private load fails, the ship carries on with the class's model and its normal
        // textures.
        if (copy >= 0) {
            shipp->model_num = copy;
            model_apply_texture_replacements(copy, name);
        }
    }

    if (sip->target_model_file[0]) {
        for (int i = 0; i < Num_ship_classes; i++) {
            ship_class_info *other = &Ship_classes[i];
            if (!strcasecmp(other->model_file, sip->target_model_file)) {
                other->model_num = model_load(other->model_file, other->subsystem_count, other->subsystems);
            }
        }
        sip->target_model_num = model_load(sip->target_model_file);
    }

    for (int i = 0; i < Num_ship_classes; i++) {
        const ship_class_info *other = &Ship_classes[i];
        // Looks for another class that flies the same model and takes over its bindings. The flag
        // set below then skips the path translation, as the shared paths must be translated once
        // only.
        if (i == ship_class || other->model_num != sip->model_num) {
            continue;
        }
        // Copy over the shorter of the two lists only.
        const int count = sip->subsystem_count < other->subsystem_count ? sip->subsystem_count : other->subsystem_count;
        model_copy_subsystem_bindings(count, sip->subsystems, other->subsystems);
        sip->paths_fixed_up = 1;
        break;
    }

    ship_set_model_detail_distances(ship_class, sip->model_num);
    // A private model has its own table of distances and needs them filled in as well.
    if (shipp->model_num != sip->model_num) {
        ship_set_model_detail_distances(ship_class, shipp->model_num);
    }

    // Navigation buoys are drawn and moved but do not collide.
    const uint obj_flags = (sip->flags & SCF_NAVBUOY) ? (OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS)
                                                      : (OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES | OBJ_FLAG_PHYSICS);
    const int objnum = obj_create(OBJ_SHIP, -1, shipnum, orient, pos, model_get_radius(shipp->model_num), obj_flags);
    if (objnum < 0) {
        // Without an object ship_delete will not be called for this record, so its memory is
        // released by hand.
        ship_free_owned(shipp);
        shipp->objnum = -1;
        return -1;
    }
    shipp->objnum = objnum;
    object *objp = &obj_array[objnum];
    shipp->ai_index = ai_alloc_slot(shipnum);
    if (shipp->ai_index < 0) {
        // Deleting the object frees the record through ship_delete.
        obj_delete(objnum);
        return -1;
    }

    // Named before the allocations below, whose error messages print the name.
    ship_choose_name(shipp, shipnum, name, sip);

    // The bank check comes first because ship_set_from_class selects a bank and fills the loads
    // from the weapons and capacities it stores.
    ship_check_weapon_banks(shipp, ship_class);
    ship_set_from_class(shipnum, objnum, ship_class);
    ai_object_init(objp);
    ai_clear_ship_goals(&Ai_info[shipp->ai_index]);

    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (pm && pm->shield_face_count > 0) {
        // One value per shield face, 1 meaning intact. A model without a shield leaves the pointer
        // null.
        shipp->shield_integrity = (float *)malloc(sizeof(float) * (size_t)pm->shield_face_count);
        if (!shipp->shield_integrity) {
            Error("Out of memory for the shield of %s", shipp->ship_name);
        }
        for (int i = 0; i < pm->shield_face_count; i++) {
            shipp->shield_integrity[i] = 1.0f;
        }
    }

    const loaded_model *class_pm = model_get_polymodel(sip->model_num);
    int glow_banks = class_pm ? class_pm->glow_bank_count : 0;
    // The larger count of the two models is used, so a bank index from either one fits: 4 in the
    // class's model and 6 in the ship's gives 6 flags.
    if (pm && pm->glow_bank_count > glow_banks) {
        glow_banks = pm->glow_bank_count;
    }
    if (glow_banks > 0) {
        shipp->glow_bank_active = (ubyte *)malloc((size_t)glow_banks);
        if (!shipp->glow_bank_active) {
            Error("Out of memory for the glow banks of %s", shipp->ship_name);
        }
        memset(shipp->glow_bank_active, 1, (size_t)glow_banks);
        shipp->glow_bank_active_count = glow_banks;
    }

    // Done for the first ship of a class, after its subsystems were linked. Later ships find the
    // flag set and leave the paths alone.
    if (!sip->paths_fixed_up) {
        ship_fix_turret_paths(shipp, sip->model_num);
        sip->paths_fixed_up = 1;
    }
    // The private model was loaded for this ship alone, with paths not yet translated, so the
    // class's flag says nothing about it.
    if (shipp->model_num != sip->model_num) {
        ship_fix_turret_paths(shipp, shipp->model_num);
    }

    shipp->damage_count = 0.0f;
    for (int i = 0; i < MAX_SHIP_DAMAGE_ATTACKERS; i++) {
        shipp->damage_by_attacker[i] = 0.0f;
        // -1 marks an attacker slot as unused.
        shipp->damage_attacker_sig[i] = -1;
    }

    // Linked late, so loops over Ship_obj_list do not meet a ship whose class data, banks and
    // shield are still missing.
    shipp->ship_list_index = ship_obj_link(objnum);
    shipp->create_time = ship_unique_create_time(shipp);

    shipp->wing_status_wing = 255;
    shipp->wing_status_pos = 255;
    // Needs the class and model in the record, and copies the class's trail bitmap as it stands at
    // this moment.
    ship_build_afterburner_trails(shipp);

    // Just clears handles; a new record cannot have live trails.
    contrail_ship_init(shipp);
    model_anim_init_ship(shipp);
    return objnum;
}

// ------------------------------------------------------------- deletion

void ship_delete(object *obj)
{
    // The instance is the ship's slot, so an object without a valid one has no record to release.
    if (!obj || obj->instance < 0 || obj->instance >= MAX_SHIPS) {
        return;
    }
    ship *shipp = &Ships[obj->instance];
    if (shipp->ai_index != -1) {
        ai_free_slot(shipp->ai_index);
        shipp->ai_index = -1;
    }
    // Goes before ship_free_owned, since the instances can point into the private definitions
    // freed there.
    ship_return_subsystems(shipp);
    // From here on ship_create can choose this slot again.
    shipp->objnum = -1;
    ship_free_owned(shipp);

    const int node = shipp->ship_list_index;
    // The node is released only if it is in use and belongs to this object. A ship deleted during
    // creation was never linked and has index -1, so it passes over this.
    if (node >= 0 && node < MAX_SHIPS && (Ship_objs[node].flags & SHIP_OBJ_USED) &&
        Ship_objs[node].objnum == OBJ_INDEX(obj) && Ship_objs[node].next) {
        ship_obj *so = &Ship_objs[node];
        // Also moves on the walks that would visit this node next, which is what lets a loop over
        // the ships delete one of them.
        ship_obj_unlink(so);
        so->objnum = -1;
    }
    shipp->ship_list_index = -1;

    // The cues belong to the parse object or wing the ship was made from
    // (later waves and respawns use them again): the ship only lets go.
    shipp->arrival_cue = -1;
    shipp->departure_cue = -1;
    // The trails outlive the ship: they are handed over to fade, and the record keeps no pointer
    // to them.
    contrail_ship_delete(shipp);
}

// ---------------------------------------------------------------- sounds

void ship_assign_sound(ship *shipp)
{
    // Gives the ship's object its engine sound and the sounds of its subsystems. Nothing here
    // looks for sounds already assigned; ship_assign_sound_all makes that test before calling.
    if (!shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS || shipp->ship_class < 0 ||
        shipp->ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    const int objnum = shipp->objnum;
    object *objp = &obj_array[objnum];
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    if (sip->engine_sound >= 0) {
        // The engine is heard half a radius behind the centre.
        vec3d offset = {0.0f, 0.0f, -objp->radius / 2.0f};
        obj_snd_assign(objnum, sip->engine_sound, &offset, 1);
    }
    ship_subsys *head = &shipp->subsys_list;
    if (!ring_is_linked(head)) {
        return;
    }
    for (ship_subsys *ss = head->next; ss != head; ss = ss->next) {
        const model_subsystem_info *def = ss->system_info;
        if (!def) {
            continue;
        }
        // The text may stand anywhere in the subsystem's name, in upper or lower case. The large
        // and huge sounds exclude each other, but the sound chosen below comes on top of either.
        if (strcasestr(def->subobj_name, "enginelarge")) {
            obj_snd_assign(objnum, SHIP_SND_ENGINE_LARGE, &def->position, 0, ss);
        } else if (strcasestr(def->subobj_name, "enginehuge")) {
            obj_snd_assign(objnum, SHIP_SND_ENGINE_HUGE, &def->position, 0, ss);
        }
        const int snd = ss->current_hits < ss->max_hits ? def->dead_sound : def->alive_sound;
        if (snd >= 0) {
            obj_snd_assign(objnum, snd, &def->position, 1, ss);
        }
    }
}

// Covers the ships without any sound yet, so a repeated call does not add a second set to those
// that have one.
void ship_assign_sound_all()
{
    if (!Obj_snd_enabled) {
        return;
    }
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        // The local player's own ship is left out here.
        if (objp == player_obj) {
            continue;
        }
        bool has_sound = false;
        for (int i = 0; i < MAX_OBJECT_SOUNDS; i++) {
            // One assigned slot is enough to pass over the ship, whichever sound it holds.
            if (objp->objsnd_num[i] != -1) {
                has_sound = true;
                break;
            }
        }
        if (!has_sound) {
            ship_assign_sound(ship_of_object(objp));
        }
    }
}
