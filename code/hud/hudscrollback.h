/*
 * The mission log scroll-back screen: three tabs looking back over the
 * mission (objectives, the scroll-back list of messages, the mission log's
 * events). Its init, frame and close are declared in hudmessage.h.
 *
 * Invariants callers rely on:
 * - The tab is kept from one visit to the next (objectives at program
 *   start); the messages and events tabs open at the end of their lists.
 * - Lines of the hidden source are neither shown nor counted.
 * - Main thread only.
 */
#ifndef HUD_HUDSCROLLBACK_H
#define HUD_HUDSCROLLBACK_H

// The tabs.
#define SCROLLBACK_MODE_MESSAGES 0
#define SCROLLBACK_MODE_EVENTS 1
#define SCROLLBACK_MODE_OBJECTIVES 2

// Posts the return to the previous state.
void scrollback_screen_leave();
// One line up (nonzero) or down; refused at either end with interface
// sound 10, else interface sound 9.
void scrollback_scroll_line(int up);
// One list height up (nonzero) or down, the same sounds.
void scrollback_scroll_page(int up);
// The action of button 0-5: line up, line down, the messages, events and
// objectives tabs, leave. Others are ignored.
void scrollback_button_pressed(int button);
// The largest offset of the current tab (0 when its list fits).
int scrollback_max_offset();

#endif
