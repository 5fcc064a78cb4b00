// The chat box's state behind chatbox.h, shared by the module and its tests
// only: no other module includes this header.
#ifndef NETWORK_CHATBOX_INTERNAL_H
#define NETWORK_CHATBOX_INTERNAL_H

#include "network/chatbox.h"

#include "globalincs/pstypes.h"

#define CHATBOX_HISTORY_COUNT 10
#define CHATBOX_HISTORY_LEN 126
// Continuation lines of a message start this many pixels right of the text.
#define CHATBOX_INDENT 20
// Pixels from one text row to the next.
#define CHATBOX_ROW_H 10
// A typed line is sent at this many characters; the box holds one more.
#define CHATBOX_SEND_LEN 124
// The typed line is sent once it is this many pixels short of the box's
// width.
#define CHATBOX_SEND_MARGIN 25
// The mask value that gives the input box the focus.
#define CHATBOX_FOCUS_HOTSPOT 50

struct chatbox_line {
    ubyte colour_index;  // the author's player index
    int indent;          // 0 or CHATBOX_INDENT
    char text[CHATBOX_LINE_LEN + 1];
    int next, prev;      // ring links
};

struct chatbox_layout {
    int bg_x, bg_y;
    int text_x, text_y, text_w;
    int visible_lines;
    int input_x, input_y, input_w;
    int icon_x;  // team icons, left of the text
};

struct chatbox_state {
    int open;
    int flags;
    chatbox_line lines[CHATBOX_MAX_LINES];
    int head;   // the slot the next line goes to
    int count;  // stored lines
    int top;    // the first visible slot
    char history[CHATBOX_HISTORY_COUNT][CHATBOX_HISTORY_LEN + 1];  // 0 newest
    int history_count;
    int history_last;  // the entry shown last, -1 none
    chatbox_layout layout;
    int backgrounds[3];  // "MPPause", "Chatbox", "ChatboxBig"; -1 not loaded
    int background;      // the one drawn, -1 none
};

extern chatbox_state Chatbox;

// The chat colour of a player index 0-11 (the dogfight debriefing colours
// its players the same way).
void chatbox_player_colour(int player_index, int *r, int *g, int *b);

#endif
