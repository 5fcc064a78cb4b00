// Mission-language operators: background-bitmap and sun operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_backgrounds_register()
{
}
