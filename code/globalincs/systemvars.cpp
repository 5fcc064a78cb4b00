#include "globalincs/systemvars.h"

namespace {
unsigned int Rand_count = 0;
}

int rand_counted()
{
    Rand_count++;
    return rand();
}
