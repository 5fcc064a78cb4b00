// Mission-language operators: ship and weapon creation, explosion and warp effects.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_creation_effects_register()
{
}
