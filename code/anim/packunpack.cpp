/*
 * Decodes run-length packed animation frames into pixel buffers, either from memory or through the
 * streaming window. anim_start_frame_decoding makes an instance with its own frame buffer,
 * anim_get_next_frame advances it one frame per call, and anim_stop_frame_decoding frees it. Both
 * sources feed one decoder through anim_byte_source, and the instance keeps the read position
 * between calls. Frames must be decoded in order into the same buffer, because delta frames write
 * only the pixels that change. The palette translation table belongs to the animation, so all its
 * instances share it.
 */
#include "anim/packunpack.h"

#include "anim/animplay.h"
#include "bmpman/bmpman.h"
#include "graphics/2d.h"

// Makes the table the identity, so that every index translates to itself, and clears the flag to
// match.
void anim_reset_palette_xlate(anim *ptr)
{
    if (!ptr) {
        return;
    }
    for (int i = 0; i < 256; i++) {
        ptr->palette_translation[i] = (ubyte)i;
    }
    ptr->flags &= ~ANF_XLATE_SET;
}

// Resets the translation when the screen signature differs from the one stored in the animation.
// The new signature is stored at once, so the reset happens once per change, whichever instance
// notices it first.
void anim_check_palette(anim_instance *inst)
{
    if (!inst || !inst->parent) {
        return;
    }
    anim *ptr = inst->parent;
    if (ptr->screen_sig != gr_screen.signature) {
        ptr->screen_sig = gr_screen.signature;
        anim_reset_palette_xlate(ptr);
    }
}

static bool anim_bpp_valid(int bpp)
{
    return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Bytes of a width x height frame at bpp, or -1 when it does not fit an int.
static int anim_frame_bytes(const anim *ptr, int bpp)
{
    // Computed in 64 bits so that the range test sees the true product; 640 x 480 at 16 bpp gives
    // 640 * 480 * 2 = 614400.
    const long long bytes = (long long)ptr->width * ptr->height * (bpp / 8);
    return (ptr->width < 1 || ptr->height < 1 || bytes > 0x7FFFFFFF) ? -1 : (int)bytes;
}

anim_instance *anim_start_frame_decoding(anim *ptr, int bpp)
{
    if (!ptr || !anim_bpp_valid(bpp)) {
        return nullptr;
    }
    const bool streamed = (ptr->flags & ANF_STREAMED) != 0;
    // A streamed animation needs a file offset and its cache window, one in memory needs its data.
    if (streamed ? (ptr->file_offset < 0 || !ptr->cache) : !ptr->data) {
        return nullptr;
    }
    const int bytes = anim_frame_bytes(ptr, bpp);
    if (bytes < 1) {
        return nullptr;
    }
    ubyte *frame = (ubyte *)mem_alloc((size_t)bytes, 1);
    if (!frame) {
        return nullptr;
    }
    // Delta frames leave skipped pixels as they are, so the buffer has to start with known
    // contents.
    memset(frame, 0, (size_t)bytes);

    anim_instance *inst = (anim_instance *)mem_alloc(sizeof(anim_instance));
    memset(inst, 0, sizeof(*inst));
    inst->parent = ptr;
    // anim_get_next_frame increments before decoding, so -1 makes the first frame number 0.
    inst->frame_num = -1;
    inst->last_frame_num = -1;
    inst->data = streamed ? nullptr : ptr->data;
    inst->file_offset = streamed ? ptr->file_offset : -1;
    inst->frame = frame;
    inst->frame_bytes = bytes;
    inst->last_bitmap = -1;
    inst->xlate_pal = 1;
    // Counted until anim_stop_frame_decoding; anim_free refuses to free the animation while
    // instances remain.
    ptr->instance_count++;
    return inst;
}

// Only for instances from anim_start_frame_decoding: the record itself is freed rather than put
// into the free ring, so inst must not be used afterwards. The buffer and the parent's count are
// handled before the record is cleared, since both are reached through it.
void anim_stop_frame_decoding(anim_instance *inst)
{
    if (!inst) {
        return;
    }
    mem_free(inst->frame);
    if (inst->parent) {
        inst->parent->instance_count--;
    }
    memset(inst, 0, sizeof(*inst));
    mem_free(inst);
}

// Returns the instance's own buffer, which the next call overwrites and anim_stop_frame_decoding
// frees. Null means the end of the animation or a failure.
ubyte *anim_get_next_frame(anim_instance *inst, int translate, int keep_index, int bpp)
{
    if (!inst || !inst->parent || !inst->frame) {
        return nullptr;
    }
    anim *ptr = inst->parent;
    const bool streamed = anim_instance_is_streamed(inst) != 0;
    if (streamed ? inst->file_offset < 0 : !inst->data) {
        return nullptr;
    }

    inst->frame_num++;
    // With 10 frames, calls 1 to 10 decode frames 0 to 9 and the 11th ends here. A streamed
    // instance gets its offset set back to the first packed frame; one in memory loses its data
    // pointer, so later calls return null at the check above.
    if (inst->frame_num >= ptr->total_frames) {
        if (streamed) {
            inst->file_offset = ptr->file_offset;
        } else {
            inst->data = nullptr;
        }
        return nullptr;
    }

    anim_check_palette(inst);

    const int bytes = anim_bpp_valid(bpp) ? anim_frame_bytes(ptr, bpp) : -1;
    // The buffer was sized for the depth given at the start, so a deeper one is refused: 100 x 50
    // begun at 16 bpp has 10000 bytes, while 32 bpp needs 20000.
    if (bytes < 1 || bytes > inst->frame_bytes) {
        return nullptr;
    }
    const ubyte *xlate = translate ? ptr->palette_translation : nullptr;
    const int pixels = ptr->width * ptr->height;
    if (streamed) {
        const int next = anim_unpack_frame_streamed(inst, inst->frame, pixels, xlate, keep_index, bpp);
        // The position is stored even on failure: -1 here, or null for memory, makes later calls
        // stop early instead of decoding from the middle of a frame.
        inst->file_offset = next;
        if (next < 0) {
            return nullptr;
        }
    } else {
        ubyte *next = anim_unpack_frame(inst, inst->data, inst->frame, pixels, xlate, keep_index, bpp);
        inst->data = next;
        if (!next) {
            return nullptr;
        }
    }
    return inst->frame;
}

// Decodes the next frame and returns a new bitmap handle, or -1 at the end or on failure.
int anim_get_next_frame_bitmap(anim_instance *inst)
{
    if (!inst || !inst->parent) {
        return -1;
    }
    const int bpp = inst->eight_bit ? 8 : 16;
    if (!inst->eight_bit) {
        bm_select_texture_format();
    }
    ubyte *frame = anim_get_next_frame(inst, 1, 0, bpp);
    // Selected again before the result is tested, so a failed decode does not leave the texture
    // format in force.
    if (!inst->eight_bit) {
        bm_select_screen_format();
    }
    if (!frame) {
        return -1;
    }
    const int handle = bm_create(bpp, inst->parent->width, inst->parent->height, frame, 0);
    if (handle >= 0) {
        bm_unload(handle, 0);
    }
    return handle;
}

// ---------------------------------------------------------------------------
// Pixel conversion

// One pixel of index at bpp into out; returns its size in bytes.
static int anim_convert_pixel(const anim *ptr, ubyte index, const ubyte *xlate, int keep_index, int bpp, ubyte *out)
{
    const int bytes = bpp / 8;
    // Clears four bytes whatever the depth, so out must have room for four even when the pixel is
    // smaller.
    memset(out, 0, 4);
    if (keep_index) {
        // The index as a value of the pixel's width.
        out[0] = index;
        return bytes;
    }
    if (bpp == 8) {
        return bytes;
    }
    const int c = xlate ? xlate[index] : index;
    const ubyte r = ptr->palette[c * 3], g = ptr->palette[c * 3 + 1], b = ptr->palette[c * 3 + 2];
    // Transparency is decided by the translated colour, not by the index: every palette entry with
    // the transparent colour counts. Such a pixel gets alpha 0 at 16 bpp and stays all zero at 24
    // and 32 bpp.
    const bool transparent = (r == ptr->xparent_r && g == ptr->xparent_g && b == ptr->xparent_b);
    if (bpp < 24) {
        const ushort value = transparent ? bm_pack_16(0, 255, 0, 0) : bm_pack_16(r, g, b, 255);
        memcpy(out, &value, 2);
        return bytes;
    }
    if (!transparent) {
        out[0] = b;
        out[1] = g;
        out[2] = r;
        if (bpp == 32) {
            out[3] = 255;
        }
    }
    return bytes;
}

// Converts the pixel once and repeats it, returning the bytes written: 5 pixels at 16 bpp give 10.
// The caller must provide room for count pixels at dest.
static int anim_write_run_xlate(anim_instance *inst, ubyte *dest, ubyte index, int count, const ubyte *xlate,
                                int keep_index, int bpp)
{
    if (!inst || !inst->parent || !dest || count < 1 || !anim_bpp_valid(bpp)) {
        return 0;
    }
    ubyte pixel[4];
    const int bytes = anim_convert_pixel(inst->parent, index, xlate, keep_index, bpp, pixel);
    for (int i = 0; i < count; i++) {
        memcpy(dest + (size_t)i * bytes, pixel, (size_t)bytes);
    }
    return bytes * count;
}

// Here the instance's xlate_pal chooses the table, whereas the frame decoder is handed its table
// by the caller.
int anim_write_run(anim_instance *inst, ubyte *dest, ubyte index, int count, int keep_index, int bpp)
{
    const ubyte *xlate = (inst && inst->parent && inst->xlate_pal) ? inst->parent->palette_translation : nullptr;
    return anim_write_run_xlate(inst, dest, index, count, xlate, keep_index, bpp);
}

// ---------------------------------------------------------------------------
// Unpacking

// Where the packed bytes of one frame come from: memory bounded by the end
// of the animation's data, or the streaming window.
struct anim_byte_source {
    anim_instance *inst;
    const ubyte *ptr;  // memory: next byte
    const ubyte *end;  // memory: one past the last byte
    int consumed;      // streamed: bytes taken from the instance's file offset
    bool streamed;
};

static bool anim_next_byte(anim_byte_source *src, int *out)
{
    if (src->streamed) {
        // The instance's file offset stays put while a frame is decoded; consumed is the distance
        // from it, and the caller advances the offset once the frame is complete.
        const int value = anim_instance_get_byte(src->inst, src->consumed);
        if (value < 0) {
            return false;
        }
        src->consumed++;
        *out = value;
        return true;
    }
    if (src->ptr >= src->end) {
        return false;
    }
    *out = *src->ptr++;
    return true;
}

// Decodes one frame from src over frame (size pixels). False when the data
// runs out or the method is unknown.
static bool anim_unpack(anim_byte_source *src, ubyte *frame, int size, const ubyte *xlate, int keep_index, int bpp)
{
    anim_instance *inst = src->inst;
    if (!frame || size < 0 || !anim_bpp_valid(bpp)) {
        return false;
    }
    const int bytes = bpp / 8;
    // Only the instance's own buffer has a known size; for another buffer the caller must ensure
    // that it holds size pixels.
    if (frame == inst->frame && (long long)size * bytes > inst->frame_bytes) {
        return false;
    }
    int method;
    if (!anim_next_byte(src, &method)) {
        return false;
    }
    if (method < PACKING_METHOD_RLE || method > PACKING_METHOD_STD_RLE_KEY) {
        return false;
    }
    // In delta methods TRANSPARENT_INDEX means "keep the previous frame's pixel"; in key frames it
    // is written like any other index.
    const bool delta = (method == PACKING_METHOD_RLE || method == PACKING_METHOD_STD_RLE);
    const bool escape_runs = (method == PACKING_METHOD_RLE || method == PACKING_METHOD_RLE_KEY);

    int done = 0;
    while (done < size) {
        int code, value, count;
        if (!anim_next_byte(src, &code)) {
            return false;
        }
        if (escape_runs) {
            // The byte after PACKER_CODE is the run length less one. Values 0 and 1 stand for one
            // or two literal PACKER_CODE pixels with no value byte; 2 or more is followed by the
            // value, so 2 gives three copies.
            if (code == PACKER_CODE) {
                int n;
                if (!anim_next_byte(src, &n)) {
                    return false;
                }
                if (n >= 2) {
                    if (!anim_next_byte(src, &value)) {
                        return false;
                    }
                } else {
                    value = PACKER_CODE;
                }
                count = n + 1;
            } else {
                value = code;
                count = 1;
            }
        } else if (code >= STD_RLE_CODE) {
            if (!anim_next_byte(src, &value)) {
                return false;
            }
            // A count of zero writes nothing but has consumed two bytes, so the loop still ends
            // when the data runs out.
            count = code - STD_RLE_CODE;
        } else {
            value = code;
            count = 1;
        }
        // Cuts a run that passes the end of the frame: with size 100 and 98 done, a run of 5
        // writes 2 pixels.
        if (count > size - done) {
            count = size - done;
        }
        if (!(delta && value == TRANSPARENT_INDEX)) {
            anim_write_run_xlate(inst, frame + (size_t)done * bytes, (ubyte)value, count, xlate, keep_index, bpp);
        }
        done += count;
    }
    return true;
}

// Returns the start of the next frame, or null on failure, when pixels already decoded stay in the
// buffer. After the last frame the result may equal the end of the data, which is refused as a
// starting point.
ubyte *anim_unpack_frame(anim_instance *inst, ubyte *data, ubyte *frame, int size, const ubyte *xlate,
                         int keep_index, int bpp)
{
    if (!inst || !inst->parent || !inst->parent->data || !data) {
        return nullptr;
    }
    anim *ptr = inst->parent;
    const ubyte *begin = ptr->data;
    const ubyte *end = ptr->data + ptr->data_size;
    if (data < begin || data >= end) {
        return nullptr;
    }
    anim_byte_source src = {inst, data, end, 0, false};
    if (!anim_unpack(&src, frame, size, xlate, keep_index, bpp)) {
        return nullptr;
    }
    return data + (src.ptr - data);
}

// Returns the offset of the next frame and leaves the instance's own offset unchanged; storing the
// result is up to the caller.
int anim_unpack_frame_streamed(anim_instance *inst, ubyte *frame, int size, const ubyte *xlate, int keep_index,
                               int bpp)
{
    if (!anim_instance_is_streamed(inst) || inst->file_offset < 0) {
        return -1;
    }
    anim_byte_source src = {inst, nullptr, nullptr, 0, true};
    if (!anim_unpack(&src, frame, size, xlate, keep_index, bpp)) {
        return -1;
    }
    return inst->file_offset + src.consumed;
}
