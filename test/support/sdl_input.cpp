/*
 * Feeds SDL-based code scripted input and time. Events start zeroed, so a field not set here reads
 * as 0, and they are either returned to the caller or copied into SDL's queue at once. Pushing
 * needs SDL's event queue running, so a DummyVideo comes first and stays alive meanwhile. The
 * clock value is one variable shared by every FakeClock, not a member.
 */
#include "support/sdl_input.h"

#include <cstdlib>

#include "io/timer.h"
#include "io/timer_internal.h"

namespace testutil {

DummyVideo::DummyVideo(int w, int h)
{
    // SDL reads this variable when video starts, so it must be set before the call below; the 1
    // replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) == 0 &&
          SDL_SetVideoMode(w, h, 0, SDL_SWSURFACE) != nullptr;
    // Start from an empty queue.
    SDL_Event event;
    // Starting video and setting a mode can queue events, which a test would otherwise read ahead
    // of its own.
    while (ok_ && SDL_PollEvent(&event) > 0) {
    }
}

DummyVideo::~DummyVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {
uint32_t Fake_clock_ms = 0;
uint32_t fake_clock_source()
{
    return Fake_clock_ms;
}
}  // namespace

FakeClock::FakeClock(uint32_t start_ms)
{
    timer_init();
    Fake_clock_ms = start_ms;
    // Timer reads come from Fake_clock_ms from here on, so the start value is stored first.
    timer_set_ms_source(fake_clock_source);
}

FakeClock::~FakeClock()
{
    timer_set_ms_source(nullptr);
}

void FakeClock::set(uint32_t ms)
{
    Fake_clock_ms = ms;
}

void FakeClock::advance(uint32_t ms)
{
    // Unsigned addition wraps: at 4294967290, advancing by 10 gives 4.
    Fake_clock_ms += ms;
}

uint32_t FakeClock::now() const
{
    return Fake_clock_ms;
}

SDL_Event key_press_event(SDLKey symbol, SDLMod mod)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = symbol;
    event.key.keysym.mod = mod;
    return event;
}

SDL_Event mouse_button_event(int sdl_button, bool down, int x, int y)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = (Uint8)sdl_button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // The cast keeps the low 16 bits, so -1 would arrive as 65535.
    event.button.x = (Uint16)x;
    event.button.y = (Uint16)y;
    return event;
}

SDL_Event mouse_motion_event(int x, int y)
{
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = (Uint16)x;
    event.motion.y = (Uint16)y;
    return event;
}

SDL_Event quit_event()
{
    SDL_Event event = {};
    event.type = SDL_QUIT;
    return event;
}

int push_key(SDLKey symbol, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = symbol;
    // This only queues an event; the key state that SDL_GetKeyState reports does not change.
    return SDL_PushEvent(&event);
}

int push_mouse_button(int sdl_button, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = (Uint8)sdl_button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    return SDL_PushEvent(&event);
}

int push_active(int gain, int state)
{
    SDL_Event event = {};
    event.type = SDL_ACTIVEEVENT;
    event.active.gain = (Uint8)gain;
    event.active.state = (Uint8)state;
    return SDL_PushEvent(&event);
}

int push_joy_button(int button, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
    event.jbutton.button = (Uint8)button;
    event.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return SDL_PushEvent(&event);
}

int push_joy_hat(int hat, int value)
{
    SDL_Event event = {};
    event.type = SDL_JOYHATMOTION;
    event.jhat.hat = (Uint8)hat;
    // The value is a mask of SDL_HAT_ bits: up and right together are 1 | 2 = 3.
    event.jhat.value = (Uint8)value;
    return SDL_PushEvent(&event);
}

int push_quit()
{
    SDL_Event event = quit_event();
    return SDL_PushEvent(&event);
}

}  // namespace testutil
