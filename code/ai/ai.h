/*
 * AI records of the ships.
 *
 * Only the fields the game loop touches are laid out so far.
 */
#ifndef AI_AI_H
#define AI_AI_H

#include "globalincs/pstypes.h"

struct ai_info {
    uint flags;
    int ship_index;  // owning ship; -1 marks a free record
    int wing_index;
    int default_mode;
    int mode;
    int resume_mode;
    int mode_end_stamp;
    int target_obj;  // current target; -1 none
    int target_sig;
};


#endif
