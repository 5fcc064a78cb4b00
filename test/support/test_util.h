// Helpers shared by all tests: temporary folders, files, child processes.
#ifndef TEST_SUPPORT_TEST_UTIL_H
#define TEST_SUPPORT_TEST_UTIL_H

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testutil {

// A fresh folder under $TMPDIR (or /tmp), removed with its contents on
// destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    // path() + "/" + relative
    std::string file(const std::string &relative) const;

private:
    std::string path_;
};

// Points HOME at a temporary folder for the lifetime of the object and
// restores the old value afterwards.
class ScopedHome {
public:
    ScopedHome();
    ~ScopedHome();
    const std::string &path() const { return dir_.path(); }
    std::string file(const std::string &relative) const { return dir_.file(relative); }

private:
    TempDir dir_;
    std::string old_home_;
    bool had_home_;
};

// Writes bytes to a file, creating missing folders.
void write_file(const std::string &path, const std::string &contents);
// Whole file, or an empty string when it cannot be read.
std::string read_file(const std::string &path);
bool file_exists(const std::string &path);
// Copies every file of folder from whose name begins with one of the
// prefixes into folder to, over what is there (a fixture taking the built
// art its screen loads).
void copy_prefixed_files(const std::string &from, const std::string &to, const char *const *prefixes, size_t count);
inline void copy_prefixed_files(const std::string &from, const std::string &to,
                                std::initializer_list<const char *> prefixes)
{
    copy_prefixed_files(from, to, prefixes.begin(), prefixes.size());
}
template <size_t N>
void copy_prefixed_files(const std::string &from, const std::string &to, const char *const (&prefixes)[N])
{
    copy_prefixed_files(from, to, prefixes, N);
}
// The lines of a text without their line feeds, in no order (for files
// whose lines come in the order a folder listing gave them).
std::multiset<std::string> line_set(const std::string &text);

struct ChildResult {
    int exit_status = -1;  // exit code, or -1 when killed by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

// Runs body in a forked child with stdout and stderr captured. The child exits
// with 0 when body returns.
ChildResult run_in_child(const std::function<void()> &body);

// Runs body in a new process of this test program, started from scratch
// and run through the current test up to this call, so that module state is
// what program start-up and this test made of it, nothing of earlier tests:
// for what happens once per run. Output and exit status as run_in_child; an
// expectation that fails in body makes the status 1 (its report is in out). In
// the new process the test's earlier calls of this function return at once
// with an empty result (exit status 0).
ChildResult run_in_new_process(const std::function<void()> &body);

// Runs a program with arguments; env entries are added to (or replace in) the
// current environment. The child's stdin is /dev/null. timeout_s kills it.
// The program is spawned, unless forked is set: the real-window drivers
// send their input through a forked xdotool, whose pace their presses were
// measured with (spawned, a press was now and then not taken).
ChildResult run_program(const std::string &program, const std::vector<std::string> &args,
                        const std::map<std::string, std::string> &env = {}, const std::string &cwd = "",
                        int timeout_s = 60, bool forked = false);

// Writes description to desc_path and the model tofgen makes of it to
// out_path, as run_program on the built tofgen would. A description already
// made into a file of the same name in this process is written from that
// first output (tofgen writes the same bytes for the same text): fixtures
// make dozens of models per test, and each run of the generator pays its
// start-up, most of all in the sanitizer build.
ChildResult make_model_file(const std::string &desc_path, const std::string &description,
                            const std::string &out_path);

// Starts a program in the background with its stdout and stderr written to
// log and stdin from /dev/null; env entries are set, an empty value removes
// the variable. Returns the child's process id (the caller waits for it).
// file_size_limit above 0: no file the program writes may grow past that many
// bytes, SIGXFSZ ignored, so such a write fails with EFBIG as on a full disk
// (its output still reaches the log whole, through a pipe).
int start_program_logged(const std::string &program, const std::vector<std::string> &args,
                         const std::map<std::string, std::string> &env, const std::string &log,
                         long file_size_limit = 0);

// The game executable built beside the tests.
std::string game_program_path();

// What a call cost: wall-clock and process processor time, in milliseconds.
struct WaitCost {
    double wall_ms = 0.0;
    double cpu_ms = 0.0;
};
WaitCost measure_wait(const std::function<void()> &body);

}  // namespace testutil

#endif
