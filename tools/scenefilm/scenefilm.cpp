// scenefilm: films a scene of the game: a mission of our own played from its
// start as the game plays it (the flight frame drawing the scene through the
// OpenGL renderer), with a fixed frame time and a fixed random seed, every
// frame written by the renderer's frame dump.
//
//   scenefilm MISSION FRAMES FPS [SEED]
//
// The mission stages the scene itself in the mission language: its ships on
// their orders, the camera, view, bars, fades and subtitles from its events.
// The program starts as the game does, from the settings and the data root
// of its environment (HOME, CV2_DATA_ROOT), in a window, with sound and
// movies off. The frames are "frm0000.tga" onward in the "data" folder of the
// user folder; the exit status is 0 once all were written, 1 when the mission
// did not start.
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "mission/missionparse.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "corvessan2/gamelevel_internal.h"
#include "corvessan2/frametime_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Frames kept in memory before a batch of files is written.
const int FILM_DUMP_BATCH = 10;

struct film_request {
    std::string mission;
    int frames = 0;
    int fps = 0;
    unsigned seed = 1;
};
film_request Film;

void film_usage()
{
    fputs("usage: scenefilm MISSION FRAMES FPS [SEED]\n", stderr);
    exit(2);
}

// The film's own clock, read by the game in place of the machine's: it moves
// only when the film steps, by a frame's length, so the flight is the same
// on a fast machine and on a loaded one. Frame K stands at K * 1000 / FPS
// milliseconds, rounded, so the steps keep to the film's rate on average.
int Film_step_index = 0;
uint32_t film_clock_ms()
{
    return (uint32_t)(((int64_t)Film_step_index * 1000 + Film.fps / 2) / Film.fps) + 1000u;
}
// The frame-rate cap has nothing to wait for: the film's clock moves only by
// its steps (spinning on it would never end).
void film_wait_ms(unsigned int)
{
}

// One frame, as the game runs it: the state machine's flight frame takes
// its frame time from the film's clock.
void film_step()
{
    os_poll();
    Film_step_index++;
    gameseq_process_events();
}

int film_main(const char *cmdline)
{
    if (!parse_cmdline(cmdline)) {
        return 1;
    }
    game_init();
    if (!Player) {
        Player = &Players[0];
    }
    if (!Player->callsign[0]) {
        strcpy(Player->callsign, "Camera");
    }

    snprintf(Current_mission_filename, sizeof(Current_mission_filename), "%s", Film.mission.c_str());
    game_mode = GM_NORMAL;
    // The level start seeds the generators from the clock: the film's seed
    // takes its place, so every build films the same flight.
    Game_mission_seed = (int)(Film.seed & 0x7fffffffu);
    const int started = game_start_mission();
    if (!started || gameseq_get_state() == GS_STATE_MAIN_MENU) {
        fprintf(stderr, "scenefilm: the mission %s did not start\n", Film.mission.c_str());
        game_shutdown();
        return 1;
    }
    // What the start posted is handled before the flight begins (a change of
    // state drops queued events).
    gameseq_process_events();
    gameseq_set_state(GS_STATE_GAME_PLAY);
    mission_not_started = 0;

    // From here the game runs on the film's clock; the first frame takes
    // the game's usual first frame time.
    timer_set_ms_source(film_clock_ms);
    game_set_frame_wait(film_wait_ms);
    last_frame_time = 0;
    gr_screen.gf_frame_dump_start(0, FILM_DUMP_BATCH);
    for (int i = 0; i < Film.frames; i++) {
        film_step();
        gr_screen.gf_frame_dump();
    }
    gr_screen.gf_frame_dump_stop();
    printf("scenefilm: %d frames of %s\n", Film.frames, Film.mission.c_str());
    game_shutdown();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 4 || argc > 5) {
        film_usage();
    }
    Film.mission = argv[1];
    Film.frames = atoi(argv[2]);
    Film.fps = atoi(argv[3]);
    if (argc == 5) {
        Film.seed = (unsigned)strtoul(argv[4], nullptr, 10);
    }
    if (Film.mission.empty() || Film.frames < 1 || Film.frames > 100000 || Film.fps < 1 || Film.fps > 120) {
        film_usage();
    }
    // The game's own options: a window of the settings' size, no sound, no
    // start-up movie (the films are what it would play).
    char *game_argv[] = {argv[0], (char *)"-window", (char *)"-nograb", (char *)"-nosound", (char *)"-nomovies"};
    return process_run(5, game_argv, film_main);
}
