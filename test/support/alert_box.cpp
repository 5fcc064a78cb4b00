/*
 * Runs a platform alert to its answer by swapping two slots of gr_screen, the string and flip
 * functions, for hooks of its own. The string hook gathers what a frame draws, and the flip hook
 * closes the frame, stores it in the current run and queues the next scripted event. The hooks
 * take no context argument, so the run and script are reached through file-level pointers that are
 * set only while run_alert is on the stack. One alert can therefore run at a time.
 */
#include "support/alert_box.h"

#include "graphics/2d.h"
#include "graphics/font.h"
#include "osapi/osalert.h"
#include "popup/popupalert.h"

#include <algorithm>

namespace alerttest {

namespace {

// Frames past the script before the run gives up with Escape.
const int OVERRUN_FRAMES = 20;

Run *Current = nullptr;
const std::vector<SDL_Event> *Script = nullptr;
size_t Script_next = 0;
int Frames_past_script = 0;
std::vector<DrawnString> Strings;
void (*Real_string)(int, int, const char *, bool) = nullptr;
void (*Real_flip)() = nullptr;

// Measures the text at the moment it is drawn, while its font is still the current one, then
// passes the call on so that the pixels stay real.
void logging_string(int x, int y, const char *text, bool resize)
{
    DrawnString s;
    s.text = text ? text : "";
    s.x = x;
    s.y = y;
    gr_get_string_size(&s.w, &s.h, s.text.c_str());
    Strings.push_back(s);
    Real_string(x, y, text, resize);
}

void capturing_flip()
{
    Frame frame;
    // Read before Real_flip, since a back buffer's contents are not defined after a swap.
    frame.pixels = gltest::read_back_buffer();
    // The swap also leaves Strings empty for the next frame.
    frame.strings.swap(Strings);
    Current->frames.push_back(frame);
    Real_flip();

    // Only the script speaks to the alert: what the window itself delivered
    // meanwhile (the pointer moved by another program on the display, focus
    // and exposure) would add frames and move the highlight.
    SDL_Event event;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
    }
    if (Script_next < Script->size()) {
        event = (*Script)[Script_next++];
    } else if (++Frames_past_script >= OVERRUN_FRAMES) {
        Current->overran = true;
        event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_ESCAPE;
    } else {
        return;
    }
    SDL_PushEvent(&event);
}

}  // namespace

Run run_alert(const std::string &title, const std::string &text, const std::vector<std::string> &buttons,
              int safe_choice, const std::vector<SDL_Event> &script)
{
    Run run;
    Current = &run;
    Script = &script;
    Script_next = 0;
    Frames_past_script = 0;
    Strings.clear();
    // The real functions must be saved before the hooks go in, because the hooks call through
    // them.
    Real_string = gr_screen.gf_string;
    Real_flip = gr_screen.gf_flip;
    gr_screen.gf_string = logging_string;
    gr_screen.gf_flip = capturing_flip;
    os_alert_set_window(popup_alert_draw);

    // The labels point into the caller's strings, which outlive the blocking call below.
    std::vector<const char *> labels;
    for (const std::string &b : buttons) {
        labels.push_back(b.c_str());
    }
    if (labels.size() == 1 && safe_choice == 0) {
        os_alert_show(title.c_str(), text.c_str(), labels[0]);
        run.answer = 0;
    } else {
        run.answer = os_alert_ask(title.c_str(), text.c_str(), labels.data(), (int)labels.size(), safe_choice);
    }

    os_alert_set_window(nullptr);
    gr_screen.gf_string = Real_string;
    gr_screen.gf_flip = Real_flip;
    Current = nullptr;
    Script = nullptr;
    return run;
}

Box find_colour(const std::vector<gltest::rgb> &pixels, int width, int height, const gltest::rgb &colour,
                int tolerance)
{
    // The bounds start inverted, so the first match sets all four. A single match at (3, 4) gives
    // {3, 4, 1, 1}; with no match x1 stays -1 and the default box is returned.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (gltest::near(pixels[(size_t)y * (size_t)width + (size_t)x], colour, tolerance)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    Box box;
    if (x1 >= 0) {
        box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    return box;
}

}  // namespace alerttest
