// Module state behind cmdline.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef CMDLINE_CMDLINE_INTERNAL_H
#define CMDLINE_CMDLINE_INTERNAL_H

#include "cmdline/cmdline.h"

extern cmdline_option cmdline_option_list;

// Multiplayer.
extern char Cmdline_gamename[CMDLINE_GAMENAME_LEN + 1];  // "" when not given
extern char Cmdline_password[CMDLINE_PASSWORD_LEN + 1];  // "" when not given
extern const char *Cmdline_allowabove;  // rank name or null
extern const char *Cmdline_allowbelow;  // rank name or null
extern int Cmdline_closed;
extern int Cmdline_restricted;

// Game, HUD and effects.
extern float Cmdline_radar_reduce;  // > 0 when given with a usable value, else 0

#endif
