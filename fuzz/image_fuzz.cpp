// Image files: a PCX, TGA, DDS or JPEG file in the user's maps folder is read
// by its format's reader (header, then pixels into a buffer of exactly the
// size the header promises) and through the bitmap manager (loaded by name,
// locked at a depth and with flags the input picks, unlocked, released), as
// the renderer does with its textures.
//
// Input: one mode byte (bits 0-1: 0 PCX, 1 TGA, 2 DDS, 3 JPEG; bits 2-3:
// depth 8, 16, 24 or 32; bits 4-6: lock flags), then the file.
//
// What must hold: no read or write outside the buffers (the sanitizers watch
// the exact-size ones); an accepted header gives sides inside the format's
// limits and, for DDS, a data size the file holds; the bitmap manager
// reports the header's sizes and a locked bitmap has them.
#include "fuzz_bmpman.h"
#include "fuzz_util.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "ddsutils/ddsutils.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "jpgutils/jpgutils.h"
#include "pcxutils/pcxutils.h"
#include "tgautils/tgautils.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Images with more pixels are left to the header checks: the buffers the
// header asks for are what a real file of that size would need, which is
// memory, not a fault.
const int64_t MAX_PIXELS = 1024 * 1024;

const char *const NAMES[] = {"fuzzimg.pcx", "fuzzimg.tga", "fuzzimg.dds", "fuzzimg.jpg"};
const int DEPTHS[] = {8, 16, 24, 32};
const ubyte FLAGS[] = {0, BMP_AABITMAP, BMP_TEX_XPARENT, BMP_TEX_NONDARK, BMP_TEX_OTHER, BMP_TEX_DXT1,
                       BMP_TEX_DXT5, BMP_TEX_XPARENT | BMP_TEX_NONDARK};

// The format's own reader, header then pixels.
void read_directly(int format, int bytes)
{
    const char *name = NAMES[format];
    int w = 0, h = 0, bpp = 0;
    switch (format) {
    case 0: {
        ubyte pal[768];
        if (pcx_read_header(name, nullptr, &w, &h, &bpp, pal) != PCX_ERROR_NONE) {
            return;
        }
        fuzz_check(w >= 1 && h >= 1 && w <= PCX_MAX_SIDE && h <= PCX_MAX_SIDE, "a PCX side out of its range");
        if ((int64_t)w * h > MAX_PIXELS) {
            return;
        }
        std::vector<ubyte> pixels((size_t)w * h * bytes);
        pcx_read_bitmap(name, pixels.data(), nullptr, bytes, bytes == 2 ? 1 : 0, 0);
        if (bytes == 2) {
            std::vector<ubyte> nondark((size_t)w * h * 2);
            pcx_read_bitmap(name, nondark.data(), nullptr, 2, 0, 1);
        }
        return;
    }
    case 1: {
        if (tga_read_header(name, nullptr, &w, &h, &bpp) != 0) {
            return;
        }
        fuzz_check(w >= 0 && h >= 0, "a TGA side is negative");
        if ((int64_t)w * h > MAX_PIXELS) {
            return;
        }
        // At least the file's own bytes per pixel for true-colour files.
        const int dest = (bytes * 8 < bpp) ? bpp / 8 : bytes;
        std::vector<ubyte> pixels((size_t)w * h * dest);
        ubyte palette[768];
        tga_read_bitmap(name, pixels.data(), palette, dest);
        return;
    }
    case 2: {
        int type = 0, levels = 0, size = 0;
        ubyte palette[DDS_PALETTE_SIZE];
        const int rc = dds_read_header(name, nullptr, &w, &h, &bpp, &type, &levels, &size, palette);
        if (rc != DDS_ERROR_NONE) {
            return;
        }
        fuzz_check(w >= 1 && h >= 1 && w <= DDS_MAX_SIDE && h <= DDS_MAX_SIDE, "a DDS side out of its range");
        fuzz_check(size >= 0, "a DDS data size is negative");
        if (size > MAX_PIXELS * 4) {
            return;
        }
        std::vector<ubyte> data((size_t)size);
        ubyte got_bpp = 0;
        fuzz_check(dds_read_bitmap(name, data.data(), &got_bpp) == DDS_ERROR_NONE,
                   "a DDS file whose header reads has no data");
        return;
    }
    default: {
        if (jpg_read_header(name, nullptr, &w, &h, &bpp) != JPEG_ERROR_NONE) {
            return;
        }
        fuzz_check(w >= 1 && h >= 1 && w <= JPG_MAX_SIDE && h <= JPG_MAX_SIDE, "a JPEG side out of its range");
        if ((int64_t)w * h > MAX_PIXELS) {
            return;
        }
        std::vector<ubyte> pixels((size_t)w * h * bytes);
        jpg_read_bitmap(name, pixels.data(), nullptr, bytes);
        return;
    }
    }
}

// Through the bitmap manager, by name.
void read_as_bitmap(int format, int depth, ubyte flags, size_t file_size)
{
    const int handle = bm_load(NAMES[format]);
    if (handle < 0) {
        return;
    }
    int w = 0, h = 0;
    int nframes = 0;
    bm_get_info(handle, &w, &h, nullptr, &nframes);
    fuzz_check(w >= 0 && h >= 0 && nframes == 1, "a loaded image reports a bad size or frame count");
    // The DDS data size comes from the header and the file holds it.
    if ((int64_t)w * h <= MAX_PIXELS && (format != 2 || file_size <= (size_t)MAX_PIXELS * 4)) {
        bitmap *bmp = bm_lock(handle, (ubyte)depth, flags);
        if (bmp) {
            fuzz_check(bmp->w == w && bmp->h == h, "a locked image has another size than its header");
            bm_unlock(handle);
        }
    }
    bm_release(handle);
    bm_unload(handle);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    gr_stub_init();
    gr_screen.gf_bm_lock = fuzz_bm_lock;
    gr_screen.bits_per_pixel = 16;
    gr_screen.bytes_per_pixel = 2;
    Cmdline_jpgtga = 1;
    Cmdline_pcx32 = 0;
    Bm_dxt_supported = 1;
    bm_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const int format = mode & 3;
    const int depth = DEPTHS[(mode >> 2) & 3];
    const ubyte flags = FLAGS[(mode >> 4) & 7];
    const std::string file = in.rest();
    const std::string path = fuzz_user_dir() + "/data/maps/" + NAMES[format];
    fuzz_write_file(path, file.data(), file.size());
    fuzz_rebuild_index();

    try {
        read_directly(format, depth / 8);
    } catch (const fuzz_fatal &) {
    }
    try {
        read_as_bitmap(format, depth, flags, file.size());
    } catch (const fuzz_fatal &) {
        // A DDS format the renderer cannot use is fatal by design; the slot
        // it was filling is emptied.
        bm_unload_all();
    }
    fuzz_remove_file(path);
    return 0;
}
