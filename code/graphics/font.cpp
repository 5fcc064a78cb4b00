#include "graphics/font.h"

void font_close()
{
    ENGINE_STUB();
}

void font_init()
{
    ENGINE_STUB();
}
