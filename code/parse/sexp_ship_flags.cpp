// Mission-language operators: ship flag and state change operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_ship_flags_register()
{
}
