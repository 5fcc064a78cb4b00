/*
 * Modal popups.
 */
#ifndef POPUP_POPUP_H
#define POPUP_POPUP_H

#include "globalincs/pstypes.h"

// 1 while a modal popup is up, else 0.
int popup_active();

// 1 while a popup runs its own loop.
int popup_running();

// Popup flags.
#define POPUP_BODY_LARGE 0x1000
#define POPUP_AFFIRMATIVE_ICON 0x200000

// A modal message with nchoices choice texts after nchoices, then the
// format of the message and its arguments. The choice index, or -1 for
// Escape or when another popup is up.
int popup(int flags, int nchoices, ...);

#endif
