// Mission-language operators: mission-log times and event and goal queries.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_log_queries_register()
{
}
