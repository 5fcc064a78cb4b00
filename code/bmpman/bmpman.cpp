/*
 * Keeps a fixed table of bitmaps and gives out integer handles, each made of a slot number plus a
 * running number times BM_MAX_BITMAPS. Loading from a file fills slots with header data and no
 * pixels; the pixels arrive on a lock, where bm_lock hands the work to the renderer's hook and
 * bm_lock_by_plan picks the converter for the slot's type. Load counts and lock counts decide when
 * a release or an unload takes effect. A page-in runs in order: the start drops pixels and clears
 * marks, callers mark what they need, and the stop loads the marked slots and frees unmarked ones.
 */
#include "bmpman/bmpman.h"
#include "bmpman/bmpman_internal.h"

#include "anim/animplay.h"
#include "anim/packunpack.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "ddsutils/ddsutils.h"
#include "debugconsole/console.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "io/key.h"
#include "io/timer.h"
#include "jpgutils/jpgutils.h"
#include "osapi/osutil.h"
#include "palman/palman.h"
#include "parse/parselo.h"
#include "pcxutils/pcxutils.h"
#include "tgautils/tgautils.h"

#include <climits>
#include <strings.h>

// The bitmap table; a slot whose type is BM_TYPE_NONE is free. File loads search for free slots
// from the bottom, created bitmaps and render targets from the top, so the name look-up can stop
// early.
bitmap_entry bm_bitmaps[BM_MAX_BITMAPS];
// Zero before first use and again after bm_close. Loading, creating and locking start the table
// themselves, while bm_get_info, bm_release and bm_unload report failure or do nothing until it
// runs.
int bm_inited = 0;

// Channel masks, shifts and scales for the three kinds of target. Packing and unpacking go through
// bm_selected_format, which chooses among them by Bm_format.
bm_pixel_format Screen_pixel_format;
bm_pixel_format Texture_pixel_format;
bm_pixel_format Alpha_pixel_format;

// While 0, bm_get_compression_kind answers 0 whatever form the file has.
int Bm_dxt_supported = 0;
int Bm_compressed_upload_supported = 0;

// Limit in bytes, set by the console in megabytes; a value below 1 is shown as no limit.
int Bm_max_ram = 0;
int Bm_ram_usage = 0;

// The selected pixel format; the screen format is the default.
enum bm_format_kind { BM_FORMAT_SCREEN, BM_FORMAT_TEXTURE, BM_FORMAT_ALPHA };

// Shared by the pack and unpack functions. bm_lock_by_plan switches it for the length of one
// conversion and puts the screen format back before it returns.
static bm_format_kind Bm_format = BM_FORMAT_SCREEN;
// Counts up. A slot takes a new value when it is filled and whenever bm_free_data runs on it, so a
// holder of an old signature can tell that the pixels are no longer the same.
static int Bm_data_signature = BM_FIRST_DATA_SIGNATURE;
// Starts at 1, and wraps to 1, so that a handle is at least BM_MAX_BITMAPS and cannot be mistaken
// for a bare slot number.
static int Bm_handle_number = 1;
// Raised by bm_init and bm_close; the implicit start in bm_init_once does not change it.
static int Bm_generation = 1;  // 0 never matches: "not loaded yet"
// Applied by bm_load_animation, and there just to ".ani" files whose caller allows frames to be
// dropped.
static int Bm_low_mem = BM_LOW_MEM_NORMAL;
static int Bm_page_in = 0;
// Set to 1 for the length of bm_load_duplicate; the loaders then skip the search for an entry of
// the same name.
static int Bm_forced_new = 0;
// While 1, bm_unload frees pixels without looking at or lowering load_count.
static int Bm_ignore_load_count = 0;
// Called once per marked slot in bm_page_in_stop; null means no call.
static bm_page_in_tick_fn Bm_page_in_tick = nullptr;
// Called with the handle before a marked slot is loaded; null selects the default nondarkening
// list instead.
static bm_page_in_colors_fn Bm_page_in_colors = nullptr;

// Frame rate of ".eff" animations without "$FPS:".
#define BM_EFF_DEFAULT_FPS 30
// Largest ".eff" descriptor read (it holds three short lines).
#define BM_EFF_MAX_BYTES 65536
// Longest "$Type:" word of an ".eff" descriptor.
#define BM_EFF_TYPE_CHARS 8

// ---------------------------------------------------------------------------
// Small helpers

static const bm_pixel_format *bm_selected_format()
{
    switch (Bm_format) {
    case BM_FORMAT_TEXTURE:
        return &Texture_pixel_format;
    case BM_FORMAT_ALPHA:
        return &Alpha_pixel_format;
    default:
        return &Screen_pixel_format;
    }
}

// The remainder undoes the handle formula: 3 + 2 * BM_MAX_BITMAPS gives slot 3. The handle must
// not be negative, since the remainder would then be negative too and index in front of the table.
// A stale handle still yields a slot number, which is why bm_get_info also compares the stored
// handle.
static int bm_slot_of(int handle)
{
    return handle % BM_MAX_BITMAPS;
}

static bool bm_is_anim_type(int type)
{
    return type == BM_TYPE_ANI || type == BM_TYPE_EFF;
}

static bool bm_is_rt_type(int type)
{
    return type == BM_TYPE_RENDER_TARGET_STATIC || type == BM_TYPE_RENDER_TARGET_DYNAMIC;
}

// The next handle number n: 1 .. BM_MAX_HANDLE_NUMBER, then 1 again.
static int bm_take_handle_number()
{
    const int n = Bm_handle_number;
    Bm_handle_number = (n + 1 > BM_MAX_HANDLE_NUMBER) ? 1 : n + 1;
    return n;
}

static int bm_next_signature()
{
    return Bm_data_signature++;
}

// The name as the loaders use it: at most 31 characters, cut at the first ".".
static void bm_base_name(const char *name, char *out, size_t out_size)
{
    // The copy is limited to out_size before the dot is looked for, and the first dot counts, not
    // the last: "hull.v2.pcx" becomes "hull".
    engine_strlcpy(out, name, out_size);
    char *dot = strchr(out, '.');
    if (dot) {
        *dot = '\0';
    }
}

// The base name of a file to load, in out; false, with a warning, when it
// leaves no room for an extension.
static bool bm_load_base_name(const char *name, char *out, size_t out_size)
{
    bm_base_name(name, out, out_size);
    if (strlen(out) > BM_MAX_NAME_CHARS) {
        Warning("Passed filename, '%s', is too long to support an extension!!\n\nMaximum length, minus the "
                "extension, is %i characters.\n",
                out, BM_MAX_NAME_CHARS);
        return false;
    }
    return true;
}

// w x h x bytes, or -1 when it does not fit an int.
static int bm_byte_size(int w, int h, int bytes)
{
    if (w < 0 || h < 0 || bytes < 0) {
        return -1;
    }
    // The product is formed in 64 bits so that an oversized image is noticed instead of wrapping:
    // 40000 x 40000 x 4 is 6400000000, above INT_MAX, and gives -1.
    const long long size = (long long)w * h * bytes;
    return (size > INT_MAX) ? -1 : (int)size;
}

// Passes the slot number, not the handle. A renderer without this hook is simply not told.
static void bm_renderer_free_data(int slot)
{
    if (gr_screen.gf_bm_free_data) {
        gr_screen.gf_bm_free_data(slot);
    }
}

// Without the hook this returns -1, which callers treat as an unreadable file, so neither bm_load
// nor the frames of an ".eff" can succeed before the renderer has installed it.
static int bm_renderer_read_header(int type, int slot, const char *filename, cfile *file, int *w, int *h, int *bpp,
                                   ubyte *c_type, int *mipmaps, int *size)
{
    if (!gr_screen.gf_bm_read_header) {
        return -1;
    }
    return gr_screen.gf_bm_read_header(type, slot, filename, file, w, h, bpp, c_type, mipmaps, size);
}

// A header's sizes must fit the 16-bit fields and the byte count an int.
static bool bm_header_fits(int w, int h, int bpp)
{
    // A width of 40000 would turn negative when stored in the 16-bit field, so it is refused here
    // before anything is written to the slot.
    return w >= 0 && h >= 0 && w <= SHRT_MAX && h <= SHRT_MAX && bpp >= 0 && bpp <= 255 &&
           bm_byte_size(w, h, bpp / 8) >= 0;
}

// One past the highest slot that has held a loaded file or animation frame
// since the table was last cleared.
static int Bm_named_end = 0;

// Raises the mark that bounds bm_find_loaded. Releasing a slot does not lower it, which costs some
// extra look-ups but cannot hide a loaded name.
static void bm_note_named_slot(int slot)
{
    if (slot + 1 > Bm_named_end) {
        Bm_named_end = slot + 1;
    }
}

// Makes the slot a free one, whatever it held, ignoring its load and lock counts. Pixels of a
// created bitmap belong to its creator, so they are left alone.
static void bm_reset_slot(int slot)
{
    bitmap_entry *be = &bm_bitmaps[slot];
    // A restart must not lose track of pixel data the table owns.
    if (be->type != BM_TYPE_NONE && be->type != BM_TYPE_USER && be->bm.data) {
        mem_free(be->bm.data);
    }
    // A cleared entry counts as free; the -1 values set next mark a slot that has no path type and
    // no valid handle.
    memset(be, 0, sizeof(*be));
    be->dir_type = -1;
    be->handle = -1;
    be->info.ani.first_frame = 0;
    if (gr_screen.gf_bm_slot_init) {
        gr_screen.gf_bm_slot_init(slot);
    }
    // The pixel pointer is null by now, so nothing is freed twice; the call gives the slot a fresh
    // signature and informs the renderer.
    bm_free_data(slot);
}

static void bm_close_at_exit()
{
    bm_close();
}

// Initialisation on first use.
static void bm_init_once()
{
    if (bm_inited) {
        return;
    }
    bm_inited = 1;
    // A close and a later start run this again: the table is closed at exit
    // once, however often it was started.
    static bool close_at_exit_registered = false;
    if (!close_at_exit_registered) {
        close_at_exit_registered = true;
        atexit(bm_close_at_exit);
    }
    for (int slot = 0; slot < BM_MAX_BITMAPS; slot++) {
        bm_reset_slot(slot);
    }
    Bm_named_end = 0;
}

// ---------------------------------------------------------------------------
// Life cycle

void bm_init()
{
    // Tells anyone who remembered the old generation that their handles no longer refer to this
    // table.
    Bm_generation++;
    // A first start resets the slots inside bm_init_once, so returning here avoids a second pass.
    if (!bm_inited) {
        bm_init_once();
        return;
    }
    for (int slot = 0; slot < BM_MAX_BITMAPS; slot++) {
        bm_reset_slot(slot);
    }
    Bm_named_end = 0;
}

// Frees the pixels but leaves type and name in the entries; the reset in the next bm_init_once
// clears those. A second call returns at once, so an explicit close followed by the one at exit is
// fine.
void bm_close()
{
    if (!bm_inited) {
        return;
    }
    for (int slot = 0; slot < BM_MAX_BITMAPS; slot++) {
        bm_free_data(slot);
    }
    bm_inited = 0;
    Bm_generation++;
}

int bm_generation()
{
    return Bm_generation;
}

void bm_set_low_mem(int mode)
{
    // A value outside the known modes is ignored and the previous mode stays.
    if (mode >= BM_LOW_MEM_NORMAL && mode <= BM_LOW_MEM_FIRST_ONLY) {
        Bm_low_mem = mode;
    }
}

// Drops a slot's pixels but not its identity: type, name, size and handle stay, so a later lock
// can bring the pixels back. Takes a slot number and ignores one outside the table. It does not
// look at lock_count; callers that must respect locks test it first.
void bm_free_data(int slot)
{
    if (slot < 0 || slot >= BM_MAX_BITMAPS) {
        return;
    }
    bitmap_entry *be = &bm_bitmaps[slot];
    bitmap *bmp = &be->bm;

    // The renderer is told while the pixel pointer and the type still describe the slot.
    bm_renderer_free_data(slot);
    // A created bitmap's data pointer is borrowed from info.user.data, so it is cleared below
    // without being freed.
    if (be->type != BM_TYPE_NONE && be->type != BM_TYPE_USER && bmp->data) {
        mem_free(bmp->data);
        // bm_unload gets here after counting down to 0, yet the handle stays valid; setting the
        // count to 1 lets it be locked and unloaded again.
        be->load_count = 1;
    }
    // These fields describe the locked pixels, not the file; the file's depth survives in
    // true_bpp. Clearing the flags also removes the transparency mark, so that new pixels are
    // converted afresh.
    bmp->bpp = 0;
    bmp->flags = 0;
    bmp->data = nullptr;
    bmp->palette = nullptr;
    be->signature = bm_next_signature();
}

// ---------------------------------------------------------------------------
// Loading

// Extensions and their types in search order.
struct bm_extension {
    const char *ext;
    int type;
};

// The order is a priority: with both "hull.dds" and "hull.pcx" present, the ".dds" is taken.
static const bm_extension BM_EXT_DEFAULT[] = {{".dds", BM_TYPE_DDS}, {".pcx", BM_TYPE_PCX}, {".tga", BM_TYPE_TGA}};
// Used with Cmdline_jpgtga. Without that switch ".jpg" is not tried at all, and ".tga" comes last
// instead of first.
static const bm_extension BM_EXT_JPGTGA[] = {
    {".tga", BM_TYPE_TGA}, {".jpg", BM_TYPE_JPG}, {".dds", BM_TYPE_DDS}, {".pcx", BM_TYPE_PCX}};

static const bm_extension *bm_extension_list(int *count)
{
    if (Cmdline_jpgtga) {
        *count = (int)(sizeof(BM_EXT_JPGTGA) / sizeof(BM_EXT_JPGTGA[0]));
        return BM_EXT_JPGTGA;
    }
    *count = (int)(sizeof(BM_EXT_DEFAULT) / sizeof(BM_EXT_DEFAULT[0]));
    return BM_EXT_DEFAULT;
}

// The first slot in use with this name and path type, or -1. Only slots
// below Bm_named_end can hold a loaded file: new slots are taken from the
// lowest free one, so the look-up walks the slots in use, not the table.
static int bm_find_loaded(const char *name_with_ext, int dir_type)
{
    for (int slot = 0; slot < Bm_named_end; slot++) {
        const bitmap_entry *be = &bm_bitmaps[slot];
        // The path type is part of the key, so an animation loaded from one place is not handed
        // out for another. Frames after the first carry a bracketed number in their name, so a
        // search for "boom.ani" can hit just frame 0.
        if (be->type != BM_TYPE_NONE && be->dir_type == dir_type && !strcasecmp(be->filename, name_with_ext)) {
            return slot;
        }
    }
    return -1;
}

// 0 when no file of the base name with any of the extensions can be
// opened: a name that is neither an animation nor a bitmap (most texture
// names tried as animations) costs one look at each write folder instead of
// one per extension. 1 when one may be there.
static int bm_may_open_any(const char *name, const char *const *exts, int ext_count, int dir_type)
{
    char lower[64];
    snprintf(lower, sizeof(lower), "%s", name);
    str_lower(lower);
    const char *list[16];
    // More extensions than the list can hold: answering 1 merely loses the shortcut, and the
    // caller goes on to try the files.
    if (ext_count > (int)(sizeof(list) / sizeof(list[0]))) {
        return 1;
    }
    for (int i = 0; i < ext_count; i++) {
        list[i] = exts[i];
    }
    return cf_may_find_any(lower, ext_count, list, dir_type);
}

// Lower-cases the name for the file system. The slot keeps the caller's spelling, which does no
// harm because look-ups ignore case.
static cfile *bm_open_lower(const char *name, const char *ext, int dir_type)
{
    char lower[64];
    snprintf(lower, sizeof(lower), "%s%s", name, ext);
    str_lower(lower);
    return cf_open(lower, "rb", CFILE_NORMAL, dir_type);
}

// Returns the handle of a bitmap, or -1 when the name is empty or too long, no file opens, the
// table is full or the header is unusable. An extension in the name is discarded, and the list of
// known extensions decides what is looked for. A name that is already loaded gets the same handle
// and a higher load_count, so each successful call needs its own bm_release.
int bm_load(const char *name)
{
    bm_init_once();
    if (!name || !name[0]) {
        return -1;
    }

    char base[32];
    if (!bm_load_base_name(name, base, sizeof(base))) {
        return -1;
    }

    int ext_count = 0;
    const bm_extension *exts = bm_extension_list(&ext_count);
    char full[40];

    if (!Bm_forced_new) {
        // The loaded entries are searched for all extensions before the disk is touched, so a
        // loaded "hull.pcx" wins over a "hull.dds" that is still just a file.
        for (int e = 0; e < ext_count; e++) {
            snprintf(full, sizeof(full), "%s%s", base, exts[e].ext);
            // Plain bitmaps are stored with path type -1, so that is the value to search for.
            const int slot = bm_find_loaded(full, -1);
            if (slot >= 0) {
                bm_bitmaps[slot].load_count++;
                return bm_bitmaps[slot].handle;
            }
        }
    }

    const char *ext_names[16];
    // The cap protects ext_names. A list longer than 16 would skip the quick check below and go
    // straight to opening files.
    const int listed = ext_count < 16 ? ext_count : 16;
    for (int e = 0; e < listed; e++) {
        ext_names[e] = exts[e].ext;
    }
    if (ext_count <= 16 && !bm_may_open_any(base, ext_names, listed, CF_TYPE_ANY)) {
        return -1;
    }
    cfile *file = nullptr;
    int type = BM_TYPE_NONE;
    for (int e = 0; e < ext_count && !file; e++) {
        file = bm_open_lower(base, exts[e].ext, CF_TYPE_ANY);
        if (file) {
            snprintf(full, sizeof(full), "%s%s", base, exts[e].ext);
            type = exts[e].type;
        }
    }
    if (!file) {
        return -1;
    }

    int slot = -1;
    // Taking the lowest free slot keeps Bm_named_end, and with it the name search, small.
    for (int s = 0; s < BM_MAX_BITMAPS; s++) {
        if (bm_bitmaps[s].type == BM_TYPE_NONE) {
            slot = s;
            break;
        }
    }
    // The file is already open here, so this and the later failure paths have to close it.
    if (slot < 0) {
        cf_close(file);
        return -1;
    }

    int w = 0, h = 0, bpp = 0, mipmaps = 0, size = 0;
    ubyte c_type = 0;
    // The header is read before the entry is touched, so on failure the slot is still free and
    // needs no clean-up.
    if (bm_renderer_read_header(type, slot, full, file, &w, &h, &bpp, &c_type, &mipmaps, &size) != 0 ||
        !bm_header_fits(w, h, bpp)) {
        cf_close(file);
        return -1;
    }
    // A header that gives no byte count gets one from its dimensions: 256 x 128 at 24 bits is 256
    // * 128 * 3 = 98304.
    if (size < 1 && w && h && bpp) {
        size = bm_byte_size(w, h, bpp / 8);
    }

    bitmap_entry *be = &bm_bitmaps[slot];
    memset(be, 0, sizeof(*be));
    be->type = (ubyte)type;
    bm_note_named_slot(slot);
    be->c_type = c_type;
    be->signature = bm_next_signature();
    SAFE_STRCPY(be->filename, full);
    be->bm.w = (short)w;
    be->bm.rowsize = (short)w;
    be->bm.h = (short)h;
    // Zero says that no pixels are present yet; the file's own depth goes into true_bpp.
    be->bm.bpp = 0;
    be->bm.true_bpp = (ubyte)bpp;
    be->bm.flags = 0;
    be->bm.data = nullptr;
    be->bm.palette = nullptr;
    be->num_mipmaps = mipmaps;
    // The TGA, JPEG and DDS converters size their buffers from this later, and refuse a slot where
    // it is below 1.
    be->mem_taken = size;
    be->dir_type = -1;
    be->reserved = 0;
    // With slot 5 and number 2 the handle is 5 + 2 * BM_MAX_BITMAPS. When the slot is reused it
    // gets another number, so the old handle no longer equals the stored one.
    be->handle = slot + bm_take_handle_number() * BM_MAX_BITMAPS;
    // Stays -1 until a lock succeeds and stores the time.
    be->last_used = -1;
    be->load_count = 1;

    cf_close(file);
    return be->handle;
}

// Gives the same file a second slot of its own, with separate pixels and counts. A later plain
// bm_load of the name returns the entry in the lowest slot. The flag is cleared on success and
// failure alike, because bm_load has returned by then.
int bm_load_duplicate(const char *name)
{
    Bm_forced_new = 1;
    const int handle = bm_load(name);
    Bm_forced_new = 0;
    return handle;
}

// Reads an ".eff" descriptor and returns 0, or -1 for a missing, empty, oversized or malformed
// one. The outputs may be null and are written just on success, so after a failure the caller's
// values are unchanged.
int bm_read_eff(const char *filename, int dir_type, int *nframes, int *fps, ubyte *type)
{
    if (!filename || !filename[0]) {
        return -1;
    }

    char type_word[BM_EFF_TYPE_CHARS + 1] = "";
    int frames = 0;
    int rate = BM_EFF_DEFAULT_FPS;
    bool ok = true;

    // A descriptor may be read while a table is being parsed: the inner parse
    // gets buffers of its own.
    cfile *fp = cf_open(filename, "rb", CFILE_NORMAL, dir_type);
    if (!fp) {
        return -1;
    }
    const int raw_length = cf_length(fp);
    cf_close(fp);
    // The length is checked before the buffers are allocated from it.
    if (raw_length < 1 || raw_length > BM_EFF_MAX_BYTES) {
        return -1;
    }
    const int buffer_size = parse_processed_size_for(raw_length);
    char *processed = (char *)mem_alloc((size_t)buffer_size);
    char *raw = (char *)mem_alloc((size_t)buffer_size);

    pause_parse();
    // A parse error arrives as an exception. Catching it here lets the code below resume the outer
    // parse and free both buffers on either path.
    try {
        read_file_text(filename, dir_type, processed, raw, buffer_size);
        reset_parse(processed);
        required_string("$Type:");
        stuff_string(type_word, STUFF_NAME, sizeof(type_word));
        required_string("$Frames:");
        stuff_int(&frames);
        // Without this optional line the rate stays at BM_EFF_DEFAULT_FPS, which is 30.
        if (optional_string("$FPS:")) {
            stuff_int(&rate);
        }
    } catch (const parse_abort_exception &) {
        ok = false;
    }
    unpause_parse();
    mem_free(processed);
    mem_free(raw);
    if (!ok) {
        return -1;
    }

    // An unknown word is refused, since every frame header is later read as this type.
    ubyte frame_type;
    if (!strcasecmp(type_word, "dds")) {
        frame_type = BM_TYPE_DDS;
    } else if (!strcasecmp(type_word, "tga")) {
        frame_type = BM_TYPE_TGA;
    } else if (!strcasecmp(type_word, "jpg")) {
        frame_type = BM_TYPE_JPG;
    } else if (!strcasecmp(type_word, "pcx")) {
        frame_type = BM_TYPE_PCX;
    } else {
        return -1;
    }
    // Frame counts are kept in a byte; a count that does not fit is refused
    // rather than cut, so that slots and counts agree.
    if (frames < 1 || frames > BM_MAX_ANIM_FRAMES) {
        return -1;
    }
    // TGA and JPEG frames depend on the command-line switch; DDS and PCX frames do not.
    if ((frame_type == BM_TYPE_TGA || frame_type == BM_TYPE_JPG) && !Cmdline_jpgtga) {
        return -1;
    }

    if (nframes) {
        *nframes = frames;
    }
    if (fps) {
        *fps = rate;
    }
    if (type) {
        *type = frame_type;
    }
    return 0;
}

// Loads an animation into consecutive slots and returns the handle of frame 0; adding i gives the
// handle of frame i. An ".eff" names separate image files whose headers are read here one by one,
// while an ".ani" holds its frames itself and is decoded by bm_lock_ani. Returns -1 on failure.
int bm_load_animation(const char *name, int *nframes, int *fps, int can_drop_frames, int dir_type)
{
    bm_init_once();
    // Zeroed first, so that a failed load leaves 0 frames and 0 fps in the caller's variables.
    if (nframes) {
        *nframes = 0;
    }
    if (fps) {
        *fps = 0;
    }
    if (!name || !name[0]) {
        return -1;
    }

    char base[32];
    if (!bm_load_base_name(name, base, sizeof(base))) {
        return -1;
    }

    static const char *const ANIM_EXTS[] = {".eff", ".ani"};
    char full[40];

    if (!Bm_forced_new) {
        for (const char *ext : ANIM_EXTS) {
            snprintf(full, sizeof(full), "%s%s", base, ext);
            const int slot = bm_find_loaded(full, dir_type);
            if (slot >= 0) {
                bitmap_entry *be = &bm_bitmaps[slot];
                // The search finds frame 0, so that entry carries the load count for repeated
                // loads of the whole animation.
                be->load_count++;
                const bitmap_entry *first = &bm_bitmaps[be->info.ani.first_frame];
                if (nframes) {
                    *nframes = first->info.ani.num_frames;
                }
                if (fps) {
                    *fps = first->info.ani.fps;
                }
                return be->handle;
            }
        }
    }

    if (!bm_may_open_any(base, ANIM_EXTS, 2, dir_type)) {
        return -1;
    }
    bool is_eff = true;
    // ".eff" has priority when both kinds exist.
    cfile *file = bm_open_lower(base, ".eff", dir_type);
    if (!file) {
        is_eff = false;
        file = bm_open_lower(base, ".ani", dir_type);
    }
    if (!file) {
        return -1;
    }
    snprintf(full, sizeof(full), "%s%s", base, is_eff ? ".eff" : ".ani");

    // Stricter than the earlier limit, because frame names add a suffix such as "_0007" or "[7]".
    // It is tested after the open, so the warning appears just for files that exist.
    if (strlen(base) > BM_MAX_ANIM_NAME_CHARS) {
        Warning("Passed filename, '%s', is too long to support an extension and frames!!\n\nMaximum length for "
                "an ANI/EFF, minus the extension, is %i characters.\n",
                base, BM_MAX_ANIM_NAME_CHARS);
        cf_close(file);
        return -1;
    }

    int anim_frames = 0, anim_fps = 0, anim_w = 0, anim_h = 0, bpp = 0, size = 0;
    ubyte eff_type = BM_TYPE_NONE;
    if (is_eff) {
        char lower[40];
        SAFE_STRCPY(lower, full);
        str_lower(lower);
        // The descriptor is opened again by name inside bm_read_eff; the file opened above shows
        // that it exists and is not read from.
        if (bm_read_eff(lower, dir_type, &anim_frames, &anim_fps, &eff_type) != 0) {
            cf_close(file);
            return -1;
        }
    } else {
        anim *header = (anim *)mem_alloc(sizeof(anim));
        memset(header, 0, sizeof(*header));
        // The key frames are read to prove that this part of the file is intact, then thrown away;
        // the pixels wait for the first lock.
        const int rc = (anim_read_header(header, file) == 0 && anim_read_key_frames(header, file) == 0) ? 0 : -1;
        mem_free(header->keys);
        anim_w = header->width;
        anim_h = header->height;
        anim_frames = header->total_frames;
        anim_fps = header->fps;
        mem_free(header);
        if (rc != 0) {
            cf_close(file);
            return -1;
        }
        bpp = 8;
        size = bm_byte_size(anim_w, anim_h, 8);
    }

    if (can_drop_frames && !is_eff) {
        // Keeps every second frame at half the rate, so the running time stays about the same: 15
        // frames at 15 fps and 64 x 64 become 8 frames at 7 fps and 32 x 32. Rounding up keeps a
        // one-frame animation from dropping to none.
        if (Bm_low_mem == BM_LOW_MEM_HALF) {
            anim_frames = (anim_frames + 1) / 2;
            anim_fps = anim_fps / 2;
            anim_w /= 2;
            anim_h /= 2;
        } else if (Bm_low_mem == BM_LOW_MEM_FIRST_ONLY) {
            anim_frames = 1;
        }
    }

    // The frame count and the rate are kept in bytes: refuse what does not
    // fit instead of letting slots and counts disagree.
    if (anim_frames < 1 || anim_frames > BM_MAX_ANIM_FRAMES || anim_fps < 0 || anim_fps > 255 || size < 0) {
        cf_close(file);
        return -1;
    }

    int first = -1;
    // Finds the first run of free slots long enough for all frames. The loop condition also keeps
    // the inner index inside the table.
    for (int s = 0; s + anim_frames <= BM_MAX_BITMAPS && first < 0; s++) {
        int run = 0;
        while (run < anim_frames && bm_bitmaps[s + run].type == BM_TYPE_NONE) {
            run++;
        }
        if (run == anim_frames) {
            first = s;
        } else {
            // Jumps to the slot that ended the run, and the loop's own increment steps past it:
            // needing 5 from slot 10 with slot 13 taken, the search goes on at 14.
            s += run;
        }
    }
    if (first < 0) {
        cf_close(file);
        return -1;
    }

    // All frames share one handle number, which makes their handles consecutive like their slots.
    const int first_handle = first + bm_take_handle_number() * BM_MAX_BITMAPS;
    int kept = anim_frames;

    for (int i = 0; i < anim_frames; i++) {
        const int slot = first + i;
        bitmap_entry *be = &bm_bitmaps[slot];
        memset(be, 0, sizeof(*be));

        int w = anim_w, h = anim_h, frame_bpp = bpp, frame_size = size, mipmaps = 0;
        ubyte c_type = 0;
        if (is_eff) {
            // Frame 7 of "boom" is named "boom_0007", without an extension; eff_type beside it
            // tells the readers which format to expect.
            snprintf(be->info.ani.eff_filename, sizeof(be->info.ani.eff_filename), "%s_%.4d", base, i);
            be->info.ani.eff_type = eff_type;
            frame_size = 0;
            // No open file is passed for a frame, just its name. The sizes come from each frame's
            // own header, so frames of an ".eff" may differ in size.
            if (bm_renderer_read_header(eff_type, slot, be->info.ani.eff_filename, nullptr, &w, &h, &frame_bpp,
                                        &c_type, &mipmaps, &frame_size) != 0 ||
                !bm_header_fits(w, h, frame_bpp)) {
                memset(be, 0, sizeof(*be));
                be->dir_type = -1;
                be->handle = -1;
                // Without a first frame there is no animation. The entry has just been cleared
                // again, so no slot stays occupied.
                if (i == 0) {
                    Warning("EFF: No frame images were found.  EFF, %s, is invalid.\n", full);
                    cf_close(file);
                    return -1;
                }
                Warning("EFF: Unable to load all frames for '%s', stopping at #%d\n", full, i);
                kept = i;
                // The earlier frames were filled with the declared count and have to be corrected:
                // if 10 are declared and frame 6 is missing, frames 0 to 5 are changed from 10 to
                // 6. The slots after them were not filled and stay free.
                for (int k = 0; k < i; k++) {
                    bm_bitmaps[first + k].info.ani.num_frames = (ubyte)i;
                }
                break;
            }
            if (frame_size < 1 && w && h && frame_bpp) {
                frame_size = bm_byte_size(w, h, frame_bpp / 8);
            }
        }

        // Lets any frame find the first one, where count and rate are looked up and from where the
        // whole group is locked and released.
        be->info.ani.first_frame = first;
        be->info.ani.num_frames = (ubyte)anim_frames;
        be->info.ani.fps = (ubyte)anim_fps;
        be->bm.w = (short)w;
        be->bm.rowsize = (short)w;
        be->bm.h = (short)h;
        be->bm.flags = 0;
        be->bm.bpp = 0;
        be->bm.true_bpp = (ubyte)frame_bpp;
        be->bm.data = nullptr;
        be->bm.palette = nullptr;
        be->type = is_eff ? BM_TYPE_EFF : BM_TYPE_ANI;
        bm_note_named_slot(slot);
        be->c_type = c_type;
        be->reserved = 0;
        be->signature = bm_next_signature();
        be->handle = first_handle + i;
        be->last_used = -1;
        be->num_mipmaps = mipmaps;
        be->mem_taken = frame_size;
        be->dir_type = dir_type;
        be->load_count = 1;
        if (i == 0) {
            SAFE_STRCPY(be->filename, full);
        } else {
            // The bracketed number keeps name searches from matching a later frame; the base is
            // cut to 26 characters to leave room for it.
            snprintf(be->filename, sizeof(be->filename), "%.26s[%d]", full, i);
        }
    }

    if (nframes) {
        *nframes = kept;
    }
    if (fps) {
        *fps = anim_fps;
    }
    cf_close(file);
    return first_handle;
}

// Wraps the caller's pixels in a handle without copying them. The memory must stay valid as long
// as the bitmap can be locked, because bm_lock_user points at it again, and releasing the bitmap
// does not free it. Returns -1 for null data or a full table.
int bm_create(int bpp, int w, int h, void *data, int flags)
{
    bm_init_once();

    int slot = -1;
    // Searching from the top keeps created bitmaps away from the low slots that the name search
    // walks.
    for (int s = BM_MAX_BITMAPS - 1; s >= 0; s--) {
        if (bm_bitmaps[s].type == BM_TYPE_NONE) {
            slot = s;
            break;
        }
    }
    if (slot < 0 || !data) {
        return -1;
    }

    bitmap_entry *be = &bm_bitmaps[slot];
    memset(be, 0, sizeof(*be));
    snprintf(be->filename, sizeof(be->filename), "TMP%dx%d+%d", w, h, bpp);
    be->type = BM_TYPE_USER;
    be->c_type = 0;
    be->reserved = 0;
    be->bm.w = (short)w;
    be->bm.rowsize = (short)w;
    be->bm.h = (short)h;
    be->bm.bpp = (ubyte)bpp;
    be->bm.flags = (ubyte)flags;
    // Stays null until the first lock; until then the pixels are known just through
    // info.user.data.
    be->bm.data = nullptr;
    be->bm.palette = nullptr;
    be->info.user.data = data;
    be->info.user.bpp = (ubyte)bpp;
    be->info.user.flags = (ubyte)flags;
    be->signature = bm_next_signature();
    be->handle = slot + bm_take_handle_number() * BM_MAX_BITMAPS;
    be->last_used = -1;
    be->dir_type = 0;
    be->mem_taken = bm_byte_size(w, h, bpp / 8);
    be->load_count = 1;

    // Called last, when the entry already holds its handle and signature.
    if (gr_screen.gf_bm_created) {
        gr_screen.gf_bm_created(slot);
    }
    return be->handle;
}

// Reserves a slot for a surface the renderer can draw into. Returns -1 when the table is full, the
// renderer has no hook or refuses, or the size does not fit the fields.
int bm_make_render_target(int w, int h, int flags)
{
    bm_init_once();

    int slot = -1;
    for (int s = BM_MAX_BITMAPS - 1; s >= 0; s--) {
        if (bm_bitmaps[s].type == BM_TYPE_NONE) {
            slot = s;
            break;
        }
    }
    if (slot < 0) {
        return -1;
    }

    ubyte bpp = 32;
    int mipmaps = 0;
    // Size, depth and mipmap count go in by address, so the renderer can change them; the code
    // below works with its values, not with those asked for.
    if (!gr_screen.gf_bm_make_render_target || !gr_screen.gf_bm_make_render_target(slot, &w, &h, &bpp, &mipmaps, flags)) {
        return -1;
    }

    long long size = 0;
    if (flags & BMP_FLAG_RENDER_TARGET_STATIC) {
        // A static target also gets memory for its pixels. 256 x 256 at 32 bits is 262144 bytes;
        // with mipmaps another 262144 / 3 - 1 = 87380 are added, 349524 in all, and a cube map
        // takes six times that. A dynamic target keeps size 0.
        size = (long long)w * h * (bpp / 8);
        if (mipmaps > 1) {
            size += size / 3 - 1;
        }
        if (flags & BMP_FLAG_CUBEMAP) {
            size *= 6;
        }
    }
    if (size > INT_MAX || w < 0 || h < 0 || w > SHRT_MAX || h > SHRT_MAX) {
        return -1;
    }

    bitmap_entry *be = &bm_bitmaps[slot];
    // load_count is left at 0, so one bm_release with clear_render_targets set is enough to free a
    // static target.
    memset(be, 0, sizeof(*be));
    be->type = (flags & BMP_FLAG_RENDER_TARGET_STATIC) ? BM_TYPE_RENDER_TARGET_STATIC : BM_TYPE_RENDER_TARGET_DYNAMIC;
    be->signature = bm_next_signature();
    snprintf(be->filename, sizeof(be->filename), "RT_%dx%d+%d", w, h, bpp);
    be->bm.w = (short)w;
    be->bm.rowsize = (short)w;
    be->bm.h = (short)h;
    be->bm.bpp = bpp;
    be->bm.true_bpp = bpp;
    be->bm.flags = (ubyte)flags;
    be->bm.data = nullptr;
    be->bm.palette = nullptr;
    be->num_mipmaps = mipmaps;
    be->mem_taken = (int)size;
    be->dir_type = -1;
    be->reserved = 0;
    be->handle = slot + bm_take_handle_number() * BM_MAX_BITMAPS;
    be->last_used = -1;

    if (size > 0) {
        be->bm.data = mem_alloc((size_t)size);
    }
    return be->handle;
}

// Redirects drawing to a render target, or back to the screen for a negative handle. Returns
// false, with the recorded state unchanged, for a handle of another type or when the renderer
// refuses.
bool bm_set_render_target(int handle, int face)
{
    int slot = -1;
    if (handle >= 0) {
        slot = bm_slot_of(handle);
        if (!bm_is_rt_type(bm_bitmaps[slot].type)) {
            return false;
        }
    }
    if (!gr_screen.gf_bm_set_render_target || !gr_screen.gf_bm_set_render_target(slot, face)) {
        return false;
    }
    // The screen size is saved just when leaving the screen. Going from a 1024 x 768 screen to a
    // 256 target, then to a 128 one, must not store 256 as the screen size, or the return would
    // restore the wrong one.
    if (gr_screen.rendering_to_texture == -1) {
        gr_screen.save_max_w = gr_screen.max_w;
        gr_screen.save_max_h = gr_screen.max_h;
    }
    if (slot < 0) {
        gr_screen.max_w = gr_screen.save_max_w;
        gr_screen.max_h = gr_screen.save_max_h;
    } else {
        gr_screen.max_w = bm_bitmaps[slot].bm.w;
        gr_screen.max_h = bm_bitmaps[slot].bm.h;
    }
    gr_screen.rendering_to_face = face;
    gr_screen.rendering_to_texture = slot;
    // Done after the new limits are in place, so that the clip area can follow them.
    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Information

int bm_get_info(int handle, int *w, int *h, ubyte *flags, int *nframes, int *fps)
{
    // Before the table is started this returns without writing the outputs, unlike the failure
    // below, which sets them to 0.
    if (!bm_inited) {
        return -1;
    }
    const int slot = (handle >= 0) ? bm_slot_of(handle) : -1;
    // Comparing the full handle catches a stale one whose slot has been given to another bitmap.
    if (slot < 0 || bm_bitmaps[slot].type == BM_TYPE_NONE || bm_bitmaps[slot].handle != handle) {
        if (w) {
            *w = 0;
        }
        if (h) {
            *h = 0;
        }
        if (flags) {
            *flags = 0;
        }
        if (nframes) {
            *nframes = 0;
        }
        if (fps) {
            *fps = 0;
        }
        return -1;
    }

    const bitmap_entry *be = &bm_bitmaps[slot];
    if (w) {
        *w = be->bm.w;
    }
    if (h) {
        *h = be->bm.h;
    }
    if (flags) {
        *flags = be->bm.flags;
    }
    // Count and rate are taken from frame 0. Its handle is returned as well, so a caller holding a
    // later frame learns the handle of the whole animation.
    if (bm_is_anim_type(be->type)) {
        const bitmap_entry *first = &bm_bitmaps[be->info.ani.first_frame];
        if (nframes) {
            *nframes = first->info.ani.num_frames;
        }
        if (fps) {
            *fps = first->info.ani.fps;
        }
        return first->handle;
    }
    if (nframes) {
        *nframes = 1;
    }
    if (fps) {
        *fps = 0;
    }
    return handle;
}

// The buffer must be as large as the filename field of bitmap_entry. A negative handle gives an
// empty string.
void bm_get_filename(int handle, char *filename)
{
    if (!filename) {
        return;
    }
    if (handle < 0) {
        filename[0] = '\0';
        return;
    }
    engine_strlcpy(filename, bm_bitmaps[bm_slot_of(handle)].filename, sizeof(bm_bitmaps[0].filename));
}

// Unless separate_frames is set, the frames of an animation all answer with frame 0's slot and so
// share one cache place.
int bm_get_cache_slot(int handle, int separate_frames)
{
    if (handle < 0) {
        return -1;
    }
    const int slot = bm_slot_of(handle);
    const bitmap_entry *be = &bm_bitmaps[slot];
    if (!separate_frames && bm_is_anim_type(be->type)) {
        return be->info.ani.first_frame;
    }
    return slot;
}

int bm_get_compression_kind(int handle)
{
    if (handle < 0 || !Bm_dxt_supported) {
        return 0;
    }
    // A cube map answers with the plain form's number plus 10: 3 becomes 13.
    switch (bm_bitmaps[bm_slot_of(handle)].c_type) {
    case BM_TYPE_DXT1:
        return 1;
    case BM_TYPE_DXT3:
        return 3;
    case BM_TYPE_DXT5:
        return 5;
    case BM_TYPE_CUBEMAP_DXT1:
        return 11;
    case BM_TYPE_CUBEMAP_DXT3:
        return 13;
    case BM_TYPE_CUBEMAP_DXT5:
        return 15;
    default:
        return 0;
    }
}

// Judged by the file's depth, not by that of the locked pixels; PCX is ruled out by its type.
bool bm_has_alpha_channel(int handle)
{
    if (handle < 0) {
        return false;
    }
    const bitmap_entry *be = &bm_bitmaps[bm_slot_of(handle)];
    return be->type != BM_TYPE_PCX && be->bm.true_bpp == 32;
}

int bm_get_num_mipmaps(int handle)
{
    if (handle < 0) {
        return 1;
    }
    const int n = bm_bitmaps[bm_slot_of(handle)].num_mipmaps;
    // A count below 1 becomes 1, which stands for the image itself.
    return n < 1 ? 1 : n;
}

bool bm_is_render_target(int handle)
{
    return handle >= 0 && bm_is_rt_type(bm_bitmaps[bm_slot_of(handle)].type);
}

// With mask 0xF800, shift 11 and scale 8, pixel 0xFFFF gives 31 and then 31 * 8 = 248. A shift
// outside 0 to 31 would be undefined in C++, so such a channel reads as 0.
static ubyte bm_unpack_channel(uint pixel, const bm_channel *ch)
{
    if (ch->shift < 0 || ch->shift > 31) {
        return 0;
    }
    return (ubyte)((((uint)pixel & (uint)ch->mask) >> ch->shift) * (uint)ch->scale);
}

// The colour channels of one pixel into those of r, g and b that are not null.
static void bm_unpack_colour(uint value, const bm_pixel_format *f, ubyte *r, ubyte *g, ubyte *b)
{
    if (r) {
        *r = bm_unpack_channel(value, &f->red);
    }
    if (g) {
        *g = bm_unpack_channel(value, &f->green);
    }
    if (b) {
        *b = bm_unpack_channel(value, &f->blue);
    }
}

void bm_get_components(const ubyte *pixel, ubyte *r, ubyte *g, ubyte *b, ubyte *a)
{
    if (!pixel) {
        return;
    }
    const bm_pixel_format *f = bm_selected_format();
    // A 4-byte pixel is read just for the screen format on a 32-bit screen. Other combinations
    // read 2 bytes, so the caller's pointer must match the format selected at the time.
    if (Bm_format == BM_FORMAT_SCREEN && gr_screen.bits_per_pixel == 32) {
        uint value;
        memcpy(&value, pixel, 4);
        bm_unpack_colour(value, f, r, g, b);
        if (a) {
            *a = bm_unpack_channel(value, &f->alpha);
        }
        return;
    }
    ushort value;
    memcpy(&value, pixel, 2);
    bm_unpack_colour(value, f, r, g, b);
    // In the 16-bit case the result is 1 or 0 from the top bit, not a scaled value as in the
    // 32-bit case.
    if (a) {
        *a = (value & 0x8000) ? 1 : 0;
    }
}

// ---------------------------------------------------------------------------
// Pixel formats and pack functions

void bm_select_screen_format()
{
    Bm_format = BM_FORMAT_SCREEN;
}

void bm_select_texture_format()
{
    Bm_format = BM_FORMAT_TEXTURE;
}

void bm_select_alpha_format()
{
    Bm_format = BM_FORMAT_ALPHA;
}

// (c / scale) << shift; a channel the renderer left empty adds nothing.
static uint bm_pack_channel(ubyte c, const bm_channel *ch)
{
    if (ch->scale <= 0 || ch->shift < 0 || ch->shift > 31) {
        return 0;
    }
    // The reverse of bm_unpack_channel: 255 with scale 8 and shift 11 is 31 << 11, or 0xF800. The
    // low bits lost in the division do not come back. The test above also prevents a division by
    // zero.
    return ((uint)c / (uint)ch->scale) << ch->shift;
}

static uint bm_pack(ubyte r, ubyte g, ubyte b, ubyte a)
{
    const bm_pixel_format *f = bm_selected_format();
    if (Bm_format == BM_FORMAT_SCREEN) {
        // Zero alpha means transparent. On the screen format that is pure green, on the texture
        // and alpha formats it is the value 0; other alpha values count as opaque.
        if (a == 0) {
            return (uint)f->green.mask;
        }
        return bm_pack_channel(r, &f->red) | bm_pack_channel(g, &f->green) | bm_pack_channel(b, &f->blue);
    }
    if (a == 0) {
        return 0;
    }
    return bm_pack_channel(r, &f->red) | bm_pack_channel(g, &f->green) | bm_pack_channel(b, &f->blue) |
           (uint)f->alpha.mask;
}

// Keeps the low 16 bits of the packed value.
ushort bm_pack_16(ubyte r, ubyte g, ubyte b, ubyte a)
{
    return (ushort)bm_pack(r, g, b, a);
}

// ---------------------------------------------------------------------------
// Lock and the converters

bitmap *bm_lock(int handle, ubyte bpp, ubyte flags)
{
    bm_init_once();
    if (handle < 0) {
        return nullptr;
    }
    // Standalone mode overrides depth and flags. An alpha bitmap is locked at 8 bits whatever
    // depth the caller asks for.
    if (Cmdline_standalone) {
        bpp = 8;
        flags = 0;
    } else if (flags & BMP_AABITMAP) {
        bpp = 8;
    }

    const int slot = bm_slot_of(handle);
    bitmap_entry *be = &bm_bitmaps[slot];
    // Counted before the hook runs, so the slot counts as locked during the load; the failure path
    // takes it back. A null result therefore needs no bm_unlock, while a non-null one does.
    be->lock_count++;

    const int result = gr_screen.gf_bm_lock ? gr_screen.gf_bm_lock(be, handle, slot, bpp, flags) : -1;
    if (result != 0) {
        be->lock_count--;
        if (be->lock_count == 0 && be->type != BM_TYPE_NONE && !bm_is_rt_type(be->type)) {
            // The next lock starts again from the file.
            bm_unload(handle, 0);
        }
        return nullptr;
    }

    const int now = timer_milliseconds();
    // The frames of an animation are stamped together, because using one of them means the group
    // is in use.
    if (bm_is_anim_type(be->type)) {
        const int first = be->info.ani.first_frame;
        const int count = bm_bitmaps[first].info.ani.num_frames;
        for (int i = 0; i < count && first + i < BM_MAX_BITMAPS; i++) {
            bm_bitmaps[first + i].last_used = now;
            bm_bitmaps[first + i].used_flags = flags;
        }
    } else {
        be->last_used = now;
        be->used_flags = flags;
    }
    return &be->bm;
}

// Lowers the count and frees nothing, so the pixels are still there for the next lock. Call it
// once for each lock that returned a bitmap.
void bm_unlock(int handle)
{
    bm_init_once();
    if (handle < 0) {
        return;
    }
    bm_bitmaps[bm_slot_of(handle)].lock_count--;
}

// Clears every pure-green texture value of a transparent texture and marks
// the data. is_marked_kind: ANI frames and created bitmaps, which keep the
// mark across locks.
static void bm_convert_transparent(bitmap *bmp, int type, ubyte bpp, ubyte flags)
{
    if (!(flags & BMP_TEX_XPARENT) || Cmdline_standalone) {
        return;
    }
    // 24-bit pixels have no 16-bit values to compare, so they are left as they are.
    if (bpp == 24 && !(flags & BMP_AABITMAP)) {
        return;
    }
    if ((type == BM_TYPE_ANI || type == BM_TYPE_USER) && (bmp->flags & BMP_FLAG_XPARENT_DONE)) {
        return;
    }
    const int pixels = bmp->w * bmp->h;
    // An empty bitmap has nothing to convert and is simply marked as done.
    if (pixels < 1) {
        bmp->flags = BMP_FLAG_XPARENT_DONE;
        return;
    }
    if (!bmp->data) {
        return;
    }
    // w x h 16-bit values, but never more than the data holds (8-bit data
    // holds only half as many).
    const long long bytes = (long long)pixels * (bpp / 8);
    // For 64 x 64 at 16 bits there are 8192 bytes, so 4096 values; at 8 bits there are 4096 bytes,
    // and the limit is 2048 values. Without it the loop would run past the end of the buffer.
    const long long count = (bytes / 2 < pixels) ? bytes / 2 : pixels;
    const ushort green = (ushort)Texture_pixel_format.green.mask;
    ubyte *p = (ubyte *)bmp->data;
    for (long long i = 0; i < count; i++, p += 2) {
        ushort value;
        memcpy(&value, p, 2);
        if (value == green) {
            memset(p, 0, 2);
        }
    }
    bmp->flags |= BMP_FLAG_XPARENT_DONE;
}

// The file name an image reader gets for a slot.
static const char *bm_reader_name(const bitmap_entry *be)
{
    // For an ".eff" frame, filename holds the descriptor's name with a frame number, while the
    // image to read is named in eff_filename.
    return (be->type == BM_TYPE_EFF) ? be->info.ani.eff_filename : be->filename;
}

// Points the bitmap at the creator's memory; nothing is read or copied. The transparency pass
// therefore writes into the creator's own pixels.
void bm_lock_user(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags)
{
    (void)handle;
    bm_free_data(slot);

    // The depth given at creation counts, not the one asked for, except for alpha bitmaps.
    const ubyte depth = (flags & BMP_AABITMAP) ? bpp : be->info.user.bpp;
    switch (depth) {
    case 8:
    case 16:
    case 24:
    case 32:
        bmp->bpp = depth;
        bmp->flags = be->info.user.flags;
        bmp->data = be->info.user.data;
        break;
    default:
        // For any other depth the data pointer stays null, which bm_lock_by_plan reports as a
        // failed lock.
        return;
    }
    bm_convert_transparent(bmp, BM_TYPE_USER, depth, flags);
}

void bm_lock_pcx(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags)
{
    (void)handle;
    bm_free_data(slot);

    int bytes = bpp / 8;
    // A 16-bit request is widened to 4 bytes per pixel under this switch: a 64 x 64 image takes
    // 16384 bytes instead of 8192.
    if (bpp == 16 && Cmdline_pcx32) {
        bytes = 4;
    }
    const int size = bm_byte_size(bmp->w, bmp->h, bytes);
    if (size < 1) {
        return;
    }
    be->mem_taken = size;
    void *data = mem_alloc((size_t)size, 1);
    if (!data) {
        return;
    }
    memset(data, 0, (size_t)size);
    bmp->data = data;
    bmp->bpp = (ubyte)(bytes * 8);
    bmp->palette = (bpp == 8) ? Palette_current : nullptr;

    if (pcx_read_bitmap(bm_reader_name(be), (ubyte *)data, nullptr, bytes, flags & BMP_AABITMAP,
                        (flags & BMP_TEX_NONDARK) ? 1 : 0) != 0) {
        return;
    }
    bmp->flags = 0;
    // Uses the depth stored in the bitmap, since it can be 32 although 16 was asked for.
    bm_convert_transparent(bmp, BM_TYPE_PCX, bmp->bpp, flags);
}

// TGA and JPEG: a cleared buffer the reader fills. The buffer holds what the
// reader writes at the asked depth even when the file's own depth is smaller.
static bool bm_lock_rgb_file(int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, int type)
{
    bm_free_data(slot);
    // The header yielded no size, so there is nothing to read.
    if (be->mem_taken < 1) {
        return false;
    }
    const int bytes = bpp / 8;
    const int needed = bm_byte_size(bmp->w, bmp->h, bytes);
    if (needed < 0) {
        return false;
    }
    // The larger size wins: a 64 x 64 file at 24 bits has mem_taken 12288, but read at 32 bits it
    // needs 16384.
    const int size = (needed > be->mem_taken) ? needed : be->mem_taken;
    void *data = mem_alloc((size_t)size, 1);
    if (!data) {
        return false;
    }
    memset(data, 0, (size_t)size);
    be->mem_taken = size;
    bmp->data = data;
    bmp->bpp = bpp;

    const int rc = (type == BM_TYPE_TGA) ? tga_read_bitmap(bm_reader_name(be), (ubyte *)data, nullptr, bytes)
                                         : jpg_read_bitmap(bm_reader_name(be), (ubyte *)data, nullptr, bytes);
    if (rc != 0) {
        // Sets the data pointer back to null, so that the lock fails instead of showing a
        // half-read image.
        bm_free_data(slot);
        return false;
    }
    bmp->flags = 0;
    return true;
}

void bm_lock_tga(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags)
{
    (void)handle;
    if (bm_lock_rgb_file(slot, be, bmp, bpp, BM_TYPE_TGA)) {
        bm_convert_transparent(bmp, BM_TYPE_TGA, bpp, flags);
    }
}

// Flags are not used: JPEG pixels do not go through the transparency pass.
void bm_lock_jpg(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags)
{
    (void)handle;
    (void)flags;
    bm_lock_rgb_file(slot, be, bmp, bpp, BM_TYPE_JPG);
}

// Ignores the depth asked for: the reader reports the file's own, and that is stored. The buffer
// has the size taken from the header, so mem_taken has to cover what the reader writes.
void bm_lock_dds(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags)
{
    (void)handle;
    (void)bpp;
    (void)flags;
    bm_free_data(slot);
    if (be->mem_taken < 1) {
        return;
    }
    void *data = mem_alloc((size_t)be->mem_taken, 1);
    if (!data) {
        return;
    }
    memset(data, 0, (size_t)be->mem_taken);
    bmp->data = data;
    ubyte dds_bpp = 0;
    if (dds_read_bitmap(bm_reader_name(be), (ubyte *)data, &dds_bpp) != 0) {
        bm_free_data(slot);
        return;
    }
    bmp->bpp = dds_bpp;
    bmp->flags = 0;
}

// Copies a w x h frame into the slot's size by nearest neighbour with 16.16
// steps.
static void bm_scale_frame(const ubyte *src, int src_w, int src_h, ubyte *dest, int dest_w, int dest_h, int bytes)
{
    // A step is the source size divided by the target size, in 65536ths: 64 to 32 gives 131072,
    // that is 2.0, and columns 0, 2, 4 and so on are read. Rounding down keeps the last index
    // inside the source. The target sizes must be above 0.
    const int x_step = (int)(((long long)src_w << 16) / dest_w);
    const int y_step = (int)(((long long)src_h << 16) / dest_h);
    int fy = 0;
    for (int y = 0; y < dest_h; y++, fy += y_step) {
        const ubyte *row = src + (size_t)(fy >> 16) * src_w * bytes;
        int fx = 0;
        for (int x = 0; x < dest_w; x++, fx += x_step) {
            memcpy(dest, row + (size_t)(fx >> 16) * bytes, (size_t)bytes);
            dest += bytes;
        }
    }
}

// Decodes the whole animation in one pass, whichever frame was asked for, and stores the frames
// from frame 0 on. Frames that were not reached keep no pixels, and bm_lock_by_plan then judges
// success by the frame that was asked for.
void bm_lock_ani(int handle, int slot, bitmap_entry *be, bitmap *bmp, ubyte bpp, ubyte flags)
{
    (void)handle;
    (void)slot;
    (void)bmp;

    const int first = be->info.ani.first_frame;
    bitmap_entry *first_be = &bm_bitmaps[first];
    const int nframes = first_be->info.ani.num_frames;

    anim *the_anim = anim_load(first_be->filename);
    if (!the_anim) {
        return;
    }
    anim_instance *inst = anim_start_frame_decoding(the_anim, bpp);
    if (!inst) {
        anim_free(the_anim);
        return;
    }

    const int bytes = bpp / 8;
    const int w = first_be->bm.w, h = first_be->bm.h;
    const int size = bm_byte_size(w, h, bytes);
    be->mem_taken = size;
    // The sizes differ when the low-memory mode halved the animation at load time; the frames are
    // then scaled while being copied.
    const bool same_size = (w == the_anim->width && h == the_anim->height);
    // The file has more frames than were kept, so one is passed over after each stored frame: 15
    // frames reduced to 8 give frames 0, 2, 4 up to 14.
    const bool skip = the_anim->total_frames > nframes;

    // The size test keeps a failed or empty size away from the allocation and from the divisions
    // in bm_scale_frame.
    for (int i = 0; i < nframes && size > 0 && first + i < BM_MAX_BITMAPS; i++) {
        const int frame_slot = first + i;
        bitmap *frame_bmp = &bm_bitmaps[frame_slot].bm;
        // Has to come before depth and flags are set, because it clears both.
        bm_free_data(frame_slot);
        frame_bmp->flags = 0;
        frame_bmp->bpp = Cmdline_standalone ? 8 : bpp;

        ubyte *data = (ubyte *)mem_alloc((size_t)size, 1);
        if (!data) {
            break;
        }
        const ubyte *frame = anim_get_next_frame(inst, 0, flags & BMP_AABITMAP, bpp);
        if (!frame) {
            // The buffer does not belong to the slot yet, so it must be freed here.
            mem_free(data);
            break;
        }
        if (same_size) {
            memcpy(data, frame, (size_t)size);
        } else {
            bm_scale_frame(frame, the_anim->width, the_anim->height, data, w, h, bytes);
        }
        frame_bmp->data = data;
        bm_convert_transparent(frame_bmp, BM_TYPE_ANI, bpp, flags);

        if (skip && i + 1 < nframes) {
            anim_get_next_frame(inst, 0, flags & BMP_AABITMAP, bpp);
        }
        if (i + 1 < nframes) {
            bm_renderer_free_data(frame_slot + 1);
        }
    }

    // The decoding instance is ended before the animation it was started from is freed.
    anim_stop_frame_decoding(inst);
    anim_free(the_anim);
}

// Fills a slot's pixels by the depths the plan gives for each type. Returns 0 with pixels present
// and -1 otherwise.
int bm_lock_by_plan(bitmap_entry *be, int handle, int slot, ubyte flags, const bm_lock_plan &plan)
{
    bitmap *bmp = &be->bm;
    // Pixels that are already there are used as they are, even if this lock asks for another depth
    // or other flags.
    if (bmp->data) {
        return 0;
    }

    // The format has to be selected before the conversion starts. The alpha flag wins if texture
    // flags are set as well.
    if (flags & BMP_AABITMAP) {
        bm_select_alpha_format();
    } else if (flags & (BMP_TEX_XPARENT | BMP_TEX_NONDARK | BMP_TEX_OTHER | BMP_TEX_DXT1 | BMP_TEX_DXT3 |
                        BMP_TEX_DXT5)) {
        bm_select_texture_format();
    } else {
        bm_select_screen_format();
    }

    int type = be->type;
    if (type == BM_TYPE_EFF) {
        // An ".eff" frame is converted as the image type its descriptor named.
        type = be->info.ani.eff_type;
    }

    ubyte bpp;
    void (*convert)(int, int, bitmap_entry *, bitmap *, ubyte, ubyte);
    switch (type) {
    case BM_TYPE_USER:
        bpp = plan.bpp_user;
        convert = bm_lock_user;
        break;
    case BM_TYPE_PCX:
        bpp = plan.bpp_pcx;
        convert = bm_lock_pcx;
        break;
    case BM_TYPE_TGA:
        bpp = plan.bpp_tga;
        convert = bm_lock_tga;
        break;
    case BM_TYPE_ANI:
        bpp = plan.bpp_ani;
        convert = bm_lock_ani;
        break;
    case BM_TYPE_DDS:
    case BM_TYPE_DXT1:
    case BM_TYPE_DXT3:
    case BM_TYPE_DXT5:
    case BM_TYPE_CUBEMAP_DDS:
    case BM_TYPE_CUBEMAP_DXT1:
    case BM_TYPE_CUBEMAP_DXT3:
    case BM_TYPE_CUBEMAP_DXT5:
        bpp = plan.bpp_dds;
        convert = bm_lock_dds;
        break;
    case BM_TYPE_JPG:
        bpp = plan.bpp_jpg;
        convert = bm_lock_jpg;
        break;
    default:
        Warning("Unsupported type in bm_lock -- %d\n", type);
        // Leave the default format selected for the conversions that follow.
        bm_select_screen_format();
        return -1;
    }
    // The plan's optional handler gets the first chance; when it returns true the ordinary
    // converter is skipped.
    if (!(plan.compressed && plan.compressed(type, slot, be, bmp, bpp, flags))) {
        convert(handle, slot, be, bmp, bpp, flags);
    }

    bm_select_screen_format();
    // The converters return nothing, so a null data pointer is how they report failure.
    return bmp->data ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Release

// Frees one slot's data and marks it released.
static void bm_release_slot(int slot)
{
    bitmap_entry *be = &bm_bitmaps[slot];
    // Must run while the type is still set: bm_free_data frees no pixels for a slot marked
    // BM_TYPE_NONE, so the reverse order would leak them.
    bm_free_data(slot);
    be->type = BM_TYPE_NONE;
    be->c_type = 0;
    be->dir_type = -1;
    SAFE_STRCPY(be->filename, BM_RELEASED_NAME);
    be->signature = (int)0xDEADBEEF;
    be->reserved = (int)0xDEADBEEF;
    be->lock_count = -1;
    be->info.ani.first_frame = -1;
    // No valid handle is negative, so bm_get_info rejects the old one from now on.
    be->handle = -1;
}

// Frees the data of every frame when slot is an animation's frame 0 (or
// before it); nothing for a later frame. Other slots: their own data.
static void bm_free_slot_or_anim(int slot)
{
    const bitmap_entry *be = &bm_bitmaps[slot];
    if (bm_is_anim_type(be->type)) {
        const int first = be->info.ani.first_frame;
        // Lets a loop over the table call this for each slot and still free an animation once, at
        // its first frame.
        if (slot <= first) {
            const int count = bm_bitmaps[first].info.ani.num_frames;
            for (int i = 0; i < count && first + i < BM_MAX_BITMAPS; i++) {
                bm_free_data(first + i);
            }
        }
        return;
    }
    bm_free_data(slot);
}

// Gives up one load of the bitmap and returns 1 when the slot itself was freed, which makes the
// handle invalid. Returns 0 while other loads or locks remain, and for dynamic render targets.
int bm_release(int handle, int clear_render_targets)
{
    if (handle < 0 || !bm_inited) {
        return 0;
    }
    const int slot = bm_slot_of(handle);
    bitmap_entry *be = &bm_bitmaps[slot];
    if (be->type == BM_TYPE_NONE || be->type == BM_TYPE_RENDER_TARGET_DYNAMIC) {
        return 0;
    }
    if (be->type == BM_TYPE_RENDER_TARGET_STATIC && !clear_render_targets) {
        return 0;
    }
    if (be->lock_count > 0) {
        return 0;
    }
    if (be->load_count > 0) {
        // After two loads of one file the first release goes from 2 to 1 and returns 0; the second
        // reaches 0 and frees the slot. A locked slot is not counted down at all.
        be->load_count--;
    }
    if (be->load_count != 0) {
        return 0;
    }

    if (bm_is_anim_type(be->type)) {
        // First slot and count are read before the loop, because bm_release_slot overwrites
        // first_frame in each entry.
        const int first = be->info.ani.first_frame;
        const int count = bm_bitmaps[first].info.ani.num_frames;
        for (int i = 0; i < count && first + i < BM_MAX_BITMAPS; i++) {
            bm_release_slot(first + i);
        }
    } else {
        bm_release_slot(slot);
    }
    return 1;
}

// Frees the pixels but keeps slot, name and handle, unlike bm_release; a later lock reads the file
// again. Returns 1 when the load count allowed freeing, 0 while the bitmap is locked or has other
// users, and -1 when there is nothing to unload.
int bm_unload(int handle, int clear_render_targets)
{
    if (handle < 0 || !bm_inited) {
        return -1;
    }
    const int slot = bm_slot_of(handle);
    bitmap_entry *be = &bm_bitmaps[slot];
    if (be->type == BM_TYPE_NONE) {
        return -1;
    }
    if (bm_is_rt_type(be->type) && !clear_render_targets) {
        return -1;
    }
    if (be->lock_count > 0) {
        return 0;
    }
    if (!Bm_ignore_load_count) {
        if (be->load_count > 0) {
            be->load_count--;
        }
        if (be->load_count != 0) {
            return 0;
        }
    }
    bm_free_slot_or_anim(slot);
    return 1;
}

// Frees pixels whatever the load counts say, but skips locked slots. Handles stay valid, and files
// are read again when next locked.
void bm_unload_all()
{
    if (!bm_inited) {
        return;
    }
    Bm_ignore_load_count = 1;
    for (int slot = 0; slot < BM_MAX_BITMAPS; slot++) {
        const bitmap_entry *be = &bm_bitmaps[slot];
        if (be->type != BM_TYPE_NONE && be->lock_count <= 0) {
            bm_free_slot_or_anim(slot);
        }
    }
    Bm_ignore_load_count = 0;
}

// Drops pixels without consulting load_count. Created bitmaps are refused, because their pixels
// are not the table's to free, and render targets are freed just on request.
int bm_free_pixel_data(int handle, int include_render_targets)
{
    if (handle < 0 || !bm_inited) {
        return -1;
    }
    const int slot = bm_slot_of(handle);
    const bitmap_entry *be = &bm_bitmaps[slot];
    if (be->type == BM_TYPE_NONE || be->type == BM_TYPE_USER) {
        return -1;
    }
    if (bm_is_rt_type(be->type) && !include_render_targets) {
        return -1;
    }
    if (be->lock_count > 0) {
        return 0;
    }
    bm_free_slot_or_anim(slot);
    return 1;
}

// ---------------------------------------------------------------------------
// Page-in

int bm_page_in_active()
{
    return Bm_page_in;
}

void bm_page_in_start()
{
    if (!bm_inited) {
        return;
    }
    Bm_page_in = 1;
    for (int slot = 0; slot < BM_MAX_BITMAPS; slot++) {
        bitmap_entry *be = &bm_bitmaps[slot];
        // With Cmdline_cache_bitmaps the pixels survive from one page-in to the next. Created
        // bitmaps, render targets and locked slots are left alone in either case.
        if (!Cmdline_cache_bitmaps && be->type != BM_TYPE_NONE && be->type != BM_TYPE_USER &&
            !bm_is_rt_type(be->type) && be->lock_count <= 0) {
            bm_free_slot_or_anim(slot);
        }
        // The marks are cleared in free slots too, so none is left over from an earlier page-in.
        be->preloaded = BM_PRELOAD_NONE;
        be->preload_count = 0;
        be->used_flags = 0;
    }
    if (gr_screen.gf_bm_page_in_start) {
        gr_screen.gf_bm_page_in_start();
    }
}

// The compressed forms replace the texture usage mark.
static ubyte bm_texture_usage(ubyte usage, ubyte c_type)
{
    switch (c_type) {
    case BM_TYPE_DXT1:
        return BMP_TEX_DXT1;
    case BM_TYPE_DXT3:
        return BMP_TEX_DXT3;
    case BM_TYPE_DXT5:
        return BMP_TEX_DXT5;
    case BM_TYPE_CUBEMAP_DXT1:
    case BM_TYPE_CUBEMAP_DXT3:
    case BM_TYPE_CUBEMAP_DXT5:
        return BMP_TEX_CUBEMAP;
    default:
        return usage;
    }
}

// Marks count consecutive slots from the handle's slot on; for an animation pass its frame count
// to include every frame. Nothing is loaded yet. The range is cut at the end of the table.
static void bm_page_in_mark(int handle, int count, ubyte preload, ubyte usage, bool compressed_forms)
{
    if (!bm_inited || handle < 0 || count < 1) {
        return;
    }
    const int slot = bm_slot_of(handle);
    for (int i = 0; i < count && slot + i < BM_MAX_BITMAPS; i++) {
        bitmap_entry *be = &bm_bitmaps[slot + i];
        be->preloaded = preload;
        be->preload_count++;
        // The usage is stored as flags for the later lock; compressed textures get the mark of
        // their own form instead.
        be->used_flags = compressed_forms ? bm_texture_usage(usage, be->c_type) : usage;
    }
}

void bm_page_in_texture(int handle, int count)
{
    bm_page_in_mark(handle, count, BM_PRELOAD_TEXTURE, BMP_TEX_OTHER, true);
}

void bm_page_in_transparent_texture(int handle, int count)
{
    bm_page_in_mark(handle, count, BM_PRELOAD_XPARENT, BMP_TEX_XPARENT, true);
}

// Keeps the plain alpha mark even for a compressed file, because bm_page_in_stop compares
// used_flags with exactly this value.
void bm_page_in_alpha_bitmap(int handle, int count)
{
    bm_page_in_mark(handle, count, BM_PRELOAD_ALPHA, BMP_AABITMAP, false);
}

void bm_set_page_in_tick(bm_page_in_tick_fn fn)
{
    Bm_page_in_tick = fn;
}

void bm_set_page_in_colors_source(bm_page_in_colors_fn fn)
{
    Bm_page_in_colors = fn;
}

// Loads what was marked since bm_page_in_start and frees the pixels of unmarked, unlocked slots,
// except those of created bitmaps and render targets.
void bm_page_in_stop()
{
    if (!bm_inited) {
        return;
    }
    bool preloading = true;
    for (int slot = 0; slot < BM_MAX_BITMAPS; slot++) {
        bitmap_entry *be = &bm_bitmaps[slot];
        if (be->type == BM_TYPE_NONE || bm_is_rt_type(be->type)) {
            continue;
        }
        if (be->preloaded != BM_PRELOAD_NONE) {
            // The colours are set up before the slot is loaded, so that they are in place for its
            // conversion.
            if (Bm_page_in_colors) {
                Bm_page_in_colors(be->handle);
            } else {
                palette_use_default_nondarkening_list();
            }
            if (preloading) {
                if (!gr_screen.gf_preload_texture ||
                    !gr_screen.gf_preload_texture(be->handle, be->preloaded == BM_PRELOAD_ALPHA)) {
                    // Once the renderer refuses a texture it is not asked again in this pass. This
                    // slot and the marked ones after it are locked below instead.
                    preloading = false;
                }
            }
            if (!preloading) {
                bitmap *locked;
                // The lock depth follows the usage mark: 8 bits for alpha bitmaps, 24 for DXT1 and
                // 16 for the rest.
                if (be->used_flags == BMP_AABITMAP) {
                    locked = bm_lock(be->handle, 8, BMP_AABITMAP);
                } else if (be->used_flags == BMP_TEX_DXT1) {
                    locked = bm_lock(be->handle, 24, BMP_TEX_DXT1);
                } else {
                    locked = bm_lock(be->handle, 16, be->used_flags);
                }
                if (locked) {
                    // Locking reads the pixels and unlocking leaves them in memory, so the first
                    // real use need not read the file.
                    bm_unlock(be->handle);
                }
            }
            if (Bm_page_in_tick) {
                Bm_page_in_tick();
            }
            game_busy_tick();
        } else if (be->type != BM_TYPE_USER && be->lock_count <= 0) {
            bm_free_slot_or_anim(slot);
        }
    }
    Bm_page_in = 0;
}

// ---------------------------------------------------------------------------
// Console commands

CONSOLE_COMMAND(bm_frag, "Shows BmpMan fragmentation")
{
    if (!console_process) {
        return;
    }
    if (gr_screen.gf_clear) {
        gr_screen.gf_clear();
    }
    int x = 0, y = 0;
    for (int slot = 0; slot < BM_MAX_BITMAPS; slot++) {
        switch (bm_bitmaps[slot].type) {
        case BM_TYPE_NONE:
            gr_set_color(128, 128, 128);
            break;
        case BM_TYPE_USER:
            gr_set_color(0, 255, 0);
            break;
        case BM_TYPE_PCX:
            gr_set_color(255, 0, 0);
            break;
        case BM_TYPE_ANI:
        case BM_TYPE_EFF:
            gr_set_color(0, 0, 255);
            break;
        default:
            break;
        }
        gr_draw_rect(x + 2, y + 2, 4, 4, true);
        // Cells are 8 pixels wide and the last starts at 632, so a row holds 80 slots: slot 85 is
        // drawn in the second row at x = 40.
        if (x + 8 > 639) {
            x = 0;
            y += 8;
        } else {
            x += 8;
        }
    }
    gr_flip();
    // Keeps the picture up until a key is pressed.
    key_wait_next();
}

static void bm_console_usage()
{
    console_printf("Usage: BmpMan keyword\nWhere keyword can be in the following forms:\n");
    console_printf("BmpMan flush    Unloads all bitmaps.\n");
    console_printf("BmpMan ram x    Sets max mem usage to x MB. (Set to 0 to have no limit.)\n");
    console_printf("\nUse '? BmpMan' to see status of Bitmap manager.\n");
}

CONSOLE_COMMAND(bmpman, "Shows/changes bitmap caching parameters and usage")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_WORD | CONSOLE_ARG_NONE);
        if ((console_arg_type & CONSOLE_ARG_WORD) && !strcmp(console_arg_text, "flush")) {
            console_printf("Total RAM usage before flush: %d bytes\n", Bm_ram_usage);
            if (bm_inited) {
                for (int slot = 0; slot < BM_MAX_BITMAPS; slot++) {
                    if (bm_bitmaps[slot].type != BM_TYPE_NONE) {
                        // Flushing removes pixels but not entries, so handles stay valid and the
                        // next lock fills them again.
                        bm_free_data(slot);
                    }
                }
            }
            console_printf("Total RAM after flush: %d bytes\n", Bm_ram_usage);
        } else if ((console_arg_type & CONSOLE_ARG_WORD) && !strcmp(console_arg_text, "ram")) {
            console_get_arg(CONSOLE_ARG_INT);
            // Calculated in 64 bits: 4096 MB is 4294967296 bytes, which is cut to INT_MAX below. A
            // negative number becomes 0, the setting for no limit.
            long long limit = (long long)console_arg_int * 1024 * 1024;
            if (limit < 0) {
                limit = 0;
            }
            Bm_max_ram = (limit > INT_MAX) ? INT_MAX : (int)limit;
        } else {
            bm_console_usage();
        }
    }
    if (console_help) {
        bm_console_usage();
    }
    if (console_status) {
        console_printf("Total RAM usage: %d bytes\n", Bm_ram_usage);
        // The comparisons are strict, so a limit of exactly 1 MB is printed as 1024.0 KB and one
        // of 8 MB as 8.0 MB.
        if (Bm_max_ram > 1024 * 1024) {
            console_printf("Max RAM allowed: %.1f MB\n", (double)Bm_max_ram / (1024.0 * 1024.0));
        } else if (Bm_max_ram > 1024) {
            console_printf("Max RAM allowed: %.1f KB\n", (double)Bm_max_ram / 1024.0);
        } else if (Bm_max_ram < 1) {
            console_printf("No RAM limit\n");
        } else {
            console_printf("Max RAM allowed: %d bytes\n", Bm_max_ram);
        }
    }
}
