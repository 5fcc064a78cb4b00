// A temporary game tree for file-layer tests: a program folder, a user
// folder under a temporary HOME, pack files made by our own pack writer, and
// hand-made packs for malformed cases.
#ifndef TEST_CFILE_CF_FIXTURE_H
#define TEST_CFILE_CF_FIXTURE_H

#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "cmdline/cmdline.h"
#include "support/test_util.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace cftest {

inline std::string bpwriter_path()
{
    return std::string(TEST_BINARY_DIR) + "/tools/bpwriter";
}

// Little-endian field writers for hand-made packs.
inline void put_int(std::string &out, int64_t value)
{
    uint32_t v = (uint32_t)value;
    for (int i = 0; i < 4; i++) {
        out += (char)(v >> (8 * i));
    }
}

struct raw_entry {
    int64_t offset;
    int64_t size;
    std::string name;  // up to 32 bytes; exactly 32 leaves no terminator
    int64_t time_stamp;
};

inline std::string raw_entry_bytes(const raw_entry &e)
{
    std::string out;
    put_int(out, e.offset);
    put_int(out, e.size);
    std::string name = e.name.substr(0, 32);
    name.resize(32, '\0');
    out += name;
    put_int(out, e.time_stamp);
    return out;
}

// Header + data + directory, with the header's fields as given.
inline std::string raw_pack(const std::string &data, const std::vector<raw_entry> &entries, int64_t dir_offset = -1,
                            int64_t count = -1)
{
    std::string out = "CVBP";
    put_int(out, 2);
    put_int(out, dir_offset >= 0 ? dir_offset : (int64_t)(16 + data.size()));
    put_int(out, count >= 0 ? count : (int64_t)entries.size());
    out += data;
    for (const raw_entry &e : entries) {
        out += raw_entry_bytes(e);
    }
    return out;
}

// The number of roots in the list: cf_get_root answers up to the last one.
inline int root_count()
{
    int n = 0;
    while (cf_get_root(n)) {
        n++;
    }
    return n;
}

inline void set_mtime(const std::string &path, time_t when)
{
    struct utimbuf times = {when, when};
    utime(path.c_str(), &times);
}

class CfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        old_cwd_ = cwd;
        unsetenv("CV2_DATA_ROOT");
        Cmdline_mod = nullptr;
        cfile_set_user_dir(nullptr);
        cfile_set_program_dir(nullptr);
        cf_filelist_filter = nullptr;
    }

    void TearDown() override
    {
        cfile_exit();
        Cmdline_mod = nullptr;
        cfile_set_user_dir(nullptr);
        cfile_set_program_dir(nullptr);
        cf_filelist_filter = nullptr;
        unsetenv("CV2_DATA_ROOT");
        if (chdir(old_cwd_.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << old_cwd_;
        }
    }

    // The program folder and the user folder, without a trailing "/".
    std::string game() const { return prog_.path() + "/game"; }
    std::string user() const { return home_.path() + "/Library/MRV Zorevoze"; }

    // Writes a file at a path relative to the program folder or user folder.
    std::string write_game(const std::string &rel, const std::string &contents)
    {
        testutil::write_file(game() + "/" + rel, contents);
        return game() + "/" + rel;
    }
    std::string write_user(const std::string &rel, const std::string &contents)
    {
        testutil::write_file(user() + "/" + rel, contents);
        return user() + "/" + rel;
    }

    // Packs a folder with our pack writer into out (folders made as needed).
    void pack(const std::string &folder, const std::string &out, int time_stamp = 1000)
    {
        std::filesystem::create_directories(out.substr(0, out.rfind('/')));
        auto r = testutil::run_program(bpwriter_path(), {"-t", std::to_string(time_stamp), folder, out});
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }

    // A fresh staging folder for a pack's contents.
    std::string stage(const std::string &name) { return scratch_.path() + "/" + name; }

    // Mod list as the command line stores it: names ended by zero bytes and an
    // empty name.
    void set_mods(const std::vector<std::string> &mods)
    {
        mod_list_.clear();
        for (const std::string &m : mods) {
            mod_list_ += m;
            mod_list_ += '\0';
        }
        mod_list_ += '\0';
        mod_list_ += '\0';
        Cmdline_mod = &mod_list_[0];
    }

    int init(const char *extra_root = nullptr)
    {
        std::filesystem::create_directories(game());
        std::filesystem::create_directories(user());
        std::string exe = game() + "/cv2.exe";
        return cfile_init(exe.c_str(), extra_root);
    }

    // Finds name; returns the path found (empty when not found).
    static std::string find(const char *name, int type, int *size = nullptr, int *offset = nullptr)
    {
        char path[CF_MAX_PATH_LENGTH];
        int s = -1;
        int o = -1;
        if (!cf_find_file(name, type, sizeof(path), path, &s, &o)) {
            return "";
        }
        if (size) {
            *size = s;
        }
        if (offset) {
            *offset = o;
        }
        return path;
    }

    // Whole contents of a file opened through the file layer.
    static std::string read_all(cfile *f)
    {
        std::string out((size_t)cf_length(f), '\0');
        if (!out.empty()) {
            cf_read(&out[0], 1, (int)out.size(), f);
        }
        return out;
    }

    testutil::ScopedHome home_;
    testutil::TempDir prog_;
    testutil::TempDir scratch_;
    std::string mod_list_;
    std::string old_cwd_;
};

}  // namespace cftest

#endif
