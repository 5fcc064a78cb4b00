// Module state behind cutscenes.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef CUTSCENE_CUTSCENES_INTERNAL_H
#define CUTSCENE_CUTSCENES_INTERNAL_H

#include "cutscene/cutscenes.h"

extern cutscene_info Cutscenes[MAX_CUTSCENES];
extern int Num_cutscenes;

// The viewable cutscenes listed on entry, the selection and the first
// visible line.
extern int Cutscene_list[MAX_CUTSCENES];
extern int Cutscene_list_count;
extern int Cutscene_selected_line;
extern int Cutscene_scroll_offset;

#endif
