// Mission-language operators: constant, string, number and time operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_constants_register()
{
}
