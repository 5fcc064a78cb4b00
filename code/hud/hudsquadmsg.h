/*
 * The squad-message menu and the orders it gives.
 */
#ifndef HUD_HUDSQUADMSG_H
#define HUD_HUDSQUADMSG_H

#include "globalincs/pstypes.h"

// At program start: the texts of the squad-message menu.
void squadmsg_init_texts();

#endif
