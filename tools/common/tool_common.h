/*
 * Shared helpers of the format generators under tools/: a little-endian byte
 * writer, fatal tool errors, whole-file input and output, and running an
 * outside program without a shell.
 *
 * Invariants:
 * - Every multi-byte value goes out little-endian with exactly the width its
 *   put_ function names (an int field is 32 bits), whatever the host.
 * - tool_fail never returns: it prints "<tool>: <message>" to stderr and ends
 *   the process with status 1, so a generator never leaves a half-valid file
 *   behind a success status (outputs are written only after they are built).
 */
#ifndef TOOLS_COMMON_TOOL_COMMON_H
#define TOOLS_COMMON_TOOL_COMMON_H

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Name printed before every message; each tool sets it first thing in main.
inline const char *&tool_name()
{
    static const char *name = "tool";
    return name;
}

// Prints the message (printf format) prefixed by the tool name and a line end,
// then exits with status 1.
[[noreturn]] inline void tool_fail(const char *format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] inline void tool_fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fprintf(stderr, "%s: ", tool_name());
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
    exit(1);
}

// A growing little-endian byte buffer. Offsets returned by size() can be
// patched later with the patch_ functions (chunk lengths written last).
struct ByteWriter {
    std::vector<uint8_t> bytes;

    size_t size() const { return bytes.size(); }

    void put_u8(uint32_t value) { bytes.push_back((uint8_t)(value & 0xff)); }
    void put_i8(int32_t value) { put_u8((uint32_t)value); }
    void put_u16(uint32_t value)
    {
        put_u8(value);
        put_u8(value >> 8);
    }
    void put_i16(int32_t value) { put_u16((uint32_t)value); }
    void put_u32(uint32_t value)
    {
        put_u16(value & 0xffff);
        put_u16(value >> 16);
    }
    void put_i32(int32_t value) { put_u32((uint32_t)value); }
    void put_f32(float value)
    {
        uint32_t raw;
        memcpy(&raw, &value, 4);
        put_u32(raw);
    }
    void put_vec(const float v[3])
    {
        put_f32(v[0]);
        put_f32(v[1]);
        put_f32(v[2]);
    }
    // Four characters in reading order ("HDR2" is 'H', 'D', 'R', '2').
    void put_id(const char *id)
    {
        for (int i = 0; i < 4; i++) {
            put_u8((uint8_t)id[i]);
        }
    }
    void put_bytes(const void *data, size_t count)
    {
        const uint8_t *p = (const uint8_t *)data;
        bytes.insert(bytes.end(), p, p + count);
    }
    void put_zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
    void append(const ByteWriter &other) { bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end()); }

    void patch_u32(size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; i++) {
            bytes[offset + i] = (uint8_t)(value >> (8 * i));
        }
    }
    void patch_i32(size_t offset, int32_t value) { patch_u32(offset, (uint32_t)value); }
};

// The value after the option argv[i] (which it moves i onto); fails when
// the option is the last argument.
inline std::string tool_option_value(int argc, char **argv, int &i)
{
    if (i + 1 >= argc) {
        tool_fail("%s needs a value", argv[i]);
    }
    return argv[++i];
}

// Reads a whole file into out. Returns false when it cannot be read.
inline bool tool_read_file(const std::string &path, std::vector<uint8_t> &out)
{
    FILE *fp = fopen(path.c_str(), "rb");
    if (!fp) {
        return false;
    }
    out.clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), fp)) > 0) {
        out.insert(out.end(), buffer, buffer + got);
    }
    bool ok = !ferror(fp);
    fclose(fp);
    return ok;
}

// Writes the bytes to path, replacing the file; fails the tool on any error.
inline void tool_write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *fp = fopen(path.c_str(), "wb");
    if (!fp) {
        tool_fail("cannot create '%s': %s", path.c_str(), strerror(errno));
    }
    if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), fp) != bytes.size()) {
        fclose(fp);
        tool_fail("cannot write '%s'", path.c_str());
    }
    if (fclose(fp) != 0) {
        tool_fail("cannot write '%s'", path.c_str());
    }
}

inline void tool_write_text(const std::string &path, const std::string &text)
{
    tool_write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Runs program with args (no shell: arguments are passed as they are), its
// stdout and stdin on /dev/null, stderr shared. Returns the exit status, or -1
// when it could not be started or was killed.
inline int tool_run(const std::string &program, const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(program.c_str()));
    for (const std::string &a : args) {
        argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        FILE *null_in = freopen("/dev/null", "r", stdin);
        FILE *null_out = freopen("/dev/null", "w", stdout);
        (void)null_in;
        (void)null_out;
        execvp(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (!WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The ImageMagick converter: the packaged one when present (a wrapper of the
// same name may come first on PATH), else whatever PATH finds.
inline std::string tool_convert_program()
{
    if (access("/usr/bin/convert", X_OK) == 0) {
        return "/usr/bin/convert";
    }
    return "convert";
}

// A fresh private folder for intermediate files; fails the tool when none can
// be made. The caller removes it with tool_remove_tree.
inline std::string tool_make_temp_dir()
{
    const char *base = getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/toolXXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        tool_fail("cannot create a temporary folder: %s", strerror(errno));
    }
    return std::string(buffer.data());
}

// Removes a folder made by tool_make_temp_dir with the plain files in it.
inline void tool_remove_tree(const std::string &dir, const std::vector<std::string> &files)
{
    for (const std::string &f : files) {
        unlink((dir + "/" + f).c_str());
    }
    rmdir(dir.c_str());
}

#endif
