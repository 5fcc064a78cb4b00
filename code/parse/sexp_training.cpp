// Mission-language operators: training operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_training_register()
{
}
