// Mission-language operators: hull, subsystem and cargo operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_hull_subsystems_register()
{
}
