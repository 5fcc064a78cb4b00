// Support ships and rearming: the link between a ship and the support ship
// that serves it, updated by reason codes; requests, aborts and
// cancellations; the per-frame rearm upkeep; and the start of a warp-out,
// which always calls off rearming first.

#include "ai/aidock.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "ai/ainav.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "hud/hud.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "ship/ship.h"
#include "stats/scoring.h"

#include <cstdlib>

// The score a player in single player pays each time rearming begins.
#define REARM_SCORE_COST 50.0f
// Between two requests, and after a wait that timed out.
#define REARM_CHECK_DELAY_MS 60000

namespace {

// Set once the player's total repair time was estimated for this rearm.
bool Player_rearm_estimated = false;

// A stored object index counts only together with its signature. When an object goes away and its
// slot is filled again, the new object carries another signature, so a stale link fails here
// instead of pointing at the newcomer.
bool ref_alive(int objnum, int sig)
{
    return objnum >= 0 && objnum < MAX_OBJECTS && obj_array[objnum].type != OBJ_NONE &&
           obj_array[objnum].signature == sig;
}

// Null both when no support ship was assigned and when the assigned one is gone; callers treat the
// two cases alike.
object *support_of(const ai_info *aip)
{
    return ref_alive(aip->support_obj, aip->support_sig) ? &obj_array[aip->support_obj] : nullptr;
}

// A new departure delay for an idle support ship: 30 to 40 seconds.
int idle_depart_stamp()
{
    // Scales rand() to a fraction before applying the range: a fraction of 0.5 gives 35000 ms.
    const float r = (float)rand() / ((float)RAND_MAX + 1.0f);
    return timestamp((int)((r * 10.0f + 30.0f) * 1000.0f));
}

// The net player flying the ship in multiplayer (-1 none); in single
// player 0 for the player's ship, else -1.
int player_flying(const object *objp)
{
    if (game_is_multiplayer()) {
        return multi_player_index_by_object(objp);
    }
    return (objp && objp == player_obj) ? 0 : -1;
}

// Does nothing unless a player flies the ship given as "to". In multiplayer the message is
// addressed to that player's index, in single player to -1. A null sender is allowed.
void message_to_player(int type, object *sender, int priority, const object *to)
{
    const int target = player_flying(to);
    if (target < 0) {
        return;
    }
    message_send_builtin(type, sender ? ship_of_object(sender) : nullptr, priority, MESSAGE_TIME_LONG, 0, 0,
                         game_is_multiplayer() ? target : -1, -1);
}

// Sets the start time together with the submode, because ai_rearm_frame measures its three-second
// wait from submode_start.
void set_submode(ai_info *aip, int submode)
{
    aip->submode = submode;
    aip->submode_start = mission_time;
}

}  // namespace

// The one place that changes the rearm flags on both sides of the link. Each code updates the
// served ship's record, then the support ship's if there is one, and may pick a new departure
// stamp. The support ship may be null, for example after a request that found none; a served
// object without an AI record ends the call with nothing changed or sent.
void ai_rearm_link_update(object *served, object *support, int code)
{
    ai_info *aip = ai_nav_record_of(served);
    ai_info *saip = ai_nav_record_of(support);
    if (!aip) {
        return;
    }
    const bool is_player = player_flying(served) >= 0;
    int depart = -1;  // -1: leave the support ship's departure as it is
    switch (code) {
    case REARM_STARTED:
        aip->flags |= AI_FLAG_BEING_REARMED;
        aip->flags &= ~AI_FLAG_AWAITING_REARM;
        // In single player only. The cost is scaled by the skill factor and cut to a whole number:
        // a factor of 0.5 takes 25 points.
        if (!game_is_multiplayer() && served == player_obj && Player) {
            Player->stats.mission_score -= (int)(REARM_SCORE_COST * scoring_skill_factor());
        }
        depart = 0;
        break;
    case REARM_ENDED:
        // Must be tested before the flags are cleared below. Only a ship that was still waiting
        // loses its support link here; one that was only being rearmed keeps it.
        if (aip->flags & AI_FLAG_AWAITING_REARM) {
            aip->support_obj = -1;
        }
        aip->flags &= ~(AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED);
        if (saip) {
            saip->flags &= ~AI_FLAG_REARMING_OTHER;
        }
        depart = idle_depart_stamp();
        break;
    case REARM_REQUESTED:
        aip->flags |= AI_FLAG_AWAITING_REARM;
        if (is_player && served == player_obj) {
            hud_support_view_begin();
        }
        if (support && saip) {
            ai_issue_rearm_goal(served, support);
            // Set again after the goal was issued, so that the ship counts as waiting whatever
            // that call did to its flags.
            aip->flags |= AI_FLAG_AWAITING_REARM;
        }
        depart = 0;
        break;
    case REARM_ABORTED:
    case REARM_SUPPORT_GONE:
        // A docked pair is separated first, while the link and the flags still describe it; the
        // lines below then clear them.
        if (support && dock_check_docked_with(served, support)) {
            ai_do_objects_undocked_stuff(support, served);
        }
        aip->support_obj = -1;
        aip->flags &= ~(AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED);
        if (is_player) {
            if (served == player_obj) {
                hud_support_view_abort();
            }
            // The player hears either that the repair was called off, from the support ship, or
            // that the support ship was lost, with no sender and at high priority.
            if (code == REARM_ABORTED) {
                message_to_player(MESSAGE_REPAIR_ABORTED, support, MESSAGE_PRIORITY_NORMAL, served);
            } else {
                message_to_player(MESSAGE_SUPPORT_KILLED, nullptr, MESSAGE_PRIORITY_HIGH, served);
            }
        }
        if (served == player_obj) {
            const ship *sshipp = ship_of_object(served);
            mission_log_add_entry(LOG_PLAYER_ABORTED_REARM, sshipp ? sshipp->ship_name : "", nullptr, -1);
        }
        if (saip) {
            // After an abort the support ship also forgets whom it was serving. When it is itself
            // the ship that is gone, goal_obj stays as it was.
            if (code == REARM_ABORTED) {
                saip->flags &= ~(AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED);
                saip->goal_obj = -1;
            }
            saip->flags &= ~AI_FLAG_REARMING_OTHER;
        }
        depart = idle_depart_stamp();
        break;
    case REARM_PAUSED:
        // Goes back from being served to waiting. support_obj is left alone, so the same support
        // ship can carry on.
        aip->flags &= ~AI_FLAG_BEING_REARMED;
        aip->flags |= AI_FLAG_AWAITING_REARM;
        depart = idle_depart_stamp();
        break;
    case REARM_SUPPORT_ASSIGNED:
        // The link is stored in both directions, each with a signature: support_obj on the served
        // ship and goal_obj on the support ship.
        if (support) {
            aip->support_obj = OBJ_INDEX(support);
            aip->support_sig = support->signature;
        }
        if (saip) {
            saip->goal_obj = OBJ_INDEX(served);
            saip->goal_sig = served->signature;
            saip->flags |= AI_FLAG_REARMING_OTHER;
        }
        depart = 0;
        break;
    case REARM_COMPLETE:
        // The served ship's flags stay set here; REARM_ENDED is the code that clears them when the
        // rearm finishes normally.
        if (is_player) {
            if (served == player_obj) {
                hud_support_view_end(0);
            }
            message_to_player(MESSAGE_REPAIR_DONE, support, MESSAGE_PRIORITY_LOW, served);
        }
        depart = idle_depart_stamp();
        break;
    default:
        return;
    }
    if (saip && depart >= 0) {
        saip->depart_stamp = depart;
    }
    multi_server_send_support_update(support, served, code);
}

// Returns the object index of a support ship that is already present. -1 covers both a refused
// request and one for which a ship must first warp in, so only the waiting flag tells these apart.
int ai_request_rearm(object *objp)
{
    ai_info *aip = ai_nav_record_of(objp);
    if (!aip || (aip->flags & AI_FLAG_AWAITING_REARM) || !ship_support_allowed(objp)) {
        return -1;
    }
    aip->rearm_check_stamp = timestamp(REARM_CHECK_DELAY_MS);
    object *support = ship_find_repair_ship(objp);
    // Runs even when no support ship was found: the waiting flag it sets turns away a second
    // request while one is on its way.
    ai_rearm_link_update(objp, support, REARM_REQUESTED);
    if (support) {
        return OBJ_INDEX(support);
    }
    mission_warp_in_support_ship(objp);
    return -1;
}

// True means that the ship had a rearm to call off, not that anything changed: a docking support
// ship past submode 29 is left to go on. For a support ship the call is passed on to the ship it
// serves.
bool ai_abort_rearm(object *objp)
{
    ai_info *aip = ai_nav_record_of(objp);
    if (!aip) {
        return false;
    }
    if (aip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED)) {
        object *support = support_of(aip);
        if (!support) {
            // No support ship yet, or the one assigned is gone.
            ai_rearm_link_update(objp, nullptr, REARM_ABORTED);
            mission_remove_from_support_queue(objp);
            return true;
        }
        ai_info *saip = ai_nav_record_of(support);
        // A support ship that has not begun to dock yet is released too:
        // its submode belongs to another mode and says nothing.
        const bool docking = saip && saip->mode == AI_MODE_DOCK;
        if (saip && (!docking || saip->submode <= 29)) {
            // Kept from before the update, which may undock the pair, so that the choice below
            // rests on the submode at the moment of the abort.
            const int was = saip->submode;
            ai_rearm_link_update(objp, support, REARM_ABORTED);
            if (docking) {
                // A support ship that was already rearming has to undock from the start; one in an
                // earlier stage only has to move clear.
                set_submode(saip, was == DOCK_SUB_REARMING ? DOCK_SUB_UNDOCK_START : DOCK_SUB_UNDOCK_CLEAR);
            }
        }
        return true;
    }
    if (aip->flags & AI_FLAG_REARMING_OTHER) {
        if (aip->goal_obj >= 0 && aip->goal_obj < MAX_OBJECTS) {
            ai_info *served = ai_nav_record_of(&obj_array[aip->goal_obj]);
            if (served && (served->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED))) {
                // The recursion is one level deep: the served ship has one of the two flags just
                // tested, so the inner call takes the first branch.
                return ai_abort_rearm(&obj_array[aip->goal_obj]);
            }
        }
    }
    return false;
}

void ai_start_warp_out(object *objp, ai_info *aip)
{
    // Must come before mode and submode are overwritten below, since for a support ship the abort
    // reads both to decide how to release it.
    ai_abort_rearm(objp);
    // A ship already warping out is not sent back to the first stage.
    if (!aip || aip->mode == AI_MODE_WARP_OUT) {
        return;
    }
    aip->mode = AI_MODE_WARP_OUT;
    set_submode(aip, WARP_OUT_SUB_START);
}

// A ship is handled in one role only, tested in this order: serving another, being served,
// waiting. Unlike ai_abort_rearm, a support ship reports itself as gone, so a player it served
// hears that it was lost.
void ai_cancel_support(object *objp)
{
    ai_info *aip = ai_nav_record_of(objp);
    if (!aip) {
        return;
    }
    if (aip->flags & AI_FLAG_REARMING_OTHER) {
        if (aip->goal_obj >= 0 && aip->goal_obj < MAX_OBJECTS && ai_nav_record_of(&obj_array[aip->goal_obj])) {
            ai_rearm_link_update(&obj_array[aip->goal_obj], objp, REARM_SUPPORT_GONE);
        }
    } else if (aip->flags & AI_FLAG_BEING_REARMED) {
        ai_rearm_link_update(objp, support_of(aip), REARM_ABORTED);
    } else if (aip->flags & AI_FLAG_AWAITING_REARM) {
        if (mission_is_ship_awaiting_support(objp)) {
            mission_remove_from_support_queue(objp);
        } else {
            ai_rearm_link_update(objp, support_of(aip), REARM_ABORTED);
        }
    }
}

// Depends on ai_rearm_link_update for the flags: with neither set it only tidies up the player's
// display, with BEING_REARMED it repairs, and with AWAITING_REARM it watches for a timeout.
void ai_rearm_frame(object *objp, ai_info *aip, float frametime)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || !aip) {
        return;
    }
    if (shipp->team == Iff_traitor) {
        ai_abort_rearm(objp);
        return;
    }
    if (!(aip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED))) {
        // Lowers the estimate flag between rearms, so that the next one gets a new countdown.
        if (objp == player_obj) {
            Hud_rearm_countdown = 0.0f;
            Player_rearm_estimated = false;
            player_stop_repair_sound();
        }
        return;
    }
    if (aip->support_obj < 0) {
        return;
    }
    object *support = support_of(aip);
    ai_info *saip = ai_nav_record_of(support);
    if (aip->flags & AI_FLAG_BEING_REARMED) {
        // Repairs begin three seconds after the support ship entered its current submode: entered
        // at 100 s, the first step runs at 103 s.
        if (!saip || mission_time - saip->submode_start < 3 * F1_0) {
            return;
        }
        // Estimated once per rearm. Without the flag, a countdown that ran out before the work was
        // done would start over.
        if (objp == player_obj && !Player_rearm_estimated && !(Hud_rearm_countdown > 0.0f)) {
            Hud_rearm_countdown = ship_estimate_rearm_time(objp);
            Player_rearm_estimated = true;
        }
        // The repair step stands first in the condition because it does the work of each frame.
        // Once it reports completion the submode leaves DOCK_SUB_REARMING, so completion is
        // handled once.
        if (ship_rearm_repair_step(objp, frametime) && saip->mode == AI_MODE_DOCK &&
            saip->submode == DOCK_SUB_REARMING) {
            set_submode(saip, DOCK_SUB_UNDOCK_START);
            // A client moves the submode on by itself but leaves the completion report to the
            // server.
            if (!(game_is_multiplayer() && multi_is_client())) {
                ai_rearm_link_update(objp, support, REARM_COMPLETE);
            }
        }
        return;
    }
    // Waiting: the server (or single player) gives up on AI ships whose
    // support ship took too long.
    if ((game_is_multiplayer() && !multi_is_server()) || (!game_is_multiplayer() && objp == player_obj)) {
        return;
    }
    // Stamps are positive once set; a record starts with -1 (none).
    if (saip && saip->goal_obj == OBJ_INDEX(objp) && aip->support_wait_stamp > 0 &&
        timestamp_passed(aip->support_wait_stamp)) {
        // Reached only if the support ship's goal is this ship; one busy elsewhere does not time
        // this one out.
        ai_abort_rearm(objp);
        aip->rearm_check_stamp = timestamp(REARM_CHECK_DELAY_MS);
    }
}
