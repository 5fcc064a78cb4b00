/*
 * PCX image files: the 128-byte header, run-length encoded 8-bit scan lines
 * and the 256-colour palette in the last 768 bytes of the file.
 *
 * Invariants callers rely on:
 * - Only 8-bit, single-plane, run-length files (manufacturer 10, version 5)
 *   are accepted; width and height are between 1 and 32767 and the header's
 *   bytes per scan line is at least the width.
 * - Readers return 0 on success and a small positive code on failure; they
 *   never end the program, close every file they opened and never write
 *   outside width x height destination pixels.
 */
#ifndef PCXUTILS_PCXUTILS_H
#define PCXUTILS_PCXUTILS_H

#include "globalincs/pstypes.h"

struct cfile;

#define PCX_ERROR_NONE 0
#define PCX_ERROR_OPENING 1       // the file cannot be opened
#define PCX_ERROR_NO_HEADER 2     // fewer than 128 header bytes
#define PCX_ERROR_WRONG_VERSION 3 // not the accepted flavour, or a bad size
#define PCX_ERROR_BAD_DATA 4      // no room for the palette, or runs past the image

#define PCX_HEADER_SIZE 128
#define PCX_PALETTE_SIZE 768
#define PCX_MAX_SIDE 32767

// Reads the header of real_filename (extension, from the first ".", replaced
// by ".pcx"; opened from any data folder and closed here) or of img_cfp
// (read from its start, left open). bpp is always 8. pal, when given,
// receives the 768-byte palette (red, green, blue) from the end of the file.
// Outputs may be null. Returns a PCX_ERROR_* code.
int pcx_read_header(const char *real_filename, cfile *img_cfp, int *w, int *h, int *bpp, ubyte *pal);

// Decodes the image into org_data: width x height pixels of byte_size bytes
// (1 palette index; 2 packed with the selected 16-bit format, or the index
// itself with aabitmap; 4 blue, green, red, alpha; 3 stores nothing), rows
// top to bottom. Pure green is transparent; with nondark (and 2 bytes) only
// the non-darkening colours stay opaque. pal is not used. Data that end
// early leave the rest of the image zero and still succeed.
int pcx_read_bitmap(const char *real_filename, ubyte *org_data, ubyte *pal, int byte_size, int aabitmap = 0,
                    int nondark = 0);

#endif
