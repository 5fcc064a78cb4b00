// Mission-language operators: kamikaze, tag, glow, escort, support-ship and
// sensor operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

// Supplies the help text of "set-support-ship", the one operator described here; the register
// function passes on this table alone and installs no operator body.
static const sexp_help_text Sexp_escort_support_help[] = {
    {OP_SET_SUPPORT_SHIP,
     "set-support-ship\r\n\tSets how support ships arrive and depart in this mission.\r\n\r\n"
     "Takes 6 arguments...\r\n"
     "\t1:\tArrival location\r\n"
     "\t2:\tArrival anchor\r\n"
     "\t3:\tDeparture location\r\n"
     "\t4:\tDeparture anchor\r\n"
     "\t5:\tShip class\r\n"
     "\t6:\tMaximum number of support ships consecutively (-1 for infinite)"},
};

void sexp_family_escort_support_register()
{
    // The row count comes from the array, so added help rows are picked up without further
    // changes.
    sexp_register_help_texts(Sexp_escort_support_help,
                             (int)(sizeof(Sexp_escort_support_help) / sizeof(Sexp_escort_support_help[0])));
}
