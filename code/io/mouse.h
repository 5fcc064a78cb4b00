/*
 * Mouse buttons, pointer position and the pointer hide count.
 */
#ifndef IO_MOUSE_H
#define IO_MOUSE_H

#include "globalincs/pstypes.h"

// 0 when the pointer may be drawn.
extern int mouse_hidden;

// Reads the pointer in screen pixels into x and y (either may be null) and
// returns the held button flags.
int mouse_get_pos(int *x, int *y);
// Per frame: the pointer's movement since the previous call.
void mouse_eval_deltas();
// True while the pointer may be drawn (mouse_hidden is 0).
int mouse_is_visible();


#endif
