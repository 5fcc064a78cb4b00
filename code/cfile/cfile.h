/*
 * The file layer: every data file the game reads or writes goes through here.
 *
 * A file is named by a bare name (no folder) and a path type, one of 36
 * numbered folders under a search root. Reads find the file either loose on
 * disk or inside a ".bp" pack file; writes always create loose files in the
 * write location of the path type (under the first search root).
 *
 * Invariants callers rely on:
 * - Names are matched without regard to case, both in the file index and in
 *   the direct look at the write location on disk.
 * - A file inside a pack file reads exactly like a loose file: position,
 *   length and end of file are relative to the packed file.
 * - Every multi-byte value read or written is little-endian; floats are IEEE
 *   single precision.
 * - At most 64 files are open at once; a freed handle is reused at once.
 * - A file opened for writing replaces the old one only when cf_close finds
 *   every write went through: until then, and after any failure, the old
 *   file stays as it was and no new file is left beside it.
 * - A name given with a path type is a bare file name: one containing "/",
 *   "\\" or equal to "." or "..", or longer than 127 characters, is refused.
 *   Full paths are opened only through cf_open_raw_path (engine code only).
 * - A path that does not fit its buffer is refused, never cut.
 * - Main thread only.
 */
#ifndef CFILE_CFILE_H
#define CFILE_CFILE_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#include <ctime>
#include <string>

// ---------------------------------------------------------------------------
// Limits and constants
// ---------------------------------------------------------------------------

#define MAX_CFILE_BLOCKS 64

// A name slot of the file index and of name lists: 31 characters and a zero.
#define CF_MAX_FILENAME_LENGTH 32
// Longest bare name accepted by cf_open and the lookups (characters).
#define CF_MAX_NAME_CHARS 127
// Longest full path (characters); path buffers hold CF_MAX_PATH_LENGTH bytes.
#define CF_MAX_PATH_CHARS 254
#define CF_MAX_PATH_LENGTH (CF_MAX_PATH_CHARS + 1)
// Longest root path, user folder, program folder or packed folder path.
#define CF_MAX_ROOT_CHARS 255

// Open flags (cf_open).
#define CFILE_NORMAL 0
#define CFILE_MEMORY_MAPPED (1 << 0)
// Write modes: the new file gets mode 0600 and no library buffer.
#define CFILE_PRIVATE (1 << 1)

// Origins of cf_seek.
#define CF_SEEK_SET 0
#define CF_SEEK_CUR 1
#define CF_SEEK_END 2

// Path types. Valid types are 1 to 36; -1 means any type in lookups and lists.
#define CF_TYPE_ANY -1
#define CF_TYPE_INVALID 0
#define CF_TYPE_ROOT 1
#define CF_TYPE_DATA 2
#define CF_TYPE_MAPS 3
#define CF_TYPE_TEXT 4
#define CF_TYPE_MISSIONS 5
#define CF_TYPE_MODELS 6
#define CF_TYPE_TABLES 7
#define CF_TYPE_SOUNDS 8
#define CF_TYPE_SOUNDS_8B22K 9
#define CF_TYPE_SOUNDS_16B11K 10
#define CF_TYPE_VOICE 11
#define CF_TYPE_VOICE_BRIEFINGS 12
#define CF_TYPE_VOICE_CMD_BRIEF 13
#define CF_TYPE_VOICE_DEBRIEFINGS 14
#define CF_TYPE_VOICE_PERSONAS 15
#define CF_TYPE_VOICE_SPECIAL 16
#define CF_TYPE_VOICE_TRAINING 17
#define CF_TYPE_MUSIC 18
#define CF_TYPE_MOVIES 19
#define CF_TYPE_INTERFACE 20
#define CF_TYPE_FONT 21
#define CF_TYPE_EFFECTS 22
#define CF_TYPE_HUD 23
#define CF_TYPE_PLAYERS 24
#define CF_TYPE_PLAYER_IMAGES 25
#define CF_TYPE_CACHE 26
#define CF_TYPE_PLAYERS_MAIN 27
#define CF_TYPE_SINGLE_PLAYERS 28
#define CF_TYPE_MULTI_PLAYERS 29
#define CF_TYPE_MULTI_CACHE 30
#define CF_TYPE_CONFIG 31
#define CF_TYPE_SQUAD_IMAGES 32
#define CF_TYPE_DEMOS 33
#define CF_TYPE_CBANIMS 34
#define CF_TYPE_INTEL_ANIMS 35
#define CF_TYPE_SCRIPTS 36
#define CF_MAX_PATH_TYPES 37

// Path types tried by the direct look of a lookup over every path type:
// 1, 2, 5, 26, 28, 29 and 30.
#define CF_LOOSE_FIRST_MASK 0x74000026u

// Sort modes of the file lists.
#define CF_SORT_NONE 0
#define CF_SORT_NAME 1
#define CF_SORT_TIME 2      // newest first
#define CF_SORT_MIRRORED 3  // one pass over the pairs (0, n-1), (1, n-2), ...

// Root kinds.
#define CF_ROOT_FOLDER 0
#define CF_ROOT_PACK 1

// Limits of the root list and the file index.
#define CF_ROOTS_PER_BLOCK 32
#define CF_MAX_ROOT_BLOCKS 256
#define CF_MAX_ROOTS (CF_ROOTS_PER_BLOCK * CF_MAX_ROOT_BLOCKS)
#define CF_FILES_PER_BLOCK 256
#define CF_MAX_FILE_BLOCKS 128
#define CF_MAX_FILES (CF_FILES_PER_BLOCK * CF_MAX_FILE_BLOCKS)

// Pack file layout.
#define CF_PACK_HEADER_SIZE 16
#define CF_PACK_ENTRY_SIZE 44

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// An open file. Callers keep the pointer; id is the number of its block.
// Little-endian values from bytes in memory, at any alignment.
inline uint cf_le32(const ubyte *p)
{
    return (uint)p[0] | ((uint)p[1] << 8) | ((uint)p[2] << 16) | ((uint)p[3] << 24);
}
inline ushort cf_le16(const ubyte *p)
{
    return (ushort)((uint)p[0] | ((uint)p[1] << 8));
}

struct cfile {
    int id;       // block number (0 to 63)
    int version;  // 0 after opening; set by cf_set_version
};

// One open file's state. Positions are relative to the file's first byte.
struct cfile_block {
    int in_use;        // 0 free, 1 taken
    FILE *fp;          // the loose file, or the pack file holding it
    void *data;        // memory-mapped contents, or null
    int data_length;   // length of the mapping in bytes
    int lib_offset;    // offset of the file's first byte inside fp
    int raw_position;  // position relative to the first byte
    int size;          // size in bytes (0 for a memory-mapped file)
};

// One row of the path-type table.
struct cf_path_type {
    int index;               // its number (1 to 36)
    const char *path;        // folder relative to a root ("" for the root)
    const char *extensions;  // ".tbl .tbm": each with its ".", one blank apart
    int parent_index;        // created before it when writing
};

// One search root: a folder (path ends with "/") or a pack file (full path).
struct cf_root {
    char path[CF_MAX_ROOT_CHARS + 1];
    int type;  // CF_ROOT_FOLDER or CF_ROOT_PACK
};

// One entry of the file index.
struct cf_file_entry {
    char name_ext[CF_MAX_FILENAME_LENGTH];  // name with extension, no folder
    int root_index;
    int pathtype_index;
    int write_time;   // modification time (loose) or stored time stamp (packed)
    int size;
    int pack_offset;  // data offset inside the pack file; 0 for a loose file
};

// The 37 rows (row 0 empty) of the path-type table.
extern const cf_path_type Pathtypes[CF_MAX_PATH_TYPES];

// ---------------------------------------------------------------------------
// Start-up and configuration
// ---------------------------------------------------------------------------

// Writes "<data root>/cv2.exe" into out, the path cfile_init expects: the data
// root is $CV2_DATA_ROOT when set, else the program folder. 0 when it cannot
// be found or does not fit, else 1.
int cfile_default_program_path(char *out, int out_size);

// Starts the file layer: the data root is the folder of exe_path (null: the
// default of cfile_default_program_path), overridden by a non-empty
// $CV2_DATA_ROOT; it becomes the working folder. extra_root, when given, is
// searched last. Builds the roots and the file index. Returns 0 on success or
// when already running, 1 on failure (reported on stderr).
int cfile_init(const char *exe_path, const char *extra_root = nullptr);
// Frees the file index and the roots; a later cfile_init starts afresh.
// Registered to run at exit. Open handles are not closed.
void cfile_exit();
// 1 between a successful cfile_init and cfile_exit.
int cfile_is_initialized();

// The data root (executable's folder) and the user folder of the last
// successful cfile_init; empty texts before. The user folder ends with "/".
const char *cfile_program_dir();
const char *cfile_user_dir();

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

// Opens a file by bare name and path type (CF_TYPE_ANY: any type when
// reading). A mode with "w" writes a new file in the write location (folders
// made as needed; refused for CF_TYPE_ANY) that cf_close puts in place of the
// old one; any other mode reads, always as binary. flags CFILE_MEMORY_MAPPED maps a loose file read-only (mode "rb"
// only). localized is accepted and has no effect. Null when refused, not
// found, or all 64 handles are taken.
cfile *cf_open(const char *filename, const char *mode, int flags = CFILE_NORMAL, int path_type = CF_TYPE_ANY,
               int localized = 0);
// For engine code that built a full path itself (never for names from data,
// packets or users): opens that path unchanged, as a loose file. Null on
// failure.
cfile *cf_open_raw_path(const char *path, const char *mode, int flags = CFILE_NORMAL);
// Unmaps, closes the stream and frees the handle. The stream close result
// (0 on success); 0 for null or a handle without stream. A write handle is
// flushed to disk and renamed over the old file: non-zero (errno set, the old
// file untouched, the new one removed) when any write, the flush, the close
// or the rename failed.
int cf_close(cfile *cfile);
// Closes a write handle without replacing anything: the new file is removed
// and errno kept. Any other handle is closed as by cf_close. Null: nothing.
void cf_close_discard(cfile *cfile);

// The mapped contents of a CFILE_MEMORY_MAPPED handle, else null.
void *cf_mapped_data(cfile *cfile);
// Length of the mapping in bytes (0 when not mapped).
int cf_mapped_length(cfile *cfile);
void cf_set_version(cfile *cfile, int version);
// The file's size (the entry's size inside a pack; 0 when memory-mapped).
int cf_length(cfile *cfile);
// The whole text of a file of the path type (an empty text for an empty
// file); false when it cannot be opened.
bool cf_read_text(const char *filename, int path_type, std::string *text);

// ---------------------------------------------------------------------------
// Raw reading and positioning
// ---------------------------------------------------------------------------

// Reads up to elsize * nelem bytes, never past the file's end. Returns the
// number of whole elements read (0 when elsize or nelem is not positive).
int cf_read(void *buf, int elsize, int nelem, cfile *cfile);
// Origin CF_SEEK_SET, CF_SEEK_CUR or CF_SEEK_END. 0 on success; non-zero
// (nothing changed) for a bad origin, a position before the start or a
// failed stream seek. Positions past the end are allowed.
int cf_seek(cfile *cfile, int offset, int where);
int cf_tell(cfile *cfile);
// 1 when the position is at or past the end, else 0.
int cf_eof(cfile *cfile);
// Makes the handle cover size bytes from offset inside its stream, at
// position 0.
void cf_block_init(cfile *cfile, int offset, int size);

// One line into buf (at most n - 1 bytes, line feed kept, carriage returns
// dropped, always terminated). Null at the end of the file when nothing was
// read; an empty text when n is below 2.
char *cf_gets(char *buf, int n, cfile *cfile);
// One line into out without its line end (at most room - 1 characters,
// always terminated); the rest of a longer line is read and dropped, so it
// is never taken for the next line. CF_LINE_WHOLE, CF_LINE_CUT for a longer
// line, or CF_LINE_END at the end of the file.
#define CF_LINE_END 0
#define CF_LINE_WHOLE 1
#define CF_LINE_CUT 2
int cf_read_line(cfile *cfile, char *out, int room);
// Unpacks run-length data (packet byte P: count (P & 0x7F) + 1; high bit set:
// one byte repeated, else literal bytes) until elsize * nelem bytes are
// filled; a packet that crosses that end is consumed whole but only written up
// to it. Returns the bytes written / elsize.
int cf_read_rle(void *buf, int elsize, int nelem, cfile *cfile);

// ---------------------------------------------------------------------------
// Version-gated typed reads: when the handle's version is at least ver and
// the whole value is read it is returned, else the default. Below ver nothing
// is read.
// ---------------------------------------------------------------------------

float cf_read_float(cfile *file, int ver = 0, float deflt = 0.0f);
int cf_read_int(cfile *file, int ver = 0, int deflt = 0);
uint cf_read_uint(cfile *file, int ver = 0, uint deflt = 0);
short cf_read_short(cfile *file, int ver = 0, short deflt = 0);
ushort cf_read_ushort(cfile *file, int ver = 0, ushort deflt = 0);
ubyte cf_read_ubyte(cfile *file, int ver = 0, ubyte deflt = 0);
char cf_read_char(cfile *file, int ver = 0, char deflt = 0);
// Three floats x, y, z; below ver the whole default (or zero) is copied and
// nothing read; a component that cannot be read takes the default's.
void cf_read_vector(vec3d *vec, cfile *file, int ver = 0, const vec3d *deflt = nullptr);

// ---------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------

// Reads up to and including a zero byte (or the end of the file); stores at
// most n - 1 characters and a zero; the rest of a longer string is dropped.
void cf_read_string(char *buf, int n, cfile *file);
// Reads a 32-bit length L and L characters; stores at most n - 1 of them and a
// zero, skips the rest. Returns L; 0 (empty text) when the length cannot be
// read or is not positive.
int cf_read_string_len(char *buf, int n, cfile *file);
// The text's characters then one zero byte (null or empty: the zero alone).
// 1 when written, 0 on failure.
int cf_write_string(const char *buf, cfile *file);
// A 32-bit length then the characters, no terminator. 0 when the length
// cannot be written, 1 for an empty text, else the characters' write count.
int cf_write_string_len(const char *buf, cfile *file);

// ---------------------------------------------------------------------------
// Writing (straight to the stream; position and size do not change). Each
// typed write returns the number of items written, 1 or 0.
// ---------------------------------------------------------------------------

int cf_write(const void *buf, int elsize, int nelem, cfile *cfile);
int cf_write_float(float f, cfile *file);
int cf_write_int(int i, cfile *file);
int cf_write_uint(uint i, cfile *file);
int cf_write_short(short s, cfile *file);
int cf_write_ushort(ushort s, cfile *file);
int cf_write_ubyte(ubyte b, cfile *file);
int cf_write_char(char c, cfile *file);
// The text without terminator; the C library's result (EOF on failure).
int cf_puts(const char *str, cfile *cfile);
// The C library's flush result (0 on success).
int cf_flush(cfile *cfile);

// ---------------------------------------------------------------------------
// Checksums
// ---------------------------------------------------------------------------

// The 16-bit Fletcher-style sum of size bytes continued from seed.
ushort checksum_fletcher16_update(ushort seed, const ubyte *buffer, int size);
// The CRC-32 variant (reflected 0xEDB88320, initial value as given, no final
// complement) of size bytes continued from crc (start with 0).
uint cf_crc32_update(uint crc, const ubyte *buffer, int size);
// With chksum_short: the file sum in 512-byte chunks; otherwise the CRC into
// chksum_long. max_size below 0: the whole file from its start; else the next
// max_size bytes. Returns 1.
int cf_checksum_compute(cfile *file, ushort *chksum_short, uint *chksum_long, int max_size = -1);
// The CRC (or sum) of the first max_size bytes (all when below 0), keeping the
// position. 0 when the position cannot be told or restored, else 1.
int cf_checksum_crc32(cfile *file, uint *chksum, int max_size = -1);
int cf_checksum_16(cfile *file, ushort *chksum, int max_size = -1);
// The same for a file opened by name and path type. 0 when it cannot be
// opened (the output is 0), else 1.
int cf_checksum_file_crc32(const char *filename, uint *chksum, int max_size = -1, int path_type = CF_TYPE_ANY);
int cf_checksum_file_16(const char *filename, ushort *chksum, int max_size = -1, int path_type = CF_TYPE_ANY);

// ---------------------------------------------------------------------------
// Names and folders. These work on the write location of a path type (the
// name matched there without regard to case) and do not search the index.
// ---------------------------------------------------------------------------

// filename with ext appended unless it already ends with it (4 characters or
// longer, case ignored). The result lives in a shared 128-byte buffer that the
// next call overwrites; an empty text when the two do not fit.
char *cf_add_ext(const char *filename, const char *ext);

// filename with everything from its first '.' replaced by ext (".tga"), into
// out of out_size bytes. Returns 1, or 0 when filename is longer than a path
// may be or the result does not fit.
int cf_replace_ext(char *out, size_t out_size, const char *filename, const char *ext);
// 1 when the write location holds a regular file of that name, else 0.
int cf_exists(const char *filename, int path_type);
// 1 when the lookups find the file anywhere, loose or packed, else 0.
int cf_exists_in_search_path(const char *filename, int path_type = CF_TYPE_ANY);
// Removes the file from the write location; 1 when removed, else 0.
int cf_delete(const char *filename, int path_type);
// access() on the file in the write location: 0 allowed, -1 not.
int cf_access(const char *filename, int path_type, int mode);
// Renames within the write location: 0 done, 1 refused for lack of
// permission, 2 any other failure.
int cf_rename(const char *old_name, const char *name, int path_type);
// Saves the working folder (8 levels) and enters the path type's write
// location: -1 when the stack is full or the folder cannot be saved (nothing
// changed), 2 when the folder cannot be entered (the entry stays saved), 0.
int cf_chdir_push(int path_type);
// Returns to the last saved folder: 0 done, -1 when nothing is saved, 2 when
// it cannot be entered (the entry is dropped all the same).
int cf_chdir_pop();
// Deletes every regular file of the write location that can be opened for
// reading; the number of regular files found (0 when it cannot be entered).
int cf_delete_files_in_dir(int path_type);

// ---------------------------------------------------------------------------
// Search roots, the file index and lookups
// ---------------------------------------------------------------------------

// Empties the roots and the index, builds the root list and indexes every root.
void cf_build_file_index(const char *extra_root);
// Adds the roots in order: mod folders in the user folder, the user folder,
// mod folders in the program folder, the program folder, the extra root; each
// folder root followed by its pack files.
void cf_build_root_list(const char *extra_root);
// Number of ".bp" files in the path-type folders of a root folder.
int cf_count_packs_in_root(const char *root_path);
// Adds the ".bp" files of a root folder as pack roots (row, then full path
// without regard to case).
void cf_index_packs_in_root(const char *root_path);
// Adds the loose files of a folder root's path-type folders to the index.
void cf_index_loose_files(int root_index);
// Adds a pack file's directory to the index; a malformed directory adds
// nothing (or only its sound entries) and a developer warning.
void cf_read_pack_index(int root_index);
// Frees all roots and index entries.
void cf_free_file_index();

// Root n, or null when out of range.
const cf_root *cf_get_root(int n);
int cf_get_file_count();
// Index entry n, or null when out of range.
const cf_file_entry *cf_get_file_entry(int n);
// The base folder of the pilot path types 27 to 29 (the user folder root).
const char *cf_player_root();

// 1 for a bare file name: not empty, at most 127 characters, no "/" or "\\",
// not "." or "..".
int cf_is_valid_name(const char *filename);

// The write location of the path type followed by filename (null: the write
// location itself, ending with "/"), the name matched on disk without regard
// to case. Before cfile_init: the name alone. 1 on success; 0 (empty output)
// for a bad type or name or a path that does not fit.
int cf_build_path(char *filepath, int max_out, int path_type, const char *filename = nullptr, int localized = 0);

// Finds a file: the write location first (the given type, or for CF_TYPE_ANY
// the types of CF_LOOSE_FIRST_MASK), then the index in root order. 1 when
// found, with the full path (or the pack file's path), the size and the data
// offset inside the pack (0 loose); any output may be null. 0 when not found,
// refused, or the path does not fit max_out.
int cf_find_file(const char *filespec, int path_type, int max_out, char *pack_filename, int *size,
                 int *offset, int localized = 0);
// 0 only when cf_find_file would find none of the names stem + each
// extension with path_type; 1 when it may find one (the caller then looks
// them up in its own order). Cheaper than the look-ups when all miss: each
// write folder is looked for once, not once per name.
int cf_may_find_any(const char *stem, int ext_num, const char **ext_list, int path_type);
// Tries the base name (cut at its first ".") with each extension; returns the
// number of the extension found (0 first) with the outputs of cf_find_file,
// or -1. The earliest index entry wins whatever its extension.
int cf_find_file_ext_list(const char *filename, int ext_num, const char **ext_list, int path_type, int max_out,
                          char *pack_filename, int *size, int *offset, int localized = 0);

// ---------------------------------------------------------------------------
// File lists: the write location first, then the index; names without their
// extension, each listed once (case ignored).
// ---------------------------------------------------------------------------

// One-shot filter: receives the name with extension, non-zero keeps it. Every
// list call clears it before returning.
extern int (*cf_filelist_filter)(const char *filename);

// Fills list with newly allocated names (free with mem_free); returns the
// count. timestamps (or null) receives modification times in parallel.
int cf_get_filelist(int max, char **list, int path_type, const char *filter, int sort = CF_SORT_NONE,
                    int *timestamps = nullptr);
// Fills 32-character slots; names whose stem does not fit 31 characters are
// skipped. With list, pointer i is set to slot i and the sort reorders the
// pointers (CF_SORT_MIRRORED exchanges the slot texts); without it nothing is
// sorted.
int cf_get_filelist_into_array(int max, char (*arr)[CF_MAX_FILENAME_LENGTH], char **list, int path_type,
                               const char *filter, int sort = CF_SORT_NONE, int *timestamps = nullptr);
// 1 when the entry's name ends with the pattern's tail (after the last "*",
// else from the last "."), case ignored, and is at least as long as the
// pattern; every entry matches a pattern with neither.
int cf_index_name_matches(const char *filter, const cf_file_entry *entry);
// Sorts n names in place by the mode; time stamps move with their names.
// CF_SORT_MIRRORED exchanges the pointers.
void cf_sort_filelist(int n, char **list, int sort, int *timestamps = nullptr);

#endif
