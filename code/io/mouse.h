/*
 * Mouse buttons, pointer position and the pointer hide count.
 */
#ifndef IO_MOUSE_H
#define IO_MOUSE_H

#include "globalincs/pstypes.h"

// 0 when the pointer may be drawn.
extern int mouse_hidden;


#endif
