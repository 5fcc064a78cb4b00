#include "support/popup_answers.h"

#include <gtest/gtest.h>

#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "corvessan2/frametime_internal.h"
#include "graphics/font.h"
#include "graphics/grstub.h"
#include "io/key.h"
#include "io/mouse.h"
#include "popup/popup.h"
#include "popup/popup_internal.h"
#include "support/sdl_input.h"
#include "ui/ui.h"
#include "ui/ui_internal.h"

#include <filesystem>

namespace testutil {

void copy_popup_art(const std::string &game_root)
{
    namespace fs = std::filesystem;
    const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
    const std::string to = game_root + "/data/interface";
    fs::create_directories(to);
    for (const auto &entry : fs::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Pop", 0) == 0 || name.rfind("2_Pop", 0) == 0 || name.rfind("slider", 0) == 0 ||
            name.rfind("2_slider", 0) == 0 || name.find("bracket") != std::string::npos) {
            fs::copy_file(entry.path(), to + "/" + name, fs::copy_options::overwrite_existing);
        }
    }
    fs::create_directories(game_root + "/data/fonts");
    fs::copy_file(std::string(TEST_BINARY_DIR) + "/data/fonts/font01.bf", game_root + "/data/fonts/font01.bf",
                  fs::copy_options::overwrite_existing);
}

PopupAnswers::PopupAnswers(std::vector<SDLKey> answers, int frame_cap)
    : answers_(std::move(answers)), frame_cap_(frame_cap)
{
    if (!gr_screen.gf_flip) {
        own_screen_ = true;
        saved_screen_ = gr_screen;
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        gr_stub_init();
        bm_init();
    }
    fonts_before_ = Num_fonts;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        video_ = std::make_unique<DummyVideo>();  // the event queue the answers go through
    }
    // The mouse opened here is closed again; the keyboard stays open (the
    // next test's set-up opens it afresh), and input the test opened stays.
    own_mouse_ = !Mouse_ready;
    key_init();
    mouse_init();
    ui_mouse_inited = 0;
    game_set_frame_wait([](unsigned int) {});
    hook_ = std::make_unique<FlipHook>([this](int) { on_frame(); });
}

PopupAnswers::~PopupAnswers()
{
    hook_.reset();
    game_set_frame_wait(nullptr);
    if (own_mouse_) {
        mouse_close();
    }
    ui_mouse_inited = 0;
    if (own_screen_) {
        gr_screen = saved_screen_;
    }
    video_.reset();
    // The popup's window loads the interface font; a test that had none
    // measures text without it again.
    if (fonts_before_ == 0 && Num_fonts > 0) {
        font_close();
    }
}

// A popup not seen yet is told apart from one already answered by a mark in
// its input text, which popups without a text field never use and which
// every popup's start clears.
static const char SEEN_MARK = '\x01';

void PopupAnswers::on_frame()
{
    if (!popup_active()) {
        frames_up_ = 0;
        return;
    }
    const bool marked = !(Popup_info.flags & POPUP_INPUT) && Popup_info.input_text[0] == SEEN_MARK;
    if (!marked && (frames_up_ == 0 || !(Popup_info.flags & POPUP_INPUT))) {
        frames_up_ = 0;
        popup_seen s;
        s.text = Popup_info.title[0] ? std::string(Popup_info.title) + "\n" + Popup_info.raw_text
                                     : std::string(Popup_info.raw_text);
        for (int i = 0; i < Popup_info.nchoices; i++) {
            s.choices.push_back(Popup_info.button_text[i] ? Popup_info.button_text[i] : "");
        }
        seen_.push_back(s);
        if (!(Popup_info.flags & POPUP_INPUT)) {
            Popup_info.input_text[0] = SEEN_MARK;
        }
        const size_t n = seen_.size() - 1;
        if (on_popup_) {
            on_popup_((int)n);
        }
        const SDLKey key = n < answers_.size() ? answers_[n] : SDLK_ESCAPE;
        push_key(key, true);
        push_key(key, false);
    }
    if (++frames_up_ > frame_cap_) {
        ADD_FAILURE() << "popup still up after " << frame_cap_ << " frames: " << seen_.back().text;
        popup_kill_any_active();
    }
    if (each_frame_) {
        each_frame_(frames_up_);
    }
}

}  // namespace testutil
