// Mission-language operators: object references and the operators built on them.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_object_refs_register()
{
}
