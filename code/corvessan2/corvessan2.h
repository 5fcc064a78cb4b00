/*
 * The main game file: the game-mode word and the state services other modules
 * call.
 */
#ifndef CORVESSAN2_CORVESSAN2_H
#define CORVESSAN2_CORVESSAN2_H

// The game-mode word: 0x1 multiplayer, 0x2 single player, 0x20 mission in
// progress, 0x100 standalone server, ...
extern int game_mode;

// The application window lost the input focus: pause what the current state
// plays.
void game_pause_on_focus_loss();
// The application window regained the input focus: resume it.
void game_unpause_on_focus_gain();

#endif
