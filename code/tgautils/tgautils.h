/*
 * TGA image files. Readers return 0 on success and a small positive code on
 * failure; they never end the program.
 */
#ifndef TGAUTILS_TGAUTILS_H
#define TGAUTILS_TGAUTILS_H

#include "globalincs/pstypes.h"

struct cfile;

// Reads the header of name (extension replaced by ".tga") or of an open file.
int tga_read_header(const char *real_filename, cfile *img_cfp, int *w, int *h, int *bpp);

// Decodes name (extension replaced by ".tga") into w x h pixels of
// bytes_per_pixel bytes, rows top to bottom. 0 on success.
int tga_read_bitmap(const char *real_filename, ubyte *data, ubyte *palette, int bytes_per_pixel);

#endif
