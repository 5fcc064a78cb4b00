// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudtarget.h"

#include "object/object.h"
#include "ship/ship.h"

int hud_target_hidden_from_sensors(const object *objp)
{
    ENGINE_STUB();
    const ship *shipp = ship_of_object(objp);
    return shipp && (shipp->flags & SHIP_HIDDEN_FROM_SENSORS) ? 1 : 0;
}

int hud_sensors_working(object *ship_obj, int show_message)
{
    ENGINE_STUB();
    (void)ship_obj;
    (void)show_message;
    return 1;
}

void hud_target_next(int team_mask)
{
    ENGINE_STUB();
    (void)team_mask;
}

void hud_target_prev(int team_mask)
{
    ENGINE_STUB();
    (void)team_mask;
}

void hud_cycle_closest(int hostile, int next)
{
    ENGINE_STUB();
    (void)hostile;
    (void)next;
}

int hud_target_closest(int team_mask, int attacked_objnum, int play_fail_sound, int fighters_only,
                       int turrets_at_attacked)
{
    ENGINE_STUB();
    (void)team_mask;
    (void)attacked_objnum;
    (void)play_fail_sound;
    (void)fighters_only;
    (void)turrets_at_attacked;
    return 0;
}

void hud_target_in_reticle()
{
    ENGINE_STUB();
}

void hud_cycle_last_transmitter()
{
    ENGINE_STUB();
}

void hud_targeting_off()
{
    ENGINE_STUB();
}

void hud_target_subsys_in_reticle()
{
    ENGINE_STUB();
}

void hud_target_subsys_next()
{
    ENGINE_STUB();
}

void hud_target_subsys_prev()
{
    ENGINE_STUB();
}

void hud_cease_subsys_targeting(int show_message)
{
    ENGINE_STUB();
    (void)show_message;
}

void hud_target_targets_target()
{
    ENGINE_STUB();
}

int hud_target_closest_repair_ship(int serviced_objnum)
{
    ENGINE_STUB();
    (void)serviced_objnum;
    return 0;
}

void hud_cycle_uninspected_cargo(int next)
{
    ENGINE_STUB();
    (void)next;
}

void hud_target_newest_ship()
{
    ENGINE_STUB();
}

void hud_cycle_live_turret(int next, int automatic, int only_at_player)
{
    ENGINE_STUB();
    (void)next;
    (void)automatic;
    (void)only_at_player;
}

void hud_cycle_hostile_bomb(object *ship_obj, int next)
{
    ENGINE_STUB();
    (void)ship_obj;
    (void)next;
}

void hud_target_hotkey_select(int set)
{
    ENGINE_STUB();
    (void)set;
}

void hud_target_hotkey_add_remove(int set, object *objp, int how_to_add)
{
    ENGINE_STUB();
    (void)set;
    (void)objp;
    (void)how_to_add;
}

void hud_target_hotkey_clear(int set)
{
    ENGINE_STUB();
    (void)set;
}

void hud_targeting_level_init()
{
    ENGINE_STUB();
}

void hud_transmit_ring_reset()
{
    ENGINE_STUB();
}

void hud_reticle_lists_frame()
{
    ENGINE_STUB();
}

void hud_hotkey_sets_purge()
{
    ENGINE_STUB();
}

void hotkey_sets_validate()
{
    ENGINE_STUB();
}

void hud_auto_target_check()
{
    ENGINE_STUB();
}

void hud_auto_pick_turret()
{
    ENGINE_STUB();
}

void hud_target_change_check()
{
    ENGINE_STUB();
}

void hud_targeting_colors_init()
{
    ENGINE_STUB();
}

void hud_draw_offscreen_indicator(vertex *target_point, const vec3d *tpos, float distance)
{
    ENGINE_STUB();
    (void)target_point;
    (void)tpos;
    (void)distance;
}

void hud_show_incoming_missiles()
{
    ENGINE_STUB();
}

void hud_show_sender_bracket()
{
    ENGINE_STUB();
}

void hud_show_hotkey_set_brackets()
{
    ENGINE_STUB();
}

void hud_show_targeting_gauges(float frametime, int with_brackets)
{
    ENGINE_STUB();
    (void)frametime;
    (void)with_brackets;
}

void hud_show_remote_detonate_brackets()
{
    ENGINE_STUB();
}

void hud_show_afterburner_gauge()
{
    ENGINE_STUB();
}

void hud_show_weapons_gauge()
{
    ENGINE_STUB();
}

void hud_show_countermeasure_gauge()
{
    ENGINE_STUB();
}

void hud_show_weapon_energy_gauge()
{
    ENGINE_STUB();
}

void hud_show_auto_icons()
{
    ENGINE_STUB();
}

void hud_targeting_page_in()
{
    ENGINE_STUB();
}

int hud_comm_state(ship *shipp, int show_message)
{
    ENGINE_STUB();
    (void)shipp;
    (void)show_message;
    return 2;
}

void hud_transmit_ring_add(int shipnum)
{
    ENGINE_STUB();
    (void)shipnum;
}
