// Mission-language operators: hUD, view, sound and environment actions.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_hud_actions_register()
{
}
