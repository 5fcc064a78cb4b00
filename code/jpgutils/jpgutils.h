/*
 * JPEG image files, decoded by the system's JPEG library (6b interface)
 * reading through the file layer.
 *
 * Invariants callers rely on:
 * - Readers return 0 on success and 1 on failure. A library error never
 *   ends the program and never reaches the user: the reader in progress
 *   destroys its decompression object, closes the file and returns 1.
 * - Colour pixels come out in blue, green, red (alpha 255) byte order.
 * - One image at a time, main thread only: one decompression object and one
 *   recovery point serve the whole program.
 * - Width and height of an accepted file are at most 32767.
 */
#ifndef JPGUTILS_JPGUTILS_H
#define JPGUTILS_JPGUTILS_H

#include "globalincs/pstypes.h"

struct cfile;

#define JPEG_ERROR_NONE 0
#define JPEG_ERROR_READING 1

#define JPG_MAX_SIDE 32767

// Reads the header of real_filename (extension, from the first ".", replaced
// by ".jpg"; opened from any data folder and closed here) or of img_cfp
// (read from its start, left open). bpp = 8 x the colour components.
// Outputs may be null. Returns 0 or 1.
int jpg_read_header(const char *real_filename, cfile *img_cfp, int *w, int *h, int *bpp);

// Decodes the whole image into image_data: width x height pixels of
// dest_size bytes, rows top to bottom: 1 grey, 2 packed with the selected
// 16-bit format, 3 blue-green-red, 4 blue-green-red-alpha (alpha 255). A
// file cut off in its data still decodes (the library fills the rest).
// palette is not used. Returns 0 or 1.
int jpg_read_bitmap(const char *real_filename, ubyte *image_data, ubyte *palette, int dest_size);

#endif
