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

void chatbox_open(int mode_flags)
{
    ENGINE_STUB();
    (void)mode_flags;
}

void chatbox_switch_layout()
{
    ENGINE_STUB();
}

void chatbox_add_line(const char *text, int player_index, int with_sender)
{
    ENGINE_STUB();
    (void)text;
    (void)player_index;
    (void)with_sender;
}

int chatbox_scroll_up()
{
    ENGINE_STUB();
    return 0;
}

int chatbox_scroll_down()
{
    ENGINE_STUB();
    return 0;
}
