#include "parse/parselo.h"

void table_unscramble_init()
{
    ENGINE_STUB();
}
