// Object updates: the server's per-client choice of ships and fields within
// a byte budget, the client's own-ship record, the receiving side's sequence
// window, and the smoothing of remote ships between updates.

#include "network/multi_obj.h"
#include "network/multi_obj_internal.h"

#include "ai/ai.h"
#include "cfile/cfile.h"
#include "debugconsole/console.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "math/vecmat.h"
#include "network/multi.h"
#include "network/multi_internal.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "ship/afterburner.h"
#include "ship/ship.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// A packet is this byte, then a 0xFF marker before each record, then a 0x00 list end. The
// receiving loop stops at the first byte that is not a marker.
#define OO_OBJECT_UPDATE 0xE6
#define OO_ENTRY_MARKER 0xFF
#define OO_LIST_END 0x00
// A record is added while the packet before it plus the record stay within
// this; its marker and the list end add a byte each.
#define OO_PACKET_FILL 480
// What a datagram costs beyond its bytes, counted against the budget.
#define OO_DATAGRAM_OVERHEAD 34
// A server record's header: signature, flags, length, sequence.
#define OO_SERVER_HEADER 5
// A client's record starts with just length and sequence. The server finds the ship through the
// sender and assumes position and orientation, so signature and flags are not sent.
#define OO_CLIENT_HEADER 2
#define OO_RECORD_ROOM (OO_SERVER_HEADER + OO_MAX_RECORD_DATA + 32)

// Shortest time between two hull or subsystem blocks for one ship and one player. The player's
// current target gets its hull block with every record instead.
#define OO_HULL_INTERVAL_MS 600
#define OO_SUBSYS_INTERVAL_MS 1000
#define OO_BUDGET_INTERVAL_MS 1250
#define OO_CLIENT_SEND_MS 85
// How far ahead a stamp may lie before it counts as stale.
#define OO_STALE_WINDOW_MS 2600
// Must stay above OO_CLIENT_SEND_MS, or a freshly set send timer would count as stale at once.
#define OO_CLIENT_STALE_WINDOW_MS 185
// Sequence numbers within this below the last accepted one are old.
#define OO_SEQUENCE_WINDOW 100
// A received position this far from the object is taken at once.
#define OO_JUMP_DISTANCE 100.0f
// The support block's docked-object numbers outside this are not named.
#define OO_SUPPORT_OBJECT_LIMIT 1000

// Budget periods per second: a period lasts 1000 divided by this, in milliseconds. The console
// command refuses values below 1 because of that division.
int oo_update_rate = 1;
// Scales how far ahead spline A carries the ship on its old course; 0.8 means 80 percent of the
// average arrival interval.
float oo_error_factor = 0.8f;
int oo_splines_shown = 0;
// Bytes one player may get per period, worked out by multi_oo_server_rate_frame and compared with
// the level's own cap when sending.
int oo_player_byte_budget = 0;

namespace {

int Oo_budget_timer = -1;
int Oo_client_send_timer = -1;
// Set by multi_oo_frame when the timer runs out and cleared by multi_oo_client_send_due, so one
// expiry allows one send.
int Oo_client_send_armed = 1;
// Set from a client's info block, consumed by the record it opens.
ubyte Oo_afterburner_request = 0;

// Smoothing state by ship number: written when a position arrives, read by multi_oo_interp_frame.
oo_interp_state Oo_interp[MAX_SHIPS];

// Set before each sort. The keys in Oo_sort_keys are worked out against it, so both must be
// refreshed together.
const object *Oo_sort_viewer = nullptr;

// Intervals (ms) by case and update level.
const int Target_interval[4] = {100, 100, 66, 66};
// [in front][near, middle, far][level]
const int Intervals[2][3][4] = {
    {{300, 200, 100, 66}, {800, 600, 300, 66}, {2500, 1500, 400, 66}},
    {{150, 100, 66, 66}, {250, 180, 120, 66}, {750, 350, 150, 66}},
};
// Per-player caps of the bytes of one period by level (level 3: none).
const int Level_caps[4] = {1800, 3400, 100000000, 0x7FFFFFFF};

// A level outside 0 to 3 is read as 0, the most economical one, so the result can index the tables
// directly.
int level_of(const net_player *pl)
{
    const int level = pl->local_options.obj_update_level;
    return level >= 0 && level <= 3 ? level : 0;
}

// A stamp counts as elapsed when unset, reached, or further ahead than the
// window (set before the ticker went back, or wrapped).
bool oo_elapsed(int stamp, int window_ms)
{
    if (stamp == 0 || stamp == -1) {
        return true;
    }
    // With a window of 2600, a stamp 1200 ms ahead is still pending, while one 5000 ms ahead
    // counts as elapsed.
    const int until = timestamp_until(stamp);
    return until <= 0 || until > window_ms;
}

// Gives the slot that a ship's np_updates is indexed by, or -1 for an entry outside the table.
int player_index(const net_player *pl)
{
    const int index = (int)(pl - net_players);
    return index >= 0 && index < MAX_NET_PLAYERS ? index : -1;
}

// Checks the pilot's object number but not the object's type, so callers that need a ship pass the
// result through valid_ship or ship_of_object.
object *player_object(const net_player *pl)
{
    if (!pl || !pl->pilot || pl->pilot->objnum < 0 || pl->pilot->objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    return &obj_array[pl->pilot->objnum];
}

// A ship with a loaded class, or null.
ship *valid_ship(const object *objp)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->objnum != OBJ_INDEX(objp) || shipp->ship_class < 0 ||
        shipp->ship_class >= Num_ship_classes) {
        return nullptr;
    }
    return shipp;
}

ai_info *ai_of(const ship *shipp)
{
    return shipp && shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO ? &Ai_info[shipp->ai_index] : nullptr;
}

ubyte fraction_byte(float fraction)
{
    // Written as a negated test so that a NaN also gives 0.
    if (!(fraction > 0.0f)) {
        return 0;
    }
    // Truncates: 0.5 gives 127, which the receiver turns back into about 0.498. A full value gives
    // 255 and comes back exactly.
    const float v = fraction * 255.0f;
    return v > 255.0f ? 255 : (ubyte)(int)v;
}

float ratio(float value, float max)
{
    return max > 0.0f && value >= 0.0f ? value / max : 0.0f;
}

// 0 stands for no object. The receivers treat a zero signature that way and skip the lookup.
ushort signature_of(int objnum)
{
    return objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type != OBJ_NONE ? obj_array[objnum].net_signature
                                                                                     : 0;
}

void put_float_bytes(ubyte *out, float f)
{
    // Takes the float's bit pattern and writes it low byte first, so the checksum does not depend
    // on the machine's byte order.
    uint bits;
    std::memcpy(&bits, &f, 4);
    out[0] = (ubyte)bits;
    out[1] = (ubyte)(bits >> 8);
    out[2] = (ubyte)(bits >> 16);
    out[3] = (ubyte)(bits >> 24);
}

void put_u16(ubyte *out, int v)
{
    out[0] = (ubyte)v;
    out[1] = (ubyte)(v >> 8);
}

void put_i32(ubyte *out, int v)
{
    put_u16(out, v);
    put_u16(out + 2, v >> 16);
}

void send_packet(net_player *pl, const ubyte *packet, int length)
{
    multi_send_unreliable(pl, packet, length);
}

}  // namespace

oo_interp_state *multi_oo_interp_state(int shipnum)
{
    return shipnum >= 0 && shipnum < MAX_SHIPS ? &Oo_interp[shipnum] : nullptr;
}

// Lets multi_oo_pack_for_player leave out a position that has not changed since the last record.
// It compares exact bits, so the smallest movement changes the bytes that are summed.
ushort multi_oo_pos_checksum(const vec3d *pos)
{
    ubyte bytes[12];
    put_float_bytes(bytes, pos->x);
    put_float_bytes(bytes + 4, pos->y);
    put_float_bytes(bytes + 8, pos->z);
    return checksum_fletcher16_update(0, bytes, 12);
}

ushort multi_oo_orient_checksum(const matrix *orient)
{
    const vec3d *rows[3] = {&orient->rvec, &orient->uvec, &orient->fvec};
    ubyte bytes[36];
    for (int r = 0; r < 3; r++) {
        put_float_bytes(bytes + r * 12, rows[r]->x);
        put_float_bytes(bytes + r * 12 + 4, rows[r]->y);
        put_float_bytes(bytes + r * 12 + 8, rows[r]->z);
    }
    return checksum_fletcher16_update(0, bytes, 36);
}

// ---------------------------------------------------------------------------
// Timers.

void multi_oo_reset_timers()
{
    const int at_once = timestamp(0);
    for (ship &s : Ships) {
        for (oo_ship_player_state &st : s.np_updates) {
            // Makes each ship due for each player at once. The zero checksums mean nothing has
            // been sent yet, which forces position and orientation into the first record.
            st.update_stamp = st.hull_stamp = st.subsys_stamp = at_once;
            st.seq = 0;
            st.pos_chksum = st.orient_chksum = 0;
        }
    }
    for (oo_interp_state &in : Oo_interp) {
        in = oo_interp_state();
        bezier_init(&in.spline_a);
        bezier_init(&in.spline_b);
    }
    // The new periods are started here, but the bytes already counted are not cleared;
    // multi_oo_server_rate_frame does that when the period ends.
    const int period = 1000 / (oo_update_rate < 1 ? 1 : oo_update_rate);
    for (net_player &np : net_players) {
        np.oo_period_stamp = timestamp(period);
    }
}

void multi_oo_restart_period(net_player *pl)
{
    pl->oo_period_stamp = timestamp(1000 / (oo_update_rate < 1 ? 1 : oo_update_rate));
}

// Resets the send timing, not the sequence numbers. A client may send again at once; on the
// server, connected players start a new period and the budget is recomputed in the next frame.
void multi_oo_reset_sequence()
{
    if (!multi_is_server()) {
        Oo_client_send_timer = -1;
        Oo_client_send_armed = 1;
        return;
    }
    for (net_player &np : net_players) {
        if (np.flags & NPF_CONNECTED) {
            multi_oo_reset_player(&np);
        }
    }
    Oo_budget_timer = -1;
}

void multi_oo_reset_player(net_player *pl)
{
    if (pl) {
        pl->oo_period_stamp = -1;
        pl->oo_period_bytes = 0;
    }
}

// Does two jobs at different paces: it zeroes a client's byte count whenever its period ends, and
// every 1250 ms it recomputes the share of the budget each client gets.
void multi_oo_server_rate_frame()
{
    const int period = 1000 / oo_update_rate;
    for (net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED) || (np.flags & NPF_SERVER)) {
            continue;
        }
        // A stamp more than a period ahead was set at another rate.
        if (oo_elapsed(np.oo_period_stamp, OO_STALE_WINDOW_MS) || timestamp_until(np.oo_period_stamp) > period) {
            np.oo_period_stamp = timestamp(period);
            np.oo_period_bytes = 0;
        }
    }
    if (!oo_elapsed(Oo_budget_timer, OO_STALE_WINDOW_MS)) {
        return;
    }
    Oo_budget_timer = timestamp(OO_BUDGET_INTERVAL_MS);
    if (!multi_is_server() || !local_net_player) {
        return;
    }
    int budget;
    // The server's own update level picks the total per second. A level outside 0 to 3 leaves the
    // previous per-player budget in force.
    switch (local_net_player->local_options.obj_update_level) {
    case 0:
        budget = 1800;
        break;
    case 1:
        budget = 3400;
        break;
    case 2:
        budget = network_settings.datarate;
        break;
    case 3:
        budget = 500000000;
        break;
    default:
        return;
    }
    // A server that is also a player does not send to itself, so it is taken off the count. The
    // lower bound of 1 keeps the division below valid when nobody is connected.
    int count = multi_count_connections() - (game_is_standalone() ? 0 : 1);
    if (count < 1) {
        count = 1;
    }
    // At level 1 with 2 periods per second and 4 clients this gives 3400 / 2 / 4 = 425 bytes.
    oo_player_byte_budget = (int)((float)budget / (float)oo_update_rate / (float)count);
}

void multi_oo_frame()
{
    if (!local_net_player) {
        return;
    }
    if (multi_is_server()) {
        multi_oo_server_rate_frame();
        return;
    }
    // An unused permission stays armed; expiries do not add up, so a late caller still gets one
    // send.
    if (oo_elapsed(Oo_client_send_timer, OO_CLIENT_STALE_WINDOW_MS)) {
        Oo_client_send_armed = 1;
        Oo_client_send_timer = timestamp(OO_CLIENT_SEND_MS);
    }
}

int multi_oo_client_send_due()
{
    if (!Oo_client_send_armed) {
        return 0;
    }
    Oo_client_send_armed = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// Choosing and packing.

int multi_oo_interval(int level, const vec3d *pos, const matrix *orient, const vec3d *ship_pos, int is_target)
{
    if (level < 0 || level > 3) {
        level = 0;
    }
    // The target's interval ignores distance and direction.
    if (is_target) {
        return Target_interval[level];
    }
    vec3d d;
    vec3d_sub(&d, ship_pos, pos);
    const float dist = vec3d_mag(&d);
    // The cosine of the angle off the nose. A ship at the viewer's own position has no direction
    // and counts as not in front.
    const float dot = dist > 0.0f ? vec3d_dot(&d, &orient->fvec) / dist : 0.0f;
    const int in_front = dot >= 0.1f ? 1 : 0;
    const int band = dist < 200.0f ? 0 : dist < 600.0f ? 1 : 2;
    // At level 1 a ship 250 units away gets 180 ms when ahead and 600 ms when behind. The 0.1
    // limit takes in ships up to about 84 degrees off the nose.
    return Intervals[in_front][band][level];
}

// Fills five bytes: flags, target signature low and high, target subsystem, lock subsystem. 255
// means no subsystem, so index 255 itself cannot be sent. multi_oo_unpack_client_info reads the
// same layout.
int multi_oo_pack_client_info(ubyte *buffer)
{
    ubyte flags = 0;
    if (local_net_player) {
        flags = local_net_player->oo_client_info_pending & OOC_FIRE_SECONDARY;
        // Cleared as soon as it is read, so one secondary shot request goes into one record
        // instead of repeating in those that follow.
        local_net_player->oo_client_info_pending = 0;
    }
    int target_sig = 0;
    int target_subsys = 255;
    int lock_subsys = 255;
    if (Player_ai) {
        if (Player_ai->target_locked) {
            flags |= OOC_TARGET_LOCKED;
        }
        if (Player_ai->flags & AI_FLAG_SEEKING_LOCK) {
            flags |= OOC_SEEKING_LOCK;
        }
        const int target = Player_ai->target_obj;
        target_sig = signature_of(target);
        // Subsystem numbers mean something only within a ship the receiver can find, so they stay
        // at 255 when the target has no signature.
        if (target_sig) {
            const int s = ship_get_subsys_index(Player_ai->target_subsys, target);
            target_subsys = s >= 0 && s < 255 ? s : 255;
            if (Player) {
                const int l = ship_get_subsys_index(Player->lock_subsys, target);
                lock_subsys = l >= 0 && l < 255 ? l : 255;
            }
        }
    }
    if (Player && Player->lock_on_centre) {
        flags |= OOC_LOCK_ON_CENTRE;
    }
    if (Player_ship) {
        if (Player_ship->flags & SHIP_TRIGGER_DOWN) {
            flags |= OOC_TRIGGER_DOWN;
        }
        if (Player_ship->weapons.current_primary_bank > 0) {
            flags |= OOC_PRIMARY_BANK;
        }
        if (Player_ship->flags & SHIP_PRIMARY_LINKED) {
            flags |= OOC_PRIMARY_LINKED;
        }
    }
    if (player_obj && (player_obj->phys_info.flags & PF_AFTERBURNER_ON)) {
        flags |= OOC_AFTERBURNER;
    }
    buffer[0] = flags;
    put_u16(buffer + 1, target_sig);
    buffer[3] = (ubyte)target_subsys;
    buffer[4] = (ubyte)lock_subsys;
    return OO_CLIENT_INFO_SIZE;
}

// Applies a client's controls and targeting on the server. The controls are skipped for a player
// flagged NPF_SKIP_PLAYER_AI, the target is not.
int multi_oo_unpack_client_info(net_player *pl, const ubyte *data)
{
    const int flags = data[0];
    const ushort target_sig = (ushort)(data[1] | (data[2] << 8));
    object *objp = player_object(pl);
    if (pl && pl->pilot && !(pl->flags & NPF_SKIP_PLAYER_AI)) {
        flight_controls &ci = pl->pilot->controls;
        // The primary is not fired through a count here: a held trigger travels as
        // SHIP_TRIGGER_DOWN on the ship.
        ci.fire_primary_count = 0;
        ci.fire_secondary_count = (flags & OOC_FIRE_SECONDARY) ? 1 : 0;
        ci.countermeasure_count = 0;
        pl->pilot->lock_on_centre = (flags & OOC_LOCK_ON_CENTRE) ? 1 : 0;
        ship *shipp = valid_ship(objp);
        if (shipp) {
            shipp->flags = (flags & OOC_TRIGGER_DOWN) ? (shipp->flags | SHIP_TRIGGER_DOWN)
                                                      : (shipp->flags & ~SHIP_TRIGGER_DOWN);
            shipp->weapons.current_primary_bank = (flags & OOC_PRIMARY_BANK) ? 1 : 0;
            shipp->flags = (flags & OOC_PRIMARY_LINKED) ? (shipp->flags | SHIP_PRIMARY_LINKED)
                                                        : (shipp->flags & ~SHIP_PRIMARY_LINKED);
            ai_info *aip = ai_of(shipp);
            if (aip) {
                aip->target_locked = (flags & OOC_TARGET_LOCKED) ? 1 : 0;
                aip->flags = (flags & OOC_SEEKING_LOCK) ? (aip->flags | AI_FLAG_SEEKING_LOCK)
                                                        : (aip->flags & ~AI_FLAG_SEEKING_LOCK);
            }
            if (flags & OOC_AFTERBURNER) {
                // Only noted here. apply_record, which runs next for the same ship, starts the
                // afterburner and clears the request.
                Oo_afterburner_request = 1;
            }
        }
    }
    // The target also follows a player who is respawning or out.
    object *target = target_sig ? multi_object_by_netsig(target_sig) : nullptr;
    // A zero or unknown signature leaves the previous target as it was. With a known one, a
    // subsystem byte of 255 clears the subsystem.
    if (pl && target && objp) {
        const int target_objnum = OBJ_INDEX(target);
        ship *target_ship = ship_of_object(target);
        ship_subsys *subsys = target_ship && data[3] != 255 ? ship_get_subsys_by_index(target_ship, data[3]) : nullptr;
        ship_subsys *lock = target_ship && data[4] != 255 ? ship_get_subsys_by_index(target_ship, data[4]) : nullptr;
        ai_info *aip = ai_of(valid_ship(objp));
        if (aip) {
            aip->target_obj = target_objnum;
            aip->target_sig = target->signature;
            aip->target_subsys = subsys;
            aip->target_subsys_obj = subsys ? target_objnum : -1;
        }
        // This number makes multi_oo_send_to_player put the ship first in the packet and gives it
        // the short target interval.
        pl->oo_target_objnum = target_objnum;
        if (pl->pilot) {
            pl->pilot->lock_subsys = lock;
        }
    }
    return OO_CLIENT_INFO_SIZE;
}

namespace {

// One record; the flags may have lost every data bit to the checksums, and
// the record still carries the thrust and the support block.
int pack_record(net_player *pl, object *objp, int flags, ubyte *buffer)
{
    // Builds the data first and the header last, because the header holds the data's length. The
    // field order must match read_record: client info, position and velocity, orientation and
    // rotation, thrust, hull, subsystems, support.
    ship *shipp = valid_ship(objp);
    if (!shipp || !pl) {
        return 0;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    const bool server = multi_is_server();
    // The spare 64 bytes hold what is written before the final length check; a record over
    // OO_MAX_RECORD_DATA is dropped whole by returning 0.
    ubyte data[OO_MAX_RECORD_DATA + 64];
    int n = 0;
    if (!server) {
        n += multi_oo_pack_client_info(data);
    }
    if (flags & OO_POS_NEW) {
        n += oo_pack_position(1, data + n, &objp->pos);
        // Packed against the current orientation, so the receiver has to know the orientation
        // before it can unpack the velocity.
        n += oo_pack_velocity(1, data + n, &objp->orient, &objp->phys_info);
    }
    if (flags & OO_ORIENT_NEW) {
        n += oo_pack_orientation(1, data + n, &objp->orient);
        n += oo_pack_rot_velocity(1, data + n, &objp->phys_info);
    }
    // Thrust as a signed percentage: -0.5 becomes -50.
    data[n++] = (ubyte)(signed char)(int)(objp->phys_info.forward_thrust * 100.0f);
    if (flags & OO_HULL_NEW) {
        data[n++] = fraction_byte(ratio(objp->hull_strength, shipp->ship_max_hull_strength));
        const float quad = shipp->ship_max_shield_strength / 4.0f;
        // Each quadrant is a fraction of a quarter of the full shield strength, and apply_record
        // multiplies by the same quarter.
        for (int q = 0; q < 4; q++) {
            data[n++] = fraction_byte(ratio(objp->shield_quadrant[q], quad));
        }
    }
    ai_info *aip = ai_of(shipp);
    if (flags & OO_SUBSYSTEMS_AI_NEW) {
        // The class's count, bounded by the list the ship really has.
        int count = 0;
        const int class_count = sip->subsystem_count;
        // The list is circular and ends on its own head; the null test covers a list that was
        // never linked.
        for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list && count < class_count;
             ss = ss->next) {
            count++;
        }
        // One byte for the count, one per subsystem, and six for mode (1), submode (2), target
        // signature (2) and weapon energy (1).
        if (n + 1 + count + 6 > OO_MAX_RECORD_DATA) {
            return 0;
        }
        data[n++] = (ubyte)count;
        int i = 0;
        for (ship_subsys *ss = shipp->subsys_list.next; i < count; ss = ss->next, i++) {
            data[n++] = fraction_byte(ratio(ss->current_hits, ss->max_hits));
        }
        data[n++] = (ubyte)(aip ? aip->mode : 0);
        put_u16(data + n, aip ? aip->submode : 0);
        n += 2;
        put_u16(data + n, aip ? signature_of(aip->target_obj) : 0);
        n += 2;
        data[n++] = fraction_byte(ratio(shipp->weapon_energy, sip->max_weapon_energy));
    }
    // The afterburner bit is taken from the object at packing time, whatever the caller passed in.
    flags &= ~OO_AFTERBURNER_ON;
    if (objp->phys_info.flags & PF_AFTERBURNER_ON) {
        flags |= OO_AFTERBURNER_ON;
    }
    // A support ship adds 15 bytes: the 1, three 4-byte values and a 2-byte signature. Other
    // records carry a single 0, which read_record expects, so it cannot be left out.
    if (server && (sip->flags & SCF_SUPPORT) && aip) {
        data[n++] = 1;
        put_i32(data + n, (int)aip->flags);
        put_i32(data + n + 4, aip->mode);
        put_i32(data + n + 8, aip->submode);
        const int docked = aip->support_obj;
        put_u16(data + n + 12, docked >= 0 && docked < OO_SUPPORT_OBJECT_LIMIT ? signature_of(docked) : 0);
        n += 14;
    } else {
        data[n++] = 0;
    }
    if (n > OO_MAX_RECORD_DATA) {
        return 0;
    }
    // The server numbers records by receiving player, so each client sees its own sequence for a
    // ship. A client uses its own slot.
    const int slot = server ? player_index(pl) : player_index(local_net_player);
    const ubyte seq = slot >= 0 ? shipp->np_updates[slot].seq : 0;
    int h = 0;
    if (server) {
        put_u16(buffer, objp->net_signature);
        buffer[2] = (ubyte)flags;
        h = 3;
    }
    buffer[h] = (ubyte)n;
    buffer[h + 1] = seq;
    h += 2;
    std::memcpy(buffer + h, data, (size_t)n);
    return h + n;
}

}  // namespace

int multi_oo_pack_ship(net_player *pl, object *objp, int flags, ubyte *buffer)
{
    // Flags of 0 mean nothing is wanted. pack_record itself would still write thrust and the
    // support byte in that case, as multi_oo_pack_for_player relies on.
    return flags == 0 ? 0 : pack_record(pl, objp, flags, buffer);
}

int multi_oo_pack_for_player(net_player *pl, object *objp, ubyte *buffer)
{
    const int slot = pl ? player_index(pl) : -1;
    ship *shipp = valid_ship(objp);
    if (slot < 0 || !shipp) {
        return 0;
    }
    oo_ship_player_state &st = shipp->np_updates[slot];
    // Not due yet: returns 0 with the sequence, the checksums and the other stamps untouched.
    if (!oo_elapsed(st.update_stamp, OO_STALE_WINDOW_MS)) {
        return 0;
    }
    const bool is_target = OBJ_INDEX(objp) == pl->oo_target_objnum;
    // Restarted before packing, using the player's last reported position and orientation, so a
    // ship coming into view gets its shorter interval from its next record on.
    st.update_stamp =
        timestamp(multi_oo_interval(level_of(pl), &pl->oo_player_pos, &pl->oo_player_orient, &objp->pos, is_target));

    int flags = OO_POS_NEW | OO_ORIENT_NEW;
    // Bank, link and trigger bits are sent for fighters and bombers; for other classes they stay
    // clear, and the client clears them on its copy as well.
    if (Ship_classes[shipp->ship_class].flags & (SCF_FIGHTER | SCF_BOMBER)) {
        if (shipp->weapons.current_primary_bank > 0) {
            flags |= OO_PRIMARY_BANK;
        }
        if (shipp->flags & SHIP_PRIMARY_LINKED) {
            flags |= OO_PRIMARY_LINKED;
        }
        if (shipp->flags & SHIP_TRIGGER_DOWN) {
            flags |= OO_TRIGGER_DOWN;
        }
    }
    if (oo_elapsed(st.hull_stamp, OO_STALE_WINDOW_MS)) {
        flags |= OO_HULL_NEW;
        st.hull_stamp = timestamp(OO_HULL_INTERVAL_MS);
    }
    if (oo_elapsed(st.subsys_stamp, OO_STALE_WINDOW_MS)) {
        flags |= OO_SUBSYSTEMS_AI_NEW;
        st.subsys_stamp = timestamp(OO_SUBSYS_INTERVAL_MS);
    }
    if (is_target) {
        // Adds the hull without moving hull_stamp, so the ordinary hull timing carries on when the
        // target changes.
        flags |= OO_POS_NEW | OO_ORIENT_NEW | OO_HULL_NEW;
    }
    const ushort pos_sum = multi_oo_pos_checksum(&objp->pos);
    const ushort orient_sum = multi_oo_orient_checksum(&objp->orient);
    // An unchanged position is left out even for the target. A stored sum of 0 means none was sent
    // yet, so the field goes out.
    if (st.pos_chksum && st.pos_chksum == pos_sum) {
        flags &= ~OO_POS_NEW;
    }
    if (st.orient_chksum && st.orient_chksum == orient_sum) {
        flags &= ~OO_ORIENT_NEW;
    }
    st.pos_chksum = pos_sum;
    st.orient_chksum = orient_sum;
    const int n = pack_record(pl, objp, flags, buffer);
    // Advances even when no record was built. The byte wraps from 255 to 0, which the receiver's
    // sequence window allows for.
    st.seq++;
    return n;
}

namespace {

// Where each listed ship lies from the sort's viewer, worked out once per
// sort rather than at every comparison: in front, and the squared distance.
struct sort_key {
    bool front;
    float dist_sq;
};
sort_key Oo_sort_keys[MAX_SHIPS];

// Only the sign of the dot product and the order of the distances matter, so neither a normalized
// vector nor a square root is needed.
void sort_key_update(int shipnum)
{
    const object *objp = &obj_array[Ships[shipnum].objnum];
    vec3d d;
    vec3d_sub(&d, &objp->pos, &Oo_sort_viewer->pos);
    Oo_sort_keys[shipnum].front = vec3d_dot(&d, &Oo_sort_viewer->orient.fvec) >= 0.0f;
    Oo_sort_keys[shipnum].dist_sq = vec3d_dot(&d, &d);
}

}  // namespace

int multi_oo_sort_compare(const void *a, const void *b)
{
    const int ia = *(const int *)a;
    const int ib = *(const int *)b;
    if (ia < 0 || ib < 0 || ia >= MAX_SHIPS || ib >= MAX_SHIPS || Ships[ia].objnum < 0 || Ships[ib].objnum < 0 ||
        !Oo_sort_viewer) {
        return 1;
    }
    const sort_key &ka = Oo_sort_keys[ia];
    const sort_key &kb = Oo_sort_keys[ib];
    // Ships in front come before ships behind, then nearer before farther, so the budget is spent
    // on what the player most likely sees.
    if (ka.front != kb.front) {
        return ka.front ? -1 : 1;
    }
    return ka.dist_sq <= kb.dist_sq ? -1 : 1;
}

// Gathers the ships worth sending, sorts them around the player's own ship, then packs those that
// are due, sending a packet whenever the next record would overfill it. Bytes are charged to the
// player's period as packets leave.
void multi_oo_send_to_player(net_player *pl)
{
    object *viewer = player_object(pl);
    if (!viewer) {
        return;
    }
    const bool standalone = game_is_standalone();
    const object *server_obj = standalone ? player_object(local_net_player) : nullptr;
    int list[MAX_SHIPS];
    int count = 0;
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        ship *shipp = ship_of_object(objp);
        // Dead and dying ships and the player's own are left out, and so is the player's target,
        // which is packed separately below and would otherwise be handled twice.
        if (!shipp || count >= MAX_SHIPS || shipp->objnum != so->objnum || (objp->flags & OBJ_FLAG_SHOULD_BE_DEAD) ||
            (shipp->flags & SHIP_DYING) || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes ||
            (Ship_classes[shipp->ship_class].flags & SCF_AMBRITH) || objp == viewer ||
            so->objnum == pl->oo_target_objnum) {
            continue;
        }
        // A standalone server's own ship is not part of the battle, so it is recognised by its
        // object or by its reserved signature.
        if (standalone && (objp == server_obj || objp->net_signature == STANDALONE_SHIP_SIG)) {
            continue;
        }
        list[count++] = objp->instance;
    }
    if (oo_sort_enabled) {
        Oo_sort_viewer = viewer;
        for (int i = 0; i < count; i++) {
            sort_key_update(list[i]);
        }
        qsort(list, (size_t)count, sizeof(int), multi_oo_sort_compare);
    }

    ubyte packet[OO_MAX_PACKET + 8];
    ubyte record[OO_RECORD_ROOM];
    packet[0] = OO_OBJECT_UPDATE;
    int length = 1;
    const int target = pl->oo_target_objnum;
    // The target goes in first and without a budget check, so it is updated even when the period's
    // bytes are used up.
    if (target >= 0 && target < MAX_OBJECTS && ship_of_object(&obj_array[target])) {
        const int n = multi_oo_pack_for_player(pl, &obj_array[target], record);
        if (n > 0) {
            packet[length++] = OO_ENTRY_MARKER;
            std::memcpy(packet + length, record, (size_t)n);
            length += n;
        }
    }
    const int level = level_of(pl);
    const int cap = Level_caps[level] < oo_player_byte_budget ? Level_caps[level] : oo_player_byte_budget;
    for (int i = 0; i < count; i++) {
        // Skipped ships keep their elapsed stamps and are still due next time. Since bytes are
        // added when a packet is sent, a period can run past its cap by the packet being filled.
        // Level 3 has no cap.
        if (level != 3 && pl->oo_period_bytes >= cap) {
            continue;
        }
        const int n = multi_oo_pack_for_player(pl, &obj_array[Ships[list[i]].objnum], record);
        // With 450 bytes in the packet, a 40-byte record makes 490, over 480. The packet goes out
        // with its list end, is charged 451 + 34 = 485 bytes, and the record opens a new one.
        if (length + n > OO_PACKET_FILL) {
            packet[length++] = OO_LIST_END;
            send_packet(pl, packet, length);
            pl->oo_period_bytes += length + OO_DATAGRAM_OVERHEAD;
            length = 1;
        }
        if (n > 0) {
            packet[length++] = OO_ENTRY_MARKER;
            std::memcpy(packet + length, record, (size_t)n);
            length += n;
        }
    }
    // A packet holding just its type byte has length 1 and is not sent; one record already takes
    // it past 3.
    if (length > 3) {
        packet[length++] = OO_LIST_END;
        send_packet(pl, packet, length);
        pl->oo_period_bytes += length + OO_DATAGRAM_OVERHEAD;
    }
}

void multi_oo_send_all()
{
    if (!multi_is_server()) {
        return;
    }
    for (net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED) || multi_is_standalone_entry(np) ||
            &np == local_net_player) {
            continue;
        }
        multi_oo_send_to_player(&np);
        object *objp = player_object(&np);
        // After the updates the server acts on the controls that multi_oo_unpack_client_info
        // stored for this player. The server's own ship is excluded.
        if (objp && !(np.flags & NPF_SKIP_PLAYER_AI) && (objp->flags & OBJ_FLAG_PLAYER_SHIP) &&
            !(objp->flags & OBJ_FLAG_SHOULD_BE_DEAD) && objp != player_obj) {
            obj_fire_controls(objp, &np.pilot->controls, flFrametime);
        }
    }
}

void multi_oo_send_own_ship()
{
    if (!local_net_player || !netgame.server || !player_obj || !Player_ship) {
        return;
    }
    ship *shipp = valid_ship(player_obj);
    if (!shipp || (shipp->flags & SHIP_DYING)) {
        return;
    }
    ubyte packet[OO_MAX_PACKET + 8];
    packet[0] = OO_OBJECT_UPDATE;
    packet[1] = OO_ENTRY_MARKER;
    // The record is written straight into the packet behind the type byte and the marker, so the
    // total length is n plus those two and the list end.
    const int n = multi_oo_pack_ship(local_net_player, player_obj, OO_POS_NEW | OO_ORIENT_NEW, packet + 2);
    const int slot = player_index(local_net_player);
    if (slot >= 0) {
        // The number moves on after packing, so the record just built carries the old one.
        shipp->np_updates[slot].seq++;
    }
    if (n > 0) {
        packet[2 + n] = OO_LIST_END;
        send_packet(local_net_player, packet, n + 3);
    }
}

// ---------------------------------------------------------------------------
// Receiving.

namespace {

// The fields of one record's data, read before anything is applied.
struct oo_record {
    int flags = 0;
    ubyte info[OO_CLIENT_INFO_SIZE] = {};
    vec3d pos = {0.0f, 0.0f, 0.0f};
    matrix orient = vmd_identity_matrix;
    // Has no default here; read_record fills it from the object before decoding.
    physics_info phys;
    int hull = 0;
    int shields[4] = {};
    int subsys_count = 0;
    ubyte subsys[256] = {};
    int ai_mode = 0;
    int ai_submode = 0;
    ushort ai_target = 0;
    int weapon_energy = 0;
    bool support = false;
    int support_flags = 0;
    int support_mode = 0;
    int support_submode = 0;
    ushort support_sig = 0;
};

// Reads the data of a record; false when it does not hold its fields.
bool read_record(const ubyte *data, int length, bool client_form, const object *objp, oo_record *rec)
{
    packet_reader r(data, length);
    if (client_form) {
        r.get_bytes(rec->info, OO_CLIENT_INFO_SIZE);
    }
    // Starts from the object's present values, so a field that is not in the record keeps what the
    // ship has.
    rec->phys = objp->phys_info;
    rec->orient = objp->orient;
    rec->pos = objp->pos;
    ubyte field[OO_ORIENT_FULL_SIZE];
    const int pos_at = r.offset();
    if (rec->flags & OO_POS_NEW) {
        // Steps over position and velocity and remembers where they are; they are decoded after
        // the orientation.
        r.get_bytes(nullptr, OO_POSITION_SIZE + OO_VELOCITY_SIZE);
    }
    // The velocity travels along the sender's new orientation: read that
    // first when it came along.
    if (rec->flags & OO_ORIENT_NEW) {
        // The form byte decides the size: nonzero is the full form, zero the compact one. It stays
        // in front of the field because the unpacker reads it too.
        const int form = r.get_ubyte();
        field[0] = (ubyte)form;
        const int size = form ? OO_ORIENT_FULL_SIZE : OO_ORIENT_COMPACT_SIZE;
        if (!r.get_bytes(field + 1, size - 1)) {
            return false;
        }
        oo_pack_orientation(0, field, &rec->orient);
        ubyte rot[OO_ROT_VELOCITY_SIZE];
        if (!r.get_bytes(rot, OO_ROT_VELOCITY_SIZE)) {
            return false;
        }
        oo_pack_rot_velocity(0, rot, &rec->phys);
    }
    if (rec->flags & OO_POS_NEW) {
        // The skipped bytes are copied from the raw data below, so it must first be certain that
        // the record really holds them.
        if (r.failed()) {
            return false;
        }
        ubyte pos[OO_POSITION_SIZE + OO_VELOCITY_SIZE];
        std::memcpy(pos, data + pos_at, sizeof(pos));
        oo_pack_position(0, pos, &rec->pos);
        oo_pack_velocity(0, pos + OO_POSITION_SIZE, &rec->orient, &rec->phys);
    }
    r.get_byte();  // forward thrust: read, not applied
    if (rec->flags & OO_HULL_NEW) {
        rec->hull = r.get_ubyte();
        for (int &q : rec->shields) {
            q = r.get_ubyte();
        }
    }
    if (rec->flags & OO_SUBSYSTEMS_AI_NEW) {
        rec->subsys_count = r.get_ubyte();
        // The count is one byte, at most 255, so it fits the 256-byte array.
        r.get_bytes(rec->subsys, rec->subsys_count);
        rec->ai_mode = r.get_ubyte();
        rec->ai_submode = r.get_short();
        rec->ai_target = r.get_ushort();
        rec->weapon_energy = r.get_ubyte();
    }
    rec->support = r.get_ubyte() == 1;
    if (rec->support) {
        rec->support_flags = r.get_int();
        rec->support_mode = r.get_int();
        rec->support_submode = r.get_int();
        rec->support_sig = r.get_ushort();
    }
    // Nothing has touched the ship up to here, so a record that is too short changes nothing at
    // all.
    return !r.failed();
}

// A ship's received position: arrival times, the jump rule, the two stored
// positions and the splines.
void apply_position(object *objp, oo_interp_state *in, const oo_record &rec)
{
    const float now = f2fl(mission_time);
    // Keeps the latest OO_ARRIVALS arrival times, oldest first, by shifting the row once it is
    // full. Until then there is no average, and multi_oo_interp_frame does not blend.
    if (in->arrival_count < OO_ARRIVALS) {
        in->arrivals[in->arrival_count++] = now;
    } else {
        std::memmove(in->arrivals, in->arrivals + 1, sizeof(float) * (OO_ARRIVALS - 1));
        in->arrivals[OO_ARRIVALS - 1] = now;
    }
    if (in->arrival_count == OO_ARRIVALS) {
        in->average_interval = (in->arrivals[OO_ARRIVALS - 1] - in->arrivals[0]) / (float)OO_ARRIVALS;
    }
    in->since_update = 0.0f;
    if (vec3d_dist(&rec.pos, &objp->pos) > OO_JUMP_DISTANCE) {
        objp->pos = rec.pos;
    }
    // The first two positions are just stored. From the third on, the older one is dropped and
    // both splines are rebuilt.
    if (in->position_count < 2) {
        in->positions[in->position_count++] = rec.pos;
    } else {
        in->positions[0] = in->positions[1];
        in->positions[1] = rec.pos;
        // Spline A: where the ship was heading, carried forward from where it
        // is now; spline B: the course the new position tells.
        vec3d a_end = objp->pos;
        // The predictions run on copies, so physics_sim does not move the real object.
        matrix a_orient = objp->orient;
        physics_info a_phys = objp->phys_info;
        physics_sim(&a_end, &a_orient, &a_phys, in->average_interval * oo_error_factor);
        vec3d b_end = rec.pos;
        matrix b_orient = rec.orient;
        physics_info b_phys = rec.phys;
        physics_sim(&b_end, &b_orient, &b_phys, in->average_interval);
        const vec3d *a_pts[3] = {&in->positions[0], &objp->pos, &a_end};
        const vec3d *b_pts[3] = {&in->positions[0], &in->positions[1], &b_end};
        bezier_set_points(&in->spline_a, 3, a_pts);
        bezier_set_points(&in->spline_b, 3, b_pts);
    }
    // The desired velocity is set as well, so the physics does not pull the ship back towards an
    // older one.
    objp->phys_info.vel = rec.phys.vel;
    objp->phys_info.desired_vel = rec.phys.vel;
}

void apply_record(net_player *pl, object *objp, ship *shipp, const oo_record &rec)
{
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    if (rec.flags & OO_POS_NEW) {
        // Reads the ship's position from before the update, and the orientation is replaced only
        // afterwards, so spline A still follows the old heading.
        apply_position(objp, &Oo_interp[objp->instance], rec);
    }
    if (rec.flags & OO_ORIENT_NEW) {
        objp->orient = rec.orient;
        objp->phys_info.rotvel = rec.phys.rotvel;
        objp->phys_info.desired_rotvel = rec.phys.rotvel;
    }
    if (rec.flags & OO_HULL_NEW) {
        // A byte of 127 with a maximum of 200 gives about 99.6.
        objp->hull_strength = rec.hull / 255.0f * shipp->ship_max_hull_strength;
        for (int q = 0; q < 4; q++) {
            objp->shield_quadrant[q] = rec.shields[q] / 255.0f * (shipp->ship_max_shield_strength / 4.0f);
        }
    }
    ai_info *aip = ai_of(shipp);
    if (rec.flags & OO_SUBSYSTEMS_AI_NEW) {
        // The count indexes this ship's own list: no further than it goes.
        int i = 0;
        for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list && i < rec.subsys_count;
             ss = ss->next, i++) {
            ss->current_hits = rec.subsys[i] / 255.0f * ss->max_hits;
        }
        // The totals are derived from the single subsystems' hits, so they are recomputed once all
        // of those are written.
        ship_recalc_subsys_strengths(shipp);
        if (aip) {
            aip->mode = rec.ai_mode;
            aip->submode = rec.ai_submode;
            object *target = rec.ai_target ? multi_object_by_netsig(rec.ai_target) : nullptr;
            aip->target_obj = target ? OBJ_INDEX(target) : -1;
            aip->target_sig = target ? target->signature : 0;
        }
        shipp->weapon_energy = rec.weapon_energy / 255.0f * sip->max_weapon_energy;
    }
    if (rec.support && aip) {
        // Overrides the mode and submode the subsystem block may just have set, with values wide
        // enough for the full numbers.
        aip->flags = (uint)rec.support_flags;
        aip->mode = rec.support_mode;
        aip->submode = rec.support_submode;
        object *docked = rec.support_sig ? multi_object_by_netsig(rec.support_sig) : nullptr;
        if (docked) {
            aip->support_obj = OBJ_INDEX(docked);
            aip->support_sig = docked->signature;
        }
    }
    // On the server the record's flags are fixed and never hold the afterburner bit, so the
    // client's request is what starts it there; a record without the request stops it.
    if ((rec.flags & OO_AFTERBURNER_ON) || Oo_afterburner_request) {
        if (!(objp->phys_info.flags & PF_AFTERBURNER_ON)) {
            afterburner_start(objp);
        }
        Oo_afterburner_request = 0;
    } else if (objp->phys_info.flags & PF_AFTERBURNER_ON) {
        afterburner_stop(objp, 0);
    }
    // A client takes the weapon bits from the record's flags. On the server they came with the
    // client info and were applied before this call.
    if (!multi_is_server()) {
        shipp->weapons.current_primary_bank = (rec.flags & OO_PRIMARY_BANK) ? 1 : 0;
        shipp->flags = (rec.flags & OO_PRIMARY_LINKED) ? (shipp->flags | SHIP_PRIMARY_LINKED)
                                                        : (shipp->flags & ~SHIP_PRIMARY_LINKED);
        shipp->flags = (rec.flags & OO_TRIGGER_DOWN) ? (shipp->flags | SHIP_TRIGGER_DOWN)
                                                      : (shipp->flags & ~SHIP_TRIGGER_DOWN);
    } else if (pl) {
        // The player's view point for choosing intervals in multi_oo_pack_for_player.
        pl->oo_player_pos = objp->pos;
        pl->oo_player_orient = objp->orient;
    }
}

// One record after its marker; false when it runs past the packet.
bool unpack_ship(net_player *pl, packet_reader &r, const ubyte *packet)
{
    const bool server = multi_is_server();
    object *objp = nullptr;
    int flags = OO_POS_NEW | OO_ORIENT_NEW;
    if (server) {
        // The ship is the sender's own, whatever the record says, so a client can move no other
        // ship through this path.
        objp = player_object(pl);
    } else {
        const ushort sig = r.get_ushort();
        flags = r.get_ubyte();
        objp = multi_object_by_netsig(sig);
    }
    const int length = r.get_ubyte();
    const int seq = r.get_ubyte();
    if (r.failed() || length > OO_MAX_RECORD_DATA || r.remaining() < length) {
        r.check_index(0, 0);
        return false;
    }
    const ubyte *data = packet + r.offset();
    // The record is passed over before the ship is checked, so an unknown ship, an old sequence or
    // a bad record costs that record alone and the next one can still be read.
    r.get_bytes(nullptr, length);

    ship *shipp = valid_ship(objp);
    const int slot = server ? (pl ? player_index(pl) : -1) : player_index(local_net_player);
    if (!shipp || objp->instance < 0 || objp->instance >= MAX_SHIPS || slot < 0) {
        return true;
    }
    oo_ship_player_state &st = shipp->np_updates[slot];
    // After 50, a record numbered 45 is dropped as old. After 250, number 3 is 247 below, beyond
    // the window of 100, and is accepted as wrapped round.
    if (st.seq > seq && st.seq - seq <= OO_SEQUENCE_WINDOW) {
        return true;
    }
    oo_record rec;
    rec.flags = flags;
    if (!read_record(data, length, server, objp, &rec)) {
        return true;
    }
    // Cleared so that a request left from another record cannot start this ship's afterburner.
    Oo_afterburner_request = 0;
    if (server) {
        multi_oo_unpack_client_info(pl, rec.info);
    }
    apply_record(pl, objp, shipp, rec);
    // Stored after the record was applied, so an unreadable one does not advance the sequence.
    st.seq = (ubyte)seq;
    return true;
}

}  // namespace

void multi_oo_process_update(const ubyte *data, packet_header_info *hinfo)
{
    packet_reader r(data, hinfo);
    net_player *pl = nullptr;
    if (multi_is_server()) {
        const int index = hinfo ? multi_player_index_by_id(hinfo->id) : -1;
        // An unknown sender gives null. Its records are still stepped over, but they find no ship
        // to act on.
        pl = index >= 0 && index < MAX_NET_PLAYERS ? &net_players[index] : nullptr;
    } else {
        pl = local_net_player;
    }
    while (!r.failed() && r.get_ubyte() == OO_ENTRY_MARKER) {
        if (!unpack_ship(pl, r, data)) {
            break;
        }
    }
    multi_packet_done(r, hinfo);
}

// ---------------------------------------------------------------------------
// Smoothing.

bool multi_oo_interp_wanted(object *obj)
{
    if (!game_is_multiplayer() || !obj || obj->type != OBJ_SHIP || obj->instance < 0 || obj->instance >= MAX_SHIPS ||
        obj == player_obj) {
        return false;
    }
    // A client smooths all ships but its own. A server smooths just the ships of players, since it
    // moves the others itself.
    return !multi_is_server() || (obj->flags & OBJ_FLAG_PLAYER_SHIP);
}

void multi_oo_interp_frame(object *obj, float frametime)
{
    if (!obj || obj->instance < 0 || obj->instance >= MAX_SHIPS) {
        return;
    }
    oo_interp_state *in = &Oo_interp[obj->instance];
    // Time since the last position, which apply_position sets back to 0.
    in->since_update += frametime;
    if (obj != player_obj && ship_of_object(obj)) {
        ship_fire_primary_weapons(obj, 1, 0, frametime);
    }
    if (in->position_count < 2 || in->arrival_count < OO_ARRIVALS) {
        return;
    }
    // Updates arriving all at once give no interval to blend over.
    const float t = in->average_interval > 0.0f ? in->since_update / in->average_interval : 2.0f;
    // The next update is overdue, so the ship flies on by its last received velocity.
    if (t > 1.0f) {
        physics_sim(&obj->pos, &obj->orient, &obj->phys_info, frametime);
        return;
    }
    // Runs through the second half of both curves while the weight moves from A to B. At t = 0.5
    // both are read at 0.75 and count half each; at t = 1 the ship is at the end of B.
    const float u = 0.5f + t / 2.0f;
    vec3d a;
    vec3d b;
    bezier_eval(&in->spline_a, u, &a);
    bezier_eval(&in->spline_b, u, &b);
    vec3d_scale(&a, 1.0f - t);
    vec3d_scale(&b, t);
    vec3d_add(&obj->pos, &a, &b);
    // The splines carry positions only, so the orientation is turned on from the received rotation
    // speed.
    physics_step_rotation(&obj->orient, &obj->phys_info, frametime);
}

// ---------------------------------------------------------------------------
// Console.

CONSOLE_COMMAND(oog, "Sets the object update periods per second")
{
    if (!console_process) {
        return;
    }
    console_get_arg(CONSOLE_ARG_INT);
    // Periods and budgets divide by it.
    if (console_arg_int < 1) {
        console_printf("The update rate must be at least 1 (it stays %d)\n", oo_update_rate);
        return;
    }
    // Running periods longer than the new one are cut short by the check in
    // multi_oo_server_rate_frame; the byte budget follows at its next recomputation.
    oo_update_rate = console_arg_int;
}

CONSOLE_COMMAND(oo_error, "Sets the prediction factor of the object update splines")
{
    if (!console_process) {
        return;
    }
    console_get_arg(CONSOLE_ARG_FLOAT);
    // Taken as given, without a range check; it applies from the next splines that are built.
    oo_error_factor = console_arg_float;
}

CONSOLE_COMMAND(bez, "Toggles the display of the object update splines")
{
    if (!console_process) {
        return;
    }
    oo_splines_shown = !oo_splines_shown;
    console_printf(oo_splines_shown ? "Showing interp splines" : "Not showing interp splines");
}
