/*
 * The main game file: process main, game main and its main loop, game
 * initialisation and shutdown, the game-mode word, the state dispatchers that
 * give the game states their meaning, the frame clock, the flight frame and
 * the table of the files that ship with the game.
 *
 * Start-up runs once, in a fixed order (game_init); either every module comes
 * up or the program exits. game_shutdown closes them again after the main
 * loop has reached GS_STATE_QUIT_GAME, or after a tool run.
 *
 * Invariants callers rely on:
 * - game_mode (globalincs/gamemode.h) is one word of GM_ bits shared by the
 *   whole program.
 * - Every state change runs game_leave_state(old, new) before
 *   game_enter_state(old, new); a state's script hook may take over its
 *   enter, leave or frame entirely.
 * - The frame clock (globalincs/frameclock.h: flFrametime, flRealframetime)
 *   is set once per pass of the main loop through game_set_frametime.
 * - game_clock_pause and game_clock_resume nest; the time that passes while
 *   the clock is stopped does not count, and timestamps continue from where
 *   they stood. A resume without a pause is refused.
 */
#ifndef CORVESSAN2_CORVESSAN2_H
#define CORVESSAN2_CORVESSAN2_H

#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "globalincs/pstypes.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "math/vecmat.h"
#include "scripting/scripting.h"
#include "sound/sound.h"

struct object;

// ---------------------------------------------------------------- state dispatch

// 1 when the mission was started without a briefing.
extern int quick_start;
// The do-state dispatcher's skip flag: cleared before each pass's per-frame
// services; a service that closes the stacked screens sets it, and the
// state's own frame is then not run in that pass.
extern int game_do_state_skip;

// Death popup clocks read by the flight frame: a timestamp for single
// player, wall-clock seconds for multiplayer; -1 when unset.
extern int death_popup_timestamp;
extern int death_popup_wall_time;

// 1 while a mission flagged as played in subspace is flown.
extern int game_subspace_effect;

// Warp-out bookkeeping of the player (the stage and saved view mode live in
// the player record): the forced flag, and the seconds since the warp-out
// started (the player's control step advances them).
extern int warpout_forced;
extern float warpout_elapsed;

// Set by the mission language's end-campaign operator; a debriefing of the
// shipped campaign then ends the campaign instead.
extern int Campaign_end_after_supernova;

// The animated mouse pointer loaded at start-up; first_frame -1 when none.
struct game_mouse_pointer {
    int first_frame;
    int num_frames;
    int current_frame;
    float elapsed_time;  // seconds into the animation
    float total_time;    // seconds for the whole animation
};
extern game_mouse_pointer Game_mouse_pointer;

// Turns one event into a set, push or pop (and its side effects) for the
// current state; events outside 0..65 do nothing.
void game_process_event(int current_state, int event);

// Opens the screen of new_state (old_state given). States outside 0..51 reach
// no screen. The state's script hook may take the enter over.
void game_enter_state(int old_state, int new_state);

// Closes the screen of old_state (new_state given); ends the flight unless
// new_state is one of the overlay states.
void game_leave_state(int old_state, int new_state);

// 1 for the states that open over a running mission without ending it.
int game_state_is_overlay(int state);

// The script hooks of a frame's end, run before every flip (installed as the
// renderer layer's frame-end callback at start-up): the current state's hook
// unless it is overridden, then the "$Global:" hook.
void game_run_frame_end_hooks();

// One frame of state: the per-frame services, then the state's own frame.
void game_do_state(int state);

// The services every state needs each frame; skip_network 1 leaves out the
// network step and the flight behind multiplayer menus.
void game_state_background_frame(int state, int skip_network);

// Hides the pointer in the flight states and steps the animated pointer.
void game_mouse_cursor_frame(float frametime);

// Reactions to the application window losing or regaining the focus; nothing
// before the state machine runs or in multiplayer.
void game_pause_on_focus_loss();
void game_unpause_on_focus_gain();

// Stops every looping sound a flight leaves running and forgets its handle.
void game_stop_looped_sounds();

// ---------------------------------------------------------------- frame clock

extern fix time_compression;  // 1.0 = 65536
extern ubyte time_compression_locked;
extern int game_clock_pause_depth;
extern int framerate_cap;  // frames per second; 0 = no cap
extern int mission_not_started;  // 1 until the mission's start time is reached
extern int game_skill_level;  // 0..4

#define NUM_SKILL_LEVELS 5

// Measures this frame's time step and publishes it (frametime, flFrametime,
// flRealframetime), holding the frame to the cap by a busy wait.
void game_set_frametime(int state);

// Stop and restart game time; calls nest. A resume without a pause is refused
// with a developer warning and the depth stays 0.
void game_clock_pause();
void game_clock_resume();

// Moves time compression to value over seconds of frame time; seconds <= 0
// sets current and target at once.
void game_set_time_compression(float value, float seconds);
// Multiplies the current compression by factor; the target follows, no ramp.
void game_scale_time_compression(float factor);
// Current and target compression 1.0, no ramp.
void game_reset_time_compression();
void game_set_time_compression_lock(int flag);

// Game time in 16.16 seconds: the sum of every frame's compressed step,
// starting over from 0 before it reaches 32767 seconds.
fix game_get_total_time();
// mission_time += frametime.
void game_advance_mission_time();

// Updates the frame-rate meter once per shown frame and draws it with "-fps"
// ("FPS: %.1f", or "FPS: ?" before any time passed).
void game_frame_rate_meter();

// Next skill level; 4 wraps to 0.
void game_increase_skill_level();
int game_get_default_skill_level();

// ---------------------------------------------------------------- flight frame

// Viewer_mode bits.
#define VM_EXTERNAL 0x1
#define VM_SLEWED 0x2         // the free-look angles are not all zero
#define VM_DEAD_VIEW 0x4
#define VM_CHASE 0x8
#define VM_OTHER_SHIP 0x10
#define VM_CAMERA_LOCKED 0x20  // the external camera follows the ship; controls fly it
#define VM_WARP_CHASE 0x40
#define VM_LOOK_UP 0x80
#define VM_LOOK_REAR 0x100
#define VM_LOOK_LEFT 0x200
#define VM_LOOK_RIGHT 0x400
#define VM_LOOK_DIRECTIONS 0x780  // top, rear, left and right views
#define VM_TOPDOWN 0x1000
#define VM_FREECAMERA 0x2000      // the view uses current_camera
// The views whose eye is outside the viewer's ship: there its own hull is in
// the picture.
#define VM_OUTSIDE_VIEWS (VM_EXTERNAL | VM_CHASE | VM_WARP_CHASE | VM_TOPDOWN)

// The view-mode flag word of the flight.
extern int Viewer_mode;
// 1 while the player's view-mode keys do nothing.
extern int Perspective_locked;
// 1 while the AI (autopilot or mission) flies the player's ship: the flight
// step reads the controls but does not apply them.
extern int player_ai_controlled;
// Zoom of the 3-D view (field of view = zoom x 1.3962634 rad), 0.75 unless
// "-fov" gives another default.
extern float View_zoom;
// Percent of the screen the 3-D view covers; below 5 counts as 5, 100 and
// more is the whole screen (console "view").
extern int view_percent;
// While 0 no screen flash reaches the renderer (console "palette_flash").
extern int palette_flash;
// Factor on the sun glare (console "sn_glare"), 1.7 by default.
extern float glare_factor;
// Rendering switches; bit DETAIL_TOGGLE_HUD lets the HUD draw. All set at
// start.
extern int Detail_toggles;
#define DETAIL_TOGGLE_STARS 0x1
#define DETAIL_TOGGLE_HUD 0x80

// Letterbox bars of cutscenes: flags CUB_ bits, progress 0..1 of a slide,
// the slide's duration in seconds.
#define CUB_CUTSCENE 0x1    // bars shown
#define CUB_GRADUAL 0x8000  // bars sliding in or out
extern int Cutscene_bar_flags;
extern float Cutscene_bar_progress;
extern float Cutscene_bar_time;
// Height in pixels of each of this frame's black bars over the top and the
// bottom of the scene (the letterbox or the cutscene bars); 0 none.
extern int View_bar_height;

// Screen fade: type FI_ value, duration in seconds, colour with the current
// alpha (0..255) in its alpha field.
#define FI_NONE 0
#define FI_FADEIN 1
#define FI_FADEOUT 2
extern int Fade_type;
extern float Fade_time;
extern tint Fade_tint;

// Screen flash accumulators (each -1..1), the sun glare shown this frame,
// and the big flash of large explosions.
extern float Game_flash_red;
extern float Game_flash_green;
extern float Game_flash_blue;
extern float Sun_glare;
extern float Big_flash_intensity;
extern int Big_flash_stamp;  // start timestamp, 0 when none ran
extern float Big_flash_brightness;

// The view shudder: the timestamp it ends at (-1 none, reset once it has
// ended).
extern int Game_shudder_stamp;

// The level-started flag of the mission start: 0 after level init and level
// close.
extern int game_level_started;

// The camera the view follows while Viewer_mode has VM_WARP_CHASE.
struct warp_camera_info {
    vec3d pos;
    matrix orient;
    vec3d vel;
    vec3d desired_vel;
    float clock;  // seconds
    float damp_time;
};
extern warp_camera_info Warp_camera;

// The camera of the dead player's view and the wreck's drift velocity.
struct death_camera_info {
    vec3d pos;
    vec3d drift;  // unit direction the camera drifts along
    int placed;   // 0 until the first dead frame placed it
};
extern death_camera_info Death_camera;
extern vec3d Dead_player_velocity;

// 1 while the last view message shown was about another object.
extern int Viewing_other_notice;

// The mission's sound environment.
extern sound_env Game_sound_env;

// The wrapper the dispatcher calls for the flight states.
void game_do_frame();
// One flight frame; paused 1 only redraws the paused scene.
void game_frame(int paused);
// The simulation step of one flight frame.
void game_simulation_frame();
// The eye of this frame for the current view mode; sets viewer_obj.
void game_compute_view_eye(vec3d *eye_pos, matrix *eye_orient);
// The 3-D scene seen from the eye.
void game_render_frame(const vec3d *eye_pos, const matrix *eye_orient);
// Renders or loads this level's environment map (only without "-nohtl").
void game_render_environment_map(const vec3d *eye_pos, const matrix *eye_orient);
// The HUD's 3-D gauges and the screen flash, in a 3-D frame of their own.
void game_render_hud_3d(const vec3d *eye_pos, const matrix *eye_orient);
// The HUD's frame step, the view clip and the fade.
void game_view_effects_frame();
// The letterbox, cutscene bars (View_bar_height) or view percentage for
// this frame; the bars leave the clip on the whole screen.
void game_set_view_clip(float frame_seconds);
// Covers the scene with this frame's bars in black; nothing without bars.
void game_draw_view_bars();
// Steps and draws the fade (flight states only).
void game_fade_frame(float frame_seconds);
// Steps the flashes and hands the combined flash to the renderer.
void game_flash_update();
// Steps the sun glare toward its target for this frame.
void game_sun_glare_frame(float frame_seconds);
// Adds to the screen flash; each accumulator stays within -1..1.
void game_flash_add(float red, float green, float blue);
// Starts the 4-second big flash; intensity is held within 0..1.
void game_big_flash_start(float intensity);
// Starts a view shudder of ms milliseconds.
void game_shudder_apply(int ms, float intensity);
// Adds to this frame's view jolt.
void game_whack_view(float x, float y);
// Mission-language bookkeeping of the player: speed, waypoints, target.
void game_track_player_status();
// The death popup's choice, while it is up.
void game_process_death_popup();
// Stores a kill position for the hidden image effect (only while it is
// armed and idle); hit_record is not read.
void game_special_event_trigger(object *objp, const void *hit_record);
// Level start of the frame's own state: view notices, the death camera, the
// view jolt, the hidden image effect and the eye.
void game_frame_level_reset();

// Loads the current mission and prepares the level; 1 on success, 0 on failure.
int game_start_mission();
// Level set-up of every module; seed -1 picks the seed (the time, or the
// netgame's in multiplayer). Leaves the clock's pause depth as it found it.
void game_level_init(int seed);
// After the mission is read: HUD, stars, nebula, asteroids, ambient light,
// then the page-in.
void game_post_level_init();
// Page-in of the level with its progress lines; closes the loading screen.
void game_level_page_in();
// Pages in ships, weapons, effects, then models and bitmaps.
void level_page_in();
// Releases every per-level module.
void game_level_close();

// The loading screen with its animation driven by the busy callback. Under
// the stub renderer there is no screen and it does nothing.
void game_loading_screen_start();
void game_loading_callback(int count);
void game_loading_screen_close();
// Whether a mission may be started (always 1); filename is not read.
int game_mission_start_allowed(const char *filename = nullptr);

// ---------------------------------------------------------------- input and services

// The key of this frame after the global key handling; 0 when none or taken.
int game_poll();
// game_poll with keypad Enter turned into Enter (modifier bits kept).
int game_poll_key();
// Empties the keyboard, mouse, joystick and region-menu queues and forgets
// the joystick's mouse button.
void game_flush_input();
// 1 when the loaded tables may not be used for a validated multiplayer game.
int game_tables_invalid();
// 1 while low_mem is set.
int game_using_low_mem();
// Set when this build cannot offer multiplayer (its screens refuse to open).
extern int Multiplayer_disabled;
// The popup that says a feature is disabled in this build.
void game_feature_disabled_popup();
// "Corvessan 2 Open v3.6.9" and, while it fits, the renderer's name and
// " non-HT&L"; always terminated within size (nothing for size 0).
void game_version_text(char *buffer, int size);
// The time as "h:mm:ss", or "m:ss" below an hour; always terminated within
// size (nothing for size 0). Negative times count as 0.
void game_format_time(fix time, char *buffer, int size);
// The same for whole seconds, which a fix cannot hold past nine hours.
void game_format_seconds(int seconds, char *buffer, int size);
// Set by the table readers when an add-on table was applied.
extern int Modular_tables_loaded;

// ---------------------------------------------------------------- start-up and shutdown

// The executable's path as the shell gave it (argv[0]), whole; null before
// process_main.
extern char *exe_path;

// From the setting "LowMem" (also the console command "low_mem").
extern int low_mem;
// Screen gamma from the setting "GammaD3D" (also the console command "gamma").
extern float game_gamma;
// Whether "weapons.tbl" was found and checksummed at start-up; tables_checked
// is 1 once game initialisation has run. Read by the table validation.
extern int weapons_tbl_checksummed;
extern int tables_checked;
// 1 while the joystick moves the mouse pointer (console "use_joy_mouse").
extern int use_joy_mouse;

// The user folder under the home folder.
#define GAME_USER_FOLDER "Library/MRV Zorevoze"
// Window caption, and the names handed to the OS layer.
#define GAME_WINDOW_CAPTION "Merovane: Zorevoze"
#define GAME_WINDOW_CLASS "Corvessan2Class"
#define GAME_APP_NAME "MRVZorevoze"
// The video setting written when none is stored or it cannot be read.
#define GAME_DEFAULT_VIDEO_SETTING "OGL -(1024x768)x16 bit"

// The program's own main: keeps the executable path, creates the user folder,
// joins the arguments and runs game_main inside a catch-all handler. Returns
// the exit status (1 on an escaped exception or when memory runs out).
int process_main(int argc, char **argv);
// process_main with the game main given: tests hand in their own.
int process_run(int argc, char **argv, int (*main_fn)(const char *cmdline));
// Removes the arguments after argv[0] that begin with "-psn" (added by the
// desktop); returns the new count. argv keeps its null terminator.
int process_drop_psn_args(int argc, char **argv);
// Every argument after argv[0], each followed by one blank, in a zeroed
// block of exactly that size ("" for none); null when memory runs out.
// Release with mem_free.
char *process_join_args(int argc, char *const *argv);
// Creates "$HOME/Library/MRV Zorevoze/" with every missing level (mode 0755).
// 0 when done or already there, -1 when it could not be made or HOME is unset.
int game_make_user_folder();

// Parses the command line, initialises, runs the tool runs or the main loop,
// shuts down. Returns the exit status.
int game_main(const char *cmdline);
// Brings every module up in order; either everything comes up or the
// program exits.
void game_init();
// Saves the pilot and closes every module in order.
void game_shutdown();
// The splash screen of game initialisation (or the "$Splash:" hook's own).
void game_show_splash();
// The language index from the checksum of "font01.bf": 0 to 3, or -1 (also
// when the settings file names a language, or the font is missing).
int game_detect_language();

// The path handed to cfile_init for an executable path: inside an
// application bundle (cmdline_bundle_folder, the rule the options-file reader
// uses too) the folder that holds the bundle followed by "/cv2.exe", newly
// allocated (release with mem_free); otherwise null, for the executable's own
// folder.
char *game_data_root_path(const char *exe);

// The frame-rate cap a "MaxFPS" setting gives: the value when it is 16 to
// 119, else 120.
int game_framerate_cap_from_setting(uint value);

// Reads a video setting ("OGL -(1024x768)x16 bit": five characters, then
// "(%dx%d)x%d"). Returns 1 with the three values, 0 when it cannot be read.
int game_parse_video_setting(const char *text, int *width, int *height, int *depth);
// 0 for a mode below the minimum: width at most 1023 and height at most 767.
int game_video_mode_allowed(int width, int height);

// Writes "tofspew.txt" in the working folder: polygon statistics of every
// model file (at most 1000); nothing when the file cannot be created.
void game_tofspew();
struct loaded_model;
// One model's section of "tofspew.txt": every submodel, then per detail level
// its tree (children before parents) with totals, a submodel named
// "-destroyed" counting as destroyed faces. count_polys(model, submodel)
// gives a submodel's polygons.
void game_tofspew_model(FILE *fp, const char *name, int model_num, const loaded_model *pm,
                        int (*count_polys)(int model_num, int submodel));

// ---------------------------------------------------------------- built-in missions

#define BUILTIN_MISSION_NAME_LEN 32
#define BUILTIN_MISSION_TAG_LEN 32
#define BUILTIN_MISSION_COUNT 92

// Flag bits of the built-in mission table.
#define BMT_SHIPPED 0x1        // set on every entry: the file ships with the game
#define BMT_MULTI 0x2          // a multiplayer mission
#define BMT_SINGLE 0x8         // a single-player campaign or training mission
#define BMT_CAMPAIGN_FILE 0x10  // a campaign file

// One file of the data that ships with the game.
struct builtin_mission_info {
    char name[BUILTIN_MISSION_NAME_LEN];  // ".cv2" mission or ".cc2" campaign
    uint flags;                           // BMT_ bits
    char tag[BUILTIN_MISSION_TAG_LEN];     // release tag, "" for none
};

// The entry whose name equals filename without regard to case, searching
// from the first; null when none matches or filename is null.
const builtin_mission_info *game_find_builtin_mission(const char *filename);

#endif
