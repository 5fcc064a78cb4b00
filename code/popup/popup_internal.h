// Module state behind popup.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef POPUP_POPUP_INTERNAL_H
#define POPUP_POPUP_INTERNAL_H

#include "popup/popup.h"

extern popup_info Popup_info;
extern int Popup_active;

// Set by popup_kill_any_active; the loop of popup_do ends at its next frame.
extern int Popup_close_request;

#endif
