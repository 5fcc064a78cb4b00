// The display texts of goal modes, and placeholders until the AI goal
// module is built: each keeps the contract in its header with the simplest
// honest body.

#include "ai/aigoals.h"

#include "localization/localize.h"

const char *ai_goal_text(int bit)
{
    switch (bit) {
    case 1:
    case 9:
        return XSTR("attack ", 474);
    case 2:
        return XSTR("dock ", 475);
    case 3:
    case 4:
        return XSTR("waypoints", 476);
    case 6:
        return XSTR("destroy ", 477);
    case 7:
        return XSTR("form on ", 478);
    case 8:
        return XSTR("undock ", 479);
    case 10:
    case 15:
        return XSTR("guard ", 480);
    case 11:
        return XSTR("disable ", 481);
    case 12:
        return XSTR("disarm ", 482);
    case 16:
        return XSTR("evade ", 483);
    case 19:
        return XSTR("rearm ", 484);
    default:
        return nullptr;
    }
}

void ai_add_wing_goal_sexp(int node, int source, int wingnum)
{
    ENGINE_STUB();
    (void)node;
    (void)source;
    (void)wingnum;
}

void ai_clear_wing_goals(int wingnum)
{
    ENGINE_STUB();
    (void)wingnum;
}

void ai_clear_ship_goals(ai_info *aip)
{
    ENGINE_STUB();
    (void)aip;
}

void ai_add_ship_goal_sexp(int node, int source, ai_info *aip)
{
    ENGINE_STUB();
    (void)node;
    (void)source;
    (void)aip;
}

void ai_goal_copy_to_ship(const ai_goal *goal, ai_info *aip)
{
    ENGINE_STUB();
    (void)goal;
    (void)aip;
}

void ai_wing_form_on_leader(int wingnum)
{
    ENGINE_STUB();
    (void)wingnum;
}

void ai_goals_process_all()
{
    ENGINE_STUB();
}

void ai_add_ship_goal_order(int source, int mode, int submode, const char *target_name, ai_info *aip)
{
    ENGINE_STUB();
    (void)source;
    (void)mode;
    (void)submode;
    (void)target_name;
    (void)aip;
}

void ai_add_dynamic_goal(ai_info *aip, int mode, const char *target_name, int process_now)
{
    ENGINE_STUB();
    (void)aip;
    (void)mode;
    (void)target_name;
    (void)process_now;
}

void ai_goals_process(int objnum, ai_info *aip)
{
    ENGINE_STUB();
    (void)objnum;
    (void)aip;
}
