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
