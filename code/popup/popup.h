/*
 * Modal popups: a small dialog drawn over the current screen with a wrapped
 * message (optionally a title line), up to three choices shown as bitmap
 * buttons with their texts, an optional one-line input box and a scroll
 * slider for long messages. The caller blocks inside the popup's own frame
 * loop until a choice is made.
 *
 * Invariants callers rely on:
 * - Only one popup is up at a time: while one is up (popup_active), every
 *   entry point returns at once (-1, or null for popup_input) and changes
 *   nothing.
 * - Messages are cut to POPUP_MAX_CHARS characters and POPUP_MAX_LINES
 *   wrapped lines; every wrapped line is cut to POPUP_LINE_LEN - 1
 *   characters.
 * - The game clock is paused while a popup is up in single player and in
 *   the menus (not during a multiplayer mission), and resumed on close.
 * - Main thread only.
 */
#ifndef POPUP_POPUP_H
#define POPUP_POPUP_H

#include "globalincs/pstypes.h"

// Popup flags.
#define POPUP_INPUT 0x1
#define POPUP_TITLE 0x400
#define POPUP_TITLE_LARGE 0x800
#define POPUP_BODY_LARGE 0x1000
#define POPUP_TITLE_RED 0x2000
#define POPUP_TITLE_GREEN 0x4000
#define POPUP_TITLE_BLUE 0x8000
#define POPUP_TITLE_WHITE 0x10000
#define POPUP_BODY_RED 0x20000
#define POPUP_BODY_GREEN 0x40000
#define POPUP_BODY_BLUE 0x80000
#define POPUP_NEGATIVE_ICON 0x100000
#define POPUP_AFFIRMATIVE_ICON 0x200000
#define POPUP_RUN_STATE_FRAME 0x400000
#define POPUP_NO_ESCAPE 0x800000
#define POPUP_NO_NETWORK 0x2000000
#define POPUP_PLAIN_ICONS 0x4000000
#define POPUP_WEB_CURSOR_SECOND 0x8000000
#define POPUP_WEB_CURSOR_THIRD 0x10000000

#define POPUP_MAX_CHOICES 3
#define POPUP_MAX_CHARS 2047
#define POPUP_MAX_LINES 30
#define POPUP_LINE_LEN 256
#define POPUP_INPUT_MAX_CHARS 255

// Results inside the loop: nothing decided yet, and Escape.
#define POPUP_UNDECIDED 100
#define POPUP_ESCAPED 101

// Interface sounds of the popups.
#define POPUP_SOUND_OPEN 28
#define POPUP_SOUND_CLOSE 29
#define POPUP_SOUND_MOVE 18

// The one popup record.
struct popup_info {
    int flags;
    int nchoices;
    char *button_text[POPUP_MAX_CHOICES];  // owned; "&" removed
    int keypress[POPUP_MAX_CHOICES];       // lower-case key, -1 none
    int shortcut_index[POPUP_MAX_CHOICES]; // character to underline, -1 none
    char raw_text[POPUP_MAX_CHARS + 1];
    char title[POPUP_LINE_LEN];
    int nlines;
    char msg_lines[POPUP_MAX_LINES][POPUP_LINE_LEN];
    char input_text[POPUP_INPUT_MAX_CHARS + 1];
    int max_input_text_len;
};

// 1 while a modal popup is up, else 0.
int popup_active();

// 1 while a popup with POPUP_RUN_STATE_FRAME is up (the game frame asks).
int popup_running();

// A modal message with nchoices (0 to 3) choice texts after nchoices, then
// the printf format of the message and its arguments. Returns the choice
// index, or -1 for Escape, for a popup closed by popup_kill_any_active, or
// at once when another popup is up.
int popup(int flags, int nchoices, ...);

// A message the player must see where the game goes on: written to stderr,
// and shown in a popup with "&Ok" when a screen is up and no popup is open.
void popup_notice(const char *format, ...) ENGINE_PRINTF(1, 2);

// A one-choice popup that also ends when condition returns a value above 0.
// Returns that value, 0 when the choice was taken or Escape pressed, or -1
// at once when another popup is up. popup_kill_any_active does not end it.
int popup_till_condition(int (*condition)(), const char *choice_text, const char *format, ...) ENGINE_PRINTF(3, 4);

// A popup with no choices and an input box of at most max_len characters
// (-1 or above 255 gives 254) under the caption. Returns the typed text
// (owned by the popup record, valid until the next popup), or null for
// Escape or when another popup is up.
char *popup_input(int flags, const char *caption, int max_len = -1);

// The modal loop of an opened popup record; the choice, POPUP_ESCAPED or -1.
int popup_do(popup_info *pi, int flags);

// Asks the popup that is up (if any) to close with -1 at its next frame.
void popup_kill_any_active();

// Replaces the message of the popup that is up and wraps it again; nothing
// when none is up or text is null.
void popup_change_text(const char *text);

// Which bitmap the choice's button shows: 0 negative, 1 affirmative, 2 to 4
// the first to third generic one (exposed for the screens' own checks).
int popup_choice_bitmap(const popup_info *pi, int choice, int flags);

#endif
