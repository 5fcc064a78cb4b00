// Mission-language operators: ship, player and team queries.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_ship_queries_register()
{
}
