// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "menuui/mainhallmenu.h"

int Main_hall_count = 0;

void main_hall_init(int main_hall_num)
{
    ENGINE_STUB();
    (void)main_hall_num;
}

void main_hall_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void main_hall_close()
{
    ENGINE_STUB();
}

void main_hall_pause()
{
    ENGINE_STUB();
}

void main_hall_unpause()
{
    ENGINE_STUB();
}

void main_hall_start_ambient()
{
    ENGINE_STUB();
}

void main_hall_start_music()
{
    ENGINE_STUB();
}

void main_hall_stop_ambient()
{
    ENGINE_STUB();
}

void main_hall_stop_music()
{
    ENGINE_STUB();
}

int main_hall_is_not_first()
{
    ENGINE_STUB();
    return 0;
}
