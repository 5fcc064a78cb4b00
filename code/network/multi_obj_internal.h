// The object-update module's working parts, shared by the module and its
// tests and benchmarks: no other module includes this header.
#ifndef NETWORK_MULTI_OBJ_INTERNAL_H
#define NETWORK_MULTI_OBJ_INTERNAL_H

#include "math/bezier.h"
#include "network/multi_obj.h"

#define OO_ARRIVALS 5

// What a receiver keeps per ship slot to smooth its motion.
struct oo_interp_state {
    vec3d positions[2];  // the previous and the newest received position
    int position_count;  // 0..2
    float arrivals[OO_ARRIVALS];  // mission seconds of the last arrivals, oldest first
    int arrival_count;            // 0..5
    float average_interval;       // seconds
    float since_update;           // seconds since the last position update
    bezier_spline spline_a;       // the old course
    bezier_spline spline_b;       // the new course
};

// The state of ship index shipnum (0..MAX_SHIPS - 1); null outside.
oo_interp_state *multi_oo_interp_state(int shipnum);

// Settings of the console commands "oog", "oo_error" and "bez".
extern int oo_update_rate;
extern float oo_error_factor;
extern int oo_splines_shown;
// Server: bytes per player per period, recomputed every 1250 ms.
extern int oo_player_byte_budget;

// Server: the period and budget step of every frame.
void multi_oo_server_rate_frame();
// Server: that player's packets of this frame.
void multi_oo_send_to_player(net_player *pl);
// One ship for one player: decides the fields and packs the record into
// buffer (room for a record header and OO_MAX_RECORD_DATA). 0: nothing now.
int multi_oo_pack_for_player(net_player *pl, object *objp, ubyte *buffer);
// One record with these flags; 0 for a bad ship, a null player, flags 0 or
// data past OO_MAX_RECORD_DATA.
int multi_oo_pack_ship(net_player *pl, object *objp, int flags, ubyte *buffer);
// The client info block of the local player (clears its pending bits); 5.
int multi_oo_pack_client_info(ubyte *buffer);
// Applies a client's info block to the sender's records on the server; 5.
int multi_oo_unpack_client_info(net_player *pl, const ubyte *data);
// The comparator of the per-player sort over ship indices: in front of the
// receiving player's ship first, then nearer first (the places of the
// listed ships are worked out before each sort).
int multi_oo_sort_compare(const void *a, const void *b);

// The 16-bit checksums of a position and an orientation as they travel:
// their floats' little-endian bytes in member order.
ushort multi_oo_pos_checksum(const vec3d *pos);
ushort multi_oo_orient_checksum(const matrix *orient);

// The interval in ms at which a ship is due for a player of update level
// 0..3 seen from pos looking along orient (the player's own target: 1).
int multi_oo_interval(int level, const vec3d *pos, const matrix *orient, const vec3d *ship_pos, int is_target);

#endif
