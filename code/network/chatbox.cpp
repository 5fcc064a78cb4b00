// Placeholders until the chat box is built: no chat box is ever open.

#include "network/chatbox.h"

#include "globalincs/pstypes.h"

void chatbox_destroy()
{
    ENGINE_STUB();
}

int chatbox_handle_input(int key)
{
    ENGINE_STUB();
    return key;
}

void chatbox_draw()
{
    ENGINE_STUB();
}
