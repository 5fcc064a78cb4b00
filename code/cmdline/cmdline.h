/*
 * Command-line options and the program-wide settings they fill.
 *
 * Options come from three sources, read in this order: the first line of
 * "data/cmdline_cvo.cfg" under the program's data root, the first line of the
 * user's options file ("data/cmdline_cvo.cfg", else "data/cmdline.cfg", under
 * "$HOME/Library/MRV Zorevoze"), then the process arguments. A later source
 * overrides an earlier one, except "-mod", whose arguments are joined.
 *
 * Invariants callers rely on:
 * - Options match as case-sensitive substrings followed by a blank, tab,
 *   newline, quote or the end of the text; an argument runs up to the next
 *   "-" and is trimmed of blanks, tabs, newlines and quotes.
 * - parse_cmdline runs once, before game initialisation; after it the
 *   Cmdline_ settings below only change where game initialisation adjusts
 *   them. Nothing else parses the command line.
 * - Text settings held in fixed fields are always terminated and never longer
 *   than their field; pointer settings are null when the option was not given.
 */
#ifndef CMDLINE_CMDLINE_H
#define CMDLINE_CMDLINE_H

#include <cstdio>

// One known option. The records form a circular doubly linked list whose
// head (cmdline_option_list) is a sentinel with a null text.
struct cmdline_option {
    cmdline_option *next;
    cmdline_option *previous;
    const char *text;  // as typed, with the leading "-"
    unsigned char stacks;  // repeated arguments accumulate ("-mod" only)
    char *args;  // owned; null until the option is found
    int found;
};

#define CMDLINE_NUM_OPTIONS 93
#define CMDLINE_MAX_ARG_LEN 1023
#define CMDLINE_MAX_LINE_LEN 1023

// ---- settings -------------------------------------------------------------

// Multiplayer.
extern const char *Cmdline_connect;  // address to join; null when not given
#define CMDLINE_GAMENAME_LEN 32
#define CMDLINE_PASSWORD_LEN 16
// The start game screen's choices with "-startgame".
extern char Cmdline_gamename[CMDLINE_GAMENAME_LEN + 1];  // "" when not given
extern char Cmdline_password[CMDLINE_PASSWORD_LEN + 1];  // "" when not given
extern const char *Cmdline_allowabove;  // rank name or null
extern const char *Cmdline_allowbelow;  // rank name or null
extern int Cmdline_closed;
extern int Cmdline_restricted;
extern int Cmdline_standalone;
extern int Cmdline_startgame;  // host a game at once ("-startgame" or "-almission")
extern int Cmdline_auto_multi;  // go straight to multiplayer ("-connect", "-startgame", "-almission")
#define CMDLINE_MISSION_NAME_LEN 31
extern char Cmdline_almission[CMDLINE_MISSION_NAME_LEN + 1];  // "" when not given
extern int Cmdline_mpnoreturn;
extern int Cmdline_timeout;  // reliable time-out in seconds; -1 when not given
extern int Cmdline_port;     // game port; -1 when not given
extern int Cmdline_multilog;
extern int Cmdline_ingame_join;  // players may join a mission in progress

// Sound and movies.
extern int Cmdline_nosound;
extern int Cmdline_nomusic;
extern int Cmdline_snd_preload;
extern int Cmdline_query_speech;
extern int Cmdline_nomovies;
extern int Cmdline_noscalevid;

// Graphics.
extern float Cmdline_spec_exp;  // 0 when not given
extern float Cmdline_clipdist;  // 1.0 when not given
extern float Cmdline_fov;  // 0.75 when not given
extern float Cmdline_ogl_spec;  // 0 to 128; 80 when not given
extern float Cmdline_spec_static;  // 1.0 when not given
extern float Cmdline_spec_point;  // 1.0 when not given
extern float Cmdline_spec_tube;  // 1.0 when not given
extern int Cmdline_ambient_factor;  // 128 when not given
extern int Cmdline_2d_poof;
extern int Cmdline_alpha_env;
extern int Cmdline_cell;
extern int Cmdline_env;
extern int Cmdline_jpgtga;  // also set by "-img2dds"
extern int Cmdline_mipmap;
extern int Cmdline_missile_lighting;
extern int Cmdline_glow;
extern int Cmdline_nomotiondebris;
extern int Cmdline_spec;
extern int Cmdline_pcx32;
extern int Cmdline_no_emissive_light;
extern int Cmdline_cache_bitmaps;
extern int Cmdline_img2dds;
extern int Cmdline_no_fps_capping;
extern int Cmdline_no_vsync;
extern int Cmdline_nohtl;
extern int Cmdline_noibx;
extern int Cmdline_no_set_gamma;
extern int Cmdline_novbo;
extern int Cmdline_disable_fbo;
extern int Cmdline_timerbar;
extern int Cmdline_save_render_target;
extern int Cmdline_window;
extern int Cmdline_nograb;

// Game, HUD and effects.
extern int Cmdline_ballistic_gauge;
extern int Cmdline_dualscanlines;
extern int Cmdline_orbradar;
extern int Cmdline_rearm_timer;
extern int Cmdline_targetinfo;
extern int Cmdline_3dwarp;
extern int Cmdline_ship_choice_3d;
extern int Cmdline_warp_flash;
// Mod folder names, each ended by a terminator, the list ended by an empty
// name ("a\0b\0\0"); null when "-mod" was not given.
extern char *Cmdline_mod;
extern int Cmdline_tqp;
extern int Cmdline_merova;
extern int Cmdline_loadallweps;
#define CMDLINE_START_MISSION_LEN 31
// Mission the main hall starts at once ("*" already turned into "-"); "" when
// not given. The main hall clears it after use.
extern char Cmdline_start_mission[CMDLINE_START_MISSION_LEN + 1];

// Tools and troubleshooting.
extern int Cmdline_coords;
extern int Cmdline_tofspew;
extern int Cmdline_missioncrcs;
extern int Cmdline_tablecrcs;
extern int Cmdline_dis_collisions;
extern int Cmdline_dis_weapons;
extern int Cmdline_noparseerrors;
extern int Cmdline_fps;
extern int Cmdline_pos;
extern int Cmdline_ktitpwlczdq;  // debug key modifier without the cheat code
extern int Cmdline_output_scripting;  // scripting start-up writes "scripting.html"

// ---- operations -----------------------------------------------------------

// Reads every source and applies the options. cmdline is the joined process
// arguments (each followed by one blank; null counts as empty). Returns false
// after an output request that ends the program, true to start the game.
// An unknown option the user will not accept ends the process with status 0.
bool parse_cmdline(const char *cmdline);

// Reads the bundle options file, the user options file and the arguments, in
// that order, matching and checking each. Missing files are skipped.
void cmdline_read_sources(const char *cmdline);

// Marks every option occurring in text and stores its argument.
void cmdline_match_options(const char *text);

// Removes blanks, tabs, newlines and both kinds of quotes at both ends, in
// place; returns text. A null text is returned as is.
char *cmdline_trim_arg(char *text);

// Asks about every word of text (split at blanks, commas, tabs, newlines) that
// begins with "-" and equals no option without regard to case. "Quit", or no
// way to ask, ends the process with status 0. text itself is not changed.
void cmdline_check_unknown(const char *text);

// The argument of opt as a decimal integer (atoi rules) or a float (atof
// rules); 0 when opt has no argument. Not for the stacking option.
int cmdline_option_int(const cmdline_option *opt);
float cmdline_option_float(const cmdline_option *opt);

// Copies every found option into its settings, performs "-get_flags" or
// "-output_sexps" when given, and returns true when the game is to start.
bool cmdline_apply();

// The record of an option by its exact text; null when there is none.
cmdline_option *cmdline_find_option(const char *text);

// True when the option of that exact text was found in a source.
bool cmdline_option_found(const char *text);

// Forgets every found option and argument and restores every setting's
// default (tests and a repeated start-up).
void cmdline_reset();

// ---- data root ------------------------------------------------------------

// Folder whose "data/cmdline_cvo.cfg" is the bundle options file: the folder
// a test set, else $CV2_DATA_ROOT when set and not empty, else the
// executable's folder. Returns a static buffer.
const char *cmdline_data_root();

// The data-root rule of an application bundle: when a folder of exe_path
// has a name ending in ".app" (the first such folder), the folder that holds
// it ("." for a relative path starting with the bundle, "/" at the root),
// newly allocated (release with mem_free). Null when there is no such folder
// or exe_path is null.
char *cmdline_bundle_folder(const char *exe_path);

// The folder of an executable path: the bundle's folder by
// cmdline_bundle_folder; otherwise the path up to its last "/" ("." when
// there is none). out_size > 0; a result that does not fit is cut. Returns
// out.
char *cmdline_exe_folder(const char *exe_path, char *out, size_t out_size);

// ---- output requests ------------------------------------------------------

// Writes the launcher flag file (22193 bytes) to path. Returns false when the
// file cannot be created or written.
bool cmdline_write_flag_file(const char *path);

struct sexp_operator;
struct sexp_menu;
struct sexp_help_text;

// The mission-language tables that the operator reference is built from.
struct cmdline_sexp_tables {
    const sexp_operator *operators;
    int num_operators;
    const sexp_menu *categories;
    int num_categories;
    const sexp_menu *subcategories;
    int num_subcategories;
    const sexp_help_text *help_texts;
    int num_help_texts;
    int (*subcategory_of)(int op_value);  // subcategory value, or -1
};

// Where the reference finds the mission language's tables: the mission
// language installs its own from program start. Null: no tables (the
// reference is written without a category or operator).
typedef cmdline_sexp_tables (*cmdline_sexp_tables_fn)();
void cmdline_set_sexp_tables_source(cmdline_sexp_tables_fn fn);

// The tables of the mission language as they stand, from the installed
// source.
cmdline_sexp_tables cmdline_sexp_tables_current();

// Writes one operator's entry of the reference: each of its help texts, or
// its argument counts when it has none.
void cmdline_write_sexp_help(const cmdline_sexp_tables &tables, int op_index, FILE *fp);

// Writes the whole operator reference to an open text file.
void cmdline_write_sexp_reference(const cmdline_sexp_tables &tables, FILE *fp);

#endif
