/*
 * The death popup: a small panel over the still running flight that offers
 * what to do after the player's ship is destroyed (restart, flight deck,
 * briefing or, in a red-alert mission, the previous mission; in multiplayer
 * respawn, observer mode or leaving). It is not modal: the game-play frame
 * draws and processes it once per frame through popupdead_frame.
 *
 * Invariants callers rely on:
 * - At most one opening at a time; popupdead_start while it is up changes
 *   nothing (no failure is counted twice).
 * - Every opening adds one to the current player's mission_failures; in a
 *   single-player campaign the skip-mission question is asked at most once
 *   per opening, from the fifth failure on, while show_skip_popup is set and
 *   the mission is not the campaign's skip-exempt mission.
 * - Main thread only.
 */
#ifndef POPUP_POPUPDEAD_H
#define POPUP_POPUPDEAD_H

#include "globalincs/pstypes.h"

// Results in multiplayer.
#define POPUPDEAD_DO_RESPAWN 0
#define POPUPDEAD_DO_OBSERVER 1
#define POPUPDEAD_DO_MAIN_HALL 2

// 1 while the death popup is up, else 0.
int popupdead_is_active();

// Closes the popup when it is up (close sound, window destroyed, input
// flushed); nothing otherwise.
void popupdead_close();

// Per frame while the popup is up: -1 while undecided (and always while it
// is not up), else the choice index in single player or one of the
// POPUPDEAD_DO_ results in multiplayer.
int popupdead_frame();

// Opens the death popup with the choices of the game mode; nothing while it
// is already up.
void popupdead_start();

#endif
