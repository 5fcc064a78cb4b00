/*
 * Loads .ani animations into a shared, reference-counted list and plays them through a fixed pool
 * of instances. anim_load finds or builds the record; anim_play takes an instance from the free
 * ring and gives it a frame buffer of its own. The render calls pass the frame time to
 * anim_show_next_frame, which works out the frame that is due, unpacks up to it, turns the buffer
 * into a bitmap and draws it; on -1 they release the instance. Packed frames come from a mapped
 * file, a memory block, or a stream cache that the instances of one animation share.
 */
#include "anim/animplay.h"
#include "anim/animplay_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "globalincs/linklist.h"
#include "graphics/2d.h"
#include "render/3d.h"

#include <strings.h>

anim *first_anim = nullptr;
int anim_all_paused = 0;
// One-shot flag: the next instance drawn by anim_render_one or anim_render_all gets a frame time
// of 0 and clears it.
int anim_skip_frametime = 0;

// Once anim_init has run, a record is linked in one of the two rings below, and release moves it
// back to the free one. Its frame pointer tells whether it is in use.
static anim_instance Anim_instances[ANIM_MAX_INSTANCES];
// Ring heads: records that play and free records.
static anim_instance Anim_playing;
static anim_instance Anim_free;
static int Anim_inited = 0;

// Radius of an animation drawn at a world position, as a multiple of the
// instance's radius.
#define ANIM_WORLD_RADIUS_SCALE 1.5f

static bool anim_is_pool_record(const anim_instance *inst)
{
    return inst >= &Anim_instances[0] && inst < &Anim_instances[ANIM_MAX_INSTANCES];
}

// Runs its body once; later calls return at once. anim_play calls it too, so playing does not
// depend on an earlier explicit call.
void anim_init()
{
    if (Anim_inited) {
        return;
    }
    ring_init(&Anim_playing);
    ring_init(&Anim_free);
    for (int i = 0; i < ANIM_MAX_INSTANCES; i++) {
        memset(&Anim_instances[i], 0, sizeof(anim_instance));
        // Zero would count as a bitmap handle, since release tests for >= 0; -1 stands for no
        // bitmap.
        Anim_instances[i].last_bitmap = -1;
        ring_append(&Anim_free, &Anim_instances[i]);
    }
    anim_all_paused = 0;
    Anim_inited = 1;
}

void anim_level_init() {}

void anim_level_close()
{
    // Screen 0 matches the instances of all screens. The animations themselves stay loaded, as
    // their references belong to whoever called anim_load.
    anim_release_all_instances(0);
}

// ---------------------------------------------------------------------------
// Loading

static bool ani_read_bytes(cfile *fp, void *buf, int n)
{
    return cf_read(buf, 1, n, fp) == n;
}

// Puts the value together from low byte to high byte, so the result does not depend on the
// machine's byte order. The cast to short keeps the sign: FF FF gives -1, where ani_read_u16 gives
// 65535.
static bool ani_read_i16(cfile *fp, int *out)
{
    ubyte b[2];
    if (!ani_read_bytes(fp, b, 2)) {
        return false;
    }
    *out = (short)(b[0] | (b[1] << 8));
    return true;
}

static bool ani_read_u16(cfile *fp, int *out)
{
    ubyte b[2];
    if (!ani_read_bytes(fp, b, 2)) {
        return false;
    }
    *out = b[0] | (b[1] << 8);
    return true;
}

static bool ani_read_i32(cfile *fp, int *out)
{
    ubyte b[4];
    if (!ani_read_bytes(fp, b, 4)) {
        return false;
    }
    *out = (int)((uint)b[0] | ((uint)b[1] << 8) | ((uint)b[2] << 16) | ((uint)b[3] << 24));
    return true;
}

// Two layouts share the first word. If it is not zero, it is the width itself, and version 0, 30
// frames a second and pure green as the transparent colour are assumed. If it is zero, version and
// rate follow, then a transparent colour for versions above 1, then the width. Height and the rest
// are common to both.
int anim_read_header(anim *ptr, cfile *fp)
{
    if (!ptr || !fp) {
        return -1;
    }
    int first_word;
    if (!ani_read_i16(fp, &first_word)) {
        return -1;
    }
    ptr->xparent_r = 0;
    ptr->xparent_g = 255;
    ptr->xparent_b = 0;
    if (first_word != 0) {
        ptr->version = 0;
        ptr->fps = 30;
        ptr->width = first_word;
    } else {
        if (!ani_read_i16(fp, &ptr->version) || !ani_read_i16(fp, &ptr->fps)) {
            return -1;
        }
        if (ptr->version > 1) {
            ubyte rgb[3];
            if (!ani_read_bytes(fp, rgb, 3)) {
                return -1;
            }
            ptr->xparent_r = rgb[0];
            ptr->xparent_g = rgb[1];
            ptr->xparent_b = rgb[2];
        }
        if (!ani_read_i16(fp, &ptr->width)) {
            return -1;
        }
    }

    int key_count;
    if (!ani_read_i16(fp, &ptr->height) || !ani_read_i16(fp, &ptr->total_frames) ||
        !ani_read_bytes(fp, &ptr->packer_code, 1) || !ani_read_bytes(fp, ptr->palette, 768) ||
        !ani_read_i16(fp, &key_count)) {
        return -1;
    }
    // A header whose fields do not fit together is refused here, before any
    // size or count is used.
    if (ptr->width < 1 || ptr->height < 1 || ptr->total_frames < 1 || ptr->fps < 1 || key_count < 0 ||
        key_count > ptr->total_frames) {
        return -1;
    }
    ptr->num_keys = key_count;
    // With as many entries as frames, a frame can be reached directly through the table. Ping-pong
    // and reverse play are refused without this flag.
    if (key_count == ptr->total_frames) {
        ptr->flags |= ANF_ALL_KEYFRAMES;
    }
    return 0;
}

// Must follow anim_read_header on the same file, as it needs num_keys and the read position. On
// success the file stands at the first packed byte, which is where anim_load takes data_start
// from.
int anim_read_key_frames(anim *ptr, cfile *fp)
{
    if (!ptr || !fp) {
        return -1;
    }
    mem_free(ptr->keys);
    ptr->keys = nullptr;
    bool ok = true;
    if (ptr->num_keys > 0) {
        ptr->keys = (key_frame *)mem_alloc(sizeof(key_frame) * (size_t)ptr->num_keys);
        // Stops at the first failed read. The entries after it hold no values, and the check
        // further down skips them because ok is already false.
        for (int i = 0; i < ptr->num_keys && ok; i++) {
            ok = ani_read_u16(fp, &ptr->keys[i].frame_num) && ani_read_i32(fp, &ptr->keys[i].offset);
        }
    }
    if (ok) {
        ok = ani_read_i32(fp, &ptr->data_size);
    }
    // The packed frames must lie in the file, and every key frame must name a
    // frame of the animation and an offset inside them.
    if (ok) {
        // In a file of 5000 bytes whose packed frames start at 1200, data_size may be 3800 at
        // most.
        const int data_start = cf_tell(fp);
        ok = ptr->data_size > 0 && ptr->data_size <= cf_length(fp) - data_start;
    }
    for (int i = 0; i < ptr->num_keys && ok; i++) {
        // Frame numbers in the table count from 1, while instances count frames from 0; offsets
        // count from the first packed byte.
        ok = ptr->keys[i].frame_num >= 1 && ptr->keys[i].frame_num <= ptr->total_frames &&
             ptr->keys[i].offset >= 0 && ptr->keys[i].offset < ptr->data_size;
    }
    return ok ? 0 : -1;
}

// Frees an animation record and everything it holds (it must not be linked).
static void anim_destroy(anim *ptr)
{
    mem_free(ptr->keys);
    // For a mapped file, data points into the mapping, so it goes with cf_close and must not be
    // freed as a block. The other branch owns its block.
    if (ptr->flags & (ANF_MEM_MAPPED | ANF_STREAMED)) {
        if (ptr->cfile_ptr) {
            cf_close(ptr->cfile_ptr);
        }
        mem_free(ptr->cache);
    } else {
        mem_free(ptr->data);
    }
    mem_free(ptr);
}

anim *anim_load(const char *name, int streamed)
{
    if (!name || !name[0]) {
        return nullptr;
    }
    char full[ANI_MAX_NAME_CHARS + 1];
    engine_strlcpy(full, name, sizeof(full));
    // Cuts at the first dot, so "intro", "intro.ani" and "intro.x.ani" all lead to "intro.ani" and
    // share one record.
    char *dot = strchr(full, '.');
    if (dot) {
        *dot = '\0';
    }
    // The 4 is the length of ".ani", which strcat adds below; a name that passes leaves room for
    // the terminator as well.
    if (strlen(full) + 4 > ANI_MAX_NAME_CHARS) {
        return nullptr;
    }
    strcat(full, ".ani");

    for (anim *ptr = first_anim; ptr; ptr = ptr->next) {
        // A record that is already loaded is shared as it is: the streamed argument has no effect
        // then, and the way of the first load stays.
        if (!strcasecmp(ptr->name, full)) {
            ptr->ref_count++;
            return ptr;
        }
    }

    cfile *fp = cf_open(full, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    if (!fp) {
        return nullptr;
    }

    anim *ptr = (anim *)mem_alloc(sizeof(anim));
    // Zeroing matters for the failure paths too: anim_destroy decides by the flags and pointers
    // what there is to give back.
    memset(ptr, 0, sizeof(*ptr));
    SAFE_STRCPY(ptr->name, full);
    ptr->file_offset = -1;
    ptr->cache_file_offset = -1;

    if (anim_read_header(ptr, fp) != 0 || anim_read_key_frames(ptr, fp) != 0) {
        cf_close(fp);
        ptr->flags = 0;
        anim_destroy(ptr);
        return nullptr;
    }
    const int data_start = cf_tell(fp);
    ptr->time = (float)ptr->total_frames / (float)ptr->fps;

    // A second handle that stays open as long as the record, while fp serves the header and is
    // closed at the end. It has its own read position, hence the seek to data_start for streaming.
    cfile *second = cf_open(full, "rb", streamed ? CFILE_NORMAL : CFILE_MEMORY_MAPPED, CF_TYPE_ANY);
    if (second) {
        ptr->cfile_ptr = second;
        ptr->file_offset = data_start;
        if (streamed) {
            ptr->flags |= ANF_STREAMED;
            ptr->cache = (ubyte *)mem_alloc(ANI_STREAM_CACHE_SIZE + 2);
            memset(ptr->cache, 0, ANI_STREAM_CACHE_SIZE + 2);
            // Fills the cache ahead of the first read. If the seek fails, the cache offset stays
            // at -1 and anim_instance_get_byte fetches the bytes when they are asked for.
            if (cf_seek(second, data_start, CF_SEEK_SET) == 0) {
                ptr->cache_size = cf_read(ptr->cache, 1, ANI_STREAM_CACHE_SIZE, second);
                ptr->cache_file_offset = (ptr->cache_size > 0) ? data_start : -1;
            }
        } else {
            ptr->flags |= ANF_MEM_MAPPED;
            ubyte *mapped = (ubyte *)cf_mapped_data(second);
            // The mapping must cover the packed frames in full, since the decoder is given a bare
            // pointer into it. On failure anim_destroy closes the second handle through cfile_ptr.
            if (!mapped || cf_mapped_length(second) - data_start < ptr->data_size) {
                cf_close(fp);
                anim_destroy(ptr);
                return nullptr;
            }
            ptr->data = mapped + data_start;
        }
    } else {
        // A file inside a pack file cannot be mapped: read the frames.
        ptr->flags &= ~(ANF_MEM_MAPPED | ANF_STREAMED);
        ptr->data = (ubyte *)mem_alloc((size_t)ptr->data_size, 1);
        // fp still stands at the first packed byte here, so no seek is needed.
        if (!ptr->data || cf_read(ptr->data, 1, ptr->data_size, fp) != ptr->data_size) {
            cf_close(fp);
            anim_destroy(ptr);
            return nullptr;
        }
        ptr->file_offset = -1;
    }
    cf_close(fp);

    ptr->screen_sig = gr_screen.signature;
    anim_reset_palette_xlate(ptr);
    // The record is linked after the last step that can fail, so a failed load is never found by
    // name and can be destroyed without unlinking.
    ptr->ref_count++;
    ptr->next = first_anim;
    first_anim = ptr;
    return ptr;
}

// Gives up one reference: -2 if the record is not in the list, -1 if it stays, 0 if it was freed.
int anim_free(anim *ptr)
{
    anim **link = &first_anim;
    while (*link && *link != ptr) {
        link = &(*link)->next;
    }
    if (!ptr || !*link) {
        return -2;
    }
    const int before = ptr->ref_count;
    ptr->ref_count--;
    // A playing instance keeps the record when the last reference goes: with ref_count 1 and one
    // instance, the count drops to 0 and the result is -1. Releasing that instance does not free
    // the record; a further call, which then finds a count of 0, does.
    if (before >= 2 || ptr->instance_count > 0) {
        return -1;
    }
    *link = ptr->next;
    anim_destroy(ptr);
    return 0;
}

// ---------------------------------------------------------------------------
// Playing

void anim_play_init(anim_play_struct *aps, anim *ptr, int x, int y)
{
    if (!aps) {
        return;
    }
    memset(aps, 0, sizeof(*aps));
    aps->anim_info = ptr;
    aps->x = x;
    aps->y = y;
    aps->start_at = 0;
    // Start and stop count from 0 and both belong to the pass: 20 frames play from 0 to 19.
    aps->stop_at = ptr ? ptr->total_frames - 1 : 0;
    aps->screen_id = 0;
    aps->world_pos = nullptr;
    aps->radius = 0.0f;
    aps->framerate_independent = 0;
    aps->aa_color = nullptr;
    // Takes effect together with framerate_independent; without that, play advances by at most one
    // frame a call.
    aps->skip_frames = 1;
    aps->looped = 0;
    aps->ping_pong = 0;
}

anim_instance *anim_play(anim_play_struct *aps)
{
    anim_init();
    if (!aps || !aps->anim_info) {
        return nullptr;
    }
    anim *ptr = aps->anim_info;

    // Every record playing: there is no instance to give.
    anim_instance *inst = ring_first(&Anim_free);
    if (!inst) {
        return nullptr;
    }

    // Two bytes a pixel: 640 by 480 needs 614400 bytes. The product is formed in 64 bits so that
    // the range test sees the true size.
    const long long bytes = (long long)ptr->width * ptr->height * 2;
    if (bytes < 1 || bytes > 0x7FFFFFFF) {
        return nullptr;
    }
    ubyte *frame = (ubyte *)mem_alloc((size_t)bytes, 1);
    if (!frame) {
        return nullptr;
    }
    // An instance that is paused before its first frame is still drawn, from this buffer, so it
    // must not hold leftover memory.
    memset(frame, 0, (size_t)bytes);

    // The record changes rings after the last possible failure, so an early return leaves the pool
    // and instance_count as they were.
    ring_remove(inst);
    ring_append(&Anim_playing, inst);
    ptr->instance_count++;

    const bool streamed = (ptr->flags & ANF_STREAMED) != 0;
    inst->parent = ptr;
    // Both numbers lie below any start frame from 0 up; last_frame_num < start_at is how
    // anim_show_next_frame knows that a pass has shown nothing yet.
    inst->frame_num = -1;
    inst->last_frame_num = -99;
    inst->data = streamed ? nullptr : ptr->data;
    inst->file_offset = streamed ? ptr->file_offset : -1;
    inst->frame = frame;
    inst->frame_bytes = (int)bytes;
    inst->time = 0.0f;
    inst->x = aps->x;
    inst->y = aps->y;
    inst->start_at = aps->start_at;
    inst->stop_at = aps->stop_at;
    inst->screen_id = aps->screen_id;
    // Only the pointer is stored, here and for aa_color, and it is read at each drawing. What it
    // points to must live as long as the instance.
    inst->world_pos = aps->world_pos;
    inst->radius = aps->radius;
    inst->framerate_independent = aps->framerate_independent;
    inst->aa_color = aps->aa_color;
    inst->skip_frames = aps->skip_frames;
    inst->looped = aps->looped;
    inst->ping_pong = aps->ping_pong;
    inst->last_bitmap = -1;
    inst->stop_now = 0;
    inst->direction = ANIM_DIRECT_FORWARD;
    inst->paused = 0;
    inst->loop_count = 0;
    inst->eight_bit = 0;
    inst->xlate_pal = (aps->aa_color == nullptr) ? 1 : 0;

    // Turning around jumps through the key-frame table, which only works when
    // every frame has an entry.
    if (inst->ping_pong && !(ptr->flags & ANF_ALL_KEYFRAMES)) {
        Warning("ANI: %s cannot play ping-pong: not every frame is a key frame\n", ptr->name);
        inst->ping_pong = 0;
    }

    // Starting later than frame 0 moves the decoder to a key frame. For start_at 5 the loop looks
    // for the entry numbered 6, because the table counts from 1.
    if (aps->start_at > 0) {
        int key_frame_num = 0, key_offset = 0;
        if (ptr->num_keys > 0) {
            int i = 0;
            while (i < ptr->num_keys - 1 && ptr->keys[i].frame_num - 1 != aps->start_at) {
                i++;
            }
            key_frame_num = ptr->keys[i].frame_num - 1;
            key_offset = ptr->keys[i].offset;
        }
        if (key_frame_num > inst->frame_num) {
            inst->frame_num = key_frame_num;
            if (streamed) {
                inst->file_offset = ptr->file_offset + key_offset;
            } else {
                inst->data = ptr->data + key_offset;
            }
        }
        // One step back, so that the first advance lands on the frame just found: 5 becomes 4, and
        // the next call shows 5.
        inst->frame_num--;
    }
    return inst;
}

int anim_playing(anim_instance *inst)
{
    return (inst && inst->frame) ? 1 : 0;
}

// Clearing the frame pointer makes a second release of the same record do nothing. Lowering
// instance_count is what lets anim_free destroy the animation later.
void anim_release_instance(anim_instance *inst)
{
    if (!inst || !anim_is_pool_record(inst) || !inst->frame) {
        return;
    }
    mem_free(inst->frame);
    inst->frame = nullptr;
    if (inst->parent) {
        inst->parent->instance_count--;
    }
    if (inst->last_bitmap >= 0) {
        bm_release(inst->last_bitmap);
        inst->last_bitmap = -1;
    }
    ring_remove(inst);
    ring_append(&Anim_free, inst);
}

void anim_stop(anim_instance *inst)
{
    if (anim_playing(inst)) {
        anim_release_instance(inst);
    }
}

void anim_release_all_instances(int screen_id)
{
    if (!Anim_inited) {
        return;
    }
    // The body unlinks the current record, so this loop relies on ring_each allowing that.
    // anim_render_all does the same.
    for (anim_instance *inst : ring_each(&Anim_playing)) {
        if (screen_id == 0 || inst->screen_id == screen_id) {
            anim_release_instance(inst);
        }
    }
}

// Pausing does not hide the instance: anim_show_next_frame goes on drawing it without moving it
// forward.
void anim_pause(anim_instance *inst)
{
    if (inst) {
        inst->paused = 1;
    }
}

void anim_unpause(anim_instance *inst)
{
    if (inst) {
        inst->paused = 0;
    }
}

void anim_ignore_next_frametime()
{
    anim_skip_frametime = 1;
}

void anim_reverse_direction(anim_instance *inst)
{
    if (!inst || !inst->parent) {
        return;
    }
    anim *ptr = inst->parent;
    // Reverse play finds each frame through the key-frame table.
    if (!(ptr->flags & ANF_ALL_KEYFRAMES)) {
        Warning("ANI: %s cannot play in reverse: not every frame is a key frame\n", ptr->name);
        return;
    }
    // Start and stop change places with the direction, so in reverse start_at is the higher
    // number. The time is then set to fit: turning at frame 6 of 0 to 9 gives 9 - 6 - 1 = 2 frame
    // times, from which the next call works out frame 6 again and goes on to 5.
    inst->direction = (inst->direction == ANIM_DIRECT_FORWARD) ? ANIM_DIRECT_REVERSE : ANIM_DIRECT_FORWARD;

    int temp = inst->frame_num;
    inst->frame_num = inst->last_frame_num;
    inst->last_frame_num = temp;

    temp = inst->start_at;
    inst->start_at = inst->stop_at;
    inst->stop_at = temp;

    const float fps = (float)ptr->fps;
    if (inst->direction == ANIM_DIRECT_FORWARD) {
        inst->time = (float)(inst->frame_num - inst->start_at - 1) / fps;
    } else {
        inst->time = (float)(inst->start_at - inst->frame_num - 1) / fps;
    }
}

int anim_instance_is_streamed(anim_instance *inst)
{
    return (inst && inst->parent && (inst->parent->flags & ANF_STREAMED)) ? 1 : 0;
}

// The offset counts from the instance's own position. Returns the byte, or -1 if there is none:
// not streamed, outside the packed frames, or a failed read.
int anim_instance_get_byte(anim_instance *inst, int offset)
{
    if (!inst || !inst->parent) {
        return -1;
    }
    anim *ptr = inst->parent;
    if (!(ptr->flags & ANF_STREAMED) || !ptr->cache || !ptr->cfile_ptr || inst->file_offset < 0) {
        return -1;
    }
    const long long pos = (long long)inst->file_offset + offset;
    if (pos < ptr->file_offset || pos >= (long long)ptr->file_offset + ptr->data_size) {
        return -1;
    }
    // Instances of one animation share this cache, so two that play at distant positions can force
    // a refill on each other's reads.
    if (ptr->cache_file_offset >= 0 && pos >= ptr->cache_file_offset &&
        pos < (long long)ptr->cache_file_offset + ptr->cache_size) {
        return ptr->cache[pos - ptr->cache_file_offset];
    }
    // The cache is declared empty before the seek; after a failed seek or read, later calls then
    // cannot take stale bytes for valid ones.
    ptr->cache_file_offset = -1;
    ptr->cache_size = 0;
    if (cf_seek(ptr->cfile_ptr, (int)pos, CF_SEEK_SET) != 0) {
        return -1;
    }
    const int got = cf_read(ptr->cache, 1, ANI_STREAM_CACHE_SIZE, ptr->cfile_ptr);
    if (got < 1) {
        return -1;
    }
    ptr->cache_file_offset = (int)pos;
    ptr->cache_size = got;
    return ptr->cache[0];
}

// ---------------------------------------------------------------------------
// Advancing and drawing

// Unpacks one frame into the instance's buffer at its position; false on
// failure. Forward play keeps the new position.
static bool anim_unpack_next(anim_instance *inst)
{
    anim *ptr = inst->parent;
    const bool streamed = (ptr->flags & ANF_STREAMED) != 0;
    // With aa_color the buffer receives 8-bit palette indices, otherwise 16-bit pixels.
    const int keep_index = inst->aa_color ? 1 : 0;
    const int bpp = inst->aa_color ? 8 : 16;
    const ubyte *xlate = inst->xlate_pal ? ptr->palette_translation : nullptr;
    const int pixels = ptr->width * ptr->height;

    anim_check_palette(inst);
    // Reverse play does not carry a decoder position from frame to frame; it is set from the key
    // table before each unpacking. Frame number 4 uses entry 3.
    if (inst->direction == ANIM_DIRECT_REVERSE) {
        const int key = inst->frame_num - 1;
        if (key < 0 || key >= ptr->num_keys) {
            return false;
        }
        if (streamed) {
            inst->file_offset = ptr->file_offset + ptr->keys[key].offset;
        } else {
            inst->data = ptr->data + ptr->keys[key].offset;
        }
    }

    // The texture format applies during unpacking only. No return stands between here and the
    // switch back, so a failed unpack restores the screen format as well.
    bm_select_texture_format();
    bool ok;
    if (streamed) {
        const int next = anim_unpack_frame_streamed(inst, inst->frame, pixels, xlate, keep_index, bpp);
        ok = next >= 0;
        if (ok && inst->direction == ANIM_DIRECT_FORWARD) {
            inst->file_offset = next;
        }
    } else {
        ubyte *next = anim_unpack_frame(inst, inst->data, inst->frame, pixels, xlate, keep_index, bpp);
        ok = next != nullptr;
        if (ok && inst->direction == ANIM_DIRECT_FORWARD) {
            inst->data = next;
        }
    }
    bm_select_screen_format();
    return ok;
}

// Adds the frame time, derives the frame that is due, unpacks up to it and draws. Returns -1 when
// play is over or something fails, on which the render functions release the instance.
int anim_show_next_frame(anim_instance *inst, float frametime)
{
    if (!inst || !inst->parent || !inst->frame) {
        return -1;
    }
    anim *ptr = inst->parent;
    const float fps = (float)ptr->fps;
    const bool forward = (inst->direction == ANIM_DIRECT_FORWARD);

    inst->time += frametime;

    const int n = forward ? inst->stop_at - inst->start_at + 1 : inst->start_at - inst->stop_at + 1;
    // Comes down to time times rate, rounded: at 15 frames a second, 0.2 seconds give k = 3, and
    // with start 0 a target of 2. The frame number moves on while the last frame shown is below
    // that target.
    const int k = (int)((inst->time / ((float)n / fps)) * (float)n + 0.5f);
    const int target = forward ? inst->start_at + k - 1 : inst->start_at - k - 1;
    const bool jump = inst->framerate_independent && inst->skip_frames;

    const int old_frame = inst->frame_num;
    if (forward) {
        if (inst->last_frame_num < target) {
            inst->frame_num = jump ? target : old_frame + 1;
            if (inst->frame_num < inst->start_at) {
                inst->frame_num = inst->start_at;
            }
        }
    } else {
        if (target < inst->last_frame_num) {
            inst->frame_num = jump ? target : old_frame - 1;
            if (inst->frame_num > inst->start_at) {
                inst->frame_num = inst->start_at;
            }
        }
    }

    // stop_now was set by the previous call, which still drew the last picture; the instance ends
    // one call later.
    if (inst->stop_now == 1) {
        return -1;
    }

    // Until the first frame of a pass is shown the frame number may still
    // stand before the start (the first calls of a pass at a screen rate
    // above the animation's): the start frame is shown at once, so that
    // every frame is unpacked exactly once per pass and the decoder never
    // runs ahead of the picture into the end of the packed frames.
    if (forward && inst->last_frame_num < inst->start_at && inst->frame_num < inst->start_at) {
        inst->frame_num = inst->start_at;
    }

    // A pass ends where the play reaches its stop frame, not wherever its
    // time is zero: a frame of no time at the start is no pass.
    bool wrapped = false;
    int frames_to_unpack;
    if (forward) {
        // The frames between the last one shown and the new one are unpacked in turn, not skipped:
        // from 4 to 7 takes three. The first of a pass takes one, as last_frame_num is then just a
        // marker.
        if (inst->frame_num < inst->stop_at) {
            frames_to_unpack = (inst->last_frame_num < inst->start_at) ? 1 : inst->frame_num - inst->last_frame_num;
        } else if (inst->looped) {
            // A jump may have passed the stop frame, so the number is pulled back to it. The
            // rewind itself waits until this frame is unpacked.
            inst->frame_num = inst->stop_at;
            inst->time = 0.0f;
            wrapped = true;
            frames_to_unpack = (inst->last_frame_num < inst->start_at) ? 1 : inst->frame_num - inst->last_frame_num;
        } else if (inst->ping_pong) {
            // The old values are copied because the fields are overwritten in turn. With frames 0
            // to 9 and 8 shown last, play turns to start 9, stop 0, frame 8 and time 0, and one
            // frame is unpacked.
            const int old_last = inst->last_frame_num, old_stop = inst->stop_at, old_start = inst->start_at;
            inst->direction = ANIM_DIRECT_REVERSE;
            inst->frame_num = old_last;
            inst->last_frame_num = old_stop;
            inst->stop_at = old_start;
            inst->start_at = old_stop;
            inst->time = (float)(old_stop - old_last - 1) / fps;
            frames_to_unpack = old_stop - old_last;
        } else {
            inst->frame_num = inst->last_frame_num = inst->stop_at;
            inst->stop_now = 1;
            frames_to_unpack = 0;
        }
    } else {
        if (inst->stop_at < inst->frame_num) {
            frames_to_unpack = (inst->start_at < inst->last_frame_num) ? 1 : inst->last_frame_num - inst->frame_num;
        } else if (inst->looped) {
            inst->frame_num = inst->stop_at;
            inst->time = 0.0f;
            wrapped = true;
            frames_to_unpack = (inst->start_at < inst->last_frame_num) ? 1 : inst->last_frame_num - inst->frame_num;
        } else if (inst->ping_pong) {
            const int old_last = inst->last_frame_num, old_stop = inst->stop_at, old_start = inst->start_at;
            inst->direction = ANIM_DIRECT_FORWARD;
            inst->frame_num = old_last;
            inst->last_frame_num = old_stop;
            inst->stop_at = old_start;
            inst->start_at = old_stop;
            inst->time = (float)(old_last - old_stop - 1) / fps;
            frames_to_unpack = old_last - old_stop;
        } else {
            // Reverse play rests one frame above stop_at, since the unpacking branch above needs
            // stop_at to be below frame_num.
            inst->frame_num = inst->last_frame_num = inst->stop_at + 1;
            inst->stop_now = 1;
            frames_to_unpack = 0;
        }
    }

    // A pause gives back the frame number and the frame time and unpacks nothing. Clearing wrapped
    // matters too, or the block below would rewind the decoder and count a loop.
    if (inst->paused || anim_all_paused) {
        inst->frame_num = old_frame;
        inst->time -= frametime;
        frames_to_unpack = 0;
        wrapped = false;
    }

    if (frames_to_unpack >= 1) {
        inst->last_frame_num = inst->frame_num;
        for (int i = 0; i < frames_to_unpack; i++) {
            if (!anim_unpack_next(inst)) {
                return -1;
            }
        }
    }

    if (wrapped) {
        // Has to come after the unpacking, which sets last_frame_num. With both numbers at -1 the
        // next call begins a new pass, and the decoder goes back to the first packed byte to
        // match.
        inst->frame_num = inst->last_frame_num = -1;
        if (ptr->flags & ANF_STREAMED) {
            inst->file_offset = ptr->file_offset;
        } else {
            inst->data = ptr->data;
        }
        inst->loop_count++;
    }

    // A new bitmap is made when the picture changed or none exists yet; otherwise the old one is
    // drawn again.
    if (frames_to_unpack >= 1 || inst->last_bitmap < 0) {
        if (frames_to_unpack >= 1 && inst->last_bitmap >= 0) {
            bm_release(inst->last_bitmap);
            inst->last_bitmap = -1;
        }
        if (inst->last_bitmap < 0) {
            inst->last_bitmap = bm_create(16, ptr->width, ptr->height, inst->frame, inst->aa_color ? BMP_AABITMAP : 0);
            if (inst->last_bitmap < 0) {
                // The render functions release again when they get -1; that second call finds no
                // frame buffer and returns.
                anim_release_instance(inst);
                return -1;
            }
        }
    }

    if (gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(inst->last_bitmap, 0, 0, 1.0f);
    }
    // A world position takes precedence over x and y, and over aa_color.
    if (inst->world_pos) {
        vertex v;
        memset(&v, 0, sizeof(v));
        r3d_rotate_vertex(&v, inst->world_pos);
        r3d_draw_bitmap(&v, 0, inst->radius * ANIM_WORLD_RADIUS_SCALE, ANIM_3D_BITMAP_FLAGS, 0.0f);
    } else if (inst->aa_color) {
        gr_set_color_record(inst->aa_color);
        if (gr_screen.gf_alpha_bitmap) {
            gr_screen.gf_alpha_bitmap(inst->x, inst->y, true, false);
        }
    } else {
        gr_draw_bitmap(inst->x, inst->y, true);
    }
    return 0;
}

void anim_render_one(int screen_id, anim_instance *inst, float frametime)
{
    if (!anim_playing(inst) || inst->screen_id != screen_id) {
        return;
    }
    if (anim_skip_frametime) {
        anim_skip_frametime = 0;
        frametime = 0.0f;
    }
    if (anim_show_next_frame(inst, frametime) == -1) {
        anim_release_instance(inst);
    }
}

void anim_render_all(int screen_id, float frametime)
{
    if (!Anim_inited) {
        return;
    }
    for (anim_instance *inst : ring_each(&Anim_playing)) {
        if (inst->screen_id == screen_id) {
            if (anim_skip_frametime) {
                anim_skip_frametime = 0;
                // This changes the local frametime, so the instances drawn after this one in the
                // same call get 0 as well.
                frametime = 0.0f;
            }
            if (anim_show_next_frame(inst, frametime) == -1) {
                anim_release_instance(inst);
            }
        }
    }
}
