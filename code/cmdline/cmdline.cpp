#include "cmdline/cmdline.h"

int Cmdline_ktitpwlczdq = 0;
