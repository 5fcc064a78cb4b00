// Program entry point. The game's process main comes with the game main file;
// until then the program starts and stops cleanly.

#include "globalincs/pstypes.h"
#include "io/timer.h"

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    timer_init();
    return 0;
}
