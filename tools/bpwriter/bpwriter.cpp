// bpwriter: packs a folder into a ".bp" pack file.
//
//   bpwriter [-t SECONDS] <folder> <output.bp>
//
// The folder's contents become the top of the pack: "<folder>/data/tables/x.tbl"
// is found by the game as "x.tbl" in "data/tables". The pack is a 16-byte
// header (signature, version, directory offset, entry count), the files' data,
// and a directory of 44-byte entries (data offset, size, 32-byte name, time
// stamp), all 32-bit little-endian. The directory walks the tree: a zero-size
// entry enters a folder of its name, one named ".." leaves it. Within a folder
// files come first, then subfolders, each sorted by name (case ignored), so a
// folder always gives the same pack.
//
// Refused (exit status 1, nothing left behind): names of 32 characters or more,
// empty files (a zero size marks a folder), and packs of 2 GiB or more.
// With -t every entry gets that time stamp, else the file's modification time.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char BP_SIGNATURE[4] = {'C', 'V', 'B', 'P'};
const int BP_VERSION = 2;
const int BP_HEADER_SIZE = 16;
const size_t BP_NAME_SIZE = 32;

struct pack_entry {
    int64_t offset;
    int64_t size;  // 0 for a folder entry
    std::string name;
    int time_stamp;
};

struct writer_state {
    FILE *out = nullptr;
    int64_t offset = BP_HEADER_SIZE;
    std::vector<pack_entry> entries;
    bool fixed_time = false;
    int time_stamp = 0;
    fs::path skip;  // the pack being written, when it lies inside the folder
};

bool put_int(FILE *out, int64_t value)
{
    unsigned char bytes[4];
    uint32_t v = (uint32_t)value;
    for (int i = 0; i < 4; i++) {
        bytes[i] = (unsigned char)(v >> (8 * i));
    }
    return fwrite(bytes, 1, 4, out) == 4;
}

bool name_less(const fs::path &a, const fs::path &b)
{
    std::string na = a.filename().string();
    std::string nb = b.filename().string();
    int c = strcasecmp(na.c_str(), nb.c_str());
    return c != 0 ? c < 0 : na < nb;
}

int file_time(const fs::path &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (int)st.st_mtime : 0;
}

bool fail(const std::string &message)
{
    fprintf(stderr, "bpwriter: %s\n", message.c_str());
    return false;
}

bool check_name(const std::string &name, const fs::path &path)
{
    if (name.size() >= BP_NAME_SIZE) {
        return fail("name longer than 31 characters: " + path.string());
    }
    return true;
}

bool copy_file_data(writer_state &st, const fs::path &path, int64_t size)
{
    FILE *in = fopen(path.c_str(), "rb");
    if (!in) {
        return fail("cannot read " + path.string() + ": " + strerror(errno));
    }
    char buffer[65536];
    int64_t left = size;
    while (left > 0) {
        size_t want = left < (int64_t)sizeof(buffer) ? (size_t)left : sizeof(buffer);
        size_t got = fread(buffer, 1, want, in);
        if (got != want || fwrite(buffer, 1, got, st.out) != got) {
            fclose(in);
            return fail("cannot copy " + path.string());
        }
        left -= (int64_t)got;
    }
    fclose(in);
    return true;
}

bool add_folder(writer_state &st, const fs::path &folder)
{
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    std::error_code ec;
    for (const fs::directory_entry &de : fs::directory_iterator(folder, ec)) {
        std::error_code same_ec;
        if (fs::equivalent(de.path(), st.skip, same_ec)) {
            continue;
        }
        if (de.is_directory()) {
            folders.push_back(de.path());
        } else if (de.is_regular_file()) {
            files.push_back(de.path());
        } else {
            fprintf(stderr, "bpwriter: skipping %s (not a file or folder)\n", de.path().c_str());
        }
    }
    if (ec) {
        return fail("cannot list " + folder.string() + ": " + ec.message());
    }
    std::sort(files.begin(), files.end(), name_less);
    std::sort(folders.begin(), folders.end(), name_less);

    for (const fs::path &path : files) {
        std::string name = path.filename().string();
        if (!check_name(name, path)) {
            return false;
        }
        int64_t size = (int64_t)fs::file_size(path, ec);
        if (ec) {
            return fail("cannot examine " + path.string());
        }
        if (size == 0) {
            return fail("empty file cannot be packed (a zero size marks a folder): " + path.string());
        }
        if (st.offset + size > INT_MAX) {
            return fail("pack would reach 2 GiB at " + path.string());
        }
        if (!copy_file_data(st, path, size)) {
            return false;
        }
        st.entries.push_back({st.offset, size, name, st.fixed_time ? st.time_stamp : file_time(path)});
        st.offset += size;
    }

    for (const fs::path &path : folders) {
        std::string name = path.filename().string();
        if (!check_name(name, path)) {
            return false;
        }
        st.entries.push_back({st.offset, 0, name, st.fixed_time ? st.time_stamp : file_time(path)});
        if (!add_folder(st, path)) {
            return false;
        }
        st.entries.push_back({st.offset, 0, "..", st.fixed_time ? st.time_stamp : 0});
    }
    return true;
}

bool write_pack(writer_state &st, const fs::path &input)
{
    // Header first with a zero directory; rewritten at the end.
    unsigned char zero[BP_HEADER_SIZE] = {};
    if (fwrite(zero, 1, sizeof(zero), st.out) != sizeof(zero)) {
        return fail("cannot write the header");
    }
    if (!add_folder(st, input)) {
        return false;
    }
    const int64_t dir_offset = st.offset;
    if (dir_offset + (int64_t)st.entries.size() * 44 > INT_MAX) {
        return fail("pack would reach 2 GiB");
    }
    for (const pack_entry &e : st.entries) {
        char name[BP_NAME_SIZE] = {};
        memcpy(name, e.name.c_str(), e.name.size());
        if (!put_int(st.out, e.offset) || !put_int(st.out, e.size) ||
            fwrite(name, 1, sizeof(name), st.out) != sizeof(name) || !put_int(st.out, e.time_stamp)) {
            return fail("cannot write the directory");
        }
    }
    if (fseek(st.out, 0, SEEK_SET) != 0 || fwrite(BP_SIGNATURE, 1, 4, st.out) != 4 ||
        !put_int(st.out, BP_VERSION) || !put_int(st.out, dir_offset) ||
        !put_int(st.out, (int64_t)st.entries.size())) {
        return fail("cannot write the header");
    }
    return true;
}

int usage()
{
    fprintf(stderr, "usage: bpwriter [-t SECONDS] <folder> <output.bp>\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    writer_state st;
    int arg = 1;
    while (arg < argc && argv[arg][0] == '-' && argv[arg][1] != '\0') {
        if (!strcmp(argv[arg], "-t") && arg + 1 < argc) {
            char *end = nullptr;
            long value = strtol(argv[arg + 1], &end, 10);
            if (!end || *end != '\0' || value < INT_MIN || value > INT_MAX) {
                return usage();
            }
            st.fixed_time = true;
            st.time_stamp = (int)value;
            arg += 2;
        } else {
            return usage();
        }
    }
    if (argc - arg != 2) {
        return usage();
    }
    const fs::path input = argv[arg];
    const fs::path output = argv[arg + 1];
    std::error_code ec;
    if (!fs::is_directory(input, ec)) {
        fprintf(stderr, "bpwriter: %s is not a folder\n", input.c_str());
        return 1;
    }

    // Written beside the output and renamed, so a failure leaves nothing.
    const fs::path temp = output.string() + ".part";
    st.out = fopen(temp.c_str(), "wb");
    if (!st.out) {
        fprintf(stderr, "bpwriter: cannot create %s: %s\n", temp.c_str(), strerror(errno));
        return 1;
    }
    st.skip = temp;
    bool ok = write_pack(st, input);
    if (fclose(st.out) != 0) {
        ok = fail("cannot finish " + temp.string());
    }
    if (!ok) {
        fs::remove(temp, ec);
        return 1;
    }
    fs::rename(temp, output, ec);
    if (ec) {
        fs::remove(temp, ec);
        fprintf(stderr, "bpwriter: cannot create %s\n", output.c_str());
        return 1;
    }
    return 0;
}
