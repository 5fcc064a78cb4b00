#include "graphics/grscreencap.h"
#include "graphics/grscreencap_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "graphics/2d.h"
#include "graphics/gropengl.h"
#include "graphics/gropengl2d.h"
#include "graphics/gropenglextension.h"
#include "graphics/gropenglstate.h"
#include "osapi/osapi.h"
#include "osapi/osregistry.h"
#include "osapi/osutil.h"

#define OGL_USER_FOLDER "Library/MRV Zorevoze"

// The pixels under the cursor.
static int GL_mouse_saved = 0;
static int GL_mouse_x = 0, GL_mouse_y = 0;  // the block's top-left corner on the screen
static int GL_mouse_x1 = 0, GL_mouse_y1 = 0, GL_mouse_x2 = 0, GL_mouse_y2 = 0;  // clamped rectangle
static GLuint GL_cursor_pbo = 0;
static ubyte *GL_saved_mouse_data = nullptr;

// The saved screen.
static ubyte *GL_saved_screen_data = nullptr;
static int GL_saved_screen_id = -1;
static GLuint GL_screen_pbo = 0;

// The last finished frame: what the display shows. The front buffer reads
// back blank after a swap on some drivers, so the flip copies the back
// buffer here just before the swap (into a pixel buffer object with
// use_pbo, so the copy stays on the driver's side until it is read), but
// only while a capture wants it: a screenshot waiting for its frame, frame
// dumping, or front region reads made in the last few flips. A read-back on
// every flip would cost a frame's worth of pixels each time and stall the
// pipeline of a real card.
static GLuint GL_frame_pbo = 0;
static ubyte *GL_frame_data = nullptr;
static size_t GL_frame_size = 0;  // bytes of the buffer object or memory
static int GL_frame_valid = 0;

// Screenshots asked for since the last flip, written by the next one.
#define OGL_PENDING_SHOTS 8
static char GL_pending_shots[OGL_PENDING_SHOTS][OGL_SCREENSHOT_PATH_MAX];
static int GL_pending_shot_count = 0;
// Flips that still keep a copy for front region reads; a read starts the
// count again.
#define OGL_FRONT_READ_KEEP_FLIPS 120
static int GL_front_read_flips = 0;

// Frame dumps.
static int GL_dumping = 0;
static int GL_dump_frame_number = 0;
static int GL_dump_frame_count = 0;
static int GL_dump_batch_size = 0;
static int GL_dump_frame_size = 0;
static ubyte *GL_dump_buffer = nullptr;

static void opengl_put_short(ubyte *p, int value)
{
    p[0] = (ubyte)(value & 0xFF);
    p[1] = (ubyte)((value >> 8) & 0xFF);
}

void opengl_make_tga_header(ubyte *header, int w, int h)
{
    memset(header, 0, OGL_TGA_HEADER_SIZE);
    header[2] = 2;
    opengl_put_short(header + 12, w);
    opengl_put_short(header + 14, h);
    header[16] = 24;
    header[17] = 0;
}

// ---------------------------------------------------------------------------
// Screenshots

// Writes the 24-bit pixels of a bottom-up blue-green-red-alpha image.
static void opengl_write_bgra_as_bgr(FILE *fp, const ubyte *pixels, int w, int h)
{
    ubyte *row = static_cast<ubyte *>(mem_alloc((size_t)w * 3, 1));
    for (int y = 0; y < h; y++) {
        const ubyte *src = pixels + (size_t)y * (size_t)w * 4;
        if (row) {
            for (int x = 0; x < w; x++) {
                row[x * 3] = src[x * 4];
                row[x * 3 + 1] = src[x * 4 + 1];
                row[x * 3 + 2] = src[x * 4 + 2];
            }
            fwrite(row, 3, (size_t)w, fp);
        } else {
            for (int x = 0; x < w; x++) {
                fwrite(src + x * 4, 3, 1, fp);
            }
        }
    }
    mem_free(row);
}

static void opengl_release_last_frame()
{
    if (GL_frame_pbo) {
        if (opengl_initialised) {
            ogl_DeleteBuffersARB(1, &GL_frame_pbo);
        }
        GL_frame_pbo = 0;
    }
    GL_frame_data = static_cast<ubyte *>(mem_free(GL_frame_data));
    GL_frame_size = 0;
    GL_frame_valid = 0;
}

// Copies the back buffer as drawn into the last finished frame's storage.
static void opengl_copy_back_buffer()
{
    const size_t size = (size_t)gr_screen.max_w * (size_t)gr_screen.max_h * 4;
    const int in_pbo = use_pbo ? 1 : 0;
    // A new screen size or a change of path starts the storage afresh.
    if (GL_frame_size != size || (in_pbo && GL_frame_data) || (!in_pbo && GL_frame_pbo)) {
        opengl_release_last_frame();
    }
    GL_frame_valid = 0;
    if (size == 0) {
        return;
    }
    glReadBuffer(GL_BACK);
    if (in_pbo) {
        if (!GL_frame_pbo) {
            ogl_GenBuffersARB(1, &GL_frame_pbo);
            if (!GL_frame_pbo) {
                return;
            }
            ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_frame_pbo);
            ogl_BufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, (GLsizeiptrARB)size, nullptr, GL_STREAM_READ_ARB);
        } else {
            ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_frame_pbo);
        }
        glReadPixels(0, 0, gr_screen.max_w, gr_screen.max_h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    } else {
        if (!GL_frame_data) {
            GL_frame_data = static_cast<ubyte *>(mem_alloc(size, 1));
            if (!GL_frame_data) {
                return;
            }
        }
        glReadPixels(0, 0, gr_screen.max_w, gr_screen.max_h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, GL_frame_data);
    }
    GL_frame_size = size;
    GL_frame_valid = 1;
}

static void opengl_write_screenshot(const char *path);

void opengl_capture_finished_frame()
{
    GL_frame_valid = 0;
    if (GL_pending_shot_count == 0 && !GL_dumping && GL_front_read_flips == 0) {
        return;
    }
    if (GL_front_read_flips > 0) {
        GL_front_read_flips--;
    }
    opengl_copy_back_buffer();
    const int count = GL_pending_shot_count;
    GL_pending_shot_count = 0;
    for (int i = 0; i < count; i++) {
        opengl_write_screenshot(GL_pending_shots[i]);
    }
}

// The last finished frame (bottom row first, blue-green-red-alpha), or null.
// Before the first flip it is the screen as drawn so far. Every non-null
// result is handed back through opengl_unmap_last_frame.
static const ubyte *opengl_map_last_frame()
{
    if (!GL_frame_valid) {
        opengl_copy_back_buffer();
        if (!GL_frame_valid) {
            return nullptr;
        }
    }
    if (!GL_frame_pbo) {
        return GL_frame_data;
    }
    ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_frame_pbo);
    const ubyte *pixels = static_cast<const ubyte *>(ogl_MapBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB));
    if (!pixels) {
        ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    }
    return pixels;
}

static void opengl_unmap_last_frame()
{
    if (GL_frame_pbo) {
        ogl_UnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
        ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    }
}

void gr_opengl_screenshot(const char *name)
{
    const char *home = os_home_dir();
    if (!home || !name) {
        return;
    }
    char path[OGL_SCREENSHOT_PATH_MAX];
    const int len = snprintf(path, sizeof(path), "%s/%s/screenshots/%s.tga", home, OGL_USER_FOLDER, name);
    // A cut path would name another file: no screenshot then.
    if (len < 0 || len >= (int)sizeof(path)) {
        return;
    }
    // The frame is there already while captures keep it; otherwise the next
    // flip reads it before its swap. A request beyond the queue replaces the
    // last one (the same frame either way).
    if (GL_frame_valid) {
        opengl_write_screenshot(path);
        return;
    }
    const int slot = GL_pending_shot_count < OGL_PENDING_SHOTS ? GL_pending_shot_count++ : OGL_PENDING_SHOTS - 1;
    memcpy(GL_pending_shots[slot], path, sizeof(path));
}

// Writes the last finished frame as a TGA file at path.
static void opengl_write_screenshot(const char *path)
{
    make_dirs_for_path(path);
    FILE *fp = fopen(path, "wb");
    if (!fp) {
        return;
    }
    const ubyte *pixels = opengl_map_last_frame();
    if (pixels) {
        const int w = gr_screen.max_w, h = gr_screen.max_h;
        ubyte header[OGL_TGA_HEADER_SIZE];
        opengl_make_tga_header(header, w, h);
        fwrite(header, 1, sizeof(header), fp);
        opengl_write_bgra_as_bgr(fp, pixels, w, h);
        opengl_unmap_last_frame();
    }
    fclose(fp);
}

// ---------------------------------------------------------------------------
// The area under the cursor

void opengl_mouse_area_frame_start()
{
    GL_mouse_saved = 0;
}

void opengl_save_mouse_area(int x, int y, int w, int h)
{
    const int left = gr_screen.offset_x + gr_screen.clip_left;
    const int top = gr_screen.offset_y + gr_screen.clip_top;
    const int right = gr_screen.offset_x + gr_screen.clip_right;
    const int bottom = gr_screen.offset_y + gr_screen.clip_bottom;
    GL_mouse_x = x;
    GL_mouse_y = y;
    GL_mouse_x1 = (x < left) ? left : x;
    GL_mouse_y1 = (y < top) ? top : y;
    GL_mouse_x2 = (x + w - 1 > right) ? right : x + w - 1;
    GL_mouse_y2 = (y + h - 1 > bottom) ? bottom : y + h - 1;

    opengl_set_state(OGL_TEXTURE_NEAREST_MIN, OGL_BLEND_NONE, OGL_ZBUFF_NONE);
    glReadBuffer(GL_BACK);
    const int gl_y = gr_screen.max_h - y - OGL_MOUSE_AREA_SIZE;
    const size_t size = OGL_MOUSE_AREA_SIZE * OGL_MOUSE_AREA_SIZE * 4;
    if (use_pbo) {
        if (!GL_cursor_pbo) {
            ogl_GenBuffersARB(1, &GL_cursor_pbo);
            if (!GL_cursor_pbo) {
                return;
            }
            ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_cursor_pbo);
            ogl_BufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, (GLsizeiptrARB)size, nullptr, GL_STREAM_READ_ARB);
        } else {
            ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_cursor_pbo);
        }
        glReadPixels(x, gl_y, OGL_MOUSE_AREA_SIZE, OGL_MOUSE_AREA_SIZE, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     nullptr);
        ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    } else {
        if (!GL_saved_mouse_data) {
            GL_saved_mouse_data = static_cast<ubyte *>(mem_alloc(size, 1));
            if (!GL_saved_mouse_data) {
                return;
            }
        }
        glReadPixels(x, gl_y, OGL_MOUSE_AREA_SIZE, OGL_MOUSE_AREA_SIZE, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     GL_saved_mouse_data);
    }
    GL_mouse_saved = 1;
}

void opengl_screencap_shutdown()
{
    GL_pending_shot_count = 0;
    GL_front_read_flips = 0;
    opengl_release_last_frame();
    if (GL_cursor_pbo) {
        if (opengl_initialised) {
            ogl_DeleteBuffersARB(1, &GL_cursor_pbo);
        }
        GL_cursor_pbo = 0;
    }
    GL_saved_mouse_data = static_cast<ubyte *>(mem_free(GL_saved_mouse_data));
}

// Copies the saved cursor block over the saved screen (first row = top).
// Block row k holds screen row y + 31 - k; only rows and columns inside the
// clamped rectangle are copied.
static void opengl_restore_mouse_block(ubyte *screen, const ubyte *block)
{
    const int w = gr_screen.max_w;
    for (int k = 0; k < OGL_MOUSE_AREA_SIZE; k++) {
        const int row = GL_mouse_y + OGL_MOUSE_AREA_SIZE - 1 - k;
        if (row < GL_mouse_y1 || row > GL_mouse_y2 || row < 0 || row >= gr_screen.max_h) {
            continue;
        }
        for (int c = 0; c < OGL_MOUSE_AREA_SIZE; c++) {
            const int col = GL_mouse_x + c;
            if (col < GL_mouse_x1 || col > GL_mouse_x2 || col < 0 || col >= w) {
                continue;
            }
            memcpy(screen + ((size_t)row * (size_t)w + (size_t)col) * 4,
                   block + ((size_t)k * OGL_MOUSE_AREA_SIZE + (size_t)c) * 4, 4);
        }
    }
}

// ---------------------------------------------------------------------------
// Saved screen

// Copies a bottom-up image into top-down order.
static void opengl_copy_rows_reversed(ubyte *dst, const ubyte *src, int w, int h)
{
    const size_t row = (size_t)w * 4;
    for (int y = 0; y < h; y++) {
        memcpy(dst + (size_t)y * row, src + (size_t)(h - 1 - y) * row, row);
    }
}

int gr_opengl_save_screen()
{
    gr_opengl_reset_clip();
    if (GL_saved_screen_data || GL_screen_pbo) {
        return -1;
    }
    const int w = gr_screen.max_w, h = gr_screen.max_h;
    const size_t size = (size_t)w * (size_t)h * 4;
    GL_saved_screen_data = static_cast<ubyte *>(mem_alloc(size, 1));
    if (!GL_saved_screen_data) {
        return -1;
    }

    if (use_pbo) {
        ogl_GenBuffersARB(1, &GL_screen_pbo);
        if (!GL_screen_pbo) {
            GL_saved_screen_data = static_cast<ubyte *>(mem_free(GL_saved_screen_data));
            return -1;
        }
        ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_screen_pbo);
        ogl_BufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, (GLsizeiptrARB)size, nullptr, GL_STREAM_READ_ARB);
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
        const ubyte *pixels = static_cast<const ubyte *>(ogl_MapBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB));
        if (pixels) {
            opengl_copy_rows_reversed(GL_saved_screen_data, pixels, w, h);
            ogl_UnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
        }
        ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
        ogl_DeleteBuffersARB(1, &GL_screen_pbo);
        GL_screen_pbo = 0;
        if (!pixels) {
            GL_saved_screen_data = static_cast<ubyte *>(mem_free(GL_saved_screen_data));
            return -1;
        }
    } else {
        ubyte *temp = static_cast<ubyte *>(mem_alloc(size, 1));
        if (!temp) {
            GL_saved_screen_data = static_cast<ubyte *>(mem_free(GL_saved_screen_data));
            return -1;
        }
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, temp);
        opengl_copy_rows_reversed(GL_saved_screen_data, temp, w, h);
        mem_free(temp);
    }

    if (GL_mouse_saved) {
        ubyte block[OGL_MOUSE_AREA_SIZE * OGL_MOUSE_AREA_SIZE * 4];
        const ubyte *src = nullptr;
        if (use_pbo && GL_cursor_pbo) {
            ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_cursor_pbo);
            const ubyte *mapped =
                static_cast<const ubyte *>(ogl_MapBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB));
            if (mapped) {
                memcpy(block, mapped, sizeof(block));
                ogl_UnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB);
                src = block;
            }
            ogl_BindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
        } else if (GL_saved_mouse_data) {
            src = GL_saved_mouse_data;
        }
        if (src) {
            opengl_restore_mouse_block(GL_saved_screen_data, src);
        }
    }

    GL_saved_screen_id = bm_create(32, w, h, GL_saved_screen_data, 0);
    return GL_saved_screen_id;
}

const ubyte *opengl_saved_screen_pixels()
{
    return GL_saved_screen_data;
}

void gr_opengl_restore_screen(int id)
{
    (void)id;
    gr_opengl_reset_clip();
    if (!GL_saved_screen_data) {
        gr_opengl_clear();
        return;
    }
    if (GL_saved_screen_id >= 0) {
        gr_opengl_set_bitmap(GL_saved_screen_id, 0, 0, 1.0f);
        gr_opengl_draw_bitmap_section(0, 0, gr_screen.max_w, gr_screen.max_h, 0, 0, false);
    }
}

void gr_opengl_free_screen(int id)
{
    (void)id;
    if (!GL_saved_screen_data) {
        return;
    }
    GL_saved_screen_data = static_cast<ubyte *>(mem_free(GL_saved_screen_data));
    if (GL_saved_screen_id >= 0) {
        bm_release(GL_saved_screen_id, 0);
    }
    GL_saved_screen_id = -1;
}

// ---------------------------------------------------------------------------
// Frame dumps

void opengl_flush_frame_dump()
{
    if (!GL_dump_buffer) {
        GL_dump_frame_count = 0;
        return;
    }
    ubyte header[OGL_TGA_HEADER_SIZE];
    opengl_make_tga_header(header, gr_screen.max_w, gr_screen.max_h);
    for (int i = 0; i < GL_dump_frame_count; i++) {
        char name[32];
        snprintf(name, sizeof(name), "frm%04d.tga", GL_dump_frame_number);
        GL_dump_frame_number++;
        cfile *fp = cf_open(name, "wb", CFILE_NORMAL, CF_TYPE_DATA);
        if (!fp) {
            continue;
        }
        cf_write(header, 1, OGL_TGA_HEADER_SIZE, fp);
        cf_write(GL_dump_buffer + (size_t)i * (size_t)GL_dump_frame_size, GL_dump_frame_size, 1, fp);
        cf_close(fp);
    }
    GL_dump_frame_count = 0;
}

void gr_opengl_dump_frame_start(int first_frame, int frames_per_batch)
{
    if (GL_dumping) {
        return;
    }
    GL_dumping = 1;
    GL_dump_frame_number = first_frame;
    GL_dump_frame_count = 0;
    GL_dump_batch_size = (frames_per_batch < 1) ? 1 : frames_per_batch;
    GL_dump_frame_size = gr_screen.max_w * gr_screen.max_h * 3;
    if (!GL_dump_buffer) {
        GL_dump_buffer = static_cast<ubyte *>(mem_alloc((size_t)GL_dump_batch_size * (size_t)GL_dump_frame_size));
    }
}

void gr_opengl_dump_frame()
{
    if (!GL_dumping || !GL_dump_buffer) {
        return;
    }
    // The frame call keeps the last finished frame in its place of the batch.
    ubyte *slot = GL_dump_buffer + (size_t)GL_dump_frame_count * (size_t)GL_dump_frame_size;
    const ubyte *pixels = opengl_map_last_frame();
    if (pixels) {
        const size_t count = (size_t)gr_screen.max_w * (size_t)gr_screen.max_h;
        for (size_t i = 0; i < count; i++) {
            memcpy(slot + i * 3, pixels + i * 4, 3);
        }
        opengl_unmap_last_frame();
    } else {
        memset(slot, 0, (size_t)GL_dump_frame_size);
    }
    GL_dump_frame_count++;
    if (GL_dump_frame_count >= GL_dump_batch_size) {
        opengl_flush_frame_dump();
    }
}

void gr_opengl_dump_frame_stop()
{
    if (!GL_dumping) {
        return;
    }
    opengl_flush_frame_dump();
    GL_dumping = 0;
    GL_dump_buffer = static_cast<ubyte *>(mem_free(GL_dump_buffer));
}

// ---------------------------------------------------------------------------
// Region read

// The top-left w x h pixels of the last finished frame in the region read's
// layout (see the header).
static void opengl_get_front_region(int w, int h, ubyte *data)
{
    // The next flips keep their frames for the reads that follow this one.
    GL_front_read_flips = OGL_FRONT_READ_KEEP_FLIPS;
    const ubyte *pixels = opengl_map_last_frame();
    if (!pixels) {
        return;
    }
    const int screen_w = gr_screen.max_w;
    for (int y = 0; y < h; y++) {
        // Region row 0 is the bottom of the top h rows of the screen.
        const ubyte *src = pixels + ((size_t)(gr_screen.max_h - h + y) * (size_t)screen_w) * 4;
        for (int x = 0; x < w; x++) {
            const ubyte *p = src + (size_t)x * 4;
            const size_t at = (size_t)y * (size_t)w + (size_t)x;
            if (gr_screen.bits_per_pixel == 16) {
                const int word = ((p[3] >= 128) ? 0x8000 : 0) | (((p[2] * 31 + 127) / 255) << 10) |
                                 (((p[1] * 31 + 127) / 255) << 5) | ((p[0] * 31 + 127) / 255);
                data[at * 2] = (ubyte)(word & 0xFF);
                data[at * 2 + 1] = (ubyte)(word >> 8);
            } else {
                data[at * 4] = p[2];
                data[at * 4 + 1] = p[1];
                data[at * 4 + 2] = p[0];
                data[at * 4 + 3] = p[3];
            }
        }
    }
    opengl_unmap_last_frame();
}

void gr_opengl_get_region(int front, int w, int h, ubyte *data)
{
    if (!data || w < 1 || h < 1) {
        return;
    }
    if (gr_screen.bits_per_pixel != 16 && gr_screen.bits_per_pixel != 32) {
        return;
    }
    if (front) {
        if (w > gr_screen.max_w || h > gr_screen.max_h) {
            return;
        }
        opengl_get_front_region(w, h, data);
        return;
    }
    glReadBuffer(GL_BACK);
    opengl_set_state(OGL_TEXTURE_NEAREST_MIN, OGL_BLEND_NONE, OGL_ZBUFF_NONE);
    const int gl_y = gr_screen.max_h - h;
    if (gr_screen.bits_per_pixel == 16) {
        glReadPixels(0, gl_y, w, h, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, data);
    } else {
        glReadPixels(0, gl_y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, data);
    }
}

int Screenshot_num = -1;

static const int SCREENSHOT_MAX = 9999;

void gr_save_next_screenshot()
{
    if (Screenshot_num < 0) {
        const uint stored = settings_read_uint(nullptr, "ScreenshotNum", 0);
        // A number the name cannot hold starts the count again.
        Screenshot_num = stored <= (uint)SCREENSHOT_MAX ? (int)stored : 0;
    }
    char name[32];
    snprintf(name, sizeof(name), "screen%.4i", Screenshot_num);
    Screenshot_num++;
    if (Screenshot_num > SCREENSHOT_MAX) {
        Warning("Screenshot count has reached max of 9999. Resetting to 0.\n");
        Screenshot_num = 0;
    }
    if (gr_screen.gf_screenshot) {
        gr_screen.gf_screenshot(name);
    }
    settings_write_uint(nullptr, "ScreenshotNum", (uint)Screenshot_num);
}
