// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudmessage.h"

void scrollback_screen_init()
{
    ENGINE_STUB();
}

void scrollback_screen_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void scrollback_screen_close()
{
    ENGINE_STUB();
}

void scrollback_free_texts()
{
    ENGINE_STUB();
}

void hud_message_printf(const char *format, ...)
{
    ENGINE_STUB();
    (void)format;
}

void hud_message_printf_from(int source, const char *format, ...)
{
    ENGINE_STUB();
    (void)source;
    (void)format;
}

void hud_set_timed_text(float seconds, const char *format, ...)
{
    ENGINE_STUB();
    (void)seconds;
    (void)format;
}

void hud_message_init()
{
    ENGINE_STUB();
}

void hud_message_window_draw()
{
    ENGINE_STUB();
}

void hud_timed_text_draw()
{
    ENGINE_STUB();
}
