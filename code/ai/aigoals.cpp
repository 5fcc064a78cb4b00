// Placeholders until the AI goal module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ai/aigoals.h"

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
