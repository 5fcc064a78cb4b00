#include "support/test_util.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A forked copy of the test process (a death test's child) that ends
// through exit() ends with its own status right after the handlers it
// registered itself, with its output flushed. The exit handlers from
// before the fork would tear down the parent's modules in the copy, and
// the sanitizer build's leak check at exit would look at the parent's heap
// that the copy inherited and turn the status into a leak report.
const pid_t Test_process = getpid();

void end_forked_copy(int status, void *)
{
    if (getpid() != Test_process) {
        fflush(nullptr);
        _exit(status);
    }
}

[[maybe_unused]] const bool Forked_copies_end_with_their_status = (on_exit(end_forked_copy, nullptr), true);

}  // namespace

namespace testutil {

TempDir::TempDir()
{
    const char *base = getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/cv2test.XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        abort();
    }
    path_ = buf.data();
}

TempDir::~TempDir()
{
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::file(const std::string &relative) const
{
    return path_ + "/" + relative;
}

ScopedHome::ScopedHome()
{
    const char *old = getenv("HOME");
    had_home_ = old != nullptr;
    if (old) {
        old_home_ = old;
    }
    setenv("HOME", dir_.path().c_str(), 1);
}

ScopedHome::~ScopedHome()
{
    if (had_home_) {
        setenv("HOME", old_home_.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

void write_file(const std::string &path, const std::string &contents)
{
    fs::path p(path);
    if (p.has_parent_path()) {
        fs::create_directories(p.parent_path());
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(contents.data(), (std::streamsize)contents.size());
}

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        return "";
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::multiset<std::string> line_set(const std::string &text)
{
    std::multiset<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.insert(line);
    }
    return lines;
}

bool file_exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

void copy_prefixed_files(const std::string &from, const std::string &to, const char *const *prefixes, size_t count)
{
    for (const auto &entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        for (size_t i = 0; i < count; i++) {
            if (name.rfind(prefixes[i], 0) == 0) {
                std::filesystem::copy_file(entry.path(), to + "/" + name,
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
    }
}

namespace {

// Reads both pipes until they close or the deadline passes.
void drain(int out_fd, int err_fd, std::string &out, std::string &err, pid_t pid, int timeout_s)
{
    struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    int open_count = 2;
    time_t deadline = time(nullptr) + timeout_s;
    char buf[4096];
    while (open_count > 0) {
        int left_ms = (int)(deadline - time(nullptr)) * 1000;
        if (left_ms <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        int r = poll(fds, 2, left_ms);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            continue;
        }
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
                continue;
            }
            ssize_t n = read(fds[i].fd, buf, sizeof(buf));
            if (n <= 0) {
                fds[i].fd = -1;
                open_count--;
            } else {
                (i == 0 ? out : err).append(buf, (size_t)n);
            }
        }
    }
}

ChildResult wait_child(pid_t pid, int out_fd, int err_fd, int timeout_s)
{
    ChildResult result;
    drain(out_fd, err_fd, result.out, result.err, pid, timeout_s);
    close(out_fd);
    close(err_fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

// In a forked child: output into the pipes' write ends, input from
// /dev/null.
void child_stdio(const int out_pipe[2], const int err_pipe[2])
{
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int devnull = open("/dev/null", O_RDONLY);
    dup2(devnull, STDIN_FILENO);
}

}  // namespace

ChildResult run_in_child(const std::function<void()> &body)
{
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        abort();
    }
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        // The child is a copy of a process whose other threads (sound mixer,
        // timers) are gone, possibly holding locks. The exit handlers
        // registered before the fork would tear those down and can block
        // for ever, so the child ends with its status right after the
        // handlers it registered itself, with its output flushed.
        on_exit(
            [](int status, void *) {
                fflush(nullptr);
                _exit(status);
            },
            nullptr);
        child_stdio(out_pipe, err_pipe);
        body();
        fflush(stdout);
        fflush(stderr);
        exit(0);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    return wait_child(pid, out_pipe[0], err_pipe[0], 120);
}

// Copies what comes through the pipe's read end to the file until the pipe
// closes: a process of its own, outside the program's file-size limit.
static void start_log_copier(int pipe_read, int pipe_write, int out)
{
    if (fork() != 0) {
        return;
    }
    close(pipe_write);
    char buf[4096];
    for (;;) {
        const ssize_t n = read(pipe_read, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        ssize_t done = 0;
        while (done < n) {
            const ssize_t w = write(out, buf + done, (size_t)(n - done));
            if (w <= 0) {
                _exit(0);
            }
            done += w;
        }
    }
    _exit(0);
}

namespace {

// Each test starts in the folder the program started in, whatever the one
// before it (or the engine, for it) changed to: a folder left behind may be
// a temporary one that is gone.
class StartFolderKeeper : public ::testing::EmptyTestEventListener {
public:
    StartFolderKeeper()
    {
        char cwd[4096];
        if (getcwd(cwd, sizeof(cwd))) {
            folder_ = cwd;
        }
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (!folder_.empty() && chdir(folder_.c_str()) != 0) {
            fprintf(stderr, "cannot return to %s\n", folder_.c_str());
        }
    }

private:
    std::string folder_;
};

[[maybe_unused]] const bool Start_folder_kept = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StartFolderKeeper);
    return true;
}();

// The new process learns which call of its test to run, and where its output
// goes, from these.
const char NEW_PROCESS_CALL[] = "TESTUTIL_NEW_PROCESS_CALL";
const int NEW_PROCESS_OUT_FD = 3;
const int NEW_PROCESS_ERR_FD = 4;
const int NEW_PROCESS_REACHED_FD = 5;

std::string current_test_name()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// Failed expectations of the current test so far.
int current_test_failures()
{
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) {
        return 0;
    }
    int failed = 0;
    for (int i = 0; i < info->result()->total_part_count(); i++) {
        failed += info->result()->GetTestPartResult(i).failed();
    }
    return failed;
}

// Calls of run_in_new_process so far in the running test: counted afresh
// each time a test starts, also when the same test runs again
// (--gtest_repeat), as the new process counts from one.
int New_process_calls = 0;

struct NewProcessCallReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { New_process_calls = 0; }
};

struct NewProcessCallResetInstaller {
    NewProcessCallResetInstaller()
    {
        ::testing::UnitTest::GetInstance()->listeners().Append(new NewProcessCallReset);
    }
} New_process_call_reset_installer;

// The number of this call of run_in_new_process within the current test.
int next_new_process_call()
{
    return ++New_process_calls;
}

}  // namespace

ChildResult run_in_new_process(const std::function<void()> &body)
{
    const int call = next_new_process_call();
    const char *wanted = getenv(NEW_PROCESS_CALL);
    if (wanted) {
        // Inside the new process: only the wanted call runs, then the
        // process ends, before the exit handlers of what it started (as in
        // run_in_child, and so that a leak report of the half-run test
        // cannot replace the body's status).
        if (atoi(wanted) != call) {
            return ChildResult{0, 0, "", ""};
        }
        if (write(NEW_PROCESS_REACHED_FD, "1", 1) != 1) {
            _exit(126);
        }
        close(NEW_PROCESS_REACHED_FD);
        fflush(stdout);
        fflush(stderr);
        dup2(NEW_PROCESS_OUT_FD, STDOUT_FILENO);
        dup2(NEW_PROCESS_ERR_FD, STDERR_FILENO);
        close(NEW_PROCESS_OUT_FD);
        close(NEW_PROCESS_ERR_FD);
        on_exit(
            [](int status, void *) {
                fflush(nullptr);
                _exit(status);
            },
            nullptr);
        const int failures = current_test_failures();
        body();
        exit(current_test_failures() > failures ? 1 : 0);
    }

    int out_pipe[2], err_pipe[2], reached_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(reached_pipe) != 0) {
        abort();
    }
    const std::string filter = "--gtest_filter=" + current_test_name();
    const std::string call_text = std::to_string(call);
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The pipes may already sit on the descriptors they go to: copy them
        // out of the way first, then put them in place and close the rest.
        const int ends[3] = {fcntl(out_pipe[1], F_DUPFD, 10), fcntl(err_pipe[1], F_DUPFD, 10),
                             fcntl(reached_pipe[1], F_DUPFD, 10)};
        const int targets[3] = {NEW_PROCESS_OUT_FD, NEW_PROCESS_ERR_FD, NEW_PROCESS_REACHED_FD};
        for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], reached_pipe[0], reached_pipe[1]}) {
            close(fd);
        }
        for (int i = 0; i < 3; i++) {
            if (ends[i] < 0 || dup2(ends[i], targets[i]) != targets[i]) {
                _exit(127);
            }
            close(ends[i]);
        }
        // The test framework's own output is not the body's.
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, STDIN_FILENO);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        setenv(NEW_PROCESS_CALL, call_text.c_str(), 1);
        // The new process runs the one test, whatever shard or report this
        // one was started for.
        for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE",
                                 "GTEST_OUTPUT", "GTEST_FILTER", "GTEST_REPEAT", "GTEST_SHUFFLE"}) {
            unsetenv(name);
        }
        char self[] = "/proc/self/exe";
        char *argv[] = {self, const_cast<char *>(filter.c_str()), nullptr};
        execv(self, argv);
        _exit(127);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    close(reached_pipe[1]);
    ChildResult result = wait_child(pid, out_pipe[0], err_pipe[0], 120);
    // Not blocking: a program the test started may still hold the pipe.
    fcntl(reached_pipe[0], F_SETFL, O_NONBLOCK);
    char mark = 0;
    const ssize_t got = read(reached_pipe[0], &mark, 1);
    close(reached_pipe[0]);
    if (got != 1) {
        result.exit_status = -1;
        result.err += "the new process ended before it reached this call of the test\n";
    }
    return result;
}

int start_program_logged(const std::string &program, const std::vector<std::string> &args,
                         const std::map<std::string, std::string> &env, const std::string &log,
                         long file_size_limit)
{
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0) {
            _exit(127);
        }
        if (file_size_limit > 0) {
            int fds[2];
            if (pipe(fds) != 0) {
                _exit(127);
            }
            start_log_copier(fds[0], fds[1], out);
            close(fds[0]);
            close(out);
            out = fds[1];
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit = {(rlim_t)file_size_limit, (rlim_t)file_size_limit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        dup2(in, STDIN_FILENO);
        for (const auto &kv : env) {
            if (kv.second.empty()) {
                unsetenv(kv.first.c_str());
            } else {
                setenv(kv.first.c_str(), kv.second.c_str(), 1);
            }
        }
        std::vector<char *> argv = {const_cast<char *>(program.c_str())};
        for (const std::string &a : args) {
            argv.push_back(const_cast<char *>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return (int)pid;
}

ChildResult run_program(const std::string &program, const std::vector<std::string> &args,
                        const std::map<std::string, std::string> &env, const std::string &cwd, int timeout_s,
                        bool forked)
{
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) {
        abort();
    }
    fflush(stdout);
    fflush(stderr);
    if (forked) {
        const pid_t pid = fork();
        if (pid == 0) {
            child_stdio(out_pipe, err_pipe);
            for (const auto &kv : env) {
                setenv(kv.first.c_str(), kv.second.c_str(), 1);
            }
            if (!cwd.empty() && chdir(cwd.c_str()) != 0) {
                _exit(127);
            }
            std::vector<char *> argv;
            argv.push_back(const_cast<char *>(program.c_str()));
            for (const auto &a : args) {
                argv.push_back(const_cast<char *>(a.c_str()));
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out_pipe[1]);
        close(err_pipe[1]);
        return wait_child(pid, out_pipe[0], err_pipe[0], timeout_s);
    }
    // Spawned, not forked: a fork copies the page tables of the whole test
    // program (hundreds of megabytes with the sanitizers' shadow) only for
    // the child to throw them away at its exec, and the tests run their
    // generators thousands of times.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[0]);
    posix_spawn_file_actions_addclose(&actions, out_pipe[1]);
    posix_spawn_file_actions_addclose(&actions, err_pipe[1]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!cwd.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    }
    std::map<std::string, std::string> all;
    for (char **e = environ; *e; e++) {
        const char *eq = strchr(*e, '=');
        if (eq) {
            all[std::string(*e, eq - *e)] = eq + 1;
        }
    }
    for (const auto &kv : env) {
        all[kv.first] = kv.second;
    }
    std::vector<std::string> env_text;
    for (const auto &kv : all) {
        env_text.push_back(kv.first + "=" + kv.second);
    }
    std::vector<char *> envp;
    for (std::string &e : env_text) {
        envp.push_back(&e[0]);
    }
    envp.push_back(nullptr);
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const auto &a : args) {
        argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (spawned != 0) {
        // As a child whose exec failed would end.
        close(out_pipe[0]);
        close(err_pipe[0]);
        ChildResult failed;
        failed.exit_status = 127;
        return failed;
    }
    return wait_child(pid, out_pipe[0], err_pipe[0], timeout_s);
}

ChildResult make_model_file(const std::string &desc_path, const std::string &description,
                            const std::string &out_path)
{
    static std::map<std::string, std::string> made;
    write_file(desc_path, description);
    const std::string key = fs::path(out_path).filename().string() + "\n" + description;
    const auto found = made.find(key);
    if (found != made.end()) {
        write_file(out_path, found->second);
        ChildResult copied;
        copied.exit_status = 0;
        return copied;
    }
    ChildResult r = run_program(std::string(TEST_BINARY_DIR) + "/tools/tofgen", {desc_path, "-o", out_path});
    if (r.exit_status == 0 && file_exists(out_path)) {
        made[key] = read_file(out_path);
    }
    return r;
}

std::string game_program_path()
{
    return std::string(TEST_BINARY_DIR) + "/zorevoze";
}

namespace {
double clock_ms(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec / 1e6;
}
}  // namespace

WaitCost measure_wait(const std::function<void()> &body)
{
    const double wall = clock_ms(CLOCK_MONOTONIC);
    const double cpu = clock_ms(CLOCK_PROCESS_CPUTIME_ID);
    body();
    WaitCost cost;
    cost.cpu_ms = clock_ms(CLOCK_PROCESS_CPUTIME_ID) - cpu;
    cost.wall_ms = clock_ms(CLOCK_MONOTONIC) - wall;
    return cost;
}

}  // namespace testutil
