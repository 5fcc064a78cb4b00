// The OpenAL device layer.

#include "sound/ds.h"
#include "sound/ds_internal.h"

#include "sound/acm.h"
#include "sound/soundfile.h"

#include <AL/alc.h>

#include <cmath>

// Plays sounds through OpenAL using two tables: buffer rows that hold sample data, and channels
// that own at most one source apiece. ds_init opens the device and sizes the channel table, sounds
// are loaded or filled into rows, and ds_play picks a channel, attaches a row's buffer and answers
// a signature that ds_find_playing_channel later turns back into a channel. A buffer id of 0 marks
// a free row and a source id of 0 a free channel. A finished sound keeps its source until a
// channel search or a close removes it. Capture calls are passed on to a replaceable table of
// functions.
ds_channel *Ds_channels = nullptr;
int Ds_channel_count = 0;
ds_buffer_entry Ds_buffers[MAX_DS_BUFFERS];
// Tested by the buffer create and fill calls, ds_play and ds_do_frame, which do nothing or answer
// -1 while it is 0. ds_init and ds_close leave it unchanged.
int Ds_initialized = 0;
int Ds_use_play_position_ext = 0;
// Signature the next ds_play hands out. It tells apart two plays that used the same channel one
// after the other.
int Ds_channel_signature_counter = 1;
// Levels indexed by volume in hundredths; built by ds_init, so ds_volume_level gives real levels
// only after that.
int Ds_volume_table[DS_VOLUME_TABLE_SIZE];

namespace {

// The play-position extension's byte position query.
const ALenum AL_LOKI_PLAY_POSITION = 0x100C;

ALCdevice *Ds_device = nullptr;
ALCcontext *Ds_context = nullptr;

// Reading the OpenAL error also clears it, so a result belongs to the call just before only if
// earlier errors were already collected. That is why calls whose outcome does not matter are still
// followed by ds_check_error(0).
bool al_failed()
{
    return ds_check_error(0) != nullptr;
}

bool channel_valid(int channel)
{
    return Ds_channels && channel >= 0 && channel < Ds_channel_count;
}

// Puts a table entry in the state of a channel that has never played. The old source id is
// overwritten without being deleted, so this suits fresh memory and not a channel that still owns
// a source.
void channel_make_idle(ds_channel *ch)
{
    ch->sig = -1;
    ch->snd_id = -1;
    ch->source_id = 0;
    ch->sid = -1;
    ch->looping = 0;
    ch->vol = DS_VOLUME_SILENT;
    ch->priority = 0;
    ch->is_voice_msg = 0;
    ch->last_position = 0;
}

// A source whose state can't be read counts as not playing, which lets the channel search reclaim
// it. A paused source counts as not playing too.
bool source_playing(ALuint source)
{
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (al_failed()) {
        return false;
    }
    return state == AL_PLAYING;
}

// The listener sits at the origin, looking down negative z with y up, so positive x is to the
// right. The pan positions used by ds_play and ds_set_pan rely on this.
void set_listener()
{
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    ds_check_error(0);
    alListenerfv(AL_ORIENTATION, orientation);
    ds_check_error(0);
}

void build_volume_table()
{
    // Entry 0 is set by hand because the logarithm of 0 has no finite value.
    Ds_volume_table[0] = DS_VOLUME_SILENT;
    for (int i = 1; i < DS_VOLUME_TABLE_SIZE; i++) {
        const float fraction = (float)i / 100.0f;
        // A thousand units per halving: entry 100 is 0, entry 50 is -1000 and entry 25 is -2000.
        Ds_volume_table[i] = (int)(1000.0 * (log((double)fraction) / log(2.0)));
    }
}

// Counts the sources the device grants (at most MAX_DS_CHANNELS) and makes the
// channel table that size, every channel idle.
void ds_init_channels()
{
    ALuint sources[MAX_DS_CHANNELS];
    int made = 0;
    ds_check_error(0);
    // OpenAL has no portable query for the number of sources, so they are generated one by one
    // until the device refuses. They are only a count: all are deleted again, and
    // ds_get_free_channel makes a real one when a sound needs it.
    while (made < MAX_DS_CHANNELS) {
        alGenSources(1, &sources[made]);
        if (al_failed()) {
            break;
        }
        made++;
    }
    if (made > 0) {
        alDeleteSources(made, sources);
        ds_check_error(0);
    }
    Ds_channel_count = made;
    // At least one entry is allocated even when no source was granted, so the table pointer is set
    // while the count stays 0 and channel checks refuse every index.
    Ds_channels = (ds_channel *)mem_alloc(sizeof(ds_channel) * (size_t)(made > 0 ? made : 1));
    for (int i = 0; i < (made > 0 ? made : 1); i++) {
        channel_make_idle(&Ds_channels[i]);
    }
}

}  // namespace

// Fetches and clears one pending error: the device's when the flag is set, else the current
// context's. Null means no error; an error without a text still gives a non-null string, so
// callers can test the pointer alone.
const char *ds_check_error(int context_flag)
{
    if (context_flag) {
        if (!Ds_device) {
            return nullptr;
        }
        const ALCenum err = alcGetError(Ds_device);
        if (err == ALC_NO_ERROR) {
            return nullptr;
        }
        const char *text = alcGetString(Ds_device, err);
        return text ? text : "unknown device error";
    }
    const ALenum err = alGetError();
    if (err == AL_NO_ERROR) {
        return nullptr;
    }
    const char *text = alGetString(err);
    return text ? text : "unknown error";
}

// Answers 0 when the device is ready and -1 when it is not. Each failure undoes the steps before
// it and clears both pointers, so no half-open device is left behind.
int ds_init(int sample_rate)
{
    alGetError();
    ds_check_error(1);

    Ds_device = alcOpenDevice(nullptr);
    if (!Ds_device) {
        return -1;
    }
    // The list is read in pairs of name and value, and the final 0 ends it.
    const ALCint attributes[] = {ALC_FREQUENCY, sample_rate, ALC_SYNC, ALC_FALSE, 0};
    Ds_context = alcCreateContext(Ds_device, attributes);
    if (!Ds_context || ds_check_error(1)) {
        if (Ds_context) {
            alcDestroyContext(Ds_context);
        }
        alcCloseDevice(Ds_device);
        Ds_context = nullptr;
        Ds_device = nullptr;
        return -1;
    }
    if (!alcMakeContextCurrent(Ds_context) || ds_check_error(1)) {
        // A context must not be current when it is destroyed, so it is detached first; ds_close
        // follows the same order.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ds_context);
        alcCloseDevice(Ds_device);
        Ds_context = nullptr;
        Ds_device = nullptr;
        return -1;
    }

    // The extension can only be asked for once a context is current. The answer decides how
    // ds_get_play_position reads positions.
    Ds_use_play_position_ext = alIsExtensionPresent("AL_LOKI_play_position") ? 1 : 0;
    ds_check_error(0);

    set_listener();
    // Positioned sounds get their volume from the sound layer: the pan position
    // of a source must not make it quieter.
    alDistanceModel(AL_NONE);
    ds_check_error(0);

    build_volume_table();
    ds_init_channels();

    for (ds_buffer_entry &row : Ds_buffers) {
        row.buf_id = 0;
        row.channel_id = -1;
    }
    ds_check_error(0);
    return 0;
}

void ds_close()
{
    for (ds_buffer_entry &row : Ds_buffers) {
        if (row.buf_id != 0) {
            alDeleteBuffers(1, &row.buf_id);
            ds_check_error(0);
            row.buf_id = 0;
            row.channel_id = -1;
        }
    }
    for (int i = 0; i < Ds_channel_count; i++) {
        ds_close_channel(i);
    }
    Ds_channels = (ds_channel *)mem_free(Ds_channels);
    Ds_channel_count = 0;

    alcMakeContextCurrent(nullptr);
    if (Ds_context) {
        alcDestroyContext(Ds_context);
    }
    if (Ds_device) {
        alcCloseDevice(Ds_device);
    }
    Ds_context = nullptr;
    Ds_device = nullptr;
}

// Turns a 0..1 volume into a level: 0.5 gives index 50 and level -1000. Negative and undefined
// values give silence, and values above 1 give full volume.
int ds_volume_level(float volume)
{
    // Compared as floats first: a huge or undefined volume has no int value.
    if (!(volume >= 0.0f)) {
        return Ds_volume_table[0];
    }
    if (volume > 1.0f) {
        return Ds_volume_table[100];
    }
    int index = (int)(100.0f * volume);
    if (index > 100) {
        index = 100;
    } else if (index < 0) {
        index = 0;
    }
    return Ds_volume_table[index];
}

float ds_get_gain(int level)
{
    if (level <= DS_VOLUME_SILENT) {
        return 0.0f;
    }
    return (float)pow(2.0, (double)level / 600.0);
}

// Decodes the sound if needed, copies it into a new OpenAL buffer and records it in the first free
// row. The row number goes out through sid, which is -1 after any failure. Once the arguments are
// accepted, the Vorbis state in si is cleared on every path, so the caller can't decode from it
// again. The row is filled in last, so a failed load leaves it free.
int ds_load_buffer(int *sid, int *final_size, const wave_format_header *header, sound_info *si)
{
    if (sid) {
        *sid = -1;
    }
    if (!sid || !final_size || !si) {
        return -1;
    }
    const bool is_vorbis = si->format == WAVE_FORMAT_VORBIS;

    int row = -1;
    for (int i = 0; i < MAX_DS_BUFFERS; i++) {
        if (Ds_buffers[i].buf_id == 0) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        if (is_vorbis) {
            ov_clear(&si->ogg_info);
        }
        return -1;
    }

    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (al_failed() || buffer == 0) {
        if (is_vorbis) {
            ov_clear(&si->ogg_info);
        }
        return -1;
    }

    ubyte *decoded = nullptr;
    const ubyte *samples = nullptr;
    int size = 0;
    int bits = 0;
    int bytes_per_second = 0;
    bool ok = true;

    switch (si->format) {
    case WAVE_FORMAT_ADPCM: {
        int consumed = 0;
        // A decode that stops before the end of the source data is refused as a whole, so no
        // shortened sound gets loaded.
        if (adpcm_decode_sound(header, si->data, si->size, &decoded, &size, &consumed, 16) != 0 ||
            consumed != si->size) {
            ok = false;
            break;
        }
        samples = decoded;
        bits = 16;
        // ADPCM comes out as 16-bit samples, so the rate is worked out from the output: stereo at
        // 22050 Hz gives 4 * 22050 = 88200 bytes a second.
        bytes_per_second = (si->n_channels * 16 / 8) * si->sample_rate;
        break;
    }
    case WAVE_FORMAT_VORBIS: {
        const int word = si->bits / 8;
        // For Vorbis, si->size is used as the room for decoded output. The bytes really decoded
        // replace it as the size below.
        decoded = (ubyte *)mem_alloc(si->size > 0 ? (size_t)si->size : 1);
        const int read_total = sound_vorbis_decode(&si->ogg_info, decoded, si->size, word);
        ok = read_total >= 0;
        ov_clear(&si->ogg_info);
        if (!ok) {
            break;
        }
        samples = decoded;
        size = read_total;
        bits = si->bits;
        bytes_per_second = (si->bits * si->n_channels / 8) * si->sample_rate;
        break;
    }
    case WAVE_FORMAT_PCM:
        // PCM needs no decoding and is read straight from the caller's memory, which is not freed
        // here.
        samples = si->data;
        size = si->size;
        bits = si->bits;
        bytes_per_second = si->avg_bytes_per_sec;
        break;
    default:
        ok = false;
        break;
    }

    ALenum format = 0;
    // Only 8 and 16 bits in mono or stereo have a format here; anything else fails the load.
    if (ok) {
        if (bits == 16 && si->n_channels == 2) {
            format = AL_FORMAT_STEREO16;
        } else if (bits == 16 && si->n_channels == 1) {
            format = AL_FORMAT_MONO16;
        } else if (bits == 8 && si->n_channels == 2) {
            format = AL_FORMAT_STEREO8;
        } else if (bits == 8 && si->n_channels == 1) {
            format = AL_FORMAT_MONO8;
        } else {
            ok = false;
        }
    }
    // The final size is written before the upload, so it can be set even when the load then fails.
    // OpenAL copies the samples, which is why the decoded block can be freed right after.
    if (ok) {
        *final_size = size;
        alBufferData(buffer, format, samples, size, si->sample_rate);
        ok = !al_failed();
    }
    mem_free(decoded);
    if (!ok) {
        alDeleteBuffers(1, &buffer);
        ds_check_error(0);
        return -1;
    }

    ds_buffer_entry *entry = &Ds_buffers[row];
    entry->buf_id = buffer;
    entry->channel_id = -1;
    entry->frequency = si->sample_rate;
    entry->bits_per_sample = bits;
    entry->nchannels = si->n_channels;
    // A file may state no byte rate: its length in seconds is then unknown.
    entry->nseconds = bytes_per_second > 0 ? size / bytes_per_second : 0;
    entry->nbytes = size;
    *sid = row;
    return 0;
}

// Reserves a row and an OpenAL buffer without giving it samples; ds_fill_buffer supplies them
// later. Answers the row number or -1.
int ds_create_buffer(int frequency, int bits_per_sample, int nchannels, int nseconds)
{
    if (!Ds_initialized) {
        return -1;
    }
    int row = -1;
    for (int i = 0; i < MAX_DS_BUFFERS; i++) {
        if (Ds_buffers[i].buf_id == 0) {
            row = i;
            break;
        }
    }
    if (row < 0) {
        return -1;
    }
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (al_failed() || buffer == 0) {
        return -1;
    }
    ds_buffer_entry *entry = &Ds_buffers[row];
    entry->buf_id = buffer;
    entry->channel_id = -1;
    entry->frequency = frequency;
    entry->bits_per_sample = bits_per_sample;
    entry->nchannels = nchannels;
    entry->nseconds = nseconds;
    // The size the stated length would take: 22050 Hz, 16-bit mono for 2 seconds is 88200 bytes.
    // ds_fill_buffer replaces it with the size really uploaded.
    entry->nbytes = frequency * nchannels * nseconds * (bits_per_sample / 8);
    return row;
}

// Replaces the samples of a row, keeping the format and rate it already has. Answers 0, or -1 for
// an unusable row, format or size. Any sound still playing from the row is cut off.
int ds_fill_buffer(int sid, const void *data, int size)
{
    if (!Ds_initialized || sid < 0 || sid >= MAX_DS_BUFFERS || Ds_buffers[sid].buf_id == 0 || !data || size <= 0) {
        return -1;
    }
    ds_buffer_entry *entry = &Ds_buffers[sid];
    ALenum format = 0;
    if (entry->bits_per_sample == 8 && entry->nchannels == 1) {
        format = AL_FORMAT_MONO8;
    } else if (entry->bits_per_sample == 8 && entry->nchannels == 2) {
        format = AL_FORMAT_STEREO8;
    } else if (entry->bits_per_sample == 16 && entry->nchannels == 1) {
        format = AL_FORMAT_MONO16;
    } else if (entry->bits_per_sample == 16 && entry->nchannels == 2) {
        format = AL_FORMAT_STEREO16;
    } else {
        return -1;
    }
    // Whole sample frames only.
    const int frame = entry->bits_per_sample / 8 * entry->nchannels;
    // A 16-bit stereo frame is 4 bytes, so 1003 bytes become 1000, and fewer than 4 leave nothing
    // to upload.
    size -= size % frame;
    if (size <= 0) {
        return -1;
    }
    // OpenAL refuses new data for a buffer still attached to a source, even
    // a stopped one: every channel that played it lets it go first.
    for (int i = 0; i < Ds_channel_count; i++) {
        if (Ds_channels[i].sid == sid) {
            ds_close_channel(i);
        }
    }
    entry->channel_id = -1;
    alBufferData(entry->buf_id, format, data, size, entry->frequency);
    if (al_failed()) {
        return -1;
    }
    entry->nbytes = size;
    return 0;
}

// Frees the row for reuse. The recorded channel is closed first because OpenAL will not delete a
// buffer that is attached to a source.
void ds_unload_buffer(int sid)
{
    if (sid < 0 || sid >= MAX_DS_BUFFERS) {
        return;
    }
    ds_buffer_entry *entry = &Ds_buffers[sid];
    if (entry->channel_id != -1) {
        ds_close_channel(entry->channel_id);
    }
    if (entry->buf_id != 0 && alIsBuffer(entry->buf_id)) {
        alDeleteBuffers(1, &entry->buf_id);
        ds_check_error(0);
    }
    ds_check_error(0);
    entry->buf_id = 0;
    entry->channel_id = -1;
}

// Stops the source but leaves it and its buffer in place; a later channel search reclaims the
// channel. Answers -1 when the row has no channel recorded.
int ds_stop_buffer(int sid)
{
    if (sid < 0 || sid >= MAX_DS_BUFFERS || Ds_buffers[sid].channel_id == -1) {
        return -1;
    }
    const int channel = Ds_buffers[sid].channel_id;
    if (channel_valid(channel) && Ds_channels[channel].source_id != 0) {
        alSourceStop(Ds_channels[channel].source_id);
        ds_check_error(0);
    }
    return 0;
}

// Finds a channel for a new sound and gives it a source, closing finished channels on the way. If
// none is free, or too many instances of the sound are playing, a quieter or equally loud channel
// may be closed to make room. Answers -1 when the new sound should not be played.
int ds_get_free_channel(int new_volume, int snd_id, int priority)
{
    if (!Ds_channels) {
        return -1;
    }
    int free_channel = -1;
    int instances = 0;
    int quietest_instance = -1;
    int quietest_instance_vol = 0;
    int quietest = -1;
    int quietest_vol = 0;

    for (int i = 0; i < Ds_channel_count; i++) {
        ds_channel *ch = &Ds_channels[i];
        if (ch->source_id == 0) {
            if (free_channel < 0) {
                free_channel = i;
            }
            continue;
        }
        // The source has finished or was stopped. Closing it here is what returns ended sounds to
        // the pool.
        if (!source_playing(ch->source_id)) {
            ds_close_channel(i);
            if (free_channel < 0) {
                free_channel = i;
            }
            continue;
        }
        if (ch->snd_id == snd_id) {
            instances++;
            // A looping instance counts towards the limit but is never the one replaced. Among
            // equal volumes the first found stays the candidate.
            if (!ch->looping && (quietest_instance < 0 || ch->vol < quietest_instance_vol)) {
                quietest_instance = i;
                quietest_instance_vol = ch->vol;
            }
        }
        // A channel at full volume is never stolen.
        if (!ch->looping && ch->vol < 0 && (quietest < 0 || ch->vol < quietest_vol)) {
            quietest = i;
            quietest_vol = ch->vol;
        }
    }

    // Priorities 1 to 3 allow that many instances of one sound at once; any other value allows
    // 100.
    int limit;
    switch (priority) {
    case 1:
        limit = 1;
        break;
    case 2:
        limit = 2;
        break;
    case 3:
        limit = 3;
        break;
    default:
        limit = 100;
        break;
    }

    int chosen = -1;
    // Below the limit a free channel is taken, and only priority 0 may take one from another
    // sound. At the limit the sound can only replace its own quietest instance, even if channels
    // are free. With priority 2 and instances at -1000 and -500, a new one at -800 replaces the
    // first, while one at -1200 is refused.
    if (instances < limit) {
        if (free_channel >= 0) {
            chosen = free_channel;
        } else if (priority == 0 && quietest >= 0 && new_volume >= quietest_vol) {
            ds_close_channel(quietest);
            chosen = quietest;
        }
    } else if (quietest_instance >= 0 && new_volume >= quietest_instance_vol) {
        ds_close_channel(quietest_instance);
        chosen = quietest_instance;
    }
    if (chosen < 0) {
        return -1;
    }

    ds_channel *ch = &Ds_channels[chosen];
    // A chosen channel was either free or has just been closed, so it gets a new source here.
    if (ch->source_id == 0) {
        alGenSources(1, &ch->source_id);
        if (al_failed()) {
            ch->source_id = 0;
            return -1;
        }
    }
    return chosen;
}

int ds_play(int sid, int snd_id, int priority, int volume, int pan, int looping, bool is_voice_msg)
{
    if (!Ds_initialized || sid < 0 || sid >= MAX_DS_BUFFERS || Ds_buffers[sid].buf_id == 0) {
        return -1;
    }
    const int channel = ds_get_free_channel(volume, snd_id, priority);
    if (channel < 0) {
        return -1;
    }
    ds_channel *ch = &Ds_channels[channel];
    if (ch->source_id == 0) {
        return -1;
    }
    const ALuint source = ch->source_id;

    // Full pan puts the source at x = 1, z = 1, which is 45 degrees off the listener's axis. A
    // centred sound is placed on the listener itself so that it favours no side.
    const float p = (float)pan / (float)DS_PAN_FULL;
    if (p != 0.0f) {
        alSource3f(source, AL_POSITION, p, 0.0f, 1.0f);
    } else {
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
    ds_check_error(0);
    alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    ds_check_error(0);
    alSourcef(source, AL_PITCH, 1.0f);
    ds_check_error(0);
    alSourcef(source, AL_GAIN, ds_get_gain(volume));
    ds_check_error(0);

    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (al_failed()) {
        return -1;
    }
    if (state == AL_PLAYING) {
        alSourceStop(source);
        ds_check_error(0);
    }

    alSourcei(source, AL_BUFFER, (ALint)Ds_buffers[sid].buf_id);
    // After a failure here the channel still owns a source. It isn't playing, so the next channel
    // search closes it.
    if (al_failed()) {
        return -1;
    }

    set_listener();
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    ds_check_error(0);
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    ds_check_error(0);
    alSourcePlay(source);
    ds_check_error(0);

    Ds_buffers[sid].channel_id = channel;
    // The records are written only after the source has been set up, so the early exits leave no
    // signature or sound id behind.
    ch->sid = sid;
    ch->snd_id = snd_id;
    ch->sig = Ds_channel_signature_counter;
    Ds_channel_signature_counter++;
    if (Ds_channel_signature_counter < 0) {
        Ds_channel_signature_counter = 1;
    }
    ch->last_position = 0;
    ch->is_voice_msg = is_voice_msg ? 1 : 0;
    ch->vol = volume;
    ch->looping = looping;
    ch->priority = priority;
    return ch->sig;
}

// Maps a signature to the channel still playing it, or -1 once the sound has ended or its channel
// was reused. Negative values are refused first because idle channels carry -1.
int ds_find_playing_channel(int sig)
{
    if (sig < 0 || !Ds_channels) {
        return -1;
    }
    for (int i = 0; i < Ds_channel_count; i++) {
        if (Ds_channels[i].source_id != 0 && Ds_channels[i].sig == sig && source_playing(Ds_channels[i].source_id)) {
            return i;
        }
    }
    return -1;
}

int ds_is_channel_playing(int channel)
{
    if (!channel_valid(channel) || Ds_channels[channel].source_id == 0) {
        return 0;
    }
    return source_playing(Ds_channels[channel].source_id) ? 1 : 0;
}

// Stops the sound but keeps the source and the channel's records, unlike ds_close_channel, so its
// sound id and data size can still be read.
void ds_stop_channel(int channel)
{
    if (!channel_valid(channel) || Ds_channels[channel].source_id == 0) {
        return;
    }
    alSourceStop(Ds_channels[channel].source_id);
    ds_check_error(0);
}

void ds_stop_all_channels()
{
    for (int i = 0; i < Ds_channel_count; i++) {
        ds_stop_channel(i);
    }
}

// Stops and deletes the source, which also lets go of its buffer, and marks the channel free.
// Volume, looping and voice fields keep old values until the next ds_play; the scans skip them
// because the source id is 0.
void ds_close_channel(int channel)
{
    if (!channel_valid(channel)) {
        return;
    }
    ds_channel *ch = &Ds_channels[channel];
    if (ch->source_id == 0 || !alIsSource(ch->source_id)) {
        ds_check_error(0);
        return;
    }
    alSourceStop(ch->source_id);
    ds_check_error(0);
    alDeleteSources(1, &ch->source_id);
    ds_check_error(0);
    ch->source_id = 0;
    ch->sid = -1;
    ch->sig = -1;
    ch->snd_id = -1;
}

// Takes a level and changes only the source. The channel's recorded volume stays as given to
// ds_play, and that is the one ds_get_free_channel compares.
void ds_set_volume(int channel, int vol)
{
    if (!channel_valid(channel) || Ds_channels[channel].source_id == 0) {
        return;
    }
    alSourcef(Ds_channels[channel].source_id, AL_GAIN, ds_get_gain(vol));
    ds_check_error(0);
}

// Moves a playing source sideways; with the distance model off this doesn't change its loudness by
// distance. Stopped and paused sources are left alone.
void ds_set_pan(int channel, int pan)
{
    if (!channel_valid(channel) || Ds_channels[channel].source_id == 0) {
        return;
    }
    if (!source_playing(Ds_channels[channel].source_id)) {
        return;
    }
    alSource3f(Ds_channels[channel].source_id, AL_POSITION, (float)pan / (float)DS_PAN_FULL, 0.0f, 1.0f);
    ds_check_error(0);
}

// The inverse of ds_set_pitch: OpenAL pitch 1.0 reads as 10^3 = 1000. A source that is not playing
// reads as 100, a channel without a source as 0, and a failed state query as -1.
int ds_get_pitch(int channel)
{
    if (!channel_valid(channel) || Ds_channels[channel].source_id == 0) {
        return 0;
    }
    const ALuint source = Ds_channels[channel].source_id;
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (al_failed()) {
        return -1;
    }
    ALfloat pitch = 0.0f;
    if (state == AL_PLAYING) {
        alGetSourcef(source, AL_PITCH, &pitch);
        ds_check_error(0);
    }
    return (int)pow(10.0, (double)pitch + 2.0);
}

void ds_set_pitch(int channel, int pitch)
{
    if (!channel_valid(channel) || Ds_channels[channel].source_id == 0) {
        return;
    }
    const ALuint source = Ds_channels[channel].source_id;
    if (!source_playing(source)) {
        return;
    }
    // The scale is logarithmic: 1000 becomes OpenAL pitch 1.0 and 10000 becomes 2.0. The limits
    // keep the result within 0 to 3.
    if (pitch < 100) {
        pitch = 100;
    } else if (pitch > 100000) {
        pitch = 100000;
    }
    alSourcef(source, AL_PITCH, (float)(log10((double)pitch) - 2.0));
    ds_check_error(0);
}

void ds_set_looping(int channel, int looping)
{
    if (!channel_valid(channel) || Ds_channels[channel].source_id == 0) {
        return;
    }
    alSourcei(Ds_channels[channel].source_id, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    ds_check_error(0);
}

// The offset counts bytes of the sample data. Moving a voice message back this way makes
// ds_do_frame see a lower position and close it.
void ds_set_position(int channel, uint offset)
{
    if (!channel_valid(channel) || Ds_channels[channel].source_id == 0) {
        return;
    }
    alSourcei(Ds_channels[channel].source_id, AL_BYTE_OFFSET, (ALint)offset);
    ds_check_error(0);
}

// Answers a byte position in the sound's own data. 0 stands for the very start as well as for an
// unusable channel or a failed query, so callers can't tell these apart.
uint ds_get_play_position(int channel)
{
    if (!channel_valid(channel)) {
        return 0;
    }
    const ds_channel *ch = &Ds_channels[channel];
    if (ch->sid < 0 || ch->sid >= MAX_DS_BUFFERS || ch->source_id == 0) {
        return 0;
    }
    ALint position = 0;
    if (Ds_use_play_position_ext) {
        alGetSourcei(ch->source_id, AL_LOKI_PLAY_POSITION, &position);
        if (al_failed() || position <= 0) {
            return 0;
        }
        // The extension counts bytes of the buffer as OpenAL stores it.
        ALint stored = 0;
        alGetBufferi(Ds_buffers[ch->sid].buf_id, AL_SIZE, &stored);
        if (al_failed() || stored <= 0) {
            return 0;
        }
        // Scales the position back to the size recorded for the row: if 10000 bytes are stored as
        // 40000, position 20000 becomes 5000.
        return (uint)((float)position * ((float)Ds_buffers[ch->sid].nbytes / (float)stored));
    }
    alGetSourcei(ch->source_id, AL_BYTE_OFFSET, &position);
    if (al_failed() || position < 0) {
        return 0;
    }
    return (uint)position;
}

int ds_channel_data_size(int channel)
{
    if (!channel_valid(channel)) {
        return 0;
    }
    const int sid = Ds_channels[channel].sid;
    if (sid < 0 || sid >= MAX_DS_BUFFERS) {
        return 0;
    }
    return Ds_buffers[sid].nbytes;
}

// Answers 0 for a channel outside the table and -1 for one that is idle.
int ds_channel_sound_id(int channel)
{
    if (!channel_valid(channel)) {
        return 0;
    }
    return Ds_channels[channel].snd_id;
}

// Closes voice messages that have started over. A position lower than the last one seen means
// playback wrapped: after 40000, a reading of 1200 closes the channel. It has to run often enough
// to catch the position while it is still below the last reading.
void ds_do_frame()
{
    if (!Ds_initialized) {
        return;
    }
    for (int i = 0; i < Ds_channel_count; i++) {
        ds_channel *ch = &Ds_channels[i];
        if (!ch->is_voice_msg || ch->source_id == 0) {
            continue;
        }
        const uint position = ds_get_play_position(i);
        // Position 0 may just be a failed query, so it is neither compared nor stored.
        if (position == 0) {
            continue;
        }
        if (position < ch->last_position) {
            ds_close_channel(i);
        } else {
            ch->last_position = position;
        }
    }
}

// Always 0, in keeping with snd_channel_update_3d, which ignores all its arguments.
int ds_device_3d_active()
{
    return 0;
}

void snd_channel_update_3d(int channel, int min, int max, const vec3d *pos, const vec3d *vel)
{
    (void)channel;
    (void)min;
    (void)max;
    (void)pos;
    (void)vel;
}

namespace {

const ds_capture_ops *Ds_capture_ops = nullptr;

}  // namespace

// Installs the capture functions and answers the previous table, so a caller can put it back. Only
// the pointer is kept, so the table must stay alive while installed. With null,
// ds_capture_supported answers 0, the other queries and actions answer -1, and release does
// nothing.
const ds_capture_ops *ds_capture_set_ops(const ds_capture_ops *ops)
{
    const ds_capture_ops *old = Ds_capture_ops;
    Ds_capture_ops = ops;
    return old;
}

int ds_capture_supported()
{
    return Ds_capture_ops ? Ds_capture_ops->supported() : 0;
}

int ds_capture_create(int freq, int bits, int nchannels, int nseconds)
{
    return Ds_capture_ops ? Ds_capture_ops->create(freq, bits, nchannels, nseconds) : -1;
}

int ds_capture_start()
{
    return Ds_capture_ops ? Ds_capture_ops->start() : -1;
}

int ds_capture_stop()
{
    return Ds_capture_ops ? Ds_capture_ops->stop() : -1;
}

int ds_capture_available()
{
    return Ds_capture_ops ? Ds_capture_ops->available() : -1;
}

// The result comes straight from the installed function; the data pointer and size are passed on
// unchecked.
int ds_capture_read(void *data, int max_size)
{
    return Ds_capture_ops ? Ds_capture_ops->read(data, max_size) : -1;
}

void ds_capture_release()
{
    if (Ds_capture_ops) {
        Ds_capture_ops->release();
    }
}
