/*
 * MVE movies: the file reader (a 26-byte header, then chunks of opcode
 * segments) and the player that turns the segments into timed frames on the
 * screen and sound on an OpenAL source.
 *
 * Invariants callers rely on:
 * - Every field is read little-endian, field by field, from inside the
 *   current chunk: a segment whose data runs past its chunk ends the chunk;
 *   a segment shorter than the fixed fields its handler reads is skipped.
 * - One movie plays at a time; mve_init, mve_play, mve_shutdown run between
 *   mve_open and mve_close on the main thread.
 */
#ifndef CUTSCENE_MVEPLAYER_H
#define CUTSCENE_MVEPLAYER_H

#include "globalincs/pstypes.h"

struct cfile;

// The header every MVE file starts with.
#define MVE_SIGNATURE "Quenterax MVE File\x1a"
#define MVE_HEADER_SIZE 26
#define MVE_HEADER_WORD1 0x001A
#define MVE_HEADER_WORD2 0x0100
#define MVE_HEADER_WORD3 0x1133

// A reader's buffer when opened; a longer chunk grows it to its length + 100.
#define MVE_INITIAL_CAPACITY 1124

// Segment opcodes.
#define MVE_OP_END_MOVIE 0
#define MVE_OP_END_CHUNK 1
#define MVE_OP_TIMER 2
#define MVE_OP_AUDIO_CREATE 3
#define MVE_OP_AUDIO_START 4
#define MVE_OP_VIDEO_CREATE 5
#define MVE_OP_VIDEO_DISPLAY 7
#define MVE_OP_AUDIO_FRAME 8
#define MVE_OP_AUDIO_SILENCE 9
#define MVE_OP_VIDEO_MODE 10
#define MVE_OP_PALETTE 12
#define MVE_OP_CODEMAP 15
#define MVE_OP_VIDEO_DATA 17
#define MVE_OP_END_OF_CHUNK_BODY 255
#define MVE_NUM_HANDLERS 18

// The largest frame or video mode accepted, in pixels.
#define MVE_MAX_WIDTH 640
#define MVE_MAX_HEIGHT 480

// The reader of one file.
struct mvefile {
    cfile *file;
    ubyte *buffer;  // the current chunk's body
    int capacity;   // bytes in buffer
    int length;     // body length of the current chunk
    int position;   // offset of the next segment in the body
};

// The movie handle.
struct mvestream {
    mvefile *movie;
};

// A segment handler: the segment's data, its length and the segment's
// version. False only matters for opcodes 5 and 10 (playback ends).
typedef bool (*mve_segment_handler)(const ubyte *data, int length, int version);
// The handler of each opcode 0..17 (null: stepped over). The player's
// handlers are installed at program start; tests may replace entries.
extern mve_segment_handler Mve_handlers[MVE_NUM_HANDLERS];
// The shortest data each opcode's handler reads (version 0 of opcode 5).
int mve_handler_min_length(int opcode, int version);

// Counts the chunks loaded by every reader: what a handler keeps of one
// chunk (the decoding map) is known stale once it changes.
extern int Mve_chunk_count;

// Little-endian fields of segment data.
short mve_get_short(const ubyte *data);
ushort mve_get_ushort(const ubyte *data);
uint32_t mve_get_int(const ubyte *data);

// Opens a movie by name (lower-cased, cut at its first ".", ".mve" added) in
// any path type. Null when missing or the header differs in any byte.
mvestream *mve_open(const char *name);
// Closes the file and frees the reader and the handle; null does nothing.
void mve_close(mvestream *stream);
// The reader alone, with the first chunk loaded; null as mve_open.
mvefile *mvefile_open(const char *name);
// Loads the next chunk's header and body. False without a file, at the end
// of the file or on a short read.
bool mvefile_read_chunk(mvefile *movie);
// Runs every segment of the current chunk through Mve_handlers, then reads
// the next chunk. False at the end of the file, on a read error or when the
// handler of opcode 5 or 10 fails.
bool mvefile_play_chunk(mvestream *stream);

// --- The player ---

// Clears the player's flags and sets mve_playing.
void mve_init();
// Plays chunk after chunk, paced by the movie's timer, until the end, a
// failure or a skip.
void mve_play(mvestream *stream);
// Releases the texture, buffers, sound source and timer the movie made.
void mve_shutdown();

// The opcode handlers (data is the segment's data, length its bytes).
bool mve_end_movie(const ubyte *data, int length, int version);
bool mve_end_chunk(const ubyte *data, int length, int version);
bool mve_timer_create(const ubyte *data, int length, int version);
bool mve_audio_create(const ubyte *data, int length, int version);
bool mve_audio_play(const ubyte *data, int length, int version);
bool mve_video_create(const ubyte *data, int length, int version);
bool mve_video_display(const ubyte *data, int length, int version);
bool mve_audio_data(const ubyte *data, int length, int version);  // opcodes 8 and 9
bool mve_audio_silence(const ubyte *data, int length, int version);
bool mve_video_init(const ubyte *data, int length, int version);
bool mve_video_palette(const ubyte *data, int length, int version);
bool mve_video_codemap(const ubyte *data, int length, int version);
bool mve_video_data(const ubyte *data, int length, int version);

#endif
