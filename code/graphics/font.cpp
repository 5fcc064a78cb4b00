/*
 * Loads bitmap fonts into a small table, packs their glyphs into one bitmap page each, and
 * measures and prints text in the font that is current. A read takes a slot, checks the data,
 * packs the page and hands it to the bitmap manager; selection then only moves a pointer.
 * Measuring goes through one routine that adds up pen advances with kerning, so string sizes and
 * centring agree. Printing formats into a shared buffer and passes it to the renderer's string
 * slot. Pointers to the current font stay valid until the table is closed.
 */
#include "graphics/font.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "graphics/2d.h"
#include "localization/localize.h"

#include <cstdarg>
#include <strings.h>

font Fonts[MAX_FONTS];
// Slots are handed out in order and none is given back singly, so an index stays valid until
// font_close.
int Num_fonts = 0;
// Points into Fonts or at the built-in font, and owns nothing itself.
font *Current_font = nullptr;

// Width and height reported without a current font.
#define FONT_NO_FONT_SIZE 16
// Largest pen advance of a character, either way: four times the widest page,
// so that text widths summed over any string the engine measures stay far
// inside an int.
#define FONT_MAX_SPACING 1024
// The highest character code text can hold.
#define FONT_MAX_CHAR_CODE 255

// ---------------------------------------------------------------------------
// Reading

static bool font_read_bytes(cfile *fp, void *buf, int n)
{
    // A zero count succeeds without touching the file, and a short read counts as failure.
    return n == 0 || cf_read(buf, 1, n, fp) == n;
}

// Glyph page size for a pixel data size.
static int font_page_size(int pixel_data_size)
{
    // The limits are one below the page areas 64 x 64 = 4096 and 128 x 128 = 16384, so 4096 bytes
    // already take the 128 page. Anything above 16383 gets 256, and whether it really fits shows
    // only while packing.
    if (pixel_data_size <= 4095) {
        return 64;
    }
    if (pixel_data_size <= 16383) {
        return 128;
    }
    return 256;
}

// Clears each pointer after freeing it, so a slot never keeps a dangling one. The bitmap made from
// the page is not released here.
static void font_free_data(font *fnt)
{
    mem_free(fnt->kern_data);
    mem_free(fnt->char_data);
    mem_free(fnt->pixel_data);
    mem_free(fnt->bm_data);
    mem_free(fnt->bm_u);
    mem_free(fnt->bm_v);
    fnt->kern_data = nullptr;
    fnt->char_data = nullptr;
    fnt->pixel_data = nullptr;
    fnt->bm_data = nullptr;
    fnt->bm_u = nullptr;
    fnt->bm_v = nullptr;
}

// Reads the file into fnt. False (fnt emptied again) when it is short or its
// fields do not fit together.
static bool font_read_file(font *fnt, cfile *fp)
{
    ubyte header[FONT_HEADER_SIZE];
    // Data already attached to fnt when a later step fails is left there; font_read frees it.
    if (!font_read_bytes(fp, header, FONT_HEADER_SIZE)) {
        return false;
    }
    fnt->id = (int)cf_le32(header);
    fnt->version = (int)cf_le32(header + 4);
    fnt->num_chars = (int)cf_le32(header + 8);
    fnt->first_ascii = (int)cf_le32(header + 12);
    fnt->w = (int)cf_le32(header + 16);
    fnt->h = (int)cf_le32(header + 20);
    fnt->num_kern_pairs = (int)cf_le32(header + 24);
    fnt->kern_data_size = (int)cf_le32(header + 28);
    fnt->char_data_size = (int)cf_le32(header + 32);
    fnt->pixel_data_size = (int)cf_le32(header + 36);

    // Counts and sizes must agree with each other and with the file.
    const long long kern_bytes = (long long)fnt->num_kern_pairs * FONT_KERN_RECORD_SIZE;
    // The products are taken in 64 bits, so a huge count from the file cannot wrap round and match
    // its size field. For example, 95 characters need a size field of 95 * 16 = 1520.
    const long long char_bytes = (long long)fnt->num_chars * FONT_CHAR_RECORD_SIZE;
    // Characters are measured as codes 0 to 255 less the first code: a first
    // code outside that range would overflow the glyph index.
    if (fnt->first_ascii < 0 || fnt->first_ascii > FONT_MAX_CHAR_CODE) {
        return false;
    }
    if (fnt->num_chars < 0 || fnt->num_kern_pairs < 0 || fnt->pixel_data_size < 0 || fnt->h < 1 ||
        fnt->kern_data_size != kern_bytes || fnt->char_data_size != char_bytes || fnt->w < -FONT_MAX_SPACING ||
        fnt->w > FONT_MAX_SPACING) {
        return false;
    }
    // Checked before any allocation, so a size field cannot ask for more memory than the file
    // could fill. With 2 pairs, 95 characters and 4000 pixel bytes the total is 40 + 6 + 1520 +
    // 4000 = 5566; a longer file is accepted.
    const long long total = FONT_HEADER_SIZE + kern_bytes + char_bytes + fnt->pixel_data_size;
    if (total > cf_length(fp)) {
        return false;
    }
    const int page = font_page_size(fnt->pixel_data_size);
    // Even the first row of glyphs has to fit the page from top to bottom.
    if (fnt->h > page) {
        return false;
    }

    // The records are read raw and converted one by one, so the layout of the structs in memory
    // need not match the file.
    if (fnt->kern_data_size > 0) {
        ubyte *raw = (ubyte *)mem_alloc((size_t)fnt->kern_data_size);
        const bool ok = font_read_bytes(fp, raw, fnt->kern_data_size);
        if (ok) {
            fnt->kern_data = (font_kernpair *)mem_alloc(sizeof(font_kernpair) * (size_t)fnt->num_kern_pairs);
            for (int i = 0; i < fnt->num_kern_pairs; i++) {
                fnt->kern_data[i].c1 = (sbyte)raw[i * 3];
                fnt->kern_data[i].c2 = (sbyte)raw[i * 3 + 1];
                fnt->kern_data[i].offset = (sbyte)raw[i * 3 + 2];
            }
        }
        mem_free(raw);
        if (!ok) {
            return false;
        }
    }

    if (fnt->char_data_size > 0) {
        ubyte *raw = (ubyte *)mem_alloc((size_t)fnt->char_data_size);
        const bool ok = font_read_bytes(fp, raw, fnt->char_data_size);
        if (ok) {
            fnt->char_data = (font_char *)mem_alloc(sizeof(font_char) * (size_t)fnt->num_chars);
            for (int i = 0; i < fnt->num_chars; i++) {
                const ubyte *rec = raw + i * FONT_CHAR_RECORD_SIZE;
                fnt->char_data[i].spacing = (int)cf_le32(rec);
                fnt->char_data[i].byte_width = (int)cf_le32(rec + 4);
                fnt->char_data[i].offset = (int)cf_le32(rec + 8);
                fnt->char_data[i].kerning_entry = (short)cf_le16(rec + 12);
                fnt->char_data[i].user_data = (short)cf_le16(rec + 14);
            }
        }
        mem_free(raw);
        if (!ok) {
            return false;
        }
    }

    if (fnt->pixel_data_size > 0) {
        // Attached to the font before the read, so a short read leaves it where font_free_data
        // finds it.
        fnt->pixel_data = (ubyte *)mem_alloc((size_t)fnt->pixel_data_size);
        if (!font_read_bytes(fp, fnt->pixel_data, fnt->pixel_data_size)) {
            return false;
        }
    }

    // Every glyph lies inside the pixel data and fits a page row; kerning
    // entries name a pair of the table.
    for (int i = 0; i < fnt->num_chars; i++) {
        const font_char *ch = &fnt->char_data[i];
        // One past the last pixel of the glyph: offset 100, width 8 and height 12 end at 196, so
        // at least 196 pixel bytes are needed. font_pack_page copies without bounds checks on the
        // source and relies on this test.
        const long long end = (long long)ch->offset + (long long)ch->byte_width * fnt->h;
        if (ch->byte_width < 0 || ch->byte_width > page || ch->offset < 0 || end > fnt->pixel_data_size ||
            ch->kerning_entry >= fnt->num_kern_pairs || ch->spacing < -FONT_MAX_SPACING ||
            ch->spacing > FONT_MAX_SPACING) {
            return false;
        }
    }
    return true;
}

// Packs the glyphs into the square page in character order.
static void font_pack_page(font *fnt)
{
    const int page = font_page_size(fnt->pixel_data_size);
    fnt->bm_w = fnt->bm_h = page;
    // The page starts out as zero coverage, so the space that glyphs leave over stays blank.
    fnt->bm_data = (ubyte *)mem_alloc((size_t)page * page);
    memset(fnt->bm_data, 0, (size_t)page * page);
    // At least one entry, so a font without characters does not ask for an empty allocation.
    const size_t count = (fnt->num_chars > 0) ? (size_t)fnt->num_chars : 1;
    fnt->bm_u = (int *)mem_alloc(sizeof(int) * count);
    fnt->bm_v = (int *)mem_alloc(sizeof(int) * count);

    int x = 0, y = 0;
    for (int i = 0; i < fnt->num_chars; i++) {
        const font_char *ch = &fnt->char_data[i];
        // A glyph that would reach the right edge starts a new row: on a 64 page, width 10 at x =
        // 54 moves down, at x = 53 it stays.
        if (x + ch->byte_width >= page) {
            y += fnt->h;
            x = 0;
            // Rows are all h high, so a 64 page with h = 12 holds five, at y = 0 to 48; a sixth at
            // 60 would end at 72.
            if (y + fnt->h > page) {
                Error("Font too big!\n");
            }
        }
        fnt->bm_u[i] = x;
        fnt->bm_v[i] = y;
        for (int row = 0; row < fnt->h; row++) {
            const ubyte *src = fnt->pixel_data + ch->offset + (size_t)row * ch->byte_width;
            ubyte *dest = fnt->bm_data + (size_t)(y + row) * page + x;
            for (int col = 0; col < ch->byte_width; col++) {
                // Levels above the maximum are capped, so a source byte of 200 is stored as 14.
                dest[col] = (src[col] > FONT_MAX_COVERAGE) ? FONT_MAX_COVERAGE : src[col];
            }
        }
        x += ch->byte_width;
    }
}

// Looks for the name among the loaded fonts before it takes a slot. The slot is counted before the
// file is opened, so a failed read uses one up as well.
int font_read(const char *filename)
{
    if (!filename) {
        return -1;
    }
    for (int i = 0; i < Num_fonts; i++) {
        // Slots with id 0 hold no usable font and are passed over. The comparison ignores case, so
        // "FONT01.BF" finds "font01.bf".
        if (Fonts[i].id != 0 && !strncasecmp(Fonts[i].filename, filename, sizeof(Fonts[i].filename))) {
            return i;
        }
    }
    if (Num_fonts >= MAX_FONTS) {
        Error("Too many fonts!\nIncrease MAX_FONTS in font.h\n");
    }

    const int index = Num_fonts++;
    font *fnt = &Fonts[index];
    memset(fnt, 0, sizeof(*fnt));
    // After the memset the handle would be 0, while "no bitmap" is -1.
    fnt->bitmap_id = -1;

    cfile *fp = cf_open(filename, "rb", CFILE_NORMAL, CF_TYPE_ANY, 1);
    if (!fp) {
        return -1;
    }
    // Stored only once the file is open; the slot of a missing file keeps an empty name.
    SAFE_STRCPY(fnt->filename, filename);
    const bool ok = font_read_file(fnt, fp);
    cf_close(fp);
    if (!ok) {
        // A font that does not hold together is refused; the slot stays
        // counted and empty, as for a missing file.
        font_free_data(fnt);
        memset(fnt, 0, sizeof(*fnt));
        fnt->bitmap_id = -1;
        return -1;
    }

    // A zero signature would mark the slot unusable: the font could never be
    // found again by name, and each read of it would take another slot.
    if (fnt->id == 0) {
        fnt->id = FONT_ZERO_SIGNATURE_ID;
    }
    font_pack_page(fnt);
    fnt->bitmap_id = bm_create(8, fnt->bm_w, fnt->bm_h, fnt->bm_data, BMP_AABITMAP);
    return index;
}

namespace {

// Kept outside Fonts, so it takes no slot and gr_set_font cannot reach it by index. Its id is 0
// until it has been built.
font Font_builtin;
const int FONT_BUILTIN_FIRST = 32;
const int FONT_BUILTIN_LAST = 126;

// Fills the built-in font record from the drawn glyphs; false when its glyph
// page cannot be made.
bool font_build_builtin(font *fnt)
{
    memset(fnt, 0, sizeof(*fnt));
    SAFE_STRCPY(fnt->filename, "built-in");
    fnt->id = FONT_ZERO_SIGNATURE_ID;
    fnt->num_chars = FONT_BUILTIN_LAST - FONT_BUILTIN_FIRST + 1;
    fnt->first_ascii = FONT_BUILTIN_FIRST;
    fnt->h = font_builtin_height(1);

    std::vector<font_drawn_glyph> glyphs((size_t)fnt->num_chars);
    // The first pass draws every glyph and adds up the sizes; the second copies them into one
    // block of exactly that size.
    for (int i = 0; i < fnt->num_chars; i++) {
        font_builtin_glyph(FONT_BUILTIN_FIRST + i, 1, &glyphs[(size_t)i]);
        fnt->pixel_data_size += (int)glyphs[(size_t)i].pixels.size();
    }
    fnt->w = glyphs[0].spacing;  // the space's
    fnt->char_data_size = fnt->num_chars * FONT_CHAR_RECORD_SIZE;
    fnt->char_data = (font_char *)mem_alloc(sizeof(font_char) * (size_t)fnt->num_chars);
    fnt->pixel_data = (ubyte *)mem_alloc((size_t)fnt->pixel_data_size);
    int offset = 0;
    for (int i = 0; i < fnt->num_chars; i++) {
        const font_drawn_glyph &g = glyphs[(size_t)i];
        // The -1 means no kerning pairs, so measuring never looks into the null kern_data.
        fnt->char_data[i] = {g.spacing, g.width, offset, -1, 0};
        memcpy(fnt->pixel_data + offset, g.pixels.data(), g.pixels.size());
        offset += (int)g.pixels.size();
    }
    font_pack_page(fnt);
    fnt->bitmap_id = bm_create(8, fnt->bm_w, fnt->bm_h, fnt->bm_data, BMP_AABITMAP);
    if (fnt->bitmap_id < 0) {
        font_free_data(fnt);
        // Back to 0, so the next font_select_builtin tries to build it again.
        fnt->id = 0;
        return false;
    }
    return true;
}

}  // namespace

// When building fails, the current font is left as it was.
int font_select_builtin()
{
    if (Font_builtin.id == 0 && !font_build_builtin(&Font_builtin)) {
        return 0;
    }
    Current_font = &Font_builtin;
    return 1;
}

// A failed read passes -1 on, which also drops a font that was current before.
int font_load_and_select(const char *filename)
{
    const int index = font_read(filename);
    gr_set_font(index);
    return index;
}

void font_init()
{
    font_load_and_select("font01.bf");
    font_load_and_select("font02.bf");
    font_load_and_select("font03.bf");
}

void font_close()
{
    // Covers the whole table, not just the slots in use, and leaves every slot ready for
    // font_read.
    for (int i = 0; i < MAX_FONTS; i++) {
        font_free_data(&Fonts[i]);
        memset(&Fonts[i], 0, sizeof(Fonts[i]));
        Fonts[i].bitmap_id = -1;
    }
    Num_fonts = 0;
    Current_font = nullptr;
    if (Font_builtin.id != 0) {
        // The bitmap is released only while the bitmap manager is still running; the memory is
        // freed either way.
        if (Font_builtin.bitmap_id >= 0 && bm_inited) {
            bm_release(Font_builtin.bitmap_id);
        }
        font_free_data(&Font_builtin);
        memset(&Font_builtin, 0, sizeof(Font_builtin));
    }
}

// ---------------------------------------------------------------------------
// Selection and measurement

void gr_set_font(int index)
{
    // An index at or above the count keeps the present font, whereas a negative one clears it.
    if (index < 0) {
        Current_font = nullptr;
    } else if (index < Num_fonts) {
        Current_font = &Fonts[index];
    }
}

int gr_get_font_height()
{
    return Current_font ? Current_font->h : FONT_NO_FONT_SIZE;
}

int gr_char_width_and_spacing(int c1, int c2, int *width, int *spacing)
{
    const font *fnt = Current_font;
    int w = 0, s = 0, result = -1;
    if (fnt) {
        // Reduces codes to 0 to 255, so a signed char of -23 is looked up as 233.
        c1 &= 0xFF;
        c2 &= 0xFF;
        // Glyph index: with first_ascii 32, 'A' (65) is glyph 33.
        const int g = c1 - fnt->first_ascii;
        if (g < 0 || g >= fnt->num_chars || !fnt->char_data) {
            s = fnt->w;
        } else {
            const font_char *ch = &fnt->char_data[g];
            w = ch->byte_width;
            s = ch->spacing;
            const int g2 = c2 - fnt->first_ascii;
            const int k = ch->kerning_entry;
            // No kerning applies before the end of the text, before a line feed or against a
            // character outside the font.
            if (k >= 0 && k < fnt->num_kern_pairs && c2 != 0 && c2 != '\n' && g2 >= 0 && g2 < fnt->num_chars) {
                int i = k;
                // Walks the pairs of this glyph upwards and relies on c2 ascending within them:
                // with c2 values 10, 20, 30 and g2 = 20 it moves one entry and stops on the match.
                // It never goes past the last pair, so the read after the loop stays inside the
                // table.
                while (i < fnt->num_kern_pairs - 1 && fnt->kern_data[i].c1 == g && fnt->kern_data[i].c2 < g2) {
                    i++;
                }
                if (fnt->kern_data[i].c2 == g2) {
                    s += fnt->kern_data[i].offset;
                }
            }
            result = g;
        }
    }
    if (width) {
        *width = w;
    }
    if (spacing) {
        *spacing = s;
    }
    return result;
}

int gr_line_center_x(const char *text)
{
    int line_width = 0;
    if (Current_font && text) {
        for (const char *p = text; *p && *p != '\n'; p++) {
            int spacing;
            // On the last character p[1] is the terminator, which is read but never kerned
            // against.
            gr_char_width_and_spacing((ubyte)p[0], (ubyte)p[1], nullptr, &spacing);
            line_width += spacing;
        }
    }
    // A 100 pixel line in a clip width of 640 starts at 270; a line wider than the clip width can
    // give a negative x.
    return (gr_screen.clip_width - line_width) / 2;
}

void gr_get_string_size(int *w, int *h, const char *text, int len)
{
    if (!Current_font) {
        if (w) {
            *w = FONT_NO_FONT_SIZE;
        }
        if (h) {
            *h = FONT_NO_FONT_SIZE;
        }
        return;
    }
    if (!text) {
        if (w) {
            *w = 0;
        }
        if (h) {
            *h = 0;
        }
        return;
    }

    int height = Current_font->h;
    int longest = 0, line = 0;
    for (int i = 0; i < len && text[i]; i++) {
        if (text[i] == '\n') {
            line = 0;
            // A line feed adds a line only when something follows it: "A\nB" is two lines high,
            // "A\n" one.
            if (text[i + 1]) {
                height += Current_font->h;
            }
            continue;
        }
        int spacing;
        // Kerning looks one character ahead, so text[len] is read when len cuts the string short.
        gr_char_width_and_spacing((ubyte)text[i], (ubyte)text[i + 1], nullptr, &spacing);
        line += spacing;
        // The maximum is taken after each character, so a later negative spacing does not narrow
        // the result.
        if (line > longest) {
            longest = line;
        }
    }
    if (w) {
        *w = longest;
    }
    if (h) {
        *h = height;
    }
}

static int font_text_width(const char *text)
{
    // Empty text is 0 wide even without a current font, where gr_get_string_size would report 16.
    if (!text[0]) {
        return 0;
    }
    int w;
    gr_get_string_size(&w, nullptr, text, 9999);
    return w;
}

char *gr_force_fit_string(char *text, int max_str, int max_width)
{
    if (!text || font_text_width(text) <= max_width) {
        return text;
    }
    // "..." needs three characters and the terminator.
    if (max_str < 4) {
        if (max_str > 0) {
            text[0] = '\0';
        }
        return text;
    }
    // Leaves room for the dots. With max_str 10 the text is cut to 7 characters, the dots replace
    // the last one at 6 to 8, and the terminator lands in byte 9.
    if ((int)strlen(text) > max_str - 3) {
        text[max_str - 3] = '\0';
    }
    int len = (int)strlen(text);
    if (len < 1) {
        strcpy(text, "...");
        len = 1;
    } else {
        strcpy(text + len - 1, "...");
    }
    // The dots start at len - 1.
    int dots = len - 1;
    while (font_text_width(text) > max_width && dots > 0) {
        // Moves the three dots and the terminator one place left, over the character before them.
        // At dots = 0 only "..." is left, and it stays even if it is wider than max_width.
        memmove(text + dots - 1, text + dots, 4);
        dots--;
    }
    return text;
}

// ---------------------------------------------------------------------------
// Printing

static char Font_print_buffer[FONT_PRINT_BUFFER_SIZE];

// Longer output is cut to 2047 characters. The buffer is overwritten by the next print.
static void font_vprint(int x, int y, bool resize, const char *format, va_list args)
{
    if (!Current_font || !format) {
        return;
    }
    vsnprintf(Font_print_buffer, sizeof(Font_print_buffer), format, args);
    if (gr_screen.gf_string) {
        gr_screen.gf_string(x, y, Font_print_buffer, resize);
    }
}

void gr_printf(int x, int y, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    font_vprint(x, y, true, format, args);
    va_end(args);
}

void gr_printf_unscaled(int x, int y, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    font_vprint(x, y, false, format, args);
    va_end(args);
}

// Width of a one-character text; 16 without a current font.
static int font_char_text_width(char c)
{
    const char text[2] = {c, '\0'};
    int w;
    gr_get_string_size(&w, nullptr, text, 9999);
    return w;
}

static void font_draw_text(int x, int y, const char *text)
{
    if (gr_screen.gf_string) {
        gr_screen.gf_string(x, y, text, true);
    }
}

// One digit centred in its cell; a "1" uses the language's narrow one.
static void font_draw_digit(int centre, int y, char digit)
{
    char text[2] = {digit, '\0'};
    if (digit == '1') {
        // Swapped before measuring, so the narrow glyph is centred by its own width.
        text[0] = (char)(lcl_special_chars + 1);
    }
    const int half = Current_font ? font_char_text_width(text[0]) / 2 : FONT_NO_FONT_SIZE / 2;
    font_draw_text(centre - half, y, text);
}

void gr_print_timestamp(int x, int y, int timestamp_ms)
{
    char hours[8], minutes[8], seconds[8];
    // Only the last digit of the hours is kept, so ten hours show as 0. A value of 3725000 gives
    // 1:02:05.
    snprintf(hours, sizeof(hours), "%.1d", (timestamp_ms / 3600000) % 10);
    snprintf(minutes, sizeof(minutes), "%.2d", (timestamp_ms / 60000) % 60);
    snprintf(seconds, sizeof(seconds), "%.2d", (timestamp_ms / 1000) % 60);

    // Cells are as wide as "0" and ":", so the text does not shift as the digits change.
    const int d = font_char_text_width('0');
    const int e = font_char_text_width(':');

    font_draw_text(x + d, y, ":");
    font_draw_text(x + 3 * d + e, y, ":");

    // Centre of the hour cell; the other centres are offsets from it. With x = 100, d = 10 and e =
    // 4 the colons start at 110 and 134, and the digits are centred on 105, 119, 129, 143 and 153.
    const int c = x + d / 2;
    font_draw_digit(c, y, hours[0]);
    font_draw_digit(c + d + e, y, minutes[0]);
    font_draw_digit(c + 2 * d + e, y, minutes[1]);
    font_draw_digit(c + 3 * d + 2 * e, y, seconds[0]);
    font_draw_digit(c + 4 * d + 2 * e, y, seconds[1]);
}

int gr_get_font_bitmap()
{
    return Current_font ? Current_font->bitmap_id : -1;
}

// Returns the places font_pack_page recorded, in page pixels; the outputs are set even when the
// glyph is not found.
void gr_get_font_glyph_position(int glyph, int *column, int *row)
{
    int u = 0;
    int v = 0;
    if (Current_font && Current_font->bm_u && Current_font->bm_v && glyph >= 0 &&
        glyph < Current_font->num_chars) {
        u = Current_font->bm_u[glyph];
        v = Current_font->bm_v[glyph];
    }
    if (column) {
        *column = u;
    }
    if (row) {
        *row = v;
    }
}
