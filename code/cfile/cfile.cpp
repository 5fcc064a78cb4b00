// File handles: start-up, opening and closing, raw and typed reading and
// writing, checksums, and the name and folder helpers of the write location.

#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "osapi/osapi.h"
#include "parse/parselo.h"
#include "osapi/osutil.h"

#include <cerrno>
#include <climits>
#include <string>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// Gives numbered handles for stdio streams, so a loose file, a file inside a pack and a
// memory-mapped file share one interface for reading, seeking and closing. A handle's id indexes
// three parallel tables: its public part, its block with stream, offset, size and position, and
// its pending replacement when it was opened for writing. Typed and string reads go through
// cf_read, which keeps every read inside the file's own range, and cf_close settles a write.
// cf_open needs a successful cfile_init first, while cf_open_raw_path does not. The checksum, name
// and folder helpers build on the same handles and on cf_build_path.
#define CF_USER_FOLDER_NAME "Library/MRV Zorevoze"
#define CF_DATA_ROOT_ENV "CV2_DATA_ROOT"
#define CF_PROGRAM_FILE_NAME "cv2.exe"
#define CF_DIR_STACK_DEPTH 8
#define CF_ADD_EXT_SIZE 128
#define CF_CHECKSUM_CHUNK 512
#define CF_CRC_CHUNK 16384

// A block belongs to the handle with the same index. in_use alone decides whether it is free, so a
// handle must not be used after cf_close has zeroed its block.
static cfile_block Cfile_block_list[MAX_CFILE_BLOCKS];
static cfile Cfile_list[MAX_CFILE_BLOCKS];

// A file opened for writing is written to a new file beside its final name
// and renamed over it only when closed whole, so a failed write never costs
// the old contents.
#define CF_COMMIT_SUFFIX ".XXXXXX"
struct cf_commit {
    int pending;         // 1 while the new file waits for cf_close
    std::string temp;    // the new file
    std::string target;  // what it replaces when closed whole
};
// Entry i goes with block i. It is kept apart because blocks are wiped with memset, which must not
// touch std::string members; cf_commit_finish resets an entry before its block is released.
static cf_commit Cfile_commit_list[MAX_CFILE_BLOCKS];

static int Cfile_inited = 0;
static int Cfile_exit_registered = 0;
// Stored without a trailing slash, while Cfile_user_dir is stored with one.
static char Cfile_root_dir[CF_MAX_ROOT_CHARS + 1];
static char Cfile_user_dir[CF_MAX_ROOT_CHARS + 1];
static char Cfile_extra_root[CF_MAX_ROOT_CHARS + 1];
static std::string Cfile_program_dir_setting;
static std::string Cfile_user_dir_setting;

static char Cf_dir_stack[CF_DIR_STACK_DEPTH][CF_MAX_ROOT_CHARS + 1];
// Number of saved folders, and so the index of the next free row. cf_chdir_push raises it even
// when the folder change that follows fails.
static int Cf_dir_stack_count = 0;

// The CRC tables: row 0 is the byte-at-a-time table; row k advances a byte
// through k more zero bytes, so that eight bytes are folded in at once
// (slicing by eight). The value is the same as a byte at a time.
static uint Cf_crc_table[8][256];
static int Cf_crc_table_built = 0;

static void cf_build_crc_table()
{
    // Row 0 holds the effect of eight single-bit steps on each byte value, low bit first, as the
    // right shifts need.
    for (uint i = 0; i < 256; i++) {
        uint crc = i;
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        Cf_crc_table[0][i] = crc;
    }
    for (uint i = 0; i < 256; i++) {
        for (int k = 1; k < 8; k++) {
            const uint prev = Cf_crc_table[k - 1][i];
            // One more zero byte is pushed through the previous row's value, so row k needs row k
            // - 1 and row 0 complete. The inner loop runs k upwards for that reason.
            Cf_crc_table[k][i] = (prev >> 8) ^ Cf_crc_table[0][prev & 0xFF];
        }
    }
    Cf_crc_table_built = 1;
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

void cfile_set_program_dir(const char *dir)
{
    // Read only when a path is worked out, so it must be set before cfile_init to affect the
    // start-up folder. Null clears the setting.
    Cfile_program_dir_setting = dir ? dir : "";
}

void cfile_set_user_dir(const char *dir)
{
    Cfile_user_dir_setting = dir ? dir : "";
}

// Builds the program path from the first source that is set: the environment variable, then
// cfile_set_program_dir, then the folder of the running executable. The file itself is not checked
// for existence. Returns 1 on success; on failure it returns 0, with out empty if out was usable.
int cfile_default_program_path(char *out, int out_size)
{
    if (!out || out_size < 1) {
        return 0;
    }
    out[0] = '\0';

    std::string dir;
    const char *env = getenv(CF_DATA_ROOT_ENV);
    if (env && *env) {
        dir = env;
    } else if (!Cfile_program_dir_setting.empty()) {
        dir = Cfile_program_dir_setting;
    } else {
        char exe[PATH_MAX];
        // readlink writes no terminating zero, so one byte is held back for the zero added below.
        ssize_t len = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (len <= 0) {
            return 0;
        }
        exe[len] = '\0';
        char *slash = strrchr(exe, '/');
        if (!slash) {
            return 0;
        }
        *slash = '\0';
        dir = exe;
    }
    // Trailing slashes go so that the join below gives one separator: "/data/game/" becomes
    // "/data/game/cv2.exe". A lone "/" is kept.
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    std::string path = dir + "/" + CF_PROGRAM_FILE_NAME;
    // A path as long as out_size is refused too, because the terminating zero needs a byte.
    if ((int)path.size() >= out_size) {
        return 0;
    }
    memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

// Shows the message and returns 1, the failure result of cfile_init, so that callers can return it
// directly.
static int cf_init_error(const char *text)
{
    message_box_stderr(nullptr, text, "Error");
    return 1;
}

// Finds the program and user folders, makes the program folder the working directory, then builds
// the file index. Returns 0 on success, also when already initialized, and 1 after showing an
// error. Folders are stored and Cfile_inited set only after every check has passed, so a failed
// call can be repeated.
int cfile_init(const char *exe_path, const char *extra_root)
{
    table_unscramble_init();

    if (Cfile_inited) {
        return 0;
    }

    char path[CF_MAX_ROOT_CHARS + 1];
    const char *env = getenv(CF_DATA_ROOT_ENV);
    // A set environment variable wins even over an exe_path given by the caller.
    if ((env && *env) || !exe_path) {
        if (!cfile_default_program_path(path, sizeof(path))) {
            return cf_init_error("Error trying to determine executable root directory!");
        }
    } else {
        if (strlen(exe_path) > CF_MAX_ROOT_CHARS) {
            return cf_init_error("Error trying to determine executable root directory!");
        }
        SAFE_STRCPY(path, exe_path);
    }

    // A program folder directly below the top of the file system is refused.
    int components = 0;
    // Counts the names between slashes, with runs of slashes counting as one. "/game/cv2.exe" has
    // 2 and is refused, "/opt/game/cv2.exe" has 3 and passes.
    for (const char *p = path; *p;) {
        while (*p == '/') {
            p++;
        }
        if (*p) {
            components++;
        }
        while (*p && *p != '/') {
            p++;
        }
    }
    if (components <= 2) {
        return cf_init_error("Corvessan2/Orka2 cannot be run from a drive root directory!");
    }

    char *slash = strrchr(path, '/');
    if (!slash || slash - path <= 1) {
        return cf_init_error("Error trying to determine executable root directory!");
    }
    *slash = '\0';
    // The last name is cut off first, so path is now the folder. Relative paths used from here on
    // resolve against it.
    if (chdir(path) != 0) {
        return cf_init_error("Error trying to determine executable root directory!");
    }

    std::string user;
    if (!Cfile_user_dir_setting.empty()) {
        user = Cfile_user_dir_setting;
        // The user folder must end in a slash whichever source it came from; the default below
        // adds its own.
        if (user.back() != '/') {
            user += '/';
        }
    } else {
        const char *home = os_home_dir();
        if (!home || !*home) {
            return cf_init_error("Error trying to determine the user folder: HOME is not set!");
        }
        user = std::string(home) + "/" + CF_USER_FOLDER_NAME + "/";
    }
    if (user.size() > CF_MAX_ROOT_CHARS) {
        return cf_init_error("Error trying to determine the user folder: its path is too long!");
    }

    SAFE_STRCPY(Cfile_root_dir, path);
    SAFE_STRCPY(Cfile_user_dir, user.c_str());
    Cfile_extra_root[0] = '\0';
    // A too long extra root costs only a warning, since the game can start without it; the
    // required folders above end the start-up instead.
    if (extra_root && strlen(extra_root) <= CF_MAX_ROOT_CHARS) {
        SAFE_STRCPY(Cfile_extra_root, extra_root);
    } else if (extra_root) {
        Warning("Extra root '%s' is too long; not searched.", extra_root);
    }

    for (int i = 0; i < MAX_CFILE_BLOCKS; i++) {
        // Handles opened before this call, which cf_open_raw_path allows, stay valid because their
        // blocks are skipped.
        if (!Cfile_block_list[i].in_use) {
            memset(&Cfile_block_list[i], 0, sizeof(Cfile_block_list[i]));
        }
    }

    // Set before the index is built, so that cf_open and cfile_is_initialized already report a
    // ready state to anything the build runs.
    Cfile_inited = 1;
    cf_build_file_index(Cfile_extra_root[0] ? Cfile_extra_root : nullptr);

    cf_build_crc_table();
    // The flag outlives cfile_exit, so initializing again after an exit does not register the
    // handler twice.
    if (!Cfile_exit_registered) {
        atexit(cfile_exit);
        Cfile_exit_registered = 1;
    }
    return 0;
}

// Frees the index and forgets the folders, after which cf_open returns null until cfile_init runs
// again. Blocks are left alone, so open handles can still be read and closed.
void cfile_exit()
{
    cf_free_file_index();
    Cfile_inited = 0;
    Cfile_root_dir[0] = '\0';
    Cfile_user_dir[0] = '\0';
}

int cfile_is_initialized()
{
    return Cfile_inited;
}

const char *cfile_program_dir()
{
    return Cfile_root_dir;
}

const char *cfile_user_dir()
{
    return Cfile_user_dir;
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

static cfile_block *cf_block_of(cfile *file)
{
    // Every block access goes through these checks: a null handle, an id outside the table or a
    // closed handle stops here rather than reaching another file's data.
    Verify(file != nullptr);
    Verify(file->id >= 0 && file->id < MAX_CFILE_BLOCKS);
    cfile_block *cb = &Cfile_block_list[file->id];
    Verify(cb->in_use);
    return cb;
}

// The lowest free block for fp; when all are taken fp is closed and null
// returned.
static cfile *cf_take_block(FILE *fp)
{
    for (int i = 0; i < MAX_CFILE_BLOCKS; i++) {
        cfile_block *cb = &Cfile_block_list[i];
        if (cb->in_use) {
            continue;
        }
        // Zeroing gives the defaults the openers count on: no mapping, offset 0, size 0 and
        // position 0. Openers then fill in only what differs.
        memset(cb, 0, sizeof(*cb));
        cb->in_use = 1;
        cb->fp = fp;
        Cfile_list[i].id = i;
        // With version 0, typed reads that ask for a higher version return their default until
        // cf_set_version is called.
        Cfile_list[i].version = 0;
        return &Cfile_list[i];
    }
    // fp is closed here on failure, so callers must not close it again; they only undo what lies
    // outside the stream, such as a temporary file.
    fclose(fp);
    return nullptr;
}

// Closes nothing itself: the stream and any mapping must be finished before this, as their
// pointers are lost with the block.
static void cf_release_block(cfile *file)
{
    memset(&Cfile_block_list[file->id], 0, sizeof(cfile_block));
}

// A loose file opened for reading: its size from the file's status.
static cfile *cf_open_loose_read(const char *path, int flags)
{
    FILE *fp = fopen(path, "rb");
    if (!fp) {
        return nullptr;
    }
    struct stat st;
    // Sizes and positions are kept as int, so a file above INT_MAX bytes is refused. fopen can
    // also succeed on a folder, which the regular file test turns away.
    if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT_MAX) {
        fclose(fp);
        return nullptr;
    }
    cfile *file = cf_take_block(fp);
    if (!file) {
        return nullptr;
    }
    cfile_block *cb = &Cfile_block_list[file->id];
    if (flags & CFILE_MEMORY_MAPPED) {
        // Mapped contents are reached through cf_mapped_data only; the
        // handle's size stays 0. An empty file cannot be mapped.
        void *data = st.st_size > 0 ? mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_SHARED, fileno(fp), 0)
                                    : MAP_FAILED;
        if (data == MAP_FAILED) {
            fclose(fp);
            cf_release_block(file);
            return nullptr;
        }
        // The stream stays open beside the mapping; cf_close ends both, using data_length as the
        // length to unmap.
        cb->data = data;
        cb->data_length = (int)st.st_size;
        return file;
    }
    cb->size = (int)st.st_size;
    return file;
}

// The permission bits the new file gets: the old file's when there is one,
// else what a plain create would give.
static mode_t cf_commit_mode(const char *target, int flags)
{
    // Owner read and write only, whatever an existing target allows.
    if (flags & CFILE_PRIVATE) {
        return S_IRUSR | S_IWUSR;
    }
    struct stat st;
    if (stat(target, &st) == 0 && S_ISREG(st.st_mode)) {
        return st.st_mode & 07777;
    }
    // The process mask can only be read by setting it, so it is put back at once. With a mask of
    // 022 the result is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A write mode ("w", "wb", "w+b"...): the new file beside path, committed by
// cf_close.
static cfile *cf_open_write(const char *path, const char *mode, int flags)
{
    // Works on a temporary file in the target's own folder, which keeps the later rename within
    // one file system. Each failure before the handle is ready removes that file again, so nothing
    // stays behind.
    std::string target = path;
    // A link is followed: what it points to is replaced, the link stays. A
    // private file replaces the link itself, so it never lands elsewhere.
    struct stat lst;
    if (!(flags & CFILE_PRIVATE) && lstat(path, &lst) == 0 && S_ISLNK(lst.st_mode)) {
        // The real path is needed because rename would replace the link itself. A link whose
        // target does not exist fails here, and the open with it.
        char *real = realpath(path, nullptr);
        if (!real) {
            return nullptr;
        }
        target = real;
        free(real);
    }
    std::string temp = target + CF_COMMIT_SUFFIX;
    // Taken before the new file exists, because mkstemp creates files for the owner only and the
    // wanted bits must be applied with fchmod.
    const mode_t perms = cf_commit_mode(target.c_str(), flags);
    // mkstemp replaces the six X characters in place, so temp must be a writable buffer and
    // afterwards holds the real name.
    const int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        return nullptr;
    }
    FILE *fp = nullptr;
    if (fchmod(fd, perms) == 0) {
        fp = fdopen(fd, strchr(mode, '+') ? "w+b" : "wb");
    }
    if (!fp) {
        // close and unlink may change errno, so the cause of the failure is saved across them.
        const int err = errno;
        close(fd);
        unlink(temp.c_str());
        errno = err;
        return nullptr;
    }
    if (flags & CFILE_PRIVATE) {
        // No library buffer keeps a copy of what is written.
        setvbuf(fp, nullptr, _IONBF, 0);
    }
    cfile *file = cf_take_block(fp);
    if (!file) {
        unlink(temp.c_str());
        errno = EMFILE;
        return nullptr;
    }
    // From here cf_close or cf_close_discard decides what becomes of the file. Until then the
    // target keeps its old contents.
    cf_commit *commit = &Cfile_commit_list[file->id];
    commit->pending = 1;
    commit->temp = temp;
    commit->target = target;
    return file;
}

// Closes the new file of a write handle and renames it over its target when
// every write went through (commit set), else removes it. 0 when replaced;
// EOF with errno kept from the first failure otherwise.
static int cf_commit_finish(cfile_block *cb, cf_commit *commit, int keep)
{
    int err = 0;
    // The stream's error flag remembers a failed write from any earlier moment, so a caller that
    // ignored a short cf_write still does not replace the target.
    if (ferror(cb->fp)) {
        err = EIO;
    }
    if (fflush(cb->fp) != 0 && !err) {
        err = errno ? errno : EIO;
    }
    // The data is pushed to the disk before the rename, so that the new name does not come to
    // stand for contents not yet stored.
    if (!err && fsync(fileno(cb->fp)) != 0) {
        err = errno ? errno : EIO;
    }
    // The stream is closed even after an earlier error, and only the first error is kept.
    if (fclose(cb->fp) != 0 && !err) {
        err = errno ? errno : EIO;
    }
    cb->fp = nullptr;
    if (!err && keep && rename(commit->temp.c_str(), commit->target.c_str()) != 0) {
        err = errno ? errno : EIO;
    }
    // Covers a failed write, a failed rename and a discard alike. After a successful rename the
    // temporary name no longer exists and is left alone.
    if (err || !keep) {
        unlink(commit->temp.c_str());
    }
    commit->pending = 0;
    commit->temp.clear();
    commit->target.clear();
    if (err) {
        errno = err;
        return EOF;
    }
    return keep ? 0 : EOF;
}

// Opens by name and path type. A mode containing 'w' goes to the write location; any other mode is
// looked up with cf_find_file and opened as "rb", so text and binary reads give the same bytes.
// Returns null on any failure.
cfile *cf_open(const char *filename, const char *mode, int flags, int path_type, int localized)
{
    if (!Cfile_inited || !filename || !mode) {
        return nullptr;
    }
    // Mapping is read-only, so exactly "rb" is accepted with it.
    if ((flags & CFILE_MEMORY_MAPPED) && strcmp(mode, "rb") != 0) {
        return nullptr;
    }
    if (!cf_is_valid_name(filename)) {
        return nullptr;
    }

    char path[CF_MAX_PATH_LENGTH];
    if (strchr(mode, 'w')) {
        if (path_type <= CF_TYPE_INVALID || path_type >= CF_MAX_PATH_TYPES) {
            return nullptr;
        }
        // Create the type's folder and its parents, outermost first.
        int chain[CF_MAX_PATH_TYPES];
        int count = 0;
        int type = path_type;
        // Collects the type and its parents up to the one just below the root. For a type inside
        // parent P this gives the type, then P, and the loop below walks it backwards to create P
        // first. The count limit also ends a parent chain that loops.
        while (count < CF_MAX_PATH_TYPES) {
            chain[count++] = type;
            if (type == CF_TYPE_ROOT || Pathtypes[type].parent_index == CF_TYPE_ROOT) {
                break;
            }
            type = Pathtypes[type].parent_index;
        }
        for (int i = count - 1; i >= 0; i--) {
            char folder[CF_MAX_PATH_LENGTH];
            if (cf_build_path(folder, sizeof(folder), chain[i], nullptr, localized)) {
                // The result is not checked here: if the folder is still missing, creating the
                // temporary file fails and the open returns null.
                make_dirs_for_path(folder);
            }
        }
        if (!cf_build_path(path, sizeof(path), path_type, filename, localized)) {
            return nullptr;
        }
        return cf_open_write(path, mode, flags);
    }

    int size = 0;
    int offset = 0;
    if (!cf_find_file(filename, path_type, sizeof(path), path, &size, &offset, localized)) {
        return nullptr;
    }
    // Offset 0 marks a loose file; a packed file has its start inside the pack.
    if (offset == 0) {
        return cf_open_loose_read(path, flags);
    }
    if (flags & CFILE_MEMORY_MAPPED) {
        return nullptr;  // a packed file cannot be mapped
    }
    FILE *fp = fopen(path, "rb");
    if (!fp) {
        return nullptr;
    }
    cfile *file = cf_take_block(fp);
    if (!file) {
        return nullptr;
    }
    // Sets the packed file's range and moves the stream to its start, so the caller sees it as a
    // file that begins at position 0.
    cf_block_init(file, offset, size);
    return file;
}

// Opens a path as given, without the index, folder creation or name checks of cf_open, and works
// before cfile_init. Writes are still committed through a temporary file.
cfile *cf_open_raw_path(const char *path, const char *mode, int flags)
{
    if (!path || !*path || !mode) {
        return nullptr;
    }
    if ((flags & CFILE_MEMORY_MAPPED) && strcmp(mode, "rb") != 0) {
        return nullptr;
    }
    if (strchr(mode, 'w')) {
        return cf_open_write(path, mode, flags);
    }
    if (strlen(path) > CF_MAX_PATH_CHARS) {
        return nullptr;
    }
    return cf_open_loose_read(path, flags);
}

// Ends the mapping and the stream and frees the block, whatever the result. For a written file
// this is the moment the target is replaced, so the result must be checked: nonzero means the new
// contents did not go in. Null is accepted and gives 0.
int cf_close(cfile *file)
{
    if (!file) {
        return 0;
    }
    cfile_block *cb = cf_block_of(file);
    if (cb->data) {
        munmap(cb->data, (size_t)cb->data_length);
    }
    int result = 0;
    cf_commit *commit = &Cfile_commit_list[file->id];
    if (commit->pending) {
        result = cf_commit_finish(cb, commit, 1);
    } else if (cb->fp) {
        result = fclose(cb->fp);
    }
    cf_release_block(file);
    return result;
}

// Gives up a written file and leaves its target as it was; a handle opened for reading is just
// closed. errno is kept, so a caller can discard after a failure and still report the cause.
void cf_close_discard(cfile *file)
{
    if (!file) {
        return;
    }
    cfile_block *cb = cf_block_of(file);
    cf_commit *commit = &Cfile_commit_list[file->id];
    if (commit->pending) {
        const int err = errno;
        cf_commit_finish(cb, commit, 0);
        errno = err;
        cf_release_block(file);
        return;
    }
    cf_close(file);
}

void *cf_mapped_data(cfile *file)
{
    return cf_block_of(file)->data;
}

int cf_mapped_length(cfile *file)
{
    return cf_block_of(file)->data_length;
}

void cf_set_version(cfile *file, int version)
{
    Verify(file != nullptr);
    file->version = version;
}

// The size of the file being read, not of the pack around it. It is 0 for a mapped handle, whose
// length comes from cf_mapped_length.
int cf_length(cfile *file)
{
    return cf_block_of(file)->size;
}

// Reads a whole file into text as it is, carriage returns included. False means it could not be
// opened and text is empty; an empty file gives true with empty text.
bool cf_read_text(const char *filename, int path_type, std::string *text)
{
    text->clear();
    cfile *fp = cf_open(filename, "rt", CFILE_NORMAL, path_type);
    if (!fp) {
        return false;
    }
    const int length = cf_length(fp);
    if (length > 0) {
        text->resize((size_t)length);
        const int got = cf_read(&(*text)[0], 1, length, fp);
        // Shrinks to what was really read, so a short read leaves no zero bytes at the end.
        text->resize((size_t)(got > 0 ? got : 0));
    }
    cf_close(fp);
    return true;
}

// ---------------------------------------------------------------------------
// Raw reading and positioning
// ---------------------------------------------------------------------------

int cf_read(void *buf, int elsize, int nelem, cfile *file)
{
    cfile_block *cb = cf_block_of(file);
    if (!buf || elsize <= 0 || nelem <= 0 || !cb->fp) {
        return 0;
    }
    // The product is formed in 64 bits because two valid ints can overflow an int.
    int64_t want = (int64_t)elsize * nelem;
    if ((int64_t)cb->raw_position + want > cb->size) {
        // Cut at the file's end, which for a packed file keeps the read out of its neighbour in
        // the pack.
        want = (int64_t)cb->size - cb->raw_position;
    }
    if (want < 1) {
        return 0;
    }
    size_t got = fread(buf, 1, (size_t)want, cb->fp);
    cb->raw_position += (int)got;
    // Counts whole elements only, while the position moves by every byte read. With 10 bytes left,
    // asking for 3 elements of 4 bytes reads 10 and returns 2.
    return (int)(got / (size_t)elsize);
}

// Positions count from the file's own start, and lib_offset is added only for the stream. Returns
// 0 on success; on failure the result is nonzero and raw_position is unchanged. A position past
// the end is accepted, and cf_read then returns 0.
int cf_seek(cfile *file, int offset, int where)
{
    cfile_block *cb = cf_block_of(file);
    int64_t target;
    switch (where) {
    case CF_SEEK_SET:
        target = offset;
        break;
    case CF_SEEK_CUR:
        target = (int64_t)cb->raw_position + offset;
        break;
    case CF_SEEK_END:
        target = (int64_t)cb->size + offset;
        break;
    default:
        return 1;
    }
    // Before the start would reach into the pack around a packed file.
    if (target < 0 || target + cb->lib_offset > INT_MAX || !cb->fp) {
        return 1;
    }
    int result = fseek(cb->fp, (long)(cb->lib_offset + target), SEEK_SET);
    if (result == 0) {
        cb->raw_position = (int)target;
    }
    return result;
}

int cf_tell(cfile *file)
{
    return cf_block_of(file)->raw_position;
}

int cf_eof(cfile *file)
{
    cfile_block *cb = cf_block_of(file);
    return cb->raw_position >= cb->size ? 1 : 0;
}

void cf_block_init(cfile *file, int offset, int size)
{
    cfile_block *cb = cf_block_of(file);
    cb->lib_offset = offset;
    cb->size = size;
    cb->raw_position = 0;
    // At offset 0 the stream is not moved, so a caller that has already read from it must seek
    // itself.
    if (cb->fp && offset != 0) {
        fseek(cb->fp, offset, SEEK_SET);
    }
}

// Reads one line, keeping its line feed but dropping every carriage return: "ab\r\n" gives "ab\n".
// Stops when n - 1 characters are stored, leaving the rest for the next call. Null means nothing
// was stored before the end of the file.
char *cf_gets(char *buf, int n, cfile *file)
{
    if (!buf) {
        return nullptr;
    }
    if (n < 2) {
        if (n >= 1) {
            buf[0] = '\0';
        }
        return buf;
    }
    int stored = 0;
    while (stored < n - 1) {
        char c;
        if (cf_read(&c, 1, 1, file) != 1) {
            break;
        }
        if (c == '\r') {
            continue;
        }
        buf[stored++] = c;
        if (c == '\n') {
            break;
        }
    }
    buf[stored] = '\0';
    return stored > 0 ? buf : nullptr;
}

// Reads one line without its line feed and reports how it ended. An empty line gives empty text
// with CF_LINE_WHOLE, which tells it from CF_LINE_END. With room 4, "abcdef" and a line feed gives
// "abc" and CF_LINE_CUT, and the next call starts on the following line.
int cf_read_line(cfile *file, char *out, int room)
{
    if (!out || room < 2 || !cf_gets(out, room, file)) {
        if (out && room > 0) {
            out[0] = '\0';
        }
        return CF_LINE_END;
    }
    const size_t len = strlen(out);
    if (len > 0 && out[len - 1] == '\n') {
        out[len - 1] = '\0';
        return CF_LINE_WHOLE;
    }
    // The last line of a file may have no line feed and still counts as whole.
    if (cf_eof(file)) {
        return CF_LINE_WHOLE;
    }
    // The rest of the long line, up to and including its line feed.
    char rest[256];
    while (cf_gets(rest, (int)sizeof(rest), file)) {
        const size_t n = strlen(rest);
        if (n > 0 && rest[n - 1] == '\n') {
            break;
        }
    }
    return CF_LINE_CUT;
}

// Unpacks run-length packets until the output is full or the file ends, and returns the number of
// whole elements. A packet byte 0x83 repeats the next byte 4 times; 0x02 is followed by 3 bytes
// taken as they are.
int cf_read_rle(void *buf, int elsize, int nelem, cfile *file)
{
    if (!buf || elsize <= 0 || nelem <= 0) {
        return 0;
    }
    ubyte *out = (ubyte *)buf;
    const int64_t total = (int64_t)elsize * nelem;
    int64_t done = 0;
    while (done < total) {
        ubyte packet;
        if (cf_read(&packet, 1, 1, file) != 1) {
            break;
        }
        // The low seven bits hold the count less one, so a packet covers 1 to 128 bytes.
        const int count = (packet & 0x7F) + 1;
        // Keeps a packet that is longer than the remaining output from writing past the buffer.
        const int room = (int)((total - done) < count ? (total - done) : count);
        if (packet & 0x80) {
            ubyte value;
            if (cf_read(&value, 1, 1, file) != 1) {
                break;
            }
            memset(out + done, value, (size_t)room);
            done += room;
        } else {
            int got = cf_read(out + done, 1, room, file);
            done += got;
            if (got < room) {
                break;
            }
            // The packet's bytes beyond the output are read and dropped so that
            // the next block starts after the whole packet.
            if (count > room) {
                // Large enough, because at least one byte of a packet of at most 128 has gone to
                // the output. With 2 bytes of room and a packet of 5, 3 are dropped here.
                ubyte scratch[128];
                if (cf_read(scratch, 1, count - room, file) < count - room) {
                    break;
                }
            }
        }
    }
    return (int)(done / elsize);
}

// ---------------------------------------------------------------------------
// Typed reads
// ---------------------------------------------------------------------------

// Reads n little-endian bytes into value when the version allows it.
static bool cf_read_le(cfile *file, int ver, int n, uint *value)
{
    Verify(file != nullptr);
    // Too old a version returns before any byte is read, so the position stays put and the next
    // field is read from the right place.
    if (file->version < ver) {
        return false;
    }
    ubyte bytes[4];
    if (cf_read(bytes, n, 1, file) != 1) {
        return false;
    }
    uint v = 0;
    // Goes from the last byte to the first, so the result does not depend on the machine's byte
    // order: 01 02 00 00 gives 0x201, or 513.
    for (int i = n - 1; i >= 0; i--) {
        v = (v << 8) | bytes[i];
    }
    *value = v;
    return true;
}

float cf_read_float(cfile *file, int ver, float deflt)
{
    uint v;
    if (!cf_read_le(file, ver, 4, &v)) {
        return deflt;
    }
    float f;
    // The bits are copied, not converted, so the float comes back exactly as written.
    memcpy(&f, &v, sizeof(f));
    return f;
}

int cf_read_int(cfile *file, int ver, int deflt)
{
    uint v;
    return cf_read_le(file, ver, 4, &v) ? (int)v : deflt;
}

uint cf_read_uint(cfile *file, int ver, uint deflt)
{
    uint v;
    return cf_read_le(file, ver, 4, &v) ? v : deflt;
}

short cf_read_short(cfile *file, int ver, short deflt)
{
    uint v;
    // Narrowed to 16 bits before the sign is applied: FF FF gives -1, where cf_read_ushort gives
    // 65535.
    return cf_read_le(file, ver, 2, &v) ? (short)(ushort)v : deflt;
}

ushort cf_read_ushort(cfile *file, int ver, ushort deflt)
{
    uint v;
    return cf_read_le(file, ver, 2, &v) ? (ushort)v : deflt;
}

ubyte cf_read_ubyte(cfile *file, int ver, ubyte deflt)
{
    uint v;
    return cf_read_le(file, ver, 1, &v) ? (ubyte)v : deflt;
}

char cf_read_char(cfile *file, int ver, char deflt)
{
    uint v;
    return cf_read_le(file, ver, 1, &v) ? (char)(sbyte)(ubyte)v : deflt;
}

void cf_read_vector(vec3d *vec, cfile *file, int ver, const vec3d *deflt)
{
    Verify(vec != nullptr && file != nullptr);
    const vec3d zero = {0.0f, 0.0f, 0.0f};
    // A null default stands for the zero vector. If the file ends partway, each missing component
    // takes its own default.
    const vec3d *d = deflt ? deflt : &zero;
    if (file->version < ver) {
        *vec = *d;
        return;
    }
    vec->x = cf_read_float(file, ver, d->x);
    vec->y = cf_read_float(file, ver, d->y);
    vec->z = cf_read_float(file, ver, d->z);
}

// ---------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------

void cf_read_string(char *buf, int n, cfile *file)
{
    int stored = 0;
    for (;;) {
        char c;
        if (cf_read(&c, 1, 1, file) != 1 || c == '\0') {
            break;
        }
        // Text that does not fit is still read and dropped, so the next read starts after the
        // terminator. A null buf skips the string.
        if (buf && stored < n - 1) {
            buf[stored++] = c;
        }
    }
    if (buf && n > 0) {
        buf[stored] = '\0';
    }
}

// Reads a 4-byte length and then the text, which has no terminator in the file. Returns the length
// stored in the file, not the number of characters kept: with n 4 and a length of 10, buf gets 3
// characters, 7 are skipped and 10 is returned.
int cf_read_string_len(char *buf, int n, cfile *file)
{
    if (buf && n > 0) {
        buf[0] = '\0';
    }
    int len = cf_read_int(file);
    if (len <= 0) {
        return 0;
    }
    int keep = (buf && n > 0) ? (len < n - 1 ? len : n - 1) : 0;
    int got = keep > 0 ? cf_read(buf, 1, keep, file) : 0;
    if (buf && n > 0) {
        buf[got] = '\0';
    }
    // Skip the rest of the text, at most to the end of the file.
    if (len > got) {
        cfile_block *cb = cf_block_of(file);
        int64_t target = (int64_t)cb->raw_position + (len - got);
        if (target > cb->size) {
            // A length that runs past the end is cut at the end, and the position never moves
            // backwards.
            target = cb->size > cb->raw_position ? cb->size : cb->raw_position;
        }
        cf_seek(file, (int)target, CF_SEEK_SET);
    }
    return len;
}

// Writes the text and its terminating zero, the form cf_read_string reads. Null is written like an
// empty string. Returns 1 when all was written, else 0.
int cf_write_string(const char *buf, cfile *file)
{
    if (buf && *buf) {
        if (cf_write(buf, (int)strlen(buf), 1, file) != 1) {
            return 0;
        }
    }
    const char zero = '\0';
    return cf_write(&zero, 1, 1, file);
}

// Writes the form cf_read_string_len reads: the length, then the text without a zero. Null and
// empty text write only the length 0.
int cf_write_string_len(const char *buf, cfile *file)
{
    const int len = buf ? (int)strlen(buf) : 0;
    if (!cf_write_int(len, file)) {
        return 0;
    }
    if (len == 0) {
        return 1;
    }
    return cf_write(buf, len, 1, file);
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

int cf_write(const void *buf, int elsize, int nelem, cfile *file)
{
    cfile_block *cb = cf_block_of(file);
    if (!buf || elsize <= 0 || nelem <= 0 || !cb->fp) {
        return 0;
    }
    // A short count also sets the stream's error flag, which cf_commit_finish checks at closing.
    // The block's size and position serve reading and are not moved here.
    return (int)fwrite(buf, (size_t)elsize, (size_t)nelem, cb->fp);
}

static int cf_write_le(uint value, int n, cfile *file)
{
    ubyte bytes[4];
    for (int i = 0; i < n; i++) {
        // Lowest byte first, the order cf_read_le puts together again.
        bytes[i] = (ubyte)(value >> (8 * i));
    }
    return cf_write(bytes, n, 1, file);
}

int cf_write_float(float f, cfile *file)
{
    uint v;
    memcpy(&v, &f, sizeof(v));
    return cf_write_le(v, 4, file);
}

int cf_write_int(int i, cfile *file)
{
    return cf_write_le((uint)i, 4, file);
}

int cf_write_uint(uint i, cfile *file)
{
    return cf_write_le(i, 4, file);
}

int cf_write_short(short s, cfile *file)
{
    return cf_write_le((uint)(ushort)s, 2, file);
}

int cf_write_ushort(ushort s, cfile *file)
{
    return cf_write_le(s, 2, file);
}

int cf_write_ubyte(ubyte b, cfile *file)
{
    return cf_write_le(b, 1, file);
}

int cf_write_char(char c, cfile *file)
{
    return cf_write_le((ubyte)c, 1, file);
}

// Writes the text without a terminating zero, so cf_read_string cannot find its end. Returns a
// negative value on failure.
int cf_puts(const char *str, cfile *file)
{
    cfile_block *cb = cf_block_of(file);
    if (!str || !cb->fp) {
        return EOF;
    }
    return fputs(str, cb->fp);
}

int cf_flush(cfile *file)
{
    cfile_block *cb = cf_block_of(file);
    return cb->fp ? fflush(cb->fp) : EOF;
}

// ---------------------------------------------------------------------------
// Checksums
// ---------------------------------------------------------------------------

ushort checksum_fletcher16_update(ushort seed, const ubyte *buffer, int size)
{
    // Both sums start from the whole seed, not from its two halves. This is part of the resulting
    // value and must stay.
    uint sum1 = seed;
    uint sum2 = seed;
    for (int i = 0; i < size; i++) {
        sum1 += buffer[i];
        if (sum1 >= 255) {
            // One subtraction is enough once sum1 is below 255: adding a byte gives at most 509,
            // which leaves 254.
            sum1 -= 255;
        }
        sum2 += sum1;
    }
    sum2 %= 255;
    // sum1 goes into the high byte. From seed 0 the bytes 1 and 2 give sums 3 and 4, so 3 * 256 +
    // 4 = 772.
    return (ushort)((sum1 * 256 + sum2) & 0xFFFF);
}

// Continues crc over the buffer without inverting it at the start or the end, so a result can be
// passed straight back in for the next piece. A caller that needs the inverted form must do that
// itself.
uint cf_crc32_update(uint crc, const ubyte *buffer, int size)
{
    // Lets the sum be used before cfile_init has built the tables.
    if (!Cf_crc_table_built) {
        cf_build_crc_table();
    }
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        // The words are put together byte by byte, so the buffer needs no alignment and the byte
        // order of the machine does not matter. Only the first four bytes mix with the running
        // value.
        const uint lo = crc ^ ((uint)buffer[i] | (uint)buffer[i + 1] << 8 | (uint)buffer[i + 2] << 16 |
                               (uint)buffer[i + 3] << 24);
        const uint hi =
            (uint)buffer[i + 4] | (uint)buffer[i + 5] << 8 | (uint)buffer[i + 6] << 16 | (uint)buffer[i + 7] << 24;
        // The first byte has seven more behind it in the group and so uses row 7; the last has
        // none and uses row 0.
        crc = Cf_crc_table[7][lo & 0xFF] ^ Cf_crc_table[6][(lo >> 8) & 0xFF] ^ Cf_crc_table[5][(lo >> 16) & 0xFF] ^
              Cf_crc_table[4][lo >> 24] ^ Cf_crc_table[3][hi & 0xFF] ^ Cf_crc_table[2][(hi >> 8) & 0xFF] ^
              Cf_crc_table[1][(hi >> 16) & 0xFF] ^ Cf_crc_table[0][hi >> 24];
    }
    // Takes the 0 to 7 bytes left over from the groups of eight.
    for (; i < size; i++) {
        crc = (crc >> 8) ^ Cf_crc_table[0][(crc ^ buffer[i]) & 0xFF];
    }
    return crc;
}

// Computes one sum, the 16-bit one when chksum_short is given. A negative max_size covers the file
// from its start; otherwise reading begins at the current position and takes at most max_size
// bytes. A file that ends early gives the sum of what was read, still with result 1.
int cf_checksum_compute(cfile *file, ushort *chksum_short, uint *chksum_long, int max_size)
{
    if (chksum_short) {
        *chksum_short = 0;
    } else if (chksum_long) {
        *chksum_long = 0;
    }
    if (max_size < 0) {
        cf_seek(file, 0, CF_SEEK_SET);
        max_size = cf_length(file);
    }

    // The CRC goes on across chunks unchanged, so it reads in larger ones.
    ubyte buffer[CF_CRC_CHUNK];
    // The 16-bit sum changes with the chunk size because each result seeds both sums of the next
    // chunk. The bytes 1 and 2 give 772 together, but split after the first they give 257 and then
    // 1030.
    const int chunk = chksum_short ? CF_CHECKSUM_CHUNK : CF_CRC_CHUNK;
    ushort sum = 0;
    uint crc = 0;
    int done = 0;
    while (done < max_size) {
        int want = max_size - done < chunk ? max_size - done : chunk;
        int got = cf_read(buffer, 1, want, file);
        if (got < 1) {
            break;
        }
        // Each chunk continues from the previous chunk's result; this chunking
        // is part of the sum's definition.
        if (chksum_short) {
            sum = checksum_fletcher16_update(sum, buffer, got);
        } else {
            crc = cf_crc32_update(crc, buffer, got);
        }
        done += got;
    }

    if (chksum_short) {
        *chksum_short = sum;
    } else if (chksum_long) {
        *chksum_long = crc;
    }
    return 1;
}

// Sums from the start of the file and then returns to where the caller was, so it can be used in
// the middle of reading. Returns 0 when a seek fails.
static int cf_checksum_keep_position(cfile *file, ushort *chksum_short, uint *chksum_long, int max_size)
{
    int position = cf_tell(file);
    if (position == -1) {
        return 0;
    }
    if (cf_seek(file, 0, CF_SEEK_SET) != 0) {
        return 0;
    }
    cf_checksum_compute(file, chksum_short, chksum_long, max_size);
    return cf_seek(file, position, CF_SEEK_SET) == 0 ? 1 : 0;
}

int cf_checksum_crc32(cfile *file, uint *chksum, int max_size)
{
    return cf_checksum_keep_position(file, nullptr, chksum, max_size);
}

int cf_checksum_16(cfile *file, ushort *chksum, int max_size)
{
    return cf_checksum_keep_position(file, chksum, nullptr, max_size);
}

static int cf_checksum_file(const char *filename, ushort *chksum_short, uint *chksum_long, int max_size,
                            int path_type)
{
    // Cleared before opening, so a file that cannot be opened leaves 0 and not an old value.
    if (chksum_short) {
        *chksum_short = 0;
    }
    if (chksum_long) {
        *chksum_long = 0;
    }
    cfile *file = cf_open(filename, "rb", CFILE_NORMAL, path_type, 0);
    if (!file) {
        return 0;
    }
    cf_checksum_compute(file, chksum_short, chksum_long, max_size);
    cf_close(file);
    return 1;
}

int cf_checksum_file_crc32(const char *filename, uint *chksum, int max_size, int path_type)
{
    return cf_checksum_file(filename, nullptr, chksum, max_size, path_type);
}

int cf_checksum_file_16(const char *filename, ushort *chksum, int max_size, int path_type)
{
    return cf_checksum_file(filename, chksum, nullptr, max_size, path_type);
}

// ---------------------------------------------------------------------------
// Names and folders
// ---------------------------------------------------------------------------

char *cf_add_ext(const char *filename, const char *ext)
{
    // Shared by all calls: the result lasts until the next call and must be copied to be kept.
    static char result[CF_ADD_EXT_SIZE];
    result[0] = '\0';
    if (!filename) {
        return result;
    }
    if (!ext) {
        ext = "";
    }
    const size_t name_len = strlen(filename);
    const size_t ext_len = strlen(ext);
    // Case is ignored, so "ship.POF" with ".pof" stays as it is. Names shorter than 4 characters
    // always get the extension added.
    const bool has_ext = name_len >= 4 && name_len >= ext_len && !strcasecmp(filename + name_len - ext_len, ext);
    const size_t total = has_ext ? name_len : name_len + ext_len;
    // At most 127 characters fit beside the terminating zero. A longer result gives an empty
    // string, not a shortened name.
    if (total >= sizeof(result)) {
        Warning("cf_add_ext: '%s' with '%s' does not fit %d characters.", filename, ext, (int)sizeof(result) - 1);
        return result;
    }
    memcpy(result, filename, name_len);
    if (!has_ext) {
        memcpy(result + name_len, ext, ext_len);
    }
    result[total] = '\0';
    return result;
}

// Cuts the name at its first dot and adds ext, which must bring its own dot: "a.b.c" with ".x"
// gives "a.x". Returns 0 when the name or the result does not fit; out may then hold a shortened
// result.
int cf_replace_ext(char *out, size_t out_size, const char *filename, const char *ext)
{
    char base[CF_MAX_PATH_LENGTH];
    if (engine_strlcpy(base, filename, sizeof(base)) >= sizeof(base)) {
        return 0;
    }
    char *dot = strchr(base, '.');
    if (dot) {
        *dot = '\0';
    }
    const int n = snprintf(out, out_size, "%s%s", base, ext);
    return n > 0 && (size_t)n < out_size;
}

// The path of a readable regular file of that name in the folder of
// path_type; false (path undefined) for a null name, a path too long, or a
// file that is missing, not regular or not readable.
static bool cf_readable_file_path(const char *filename, int path_type, char *path, size_t size)
{
    if (!filename || !cf_build_path(path, (int)size, path_type, filename)) {
        return false;
    }
    if (!cf_stat_regular(path, nullptr, nullptr)) {
        return false;
    }
    // Opening the file is the test for being readable; the stream is not used further.
    FILE *fp = fopen(path, "rb");
    if (!fp) {
        return false;
    }
    fclose(fp);
    return true;
}

// Looks only at the path cf_build_path gives for the type. cf_exists_in_search_path asks
// cf_find_file instead, which also knows packed files.
int cf_exists(const char *filename, int path_type)
{
    char path[CF_MAX_PATH_LENGTH];
    return cf_readable_file_path(filename, path_type, path, sizeof(path)) ? 1 : 0;
}

int cf_exists_in_search_path(const char *filename, int path_type)
{
    return cf_find_file(filename, path_type, 0, nullptr, nullptr, nullptr, 0);
}

// Returns 1 only when the file was removed. A missing, unreadable or not regular file gives 0 and
// is not touched.
int cf_delete(const char *filename, int path_type)
{
    char path[CF_MAX_PATH_LENGTH];
    if (!cf_readable_file_path(filename, path_type, path, sizeof(path))) {
        return 0;
    }
    return remove(path) == 0 ? 1 : 0;
}

// Passes mode on to access and returns 0 when it is granted, else -1, also for a name no path can
// be built from.
int cf_access(const char *filename, int path_type, int mode)
{
    char path[CF_MAX_PATH_LENGTH];
    if (!filename || !cf_build_path(path, sizeof(path), path_type, filename)) {
        return -1;
    }
    return access(path, mode) == 0 ? 0 : -1;
}

// Renames within one folder. Returns 0 when done, 1 when permission is refused and 2 for any other
// failure, including a bad name.
int cf_rename(const char *old_name, const char *name, int path_type)
{
    char old_path[CF_MAX_PATH_LENGTH];
    char new_path[CF_MAX_PATH_LENGTH];
    if (!old_name || !name || !cf_build_path(old_path, sizeof(old_path), path_type, old_name)) {
        return 2;
    }
    if (!strcasecmp(old_name, name)) {
        // Only the case changes: the new name is taken as written.
        char folder[CF_MAX_PATH_LENGTH];
        if (!cf_is_valid_name(name) || !cf_build_path(folder, sizeof(folder), path_type, nullptr)) {
            return 2;
        }
        // No separator is added, so this relies on cf_build_path ending a folder path with a
        // slash.
        std::string joined = std::string(folder) + name;
        if (joined.size() > CF_MAX_PATH_CHARS) {
            return 2;
        }
        SAFE_STRCPY(new_path, joined.c_str());
    } else if (!cf_build_path(new_path, sizeof(new_path), path_type, name)) {
        return 2;
    }
    if (rename(old_path, new_path) == 0) {
        return 0;
    }
    return (errno == EACCES || errno == EPERM) ? 1 : 2;
}

// Saves the working directory and changes to the type's folder. -1 means nothing was saved; 2
// means it was saved but the change failed, so cf_chdir_pop must still be called, as after 0.
int cf_chdir_push(int path_type)
{
    if (Cf_dir_stack_count >= CF_DIR_STACK_DEPTH) {
        return -1;
    }
    if (!getcwd(Cf_dir_stack[Cf_dir_stack_count], sizeof(Cf_dir_stack[0]))) {
        return -1;
    }
    Cf_dir_stack_count++;
    char path[CF_MAX_PATH_LENGTH];
    if (!cf_build_path(path, sizeof(path), path_type, nullptr)) {
        return 2;
    }
    return chdir(path) == 0 ? 0 : 2;
}

// Returns to the folder saved last. The entry is dropped even if the change fails (2); -1 means
// there was none.
int cf_chdir_pop()
{
    if (Cf_dir_stack_count <= 0) {
        return -1;
    }
    Cf_dir_stack_count--;
    return chdir(Cf_dir_stack[Cf_dir_stack_count]) == 0 ? 0 : 2;
}

int cf_delete_files_in_dir(int path_type)
{
    int pushed = cf_chdir_push(path_type);
    if (pushed == -1) {
        return 0;
    }
    if (pushed == 2) {
        // The push saved an entry even though it failed, so it is removed to keep pushes and pops
        // in balance.
        cf_chdir_pop();
        return 0;
    }
    int count = 0;
    std::vector<std::string> names;
    // All names are gathered before the first removal, so the folder does not change while it is
    // being listed. They are relative, so the working directory must stay here until the loop is
    // done.
    cf_list_folder(".", names);
    for (const std::string &name : names) {
        if (!cf_stat_regular(name.c_str(), nullptr, nullptr)) {
            continue;
        }
        // Counts every regular file found, whether or not it can be opened and removed below.
        count++;
        FILE *fp = fopen(name.c_str(), "rb");
        if (fp) {
            fclose(fp);
            remove(name.c_str());
        }
    }
    cf_chdir_pop();
    return count;
}
