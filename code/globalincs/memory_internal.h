// State of the memory functions shared by their source and its tests only:
// no other module includes this header.
#ifndef GLOBALINCS_MEMORY_INTERNAL_H
#define GLOBALINCS_MEMORY_INTERNAL_H

// 0 or 1; changed only by the "watch_malloc" console command.
extern int Watch_malloc;

#endif
