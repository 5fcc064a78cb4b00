// Mission-language operators: conditionals and argument lists.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_conditionals_register()
{
}
