#include "gamesequence/gamesequence.h"

int gameseq_get_depth()
{
    ENGINE_STUB();
    return -1;
}

int gameseq_get_state(int n)
{
    ENGINE_STUB();
    (void)n;
    return 0;
}
