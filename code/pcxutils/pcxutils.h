/*
 * PCX image files: header and 8-bit run-length encoded pixel data.
 * Readers return 0 on success and a small positive code on failure; they
 * never end the program.
 */
#ifndef PCXUTILS_PCXUTILS_H
#define PCXUTILS_PCXUTILS_H

#include "globalincs/pstypes.h"

struct cfile;

// Reads the header of name (extension replaced by ".pcx") or of an open
// file; with a palette buffer also the 768-byte palette. 0 on success.
int pcx_read_header(const char *real_filename, cfile *img_cfp, int *w, int *h, int *bpp, ubyte *pal);

// Decodes name (extension replaced by ".pcx") into w x h pixels of
// bytes_per_pixel (1, 2 or 4) bytes packed with the selected pack function;
// keep_index stores palette indices, nondark keeps only the non-darkening
// colours opaque. 0 on success.
int pcx_read_bitmap(const char *real_filename, ubyte *data, ubyte *pal, int bytes_per_pixel, int keep_index,
                    int nondark);

#endif
