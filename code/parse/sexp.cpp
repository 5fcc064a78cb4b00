// Placeholder of the mission language: its tables stay empty and no operator
// belongs to a submenu until the language itself is built.
#include "parse/sexp.h"

#include "globalincs/pstypes.h"

sexp_operator Sexp_operators[1] = {{nullptr, 0, 0, 0}};
int Num_sexp_operators = 0;
sexp_menu Sexp_operator_menus[1] = {{nullptr, 0}};
int Num_sexp_operator_menus = 0;
sexp_menu Sexp_change_submenus[1] = {{nullptr, 0}};
int Num_sexp_change_submenus = 0;
sexp_help_text Sexp_help_texts[1] = {{0, nullptr}};
int Num_sexp_help_texts = 0;

int sexp_operator_submenu(int op_value)
{
    ENGINE_STUB();
    (void)op_value;
    return -1;
}
