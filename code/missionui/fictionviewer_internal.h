// Module state behind fictionviewer.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSIONUI_FICTIONVIEWER_INTERNAL_H
#define MISSIONUI_FICTIONVIEWER_INTERNAL_H

#include "missionui/fictionviewer.h"

// The kit screen of the viewer; null while the state is not entered.
extern GUIScreen *Fiction_viewer_screen;

// The story the viewer shows: a title line, a blank line and paragraphs
// indented with a tab.
extern const char *const Fiction_viewer_story;

#endif
