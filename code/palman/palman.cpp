/*
 * Keeps colour lookups in step with the palette in use. palette_load fills Palette_loaded and
 * hands a copy to gr_set_palette; once new bytes are in Palette_current, palette_changed compares
 * checksums, empties the colour cache when they differ and tries to refill it from a cache file.
 * palette_find then answers from that cache, or searches Palette_current and stores what it found.
 * A write to Palette_current therefore has to be followed by palette_changed, or lookups go on
 * answering for the old colours.
 */
#include "palman/palman.h"
#include "palman/palman_internal.h"

#include "cfile/cfile.h"
#include "debugconsole/console.h"
#include "graphics/2d.h"
#include "parse/parselo.h"
#include "pcxutils/pcxutils.h"

#include <climits>
#include <strings.h>

// ".clr" colour cache files.
#define PALETTE_CACHE_SIGNATURE "VPAL"
#define PALETTE_CACHE_MIN_VERSION 20
#define PALETTE_EXTRA_TABLE_KEY 180
#define PALETTE_EXTRA_MARKER 3
#define PALETTE_EXTRA_TABLE1_SIZE 17408
#define PALETTE_EXTRA_TABLE2_SIZE 196608

ubyte Palette_current[768];

char Palette_name[128] = "default";
ubyte Palette_loaded[768];
int Palette_loaded_flag = 0;

ubyte Palette_colour_cache[PALETTE_CACHE_SIZE];
char Palette_cache_name[128] = "none";
// No checksum is negative, so the first palette change always rebuilds.
int Palette_cache_checksum = -1;

int Palette_upper_half = 0;
int Palette_anim_flag = 0;

// The current non-darkening colours (red, green, blue each) and their count.
static ubyte Palette_nondark_colors[PALETTE_MAX_NONDARK][3];
int Palette_nondark_count = 0;
// The list read from "pixels.tbl".
static ubyte Palette_nondark_default_colors[PALETTE_MAX_NONDARK][3];
int Palette_nondark_default_count = 0;

// Two further tables a cache file may carry. They are kept as read and used
// nowhere else.
static ubyte Palette_extra_table1[PALETTE_EXTRA_TABLE1_SIZE];
static ubyte Palette_extra_table2[PALETTE_EXTRA_TABLE2_SIZE];
static int Palette_extra_table1_valid = 0;
static int Palette_extra_table2_valid = 0;

// The colour cache starts with no answers.
static struct palette_cache_init {
    // Static storage begins as zeros, and a zero cell would read as the answer "entry 0", so the
    // constructor sets each byte to the unknown marker.
    palette_cache_init() { memset(Palette_colour_cache, PALETTE_CACHE_UNKNOWN, sizeof(Palette_colour_cache)); }
} Palette_cache_init;

// Copies, then cuts at the first dot, so "a.b.pcx" becomes "a". A null name becomes "none", the
// name for which palette_changed looks for no cache file.
static void palette_copy_name(char *dst, size_t dst_size, const char *name)
{
    engine_strlcpy(dst, name ? name : "none", dst_size);
    char *dot = strchr(dst, '.');
    if (dot) {
        *dot = '\0';
    }
}

void palette_begin_change()
{
    // Nothing to do: the manager keeps no state across a change.
}

// Two running sums, the second adding up the first, so a byte's position counts as well as its
// value. A 1 in the first byte with zeros elsewhere ends with s1 = 1 and s2 = 768, giving 3 + 256
// = 259; a 1 in the last byte gives 1 + 256 = 257.
int palette_checksum(const ubyte *palette)
{
    int s1 = 0;
    int s2 = 0;
    for (int i = 0; i < 768; i++) {
        s1 = (s1 + palette[i]) % 255;
        s2 += s1;
    }
    return (s2 % 255) + 256 * s1;
}

int palette_changed(const char *name, int upper_half)
{
    Palette_upper_half = upper_half;
    palette_copy_name(Palette_cache_name, sizeof(Palette_cache_name), name);

    const int checksum = palette_checksum(Palette_current);
    if (checksum == Palette_cache_checksum) {
        return checksum;
    }

    // Stored before the cache file is read, because palette_read_cache_fields compares the file's
    // checksum with this one.
    Palette_cache_checksum = checksum;
    memset(Palette_colour_cache, PALETTE_CACHE_UNKNOWN, sizeof(Palette_colour_cache));
    Palette_extra_table1_valid = 0;
    Palette_extra_table2_valid = 0;

    if (!strcasecmp(Palette_cache_name, "none")) {
        return 0;
    }
    return palette_read_cache(Palette_cache_name);
}

// ---------------------------------------------------------------------------
// Loading

void palette_load(const char *name)
{
    if (!name) {
        return;
    }
    palette_copy_name(Palette_name, sizeof(Palette_name), name);

    if (pcx_read_header(Palette_name, nullptr, nullptr, nullptr, nullptr, Palette_loaded) != PCX_ERROR_NONE) {
        cfile *cfp = cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_ANY);
        if (!cfp) {
            Error("Can't open palette file <%s>", name);
        }
        ubyte raw[768];
        int got = cf_read(raw, 1, (int)sizeof(raw), cfp);
        cf_close(cfp);
        if (got < 0) {
            got = 0;
        }
        if (got < (int)sizeof(raw)) {
            Warning("Palette file <%s> holds only %d of 768 bytes", name, got);
            memset(raw + got, 0, sizeof(raw) - (size_t)got);
        }
        // Six-bit components; a byte above 63 would wrap, so it counts as 63.
        for (int i = 0; i < 768; i++) {
            const int v = (raw[i] > 63) ? 63 : raw[i];
            // Scales 0-63 to 0-255 with truncation: 63 gives 255, 32 gives 8160 / 63 = 129.
            Palette_loaded[i] = (ubyte)(v * 255 / 63);
        }
    }

    Palette_loaded_flag = 1;
    // gr_set_palette gets a copy, so Palette_loaded keeps the loaded colours for palette_restore
    // whatever happens to the argument.
    ubyte copy[768];
    memcpy(copy, Palette_loaded, sizeof(copy));
    gr_set_palette(Palette_name, copy, 0);
}

int palette_restore()
{
    if (!Palette_loaded_flag) {
        return 0;
    }
    ubyte copy[768];
    memcpy(copy, Palette_loaded, sizeof(copy));
    return gr_set_palette(Palette_name, copy, 0);
}

// ---------------------------------------------------------------------------
// Nearest colour

int palette_is_nondarkening(int r, int g, int b)
{
    for (int i = 0; i < Palette_nondark_count; i++) {
        if (Palette_nondark_colors[i][0] == r && Palette_nondark_colors[i][1] == g &&
            Palette_nondark_colors[i][2] == b) {
            return 1;
        }
    }
    return 0;
}

static int palette_clamp_component(int v)
{
    return (v < 0) ? 0 : (v > 255 ? 255 : v);
}

// Answers from the cache cell, or else scans for the entry with the smallest squared distance and
// stores it in the cell. The first colour searched for in a cell settles the answer for its
// neighbours: after a lookup of (8, 8, 8), (11, 11, 11) gets the same index without a search,
// unless it is non-darkening.
int palette_find(int r, int g, int b)
{
    r = palette_clamp_component(r);
    g = palette_clamp_component(g);
    b = palette_clamp_component(b);

    const int upper = Palette_upper_half && !Palette_anim_flag;
    const int nondark = palette_is_nondarkening(r, g, b);
    // Six bits per component make an 18-bit cell number: (255, 128, 7) gives 63, 32 and 1, so 63 *
    // 4096 + 32 * 64 + 1 = 260097. This relies on the clamping above; a larger component could
    // index outside the cache.
    const int cell = ((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2);

    if (!nondark) {
        const int known = Palette_colour_cache[cell];
        // A cell filled while the whole palette was searched can name an entry below 128.
        // Upper-half mode cannot use it, so the search runs again and overwrites the cell.
        if (known != PALETTE_CACHE_UNKNOWN && !(upper && known < 128)) {
            return known;
        }
    }

    const int first = upper ? 128 : 0;
    const int seeking_green = (r == 0 && g == 255 && b == 0);
    int best = first;
    int best_dist = INT_MAX;
    for (int i = first; i < 255; i++) {
        const int pr = Palette_current[3 * i];
        const int pg = Palette_current[3 * i + 1];
        const int pb = Palette_current[3 * i + 2];
        if (!seeking_green && palette_is_nondarkening(pr, pg, pb)) {
            continue;
        }
        const int dr = pr - r;
        const int dg = pg - g;
        const int db = pb - b;
        const int dist = dr * dr + dg * dg + db * db;
        // Strictly less, so the lowest index wins a tie. If the loop skips every candidate, best
        // keeps the first index of the range.
        if (dist < best_dist) {
            best_dist = dist;
            best = i;
            if (dist == 0) {
                break;
            }
        }
    }

    // A non-darkening colour neither reads nor writes the cell, since it would otherwise share one
    // answer with its neighbours in the 4 x 4 x 4 block.
    if (!nondark) {
        Palette_colour_cache[cell] = (ubyte)best;
    }
    return best;
}

void palette_set_nondarkening_list(const ubyte *list, int count)
{
    if (!list || count < 0) {
        count = 0;
    }
    if (count > PALETTE_MAX_NONDARK) {
        count = PALETTE_MAX_NONDARK;
    }
    // The list may be the current one itself.
    ubyte copy[PALETTE_MAX_NONDARK][3];
    if (count > 0) {
        memcpy(copy, list, (size_t)count * 3);
        memcpy(Palette_nondark_colors, copy, (size_t)count * 3);
    }
    Palette_nondark_count = count;
}

void palette_use_default_nondarkening_list()
{
    palette_set_nondarkening_list(&Palette_nondark_default_colors[0][0], Palette_nondark_default_count);
}

// ---------------------------------------------------------------------------
// Colour cache files

static int palette_read_cache_fields(cfile *cfp)
{
    char signature[4];
    if (cf_read(signature, 1, 4, cfp) != 4 || memcmp(signature, PALETTE_CACHE_SIGNATURE, 4) != 0) {
        return 0;
    }
    if (cf_read_int(cfp, 0, 0) < PALETTE_CACHE_MIN_VERSION) {
        return 0;
    }
    // The checksum is the quick test; different palettes can share one, so the 768 stored bytes
    // are compared below too.
    if (cf_read_int(cfp, 0, -1) != Palette_cache_checksum) {
        return 0;
    }

    ubyte palette[768];
    if (cf_read_rle(palette, 1, (int)sizeof(palette), cfp) != (int)sizeof(palette) ||
        memcmp(palette, Palette_current, sizeof(palette)) != 0) {
        return 0;
    }

    // A cache cut short would hold stale answers: all or nothing.
    if (cf_read_rle(Palette_colour_cache, 1, PALETTE_CACHE_SIZE, cfp) != PALETTE_CACHE_SIZE) {
        memset(Palette_colour_cache, PALETTE_CACHE_UNKNOWN, sizeof(Palette_colour_cache));
        return 0;
    }

    // A short extra table only sets its own valid flag to 0; the function still returns 1 because
    // the colour cache is already complete.
    if (cf_read_int(cfp, 0, 0) != 0) {
        const int key = cf_read_int(cfp, 0, 0);
        const int got = cf_read_rle(Palette_extra_table1, 1, PALETTE_EXTRA_TABLE1_SIZE, cfp);
        Palette_extra_table1_valid = (key == PALETTE_EXTRA_TABLE_KEY && got == PALETTE_EXTRA_TABLE1_SIZE);
    }
    if (cf_read_int(cfp, 0, 0) == PALETTE_EXTRA_MARKER) {
        const int got = cf_read_rle(Palette_extra_table2, 1, PALETTE_EXTRA_TABLE2_SIZE, cfp);
        Palette_extra_table2_valid = (got == PALETTE_EXTRA_TABLE2_SIZE);
    }
    return 1;
}

int palette_read_cache(const char *name)
{
    char base[128];
    palette_copy_name(base, sizeof(base), name);
    char file_name[CF_MAX_PATH_LENGTH];
    const int n = snprintf(file_name, sizeof(file_name), "%s.clr", base);
    // snprintf returns the full length it wanted, so a value at or above the buffer size means a
    // cut name, which might be that of another file.
    if (n <= 0 || (size_t)n >= sizeof(file_name)) {
        return 0;
    }

    cfile *cfp = cf_open(file_name, "rb", CFILE_NORMAL, CF_TYPE_CACHE);
    if (!cfp) {
        return 0;
    }
    const int ok = palette_read_cache_fields(cfp);
    cf_close(cfp);
    return ok;
}

// ---------------------------------------------------------------------------
// "pixels.tbl"

void palette_read_pixels_table()
{
    int count = 0;
    try {
        read_file_text("pixels.tbl", CF_TYPE_TABLES);
        reset_parse();
        while (!optional_string("#END")) {
            ignore_white_space();
            // Text that ends without "#END" closes the list here, before required_string demands
            // another entry.
            if (*parse_ptr == PARSE_EOF_CHAR) {
                break;
            }
            required_string("+ND");
            // The three bytes go to a local first, so an entry that aborts halfway is not counted.
            ubyte rgb[3];
            stuff_ubyte(&rgb[0]);
            stuff_ubyte(&rgb[1]);
            stuff_ubyte(&rgb[2]);
            // Further entries are read and dropped.
            if (count < PALETTE_MAX_NONDARK) {
                memcpy(Palette_nondark_default_colors[count], rgb, 3);
                count++;
            }
        }
    } catch (const parse_abort_exception &) {
        // A missing table has no colours; a broken one keeps those read.
    }
    Palette_nondark_default_count = count;
    palette_use_default_nondarkening_list();
}

// ---------------------------------------------------------------------------
// Console

CONSOLE_COMMAND(palette, "Loads a new palette")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_WORD);
        palette_load(console_arg_text_as_typed);
    }
    if (console_help) {
        console_printf("Usage: palette filename\nLoads the palette file.\n");
    }
}
