// Copies the build's interface art of one or more screens (the files of
// "data/interface" whose names start with one of the prefixes) and the
// interface font into a test's game tree; the file layer must be (re)started
// afterwards to find them.
#ifndef TEST_SUPPORT_SCREEN_ART_H
#define TEST_SUPPORT_SCREEN_ART_H

#include <filesystem>
#include <initializer_list>
#include <string>

namespace testutil {

inline void copy_screen_art(const std::string &game_root, std::initializer_list<const char *> prefixes)
{
    namespace fs = std::filesystem;
    const fs::path built = fs::path(TEST_BINARY_DIR) / "data";
    const fs::path to = fs::path(game_root) / "data" / "interface";
    fs::create_directories(to);
    for (const auto &entry : fs::directory_iterator(built / "interface")) {
        const std::string name = entry.path().filename().string();
        for (const char *p : prefixes) {
            if (name.rfind(p, 0) == 0) {
                fs::copy_file(entry.path(), to / name, fs::copy_options::overwrite_existing);
                break;
            }
        }
    }
    fs::create_directories(fs::path(game_root) / "data" / "fonts");
    fs::copy_file(built / "fonts" / "font01.bf", fs::path(game_root) / "data" / "fonts" / "font01.bf",
                  fs::copy_options::overwrite_existing);
}

}  // namespace testutil

#endif
