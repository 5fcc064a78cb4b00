#include "nebula/neb.h"

#include "globalincs/pstypes.h"

void neb2_set_detail_level(int level)
{
    ENGINE_STUB();
    (void)level;
}
