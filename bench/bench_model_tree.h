/*
 * A temporary game folder for the model benchmarks: HOME and a program root
 * under a fresh folder in /tmp, the file layer started on the root, and the
 * models written by our generator (tools/tofgen beside the benchmark's build
 * folder) from text descriptions into data/models. Any failure aborts: a
 * benchmark without its input measures nothing.
 */
#ifndef BENCH_BENCH_MODEL_TREE_H
#define BENCH_BENCH_MODEL_TREE_H

#include "cfile/cfile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// One tree per process (the file layer has one root): made on the first
// call, removed at exit. Each call writes one more model into it and
// refreshes the file index; returns the tree's top folder.
inline std::string bench_model_tree_make(const char *model_name, const std::string &description)
{
    namespace fs = std::filesystem;
    struct tree {
        std::string top;
        tree()
        {
            std::string templ = "/tmp/cv2modelbench.XXXXXX";
            if (!mkdtemp(templ.data())) {
                abort();
            }
            top = templ;
            fs::create_directories(top + "/game/data/models");
            fs::create_directories(top + "/home/Library/MRV Zorevoze");
            setenv("HOME", (top + "/home").c_str(), 1);
            cfile_exit();
            if (cfile_init((top + "/game/cv2.exe").c_str()) != 0) {
                abort();
            }
        }
        ~tree()
        {
            std::error_code ec;
            fs::remove_all(top, ec);
        }
    };
    static tree t;

    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) {
        abort();
    }
    exe[n] = '\0';
    const std::string tofgen = (fs::path(exe).parent_path().parent_path() / "tools" / "tofgen").string();

    const std::string desc = t.top + "/" + model_name + "d";
    std::ofstream(desc) << description;
    const std::string command = tofgen + " " + desc + " -o " + t.top + "/game/data/models/" + model_name;
    if (system(command.c_str()) != 0) {
        abort();
    }
    cf_build_file_index(nullptr);
    return t.top;
}

#endif
