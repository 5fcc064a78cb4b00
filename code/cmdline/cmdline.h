/*
 * Command-line options and the program-wide settings they fill.
 *
 * Settings are set once, before game initialisation; other modules only read
 * them and never parse the command line themselves.
 */
#ifndef CMDLINE_CMDLINE_H
#define CMDLINE_CMDLINE_H

#include "globalincs/pstypes.h"

// "-mod": the mod folder names in the order given, each ended by a zero byte,
// the list ended by an empty name; null when the option was not given.
extern char *Cmdline_mod;

#endif
