/*
 * The control configuration screen.
 */
#ifndef CONTROLCONFIG_CONTROLSCONFIG_H
#define CONTROLCONFIG_CONTROLSCONFIG_H

#include "globalincs/pstypes.h"

// Opens the control configuration screen (enter function of its state).
void control_config_init();
// One frame of the control configuration screen; frametime in seconds.
void control_config_do_frame(float frametime);
// Closes the control configuration screen (leave function of its state).
void control_config_close();

// Once, after the language is known: chooses the key-name table.
void key_names_init();

// Clears the last-used time of every control action.
void control_config_clear_used();

// Per-frame reset of the controls screen's flag.
void control_config_frame_reset();

#endif
