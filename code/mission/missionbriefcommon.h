/*
 * Briefing data common to the briefing screens: the command briefings,
 * briefings and debriefings of a mission (one record per team), their stage
 * voices and the rule that moves a briefing on by itself.
 *
 * Invariants callers rely on:
 * - Texts, icon arrays and line arrays of the records are owned here: they
 *   stay valid until briefs_free / debriefs_free / cmd_brief_reset (or the
 *   next mission read) and are null with a count of 0 when absent.
 * - A record holds at most its fixed number of stages; num_stages of a
 *   briefing or debriefing is what the file says, cut to that size. A
 *   stage's lines always name icons of the same stage.
 * - Voice handles are audio stream handles, -1 when none.
 */
#ifndef MISSION_MISSIONBRIEFCOMMON_H
#define MISSION_MISSIONBRIEFCOMMON_H

#include "globalincs/pstypes.h"
#include "hud/hud.h"
#include "math/vecmat.h"

#define MAX_TEAM_BRIEFINGS 2
#define MAX_BRIEF_STAGES 15
#define MAX_DEBRIEF_STAGES 20
#define MAX_CMD_BRIEF_STAGES 10

// Longest texts a file may give (characters).
#define BRIEF_STAGE_TEXT_MAX 4096
#define CMD_BRIEF_TEXT_MAX 16384
#define DEBRIEF_TEXT_MAX 2048
#define RECOMMENDATION_TEXT_MAX 1024
#define BRIEF_ICON_TEXT_MAX 1024

// Icons and lines one stage may hold; a larger count from a file is cut.
#define MAX_BRIEF_STAGE_ICONS 1000
#define MAX_BRIEF_STAGE_LINES 1000

#define BRIEF_LABEL_LENGTH 64
#define BRIEF_VOICE_LENGTH 32

// brief_stage.flags
#define BRIEF_STAGE_CUT_FORWARD 0x1   // leaving forwards is a cut, not a camera move
#define BRIEF_STAGE_CUT_BACKWARD 0x2  // leaving backwards is a cut

// brief_icon.flags
#define BRIEF_ICON_HIGHLIGHT 0x1
#define BRIEF_ICON_HIGHLIGHT_ANIM_ON 0x2
#define BRIEF_ICON_FADING_IN 0x4
#define BRIEF_ICON_MIRROR 0x8

// Text streams of the stage text; the briefing screens use stream 0.
#define MAX_TEXT_STREAMS 2

struct brief_icon {
    int x, y, w, h;          // where it was last drawn
    int hold_x, hold_y;      // where its highlight animation plays
    int ship_class;          // -1 unknown
    int type;                // icon type 0..34
    int id;                  // the same id in two stages is the same object
    int team;                // IFF, -1 unknown
    vec3d pos;               // map position
    char label[BRIEF_LABEL_LENGTH];
    hud_anim_record fadein_anim;
    hud_anim_record highlight_anim;
    int flags;               // BRIEF_ICON_
};

struct brief_line {
    int start_icon, end_icon;  // indices into the stage's icons
};

struct brief_stage {
    char *text;              // owned, null when none
    char voice[BRIEF_VOICE_LENGTH];  // "none" for none
    vec3d camera_pos;
    matrix camera_orient;
    int camera_time;         // ms of the camera move into this stage
    int flags;               // BRIEF_STAGE_
    int formula;             // -1 never read; true when the file gives none
    int num_icons;
    brief_icon *icons;       // owned
    int num_lines;
    brief_line *lines;       // owned
};

struct briefing {
    int num_stages;
    brief_stage stages[MAX_BRIEF_STAGES];
};

struct debrief_stage {
    int formula;             // -1 never read
    char *text;              // owned
    char voice[BRIEF_VOICE_LENGTH];
    char *recommendation_text;  // owned
};

struct debriefing {
    int num_stages;
    debrief_stage stages[MAX_DEBRIEF_STAGES];
};

struct anim;
struct cmd_brief_stage {
    char *text;              // owned
    char ani_filename[BRIEF_VOICE_LENGTH];
    anim *cmd_anim;          // loaded by the command briefing screen
    int anim_ref;            // earlier stage with the same animation, -1 none
    char wave_filename[BRIEF_VOICE_LENGTH];  // empty for none
    int wave;                // voice stream, -1 none
};

struct cmd_brief {
    int num_stages;
    cmd_brief_stage stages[MAX_CMD_BRIEF_STAGES];
};

extern briefing Briefings[MAX_TEAM_BRIEFINGS];
extern debriefing Debriefings[MAX_TEAM_BRIEFINGS];
extern cmd_brief Cmd_briefs[MAX_TEAM_BRIEFINGS];
// The records the screens show (null after a reset) and the command briefing
// being read or shown.
extern briefing *Briefing;
extern debriefing *Debriefing;
extern cmd_brief *Cur_cmd_brief;
// The next free icon id; 1 after a reset.
extern int Cur_brief_id;

// Map state the automatic advance reads: the stage shown (-1 none), the set
// when the stage is fully shown, the seconds since its text started and the
// wrapped line count of each text stream.
extern int Brief_current_stage;
extern int Brief_stage_shown;
extern float Brief_text_wipe_time;
extern int Num_brief_text_lines[MAX_TEXT_STREAMS];

// Stage voices of Briefing, one stream per stage, -1 none.
extern int Brief_voices[MAX_BRIEF_STAGES];
extern int Brief_voice_started;
extern int Brief_voice_ended;
// ms since the voice ended, or since the stage was fully shown.
extern int Brief_stage_elapsed;
// The player's option to hear briefing voices (a pilot setting); 1 by default.
extern int Briefing_voice_enabled;

// Reads "icons.tbl", the briefing map icons of every species.
void brief_icons_parse();

// At game and level start: the briefing map colours, and frees every
// briefing and debriefing.
void brief_common_init();

// Frees the texts, icons and lines of both briefings (also at level close);
// both stage counts become 0.
void briefs_free();
// Frees the texts of both debriefings.
void debriefs_free();
// Before reading: frees, forgets the shown record and (briefings) restarts
// the icon ids at 1.
void brief_reset();
void debrief_reset();

// Mission file sections: the optional "#Briefing Info" (read and dropped);
// the reset of both teams' command briefings and one "#Command Briefing" for
// a team; every "#Briefing" (one per team); every "#Debriefing_info". Fewer
// briefings or debriefings than teams end the program.
void mission_parse_briefing_info();
void cmd_brief_reset();
void mission_parse_cmd_brief(int team);
void mission_parse_briefing(int import_flag);
void mission_parse_debriefing();

// Stage voices of Briefing. init forgets every handle; load opens the
// voices of the stages that have one (a failed open leaves the stage
// silent); close closes them all. The stage functions do nothing for a stage
// outside 0..14 or without a voice.
void brief_voices_init();
void brief_voices_load();
void brief_voices_close();
void brief_voice_play(int stage);
void brief_voice_stop(int stage);
void brief_voice_pause(int stage);
void brief_voice_unpause(int stage);
// Clears the voice marks, the stage clock and the text wipe time.
void brief_voice_state_reset();
// The next stage change is taken even to the stage shown now.
void brief_forget_stage();

// 1 when the briefing screen should move on from stage by itself; adds the
// frame time (seconds) to the stage clock unless a close-up is open or the
// player's auto-advance is off.
int brief_time_to_advance(int stage, float frametime);

#endif
