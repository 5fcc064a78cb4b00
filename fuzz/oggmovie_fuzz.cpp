// Ogg Theora movies: movie_ogg_open over an Ogg file (stream discovery, the
// three headers of each stream, the picture checks), then movie_ogg_close.
//
// Input: the file itself.
//
// What must hold: a file that opens has a Theora stream with three headers,
// a 4:2:0 picture of at most 640 x 480 without offsets, and at most two
// audio channels; whatever the file, closing frees everything and closes it
// (the sanitizers watch the libraries' buffers).
#include "fuzz_util.h"

#include "cutscene/oggplayer.h"
#include "sound/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_init();
    // Audio streams are set up as with sound on (no device is needed to
    // open a movie).
    Sound_enabled = 1;
    fuzz_write_file(fuzz_user_dir() + "/fuzz.ogg", data, size);
    movie_ogg *movie = movie_ogg_open("fuzz");
    if (movie) {
        const theora_info &ti = movie->theora_info;
        fuzz_check(movie->theora_headers == 3, "a movie opened without three Theora headers");
        fuzz_check(ti.pixelformat == OC_PF_420 && ti.offset_x == 0 && ti.offset_y == 0, "a refused picture opened");
        fuzz_check(ti.frame_width <= 640 && ti.frame_height <= 480, "a picture above 640 x 480 opened");
        fuzz_check(movie->vorbis_headers == 0 || (movie->vorbis_headers == 3 && movie->vorbis_info.channels <= 2),
                   "audio opened with more than two channels or missing headers");
        movie_ogg_close(movie);
    }
    Sound_enabled = 0;
    fuzz_check(fuzz_open_file_count() == 0, "a movie file was left open");
    return 0;
}
