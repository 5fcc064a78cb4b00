// The lab's class trees (ship classes by species with their detail levels,
// weapon classes by kind with their tech models) and the description window
// of the chosen ship class. The trees are built from the tables as they are
// when the window opens.

#include "lab/lab_internal.h"

#include "graphics/2d.h"
#include "ship/ship.h"
#include "species_defs/species_defs.h"
#include "weapon/weapon.h"

#include <cstdio>
#include <vector>

// Where both tree windows open.
static const int LAB_TREE_WINDOW_X = 50;
static const int LAB_TREE_WINDOW_Y = 50;
// The description window keeps this far from the right and bottom edges.
static const int LAB_DESCRIPTION_MARGIN = 50;

static void lab_ship_tree_closed(GUIObject *)
{
    Lab_ship_tree_window = nullptr;
}

static void lab_weapon_tree_closed(GUIObject *)
{
    Lab_weapon_tree_window = nullptr;
}

static void lab_description_closed(GUIObject *)
{
    Lab_description_window = nullptr;
    Lab_description_text = nullptr;
}

// Deletes the categories that received no class and lays the tree out anew.
static void lab_remove_empty_categories(Tree *tree, const std::vector<TreeItem *> &categories)
{
    for (TreeItem *category : categories) {
        if (!category->first_child_item()) {
            delete category;
        }
    }
    tree->OnRefreshSize();
}

// A window at the trees' place holding an empty tree; null when the screen
// refused the window.
static Tree *lab_add_tree_window(const char *window_name, const char *tree_name, Window **window,
                                 gui_close_fn on_close)
{
    *window = static_cast<Window *>(
        Lab_screen->add(new Window(window_name, LAB_TREE_WINDOW_X, LAB_TREE_WINDOW_Y, -1, -1, 0)));
    if (!*window) {
        return nullptr;
    }
    (*window)->on_close = on_close;
    return static_cast<Tree *>((*window)->add_child(new Tree(tree_name, 0, 0, 0, -1, -1, 0)));
}

void lab_open_ship_tree(Button *)
{
    if (Lab_ship_tree_window || !Lab_screen) {
        return;
    }
    Tree *tree = lab_add_tree_window("Ship classes", "Ship tree", &Lab_ship_tree_window, lab_ship_tree_closed);
    if (!tree) {
        return;
    }

    std::vector<TreeItem *> categories;
    for (const species_info &species : Species) {
        categories.push_back(tree->add_item(nullptr, species.species_name, 0, false, nullptr));
    }
    TreeItem *other = tree->add_item(nullptr, "Other", 0, false, nullptr);
    categories.push_back(other);

    for (int i = 0; i < Num_ship_classes; i++) {
        const ship_class_info *sip = &Ship_classes[i];
        // A class of no known species is listed under "Other".
        TreeItem *category = sip->species >= 0 && sip->species < (int)Species.size() ? categories[sip->species] : other;
        TreeItem *class_item = tree->add_item(category, sip->name, i, false, nullptr);
        const int levels = sip->detail_count < MAX_SHIP_DETAIL_LEVELS ? sip->detail_count : MAX_SHIP_DETAIL_LEVELS;
        for (int level = 0; level < levels; level++) {
            char item_name[16];
            snprintf(item_name, sizeof(item_name), "LOD %d", level);
            tree->add_item(class_item, item_name, level, false, lab_select_ship_detail);
        }
    }
    lab_remove_empty_categories(tree, categories);
}

void lab_open_weapon_tree(Button *)
{
    if (Lab_weapon_tree_window || !Lab_screen) {
        return;
    }
    Tree *tree =
        lab_add_tree_window("Weapon classes", "Weapon tree", &Lab_weapon_tree_window, lab_weapon_tree_closed);
    if (!tree) {
        return;
    }

    std::vector<TreeItem *> categories;
    for (int i = 0; i < Num_weapon_subtypes; i++) {
        categories.push_back(tree->add_item(nullptr, Weapon_subtype_names[i], 0, false, nullptr));
    }

    for (int i = 0; i < Num_weapon_types; i++) {
        const weapon_class_info *wip = &Weapon_classes[i];
        if (wip->subtype == -1) {
            continue;
        }
        if (wip->subtype < 0 || wip->subtype >= Num_weapon_subtypes) {
            Warning("Invalid weapon subtype found on weapon %s", wip->name);
            continue;
        }
        // A beam is listed with the beams whatever its subtype says.
        TreeItem *category = (wip->flags & WCF_BEAM) ? categories[WEAPON_SUBTYPE_BEAM] : categories[wip->subtype];
        TreeItem *class_item = tree->add_item(category, wip->name, i, false, lab_select_weapon);
        if (wip->tech_model_name[0]) {
            tree->add_item(class_item, "Tech Model", 0, false, lab_select_tech_model);
        }
    }
    lab_remove_empty_categories(tree, categories);
}

void lab_refresh_description(const ship_class_info *sip)
{
    if (!Lab_description_window || !Lab_description_text || !sip) {
        return;
    }
    Lab_description_window->caption = sip->name;
    // A class without a tech description shows an empty text.
    Lab_description_text->set_text(sip->tech_description ? sip->tech_description : "");
}

void lab_open_description(Button *)
{
    if (Lab_description_window || !Lab_screen) {
        return;
    }
    const int w = gr_screen.max_w / 3;
    const int h = gr_screen.max_h / 6;
    Lab_description_window = static_cast<Window *>(
        Lab_screen->add(new Window("Description", gr_screen.max_w - w - LAB_DESCRIPTION_MARGIN,
                                   gr_screen.max_h - h - LAB_DESCRIPTION_MARGIN, w, h, 0)));
    if (!Lab_description_window) {
        return;
    }
    Lab_description_window->on_close = lab_description_closed;
    Lab_description_text = static_cast<Text *>(
        Lab_description_window->add_child(new Text("Description Text", "No ship selected.", 0, 0, -1, -1, 0)));
    if (Lab_ship_class != -1) {
        lab_refresh_description(&Ship_classes[Lab_ship_class]);
    }
}
