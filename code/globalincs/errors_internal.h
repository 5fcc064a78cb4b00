// Shared by the error reporters' source and its tests only: no other module
// includes this header.
#ifndef GLOBALINCS_ERRORS_INTERNAL_H
#define GLOBALINCS_ERRORS_INTERNAL_H

#include "globalincs/pstypes.h"

// Receives each developer warning, formatted (cut to 1023 characters).
typedef void (*warning_sink_fn)(const char *filename, int line, const char *message);
// Installs the sink (null: none, the program's state) and returns the one it
// replaces. The program never installs one; test support does.
warning_sink_fn report_warning_set_sink(warning_sink_fn sink);

#endif
