// Mission-language operators: shield, ammunition and secondary-preference operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_shields_ammo_register()
{
}
