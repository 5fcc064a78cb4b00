#include "pcxutils/pcxutils.h"

int pcx_read_header(const char *real_filename, cfile *img_cfp, int *w, int *h, int *bpp, ubyte *pal)
{
    ENGINE_STUB();
    (void)real_filename;
    (void)img_cfp;
    (void)w;
    (void)h;
    (void)bpp;
    (void)pal;
    return 1;
}

int pcx_read_bitmap(const char *real_filename, ubyte *data, ubyte *pal, int bytes_per_pixel, int keep_index,
                    int nondark)
{
    ENGINE_STUB();
    (void)real_filename;
    (void)data;
    (void)pal;
    (void)bytes_per_pixel;
    (void)keep_index;
    (void)nondark;
    return 1;
}
