/*
 * Reads 8-bit run-length PCX images, giving either the size and palette alone or the pixels
 * converted to the caller's format. Both public readers go through the header checks in
 * pcx_read_fields, and the decoder relies on the size limits tested there. The palette lies at the
 * end of the file, so fetching it moves the file position and the bitmap reader has to seek back
 * before decoding. Pixels then pass from a buffered byte source through a one-line index buffer
 * and a lookup table into the destination rows.
 */
#include "pcxutils/pcxutils.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "palman/palman.h"

#define PCX_MANUFACTURER 10
#define PCX_VERSION 5
#define PCX_ENCODING_RLE 1
#define PCX_CHUNK_SIZE 1024

// The header fields the reader uses, decoded from the 128 raw bytes.
struct pcx_header_fields {
    int manufacturer, version, encoding, bits_per_pixel, planes;
    int width, height, bytes_per_line;
};

// Null stands for a null name, a failed change of extension or a file that did not open; the
// callers report all three as PCX_ERROR_OPENING. The caller closes the file.
static cfile *pcx_open(const char *filename)
{
    char real_name[CF_MAX_PATH_LENGTH];
    if (!filename || !cf_replace_ext(real_name, sizeof(real_name), filename, ".pcx")) {
        return nullptr;
    }
    return cf_open(real_name, "rb", CFILE_NORMAL, CF_TYPE_ANY);
}

// Reads and checks the header at the file's start.
static int pcx_read_fields(cfile *cfp, pcx_header_fields *hdr)
{
    ubyte raw[PCX_HEADER_SIZE];
    // Seek first, because a file handed in by a caller may stand at any position.
    if (cf_seek(cfp, 0, CF_SEEK_SET) != 0 || cf_read(raw, 1, PCX_HEADER_SIZE, cfp) != PCX_HEADER_SIZE) {
        return PCX_ERROR_NO_HEADER;
    }
    hdr->manufacturer = raw[0];
    hdr->version = raw[1];
    hdr->encoding = raw[2];
    hdr->bits_per_pixel = raw[3];
    // The corners are inclusive, so 0 and 639 give 640. Subtracting as int turns swapped corners
    // into a value below 1, which the size check refuses.
    hdr->width = (int)cf_le16(raw + 8) - (int)cf_le16(raw + 4) + 1;
    hdr->height = (int)cf_le16(raw + 10) - (int)cf_le16(raw + 6) + 1;
    hdr->planes = raw[65];
    hdr->bytes_per_line = (int)cf_le16(raw + 66);

    if (hdr->manufacturer != PCX_MANUFACTURER || hdr->version != PCX_VERSION || hdr->encoding != PCX_ENCODING_RLE ||
        hdr->bits_per_pixel != 8 || hdr->planes != 1) {
        return PCX_ERROR_WRONG_VERSION;
    }
    // Sizes the decoder can trust: a positive image that fits the bitmap
    // record, and scan lines that hold a whole row.
    if (hdr->width < 1 || hdr->height < 1 || hdr->width > PCX_MAX_SIDE || hdr->height > PCX_MAX_SIDE ||
        hdr->bytes_per_line < hdr->width) {
        return PCX_ERROR_WRONG_VERSION;
    }
    return PCX_ERROR_NONE;
}

// pal must hold 768 bytes. The length test refuses files under 128 + 768 = 896 bytes, where the
// palette would overlap the header. A successful read leaves the position at the end of the file.
static int pcx_read_palette(cfile *cfp, ubyte *pal)
{
    if (cf_length(cfp) < PCX_HEADER_SIZE + PCX_PALETTE_SIZE || cf_seek(cfp, -PCX_PALETTE_SIZE, CF_SEEK_END) != 0 ||
        cf_read(pal, 1, PCX_PALETTE_SIZE, cfp) != PCX_PALETTE_SIZE) {
        return PCX_ERROR_BAD_DATA;
    }
    return PCX_ERROR_NONE;
}

// When img_cfp is given, the name is not looked at. w, h and bpp are written after the requested
// reads have succeeded, so a failure leaves them as they were.
int pcx_read_header(const char *real_filename, cfile *img_cfp, int *w, int *h, int *bpp, ubyte *pal)
{
    cfile *cfp = img_cfp ? img_cfp : pcx_open(real_filename);
    if (!cfp) {
        return PCX_ERROR_OPENING;
    }

    pcx_header_fields hdr;
    int rc = pcx_read_fields(cfp, &hdr);
    if (rc == PCX_ERROR_NONE && pal) {
        rc = pcx_read_palette(cfp, pal);
    }
    if (rc == PCX_ERROR_NONE) {
        if (w) {
            *w = hdr.width;
        }
        if (h) {
            *h = hdr.height;
        }
        if (bpp) {
            *bpp = 8;
        }
    }

    if (!img_cfp) {
        cf_close(cfp);
    }
    return rc;
}

// ---------------------------------------------------------------------------
// Decoding

// Buffered byte reader over the data after the header.
struct pcx_byte_source {
    cfile *cfp;
    ubyte chunk[PCX_CHUNK_SIZE];
    // Number of valid bytes in chunk and index of the next one. Equal values, as at the start,
    // force a refill.
    int len, pos;
};

// The next data byte, or -1 at the end of the file.
static inline int pcx_next_byte(pcx_byte_source *src)
{
    if (src->pos >= src->len) {
        src->len = cf_read(src->chunk, 1, PCX_CHUNK_SIZE, src->cfp);
        src->pos = 0;
        // A length of 0 keeps pos at or past len, so a further call tries to read again instead of
        // handing out stale bytes.
        if (src->len <= 0) {
            src->len = 0;
            return -1;
        }
    }
    return src->chunk[src->pos++];
}

// Converts count palette indices into one destination row.
static void pcx_convert_row(ubyte *dst, const ubyte *indices, int count, int byte_size, const ushort *table16,
                            const ubyte *table32)
{
    switch (byte_size) {
    case 1:
        memcpy(dst, indices, (size_t)count);
        break;
    case 2:
        for (int x = 0; x < count; x++) {
            // Copied as bytes because dst need not be aligned for a 16-bit store.
            memcpy(dst + 2 * x, &table16[indices[x]], 2);
        }
        break;
    case 4:
        for (int x = 0; x < count; x++) {
            memcpy(dst + 4 * x, table32 + 4 * indices[x], 4);
        }
        break;
    default:
        // No 24-bit (or other) PCX output: nothing is stored.
        break;
    }
}

// The destination pixel of every palette index, worked out once per image.
static void pcx_build_tables(const ubyte *pal, int byte_size, int aabitmap, int nondark, ushort *table16,
                             ubyte *table32)
{
    // One-byte output copies the indices themselves, so neither table is filled for it.
    for (int i = 0; i < 256; i++) {
        const int r = pal[3 * i];
        const int g = pal[3 * i + 1];
        const int b = pal[3 * i + 2];
        const int green = (r == 0 && g == 255 && b == 0);
        if (byte_size == 2) {
            // Tested before nondark, so aabitmap wins when both are set.
            if (aabitmap) {
                table16[i] = (ushort)i;
            } else if (nondark) {
                table16[i] = bm_pack_16((ubyte)r, (ubyte)g, (ubyte)b, palette_is_nondarkening(r, g, b) ? 1 : 0);
            } else {
                table16[i] = bm_pack_16((ubyte)r, (ubyte)g, (ubyte)b, green ? 0 : 1);
            }
        } else if (byte_size == 4) {
            ubyte *px = table32 + 4 * i;
            // Pure green loses its colour as well as its alpha: four zero bytes. Pure red (255, 0,
            // 0) becomes 0, 0, 255, 255.
            if (green) {
                px[0] = px[1] = px[2] = px[3] = 0;
            } else {
                px[0] = (ubyte)b;
                px[1] = (ubyte)g;
                px[2] = (ubyte)r;
                px[3] = 255;
            }
        }
    }
}

// Decodes the scan lines of an open file positioned after its header.
static int pcx_decode(cfile *cfp, const pcx_header_fields *hdr, const ubyte *pal, ubyte *org_data, int byte_size,
                      int aabitmap, int nondark)
{
    ushort table16[256];
    ubyte table32[256 * 4];
    pcx_build_tables(pal, byte_size, aabitmap, nondark, table16, table32);

    ubyte *line = (ubyte *)mem_alloc((size_t)hdr->bytes_per_line, 1);
    pcx_byte_source *src = (pcx_byte_source *)mem_alloc(sizeof(pcx_byte_source), 1);
    if (!line || !src) {
        mem_free(line);
        mem_free(src);
        return PCX_ERROR_BAD_DATA;
    }
    src->cfp = cfp;
    src->len = 0;
    src->pos = 0;

    // Computed in size_t, since 32767 x 32767 pixels of 4 bytes do not fit an int.
    const size_t row_bytes = (size_t)hdr->width * (size_t)byte_size;
    const int bpl = hdr->bytes_per_line;
    // The run state lives outside the row loop because a run may cross scan lines. With 4 bytes
    // per line, a run of 6 fills row 0 and leaves 2 bytes for the start of row 1.
    int run_count = 0;
    int run_value = 0;
    int rc = PCX_ERROR_NONE;

    for (int row = 0; row < hdr->height; row++) {
        ubyte *dst = org_data + (size_t)row * row_bytes;
        int x = 0;
        int truncated = 0;
        // Decodes the full scan line, padding included; stopping at the width would start the next
        // row on leftover padding.
        while (x < bpl) {
            if (run_count > 0) {
                const int n = (run_count < bpl - x) ? run_count : bpl - x;
                memset(line + x, run_value, (size_t)n);
                x += n;
                run_count -= n;
                continue;
            }
            const int c = pcx_next_byte(src);
            if (c < 0) {
                truncated = 1;
                break;
            }
            // A byte with both top bits set holds a run length in its low six bits: 0xC5 then 7
            // gives five 7s. A single pixel of 200 therefore has to come as a run of one, 0xC1
            // 0xC8. A length of 0 uses up its value byte and adds nothing.
            if (c > 191) {
                run_count = c & 0x3F;
                run_value = pcx_next_byte(src);
                if (run_value < 0) {
                    truncated = 1;
                    break;
                }
                continue;
            }
            line[x++] = (ubyte)c;
        }

        // Drops the padding, or keeps just the pixels decoded so far when the data ended inside
        // the line.
        const int stored = (x < hdr->width) ? x : hdr->width;
        pcx_convert_row(dst, line, stored, byte_size, table16, table32);
        if (truncated) {
            // What the file did not give stays zero.
            if (byte_size == 1 || byte_size == 2 || byte_size == 4) {
                // These are zero bytes, not the colour of palette entry 0.
                memset(dst + (size_t)stored * byte_size, 0, row_bytes - (size_t)stored * byte_size);
                const size_t rest = (size_t)(hdr->height - row - 1) * row_bytes;
                memset(dst + row_bytes, 0, rest);
            }
            break;
        }
    }

    // A run that goes on past the last scan line does not belong to this
    // image: the file is malformed.
    if (run_count > 0) {
        rc = PCX_ERROR_BAD_DATA;
    }

    mem_free(src);
    mem_free(line);
    return rc;
}

// org_data needs room for width x height x byte_size bytes; pcx_read_header supplies the size
// beforehand. The palette has to be readable even for one-byte output, which does not use its
// colours.
int pcx_read_bitmap(const char *real_filename, ubyte *org_data, ubyte *pal, int byte_size, int aabitmap, int nondark)
{
    (void)pal;
    cfile *cfp = pcx_open(real_filename);
    if (!cfp) {
        return PCX_ERROR_OPENING;
    }

    pcx_header_fields hdr;
    ubyte palette[PCX_PALETTE_SIZE];
    int rc = pcx_read_fields(cfp, &hdr);
    if (rc == PCX_ERROR_NONE) {
        rc = pcx_read_palette(cfp, palette);
    }
    if (rc == PCX_ERROR_NONE && !org_data) {
        rc = PCX_ERROR_BAD_DATA;
    }
    if (rc == PCX_ERROR_NONE) {
        // The palette read left the position at the end of the file, while the scan lines begin
        // right after the header.
        if (cf_seek(cfp, PCX_HEADER_SIZE, CF_SEEK_SET) != 0) {
            rc = PCX_ERROR_BAD_DATA;
        } else {
            rc = pcx_decode(cfp, &hdr, palette, org_data, byte_size, aabitmap, nondark);
        }
    }

    cf_close(cfp);
    return rc;
}
