/*
 * Keyboard input: key states and the key queue.
 */
#ifndef IO_KEY_H
#define IO_KEY_H

#include "globalincs/pstypes.h"

// Once: the key table and a cleared key state; registers the clean-up at
// exit. Called after the language is set.
void key_init();

#endif
