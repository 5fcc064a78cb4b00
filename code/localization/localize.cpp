// Placeholders until localisation is built: each keeps the contract in its
// header with the simplest honest body (the program stays English).
#include "localization/localize.h"

void lcl_init(int lang)
{
    ENGINE_STUB();
    (void)lang;
}

void lcl_read_strings_tbl()
{
    ENGINE_STUB();
}
