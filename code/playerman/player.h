/*
 * The player records: one per possible participant, and the local player.
 *
 * Only the fields the game loop touches are laid out so far; the rest of the
 * record arrives with the pilot code.
 */
#ifndef PLAYERMAN_PLAYER_H
#define PLAYERMAN_PLAYER_H

#include "globalincs/pstypes.h"
#include "parse/sexp.h"

#define MAX_PLAYERS 12

#define PLAYER_FLAG_MATCH_SPEED 0x1  // the throttle follows the target's speed now
#define PLAYER_FLAG_MSG_MENU 0x2     // the squad-message menu is open
#define PLAYER_FLAG_AUTO_TARGET 0x4
#define PLAYER_FLAG_AUTO_MATCH 0x8   // automatic speed matching is on

// Longest call sign: 28 characters.
#define CALLSIGN_LEN 28

// A pilot's statistics; only the fields read so far are laid out.
struct scoring_record {
    int score;
    int rank;  // index into Ranks (stats/scoring.h), 0 to 9
    int mission_score;  // score of the current mission
};

// The per-frame control record of a player.
struct flight_controls {
    float pitch;             // -1..1 after the physics clamp, positive forward; kept from frame to frame
    float vertical;          // up thrust minus down thrust
    float heading;           // positive turns right; kept from frame to frame
    float sideways;          // right thrust minus left thrust
    float bank;              // positive banks left
    float forward;           // forward thrust minus reverse thrust; 1 while the afterburner key is held
    float throttle_percent;  // 0..100; kept from frame to frame
    int fire_primary_count;      // 1 when the primary trigger is held this frame
    int fire_secondary_count;    // 1 when the secondary trigger is held this frame
    int countermeasure_count;    // launches asked for this frame
    int afterburner_start_flag;  // 1 on the frame the afterburner key goes down
    int afterburner_stop_flag;   // 1 on the frame it is released
};

struct player {
    ubyte main_hall;      // main hall the pilot is in
    int flags;            // PLAYER_FLAG_ bits
    uint buttons[4];      // control action n triggered this frame: bit n
    int control_mode;     // warp-out stage: 0 none, 1 started, 2 effect started, 3 through it
    int saved_view_mode;  // view mode kept across a warp-out
    char callsign[CALLSIGN_LEN + 1];  // the pilot's name
    scoring_record stats;
    flight_controls controls;  // this frame's controls
    float friendly_fire_recent;  // friendly damage of the last moments, 0..20
    int mouse_flight;            // the pilot flies with the mouse
    int num_variables;           // player-persistent mission variables kept with the pilot
    sexp_variable variables[MAX_SEXP_VARIABLES];
};

extern player Players[MAX_PLAYERS];
// The local player; null until player_init.
extern player *Player;

// Makes record 0 the current player (Player is never null afterwards).
void player_init();

#endif
