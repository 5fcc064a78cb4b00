/*
 * The in-mission packets of effects, mission-language results and status:
 * lightning bolts, a ship's team, a network variable, a bank's ammunition,
 * an observer's view and a client's loss report. Their senders are declared
 * in multimsgs.h; these are their handlers, each consuming its whole packet
 * (also when it drops it), except RESERVED_BD, which ends its datagram.
 */
#ifndef NETWORK_MULTIMSGS_EFFECTS_H
#define NETWORK_MULTIMSGS_EFFECTS_H

#include "globalincs/pstypes.h"

struct packet_header_info;

void multi_handle_nebula_bolt(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_ship_iff_change(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_mission_variable_set(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_bank_ammo(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_observer_position(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_loss_report(const ubyte *packet, packet_header_info *hinfo);
void multi_handle_reserved_bd(const ubyte *packet, packet_header_info *hinfo);

#endif
