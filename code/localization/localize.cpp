#include "localization/localize.h"

// ENGINE_STUB: the language flags of the localisation module; until language
// selection exists the program runs in English.
int Lcl_language_english = 1;
int Lcl_language_german = 0;
int Lcl_language_french = 0;
int Lcl_language_polish = 0;
