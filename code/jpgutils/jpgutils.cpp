#include "jpgutils/jpgutils.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#define JPG_INPUT_BUFFER_SIZE 4096

// The library's source manager extended by the file it reads, its input
// buffer and whether nothing has been read yet.
struct jpg_source_mgr {
    jpeg_source_mgr pub;
    cfile *infile;
    JOCTET *buffer;
    boolean start_of_file;
};

// One decoder for the whole program: the library recovers from an error by
// jumping back to the reader in progress.
static jpeg_decompress_struct Jpg_cinfo;
static jpeg_error_mgr Jpg_jerr;
static jmp_buf Jpg_setjmp_buffer;
static int Jpg_error = JPEG_ERROR_NONE;

// The file of the reader in progress and whether that reader opened it; kept
// outside the readers' frames so they survive the jump back.
static cfile *Jpg_file = nullptr;
static int Jpg_file_opened_here = 0;

// ---------------------------------------------------------------------------
// Error manager

static void jpg_error_exit(j_common_ptr cinfo)
{
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    jpeg_destroy(cinfo);
    Jpg_error = JPEG_ERROR_READING;
    longjmp(Jpg_setjmp_buffer, 1);
}

static void jpg_output_message(j_common_ptr cinfo)
{
    // Warnings (a file cut short, a bad marker) are not shown to anyone.
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
}

// ---------------------------------------------------------------------------
// Data source over the file layer

static void jpg_init_source(j_decompress_ptr cinfo)
{
    jpg_source_mgr *src = (jpg_source_mgr *)cinfo->src;
    src->start_of_file = TRUE;
}

// Refills the buffer; at the end of the file an end-of-image marker is
// handed over so a truncated image ends instead of stalling. Returns 1 when
// file data was read.
static int jpg_fill(jpg_source_mgr *src)
{
    const int got = cf_read(src->buffer, 1, JPG_INPUT_BUFFER_SIZE, src->infile);
    if (got > 0) {
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = (size_t)got;
        src->start_of_file = FALSE;
        return 1;
    }
    if (src->start_of_file) {
        // Nothing at all to read: not an image.
        Jpg_error = JPEG_ERROR_READING;
    }
    src->buffer[0] = (JOCTET)0xFF;
    src->buffer[1] = (JOCTET)JPEG_EOI;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = 2;
    return 0;
}

static boolean jpg_fill_input_buffer(j_decompress_ptr cinfo)
{
    jpg_fill((jpg_source_mgr *)cinfo->src);
    return TRUE;
}

static void jpg_skip_input_data(j_decompress_ptr cinfo, long num_bytes)
{
    jpg_source_mgr *src = (jpg_source_mgr *)cinfo->src;
    if (num_bytes <= 0) {
        return;
    }
    while (num_bytes > (long)src->pub.bytes_in_buffer) {
        num_bytes -= (long)src->pub.bytes_in_buffer;
        if (!jpg_fill(src)) {
            return;
        }
    }
    src->pub.next_input_byte += (size_t)num_bytes;
    src->pub.bytes_in_buffer -= (size_t)num_bytes;
}

static void jpg_term_source(j_decompress_ptr cinfo)
{
    (void)cinfo;
}

static void jpg_cfile_src(j_decompress_ptr cinfo, cfile *infile)
{
    if (cinfo->src == nullptr) {
        cinfo->src = (jpeg_source_mgr *)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT,
                                                                   sizeof(jpg_source_mgr));
        jpg_source_mgr *src = (jpg_source_mgr *)cinfo->src;
        src->buffer = (JOCTET *)(*cinfo->mem->alloc_small)((j_common_ptr)cinfo, JPOOL_PERMANENT,
                                                           JPG_INPUT_BUFFER_SIZE * sizeof(JOCTET));
    }
    jpg_source_mgr *src = (jpg_source_mgr *)cinfo->src;
    src->pub.init_source = jpg_init_source;
    src->pub.fill_input_buffer = jpg_fill_input_buffer;
    src->pub.skip_input_data = jpg_skip_input_data;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = jpg_term_source;
    src->infile = infile;
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

// ---------------------------------------------------------------------------
// Readers

static cfile *jpg_open(const char *filename)
{
    char real_name[CF_MAX_PATH_LENGTH];
    if (!filename || !cf_replace_ext(real_name, sizeof(real_name), filename, ".jpg")) {
        return nullptr;
    }
    return cf_open(real_name, "rb", CFILE_NORMAL, CF_TYPE_ANY);
}

static void jpg_close_file()
{
    if (Jpg_file && Jpg_file_opened_here) {
        cf_close(Jpg_file);
    }
    Jpg_file = nullptr;
    Jpg_file_opened_here = 0;
}

static void jpg_setup_error_manager()
{
    Jpg_cinfo.err = jpeg_std_error(&Jpg_jerr);
    Jpg_jerr.error_exit = jpg_error_exit;
    Jpg_jerr.output_message = jpg_output_message;
}

static int jpg_size_accepted(const jpeg_decompress_struct *cinfo)
{
    return cinfo->image_width <= JPG_MAX_SIDE && cinfo->image_height <= JPG_MAX_SIDE;
}

int jpg_read_header(const char *real_filename, cfile *img_cfp, int *w, int *h, int *bpp)
{
    Jpg_file = img_cfp ? img_cfp : jpg_open(real_filename);
    Jpg_file_opened_here = (img_cfp == nullptr);
    if (!Jpg_file) {
        Jpg_file_opened_here = 0;
        return JPEG_ERROR_READING;
    }
    if (img_cfp && cf_seek(img_cfp, 0, CF_SEEK_SET) != 0) {
        jpg_close_file();
        return JPEG_ERROR_READING;
    }

    Jpg_error = JPEG_ERROR_NONE;
    if (setjmp(Jpg_setjmp_buffer)) {
        // The error exit destroyed the decompression object.
        jpg_close_file();
        return JPEG_ERROR_READING;
    }

    jpg_setup_error_manager();
    jpeg_create_decompress(&Jpg_cinfo);
    jpg_cfile_src(&Jpg_cinfo, Jpg_file);
    jpeg_read_header(&Jpg_cinfo, TRUE);

    if (!jpg_size_accepted(&Jpg_cinfo)) {
        Jpg_error = JPEG_ERROR_READING;
    } else if (Jpg_error == JPEG_ERROR_NONE) {
        if (w) {
            *w = (int)Jpg_cinfo.image_width;
        }
        if (h) {
            *h = (int)Jpg_cinfo.image_height;
        }
        if (bpp) {
            *bpp = Jpg_cinfo.num_components * 8;
        }
    }

    jpeg_destroy_decompress(&Jpg_cinfo);
    jpg_close_file();
    return Jpg_error;
}

// Copies one decoded row into the destination at dest_size bytes a pixel.
static void jpg_store_row(ubyte *dst, const JSAMPLE *row, int width, int components, int dest_size)
{
    if (components == dest_size) {
        memcpy(dst, row, (size_t)width * dest_size);
        return;
    }
    // Only the 16-bit destination differs: the row is blue, green, red.
    for (int x = 0; x < width; x++) {
        const JSAMPLE *px = row + 3 * x;
        const ushort packed = bm_pack_16(px[2], px[1], px[0], 1);
        memcpy(dst + 2 * x, &packed, 2);
    }
}

int jpg_read_bitmap(const char *real_filename, ubyte *image_data, ubyte *palette, int dest_size)
{
    (void)palette;
    if (!image_data || dest_size < 1 || dest_size > 4) {
        return JPEG_ERROR_READING;
    }
    Jpg_file = jpg_open(real_filename);
    Jpg_file_opened_here = 1;
    if (!Jpg_file) {
        Jpg_file_opened_here = 0;
        return JPEG_ERROR_READING;
    }

    Jpg_error = JPEG_ERROR_NONE;
    if (setjmp(Jpg_setjmp_buffer)) {
        jpg_close_file();
        return JPEG_ERROR_READING;
    }

    jpg_setup_error_manager();
    jpeg_create_decompress(&Jpg_cinfo);
    jpg_cfile_src(&Jpg_cinfo, Jpg_file);
    jpeg_read_header(&Jpg_cinfo, TRUE);
    if (!jpg_size_accepted(&Jpg_cinfo)) {
        jpeg_destroy_decompress(&Jpg_cinfo);
        jpg_close_file();
        return JPEG_ERROR_READING;
    }

    // The library converts to the destination's layout itself, except for
    // 16-bit pixels, which are packed from blue-green-red rows.
    switch (dest_size) {
    case 1:
        Jpg_cinfo.out_color_space = JCS_GRAYSCALE;
        break;
    case 4:
        Jpg_cinfo.out_color_space = JCS_EXT_BGRA;
        break;
    default:
        Jpg_cinfo.out_color_space = JCS_EXT_BGR;
        break;
    }
    jpeg_calc_output_dimensions(&Jpg_cinfo);
    jpeg_start_decompress(&Jpg_cinfo);

    const int width = (int)Jpg_cinfo.output_width;
    const int components = Jpg_cinfo.output_components;
    if (components != (dest_size == 2 ? 3 : dest_size)) {
        jpeg_destroy_decompress(&Jpg_cinfo);
        jpg_close_file();
        return JPEG_ERROR_READING;
    }
    const JDIMENSION row_stride = Jpg_cinfo.output_width * (JDIMENSION)components;
    JSAMPARRAY buffer = (*Jpg_cinfo.mem->alloc_sarray)((j_common_ptr)&Jpg_cinfo, JPOOL_IMAGE, row_stride,
                                                       (JDIMENSION)Jpg_cinfo.rec_outbuf_height);

    const size_t dest_row_bytes = (size_t)width * (size_t)dest_size;
    ubyte *dst = image_data;
    while (Jpg_cinfo.output_scanline < Jpg_cinfo.output_height) {
        if (jpeg_read_scanlines(&Jpg_cinfo, buffer, 1) != 1) {
            break;
        }
        jpg_store_row(dst, buffer[0], width, components, dest_size);
        dst += dest_row_bytes;
    }

    jpeg_finish_decompress(&Jpg_cinfo);
    jpeg_destroy_decompress(&Jpg_cinfo);
    jpg_close_file();
    return Jpg_error;
}
