/*
 * DDS image files: the header (size, depth, compression, mip levels, data
 * size), the data of a whole file as stored, and uncompressed exports.
 *
 * Invariants callers rely on:
 * - Readers return 0 on success and a small positive code on failure; they
 *   never end the program and close every file they opened.
 * - A header that reads successfully promises that the file holds at least
 *   the reported data size after the 128-byte header, so a buffer of that
 *   size is filled exactly by dds_read_bitmap, and that this size holds every
 *   level the sides, format and level count imply.
 * - Width and height of an accepted file are between 1 and 32767.
 */
#ifndef DDSUTILS_DDSUTILS_H
#define DDSUTILS_DDSUTILS_H

#include "globalincs/pstypes.h"

struct cfile;

// Compression codes reported by the header reader.
#define DDS_UNCOMPRESSED 0
#define DDS_DXT1 1
#define DDS_DXT3 3
#define DDS_DXT5 5
#define DDS_CUBEMAP_UNCOMPRESSED 10
#define DDS_CUBEMAP_DXT1 11
#define DDS_CUBEMAP_DXT3 13
#define DDS_CUBEMAP_DXT5 15

// Result codes of the readers.
#define DDS_ERROR_NONE 0
#define DDS_ERROR_INVALID_FILENAME 1  // the file cannot be opened
#define DDS_ERROR_UNSUPPORTED 2       // DXT2 or DXT4 (premultiplied alpha)
#define DDS_ERROR_INVALID_FORMAT 3    // another code, or no usable pixel format
#define DDS_ERROR_BAD_HEADER 4        // the file does not start with "DDS "
#define DDS_ERROR_NO_COMPRESSION 5    // needs S3TC, which the driver lacks
#define DDS_ERROR_NON_POWER_OF_2 6    // a bad size (zero, too large, not 2^n,
                                      // or a linear size below the top level's)
#define DDS_ERROR_CUBEMAP_FACES 7     // a cube map that names no faces
#define DDS_ERROR_TRUNCATED 8         // header or data run past the file's end

// Offset of the image data (and of an 8-bit palette) in every file.
#define DDS_DATA_OFFSET 128
// Size of an 8-bit file's palette: 256 entries of four bytes.
#define DDS_PALETTE_SIZE 1024
// Largest width or height accepted (the bitmap record holds 16-bit sizes).
#define DDS_MAX_SIDE 32767

// Reads the header of filename (its extension, from the first ".", replaced
// by ".dds"; opened from any data folder and closed here) or, when img_cfp is
// given, of that open file (read from its start and left open). Every output
// but size may be null; palette, when given, receives 1024 bytes of an 8-bit
// file. Returns a DDS_ERROR_* code.
int dds_read_header(const char *filename, cfile *img_cfp, int *width, int *height, int *bpp, int *compression_type,
                    int *levels, int *size, ubyte *palette);

// Reads the header of filename, then the data size it reports from offset 128
// into data, which must hold that many bytes. bpp (may be null) receives the
// depth. Returns a DDS_ERROR_* code; the file is closed on every path.
int dds_read_bitmap(const char *filename, ubyte *data, ubyte *bpp = nullptr);

// Writes an uncompressed image (all levels, six faces for a cube map) in
// blue, green, red (alpha) order to the cache folder: filename up to its
// first "." plus ".dds", or with a null filename "image%.3d.dds" or
// "cubemap%.3d.dds" numbered by the ImageExportNum setting, which then
// advances. Nothing happens without data or when the file cannot be made.
void dds_save_image(int width, int height, int bpp, int num_mipmaps, ubyte *data, int cubemap,
                    const char *filename = nullptr);

#endif
