// Palettes: the palette of a PCX file or a raw palette file loaded by name,
// a ".clr" colour cache read from the user's cache folder when a palette
// becomes current, and the non-darkening colours of "pixels.tbl"; then
// nearest-colour look-ups through what was read.
//
// Input: one mode byte (0: the rest is a PCX file; 1: a raw palette file;
// 2: 768 palette bytes, then the ".clr" file of that palette; 3: the text of
// "pixels.tbl"; bit 2: upper-half mode), then the data.
//
// What must hold: no read or write outside the palette, the cache or the
// colour lists (the sanitizers watch them); a look-up never gives entry 255;
// at most ten non-darkening colours are kept.
#include "fuzz_util.h"

#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "palman/palman.h"
#include "palman/palman_internal.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void look_up()
{
    static const int COLOURS[][3] = {{0, 0, 0},       {255, 255, 255}, {0, 255, 0},   {255, 0, 0},
                                     {12, 200, 77},   {-40, 300, 128}, {128, 128, 128}, {3, 3, 3},
                                     {254, 1, 99},    {64, 64, 192}};
    for (const auto &c : COLOURS) {
        const int index = palette_find(c[0], c[1], c[2]);
        fuzz_check(index >= 0 && index < 255, "a look-up gave an entry outside 0-254");
        palette_is_nondarkening(c[0], c[1], c[2]);
    }
    fuzz_check(Palette_nondark_count >= 0 && Palette_nondark_count <= PALETTE_MAX_NONDARK,
               "more non-darkening colours than the list holds");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    gr_stub_init();
    bm_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode_byte = in.byte();
    const int mode = mode_byte & 3;
    const int upper = (mode_byte >> 2) & 1;
    const std::string user_data = fuzz_user_dir() + "/data/";
    std::string path;

    // Every input starts from an empty cache and the default colours.
    Palette_cache_checksum = -1;
    palette_set_nondarkening_list(nullptr, 0);
    try {
        switch (mode) {
        case 0: {
            const std::string file = in.rest();
            path = user_data + "maps/fuzzpal.pcx";
            fuzz_write_file(path, file.data(), file.size());
            fuzz_rebuild_index();
            palette_load("fuzzpal");
            break;
        }
        case 1: {
            const std::string file = in.rest();
            path = user_data + "maps/fuzzpal.pal";
            fuzz_write_file(path, file.data(), file.size());
            fuzz_rebuild_index();
            palette_load("fuzzpal.pal");
            break;
        }
        case 2: {
            const std::string palette = in.take(768);
            const std::string file = in.rest();
            path = user_data + "cache/fuzzpal.clr";
            fuzz_write_file(path, file.data(), file.size());
            memset(Palette_current, 0, sizeof(Palette_current));
            memcpy(Palette_current, palette.data(), palette.size());
            palette_changed("fuzzpal.pcx", upper);
            break;
        }
        default: {
            const std::string text = in.rest();
            path = user_data + "tables/pixels.tbl";
            fuzz_write_file(path, text.data(), text.size());
            fuzz_rebuild_index();
            palette_read_pixels_table();
            break;
        }
        }
        look_up();
        palette_use_default_nondarkening_list();
        look_up();
    } catch (const fuzz_fatal &) {
    }
    fuzz_remove_file(path);
    return 0;
}
