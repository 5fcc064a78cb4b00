// Animations: an ".ani" file, or an ".eff" descriptor with its frame images,
// in the user's maps folder.
// - ".ani": loaded in memory (mapped) or streamed; every frame decoded at the
//   depth the input picks (translated, or as palette indices), as bitmaps,
//   and played from a start frame the input picks (the player seeks through
//   the key frames); then loaded through the bitmap manager (at the low-memory
//   mode the input picks) with every frame locked.
// - ".eff": the descriptor loaded through the bitmap manager, its frames
//   (one image written under the names of the first frames in each format)
//   locked.
//
// Input: one mode byte (bit 0: ".eff"; bit 1: streamed; bits 2-3: depth 8,
// 16, 24 or 32; bit 4: translate through the palette table; bit 5: palette
// indices; bits 6-7: low-memory mode), one byte (start frame for the
// player, frames it advances), then for ".ani" the file; for ".eff" a 16-bit
// length, the descriptor, and the frame image.
//
// What must hold: no read or write outside the packed frames or the frame
// buffers (the sanitizers watch them); a decoder gives at most the frame
// count of frames; loaded animations report the header's sizes and counts;
// references and instances are all returned at the end.
#include "fuzz_bmpman.h"
#include "fuzz_util.h"

#include "anim/animplay.h"
#include "anim/packunpack.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const int DEPTHS[] = {8, 16, 24, 32};
const int LOW_MEM[] = {BM_LOW_MEM_NORMAL, BM_LOW_MEM_HALF, BM_LOW_MEM_FIRST_ONLY, BM_LOW_MEM_NORMAL};
const char *const IMAGE_EXTS[] = {".pcx", ".tga", ".dds", ".jpg"};
// Frame images written for a descriptor (the rest are missing).
const int EFF_FRAMES = 3;
// Larger frames are left to the header checks: a few bytes of runs can
// describe them, and the buffers they need are memory, not a fault.
const int64_t MAX_PIXELS = 1024 * 1024;

struct options {
    bool eff;
    bool streamed;
    int depth;
    int translate;
    int keep_index;
    int low_mem;
    int start_frame;
    int steps;
};

// Every frame of a loaded animation, through a decoder.
void decode_frames(anim *a, const options &opt)
{
    anim_instance *inst = anim_start_frame_decoding(a, opt.depth);
    if (!inst) {
        return;
    }
    fuzz_check(inst->frame_bytes == a->width * a->height * (opt.depth / 8), "a frame buffer has another size");
    int frames = 0;
    while (anim_get_next_frame(inst, opt.translate, opt.keep_index, opt.depth)) {
        frames++;
        fuzz_check(frames <= a->total_frames, "a decoder gave more frames than the animation has");
    }
    fuzz_check(anim_get_next_frame(inst, opt.translate, opt.keep_index, opt.depth) == nullptr,
               "a decoder went on after its end");
    anim_stop_frame_decoding(inst);

    // As bitmaps, the way the interface screens take them.
    inst = anim_start_frame_decoding(a, 16);
    if (!inst) {
        return;
    }
    inst->eight_bit = opt.keep_index;
    for (int i = 0; i <= a->total_frames; i++) {
        const int handle = anim_get_next_frame_bitmap(inst);
        if (handle < 0) {
            break;
        }
        bm_release(handle);
    }
    anim_stop_frame_decoding(inst);
}

// Played from a start frame on, a few steps.
void play(anim *a, const options &opt)
{
    if (a->total_frames < 1) {
        return;
    }
    anim_play_struct aps;
    anim_play_init(&aps, a, 0, 0);
    aps.start_at = opt.start_frame % a->total_frames;
    aps.framerate_independent = opt.start_frame & 1;
    aps.looped = (opt.start_frame >> 1) & 1;
    aps.ping_pong = (opt.start_frame >> 2) & 1;
    anim_instance *inst = anim_play(&aps);
    if (!inst) {
        return;
    }
    for (int i = 0; i < opt.steps; i++) {
        anim_show_next_frame(inst, 0.05f * (float)(i + 1));
    }
    anim_release_instance(inst);
}

void load_ani(const options &opt)
{
    anim *a = anim_load("fuzzani.ani", opt.streamed ? 1 : 0);
    if (a) {
        fuzz_check(a->width > 0 && a->height > 0 && a->total_frames > 0, "a loaded animation has no frames");
        if ((int64_t)a->width * a->height <= MAX_PIXELS) {
            decode_frames(a, opt);
            play(a, opt);
        }
        fuzz_check(a->instance_count == 0, "an animation keeps instances after they all ended");
        fuzz_check(anim_free(a) == 0, "an animation is not freed with its last reference");
    }
}

void lock_frames(const char *name, const options &opt)
{
    int nframes = 0, fps = 0;
    bm_set_low_mem(opt.low_mem);
    const int first = bm_load_animation(name, &nframes, &fps, 1, CF_TYPE_ANY);
    bm_set_low_mem(BM_LOW_MEM_NORMAL);
    if (first < 0) {
        return;
    }
    fuzz_check(nframes >= 1 && nframes <= BM_MAX_ANIM_FRAMES, "an animation loaded with a bad frame count");
    const ubyte flags = opt.keep_index ? BMP_AABITMAP : BMP_TEX_XPARENT;
    for (int i = 0; i < nframes; i++) {
        int w = 0, h = 0;
        bm_get_info(first + i, &w, &h);
        if ((int64_t)w * h > MAX_PIXELS) {
            continue;
        }
        bitmap *bmp = bm_lock(first + i, (ubyte)opt.depth, flags);
        if (bmp) {
            fuzz_check(bmp->w == w && bmp->h == h, "a locked frame has another size than its header");
            bm_unlock(first + i);
        }
    }
    bm_release(first);
    bm_unload(first);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    gr_stub_init();
    gr_screen.gf_bm_lock = fuzz_bm_lock;
    gr_screen.bits_per_pixel = 16;
    gr_screen.bytes_per_pixel = 2;
    Cmdline_jpgtga = 1;
    // A descriptor that does not parse is refused, not fatal.
    Cmdline_noparseerrors = 1;
    Bm_dxt_supported = 1;
    bm_init();
    anim_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const int play_byte = in.byte();
    options opt;
    opt.eff = (mode & 1) != 0;
    opt.streamed = (mode & 2) != 0;
    opt.depth = DEPTHS[(mode >> 2) & 3];
    opt.translate = (mode >> 4) & 1;
    opt.keep_index = (mode >> 5) & 1;
    opt.low_mem = LOW_MEM[(mode >> 6) & 3];
    opt.start_frame = play_byte & 0x3F;
    opt.steps = 1 + (play_byte >> 6) * 4;

    const std::string maps = fuzz_user_dir() + "/data/maps/";
    if (!opt.eff) {
        const std::string file = in.rest();
        fuzz_write_file(maps + "fuzzani.ani", file.data(), file.size());
        fuzz_rebuild_index();
        try {
            load_ani(opt);
            lock_frames("fuzzani", opt);
        } catch (const fuzz_fatal &) {
            bm_unload_all();
        }
        fuzz_remove_file(maps + "fuzzani.ani");
        return 0;
    }

    const std::string descriptor = in.take(in.u16());
    const std::string image = in.rest();
    fuzz_write_file(maps + "fuzzeff.eff", descriptor.data(), descriptor.size());
    for (int i = 0; i < EFF_FRAMES; i++) {
        for (const char *ext : IMAGE_EXTS) {
            fuzz_write_file(maps + "fuzzeff_000" + std::to_string(i) + ext, image.data(), image.size());
        }
    }
    fuzz_rebuild_index();
    try {
        lock_frames("fuzzeff", opt);
    } catch (const fuzz_fatal &) {
        bm_unload_all();
    }
    fuzz_remove_file(maps + "fuzzeff.eff");
    for (int i = 0; i < EFF_FRAMES; i++) {
        for (const char *ext : IMAGE_EXTS) {
            fuzz_remove_file(maps + "fuzzeff_000" + std::to_string(i) + ext);
        }
    }
    return 0;
}
