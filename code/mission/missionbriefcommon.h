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
extern cmd_brief *Cur_cmd_brief;

// Map state the automatic advance reads: the stage shown (-1 none), the set
// when the stage is fully shown, the seconds since its text started and the
// wrapped line count of each text stream.
extern int Brief_current_stage;
extern int Brief_stage_shown;
extern float Brief_text_wipe_time;
extern int Num_brief_text_lines[MAX_TEXT_STREAMS];

// Stage voices of Briefing, one stream per stage, -1 none.
extern int Brief_voice_started;
extern int Brief_voice_ended;
// ms since the voice ended, or since the stage was fully shown.
extern int Brief_stage_elapsed;
// The player's option to hear briefing voices (a pilot setting); 1 by default.
extern int Briefing_voice_enabled;

// ---------------------------------------------------------------------------
// Briefing map, icons and stage text (missionbriefmap.cpp).
//
// The map is a 3-D view over a ground grid: the camera flies from stage to
// stage, icons present in both stages glide, icons only in the old stage fade
// out, icons only in the new one fade in. Icon types outside 0..34 and lines
// naming icons outside their stage are never used as indices: such an icon
// is drawn as nothing and such a line is skipped.

// Icon types of one species' icon arrays.
#define BRIEF_ICON_TYPES 35
// Icon types whose label is the player's callsign.
#define BRIEF_ICON_TYPE_PLAYER_WING 22
#define BRIEF_ICON_TYPE_PLAYER_SHIP 24

// Moving and fading icons of one stage change.
#define MAX_MOVE_ICONS 10
#define MAX_FADING_ICONS 30

// Lines of one grid line set.
#define MAX_GRID_LINES 201

// Wrapped stage text: lines and characters per line.
#define MAX_BRIEF_LINES 50
#define MAX_BRIEF_LINE_LEN 256

// Stage text colour codes (brief_color_text_init).
#define BRIEF_TEXT_WHITE 1
#define BRIEF_NUM_TEXT_COLORS 9

struct brief_grid {
    int nrows, ncols;
    vec3d center;
    matrix gmatrix;        // right, up = forward x right, forward (unit)
    float square_size;
    vec3d plane_normal;    // the grid's up vector
    float plane_d;         // -(center . up)
    // Lines along forward (ncols + 1) and along right (nrows + 1), then the
    // outer grid every 10 squares (built, not drawn).
    int num_fwd_lines, num_right_lines, num_outer_fwd_lines, num_outer_right_lines;
    vec3d fwd_start[MAX_GRID_LINES], fwd_end[MAX_GRID_LINES];
    vec3d right_start[MAX_GRID_LINES], right_end[MAX_GRID_LINES];
    vec3d outer_fwd_start[MAX_GRID_LINES], outer_fwd_end[MAX_GRID_LINES];
    vec3d outer_right_start[MAX_GRID_LINES], outer_right_end[MAX_GRID_LINES];
};

struct brief_icon_move {
    int used;
    int id;
    vec3d start, finish, current;
    vec3d direction;       // unit, start to finish
    float total_dist;
    float accel;           // 4 x distance / time squared
    float total_time;      // seconds
    float peak_speed;      // 2 x distance / time
    int reached;
    float last_dist;
    brief_icon_move *next; // creation order
};

struct brief_fade_icon {
    hud_anim_record fade_anim;
    vec3d pos;
    int team;
};

struct brief_map_rect {
    int left, right, top, bottom;
};

extern brief_map_rect Brief_map_rect;

// The wrapped stage text of each stream: plain lines, coloured lines
// (character and colour code), characters per coloured line.
struct brief_colored_char {
    char letter;
    ubyte color;
};
// The briefing screen's first shown text line; a stage change resets it.
extern int Brief_top_line;

// The colour record of a stage text colour code (0 for a code out of range).
color *brief_text_color(int code);

// Reads "icons.tbl", the briefing map icons of every species. A parse error,
// more entries than 35 per species or a species without entries ends the
// program.
void brief_icons_parse();

// The map frame of the screen's base resolution.
void brief_init_map_coords();
// At briefing screen start, with Briefing set: grid around stage 0's camera,
// icon images loaded and primed, no stage shown.
void brief_init_map();
// Builds the grid: rows and columns are kept within 1..200.
void brief_create_grid(brief_grid *grid, const vec3d *forward, const vec3d *right, const vec3d *center, int nrows,
                       int ncols, float square_size);
// Fits the grid's square size and centre to the eye; unless forced nothing
// is rebuilt when neither changes.
void brief_modify_grid(brief_grid *grid, const vec3d *eye_pos, const matrix *eye_orient, int force);
// Shows stage (beyond the briefing's stages: the no-stage text), the camera
// flying there in time ms; nothing for the stage shown now.
void brief_set_new_stage(const vec3d *pos, const matrix *orient, int time, int stage);
// The icon moves from current_stage to new_stage over time seconds; returns
// the number of moving icons.
int brief_set_move_list(int new_stage, int current_stage, float time);
// Starts the camera move to the target over time ms (0: a cut).
void brief_camera_move_to(const vec3d *pos, const matrix *orient, int time);
// One camera step of frametime seconds.
void brief_camera_move(float frametime, int stage);
// Draws the map of stage (nothing for a stage beyond the briefing).
void brief_map_render(int stage, float frametime);
// Wraps text to width pixels (at most 50 lines) into stream and colours it
// by its tags; restarts the wipe. Returns the line count. Null text: none.
int brief_color_text_init(const char *text, int width, int stream);
// Draws the stream's lines from first_line within height h; 1 in the frame
// the wipe has finished (2 s after the text started), else 0.
int brief_render_text(int first_line, int x, int y, int h, float frametime, int stream, int line_spacing);
// "Stage %d of %d".
void brief_render_stage_count(int stage, int count);
// Size of the icon bitmap for the type and ship class; 0 with no size when
// there is none.
int brief_get_icon_size(int *w, int *h, int type, int ship_class);
// Clears the highlight animation mark on the stage's icons.
void brief_clear_icon_highlight_anims(int stage);
// Unloads the first frames of every species' icon images.
void brief_unload_anims();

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
