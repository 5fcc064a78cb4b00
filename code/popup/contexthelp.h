/*
 * Context help overlays: per screen that offers help, a dimmed picture of
 * white-on-black labels, bracket images and yellow polylines pointing at the
 * screen's controls, laid over the screen after its own gadgets. The layout
 * of all 16 overlays for both interface resolutions is read from "help.tbl"
 * at start-up; every overlay stays loaded until exit.
 *
 * Invariants callers rely on:
 * - Ids outside 0 .. MAX_HELP_OVERLAYS - 1 are refused by every entry point
 *   (inactive, nothing drawn, nothing changed).
 * - Counts never exceed the tables: at most HELP_MAX_ITEM elements of each
 *   kind and HELP_MAX_PLINE_VERTICES vertices per polyline; a missing
 *   section gives an empty overlay.
 * - Main thread only.
 */
#ifndef POPUP_CONTEXTHELP_H
#define POPUP_CONTEXTHELP_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"
#include "math/vecmat.h"

// Overlay ids.
#define HELP_SHIP 0
#define HELP_WEAPON 1
#define HELP_BRIEFING 2
#define HELP_MAIN 3
#define HELP_BARRACKS 4
#define HELP_CONTROL 5
#define HELP_DEBRIEF 6
#define HELP_MULTICREATE 7
#define HELP_MULTISTART 8
#define HELP_MULTIJOIN 9
#define HELP_MAIN2 10
#define HELP_HOTKEY 11
#define HELP_CAMPAIGN 12
#define HELP_SIMULATOR 13
#define HELP_TECH 14
#define HELP_COMMAND 15
#define MAX_HELP_OVERLAYS 16

#define HELP_MAX_ITEM 50
#define HELP_MAX_PLINE_VERTICES 21
#define HELP_MAX_STRING_LENGTH 128
#define HELP_NUM_RES 2

// The dimming tint (also used by the multiplayer options tab).
#define HELP_TINT_R 34
#define HELP_TINT_G 34
#define HELP_TINT_B 34
#define HELP_TINT_ALPHA 168

struct help_polyline {
    vec3d vtx[HELP_MAX_PLINE_VERTICES];
    vec3d *pvtx[HELP_MAX_PLINE_VERTICES];  // pvtx[i] points at vtx[i]
    int vtx_count;  // set in the 640x480 record only
};

struct help_label {
    int x_coord, y_coord;
    char *string;  // owned; set in the 640x480 record only
};

struct help_bracket {
    int x_coord, y_coord;
};

struct help_overlay_def {
    help_polyline plinelist[HELP_NUM_RES][HELP_MAX_ITEM];
    help_label textlist[HELP_NUM_RES][HELP_MAX_ITEM];
    help_bracket rbracketlist[HELP_NUM_RES][HELP_MAX_ITEM];
    help_bracket lbracketlist[HELP_NUM_RES][HELP_MAX_ITEM];
    int plinecount;
    int textcount;
    int rbracketcount;
    int lbracketcount;
};

// Once at game start: the overlay tint and brackets, and "help.tbl".
void help_overlay_init();

// Reads "help.tbl" into Help_overlay_defs (old label texts are freed). A
// missing file or one the parser abandons leaves every overlay empty.
void help_overlay_parse_table();

// Non-zero (the overlay's bit) while overlay id is on.
int help_overlay_active(int overlay_id);

// state >= 1 switches overlay id on and makes it Help_overlay_last_on;
// state <= 0 switches it off.
void help_overlay_set_state(int overlay_id, int state);

// Every overlay stays loaded from start-up to exit: these do nothing.
void help_overlay_load(int overlay_id);
void help_overlay_unload(int overlay_id);

// Draws overlay id over the screen when it is on; else nothing.
void help_overlay_maybe_blit(int overlay_id);

// The help request of the current game state (F1 and the help buttons).
void launch_context_help();

// Frees the label texts of every overlay (at exit).
void help_overlay_free_texts();

#endif
