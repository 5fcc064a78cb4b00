/*
 * The chat box shared by the multiplayer screens: the last lines of chat,
 * the line being typed and its history. Only one is open at a time.
 */
#ifndef NETWORK_CHATBOX_H
#define NETWORK_CHATBOX_H

// Closes the chat box if it is open (window, bitmaps, lines).
void chatbox_destroy();
// Processes the chat box's window when it is open and returns the key left
// over; without an open chat box returns key unchanged (-1: none read).
int chatbox_handle_input(int key);
// Opens the chat box in the layout the flags select (the briefing passes
// 25); nothing while one is open.
void chatbox_open(int mode_flags);
// When the open chat box is in its layout with flag 0x2, rebuilds it in its
// layout with flag 0x1.
void chatbox_switch_layout();
// Draws the open chat box and its lines; nothing when none is open.
void chatbox_draw();
// Adds a line said by that net player (with_sender: with the sender's
// name); nothing when no chat box is open.
void chatbox_add_line(const char *text, int player_index, int with_sender);
// Move the open chat box's view one line towards older (up) or newer (down)
// lines; 1 when the view moved, 0 otherwise or when none is open.
int chatbox_scroll_up();
int chatbox_scroll_down();

#endif
