/*
 * The main hall: the game's top-level menu. A full-screen picture whose
 * doors and objects are the regions of an 8-bit mask ("MAIN HALL" section
 * of "menu.tbl"); everything that differs between halls comes from
 * "mainhall.tbl" (pictures, music, intercom announcements, misc and door
 * animations with their sounds). Around the region menu the screen runs the
 * doors that open while the pointer lingers, the misc animations, the
 * intercom, a looping ambient sound, the menu music that other screens keep
 * playing, the region descriptions, a notice line, the "Press F1 for help"
 * band, the help overlay, the exit popup and the multiplayer checks.
 *
 * Invariants callers rely on:
 * - "mainhall.tbl" is read again at every start of the screen; the table
 *   holds at most MAIN_HALL_MAX halls, each at both base resolutions, and a
 *   block whose counts do not fit its arrays is refused whole.
 * - main_hall_close does nothing when the screen is not open, and a second
 *   main_hall_init while it is open does nothing.
 * - The music, the ambient loop, the intercom and the door sounds outlive
 *   main_hall_close: the next screen decides about them.
 * - Main thread only.
 */
#ifndef MENUUI_MAINHALLMENU_H
#define MENUUI_MAINHALLMENU_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"

#define MAIN_HALL_MAX 10
// Entries of one hall: intercom sounds, misc and door animations.
#define MAX_MISC_ANIMATIONS 10
#define MAX_DOOR_ANIMATIONS 10
#define MAX_INTERCOM_SOUNDS 10
// Row of one misc animation's sounds and triggers: [0] the count, [1..9].
#define MAX_MISC_ANIM_SOUNDS 10
// Regions with a description: mask values 0 to 6.
#define NUM_REGIONS 7
#define MAIN_HALL_NAME_LEN 32

// Region ids (mask values of "menu.tbl").
#define EXIT_REGION 0
#define BARRACKS_REGION 1
#define READY_ROOM_REGION 2
#define TECH_ROOM_REGION 3
#define OPTIONS_REGION 4
#define CAMPAIGN_ROOM_REGION 5
#define MULTIPLAYER_REGION 6
#define TRAINING_MENU_REGION 8
#define LOAD_MISSION_REGION 10
#define SKILL_LEVEL_REGION 13

// Door linger before a hovered region's door opens (milliseconds).
#define MAIN_HALL_LINGER_MS 175
// Interface sounds of the hall.
#define MAIN_HALL_AMBIENT_SOUND 12
#define MAIN_HALL_DOOR_OPEN_LENGTH_SOUND 23
#define MAIN_HALL_DOOR_CLOSE_LENGTH_SOUND 24
#define MAIN_HALL_VARIANT_DOOR_SOUND 61

// One main hall at one base resolution, as "mainhall.tbl" gives it.
struct main_hall_def {
    char bitmap[MAIN_HALL_NAME_LEN];
    char mask[MAIN_HALL_NAME_LEN];
    char music[MAIN_HALL_NAME_LEN];
    char substitute_music[MAIN_HALL_NAME_LEN];

    int num_intercom_sounds;
    int intercom_delay[MAX_INTERCOM_SOUNDS][2];  // min, max milliseconds
    int intercom_sound[MAX_INTERCOM_SOUNDS];     // interface sound numbers
    float intercom_pan[MAX_INTERCOM_SOUNDS];     // kept; announcements play centred

    int num_misc_anims;
    char misc_anim_name[MAX_MISC_ANIMATIONS][MAIN_HALL_NAME_LEN];
    // [0] next start (timestamp, -1 to be chosen), [1] min, [2] max delay ms
    int misc_anim_delay[MAX_MISC_ANIMATIONS][3];
    int misc_anim_coords[MAX_MISC_ANIMATIONS][2];
    int misc_anim_mode[MAX_MISC_ANIMATIONS];  // 0 loop, 1 hold, other play once
    float misc_anim_pan[MAX_MISC_ANIMATIONS];
    int misc_anim_sounds[MAX_MISC_ANIMATIONS][MAX_MISC_ANIM_SOUNDS];    // [0] count
    int misc_anim_triggers[MAX_MISC_ANIMATIONS][MAX_MISC_ANIM_SOUNDS];  // [0] count as written
    int misc_anim_sound_handles[MAX_MISC_ANIMATIONS][MAX_MISC_ANIM_SOUNDS];
    int misc_anim_sound_played[MAX_MISC_ANIMATIONS][MAX_MISC_ANIM_SOUNDS];

    int num_door_anims;
    char door_anim_name[MAX_DOOR_ANIMATIONS][MAIN_HALL_NAME_LEN];
    int door_anim_coords[MAX_DOOR_ANIMATIONS][4];  // x, y, pointer x, pointer y
    int door_sounds[MAX_DOOR_ANIMATIONS][2];       // open, close
    float door_pan[MAX_DOOR_ANIMATIONS];

    const char *region_descript[NUM_REGIONS];  // filled when the screen starts
    int tooltip_y;
};

extern main_hall_def Main_hall_defs[2][MAIN_HALL_MAX];
// Main halls read from the table (0 until it is read).
extern int Main_hall_count;
// The hall shown (null before the first start).
extern main_hall_def *Main_hall_current;

// Reads "mainhall.tbl" into Main_hall_defs and sets Main_hall_count; applies
// the variant when set. A missing key is the parser's error; more than
// MAIN_HALL_MAX halls is a developer warning (the rest is ignored); a block
// whose counts exceed its arrays is a parse error and ends the read there.
void main_hall_read_table();
// Hall 1 takes its variant at every table read from now on (a cheat code
// asks for it; never undone).
void main_hall_set_variant();
// 1 when the hall shown is not hall 0 of the current resolution, else 0.
int main_hall_is_not_first();

// Opens main hall main_hall_num: with no hall in the table it is fatal; an
// unknown number gives a developer warning and hall 0. A mask that does not
// load is fatal.
void main_hall_init(int main_hall_num);
// One frame of the main hall; frametime in seconds.
void main_hall_do_frame(float frametime);
// Closes the main hall (animations, pictures, region menu); nothing when it
// is not open.
void main_hall_close();

// Pauses the music and stops the ambient loop (once).
void main_hall_pause();
// Resumes the music and restarts the ambient loop (once after a pause).
void main_hall_unpause();
// Restarts the ambient loop when not paused and it is not playing.
void main_hall_start_ambient();
// Stops the looping ambient sound.
void main_hall_stop_ambient();
// The ambient loop (when it plays) back to its default volume.
void main_hall_reset_ambient_vol();
// Ambient loop (unless paused) and the hall's music stream when none is
// open and music is on; the substitute track is tried first.
void main_hall_start_music();
// Closes the music stream with a fade-out.
void main_hall_stop_music();

// The multiplayer readiness checks with their popups; posts
// GS_EVENT_MULTI_JOIN_GAME when they pass.
void main_hall_check_network();
// Asks for a mission name and jumps the campaign to it; a name that does not
// fit a mission file name is refused with a popup.
void main_hall_mission_jump_prompt();

// The fish of a cheat code: start (nothing when on or when their animations
// do not load), stop.
void main_hall_fish_start();
void main_hall_fish_stop();

#endif
