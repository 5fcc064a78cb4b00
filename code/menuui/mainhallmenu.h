/*
 * The main hall screen: region menu, door animations, ambient loop and music.
 */
#ifndef MENUUI_MAINHALLMENU_H
#define MENUUI_MAINHALLMENU_H

#include "globalincs/pstypes.h"

#define MAIN_HALL_MAX 10
// Main halls read from the table (0 until it is read).
extern int Main_hall_count;

// Opens main hall main_hall_num (an unknown number falls back to hall 0).
void main_hall_init(int main_hall_num);
// One frame of the main hall; frametime in seconds.
void main_hall_do_frame(float frametime);
// Closes the main hall (animations, sounds, region menu).
void main_hall_close();
// Pauses the music and stops the ambient loop (once).
void main_hall_pause();
// Resumes the music and restarts the ambient loop.
void main_hall_unpause();
// Restarts the ambient loop when it is not playing.
void main_hall_start_ambient();
// Starts the ambient loop and the main hall music.
void main_hall_start_music();
// Stops the looping ambient sound.
void main_hall_stop_ambient();
// Stops and closes the main hall music stream.
void main_hall_stop_music();
// 1 when the main hall shown is not the first of the table for the current
// resolution, else 0.
int main_hall_is_not_first();

#endif
