// Module state behind hudmessage.h, shared by the HUD's sources and its tests
// only: no other module includes this header.
#ifndef HUD_HUDMESSAGE_INTERNAL_H
#define HUD_HUDMESSAGE_INTERNAL_H

#include "hud/hudmessage.h"

// One line of a message, waiting in the ring or shown in the window.
struct hud_message_line {
    char text[HUD_MESSAGE_LINE_LENGTH];
    int source;
    int time;  // game-clock ms of the message; 0 on continuation lines
    int x;     // indent in pixels: 0 on a first line, the speaker prefix's width after
};

// A window slot: a line with its scroll position.
struct hud_message_slot {
    hud_message_line line;
    int y;         // pixels from the window's top
    int target_y;  // where the line scrolls to
    int end_time;  // timestamp at which the slot stops showing (0: never)
};

#define HUD_MESSAGE_PENDING_SIZE 128  // slots 1..127 are used
#define HUD_MESSAGE_MAX_SLOTS 10
#define HUD_MESSAGE_WINDOW_LINES 4
// Lines older than this leave the window.
#define HUD_MESSAGE_LIFETIME_MS 14000
// A scrolling line moves 3 pixels per step, one step per 30 ms.
#define HUD_MESSAGE_SCROLL_STEP 3
#define HUD_MESSAGE_SCROLL_MS 30

extern hud_message_line Hud_message_pending[HUD_MESSAGE_PENDING_SIZE];
extern int Hud_message_pending_write;  // both 0 when the ring is empty
extern int Hud_message_pending_read;
extern hud_message_slot Hud_message_slots[HUD_MESSAGE_MAX_SLOTS];
extern int Hud_message_next_slot;  // 0..3

// The window's left edge and width in base coordinates (set by
// hud_message_init).
extern int Hud_message_window_x;
extern int Hud_message_window_w;

#define SCROLLBACK_POOL_SIZE 500  // node 0 unused: 499 lines at most
// Sentinel head of the circular list of free nodes.
extern scrollback_line Scrollback_free;

// Messages accepted since program start and the last one (cut to 255
// characters): read by diagnostics and the tests of the modules that report.
struct hud_message_line_request {
    int source;
    char text[HUD_MESSAGE_LINE_LENGTH];
};
extern int Hud_message_line_requests;
extern hud_message_line_request Hud_message_last_line;

// The timed text and its end timestamp (0: never ends).
extern char Hud_timed_text[HUD_MESSAGE_LINE_LENGTH];
extern int Hud_timed_text_end;

// The number of lines in the used list.
// For tests and tools: a read-out of module state.
int scrollback_line_count();

#endif
