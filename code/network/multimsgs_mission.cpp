// Mission state the server alone decides, copied to the clients: the
// mission log entries it writes, and the shield impacts it reports.
//
// Only the server sends these; the walk's direction rule keeps them from
// reaching a server and takes them on a client only from its server.

#include "network/multimsgs.h"

#include "globalincs/gamemode.h"
#include "mission/missionlog.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "model/model.h"
#include "ship/shield.h"
#include "ship/ship.h"

#define MISSION_LOG_ENTRY 0xE7

void send_mission_log_entry(int entry_index)
{
    if (!game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    const mission_log_entry *entry = mission_log_entry_at(entry_index);
    if (!entry) {
        return;
    }
    const mission_log_entry &e = *entry;
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, MAX_PACKET_SIZE);
    w.put_header(MISSION_LOG_ENTRY);
    w.put_ubyte((ubyte)e.type);
    w.put_int(e.flags);
    // The index travels in 16 bits: a larger one arrives cut.
    w.put_ushort((ushort)e.index);
    w.put_int(e.time);
    w.put_string(e.primary_name);
    w.put_string(e.secondary_name);
    if (!w.failed()) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    }
}

void multi_handle_mission_log_entry(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int type = r.get_ubyte();
    r.check_index(type - LOG_FIRST_TYPE, LOG_LAST_TYPE - LOG_FIRST_TYPE + 1);
    const int flags = r.get_int();
    const int index = r.get_ushort();
    const fix time = r.get_int();
    char primary[LOG_NAME_LEN];
    char secondary[LOG_NAME_LEN];
    r.get_string(primary, LOG_NAME_LEN);
    r.get_string(secondary, LOG_NAME_LEN);
    if (!r.failed()) {
        mission_log_add_entry_remote(type, primary, secondary, index, time, flags);
    }
    multi_packet_done(r, hinfo);
}

void multi_handle_shield_hit(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort signature = r.get_ushort();
    const int tri = r.get_ubyte();
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    object *objp = multi_object_by_netsig(signature);
    const ship *shipp = objp ? ship_of_object(objp) : nullptr;
    const loaded_model *pm = shipp ? model_get_polymodel(shipp->model_num) : nullptr;
    if (!pm || !pm->shield_faces || !pm->shield_vertices || tri >= pm->shield_face_count) {
        return;
    }
    // The impact is the middle of the triangle.
    vec3d point = {0.0f, 0.0f, 0.0f};
    for (int k = 0; k < 3; k++) {
        const int v = pm->shield_faces[tri].vertices[k];
        if (v < 0 || v >= pm->shield_vertex_count) {
            return;
        }
        vec3d_add_to(&point, &pm->shield_vertices[v]);
    }
    vec3d_scale(&point, 1.0f / 3.0f);
    shield_hit_add_point_remote(OBJ_INDEX(objp), tri, &point);
}
