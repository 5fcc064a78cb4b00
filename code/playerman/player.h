/*
 * The player records: one per possible participant of a multiplayer game,
 * and the local player.
 *
 * Invariants callers rely on:
 * - Player is never null after player_init: it points at a record of Players
 *   (the first one in single-player play); Player_num is its index.
 * - A record is plain data: clearing it sets everything to zero (the
 *   embedded host options then hold their defaults, not zeros).
 * - scoring_record splits into an all-time part (score to last_backup) and a
 *   mission part (mission_medal to the end); the mission part is cleared at
 *   every level start.
 */
#ifndef PLAYERMAN_PLAYER_H
#define PLAYERMAN_PLAYER_H

#include "globalincs/pstypes.h"
#include "network/multi.h"
#include "sexp/sexp.h"

#define MAX_PLAYERS 12

// Player flag bits of flags (saved_flags keeps a subset).
#define PLAYER_FLAG_MATCH_SPEED 0x1  // the throttle follows the target's speed now
#define PLAYER_FLAG_MSG_MENU 0x2     // the squad-message menu is open
#define PLAYER_FLAG_AUTO_TARGET 0x4
#define PLAYER_FLAG_AUTO_MATCH 0x8   // automatic speed matching is on
#define PLAYER_FLAG_IN_USE 0x10      // the record is occupied
#define PLAYER_FLAG_PROMOTED 0x20    // the mission granted a promotion
#define PLAYER_FLAG_IS_MULTI 0x40    // a multiplayer pilot (".plr")
#define PLAYER_FLAG_STRAY_WARNED 0x80       // warned four times for straying
#define PLAYER_FLAG_STRAY_DESTROYED 0x100   // destroyed for straying
#define PLAYER_FLAG_LINK_PRIMARY 0x200
#define PLAYER_FLAG_DUAL_SECONDARY 0x400
#define PLAYER_FLAG_ALONE_DONE 0x800
#define PLAYER_FLAG_KILLED_BY_EXPLOSION 0x1000
#define PLAYER_FLAG_TRACKER_PILOT 0x2000  // reserved for the online tracker's pilot
#define PLAYER_FLAG_STRAY_FINAL_WARNING 0x4000  // the last stray warning was given
#define PLAYER_FLAG_KILLED_BY_ENGINE_WASH 0x8000
#define PLAYER_FLAG_KILLED_SELF_UNKNOWN 0x10000   // by the player's own primary
#define PLAYER_FLAG_KILLED_SELF_MISSILES 0x20000  // by the player's own secondary
#define PLAYER_FLAG_KILLED_SELF_SHOCKWAVE 0x40000

// Longest call sign: 28 characters.
#define CALLSIGN_LEN 28
// Longest short call sign: 27 characters.
#define SHORT_CALLSIGN_LEN 27
// Image file names: 31 characters.
#define MAX_FILENAME_LEN 32
// Squadron name: 32 characters.
#define NAME_LENGTH_SQUAD 32
// Campaign file name: 32 characters.
#define MAX_CAMPAIGN_FILE_LEN 32
#define MAX_PLAYER_VARIABLES 100

// Limits of the statistics arrays.
#define SCORING_MAX_MEDALS 18
#define SCORING_MAX_SHIP_CLASSES 130
#define SCORING_MAX_PLAYERS 12

// A pilot's statistics: the all-time part, then the mission part.
struct scoring_record {
    int score;
    int rank;  // index into Ranks (stats/scoring.h), 0 to 9
    int medal_counts[SCORING_MAX_MEDALS];
    int kills[SCORING_MAX_SHIP_CLASSES];  // per ship class; 16-bit in the pilot file
    int assists;
    int kill_count;
    int kill_count_valid;
    uint primary_shots_fired;
    uint secondary_shots_fired;
    uint primary_shots_hit;
    uint secondary_shots_hit;
    uint primary_friendly_hits;
    uint secondary_friendly_hits;
    uint friendly_kills;
    int missions_flown;
    int flight_time;   // whole seconds
    int32_t last_flown;   // wall-clock seconds of the last accepted mission
    int32_t last_backup;  // last_flown before that acceptance

    int mission_medal;      // -1 none
    int mission_badge;      // -1 none
    int mission_promotion;  // -1 none
    int mission_prior_rank; // rank before mission_promotion (set with it)
    int mission_score;
    int mission_kills[SCORING_MAX_SHIP_CLASSES];
    int mission_valid_kills[SCORING_MAX_SHIP_CLASSES];
    int mission_kill_count;
    int mission_kill_count_valid;
    int mission_assists;
    int mission_primary_shots_fired;
    int mission_secondary_shots_fired;
    int mission_primary_shots_hit;
    int mission_secondary_shots_hit;
    int mission_primary_friendly_hits;
    int mission_secondary_friendly_hits;
    int mission_friendly_kills;
    int mission_deaths;
    int mission_player_kills[SCORING_MAX_PLAYERS];  // dogfight kills per network player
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

struct object;
struct ship_subsys;

// One member of a hotkey target set: a node of a circular, doubly linked list
// whose sentinel lives in the player record.
struct hotkey_node {
    hotkey_node *next;
    hotkey_node *prev;
    int origin;          // 1 added by the player, 2 by the mission
    object *target_obj;  // null while the node is free
};

#define MAX_KEYED_TARGETS 8

struct player {
    char callsign[CALLSIGN_LEN + 1];        // the pilot's name; base name of the pilot file
    char short_callsign[CALLSIGN_LEN + 1];  // callsign cut to a pixel width
    int short_callsign_width;               // pixels
    char pilot_image[MAX_FILENAME_LEN];     // portrait file name
    char squad_image[MAX_FILENAME_LEN];     // insignia file name
    char squad_name[NAME_LENGTH_SQUAD + 1];
    char campaign_file[MAX_CAMPAIGN_FILE_LEN + 1];  // current campaign
    int sim_room_list_mode;  // ready-room list: 0 or 1
    ubyte main_hall;         // main hall the pilot is in
    int flags;               // PLAYER_FLAG_ bits
    int saved_flags;         // the flag bits kept in the pilot file
    hotkey_node hotkey_sets[MAX_KEYED_TARGETS];  // sentinels of the eight sets
    int current_hotkey_set;  // set last selected, -1 none

    // Working fields of the lead indicator and the target code.
    int lead_indicator_active;
    int last_target_objnum;
    int target_cycle_timestamp;
    int target_cycle_count;
    int target_in_lock_cone;

    int lock_mark_x;  // missile-lock indicator
    int lock_mark_y;
    int lock_mark_origin_x;
    int lock_mark_origin_y;
    int lock_mark_shown;
    float lock_seconds_left;
    float lock_mark_distance;
    int last_ship_class;  // class last flown
    int objnum;           // object the player flies, -1 none
    uint buttons[4];      // control action n triggered this frame: bit n
    flight_controls controls;  // this frame's controls
    scoring_record stats;

    // Working fields of the AI code.
    int ai_target_objnum;
    int ai_target_signature;
    int ai_last_order_timestamp;
    float ai_attack_weight;

    int control_mode;     // warp-out stage: 0 none, 1 started, 2 effect started, 3 through it
    int saved_view_mode;  // view mode kept across a warp-out

    // Friendly-fire account of the ship code, and its shield timer.
    int friendly_fire_hit_count;
    fix friendly_fire_last_hit;      // mission time
    float friendly_fire_recent;      // friendly damage of the last moments, 0..20
    float friendly_fire_total;
    fix friendly_fire_warning_time;  // mission time of the last warning
    int shield_equalize_timer;

    int repair_sound;  // looping repair sound, -1 none
    int scan_sound;    // looping cargo-scan sound, -1 none
    int praise_count;
    int praise_delay_timestamp;
    int praise_pending_timestamp;  // 0 none

    // "Check 6" warnings of the ship code: the next time the test may run,
    // the earliest next warning and the warnings sent this mission.
    int check6_test_timestamp;
    int check6_next_timestamp;
    int check6_count;
    // Help requests and wingman deaths of the ship code.
    int ask_help_count;
    int ask_help_timestamp;
    int wingman_death_msg_count;

    int wingman_death_msg_timestamp;
    int target_subsys_in_view;  // -1 undecided this frame
    int chatter_timestamp;      // the ship code's next repair or rearm request
    int cargo_inspect_time;     // ms spent scanning the target's cargo
    int target_is_dying;
    int target_screen_x;  // missile-lock point on screen
    int target_screen_y;
    int lock_in_cone;
    ship_subsys *lock_subsys;  // lock point
    int lock_subsys_parent;
    int lock_on_centre;
    int killer_objtype;        // -1 none
    int killer_species;
    int killer_weapon_index;   // -1 none
    char killer_parent_name[32];
    int all_alone_timestamp;

    // The boundary check of the ship code: warnings given and the stamp of
    // the next step; a non-zero stray_check_off switches the check off.
    int stray_warning_count;
    int stray_warning_stamp;
    int stray_check_off;

    // Reticle working fields.
    int threat_flags;
    int threat_dumbfire_timer;
    int threat_lock_timer;

    int auto_advance;  // briefing stages advance by themselves
    int multi_local_options[2];  // flags, object-update level
    multi_server_options multi_host_options;  // defaults when this pilot hosts
    int squad_bitmap;  // handle of the loaded squad_image, -1 none
    int show_tips;     // show the new-user tips at start
    int working_spare;
    int mission_failures;  // consecutive failures of the current campaign mission
    ubyte show_skip_popup; // the skip-mission offer may still be shown
    int num_variables;     // player-persistent mission variables, at most 100
    sexp_variable variables[MAX_PLAYER_VARIABLES];
    char death_message[256];
};

extern player Players[MAX_PLAYERS];
// The local player: the first record from player_init on, never null after.
extern player *Player;
// Index of Player in Players.
extern int Player_num;

// Makes record 0 the current player in use: Player_num 0, Player set,
// PLAYER_FLAG_IN_USE, no mission failures, the skip offer allowed.
void player_init();

// 1 when the record is a multiplayer pilot, else 0 (0 for null).
int player_is_multi_pilot(const player *pl);

// Copies callsign into short_callsign cut to max_width pixels (font 0, at most
// 27 characters) and stores its width. Null does nothing.
void player_set_short_callsign(player *pl, int max_width);

// Writes name followed by "'" (name ends in "s") or "'s" into out, which must
// hold strlen(name) + 3 bytes. Nothing when either is null.
void player_callsign_possessive(const char *name, char *out);

#endif
