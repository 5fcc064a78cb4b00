// Module state behind bmpman.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef BMPMAN_BMPMAN_INTERNAL_H
#define BMPMAN_BMPMAN_INTERNAL_H

#include "bmpman/bmpman.h"

// Memory limit in bytes (0 none; set by the "bmpman" console command, only
// stored and reported) and the usage counter (reported, never changed).
extern int Bm_max_ram;
extern int Bm_ram_usage;

// 1 between bm_page_in_start and bm_page_in_stop.
int bm_page_in_active();

#endif
