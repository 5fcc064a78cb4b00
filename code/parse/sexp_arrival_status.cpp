// Mission-language operators: arrival, departure and destruction status operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_arrival_status_register()
{
}
