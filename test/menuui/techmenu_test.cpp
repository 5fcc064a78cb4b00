// The tech room headless: which entries each tab lists by the availability
// bits, the pilot kind and show-all; the tab kept for the run and the tab
// keys' events; list and description scrolling with their sounds; the
// turning model's period and the trackball drag seen through the recording
// renderer; the weapon animation and still image.

#include "menuui/techmenu.h"
#include "menuui/techmenu_internal.h"

#include "techscreens_fixture.h"

#include "bmpman/bmpman.h"
#include "graphics/font.h"
#include "io/mouse.h"
#include "model/model.h"
#include "ship/ship.h"
#include "support/recording_renderer.h"
#include "weapon/weapon.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

using namespace techtest;
using uitest::at;
using uitest::key_in;
using uitest::press_at;
using uitest::release_at;
using uitest::wait;

namespace {

// Runs the tech room screen without a window on made-up ship, weapon and intelligence entries
// written over the game's global tables. SetUp saves much of what it overwrites and TearDown puts
// that back, so the order of saving, filling and closing matters. A test first sets the tab, the
// availability bits or the pilot kind, then calls open(), drives frames with step() or
// step_sounds(), and reads the outcome from techroom_view(), the posted events, the started sounds
// or the calls kept by the recording renderer.
const int TEST_SHIPS = 40;
const int TEST_WEAPONS = 3;

// Kept at file scope because Ship_classes[0].tech_description points into its buffer, which has to
// outlive every use by the screen.
std::string Long_description;

class TechRoomTest : public TabScreenTest {
protected:
    // The game tree from the base set-up must exist before the model is copied into it, and the
    // rescan follows the copy. The class tables are filled before any test can open the screen.
    void SetUp() override
    {
        TabScreenTest::SetUp();
        std::filesystem::create_directories(game() + "/data/models");
        std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/models/kestrel.tof",
                                   game() + "/data/models/kestrel.tof",
                                   std::filesystem::copy_options::overwrite_existing);
        rescan();
        saved_ships_ = Num_ship_classes;
        saved_weapons_ = Num_weapon_types;
        saved_intel_ = Techroom_intel_count;
        // Each record is saved before it is overwritten. All forty ships share one model file, so
        // whichever entry is selected has a model to load. Their bits list them for a
        // single-player pilot but not for a multiplayer one.
        for (int i = 0; i < TEST_SHIPS; i++) {
            ship_class_info &sc = Ship_classes[i];
            saved_ship_fields_[i] = {sc.flags, sc.flags2, sc.tech_description, sc.subsystem_count, sc.subsystems};
            memcpy(saved_ship_names_[i], sc.name, sizeof(sc.name));
            memcpy(saved_ship_models_[i], sc.model_file, sizeof(sc.model_file));
            snprintf(sc.name, sizeof(sc.name), "Ship %02d", i);
            engine_strlcpy(sc.model_file, "kestrel.tof", sizeof(sc.model_file));
            sc.flags = SCF_FIGHTER | SCF_IN_TECH_DATABASE;
            sc.flags2 = 0;
            sc.tech_description = nullptr;
            sc.subsystem_count = 0;
            sc.subsystems = nullptr;
            sc.closeup_position = {0.0f, 0.0f, -22.0f};
            sc.closeup_zoom = 0.5f;
        }
        Num_ship_classes = TEST_SHIPS;
        Long_description.clear();
        // Forty short lines, more than the description box shows at once. The scrolling test
        // counts on exactly forty, so none may grow long enough to wrap.
        for (int i = 0; i < 40; i++) {
            Long_description += "Line " + std::to_string(i) + " of a long description.\n";
        }
        // The address is taken only after the last append, since an append can move the string's
        // buffer and leave the pointer dangling.
        Ship_classes[0].tech_description = &Long_description[0];
        for (int i = 0; i < TEST_WEAPONS; i++) {
            weapon_class_info &wc = Weapon_classes[i];
            saved_weapon_fields_[i] = {wc.flags, wc.flags2, wc.tech_description};
            // The three slots hold name, title and animation name in that order; TearDown copies
            // them back by the same indices.
            memcpy(saved_weapon_texts_[i][0], wc.name, 32);
            memcpy(saved_weapon_texts_[i][1], wc.tech_title, 32);
            memcpy(saved_weapon_texts_[i][2], wc.tech_anim_name, 32);
            wc.flags = 0;
            wc.flags2 = 0;
            wc.tech_description = nullptr;
            wc.tech_title[0] = '\0';
            wc.tech_anim_name[0] = '\0';
        }
        Num_weapon_types = TEST_WEAPONS;
        engine_strlcpy(Weapon_classes[0].name, "Red Laser", 32);
        engine_strlcpy(Weapon_classes[0].tech_title, "Red Laser Cannon", 32);
        engine_strlcpy(Weapon_classes[0].tech_anim_name, "tech_redlaser", 32);
        engine_strlcpy(Weapon_classes[1].name, "Green Laser", 32);
        // No title is set for this weapon, so the list has to fall back to its name, while the
        // first weapon is listed by its title.
        engine_strlcpy(Weapon_classes[1].tech_anim_name, "tech_greenlaser", 32);
        engine_strlcpy(Weapon_classes[2].name, "Hidden Gun", 32);
        // The first weapon has the database bit alone and the second is also allowed to players,
        // which is what separates the two pilot kinds. The third keeps zero flags and is never
        // expected in a list.
        Weapon_classes[0].flags = WCF_IN_TECH_DATABASE;
        Weapon_classes[1].flags = WCF_IN_TECH_DATABASE | WCF_PLAYER_ALLOWED;
        Techroom_intel_count = 2;
        const char *names[2] = {"Holmar Navy", "Silent Fleet"};
        for (int i = 0; i < 2; i++) {
            intel_data &e = Techroom_intel_entries[i];
            engine_strlcpy(e.name, names[i], sizeof(e.name));
            engine_strlcpy(e.anim_filename, i == 0 ? "intel_holmar" : "none", sizeof(e.anim_filename));
            engine_strlcpy(e.desc, "About it.", sizeof(e.desc));
            // Only the first entry starts out available; a test that wants the second listed sets
            // its bit itself.
            e.flags = i == 0 ? IIF_IN_TECH_DATABASE | IIF_DEFAULT_IN_TECH_DATABASE : 0;
        }
        model_init();
        // The tab is a global that survives closing the screen, so it is set here to keep one
        // test's last tab from becoming the next one's first.
        Techroom_tab = TECH_TAB_SHIPS;
    }
    void TearDown() override
    {
        // Reached with the screen still open when a test does not close it or a failed ASSERT
        // leaves early. It is closed while the tables still hold the test's entries.
        if (open_) {
            techroom_close();
        }
        for (int i = 0; i < TEST_SHIPS; i++) {
            ship_class_info &sc = Ship_classes[i];
            sc.flags = saved_ship_fields_[i].flags;
            sc.flags2 = saved_ship_fields_[i].flags2;
            sc.tech_description = saved_ship_fields_[i].desc;
            sc.subsystem_count = saved_ship_fields_[i].subsystem_count;
            sc.subsystems = saved_ship_fields_[i].subsystems;
            memcpy(sc.name, saved_ship_names_[i], sizeof(sc.name));
            memcpy(sc.model_file, saved_ship_models_[i], sizeof(sc.model_file));
        }
        for (int i = 0; i < TEST_WEAPONS; i++) {
            weapon_class_info &wc = Weapon_classes[i];
            wc.flags = saved_weapon_fields_[i].flags;
            wc.flags2 = saved_weapon_fields_[i].flags2;
            wc.tech_description = saved_weapon_fields_[i].desc;
            memcpy(wc.name, saved_weapon_texts_[i][0], 32);
            memcpy(wc.tech_title, saved_weapon_texts_[i][1], 32);
            memcpy(wc.tech_anim_name, saved_weapon_texts_[i][2], 32);
        }
        Num_ship_classes = saved_ships_;
        Num_weapon_types = saved_weapons_;
        Techroom_intel_count = saved_intel_;
        Techroom_tab = TECH_TAB_SHIPS;
        TabScreenTest::TearDown();
    }
    // Whatever was posted while opening is thrown away, so a later take_events() returns only what
    // the test's own frames posted.
    void open()
    {
        techroom_init();
        open_ = true;
        take_events();
    }
    void close()
    {
        techroom_close();
        open_ = false;
    }
    // The mouse movement is measured at each flip by the OpenGL renderer;
    // the recording renderer's flip does not, so the frame does it first.
    void step(const Input &in, float frametime = 0.01f)
    {
        frame(
            [frametime]() {
                mouse_eval_deltas();
                techroom_do_frame(frametime);
            },
            in);
    }
    // Unlike step(), this does not measure mouse movement first, so it suits key presses and not
    // drags. The result holds the watched sounds whose handle changed during the frame, in the
    // order of the watch list.
    std::vector<int> step_sounds(const Input &in)
    {
        return sounds_of([]() { techroom_do_frame(0.01f); }, in);
    }
    std::vector<std::string> listed()
    {
        const tech_room_view v = techroom_view();
        std::vector<std::string> out;
        for (int i = 0; i < v.count; i++) {
            // A null name becomes an empty string, because a std::string cannot be built from a
            // null pointer.
            out.push_back(v.list[i].name ? v.list[i].name : "");
        }
        return out;
    }

    // SetUp fills this by position in a braced list, so the order of the members must match it.
    // Only the description pointer is kept, not the text.
    struct ship_fields {
        uint flags, flags2;
        char *desc;
        int subsystem_count;
        model_subsystem_info *subsystems;
    };
    struct weapon_fields {
        uint flags, flags2;
        char *desc;
    };
    ship_fields saved_ship_fields_[TEST_SHIPS];
    char saved_ship_names_[TEST_SHIPS][NAME_LENGTH];
    char saved_ship_models_[TEST_SHIPS][NAME_LENGTH];
    weapon_fields saved_weapon_fields_[TEST_WEAPONS];
    char saved_weapon_texts_[TEST_WEAPONS][3][32];
    int saved_ships_ = 0, saved_weapons_ = 0, saved_intel_ = 0;
    // Kept in step by open() and close() so that TearDown closes the screen exactly when it is
    // still open; a test should not call techroom_close() directly.
    bool open_ = false;
};

// The eight cases sit on ships 0 to 7 and are all present in both passes, so each pass also has to
// judge the rows written for the other pilot kind.
TEST_F(TechRoomTest, ShipsAreListedByThePilotsBitsAndDefaults)
{
    struct avail_case {
        uint flags, flags2;
        bool multi;
        bool listed;
    };
    const avail_case cases[] = {
        {SCF_IN_TECH_DATABASE, 0, false, true},
        {SCF_IN_TECH_DATABASE, 0, true, false},
        {SCF_IN_TECH_DATABASE_MULTI, 0, true, true},
        {SCF_IN_TECH_DATABASE_MULTI, 0, false, false},
        {0, SCF2_IN_TECH_DATABASE, false, true},
        {0, SCF2_IN_TECH_DATABASE_MULTI, false, false},
        {0, SCF2_IN_TECH_DATABASE_MULTI, true, true},
        {0, 0, false, false},
    };
    // Without this, ships 8 to 39 would keep the database bit from SetUp and show up in the
    // single-player list.
    for (int i = 0; i < TEST_SHIPS; i++) {
        Ship_classes[i].flags = 0;
    }
    for (int multi = 0; multi < 2; multi++) {
        Player->flags = multi ? PLAYER_FLAG_IS_MULTI : 0;
        std::vector<std::string> want;
        // Builds the expected names in class order. For the single-player pass that gives Ship 00,
        // 01 and 04: rows 0 and 4 are its own, and row 1, written for multiplayer, carries the
        // single-player bit. The multiplayer pass expects Ship 02, 03, 05 and 06.
        for (int i = 0; i < (int)(sizeof(cases) / sizeof(cases[0])); i++) {
            Ship_classes[i].flags = cases[i].flags;
            Ship_classes[i].flags2 = cases[i].flags2;
            if (cases[i].multi == (multi == 1) && cases[i].listed) {
                want.push_back(Ship_classes[i].name);
            } else if (cases[i].multi != (multi == 1)) {
                // A case for the other pilot kind: listed by this one only
                // when its bit is also this kind's.
                const uint bit = multi ? SCF_IN_TECH_DATABASE_MULTI : SCF_IN_TECH_DATABASE;
                const uint dbit = multi ? SCF2_IN_TECH_DATABASE_MULTI : SCF2_IN_TECH_DATABASE;
                if ((cases[i].flags & bit) || (cases[i].flags2 & dbit)) {
                    want.push_back(Ship_classes[i].name);
                }
            }
        }
        open();
        EXPECT_EQ(listed(), want) << "multi " << multi;
        // Ctrl+Shift+S lists every class until the screen closes.
        Input all = key_in(SDLK_s);
        all.ctrl = all.shift = true;
        step(all);
        // All forty are counted, although ships 8 to 39 have no availability bit at all.
        EXPECT_EQ(techroom_view().count, TEST_SHIPS);
        EXPECT_EQ(techroom_view().show_all, 1);
        close();
        open();
        EXPECT_EQ(listed(), want);
        close();
    }
}

TEST_F(TechRoomTest, WeaponsAndIntelByPilotKindWithTitlesAndPictures)
{
    Techroom_tab = TECH_TAB_WEAPONS;
    open();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Red Laser Cannon", "Green Laser"}));
    // Both weapons name an animation, but only the first is expected to load as one; the second
    // ends up with a still bitmap instead.
    const tech_room_view v = techroom_view();
    EXPECT_EQ(v.list[0].has_animation, 1);
    EXPECT_NE(v.list[0].animation, nullptr);
    EXPECT_EQ(v.list[1].has_animation, 0);
    EXPECT_GE(v.list[1].bitmap, 0);
    close();

    // The red laser lacks the player-allowed bit and drops out for a multiplayer pilot. The
    // weapons tab is still the current one, since closing the screen does not change it.
    Player->flags = PLAYER_FLAG_IS_MULTI;
    open();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Green Laser"}));
    step(key_in(SDLK_TAB));
    EXPECT_EQ(Techroom_tab, TECH_TAB_INTEL);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Holmar Navy"}));
    // The second entry has only the current bit, not the default one, which is enough to be listed
    // after the screen is opened again.
    Techroom_intel_entries[1].flags = IIF_IN_TECH_DATABASE;
    close();
    open();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Holmar Navy", "Silent Fleet"}));
}

TEST_F(TechRoomTest, AnEmptyTabHasNoSelectionModelOrDescription)
{
    // The second entry has no bits from SetUp, so clearing the first leaves nothing to list.
    Techroom_intel_entries[0].flags = 0;
    Techroom_tab = TECH_TAB_INTEL;
    open();
    const tech_room_view v = techroom_view();
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.selection, -1);
    EXPECT_EQ(v.ship_model, -1);
    EXPECT_EQ(v.desc_lines, 0);
    // With entries present these keys wrap round the ends of the list; with none the selection has
    // to stay at -1 and not become an index.
    step(key_in(SDLK_RIGHT));
    step(key_in(SDLK_LEFT));
    EXPECT_EQ(techroom_view().selection, -1);
}

TEST_F(TechRoomTest, TheTabShownLastIsShownAgainAndTabKeysCycle)
{
    open();
    // The order is ships, weapons, intelligence. Going back from the first tab wraps to the last,
    // and the next Tab wraps forward to the first again.
    step(shift_key_in(SDLK_TAB));
    EXPECT_EQ(Techroom_tab, TECH_TAB_INTEL);
    step(key_in(SDLK_TAB));
    EXPECT_EQ(Techroom_tab, TECH_TAB_SHIPS);
    step(key_in(SDLK_TAB));
    EXPECT_EQ(Techroom_tab, TECH_TAB_WEAPONS);
    close();
    open();
    EXPECT_EQ(Techroom_tab, TECH_TAB_WEAPONS);
    EXPECT_EQ(techroom_view().selection, 0);
}

TEST_F(TechRoomTest, TopTabKeysPostTheirEventsByPilotKind)
{
    struct key_case {
        bool multi;
        Input in;
        int event;
    };
    // Ctrl+Down goes to the next top tab, which is the simulator for a single-player pilot, while
    // a multiplayer pilot goes straight to the credits. Escape and Ctrl+Enter both leave for the
    // main menu.
    const key_case cases[] = {
        {false, ctrl_key(SDLK_DOWN), GS_EVENT_SIMULATOR_ROOM},
        {true, ctrl_key(SDLK_DOWN), GS_EVENT_CREDITS},
        {false, ctrl_key(SDLK_UP), GS_EVENT_CREDITS},
        {false, key_in(SDLK_ESCAPE), GS_EVENT_MAIN_MENU},
        {false, ctrl_key(SDLK_RETURN), GS_EVENT_MAIN_MENU},
    };
    for (const key_case &c : cases) {
        Player->flags = c.multi ? PLAYER_FLAG_IS_MULTI : 0;
        open();
        step(c.in);
        // Ctrl+Enter is also the exit button's hotkey: both post the event.
        const std::vector<int> events = take_events();
        // At least one event is needed, but repeats are allowed as long as each is the expected
        // one. Reading them also restarts the queue, so nothing leaks into the next case.
        ASSERT_FALSE(events.empty()) << "key " << c.in.key;
        for (int e : events) {
            EXPECT_EQ(e, c.event) << "key " << c.in.key << " multi " << c.multi;
        }
        close();
    }
    // A multiplayer pilot's simulator and cutscene tabs do not answer clicks.
    Player->flags = PLAYER_FLAG_IS_MULTI;
    open();
    // The click is spread over frames: move, press, release and one idle frame. An event posted in
    // any of them would still be queued for the check below.
    step(at(10, 38));
    step(press_at(10, 38));
    step(release_at(10, 38));
    step(wait(10));
    EXPECT_TRUE(take_events().empty());
}

TEST_F(TechRoomTest, ListScrollingAndEntryStepping)
{
    open();
    // Whole lines only, as the division drops a partly visible one. A font 9 pixels high, for
    // example, would give 234 / 9 = 26 lines.
    const int visible = 234 / gr_get_font_height();
    ASSERT_LT(visible, TEST_SHIPS);
    // Sound 10 marks a scroll that is refused at the end of the list and sound 9 one that moves.
    // Despite the key's name, Page Down moves the list by a single line.
    EXPECT_EQ(step_sounds(key_in(SDLK_PAGEUP)), std::vector<int>{10});
    EXPECT_EQ(step_sounds(key_in(SDLK_PAGEDOWN)), std::vector<int>{9});
    EXPECT_EQ(techroom_view().list_offset, 1);
    step(key_in(SDLK_PAGEUP));
    EXPECT_EQ(techroom_view().list_offset, 0);

    // Previous on the first entry selects the last and scrolls to the end.
    step(key_in(SDLK_LEFT));
    EXPECT_EQ(techroom_view().selection, TEST_SHIPS - 1);
    // The largest offset that still fills the box: with 26 visible lines it would be 40 - 26 = 14,
    // showing entries 14 to 39.
    EXPECT_EQ(techroom_view().list_offset, TEST_SHIPS - visible);
    EXPECT_EQ(techroom_view().selected_index, TEST_SHIPS - 1);
    // Next on the last selects the first and scrolls to the top.
    step(key_in(SDLK_RIGHT));
    EXPECT_EQ(techroom_view().selection, 0);
    EXPECT_EQ(techroom_view().list_offset, 0);
    // Stepping past the last visible line scrolls by one.
    for (int i = 0; i < visible; i++) {
        step(key_in(SDLK_RIGHT));
    }
    // Starting from entry 0, the lines on view are 0 to visible - 1. The last of these steps lands
    // on index visible, just below the box, so the offset moves from 0 to 1 and no further.
    EXPECT_EQ(techroom_view().selection, visible);
    EXPECT_EQ(techroom_view().list_offset, 1);
}

TEST_F(TechRoomTest, ClickingALineSelectsItWithItsSound)
{
    open();
    const int h = gr_get_font_height();
    step(wait(10));
    // The list starts at y = 98 and each line is one font height tall, so this is one pixel inside
    // the fourth line, index 3.
    step(at(40, 98 + 3 * h + 1));
    step(press_at(40, 98 + 3 * h + 1));
    // Only the frame of the release is listened to, so the selection sound has to come with the
    // release and not with the press.
    EXPECT_EQ(sounds_of([]() { techroom_do_frame(0.01f); }, release_at(40, 98 + 3 * h + 1)),
              std::vector<int>{18});
    EXPECT_EQ(techroom_view().selection, 3);
    // selected_index refers to the class table and selection to the list; here they agree because
    // every ship is listed.
    EXPECT_STREQ(Ship_classes[techroom_view().selected_index].name, "Ship 03");
}

TEST_F(TechRoomTest, ALongDescriptionScrollsAndShowsMoreUntilItsEnd)
{
    open();
    const int h = gr_get_font_height();
    const int shown = 125 / h;
    // One line for each sentence: nothing has wrapped, and the newline that ends the text adds no
    // empty line.
    ASSERT_EQ(techroom_view().desc_lines, 40);
    // Runs one idle frame, which does not scroll, and looks through the text it drew. The word
    // counts only in its dark red; if it is drawn more than once, the last one decides.
    auto more_drawn = [&]() {
        bool red_more = false;
        for (const uitest::DrawnText &t : uitest::texts_drawn_by([&]() { step(wait(10)); })) {
            if (t.text == "more") {
                red_more = t.r == 126 && t.g == 6 && t.b == 6;
            }
        }
        return red_more;
    };
    EXPECT_TRUE(more_drawn());
    EXPECT_EQ(step_sounds(key_in(SDLK_UP)), std::vector<int>{10});
    for (int i = 0; i < 40 - shown; i++) {
        EXPECT_EQ(step_sounds(key_in(SDLK_DOWN)), std::vector<int>{9});
    }
    EXPECT_EQ(step_sounds(key_in(SDLK_DOWN)), std::vector<int>{10});
    EXPECT_EQ(techroom_view().desc_offset, 40 - shown);
    EXPECT_FALSE(more_drawn());
}

TEST_F(TechRoomTest, TheModelTurnsWithThePeriodOfItsClassKind)
{
    struct period_case {
        uint flags;
        float period;
    };
    // The factors multiply: a cruiser takes 5.2 * 1.7 = 8.84 seconds, a supercap 5.2 * 3 = 15.6,
    // and a class with both the cruiser and capital bits 8.84 * 3 = 26.52.
    const period_case cases[] = {
        {SCF_FIGHTER, 5.2f}, {SCF_CRUISER, 8.84f}, {SCF_SUPERCAP, 15.6f}, {SCF_CRUISER | SCF_CAPITAL, 26.52f}};
    for (const period_case &c : cases) {
        // The database bit is kept beside the kind under test; otherwise ship 0 would drop out of
        // the list and another ship would be the one measured.
        Ship_classes[0].flags = c.flags | SCF_IN_TECH_DATABASE;
        open();
        ASSERT_GE(techroom_view().ship_model, 0);
        const float before = techroom_view().heading;
        // A frame lasting an eighth of the period has to turn the model by an eighth of a circle,
        // about 0.785 radians.
        step(wait(10), c.period / 8.0f);
        float turned = techroom_view().heading - before;
        // The heading starts again after a full circle, so the plain difference can be negative.
        // Adding one turn is enough, as the step is far shorter than a whole one.
        if (turned < 0) {
            turned += 2.0f * 3.1415927f;
        }
        EXPECT_NEAR(turned, 2.0f * 3.1415927f / 8.0f, 1e-3) << "flags " << c.flags;
        close();
    }
}

// The orientation the model was last drawn with, as the renderer saw it.
std::vector<double> drawn_orientation()
{
    // Searches from the newest call backwards. The nine matrix values follow the first three
    // arguments, hence the need for at least twelve; without such a call the result is empty,
    // which callers must check before indexing.
    for (auto it = recording_renderer::calls().rbegin(); it != recording_renderer::calls().rend(); ++it) {
        if (it->name == "gf_start_instance" && it->args.size() >= 12) {
            return std::vector<double>(it->args.begin() + 3, it->args.begin() + 12);
        }
    }
    return {};
}

TEST_F(TechRoomTest, DraggingTurnsTheModelAndReleasingReturnsToTheTurningView)
{
    open();
    step(at(400, 200));
    recording_renderer::clear();
    // Frames in this test have zero length from here on, so the model does not turn by itself and
    // any change in the matrix comes from the drag.
    step(wait(10), 0.0f);
    const std::vector<double> turning = drawn_orientation();
    ASSERT_FALSE(turning.empty()) << "the model drew no instance";

    step(press_at(400, 200), 0.0f);
    EXPECT_EQ(techroom_view().dragging, 1);
    step(at(440, 230), 0.0f);
    // Cleared just before the last movement, so the matrix read next belongs to that frame.
    recording_renderer::clear();
    step(at(470, 250), 0.0f);
    const std::vector<double> dragged = drawn_orientation();
    ASSERT_FALSE(dragged.empty());
    double diff = 0;
    for (int i = 0; i < 9; i++) {
        diff += std::fabs(dragged[i] - turning[i]);
    }
    // The sum of the nine absolute differences has to be well above rounding noise, so a drag that
    // changes nothing fails here.
    EXPECT_GT(diff, 0.05);

    step(release_at(470, 250), 0.0f);
    // An idle frame follows the release before the drag is checked as over; the picture is then
    // taken from one more frame.
    step(wait(10), 0.0f);
    EXPECT_EQ(techroom_view().dragging, 0);
    recording_renderer::clear();
    step(wait(10), 0.0f);
    const std::vector<double> back = drawn_orientation();
    ASSERT_FALSE(back.empty());
    for (int i = 0; i < 9; i++) {
        // The same matrix can be expected again only because no frame time has passed since the
        // first picture.
        EXPECT_NEAR(back[i], turning[i], 1e-4);
    }
}

TEST_F(TechRoomTest, AWeaponStillIsDrawnAtTheAnimationPosition)
{
    Techroom_tab = TECH_TAB_WEAPONS;
    open();
    step(key_in(SDLK_RIGHT));
    ASSERT_EQ(techroom_view().selection, 1);
    // The handle is read from the view before recording, so the calls can be searched for this
    // very bitmap.
    const int still = techroom_view().list[1].bitmap;
    recording_renderer::clear();
    step(wait(10));
    bool drawn = false;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_bitmap" && !c.args.empty() && c.args[0] == still) {
            drawn = true;
        }
    }
    EXPECT_TRUE(drawn);
    // The first entry's animation plays instead of a still.
    step(key_in(SDLK_LEFT));
    // Drops the calls from the frames that drew the still; otherwise the check below would find
    // them and fail.
    recording_renderer::clear();
    step(wait(10));
    for (const recorded_call &c : recording_renderer::calls()) {
        EXPECT_FALSE(c.name == "gf_set_bitmap" && !c.args.empty() && c.args[0] == still);
    }
}

}  // namespace
