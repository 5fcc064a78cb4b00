// Module state behind popup.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef POPUP_POPUP_INTERNAL_H
#define POPUP_POPUP_INTERNAL_H

#include "popup/popup.h"
#include "ui/ui.h"

extern popup_info Popup_info;
extern int Popup_active;

// Set by popup_kill_any_active; the loop of popup_do ends at its next frame.
extern int Popup_close_request;

// The popup's gadgets: only this module works them; its tests read them.
extern UI_BUTTON Popup_choice_buttons[POPUP_MAX_CHOICES];
extern UI_SLIDER2 Popup_text_slider;

#endif
