/*
 * HUD messages and the message scroll-back screen.
 */
#ifndef HUD_HUDMESSAGE_H
#define HUD_HUDMESSAGE_H

#include "globalincs/pstypes.h"

// Opens the scroll-back screen.
void scrollback_screen_init();
// One frame of the scroll-back screen; the frame time is not needed.
void scrollback_screen_frame(float frametime);
// Closes the scroll-back screen.
void scrollback_screen_close();

// Frees the texts of all lines of the scroll-back list (program shutdown).
void scrollback_free_texts();

// Message sources (the source argument of hud_message_printf_from).
#define HUD_SOURCE_COMPUTER 0
#define HUD_SOURCE_TRAINING 1
#define HUD_SOURCE_HIDDEN 2  // kept out of the scroll-back display

// A HUD message line.
void hud_message_printf(const char *format, ...) ENGINE_PRINTF(1, 2);

// A HUD message line from a message source.
void hud_message_printf_from(int source, const char *format, ...) ENGINE_PRINTF(2, 3);

// Shows one centred text for seconds (0: until replaced); an empty text
// changes nothing.
void hud_set_timed_text(float seconds, const char *format, ...) ENGINE_PRINTF(2, 3);

// Mission start of the message window; the message window and the timed
// text of one frame.
void hud_message_init();
void hud_message_window_draw();
void hud_timed_text_draw();

#endif
