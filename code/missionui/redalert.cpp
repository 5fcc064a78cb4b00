// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/redalert.h"

#include "cfile/cfreader.h"
#include "mission/missionparse.h"
#include "playerman/pilotfile.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstring>

red_alert_ship_status Red_alert_wingman_status[MAX_RED_ALERT_SLOTS];
int Red_alert_num_slots = 0;
char Red_alert_precursor_mission[32];

void red_alert_write_pilot_block(cfile *file)
{
    cf_write_int(Red_alert_num_slots, file);
    if (Red_alert_num_slots < 1) {
        return;
    }
    cf_write_string(Red_alert_precursor_mission, file);
    for (int i = 0; i < Red_alert_num_slots && i < MAX_RED_ALERT_SLOTS; i++) {
        const red_alert_ship_status *ras = &Red_alert_wingman_status[i];
        cf_write_string(ras->name, file);
        cf_write_float(ras->hull, file);
        cf_write_string_len(pilot_ship_class_name(ras->ship_class), file);
        for (float hits : ras->subsys_current_hits) {
            cf_write_float(hits, file);
        }
        for (float hits : ras->subsys_aggregate_current_hits) {
            cf_write_float(hits, file);
        }
        for (int b = 0; b < RED_ALERT_BANKS; b++) {
            cf_write_string_len(pilot_weapon_class_name(ras->wep[b]), file);
            cf_write_int(ras->wep_count[b], file);
        }
    }
}

// A class stored as a name (from version 142) or as a bare index (below).
static int red_alert_read_class(cf_reader *r, int version, int is_ship)
{
    if (version >= 142) {
        char name[32];
        cf_reader_string_len(r, name, sizeof(name));
        if (!name[0]) {
            return -1;
        }
        return is_ship ? ship_class_lookup_by_name(name) : weapon_class_lookup_by_name(name);
    }
    const int index = cf_reader_int(r);
    const int count = is_ship ? Num_ship_classes : Num_weapon_types;
    return (index >= 0 && index < count) ? index : -1;
}

void red_alert_parse_pilot_block(cf_reader *r, int pilot_file_version, red_alert_block *out)
{
    std::memset(out, 0, sizeof(*out));
    // A stored record takes at least 4 + 4 + 4 + 76 x 4 + 7 x 8 bytes.
    const int count = cf_reader_int(r);
    if (count < 1 || cf_reader_failed(r)) {
        return;
    }
    if (count > cf_reader_left(r) / (1 + 4 + 4 + 4 * (RED_ALERT_MAX_SUBSYSTEMS + RED_ALERT_SUBSYSTEM_TYPES) +
                                     8 * RED_ALERT_BANKS)) {
        cf_reader_fail(r);
        return;
    }
    cf_reader_string(r, out->precursor, sizeof(out->precursor));
    for (int i = 0; i < count && !cf_reader_failed(r); i++) {
        red_alert_ship_status scratch;
        red_alert_ship_status *ras = i < MAX_RED_ALERT_SLOTS ? &out->slots[i] : &scratch;
        cf_reader_string(r, ras->name, sizeof(ras->name));
        ras->hull = cf_reader_float(r);
        ras->ship_class = red_alert_read_class(r, pilot_file_version, 1);
        for (float &hits : ras->subsys_current_hits) {
            hits = cf_reader_float(r);
        }
        for (float &hits : ras->subsys_aggregate_current_hits) {
            hits = cf_reader_float(r);
        }
        for (int b = 0; b < RED_ALERT_BANKS; b++) {
            ras->wep[b] = red_alert_read_class(r, pilot_file_version, 0);
            ras->wep_count[b] = cf_reader_int(r);
        }
    }
    out->num_slots = count < MAX_RED_ALERT_SLOTS ? count : MAX_RED_ALERT_SLOTS;
}

void red_alert_write_campaign_block(cfile *file)
{
    const int count = Red_alert_num_slots < MAX_RED_ALERT_SLOTS ? Red_alert_num_slots : MAX_RED_ALERT_SLOTS;
    cf_write_int(count, file);
    if (count < 1) {
        return;
    }
    cf_write_string(Red_alert_precursor_mission, file);
    for (int i = 0; i < count; i++) {
        const red_alert_ship_status *ras = &Red_alert_wingman_status[i];
        cf_write_string(ras->name, file);
        cf_write_float(ras->hull, file);
        cf_write_int(ras->ship_class, file);
        for (float hits : ras->subsys_current_hits) {
            cf_write_float(hits, file);
        }
        for (float hits : ras->subsys_aggregate_current_hits) {
            cf_write_float(hits, file);
        }
        for (int b = 0; b < RED_ALERT_BANKS; b++) {
            cf_write_int(ras->wep[b], file);
            cf_write_int(ras->wep_count[b], file);
        }
    }
}

// The current class of entry index of a save's name list, -1 outside it.
static int red_alert_class_from_list(int index, const char *names, int count, int is_ship)
{
    if (!names || index < 0 || index >= count) {
        return -1;
    }
    char name[32];
    engine_strlcpy(name, names + (size_t)index * 32, sizeof(name));
    if (!name[0]) {
        return -1;
    }
    return is_ship ? ship_class_lookup_by_name(name) : weapon_class_lookup_by_name(name);
}

void red_alert_parse_campaign_block(cf_reader *r, const char *ship_class_names, int ship_count,
                                    const char *weapon_names, int weapon_count, red_alert_block *out)
{
    std::memset(out, 0, sizeof(*out));
    const int count = cf_reader_int(r);
    if (count < 1 || cf_reader_failed(r) || !ship_class_names || !weapon_names) {
        return;
    }
    // A stored record takes at least 1 + 4 + 4 + 76 x 4 + 7 x 8 bytes.
    if (count > cf_reader_left(r) / (1 + 4 + 4 + 4 * (RED_ALERT_MAX_SUBSYSTEMS + RED_ALERT_SUBSYSTEM_TYPES) +
                                     8 * RED_ALERT_BANKS)) {
        cf_reader_fail(r);
        return;
    }
    cf_reader_string(r, out->precursor, sizeof(out->precursor));
    for (int i = 0; i < count && !cf_reader_failed(r); i++) {
        red_alert_ship_status scratch;
        red_alert_ship_status *ras = i < MAX_RED_ALERT_SLOTS ? &out->slots[i] : &scratch;
        cf_reader_string(r, ras->name, sizeof(ras->name));
        ras->hull = cf_reader_float(r);
        ras->ship_class = red_alert_class_from_list(cf_reader_int(r), ship_class_names, ship_count, 1);
        for (float &hits : ras->subsys_current_hits) {
            hits = cf_reader_float(r);
        }
        for (float &hits : ras->subsys_aggregate_current_hits) {
            hits = cf_reader_float(r);
        }
        for (int b = 0; b < RED_ALERT_BANKS; b++) {
            ras->wep[b] = red_alert_class_from_list(cf_reader_int(r), weapon_names, weapon_count, 0);
            ras->wep_count[b] = cf_reader_int(r);
        }
    }
    out->num_slots = count < MAX_RED_ALERT_SLOTS ? count : MAX_RED_ALERT_SLOTS;
}

void red_alert_read_campaign_block(cfile *file, const char *ship_class_names, int ship_count,
                                   const char *weapon_names, int weapon_count)
{
    cf_reader r;
    cf_reader_init(&r, file);
    static red_alert_block block;
    red_alert_parse_campaign_block(&r, ship_class_names, ship_count, weapon_names, weapon_count, &block);
    if (!cf_reader_failed(&r)) {
        red_alert_commit_block(&block);
    }
}

void red_alert_commit_block(const red_alert_block *block)
{
    Red_alert_num_slots = block->num_slots;
    std::memcpy(Red_alert_precursor_mission, block->precursor, sizeof(Red_alert_precursor_mission));
    std::memcpy(Red_alert_wingman_status, block->slots, sizeof(Red_alert_wingman_status));
}

void red_alert_read_pilot_block(cfile *file, int pilot_file_version)
{
    cf_reader r;
    cf_reader_init(&r, file);
    static red_alert_block block;
    red_alert_parse_pilot_block(&r, pilot_file_version, &block);
    if (!cf_reader_failed(&r)) {
        red_alert_commit_block(&block);
    }
}

void red_alert_init()
{
    ENGINE_STUB();
}

void red_alert_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void red_alert_reset_timer()
{
    ENGINE_STUB();
}

void red_alert_close()
{
    ENGINE_STUB();
}

int red_alert_mission()
{
    return (Mission_info.flags & MISSION_FLAG_RED_ALERT) ? 1 : 0;
}

void red_alert_voice_pause()
{
    ENGINE_STUB();
}

void red_alert_voice_unpause()
{
    ENGINE_STUB();
}

void red_alert_restore_wingman_status()
{
    ENGINE_STUB();
}

int red_alert_in_progress()
{
    ENGINE_STUB();
    return 0;
}
