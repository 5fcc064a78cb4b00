/*
 * Localisation: the current language and its flags.
 */
#ifndef LOCALIZATION_LOCALIZE_H
#define LOCALIZATION_LOCALIZE_H

// Language flags; exactly one is set after lcl_init.
extern int Lcl_language_english;
extern int Lcl_language_german;
extern int Lcl_language_french;
extern int Lcl_language_polish;

#endif
