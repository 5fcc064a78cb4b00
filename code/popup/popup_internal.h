/*
 * The popup's gadgets: only the popup module works them; its tests read
 * them.
 */
#ifndef POPUP_POPUP_INTERNAL_H
#define POPUP_POPUP_INTERNAL_H

#include "popup/popup.h"
#include "ui/ui.h"

extern UI_BUTTON Popup_choice_buttons[POPUP_MAX_CHOICES];
extern UI_SLIDER2 Popup_text_slider;

#endif
