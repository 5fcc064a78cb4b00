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

#endif
