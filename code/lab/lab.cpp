// The lab's state, its screen and toolbars, the per-frame step and the three
// operations that change what the model view shows. The view itself is in
// labview.cpp, the windows in labtrees.cpp, labvars.cpp and laboptions.cpp.

#include "lab/lab_internal.h"

#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "io/mouse.h"
#include "model/model.h"
#include "ship/ship.h"
#include "weapon/beam.h"
#include "weapon/weapon.h"

GUIScreen *Lab_screen = nullptr;
bool Lab_from_mission = false;
int Lab_model = -1;
int Lab_ship_class = -1;
int Lab_weapon_class = -1;
int Lab_detail = 0;
uint Lab_render_flags = LAB_DEFAULT_RENDER_FLAGS;
uint Lab_options = 0;
matrix Lab_orient = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
float Lab_spin_angle = 0.0f;
bool Lab_mouse_rotating = false;

Window *Lab_ship_tree_window = nullptr;
Window *Lab_weapon_tree_window = nullptr;
Window *Lab_description_window = nullptr;
Text *Lab_description_text = nullptr;
Window *Lab_render_options_window = nullptr;
Window *Lab_ship_options_window = nullptr;
Window *Lab_ship_variables_window = nullptr;
Window *Lab_weapon_variables_window = nullptr;
Text *Lab_ship_variable_fields[LAB_SHIP_VARIABLE_FIELDS];
Text *Lab_weapon_variable_fields[LAB_WEAPON_VARIABLE_FIELDS];
Checkbox *Lab_ship_option_boxes[LAB_SHIP_OPTION_BOXES];

// Pixels between two toolbar buttons.
static const int LAB_BUTTON_GAP = 10;

struct lab_toolbar_button {
    const char *name;
    gui_button_fn function;
    bool in_mission;  // offered when the lab was opened from a flight
};

static const lab_toolbar_button Lab_toolbar_buttons[] = {
    {"Ship classes", lab_open_ship_tree, true},
    {"Class Description", lab_open_description, true},
    {"Render options", lab_open_render_options, false},
    {"Class options", lab_open_ship_options, true},
    {"Class variables", lab_open_ship_variables, true},
    {"Exit", lab_exit_pressed, true},
};

static const lab_toolbar_button Lab_weapon_toolbar_buttons[] = {
    {"Weapon classes", lab_open_weapon_tree, true},
    {"Weapon variables", lab_open_weapon_variables, true},
};

// A fixed window without caption bar at (x, y) holding a row of buttons,
// each 10 pixels right of the previous one.
static Window *lab_add_toolbar(const char *name, int x, int y, const lab_toolbar_button *buttons, int count)
{
    Window *bar = static_cast<Window *>(
        Lab_screen->add(new Window(name, x, y, -1, -1, GUI_STYLE_VARIANT | GUI_STYLE_FIXED_POSITION)));
    if (!bar) {
        return nullptr;
    }
    int next_x = 0;
    for (int i = 0; i < count; i++) {
        if (Lab_from_mission && !buttons[i].in_mission) {
            continue;
        }
        const GUIObject *button =
            bar->add_child(new Button(buttons[i].name, next_x, 0, buttons[i].function, -1, -1, 0));
        if (button) {
            next_x += button->rect.x2 - button->rect.x1 + LAB_BUTTON_GAP;
        }
    }
    return bar;
}

void lab_init()
{
    Lab_from_mission = gameseq_get_previous_state() == GS_STATE_GAME_PLAY;
    beam_pause_sounds();

    // Classes chosen on an earlier visit, while the tables still hold them.
    if (Lab_ship_class >= Num_ship_classes) {
        Lab_ship_class = -1;
    }
    if (Lab_weapon_class >= Num_weapon_types) {
        Lab_weapon_class = -1;
    }
    if (Lab_ship_class != -1) {
        Lab_model = model_load(Ship_classes[Lab_ship_class].model_file, 0, nullptr, 1);
    }

    Lab_screen = Gui_root.add_screen(new GUIScreen("Lab"));
    Window *bar = lab_add_toolbar("Toolbar", 0, 0, Lab_toolbar_buttons,
                                  (int)(sizeof(Lab_toolbar_buttons) / sizeof(Lab_toolbar_buttons[0])));
    const int bar_height = bar ? bar->rect.y2 - bar->rect.y1 : 0;
    lab_add_toolbar("Weapons toolbar", 0, bar_height, Lab_weapon_toolbar_buttons,
                    (int)(sizeof(Lab_weapon_toolbar_buttons) / sizeof(Lab_weapon_toolbar_buttons[0])));
}

void lab_do_frame(float frametime)
{
    gr_screen.gf_clear();
    if (Lab_from_mission) {
        vec3d eye_pos;
        matrix eye_orient;
        game_compute_view_eye(&eye_pos, &eye_orient);
        game_render_frame(&eye_pos, &eye_orient);
    } else {
        lab_render_model(frametime);
    }

    const int gui_result = Gui_root.frame(frametime, !Lab_mouse_rotating, false);
    // A press over empty space turns the model until it is released, even
    // when the pointer passes over a window meanwhile.
    Lab_mouse_rotating = gui_result == GUI_HANDLED && mouse_down(MOUSE_LEFT_BUTTON);

    gr_flip();
}

void lab_close()
{
    // The windows go with the screen; their close functions clear the
    // window pointers.
    delete Lab_screen;
    Lab_screen = nullptr;

    if (Lab_model != -1) {
        model_page_out_textures(Lab_model, false);
        // Every visit takes a use of the model: give it back.
        model_unload(Lab_model);
        Lab_model = -1;
    }
    Lab_mouse_rotating = false;

    beam_unpause_sounds();
    game_flush_input();
}

void lab_exit_pressed(Button *)
{
    gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
}

// Gives back the shown model and loads the file in its place (-1 when it
// cannot be read: the view then shows "Viewer off").
static void lab_replace_model(const char *filename)
{
    if (Lab_model != -1) {
        model_page_out_textures(Lab_model, false);
        model_unload(Lab_model);
    }
    Lab_model = model_load(filename, 0, nullptr, 0);
}

// The chosen item of a tree, or null.
static const TreeItem *lab_chosen_item(const Tree *tree)
{
    return tree ? tree->selected_item : nullptr;
}

void lab_select_ship_detail(Tree *tree)
{
    const TreeItem *item = lab_chosen_item(tree);
    if (!item || !item->parent_item) {
        return;
    }
    const int ship_class = item->parent_item->data;
    const int level = item->data;
    if (ship_class < 0 || ship_class >= Num_ship_classes || level < 0 || level >= MAX_SHIP_DETAIL_LEVELS) {
        return;
    }
    ship_class_info *sip = &Ship_classes[ship_class];
    lab_replace_model(sip->model_file);
    Lab_detail = level;
    Lab_ship_class = ship_class;

    if (Lab_description_window && Lab_description_text) {
        lab_refresh_description(sip);
    }
    if (Lab_ship_options_window) {
        lab_bind_ship_options(sip);
    }
    if (Lab_ship_variables_window) {
        lab_fill_ship_variables(sip);
    }
}

void lab_select_weapon(Tree *tree)
{
    const TreeItem *item = lab_chosen_item(tree);
    if (!item || item->data < 0 || item->data >= Num_weapon_types) {
        return;
    }
    Lab_weapon_class = item->data;
    weapon_class_info *wip = &Weapon_classes[Lab_weapon_class];
    // A weapon drawn as a bitmap leaves the view as it is.
    if (wip->render_type == WEAPON_RENDER_MODEL) {
        lab_replace_model(wip->model_name);
        Lab_detail = 0;
        Lab_ship_class = -1;
    }
    if (Lab_weapon_variables_window) {
        lab_fill_weapon_variables(wip);
    }
}

void lab_select_tech_model(Tree *tree)
{
    const TreeItem *item = lab_chosen_item(tree);
    if (!item || !item->parent_item) {
        return;
    }
    const int weapon_class = item->parent_item->data;
    if (weapon_class < 0 || weapon_class >= Num_weapon_types || item->data < 0
        || item->data >= MAX_SHIP_DETAIL_LEVELS) {
        return;
    }
    lab_replace_model(Weapon_classes[weapon_class].tech_model_name);
    Lab_detail = item->data;
    Lab_ship_class = -1;
}

void lab_reset_state()
{
    if (Lab_screen || Lab_model != -1) {
        lab_close();
    }
    Lab_from_mission = false;
    Lab_model = -1;
    Lab_ship_class = -1;
    Lab_weapon_class = -1;
    Lab_detail = 0;
    Lab_render_flags = LAB_DEFAULT_RENDER_FLAGS;
    Lab_options = 0;
    Lab_orient = vmd_identity_matrix;
    Lab_spin_angle = 0.0f;
    Lab_mouse_rotating = false;
}
