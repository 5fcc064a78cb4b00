// The lab headless on the GUI kit's fixture with tables and models of our
// own: entered and left through the state machine, driven by scripted clicks
// and keys as the main loop runs it. The toolbars and their buttons, the
// class trees, the model view (camera, rotation, mouse turn, detail level),
// the description window, the variables windows editing the loaded class
// records, the option windows' checkboxes, the skin of "interface.tbl", and
// the model's use count over a visit.
#include "lab_fixture.h"

#include "cmdline/cmdline.h"
#include "globalincs/frameclock.h"
#include "graphics/font.h"
#include "hud/hudshield.h"
#include "object/object.h"
#include "ai/ai.h"
#include "render/3d.h"
#include "ship/armor.h"
#include "ship/shiptype.h"
#include "species_defs/species_defs.h"
#include "support/recording_renderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

using labtest::children_in_order;
using labtest::LabTest;

const float TWO_PI = 6.28318530717958647692f;

int height_of(const GUIObject *o)
{
    return o->rect.y2 - o->rect.y1;
}

// Moves a window so that the widget lies at y 240: the lab's columns of
// fields and boxes are taller than the 640x480 screen, and a window is
// dragged by its caption no further up than the top of the screen.
void bring_within_reach(Window *window, const GUIObject *widget)
{
    // Only y changes: a widget at y 900 moves the window by -660. The widget's own rectangle moves
    // along with it, so clicks made afterwards use the new place without further sums.
    window->move_all(0, 240 - widget->rect.y1);
}

// ------------------------------------------------------------ the screen

TEST_F(LabTest, FromTheHallTheLabHasFiveButtonsAndExitAndShowsViewerOffUntilExitLeavesIt)
{
    enter_lab();
    EXPECT_EQ(Lab_screen->name, "Lab");
    EXPECT_EQ(Gui_root.first_screen(), Lab_screen);
    EXPECT_FALSE(Lab_from_mission);

    GUIObject *bar = top("Toolbar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->type, GUI_TYPE_WINDOW);
    // Only the two top bits are compared and the other style bits are left open. The cast makes
    // the value unsigned before the mask with bit 31 is applied.
    EXPECT_EQ((unsigned)bar->style & 0xC0000000u, 0xC0000000u);
    EXPECT_EQ(bar->rect.x1, 0);
    EXPECT_EQ(bar->rect.y1, 0);
    // The names stand in the order in which the buttons were added, which is also their order from
    // left to right.
    const std::vector<std::string> names = {"Ship classes",  "Class Description", "Render options",
                                            "Class options", "Class variables",   "Exit"};
    std::vector<GUIObject *> buttons = children_in_order(bar);
    ASSERT_EQ(buttons.size(), names.size());
    // Keeps the left edge expected for the next button. The first lies at the client area's edge
    // and each later one 10 pixels after the right edge of the one before: a first button 80 wide
    // from 0 puts the second at 90.
    int x = bar->client_rect.x1;
    for (size_t i = 0; i < names.size(); i++) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(buttons[i]->name, names[i]);
        EXPECT_EQ(buttons[i]->type, GUI_TYPE_BUTTON);
        EXPECT_EQ(buttons[i]->rect.x1, x);
        EXPECT_EQ(buttons[i]->rect.y1, bar->client_rect.y1);
        EXPECT_EQ(buttons[i]->rect.x2 - buttons[i]->rect.x1, text_w(names[i].c_str()));
        x = buttons[i]->rect.x2 + 10;
    }

    GUIObject *weapons = top("Weapons toolbar");
    ASSERT_NE(weapons, nullptr);
    EXPECT_EQ(weapons->rect.x1, 0);
    // The first toolbar starts at y 0, so its height is also the place where the second begins,
    // with no gap between them.
    EXPECT_EQ(weapons->rect.y1, bar->rect.y2 - bar->rect.y1);
    EXPECT_EQ((unsigned)weapons->style & 0xC0000000u, 0xC0000000u);
    std::vector<GUIObject *> weapon_buttons = children_in_order(weapons);
    ASSERT_EQ(weapon_buttons.size(), 2u);
    EXPECT_EQ(weapon_buttons[0]->name, "Weapon classes");
    EXPECT_EQ(weapon_buttons[1]->name, "Weapon variables");
    EXPECT_EQ(weapon_buttons[1]->rect.x1, weapon_buttons[0]->rect.x2 + 10);

    // Nothing chosen: the words in the bottom right corner, no model.
    const std::vector<uitest::DrawnText> drawn = uitest::texts_drawn_by([&] { frame(uitest::wait(10)); });
    const auto off = std::find_if(drawn.begin(), drawn.end(),
                                  [](const uitest::DrawnText &t) { return t.text == "Viewer off"; });
    // The iterator is checked before the lines below read the text's position through it.
    ASSERT_NE(off, drawn.end());
    // The text ends at the clip edge, so its left side is that edge less its width; the height is
    // handled the same way below.
    EXPECT_EQ(off->x, gr_screen.clip_right - text_w("Viewer off"));
    EXPECT_EQ(off->y, gr_screen.clip_bottom - text_h("Viewer off"));

    exit_lab();
    EXPECT_EQ(Lab_screen, nullptr);
    // The screens form a ring closed by its head. Walking it shows that the lab's screen has left
    // the GUI and not merely that Lab_screen was cleared.
    for (LinkedList *n = Gui_root.screens.next; n != &Gui_root.screens; n = n->next) {
        EXPECT_NE(static_cast<GUIScreen *>(n)->name, "Lab");
    }
}

TEST_F(LabTest, EachWindowOpensOnceWhilePressedTwiceAndAgainAfterItsCloseBox)
{
    struct row {
        const char *button;
        const char *window;
        // Holds the address of the lab's own pointer and not its value, so each check reads what
        // the last click left there.
        Window **pointer;
    };
    // The button's label and the window's name differ in places: "Class options" opens "Ship
    // options" and "Class variables" opens "Ship variables".
    const row rows[] = {
        {"Ship classes", "Ship classes", &Lab_ship_tree_window},
        {"Class Description", "Description", &Lab_description_window},
        {"Render options", "Options", &Lab_render_options_window},
        {"Class options", "Ship options", &Lab_ship_options_window},
        {"Class variables", "Ship variables", &Lab_ship_variables_window},
        {"Weapon classes", "Weapon classes", &Lab_weapon_tree_window},
        {"Weapon variables", "Weapon variables", &Lab_weapon_variables_window},
    };
    enter_lab();
    for (const row &r : rows) {
        SCOPED_TRACE(r.button);
        click(button(r.button));
        ASSERT_NE(*r.pointer, nullptr);
        Window *first = *r.pointer;
        EXPECT_EQ(first->name, r.window);
        EXPECT_EQ(first->type, GUI_TYPE_WINDOW);
        // The second press has to keep the window that is open. The pointer shows that it was not
        // replaced, and the count shows that no second one lies on the screen.
        click(button(r.button));
        EXPECT_EQ(*r.pointer, first);
        EXPECT_EQ(count_top(r.window), 1);

        // After this click the window is gone, so "first" must not be followed any more; from here
        // the checks go through the lab's pointer.
        click(first->close_rect);
        EXPECT_EQ(*r.pointer, nullptr);
        EXPECT_EQ(count_top(r.window), 0);
        // The description has a second pointer, to the text inside the window. It has to be
        // cleared with the window, or a ship chosen later would write into a deleted text.
        if (r.pointer == &Lab_description_window) {
            EXPECT_EQ(Lab_description_text, nullptr);
        }
        // The window is left open this time, so that by the end of the loop all seven are up and
        // leaving the lab has something to destroy in every row.
        click(button(r.button));
        EXPECT_NE(*r.pointer, nullptr);
        EXPECT_EQ(count_top(r.window), 1);
    }
    // Leaving the lab destroys every window and clears every pointer.
    exit_lab();
    for (const row &r : rows) {
        EXPECT_EQ(*r.pointer, nullptr) << r.window;
    }
    EXPECT_EQ(Lab_description_text, nullptr);
}

// ------------------------------------------------------------ the trees

TEST_F(LabTest, TheShipTreeListsTheSpeciesWithClassesThenOtherWithALevelPerDetailDistance)
{
    // A class of no known species goes under "Other".
    Ship_classes[ship_class("Lab Hauler")].species = 7;
    // The species is changed before the tree is opened, because the window collects the classes as
    // it is made.
    enter_lab();
    click(button("Ship classes"));
    ASSERT_NE(Lab_ship_tree_window, nullptr);
    EXPECT_EQ(Lab_ship_tree_window->rect.x1, 50);
    EXPECT_EQ(Lab_ship_tree_window->rect.y1, 50);
    Tree *tree = tree_of(Lab_ship_tree_window);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->name, "Ship tree");

    // Delta has no class.
    EXPECT_EQ(item_names(&tree->items), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Other"}));
    EXPECT_EQ(item_names(item(tree, {"Alpha"})), (std::vector<std::string>{"Lab Fighter"}));
    EXPECT_EQ(item_names(item(tree, {"Beta"})), (std::vector<std::string>{"Lab Carrier"}));
    EXPECT_EQ(item_names(item(tree, {"Gamma"})), (std::vector<std::string>{"Lab Cruiser"}));
    EXPECT_EQ(item_names(item(tree, {"Other"})), (std::vector<std::string>{"Lab Hauler"}));
    // The number of levels follows the detail distances in the table: three for the fighter, two
    // for the carrier and one for the cruiser. The model's own count of three plays no part.
    EXPECT_EQ(item_names(item(tree, {"Alpha", "Lab Fighter"})),
              (std::vector<std::string>{"LOD 0", "LOD 1", "LOD 2"}));
    EXPECT_EQ(item_names(item(tree, {"Beta", "Lab Carrier"})), (std::vector<std::string>{"LOD 0", "LOD 1"}));
    EXPECT_EQ(item_names(item(tree, {"Gamma", "Lab Cruiser"})), (std::vector<std::string>{"LOD 0"}));

    const TreeItem *fighter = item(tree, {"Alpha", "Lab Fighter"});
    // A class item carries the class index and has no function, so clicking it only opens it. The
    // items that act are the levels below it.
    EXPECT_EQ(fighter->data, ship_class("Lab Fighter"));
    EXPECT_EQ(fighter->function, nullptr);
    const TreeItem *lod2 = item(tree, {"Alpha", "Lab Fighter", "LOD 2"});
    // A level item holds the level alone. The class index is found one step up, on its parent.
    EXPECT_EQ(lod2->data, 2);
    EXPECT_EQ(lod2->function, lab_select_ship_detail);
    EXPECT_EQ(item(tree, {"Alpha"})->function, nullptr);
}

TEST_F(LabTest, TheWeaponTreeListsTheKindsWithClassesAndATechModelItemOnlyWhereTheClassHasOne)
{
    const int laser = weapon_class("Lab Laser");
    const int beam = weapon_class("Lab Beam");
    enter_lab();
    // Without the laser and the beam the two categories would go.
    Weapon_classes[laser].subtype = -1;
    // Subtype 5 names no kind: the class is warned about and left out even though it has the beam
    // flag. Subtype -1 leaves the laser out without a warning.
    Weapon_classes[beam].subtype = 5;
    // Clears what reading the tables and entering the lab may have recorded, so the count below
    // covers the building of the tree alone.
    warnings_.clear();
    click(button("Weapon classes"));
    ASSERT_NE(Lab_weapon_tree_window, nullptr);
    Tree *tree = tree_of(Lab_weapon_tree_window);
    EXPECT_EQ(tree->name, "Weapon tree");
    EXPECT_EQ(warnings_.count("Invalid weapon subtype found on weapon Lab Beam"), 1) << warnings_.joined();
    EXPECT_FALSE(warnings_.contains("Lab Laser")) << warnings_.joined();
    // Laser has no class left; the missile with the beam flag keeps "Beam".
    EXPECT_EQ(item_names(&tree->items), (std::vector<std::string>{"Missile", "Beam"}));
    EXPECT_EQ(item_names(item(tree, {"Missile"})), (std::vector<std::string>{"Lab Missile", "Lab Torpedo"}));
    EXPECT_EQ(item_names(item(tree, {"Beam"})), (std::vector<std::string>{"Lab Beam Missile"}));
    EXPECT_EQ(item_names(item(tree, {"Missile", "Lab Missile"})), (std::vector<std::string>{"Tech Model"}));
    // "Lab Torpedo" is drawn as a model but names no tech model, so it has no child item; being
    // drawn as a model is not enough.
    EXPECT_TRUE(item_names(item(tree, {"Missile", "Lab Torpedo"})).empty());
    const TreeItem *missile = item(tree, {"Missile", "Lab Missile"});
    EXPECT_EQ(missile->data, weapon_class("Lab Missile"));
    EXPECT_EQ(missile->function, lab_select_weapon);
    const TreeItem *tech = item(tree, {"Missile", "Lab Missile", "Tech Model"});
    // The data is 0 and not the class index, so the class has to be taken from the parent item.
    EXPECT_EQ(tech->data, 0);
    EXPECT_EQ(tech->function, lab_select_tech_model);

    // Reopened with the classes as read: all three kinds.
    click(Lab_weapon_tree_window->close_rect);
    // The subtypes are put back while the window is closed; opening it builds the tree anew from
    // the records.
    Weapon_classes[laser].subtype = WEAPON_SUBTYPE_PRIMARY;
    Weapon_classes[beam].subtype = WEAPON_SUBTYPE_BEAM;
    click(button("Weapon classes"));
    tree = tree_of(Lab_weapon_tree_window);
    EXPECT_EQ(item_names(&tree->items), (std::vector<std::string>{"Laser", "Missile", "Beam"}));
    // In class order: the tables list the beams before the missiles.
    ASSERT_LT(weapon_class("Lab Beam"), weapon_class("Lab Beam Missile"));
    EXPECT_EQ(item_names(item(tree, {"Beam"})), (std::vector<std::string>{"Lab Beam", "Lab Beam Missile"}));
}

// ------------------------------------------------------------ the view

TEST_F(LabTest, ADetailLevelChosenInTheTreeIsDrawnFromTheClassesCloseUpCameraUnderOneLight)
{
    enter_lab();
    choose_ship("Lab Fighter", 1);
    const int fighter = ship_class("Lab Fighter");
    EXPECT_EQ(Lab_ship_class, fighter);
    EXPECT_EQ(Lab_detail, 1);
    ASSERT_GE(Lab_model, 0);
    EXPECT_STREQ(model_get_polymodel(Lab_model)->filename, "labship.tof");

    // Clearing the record here makes the counts below those of a single frame.
    recording_renderer::clear();
    frame(uitest::wait(10));
    EXPECT_EQ(model_render_get_detail_level(), 1);
    const ship_class_info &sip = Ship_classes[fighter];
    // The eye is the fighter's "$Closeup_pos: 0.0, 1.0, -30" taken as it stands. The zoom is not:
    // 0.5 from the table is multiplied by 1.3 and gives 0.65.
    EXPECT_FLOAT_EQ(r3d_eye_position.z, -30.0f);
    EXPECT_FLOAT_EQ(r3d_eye_position.y, 1.0f);
    EXPECT_FLOAT_EQ(r3d_zoom, sip.closeup_zoom * 1.3f);
    const recorded_call *projection = recording_renderer::last("gf_set_projection");
    // The recorder gives null if the call was not made, so this must stop the test before the
    // arguments are read.
    ASSERT_NE(projection, nullptr);
    EXPECT_FLOAT_EQ((float)projection->args[0], r3d_fov);
    EXPECT_FLOAT_EQ((float)projection->args[1], gr_screen.clip_aspect);
    EXPECT_FLOAT_EQ((float)projection->args[2], 1.0f);
    // A projection or view that is set has to be ended once in the same frame, or it would carry
    // over into what is drawn next.
    EXPECT_EQ(recording_renderer::count("gf_end_projection"), 1);
    EXPECT_EQ(recording_renderer::count("gf_end_view"), 1);

    // The close-up zoom is read again every frame.
    Ship_classes[fighter].closeup_zoom = 0.9f;
    frame(uitest::wait(10));
    // The record was changed after the class had been chosen, so 0.9 * 1.3 = 1.17 shows that the
    // lab keeps no copy of the zoom.
    EXPECT_FLOAT_EQ(r3d_zoom, 0.9f * 1.3f);

    // Without hardware transforms no projection is set.
    Cmdline_nohtl = 1;
    recording_renderer::clear();
    frame(uitest::wait(10));
    // The switch is global, so it goes back right after the frame and before the checks.
    Cmdline_nohtl = 0;
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), 0);
    EXPECT_EQ(recording_renderer::count("gf_set_view"), 0);
}

TEST_F(LabTest, TheModelTurnsOnceInAPeriodSetByTheClassesTypeFlags)
{
    struct row {
        const char *ship;
        float period_s;
    };
    // The periods are products of 5.2 seconds: the cruiser takes 1.7 times as long (8.84), the
    // carrier with its capital flag 3 times (15.6), and the hauler, being freighter and capital at
    // once, gets both factors: 5.2 * 1.7 * 3 = 26.52.
    const row rows[] = {{"Lab Fighter", 5.2f}, {"Lab Cruiser", 8.84f}, {"Lab Carrier", 15.6f}, {"Lab Hauler", 26.52f}};
    enter_lab();
    for (const row &r : rows) {
        SCOPED_TRACE(r.ship);
        choose_ship(r.ship);
        // Taken after the choice, because the frames spent on clicking through the tree turn the
        // model as well.
        const float before = Lab_spin_angle;
        frame(uitest::wait(50));
        float turned = Lab_spin_angle - before;
        // The angle starts over after a full turn. Going from 6.25 to 0.03 gives -6.22, and adding
        // a turn makes it the 0.06 that was really covered.
        if (turned < 0.0f) {
            turned += TWO_PI;
        }
        // The expected turn uses the frame time the game measured and not the 50 ms asked for. At
        // 50 ms the fighter would turn 0.05 * 6.283 / 5.2, about 0.06 radians.
        EXPECT_NEAR(turned, flFrametime * TWO_PI / r.period_s, 1e-4f);
        // The orientation is rebuilt from the angle: tilted, then turned.
        matrix want;
        const angles tilt = {-0.6f, 0.0f, 0.0f};
        matrix_from_angles(&want, &tilt);
        const angles heading = {0.0f, 0.0f, Lab_spin_angle};
        matrix_rotate_by_angles(&want, &heading);
        EXPECT_NEAR(Lab_orient.fvec.x, want.fvec.x, 1e-5f);
        EXPECT_NEAR(Lab_orient.fvec.z, want.fvec.z, 1e-5f);
        EXPECT_NEAR(Lab_orient.uvec.y, want.uvec.y, 1e-5f);
    }
    // Checking "CAPITAL" for the fighter slows it three times from the next
    // frame.
    choose_ship("Lab Fighter");
    click(button("Class options"));
    // The box is bound to the class chosen just before, even though the options window was opened
    // after the choice.
    click_box(static_cast<Checkbox *>(child(Lab_ship_options_window, "CAPITAL")));
    EXPECT_TRUE(Ship_classes[ship_class("Lab Fighter")].flags & SCF_CAPITAL);
    const float before = Lab_spin_angle;
    frame(uitest::wait(50));
    EXPECT_NEAR(Lab_spin_angle - before, flFrametime * TWO_PI / 15.6f, 1e-4f);
}

TEST_F(LabTest, APressOverEmptySpaceTurnsTheModelByHandWhileTheGuiGetsNoEvents)
{
    enter_lab();
    choose_ship("Lab Fighter");
    // The tree window is closed first so that it cannot take the press meant for empty space.
    click(Lab_ship_tree_window->close_rect);
    frames(2);
    // A copy, since Lab_orient itself goes on changing with every frame.
    const matrix automatic = Lab_orient;

    // Pressed over empty space: the mouse turns the model.
    frame(uitest::at(320, 300));
    frame(uitest::press_at(320, 300));
    EXPECT_TRUE(Lab_mouse_rotating);
    // The button stays down in these frames, so the movement between them is what turns the model.
    frame(uitest::at(360, 320));
    frame(uitest::at(400, 340));
    EXPECT_TRUE(Lab_mouse_rotating);
    const matrix turned = Lab_orient;
    EXPECT_GT(std::fabs(turned.fvec.x - automatic.fvec.x) + std::fabs(turned.fvec.y - automatic.fvec.y), 0.05f);

    // Passing over a button and releasing there reaches no button.
    Button *description = button("Class Description");
    // The middle of the button, where a release would count as a click on it if the GUI were given
    // the event.
    const int bx = (description->rect.x1 + description->rect.x2) / 2;
    const int by = (description->rect.y1 + description->rect.y2) / 2;
    frame(uitest::at(bx, by));
    frame(uitest::release_at(bx, by));
    EXPECT_EQ(Lab_description_window, nullptr);
    // One more frame after the release: by now turning by hand has ended, and the release must not
    // reach the button late either.
    frame(uitest::at(bx, by));
    EXPECT_FALSE(Lab_mouse_rotating);
    EXPECT_EQ(Lab_description_window, nullptr);

    // The next frame rebuilds the orientation from the automatic angle.
    frame(uitest::at(320, 300));
    // The same sums as in the rotation test: a fixed tilt of -0.6 and then the spin angle as
    // heading. Nothing of the turn made by hand may be left in the result.
    matrix want;
    const angles tilt = {-0.6f, 0.0f, 0.0f};
    matrix_from_angles(&want, &tilt);
    const angles heading = {0.0f, 0.0f, Lab_spin_angle};
    matrix_rotate_by_angles(&want, &heading);
    EXPECT_NEAR(Lab_orient.fvec.x, want.fvec.x, 1e-5f);
    EXPECT_NEAR(Lab_orient.fvec.y, want.fvec.y, 1e-5f);

    // With "No rotation" the hand-made orientation stays.
    click(button("Render options"));
    click_box(static_cast<Checkbox *>(child(Lab_render_options_window, "No rotation")));
    EXPECT_EQ(Lab_options & LAB_NO_ROTATION, (uint)LAB_NO_ROTATION);
    // The options window is closed again so that the press at (300, 420) falls on empty space and
    // starts a turn by hand.
    click(Lab_render_options_window->close_rect);
    frame(uitest::at(300, 420));
    frame(uitest::press_at(300, 420));
    frame(uitest::at(340, 440));
    frame(uitest::release_at(340, 440));
    const matrix by_hand = Lab_orient;
    // Both the angle and the orientation are noted after the release. With rotation off, five
    // further frames must leave the two of them as they are.
    const float angle = Lab_spin_angle;
    frames(5);
    EXPECT_FLOAT_EQ(Lab_spin_angle, angle);
    EXPECT_FLOAT_EQ(Lab_orient.fvec.x, by_hand.fvec.x);
    EXPECT_FLOAT_EQ(Lab_orient.fvec.z, by_hand.fvec.z);
}

TEST_F(LabTest, WeaponsAndTechModelsReplaceTheModelOrKeepIt)
{
    enter_lab();
    // Level 2 is chosen so that a level that is kept can be told from one that is set back to 0.
    choose_ship("Lab Fighter", 2);
    const int ship_model_num = Lab_model;
    click(Lab_ship_tree_window->close_rect);
    // The variables window is open throughout, so its name field shows which weapon the lab filled
    // it with after each choice.
    click(button("Weapon variables"));

    // A weapon drawn as a bitmap keeps the view but fills the window.
    choose_weapon("Lab Laser");
    EXPECT_EQ(Lab_weapon_class, weapon_class("Lab Laser"));
    // The laser has no model to show, so the ship's model, class and level stay together as they
    // were; only the weapon class changes.
    EXPECT_EQ(Lab_model, ship_model_num);
    EXPECT_EQ(Lab_ship_class, ship_class("Lab Fighter"));
    EXPECT_EQ(Lab_detail, 2);
    EXPECT_EQ(Lab_weapon_variable_fields[0]->text, "Lab Laser");

    // A weapon drawn as a model: that model at level 0 from twice the
    // largest radius that is not a thruster's, zoom 1.2.
    choose_weapon("Lab Torpedo");
    // Once a weapon's model is on view there is no ship class any more. The next visit loads its
    // model by ship class, so a class left standing here would bring the ship back.
    EXPECT_EQ(Lab_ship_class, -1);
    EXPECT_EQ(Lab_detail, 0);
    ASSERT_GE(Lab_model, 0);
    EXPECT_STREQ(model_get_polymodel(Lab_model)->filename, "labmissile.tof");
    EXPECT_EQ(Lab_weapon_variable_fields[0]->text, "Lab Torpedo");
    frame(uitest::wait(10));
    const loaded_model *pm = model_get_polymodel(Lab_model);
    // The body is looked up by name because it is the part that counts for the camera. The
    // missile's "thruster" box is larger, so a camera that took it into account would stand
    // farther away than -2 * body.
    float body = 0.0f;
    for (int i = 0; i < pm->submodel_count; i++) {
        if (!strcmp(pm->submodels[i].name, "body")) {
            body = pm->submodels[i].radius;
        }
    }
    ASSERT_GT(body, 0.0f);
    EXPECT_FLOAT_EQ(r3d_eye_position.z, -2.0f * body);
    EXPECT_FLOAT_EQ(r3d_zoom, 1.2f);

    // The tech model: shown, the weapon and its window left as they are.
    choose_ship("Lab Fighter");
    click(Lab_ship_tree_window->close_rect);
    choose_weapon("Lab Missile", true);
    // The weapon was chosen by the click on its class item on the way down to "Tech Model"; the
    // tech model itself changes only what is on view.
    EXPECT_EQ(Lab_weapon_class, weapon_class("Lab Missile"));
    EXPECT_STREQ(model_get_polymodel(Lab_model)->filename, "labmissile.tof");
    EXPECT_EQ(Lab_ship_class, -1);
    EXPECT_EQ(Lab_detail, 0);
    const int missile_class = weapon_class("Lab Missile");
    // The record loses the name while its model is still on view, so leaving the lab cannot depend
    // on finding the name there.
    Weapon_classes[missile_class].tech_model_name[0] = '\0';
    exit_lab();

    // After a weapon's model the next visit shows nothing; after a ship
    // class, that class at its level.
    enter_lab();
    EXPECT_EQ(Lab_model, -1);
    choose_ship("Lab Carrier", 1);
    exit_lab();
    // Leaving gives up the model but remembers the ship class and the level, which is what the
    // next visit loads from.
    EXPECT_EQ(Lab_model, -1);
    enter_lab();
    ASSERT_GE(Lab_model, 0);
    EXPECT_EQ(Lab_ship_class, ship_class("Lab Carrier"));
    EXPECT_EQ(Lab_detail, 1);
}

TEST_F(LabTest, AVisitGivesBackTheUseOfTheModelItTook)
{
    // A ship model some other user holds.
    const int held = model_load("labship.tof", 0, nullptr, 1);
    ASSERT_GE(held, 0);
    // The count includes the use taken above, so the checks measure only what the lab adds to it.
    const int before = use_count(held);

    enter_lab();
    choose_ship("Lab Fighter");
    // Loading a file that is already in memory gives the same model number and one more use.
    EXPECT_EQ(Lab_model, held);
    EXPECT_EQ(use_count(held), before + 1);
    // Choosing again gives the previous use back first.
    choose_ship("Lab Carrier");
    // The carrier is drawn with the same file as the fighter. If the first use were not given
    // back, the count would now be before + 2.
    EXPECT_EQ(use_count(held), before + 1);
    exit_lab();
    EXPECT_EQ(use_count(held), before);

    // The next visit loads the last class again, and gives it back too.
    for (int visit = 0; visit < 3; visit++) {
        enter_lab();
        EXPECT_EQ(use_count(held), before + 1);
        exit_lab();
        EXPECT_EQ(use_count(held), before);
    }
    // The test gives back its own use last, after the lab has returned all of its uses.
    model_unload(held);
}

// ------------------------------------------------------------ description

TEST_F(LabTest, TheDescriptionWindowSitsAboveTheBottomRightCornerAndFollowsTheShipTree)
{
    enter_lab();
    click(button("Class Description"));
    ASSERT_NE(Lab_description_window, nullptr);
    ASSERT_NE(Lab_description_text, nullptr);
    // 640x480: a third of the width, a sixth of the height, 50 pixels in.
    EXPECT_EQ(Lab_description_window->rect.x1, 640 - 213 - 50);
    // Whole-number division gives 640 / 3 = 213 and 480 / 6 = 80, so the window's corner lies at x
    // 377 and y 350.
    EXPECT_EQ(Lab_description_window->rect.y1, 480 - 80 - 50);
    EXPECT_EQ(Lab_description_window->rect.x2 - Lab_description_window->rect.x1, 213);
    EXPECT_EQ(Lab_description_window->rect.y2 - Lab_description_window->rect.y1, 80);
    EXPECT_EQ(Lab_description_window->caption, "Description");
    EXPECT_EQ(Lab_description_text->name, "Description Text");
    EXPECT_EQ(Lab_description_text->text, "No ship selected.");

    choose_ship("Lab Fighter");
    EXPECT_EQ(Lab_description_window->caption, "Lab Fighter");
    EXPECT_EQ(Lab_description_text->text, "A fighter of the lab's own.");
    // A class without a tech description shows an empty text.
    ASSERT_EQ(Ship_classes[ship_class("Lab Cruiser")].tech_description, nullptr);
    choose_ship("Lab Cruiser");
    EXPECT_EQ(Lab_description_window->caption, "Lab Cruiser");
    // The null description becomes an empty string, and the text of the fighter shown before must
    // not remain.
    EXPECT_EQ(Lab_description_text->text, "");
    // Two frames with the empty text on view show that it can be drawn as well as stored.
    frames(2);

    // A weapon leaves it; reopened, it shows the last class at once.
    click(Lab_description_window->close_rect);
    click(button("Class Description"));
    // The window was closed and made anew, so the caption comes from the class the lab remembers
    // and not from the earlier window.
    EXPECT_EQ(Lab_description_window->caption, "Lab Cruiser");
    EXPECT_EQ(Lab_description_text->text, "");
    click(Lab_ship_tree_window->close_rect);
    choose_weapon("Lab Torpedo");
    EXPECT_EQ(Lab_description_window->caption, "Lab Cruiser");
}

// ------------------------------------------------------------ variables

// The rows of a variables window after its name field: a heading (no field)
// or a label.
struct layout_row {
    bool heading;
    const char *label;
};

// The order is also the numbering of Lab_ship_variable_fields. Index 0 is the name field, and the
// rows that are not headings follow from 1: Species 1, Type 2, Density 3 and so on to 33. Moving a
// row here shifts the indices used by the edit cases.
const layout_row SHIP_ROWS[] = {
    {false, "Species"},           {false, "Type"},          {true, "Physics"},         {false, "Density"},
    {false, "Damp"},              {false, "Rotdamp"},       {false, "Max vel (x)"},    {false, "Max vel (y)"},
    {false, "Max vel (z)"},       {false, "Warp in speed"}, {false, "Warp out speed"}, {true, "Stats"},
    {false, "Shields"},           {false, "Hull"},          {false, "Subsys repair rate"}, {false, "Hull repair rate"},
    {false, "Countermeasures"},   {false, "HUD Icon"},      {true, "Power"},           {false, "Power output"},
    {false, "Max oclk speed"},    {false, "Max weapon reserve"}, {true, "Afterburner"}, {false, "Fuel"},
    {false, "Burn rate"},         {false, "Recharge rate"}, {true, "Explosion"},       {false, "Inner radius"},
    {false, "Outer radius"},      {false, "Damage"},        {false, "Blast"},          {false, "Propagates"},
    {false, "Shockwave speed"},   {false, "Shockwave count"}, {true, "Techroom"},      {false, "Closeup zoom"},
    {false, "Closeup pos (x)"},   {false, "Closeup pos (y)"}, {false, "Closeup pos (z)"},
};

// Numbered like the ship rows, with headings passed over: Subtype is 1, Mass 2 and Swarm wait 21.
// "Damage" appears twice, once as a heading and once as a field, so a label alone does not
// identify a row.
const layout_row WEAPON_ROWS[] = {
    {false, "Subtype"},      {true, "Physics"},       {false, "Mass"},          {false, "Max speed"},
    {false, "Lifetime"},     {false, "Range"},        {false, "Min Range"},     {true, "Damage"},
    {false, "Fire wait"},    {false, "Damage"},       {false, "Armor factor"},  {false, "Shield factor"},
    {false, "Subsys factor"}, {true, "Armor"},        {false, "Damage type"},   {true, "Shockwave"},
    {false, "Speed"},        {true, "Missiles"},      {false, "Turn time"},     {false, "FOV"},
    {false, "Min locktime"}, {false, "Pixels/sec"},   {false, "Catchup pixels/sec"}, {false, "Catchup pixel pen."},
    {false, "Swarm count"},  {false, "Swarm wait"},
};

// Checks the window's place and its rows in order, and that the edit
// fields are empty and unbound; the fields are those of the lab's array.
template <size_t N>
void expect_layout(Window *window, int x, const char *name_field, const layout_row (&rows)[N], Text *const *fields,
                   int field_count)
{
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->rect.x1, x);
    EXPECT_EQ(window->rect.y1, 200);
    // The positions below are measured from the client area, so the frame and caption do not enter
    // into them.
    const int cx = window->client_rect.x1, cy = window->client_rect.y1;
    const int fh = gr_get_font_height();
    std::vector<GUIObject *> kids = children_in_order(window);
    // Counts the children used up so far. Each row takes one or two, and at the end it must equal
    // their number, so an extra widget is noticed.
    size_t k = 0;
    ASSERT_GT(kids.size(), 0u);
    GUIObject *name = kids[k++];
    EXPECT_EQ(name->name, name_field);
    EXPECT_EQ(name, fields[0]);
    EXPECT_EQ(static_cast<Text *>(name)->text, "<None>");
    // The fields start at 160: a label is 150 wide and a gap of 10 follows it.
    EXPECT_EQ(name->rect.x1, cx + 160);
    EXPECT_EQ(name->rect.y1, cy);
    EXPECT_EQ(name->rect.x2 - name->rect.x1, 100);
    EXPECT_EQ(height_of(name), 12);
    EXPECT_EQ(name->style & GUI_STYLE_VARIANT, 0);
    // The lower edge of the last row, counted from the top of the client area. The name field is
    // 12 high. Species then starts at 17 and ends at 29, Type starts at 34 and ends at 46, and the
    // Physics heading starts at 61.
    int bottom = 12;
    // Starts at 1, since index 0 is the name field checked above.
    int field = 1;
    for (const layout_row &r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_LT(k, kids.size());
        if (r.heading) {
            GUIObject *h = kids[k++];
            EXPECT_EQ(h->name, r.label);
            EXPECT_EQ(static_cast<Text *>(h)->text, r.label);
            EXPECT_EQ(h->rect.x1, cx + 80);
            EXPECT_EQ(h->rect.y1, cy + bottom + 15);
            EXPECT_EQ(h->rect.x2 - h->rect.x1, 100);
            EXPECT_EQ(height_of(h), fh);
            bottom = bottom + 15 + fh;
            continue;
        }
        // A row that is no heading consists of two widgets added one after the other, so both must
        // still be there.
        ASSERT_LT(k + 1, kids.size());
        GUIObject *label = kids[k++];
        GUIObject *edit = kids[k++];
        const int y = cy + bottom + 5;
        EXPECT_EQ(label->name, r.label);
        EXPECT_EQ(static_cast<Text *>(label)->text, r.label);
        EXPECT_EQ(label->rect.x1, cx);
        EXPECT_EQ(label->rect.y1, y);
        EXPECT_EQ(label->rect.x2 - label->rect.x1, 150);
        // The name is the label and "Editbox" with no space between them, as in "DensityEditbox".
        EXPECT_EQ(edit->name, std::string(r.label) + "Editbox");
        EXPECT_EQ(edit->rect.x1, cx + 160);
        EXPECT_EQ(edit->rect.y1, y);
        EXPECT_EQ(edit->rect.x2 - edit->rect.x1, 100);
        EXPECT_EQ(height_of(edit), 12);
        // The edit fields carry this style bit and the name field, checked above, does not.
        EXPECT_NE(edit->style & GUI_STYLE_VARIANT, 0);
        ASSERT_LT(field, field_count);
        EXPECT_EQ(edit, fields[field]);
        field++;
        Text *t = static_cast<Text *>(edit);
        EXPECT_EQ(t->text, "");
        // With no target the field has no variable to write to, which is its state until a class
        // is chosen.
        EXPECT_EQ(t->save_target, nullptr);
        bottom = y - cy + 12;
    }
    EXPECT_EQ(k, kids.size());
    // Checks the lab's array against the rows from the other side: a field that exists in the
    // array but has no row is found here.
    EXPECT_EQ(field, field_count);
}

TEST_F(LabTest, TheVariablesWindowsLayOutTheirRowsUnderTheirHeadingsUnboundUntilAClassIsChosen)
{
    enter_lab();
    click(button("Class variables"));
    expect_layout(Lab_ship_variables_window, 640 - 285, "Ship name", SHIP_ROWS, Lab_ship_variable_fields,
                  LAB_SHIP_VARIABLE_FIELDS);
    EXPECT_EQ(Lab_ship_variables_window->name, "Ship variables");
    click(Lab_ship_variables_window->close_rect);

    click(button("Weapon variables"));
    expect_layout(Lab_weapon_variables_window, 640 - 285, "Weapon name", WEAPON_ROWS, Lab_weapon_variable_fields,
                  LAB_WEAPON_VARIABLE_FIELDS);
    EXPECT_EQ(Lab_weapon_variables_window->name, "Weapon variables");

    // Unbound: typing changes the text only.
    Text *mass = Lab_weapon_variable_fields[2];
    type_into(mass, "12");
    EXPECT_EQ(mass->text, "12");
    // No class in the tables has a mass of 12, so finding it in a record would mean that the field
    // had written somewhere.
    for (int i = 0; i < Num_weapon_types; i++) {
        EXPECT_NE(Weapon_classes[i].mass, 12.0f);
    }
}

// One edit field: a value typed and stored, and (when given) one refused.
struct edit_case {
    // Index into the lab's array of fields, where 0 is the name.
    int field;
    const char *label;
    const char *typed;
    // A double, so whole and fractional fields share one check. The values must be exact in a
    // float: 0.125 is, while 0.1 would read back as 0.100000001 and fail.
    double stored;
    const char *refused;  // null: no value lies outside the field's kind
    // Reads the record anew at each call. It holds a pointer to the class, so it shows what the
    // typing just before has stored.
    std::function<double()> read;
};

// Types each case's value and checks it in the record, then the refused
// value, which leaves the record and shows its value again.
// Each field is brought within reach first.
void run_edit_cases(Window *window, const std::vector<edit_case> &cases, Text *const *fields,
                    const std::function<void(Text *, const std::string &)> &type);

TEST_F(LabTest, EveryShipFieldStoresATypedValueInTheClassAndRefusesOneOutOfItsBounds)
{
    const int fighter = ship_class("Lab Fighter");
    ship_class_info *s = &Ship_classes[fighter];
    // The bounds come from the tables as loaded, so the cases stay right when a table grows. An
    // index field takes the last index and refuses the count: with four species it stores 3 and
    // refuses 4.
    const int species = (int)Species.size();
    const int types = (int)Ship_types.size();
    const int icons = hud_shield_icon_count();
    ASSERT_EQ(species, 4);
    ASSERT_GE(types, 2);
    ASSERT_GE(icons, 1);
    // These strings have to live as long as the cases, which keep only the pointers from c_str().
    const std::string last_species = std::to_string(species - 1), no_species = std::to_string(species);
    const std::string last_type = std::to_string(types - 1), no_type = std::to_string(types);
    const std::string last_icon = std::to_string(icons - 1), no_icon = std::to_string(icons);
    // Beyond the range of a 32-bit int, whose largest value is 2147483647. The fractional fields
    // refuse it as well.
    const char *big = "3000000000";
    // The fields from 1 to 33 appear without a gap, so each one of the window is tried.
    // Countermeasures and Propagates are tried with a negative number instead, and the icon is
    // read as an unsigned byte so that a high index does not come out negative.
    const std::vector<edit_case> cases = {
        {1, "Species", last_species.c_str(), species - 1.0, no_species.c_str(), [s] { return s->species; }},
        {2, "Type", last_type.c_str(), types - 1.0, no_type.c_str(), [s] { return s->ship_type; }},
        {3, "Density", "2.5", 2.5, big, [s] { return s->density; }},
        {4, "Damp", "0.25", 0.25, big, [s] { return s->damp; }},
        {5, "Rotdamp", "-0.5", -0.5, big, [s] { return s->rotdamp; }},
        {6, "Max vel (x)", "11", 11, big, [s] { return s->max_velocity.x; }},
        {7, "Max vel (y)", "12", 12, big, [s] { return s->max_velocity.y; }},
        {8, "Max vel (z)", "81.5", 81.5, big, [s] { return s->max_velocity.z; }},
        {9, "Warp in speed", "300", 300, big, [s] { return s->warpin_speed; }},
        {10, "Warp out speed", "301", 301, big, [s] { return s->warpout_speed; }},
        {11, "Shields", "450", 450, big, [s] { return s->max_shield_strength; }},
        {12, "Hull", "275", 275, big, [s] { return s->max_hull_strength; }},
        {13, "Subsys repair rate", "0.5", 0.5, big, [s] { return s->subsystem_repair_rate; }},
        {14, "Hull repair rate", "0.125", 0.125, big, [s] { return s->hull_repair_rate; }},
        {15, "Countermeasures", "7", 7, "-1", [s] { return s->countermeasure_count; }},
        {16, "HUD Icon", last_icon.c_str(), icons - 1.0, no_icon.c_str(), [s] { return (ubyte)s->shield_icon; }},
        {17, "Power output", "3.5", 3.5, big, [s] { return s->power_output; }},
        {18, "Max oclk speed", "95", 95, big, [s] { return s->max_overclock_speed; }},
        {19, "Max weapon reserve", "120", 120, big, [s] { return s->max_weapon_energy; }},
        {20, "Fuel", "310", 310, big, [s] { return s->afterburner_fuel; }},
        {21, "Burn rate", "55", 55, big, [s] { return s->afterburner_burn_rate; }},
        {22, "Recharge rate", "26", 26, big, [s] { return s->afterburner_recover_rate; }},
        {23, "Inner radius", "21", 21, big, [s] { return s->shockwave.inner_radius; }},
        {24, "Outer radius", "51", 51, big, [s] { return s->shockwave.outer_radius; }},
        {25, "Damage", "22", 22, big, [s] { return s->shockwave.damage; }},
        {26, "Blast", "801", 801, big, [s] { return s->shockwave.blast; }},
        {27, "Propagates", "1", 1, "-1", [s] { return s->explosion_propagates; }},
        {28, "Shockwave speed", "40", 40, big, [s] { return s->shockwave.speed; }},
        {29, "Shockwave count", "3", 3, "-2", [s] { return s->shockwave_count; }},
        {30, "Closeup zoom", "0.75", 0.75, big, [s] { return s->closeup_zoom; }},
        {31, "Closeup pos (x)", "1", 1, big, [s] { return s->closeup_position.x; }},
        {32, "Closeup pos (y)", "-2", -2, big, [s] { return s->closeup_position.y; }},
        {33, "Closeup pos (z)", "-40", -40, big, [s] { return s->closeup_position.z; }},
    };
    enter_lab();
    // The window is opened before the class is chosen, so this also shows that a choice binds
    // fields that already exist.
    click(button("Class variables"));
    choose_ship("Lab Fighter");
    click(Lab_ship_tree_window->close_rect);
    EXPECT_EQ(Lab_ship_variable_fields[0]->text, "Lab Fighter");
    run_edit_cases(Lab_ship_variables_window, cases, Lab_ship_variable_fields,
                   [this](Text *f, const std::string &t) { type_into(f, t); });

    // A ship made now carries the edited class values.
    obj_init();
    ai_level_init();
    ship_level_init();
    const int objnum = ship_create(nullptr, &vmd_zero_vector, fighter, "Edited");
    ASSERT_GE(objnum, 0);
    // The object's instance is the index of its ship record. Countermeasures and hull were set in
    // the class alone, so finding them here shows that ships are made from the edited record.
    const ship &made = Ships[obj_array[objnum].instance];
    EXPECT_EQ(made.cmeasure_count, 7);
    EXPECT_FLOAT_EQ(made.ship_max_hull_strength, 275.0f);
    EXPECT_FLOAT_EQ(obj_array[objnum].hull_strength, 275.0f);
    obj_delete(objnum);
    obj_init();

    // Another class chosen: its values shown, later edits go to it only.
    choose_ship("Lab Cruiser");
    ship_class_info *cruiser = &Ship_classes[ship_class("Lab Cruiser")];
    EXPECT_EQ(Lab_ship_variable_fields[0]->text, "Lab Cruiser");
    // Index 15 is Countermeasures. The field now has to show the cruiser's number and not the 7
    // typed for the fighter.
    EXPECT_EQ(Lab_ship_variable_fields[15]->text, std::to_string(cruiser->countermeasure_count));
    bring_within_reach(Lab_ship_variables_window, Lab_ship_variable_fields[15]);
    type_into(Lab_ship_variable_fields[15], "9");
    EXPECT_EQ(cruiser->countermeasure_count, 9);
    // The fighter keeps its 7: choosing another class moves the field's target, so the later 9
    // goes to the cruiser alone.
    EXPECT_EQ(s->countermeasure_count, 7);
}

TEST_F(LabTest, EveryWeaponFieldStoresATypedValueInTheClassAndRefusesOneOutOfItsBounds)
{
    weapon_class_info *w = &Weapon_classes[weapon_class("Lab Missile")];
    const int damage_types = (int)Damage_types.size();
    ASSERT_GE(damage_types, 2);
    const std::string last_damage = std::to_string(damage_types - 1);
    const char *big = "3000000000";
    // Three kinds of limit are tried: an index past its table (subtype 3, damage type 999), a
    // fractional value that is too large, and a count too large for 16 bits, where 32767 is stored
    // and 40000 refused. The whole-number fields with a null take negative numbers too, as -75
    // shows, and have no refused value here.
    const std::vector<edit_case> cases = {
        {1, "Subtype", "2", 2, "3", [w] { return w->subtype; }},
        {2, "Mass", "3.5", 3.5, big, [w] { return w->mass; }},
        {3, "Max speed", "190", 190, big, [w] { return w->max_speed; }},
        {4, "Lifetime", "7", 7, big, [w] { return w->lifetime; }},
        {5, "Range", "1200", 1200, big, [w] { return w->weapon_range; }},
        {6, "Min Range", "15", 15, big, [w] { return w->min_range; }},
        {7, "Fire wait", "0.5", 0.5, big, [w] { return w->fire_wait; }},
        {8, "Damage", "85", 85, big, [w] { return w->damage; }},
        {9, "Armor factor", "1.5", 1.5, big, [w] { return w->armor_factor; }},
        {10, "Shield factor", "0.75", 0.75, big, [w] { return w->shield_factor; }},
        {11, "Subsys factor", "2", 2, big, [w] { return w->subsystem_factor; }},
        // An index past the damage type table would be looked up later.
        {12, "Damage type", last_damage.c_str(), damage_types - 1.0, "999", [w] { return w->damage_type; }},
        {13, "Speed", "60", 60, big, [w] { return w->shockwave.speed; }},
        {14, "Turn time", "1.25", 1.25, big, [w] { return w->turn_time; }},
        {15, "FOV", "0.5", 0.5, big, [w] { return w->fov; }},
        {16, "Min locktime", "2.5", 2.5, big, [w] { return w->min_lock_time; }},
        {17, "Pixels/sec", "-75", -75, nullptr, [w] { return w->lock_pixels_per_sec; }},
        {18, "Catchup pixels/sec", "110", 110, nullptr, [w] { return w->catchup_pixels_per_sec; }},
        {19, "Catchup pixel pen.", "35", 35, nullptr, [w] { return w->catchup_penalty; }},
        {20, "Swarm count", "32767", 32767, "40000", [w] { return w->swarm_count; }},
        {21, "Swarm wait", "200", 200, nullptr, [w] { return w->swarm_wait; }},
    };
    enter_lab();
    click(button("Weapon variables"));
    choose_weapon("Lab Missile");
    click(Lab_weapon_tree_window->close_rect);
    EXPECT_EQ(Lab_weapon_variable_fields[0]->text, "Lab Missile");
    run_edit_cases(Lab_weapon_variables_window, cases, Lab_weapon_variable_fields,
                   [this](Text *f, const std::string &t) { type_into(f, t); });

    // "None" is a damage type too; a negative swarm count is not.
    bring_within_reach(Lab_weapon_variables_window, Lab_weapon_variable_fields[12]);
    type_into(Lab_weapon_variable_fields[12], "-1");
    EXPECT_EQ(w->damage_type, -1);
    bring_within_reach(Lab_weapon_variables_window, Lab_weapon_variable_fields[20]);
    type_into(Lab_weapon_variable_fields[20], "-4");
    // 32767 is what the edit cases above left in the record, so the refused -4 changes neither the
    // record nor, in the end, the text.
    EXPECT_EQ(w->swarm_count, 32767);
    EXPECT_EQ(Lab_weapon_variable_fields[20]->text, "32767");
}

// The text a field shows for the bound variable's value.
std::string shown_value(const Text *field, double value)
{
    // The kind sits in some bits of save_kind and is masked out first. A fractional field shows
    // six decimals, so 2.5 appears as "2.500000"; the other kinds show a whole number, such as
    // "7".
    if ((field->save_kind & GUI_TEXT_SAVE_KIND_MASK) == GUI_TEXT_SAVE_FLOAT) {
        char text[64];
        // The value passes through float because the record holds a float, so both texts are
        // rounded alike.
        snprintf(text, sizeof(text), "%f", (float)value);
        return text;
    }
    return std::to_string((int)value);
}

void run_edit_cases(Window *window, const std::vector<edit_case> &cases, Text *const *fields,
                    const std::function<void(Text *, const std::string &)> &type)
{
    for (const edit_case &c : cases) {
        SCOPED_TRACE(c.label);
        // The array index decides which field is typed into; the check of its name below catches a
        // case whose index and label do not belong together.
        Text *field = fields[c.field];
        ASSERT_NE(field, nullptr);
        bring_within_reach(window, field);
        EXPECT_EQ(field->name, std::string(c.label) + "Editbox");
        // A target shows that choosing the class has bound the field. Without one the typing would
        // change the text alone.
        EXPECT_NE(field->save_target, nullptr);
        type(field, c.typed);
        // Read from the class record and not from the field, since the text would look right even
        // if nothing had been stored.
        EXPECT_DOUBLE_EQ(c.read(), c.stored);
        if (!c.refused) {
            continue;
        }
        type(field, c.refused);
        EXPECT_DOUBLE_EQ(c.read(), c.stored);
        // After a refusal the field must not go on showing the refused text, or it would disagree
        // with the record it edits.
        EXPECT_EQ(field->text, shown_value(field, c.stored));
    }
}

// ------------------------------------------------------------ options

TEST_F(LabTest, EachRenderOptionFlipsExactlyItsMaskAndWireframeFollowsTheHardwareSwitch)
{
    struct row {
        const char *label;
        uint mask;
        // True when the bit lives in Lab_options, false when it lives in Lab_render_flags. The two
        // words use equal bits for different things: 0x1 is "No rotation" in the first and part of
        // the wireframe mask in the second.
        bool options_word;
    };
    for (int nohtl = 0; nohtl < 2; nohtl++) {
        SCOPED_TRACE(nohtl ? "-nohtl" : "hardware");
        // Set before the lab is entered, because the wireframe box gets its mask according to this
        // switch.
        Cmdline_nohtl = nohtl;
        // The two masks have 0x80 in common and differ in the other bit: 0x80 with 0x1 without
        // hardware transforms, 0x80 with 0x4000000 otherwise.
        const uint wireframe = nohtl ? 0x81u : 0x4000080u;
        const row rows[] = {
            {"No Glowmap", 0x8000000, false},
            {"No rotation", 0x1, true},
            {"No lighting", 0x100, false},
            {"No smoothing", 0x800, false},
            {"No Z-buffer", 0x80000, false},
            {"No culling", 0x100000, false},
            {"Wireframe", wireframe, false},
            {"Transparent", 0x40000, false},
            {"Away norms transparent", 0x800000, false},
            {"Toward norms transparent", 0x1000000, false},
            {"Show pivots", 0x2, false},
            {"Show paths", 0x4, false},
            {"Show bay paths", 0x20000, false},
            {"Show radius", 0x8, false},
            {"Show shields", 0x10, false},
            {"Show invisible faces", 0x8000, false},
            {"Render full detail", 0x10000000, false},
        };
        enter_lab();
        // None of the masks in the rows shares a bit with this starting value, so a first click
        // sets a mask and a second one clears it.
        EXPECT_EQ(Lab_render_flags, 0x02010040u);
        click(button("Render options"));
        ASSERT_NE(Lab_render_options_window, nullptr);
        EXPECT_EQ(Lab_render_options_window->name, "Options");
        EXPECT_EQ(Lab_render_options_window->rect.x1, 640 - 300);
        EXPECT_EQ(Lab_render_options_window->rect.y1, 200);
        std::vector<GUIObject *> boxes = children_in_order(Lab_render_options_window);
        ASSERT_EQ(boxes.size(), 17u);
        int y = Lab_render_options_window->client_rect.y1;
        for (size_t i = 0; i < boxes.size(); i++) {
            SCOPED_TRACE(rows[i].label);
            Checkbox *box = static_cast<Checkbox *>(boxes[i]);
            EXPECT_EQ(box->name, rows[i].label);
            EXPECT_EQ(box->type, GUI_TYPE_CHECKBOX);
            EXPECT_EQ(box->rect.x1, Lab_render_options_window->client_rect.x1);
            EXPECT_EQ(box->rect.y1, y);
            EXPECT_EQ(height_of(box), 15);
            // Each box is 15 high and the next starts 10 below it. The sum is kept here and not
            // read from the boxes, because the window is moved about within the loop.
            y += 25;
            const uint flags_before = Lab_render_flags, options_before = Lab_options;
            // Remembered so that the window can go back after the clicks; otherwise the next box
            // would not be at the expected y.
            const int y_before = box->rect.y1;
            bring_within_reach(Lab_render_options_window, box);
            click_box(box);
            // Exclusive or leaves exactly the bits that changed: from 0x02010040 to 0x02010140 it
            // gives 0x100, the mask of "No lighting".
            const uint flipped = rows[i].options_word ? Lab_options ^ options_before : Lab_render_flags ^ flags_before;
            EXPECT_EQ(flipped, rows[i].mask);
            // The word this option does not belong to has to stay as it was.
            EXPECT_EQ(rows[i].options_word ? Lab_render_flags : Lab_options,
                      rows[i].options_word ? flags_before : options_before);
            click_box(box);
            EXPECT_EQ(Lab_render_flags, flags_before);
            EXPECT_EQ(Lab_options, options_before);
            Lab_render_options_window->move_all(0, y_before - box->rect.y1);
        }
        // A word holding one bit of the wireframe mask shows the mark; a
        // click clears the whole mask.
        click(Lab_render_options_window->close_rect);
        // 0x80 is the bit both wireframe masks contain, so the same start works in both passes. It
        // is set while the window is closed, and the box made on reopening reads it.
        Lab_render_flags = LAB_DEFAULT_RENDER_FLAGS | 0x80u;
        click(button("Render options"));
        Checkbox *wire = static_cast<Checkbox *>(child(Lab_render_options_window, "Wireframe"));
        EXPECT_TRUE(wire->is_checked());
        click_box(wire);
        EXPECT_EQ(Lab_render_flags, LAB_DEFAULT_RENDER_FLAGS);
        exit_lab();
        // Put back by hand, since the second pass begins by checking the starting value.
        Lab_render_flags = LAB_DEFAULT_RENDER_FLAGS;
    }
    Cmdline_nohtl = 0;
}

TEST_F(LabTest, ShipOptionsAreTheClassesFlagsOnceAClassIsChosen)
{
    struct row {
        const char *label;
        uint bit;
        // True when the bit belongs to flags2, false when it belongs to flags.
        bool second_word;
    };
    // The rows stand in the order of the boxes. Some bits occur in both words: 0x4 is "DEFAULT
    // PLAYER SHIP" in flags and "FLASH" in flags2, and 0x10 is "SUPPORT" and "SURFACE SHIELDS".
    const row rows[] = {
        {"SUPPORT", 0x10, false},          {"CARGO", 0x80, false},
        {"FIGHTER", 0x100, false},         {"BOMBER", 0x200, false},
        {"CRUISER", 0x400, false},         {"CORVETTE", 0x8000000, false},
        {"FREIGHTER", 0x800, false},       {"CAPITAL", 0x1000, false},
        {"TRANSPORT", 0x2000, false},      {"NAVBUOY", 0x4000, false},
        {"SENTRYGUN", 0x8000, false},      {"ESCAPEPOD", 0x10000, false},
        {"GAS MINER", 0x10000000, false},  {"AWACS", 0x20000000, false},
        {"STEALTH", 0x200000, false},      {"SUPERCAP", 0x400000, false},
        {"AMBRITH DEVICE", 0x40000000, false}, {"DRYDOCK", 0x800000, false},
        {"SHIP COPY", 0x40000, false},     {"BIG DAMAGE", 0x2000000, false},
        {"HAS AWACS", 0x4000000, false},   {"NO COLLIDE INVISIBLE", 0x1000000, false},
        {"DO COLLISION CHECK", 0x1, false}, {"PLAYER SHIP", 0x2, false},
        {"DEFAULT PLAYER SHIP", 0x4, false}, {"BALLISTIC PRIMARIES", 0x40, false},
        {"FLASH", 0x4, true},              {"SURFACE SHIELDS", 0x10, true},
        {"SHOW SHIP MODEL", 0x8, true},    {"IN TECH DATABASE", 0x80000, false},
        {"IN TECH DATABASE MULTI", 0x100000, false},
    };
    ship_class_info *fighter = &Ship_classes[ship_class("Lab Fighter")];
    // Sets 0x4 in the second word only. At the end "FLASH" must be marked and "DEFAULT PLAYER
    // SHIP" not, which fails if a box reads its bit from the wrong word.
    fighter->flags2 |= SCF2_FLASH;
    enter_lab();
    click(button("Class options"));
    ASSERT_NE(Lab_ship_options_window, nullptr);
    EXPECT_EQ(Lab_ship_options_window->name, "Ship options");
    EXPECT_EQ(Lab_ship_options_window->rect.x1, 640 - 200);
    EXPECT_EQ(Lab_ship_options_window->rect.y1, 200);
    std::vector<GUIObject *> boxes = children_in_order(Lab_ship_options_window);
    ASSERT_EQ(boxes.size(), 31u);

    // Unbound: unmarked, and a click marks only the box.
    const uint flags = fighter->flags, flags2 = fighter->flags2;
    for (size_t i = 0; i < boxes.size(); i++) {
        Checkbox *box = static_cast<Checkbox *>(boxes[i]);
        EXPECT_EQ(box->name, rows[i].label);
        EXPECT_EQ(box->rect.y1, Lab_ship_options_window->client_rect.y1 + 25 * (int)i);
        // The fighter does have flags set, but no class has been chosen yet, so no box may show
        // them.
        EXPECT_FALSE(box->is_checked()) << rows[i].label;
        EXPECT_EQ(box, Lab_ship_option_boxes[i]);
    }
    Checkbox *first = static_cast<Checkbox *>(boxes[0]);
    click_box(first);
    EXPECT_TRUE(first->is_checked());
    // A box that is not bound changes its own mark and writes to no record.
    EXPECT_EQ(fighter->flags, flags);
    EXPECT_EQ(fighter->flags2, flags2);
    click_box(first);
    EXPECT_FALSE(first->is_checked());

    // Chosen: the class's bits, each box flipping its own bit only.
    Window *win = Lab_ship_options_window;
    // The options window stays open through the choice. The boxes found earlier are still the same
    // widgets afterwards: they are bound to the class and not made anew.
    choose_ship("Lab Fighter");
    click(Lab_ship_tree_window->close_rect);
    for (size_t i = 0; i < boxes.size(); i++) {
        SCOPED_TRACE(rows[i].label);
        Checkbox *box = static_cast<Checkbox *>(boxes[i]);
        bring_within_reach(win, box);
        const uint word = rows[i].second_word ? fighter->flags2 : fighter->flags;
        // Checked before the click, so the mark has to come from the class record itself and not
        // from the clicking.
        EXPECT_EQ(box->is_checked(), (word & rows[i].bit) != 0);
        const uint before1 = fighter->flags, before2 = fighter->flags2;
        click_box(box);
        // One word changes by exactly this bit and the other not at all, which also catches a box
        // bound to the right bit of the wrong word.
        EXPECT_EQ(fighter->flags ^ before1, rows[i].second_word ? 0u : rows[i].bit);
        EXPECT_EQ(fighter->flags2 ^ before2, rows[i].second_word ? rows[i].bit : 0u);
        // The second click restores the word, so the class still has its own flags when the three
        // marks are checked after the loop.
        click_box(box);
        EXPECT_EQ(fighter->flags, before1);
        EXPECT_EQ(fighter->flags2, before2);
    }
    EXPECT_TRUE(static_cast<Checkbox *>(child(win, "FLASH"))->is_checked());
    EXPECT_TRUE(static_cast<Checkbox *>(child(win, "FIGHTER"))->is_checked());
    EXPECT_FALSE(static_cast<Checkbox *>(child(win, "DEFAULT PLAYER SHIP"))->is_checked());
}

// ------------------------------------------------------------ skins

TEST_F(LabTest, TheBundledSkinDrawsTheLabsImagesAndAMissingPieceItsPlainLook)
{
    // The bundled table and the lab's images in the game tree.
    const std::string iface = ui_.game_root() + "/data/interface";
    std::filesystem::create_directories(iface);
    for (const auto &e : std::filesystem::directory_iterator(std::string(TEST_BINARY_DIR) + "/data/interface")) {
        const std::string name = e.path().filename().string();
        // True for names that begin with "lab_"; the other interface images are not copied.
        if (name.rfind("lab_", 0) == 0) {
            std::filesystem::copy_file(e.path(), iface + "/" + name);
        }
    }
    read_table(testutil::read_file(std::string(TEST_BINARY_DIR) + "/data/tables/interface.tbl"));
    Gui_root.clear_class_info();
    // The table is parsed before the lab is entered, so the screen and toolbars are made with
    // their skins. What was parsed earlier is cleared first.
    gui_parse_interface_table(&Gui_root, "interface.tbl");
    ASSERT_TRUE(Gui_root.class_info_read);

    enter_lab();
    ASSERT_NE(Lab_screen->skin, nullptr);
    // Each button is as wide as its picture and shows it.
    int x = top("Toolbar")->client_rect.x1;
    for (GUIObject *b : children_in_order(top("Toolbar"))) {
        SCOPED_TRACE(b->name);
        ASSERT_NE(b->skin, nullptr);
        const ClassInfoEntry *piece = b->skin->piece(GUI_BUTTON_IMAGE);
        ASSERT_NE(piece, nullptr);
        // A picture number below 0 means that no image was loaded. The three states are checked
        // one by one, as a button could lack just one of them.
        ASSERT_GE(piece->images[GUI_IMAGE_NORMAL], 0);
        ASSERT_GE(piece->images[GUI_IMAGE_OVER], 0);
        ASSERT_GE(piece->images[GUI_IMAGE_PRESSED], 0);
        int w = 0, h = 0;
        bm_get_info(piece->images[GUI_IMAGE_NORMAL], &w, &h);
        EXPECT_EQ(b->rect.x1, x);
        // With a skin the width is that of the picture and no longer that of the text, while the
        // gap of 10 between the buttons remains.
        EXPECT_EQ(b->rect.x2 - b->rect.x1, w);
        EXPECT_EQ(height_of(b), 18);
        x = b->rect.x2 + 10;
    }
    // A window takes the frame: its caption bar lies in the top pieces.
    click(button("Ship classes"));
    Window *win = Lab_ship_tree_window;
    ASSERT_NE(win, nullptr);
    // The borders now come from the sizes of the frame's pieces. The client area starts below the
    // 20 pixels of the top border, which the next checks follow through.
    EXPECT_EQ(win->border_top, 20);
    EXPECT_EQ(win->border_left, 3);
    EXPECT_EQ(win->border_bottom, 4);
    EXPECT_EQ(win->client_rect.y1, win->rect.y1 + 20);
    // The box starts 14 pixels from the right edge and is 12 wide, which leaves 2 pixels beside
    // it.
    EXPECT_EQ(win->close_rect.x1, win->rect.x2 - 14);
    EXPECT_EQ(win->close_rect.y1, win->rect.y1 + 4);
    EXPECT_EQ(win->close_rect.x2 - win->close_rect.x1, 12);
    recording_renderer::clear();
    std::vector<uitest::DrawnText> drawn = uitest::texts_drawn_by([&] { frame(uitest::wait(10)); });
    EXPECT_GT(recording_renderer::count("gf_set_bitmap"), 10);
    // The close box has a picture here, so the letter that otherwise stands in for it must not be
    // drawn as well.
    EXPECT_TRUE(std::none_of(drawn.begin(), drawn.end(), [](const uitest::DrawnText &t) { return t.text == "X"; }));
    // The close box still works.
    click(win->close_rect);
    EXPECT_EQ(Lab_ship_tree_window, nullptr);
    exit_lab();

    // Without the close box's piece the window draws the letter instead.
    std::string table = testutil::read_file(std::string(TEST_BINARY_DIR) + "/data/tables/interface.tbl");
    const size_t closer = table.find("+Closer: lab_close");
    ASSERT_NE(closer, std::string::npos);
    // Cuts the text from the closer's entry up to "+Body:", so this one piece is missing and the
    // other entries remain.
    table.erase(closer, table.find("+Body:") - closer);
    read_table(table, "lab_skins.tbl");
    // The skin parsed before is dropped first, so the close box's picture cannot come from the
    // earlier table.
    Gui_root.clear_class_info();
    gui_parse_interface_table(&Gui_root, "lab_skins.tbl");
    enter_lab();
    click(button("Ship classes"));
    drawn = uitest::texts_drawn_by([&] { frame(uitest::wait(10)); });
    const auto x_box = std::find_if(drawn.begin(), drawn.end(), [](const uitest::DrawnText &t) { return t.text == "X"; });
    ASSERT_NE(x_box, drawn.end());
    // The letter stands at the left edge of the close box, and the click below shows that the box
    // works without its picture.
    EXPECT_EQ(x_box->x, Lab_ship_tree_window->close_rect.x1);
    click(Lab_ship_tree_window->close_rect);
    EXPECT_EQ(Lab_ship_tree_window, nullptr);
}

}  // namespace
