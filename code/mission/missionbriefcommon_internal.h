// Module state behind missionbriefcommon.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSION_MISSIONBRIEFCOMMON_INTERNAL_H
#define MISSION_MISSIONBRIEFCOMMON_INTERNAL_H

#include "mission/missionbriefcommon.h"

// The records the screens show (null after a reset) and the command briefing
// being read or shown.
extern debriefing *Debriefing;

// The next free icon id; 1 after a reset.
extern int Cur_brief_id;

// Stage voices of Briefing, one stream per stage, -1 none.
extern int Brief_voices[MAX_BRIEF_STAGES];

// Camera of the map view and its move toward the target.
extern vec3d Current_cam_pos;
extern vec3d Start_cam_pos;
extern matrix Current_cam_orient;
extern float Cam_move_total;
extern float Cam_peak_speed;
extern float Cam_accel;
extern int Cam_reached_target;
extern int Cam_move_done;

// Moving icons in creation order (null when none) out of a pool of 10, and
// the fading-out icons.
extern brief_icon_move *Brief_move_icons;
extern brief_icon_move Brief_move_icon_pool[MAX_MOVE_ICONS];
extern brief_fade_icon Brief_fade_icons[MAX_FADING_ICONS];
extern int Num_brief_fade_icons;

// The wrapped stage text of each stream: plain lines, coloured lines
// (character and colour code), characters per coloured line.
extern char Brief_text_raw_lines[MAX_BRIEF_LINES][MAX_BRIEF_LINE_LEN];
extern brief_colored_char Brief_text_colored[MAX_TEXT_STREAMS][MAX_BRIEF_LINES][MAX_BRIEF_LINE_LEN];
extern int Brief_text_line_chars[MAX_TEXT_STREAMS][MAX_BRIEF_LINES];
extern int Brief_text_max_line_chars;

// The highlight sound of the stage shown, -1 none.
extern int Brief_highlight_sound;

#endif
