/*
 * ".ani" animations in memory and the decoding of their packed frames.
 *
 * An animation (anim) is one ".ani" file loaded: header, palette, key-frame
 * table and the packed frames, held in memory, memory-mapped, or streamed
 * from the open file through a 4096-byte window. A decoder (anim_instance)
 * walks its frames one after another, each drawn over the previous one, into
 * a frame buffer of 8, 16, 24 or 32 bits per pixel.
 *
 * Invariants callers rely on:
 * - Every byte the decoders read lies within the data_size bytes of packed
 *   frames; a frame that would need more fails instead.
 * - Runs never write past the width x height pixels of the frame buffer.
 * - An animation counts its playing instances and decoders (instance_count)
 *   and must outlive them.
 * - Main thread only.
 */
#ifndef ANIM_PACKUNPACK_H
#define ANIM_PACKUNPACK_H

#include "globalincs/pstypes.h"

struct cfile;
struct color;
struct vec3d;

#define ANI_STREAM_CACHE_SIZE 4096
#define ANI_MAX_NAME_CHARS 127

// anim.flags
#define ANF_MEM_MAPPED 0x01     // packed frames memory-mapped from the file
#define ANF_STREAMED 0x02       // packed frames read through the window
#define ANF_XLATE_SET 0x04      // cleared whenever the translation is reset
#define ANF_ALL_KEYFRAMES 0x08  // every frame is a key frame

// Packing methods (first byte of a packed frame).
#define PACKING_METHOD_RLE 0         // escape 238 runs, 254 keeps the pixel
#define PACKING_METHOD_RLE_KEY 1     // escape 238 runs, every pixel drawn
#define PACKING_METHOD_STD_RLE 2     // high-bit runs, 254 keeps the pixel
#define PACKING_METHOD_STD_RLE_KEY 3  // high-bit runs, every pixel drawn

#define PACKER_CODE 238         // methods 0 and 1: a run follows
#define TRANSPARENT_INDEX 254   // delta methods: the pixel keeps its value
#define STD_RLE_CODE 0x80       // methods 2 and 3: a byte b >= 0x80 starts a run of b - 0x80

// One key frame: its frame number (counting from 1) and the offset of its
// packed data from the start of the packed frames.
struct key_frame {
    int frame_num;
    int offset;
};

// One loaded ".ani" animation.
struct anim {
    anim *next;  // list of loaded animations, newest first
    char name[ANI_MAX_NAME_CHARS + 1];  // with ".ani"
    ubyte packer_code;
    int width, height;
    int total_frames;
    int instance_count;  // playing instances and decoders
    int ref_count;
    float time;  // total_frames / fps seconds
    int num_keys;
    key_frame *keys;  // num_keys entries, or null
    ubyte palette[768];
    ubyte palette_translation[256];
    ubyte *data;  // first packed frame in memory (mapped or read), null when streamed
    int data_size;  // bytes of packed frames
    cfile *cfile_ptr;  // second handle kept open when mapped or streamed
    int version;
    int fps;
    ubyte xparent_r, xparent_g, xparent_b;
    int flags;  // ANF_*
    int screen_sig;  // gr_screen.signature when the translation was last reset
    int file_offset;  // offset of the packed frames in the file, -1 when read into memory
    int cache_file_offset;  // file offset of the streaming window, -1 when empty
    int cache_size;         // bytes valid in the window
    ubyte *cache;           // ANI_STREAM_CACHE_SIZE + 2 bytes when streamed
};

// One playing copy of an animation, or a decoder of its frames.
struct anim_instance {
    anim_instance *next, *prev;  // ring of playing or of free records
    int x, y;
    vec3d *world_pos;  // or null
    float radius;
    int frame_num;       // current frame, -1 before the first
    int last_frame_num;
    anim *parent;
    ubyte *data;       // position in memory data
    int file_offset;   // position of a streamed animation, -1 none
    ubyte *frame;      // frame buffer, null when not playing
    int frame_bytes;   // size of the frame buffer
    float time;        // elapsed seconds
    int start_at, stop_at;
    int framerate_independent;
    int skip_frames;
    int looped;
    int ping_pong;
    int stop_now;
    int last_bitmap;  // handle of the shown frame, -1 none
    int screen_id;
    color *aa_color;  // frames as coverage in this colour, or null
    int direction;    // ANIM_DIRECT_*
    int paused;
    int loop_count;
    int xlate_pal;    // translate through the palette table
    int eight_bit;    // anim_get_next_frame_bitmap decodes 8-bit frames
};

// Identity palette translation (entry i holds i); clears ANF_XLATE_SET.
void anim_reset_palette_xlate(anim *ptr);
// Resets the translation when gr_screen.signature changed since the
// animation last saw it, and remembers the new signature.
void anim_check_palette(anim_instance *inst);

// A decoder positioned before frame 0 with a zeroed frame buffer of
// width x height x bpp / 8 bytes; null when the animation has no data or bpp
// is not 8, 16, 24 or 32. Counts one more instance on the animation.
anim_instance *anim_start_frame_decoding(anim *ptr, int bpp);
// Frees the decoder and its frame buffer; counts it off the animation.
void anim_stop_frame_decoding(anim_instance *inst);
// Decodes the next frame into the decoder's buffer and returns the buffer;
// null after the last frame (and on every later call) or when the frame
// cannot be decoded. translate: through the palette table; keep_index:
// store palette indices (8 or 16 bits) instead of colours.
ubyte *anim_get_next_frame(anim_instance *inst, int translate, int keep_index, int bpp);
// Decodes the next frame into a bitmap made from the decoder's buffer (8 bits
// when eight_bit is set, else 16 bits in the texture format); the handle, or
// -1 at the end.
int anim_get_next_frame_bitmap(anim_instance *inst);

// Unpacks the frame at data (its first byte the method) over frame; pixel
// count width x height; xlate a translation table or null. Returns the
// position after the frame, or null when it cannot be unpacked. Only bytes of
// the instance's animation data are read.
ubyte *anim_unpack_frame(anim_instance *inst, ubyte *data, ubyte *frame, int size, const ubyte *xlate,
                         int keep_index, int bpp);
// The same for a streamed animation from the instance's file offset through
// the window; returns the file offset after the frame, or -1.
int anim_unpack_frame_streamed(anim_instance *inst, ubyte *frame, int size, const ubyte *xlate, int keep_index,
                               int bpp);
// Converts one palette index and stores it count times; returns the
// bytes written.
int anim_write_run(anim_instance *inst, ubyte *dest, ubyte index, int count, int keep_index, int bpp);

#endif
