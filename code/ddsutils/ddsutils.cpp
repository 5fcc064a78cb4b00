#include "ddsutils/ddsutils.h"

int dds_read_header(const char *filename, cfile *img_cfp, int *width, int *height, int *bpp, int *compression_type,
                    int *levels, int *size, ubyte *palette)
{
    ENGINE_STUB();
    (void)filename;
    (void)img_cfp;
    (void)width;
    (void)height;
    (void)bpp;
    (void)compression_type;
    (void)levels;
    (void)size;
    (void)palette;
    return 1;
}

int dds_read_bitmap(const char *filename, ubyte *data, ubyte *bpp)
{
    ENGINE_STUB();
    (void)filename;
    (void)data;
    (void)bpp;
    return 1;
}
