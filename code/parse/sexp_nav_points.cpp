// Mission-language operators: nav point operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_nav_points_register()
{
}
