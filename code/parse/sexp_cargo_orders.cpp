// Mission-language operators: cargo, message and AI order operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_cargo_orders_register()
{
}
