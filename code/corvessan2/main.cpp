// Program entry point: drops the "-psn" argument a desktop may add and hands
// the rest to the game's process main.

#include "corvessan2/corvessan2.h"

int main(int argc, char **argv)
{
    argc = process_drop_psn_args(argc, argv);
    return process_main(argc, argv);
}
