// File layer against the C library on the same files, measured in the same
// run: open, read and close a loose table through a lookup over every path
// type (the direct look at the write location misses first, as it does for
// most data), a packed table, and the start-up index build against a plain
// listing and status of the same folders. The ratio of each pair is what
// matters.

#include "cfile/cfile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int NUM_FILES = 1000;
const int FILE_BYTES = 4096;

struct Tree {
    std::string top;
    std::string game;
    std::string packed_source;

    Tree()
    {
        char templ[] = "/tmp/cv2bench.XXXXXX";
        if (!mkdtemp(templ)) {
            abort();
        }
        top = templ;
        game = top + "/game";
        std::string home = top + "/home";
        fs::create_directories(game + "/data/tables");
        fs::create_directories(home + "/Library/MRV Zorevoze/data/missions");
        setenv("HOME", home.c_str(), 1);

        std::string contents(FILE_BYTES, 'x');
        for (int i = 0; i < NUM_FILES; i++) {
            write(game + "/data/tables/" + name(i), contents);
        }
        // One pack holding the same number of tables, written field by field.
        std::string data(FILE_BYTES, 'p');
        std::string pack = "CVBP";
        put_int(pack, 2);
        put_int(pack, 16 + FILE_BYTES);
        put_int(pack, NUM_FILES + 2);
        pack += data;
        entry(pack, 16, 0, "data");
        entry(pack, 16, 0, "tables");
        for (int i = 0; i < NUM_FILES; i++) {
            entry(pack, 16, FILE_BYTES, "p" + name(i));
        }
        write(game + "/data/tables.bp", pack);

        std::string exe = game + "/cv2.exe";
        // Every benchmark file has a root of its own: the file layer moves to it.
        cfile_exit();
        if (cfile_init(exe.c_str()) != 0) {
            abort();
        }
    }

    ~Tree()
    {
        cfile_exit();
        std::error_code ec;
        fs::remove_all(top, ec);
    }

    static std::string name(int i) { return "table" + std::to_string(i) + ".tbl"; }

    static void put_int(std::string &out, int value)
    {
        for (int i = 0; i < 4; i++) {
            out += (char)((unsigned)value >> (8 * i));
        }
    }

    static void entry(std::string &out, int offset, int size, const std::string &entry_name)
    {
        put_int(out, offset);
        put_int(out, size);
        std::string padded = entry_name;
        padded.resize(32, '\0');
        out += padded;
        put_int(out, 0);
    }

    static void write(const std::string &path, const std::string &contents)
    {
        FILE *fp = fopen(path.c_str(), "wb");
        fwrite(contents.data(), 1, contents.size(), fp);
        fclose(fp);
    }
};

Tree &tree()
{
    static Tree t;
    return t;
}

void BM_open_read_close_cfile(benchmark::State &state)
{
    tree();
    char buf[FILE_BYTES];
    int i = 0;
    for (auto _ : state) {
        cfile *f = cf_open(Tree::name(i).c_str(), "rb", CFILE_NORMAL, CF_TYPE_ANY);
        benchmark::DoNotOptimize(cf_read(buf, 1, FILE_BYTES, f));
        cf_close(f);
        i = (i + 7) % NUM_FILES;
    }
}
BENCHMARK(BM_open_read_close_cfile);

void BM_open_read_close_packed_cfile(benchmark::State &state)
{
    tree();
    char buf[FILE_BYTES];
    int i = 0;
    for (auto _ : state) {
        cfile *f = cf_open(("p" + Tree::name(i)).c_str(), "rb", CFILE_NORMAL, CF_TYPE_TABLES);
        benchmark::DoNotOptimize(cf_read(buf, 1, FILE_BYTES, f));
        cf_close(f);
        i = (i + 7) % NUM_FILES;
    }
}
BENCHMARK(BM_open_read_close_packed_cfile);

void BM_open_read_close_stdio(benchmark::State &state)
{
    Tree &t = tree();
    char buf[FILE_BYTES];
    int i = 0;
    for (auto _ : state) {
        FILE *fp = fopen((t.game + "/data/tables/" + Tree::name(i)).c_str(), "rb");
        benchmark::DoNotOptimize(fread(buf, 1, FILE_BYTES, fp));
        fclose(fp);
        i = (i + 7) % NUM_FILES;
    }
}
BENCHMARK(BM_open_read_close_stdio);

void BM_build_index_cfile(benchmark::State &state)
{
    tree();
    for (auto _ : state) {
        cf_build_file_index(nullptr);
        benchmark::DoNotOptimize(cf_get_file_count());
    }
}
BENCHMARK(BM_build_index_cfile)->Unit(benchmark::kMillisecond);

void BM_list_and_stat_tables_folder(benchmark::State &state)
{
    Tree &t = tree();
    const std::string folder = t.game + "/data/tables/";
    for (auto _ : state) {
        int count = 0;
        DIR *dir = opendir(folder.c_str());
        struct dirent *de;
        while ((de = readdir(dir)) != nullptr) {
            struct stat st;
            if (stat((folder + de->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                count++;
            }
        }
        closedir(dir);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_list_and_stat_tables_folder)->Unit(benchmark::kMillisecond);

}  // namespace
