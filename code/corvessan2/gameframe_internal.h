/*
 * Flight-frame state that the level start clears (gamelevel.cpp) and the
 * frame keeps (gameframe.cpp), and the frame's own state its tests set; only
 * the game module and its tests use it.
 */
#ifndef CORVESSAN2_GAMEFRAME_INTERNAL_H
#define CORVESSAN2_GAMEFRAME_INTERNAL_H

// 1 once the dogfight server has self-destructed the AI ships this level.
extern int Game_mp_self_destruct_done;
// 1 once this level's environment map has been drawn.
extern int Game_envmap_rendered;
// The level's environment map (a bitmap or a render target), or -1.
extern int Game_level_envmap;

// Object number the target views look from; -1 none.
extern int view_target;
// Set by the cheat of the player controls: the hidden image effect may run.
extern int Special_event_armed;

#endif
