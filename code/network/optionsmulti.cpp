// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/optionsmulti.h"

void options_multi_init(UI_WINDOW *wnd)
{
    ENGINE_STUB();
    (void)wnd;
}

void options_multi_show()
{
    ENGINE_STUB();
}

void options_multi_close()
{
    ENGINE_STUB();
}

void options_multi_free()
{
    ENGINE_STUB();
}

void options_multi_do_frame(int key)
{
    ENGINE_STUB();
    (void)key;
}

void options_multi_draw_mic_test()
{
    ENGINE_STUB();
}

void options_multi_accept()
{
    ENGINE_STUB();
}

int options_multi_background_bitmap()
{
    ENGINE_STUB();
    return -1;
}

int options_multi_login_has_focus()
{
    ENGINE_STUB();
    return 0;
}
