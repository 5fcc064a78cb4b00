/*
 * JPEG image files through libjpeg. Readers return 0 on success and a small
 * positive code on failure; they never end the program.
 */
#ifndef JPGUTILS_JPGUTILS_H
#define JPGUTILS_JPGUTILS_H

#include "globalincs/pstypes.h"

struct cfile;

// Reads the header of name (extension replaced by ".jpg") or of an open file.
int jpg_read_header(const char *real_filename, cfile *img_cfp, int *w, int *h, int *bpp);

// Decodes name (extension replaced by ".jpg") into w x h pixels of
// bytes_per_pixel bytes, rows top to bottom. 0 on success.
int jpg_read_bitmap(const char *real_filename, ubyte *image_data, ubyte *palette, int bytes_per_pixel);

#endif
