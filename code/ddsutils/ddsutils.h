/*
 * DDS image files. Readers return 0 on success and a small positive code on
 * failure; they never end the program.
 */
#ifndef DDSUTILS_DDSUTILS_H
#define DDSUTILS_DDSUTILS_H

#include "globalincs/pstypes.h"

struct cfile;

// DDS compression codes.
#define DDS_UNCOMPRESSED 0
#define DDS_DXT1 1
#define DDS_DXT3 3
#define DDS_DXT5 5
#define DDS_CUBEMAP_UNCOMPRESSED 10
#define DDS_CUBEMAP_DXT1 11
#define DDS_CUBEMAP_DXT3 13
#define DDS_CUBEMAP_DXT5 15

// Reads the header of name (extension replaced by ".dds") or of an open
// file. Every output but size may be null.
int dds_read_header(const char *filename, cfile *img_cfp, int *width, int *height, int *bpp, int *compression_type,
                    int *levels, int *size, ubyte *palette);

// Copies the data of name (extension replaced by ".dds") after its 128-byte
// header into data as stored; bpp (may be null) receives its depth. 0 on
// success.
int dds_read_bitmap(const char *filename, ubyte *data, ubyte *bpp);

#endif
