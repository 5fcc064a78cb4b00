/*
 * Reads DDS texture files and writes pictures out as uncompressed DDS files. Both readers go
 * through dds_check_header, which decodes the fixed header, works out the format and the byte size
 * of the pixel data, and compares that size with what the file holds. A caller first asks
 * dds_read_header for the size, then hands dds_read_bitmap a buffer at least that large; the
 * second call repeats the checks on its own handle. Exporting is separate and shares only the file
 * naming and the constants with the readers.
 */
#include "ddsutils/ddsutils.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "osapi/osregistry.h"

// Pixel-format flags.
#define DDPF_ALPHAPIXELS 0x1
#define DDPF_FOURCC 0x4
#define DDPF_PALETTEINDEXED8 0x20
#define DDPF_RGB 0x40

// Second capability word: cube map and its faces.
#define DDSCAPS2_CUBEMAP 0x200
#define DDSCAPS2_CUBEMAP_ALLFACES 0xFC00

// Surface-description flags and first capability word of the exports.
#define DDSD_BASIC 0x100F  // caps, height, width, pitch, pixel format
#define DDSD_MIPMAPCOUNT 0x20000
#define DDSCAPS_TEXTURE 0x1000
#define DDSCAPS_MIPMAPPED 0x401008  // texture, mip map, complex
#define DDSCAPS_COMPLEX 0x8

// The first letter lands in the lowest byte, matching how dds_word assembles file bytes, so "DXT1"
// compares as 0x31545844.
#define DDS_FOURCC(a, b, c, d) ((uint)(a) | ((uint)(b) << 8) | ((uint)(c) << 16) | ((uint)(d) << 24))
#define FOURCC_DXT1 DDS_FOURCC('D', 'X', 'T', '1')
#define FOURCC_DXT2 DDS_FOURCC('D', 'X', 'T', '2')
#define FOURCC_DXT3 DDS_FOURCC('D', 'X', 'T', '3')
#define FOURCC_DXT4 DDS_FOURCC('D', 'X', 'T', '4')
#define FOURCC_DXT5 DDS_FOURCC('D', 'X', 'T', '5')

#define DDS_EXPORT_LIMIT 1000

// The fields of the 128-byte header this module uses.
struct dds_header_fields {
    // A linear_size of 0 means the top level's size is computed from the sides; a depth of 0
    // counts as 1.
    uint height, width, linear_size, depth, mipmap_count;
    uint pf_flags, fourcc, bit_count;
    uint caps2;
};

// Builds the value byte by byte, lowest first, so neither the host's byte order nor the alignment
// of p matters.
static uint dds_word(const ubyte *p)
{
    return (uint)p[0] | ((uint)p[1] << 8) | ((uint)p[2] << 16) | ((uint)p[3] << 24);
}

static int dds_is_power_of_two(uint v)
{
    // Clearing the lowest set bit leaves nothing only when there was just one: 64 & 63 is 0, but
    // 96 & 95 is 64. Zero would pass that test, hence the separate check.
    return v != 0 && (v & (v - 1)) == 0;
}

// A positive mapped length wins over cf_length.
static int dds_file_size(cfile *cfp)
{
    const int mapped = cf_mapped_length(cfp);
    return mapped > 0 ? mapped : cf_length(cfp);
}

// The file's name with its extension (from the first ".") replaced by ".dds";
// 0 when it does not fit.
static int dds_make_name(char *out, size_t out_size, const char *filename)
{
    char base[CF_MAX_PATH_LENGTH];
    // engine_strlcpy returns the full source length, so a result that reaches the buffer size
    // means the name was cut.
    if (engine_strlcpy(base, filename, sizeof(base)) >= sizeof(base)) {
        return 0;
    }
    char *dot = strchr(base, '.');
    if (dot) {
        *dot = '\0';
    }
    const int n = snprintf(out, out_size, "%s.dds", base);
    return n > 0 && (size_t)n < out_size;
}

// Reads and decodes the header at the file's start. The signature is checked
// first so that a short non-DDS file still reports a bad signature.
static int dds_read_fields(cfile *cfp, dds_header_fields *out)
{
    ubyte raw[DDS_DATA_OFFSET];
    // The handle may come from the caller at any position, so rewind before reading.
    if (cf_seek(cfp, 0, CF_SEEK_SET) != 0) {
        return DDS_ERROR_TRUNCATED;
    }
    const int got = cf_read(raw, 1, DDS_DATA_OFFSET, cfp);
    if (got < 4 || memcmp(raw, "DDS ", 4) != 0) {
        return DDS_ERROR_BAD_HEADER;
    }
    if (got < DDS_DATA_OFFSET) {
        return DDS_ERROR_TRUNCATED;
    }
    out->height = dds_word(raw + 12);
    out->width = dds_word(raw + 16);
    out->linear_size = dds_word(raw + 20);
    out->depth = dds_word(raw + 24);
    out->mipmap_count = dds_word(raw + 28);
    out->pf_flags = dds_word(raw + 80);
    out->fourcc = dds_word(raw + 84);
    out->bit_count = dds_word(raw + 88);
    out->caps2 = dds_word(raw + 112);
    return DDS_ERROR_NONE;
}

// Size of the whole mip chain, stopping as soon as it passes limit (the bytes
// the file holds after its header), so a huge level count ends early.
static uint64_t dds_compressed_size(uint w, uint h, uint levels, uint linear_size, int block_bytes, uint64_t limit)
{
    uint64_t total = 0;
    // A 16 x 16 DXT1 chain of five levels adds 128 + 32 + 8 + 8 + 8 = 184 bytes. A total above
    // limit is only partial, which is enough for the caller to refuse the file.
    for (uint level = 0; level < levels && total <= limit; level++) {
        // The header's linear size covers the top level only; smaller levels are always computed,
        // with partial blocks rounded up to whole ones.
        if (level == 0 && linear_size != 0) {
            total += linear_size;
        } else {
            total += (uint64_t)((w + 3) / 4) * ((h + 3) / 4) * (uint64_t)block_bytes;
        }
        w = (w > 1) ? w / 2 : 1;
        h = (h > 1) ? h / 2 : 1;
    }
    return total;
}

// Same early stop as dds_compressed_size, but levels are tightly packed pixels with no rounding to
// blocks. A flat 4 x 2 picture at 4 bytes a pixel with three levels takes 32 + 8 + 4 = 44 bytes.
static uint64_t dds_uncompressed_size(uint w, uint h, uint d, uint levels, uint bytes, uint64_t limit)
{
    uint64_t total = 0;
    if (d == 0) {
        d = 1;
    }
    for (uint level = 0; level < levels && total <= limit; level++) {
        total += (uint64_t)bytes * w * h * d;
        w = (w > 1) ? w / 2 : 1;
        h = (h > 1) ? h / 2 : 1;
        d = (d > 1) ? d / 2 : 1;
    }
    return total;
}

// The header checks on an open file. Outputs are written only on success.
static int dds_check_header(cfile *cfp, int *width, int *height, int *bpp, int *compression_type, int *levels,
                            int *size, ubyte *palette)
{
    dds_header_fields hdr;
    int rc = dds_read_fields(cfp, &hdr);
    if (rc != DDS_ERROR_NONE) {
        return rc;
    }

    const int file_size = dds_file_size(cfp);
    // A file no longer than its header has no pixel data; the test also keeps the subtraction from
    // going negative before the unsigned cast.
    const uint64_t available = (file_size > DDS_DATA_OFFSET) ? (uint64_t)(file_size - DDS_DATA_OFFSET) : 0;
    const uint num_levels = hdr.mipmap_count ? hdr.mipmap_count : 1;
    const int is_cubemap = (hdr.caps2 & DDSCAPS2_CUBEMAP) != 0;

    // Must come before the size arithmetic below, which multiplies the sides. Zero or oversized
    // sides share the error code of the power-of-two check.
    if (hdr.width == 0 || hdr.height == 0 || hdr.width > DDS_MAX_SIDE || hdr.height > DDS_MAX_SIDE) {
        return DDS_ERROR_NON_POWER_OF_2;
    }

    int ct;
    int depth_bits;
    uint64_t data_size;
    // The four-character code flag takes precedence: when it is set, the RGB and palette flags are
    // not looked at.
    if (hdr.pf_flags & DDPF_FOURCC) {
        int block_bytes = 16;
        switch (hdr.fourcc) {
        case FOURCC_DXT1:
            ct = DDS_DXT1;
            block_bytes = 8;
            depth_bits = 24;
            break;
        case FOURCC_DXT3:
            ct = DDS_DXT3;
            depth_bits = 32;
            break;
        case FOURCC_DXT5:
            ct = DDS_DXT5;
            depth_bits = 32;
            break;
        case FOURCC_DXT2:
        case FOURCC_DXT4:
            return DDS_ERROR_UNSUPPORTED;
        default:
            return DDS_ERROR_INVALID_FORMAT;
        }
        // A linear size below what the top level's blocks need would hand
        // the texture upload less data than it reads.
        const uint64_t top_level = (uint64_t)((hdr.width + 3) / 4) * ((hdr.height + 3) / 4) * (uint64_t)block_bytes;
        if (hdr.linear_size != 0 && hdr.linear_size < top_level) {
            return DDS_ERROR_NON_POWER_OF_2;
        }
        data_size = dds_compressed_size(hdr.width, hdr.height, num_levels, hdr.linear_size, block_bytes, available);
        if (is_cubemap) {
            if (!(hdr.caps2 & DDSCAPS2_CUBEMAP_ALLFACES)) {
                return DDS_ERROR_CUBEMAP_FACES;
            }
            // Six faces are stored one after another, and each has its own mip chain, so the
            // 184-byte chain of a 16 x 16 DXT1 face becomes 1104 bytes.
            data_size *= 6;
            // Relies on each cube map constant lying exactly ten above its flat DXT counterpart;
            // keep that spacing when changing the values.
            ct += 10;
        }
    } else {
        if (!(hdr.pf_flags & (DDPF_RGB | DDPF_PALETTEINDEXED8))) {
            return DDS_ERROR_INVALID_FORMAT;
        }
        // Only whole-byte depths the texture code can upload.
        if (hdr.bit_count != 8 && hdr.bit_count != 16 && hdr.bit_count != 24 && hdr.bit_count != 32) {
            return DDS_ERROR_INVALID_FORMAT;
        }
        depth_bits = (int)hdr.bit_count;
        data_size = dds_uncompressed_size(hdr.width, hdr.height, hdr.depth, num_levels, hdr.bit_count / 8, available);
        if (is_cubemap) {
            if (!(hdr.caps2 & DDSCAPS2_CUBEMAP_ALLFACES)) {
                return DDS_ERROR_CUBEMAP_FACES;
            }
            data_size *= 6;
            ct = DDS_CUBEMAP_UNCOMPRESSED;
        } else {
            ct = DDS_UNCOMPRESSED;
        }
    }

    // Only flat uncompressed pictures may have other sides or load without Bm_dxt_supported.
    // Uncompressed cube maps are held to both rules as well.
    if (ct != DDS_UNCOMPRESSED) {
        if (!dds_is_power_of_two(hdr.width) || !dds_is_power_of_two(hdr.height)) {
            return DDS_ERROR_NON_POWER_OF_2;
        }
        if (!Bm_dxt_supported) {
            return DDS_ERROR_NO_COMPRESSION;
        }
    }

    // The data must lie inside the file: a buffer of the reported size is
    // filled from it later.
    if (data_size > available || data_size > (uint64_t)INT32_MAX) {
        return DDS_ERROR_TRUNCATED;
    }

    // The last step that can fail, so the outputs below stay untouched on error. The palette
    // buffer needs room for DDS_PALETTE_SIZE bytes and may be partly filled when the read falls
    // short.
    if (palette && depth_bits == 8) {
        if (cf_seek(cfp, DDS_DATA_OFFSET, CF_SEEK_SET) != 0 ||
            cf_read(palette, 1, DDS_PALETTE_SIZE, cfp) != DDS_PALETTE_SIZE) {
            return DDS_ERROR_TRUNCATED;
        }
    }

    // Every output is optional; dds_read_bitmap passes null for those it does not need.
    if (bpp) {
        *bpp = depth_bits;
    }
    if (compression_type) {
        *compression_type = ct;
    }
    if (width) {
        *width = (int)hdr.width;
    }
    if (height) {
        *height = (int)hdr.height;
    }
    if (levels) {
        *levels = (int)num_levels;
    }
    // The cast keeps the value because sizes over INT32_MAX were refused above. The size leaves
    // out the header.
    if (size) {
        *size = (int)data_size;
    }
    return DDS_ERROR_NONE;
}

// With img_cfp given, filename is ignored and the handle stays open for its owner, though its
// position has moved. Otherwise the file is opened by name and closed here on success and failure
// alike.
int dds_read_header(const char *filename, cfile *img_cfp, int *width, int *height, int *bpp, int *compression_type,
                    int *levels, int *size, ubyte *palette)
{
    cfile *cfp = img_cfp;
    if (!cfp) {
        char real_name[CF_MAX_PATH_LENGTH];
        if (!filename || !dds_make_name(real_name, sizeof(real_name), filename)) {
            return DDS_ERROR_INVALID_FILENAME;
        }
        cfp = cf_open(real_name, "rb", CFILE_NORMAL, CF_TYPE_ANY);
        if (!cfp) {
            return DDS_ERROR_INVALID_FILENAME;
        }
    }

    const int rc = dds_check_header(cfp, width, height, bpp, compression_type, levels, size, palette);

    if (!img_cfp) {
        cf_close(cfp);
    }
    return rc;
}

// There is no parameter for the buffer's length, so data must hold the size dds_read_header
// reports for the same file. bpp may be null and is set only after a complete read.
int dds_read_bitmap(const char *filename, ubyte *data, ubyte *bpp)
{
    char real_name[CF_MAX_PATH_LENGTH];
    if (!filename || !dds_make_name(real_name, sizeof(real_name), filename)) {
        return DDS_ERROR_INVALID_FILENAME;
    }
    cfile *cfp = cf_open(real_name, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    if (!cfp) {
        return DDS_ERROR_INVALID_FILENAME;
    }

    int depth_bits = 0;
    int size = 0;
    int rc = dds_check_header(cfp, nullptr, nullptr, &depth_bits, nullptr, nullptr, &size, nullptr);
    if (rc == DDS_ERROR_NONE) {
        // The order matters: a null buffer is caught before cf_read sees it. That case, a failed
        // seek and a short read all return DDS_ERROR_TRUNCATED.
        if (cf_seek(cfp, DDS_DATA_OFFSET, CF_SEEK_SET) != 0 || !data || cf_read(data, 1, size, cfp) != size) {
            rc = DDS_ERROR_TRUNCATED;
        } else if (bpp) {
            *bpp = (ubyte)depth_bits;
        }
    }

    cf_close(cfp);
    return rc;
}

// ---------------------------------------------------------------------------
// Exports

static void dds_write_words(cfile *cfp, const uint *words, int count)
{
    for (int i = 0; i < count; i++) {
        cf_write_uint(words[i], cfp);
    }
}

// Expects data tightly packed, face after face, and within a face from the largest level down.
// Nothing is returned: null data, a name that does not fit or a failed open simply leaves no file.
void dds_save_image(int width, int height, int bpp, int num_mipmaps, ubyte *data, int cubemap, const char *filename)
{
    if (!data) {
        return;
    }

    char real_name[CF_MAX_PATH_LENGTH];
    if (filename) {
        if (!dds_make_name(real_name, sizeof(real_name), filename)) {
            return;
        }
    } else {
        // Without a name, files are numbered from a stored counter that pictures and cube maps
        // share. A stored 999 gives image999.dds and saves 1000, which the next call turns back
        // into 0.
        uint number = settings_read_uint(nullptr, "ImageExportNum", 0);
        if (number >= DDS_EXPORT_LIMIT) {
            number = 0;
        }
        snprintf(real_name, sizeof(real_name), cubemap ? "cubemap%.3u.dds" : "image%.3u.dds", number);
        // Saved before the file is opened, so a failed open still uses up its number.
        settings_write_uint(nullptr, "ImageExportNum", number + 1);
    }

    cfile *cfp = cf_open(real_name, "wb", CFILE_NORMAL, CF_TYPE_CACHE);
    if (!cfp) {
        return;
    }

    if (num_mipmaps < 1) {
        num_mipmaps = 1;
    }
    const uint bytes = (uint)(bpp / 8);

    cf_write("DDS ", 1, 4, cfp);
    // These 18 words take 72 bytes. With the 4-byte signature, the 32-byte pixel format and the 20
    // bytes of capabilities they make up the 128-byte header, so adding or removing a word shifts
    // everything after it. The leading 124 is the header's size without the signature.
    const uint description[] = {
        124,
        (uint)(num_mipmaps > 1 ? (DDSD_BASIC | DDSD_MIPMAPCOUNT) : DDSD_BASIC),
        (uint)height,
        (uint)width,
        (uint)width * bytes,  // pitch
        0,                    // depth
        (uint)num_mipmaps,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // reserved
    };
    dds_write_words(cfp, description, (int)(sizeof(description) / sizeof(description[0])));

    // The masks put blue in the lowest byte, then green, then red; alpha takes the top byte at 32
    // bits and has no mask otherwise.
    const uint pixel_format[] = {
        32,
        (uint)(bpp == 32 ? (DDPF_RGB | DDPF_ALPHAPIXELS) : DDPF_RGB),
        0,  // no four-character code
        (uint)bpp,
        0x00FF0000,
        0x0000FF00,
        0x000000FF,
        (uint)(bpp == 32 ? 0xFF000000 : 0),
    };
    dds_write_words(cfp, pixel_format, (int)(sizeof(pixel_format) / sizeof(pixel_format[0])));

    const uint caps[] = {
        (uint)((num_mipmaps > 1 ? DDSCAPS_MIPMAPPED : DDSCAPS_TEXTURE) | (cubemap ? DDSCAPS_COMPLEX : 0)),
        (uint)(cubemap ? (DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES) : 0),
        0,
        0,
        0,
    };
    dds_write_words(cfp, caps, (int)(sizeof(caps) / sizeof(caps[0])));

    const int faces = cubemap ? 6 : 1;
    const ubyte *src = data;
    for (int face = 0; face < faces; face++) {
        for (int level = 0; level < num_mipmaps; level++) {
            // The shift reaches 0 on the shorter side first: level 7 of a 256 x 64 picture gives 2
            // x 0, raised to 2 x 1 below.
            int w = width >> level;
            int h = height >> level;
            if (w < 1) {
                w = 1;
            }
            if (h < 1) {
                h = 1;
            }
            const int level_bytes = w * h * (int)bytes;
            cf_write(src, 1, level_bytes, cfp);
            // src is never reset between faces, so data must hold all levels of all six faces for
            // a cube map.
            src += level_bytes;
        }
    }

    cf_close(cfp);
}
