// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "object/object.h"

object *player_obj = nullptr;
ai_info *Player_ai = nullptr;
