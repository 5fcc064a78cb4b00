// The weapon loadout screen headless on the bundled art with scripted input
// and the test clock, through the real loadout model: drags from the lists
// into the banks and back, between banks, the 3-pixel threshold and the
// refusal of a weapon the ship may not carry, clicks that show a weapon,
// list scrolling, Reset and Apply to wing; the description's typing and its
// cut of over-long rows; the icon states and the count text; the overhead
// view's mode and its bank lines to the model's firing points.
#include "shipselect_fixture.h"

#include "model/model.h"
#include "popup/popup.h"
#include "weapon/weapon.h"

#include <algorithm>
#include "missionui/missionscreencommon_internal.h"
#include "missionui/missionshipchoice_internal.h"
#include "missionui/missionweaponchoice_internal.h"

using namespace shipseltest;

namespace {

// Base-resolution points of the 640x480 screen: list row and bank box
// middles.
Point row_point(int row)
{
    static const int pos[8][2] = {{27, 152}, {27, 182}, {27, 212}, {27, 242},
                                  {36, 331}, {36, 361}, {36, 391}, {36, 421}};
    return {pos[row][0] + 28, pos[row][1] + 12};
}
Point bank_point(int bank)
{
    static const int pos[7][2] = {{106, 127}, {106, 158}, {106, 189}, {322, 127},
                                  {322, 158}, {322, 189}, {322, 220}};
    return {pos[bank][0] + 28, pos[bank][1] + 12};
}
const Point BACKGROUND = {470, 300};
const Point PRIMARY_DOWN = {39, 286};
const Point PRIMARY_UP = {39, 135};
const Point APPLY = {10, 100};
const Point WL_RESET = {596, 362};

class WeaponSelectTest : public ShipSelectTest {
protected:
    void SetUp() override
    {
        ShipSelectTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        const char *const prefixes[] = {"WLB_", "2_WLB_", "TSB_", "2_TSB_", "WeaponLoadout", "2_WeaponLoadout",
                                        "weaponloadout", "2_weaponloadout", "weapon_slot", "2_weapon_slot",
                                        "wicon_", "wanim_", "2_wanim_", "WeaponPalette", "overhead_",
                                        "2_overhead_"};
        testutil::copy_prefixed_files(from, to, prefixes);
        rescan();
        strcpy(Weapon_classes[RED].icon_name, "wicon_redlaser");
        strcpy(Weapon_classes[RED].anim_name, "wanim_redlaser");
        strcpy(Weapon_classes[GREEN].icon_name, "wicon_greenlaser");
        strcpy(Weapon_classes[RAIL].icon_name, "wicon_railgun");
        strcpy(Weapon_classes[HORNET].icon_name, "wicon_hornet");
        strcpy(Weapon_classes[LANCE].icon_name, "wicon_lance");
        // The Dart has no icon: its name in a bracket box.
        strcpy(Ship_classes[KESTREL].ship_overhead, "overhead_kestrel");
        strcpy(Ship_classes[HERON].ship_overhead, "overhead_heron");
        help_overlay_set_state(HELP_WEAPON, 0);
    }
    void TearDown() override
    {
        if (weapon_open_) {
            common_select_close();
            screen_open_ = false;
        }
        for (int w = 0; w < WEAPONS + 2; w++) {
            free(Weapon_classes[w].description);
            Weapon_classes[w].description = nullptr;
        }
        ShipSelectTest::TearDown();
    }

    // Opens the weapon screen (which sets the group up), then gives it wing
    // Alpha: slot 0 the player's Kestrel (Red in bank 0, 8 Hornets in bank
    // 3, bank 4 empty), slot 1 a Heron (Green, 4 Hornets), slot 2 a Kestrel
    // with empty banks; the weapon pool 5 Red, 5 Green, 2 Rail, 100 Hornet,
    // 20 Lance, 30 Dart.
    void open_weapons(bool wide = true)
    {
        if (!wide) {
            for (const char *name : {"WeaponLoadoutb.pcx", "weaponloadout-mb.pcx"}) {
                std::filesystem::remove(game() + "/data/interface/" + name);
            }
            rescan();
        }
        weapon_select_init();
        weapon_open_ = true;
        screen_open_ = true;
        take_events();
        for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
            Cur_ship_pool[c] = -1;
        }
        Cur_ship_pool[KESTREL] = 1;
        for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
            Cur_weapon_pool[w] = 0;
        }
        Cur_weapon_pool[RED] = 5;
        Cur_weapon_pool[GREEN] = 5;
        Cur_weapon_pool[RAIL] = 2;
        Cur_weapon_pool[HORNET] = 100;
        Cur_weapon_pool[LANCE] = 20;
        Cur_weapon_pool[DART] = 30;
        for (loadout_slot &s : Loadout_wing_slots[0]) {
            empty_slot(s);
        }
        use_wing(3);
        Ship_select_wings[0][0].slots[0].status = SS_SLOT_FILLED | SS_SLOT_PLAYER;
        fill_slot(0, KESTREL, {{0, {RED, 1}}, {3, {HORNET, 8}}});
        fill_slot(1, HERON, {{0, {GREEN, 1}}, {3, {HORNET, 4}}});
        fill_slot(2, KESTREL);
        Ship_select_num_wings = 1;
        wl_rebuild_lists();
        Wl_shown_weapon = -1;
        wl_select_default_slot();
        wl_choose_shown_weapon();
        ASSERT_EQ(Wl_selected_slot, 0);
    }

    void wstep(const Input &in, float frametime = 0.01f)
    {
        frame([frametime]() { weapon_select_do_frame(frametime); }, in);
    }
    inline static const std::vector<int> WEAPON_SELECT_SOUNDS = {2, 3, 9, 10, 22};
    std::vector<int> wsounds(const Input &in, const std::vector<int> &watch = WEAPON_SELECT_SOUNDS)
    {
        return sounds_of([]() { weapon_select_do_frame(0.01f); }, in, watch);
    }
    std::vector<int> wdrag(Point a, Point b)
    {
        return sounds_of_frames([]() { weapon_select_do_frame(0.01f); }, uitest::drag_frames(a.x, a.y, b.x, b.y),
                                WEAPON_SELECT_SOUNDS);
    }
    std::vector<int> wclick(Point p)
    {
        return sounds_of_frames([]() { weapon_select_do_frame(0.01f); }, uitest::click_frames(p.x, p.y),
                                WEAPON_SELECT_SOUNDS);
    }

    // The texts drawn since the last clear, in order.
    static std::vector<const recorded_call *> strings()
    {
        std::vector<const recorded_call *> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_string") {
                out.push_back(&c);
            }
        }
        return out;
    }
    static const recorded_call *string_at(int x, int y)
    {
        for (const recorded_call *c : strings()) {
            if ((int)c->args[0] == x && (int)c->args[1] == y) {
                return c;
            }
        }
        return nullptr;
    }

    bool weapon_open_ = false;
};

TEST_F(WeaponSelectTest, DragsMoveWeaponsByTheLoadoutRules)
{
    open_weapons();
    const totals start = count_all();
    // The secondary list: Hornet, Lance, Dart (rows 4-6).
    ASSERT_EQ(Wl_secondary_count, 3);

    // Hornets from the list into the empty bank 4: a full bank (24 / 2).
    std::vector<int> heard = wdrag(row_point(4), bank_point(4));
    EXPECT_TRUE(has(heard, 2));
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[4], HORNET);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[4], 12);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 88);
    EXPECT_EQ(Wl_carried_class, -1);
    EXPECT_EQ(count_all(), start);
    expect_sane("list to empty bank");

    // Darts onto the filled bank 3: the Hornets go back, the bank takes 16
    // Darts.
    heard = wdrag(row_point(6), bank_point(3));
    EXPECT_TRUE(has(heard, 2));
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[3], DART);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 16);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 96);
    EXPECT_EQ(count_all(), start);

    // Bank 4 onto bank 3: different classes swap.
    heard = wdrag(bank_point(4), bank_point(3));
    EXPECT_TRUE(has(heard, 2));
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[3], HORNET);
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[4], DART);
    EXPECT_EQ(count_all(), start);

    // Bank 4 dropped on the background: its Darts go back with sound 3.
    heard = wdrag(bank_point(4), BACKGROUND);
    EXPECT_TRUE(has(heard, 3));
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[4], -1);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[4], 0);
    EXPECT_EQ(Cur_weapon_pool[DART], 30);
    EXPECT_EQ(count_all(), start);
    expect_sane("bank to background");

    // A primary from the list onto a missile bank changes nothing; the
    // weapon goes back to the list with sound 3.
    heard = wdrag(row_point(1), bank_point(4));
    EXPECT_TRUE(has(heard, 3));
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[4], -1);
    EXPECT_EQ(count_all(), start);
}

TEST_F(WeaponSelectTest, ABankTheShipLacksTakesNothing)
{
    open_weapons();
    const totals start = count_all();
    // The Kestrel has no bank 5.
    ASSERT_EQ(Cur_wing_slots[0].weapon_count[5], -1);
    const std::vector<int> heard = wdrag(row_point(5), bank_point(5));
    EXPECT_TRUE(has(heard, 3));
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[5], -1);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[5], -1);
    EXPECT_EQ(count_all(), start);
}

TEST_F(WeaponSelectTest, ClicksShowAWeaponAndChangeNothing)
{
    open_weapons();
    const totals start = count_all();
    wclick(row_point(5));
    EXPECT_EQ(Wl_shown_weapon, LANCE);
    EXPECT_EQ(Wl_anim_weapon, LANCE);
    EXPECT_EQ(Wl_carried_class, -1);
    EXPECT_EQ(count_all(), start);
    EXPECT_EQ(Cur_weapon_pool[LANCE], 20);

    // A click on a bank shows its weapon.
    wclick(bank_point(3));
    EXPECT_EQ(Wl_shown_weapon, HORNET);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 8);
    EXPECT_EQ(count_all(), start);

    // A click on a wing slot selects it.
    wclick(slot_point(1));
    EXPECT_EQ(Wl_selected_slot, 1);
    EXPECT_EQ(Wl_icons[RAIL].allowed, 0) << "the Heron has no ballistic mark";
    EXPECT_EQ(Wl_icons[RED].allowed, 1);
}

TEST_F(WeaponSelectTest, AWeaponTheShipMayNotCarryIsRefusedOnceDraggedThreePixels)
{
    open_weapons();
    wclick(slot_point(1));
    ASSERT_EQ(Wl_selected_slot, 1);
    const totals start = count_all();
    // Rail Gun is list row 2 (Red, Green, Rail).
    const Point p = row_point(2);
    wstep(uitest::at(p.x, p.y));
    wstep(uitest::press_at(p.x, p.y));
    ASSERT_EQ(Wl_carried_class, RAIL);
    // Two pixels: still carried, no popup.
    popuptest::PopupRun r = run({}, [&]() { wstep(uitest::at(p.x + 2, p.y + 2)); }, 3);
    EXPECT_LE(r.frames, 1) << "no popup before 3 pixels";
    EXPECT_EQ(Wl_carried_class, RAIL);
    // Three pixels: the popup, answered with Enter; the carry ends.
    r = run({uitest::key_in(SDLK_RETURN)}, [&]() { wstep(uitest::at(p.x + 3, p.y)); });
    EXPECT_FALSE(r.capped);
    EXPECT_GT(r.frames, 1) << "the refusal popup showed";
    EXPECT_EQ(Wl_carried_class, -1);
    wstep(uitest::release_at(p.x + 3, p.y));
    EXPECT_EQ(count_all(), start);
    EXPECT_EQ(Cur_weapon_pool[RAIL], 2);
}

TEST_F(WeaponSelectTest, ScrollingTheLists)
{
    // Six primaries: two more than the rows.
    set_weapon(6, "Blue Laser", WEAPON_SUBTYPE_PRIMARY, 0.0f);
    set_weapon(7, "Gold Laser", WEAPON_SUBTYPE_PRIMARY, 0.0f);
    Num_weapon_types = WEAPONS + 2;
    open_weapons();
    Cur_weapon_pool[6] = 1;
    Cur_weapon_pool[7] = 1;
    wl_rebuild_lists();
    ASSERT_EQ(Wl_primary_count, 5);
    EXPECT_TRUE(has(wclick(PRIMARY_DOWN), 9));
    EXPECT_EQ(Wl_primary_top, 1);
    EXPECT_TRUE(has(wclick(PRIMARY_DOWN), 10));
    EXPECT_EQ(Wl_primary_top, 1);
    // The rows follow the scroll: row 0 is now Green.
    wclick(row_point(0));
    EXPECT_EQ(Wl_shown_weapon, GREEN);
    EXPECT_TRUE(has(wclick(PRIMARY_UP), 9));
    EXPECT_EQ(Wl_primary_top, 0);
    memset(&Weapon_classes[6], 0, 2 * sizeof(weapon_class_info));
}

TEST_F(WeaponSelectTest, CommitByButtonAndKeyStartsTheGame)
{
    open_weapons();
    for (int by_key = 0; by_key < 2; by_key++) {
        wstep(uitest::at(470, 300));
        take_events();
        if (by_key) {
            wstep(techtest::ctrl_key(SDLK_RETURN));
            wstep(uitest::at(470, 300));
        } else {
            wclick(COMMIT);
        }
        const std::vector<int> events = take_events();
        EXPECT_TRUE(std::find(events.begin(), events.end(), GS_EVENT_ENTER_GAME) != events.end()) << by_key;
        EXPECT_EQ(Common_commit_pressed, 0) << by_key;
    }
}

TEST_F(WeaponSelectTest, ResetGivesBackTheMissionsLoadout)
{
    Team_pools[0].weapon_amount[RED] = 4;
    Team_pools[0].weapon_amount[HORNET] = 50;
    open_weapons();
    Cur_wing_slots[0].weapon_class[3] = LANCE;
    Cur_wing_slots[0].weapon_count[3] = 2;
    wclick(WL_RESET);
    // The pool is the mission's again, and the Kestrel took its defaults.
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[3], HORNET);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 8);
    EXPECT_EQ(Cur_weapon_pool[LANCE], 0);
    expect_sane("reset");
}

TEST_F(WeaponSelectTest, ApplyToWingCopiesWhatItCanAndReportsTheRest)
{
    open_weapons();
    // Slot 0 carries Rail Gun in bank 1, which the Heron in slot 1 may not.
    Cur_wing_slots[0].weapon_class[1] = RAIL;
    Cur_wing_slots[0].weapon_count[1] = 1;
    Cur_weapon_pool[RAIL] = 1;
    const totals start = count_all();
    popuptest::PopupRun r = run({uitest::key_in(SDLK_RETURN)}, [&]() { wclick(APPLY); });
    EXPECT_FALSE(r.capped);
    EXPECT_GT(r.frames, 1) << "the collected messages";
    // Slot 2's Kestrel got everything; the Heron its Red Laser and Hornets.
    EXPECT_EQ(Cur_wing_slots[2].weapon_class[0], RED);
    EXPECT_EQ(Cur_wing_slots[2].weapon_class[1], RAIL);
    EXPECT_EQ(Cur_wing_slots[2].weapon_class[3], HORNET);
    EXPECT_EQ(Cur_wing_slots[1].weapon_class[0], RED);
    EXPECT_EQ(Cur_wing_slots[1].weapon_class[3], HORNET);
    EXPECT_EQ(count_all(), start);
    expect_sane("apply to wing");
}

TEST_F(WeaponSelectTest, WithoutTheWideBackgroundThereIsNoApplyButton)
{
    open_weapons(false);
    EXPECT_EQ(Wl_wide_layout, 0);
    Cur_wing_slots[0].weapon_class[4] = DART;
    Cur_wing_slots[0].weapon_count[4] = 2;
    Cur_weapon_pool[DART] -= 2;
    wclick(APPLY);
    EXPECT_EQ(Cur_wing_slots[2].weapon_class[4], -1) << "nothing was applied";
}

// ---------------------------------------------------------------------------
// Description, icons, overhead view

TEST_F(WeaponSelectTest, TheDescriptionTypesInAndCutsOverlongRows)
{
    open_weapons();
    Weapon_classes[LANCE].description =
        strdup("\nA row of exactly fifty-five characters runs past the box\nsecond\nthird\nfourth\nfifth\nsixth");
    strcpy(Weapon_classes[LANCE].title, "Lance");
    Wl_shown_weapon = LANCE;
    wl_format_description();
    EXPECT_STREQ(Wl_desc_rows[0], "Lance");
    EXPECT_STREQ(Wl_desc_rows[1], "");
    EXPECT_EQ(strlen(Wl_desc_rows[2]), 49u);
    EXPECT_EQ(std::string(Wl_desc_rows[2]), std::string("A row of exactly fifty-five characters runs past the box").substr(0, 49));
    EXPECT_STREQ(Wl_desc_rows[3], "second");
    EXPECT_STREQ(Wl_desc_rows[6], "fifth");

    // After 0.3 s: ten characters grey and the eleventh in white beside them.
    recording_renderer::clear();
    Wl_desc_elapsed = 0.3f;
    wl_draw_description(0.01f);
    const recorded_call *head = string_at(408, 247);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->text, "A row of e");
    bool lead = false;
    for (const recorded_call *c : strings()) {
        lead = lead || (c->text == "x" && (int)c->args[1] == 247 && (int)c->args[0] > 408);
    }
    EXPECT_TRUE(lead) << "the leading character";
    // Short rows are whole.
    ASSERT_NE(string_at(408, 257), nullptr);
    EXPECT_EQ(string_at(408, 257)->text, "second");
    // At 1.5 s the typing is done.
    Wl_desc_elapsed = 1.495f;
    wl_draw_description(0.01f);
    EXPECT_EQ(Wl_desc_done, 1);
    recording_renderer::clear();
    wl_draw_description(0.01f);
    ASSERT_NE(string_at(408, 247), nullptr);
    EXPECT_EQ(string_at(408, 247)->text, Wl_desc_rows[2]);
}

TEST_F(WeaponSelectTest, ALongTitleBreaksAtABlank)
{
    open_weapons();
    strcpy(Weapon_classes[LANCE].title, "Lance Heavy Long Range Anti Ship Missile Mark II");
    Wl_shown_weapon = LANCE;
    wl_format_description();
    ASSERT_NE(Wl_desc_rows[1][0], '\0');
    const std::string whole = std::string(Wl_desc_rows[0]) + " " + Wl_desc_rows[1];
    EXPECT_EQ(whole, Weapon_classes[LANCE].title);
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, Wl_desc_rows[0]);
    EXPECT_LE(w, 220);
}

TEST_F(WeaponSelectTest, CountsAreCappedAndIconsShowTheirState)
{
    open_weapons();
    recording_renderer::clear();
    wl_draw_count(12000, 100, 50);
    ASSERT_EQ(strings().size(), 1u);
    EXPECT_EQ(strings()[0]->text, "9999");
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, "9999");
    EXPECT_EQ((int)strings()[0]->args[0], 100 - (w + 4));
    EXPECT_EQ((int)strings()[0]->args[1], 58);

    // Icon frames by state.
    wl_load_icon(RED);
    ASSERT_GE(Wl_icons[RED].frames[3], 0);
    auto drawn = [&](int row, int bank) {
        recording_renderer::clear();
        wl_draw_icon(RED, 10, 10, 1, false, row, bank, RED);
        const recorded_call *c = recording_renderer::last("gf_set_bitmap");
        return c ? (int)c->args[0] : -1;
    };
    Wl_shown_weapon = GREEN;
    Wl_hot_row = -1;
    Wl_hot_bank = -1;
    Wl_icons[RED].allowed = 1;
    EXPECT_EQ(drawn(0, -1), Wl_icons[RED].frames[0]) << "normal";
    Wl_hot_row = 0;
    EXPECT_EQ(drawn(0, -1), Wl_icons[RED].frames[1]) << "highlighted";
    Wl_shown_weapon = RED;
    EXPECT_EQ(drawn(0, -1), Wl_icons[RED].frames[2]) << "selected";
    Wl_icons[RED].allowed = 0;
    EXPECT_EQ(drawn(0, -1), Wl_icons[RED].frames[3]) << "not allowed";

    // The Dart has no icon and no model: its name centred in the box.
    recording_renderer::clear();
    wl_draw_icon(DART, 10, 10, 1, false, -1, -1, DART);
    bool named = false;
    for (const recorded_call *c : strings()) {
        named = named || c->text == "Dart Rocket";
    }
    EXPECT_TRUE(named);

    // No slot selected: nothing.
    Wl_selected_slot = -1;
    recording_renderer::clear();
    wl_draw_icon(RED, 10, 10, 5, true, 0, -1, RED);
    EXPECT_TRUE(recording_renderer::calls().empty());
    Wl_selected_slot = 0;
}

TEST_F(WeaponSelectTest, TheWeaponAnimationStartsWithItsSoundAndLoopsFromFrame51)
{
    open_weapons();
    const std::vector<int> heard = wsounds(uitest::at(BACKGROUND.x, BACKGROUND.y));
    // The shown weapon is slot 0's bank 0: the Red Laser, which has one.
    ASSERT_EQ(Wl_shown_weapon, RED);
    EXPECT_TRUE(has(heard, 22));
    anim_instance *inst = Wl_icons[RED].instance;
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->start_at, 0);
    for (int i = 0; i < 60 && Wl_icons[RED].instance && Wl_icons[RED].instance->start_at == 0; i++) {
        wstep(uitest::wait(250), 0.25f);
    }
    ASSERT_NE(Wl_icons[RED].instance, nullptr);
    EXPECT_EQ(Wl_icons[RED].instance->start_at, 51);
}

TEST_F(WeaponSelectTest, TheOverheadViewIsThePictureOrTheModelWithBankLines)
{
    open_weapons();
    // The Kestrel has an overhead picture.
    wstep(uitest::at(BACKGROUND.x, BACKGROUND.y));
    EXPECT_EQ(Wl_overhead_class, KESTREL);
    EXPECT_EQ(Wl_overhead_mode, 0);
    EXPECT_GE(Wl_overhead_cache[KESTREL].bitmap, 0);

    // The Mallard has none: its model from above, with a class change sound.
    fill_slot(2, MALLARD, {{0, {RED, 1}}, {3, {HORNET, 8}}});
    Cur_weapon_pool[HORNET] -= 8;
    Cur_weapon_pool[RED] -= 1;
    recording_renderer::clear();
    const std::vector<int> heard = sounds_of(
        [&]() {
            Wl_selected_slot = 2;
            weapon_select_do_frame(0.01f);
        },
        uitest::at(BACKGROUND.x, BACKGROUND.y), {3});
    EXPECT_TRUE(has(heard, 3));
    EXPECT_EQ(Wl_overhead_mode, 1);
    ASSERT_GE(Wl_overhead_cache[MALLARD].model, 0);
    // Lines go to the firing points of the banks that hold the shown weapon.
    const loaded_model *pm = model_get_polymodel(Wl_overhead_cache[MALLARD].model);
    ASSERT_NE(pm, nullptr);
    ASSERT_GT(pm->gun_bank_count, 0);
    Wl_shown_weapon = RED;
    recording_renderer::clear();
    render_overhead_view(0.01f);
    const int points = pm->gun_banks[0].slot_count;
    EXPECT_EQ(recording_renderer::count("gf_circle"), 1 + points);
    EXPECT_EQ(recording_renderer::count("gf_curve"), points);
    // The start circle is at the bank box's right: (106 + 106, 127 + 12).
    const recorded_call *first = nullptr;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_circle") {
            first = &c;
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((int)first->args[0], 212);
    EXPECT_EQ((int)first->args[1], 139);

    // With -ship_choice_3d every ship turns, even one with a picture.
    std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/models/kestrel.tof",
                               game() + "/data/models/kestrel.tof", std::filesystem::copy_options::overwrite_existing);
    rescan();
    strcpy(Ship_classes[KESTREL].model_file, "kestrel.tof");
    Cmdline_ship_choice_3d = 1;
    Wl_overhead_class = -1;
    Wl_selected_slot = 0;
    render_overhead_view(0.01f);
    EXPECT_EQ(Wl_overhead_mode, 2);
}

}  // namespace
