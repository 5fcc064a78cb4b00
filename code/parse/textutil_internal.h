// Shared by the text utilities' source and its tests only: no other module
// includes this header.
#ifndef PARSE_TEXTUTIL_INTERNAL_H
#define PARSE_TEXTUTIL_INTERNAL_H

#include "parse/textutil.h"

// Font measure signature: width and height (either may be null) of at most
// len characters of text (9999: all of it).
typedef void (*text_measure_fn)(int *w, int *h, const char *text, int len);
// Installs the measure the wrapping functions use; null restores the font's.
void split_text_set_measure(text_measure_fn fn);

#endif
