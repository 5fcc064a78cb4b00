/*
 * The OS layer: home folder, window caption, application-active flag, the OS
 * mutex and the event pump.
 */
#ifndef OSAPI_OSAPI_H
#define OSAPI_OSAPI_H

#include "globalincs/pstypes.h"

// The value of $HOME, or null when it is unset.
const char *os_home_dir();

// The OS mutex, taken by the OpenGL back end around its window operations.
void os_mutex_lock();
void os_mutex_unlock();

#endif
