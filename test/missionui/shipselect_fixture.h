// Set-up of the loadout screens' headless tests: the tab screens' input,
// sound, popup and event set-up with the bundled art of the loadout screens
// copied into the game tree, the loadout tests' hand-made classes (Kestrel
// and Heron with our icons and selection animations, Mallard with icons
// and our model but no animation), and a player wing built by hand once the
// ship selection screen has set the group up.
#ifndef TEST_MISSIONUI_SHIPSELECT_FIXTURE_H
#define TEST_MISSIONUI_SHIPSELECT_FIXTURE_H

#include "loadout_fixture.h"

#include "../menuui/techscreens_fixture.h"

#include "anim/animplay.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "popup/contexthelp.h"
#include "ship/ship.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include "missionui/missionscreencommon_internal.h"
#include "missionui/missionshipchoice_internal.h"

namespace shipseltest {

using namespace loadouttest;
using uitest::Input;

// Base-resolution points of the 640x480 ship selection screen.
struct Point {
    int x, y;
};
// Middles of the common buttons.
const Point BRIEFING_TAB = {19, 10};
const Point SHIP_TAB = {19, 26};
const Point WEAPON_TAB = {19, 42};
const Point COMMIT = {600, 449};
// The list rows (icon middles) and the scroll buttons.
const Point LIST_ROW[4] = {{39, 345}, {39, 375}, {39, 405}, {39, 435}};
const Point SCROLL_UP = {20, 315};
const Point SCROLL_DOWN = {20, 466};
const Point RESET = {596, 362};
// Middle of wing slot s (wing 0: slots 0-3).
inline Point slot_point(int s)
{
    static const int pos[12][2] = {{124, 345}, {100, 376}, {148, 376}, {124, 407}, {222, 345}, {198, 376},
                                   {246, 376}, {222, 407}, {320, 345}, {296, 376}, {344, 376}, {320, 407}};
    return {pos[s][0] + 16, pos[s][1] + 14};
}

class ShipSelectTest : public LoadoutTestOn<techtest::TabScreenTest> {
protected:
    void SetUp() override
    {
        LoadoutTestOn<techtest::TabScreenTest>::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        const char *const prefixes[] = {"CB_", "2_CB_", "ssb_", "2_ssb_", "ShipSelect", "2_ShipSelect",
                                        "iconwing01", "iconkestrel", "iconheron", "iconmallard", "ssel_",
                                        "2_ssel_", "ShipPalette"};
        testutil::copy_prefixed_files(from, to, prefixes);
        std::filesystem::create_directories(game() + "/data/models");
        std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/models/mallard.tof",
                                   game() + "/data/models/mallard.tof",
                                   std::filesystem::copy_options::overwrite_existing);
        rescan();
        anim_init();

        strcpy(Ship_classes[KESTREL].ship_icon, "iconkestrel");
        strcpy(Ship_classes[KESTREL].ship_anim, "ssel_kestrel");
        strcpy(Ship_classes[HERON].ship_icon, "iconheron");
        strcpy(Ship_classes[HERON].ship_anim, "ssel_heron");
        strcpy(Ship_classes[MALLARD].ship_icon, "iconmallard");
        strcpy(Ship_classes[MALLARD].model_file, "mallard.tof");
        for (int c = 0; c < SHIPS; c++) {
            Ship_classes[c].species = -1;
            Ship_classes[c].ship_type = -1;
            Ship_classes[c].closeup_zoom = 0.5f;
            Ship_classes[c].closeup_position = {0.0f, 0.0f, -30.0f};
        }

        saved_wing_ = Wings[0];
        saved_num_wings_ = Num_wings;
        memset(&Wings[0], 0, sizeof(wing_record));
        strcpy(Wings[0].name, "Alpha");
        Num_wings = 1;
        for (int &w : Starting_wings) {
            w = -1;
        }
        memset(&Mission_info, 0, sizeof(Mission_info));
        Mission_info.game_type = MISSION_TYPE_SINGLE;
        strcpy(Current_mission_filename, "escort");
        Team_pools[0].default_ship = KESTREL;
        Cmdline_ship_choice_3d = 0;
        Common_select_inited = 0;
        help_overlay_set_state(HELP_SHIP, 0);
    }
    void TearDown() override
    {
        if (screen_open_) {
            common_select_close();
        }
        anim_all_paused = 0;
        Cmdline_ship_choice_3d = 0;
        Wings[0] = saved_wing_;
        Num_wings = saved_num_wings_;
        memset(&Mission_info, 0, sizeof(Mission_info));
        Current_mission_filename[0] = '\0';
        Common_select_inited = 0;
        LoadoutTestOn<techtest::TabScreenTest>::TearDown();
    }

    // Opens the screen (which sets the group up), then gives it wing Alpha:
    // slot 0 the player's Kestrel, slot 1 a Heron, slot 2 empty; the pool
    // one Kestrel, no Heron, three Mallards.
    void open_screen()
    {
        ship_select_init();
        screen_open_ = true;
        take_events();
        for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
            Cur_ship_pool[c] = -1;
        }
        Cur_ship_pool[KESTREL] = 1;
        Cur_ship_pool[HERON] = 0;
        Cur_ship_pool[MALLARD] = 3;
        Cur_weapon_pool[RED] = 5;
        Cur_weapon_pool[GREEN] = 5;
        Cur_weapon_pool[HORNET] = 100;
        Cur_weapon_pool[DART] = 30;
        for (loadout_slot &s : Loadout_wing_slots[0]) {
            empty_slot(s);
        }
        use_wing(3);
        Ship_select_wings[0][0].slots[0].status = SS_SLOT_FILLED | SS_SLOT_PLAYER;
        fill_slot(0, KESTREL, {{0, {RED, 1}}, {3, {HORNET, 8}}});
        fill_slot(1, HERON, {{0, {GREEN, 1}}, {3, {HORNET, 4}}});
        Ship_select_wings[0][0].slots[2].status = SS_SLOT_EMPTY;
        Ship_select_num_wings = 1;
        ss_rebuild_list(0);
        Ship_select_class = KESTREL;
        ss_start_ship_display(KESTREL);
    }

    void step(const Input &in) { frame([]() { ship_select_do_frame(0.01f); }, in); }
    // The interface sounds the screen plays.
    inline static const std::vector<int> SHIP_SELECT_SOUNDS = {2, 3, 4, 9, 10, 11};
    std::vector<int> step_sounds(const Input &in, const std::vector<int> &watch = SHIP_SELECT_SOUNDS)
    {
        return sounds_of([]() { ship_select_do_frame(0.01f); }, in, watch);
    }
    // Left button down at a, moved to b over a few frames, up at b; the
    // interface sounds of the whole drag.
    std::vector<int> drag(Point a, Point b)
    {
        return sounds_of_frames([]() { ship_select_do_frame(0.01f); }, uitest::drag_frames(a.x, a.y, b.x, b.y),
                                SHIP_SELECT_SOUNDS);
    }
    // Click without moving (press, hold, release).
    std::vector<int> click(Point p)
    {
        return sounds_of_frames([]() { ship_select_do_frame(0.01f); }, uitest::click_frames(p.x, p.y),
                                SHIP_SELECT_SOUNDS);
    }

    bool screen_open_ = false;
    wing_record saved_wing_{};
    int saved_num_wings_ = 0;
};

inline bool has(const std::vector<int> &v, int n)
{
    for (int x : v) {
        if (x == n) {
            return true;
        }
    }
    return false;
}

}  // namespace shipseltest

#endif
