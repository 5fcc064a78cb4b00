// Mission-language operators: turret, subsystem, glow and AI order actions.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_turret_actions_register()
{
}
