// Mission-language operators: logic, comparison and arithmetic operators.
#include "parse/sexp.h"
#include "parse/sexp_families.h"

// Supplies help texts for two arithmetic operators, OP_PLUS and OP_RAND, and hands them to the
// mission language through sexp_family_arithmetic_register. The row count is computed from the
// array, so a new row needs no other change here.
static const sexp_help_text Sexp_arithmetic_help[] = {
    {OP_PLUS,
     "Plus (Arithmetic operator)\r\n\tAdds numbers and returns the sum.\r\n\r\n"
     "Returns a number.  Takes 2 or more numeric arguments."},
    {OP_RAND,
     "Rand (Arithmetic operator)\r\n\tGives a random number in a range, the same one for the rest of the mission.\r\n\r\n"
     "Returns a number.  Takes 2 or 3 numeric arguments...\r\n"
     "\t1:\tLow range of random number.\r\n"
     "\t2:\tHigh range of random number.\r\n"
     "\t3:\tSeed for the random number generator (optional)."},
};

void sexp_family_arithmetic_register()
{
    sexp_register_help_texts(Sexp_arithmetic_help, (int)(sizeof(Sexp_arithmetic_help) / sizeof(Sexp_arithmetic_help[0])));
}
