// Mission-language operators: weapon and ammunition change operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_weapon_changes_register()
{
}
