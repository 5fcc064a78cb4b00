#include "jpgutils/jpgutils.h"

int jpg_read_header(const char *real_filename, cfile *img_cfp, int *w, int *h, int *bpp)
{
    ENGINE_STUB();
    (void)real_filename;
    (void)img_cfp;
    (void)w;
    (void)h;
    (void)bpp;
    return 1;
}

int jpg_read_bitmap(const char *real_filename, ubyte *image_data, ubyte *palette, int bytes_per_pixel)
{
    ENGINE_STUB();
    (void)real_filename;
    (void)image_data;
    (void)palette;
    (void)bytes_per_pixel;
    return 1;
}
