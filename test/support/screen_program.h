// Start-up shared by the screen programs the screen-test driver runs (each
// test/**/*_screen.cpp is a program of its own, linked with the engine
// alone: this header is all it takes from test support).
#ifndef TEST_SUPPORT_SCREEN_PROGRAM_H
#define TEST_SUPPORT_SCREEN_PROGRAM_H

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "mission/missioncampaign.h"
#include "playerman/player.h"

#include <cstdio>
#include <cstring>

namespace screenprogram {

// The game's start-up on the command line, the standard output written a
// line at a time (the driver reads it while the program runs) and a player
// record in use. False when the command line is refused.
inline bool start(const char *cmdline)
{
    if (!parse_cmdline(cmdline)) {
        return false;
    }
    game_init();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!Player) {
        Player = &Players[0];
    }
    return true;
}

// A pilot's name for a player record that has none.
inline void name_pilot()
{
    if (!Player->callsign[0]) {
        std::strcpy(Player->callsign, "Tester");
    }
}

// The named pilot's campaign loaded (no auto-advance) and moved on to its
// mission of that file name, as the campaign's road reaches it. False,
// with a line saying why, when the campaign or the mission is missing.
inline bool reach_campaign_mission(const char *campaign, const char *mission)
{
    name_pilot();
    Player->auto_advance = 0;
    if (mission_campaign_load(campaign, Player, 0) != 0) {
        std::printf("no campaign\n");
        return false;
    }
    const int index = mission_campaign_find_mission(mission);
    if (index < 0) {
        std::printf("no mission %s\n", mission);
        return false;
    }
    Campaign.next_mission = index;
    if (mission_campaign_advance() != 0) {
        std::printf("no mission %s\n", mission);
        return false;
    }
    return true;
}

}  // namespace screenprogram

#endif
