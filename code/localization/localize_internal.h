// Module state behind localize.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef LOCALIZATION_LOCALIZE_INTERNAL_H
#define LOCALIZATION_LOCALIZE_INTERNAL_H

#include "localization/localize.h"

// The table of translated strings by id.
extern lcl_xstr xstr_table[XSTR_SIZE];
// The language flags no other module reads.
extern int Lcl_language_english;
extern int Lcl_language_polish;

#endif
