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
// Draws the open chat box and its lines; nothing when none is open.
void chatbox_draw();

#endif
