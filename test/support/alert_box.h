// The platform alert run in a window a test opened (gltest::start_window,
// then bm_init): the game's drawer installed, each frame's pixels (read
// before its flip) and the strings it drew kept, and one scripted event fed
// into SDL's queue after each frame, as the window would deliver it, in place
// of the events the window itself delivered meanwhile.
#ifndef TEST_SUPPORT_ALERT_BOX_H
#define TEST_SUPPORT_ALERT_BOX_H

#include "support/gl_test_util.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace alerttest {

// One string drawn through the renderer's string slot: its text, place and
// size in the font it was drawn in.
struct DrawnString {
    std::string text;
    int x = 0, y = 0, w = 0, h = 0;
};

struct Frame {
    std::vector<gltest::rgb> pixels;  // top-down, the window's size
    std::vector<DrawnString> strings;
};

struct Run {
    int answer = -1;
    std::vector<Frame> frames;
    // The script ran out before the alert was answered (Escape then ended it).
    bool overran = false;
};

// Shows the alert (os_alert_show for one button with safe choice 0, else
// os_alert_ask) and feeds the script, one event after each frame.
Run run_alert(const std::string &title, const std::string &text, const std::vector<std::string> &buttons,
              int safe_choice, const std::vector<SDL_Event> &script);

// The smallest rectangle holding every pixel within tolerance of the colour
// (w 0 when none).
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};
Box find_colour(const std::vector<gltest::rgb> &pixels, int width, int height, const gltest::rgb &colour,
                int tolerance = 2);

}  // namespace alerttest

#endif
