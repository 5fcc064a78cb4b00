// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "anim/animplay.h"

void anim_init()
{
    ENGINE_STUB();
}

void anim_level_init()
{
    ENGINE_STUB();
}

void anim_level_close()
{
    ENGINE_STUB();
}

anim *anim_load(const char *name, int streamed)
{
    ENGINE_STUB();
    (void)name;
    (void)streamed;
    return nullptr;
}

int anim_free(anim *ptr)
{
    ENGINE_STUB();
    (void)ptr;
    return -2;
}

void anim_render_all(int screen_id, float frametime)
{
    ENGINE_STUB();
    (void)screen_id;
    (void)frametime;
}
