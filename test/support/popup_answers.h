// Answers the modal popups that the code under test opens: the build's popup
// art (and the interface font) copied into the game folder the file layer
// reads, and a flip hook that types the next scripted answer into the popup's
// own frame loop once it is up. Each popup's text and button labels are kept,
// so a test can check what the player was asked. A popup that is still up
// after the frame cap fails the test and is closed.
#ifndef TEST_SUPPORT_POPUP_ANSWERS_H
#define TEST_SUPPORT_POPUP_ANSWERS_H

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/2d.h"
#include "support/flip_hook.h"
#include "support/sdl_input.h"

namespace testutil {

// Copies the popup art and the interface font of the build under
// game_root/data; the file layer must be (re)started after it to find them.
void copy_popup_art(const std::string &game_root);

// What one popup asked.
struct popup_seen {
    std::string text;                  // the message, title first when it has one
    std::vector<std::string> choices;  // the button labels, "&" removed
};

class PopupAnswers {
public:
    // answers[i] is the key typed into the i-th popup (SDLK_RETURN takes the
    // selected choice, SDLK_ESCAPE escapes); popups past the list get Escape.
    // Installs the stub screen when none is up, and opens the keyboard and
    // the mouse when they are closed (the mouse is closed again at the end).
    explicit PopupAnswers(std::vector<SDLKey> answers = {}, int frame_cap = 40);
    ~PopupAnswers();
    PopupAnswers(const PopupAnswers &) = delete;
    PopupAnswers &operator=(const PopupAnswers &) = delete;

    void answer_next(SDLKey key) { answers_.push_back(key); }
    // Runs when a popup comes up, before its answer is typed (n from 0).
    void on_popup(std::function<void(int n)> fn) { on_popup_ = std::move(fn); }
    // Runs at every frame a popup is up, after its answer (frames counted
    // from 1 for each popup): time can pass while a popup polls.
    void each_frame(std::function<void(int frame)> fn) { each_frame_ = std::move(fn); }
    const std::vector<popup_seen> &seen() const { return seen_; }
    int count() const { return (int)seen_.size(); }

private:
    void on_frame();

    std::vector<SDLKey> answers_;
    std::vector<popup_seen> seen_;
    std::function<void(int)> on_popup_;
    std::function<void(int)> each_frame_;
    int frame_cap_;
    int frames_up_ = 0;
    int fonts_before_ = 0;
    bool own_screen_ = false;
    bool own_mouse_ = false;
    screen_info saved_screen_;
    std::unique_ptr<FlipHook> hook_;
    std::unique_ptr<DummyVideo> video_;
};

}  // namespace testutil

#endif
