// The sound layer.

#include "sound/sound.h"
#include "sound/sound_internal.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "localization/localize.h"
#include "render/3d.h"
#include "sound/acm.h"
#include "sound/audiostr.h"
#include "sound/soundfile.h"
#include "osapi/osutil.h"

#include <cmath>

// Entries, channels and device buffers meet in this table: snd_load fills a slot, snd_bind ties a
// table entry to it by index and signature, and the play functions hand the slot's sid and sig to
// ds_play. Later calls carry just the channel signature that ds_play returned, which channel_of
// turns back into a channel. A push_back may move the elements, so a pointer to a slot must not be
// kept across a load.
std::vector<sound> Loaded_sounds;
// Loaded sounds; a slot's index is stable while it is loaded.
static int Sound_signature_counter = 1;
// Set and cleared together with Ds_initialized by snd_init and snd_close; the play functions start
// nothing while it is 0.
int Sound_enabled = 0;
float Master_sound_volume = 1.0f;
// Takes the place of Master_sound_volume, rather than multiplying it, when snd_play gets an entry
// flagged GAME_SND_VOICE.
float Master_voice_volume = 0.7f;
int Sound_sample_bits = 16;
int Sound_debug = 0;

namespace {

const int SND_INIT_ATTEMPTS = 8;
// The warning comes after the seventh failure, which leaves one more attempt once it has been
// shown.
const int SND_INIT_MESSAGE_AFTER = 7;
const unsigned SND_INIT_WAIT_MS = 1000;

// Plays at or below this volume cannot be heard: they take no channel.
const float SND_MIN_VOLUME = 0.1f;
// A must-play positioned sound quieter than this plays with priority 2.
const float SND_3D_QUIET_VOLUME = 0.3f;

// Clearing the flags is what makes the slot free; sid gets -1 because 0 could be a real buffer
// row. The memset needs sound to stay plain data: a member with a constructor would be
// overwritten.
void sound_make_free(sound *snd)
{
    memset(snd, 0, sizeof(*snd));
    snd->sid = -1;
    snd->sig = -1;
}

// A range check and no more: a slot inside the table may still be free, which is what slot_in_use
// tests.
bool slot_valid(int n)
{
    return n >= 0 && n < (int)Loaded_sounds.size();
}

// Values outside 1..3 fall back to 0 instead of being clamped, so 7 becomes 0 and not 3.
int device_priority(int priority)
{
    return (priority >= 1 && priority <= 3) ? priority : 0;
}

int device_pan(float pan)
{
    return (int)(pan * (float)DS_PAN_FULL);
}

// Binds the entry to its loaded slot, loading it when unbound or stale.
// The slot, or -1.
int snd_bind(game_sound_entry *entry)
{
    // The index alone is not enough: after an unload the slot may hold another file, so the
    // entry's id_sig must also equal the slot's current sig. A mismatch loads by file name again.
    if (entry->id < 0 || !slot_valid(entry->id) || entry->id_sig != Loaded_sounds[entry->id].sig) {
        // A failed load leaves -1 in entry->id, so the next play tries the file again.
        entry->id = snd_load(entry);
        if (entry->id < 0) {
            return -1;
        }
    }
    return entry->id;
}

bool slot_in_use(int n)
{
    return slot_valid(n) && (Loaded_sounds[n].flags & SND_F_USED);
}

// Looks the signature up afresh on each call, because the channel may have ended or gone to
// another play since the last one.
int channel_of(int sig)
{
    if (!Ds_initialized || sig < 0) {
        return -1;
    }
    return ds_find_playing_channel(sig);
}

// A fatal error ends the program through exit: the device is still closed,
// so the sound library has nothing left open to complain about.
void snd_close_at_exit()
{
    snd_close();
}

CONSOLE_COMMAND(show_sounds, "")
{
    Sound_debug = !Sound_debug;
    console_printf(Sound_debug ? "Sound debug info ON" : "Sound debug info OFF");
}

}  // namespace

// Opens the device, then the parts that depend on it, and sets the two state flags at the end. A
// call while already open returns 1 without applying the new sample rate.
int snd_init(int unused1, int unused2, ushort sample_rate, ushort sample_bits)
{
    (void)unused1;
    (void)unused2;
    (void)sample_bits;
    if (Cmdline_nosound) {
        return 0;
    }
    if (Ds_initialized) {
        return 1;
    }

    bool opened = false;
    for (int attempt = 1; attempt <= SND_INIT_ATTEMPTS; attempt++) {
        if (ds_init(sample_rate) == 0) {
            opened = true;
            break;
        }
        // The wait follows each failed attempt, the last one included, so giving up means 8 waits
        // of 1000 ms.
        busy_wait_ms(SND_INIT_WAIT_MS);
        if (attempt == SND_INIT_MESSAGE_AFTER) {
            message_box_stderr(nullptr,
                               XSTR("Audio could not be initialized.  If you are running any applications playing "
                                    "sound in the background, you should stop them before continuing.",
                                    971),
                               "Warning");
        }
    }
    if (!opened) {
        return 0;
    }

    static bool close_at_exit_registered = false;
    // snd_init can run again after snd_close, and atexit would add the handler another time.
    // Handlers run in reverse order of registration, so registering after ds_init puts this one
    // ahead of those added while the device was opened.
    if (!close_at_exit_registered) {
        atexit(snd_close_at_exit);
        close_at_exit_registered = true;
    }
    adpcm_init();
    sound_callbacks_init();
    audio_stream_init();
    Ds_initialized = 1;
    Sound_enabled = 1;
    return 1;
}

// The order matters: snd_unload does nothing once Ds_initialized is 0, so the flags are cleared
// last. The early return lets the exit handler run after an explicit close.
void snd_close()
{
    if (!Ds_initialized) {
        return;
    }
    snd_stop_all();
    // Walks from the end because snd_unload removes the last element: three slots go as 2, 1, 0
    // and the table ends empty. Going upward would leave slots 0 and 1 behind, marked free.
    for (int i = (int)Loaded_sounds.size() - 1; i >= 0; i--) {
        snd_unload(i);
    }
    // The streams snd_init started play on this device: they end with it,
    // so that no stream is said to be ready on a device that is gone.
    audio_stream_shutdown();
    adpcm_close();
    ds_close();
    Ds_initialized = 0;
    Sound_enabled = 0;
}

int snd_is_initialized()
{
    return Ds_initialized ? 1 : 0;
}

// Shares a file that is already loaded; otherwise reads it into a free or new slot and fills a
// device buffer from it. The slot is marked used after the last step that can fail, so a failed
// load leaves it free for the next one.
int snd_load(game_sound_entry *entry, int allow_hardware_load)
{
    (void)allow_hardware_load;
    if (!entry || !entry->filename[0]) {
        return -1;
    }

    // Files already loaded are shared; the walk ends at the first free slot.
    int target = -1;
    const int count = (int)Loaded_sounds.size();
    for (int i = 0; i < count; i++) {
        if (!(Loaded_sounds[i].flags & SND_F_USED)) {
            target = i;
            break;
        }
        if (!strcasecmp(Loaded_sounds[i].filename, entry->filename)) {
            entry->id = i;
            entry->id_sig = Loaded_sounds[i].sig;
            return i;
        }
    }

    if (!Ds_initialized) {
        return -1;
    }
    if (target < 0) {
        sound empty;
        sound_make_free(&empty);
        Loaded_sounds.push_back(empty);
        target = (int)Loaded_sounds.size() - 1;
    }

    cfile *file = cf_open(entry->filename, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    if (!file) {
        return -1;
    }
    // Taken after the push_back above, which may have moved the elements.
    sound *snd = &Loaded_sounds[target];
    sound_info *si = &snd->info;
    ubyte *data = nullptr;
    int size = 0;
    wave_format_header *header = nullptr;
    // For Vorbis, data stays null, size is the decoded length, and the decoder opened in
    // si->ogg_info still reads through file. That is why file stays open until ds_load_buffer has
    // returned.
    if (ds_read_sound_file(file, &data, &size, &header, &si->ogg_info) != 0) {
        cf_close(file);
        return -1;
    }

    si->format = header->format_tag;
    si->n_channels = header->channels;
    si->sample_rate = (int)header->samples_per_sec;
    si->avg_bytes_per_sec = (int)header->avg_bytes_per_sec;
    si->n_block_align = header->block_align;
    si->bits = header->bits_per_sample;
    si->data = data;
    si->size = size;

    // Single precision on purpose: the playing time of the stored bytes (for
    // ADPCM the 4-bit width of the compressed data).
    float duration = 0.0f;
    if (si->bits > 0 && si->sample_rate > 0 && si->n_channels > 0) {
        // Bytes divided by bytes per sample, rate and channels: 22050 bytes of 8-bit mono at 22050
        // Hz give 1000 ms, and so do 11025 bytes of 4-bit ADPCM at that rate.
        duration = (float)size / ((float)si->bits * 0.125f) / (float)si->sample_rate / (float)si->n_channels * 1000.0f;
    }

    int sid = -1;
    int final_size = 0;
    const int rc = ds_load_buffer(&sid, &final_size, header, si);

    // Released before rc is tested, so success and failure free the same things. info.size and the
    // format fields stay, as snd_set_position and snd_time_remaining need them.
    mem_free(header);
    si->data = (ubyte *)mem_free(data);
    cf_close(file);

    if (rc != 0) {
        return -1;
    }
    snd->sid = sid;
    snd->uncompressed_size = final_size;
    snd->duration = (int)duration;
    SAFE_STRCPY(snd->filename, entry->filename);
    snd->flags = SND_F_USED;
    // A new number for each load is what lets snd_bind notice that a slot was refilled.
    snd->sig = Sound_signature_counter++;
    if (Sound_signature_counter < 0) {
        Sound_signature_counter = 1;
    }
    entry->id = target;
    entry->id_sig = snd->sig;
    return target;
}

// The "data" chunk of a loaded PCM sound's file, read again (owner: the
// caller, mem_free); null for anything else.
static ubyte *snd_read_pcm_data(int n, int *size)
{
    if (!slot_in_use(n)) {
        return nullptr;
    }
    cfile *file = cf_open(Loaded_sounds[n].filename, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    if (!file) {
        return nullptr;
    }
    ubyte *data = nullptr;
    int bytes = 0;
    wave_format_header *header = nullptr;
    OggVorbis_File vorbis;
    memset(&vorbis, 0, sizeof(vorbis));
    if (ds_read_sound_file(file, &data, &bytes, &header, &vorbis) != 0) {
        cf_close(file);
        return nullptr;
    }
    const int format = header->format_tag;
    mem_free(header);
    // An opened Vorbis decoder holds memory of its own. Clearing it does not close the file,
    // because its close callback does nothing, so cf_close still follows.
    if (format == WAVE_FORMAT_VORBIS) {
        ov_clear(&vorbis);
    }
    cf_close(file);
    if (format != WAVE_FORMAT_PCM || !data) {
        mem_free(data);
        return nullptr;
    }
    *size = bytes;
    return data;
}

// Reads the whole sample data just to learn its length, so each call costs a full file read.
int snd_query_data_size(int n, int *size)
{
    int bytes = 0;
    ubyte *data = snd_read_pcm_data(n, &bytes);
    if (!data) {
        return -1;
    }
    mem_free(data);
    if (size) {
        *size = bytes;
    }
    return 0;
}

int snd_get_data(int n, ubyte *dest, int room)
{
    int bytes = 0;
    ubyte *data = snd_read_pcm_data(n, &bytes);
    if (!data) {
        return -1;
    }
    // Data larger than room is refused whole, not cut: 5000 bytes with room for 4096 give -1.
    const bool fits = dest && bytes <= room;
    if (fits) {
        memcpy(dest, data, (size_t)bytes);
    }
    mem_free(data);
    return fits ? 0 : -1;
}

// Just the last slot can leave the vector. One in the middle is marked free instead, so the slots
// after it keep the indexes their entries remember: unloading slot 1 of 0..3 leaves four slots,
// with 1 open for reuse.
int snd_unload(int n)
{
    if (!Ds_initialized || !slot_valid(n)) {
        return 0;
    }
    const bool last = n == (int)Loaded_sounds.size() - 1;
    // A free slot at the end is still removed, though the answer is 0; snd_close needs this to
    // empty the table.
    if (!(Loaded_sounds[n].flags & SND_F_USED)) {
        if (last) {
            Loaded_sounds.pop_back();
        }
        return 0;
    }
    ds_unload_buffer(Loaded_sounds[n].sid);
    if (last) {
        Loaded_sounds.pop_back();
    } else {
        sound_make_free(&Loaded_sounds[n]);
    }
    return 1;
}

// The GAME_SND_VOICE flag picks the master volume: a default volume of 0.8 at scale 1 plays at
// 0.56 for a voice entry when Master_voice_volume is 0.7.
int snd_play(game_sound_entry *entry, float pan, float vol_scale, int priority, bool voice_message)
{
    if (!Sound_enabled || !entry) {
        return -1;
    }
    const int n = snd_bind(entry);
    if (n < 0) {
        return -1;
    }
    float volume = vol_scale * entry->default_volume *
                   ((entry->flags & GAME_SND_VOICE) ? Master_voice_volume : Master_sound_volume);
    // snd_bind can hand back a free slot: its sig is -1, which matches an entry whose id_sig is
    // -1, as snd_play_raw builds for such a slot.
    if (!slot_in_use(n) || !Ds_initialized) {
        return -1;
    }
    if (volume > 1.0f) {
        volume = 1.0f;
    }
    // The negated comparison also refuses a NaN volume.
    if (!(volume > SND_MIN_VOLUME)) {
        return -1;
    }
    const sound *snd = &Loaded_sounds[n];
    return ds_play(snd->sid, snd->sig, device_priority(priority), ds_volume_level(volume), device_pan(pan), 0,
                   voice_message);
}

// Uses Master_sound_volume whatever the entry's flags say. A loop started faint with force holds a
// channel, so snd_set_volume can raise it later.
int snd_play_looping(game_sound_entry *entry, float pan, int start_loop, int stop_loop, float vol_scale,
                     int priority, int force)
{
    (void)start_loop;
    (void)stop_loop;
    if (!Sound_enabled || !Ds_initialized || !entry) {
        return -1;
    }
    const int n = snd_bind(entry);
    if (n < 0 || !slot_in_use(n)) {
        return -1;
    }
    float volume = vol_scale * entry->default_volume * Master_sound_volume;
    if (volume > 1.0f) {
        volume = 1.0f;
    } else if (!(volume > SND_MIN_VOLUME) && !force) {
        return -1;
    }
    const sound *snd = &Loaded_sounds[n];
    return ds_play(snd->sid, snd->sig, device_priority(priority), ds_volume_level(volume), device_pan(pan), 1,
                   false);
}

// Works out volume and pan once, when the play starts, and passes them to the 2-D functions. A
// source that moves afterwards needs snd_update_3d_position.
int snd_play_3d(game_sound_entry *entry, const vec3d *source_pos, const vec3d *listen_pos, float radius,
                const vec3d *source_vel, int looping, float vol_scale, int priority, const vec3d *sound_fvec,
                float range_factor, int force)
{
    (void)source_vel;
    (void)sound_fvec;
    if (!Sound_enabled || !entry || !source_pos || !listen_pos) {
        return -1;
    }
    const int n = snd_bind(entry);
    if (n < 0 || !slot_in_use(n)) {
        return -1;
    }
    // The radius widens both distances before range_factor scales them: min 50, max 190, radius 10
    // and factor 2 give 120 and 400. The near distance is cut to a whole number, the far one
    // rounded.
    const int near_dist = (int)((entry->min + radius) * range_factor);
    const int far_dist = (int)((entry->max + radius) * range_factor + 0.5f);
    if (!Ds_initialized) {
        return -1;
    }

    vec3d direction;
    vec3d_sub(&direction, source_pos, listen_pos);
    const float distance = vec3d_mag(&direction);
    // A source exactly at the listener has no direction; skipping the division avoids dividing by
    // zero, and the pan stays centred below.
    if (distance > 0.0f) {
        vec3d_scale(&direction, 1.0f / distance);
    }

    float volume = vol_scale * entry->default_volume;
    if (distance > (float)far_dist && !force) {
        return -1;
    }
    if (distance > (float)near_dist) {
        // The fall is measured from the listener, not from near_dist: with near 50 and far 200, a
        // volume of 1 holds up to 50, is 0.5 at 100 and reaches 0 at 200.
        volume -= (distance / (float)far_dist) * volume;
    }
    if (volume > 1.0f) {
        volume = 1.0f;
    }
    // Looks at the volume before the master volume is applied, so turning the sound down does not
    // change priorities.
    if (priority == 0 && volume < SND_3D_QUIET_VOLUME) {
        priority = 2;
    }
    const float final_volume = volume * Master_sound_volume;
    if (!(final_volume >= SND_MIN_VOLUME) && !force) {
        return -1;
    }

    float pan = 0.0f;
    if (distance > 0.0f) {
        // With unit vectors this is 1 for a source straight to the right of the view, -1 to the
        // left and 0 ahead or behind.
        pan = vec3d_dot(&r3d_view_matrix.rvec, &direction);
    }

    // The play functions multiply by default_volume again, so it is divided out here; a default of
    // 0 gives scale 0 instead of a division by zero.
    const float scale = entry->default_volume != 0.0f ? final_volume / entry->default_volume : 0.0f;
    if (looping) {
        return snd_play_looping(entry, pan, -1, -1, scale, priority, force);
    }
    return snd_play(entry, pan, scale, priority, false);
}

// Builds a temporary entry already bound to the slot, so snd_bind accepts it without a file name.
// Its default volume of 1 leaves the level to vol_scale and Master_voice_volume.
int snd_play_raw(int soundnum, float pan, float vol_scale, int priority)
{
    if (!slot_valid(soundnum)) {
        return -1;
    }
    game_sound_entry temp;
    memset(&temp, 0, sizeof(temp));
    temp.default_volume = 1.0f;
    temp.id = soundnum;
    temp.id_sig = Loaded_sounds[soundnum].sig;
    temp.flags = GAME_SND_VOICE;
    return snd_play(&temp, pan, vol_scale, priority, true);
}

// The listener is the current view position, and the fade runs in a straight line from min to max.
// The master volume is not included; snd_update_3d_position applies it.
int snd_get_3d_volume_and_pan(game_sound_entry *entry, const vec3d *pos, float *vol, float *pan, float radius)
{
    if (vol) {
        *vol = 0.0f;
    }
    if (pan) {
        *pan = 0.0f;
    }
    if (!Ds_initialized || !entry || !pos || !vol || !pan) {
        return -1;
    }
    if (entry->id < 0) {
        entry->id = snd_load(entry);
        if (entry->id < 0) {
            return -1;
        }
    }
    if (!slot_in_use(entry->id)) {
        return -1;
    }

    vec3d direction;
    vec3d_sub(&direction, pos, &r3d_view_position);
    const float full_distance = vec3d_mag(&direction);
    if (full_distance > 0.0f) {
        vec3d_scale(&direction, 1.0f / full_distance);
    }
    const float distance = full_distance - radius;

    float v = entry->default_volume;
    if (distance > (float)entry->min) {
        if (entry->max > entry->min) {
            // With min 100, max 300 and volume 1, distance 200 gives 0.5 and 300 gives 0. Beyond
            // max the result is negative, -0.5 at 400, and is returned that way;
            // snd_update_3d_position turns it into silence.
            v -= (distance - (float)entry->min) * v / (float)(entry->max - entry->min);
        } else {
            // Equal distances give no ramp: full volume up to them, silence beyond.
            v = 0.0f;
        }
    }
    if (v > 1.0f) {
        v = 1.0f;
    }
    *vol = v;
    if (!(v > SND_MIN_VOLUME)) {
        *pan = 0.0f;
        return 0;
    }
    // Within radius of the source, distance is zero or less and the pan stays centred.
    if (distance > 0.0f) {
        *pan = vec3d_dot(&r3d_view_matrix.rvec, &direction);
    }
    return 0;
}

void snd_update_3d_position(int sig, game_sound_entry *entry, const vec3d *pos)
{
    float volume = 0.0f;
    float pan = 0.0f;
    // The result can be ignored because both outputs are zeroed first: a null pos or an entry that
    // cannot be loaded gives volume 0 and a centred pan.
    snd_get_3d_volume_and_pan(entry, pos, &volume, &pan, 0.0f);
    const int channel = channel_of(sig);
    if (channel < 0) {
        return;
    }
    ds_set_volume(channel, volume < 0.0f ? DS_VOLUME_SILENT : ds_volume_level(volume * Master_sound_volume));
    ds_set_pan(channel, device_pan(pan));
}

void snd_stop(int sig)
{
    const int channel = channel_of(sig);
    if (channel >= 0) {
        ds_stop_channel(channel);
    }
}

void snd_stop_all()
{
    if (Ds_initialized) {
        ds_stop_all_channels();
    }
}

int snd_is_playing(int sig)
{
    const int channel = channel_of(sig);
    if (channel < 0) {
        return 0;
    }
    return ds_is_channel_playing(channel);
}

// The entry's default_volume plays no part here, since just the signature is known; a caller that
// wants it must multiply it in.
void snd_set_volume(int sig, float volume)
{
    const int channel = channel_of(sig);
    if (channel >= 0) {
        ds_set_volume(channel, ds_volume_level(volume * Master_sound_volume));
    }
}

void snd_set_pan(int sig, float pan)
{
    const int channel = channel_of(sig);
    if (channel >= 0) {
        ds_set_pan(channel, device_pan(pan));
    }
}

int snd_get_pitch(int sig)
{
    const int channel = channel_of(sig);
    if (channel < 0) {
        return -1;
    }
    return ds_get_pitch(channel);
}

void snd_set_pitch(int sig, int pitch)
{
    const int channel = channel_of(sig);
    if (channel >= 0) {
        ds_set_pitch(channel, pitch);
    }
}

void snd_set_looping(int sig, int looping)
{
    const int channel = channel_of(sig);
    if (channel >= 0) {
        ds_set_looping(channel, looping);
    }
}

// The caller must pass the entry that sig was started from, because the offset comes from that
// entry's size: 44100 bytes at fraction 0.25 give 11025.
void snd_set_position(int sig, game_sound_entry *entry, float fraction)
{
    const int channel = channel_of(sig);
    if (channel < 0 || !entry || entry->id < 0 || !slot_valid(entry->id)) {
        return;
    }
    float offset = (float)Loaded_sounds[entry->id].info.size * fraction;
    // Catches negative and NaN results before the conversion to unsigned.
    if (!(offset > 0.0f)) {
        offset = 0.0f;
    }
    ds_set_position(channel, (uint)offset);
}

int snd_time_remaining(int sig)
{
    const int channel = channel_of(sig);
    if (channel < 0 || !ds_is_channel_playing(channel)) {
        return 0;
    }
    const int id = ds_channel_sound_id(channel);
    const sound *snd = nullptr;
    for (const sound &s : Loaded_sounds) {
        // id is the signature of the loaded sound, not of the channel. Once the slot is unloaded
        // nothing matches, and the time left is reported as 0.
        if ((s.flags & SND_F_USED) && s.sig == id) {
            snd = &s;
            break;
        }
    }
    if (!snd) {
        return 0;
    }
    // ADPCM plays as 16-bit PCM.
    const int bits = snd->info.bits == 4 ? 16 : snd->info.bits;
    if (bits <= 0 || snd->info.sample_rate <= 0 || snd->info.n_channels <= 0) {
        return 0;
    }
    const int position = (int)ds_get_play_position(channel);
    const int size = ds_channel_data_size(channel);
    if (position >= size) {
        return 0;
    }
    // Bytes become frames, then milliseconds: 44100 bytes left of 16-bit mono at 22050 Hz are
    // 22050 frames, so 1000 ms.
    const int frames = (size - position) / (bits / 8 * snd->info.n_channels);
    return (int)(frames * 1000.0 / snd->info.sample_rate + 0.5);
}

// A free slot inside the table answers 0 as well, because sound_make_free clears the duration.
int snd_get_duration(int n)
{
    if (!slot_valid(n)) {
        return 0;
    }
    return Loaded_sounds[n].duration;
}

void snd_do_frame()
{
    ds_do_frame();
}

int snd_update_listener(const vec3d *pos, const vec3d *vel, const matrix *orient)
{
    (void)pos;
    (void)vel;
    (void)orient;
    return 0;
}

int snd_set_environment(const sound_env *env)
{
    (void)env;
    return -1;
}

int snd_clear_environment()
{
    return 0;
}
