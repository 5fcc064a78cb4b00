/*
 * The chat box shared by the multiplayer screens: the last 60 lines of chat
 * in a ring, the line being typed and the last ten lines sent. Only one is
 * open at a time; the screen that opens it feeds it every frame before its
 * own window and draws it after its own drawing, and the network code adds
 * the lines it receives.
 *
 * Invariants callers rely on:
 * - Every operation on a closed chat box does nothing (input hands its key
 *   back unchanged).
 * - A stored line never exceeds CHATBOX_LINE_LEN characters, a typed line
 *   CHATBOX_TYPED_LEN; a message takes at most four lines, the rest of it is
 *   dropped.
 * - Opening, destroying and clearing empty the ring and the history; an
 *   open refused because a box is open leaves that box as it is.
 */
#ifndef NETWORK_CHATBOX_H
#define NETWORK_CHATBOX_H

// Open flags. Neither layout flag selects the default (pause screen) layout;
// CHATBOX_FLAG_MULTI_PAUSED is passed by the pause screen and selects nothing
// else.
#define CHATBOX_FLAG_SMALL 0x1
#define CHATBOX_FLAG_BIG 0x2
#define CHATBOX_FLAG_MULTI_PAUSED 0x4
#define CHATBOX_FLAG_DRAW_BOX 0x8
#define CHATBOX_FLAG_BUTTONS 0x10

// The screens' layouts: the briefing, loadout, sync and debriefing screens;
// the client setup screen; the pause screen.
#define CHATBOX_LAYOUT_SCREENS (CHATBOX_FLAG_SMALL | CHATBOX_FLAG_DRAW_BOX | CHATBOX_FLAG_BUTTONS)
#define CHATBOX_LAYOUT_CLIENT_SETUP (CHATBOX_FLAG_BIG | CHATBOX_FLAG_DRAW_BOX | CHATBOX_FLAG_BUTTONS)
#define CHATBOX_LAYOUT_PAUSED CHATBOX_FLAG_MULTI_PAUSED

#define CHATBOX_MAX_LINES 60
#define CHATBOX_LINE_LEN 183
#define CHATBOX_TYPED_LEN 125

// Opens the chat box in the layout the flags select. 0 when opened; -1 when
// one is open already (it stays as it is) or when a background bitmap of
// CHATBOX_FLAG_DRAW_BOX does not load (the box stays closed).
int chatbox_open(int mode_flags);
// Closes the chat box if it is open: window, bitmaps, lines and history.
void chatbox_destroy();
// Empties the lines and the sent-line history of an open chat box.
void chatbox_clear();
// Keyboard focus of the open chat box's input box (nothing, or 0, when no
// chat box is open).
void chatbox_set_focus();
void chatbox_clear_focus();
int chatbox_has_focus();
// One frame of the open chat box's input (key -1: read the key) and the send
// check of the typed line. Returns the key left over; without an open chat
// box returns key unchanged.
int chatbox_handle_input(int key);
// Draws the open chat box: background, visible lines, input box, buttons.
void chatbox_draw();
// Adds a message said by the net player of that index (0-11; another index
// is refused); with_sender puts the sender's callsign (or "<SERVER>" for a
// standalone server) in front. text is shown as it is, never as a format.
// Nothing when no chat box is open or the text is null.
void chatbox_add_line(const char *text, int player_index, int with_sender);
// Scroll the visible lines by one; 1 when the view moved, else 0.
int chatbox_scroll_up();
int chatbox_scroll_down();
// Resets the repeat and press timers of the chat buttons (a multiplayer
// state was entered).
void chatbox_reset_buttons();
// Switch an open box from the small to the big layout and back; each does
// nothing unless the box has the other layout.
void chatbox_grow();
void chatbox_shrink();

#endif
