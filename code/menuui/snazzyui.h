/*
 * Region menus driven by a mask bitmap: every pixel of an 8-bit mask holds
 * the value of the region it belongs to (0 for none). Each frame a screen
 * hands the mask's pixels and its regions to snazzy_menu_do, which reports
 * the region under the pointer, the region chosen by a click or a key, and
 * Escape. The main hall and the training menu read their regions from
 * "menu.tbl".
 *
 * Invariants callers rely on:
 * - A click is a release of the left button after a call that saw it held;
 *   flushing the input (snazzy_flush) forgets the held button.
 * - The reader never stores more regions than the caller's array holds and
 *   never writes past the name buffers it is given.
 * - Main thread only.
 */
#ifndef MENUUI_SNAZZYUI_H
#define MENUUI_SNAZZYUI_H

#include "globalincs/pstypes.h"

// Longest caption of a region (characters).
#define SNAZZY_CAPTION_MAX 151
// Longest line of "menu.tbl" (characters).
#define MENU_TBL_LINE_MAX 131

// Results and actions of snazzy_menu_do.
#define SNAZZY_ESCAPE -2
#define SNAZZY_ACTION_NONE -1
#define SNAZZY_ACTION_OVER 1
#define SNAZZY_ACTION_CHOSEN 2

// Where the caption of the region under the pointer is drawn.
#define SNAZZY_CAPTION_Y 450

struct snazzy_region {
    int mask_value;                        // mask pixel value of the region
    int hotkey_char;                       // character that chooses it, 0 none
    char caption[SNAZZY_CAPTION_MAX + 1];  // shown while the pointer is over it
    int click_sound_index;                 // interface sound when chosen, -1 none
};

// Flush all input; screens call them when they start and end.
void snazzy_menu_init();
void snazzy_menu_close();

// Forgets the region menu's pending mouse press.
void snazzy_flush();

// Fills one region record (the caption is cut to SNAZZY_CAPTION_MAX; null
// is empty).
void snazzy_menu_add_region(snazzy_region *region, const char *caption, int mask_value, int hotkey_char,
                            int click_sound_index);

// Reads the section menu_name (case ignored) of "menu.tbl": the background
// and mask names (each cut to fit its buffer of the given size; left
// unchanged when the section has none) and at most max_regions regions in
// file order, their number into *num_regions. Regions choose interface
// sound 0 when with_click_sounds is set, else -1. A region line without its
// mask value or key token is skipped with a developer warning. A file that
// cannot be opened is fatal.
void read_menu_tbl(const char *menu_name, char *bkg_filename, int bkg_size, char *mask_filename, int mask_size,
                   snazzy_region *regions, int *num_regions, int max_regions, int with_click_sounds);

// One frame of a region menu over mask_data (mask_w x mask_h bytes, may be
// null: nothing is under the pointer). Returns the mask value of the region
// chosen (click or key), SNAZZY_ESCAPE for Escape, else the value of the
// region under the pointer, or -1. *action (may be null) receives
// SNAZZY_ACTION_CHOSEN, SNAZZY_ACTION_OVER or SNAZZY_ACTION_NONE. With
// poll_key 1 a key is read from the queue (keypad Enter as Enter) and
// stored into *key when key is not null.
int snazzy_menu_do(const ubyte *mask_data, int mask_w, int mask_h, int num_regions, const snazzy_region *regions,
                   int *action, int poll_key = 1, int *key = nullptr);

#endif
