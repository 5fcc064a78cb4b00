// Mission-language operators: goal, event and training operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_goal_event_ops_register()
{
}
