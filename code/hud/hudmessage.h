/*
 * HUD messages: the message window at the top left of the HUD, the
 * scroll-back list of the mission's messages and the centred timed text.
 *
 * Invariants callers rely on:
 * - A message goes both into the window (through the pending ring, one line
 *   entering per finished scroll) and into the scroll-back list.
 * - Texts are formatted into bounded buffers: at most 2047 characters per
 *   message, 255 per stored line; an empty result is ignored.
 * - The scroll-back list holds at most 499 lines of the current mission; the
 *   oldest line is recycled when it is full.
 * - Callers pass outside texts (ship names, chat) as "%s" arguments, never
 *   as the format.
 * - Main thread only.
 */
#ifndef HUD_HUDMESSAGE_H
#define HUD_HUDMESSAGE_H

#include "globalincs/pstypes.h"

struct color;

// Opens the scroll-back screen.
void scrollback_screen_init();
// One frame of the scroll-back screen; the frame time is not needed.
void scrollback_screen_frame(float frametime);
// Closes the scroll-back screen.
void scrollback_screen_close();

// Message sources (the source argument of hud_message_printf_from).
#define HUD_SOURCE_COMPUTER 0
#define HUD_SOURCE_TRAINING 1
#define HUD_SOURCE_HIDDEN 2  // kept out of the scroll-back display
// 3, 4 and 5: shown bright, white in the scroll-back list (4 and 5 marked).
#define HUD_SOURCE_COMMAND 6     // messages from Command
#define HUD_SOURCE_NETPLAYER 7   // multiplayer text messages
#define HUD_SOURCE_TEAM_BASE 8   // 8 + team: a ship of that team

#define HUD_MESSAGE_FORMAT_LENGTH 2048  // formatted text, terminator included
#define HUD_MESSAGE_LINE_LENGTH 256     // stored line, terminator included

// The window's top and height in base coordinates (set by hud_message_init).
extern int Hud_message_window_y;
extern int Hud_message_window_h;

// One line of the scroll-back list.
struct scrollback_line {
    scrollback_line *next;
    scrollback_line *prev;
    int time;             // game-clock ms; 0 on continuation lines
    int source;
    int x;                // always 0
    int spacing;          // extra pixels below: 1 inside a message, 3 after its last line
    int underline_width;  // first line: width of the speaker's name, else 0
    char *text;           // owned copy
};

// Width in pixels at which the scroll-back list wraps (both resolutions).
#define SCROLLBACK_LINE_WIDTH 496

// Sentinel head of the circular list of lines in arrival order.
extern scrollback_line Scrollback_used;

// Colour of a source's lines in the scroll-back list; null for a source whose
// lines are not shown there (2). A ship's source takes its team's colour as
// the team of the player's ship sees it.
color *scrollback_source_color(int source);

// Frees the texts of all lines of the scroll-back list (program shutdown).
void scrollback_free_texts();

// Records a non-empty text in the scroll-back list only, at the current
// game-clock time (null or empty: nothing).
void scrollback_add(const char *text, int source);

// The source number of a message from a ship of the team.
int hud_message_source_for_team(int team);

// A HUD message from the computer (source 0). Nothing in a multiplayer game
// while the local participant is not in the mission.
void hud_message_printf(const char *format, ...) ENGINE_PRINTF(1, 2);

// A HUD message from a message source; the same rules.
void hud_message_printf_from(int source, const char *format, ...) ENGINE_PRINTF(2, 3);

// Shows one centred text for seconds (0: until replaced or cleared); an
// empty text changes nothing; 255 characters are kept. Nothing in a
// multiplayer game outside the netgame's in-mission state.
void hud_set_timed_text(float seconds, const char *format, ...) ENGINE_PRINTF(2, 3);
// Ends the timed text at once.
void hud_timed_text_clear();

// Mission start of the message window (empties the ring, the window slots
// and the scroll-back list); the message window and the timed text of one
// frame.
void hud_message_init();
void hud_message_window_draw();
void hud_timed_text_draw();

#endif
