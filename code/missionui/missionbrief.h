/*
 * The briefing screen: the first screen of the loadout group. It steps
 * through the stages of the mission's briefing (camera over the tactical
 * map, icons, text revealed line by line, optional voice), advances by
 * itself while the player lets it, ends with the objectives stage (not in a
 * training mission), and opens a turning close-up of a clicked map icon.
 *
 * Invariants callers rely on:
 * - Current_brief_stage stays within 0 .. Num_brief_stages - 1 (0 when
 *   there is no stage); the objectives stage is the briefing's stage count.
 * - The window, bitmaps and stage state survive trips to the other screens
 *   of the group; only brief_close (the group release) frees them.
 * - Brief_closeup_icon is null or points into the current stage's icons.
 */
#ifndef MISSIONUI_MISSIONBRIEF_H
#define MISSIONUI_MISSIONBRIEF_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct brief_icon;

// Briefing buttons (index into Brief_buttons[res]).
#define BRIEF_BUTTON_LAST_STAGE 0
#define BRIEF_BUTTON_NEXT_STAGE 1
#define BRIEF_BUTTON_PREV_STAGE 2
#define BRIEF_BUTTON_FIRST_STAGE 3
#define BRIEF_BUTTON_SCROLL_UP 4
#define BRIEF_BUTTON_SCROLL_DOWN 5
#define BRIEF_BUTTON_SKIP_TRAINING 6
#define BRIEF_BUTTON_PAUSE 7
#define BRIEF_BUTTON_MULTI_LOCK 8
#define BRIEF_BUTTON_EXIT_LOOP 9
#define NUM_BRIEF_BUTTONS 10

// A next-stage request this soon after an automatic advance is ignored.
#define BRIEF_ADVANCE_GUARD_MS 500

// Set while the briefing's voice is paused: the stages do not move on by
// themselves meanwhile.
extern int Brief_voice_paused;

// The briefing's background bitmap, -1 when not loaded.
extern int Brief_background_bitmap;

// 1 when only the briefing may be seen: a training mission, or a mission
// with "+Red Alert:" or "+Scramble:" set.
int brief_only_allow_briefing();
// Closes the icon close-up when one is open (interface sound 16).
void brief_turn_off_closeup();
// Releases the briefing screen (called by the loadout group's release);
// nothing when it is not set up.
void brief_close();

// The icon shown in the close-up window, or null.
brief_icon *brief_closeup_active();

// Opens the briefing screen (enter function of its state). A red-alert
// mission hands over to the red alert screen; coming back from another
// screen of the group keeps the stage shown.
void brief_init();
// One frame of the briefing screen; frametime in seconds.
void brief_do_frame(float frametime);
// Pauses the screen music and the stage voice (once until unpaused).
void brief_pause_voice();
// Resumes them (once after a pause).
void brief_unpause_voice();
// Stops the stage voice when the state is left.
void brief_stop_voice();

// The map click of a frame: opens the close-up of the first icon of the
// current stage under the pointer (sound 16), or plays sound 10 for an icon
// that has none.
void brief_check_for_icon_click();
// Chooses model, eye and label for the icon: 0 when a close-up is set up,
// -1 when the icon has none (type 7). A null icon: -1.
int brief_setup_closeup(brief_icon *icon);
// Draws the open close-up, its model turning by at most 0.15 radians a
// frame; nothing for a ship class below 0 or without "BriefPop".
void brief_render_closeup(int ship_class, float frametime);

#endif
