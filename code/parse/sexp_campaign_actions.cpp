// Mission-language operators: mission end, campaign, reward and tech-room actions.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_campaign_actions_register()
{
}
