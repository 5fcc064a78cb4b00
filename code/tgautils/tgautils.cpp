/*
 * Reads TGA files: tga_read_header reports an image's size and depth, and tga_read_bitmap decodes
 * one into a caller's buffer, top row first. A decode finds where the pixel data end, reads the
 * header, steps over the id field and colour map, loads the remaining bytes in one block and
 * unpacks them, raw or run-length coded. Both unpackers place pixels through a tga_row_cursor and
 * convert them with tga_copy_pixels. The image buffer must hold width * height * dest_size bytes,
 * since its length is not passed in.
 */
#include "tgautils/tgautils.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "palman/palman.h"

#define TGA_SIGNATURE "TRUEVISION-XFILE."
#define TGA_SIGNATURE_LENGTH 17
#define TGA_PALETTE_ENTRIES 256

// The header, decoded field by field.
struct tga_header_fields {
    int id_length;
    int color_map_type;
    int image_type;
    int color_map_length;
    int color_map_entry_bits;
    int width, height;
    int pixel_depth;
    int descriptor;
};

static cfile *tga_open(const char *filename)
{
    char real_name[CF_MAX_PATH_LENGTH];
    if (!filename || !cf_replace_ext(real_name, sizeof(real_name), filename, ".tga")) {
        return nullptr;
    }
    return cf_open(real_name, "rb", CFILE_NORMAL, CF_TYPE_ANY);
}

static int tga_read_fields(cfile *cfp, tga_header_fields *hdr)
{
    ubyte raw[TGA_HEADER_SIZE];
    // Seeking to the start lets the caller pass a file at any position. Afterwards it stands just
    // past the header, which tga_decode_file relies on when it skips the id field.
    if (cf_seek(cfp, 0, CF_SEEK_SET) != 0 || cf_read(raw, 1, TGA_HEADER_SIZE, cfp) != TGA_HEADER_SIZE) {
        return 0;
    }
    hdr->id_length = raw[0];
    hdr->color_map_type = raw[1];
    hdr->image_type = raw[2];
    hdr->color_map_length = (int)cf_le16(raw + 5);
    hdr->color_map_entry_bits = raw[7];
    hdr->width = (int)cf_le16(raw + 12);
    hdr->height = (int)cf_le16(raw + 14);
    hdr->pixel_depth = raw[16];
    hdr->descriptor = raw[17];
    return 1;
}

// 16-bit files always; 24 and 32-bit ones only with "-jpgtga".
static int tga_depth_accepted(int depth)
{
    return depth == 16 || (Cmdline_jpgtga && (depth == 24 || depth == 32));
}

static int tga_size_accepted(const tga_header_fields *hdr)
{
    return hdr->width >= 1 && hdr->height >= 1 && hdr->width <= TGA_MAX_SIDE && hdr->height <= TGA_MAX_SIDE;
}

int tga_read_header(const char *real_filename, cfile *img_cfp, int *w, int *h, int *bpp)
{
    // A file passed in stays open and belongs to the caller, though its position moves; only one
    // opened here is closed at the end.
    cfile *cfp = img_cfp ? img_cfp : tga_open(real_filename);
    if (!cfp) {
        return TGA_ERROR_FAILED;
    }

    tga_header_fields hdr;
    int rc = TGA_ERROR_FAILED;
    // The outputs are written only on success, and each of the three pointers may be null.
    if (tga_read_fields(cfp, &hdr) && tga_depth_accepted(hdr.pixel_depth) && tga_size_accepted(&hdr)) {
        if (w) {
            *w = hdr.width;
        }
        if (h) {
            *h = hdr.height;
        }
        if (bpp) {
            *bpp = hdr.pixel_depth;
        }
        rc = TGA_ERROR_NONE;
    }

    if (!img_cfp) {
        cf_close(cfp);
    }
    return rc;
}

// ---------------------------------------------------------------------------
// Pixel conversion

void tga_copy_pixels(int count, ubyte **dst, const ubyte **src, int bytes_per_pixel, int dest_size)
{
    // Works on local copies; *dst and *src are moved past the converted pixels on each way out, so
    // callers can go on from there. A source size other than 2, 3 or 4 writes no pixels but still
    // moves both.
    ubyte *d = *dst;
    const ubyte *s = *src;

    if (bytes_per_pixel == 3 || bytes_per_pixel == 4) {
        const int n = (dest_size < 4) ? dest_size : 4;
        // Equal 4-byte layouts are copied in one go. d and s have not moved then, so the end of
        // the function advances both pointers.
        if (bytes_per_pixel == 4 && dest_size == 4) {
            memcpy(d, s, (size_t)count * 4);
        } else {
            for (int i = 0; i < count; i++) {
                // Starting from 0xFF gives a 3-byte source an opaque fourth byte in a 4-byte
                // destination. Going from 4 bytes to 3, the fourth is dropped.
                ubyte word[4] = {0xFF, 0xFF, 0xFF, 0xFF};
                memcpy(word, s, (size_t)bytes_per_pixel);
                memcpy(d, word, (size_t)n);
                s += bytes_per_pixel;
                d += dest_size;
            }
            *dst = d;
            *src = s;
            return;
        }
    } else if (bytes_per_pixel == 2) {
        for (int i = 0; i < count; i++) {
            // The top bit is cleared, leaving five bits each of red, green and blue. For 0x7C00
            // red is 31 * 8 = 248 and the others are 0.
            const int v = (s[0] | (s[1] << 8)) & 0x7FFF;
            int r, g, b, alpha;
            // Full green with no red or blue marks a transparent pixel. Its green becomes 255,
            // which ordinary pixels, stopping at 248, cannot have.
            if (v == 0x03E0) {
                r = 0;
                g = 255;
                b = 0;
                alpha = 0;
            } else {
                r = ((v >> 10) & 0x1F) * 8;
                g = ((v >> 5) & 0x1F) * 8;
                b = (v & 0x1F) * 8;
                alpha = 1;
            }
            switch (dest_size) {
            case 1:
                d[0] = (ubyte)palette_find(r, g, b);
                break;
            case 2: {
                const ushort packed = bm_pack_16((ubyte)r, (ubyte)g, (ubyte)b, (ubyte)alpha);
                memcpy(d, &packed, 2);
                break;
            }
            default:
                // A wider destination gets the colour itself.
                d[0] = (ubyte)b;
                d[1] = (ubyte)g;
                d[2] = (ubyte)r;
                if (dest_size >= 4) {
                    d[3] = alpha ? 255 : 0;
                }
                break;
            }
            s += 2;
            d += dest_size;
        }
        *dst = d;
        *src = s;
        return;
    }

    *dst = d + (size_t)count * dest_size;
    *src = s + (size_t)count * bytes_per_pixel;
}

// ---------------------------------------------------------------------------
// Decoding

// Walks the destination rows in the order the file stores them.
struct tga_row_cursor {
    ubyte *image;
    size_t row_bytes;
    int dest_size;
    int width, height, top_down;
    int row, x;  // stored row and column of the next pixel
};

static ubyte *tga_cursor_pos(const tga_row_cursor *c)
{
    // In a bottom-up file of height 4, stored row 0 goes to destination row 3 and stored row 3 to
    // row 0.
    const int dest_row = c->top_down ? c->row : c->height - 1 - c->row;
    return c->image + (size_t)dest_row * c->row_bytes + (size_t)c->x * (size_t)c->dest_size;
}

static void tga_cursor_advance(tga_row_cursor *c, int n)
{
    // n must not go past the end of the row: x restarts at 0 and carries no remainder, which is
    // why the run-length decoder splits its packets at row ends.
    c->x += n;
    if (c->x >= c->width) {
        c->x = 0;
        c->row++;
    }
}

static int tga_decode_raw(const ubyte *data, size_t data_len, tga_row_cursor *c, int src_bytes, int dest_size)
{
    const size_t row_src = (size_t)c->width * (size_t)src_bytes;
    // Dividing avoids a product that could overflow, and row_src is not zero because width is at
    // least 1 and src_bytes is 2 to 4. The check comes before any write, so a short file leaves
    // the image untouched.
    if (data_len / row_src < (size_t)c->height) {
        return 0;
    }
    const ubyte *s = data;
    for (c->row = 0; c->row < c->height; c->row++) {
        c->x = 0;
        ubyte *d = tga_cursor_pos(c);
        tga_copy_pixels(c->width, &d, &s, src_bytes, dest_size);
    }
    return 1;
}

// Packets may run on from one row into the next; what runs past the last
// row is dropped.
static int tga_decode_rle(const ubyte *data, size_t data_len, tga_row_cursor *c, int src_bytes, int dest_size)
{
    size_t pos = 0;
    c->row = 0;
    c->x = 0;
    while (c->row < c->height) {
        if (pos >= data_len) {
            return 0;
        }
        const int packet = data[pos++];
        // The low seven bits hold the pixel count less one and the high bit marks a repeat: 0x85
        // is one pixel repeated 6 times, 0x05 is 6 separate pixels.
        int n = (packet & 0x7F) + 1;
        if (packet < 128) {
            // The whole packet must be present, even a part that would fall past the last row. On
            // failure the rows decoded so far stay in the image.
            if ((data_len - pos) / (size_t)src_bytes < (size_t)n) {
                return 0;
            }
            while (n > 0 && c->row < c->height) {
                // At column 7 of a 10-pixel row, a packet of 6 gives k = 3 here and 3 more on the
                // next row. The split is needed because in a bottom-up file the next stored row
                // lies earlier in memory.
                const int k = (n < c->width - c->x) ? n : c->width - c->x;
                ubyte *d = tga_cursor_pos(c);
                const ubyte *s = data + pos;
                tga_copy_pixels(k, &d, &s, src_bytes, dest_size);
                pos += (size_t)k * src_bytes;
                n -= k;
                tga_cursor_advance(c, k);
            }
            pos += (size_t)n * src_bytes;
        } else {
            if (data_len - pos < (size_t)src_bytes) {
                return 0;
            }
            // Holds the pixel already converted, so that is done once per packet; 4 bytes is the
            // largest dest_size that tga_decode_file lets through.
            ubyte pixel[4];
            ubyte *pd = pixel;
            const ubyte *ps = data + pos;
            tga_copy_pixels(1, &pd, &ps, src_bytes, dest_size);
            pos += (size_t)src_bytes;
            while (n > 0 && c->row < c->height) {
                const int k = (n < c->width - c->x) ? n : c->width - c->x;
                ubyte *d = tga_cursor_pos(c);
                for (int i = 0; i < k; i++) {
                    memcpy(d, pixel, (size_t)dest_size);
                    d += dest_size;
                }
                n -= k;
                tga_cursor_advance(c, k);
            }
        }
    }
    return 1;
}

// Where the image data end: before the extension or developer area named by
// a version-2 footer, else at the end of the file. -1 when a footer points
// outside the file.
static int tga_data_end(cfile *cfp)
{
    const int length = cf_length(cfp);
    if (length < TGA_HEADER_SIZE + TGA_FOOTER_SIZE) {
        return length;
    }
    ubyte footer[TGA_FOOTER_SIZE];
    if (cf_seek(cfp, -TGA_FOOTER_SIZE, CF_SEEK_END) != 0 ||
        cf_read(footer, 1, TGA_FOOTER_SIZE, cfp) != TGA_FOOTER_SIZE) {
        return -1;
    }
    // The signature follows the two 4-byte offsets. Without it the last bytes are taken as
    // ordinary data, and the data run to the end of the file.
    if (memcmp(footer + 8, TGA_SIGNATURE, TGA_SIGNATURE_LENGTH) != 0) {
        return length;
    }
    const uint extension_offset = cf_le32(footer);
    const uint developer_offset = cf_le32(footer + 4);
    if (!extension_offset && !developer_offset) {
        return length;
    }
    const uint end = developer_offset ? developer_offset : extension_offset;
    // The comparison is unsigned, so an offset too large for an int is refused here, before the
    // cast below.
    if (end < TGA_HEADER_SIZE || end > (uint)(length - TGA_FOOTER_SIZE)) {
        return -1;
    }
    return (int)end;
}

// Reads (or skips) the colour map; entries are stored as red, green, blue.
static int tga_read_color_map(cfile *cfp, const tga_header_fields *hdr, ubyte *palette)
{
    // Without a colour map the caller's palette is left as it was.
    if (!hdr->color_map_type) {
        return 1;
    }
    // Entries take the bytes their size says (24-bit when the size is not
    // one of the usual ones).
    int entry_bytes = 3;
    if (hdr->color_map_entry_bits == 15 || hdr->color_map_entry_bits == 16) {
        entry_bytes = 2;
    } else if (hdr->color_map_entry_bits == 32) {
        entry_bytes = 4;
    }

    for (int i = 0; i < hdr->color_map_length; i++) {
        ubyte entry[4];
        // Entries are read even with a null palette or past the 256 that are kept, because the
        // pixel data start right after the last one.
        if (cf_read(entry, 1, entry_bytes, cfp) != entry_bytes) {
            return 0;
        }
        if (palette && i < TGA_PALETTE_ENTRIES) {
            if (entry_bytes == 2) {
                const int v = entry[0] | (entry[1] << 8);
                palette[3 * i] = (ubyte)(((v >> 10) & 0x1F) * 8);
                palette[3 * i + 1] = (ubyte)(((v >> 5) & 0x1F) * 8);
                palette[3 * i + 2] = (ubyte)((v & 0x1F) * 8);
            } else {
                // These entries hold blue first, so the outer two bytes are swapped.
                palette[3 * i] = entry[2];
                palette[3 * i + 1] = entry[1];
                palette[3 * i + 2] = entry[0];
            }
        }
    }
    if (palette && hdr->color_map_length < TGA_PALETTE_ENTRIES) {
        // A 16-entry map fills bytes 0 to 47, and the other 720 are cleared to black.
        memset(palette + 3 * hdr->color_map_length, 0, (size_t)(TGA_PALETTE_ENTRIES - hdr->color_map_length) * 3);
    }
    return 1;
}

static int tga_decode_file(cfile *cfp, ubyte *image_data, ubyte *palette, int dest_size)
{
    // Must come before tga_read_fields: it can leave the file position at the end, and
    // tga_read_fields brings it back to just after the header.
    const int data_end = tga_data_end(cfp);
    if (data_end < 0) {
        return TGA_ERROR_FAILED;
    }

    tga_header_fields hdr;
    if (!tga_read_fields(cfp, &hdr) || !tga_size_accepted(&hdr)) {
        return TGA_ERROR_FAILED;
    }
    // Whole division, so a depth of 17 would also give 2; the exact test of the depth below
    // refuses it.
    const int src_bytes = hdr.pixel_depth / 8;
    if (!Cmdline_jpgtga && src_bytes != 2) {
        return TGA_ERROR_FAILED;
    }
    // Colour-mapped 8-bit pixels are never translated: only 16, 24 and 32-bit
    // pixels are decoded.
    if (hdr.pixel_depth != 16 && hdr.pixel_depth != 24 && hdr.pixel_depth != 32) {
        return TGA_ERROR_FAILED;
    }
    if (hdr.image_type != TGA_TYPE_COLOR_MAPPED && hdr.image_type != TGA_TYPE_TRUE_COLOR &&
        hdr.image_type != TGA_TYPE_RLE_COLOR_MAPPED && hdr.image_type != TGA_TYPE_RLE_TRUE_COLOR) {
        return TGA_ERROR_FAILED;
    }
    if (dest_size < 1 || dest_size > 4 || !image_data) {
        return TGA_ERROR_FAILED;
    }
    if (hdr.id_length && cf_seek(cfp, hdr.id_length, CF_SEEK_CUR) != 0) {
        return TGA_ERROR_FAILED;
    }
    if (!tga_read_color_map(cfp, &hdr, palette)) {
        return TGA_ERROR_FAILED;
    }

    const int start = cf_tell(cfp);
    // An id field or colour map that runs past the data end would make the length below negative.
    // Equal positions pass and give an empty block, which the decoders refuse.
    if (start < 0 || start > data_end) {
        return TGA_ERROR_FAILED;
    }
    const size_t data_len = (size_t)(data_end - start);
    // At least one byte is asked for, so an empty data area does not turn into a request for zero
    // bytes.
    ubyte *data = (ubyte *)mem_alloc(data_len ? data_len : 1, 1);
    if (!data) {
        return TGA_ERROR_FAILED;
    }
    int ok = (cf_read(data, 1, (int)data_len, cfp) == (int)data_len);

    if (ok) {
        tga_row_cursor cursor;
        cursor.image = image_data;
        cursor.width = hdr.width;
        cursor.height = hdr.height;
        cursor.dest_size = dest_size;
        cursor.row_bytes = (size_t)hdr.width * (size_t)dest_size;
        cursor.top_down = (hdr.descriptor & TGA_DESC_TOP_DOWN) != 0;
        cursor.row = 0;
        cursor.x = 0;
        if (hdr.image_type == TGA_TYPE_COLOR_MAPPED || hdr.image_type == TGA_TYPE_TRUE_COLOR) {
            ok = tga_decode_raw(data, data_len, &cursor, src_bytes, dest_size);
        } else {
            ok = tga_decode_rle(data, data_len, &cursor, src_bytes, dest_size);
        }
    }

    mem_free(data);
    return ok ? TGA_ERROR_NONE : TGA_ERROR_FAILED;
}

int tga_read_bitmap(const char *real_filename, ubyte *image_data, ubyte *palette, int dest_size)
{
    cfile *cfp = tga_open(real_filename);
    if (!cfp) {
        return TGA_ERROR_FAILED;
    }
    // The decoder returns early from many checks, so the file is closed here, once for every
    // outcome.
    const int rc = tga_decode_file(cfp, image_data, palette, dest_size);
    cf_close(cfp);
    return rc;
}
