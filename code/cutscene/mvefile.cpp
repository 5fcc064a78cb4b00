// The MVE file reader: header check, chunk loading and segment dispatch.

#include "cutscene/mveplayer.h"

#include "cfile/cfile.h"
#include "osapi/osutil.h"

// Reads an MVE file one chunk at a time and hands its segments to the functions in Mve_handlers.
// Opening checks the header and loads the first chunk; after that, mvefile_play_chunk runs the
// segments of the loaded chunk and loads the next. One buffer in mvefile serves all chunks, so
// segment pointers die with the next load. The stream owns the mvefile, which owns the file handle
// and the buffer.
int Mve_chunk_count = 0;

short mve_get_short(const ubyte *data)
{
    // Bytes FF FF make 65535, which the cast to short turns into -1.
    return (short)(ushort)(data[0] | (data[1] << 8));
}

ushort mve_get_ushort(const ubyte *data)
{
    return (ushort)(data[0] | (data[1] << 8));
}

uint32_t mve_get_int(const ubyte *data)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more would run
    // into the sign bit.
    return (uint32_t)data[0] | ((uint32_t)data[1] << 8) | ((uint32_t)data[2] << 16) | ((uint32_t)data[3] << 24);
}

// The smallest data length, without the 4 header bytes, at which mvefile_play_chunk will call a
// handler. An opcode that falls to the default passes at any length, so a new handler that reads
// fixed fields needs its own case.
int mve_handler_min_length(int opcode, int version)
{
    switch (opcode) {
    case MVE_OP_TIMER:
        return 6;
    case MVE_OP_AUDIO_CREATE:
        return 6;
    case MVE_OP_VIDEO_CREATE:
        return version >= 2 ? 8 : version == 1 ? 6 : 4;
    case MVE_OP_AUDIO_FRAME:
    case MVE_OP_AUDIO_SILENCE:
        return 6;
    case MVE_OP_VIDEO_MODE:
        return 4;
    case MVE_OP_PALETTE:
        return 4;
    case MVE_OP_VIDEO_DATA:
        return 14;
    default:
        return 0;
    }
}

// The file name a movie name stands for: at most 31 characters, lower-cased,
// cut at the first ".", ".mve" added when it fits.
static void mve_file_name(char *out, size_t out_size, const char *name)
{
    char buf[32];
    SAFE_STRCPY(buf, name ? name : "");
    str_lower(buf);
    char *dot = strchr(buf, '.');
    if (dot) {
        *dot = '\0';
    }
    // 27 characters, the 4 of the extension and the final zero fill the 32 bytes exactly; a longer
    // name goes without the extension.
    if (strlen(buf) < 28) {
        strcat(buf, ".mve");
    }
    engine_strlcpy(out, buf, out_size);
}

static void mvefile_free(mvefile *movie)
{
    if (!movie) {
        return;
    }
    if (movie->file) {
        cf_close(movie->file);
    }
    mem_free(movie->buffer);
    memset(movie, 0, sizeof(*movie));
    mem_free(movie);
}

mvefile *mvefile_open(const char *name)
{
    mvefile *movie = (mvefile *)mem_alloc(sizeof(mvefile));
    // Zeroing lets mvefile_free tell a file that was never opened from one it must close.
    memset(movie, 0, sizeof(*movie));

    char filename[32];
    mve_file_name(filename, sizeof(filename), name);
    movie->file = cf_open(filename, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    if (!movie->file) {
        mvefile_free(movie);
        return nullptr;
    }
    movie->buffer = (ubyte *)mem_alloc(MVE_INITIAL_CAPACITY);
    movie->capacity = MVE_INITIAL_CAPACITY;

    // The 20 signature bytes are compared as they stand, so a missing zero
    // byte cannot make the reader run on into the version words.
    ubyte signature[20];
    // && evaluates left to right, which keeps the reads in file order: signature, then the three
    // words.
    const bool header_ok = cf_read(signature, 1, 20, movie->file) == 20 &&
                           memcmp(signature, MVE_SIGNATURE, 20) == 0 &&
                           cf_read_short(movie->file) == MVE_HEADER_WORD1 &&
                           cf_read_short(movie->file) == MVE_HEADER_WORD2 &&
                           cf_read_short(movie->file) == MVE_HEADER_WORD3;
    if (!header_ok) {
        mvefile_free(movie);
        return nullptr;
    }
    // Leaves a chunk ready for the first mvefile_play_chunk. If this load fails, length is still 0
    // and that call tries to read again.
    mvefile_read_chunk(movie);
    return movie;
}

bool mvefile_read_chunk(mvefile *movie)
{
    if (!movie || !movie->file) {
        return false;
    }
    ubyte header[4];
    if (cf_read(header, 1, 4, movie->file) != 4) {
        return false;
    }
    const int body = mve_get_ushort(header);
    // The old contents are dropped, not copied, since the new chunk replaces them. A body of 60000
    // that does not fit gets 60100 bytes, so slightly larger chunks later need no new buffer.
    if (body > movie->capacity) {
        mem_free(movie->buffer);
        movie->capacity = body + 100;
        movie->buffer = (ubyte *)mem_alloc((size_t)movie->capacity);
    }
    // Emptied before the body is read, so a short read leaves a chunk with no segments rather than
    // a partly filled one.
    movie->length = 0;
    movie->position = 0;
    Mve_chunk_count++;
    if (body > 0 && cf_read(movie->buffer, 1, body, movie->file) != body) {
        return false;
    }
    movie->length = body;
    return true;
}

// True means the next chunk is loaded, not yet played; false means that load failed or a video
// set-up handler did.
bool mvefile_play_chunk(mvestream *stream)
{
    mvefile *movie = stream ? stream->movie : nullptr;
    if (!movie) {
        return false;
    }
    for (;;) {
        if (!movie->buffer || movie->position >= movie->length || movie->length - movie->position < 4) {
            return mvefile_read_chunk(movie);
        }
        const ubyte *segment = movie->buffer + movie->position;
        const int length = mve_get_ushort(segment);
        const int opcode = segment[2];
        const int version = segment[3];
        if (opcode == MVE_OP_END_OF_CHUNK_BODY) {
            return mvefile_read_chunk(movie);
        }
        // A segment that claims more bytes than its chunk holds ends the
        // chunk: nothing after it can be trusted to start where it says.
        if (length > movie->length - movie->position - 4) {
            return mvefile_read_chunk(movie);
        }
        // The range test has to precede the table lookup. A segment with no handler, or too short
        // for it, is stepped over and the chunk goes on.
        if (opcode < MVE_NUM_HANDLERS && Mve_handlers[opcode] &&
            length >= mve_handler_min_length(opcode, version)) {
            const bool ok = Mve_handlers[opcode](segment + 4, length, version);
            // Other handlers may fail without ending playback. Returning here leaves position on
            // the same segment.
            if (!ok && (opcode == MVE_OP_VIDEO_CREATE || opcode == MVE_OP_VIDEO_MODE)) {
                return false;
            }
        }
        // Data length plus header: a segment of 14 bytes at position 0 puts the next one at 18.
        movie->position += length + 4;
    }
}

mvestream *mve_open(const char *name)
{
    mvestream *stream = (mvestream *)mem_alloc(sizeof(mvestream));
    stream->movie = mvefile_open(name);
    if (!stream->movie) {
        mem_free(stream);
        return nullptr;
    }
    return stream;
}

void mve_close(mvestream *stream)
{
    if (!stream) {
        return;
    }
    mvefile_free(stream->movie);
    stream->movie = nullptr;
    mem_free(stream);
}
