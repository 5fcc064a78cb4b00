// Set-up of the lab's headless tests: the GUI kit's fixture (dummy video,
// scripted input, the test's clock, the recording renderer, the bundled
// font) with ship and weapon tables and models of our own in its game tree,
// read as start-up reads them; frames run as the game's main loop runs
// them (the window system pumped, one pass of the state machine), with the
// mouse's movement taken as the renderer's flip takes it.
#ifndef TEST_LAB_LAB_FIXTURE_H
#define TEST_LAB_LAB_FIXTURE_H

#include "skingui_fixture.h"

#include "lab/lab_internal.h"

#include "gamesequence/gamesequence.h"
#include "io/mouse.h"
#include "model/model.h"
#include "osapi/osapi.h"
#include "ship/ship.h"
#include "species_defs/species_defs.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "support/warning_sink.h"
#include "weapon/weapon.h"
#include "corvessan2/frametime_internal.h"

#include <filesystem>
#include <string>
#include <vector>

namespace labtest {

// Four species, the last one without classes.
inline std::string species_table()
{
    std::string t = "#SPECIES DEFS\n";
    // The tests count on exactly four species: 3 is the last valid index, 4 is refused by the
    // species field, and 7 puts a class under "Other".
    for (const char *name : {"Alpha", "Beta", "Gamma", "Delta"}) {
        t += std::string("$Species_Name: ") + name +
             "\n$Default IFF: Friendly\n$ORKA Color: ( 0 0 192 )\n$MiscAnims:\n+Debris_Texture: none\n"
             "+Shield_Hit_ani: none\n$ThrustAnims:\n+Pri_Normal: none\n+Pri_Afterburn: none\n"
             "$ThrustGlows:\n+Normal: none\n+Afterburn: none\n$AwacsMultiplier: 1.00\n";
    }
    return t + "#END\n";
}

// One ship class on "labship.tof"; the entries given are put at their
// places of the entry.
struct ship_entry {
    const char *name;
    const char *species;
    const char *tech_description;  // null: none
    // Comma-separated distances, one for each detail level: "0, 400, 900" makes LOD 0, LOD 1 and
    // LOD 2 in the ship tree.
    const char *details;
    // Quoted flag names separated by spaces. They decide how slowly the lab turns the class, so
    // changing them changes the periods the rotation test expects.
    const char *flags;
    const char *closeup;  // "$Closeup_pos:" and "$Closeup_zoom:" lines, or ""
};

// Builds the ship table from a few varying entries and one shared body. The entries differ in what
// the tests look at: species, number of detail levels, type flags, a missing description and a
// close-up camera. They are not in species order, so the tree's grouping is tested too.
inline std::string ships_table()
{
    const ship_entry entries[] = {
        {"Lab Fighter", "Alpha", "A fighter of the lab's own.", "0, 400, 900", "\"fighter\" \"player_ship\"",
         "$Closeup_pos: 0.0, 1.0, -30\n$Closeup_zoom: 0.5\n"},
        {"Lab Cruiser", "Gamma", nullptr, "0", "\"cruiser\"", ""},
        {"Lab Carrier", "Beta", "A carrier.", "0, 2000", "\"capital\"", ""},
        {"Lab Hauler", "Beta", "A hauler.", "0", "\"freighter\" \"capital\"", ""},
    };
    std::string t = "#Ship Classes\n";
    for (const ship_entry &e : entries) {
        t += std::string("$Name: ") + e.name + "\n$Species: " + e.species + "\n";
        // A null description leaves out the whole block, so the class's tech_description stays
        // null, as the description test requires for the cruiser.
        if (e.tech_description) {
            t += std::string("+Tech Description:\n") + e.tech_description + "\n$end_multi_text\n";
        }
        // The classes share one model file, so going from one ship to another asks for the same
        // loaded model, which the use count test relies on. The bank entries name weapons of
        // weapons_table and the AI class is that of ai_table; a name changed there must change
        // here.
        t += std::string("$TOF file: labship.tof\n$Detail distance: ( ") + e.details +
             " )\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n$Max Velocity: 0.0, 0.0, 70.0\n"
             "$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n$Forward accel: 2.0\n$Forward decel: 1.5\n"
             "$Expl inner rad: 20.0\n$Expl outer rad: 50.0\n$Expl damage: 20.0\n$Expl blast: 800.0\n"
             "$Expl Propagates: NO\n$Shockwave Speed: 0.0\n"
             "$Default PBanks: ( \"Lab Laser\" )\n$PBank Capacity: ( 1 )\n"
             "$Default SBanks: ( \"Lab Missile\" )\n$SBank Capacity: ( 20 )\n"
             "$Shields: 300\n$Power Output: 2.0\n$Max Oclk Speed: 90.0\n$Max Weapon Eng: 100\n$Hitpoints: 200\n"
             "$Flags: ( " +
             e.flags +
             " )\n$AI Class: Pilot\n$Afterburner: YES\n+Aburn Max Vel: 0.0, 0.0, 140.0\n+Aburn For accel: 0.7\n"
             "+Aburn Fuel: 300.0\n+Aburn Burn Rate: 50.0\n+Aburn Rec Rate: 25.0\n$Countermeasures: 25\n" +
             e.closeup + "$Shield_icon: shield_kestrel\n";
    }
    return t + "#End\n";
}

// "Lab Laser" (laser drawn as a bitmap), "Lab Missile" (missile drawn as a
// bitmap, tech model "labmissile.tof"), "Lab Torpedo" (missile drawn as
// "labmissile.tof"), "Lab Beam Missile" (missile with the "beam" flag) and
// "Lab Beam" (beam); damage types "Heat" and "Blast".
inline std::string weapons_table()
{
    // Both "Lab Beam Missile" and "Lab Beam" carry the beam flag but come from different sections,
    // so the tree test can tell the flag from the subtype. "Lab Missile" is the one entry with a
    // tech model, and therefore the one with a "Tech Model" item.
    return "#Primary Weapons\n"
           "$Name: Lab Laser\n@Laser Bitmap: labbolt\n$Velocity: 500\n$Damage: 10\n$Damage Type: Heat\n"
           "#End\n"
           "#Secondary Weapons\n"
           "$Name: Lab Missile\n$Tech Model: labmissile.tof\n@Laser Bitmap: labbolt\n$Mass: 2\n$Velocity: 180\n"
           "$Fire Wait: 1.0\n$Damage: 80\n$Damage Type: Blast\n$Lifetime: 6\n$Homing: YES\n+Type: ASPECT\n"
           "+Turn Time: 1.0\n+Min Lock Time: 2\n+Lock Pixels/Sec: 70\n+Catch-up Pixels/Sec: 100\n"
           "+Catch-up Penalty: 30\n$Swarm: 4\n+SwarmWait: 0.15\n"
           "$Name: Lab Torpedo\n$Model file: labmissile.tof\n$Velocity: 90\n"
           "$Name: Lab Beam Missile\n@Laser Bitmap: labbolt\n$Flags: ( \"beam\" )\n"
           "#End\n"
           "#Beam Weapons\n"
           "$Name: Lab Beam\n@Laser Bitmap: labbolt\n$Flags: ( \"beam\" )\n"
           "#End\n"
           "$Player Weapon Precedence: ( \"Lab Laser\" )\n";
}

inline const char *ai_table()
{
    return "#AI Classes\n$Name: Pilot\n$accuracy: 0.5, 0.5, 0.5, 0.5, 0.5\n$evasion: 0.5, 0.5, 0.5, 0.5, 0.5\n"
           "$courage: 0.5, 0.5, 0.5, 0.5, 0.5\n$patience: 0.5, 0.5, 0.5, 0.5, 0.5\n#End\n";
}

// The ship model: a hull at three detail levels. The missile: a body of
// radius about 2.1 and a larger "thruster" submodel the camera leaves out.
inline const char *ship_model()
{
    // The text is input for the tofgen tool, not a model file. The three hulls are the same size,
    // so a test has to tell the levels apart by number and not by radius.
    return "version 2117\n"
           "submodel hull\n  box 4 2 10\nend\n"
           "submodel hull-1\n  box 4 2 10\nend\n"
           "submodel hull-2\n  box 4 2 10\nend\n"
           "detail hull hull-1 hull-2\n";
}
inline const char *missile_model()
{
    return "version 2117\n"
           "submodel body\n  cylinder 0.3 4 segments 8\nend\n"
           "submodel thruster\n  box 9 9 9\nend\n"
           "detail body\n";
}

// The children of a widget in the order they were added (the kit keeps the
// newest first).
inline std::vector<GUIObject *> children_in_order(const GUIObject *parent)
{
    std::vector<GUIObject *> out;
    for (GUIObject *c = parent ? parent->first_child() : nullptr; c; c = c->next_sibling()) {
        // Inserting at the front turns the kit's newest-first order into the order of adding. A
        // null parent gives an empty list.
        out.insert(out.begin(), c);
    }
    return out;
}

// Fixture for tests that drive the lab through whole frames. SetUp builds the tables and models on
// disk and reads them afresh, so a test may alter Ship_classes and Weapon_classes directly, and
// TearDown drops the global state again. The helpers find widgets by name and click them by their
// current rectangles.
class LabTest : public skintest::SkinGuiTest {
protected:
    void SetUp() override
    {
        skintest::SkinGuiTest::SetUp();
        // A fatal failure in the base SetUp returns only from the base, so it has to be checked
        // here before its game tree is used.
        if (HasFatalFailure()) {
            return;
        }
        lab_reset_state();
        // The game's frame clock starts again with the test's clock.
        last_frame_time = 0;
        testworld::reset_class_tables();
        const std::string game = ui_.game_root();
        std::filesystem::create_directories(game + "/data/tables");
        std::filesystem::create_directories(game + "/data/models");
        std::filesystem::create_directories(game + "/data/maps");
        testutil::write_file(game + "/data/tables/species_defs.tbl", species_table());
        testutil::write_file(game + "/data/tables/ships.tbl", ships_table());
        testutil::write_file(game + "/data/tables/weapons.tbl", weapons_table());
        testutil::write_file(game + "/data/tables/ai.tbl", ai_table());
        ASSERT_TRUE(uitest::make_flat_pcx(game + "/data/maps/labbolt.pcx", 16, 8, "#ff4020"));
        write_model(game + "/data/models/labship.tof", ship_model());
        write_model(game + "/data/models/labmissile.tof", missile_model());
        // The order matters: the files are written first, then the tree is scanned again, and only
        // then are the tables read from it.
        ui_.rescan();
        ASSERT_TRUE(testworld::read_class_tables());
        // The tests start without a skin. Button widths are then those of their texts, which the
        // toolbar test measures.
        Gui_root.clear_class_info();
        Gui_root.class_info.entries.clear();
        Gui_root.class_info.name.clear();
    }
    void TearDown() override
    {
        // The lab lets go of its state first, while the class tables and models it refers to are
        // still there.
        lab_reset_state();
        last_frame_time = 0;
        Gui_root.clear_class_info();
        // The images are released before the entries are cleared, because the entries hold the
        // image numbers.
        Gui_root.class_info.release_images();
        Gui_root.class_info.entries.clear();
        Gui_root.class_info.name.clear();
        testworld::reset_class_tables();
        model_unload_all();
        skintest::SkinGuiTest::TearDown();
    }
    void write_model(const std::string &path, const char *description)
    {
        // "labship.tof" gets its description written to "labship.tofd" beside it, and tofgen turns
        // that into the model file.
        const std::string desc = path + "d";
        testutil::write_file(desc, description);
        const testutil::ChildResult r =
            testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/tofgen", {desc, "-o", path});
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }

    // One pass of the main loop with the input.
    void frame(const uitest::Input &in)
    {
        // The input is queued before the poll so that this very pass sees it, and the mouse
        // movement is taken last, after the state machine has run.
        ui_.queue(in);
        os_poll();
        gameseq_process_events();
        mouse_eval_deltas();
    }
    void frames(int count, int dt_ms = 10)
    {
        for (int i = 0; i < count; i++) {
            frame(uitest::wait(dt_ms));
        }
    }
    // The lab's event posted over the current state, and one pass.
    void enter_lab()
    {
        // Posting only queues the event; the state changes in the pass that follows, so the checks
        // come after the frame.
        gameseq_post_event(GS_EVENT_LAB);
        frame(uitest::wait(10));
        ASSERT_EQ(gameseq_get_state(), GS_STATE_LAB);
        ASSERT_NE(Lab_screen, nullptr);
    }
    // "Exit" pressed, and the pass that leaves the state.
    void exit_lab()
    {
        Button *exit = button("Exit");
        ASSERT_NE(exit, nullptr);
        click(exit);
        frame(uitest::wait(10));
        ASSERT_NE(gameseq_get_state(), GS_STATE_LAB);
    }

    // Takes three frames: the pointer arrives, presses and releases, so a widget sees the pointer
    // over it before the button goes down.
    void click_at(int x, int y)
    {
        frame(uitest::at(x, y));
        frame(uitest::press_at(x, y));
        frame(uitest::release_at(x, y));
    }
    void click(const gui_rect &r) { click_at((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2); }
    void click(const GUIObject *object)
    {
        ASSERT_NE(object, nullptr);
        click(object->rect);
    }
    void click(const TreeItem *tree_item)
    {
        ASSERT_NE(tree_item, nullptr);
        // An item inside a closed parent is not on screen, and clicking its rectangle would hit
        // something else.
        ASSERT_TRUE(tree_item->visible) << tree_item->name;
        click(tree_item->item_rect);
    }
    // The checkbox's box.
    void click_box(const Checkbox *box)
    {
        ASSERT_NE(box, nullptr);
        click(box->box_rect);
    }

    GUIObject *top(const char *name)
    {
        if (!Lab_screen) {
            return nullptr;
        }
        // Looks at the screen's own objects only, not at what lies inside its windows; null means
        // that no such window is open.
        for (GUIObject *o = Lab_screen->first_object(); o; o = o->next_sibling()) {
            if (o->name == name) {
                return o;
            }
        }
        return nullptr;
    }
    int count_top(const char *name)
    {
        int n = 0;
        for (GUIObject *o = Lab_screen ? Lab_screen->first_object() : nullptr; o; o = o->next_sibling()) {
            n += o->name == name;
        }
        return n;
    }
    static GUIObject *child(const GUIObject *parent, const char *name)
    {
        for (GUIObject *c = parent ? parent->first_child() : nullptr; c; c = c->next_sibling()) {
            if (c->name == name) {
                return c;
            }
        }
        return nullptr;
    }
    // Searches both toolbars, so the names must differ between them. Gives null when the lab is
    // closed, because top() and child() pass null through. The cast holds as long as the toolbars
    // contain nothing but buttons.
    Button *button(const char *name)
    {
        for (const char *bar : {"Toolbar", "Weapons toolbar"}) {
            if (GUIObject *b = child(top(bar), name)) {
                return static_cast<Button *>(b);
            }
        }
        return nullptr;
    }

    static Tree *tree_of(const Window *window) { return window ? static_cast<Tree *>(window->first_child()) : nullptr; }
    // Follows a path of names down the tree. For {"Alpha", "Lab Fighter"} it finds Alpha among the
    // root items, then Lab Fighter among Alpha's children. One missing name, or an empty path,
    // gives null.
    static TreeItem *item(Tree *tree, const std::vector<std::string> &path)
    {
        if (!tree) {
            return nullptr;
        }
        LinkedList *items = &tree->items.child_items;
        TreeItem *found = nullptr;
        for (const std::string &name : path) {
            found = nullptr;
            // The list is a ring whose head is not an item, so the walk stops on reaching the head
            // and never casts it.
            for (LinkedList *n = items->next; n != items; n = n->next) {
                if (static_cast<TreeItem *>(n)->name == name) {
                    found = static_cast<TreeItem *>(n);
                    break;
                }
            }
            if (!found) {
                return nullptr;
            }
            items = &found->child_items;
        }
        return found;
    }
    // The parent is used unchecked, so the item must exist; pass &tree->items for the top level.
    static std::vector<std::string> item_names(const TreeItem *parent)
    {
        std::vector<std::string> out;
        for (const LinkedList *n = parent->child_items.next; n != &parent->child_items; n = n->next) {
            out.push_back(static_cast<const TreeItem *>(n)->name);
        }
        return out;
    }
    // Walks down a tree by clicks: each item of the path opened (or, for
    // the last, chosen).
    void click_path(Tree *tree, const std::vector<std::string> &path)
    {
        std::vector<std::string> prefix;
        for (const std::string &name : path) {
            prefix.push_back(name);
            TreeItem *it = item(tree, prefix);
            ASSERT_NE(it, nullptr) << name;
            // An item on the way that is already open is passed over, so the items below it stay
            // visible for the next click. The last item of the path is clicked in every case.
            if (it->open && it->first_child_item() && prefix.size() < path.size()) {
                continue;
            }
            click(it);
            // An ASSERT inside click() returns from click() alone, so the failure is checked here
            // to stop the walk.
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    // Opens the ship tree when needed and chooses the detail level.
    void choose_ship(const char *class_name, int level = 0)
    {
        if (!Lab_ship_tree_window) {
            click(button("Ship classes"));
        }
        ASSERT_NE(Lab_ship_tree_window, nullptr);
        const int cls = ship_class(class_name);
        ASSERT_GE(cls, 0);
        // Works out the category by the tree's own rule: a species index outside the table, such
        // as 7 with four species, is found under "Other".
        const int species = Ship_classes[cls].species;
        const std::string category = species >= 0 && species < (int)Species.size() ? Species[species].species_name
                                                                                    : "Other";
        click_path(tree_of(Lab_ship_tree_window), {category, class_name, "LOD " + std::to_string(level)});
    }
    // Opens the weapon tree when needed and chooses the class, or its tech
    // model.
    void choose_weapon(const char *class_name, bool tech_model = false)
    {
        if (!Lab_weapon_tree_window) {
            click(button("Weapon classes"));
        }
        ASSERT_NE(Lab_weapon_tree_window, nullptr);
        const int cls = weapon_class(class_name);
        ASSERT_GE(cls, 0);
        const weapon_class_info &w = Weapon_classes[cls];
        // The beam flag wins over the subtype, so "Lab Beam Missile" is looked for under "Beam"
        // although it is a missile.
        const std::string category = (w.flags & WCF_BEAM) ? "Beam" : Weapon_subtype_names[w.subtype];
        std::vector<std::string> path = {category, class_name};
        // The class item is still clicked on the way if it is not open yet, so the weapon itself
        // is chosen before its tech model.
        if (tech_model) {
            path.push_back("Tech Model");
        }
        Tree *tree = tree_of(Lab_weapon_tree_window);
        click_path(tree, path);
    }
    // Clicked, emptied with Backspace, typed, Enter.
    void type_into(Text *field, const std::string &text)
    {
        ASSERT_NE(field, nullptr);
        click(field);
        // The length is taken before the loop, because the text shrinks with each Backspace.
        const size_t old = field->text.size();
        for (size_t i = 0; i < old; i++) {
            frame(uitest::key_in(SDLK_BACKSPACE));
        }
        for (char c : text) {
            SDLKey key = SDLK_UNKNOWN;
            // Only digits, the minus sign and the point have keys here: '7' becomes SDLK_0 + 7,
            // and another character fails the assertion below.
            if (c >= '0' && c <= '9') {
                key = (SDLKey)(SDLK_0 + (c - '0'));
            } else if (c == '-') {
                key = SDLK_MINUS;
            } else if (c == '.') {
                key = SDLK_PERIOD;
            }
            ASSERT_NE(key, SDLK_UNKNOWN) << c;
            frame(uitest::key_in(key));
        }
        frame(uitest::key_in(SDLK_RETURN));
    }

    // The index is looked up by exact name, case included, so tests do not depend on the order of
    // the table; -1 means no such class.
    static int ship_class(const char *name)
    {
        for (int i = 0; i < Num_ship_classes; i++) {
            if (!strcmp(Ship_classes[i].name, name)) {
                return i;
            }
        }
        return -1;
    }
    static int weapon_class(const char *name)
    {
        for (int i = 0; i < Num_weapon_types; i++) {
            if (!strcmp(Weapon_classes[i].name, name)) {
                return i;
            }
        }
        return -1;
    }
    static int use_count(int model_num)
    {
        const loaded_model *pm = model_get_polymodel(model_num);
        // -1 stands for a model that is not loaded, to keep it apart from a loaded one with a
        // count of 0.
        return pm ? pm->use_count : -1;
    }

    testutil::WarningRecorder warnings_;
};

}  // namespace labtest

#endif
