/*
 * The red-alert screen.
 */
#ifndef MISSIONUI_REDALERT_H
#define MISSIONUI_REDALERT_H

#include "globalincs/pstypes.h"

struct cfile;
struct cf_reader;

#define MAX_RED_ALERT_SLOTS 32
#define RED_ALERT_MAX_SUBSYSTEMS 64
#define RED_ALERT_SUBSYSTEM_TYPES 12
#define RED_ALERT_BANKS 7  // banks 0-2 primary, 3-6 secondary

// The stored state of one ship carried into a red-alert mission.
struct red_alert_ship_status {
    char name[32];
    float hull;
    int ship_class;  // -1: destroyed or removed
    float subsys_current_hits[RED_ALERT_MAX_SUBSYSTEMS];
    float subsys_aggregate_current_hits[RED_ALERT_SUBSYSTEM_TYPES];
    int wep[RED_ALERT_BANKS];        // weapon class per bank, -1 empty
    int wep_count[RED_ALERT_BANKS];  // primaries: -1 empty, 1 energy, ammunition + 2; secondaries: count
};

// The stored records as one block, so that a reader can fill a copy and
// commit it only when the whole file it belongs to was read.
struct red_alert_block {
    int num_slots;
    char precursor[32];
    red_alert_ship_status slots[MAX_RED_ALERT_SLOTS];
};

// Writes the stored records as the block inside pilot files (classes and
// weapons by name, an empty name for -1).
void red_alert_write_pilot_block(cfile *file);
// Reads that block from a pilot file of the given version (names from 142,
// indices below) into out. Records past 32 are read and dropped; unknown
// names and indices outside the loaded classes read as -1. Leaves the
// reader failed on a block that does not fit in the file; the pilot file
// commits the block only once the whole file has been read.
void red_alert_parse_pilot_block(cf_reader *r, int pilot_file_version, red_alert_block *out);
// Writes the stored records as the block inside campaign saves: classes and
// weapons as indices into the save's own name lists, which list every loaded
// class in class order (-1 for none).
void red_alert_write_campaign_block(cfile *file);
// Reads that block into out: the indices go through the save's name lists
// (ship_count and weapon_count entries of 32 bytes each) to the current
// classes; an index outside a list, or an unknown name, reads as -1. Without
// a list nothing is read after the count. Leaves the reader failed on a
// block that does not fit in the file.
void red_alert_parse_campaign_block(cf_reader *r, const char *ship_class_names, int ship_count,
                                    const char *weapon_names, int weapon_count, red_alert_block *out);
// Copies a block into the stored records.
void red_alert_commit_block(const red_alert_block *block);

// Nonzero when the current mission carries the red-alert flag.
int red_alert_mission();
// Sets the red-alert countdown to "never" (every mission-info read).
void red_alert_clear();
// The mission's "red-alert": while the player flies a living ship, its hull
// is kept above 1 %, the 4-second countdown starts and the incoming-orders
// sound plays. Nothing otherwise.
void red_alert_start_mission();
// 0 when no red alert is under way, else 1. When the countdown has run out
// it also ends the mission: in a campaign the wingmen are stored, the
// mission closed as accepted and the next one started; outside, the game
// ends. Polled every frame by the HUD.
int red_alert_check_status();
// Stores the living marked ships (player starting wings, red-alert carry;
// not in their death roll), then the exited carry ships, 32 at most.
void red_alert_store_wingman_status();
// Puts the stored status back onto the marked ships of the same names
// (campaign mode only) and removes the marked ships no living record names.
void red_alert_restore_wingman_status();
struct ship;
// Removes one ship from the mission as the restore does: dead in the
// wingman gauge, exited as removed, deleted, out of its wing.
void red_alert_delete_ship(ship *shipp);

// The red alert screen: init and close pair up (a second init does
// nothing); the frame takes the frame time in seconds.
void red_alert_init();
void red_alert_do_frame(float frametime);
void red_alert_close();
// Pause and resume the screen's voice when it has started.
void red_alert_voice_pause();
void red_alert_voice_unpause();
// 0 Replay Previous Mission, 1 Continue; other values do nothing.
void red_alert_button_pressed(int button);
// Draws the pulsing "Incoming Transmission" title and advances its pulse.
void red_alert_blit_title(float frametime);

#define RED_ALERT_BUTTON_REPLAY 0
#define RED_ALERT_BUTTON_CONTINUE 1
#define RED_ALERT_NUM_BUTTONS 2

#endif
