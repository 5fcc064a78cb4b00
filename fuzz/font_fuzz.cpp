// Bitmap fonts: the input is a ".bf" file in the user's fonts folder, read
// by name as the game reads its fonts; a font that loads is made current and
// measures every character pair, strings of every code, a string cut to fit
// a width, the glyph page positions, and prints through the renderer.
//
// What must hold: every glyph offset, width and kerning index lies inside
// the font's data (the sanitizers watch the buffers); a refused font never
// becomes current; a string cut to fit stays inside its buffer.
#include "fuzz_util.h"

#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "graphics/grstub.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

void measure(const font *f)
{
    for (int c1 = 0; c1 < 256; c1++) {
        int width = 0, spacing = 0;
        gr_char_width_and_spacing(c1, (c1 * 7 + 3) & 255, &width, &spacing);
        gr_char_width_and_spacing(c1, f->first_ascii, &width, &spacing);
    }
    // Every kerning pair's own characters.
    for (int k = 0; k < f->num_kern_pairs && k < 256; k++) {
        int width = 0, spacing = 0;
        gr_char_width_and_spacing(f->first_ascii + (ubyte)f->kern_data[k].c1,
                                  f->first_ascii + (ubyte)f->kern_data[k].c2, &width, &spacing);
    }
    char all[256];
    for (int i = 0; i < 255; i++) {
        all[i] = (char)(i + 1);
    }
    all[255] = '\0';
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, all);
    gr_get_string_size(&w, &h, all, 17);
    gr_line_center_x(all + 31);

    char fit[100];
    memcpy(fit, all + 31, 80);
    fit[80] = '\0';
    gr_force_fit_string(fit, (int)sizeof(fit) - 1, 40);
    fuzz_check(strlen(fit) < sizeof(fit), "a string cut to fit left its buffer");

    for (int g = 0; g < f->num_chars && g < 256; g++) {
        int column = 0, row = 0;
        gr_get_font_glyph_position(g, &column, &row);
    }
    gr_printf(10, 10, "%s", all + 31);
    gr_printf_unscaled(-5, 470, "%s", all + 31);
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
    const std::string path = fuzz_user_dir() + "/data/fonts/fuzzfont.bf";
    fuzz_write_file(path, data, size);
    fuzz_rebuild_index();
    try {
        const int index = font_load_and_select("fuzzfont.bf");
        if (index >= 0 && Current_font) {
            fuzz_check(Current_font == &Fonts[index] && Current_font->id != 0, "a refused font became current");
            measure(Current_font);
        } else {
            fuzz_check(Current_font == nullptr, "a failed font left another one current");
        }
    } catch (const fuzz_fatal &) {
    }
    font_close();
    Num_fonts = 0;
    Current_font = nullptr;
    bm_unload_all();
    fuzz_remove_file(path);
    return 0;
}
