/*
 * The mission language: its operator table, the menus that group the
 * operators and the operators' help texts.
 *
 * Operator values are unique; bits 8 to 11 (value & 0xf00) give an operator's
 * category. A category's menu value uses only those bits; a submenu's value
 * holds its category's bits plus its own low bits.
 */
#ifndef PARSE_SEXP_H
#define PARSE_SEXP_H

// One row of the operator table.
struct sexp_operator {
    const char *text;  // the operator's name as written in formulas
    int value;
    int min;  // least number of arguments
    int max;  // greatest number of arguments; 0x7fffffff means no limit
};

// One menu or submenu: its name and value.
struct sexp_menu {
    const char *name;
    int value;
};

// One help text; an operator may have several.
struct sexp_help_text {
    int value;  // operator value
    const char *text;
};

extern sexp_operator Sexp_operators[];
extern int Num_sexp_operators;
extern sexp_menu Sexp_operator_menus[];
extern int Num_sexp_operator_menus;
extern sexp_menu Sexp_change_submenus[];
extern int Num_sexp_change_submenus;
extern sexp_help_text Sexp_help_texts[];
extern int Num_sexp_help_texts;

// The submenu value of a Change operator; -1 for every other operator value.
int sexp_operator_submenu(int op_value);

// Reads a double-quoted string at the text parser's position: steps over the
// opening quote, copies up to the closing quote (at most size - 1 characters,
// a longer text is cut with the "Token too long" warning), terminates the
// copy and leaves the position behind the closing quote. An unclosed string
// ends at the end of its line (position on the newline, with a warning).
// Returns the number of characters stored.
int sexp_read_quoted_string(char *dest, int size);

// Level close of the mission language's sounds.
void sexp_sound_level_close();

struct ship_subsys;

// The training context that the training operators set and the game loop
// keeps current every frame (game_track_player_status).
#define TRAINING_CONTEXT_SPEED 0x1
#define TRAINING_CONTEXT_FLY_PATH 0x2
struct training_context {
    int flags;           // TRAINING_CONTEXT_ bits
    int path;            // waypoint path to fly
    float distance;      // how near a waypoint counts as reached
    int goal_waypoint;   // next waypoint to reach
    int at_waypoint;     // waypoint last reached, -1 none
    int speed_min;
    int speed_max;
    int speed_in_range;  // 1 while the forward speed lies in the range
    int speed_since;     // timestamp at which it came into the range
};
extern training_context Training_context;

// Marker of a tracker value that was never set; it equals no real value.
#define SEXP_UNINITIALIZED 0x7f8e6d9c

// The player's target, targeted subsystem and missile lock as last seen, with
// the ticker values at which they last changed.
extern int Sexp_player_target;
extern ship_subsys *Sexp_player_target_subsys;
extern int Sexp_player_target_stamp;
extern int Sexp_player_lock;
extern int Sexp_player_lock_stamp;

#endif
