// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missionbriefcommon.h"

#include "mission/missionparse.h"
#include "parse/parselo.h"

void brief_icons_parse()
{
    ENGINE_STUB();
}

void brief_common_init()
{
    ENGINE_STUB();
}

void briefs_free()
{
    ENGINE_STUB();
}

void mission_parse_briefing_info()
{
    ENGINE_STUB();
    if (optional_string("#Briefing Info")) {
        skip_to_start_of_string("#");
    }
}

void cmd_brief_reset()
{
    ENGINE_STUB();
}

void mission_parse_cmd_brief(int team)
{
    ENGINE_STUB();
    (void)team;
    required_string("#Command Briefing");
    skip_to_start_of_string("#");
}

void mission_parse_briefing(int import_flag)
{
    ENGINE_STUB();
    (void)import_flag;
    for (int team = 0; team < Num_teams; team++) {
        required_string("#Briefing");
        skip_to_start_of_string("#");
    }
}

void mission_parse_debriefing()
{
    ENGINE_STUB();
    while (optional_string("#Debriefing_info")) {
        skip_to_start_of_string("#");
    }
}
