// The MVE player: opcode handlers, the timed main loop and shut-down.

#include "cutscene/mveplayer.h"
#include "cutscene/mveplayer_internal.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "cutscene/moviepace.h"
#include "cutscene/mvedecode.h"
#include "graphics/2d.h"
#include "io/key.h"
#include "io/timer.h"
#include "osapi/osapi.h"
#include "sound/ds.h"
#include "sound/sound.h"

#include <AL/al.h>

// Turns the segments of an MVE movie into timed pictures and sound. mve_play runs chunk after
// chunk, and the handlers in Mve_handlers pass results to one another through the file-level state
// below. The video mode makes the display buffer, the frame size makes a pair of frames inside it,
// and frame data is then decoded with its map, converted and drawn. Sound goes its own way,
// through a ring of OpenAL buffers on one source. Run mve_init before mve_play and mve_shutdown
// after it, since shutdown releases what the handlers allocated.
#define MVE_AUDIO_BUFFERS 64

int mve_playing = 0;

mve_segment_handler Mve_handlers[MVE_NUM_HANDLERS] = {
    mve_end_movie,      // 0
    mve_end_chunk,      // 1
    mve_timer_create,   // 2
    mve_audio_create,   // 3
    mve_audio_play,     // 4
    mve_video_create,   // 5
    nullptr,            // 6
    mve_video_display,  // 7
    mve_audio_data,     // 8
    mve_audio_silence,  // 9
    mve_video_init,     // 10
    nullptr,            // 11
    mve_video_palette,  // 12
    nullptr,            // 13
    nullptr,            // 14
    mve_video_codemap,  // 15
    nullptr,            // 16
    mve_video_data,     // 17
};

namespace {

// Flow
int64_t Mve_interval_us = 0;
// The time the next chunk is due. mve_play moves it on by one interval for each chunk.
movie_deadline Mve_deadline = {0, 0, false};

// Audio
int Mve_audio_created = 0;
int Mve_audio_on = 0;
// Set by opcode 4. Until then sound frames are only collected; afterwards mve_audio_queue also
// restarts a source that has run dry.
int Mve_audio_started = 0;
int Mve_audio_compressed = 0;
struct mve_audio {
    ALenum format;
    int rate;
    int channels;
    int bits;
    ALuint source;
    // A slot gets its name on first use and keeps it for the rest of the movie; 0 marks a slot
    // without one.
    ALuint buffers[MVE_AUDIO_BUFFERS];
};
mve_audio *Mve_audio = nullptr;
// Slot for the next sound frame. It moves on only once a frame has been queued, so a slot whose
// upload failed is tried again.
int Mve_audio_next = 0;
int Mve_audio_frames_queued = 0;

// Video
int Mve_video_created = 0;
int Mve_video_mode_set = 0;
int Mve_width = 0, Mve_height = 0;
int Mve_truecolor = 0;
// One allocation that holds both frames. The pointers in mve_frame_state trade places while the
// movie runs, so this base pointer is the one to free.
ubyte *Mve_frames = nullptr;
// Borrowed from the segment data, not a copy: it must not be used after its chunk has been
// replaced.
const ubyte *Mve_map = nullptr;
int Mve_map_length = 0;
int Mve_map_chunk = -1;
// The mode size gives the layout of Mve_display, whose rows are Mve_mode_w pixels apart even when
// the frame is narrower.
int Mve_mode_w = 0, Mve_mode_h = 0;
ushort *Mve_display = nullptr;
ubyte Mve_palette[768];
// The renderer's movie picture: made, and drawn scaled.
static int Mve_texture_made = 0;
static int Mve_scaled = 0;
static gr_movie_texture Mve_texture = {0, 0, 0};
int Mve_left = 0, Mve_top = 0, Mve_right = 0, Mve_bottom = 0;
float Mve_u = 0.0f, Mve_v = 0.0f;
// What remains of the time the last drawn frame cost. mve_video_display pays it off by leaving
// frames undrawn.
uint Mve_frame_skip = 0;
int Mve_frames_shown = 0;
int Mve_frames_decoded = 0;

bool mve_al_failed()
{
    return ds_check_error(0) != nullptr;
}

}  // namespace

// Resets flags and counters but frees nothing. A movie played earlier must have gone through
// mve_shutdown first, because with the flags at 0 the set-up handlers allocate again and overwrite
// the old pointers.
void mve_init()
{
    Mve_audio_created = 0;
    Mve_audio_on = 0;
    Mve_audio_started = 0;
    Mve_audio_compressed = 0;
    Mve_video_created = 0;
    Mve_video_mode_set = 0;
    memset(&Mve_texture, 0, sizeof(Mve_texture));
    Mve_texture_made = 0;
    Mve_scaled = 0;
    Mve_audio_next = 0;
    Mve_audio_frames_queued = 0;
    Mve_frames_shown = 0;
    Mve_frames_decoded = 0;
    mve_playing = 1;
}

// Takes effect when mvefile_play_chunk returns, as mve_play tests the flag between chunks.
bool mve_end_movie(const ubyte *, int, int)
{
    mve_playing = 0;
    return true;
}

// Forgets the map at the end of its chunk, so no later frame is decoded through a pointer into
// replaced data.
bool mve_end_chunk(const ubyte *, int, int)
{
    Mve_map = nullptr;
    Mve_map_length = 0;
    return true;
}

// The interval is the product of both fields, in microseconds: 8341 and 8 give 66728, close to 15
// chunks a second. It is worked out in 64 bits because the first field alone can fill 32.
bool mve_timer_create(const ubyte *data, int, int)
{
    const int64_t rate = mve_get_int(data);
    const int64_t subdivision = mve_get_short(data + 4);
    Mve_interval_us = rate * subdivision;
    return true;
}

// Makes the source and notes the sample format. It returns true even when sound is off or no
// source can be had: the movie then plays silently, as the other audio handlers do nothing while
// Mve_audio_on is 0. A second call leaves the existing source alone.
bool mve_audio_create(const ubyte *data, int, int version)
{
    if (Mve_audio_created || !Sound_enabled) {
        return true;
    }
    const ushort flags = mve_get_ushort(data + 2);
    const ushort rate = mve_get_ushort(data + 4);
    const int channels = (flags & 1) ? 2 : 1;
    const int bits = (flags & 2) ? 16 : 8;
    // The compression bit counts only in segments of a version other than 0; in version 0 it is
    // ignored.
    Mve_audio_compressed = version != 0 && (flags & 4) ? 1 : 0;

    ALuint source = 0;
    alGenSources(1, &source);
    if (mve_al_failed()) {
        return true;
    }
    Mve_audio = (mve_audio *)mem_alloc(sizeof(mve_audio));
    memset(Mve_audio, 0, sizeof(*Mve_audio));
    Mve_audio->channels = channels;
    Mve_audio->bits = bits;
    Mve_audio->rate = rate;
    if (bits == 16) {
        Mve_audio->format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    } else {
        Mve_audio->format = channels == 2 ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    }
    Mve_audio->source = source;
    alSourcef(source, AL_GAIN, 1.0f);
    ds_check_error(0);
    Mve_audio_next = 0;
    Mve_audio_on = 1;
    Mve_audio_created = 1;
    return true;
}

// Starts the source if something is queued. With an empty queue it still sets Mve_audio_started,
// and a later call to mve_audio_queue starts playback once it finds a buffer waiting.
bool mve_audio_play(const ubyte *, int, int)
{
    if (!Mve_audio_on) {
        return true;
    }
    ALint state = 0, queued = 0;
    alGetSourcei(Mve_audio->source, AL_SOURCE_STATE, &state);
    if (mve_al_failed()) {
        return true;
    }
    alGetSourcei(Mve_audio->source, AL_BUFFERS_QUEUED, &queued);
    if (mve_al_failed()) {
        return true;
    }
    Mve_audio_started = 1;
    if (state != AL_PLAYING && queued > 0) {
        alSourcePlay(Mve_audio->source);
        ds_check_error(0);
    }
    return true;
}

// Queues one audio frame of opcode 8 (samples) or 9 (silence).
static void mve_audio_queue(const ubyte *data, int length, bool silence)
{
    if (!Mve_audio_on) {
        return;
    }
    const ushort mask = mve_get_ushort(data + 2);
    // Frames whose mask lacks bit 0 are passed over: masks 1 and 3 are queued, mask 2 is not.
    if (!(mask & 1)) {
        return;
    }
    const ALuint source = Mve_audio->source;
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    if (mve_al_failed()) {
        return;
    }
    // Takes played buffers off the queue but leaves up to two, which still count towards the limit
    // below.
    while (processed > 2) {
        ALuint done = 0;
        alSourceUnqueueBuffers(source, 1, &done);
        ds_check_error(0);
        processed--;
    }
    ALint queued = 0, state = 0;
    alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
    if (mve_al_failed()) {
        return;
    }
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (mve_al_failed()) {
        return;
    }
    if (Mve_audio_started && state != AL_PLAYING && queued > 0) {
        alSourcePlay(source);
        ds_check_error(0);
    }
    // Buffers are queued in ring order and leave oldest first, so the queued ones are the slots
    // just before Mve_audio_next. With at most 63 of 64 queued, that slot is free to refill; at 64
    // it would still belong to the source, so the new frame is dropped instead.
    if (queued > MVE_AUDIO_BUFFERS - 1) {
        return;
    }

    const int frame_length = mve_get_ushort(data + 4);
    const void *samples = nullptr;
    int size = 0;
    short *decoded = nullptr;
    static const ubyte no_samples[4] = {0, 0, 0, 0};
    if (silence) {
        samples = no_samples;
        size = 0;
    } else if (Mve_audio_compressed) {
        decoded = (short *)mem_alloc((size_t)frame_length + 4);
        size = mve_audio_decompress(decoded, data, length);
        samples = decoded;
    } else {
        // The samples run from offset 8 to the frame's length, inside the
        // segment; a frame too short for that has none.
        const int end = frame_length < length ? frame_length : length;
        if (end < 8) {
            return;
        }
        samples = data + 8;
        // With a frame length of 1000 in a segment of 900 bytes, end is 900 and 892 bytes of
        // samples are used.
        size = end - 8;
    }

    // A reference, so that the generated name is stored in the ring and found again by
    // mve_shutdown.
    ALuint &name = Mve_audio->buffers[Mve_audio_next];
    if (name == 0) {
        alGenBuffers(1, &name);
        if (mve_al_failed()) {
            name = 0;
            mem_free(decoded);
            return;
        }
    }
    // OpenAL copies the samples here, which is why decoded can be freed below while the buffer is
    // still waiting to play.
    alBufferData(name, Mve_audio->format, samples, size, Mve_audio->rate);
    if (!mve_al_failed()) {
        alSourceQueueBuffers(source, 1, &name);
        if (!mve_al_failed()) {
            Mve_audio_next = (Mve_audio_next + 1) % MVE_AUDIO_BUFFERS;
            Mve_audio_frames_queued++;
        }
    }
    mem_free(decoded);
}

bool mve_audio_data(const ubyte *data, int length, int)
{
    mve_audio_queue(data, length, false);
    return true;
}

bool mve_audio_silence(const ubyte *data, int length, int)
{
    mve_audio_queue(data, length, true);
    return true;
}

// Accepts one mode per movie; later ones are ignored, which keeps Mve_display from being allocated
// twice. A size outside 1..640 by 1..480 is refused before anything is allocated.
bool mve_video_init(const ubyte *data, int, int)
{
    if (Mve_video_mode_set) {
        return true;
    }
    const int w = mve_get_short(data);
    const int h = mve_get_short(data + 2);
    if (w <= 0 || h <= 0 || w > MVE_MAX_WIDTH || h > MVE_MAX_HEIGHT) {
        return false;
    }
    Mve_mode_w = w;
    Mve_mode_h = h;
    // Two bytes a pixel for both kinds of movie, since palette frames are converted to 16 bits
    // before they are drawn.
    Mve_display = (ushort *)mem_alloc((size_t)w * h * sizeof(ushort));
    memset(Mve_display, 0, (size_t)w * h * sizeof(ushort));
    // A renderer with nothing to draw on still lets the movie run its timing
    // and sound.
    Mve_texture_made = gr_screen.gf_movie_begin(w, h, MOVIE_PIXELS_BGRA5551, &Mve_texture) ? 1 : 0;
    if (!Mve_texture_made) {
        Mve_video_mode_set = 1;
        return false;
    }
    memset(Mve_palette, 0, sizeof(Mve_palette));
    Mve_video_mode_set = 1;
    return true;
}

bool mve_video_create(const ubyte *data, int, int version)
{
    if (Mve_video_created) {
        return true;
    }
    // The frame is placed inside the video mode, which must come first.
    if (!Mve_video_mode_set) {
        return true;
    }
    const int w_blocks = mve_get_short(data);
    const int h_blocks = mve_get_short(data + 2);
    const int truecolor = version >= 2 ? mve_get_short(data + 6) : 0;
    // The size comes in blocks of 8 pixels, so 80 by 60 means 640 by 480. A frame larger than the
    // mode is refused, because mve_convert_frame writes it into a buffer of the mode's size.
    if (w_blocks <= 0 || h_blocks <= 0 || w_blocks * 8 > Mve_mode_w || h_blocks * 8 > Mve_mode_h) {
        return false;
    }
    const int w = w_blocks * 8;
    const int h = h_blocks * 8;
    Mve_width = w;
    Mve_height = h;
    Mve_truecolor = truecolor ? 1 : 0;
    // Room for two frames of 16-bit pixels. A palette movie needs one byte a pixel and uses only
    // the first half, with its second frame at w * h.
    const size_t size = (size_t)4 * w * h;
    Mve_frames = (ubyte *)mem_alloc(size);
    memset(Mve_frames, 0, size);
    mve_frame_state.width = w;
    mve_frame_state.height = h;
    mve_frame_state.current = Mve_frames;
    mve_frame_state.previous = Mve_frames + (Mve_truecolor ? (size_t)w * h * 2 : (size_t)w * h);

    const float screen_w = (float)gr_screen.max_w;
    const float screen_h = (float)gr_screen.max_h;
    float s;
    // Chooses the largest scale at which the whole frame fits. On a 1920 by 1080 screen a 640 by
    // 480 frame is relatively narrower (1.33 against 1.78), so the height decides: 1080 / 480 =
    // 2.25.
    if (screen_h > 0.0f && screen_w / screen_h > (float)w / (float)h) {
        s = screen_h / (float)h;
    } else {
        s = screen_w / (float)w;
    }
    if (!Cmdline_noscalevid && s != 1.0f && Mve_texture_made) {
        Mve_scaled = gr_screen.gf_movie_scale(s, 1.0f) ? 1 : 0;
    }
    if (Mve_scaled) {
        // When scaled, positions are in movie pixels, so the screen is first divided by s. In the
        // 2.25 example the screen is 853 by 480 movie pixels, which puts left at (853 - 640) / 2 =
        // 106 and top at 0.
        Mve_left = ((int)(screen_w / s + 0.5f) - w) / 2;
        Mve_top = ((int)(screen_h / s + 0.5f) - h) / 2;
    } else {
        Mve_left = (gr_screen.max_w - w) / 2;
        Mve_top = (gr_screen.max_h - h) / 2;
    }
    Mve_right = Mve_left + w;
    Mve_bottom = Mve_top + h;
    // Rectangle textures are addressed in texels, others as a fraction of the texture size: a 640
    // by 480 frame in a 1024 by 512 texture ends at 0.625 and 0.9375.
    if (Mve_texture.rectangle) {
        Mve_u = (float)w;
        Mve_v = (float)h;
    } else if (Mve_texture.tex_w > 0 && Mve_texture.tex_h > 0) {
        Mve_u = (float)w / (float)Mve_texture.tex_w;
        Mve_v = (float)h / (float)Mve_texture.tex_h;
    } else {
        Mve_u = Mve_v = 1.0f;
    }
    Mve_video_created = 1;
    return true;
}

bool mve_video_palette(const ubyte *data, int length, int)
{
    const int first = mve_get_short(data);
    int count = mve_get_short(data + 2);
    if (first < 0 || count < 0 || first > 255) {
        return true;
    }
    // Two limits apply: the entries the segment really holds, and the room left in the table.
    // Starting at 250, a count of 10 is cut to 6.
    if (count > (length - 4) / 3) {
        count = (length - 4) / 3;
    }
    if (count > 256 - first) {
        count = 256 - first;
    }
    memcpy(Mve_palette + first * 3, data + 4, (size_t)count * 3);
    return true;
}

// Keeps the pointer together with the chunk number; mve_video_data compares that number before it
// uses the map.
bool mve_video_codemap(const ubyte *data, int length, int)
{
    Mve_map = data;
    Mve_map_length = length;
    Mve_map_chunk = Mve_chunk_count;
    return true;
}

// Decodes one frame into the current half of Mve_frames. Without a frame pair or a map from this
// same chunk, the segment is skipped and playback goes on.
bool mve_video_data(const ubyte *data, int length, int)
{
    if (!Mve_video_created) {
        return true;
    }
    // A map is only good in the chunk that brought it.
    if (!Mve_map || Mve_map_chunk != Mve_chunk_count) {
        return true;
    }
    const ushort flags = mve_get_ushort(data + 12);
    // Bit 0 makes the last decoded frame the previous one. The swap has to come before decoding,
    // which writes to current.
    if (flags & 1) {
        ubyte *t = mve_frame_state.current;
        mve_frame_state.current = mve_frame_state.previous;
        mve_frame_state.previous = t;
    }
    if (Mve_truecolor) {
        mve_decode_frame16((ushort *)mve_frame_state.current, Mve_map, Mve_map_length, data + 14, length - 14);
    } else {
        mve_decode_frame8(mve_frame_state.current, Mve_map, Mve_map_length, data + 14, length - 14);
    }
    Mve_frames_decoded++;
    return true;
}

// Converts the current frame into the display buffer, rows mode width apart.
static void mve_convert_frame()
{
    if (!Mve_display || !mve_frame_state.current) {
        return;
    }
    if (Mve_truecolor) {
        const ushort *src = (const ushort *)mve_frame_state.current;
        for (int y = 0; y < Mve_height; y++) {
            ushort *dst = Mve_display + (size_t)y * Mve_mode_w;
            for (int x = 0; x < Mve_width; x++) {
                // Bit 15 is the alpha bit of the 5551 format the picture was created with; setting
                // it makes the pixel opaque.
                dst[x] = (ushort)(src[(size_t)y * Mve_width + x] | 0x8000);
            }
        }
        return;
    }
    ushort lookup[256];
    const bm_pixel_format &f = Texture_pixel_format;
    for (int i = 0; i < 256; i++) {
        const ubyte *e = Mve_palette + i * 3;
        // Palette levels run 0..63 and the pixel has five bits a colour, so each is halved: 63
        // becomes 31. Building all 256 results first leaves one table look-up per pixel.
        lookup[i] = (ushort)(((e[0] >> 1) << f.red.shift) | ((e[1] >> 1) << f.green.shift) |
                             ((e[2] >> 1) << f.blue.shift) | f.alpha.mask | 0x8000);
    }
    const ubyte *src = mve_frame_state.current;
    for (int y = 0; y < Mve_height; y++) {
        ushort *dst = Mve_display + (size_t)y * Mve_mode_w;
        for (int x = 0; x < Mve_width; x++) {
            dst[x] = lookup[src[(size_t)y * Mve_width + x]];
        }
    }
}

bool mve_video_display(const ubyte *, int, int)
{
    if (!Mve_video_created) {
        return true;
    }
    const fix t0 = timer_fixed_seconds();
    mve_convert_frame();
    // Without a timer there is no pace to keep: every frame is shown.
    const uint step = (uint)(Mve_interval_us / 10);
    // Both values are in units of 10 microseconds. At an interval of 33333 the step is 3333; if
    // drawing took 50 ms the debt is 5000, so the next frame is left out and 1667 remains, and the
    // frame after that is drawn.
    if (step > 0 && Mve_frame_skip > step) {
        Mve_frame_skip -= step;
        return true;
    }
    Mve_frame_skip = 0;
    gr_screen.gf_movie_draw(Mve_display, Mve_width, Mve_height, Mve_mode_w, Mve_left, Mve_top, Mve_right, Mve_bottom,
                            Mve_u, Mve_v);
    gr_flip();
    os_poll();
    Mve_frames_shown++;
    const fix t1 = timer_fixed_seconds();
    // A fix holds seconds in 16.16 form, so dividing by 65536 gives seconds and multiplying by
    // 100000 gives units of 10 microseconds.
    const double spent = (double)(t1 - t0) / 65536.0 * 100000.0;
    Mve_frame_skip = spent > 0.0 ? (uint)spent : 0;

    const int key = key_get_next();
    // The skip keys. They are read only after a frame was drawn, so a press during skipped frames
    // waits for the next drawn one.
    if (key == 1 || key == 28 || key == 57) {
        mve_playing = 0;
    }
    return true;
}

// Plays one chunk per interval. A chunk that finishes early is followed by a sleep to its
// deadline; a late one goes straight on to the next.
void mve_play(mvestream *stream)
{
    if (!Mve_deadline.set) {
        movie_deadline_start(&Mve_deadline, Mve_interval_us);
    }
    bool restarted = false;
    while (mve_playing) {
        const bool more = mvefile_play_chunk(stream);
        if (!more) {
            break;
        }
        // The timer is normally set by a segment inside a chunk, so its interval is known only
        // after that chunk has run. The deadline is started afresh once at that point, so that
        // set-up time does not count as delay.
        if (!restarted && Mve_interval_us != 0) {
            movie_deadline_start(&Mve_deadline, Mve_interval_us);
            restarted = true;
        }
        if (Mve_deadline.set && movie_deadline_in_future(&Mve_deadline)) {
            if (!movie_deadline_sleep(&Mve_deadline)) {
                break;
            }
        }
        movie_deadline_advance(&Mve_deadline, Mve_interval_us);
    }
}

// Releases everything the handlers made and can follow a movie that stopped half-way through
// set-up. The counters of shown, decoded and queued frames are kept, so mve_get_player_info can
// still report them.
void mve_shutdown()
{
    if (Mve_texture_made) {
        gr_screen.gf_movie_end();
    }
    Mve_texture_made = 0;
    Mve_scaled = 0;
    Mve_texture = {0, 0, 0};
    Mve_display = (ushort *)mem_free(Mve_display);
    Mve_frames = (ubyte *)mem_free(Mve_frames);
    mve_frame_state.width = mve_frame_state.height = 0;
    mve_frame_state.current = mve_frame_state.previous = nullptr;
    Mve_map = nullptr;
    Mve_map_length = 0;
    Mve_width = Mve_height = Mve_mode_w = Mve_mode_h = 0;
    Mve_video_created = 0;
    Mve_video_mode_set = 0;
    Mve_frame_skip = 0;

    if (Mve_audio_created && Mve_audio) {
        Mve_audio_started = 0;
        const ALuint source = Mve_audio->source;
        alSourceStop(source);
        ds_check_error(0);
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        if (!mve_al_failed()) {
            while (processed-- > 0) {
                ALuint done = 0;
                alSourceUnqueueBuffers(source, 1, &done);
                ds_check_error(0);
            }
        }
        // A stopped source has every buffer processed; anything still
        // queued goes with the source.
        alSourcei(source, AL_BUFFER, 0);
        ds_check_error(0);
        alDeleteSources(1, &source);
        ds_check_error(0);
        for (int i = 0; i < MVE_AUDIO_BUFFERS; i++) {
            if (Mve_audio->buffers[i] != 0 && alIsBuffer(Mve_audio->buffers[i])) {
                alDeleteBuffers(1, &Mve_audio->buffers[i]);
                ds_check_error(0);
            }
        }
        Mve_audio = (mve_audio *)mem_free(Mve_audio);
    }
    Mve_audio_created = 0;
    Mve_audio_on = 0;
    Mve_audio_started = 0;
    Mve_interval_us = 0;
    movie_deadline_clear(&Mve_deadline);
}

mve_player_info mve_get_player_info()
{
    mve_player_info info;
    memset(&info, 0, sizeof(info));
    info.interval_us = Mve_interval_us;
    info.video_created = Mve_video_created;
    info.video_mode_set = Mve_video_mode_set;
    info.truecolor = Mve_truecolor;
    info.width = Mve_width;
    info.height = Mve_height;
    info.mode_w = Mve_mode_w;
    info.mode_h = Mve_mode_h;
    info.left = Mve_left;
    info.top = Mve_top;
    info.right = Mve_right;
    info.bottom = Mve_bottom;
    info.u = Mve_u;
    info.v = Mve_v;
    info.scaled = Mve_scaled;
    info.frame_skip = Mve_frame_skip;
    info.frames_shown = Mve_frames_shown;
    info.frames_decoded = Mve_frames_decoded;
    info.audio_on = Mve_audio_on;
    info.audio_started = Mve_audio_started;
    info.audio_compressed = Mve_audio_compressed;
    // Without a source the three format fields keep the 0 from the memset.
    if (Mve_audio) {
        info.audio_channels = Mve_audio->channels;
        info.audio_bits = Mve_audio->bits;
        info.audio_rate = Mve_audio->rate;
    }
    info.audio_frames_queued = Mve_audio_frames_queued;
    return info;
}

const ubyte *mve_get_palette()
{
    return Mve_palette;
}

const ushort *mve_get_display_buffer()
{
    return Mve_display;
}
