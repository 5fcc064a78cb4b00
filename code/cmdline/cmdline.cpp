// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "cmdline/cmdline.h"

int Cmdline_no_fps_capping = 0;
int Cmdline_fps = 0;
