// A scripted flight through the whole game frame on the real OpenGL renderer
// at 1024 x 768, beside an empty clear-and-flip loop in the same window.
//
// The game comes up as the program brings it up (game_init: every table, the
// window from the settings file, sound on OpenAL), a new pilot is made, and
// our bundled mission with the fullest cast is read through game_start_mission
// (the mission loader with its level set-up; its wall time is reported as
// "load_s", that of game_init as "init_s"). The game-play state then runs
// frame by frame through the state machine, as the main loop does: every
// frame takes the events of a script of keys (full throttle, targeting,
// turning and pitching, primaries held in bursts, a missile now and then)
// pushed as SDL key events, so the controls go through the same path as a
// player's keyboard; objects, AI, collisions, the mission's events, the HUD
// and all rendering run as in the game. The flight first runs until the
// whole cast has arrived, then the measured frames follow. The frame cap is off ("-no_fps_capping") and the "-fps"
// meter is drawn, as a player asking for the figure would see it.
//
// It needs an X display and the bundled data set (the game_data target, in
// <build>/data). It brings the whole game up in the process, so run it on its
// own:
//   xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset"
//       build/bench/engine_bench --benchmark_filter=Flight
// Without a display, or after another benchmark opened the renderer, both
// benchmarks are skipped with an error message.

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "playerman/managepilot.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/sdl_input.h"

#include "bench_bundled.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Our bundled mission with the most ships and events.
const char *const FLIGHT_MISSION = "sm-picket.cv2";
// A ship of that mission that arrives last; the measured frames begin once
// it is there (or after ARRIVAL_LIMIT_S seconds of mission time).
const char *const LAST_ARRIVAL = "Hammer 1";
const float ARRIVAL_LIMIT_S = 40.0f;
const int FLIGHT_FRAMES = 300;

// The frame clock runs on wall time, as in the game; these are the limits
// of the set-up's own waits, far above what a loaded machine needs.
const int ENTER_FLIGHT_FRAMES = 100;

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int ships_present()
{
    int n = 0;
    for (object *objp = obj_used_list.next; objp && objp != &obj_used_list; objp = objp->next) {
        if (objp->type == OBJ_SHIP && !(objp->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
            n++;
        }
    }
    return n;
}

// The game brought up in a window, a pilot made and the mission loaded,
// once per process. error is empty when all is ready.
struct FlightGame : benchutil::BundledHome {
    double init_s = 0.0;
    double load_s = 0.0;
    bool in_flight = false;

    FlightGame()
    {
        if (!open("flight_bench.cpp", "Flight", std::string("missions/") + FLIGHT_MISSION, "cv2flightbench", false)) {
            return;
        }
        // The game takes its window size from the settings file.
        FILE *ini = fopen((user + "/cv2_core.ini").c_str(), "w");
        if (!ini) {
            error = "cannot write the settings file";
            return;
        }
        fputs("[Default]\nVideocardCv2core=OGL -(1024x768)x16 bit\n\n", ini);
        fclose(ini);
        setenv("HOME", home.c_str(), 1);
        setenv("CV2_DATA_ROOT", build.c_str(), 1);
        // Sound plays as in the game, on OpenAL's null output when the
        // machine has no sound card.
        setenv("ALSOFT_DRIVERS", "null", 0);
        unsetenv("SDL_VIDEODRIVER");

        if (!parse_cmdline("-window -nograb -no_fps_capping -fps")) {
            error = "the command line was refused";
            return;
        }
        const Clock::time_point init_start = Clock::now();
        game_init();
        init_s = seconds_since(init_start);
        game_clock_pause();
        if (!gr_inited || gr_screen.max_w != 1024 || gr_screen.max_h != 768) {
            error = "the game did not open a 1024x768 OpenGL window";
            return;
        }

        // A new pilot, as the pilot screen makes one.
        player_init();
        engine_strlcpy(Player->callsign, "Bench", sizeof(Player->callsign));
        pilot_new_defaults(Player, 1);
        game_mode = GM_NORMAL;

        engine_strlcpy(Current_mission_filename, FLIGHT_MISSION, sizeof(Current_mission_filename));
        const Clock::time_point load_start = Clock::now();
        if (!game_start_mission()) {
            error = std::string("the mission ") + FLIGHT_MISSION + " did not load";
            return;
        }
        load_s = seconds_since(load_start);
    }

    // Into the game-play state, as the loadout's commit goes there.
    bool enter_flight()
    {
        if (in_flight) {
            return true;
        }
        gameseq_post_event(GS_EVENT_ENTER_GAME);
        for (int i = 0; i < ENTER_FLIGHT_FRAMES && gameseq_get_state() != GS_STATE_GAME_PLAY; i++) {
            os_poll();
            gameseq_process_events();
        }
        in_flight = gameseq_get_state() == GS_STATE_GAME_PLAY && player_obj;
        return in_flight;
    }
};

FlightGame &flight_game()
{
    static FlightGame g;
    return g;
}

// The player's hands: which keys are down on a frame of the script.
struct ScriptKeys {
    bool left = false, right = false, pitch = false, fire = false;
};

ScriptKeys script_keys(int frame)
{
    ScriptKeys k;
    switch ((frame / 45) % 4) {
    case 0: k.left = true; break;
    case 2: k.right = true; break;
    case 3: k.pitch = true; break;
    default: break;
    }
    k.fire = (frame / 30) % 2 == 0;
    return k;
}

void push_change(bool was, bool now, SDLKey key)
{
    if (was != now) {
        testutil::push_key(key, now);
    }
}

// Pushes the script's key events of one frame: held keys change on their
// edges, taps go down and up within the frame.
void script_frame(int frame)
{
    const ScriptKeys now = script_keys(frame);
    const ScriptKeys was = frame > 0 ? script_keys(frame - 1) : ScriptKeys();
    push_change(was.left, now.left, SDLK_KP4);
    push_change(was.right, now.right, SDLK_KP6);
    push_change(was.pitch, now.pitch, SDLK_KP8);
    push_change(was.fire, now.fire, SDLK_LCTRL);
    if (frame % 60 == 0) {
        // Full throttle and the nearest hostile as target.
        testutil::push_key(SDLK_BACKSLASH, true);
        testutil::push_key(SDLK_BACKSLASH, false);
        testutil::push_key(SDLK_h, true);
        testutil::push_key(SDLK_h, false);
    }
    if (frame % 150 == 75) {
        testutil::push_key(SDLK_SPACE, true);
        testutil::push_key(SDLK_SPACE, false);
    }
}

// One pass of the game's main loop.
void game_loop_pass()
{
    os_poll();
    gameseq_process_events();
}

// A capture wanted on every frame: a one-pixel read of the last finished
// frame, which has every flip read the whole frame back before its swap (as
// every flip did before the flips read back only for captures).
void want_capture()
{
    ubyte pixel[4];
    gr_screen.gf_read_region(1, 1, 1, pixel);
}

// The frame time of the runs without captures, the baselines of those with.
double Clear_flip_ms = 0.0;
double Flight_ms = 0.0;

double mean_ms(const benchmark::State &state, std::chrono::steady_clock::time_point start)
{
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? ms / (double)state.iterations() : 0.0;
}

// Arg 0: no capture; 1: a capture wanted every frame.
void BM_FlightClearAndFlip(benchmark::State &state)
{
    if (!flight_game().error.empty()) {
        state.SkipWithError(flight_game().error.c_str());
        return;
    }
    const bool capture = state.range(0) != 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        gr_screen.gf_reset_clip();
        gr_screen.gf_clear();
        gr_screen.gf_flip();
        if (capture) {
            want_capture();
        }
    }
    const double ms = mean_ms(state, start);
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["frame_ms"] = ms;
    if (!capture) {
        Clear_flip_ms = ms;
    } else if (Clear_flip_ms > 0.0) {
        state.counters["x_no_capture"] = ms / Clear_flip_ms;
    }
}
BENCHMARK(BM_FlightClearAndFlip)->Unit(benchmark::kMillisecond)->UseRealTime()->Arg(0)->Arg(1);

void BM_FlightScripted(benchmark::State &state)
{
    FlightGame &g = flight_game();
    if (!g.error.empty()) {
        state.SkipWithError(g.error.c_str());
        return;
    }
    if (!g.enter_flight()) {
        state.SkipWithError("the game did not enter flight");
        return;
    }
    // Fly until the whole cast is there; these frames are not measured.
    int frame = 0;
    while (ship_find_by_name(LAST_ARRIVAL, 0) < 0 && f2fl(mission_time) < ARRIVAL_LIMIT_S &&
           gameseq_get_state() == GS_STATE_GAME_PLAY) {
        script_frame(frame++);
        game_loop_pass();
    }
    const int cast = ships_present();
    int least = cast;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        script_frame(frame++);
        game_loop_pass();
        const int present = ships_present();
        least = present < least ? present : least;
    }
    const double ms = mean_ms(state, start);
    state.counters["frame_ms"] = ms;
    Flight_ms = ms;
    if (gameseq_get_state() != GS_STATE_GAME_PLAY) {
        state.SkipWithError("the flight left the game-play state (the player died or the mission ended)");
        return;
    }
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["init_s"] = g.init_s;
    state.counters["load_s"] = g.load_s;
    state.counters["ships"] = (double)cast;
    state.counters["ships_least"] = (double)least;
    state.counters["mission_s"] = f2fl(mission_time);
    state.counters["shots"] = (double)Player->stats.mission_primary_shots_fired;
    state.counters["missiles"] = (double)Player->stats.mission_secondary_shots_fired;
    state.counters["speed"] = player_obj ? (double)player_obj->phys_info.fspeed : 0.0;
}
BENCHMARK(BM_FlightScripted)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(FLIGHT_FRAMES);

// The flight goes on with a capture wanted every frame, beside the frames
// above.
void BM_FlightScriptedCapturing(benchmark::State &state)
{
    FlightGame &g = flight_game();
    if (!g.error.empty() || gameseq_get_state() != GS_STATE_GAME_PLAY) {
        state.SkipWithError("the flight is not running (run it after BM_FlightScripted)");
        return;
    }
    int frame = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        script_frame(frame++);
        game_loop_pass();
        want_capture();
    }
    const double ms = mean_ms(state, start);
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    state.counters["frame_ms"] = ms;
    if (Flight_ms > 0.0) {
        state.counters["x_no_capture"] = ms / Flight_ms;
    }
}
BENCHMARK(BM_FlightScriptedCapturing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(FLIGHT_FRAMES);

}  // namespace
