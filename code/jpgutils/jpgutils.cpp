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
