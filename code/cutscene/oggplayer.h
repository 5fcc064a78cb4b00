/*
 * The Ogg Theora movie player: a Theora video stream and an optional Vorbis
 * audio stream from one Ogg file, shown full screen with the sound on its
 * own OpenAL source.
 *
 * Invariants callers rely on:
 * - Only 4:2:0 pictures without picture offsets, at most 640 x 480, open.
 * - Audio with more than two channels is dropped; with sound off a movie
 *   opens without audio.
 * - One movie plays at a time, on the main thread; movie_ogg_play blocks
 *   until the movie ends or a skip key (Escape, Enter, space) is read after
 *   a shown frame.
 */
#ifndef CUTSCENE_OGGPLAYER_H
#define CUTSCENE_OGGPLAYER_H

#include "globalincs/pstypes.h"

#include <ogg/ogg.h>
#include <theora/theora.h>
#include <vorbis/codec.h>

struct cfile;

// One open movie.
struct movie_ogg {
    cfile *file;
    ubyte theora_headers;  // 0 no Theora stream, else headers read (1-3)
    ubyte vorbis_headers;  // 0 no audio, else headers read (1-3)
    ogg_sync_state sync;
    ogg_page page;
    ogg_packet packet;
    ogg_stream_state vorbis_stream;
    ogg_stream_state theora_stream;
    ::theora_info theora_info;
    ::theora_comment theora_comment;
    theora_state theora_decoder;
    ::vorbis_info vorbis_info;
    vorbis_dsp_state vorbis_dsp;
    ::vorbis_block vorbis_block;
    ::vorbis_comment vorbis_comment;
    // What has been set up, for a clean close of a partly built movie.
    bool sync_ready, infos_ready, theora_stream_ready, vorbis_stream_ready, theora_decoder_ready,
        vorbis_decoder_ready;
};

// Opens a movie by name (lower-cased, cut at its first ".", ".ogg" added)
// from the game's root folder or "data/movies". Null when missing, without a
// Theora stream, with a bad or missing header, or a refused picture.
movie_ogg *movie_ogg_open(const char *name);
// Plays to the end or until skipped; nothing for null or no Theora stream.
void movie_ogg_play(movie_ogg *movie);
// Frees everything the movie holds and the record; null does nothing.
void movie_ogg_close(movie_ogg *movie);
// Converts and draws the decoded picture, flips, polls events and reads one
// key.
void movie_ogg_show_frame(theora_state *decoder);

// The colour conversion: a w x h picture of 4:2:0 planes into packed
// blue-green-red rows (w x 3 bytes each). An odd last column takes its own
// luma and the chroma of the pair it would belong to.
void movie_yuv_to_bgr(const ubyte *y_plane, int y_stride, const ubyte *u_plane, const ubyte *v_plane, int uv_stride,
                      int w, int h, ubyte *out);

#endif
