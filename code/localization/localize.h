/*
 * Localisation: the program runs in English, German, French or Polish.
 */
#ifndef LOCALIZATION_LOCALIZE_H
#define LOCALIZATION_LOCALIZE_H

#include "globalincs/pstypes.h"

// Chooses the language (0 to 3, or -1 for the "Language" setting; an
// unknown name gives English) and, for any but English, builds the
// translation index.
void lcl_init(int lang = -1);
// Fills the program texts from "strings.tbl".
void lcl_read_strings_tbl();

#endif
