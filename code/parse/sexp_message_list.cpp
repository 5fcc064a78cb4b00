// Mission-language operators: message list operator.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

void sexp_family_message_list_register()
{
}
