// MVE movies: mve_open and mvefile_play_chunk over the whole file with the
// player's real handlers and decoders behind them. Drawing goes to the
// tests' recording renderer (no display); the audio frames of opcode 8 go to
// a handler of the harness that runs the DPCM decompressor into a buffer of
// exactly the size the player gives it, since the null sound device is not
// opened here.
//
// Input: the file itself.
//
// What must hold: no read outside the chunk buffer, the segment or the
// frames, and no write outside the frames, the display buffer or the
// palette (the sanitizers watch them); the decompressor writes no more than
// length + 4 bytes; the movie ends.
#include "fuzz_util.h"

#include "bmpman/bmpman.h"
#include "cutscene/mvedecode.h"
#include "cutscene/mveplayer.h"
#include "graphics/2d.h"
#include "support/recording_renderer.h"
#include "cutscene/mveplayer_internal.h"

#include <string>
#include <vector>

namespace {

bool fuzz_audio(const ubyte *data, int length, int)
{
    const int frame_length = mve_get_ushort(data + 4);
    std::vector<short> out((size_t)(frame_length + 4) / 2 + 1);
    const int bytes = mve_audio_decompress(out.data(), data, length);
    fuzz_check(bytes >= 0 && bytes <= frame_length + 4, "the decompressor wrote past its frame");
    return true;
}

void setup()
{
    fuzz_init();
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    gr_screen.rendering_to_texture = -1;
    recording_renderer::install();
    Texture_pixel_format.red = {5, 10, 8, 0x7c00};
    Texture_pixel_format.green = {5, 5, 8, 0x03e0};
    Texture_pixel_format.blue = {5, 0, 8, 0x001f};
    Texture_pixel_format.alpha = {1, 15, 255, 0x8000};
    Mve_handlers[MVE_OP_AUDIO_FRAME] = fuzz_audio;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        setup();
        ready = true;
    }
    // The root folder of the write location is searched first.
    fuzz_write_file(fuzz_user_dir() + "/fuzz.mve", data, size);
    mvestream *stream = mve_open("fuzz");
    if (stream) {
        mve_init();
        for (int chunks = 0; chunks < 100000 && mve_playing; chunks++) {
            if (!mvefile_play_chunk(stream)) {
                break;
            }
            recording_renderer::clear();
        }
        mve_shutdown();
        mve_close(stream);
    }
    fuzz_check(fuzz_open_file_count() == 0, "a movie file was left open");
    return 0;
}
