// Mission-language operators: previous-mission and docking status operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_previous_mission_register()
{
}
