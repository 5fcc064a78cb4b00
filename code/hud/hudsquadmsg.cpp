// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudsquadmsg.h"

void squadmsg_init_texts()
{
    ENGINE_STUB();
}
