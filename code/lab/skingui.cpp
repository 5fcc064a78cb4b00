// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "lab/skingui.h"

GUIRoot Gui_root;

void gui_parse_interface_table(GUIRoot *root, const char *filename)
{
    ENGINE_STUB();
    (void)root;
    (void)filename;
}
