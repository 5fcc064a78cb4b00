// The built game's start-up and state machine as a program of its own for
// the multiplayer rig: it plays as the game does, and besides reports on
// standard output, a line at a time,
//   "state <name>" each time the current state changes,
//   "netstate <n>" each time the local net player's state changes,
//   "netgame <n>" each time the netgame's state changes,
//   "mission <file>" when a mission is entered,
//   and once per second of mission time a snapshot of every object that
//   carries a network signature:
//   "obj <second> <signature> <type> <class> <team> <x> <y> <z> <hull> <own>"
//   lines closed by "snap <second> <count>".
// Class and team are the ship's or weapon's (-1 for other objects). Own is 1
// for what only this machine has under its signature: a shot other than a
// missile (primary shots, flak shells) and a countermeasure, whose
// signatures each machine gives itself (their notices name only the ship),
// and a standalone server's own ship, which it sends to nobody; else 0.

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstdio>

namespace {

struct watched {
    int state = -1;
    int net_state = -1;
    int netgame_state = -1;
    bool in_mission = false;
    long second = -1;
};

void snapshot(long second)
{
    int count = 0;
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        if (o->net_signature == 0 || (o->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
            continue;
        }
        int klass = -1, team = -1, own = game_is_standalone() && o->net_signature == STANDALONE_SHIP_SIG;
        if (o->type == OBJ_SHIP && o->instance >= 0 && o->instance < MAX_SHIPS) {
            klass = Ships[o->instance].ship_class;
            team = Ships[o->instance].team;
        } else if (o->type == OBJ_WEAPON && o->instance >= 0 && o->instance < MAX_WEAPONS) {
            klass = Weapons[o->instance].weapon_info_index;
            team = Weapons[o->instance].team;
            own = own || (klass >= 0 && klass < MAX_WEAPON_TYPES && Weapon_classes[klass].subtype != WP_MISSILE);
        } else if (o->type == OBJ_CMEASURE) {
            own = 1;
        }
        std::printf("obj %ld %u %d %d %d %.1f %.1f %.1f %.1f %d\n", second, (unsigned)o->net_signature,
                    (int)o->type, klass, team, o->pos.x, o->pos.y, o->pos.z, o->hull_strength, own);
        count++;
    }
    std::printf("snap %ld %d\n", second, count);
}

void report(watched *w)
{
    const int state = gameseq_get_state();
    if (state != w->state) {
        std::printf("state %s\n", state >= 0 && state < GS_NUM_STATES ? gameseq_state_names[state] : "?");
        w->state = state;
    }
    if (game_is_multiplayer() && local_net_player && local_net_player->state != w->net_state) {
        w->net_state = local_net_player->state;
        std::printf("netstate %d\n", w->net_state);
    }
    if (game_is_multiplayer() && netgame.state != w->netgame_state) {
        w->netgame_state = netgame.state;
        std::printf("netgame %d\n", w->netgame_state);
    }
    const bool in_mission = game_is_in_mission();
    if (in_mission && !w->in_mission) {
        std::printf("mission %s\n", Current_mission_filename);
        w->second = -1;
    }
    w->in_mission = in_mission;
    if (!in_mission) {
        return;
    }
    const long second = (long)(mission_time / F1_0);
    if (second > w->second) {
        w->second = second;
        snapshot(second);
    }
}

int program_main(const char *cmdline)
{
    if (!parse_cmdline(cmdline)) {
        return 1;
    }
    game_init();
    game_clock_pause();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    gameseq_post_event(Cmdline_standalone ? GS_EVENT_STANDALONE_MAIN : GS_EVENT_GAME_INIT);
    watched w;
    int state;
    do {
        os_poll();
        state = gameseq_process_events();
        report(&w);
    } while (state != GS_STATE_QUIT_GAME);
    game_shutdown();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    return process_run(argc, argv, program_main);
}
