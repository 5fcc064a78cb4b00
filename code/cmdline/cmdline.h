/*
 * Command-line option settings read by the rest of the program. Each is set
 * once before game initialisation.
 */
#ifndef CMDLINE_CMDLINE_H
#define CMDLINE_CMDLINE_H

extern int Cmdline_ktitpwlczdq;  // debug key modifier without the cheat code

#endif
