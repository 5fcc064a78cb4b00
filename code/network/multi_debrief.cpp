// The multiplayer side of the debriefing screen: the statistics decision
// the host makes for everybody, the clients' readiness, the server's
// resends of the end of the game to stragglers and the host's choice of
// where everybody goes next. Each machine takes the first decision it
// meets; later ones change nothing until the next debriefing.

#include "network/multiui.h"

#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "mission/missioncampaign.h"
#include "missionui/missiondebrief.h"
#include "network/multi.h"
#include "network/multi_campaign.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_team.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "popup/popup.h"
#include "tracker/tracker.h"

namespace {

// The interface sound of a confirmed choice.
const int SOUND_COMMIT = 7;
// The first resend of the end of the game, then the time between resends.
const float FIRST_RESEND_S = 10.0f;
const float RESEND_INTERVAL_S = 7.0f;

// -1 undecided, 0 tossed, 1 accepted.
int Multi_debrief_stats_decision = -1;
// Seconds spent in the debriefing, summed from frame times in multi_stats_debrief_frame() on
// clients and server alike.
float Multi_debrief_timer = 0.0f;
// Timer value at which the next resend is due: 10, then 17, then 24 seconds, since each resend
// adds 7.
float Multi_debrief_resend_time = FIRST_RESEND_S;
// Counts calls of server_step(); the team result waits for the fifth.
int Multi_debrief_frames = 0;
int Multi_debrief_team_result_shown = 0;
// Set once the netgame is over; it turns both the accept and the leave request into a quit.
int Multi_debrief_game_over = 0;
// Latch against a second press: while it is 1, accept and replay requests do nothing. A cancelled
// question or a refused quit sets it back to 0.
int Multi_debrief_request_made = 0;

// The public accept and toss functions and the host's popup all end here. Only the server or the
// host sends the decision on; any other machine just records and logs it.
void decide(int decision)
{
    if (Multi_debrief_stats_decision != -1) {
        return;
    }
    Multi_debrief_stats_decision = decision;
    if (local_net_player && (multi_is_server() || (local_net_player->flags & NPF_HOST))) {
        send_stats_decision(decision);
    }
    if (decision == 1) {
        multi_show_chat_line(XSTR("<stats have been accepted>", 850), 0, 0);
        multi_log_printf("Stats stored");
    } else {
        multi_log_printf("Stats tossed");
    }
}

// Every connected player other than this machine (a standalone server not
// counted) sits in the debriefing.
bool everybody_in_debrief()
{
    return multi_all_players_in_states(NETPLAYER_STATE_DEBRIEF, NETPLAYER_STATE_DEBRIEF_ACCEPT,
                                       NETPLAYER_STATE_DEBRIEF_REPLAY, 1) != 0;
}

// Entries of the server and the host are skipped: the host's own state is the choice host_choice()
// reads, so demanding an accept from it would rule out a replay. With no other player connected
// the result is true and the host decides alone.
bool every_client_accepted()
{
    for (const net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && !(np.flags & (NPF_SERVER | NPF_HOST)) &&
            np.state != NETPLAYER_STATE_DEBRIEF_ACCEPT) {
            return false;
        }
    }
    return true;
}

void set_own_state(int state)
{
    if (!local_net_player) {
        return;
    }
    local_net_player->state = state;
    send_netplayer_update();
}

// 1 continue, 2 replay, 0 not yet: the host's state once every client has
// accepted.
int host_choice()
{
    if (!every_client_accepted() || !netgame.host) {
        return 0;
    }
    switch (netgame.host->state) {
    case NETPLAYER_STATE_DEBRIEF_ACCEPT: return 1;
    case NETPLAYER_STATE_DEBRIEF_REPLAY: return 2;
    default: return 0;
    }
}

// One pass of the server: resend the end of the game if due, report the team result once, then act
// on the host's choice.
void server_step()
{
    Multi_debrief_frames++;
    // The timer and the missing player are both needed for a resend. The loop does not look at
    // each player's state, so it also goes through those who have already arrived.
    if (Multi_debrief_timer >= Multi_debrief_resend_time && !everybody_in_debrief()) {
        for (net_player &np : net_players) {
            if ((np.flags & NPF_CONNECTED) && &np != local_net_player && !(np.flags & NPF_SERVER)) {
                multi_send_endgame(&np);
            }
        }
        Multi_debrief_resend_time += RESEND_INTERVAL_S;
    }
    // The counter was raised above, so the fifth pass (5 > 4) is the first that can report. The
    // shown flag keeps later passes from reporting again.
    if ((netgame.type_flags & NG_TYPE_TEAM) && !Multi_debrief_team_result_shown && everybody_in_debrief() &&
        Multi_debrief_frames > 4) {
        teamplay_report_match_result();
        Multi_debrief_team_result_shown = 1;
    }
    const int choice = host_choice();
    // The campaign code is called on every pass, with choice 0 too, and takes over the move to the
    // next mission; the code below is for single missions.
    if (netgame.campaign_mode) {
        multi_campaign_do_debrief(choice);
        return;
    }
    if (choice == 0) {
        return;
    }
    // Choice 1 returns to game setup (a standalone server to its main state), choice 2 goes
    // straight to a new mission sync. Either way the new game state is set before
    // send_game_update() passes it on.
    multi_reset_players_for_mission();
    if (choice == 1) {
        netgame.state = NETGAME_STATE_FORMING;
        send_game_update(nullptr);
        gameseq_post_event(game_is_standalone() ? GS_EVENT_STANDALONE_MAIN : GS_EVENT_MULTI_HOST_SETUP);
    } else {
        netgame.state = NETGAME_STATE_MISSION_SYNC;
        send_game_update(nullptr);
        multi_sync_mode = MULTI_SYNC_PRE_BRIEFING;
        gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
    }
    multi_clear_state_timers();
}

// The host's accept-or-toss question; 0 when cancelled.
int ask_stats(const char *question)
{
    // The popup answers with the button's position: 0 cancel, 1 accept, 2 toss. Any other value
    // counts as a cancel, and no decision is made.
    const int answer = popup(0, 3, XSTR("&Cancel", 779), XSTR("&Accept", 844), XSTR("&Toss", 845), "%s", question);
    if (answer == 1) {
        decide(1);
    } else if (answer == 2) {
        decide(0);
    }
    return answer == 1 || answer == 2;
}

// The host may take the campaign's optional mission when the one just
// flown offers it (a loop mission the campaign found, and a mission that
// is not to be flown again).
void offer_loop_mission()
{
    // Both indices are checked before missions[] is read with them. A next mission equal to the
    // current one means it is to be flown again, so no loop is offered.
    if (!game_is_campaign_mode() || Campaign.loop_mission < 0 || Campaign.loop_mission >= Campaign.num_missions ||
        Campaign.current_mission < 0 || Campaign.current_mission >= Campaign.num_missions ||
        Campaign.current_mission == Campaign.next_mission) {
        return;
    }
    char text[1024];
    debrief_loop_offer_text(text, (int)sizeof(text), Campaign.missions[Campaign.current_mission].mission_loop_desc);
    if (popup(0, 2, XSTR("&No", 506), XSTR("&Yes", 505), "%s", text) == 1) {
        Campaign.loop_enabled = 1;
        // The regular next mission must be saved before it is overwritten. With next 4 and loop 7,
        // the re-entry becomes 4 and the next mission 7.
        Campaign.loop_reentry = Campaign.next_mission;
        Campaign.next_mission = Campaign.loop_mission;
    }
}

}  // namespace

void multi_debrief_stats_accept()
{
    decide(1);
}

void multi_debrief_stats_toss()
{
    decide(0);
}

int multi_stats_debrief_choice()
{
    return Multi_debrief_stats_decision;
}

void multi_debrief_level_reset()
{
    Multi_debrief_stats_decision = -1;
    Multi_debrief_timer = 0.0f;
    Multi_debrief_resend_time = FIRST_RESEND_S;
    Multi_debrief_frames = 0;
    Multi_debrief_team_result_shown = 0;
    Multi_debrief_game_over = 0;
    Multi_debrief_request_made = 0;
}

void multi_stats_debrief_init()
{
    multi_debrief_level_reset();
    // Clients report their arrival here; everybody_in_debrief() on the server depends on such
    // states.
    if (local_net_player && !multi_is_server()) {
        set_own_state(NETPLAYER_STATE_DEBRIEF);
    }
    for (net_player &np : net_players) {
        if (np.flags & NPF_CONNECTED) {
            np.flags &= ~(NPF_DEAD_NO_RESPAWN | NPF_RESPAWNING | NPF_WARPING_OUT);
        }
    }
    multi_msg_level_init();
    // Bit 0x10 lasts only for the mission just flown.
    netgame.flags &= ~0x10u;
}

void multi_stats_debrief_frame()
{
    Multi_debrief_timer += flFrametime;
    if (!multi_is_server()) {
        return;
    }
    // Announced once: after the change the first test fails on later frames.
    if (netgame.state != NETGAME_STATE_DEBRIEF && everybody_in_debrief()) {
        netgame.state = NETGAME_STATE_DEBRIEF;
        send_game_update(nullptr);
    }
    server_step();
}

void multi_debrief_server_frame()
{
    server_step();
}

void multi_debrief_stats_restart()
{
    // Reopens only the decision; timer, resend schedule and request latch keep their values.
    Multi_debrief_stats_decision = -1;
}

void multi_debrief_game_ended()
{
    Multi_debrief_game_over = 1;
    // A request made before the game ended must not block the press that now quits.
    Multi_debrief_request_made = 0;
}

void multi_debrief_close()
{
    // Only a client that leaves the screen because a mission sync has begun plays the sound.
    if (game_is_multiplayer() && !multi_is_server() && netgame.state == NETGAME_STATE_MISSION_SYNC) {
        gamesnd_play_interface_sound(SOUND_COMMIT);
    }
}

void multi_debrief_accept_request()
{
    if (Multi_debrief_request_made || !local_net_player) {
        return;
    }
    Multi_debrief_request_made = 1;
    gamesnd_play_interface_sound(SOUND_COMMIT);
    if (Multi_debrief_game_over) {
        // If the quit is refused, the latch is released so the player can press again.
        if (multi_request_quit(3, -1, -1, -1)) {
            Multi_debrief_game_over = 0;
        } else {
            Multi_debrief_request_made = 0;
        }
        return;
    }
    // A client decides nothing about the statistics; it only reports that it is ready.
    if (!(local_net_player->flags & NPF_HOST)) {
        set_own_state(NETPLAYER_STATE_DEBRIEF_ACCEPT);
        return;
    }
    // With the tracker enabled the host is not asked.
    if (!tracker_enabled && !ask_stats(XSTR("(Continue Netgame)\nDo you wish to accept these stats?", 846))) {
        Multi_debrief_request_made = 0;
        return;
    }
    offer_loop_mission();
    // Set last, because the server reads this state as the signal to go on: the statistics and the
    // loop mission must be settled by then.
    set_own_state(NETPLAYER_STATE_DEBRIEF_ACCEPT);
}

void multi_debrief_replay_request()
{
    if (Multi_debrief_request_made || !local_net_player) {
        return;
    }
    Multi_debrief_request_made = 1;
    set_own_state(NETPLAYER_STATE_DEBRIEF_REPLAY);
}

void multi_debrief_leave_request()
{
    if (!local_net_player) {
        return;
    }
    // The prompt passed to the quit is 3 by default and 1 for the host. It drops to 0 once a
    // question was answered here, so leaving has already been confirmed.
    int prompt = 3;
    if (Multi_debrief_game_over) {
        multi_request_quit(3, -1, -1, -1);
        return;
    }
    if (local_net_player->flags & NPF_HOST) {
        prompt = 1;
        if (Multi_debrief_stats_decision == -1 && !tracker_enabled) {
            if (!ask_stats(XSTR("(Exit Netgame)\nDo you wish to accept these stats?", 847))) {
                return;
            }
            prompt = 0;
        }
    } else if (Multi_debrief_stats_decision == -1 && !tracker_enabled) {
        const int answer = popup(0, 2, XSTR("&Cancel", 779), XSTR("&Leave", 848), "%s",
                                 XSTR("Are you sure you want to leave the netgame before stats are stored?", 849));
        if (answer != 1) {
            return;
        }
        prompt = 0;
    }
    multi_request_quit(prompt, -1, -1, -1);
}
