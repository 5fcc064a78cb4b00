// Mission-language operators: training check operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_training_checks_register()
{
}
