// The netgame's rules and the end of a mission: who may give squad orders
// or end the mission, the dogfight kill limit, the server's end of the game,
// each machine's way from the mission to the debriefing, the screens closed
// before a multiplayer state change, the per-mission reset of the players
// and the settings a player's ship respawns with.

#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_xfer.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/stand_server.h"

#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "hud/hudconfig.h"
#include "menuui/optionsmenu.h"
#include "mission/missiongoals.h"
#include "object/object.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "popup/popupdead.h"
#include "ship/afterburner.h"
#include "ship/ship.h"
#include "ship/shipfx.h"

#include <cstring>

namespace {

// Values of the squad-message and end-mission rules.
const int RULE_HIGHEST_RANK = 0;
const int RULE_LEADER = 1;
const int RULE_HOST = 3;

// A kick reason: joining a game that has ended.
const int KICK_REASON_INGAME_ENDED = 3;

int rank_of(const net_player &np)
{
    return np.pilot ? np.pilot->stats.rank : -1;
}

// The object the entry flies (its player record's, else the entry's own
// copy), null when none.
const object *flown_object(const net_player &np)
{
    const int objnum = np.pilot ? np.pilot->objnum : np.objnum;
    return objnum >= 0 && objnum < MAX_OBJECTS ? &obj_array[objnum] : nullptr;
}

ship *ship_of(const object *obj)
{
    if (!obj || obj->type != OBJ_SHIP || obj->instance < 0 || obj->instance >= MAX_SHIPS) {
        return nullptr;
    }
    return &Ships[obj->instance];
}

// Rule 0: no counted player outranks this one (ties are allowed).
bool holds_highest_rank(const net_player &pl)
{
    int highest = -1;
    for (const net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED) || multi_is_standalone_entry(np)) {
            continue;
        }
        if ((np.flags & NPF_OBSERVER) && !(np.flags & NPF_OBSERVER_PLAYER)) {
            continue;
        }
        if (rank_of(np) > highest) {
            highest = rank_of(np);
        }
    }
    return rank_of(pl) >= highest;
}

// Rule 1 decides by the last character of the flown ship's name: the ship
// whose name ends in "1" is the refused one. That reads backwards (the
// first ship of a wing leads it), and the host-options screen's text must
// say what the rule really gives; the comparison is kept as the rule is
// written until that is settled.
bool passes_leader_rule(const net_player &pl)
{
    const ship *shipp = ship_of(flown_object(pl));
    if (!shipp) {
        return false;
    }
    const size_t len = std::strlen(shipp->ship_name);
    return len == 0 || shipp->ship_name[len - 1] != '1';
}

}  // namespace

int multi_may_send_squad_message(const net_player *pl)
{
    if (!pl || (pl->flags & NPF_OBSERVER)) {
        return 0;
    }
    switch (netgame.options.squad_set) {
    case RULE_HIGHEST_RANK: return holds_highest_rank(*pl) ? 1 : 0;
    case RULE_LEADER: return passes_leader_rule(*pl) ? 1 : 0;
    case RULE_HOST: return (pl->flags & NPF_HOST) ? 1 : 0;
    default: return 1;
    }
}

int multi_may_end_mission(const net_player *pl)
{
    if (!pl) {
        return 0;
    }
    if (pl->flags & NPF_HOST) {
        return 1;
    }
    switch (netgame.options.endgame_set) {
    case RULE_HIGHEST_RANK: return holds_highest_rank(*pl) ? 1 : 0;
    case RULE_LEADER: return passes_leader_rule(*pl) ? 1 : 0;
    case RULE_HOST: return 0;
    default: return 1;
    }
}

int multi_kill_limit_reached()
{
    const int limit = netgame.options.kill_limit;
    if (limit <= 0) {
        return 0;
    }
    for (const net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED) || multi_is_standalone_entry(np) || (np.flags & NPF_OBSERVER) || !np.pilot) {
            continue;
        }
        if (np.pilot->stats.mission_kill_count >= limit) {
            return 1;
        }
    }
    return 0;
}

void multi_handle_endgame_request()
{
    if (!game_is_multiplayer() || !local_net_player) {
        return;
    }
    if (!multi_is_server()) {
        multi_send_endgame(nullptr);
        return;
    }
    multi_log_printf("Server received endgame request, proceeding...");
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const net_player &np = net_players[i];
        if ((np.flags & NPF_CONNECTED) && (np.flags & NPF_INGAME_JOIN) && &np != local_net_player) {
            multi_kick_player_reason(i, 0, KICK_REASON_INGAME_ENDED);
        }
    }
    multi_send_endgame(nullptr);
    netgame.state = NETGAME_STATE_ENDGAME;
    send_game_update(nullptr);
    if (game_is_standalone()) {
        gameseq_post_event(GS_EVENT_STANDALONE_POSTGAME);
    }
    multi_leave_mission_for_debrief();
}

void multi_leave_mission_for_debrief()
{
    if (!local_net_player || (local_net_player->flags & NPF_WARPING_OUT)) {
        return;
    }
    if (!game_is_standalone() && player_obj && player_obj->type == OBJ_SHIP) {
        afterburner_stop(player_obj, 0);
    }
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        if (&net_players[i] == local_net_player) {
            continue;
        }
        const int shipnum = multi_player_ship_index(i);
        if (shipnum < 0 || Ships[shipnum].objnum < 0 || Ships[shipnum].objnum >= MAX_OBJECTS) {
            continue;
        }
        object *obj = &obj_array[Ships[shipnum].objnum];
        obj_set_flags(obj, obj->flags & ~OBJ_FLAG_COLLIDES);
        shipfx_start_warp_out(obj);
    }
    local_net_player->flags |= NPF_WARPING_OUT;

    if (!(local_net_player->flags & (NPF_OBSERVER | NPF_RESPAWNING))) {
        const ship *shipp = ship_of(player_obj);
        if (!shipp || !(shipp->flags & (SHIP_WARP_NEVER | SHIP_WARP_BROKEN | SHIP_DISABLED))) {
            if (player_obj) {
                obj_set_flags(player_obj, player_obj->flags & ~OBJ_FLAG_COLLIDES);
            }
            gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_START_FORCED);
            return;
        }
    }
    // An observer, a respawning player and a ship that cannot warp go
    // straight to the debriefing.
    gameseq_post_event((netgame.type_flags & NG_TYPE_DOGFIGHT) ? GS_EVENT_MULTI_DOGFIGHT_DEBRIEF : GS_EVENT_DEBRIEF);
}

void multi_close_stacked_screens()
{
    if (popup_active()) {
        popup_kill_any_active();
    }
    if (popupdead_is_active()) {
        popupdead_close();
    }
    if (pilot_info_popup_active()) {
        pilot_info_popup_close();
    }

    // The states as they stand, top first: the pause's pop changes the
    // stack under the walk.
    const int depth = gameseq_get_depth();
    int states[GS_STACK_LEVELS];
    int count = 0;
    for (int n = 0; n <= depth && count < GS_STACK_LEVELS; n++) {
        states[count++] = gameseq_get_state(n);
    }
    bool closed = false;
    for (int i = 0; i < count; i++) {
        switch (states[i]) {
        case GS_STATE_OPTIONS_MENU: options_accept(); break;
        case GS_STATE_HUD_CONFIG: hud_config_cancel_and_leave(); break;
        case GS_STATE_CONTROL_CONFIG: control_config_discard_and_exit(); break;
        case GS_STATE_SHOW_GOALS: goal_screen_exit(); break;
        case GS_STATE_MISSION_LOG_SCROLLBACK:
        case GS_STATE_HOTKEY_SCREEN: gameseq_post_event(GS_EVENT_PREVIOUS_STATE); break;
        case GS_STATE_MULTI_PAUSED: gameseq_pop_state(); break;
        default: continue;
        }
        closed = true;
    }
    if (closed) {
        game_do_state_skip = 1;
    }
}

void multi_reset_players_for_mission()
{
    for (net_player &np : net_players) {
        if (!(np.flags & NPF_CONNECTED)) {
            continue;
        }
        np.flags &= ~(NPF_MISSION_OK | NPF_RESPAWNING | NPF_WARPING_OUT);
        // The server holds the mission it runs.
        if (np.flags & NPF_SERVER) {
            np.flags |= NPF_MISSION_OK;
        }
        if ((np.flags & NPF_OBSERVER) && (np.flags & NPF_OBSERVER_PLAYER)) {
            np.flags &= ~(NPF_OBSERVER | NPF_OBSERVER_PLAYER);
        }
        multi_ping_record_init(&np.ping);
        std::memset(np.control_history, 0, sizeof(np.control_history));
        np.control_history_count = 0;
        np.mission_counters[0] = 0;
        np.mission_counters[1] = 0;
        np.ship_class = -1;
        np.loadout_slot_index = -1;
        np.file_xfer_index = -1;
        np.objnum = -1;
        if (np.pilot) {
            np.pilot->objnum = -1;
        }
    }
    netgame.flags &= ~NETGAME_FLAG_TEMP_CLOSED;
    xfer_reset_all();
    if (game_is_standalone()) {
        standalone_reset_player_list();
    }
    multi_netsig_set(1, MULTI_SIG_SHIP);
    multi_netsig_set(0x6000, MULTI_SIG_ASTEROID);
    multi_netsig_set(0x8000, MULTI_SIG_NON_PERMANENT);
}

void multi_apply_player_ship_settings(net_player *pl, ship *shipp)
{
    if (!pl || !shipp || (shipp->flags & SHIP_DYING) || (pl->flags & (NPF_DEAD_NO_RESPAWN | NPF_RESPAWNING))) {
        return;
    }
    ship_weapon &weapons = shipp->weapons;
    if (weapons.current_secondary_bank < 0) {
        weapons.current_secondary_bank = 0;
    }
    net_player_ship_settings &settings = pl->ship_settings;
    settings.cur_primary_bank = (ubyte)weapons.current_primary_bank;
    settings.cur_secondary_bank = (ubyte)weapons.current_secondary_bank;
    settings.fire_flags = 0;
    if (shipp->flags & SHIP_PRIMARY_LINKED) {
        settings.fire_flags |= 0x1;
    }
    if (shipp->flags & SHIP_SECONDARY_DUAL_FIRE) {
        settings.fire_flags |= 0x2;
    }
    pl->ets_levels = (ushort)(((shipp->ets_shield_level & 0xF) << 8) | ((shipp->ets_weapon_level & 0xF) << 4) |
                              (shipp->ets_engine_level & 0xF));
}
