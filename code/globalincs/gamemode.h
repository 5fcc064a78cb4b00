/*
 * The game-mode word: one word of GM_ bits shared by the whole program, set
 * by the game states (single player or multiplayer, in a mission, the
 * player's death) and read everywhere. Modules test it through the queries
 * below, so that they need not include the main game header.
 *
 * Invariants callers rely on:
 * - The word starts at 0 (static initialisation): no mode bit set.
 * - The queries only read the word; they hold at any moment, also before the
 *   game has started.
 */
#ifndef GLOBALINCS_GAMEMODE_H
#define GLOBALINCS_GAMEMODE_H

#define GM_MULTIPLAYER 0x1
#define GM_NORMAL 0x2  // single player
#define GM_DEAD_DIED 0x4  // the player's ship is dying
#define GM_DEAD_BLEW_UP 0x8  // the player's ship has blown up
#define GM_DEAD_ABORTED 0x10  // the player's death was cut short
#define GM_IN_MISSION 0x20
#define GM_STANDALONE_SERVER 0x100
#define GM_CAMPAIGN_MODE 0x400
#define GM_DEMO_RECORD 0x800  // tested, never set
#define GM_DEMO_PLAYBACK 0x1000  // tested, never set

// Any of the three stages of the player's death.
#define GM_DEAD (GM_DEAD_DIED | GM_DEAD_BLEW_UP | GM_DEAD_ABORTED)

extern int game_mode;

// A multiplayer session runs (GM_MULTIPLAYER).
inline bool game_is_multiplayer()
{
    return (game_mode & GM_MULTIPLAYER) != 0;
}
// This machine is a standalone server (GM_STANDALONE_SERVER).
inline bool game_is_standalone()
{
    return (game_mode & GM_STANDALONE_SERVER) != 0;
}
// A single-player game runs (GM_NORMAL).
inline bool game_is_normal()
{
    return (game_mode & GM_NORMAL) != 0;
}
// The missions are flown as part of a campaign (GM_CAMPAIGN_MODE).
inline bool game_is_campaign_mode()
{
    return (game_mode & GM_CAMPAIGN_MODE) != 0;
}
// A mission is being flown (GM_IN_MISSION).
inline bool game_is_in_mission()
{
    return (game_mode & GM_IN_MISSION) != 0;
}
// A demo is being recorded (GM_DEMO_RECORD) or played back (GM_DEMO_PLAYBACK).
inline bool game_is_demo_recording()
{
    return (game_mode & GM_DEMO_RECORD) != 0;
}
inline bool game_is_demo_playback()
{
    return (game_mode & GM_DEMO_PLAYBACK) != 0;
}
// The player's ship is dying (GM_DEAD_DIED), has blown up (GM_DEAD_BLEW_UP),
// or is in any stage of its death (GM_DEAD, the aborted one included).
inline bool game_is_player_dying()
{
    return (game_mode & GM_DEAD_DIED) != 0;
}
inline bool game_is_player_blown_up()
{
    return (game_mode & GM_DEAD_BLEW_UP) != 0;
}
inline bool game_is_player_dead()
{
    return (game_mode & GM_DEAD) != 0;
}

#endif
