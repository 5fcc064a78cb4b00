// Helpers for input tests: SDL's dummy video driver with a video mode, events
// pushed into SDL's queue, and a millisecond clock the test controls.
#ifndef TEST_SUPPORT_SDL_INPUT_H
#define TEST_SUPPORT_SDL_INPUT_H

#include <SDL.h>
#include <cstdint>

namespace testutil {

// Starts SDL video with the dummy driver and a w x h mode (so the event
// queue and pointer warping work); SDL video is shut down on destruction.
class DummyVideo {
public:
    DummyVideo(int w = 640, int h = 480);
    ~DummyVideo();
    DummyVideo(const DummyVideo &) = delete;
    DummyVideo &operator=(const DummyVideo &) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

// Routes timer_milliseconds to a value the test sets (after timer_init);
// restores SDL's ticks on destruction.
class FakeClock {
public:
    explicit FakeClock(uint32_t start_ms = 1000);
    ~FakeClock();
    void set(uint32_t ms);
    void advance(uint32_t ms);
    uint32_t now() const;
};

// Events to push later (for loops that read SDL's queue themselves): a key
// press with modifiers, a button press or release and a pointer move at a
// window position, the window's close request.
SDL_Event key_press_event(SDLKey symbol, SDLMod mod = KMOD_NONE);
SDL_Event mouse_button_event(int sdl_button, bool down, int x, int y);
SDL_Event mouse_motion_event(int x, int y);
SDL_Event quit_event();

// Each returns SDL_PushEvent's result (0 on success).
int push_key(SDLKey symbol, bool down);
int push_mouse_button(int sdl_button, bool down);
int push_active(int gain, int state);
int push_joy_button(int button, bool down);
int push_joy_hat(int hat, int value);
int push_quit();

}  // namespace testutil

#endif
