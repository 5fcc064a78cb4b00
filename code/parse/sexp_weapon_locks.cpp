// Mission-language operators: weapon lock, turret, beam and rotation operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_weapon_locks_register()
{
}
