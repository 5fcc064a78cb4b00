/*
 * TGA image files: the 18-byte header, optional image id and colour map, raw
 * or run-length pixel data, and the optional footer ending in
 * "TRUEVISION-XFILE.".
 *
 * Invariants callers rely on:
 * - Only 16-bit (1-5-5-5) images are accepted, and 24 and 32-bit ones with
 *   "-jpgtga"; width and height are between 1 and 32767.
 * - Readers return 0 on success and 1 on any failure; they never end the
 *   program, close every file they opened, and never read past the image
 *   data nor write outside width x height destination pixels.
 */
#ifndef TGAUTILS_TGAUTILS_H
#define TGAUTILS_TGAUTILS_H

#include "globalincs/pstypes.h"

struct cfile;

#define TGA_ERROR_NONE 0
#define TGA_ERROR_FAILED 1

#define TGA_HEADER_SIZE 18
#define TGA_FOOTER_SIZE 26
#define TGA_MAX_SIDE 32767

// Image types accepted by the decoder.
#define TGA_TYPE_COLOR_MAPPED 1
#define TGA_TYPE_TRUE_COLOR 2
#define TGA_TYPE_RLE_COLOR_MAPPED 9
#define TGA_TYPE_RLE_TRUE_COLOR 10

// Descriptor bit: the first stored row is the top row.
#define TGA_DESC_TOP_DOWN 0x20

// Reads the header of real_filename (extension, from the first ".", replaced
// by ".tga"; opened from any data folder and closed here) or of img_cfp
// (read from its start, left open). Checks the depth, not the image type.
// Outputs may be null. Returns 0 or 1.
int tga_read_header(const char *real_filename, cfile *img_cfp, int *w, int *h, int *bpp);

// Decodes the image into image_data: width x height pixels of dest_size
// bytes (1 to 4, at least the file's bytes per pixel for 24 and 32-bit
// files), rows top to bottom. palette, when given, receives up to 256
// red, green, blue entries of the colour map (the rest zero). Returns 0, or
// 1 when the file is refused or its data are shorter than the image.
int tga_read_bitmap(const char *real_filename, ubyte *image_data, ubyte *palette, int dest_size);

// Converts count pixels of bytes_per_pixel bytes at *src into dest_size
// bytes each at *dst and advances both. 24 and 32-bit pixels keep their
// blue, green, red (alpha) bytes, a missing alpha becoming 255; 16-bit
// pixels are 1-5-5-5 with pure green transparent, packed with the selected
// 16-bit format, or turned into the nearest palette index for one byte.
void tga_copy_pixels(int count, ubyte **dst, const ubyte **src, int bytes_per_pixel, int dest_size);

#endif
