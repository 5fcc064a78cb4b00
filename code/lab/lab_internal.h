/*
 * The lab's module state and the operations its source files share; only
 * the lab's own files and its tests include this header.
 *
 * Invariants:
 * - A window pointer is null exactly while that window is not open: each
 *   window's close function clears it when the window is destroyed, by its
 *   close box or with the screen.
 * - Lab_model holds one use of the model it names (or is -1); the use is
 *   given back when the model is replaced and at lab_close.
 * - Lab_ship_class and Lab_weapon_class are -1 or valid class indices.
 */
#ifndef LAB_LAB_INTERNAL_H
#define LAB_LAB_INTERNAL_H

#include "lab/lab.h"
#include "lab/skingui.h"
#include "math/vecmat.h"

struct ship_class_info;
struct weapon_class_info;

// Lab_options bits.
#define LAB_NO_ROTATION 0x1

// The render flags the lab starts with: the locked detail level, drawn
// about the auto-centre point, no nebula fog.
#define LAB_DEFAULT_RENDER_FLAGS 0x02010040u

// The value fields of the variables windows (the name field first) and the
// checkboxes of the option windows.
#define LAB_SHIP_VARIABLE_FIELDS 34
#define LAB_WEAPON_VARIABLE_FIELDS 22
#define LAB_RENDER_OPTION_BOXES 17
#define LAB_SHIP_OPTION_BOXES 31

extern GUIScreen *Lab_screen;
extern bool Lab_from_mission;
extern int Lab_model;
extern int Lab_ship_class;
extern int Lab_weapon_class;
extern int Lab_detail;
extern uint Lab_render_flags;
extern uint Lab_options;
extern matrix Lab_orient;
extern float Lab_spin_angle;  // radians, 0 to 2 pi
extern bool Lab_mouse_rotating;

extern Window *Lab_ship_tree_window;
extern Window *Lab_weapon_tree_window;
extern Window *Lab_description_window;
extern Text *Lab_description_text;
extern Window *Lab_render_options_window;
extern Window *Lab_ship_options_window;
extern Window *Lab_ship_variables_window;
extern Window *Lab_weapon_variables_window;
// Valid while their windows are open.
extern Text *Lab_ship_variable_fields[LAB_SHIP_VARIABLE_FIELDS];
extern Text *Lab_weapon_variable_fields[LAB_WEAPON_VARIABLE_FIELDS];
extern Checkbox *Lab_ship_option_boxes[LAB_SHIP_OPTION_BOXES];

// Draws the current model turning, or "Viewer off" in the bottom right
// corner when there is none (labview.cpp).
void lab_render_model(float frametime);

// The "Exit" button: back to the state below.
void lab_exit_pressed(Button *button);

// Tree item functions; each reads the tree's selected item (and its parent
// item's data): a detail level of a ship class, a weapon class, a weapon's
// tech model.
void lab_select_ship_detail(Tree *tree);
void lab_select_weapon(Tree *tree);
void lab_select_tech_model(Tree *tree);

// Toolbar buttons: each opens its window unless it is open already
// (labtrees.cpp, labvars.cpp, laboptions.cpp).
void lab_open_ship_tree(Button *button);
void lab_open_weapon_tree(Button *button);
void lab_open_description(Button *button);
void lab_open_ship_variables(Button *button);
void lab_open_weapon_variables(Button *button);
void lab_open_render_options(Button *button);
void lab_open_ship_options(Button *button);

// Show a class in an open window and bind its fields or boxes to the class
// record; nothing when the window is not open.
void lab_refresh_description(const ship_class_info *sip);
void lab_fill_ship_variables(ship_class_info *sip);
void lab_fill_weapon_variables(weapon_class_info *wip);
void lab_bind_ship_options(ship_class_info *sip);

// For tests and tools: deletes an open screen (as lab_close does) and puts every
// value of the module back to its program start.
void lab_reset_state();

#endif
