// Mission-language operators: object, variable, script and effect operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_object_effects_register()
{
}
