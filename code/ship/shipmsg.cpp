// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/shipmsg.h"

#include "mission/missionmessage.h"
#include "ship/ship.h"

void ship_msg_death(ship *shipp)
{
    ENGINE_STUB();
    if (!shipp || (shipp->flags2 & SHIP2_NO_BUILTIN_MESSAGES)) {
        return;
    }
    message_send_builtin(MESSAGE_DEATH, shipp, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_SHORT, 0, 0, -1, -1);
    shipp->flags |= SHIP_DEATH_MESSAGE_SENT;
}

void ship_msg_death_chance(ship *shipp)
{
    ENGINE_STUB();
    (void)shipp;
}

void ship_msg_player_dead()
{
    ENGINE_STUB();
}

void ship_msg_needs_support(ship *shipp)
{
    ENGINE_STUB();
    (void)shipp;
}
