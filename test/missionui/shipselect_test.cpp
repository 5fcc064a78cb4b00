// The ship selection screen headless on the bundled art with scripted
// input and the test clock: drags between the list and the wing slots
// through the real loadout model (list to an empty slot, list onto a filled
// slot, slot to slot, slot to the list, onto a locked slot) with their
// sounds and counts; a click on a slot that selects its class; list
// scrolling; the class display (selection animation, the model for a class
// without one, the model for every class with "-ship_choice_3d"); and the
// common frame through the screen: the tabs and keys, the refusals of a
// training mission, the weapon check and the idle flash.
#include "shipselect_fixture.h"

#include "gamesequence/gamesequence.h"
#include "popup/popup.h"
#include "missionui/missionshipchoice_internal.h"

using namespace shipseltest;

namespace {

TEST_F(ShipSelectTest, DragsMoveShipsByTheLoadoutRules)
{
    open_screen();
    const totals start = count_all();

    // A Mallard from the list (row 1: Kestrel, Mallard) onto the empty slot.
    std::vector<int> heard = drag(LIST_ROW[1], slot_point(2));
    EXPECT_TRUE(has(heard, 2));
    EXPECT_EQ(Cur_wing_slots[2].ship_class, MALLARD);
    EXPECT_EQ(Cur_ship_pool[MALLARD], 2);
    EXPECT_EQ(ss_slot_status(2), SS_SLOT_FILLED);
    EXPECT_EQ(Cur_wing_slots[2].weapon_class[0], RED) << "the class's starting weapons";
    EXPECT_EQ(count_all(), start);
    expect_sane("list to empty slot");

    // The Kestrel from the list onto the Heron in slot 1: the Heron goes
    // back with its weapons.
    heard = drag(LIST_ROW[0], slot_point(1));
    EXPECT_TRUE(has(heard, 2));
    EXPECT_EQ(Cur_wing_slots[1].ship_class, KESTREL);
    EXPECT_EQ(Cur_ship_pool[KESTREL], 0);
    EXPECT_EQ(Cur_ship_pool[HERON], 1);
    EXPECT_EQ(count_all(), start);
    expect_sane("list onto filled slot");
    // The list now holds Heron and Mallard.
    EXPECT_EQ(ss_list_class_at(0), HERON);
    EXPECT_EQ(ss_list_class_at(1), MALLARD);

    // Slot 0 (the player's Kestrel, with its Hornets) onto slot 2: a swap
    // with the ships' weapons.
    const int hornets = Cur_wing_slots[0].weapon_count[3];
    heard = drag(slot_point(0), slot_point(2));
    EXPECT_TRUE(has(heard, 2));
    EXPECT_EQ(Cur_wing_slots[0].ship_class, MALLARD);
    EXPECT_EQ(Cur_wing_slots[2].ship_class, KESTREL);
    EXPECT_EQ(Cur_wing_slots[2].weapon_count[3], hornets);
    EXPECT_EQ(count_all(), start);

    // Slot 2's ship dropped on the list goes back to the pool.
    heard = drag(slot_point(2), LIST_ROW[0]);
    EXPECT_TRUE(has(heard, 3));
    EXPECT_EQ(Cur_wing_slots[2].ship_class, -1);
    EXPECT_EQ(Cur_ship_pool[KESTREL], 1);
    EXPECT_EQ(ss_slot_status(2), SS_SLOT_EMPTY);
    EXPECT_EQ(count_all(), start);
    expect_sane("slot to list");
}

TEST_F(ShipSelectTest, LockedSlotsRefuseDropsAndPickUps)
{
    open_screen();
    Ship_select_wings[0][0].slots[1].status = SS_SLOT_LOCKED | SS_SLOT_DISABLED;
    const totals start = count_all();

    std::vector<int> heard = drag(LIST_ROW[1], slot_point(1));
    EXPECT_TRUE(has(heard, 3));
    EXPECT_EQ(Cur_wing_slots[1].ship_class, HERON);
    EXPECT_EQ(Cur_ship_pool[MALLARD], 3);
    EXPECT_EQ(Ship_select_carried_class, -1) << "the drop ends the carry";

    // Nothing is picked up from the locked slot.
    heard = drag(slot_point(1), slot_point(2));
    EXPECT_EQ(Cur_wing_slots[1].ship_class, HERON);
    EXPECT_EQ(Cur_wing_slots[2].ship_class, -1);
    EXPECT_EQ(count_all(), start);
}

TEST_F(ShipSelectTest, ListShipDroppedBackOnTheListChangesNothing)
{
    open_screen();
    const totals start = count_all();
    // Without moving: no sound.
    std::vector<int> heard = click(LIST_ROW[1]);
    EXPECT_FALSE(has(heard, 3));
    // Moved within the list: the ship goes back with sound 3.
    heard = drag(LIST_ROW[1], LIST_ROW[0]);
    EXPECT_TRUE(has(heard, 3));
    EXPECT_EQ(count_all(), start);
    EXPECT_EQ(Cur_ship_pool[MALLARD], 3);
}

TEST_F(ShipSelectTest, ClicksSelectTheClassShown)
{
    open_screen();
    // A list row selects its class and starts its display (sound 11).
    std::vector<int> heard = click(LIST_ROW[1]);
    EXPECT_EQ(Ship_select_class, MALLARD);
    EXPECT_TRUE(has(heard, 11));
    // A filled slot clicked without moving selects its class; nothing moves.
    heard = click(slot_point(1));
    EXPECT_EQ(Ship_select_class, HERON);
    EXPECT_EQ(Cur_wing_slots[1].ship_class, HERON);
    EXPECT_EQ(Ship_select_carried_class, -1);
}

TEST_F(ShipSelectTest, ScrollingTheList)
{
    open_screen();
    // Two entries: nothing to scroll, sound 10 both ways.
    EXPECT_TRUE(has(click(SCROLL_DOWN), 10));
    EXPECT_TRUE(has(click(SCROLL_UP), 10));
    EXPECT_EQ(Ship_select_list_top, 0);

    // Five classes in the pool: one step down, then the bottom.
    for (int c = SHIPS; c < SHIPS + 3; c++) {
        Cur_ship_pool[c] = 1;
    }
    ss_rebuild_list(0);
    ASSERT_EQ(Ship_select_list_count, 5);
    EXPECT_TRUE(has(click(SCROLL_DOWN), 9));
    EXPECT_EQ(Ship_select_list_top, 1);
    EXPECT_TRUE(has(click(SCROLL_DOWN), 10));
    EXPECT_EQ(Ship_select_list_top, 1);
    EXPECT_TRUE(has(click(SCROLL_UP), 9));
    EXPECT_EQ(Ship_select_list_top, 0);
    for (int c = SHIPS; c < SHIPS + 3; c++) {
        Cur_ship_pool[c] = -1;
    }
}

TEST_F(ShipSelectTest, TheClassDisplayIsTheAnimationOrTheModel)
{
    open_screen();
    // Kestrel has a selection animation: it plays, no model is drawn.
    EXPECT_EQ(Ship_select_anim_class, KESTREL);
    ASSERT_NE(Ss_icons[KESTREL].selection_anim_instance, nullptr);
    EXPECT_EQ(Ss_icons[KESTREL].selection_anim_instance->screen_id, ON_SHIP_SELECT);

    // Mallard has none: its model turns.
    Ship_select_class = MALLARD;
    ss_start_ship_display(MALLARD);
    EXPECT_EQ(Ship_select_anim_class, -1);
    EXPECT_EQ(Ss_icons[KESTREL].selection_anim_instance, nullptr) << "the Kestrel's animation was stopped";
    ASSERT_GE(Ship_select_model, 0);
    recording_renderer::clear();
    step(uitest::wait(10));
    EXPECT_GT(recording_renderer::count("gf_set_view"), 0);

    // Showing the animating class again changes nothing.
    ss_start_ship_display(HERON);
    anim_instance *heron = Ss_icons[HERON].selection_anim_instance;
    ASSERT_NE(heron, nullptr);
    ss_start_ship_display(HERON);
    EXPECT_EQ(Ss_icons[HERON].selection_anim_instance, heron);
}

TEST_F(ShipSelectTest, WithThreeDimensionalChoiceEveryClassTurnsAsAModel)
{
    Cmdline_ship_choice_3d = 1;
    open_screen();
    EXPECT_EQ(Ship_select_anim_class, -1);
    EXPECT_EQ(Ss_icons[KESTREL].selection_anim_instance, nullptr);
}

TEST_F(ShipSelectTest, TheAnimationLoopsFromItsLoopFrame)
{
    open_screen();
    anim_instance *inst = Ss_icons[KESTREL].selection_anim_instance;
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->start_at, 0);
    // Play it to its end (56 frames at 15 per second).
    for (int i = 0; i < 60 && Ss_icons[KESTREL].selection_anim_instance == inst && inst->start_at == 0; i++) {
        frame([]() { ship_select_do_frame(0.25f); }, uitest::wait(250));
    }
    ASSERT_NE(Ss_icons[KESTREL].selection_anim_instance, nullptr);
    EXPECT_EQ(Ss_icons[KESTREL].selection_anim_instance->start_at, 51);
}

// ---------------------------------------------------------------------------
// The common frame through the screen

TEST_F(ShipSelectTest, TabsAndKeysSwitchScreens)
{
    open_screen();
    const Point none = {-1, -1};
    struct Case {
        const char *name;
        Point button;    // clicked, or a key when x is -1
        Input key;
        int event;       // -1: nothing posted
        int sound;       // interface sound heard, -1 none checked
    };
    const Case cases[] = {
        {"Briefing tab", BRIEFING_TAB, {}, GS_EVENT_START_BRIEFING, 4},
        {"own tab", SHIP_TAB, {}, -1, -1},
        {"Weapon tab", WEAPON_TAB, {}, GS_EVENT_WEAPON_SELECTION, 4},
        {"B", none, uitest::key_in(SDLK_b), GS_EVENT_START_BRIEFING, -1},
        {"S on the ship screen", none, uitest::key_in(SDLK_s), -1, -1},
        {"W", none, uitest::key_in(SDLK_w), GS_EVENT_WEAPON_SELECTION, -1},
        {"Tab", none, uitest::key_in(SDLK_TAB), GS_EVENT_WEAPON_SELECTION, -1},
        {"Shift+Tab", none, techtest::shift_key_in(SDLK_TAB), GS_EVENT_START_BRIEFING, -1},
        {"Escape", none, uitest::key_in(SDLK_ESCAPE), GS_EVENT_MAIN_MENU, -1},
        {"F2", none, uitest::key_in(SDLK_F2), GS_EVENT_OPTIONS_MENU, -1},
    };
    for (const Case &c : cases) {
        Common_next_screen = Common_current_screen = COMMON_SS_SCREEN;
        step(uitest::at(300, 200));
        take_events();
        std::vector<int> heard;
        if (c.button.x >= 0) {
            heard = click(c.button);
        } else {
            heard = step_sounds(c.key, {4, 5, 10});
            // The switch is posted by the common step of the next frame.
            const std::vector<int> more = step_sounds(uitest::at(300, 200), {4, 5, 10});
            heard.insert(heard.end(), more.begin(), more.end());
        }
        const std::vector<int> events = take_events();
        if (c.event < 0) {
            EXPECT_TRUE(events.empty()) << c.name;
            EXPECT_EQ(Common_next_screen, COMMON_SS_SCREEN) << c.name;
        } else {
            EXPECT_TRUE(std::find(events.begin(), events.end(), c.event) != events.end()) << c.name;
        }
        if (c.sound >= 0) {
            EXPECT_TRUE(has(heard, c.sound)) << c.name;
        } else {
            EXPECT_FALSE(has(heard, 4)) << c.name << ": no switch sound";
        }
    }
}

TEST_F(ShipSelectTest, CommitByButtonAndKeyStartsTheGame)
{
    open_screen();
    for (int by_key = 0; by_key < 2; by_key++) {
        step(uitest::at(300, 200));
        take_events();
        if (by_key) {
            step(techtest::ctrl_key(SDLK_RETURN));
            step(uitest::at(300, 200));
        } else {
            click(COMMIT);
        }
        const std::vector<int> events = take_events();
        EXPECT_TRUE(std::find(events.begin(), events.end(), GS_EVENT_ENTER_GAME) != events.end()) << by_key;
        EXPECT_EQ(Common_commit_pressed, 0);
    }
}

TEST_F(ShipSelectTest, TrainingAndRedAlertMissionsAllowOnlyTheBriefing)
{
    for (int kind = 0; kind < 2; kind++) {
        if (kind == 0) {
            Mission_info.game_type = MISSION_TYPE_TRAINING;
        } else {
            Mission_info.game_type = MISSION_TYPE_SINGLE;
            Mission_info.flags = MISSION_FLAG_RED_ALERT;
        }
        open_screen();
        for (const Input &in : {uitest::key_in(SDLK_s), uitest::key_in(SDLK_w), uitest::key_in(SDLK_TAB),
                                techtest::shift_key_in(SDLK_TAB)}) {
            Common_next_screen = Common_current_screen = COMMON_SS_SCREEN;
            take_events();
            EXPECT_TRUE(has(step_sounds(in, {4, 10}), 10));
            step(uitest::at(300, 200));
            EXPECT_TRUE(take_events().empty());
        }
        // The Weapon tab is disabled; B still works.
        click(WEAPON_TAB);
        EXPECT_TRUE(take_events().empty());
        step(uitest::key_in(SDLK_b));
        step(uitest::at(300, 200));
        const std::vector<int> events = take_events();
        EXPECT_TRUE(std::find(events.begin(), events.end(), GS_EVENT_START_BRIEFING) != events.end());
        common_select_close();
        screen_open_ = false;
    }
}

TEST_F(ShipSelectTest, TheWeaponCheckRefusesWhileNoSlotHoldsAShip)
{
    open_screen();
    for (int s = 0; s < MAX_WSS_SLOTS; s++) {
        empty_slot(Cur_wing_slots[s]);
    }
    int popups = 0;
    // W asks for the weapon screen: the popup comes, answered with Enter,
    // and the screen stays.
    popuptest::PopupRun r = run({uitest::key_in(SDLK_RETURN)}, [&]() { step(uitest::key_in(SDLK_w)); });
    EXPECT_FALSE(r.capped);
    popups += r.frames > 1;
    EXPECT_EQ(Common_next_screen, COMMON_SS_SCREEN);
    step(uitest::at(300, 200));
    EXPECT_TRUE(take_events().empty());

    // A request made while a ship was there is checked again before it is
    // posted, and repeats while it fails.
    Common_next_screen = COMMON_WEAPON_SCREEN;
    for (int i = 0; i < 2; i++) {
        r = run({uitest::key_in(SDLK_RETURN)}, [&]() { step(uitest::at(300, 200)); });
        EXPECT_FALSE(r.capped);
        EXPECT_GT(r.frames, 1) << "the popup showed on frame " << i;
        EXPECT_TRUE(take_events().empty());
        EXPECT_EQ(Common_next_screen, COMMON_WEAPON_SCREEN);
    }
    fill_slot(3, MALLARD);
    step(uitest::at(300, 200));
    const std::vector<int> events = take_events();
    EXPECT_TRUE(std::find(events.begin(), events.end(), GS_EVENT_WEAPON_SELECTION) != events.end());
    (void)popups;
}

TEST_F(ShipSelectTest, TheHelpOverlayTakesTheFirstClick)
{
    open_screen();
    help_overlay_set_state(HELP_SHIP, 1);
    click(BRIEFING_TAB);
    EXPECT_FALSE(help_overlay_active(HELP_SHIP));
    step(uitest::at(300, 200));
    EXPECT_TRUE(take_events().empty()) << "the click only closed the overlay";
    EXPECT_EQ(Common_next_screen, COMMON_SS_SCREEN);
}

TEST_F(ShipSelectTest, TheIdleFlashStartsAfterAMinuteAndToggles)
{
    open_screen();
    step(uitest::at(300, 200));
    common_flash_button_init();
    EXPECT_EQ(common_flash_button(), 0);
    frame([]() {}, uitest::wait(59990));
    EXPECT_EQ(common_flash_button(), 0) << "before 60 s";
    frame([]() {}, uitest::wait(20));
    EXPECT_EQ(common_flash_button(), 1);
    frame([]() {}, uitest::wait(100));
    EXPECT_EQ(common_flash_button(), 1) << "within 200 ms";
    frame([]() {}, uitest::wait(110));
    EXPECT_EQ(common_flash_button(), 0);
    frame([]() {}, uitest::wait(210));
    EXPECT_EQ(common_flash_button(), 1);
    // A key restarts the idle time.
    step(uitest::key_in(SDLK_p));
    EXPECT_EQ(common_flash_button(), 0);
    frame([]() {}, uitest::wait(30000));
    EXPECT_EQ(common_flash_button(), 0);
}

TEST_F(ShipSelectTest, PPausesTheInterfaceAnimations)
{
    open_screen();
    step(uitest::key_in(SDLK_p));
    EXPECT_EQ(anim_all_paused, 1);
    step(uitest::key_in(SDLK_p));
    EXPECT_EQ(anim_all_paused, 0);
}

TEST_F(ShipSelectTest, ReturningToTheScreenKeepsTheChoicesAndRestartsTheDisplay)
{
    open_screen();
    drag(LIST_ROW[1], slot_point(2));
    ASSERT_EQ(Cur_wing_slots[2].ship_class, MALLARD);
    // To the weapon screen and back.
    Common_current_screen = COMMON_WEAPON_SCREEN;
    ss_stop_ship_anim();
    const std::vector<int> heard =
        sounds_of([]() { ship_select_init(); }, uitest::wait(10), {11});
    EXPECT_TRUE(has(heard, 11));
    EXPECT_EQ(Common_current_screen, COMMON_SS_SCREEN);
    EXPECT_EQ(Cur_wing_slots[2].ship_class, MALLARD);
    EXPECT_EQ(Ship_select_anim_class, KESTREL);
}

}  // namespace
