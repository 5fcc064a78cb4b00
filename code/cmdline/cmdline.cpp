#include "cmdline/cmdline.h"

char *Cmdline_mod = nullptr;
