#include "graphics/font.h"

void font_close()
{
    ENGINE_STUB();
}
