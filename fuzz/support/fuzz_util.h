/*
 * Shared by every libFuzzer harness (the fuzz/<reader>_fuzz.cpp files).
 *
 * - fuzz_init gives the process a world of its own: a fresh temporary folder
 *   holding HOME (so the user folder is ours) and a program root, with the
 *   file layer started on them. The working folder stays the one the
 *   harness was started in (libFuzzer reads corpora and writes findings
 *   there); code that needs the program root as working folder runs inside
 *   a fuzz_in_root scope.
 * - A fatal error (Error) is how the engine answers some bad input by
 *   design: in a harness it throws fuzz_fatal, which the harness catches
 *   before taking the next input. What the engine held at that moment
 *   (the process would have ended) does not count as leaked; the files it
 *   held open are the harness's to close (fuzz_close_open_files). A failed consistency check (Verify) and a
 *   failed fuzz_check still abort: those are findings.
 * - A question to the user (os_alert_ask) is answered with its first
 *   button, as a user who goes on would.
 */
#ifndef FUZZ_SUPPORT_FUZZ_UTIL_H
#define FUZZ_SUPPORT_FUZZ_UTIL_H

#include <cstddef>
#include <cstdint>
#include <string>

// Thrown where the engine would end the process with a fatal error.
struct fuzz_fatal {
};

// Sets up the world once per process; later calls do nothing. Ends the
// process when it cannot (no harness can run without it).
void fuzz_init();

// The temporary folder, HOME inside it and the program root (the file
// layer's data root, also the working folder). No trailing "/".
const std::string &fuzz_temp_dir();
const std::string &fuzz_home_dir();
const std::string &fuzz_root_dir();
// The user folder the file layer writes to ("<HOME>/Library/MRV Zorevoze").
std::string fuzz_user_dir();

// Makes the program root the working folder for the scope's lifetime, as it
// is in the game once the file layer has started.
class fuzz_in_root {
public:
    fuzz_in_root();
    ~fuzz_in_root();
    fuzz_in_root(const fuzz_in_root &) = delete;
    fuzz_in_root &operator=(const fuzz_in_root &) = delete;
};

// Builds the file index again (roots, loose files, packs), as at start-up.
void fuzz_rebuild_index();

// Writes bytes to a full path, creating missing folders; aborts on failure.
void fuzz_write_file(const std::string &path, const void *data, size_t size);
// Removes a file when present.
void fuzz_remove_file(const std::string &path);

// Files the engine holds open through the file layer: 0 after an input that
// unloaded everything.
int fuzz_open_file_count();
// Closes every file the engine holds open: after a fatal error, once the
// modules have let go of the files they keep (the model reader's cache files
// are let go of here), what the code that raised it had open (the process would have ended there; the file layer has only 64
// places).
void fuzz_close_open_files();

// Aborts with the message when cond is false: an oracle of a harness.
void fuzz_check(bool cond, const char *what);

// Reads the input from its front: header bytes first, then the rest.
class fuzz_input {
public:
    fuzz_input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    // Next byte, 0 when none is left.
    uint8_t byte();
    // Next 16-bit little-endian value (missing bytes count as 0).
    uint16_t u16();
    // Next n bytes (fewer when the input ends) as a string.
    std::string take(size_t n);
    // What is left, as a string.
    std::string rest();
    size_t left() const { return size_; }

private:
    const uint8_t *data_;
    size_t size_;
};

#endif
