// State of the game's input services shared by the game module's sources
// and its tests only.
#ifndef CORVESSAN2_GAMEDEBUG_INTERNAL_H
#define CORVESSAN2_GAMEDEBUG_INTERNAL_H

// The last state of joystick button 0 mirrored onto the left mouse button.
extern int Joy_mouse_button_state;

#endif
