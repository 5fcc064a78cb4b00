// Mission-language operators: ship status query operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_ship_status_register()
{
}
