/*
 * The lab: a game state in which the loaded ship and weapon classes are
 * browsed in trees, drawn as turning models and edited in place through the
 * GUI kit's windows.
 *
 * Invariants callers rely on:
 * - The state is pushed over the current one; "Exit" pops it. Entered from
 *   a flight, the frozen scene stays behind the windows.
 * - Edits go straight into the loaded class records, for the rest of the
 *   run, and are written nowhere.
 * - Each window exists at most once; the screen and its windows live from
 *   lab_init to lab_close.
 * - Main thread only.
 */
#ifndef LAB_LAB_H
#define LAB_LAB_H

#include "globalincs/pstypes.h"

// Enter step of the lab's state: builds the screen "Lab" and its toolbars,
// and loads the model of the ship class chosen on an earlier visit (a file
// that cannot be opened then is fatal).
void lab_init();
// One frame of the lab: the model (or the frozen mission scene), the GUI,
// the mouse rotation, the flip. frametime in seconds.
void lab_do_frame(float frametime);
// Leave step of the lab's state: deletes the screen, gives the model back,
// restores the beam sounds and flushes the input.
void lab_close();

#endif
