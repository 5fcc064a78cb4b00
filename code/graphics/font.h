/*
 * Bitmap fonts (".bf"): at most three loaded fonts, the current font, text
 * measurement in it and formatted printing through the renderer.
 *
 * A font covers the num_chars consecutive character codes from first_ascii.
 * On loading all its glyphs are packed into one square glyph page (64, 128
 * or 256 pixels) that becomes an 8-bit alpha-only bitmap; the renderer's
 * string slot draws each character as a section of that page.
 *
 * Invariants callers rely on:
 * - Every header word, glyph offset, width, spacing and kerning index of a font file
 *   is checked when it is read; a font whose fields do not fit together is
 *   refused and never becomes current.
 * - Without a current font text drawing does nothing and measurement gives
 *   16 pixels for width and height.
 * - Character codes are taken as unsigned bytes; a font's first code is
 *   0 to 255.
 * - Main thread only; the print buffer is shared.
 */
#ifndef GRAPHICS_FONT_H
#define GRAPHICS_FONT_H

#include "globalincs/pstypes.h"

#include <vector>

#define MAX_FONTS 3
// Size of the formatting buffer of gr_printf.
#define FONT_PRINT_BUFFER_SIZE 2048
// Size of the ".bf" header: ten 32-bit words.
#define FONT_HEADER_SIZE 40
// Size of one character record in the file.
#define FONT_CHAR_RECORD_SIZE 16
// Size of one kerning pair in the file.
#define FONT_KERN_RECORD_SIZE 3
// Coverage values of the glyph page run from 0 to this value.
#define FONT_MAX_COVERAGE 14
// The id of a loaded font whose file's signature word is 0 ("ZERO").
#define FONT_ZERO_SIGNATURE_ID 0x4F52455A

// One kerning pair: glyph indices of the two characters and the offset added
// to the first one's spacing when the second follows it.
struct font_kernpair {
    sbyte c1, c2;
    sbyte offset;
};

// One character record.
struct font_char {
    int spacing;        // how far the pen moves after the character
    int byte_width;     // glyph width in pixels (bytes per glyph row)
    int offset;         // first pixel of the glyph in the pixel data
    short kerning_entry;  // first kerning pair of the character, -1 none
    short user_data;      // not used
};

// One loaded font.
struct font {
    char filename[32];
    // The ten header words of the file, in file order.
    int id;  // signature; 0 marks a slot whose file could not be used (a
             // file whose signature is 0 gets FONT_ZERO_SIGNATURE_ID)
    int version;
    int num_chars;
    int first_ascii;
    int w;  // spacing of a character outside the font
    int h;  // pixel rows of every glyph and the line height
    int num_kern_pairs;
    int kern_data_size;
    int char_data_size;
    int pixel_data_size;
    font_kernpair *kern_data;  // num_kern_pairs entries or null
    font_char *char_data;      // num_chars entries or null
    ubyte *pixel_data;         // pixel_data_size bytes or null
    int bitmap_id;             // glyph page bitmap, -1 none
    int bm_w, bm_h;            // glyph page size
    ubyte *bm_data;            // glyph page pixels (bm_w x bm_h)
    int *bm_u;                 // per character: page column of its glyph
    int *bm_v;                 // per character: page row of its glyph
};

extern font Fonts[MAX_FONTS];
// Slots in use (a font that could not be read still counts).
extern int Num_fonts;
// The current font, or null.
extern font *Current_font;

// Loads "font01.bf", "font02.bf" and "font03.bf"; after each the font just
// read becomes current (none when it failed).
void font_init();
// The index of the font read from filename (a font already loaded is not read
// again), or -1 when the file cannot be opened or is refused. A fourth
// distinct font is fatal ("Too many fonts!").
int font_read(const char *filename);
// font_read, then the result becomes the current font (none for -1).
int font_load_and_select(const char *filename);
// Frees the data of every loaded font and empties the table; there is no
// current font afterwards. Called at graphics shutdown.
void font_close();

// One glyph of the drawn font built into the program.
struct font_drawn_glyph {
    int width = 0;    // pixels
    int spacing = 0;  // how far the pen moves after the glyph
    std::vector<ubyte> pixels;  // font_builtin_height rows of width coverage levels
};
// Pixel rows of every built-in glyph at an integer scale (1 or more).
int font_builtin_height(int scale);
// The built-in glyph of a character code at an integer scale: printable ASCII
// is drawn, every other code gets a hollow box (a space is blank).
void font_builtin_glyph(int code, int scale, font_drawn_glyph *glyph);
// Makes the built-in font (codes 32 to 126 at scale 1) current, for text that
// must show when no font file could be read. It is built on first use and
// freed by font_close. Returns 0 when its glyph page cannot be made.
int font_select_builtin();

// Below 0: no current font; below the count: that font; otherwise nothing.
void gr_set_font(int index);
// The current font's height; 16 without a current font.
int gr_get_font_height();
// For the renderer's string slot: the glyph index of c1 with its width and its
// spacing including kerning against c2 (0 when none); -1 with width 0 and the
// fallback spacing for a character outside the font. Needs a current font.
int gr_char_width_and_spacing(int c1, int c2, int *width, int *spacing);
// The x at which the text's first line is centred in the clip width.
int gr_line_center_x(const char *text);
// The current font's glyph page (an alpha-only bitmap), -1 without a
// current font.
int gr_get_font_bitmap();
// Column and row of a glyph on the current font's glyph page (0, 0 outside
// the font or without a current font).
void gr_get_font_glyph_position(int glyph, int *column, int *row);
// Size of at most len characters of text (line feeds count) in the current
// font; either output may be null. Without a current font both are 16; with a
// null text both are 0.
void gr_get_string_size(int *w, int *h, const char *text, int len = 9999);
// Shortens text (a buffer of max_str bytes) with "..." until it fits
// max_width pixels; returns text.
char *gr_force_fit_string(char *text, int max_str, int max_width);
// Formats into a 2048-byte buffer (cut to fit) and draws it through the
// renderer's string slot, scaled from the base resolution. Nothing without a
// current font.
void gr_printf(int x, int y, const char *format, ...) ENGINE_PRINTF(3, 4);
// The same without base-resolution scaling.
void gr_printf_unscaled(int x, int y, const char *format, ...) ENGINE_PRINTF(3, 4);
// Draws a time in milliseconds as h:mm:ss with fixed digit cells.
void gr_print_timestamp(int x, int y, int timestamp_ms);

#endif
