#include "fuzz_bmpman.h"

int fuzz_bm_lock(bitmap_entry *entry, int handle, int slot, ubyte bpp, ubyte flags)
{
    bitmap *bmp = &entry->bm;
    if (bmp->data) {
        return 0;
    }
    if (flags & BMP_AABITMAP) {
        bm_select_alpha_format();
    } else if (flags & (BMP_TEX_XPARENT | BMP_TEX_NONDARK | BMP_TEX_OTHER | BMP_TEX_DXT1 | BMP_TEX_DXT3 |
                        BMP_TEX_DXT5)) {
        bm_select_texture_format();
    } else {
        bm_select_screen_format();
    }
    const int type = (entry->type == BM_TYPE_EFF) ? entry->info.ani.eff_type : entry->type;
    switch (type) {
    case BM_TYPE_USER:
        bm_lock_user(handle, slot, entry, bmp, bpp, flags);
        break;
    case BM_TYPE_PCX:
        bm_lock_pcx(handle, slot, entry, bmp, bpp, flags);
        break;
    case BM_TYPE_TGA:
        bm_lock_tga(handle, slot, entry, bmp, bpp, flags);
        break;
    case BM_TYPE_JPG:
        bm_lock_jpg(handle, slot, entry, bmp, bpp, flags);
        break;
    case BM_TYPE_ANI:
        bm_lock_ani(handle, slot, entry, bmp, bpp, flags);
        break;
    case BM_TYPE_DDS:
    case BM_TYPE_DXT1:
    case BM_TYPE_DXT3:
    case BM_TYPE_DXT5:
    case BM_TYPE_CUBEMAP_DDS:
    case BM_TYPE_CUBEMAP_DXT1:
    case BM_TYPE_CUBEMAP_DXT3:
    case BM_TYPE_CUBEMAP_DXT5:
        bm_lock_dds(handle, slot, entry, bmp, bpp, flags);
        break;
    default:
        break;
    }
    bm_select_screen_format();
    return bmp->data ? 0 : -1;
}
