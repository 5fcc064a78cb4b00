// The chat box's bundled art copied into a test's game tree: its backgrounds,
// mask and button frames at both resolutions, the input box's cursor, and
// the pause screen's background "MPPause", which the chat box loads with
// its other backgrounds.
#ifndef TEST_SUPPORT_CHATBOX_ART_H
#define TEST_SUPPORT_CHATBOX_ART_H

#include "support/test_util.h"

#include <filesystem>
#include <string>

namespace testutil {

inline void copy_chatbox_art(const std::string &game_root)
{
    const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
    const std::string to = game_root + "/data/interface";
    std::filesystem::create_directories(to);
    const char *const prefixes[] = {"Chatbox", "2_Chatbox", "CHB_", "2_CHB_", "MPPause", "2_MPPause", "cursor1"};
    testutil::copy_prefixed_files(from, to, prefixes);
}

}  // namespace testutil

#endif
