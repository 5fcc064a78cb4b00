// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multimsgs.h"
#include "network/multimsgs_internal.h"

// Provides the calls through which game code announces events to other machines. Most of them run
// ENGINE_STUB and discard their arguments, sending nothing themselves. multi_send_endgame does
// send a message, and the debris and asteroid calls also count how often they ran in
// Multi_notices_sent. The counters are shared globals that no function here resets.
int Multi_notices_sent[MULTI_NOTICE_KINDS];
// Holds the code of the latest send_debris_state call only; the matching counter tells whether
// there has been one, since 0 is also the starting value.
int Multi_last_debris_state_code = 0;

void send_primary_hit(net_player *pl, int weapon_class, float damage, const vec3d *impulse, const vec3d *hitpos)
{
    // The casts to void below, as in the other functions, mark parameters as deliberately unused;
    // they evaluate a pointer without following it.
    ENGINE_STUB();
    (void)pl;
    (void)weapon_class;
    (void)damage;
    (void)impulse;
    (void)hitpos;
}

void multi_obs_zoom_to_target()
{
    ENGINE_STUB();
}

void send_self_destruct_packet()
{
    ENGINE_STUB();
}

void multi_send_player_stats(net_player *pl, int sub_code, int unused)
{
    ENGINE_STUB();
    (void)pl;
    (void)sub_code;
    (void)unused;
}

// Chooses the recipient in three steps: a given player gets the message alone, a server without
// one broadcasts it, and a client without one sends it over its own player record.
void multi_send_endgame(net_player *pl)
{
    // Still to come: the statistics the server sends before END_GAME.
    ENGINE_STUB();
    // Without a local player nothing is sent, even when pl is given. This check also covers the
    // last branch, which uses local_net_player as the recipient.
    if (!local_net_player) {
        return;
    }
    // The message is the type byte alone, which is why each call below passes a length of 1.
    const ubyte data[1] = {0xC8};
    if (pl) {
        multi_send_reliable(pl, data, 1);
    } else if (multi_is_server()) {
        multi_broadcast_reliable(data, 1, nullptr);
    } else {
        // On a client the local player's record carries the reliable connection;
        // process_file_transfer takes its socket from the same place.
        multi_send_reliable(local_net_player, data, 1);
    }
}

void send_mission_variable_set(int index, const char *value)
{
    ENGINE_STUB();
    (void)index;
    (void)value;
}

void send_mission_goal_status(int goal_index, int status, int valid)
{
    ENGINE_STUB();
    (void)goal_index;
    (void)status;
    (void)valid;
}

void send_mission_event_status(int event_index)
{
    ENGINE_STUB();
    (void)event_index;
}

void send_nebula_bolt(int type, const vec3d *start, const vec3d *strike)
{
    ENGINE_STUB();
    (void)type;
    (void)start;
    (void)strike;
}

void send_debris_state(object *debris_obj, int code)
{
    ENGINE_STUB();
    (void)debris_obj;
    // Counts calls, not messages delivered. The index has to stay below MULTI_NOTICE_KINDS, the
    // size of the array.
    Multi_notices_sent[MULTI_NOTICE_DEBRIS_STATE]++;
    // Overwritten on each call, so two calls with codes 1 and 2 leave 2 here and raise the counter
    // by 2.
    Multi_last_debris_state_code = code;
}

void send_asteroid_fragment(object *child_obj, object *parent_obj, int type, const vec3d *direction)
{
    ENGINE_STUB();
    (void)child_obj;
    (void)parent_obj;
    (void)type;
    (void)direction;
    // Rises by one per fragment call, so a caller that reports three fragments separately adds 3.
    Multi_notices_sent[MULTI_NOTICE_ASTEROID_FRAGMENT]++;
}

void send_asteroid_moved(object *asteroid_obj)
{
    ENGINE_STUB();
    (void)asteroid_obj;
    // Has a counter of its own, so moves can be told apart from hits and fragments.
    Multi_notices_sent[MULTI_NOTICE_ASTEROID_MOVED]++;
}

void send_asteroid_hit(object *asteroid_obj, object *other_obj, const vec3d *hitpos, float damage)
{
    ENGINE_STUB();
    (void)asteroid_obj;
    (void)other_obj;
    (void)hitpos;
    (void)damage;
    // Counted whatever the arguments are: a missing other_obj or hitpos and a damage of 0 still
    // add one.
    Multi_notices_sent[MULTI_NOTICE_ASTEROID_HIT]++;
}

void send_mission_message(int msgnum, const char *who_from, int priority, int timing, int source, int builtin_type,
                          int target, int team)
{
    ENGINE_STUB();
    (void)msgnum;
    (void)who_from;
    (void)priority;
    (void)timing;
    (void)source;
    (void)builtin_type;
    (void)target;
    (void)team;
}

void send_cargo_revealed(ship *shipp)
{
    ENGINE_STUB();
    (void)shipp;
}

void send_cargo_hidden(ship *shipp)
{
    ENGINE_STUB();
    (void)shipp;
}

void send_subsys_cargo_revealed(ship *shipp, int subsys_index)
{
    ENGINE_STUB();
    (void)shipp;
    (void)subsys_index;
}

void send_subsys_cargo_hidden(ship *shipp, int subsys_index)
{
    ENGINE_STUB();
    (void)shipp;
    (void)subsys_index;
}

// The signature is a ushort, so a wider value passed in keeps its low 16 bits only: 65537 would
// arrive as 1.
void send_ship_iff_change(ushort net_signature, int team)
{
    ENGINE_STUB();
    (void)net_signature;
    (void)team;
}

void send_bank_ammo(int shipnum, int kind, int bank, int ammo, int rearm_limit, int weapon_class)
{
    ENGINE_STUB();
    (void)shipnum;
    (void)kind;
    (void)bank;
    (void)ammo;
    (void)rearm_limit;
    (void)weapon_class;
}

void send_ai_class_set(ushort net_signature, const char *subsys_name, int ai_class)
{
    ENGINE_STUB();
    (void)net_signature;
    (void)subsys_name;
    (void)ai_class;
}

void send_primary_fired(ship *shipp, int bank_mask)
{
    ENGINE_STUB();
    (void)shipp;
    (void)bank_mask;
}

// first_signature is 16 bits wide like the other network signatures here, while count is a plain
// int.
void send_secondary_fired(ship *shipp, ushort first_signature, int count, int allow_swarm)
{
    ENGINE_STUB();
    (void)shipp;
    (void)first_signature;
    (void)count;
    (void)allow_swarm;
}

void send_countermeasure_fired(object *ship_obj, int rand_val)
{
    ENGINE_STUB();
    (void)ship_obj;
    (void)rand_val;
}

void send_ship_create(object *objp, int support)
{
    ENGINE_STUB();
    (void)objp;
    (void)support;
}

void send_ship_kill(object *ship_obj, object *killer_obj, float overkill, int self_destruct)
{
    ENGINE_STUB();
    (void)ship_obj;
    (void)killer_obj;
    (void)overkill;
    (void)self_destruct;
}

void send_subsystem_destroyed(ship *shipp, int index, const vec3d *pos)
{
    ENGINE_STUB();
    (void)shipp;
    (void)index;
    (void)pos;
}

void send_homing_target(int weapon_index)
{
    ENGINE_STUB();
    (void)weapon_index;
}

void send_beam_fired(object *shooter, ship_subsys *turret, object *target, int beam_class,
                     const beam_shot_plan *plan, bool fighter_beam)
{
    ENGINE_STUB();
    // The beam-fired message is not in the protocol yet: clients see no
    // turret beams.
    (void)shooter;
    (void)turret;
    (void)target;
    (void)beam_class;
    (void)plan;
    (void)fighter_beam;
}

void send_weapon_detonate(object *weapon_obj)
{
    ENGINE_STUB();
    (void)weapon_obj;
}

void send_countermeasure_result(int ship_objnum)
{
    ENGINE_STUB();
    (void)ship_objnum;
}

void send_wing_wave_create(int wingnum, int count, int arrived_before)
{
    ENGINE_STUB();
    (void)wingnum;
    (void)count;
    (void)arrived_before;
}

void send_reinforcement_ready(int index)
{
    ENGINE_STUB();
    (void)index;
}

void send_support_ship_update(object *requester, object *support, int code)
{
    ENGINE_STUB();
    (void)requester;
    (void)support;
    (void)code;
}

void send_ai_state_update(object *objp, int code)
{
    ENGINE_STUB();
    (void)objp;
    (void)code;
}

void multi_send_ship_departed(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

// Both arrays arrive as pointers, so their number of entries is not known here. The row length is
// part of the type: each row of stage_lists must be exactly 20 ints.
void send_debrief_info(const int stage_counts[], const int stage_lists[][20])
{
    ENGINE_STUB();
    (void)stage_counts;
    (void)stage_lists;
}

void send_turret_fired(int ship_objnum, int turret_index, int weapon_objnum)
{
    ENGINE_STUB();
    (void)ship_objnum;
    (void)turret_index;
    (void)weapon_objnum;
}

void send_turret_flak_fired(int ship_objnum, int turret_index, int weapon_objnum, float flak_range)
{
    ENGINE_STUB();
    (void)ship_objnum;
    (void)turret_index;
    (void)weapon_objnum;
    (void)flak_range;
}

// Takes a network signature and not an object pointer, unlike send_weapon_detonate and the
// asteroid calls.
void send_emp_effect(ushort net_sig, float intensity, float time)
{
    ENGINE_STUB();
    (void)net_sig;
    (void)intensity;
    (void)time;
}

void send_squad_order(int kind, int index, int order)
{
    ENGINE_STUB();
    (void)kind;
    (void)index;
    (void)order;
}

void send_force_end_mission()
{
    ENGINE_STUB();
}

// Here pl has no effect, whereas in multi_send_endgame it selects the recipient.
void send_loss_report(net_player *pl)
{
    ENGINE_STUB();
    (void)pl;
}

void send_observer_position()
{
    ENGINE_STUB();
}
