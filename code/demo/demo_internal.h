// Module state behind demo.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef DEMO_DEMO_INTERNAL_H
#define DEMO_DEMO_INTERNAL_H

#include "demo/demo.h"

// Set and cleared only by the "demo" console command.
extern int Demo_record_requested;

#endif
