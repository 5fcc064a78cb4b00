// Mission-language operators: delayed ship and wing status operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_delayed_status_register()
{
}
