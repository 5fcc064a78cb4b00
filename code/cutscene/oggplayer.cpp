// The Ogg Theora movie player: header set-up, the decode-and-present loop,
// colour conversion, the audio ring and the clean-up.

#include "cutscene/oggplayer.h"
#include "cutscene/oggplayer_internal.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "cutscene/moviepace.h"
#include "graphics/2d.h"
#include "io/key.h"
#include "osapi/osapi.h"
#include "osapi/osutil.h"
#include "sound/ds.h"
#include "sound/sound.h"

#include <AL/al.h>

// Plays an Ogg Theora movie with optional Vorbis sound. movie_ogg_open finds the streams, reads
// their headers and prepares the decoders; movie_ogg_play then decodes, paces and presents until
// the end or a skip key, and releases its picture and sound before it returns. Bytes travel from
// the file into the sync state, out as pages, and into the stream that owns them, from which the
// play loop draws packets. The clock, deadline and movie_playing are shared file state that
// movie_ogg_close resets, so call it after each movie, before the next one is opened.
#define OGG_READ_SIZE 4096
// Each queued block holds one second of sound, so the ring can hold up to 15 seconds.
#define OGG_AUDIO_BUFFERS 15

// Cleared by the skip keys and set again only in movie_ogg_close; without that call the next
// movie's loop would end at once.
int movie_playing = 1;

namespace {

// Movie clock and pacing.
int64_t Ogg_clock_start_ms = -1;
// Wakes the loop near the time of the waiting frame. Whether the frame is shown is decided by
// movie_ogg_time, not by this deadline.
movie_deadline Ogg_deadline = {0, 0, false};

// Audio.
bool Ogg_audio_setup = false;
ALuint Ogg_source = 0;
ALuint Ogg_buffers[OGG_AUDIO_BUFFERS];
// Slot for the next block; it moves on only when a block was queued.
int Ogg_buffer_next = 0;
// Collects decoded samples until a full second is ready to be queued.
short *Ogg_audio_block = nullptr;
int Ogg_audio_size = 0;  // bytes: one second
int Ogg_audio_fill = 0;  // bytes

// Video.
bool Ogg_video_setup = false;
ubyte *Ogg_rgb = nullptr;
int Ogg_width = 0, Ogg_height = 0;
// The renderer's movie picture: made, and drawn scaled.
static int Ogg_texture_made = 0;
static int Ogg_scaled = 0;
static gr_movie_texture Ogg_texture = {0, 0, 0};
int Ogg_left = 0, Ogg_top = 0, Ogg_right = 0, Ogg_bottom = 0;
float Ogg_u = 0.0f, Ogg_v = 0.0f;

movie_ogg_info Ogg_info;

// Seconds since the first call, which itself returns 0. In movie_ogg_play that call comes after
// the first video packet is decoded, so the time spent on opening and headers is not counted.
double movie_ogg_time()
{
    const int64_t now = movie_wall_ms();
    if (Ogg_clock_start_ms < 0) {
        Ogg_clock_start_ms = now;
    }
    return (double)(now - Ogg_clock_start_ms) * 0.001;
}

bool ogg_al_failed()
{
    return ds_check_error(0) != nullptr;
}

// Reads up to 4096 bytes into the sync state; the bytes read.
int movie_ogg_read(movie_ogg *movie)
{
    char *buffer = ogg_sync_buffer(&movie->sync, OGG_READ_SIZE);
    if (!buffer) {
        return 0;
    }
    const int n = cf_read(buffer, 1, OGG_READ_SIZE, movie->file);
    ogg_sync_wrote(&movie->sync, n > 0 ? n : 0);
    return n > 0 ? n : 0;
}

// Offers the page to both streams. libogg refuses a page whose serial number belongs to another
// stream, so it ends up only where it should.
void movie_ogg_queue_page(movie_ogg *movie)
{
    if (movie->theora_stream_ready) {
        ogg_stream_pagein(&movie->theora_stream, &movie->page);
    }
    if (movie->vorbis_stream_ready) {
        ogg_stream_pagein(&movie->vorbis_stream, &movie->page);
    }
}

}  // namespace

movie_ogg_info movie_ogg_get_info()
{
    return Ogg_info;
}

// Converts 4:2:0 pictures with integer factors scaled by 256; adding 128 rounds before the shift.
// Each chroma sample serves a block of 2 by 2 pixels, hence the halved row and column. Y 81, U 90,
// V 240 gives red 255, green 0 and blue -1, which is clamped to 0, so the bytes written are 0, 0,
// 255.
void movie_yuv_to_bgr(const ubyte *y_plane, int y_stride, const ubyte *u_plane, const ubyte *v_plane, int uv_stride,
                      int w, int h, ubyte *out)
{
    for (int r = 0; r < h; r++) {
        // The offset is signed, so a negative stride, meaning rows stored bottom to top, also
        // works.
        const ubyte *yr = y_plane + (ptrdiff_t)r * y_stride;
        const ubyte *ur = u_plane + (ptrdiff_t)(r / 2) * uv_stride;
        const ubyte *vr = v_plane + (ptrdiff_t)(r / 2) * uv_stride;
        ubyte *o = out + (size_t)r * w * 3;
        for (int x = 0; x < w; x++) {
            const int c = 298 * (yr[x] - 16);
            const int d = ur[x / 2] - 128;
            const int e = vr[x / 2] - 128;
            int red = (c + 409 * e + 128) >> 8;
            int green = (c - 100 * d - 208 * e + 128) >> 8;
            int blue = (c + 516 * d + 128) >> 8;
            o[0] = (ubyte)(blue < 0 ? 0 : blue > 255 ? 255 : blue);
            o[1] = (ubyte)(green < 0 ? 0 : green > 255 ? 255 : green);
            o[2] = (ubyte)(red < 0 ? 0 : red > 255 ? 255 : red);
            o += 3;
        }
    }
}

// Also cleans up after a failed movie_ogg_open: the struct starts zeroed and each flag is set only
// after its part was initialised, so only those parts are cleared. With null it just resets the
// shared state.
void movie_ogg_close(movie_ogg *movie)
{
    if (movie) {
        if (movie->vorbis_decoder_ready) {
            // The block refers to the dsp state, so it is cleared first.
            vorbis_block_clear(&movie->vorbis_block);
            vorbis_dsp_clear(&movie->vorbis_dsp);
        }
        if (movie->vorbis_stream_ready) {
            ogg_stream_clear(&movie->vorbis_stream);
        }
        if (movie->theora_stream_ready) {
            ogg_stream_clear(&movie->theora_stream);
        }
        if (movie->theora_decoder_ready) {
            theora_clear(&movie->theora_decoder);
        }
        if (movie->infos_ready) {
            theora_comment_clear(&movie->theora_comment);
            theora_info_clear(&movie->theora_info);
            // When vorbis_headers is 0, movie_ogg_open has already cleared these two, and clearing
            // them belongs to exactly one of the places.
            if (movie->vorbis_headers) {
                vorbis_comment_clear(&movie->vorbis_comment);
                vorbis_info_clear(&movie->vorbis_info);
            }
        }
        if (movie->sync_ready) {
            ogg_sync_clear(&movie->sync);
        }
        if (movie->file) {
            cf_close(movie->file);
        }
        mem_free(movie);
    }
    Ogg_clock_start_ms = -1;
    movie_deadline_clear(&Ogg_deadline);
    movie_playing = 1;
}

// Returns a movie with its headers read and its decoders ready, or null after releasing whatever
// had been set up. The caller owns the result and hands it back to movie_ogg_close.
movie_ogg *movie_ogg_open(const char *name)
{
    char filename[32];
    SAFE_STRCPY(filename, name ? name : "");
    str_lower(filename);
    char *dot = strchr(filename, '.');
    if (dot) {
        *dot = '\0';
    }
    // Up to 27 characters plus ".ogg" and the terminator fill the 32 bytes exactly. A longer name
    // is tried without the extension.
    if (strlen(filename) < 28) {
        strcat(filename, ".ogg");
    }

    movie_ogg *movie = (movie_ogg *)mem_alloc(sizeof(movie_ogg), 1);
    if (!movie) {
        return nullptr;
    }
    memset(movie, 0, sizeof(*movie));
    // A file in the root directory is preferred to one of the same name among the movies.
    movie->file = cf_open(filename, "rb", CFILE_NORMAL, CF_TYPE_ROOT);
    if (!movie->file) {
        movie->file = cf_open(filename, "rb", CFILE_NORMAL, CF_TYPE_MOVIES);
    }
    if (!movie->file) {
        movie_ogg_close(movie);
        return nullptr;
    }

    ogg_sync_init(&movie->sync);
    movie->sync_ready = true;
    vorbis_info_init(&movie->vorbis_info);
    vorbis_comment_init(&movie->vorbis_comment);
    theora_comment_init(&movie->theora_comment);
    theora_info_init(&movie->theora_info);
    movie->infos_ready = true;

    // Stream discovery from the first packet of each stream.
    bool discovering = true;
    while (discovering) {
        if (movie_ogg_read(movie) == 0) {
            break;
        }
        while (ogg_sync_pageout(&movie->sync, &movie->page) > 0) {
            // Ogg puts the first pages of all streams before any other page, so the first page
            // without that mark ends the search. It already carries later data and has to be
            // queued, or a header packet would be lost.
            if (!ogg_page_bos(&movie->page)) {
                movie_ogg_queue_page(movie);
                discovering = false;
                break;
            }
            // Each first page gets a trial stream of its own. If a decoder recognises the packet,
            // the trial is copied into the movie, which then owns its memory; otherwise it is
            // cleared here. Further streams of a kind already found are also discarded.
            ogg_stream_state trial;
            ogg_stream_init(&trial, ogg_page_serialno(&movie->page));
            ogg_stream_pagein(&trial, &movie->page);
            const int got = ogg_stream_packetout(&trial, &movie->packet);
            if (got == 1 && !movie->theora_headers &&
                theora_decode_header(&movie->theora_info, &movie->theora_comment, &movie->packet) >= 0) {
                movie->theora_stream = trial;
                movie->theora_stream_ready = true;
                movie->theora_headers = 1;
            } else if (got == 1 && !movie->vorbis_headers &&
                       vorbis_synthesis_headerin(&movie->vorbis_info, &movie->vorbis_comment, &movie->packet) >= 0) {
                movie->vorbis_stream = trial;
                movie->vorbis_stream_ready = true;
                movie->vorbis_headers = 1;
            } else {
                ogg_stream_clear(&trial);
            }
        }
    }

    // Sound alone is not a movie. The Vorbis structs are cleared here only if no Vorbis header was
    // found; otherwise movie_ogg_close does it.
    if (!movie->theora_headers) {
        if (!movie->vorbis_headers) {
            vorbis_comment_clear(&movie->vorbis_comment);
            vorbis_info_clear(&movie->vorbis_info);
        }
        movie_ogg_close(movie);
        return nullptr;
    }
    // The queueing code knows only mono and stereo formats, so a stream with more channels is
    // dropped and the movie plays silently.
    if (movie->vorbis_headers && movie->vorbis_info.channels > 2) {
        ogg_stream_clear(&movie->vorbis_stream);
        movie->vorbis_stream_ready = false;
        movie->vorbis_headers = 0;
    }
    // Clearing the stream and the header count together makes the rest of the player treat the
    // movie as one without sound.
    if (!Sound_enabled || !movie->vorbis_headers) {
        if (movie->vorbis_stream_ready) {
            ogg_stream_clear(&movie->vorbis_stream);
            movie->vorbis_stream_ready = false;
        }
        movie->vorbis_headers = 0;
        vorbis_comment_clear(&movie->vorbis_comment);
        vorbis_info_clear(&movie->vorbis_info);
    }

    // The remaining header packets.
    while ((movie->theora_headers < 3) || (movie->vorbis_headers && movie->vorbis_headers < 3)) {
        int got;
        // packetout gives 0 when the stream needs another page, which leaves the loop, and a
        // negative value when data is missing, which makes the headers useless and ends the
        // opening.
        while (movie->theora_headers < 3 && (got = ogg_stream_packetout(&movie->theora_stream, &movie->packet)) != 0) {
            if (got < 0 || theora_decode_header(&movie->theora_info, &movie->theora_comment, &movie->packet) != 0) {
                movie_ogg_close(movie);
                return nullptr;
            }
            movie->theora_headers++;
        }
        while (movie->vorbis_headers && movie->vorbis_headers < 3 &&
               (got = ogg_stream_packetout(&movie->vorbis_stream, &movie->packet)) != 0) {
            if (got < 0 || vorbis_synthesis_headerin(&movie->vorbis_info, &movie->vorbis_comment, &movie->packet) != 0) {
                movie_ogg_close(movie);
                return nullptr;
            }
            movie->vorbis_headers++;
        }
        if (movie->theora_headers < 3 || (movie->vorbis_headers && movie->vorbis_headers < 3)) {
            // Pages already buffered are used before more of the file is read. If the file ends
            // before the headers are complete, the movie is refused.
            if (ogg_sync_pageout(&movie->sync, &movie->page) > 0) {
                movie_ogg_queue_page(movie);
            } else if (movie_ogg_read(movie) == 0) {
                movie_ogg_close(movie);
                return nullptr;
            }
        }
    }

    theora_decode_init(&movie->theora_decoder, &movie->theora_info);
    movie->theora_decoder_ready = true;
    const theora_info &ti = movie->theora_info;
    // The converter handles only 4:2:0 pictures that start at the corner of the coded frame, and
    // the largest size accepted is 640 by 480. The decoder is already marked ready, so
    // movie_ogg_close clears it too.
    if (ti.pixelformat != OC_PF_420 || ti.offset_x != 0 || ti.offset_y != 0 || ti.frame_width == 0 ||
        ti.frame_height == 0 || ti.frame_width > 640 || ti.frame_height > 480) {
        movie_ogg_close(movie);
        return nullptr;
    }
    if (movie->vorbis_headers) {
        vorbis_synthesis_init(&movie->vorbis_dsp, &movie->vorbis_info);
        vorbis_block_init(&movie->vorbis_dsp, &movie->vorbis_block);
        movie->vorbis_decoder_ready = true;
    }
    return movie;
}

// Takes the picture from the decoder, which holds only the latest one, so it must run before the
// next packet is decoded. If the planes are missing or too small nothing is drawn, but the flip,
// the count and the key check still take place.
void movie_ogg_show_frame(theora_state *decoder)
{
    yuv_buffer yuv;
    if (Ogg_rgb && theora_decode_YUVout(decoder, &yuv) == 0 && yuv.y_width >= Ogg_width &&
        yuv.y_height >= Ogg_height && yuv.uv_width >= (Ogg_width + 1) / 2 && yuv.uv_height >= (Ogg_height + 1) / 2) {
        movie_yuv_to_bgr(yuv.y, yuv.y_stride, yuv.u, yuv.v, yuv.uv_stride, Ogg_width, Ogg_height, Ogg_rgb);
        gr_screen.gf_movie_draw(Ogg_rgb, Ogg_width, Ogg_height, Ogg_width, Ogg_left, Ogg_top, Ogg_right, Ogg_bottom,
                                Ogg_u, Ogg_v);
    }
    gr_flip();
    os_poll();
    Ogg_info.frames_shown++;
    const int key = key_get_next();
    if (key == 1 || key == 28 || key == 57) {
        movie_playing = 0;
    }
}

// Offers the audio block to the source. True when it was queued (or there
// was nothing to queue); false keeps it for a later pass.
static bool movie_ogg_queue_audio(movie_ogg *movie, bool *audio_full)
{
    ALint processed = 0;
    alGetSourcei(Ogg_source, AL_BUFFERS_PROCESSED, &processed);
    if (ogg_al_failed()) {
        return false;
    }
    // Up to two played buffers are left on the queue, and they count towards the limit below.
    while (processed > 2) {
        ALuint done = 0;
        alSourceUnqueueBuffers(Ogg_source, 1, &done);
        if (ogg_al_failed()) {
            return false;
        }
        processed--;
    }
    ALint queued = 0;
    alGetSourcei(Ogg_source, AL_BUFFERS_QUEUED, &queued);
    if (ogg_al_failed()) {
        return false;
    }
    // With all 15 slots queued, the next one still belongs to the source and must not be refilled.
    // Leaving audio_full set stops the caller from decoding more sound, so the block waits
    // unchanged for the next pass.
    if (Ogg_audio_fill == 0 || queued > OGG_AUDIO_BUFFERS - 1) {
        *audio_full = true;
        return false;
    }
    ALuint &name = Ogg_buffers[Ogg_buffer_next];
    if (name == 0) {
        alGenBuffers(1, &name);
        if (ogg_al_failed()) {
            name = 0;
            return false;
        }
    }
    const ALenum format = movie->vorbis_info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // OpenAL copies the samples, so the block can be filled again as soon as the queueing has
    // succeeded.
    alBufferData(name, format, Ogg_audio_block, Ogg_audio_fill, (ALsizei)movie->vorbis_info.rate);
    if (ogg_al_failed()) {
        return false;
    }
    alSourceQueueBuffers(Ogg_source, 1, &name);
    if (ogg_al_failed()) {
        return false;
    }
    Ogg_buffer_next = (Ogg_buffer_next + 1) % OGG_AUDIO_BUFFERS;
    // Only now is the block given up. On the error returns above, the fill and the flag are
    // unchanged and the same second of sound is offered again.
    Ogg_audio_fill = 0;
    *audio_full = false;
    Ogg_info.audio_blocks_queued++;

    ALint state = 0;
    alGetSourcei(Ogg_source, AL_SOURCE_STATE, &state);
    ds_check_error(0);
    alGetSourcei(Ogg_source, AL_BUFFERS_QUEUED, &queued);
    ds_check_error(0);
    // Covers both the first start and a source that stopped because its queue ran empty.
    if (state != AL_PLAYING && queued > 0) {
        alSourcePlay(Ogg_source);
        ds_check_error(0);
    }
    return true;
}

// Releases the sound and picture of one play, each guarded by its set-up flag. Ogg_info is left
// alone so that its figures can be read after the movie.
static void movie_ogg_cleanup()
{
    if (Ogg_audio_setup) {
        Ogg_audio_setup = false;
        if (Ogg_source) {
            alSourceStop(Ogg_source);
            ds_check_error(0);
            ALint processed = 0;
            alGetSourcei(Ogg_source, AL_BUFFERS_PROCESSED, &processed);
            if (!ogg_al_failed()) {
                while (processed-- > 0) {
                    ALuint done = 0;
                    alSourceUnqueueBuffers(Ogg_source, 1, &done);
                    ds_check_error(0);
                }
            }
            // A buffer cannot be deleted while a source holds it, so the source is emptied and
            // deleted before the ring.
            alSourcei(Ogg_source, AL_BUFFER, 0);
            ds_check_error(0);
            alDeleteSources(1, &Ogg_source);
            ds_check_error(0);
            Ogg_source = 0;
        }
        for (int i = 0; i < OGG_AUDIO_BUFFERS; i++) {
            if (Ogg_buffers[i] != 0 && alIsBuffer(Ogg_buffers[i])) {
                alDeleteBuffers(1, &Ogg_buffers[i]);
                ds_check_error(0);
            }
            Ogg_buffers[i] = 0;
        }
        Ogg_buffer_next = 0;
        Ogg_audio_fill = 0;
        Ogg_audio_size = 0;
        Ogg_audio_block = (short *)mem_free(Ogg_audio_block);
    }
    if (Ogg_video_setup) {
        Ogg_video_setup = false;
        if (Ogg_texture_made) {
            gr_screen.gf_movie_end();
        }
        Ogg_texture_made = 0;
        Ogg_scaled = 0;
        Ogg_texture = {0, 0, 0};
        Ogg_rgb = (ubyte *)mem_free(Ogg_rgb);
        Ogg_width = Ogg_height = 0;
        Ogg_left = Ogg_top = Ogg_right = Ogg_bottom = 0;
        Ogg_u = Ogg_v = 0.0f;
    }
}

// Each pass of the loop fills the sound block, decodes video until one frame is worth showing,
// reads more of the file if needed, and then either shows the frame or sleeps towards its time. At
// most one frame waits at any moment.
void movie_ogg_play(movie_ogg *movie)
{
    if (!movie || !movie->theora_headers) {
        return;
    }
    memset(&Ogg_info, 0, sizeof(Ogg_info));

    // Audio set-up: without a source the movie plays silently.
    bool audio = false;
    const int channels = movie->vorbis_headers ? movie->vorbis_info.channels : 0;
    if (movie->vorbis_headers && !Ogg_audio_setup) {
        // Set before the source is requested, so that movie_ogg_cleanup resets the audio state
        // after a failure as well.
        Ogg_audio_setup = true;
        alGenSources(1, &Ogg_source);
        if (ogg_al_failed()) {
            Ogg_source = 0;
        } else {
            alSourcef(Ogg_source, AL_GAIN, 1.0f);
            ds_check_error(0);
            memset(Ogg_buffers, 0, sizeof(Ogg_buffers));
            // One second of 16-bit samples: stereo at 44100 Hz takes 2 * 44100 * 2 = 176400 bytes.
            Ogg_audio_size = channels * (int)movie->vorbis_info.rate * 2;
            Ogg_audio_block = (short *)mem_alloc((size_t)Ogg_audio_size);
            Ogg_audio_fill = 0;
            audio = Ogg_audio_size > 0;
        }
    }

    // Video set-up.
    if (!Ogg_video_setup) {
        Ogg_video_setup = true;
        Ogg_width = (int)movie->theora_info.frame_width;
        Ogg_height = (int)movie->theora_info.frame_height;
        Ogg_rgb = (ubyte *)mem_alloc((size_t)Ogg_width * Ogg_height * 3, 1);
        if (Ogg_rgb) {
            memset(Ogg_rgb, 0, (size_t)Ogg_width * Ogg_height * 3);
        }
        Ogg_texture_made = gr_screen.gf_movie_begin(Ogg_width, Ogg_height, MOVIE_PIXELS_BGR24, &Ogg_texture) ? 1 : 0;
        const float screen_w = (float)gr_screen.max_w;
        const float screen_h = (float)gr_screen.max_h;
        float s;
        // The tighter dimension sets the scale, so the whole frame fits. On a 1024 by 768 screen a
        // 640 by 360 frame is relatively wider, so s = 1024 / 640 = 1.6.
        if (screen_h > 0.0f && screen_w / screen_h > (float)Ogg_width / (float)Ogg_height) {
            s = screen_h / (float)Ogg_height;
        } else {
            s = screen_w / (float)Ogg_width;
        }
        if (!Cmdline_noscalevid && s != 1.0f && Ogg_texture_made) {
            Ogg_scaled = gr_screen.gf_movie_scale(s, -1.0f) ? 1 : 0;
        }
        if (Ogg_scaled) {
            // Positions are in movie pixels once scaling is on. In the 1.6 example the screen
            // measures 640 by 480 of them, which gives left 0 and top (480 - 360) / 2 = 60.
            Ogg_left = ((int)(screen_w / s + 0.5f) - Ogg_width) / 2;
            Ogg_top = ((int)(screen_h / s + 0.5f) - Ogg_height) / 2;
        } else {
            Ogg_left = (gr_screen.max_w - Ogg_width) / 2;
            Ogg_top = (gr_screen.max_h - Ogg_height) / 2;
        }
        Ogg_right = Ogg_left + Ogg_width;
        Ogg_bottom = Ogg_top + Ogg_height;
        if (Ogg_texture.rectangle) {
            Ogg_u = (float)Ogg_width;
            Ogg_v = (float)Ogg_height;
        } else if (Ogg_texture.tex_w > 0 && Ogg_texture.tex_h > 0) {
            Ogg_u = (float)Ogg_width / (float)Ogg_texture.tex_w;
            Ogg_v = (float)Ogg_height / (float)Ogg_texture.tex_h;
        }
        // Copied because movie_ogg_cleanup sets the working values back to zero before the caller
        // can ask for them.
        Ogg_info.width = Ogg_width;
        Ogg_info.height = Ogg_height;
        Ogg_info.left = Ogg_left;
        Ogg_info.top = Ogg_top;
        Ogg_info.right = Ogg_right;
        Ogg_info.bottom = Ogg_bottom;
        Ogg_info.u = Ogg_u;
        Ogg_info.v = Ogg_v;
        Ogg_info.scaled = Ogg_scaled;
        Ogg_info.rectangle = Ogg_texture.rectangle;
    }

    // started allows presenting to begin; pending means the decoder holds a frame that has not
    // been shown yet; audio_full means the block holds a second of sound still to be queued.
    bool started = false;
    bool pending = false;
    bool audio_full = false;
    double last_shown = 0.0;
    double frame_time = 0.0;

    while (movie_playing) {
        // 1. Audio fill.
        bool snapshot_full = false;
        if (audio) {
            // Decoded samples are used up before another packet is fed in, and the loop ends when
            // the block is full or the stream has no packet left.
            while (!audio_full) {
                float **pcm = nullptr;
                const int available = vorbis_synthesis_pcmout(&movie->vorbis_dsp, &pcm);
                if (available > 0) {
                    // Counts samples per channel: with 400 bytes free and two channels, 400 / 2 /
                    // 2 = 100 fit.
                    int count = (Ogg_audio_size - Ogg_audio_fill) / 2 / channels;
                    if (available < count) {
                        count = available;
                    }
                    short *out = Ogg_audio_block + Ogg_audio_fill / 2;
                    for (int i = 0; i < count; i++) {
                        for (int c = 0; c < channels; c++) {
                            // Scales to 16 bits and then limits the value, since Vorbis output may
                            // go beyond 1.0: 1.2 would give 39320 and wrap round in a short.
                            int v = (int)(pcm[c][i] * 32767.0f + 0.5f);
                            v = v > 32767 ? 32767 : v < -32768 ? -32768 : v;
                            *out++ = (short)v;
                        }
                    }
                    // Tells the decoder how much was taken; samples that did not fit stay there
                    // for the next block.
                    vorbis_synthesis_read(&movie->vorbis_dsp, count);
                    Ogg_audio_fill += count * channels * 2;
                    if (Ogg_audio_fill == Ogg_audio_size) {
                        audio_full = true;
                    }
                } else if (ogg_stream_packetout(&movie->vorbis_stream, &movie->packet) > 0) {
                    if (vorbis_synthesis(&movie->vorbis_block, &movie->packet) == 0) {
                        vorbis_synthesis_blockin(&movie->vorbis_dsp, &movie->vorbis_block);
                    }
                } else {
                    break;
                }
            }
            snapshot_full = audio_full;
        }

        // 2. Video: decode until a frame is kept.
        bool no_packet = false;
        bool kept = false;
        // Not entered while a frame is waiting, because decoding another packet would replace the
        // picture before it was shown.
        while (!pending) {
            if (ogg_stream_packetout(&movie->theora_stream, &movie->packet) <= 0) {
                no_packet = true;
                break;
            }
            // Every packet is decoded, even for a frame that is then dropped, since later frames
            // build on it.
            theora_decode_packetin(&movie->theora_decoder, &movie->packet);
            frame_time = theora_granule_time(&movie->theora_decoder, movie->theora_decoder.granulepos);
            const double first = movie_ogg_time();
            const double second = movie_ogg_time();
            // A frame is kept if its time has not passed, or if nothing was shown for a second, so
            // a slow machine still sees some movement. At clock 5.0 a frame due at 4.8 is dropped
            // when the last one was shown at 4.5, but kept when that was at 3.9.
            if (frame_time - second >= 0.0 || first - last_shown >= 1.0) {
                pending = true;
                kept = true;
            } else {
                Ogg_info.frames_dropped++;
            }
        }

        // 3. The end: no video left, and no full audio block that could
        // still go out. Pages already read but not yet given to the streams
        // are not the end (a small file is read whole during the headers),
        // and a movie that never started has nothing to wait for.
        if (no_packet && cf_eof(movie->file)) {
            bool more_pages = false;
            while (ogg_sync_pageout(&movie->sync, &movie->page) > 0) {
                movie_ogg_queue_page(movie);
                more_pages = true;
            }
            if (!more_pages && (!audio || !snapshot_full || !started)) {
                break;
            }
        }

        // 4. Read more.
        if (((kept || pending) && audio && !snapshot_full) || no_packet) {
            if (movie_ogg_read(movie) > 0) {
                while (ogg_sync_pageout(&movie->sync, &movie->page) > 0) {
                    movie_ogg_queue_page(movie);
                }
            }
        }

        // 5. Present.
        if (started) {
            if (audio && snapshot_full) {
                movie_ogg_queue_audio(movie, &audio_full);
            }
            // The frame is shown at the first pass on or after its time. The continue then goes
            // straight to decoding the next one, without sleeping.
            if (pending && movie_ogg_time() >= frame_time) {
                movie_ogg_show_frame(&movie->theora_decoder);
                last_shown = movie_ogg_time();
                pending = false;
                continue;
            }
        }

        // 6. No frame this pass.
        if (!pending) {
            continue;
        }

        // 7. A frame waits: start once the first audio block is full, and
        // sleep towards its time.
        if (audio_full || !audio) {
            started = true;
        }
        if (!Ogg_deadline.set) {
            // The time left, in microseconds: a frame due at 2.04 with the clock at 2.00 gives
            // about 40000.
            movie_deadline_start(&Ogg_deadline, (int64_t)((frame_time - movie_ogg_time()) * 1000000.0));
        }
        // An unsuccessful sleep goes back to the loop's test of movie_playing and leaves the
        // deadline as it is.
        if (movie_deadline_in_future(&Ogg_deadline) && !movie_deadline_sleep(&Ogg_deadline)) {
            continue;
        }
        movie_deadline_advance(&Ogg_deadline, (int64_t)((frame_time - movie_ogg_time()) * 1000000.0));
    }

    movie_ogg_cleanup();
}
