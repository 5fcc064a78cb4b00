// The level start's own state: its step tables and seeds. Shared by the game
// module's sources and its tests (and the harnesses that fly missions from a
// fixed seed) only.
#ifndef CORVESSAN2_GAMELEVEL_INTERNAL_H
#define CORVESSAN2_GAMELEVEL_INTERNAL_H

// One step of the level start, the post-level set-up, the page-in or the
// level close. The tables below are the steps in the order they run; a step
// may carry a progress line, shown through the busy tick before it runs
// (except on a standalone server, which shows no progress).
#define GAME_STEP_NOT_STANDALONE 0x1   // left out on a standalone server
#define GAME_STEP_STANDALONE_ONLY 0x2  // run on a standalone server only
struct game_level_step {
    const char *name;       // the module call the step makes, or what it resets
    void (*run)();
    int flags;              // GAME_STEP_*
    const char *busy_line;  // null: none
};
extern const game_level_step Game_level_init_steps[];
extern const int Game_level_init_num_steps;
extern const game_level_step Game_post_level_init_steps[];
extern const int Game_post_level_init_num_steps;
extern const game_level_step Game_level_page_in_steps[];
extern const int Game_level_page_in_num_steps;
extern const game_level_step Game_level_close_steps[];
extern const int Game_level_close_num_steps;

// The random seed of the current level.
extern int Game_level_seed;
// -1 (the default): a mission plays from the level's own seed. Otherwise
// every random generator (the C generator, the shift register, the seeded
// table) starts over from this seed right before the mission is read, so
// the mission plays the same at every start: films, the headless runner.
extern int Game_mission_seed;

#endif
