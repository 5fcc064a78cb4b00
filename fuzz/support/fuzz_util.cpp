// The shared world of the harnesses, and the engine calls they take over
// (linked with --wrap, see fuzz/CMakeLists.txt).

#include "fuzz_util.h"

#include "cfile/cfile.h"
#include "model/model.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <ftw.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Temp_dir;
std::string Home_dir;
std::string Root_dir;
std::string Start_dir;

[[noreturn]] void fuzz_die(const char *what)
{
    fprintf(stderr, "fuzz: %s\n", what);
    abort();
}

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0;
}

void remove_temp_dir()
{
    if (!Temp_dir.empty()) {
        nftw(Temp_dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

void make_dirs(const std::string &path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
    }
    mkdir(path.c_str(), 0700);
}

// Blocks the engine allocated and has not freed yet, tracked from the end of
// fuzz_init by the allocator's hooks: a fatal error leaves the state of the
// code that raised it behind (the process would end there), and those
// blocks must not count as leaks of the run. Open addressing with linear
// probing in static memory, as the hooks must not allocate.
const size_t LIVE_SLOTS = (size_t)1 << 20;
uintptr_t Live[LIVE_SLOTS];
std::atomic_flag Live_lock = ATOMIC_FLAG_INIT;
bool Tracking = false;

size_t live_home(uintptr_t p)
{
    return (size_t)((p >> 4) * 0x9E3779B97F4A7C15ull >> 44) & (LIVE_SLOTS - 1);
}

void live_lock()
{
    while (Live_lock.test_and_set(std::memory_order_acquire)) {
    }
}

void live_unlock()
{
    Live_lock.clear(std::memory_order_release);
}

void on_malloc(const volatile void *ptr, size_t)
{
    if (!Tracking || !ptr) {
        return;
    }
    const uintptr_t p = (uintptr_t)ptr;
    live_lock();
    size_t i = live_home(p);
    for (size_t n = 0; n < LIVE_SLOTS / 2; n++, i = (i + 1) & (LIVE_SLOTS - 1)) {
        if (Live[i] == 0 || Live[i] == p) {
            Live[i] = p;
            break;
        }
    }
    live_unlock();
}

void on_free(const volatile void *ptr)
{
    if (!Tracking || !ptr) {
        return;
    }
    const uintptr_t p = (uintptr_t)ptr;
    live_lock();
    size_t i = live_home(p);
    while (Live[i] != 0 && Live[i] != p) {
        i = (i + 1) & (LIVE_SLOTS - 1);
    }
    if (Live[i] == p) {
        // Backward-shift deletion keeps every probe chain unbroken.
        size_t hole = i;
        size_t j = i;
        for (;;) {
            j = (j + 1) & (LIVE_SLOTS - 1);
            if (Live[j] == 0) {
                break;
            }
            const size_t home = live_home(Live[j]);
            const bool movable = (hole <= j) ? (home <= hole || home > j) : (home <= hole && home > j);
            if (movable) {
                Live[hole] = Live[j];
                hole = j;
            }
        }
        Live[hole] = 0;
    }
    live_unlock();
}

// Every tracked block stops counting as a leak.
void forgive_live_blocks()
{
    live_lock();
    Tracking = false;
    for (size_t i = 0; i < LIVE_SLOTS; i++) {
        if (Live[i] != 0) {
            __lsan_ignore_object((const void *)Live[i]);
            Live[i] = 0;
        }
    }
    Tracking = true;
    live_unlock();
}

// Files the engine opened through the file layer and has not closed yet: a
// fatal error leaves the files of the code that raised it open (the
// process would end there), and the file layer has 64 places, so after 64
// such inputs every later one would find no file at all unless the harness
// closes them (fuzz_close_open_files).
cfile *Open_files[MAX_CFILE_BLOCKS];

void note_open(cfile *file)
{
    if (!file) {
        return;
    }
    for (cfile *&slot : Open_files) {
        if (!slot) {
            slot = file;
            return;
        }
    }
}

}  // namespace

extern "C" cfile *__real__Z7cf_openPKcS0_iii(const char *, const char *, int, int, int);
extern "C" cfile *__real__Z16cf_open_raw_pathPKcS0_i(const char *, const char *, int);
extern "C" int __real__Z8cf_closeP5cfile(cfile *);

extern "C" cfile *__wrap__Z7cf_openPKcS0_iii(const char *filename, const char *mode, int flags, int path_type,
                                             int localized)
{
    cfile *file = __real__Z7cf_openPKcS0_iii(filename, mode, flags, path_type, localized);
    note_open(file);
    return file;
}

extern "C" cfile *__wrap__Z16cf_open_raw_pathPKcS0_i(const char *path, const char *mode, int flags)
{
    cfile *file = __real__Z16cf_open_raw_pathPKcS0_i(path, mode, flags);
    note_open(file);
    return file;
}

extern "C" int __wrap__Z8cf_closeP5cfile(cfile *file)
{
    for (cfile *&slot : Open_files) {
        if (slot == file) {
            slot = nullptr;
        }
    }
    return __real__Z8cf_closeP5cfile(file);
}

void fuzz_close_open_files()
{
    // A fatal error in the middle of a model read leaves the reader's cache
    // files open and remembered; the reader lets go of them first, or its
    // next model would close them a second time.
    model_ibx_close();
    for (cfile *&slot : Open_files) {
        if (slot) {
            cfile *file = slot;
            slot = nullptr;
            __real__Z8cf_closeP5cfile(file);
        }
    }
}

int fuzz_open_file_count()
{
    int n = 0;
    for (cfile *slot : Open_files) {
        n += slot != nullptr;
    }
    return n;
}

// The engine's fatal error, as the harnesses see it.
extern "C" void __wrap__Z11fatal_errorPKciS0_z(const char *filename, int line, const char *format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (!strncmp(message, "Verify failure", 14)) {
        fprintf(stderr, "fuzz: %s at %s:%d\n", message, filename, line);
        abort();
    }
    forgive_live_blocks();
    if (getenv("FUZZ_SHOW_FATAL")) {
        fprintf(stderr, "fuzz: fatal error (expected for bad input): %s at %s:%d\n", message, filename, line);
    }
    throw fuzz_fatal();
}

// The script error exit ("LUA ERROR"), which ends the program by design.
struct lua_State;
extern "C" void __wrap__Z14lua_error_exitP9lua_StatePKcz(lua_State *, const char *format, ...)
{
    forgive_live_blocks();
    if (getenv("FUZZ_SHOW_FATAL")) {
        fprintf(stderr, "fuzz: script error exit (expected for bad input): %s\n", format ? format : "(script error)");
    }
    throw fuzz_fatal();
}

extern "C" int __wrap__Z12os_alert_askPKcS0_PKS0_ii(const char *, const char *, const char *const *, int, int)
{
    return 0;
}

void fuzz_init()
{
    if (!Temp_dir.empty()) {
        return;
    }
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        fuzz_die("cannot make a temporary folder");
    }
    Temp_dir = buf.data();
    atexit(remove_temp_dir);
    Home_dir = Temp_dir + "/home";
    Root_dir = Temp_dir + "/root";
    make_dirs(fuzz_user_dir() + "/data");
    make_dirs(Root_dir + "/data");
    setenv("HOME", Home_dir.c_str(), 1);
    unsetenv("CV2_DATA_ROOT");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd))) {
        fuzz_die("cannot tell the working folder");
    }
    Start_dir = cwd;
    const std::string exe = Root_dir + "/cv2.exe";
    if (cfile_init(exe.c_str()) != 0) {
        fuzz_die("the file layer does not start");
    }
    if (chdir(Start_dir.c_str()) != 0) {
        fuzz_die("cannot return to the working folder");
    }
    // The wrap must be in place, or every fatal error would end the run.
    bool caught = false;
    try {
        Error("self-test of the fatal error hook");
    } catch (const fuzz_fatal &) {
        caught = true;
    }
    if (!caught) {
        fuzz_die("fatal errors are not caught");
    }
    __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
    Tracking = true;
}

const std::string &fuzz_temp_dir()
{
    return Temp_dir;
}

const std::string &fuzz_home_dir()
{
    return Home_dir;
}

const std::string &fuzz_root_dir()
{
    return Root_dir;
}

std::string fuzz_user_dir()
{
    return Home_dir + "/Library/MRV Zorevoze";
}

fuzz_in_root::fuzz_in_root()
{
    if (chdir(Root_dir.c_str()) != 0) {
        fuzz_die("cannot enter the program root");
    }
}

fuzz_in_root::~fuzz_in_root()
{
    if (chdir(Start_dir.c_str()) != 0) {
        fuzz_die("cannot return to the working folder");
    }
}

void fuzz_rebuild_index()
{
    fuzz_in_root in_root;
    cf_build_file_index(nullptr);
}

void fuzz_write_file(const std::string &path, const void *data, size_t size)
{
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        make_dirs(path.substr(0, slash));
    }
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) {
        fuzz_die(("cannot write " + path).c_str());
    }
    const bool ok = size == 0 || fwrite(data, 1, size, fp) == size;
    if (fclose(fp) != 0 || !ok) {
        fuzz_die(("cannot write " + path).c_str());
    }
}

void fuzz_remove_file(const std::string &path)
{
    remove(path.c_str());
}

void fuzz_check(bool cond, const char *what)
{
    if (!cond) {
        fuzz_die(what);
    }
}

uint8_t fuzz_input::byte()
{
    if (size_ == 0) {
        return 0;
    }
    const uint8_t b = *data_;
    data_++;
    size_--;
    return b;
}

uint16_t fuzz_input::u16()
{
    const uint16_t lo = byte();
    const uint16_t hi = byte();
    return (uint16_t)(lo | (hi << 8));
}

std::string fuzz_input::take(size_t n)
{
    if (n > size_) {
        n = size_;
    }
    std::string s((const char *)data_, n);
    data_ += n;
    size_ -= n;
    return s;
}

std::string fuzz_input::rest()
{
    return take(size_);
}
