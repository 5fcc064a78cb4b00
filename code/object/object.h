/*
 * The object table.
 *
 * Only the fields the game loop touches are laid out so far.
 */
#ifndef OBJECT_OBJECT_H
#define OBJECT_OBJECT_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "ai/ai.h"

#define OBJ_NONE 0
#define OBJ_SHIP 1

struct object {
    sbyte type;     // OBJ_ type number; OBJ_NONE for a free slot
    int instance;   // index into the type's own table
    vec3d pos;      // world position of the centre
    matrix orient;  // world orientation
};

// The object the local player flies; null when none.
extern object *player_obj;
// The AI record of the player's ship; null when none.
extern ai_info *Player_ai;


#endif
