/*
 * The front half of the table parser: reading table text into memory and its
 * preprocessing, and the parse state every token reader moves through.
 */
#ifndef PARSE_PARSELO_H
#define PARSE_PARSELO_H

#include "globalincs/pstypes.h"

// Prepares the descrambler's key table for scrambled table text. Safe to call
// more than once.
void table_unscramble_init();

// Compares two names without regard to case, one trailing "s" of either name
// ignored: 0 when equal, else the sign of A against B. An empty name compares
// plainly.
int name_cmp_ignore_plural(const char *name_a, const char *name_b);

#endif
