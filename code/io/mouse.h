/*
 * Mouse buttons, pointer position and the pointer hide count.
 */
#ifndef IO_MOUSE_H
#define IO_MOUSE_H

#include "globalincs/pstypes.h"

// 0 when the pointer may be drawn.
extern int mouse_hidden;

// Once: the mouse state, the pointer at the screen centre; registers the
// clean-up at exit.
void mouse_init();

#endif
