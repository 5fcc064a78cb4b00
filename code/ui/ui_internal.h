// Module state behind ui.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef UI_UI_INTERNAL_H
#define UI_UI_INTERNAL_H

#include "ui/ui.h"

// Set once ui_mouse_process has cleared the record.
extern int ui_mouse_inited;

#endif
