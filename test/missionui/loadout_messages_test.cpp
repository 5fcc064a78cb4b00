// What the loadout rules tell the player through popups: the restricted
// bank refusal, every message of Apply to wing gathered into one popup,
// the commit's refusals. The popups run in their own frame loop; each is
// read and closed at its first frame.
#include "../popup/popup_fixture.h"
#include "loadout_fixture.h"

#include "object/object.h"
#include "playerman/player.h"

#include <string>
#include <vector>
#include "missionui/missionshipchoice_internal.h"
#include "popup/popup_internal.h"

using namespace loadouttest;

namespace {

class LoadoutMessagesTest : public LoadoutTestOn<popuptest::PopupTest> {
protected:
    // Runs body and returns the text of every popup it showed.
    std::vector<std::string> popups(const std::function<void()> &body)
    {
        std::vector<std::string> texts;
        testutil::FlipHook hook([&](int n) {
            if (n == 1) {
                texts.push_back(Popup_info.raw_text);
            }
            popup_kill_any_active();
        });
        body();
        return texts;
    }
};

TEST_F(LoadoutMessagesTest, ARestrictedBankRefusesOtherWeapons)
{
    fill_slot(0, MALLARD, {{3, {HORNET, 15}}});
    Cur_weapon_pool[HORNET] = 20;
    Cur_weapon_pool[DART] = 40;
    int result = -1;
    int sound = -99;
    std::vector<std::string> shown = popups([&] { result = wl_pool_to_empty_bank(HORNET, 4, 0, &sound); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sound, -1);
    EXPECT_EQ(shown, std::vector<std::string>{"This bank is unable to carry Hornet Missile weaponry"});
    EXPECT_EQ(Cur_weapon_pool[HORNET], 20);

    // A filled restricted bank refuses the same way; a weapon the pool does
    // not have is refused before the bank is asked.
    fill_slot(0, MALLARD, {{3, {HORNET, 15}}, {4, {DART, 30}}});
    shown = popups([&] { result = wl_pool_to_filled_bank(LANCE, 4, 0, &sound); });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(shown.empty());
    Cur_weapon_pool[LANCE] = 8;
    shown = popups([&] { result = wl_pool_to_filled_bank(LANCE, 4, 0, &sound); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shown, std::vector<std::string>{"This bank is unable to carry Lance Missile weaponry"});
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[4], 30);

    // Bank to bank: the Hornets may not go into the Dart-only bank.
    shown = popups([&] { result = wl_bank_to_bank(3, 4, 0, &sound); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shown, std::vector<std::string>{"This bank is unable to carry Hornet Missile weaponry"});
    // The other way the Darts go in, and the Hornets the restricted bank
    // cannot take go back to the pool.
    shown = popups([&] { result = wl_bank_to_bank(4, 3, 0, &sound); });
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[3], DART);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 30);
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[4], -1);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 35);
}

TEST_F(LoadoutMessagesTest, ApplyToWingReportsEveryBankItCannotCopy)
{
    use_wing(4);
    // Two guns for the Heron and the Mallard; the Mallard's second gun bank
    // takes Red Lasers only.
    Ship_classes[HERON].primary_bank_count = 2;
    ship_class_info &m = Ship_classes[MALLARD];
    m.primary_bank_count = 2;
    m.flags |= SCF_BALLISTIC_PRIMARIES;
    m.allowed_weapons[RAIL] = REGULAR_WEAPON;
    m.bank_restricted[1] = REGULAR_WEAPON;
    m.bank_allowed_weapons[1][RED] = REGULAR_WEAPON;
    // The source: a Kestrel with Rail Gun, Lance and Hornet banks.
    fill_slot(0, KESTREL, {{0, {RED, 1}}, {1, {RAIL, 1}}, {3, {LANCE, 6}}, {4, {HORNET, 12}}});
    // A Heron (no ballistic mark, Lance only in dogfights), a Mallard (bank 4
    // takes Darts only), and a Kestrel short of Hornets.
    fill_slot(1, HERON, {{0, {GREEN, 1}}});
    fill_slot(2, MALLARD, {{4, {DART, 30}}});
    fill_slot(3, KESTREL);
    Cur_weapon_pool[RED] = 3;
    Cur_weapon_pool[HORNET] = 5;
    Cur_weapon_pool[LANCE] = 20;
    // Names of the targets come from their waiting ships.
    Ship_select_wings[0][0].from_parse_objects = 1;
    const char *names[4] = {"Alpha 1", "Alpha 2", "Alpha 3", "Alpha 4"};
    for (int i = 0; i < 4; i++) {
        memset(&Parse_objects[i], 0, sizeof(parse_object));
        strcpy(Parse_objects[i].name, names[i]);
        Ship_select_wings[0][0].slots[i].parse_object = i;
    }
    Wl_selected_slot = 0;
    const totals before = count_all();

    std::vector<std::string> shown = popups([] { wl_apply_to_wing(); });
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0],
              "The following errors were encountered:\n\n"
              "Alpha 2 is unable to carry Rail Gun weaponry\n"
              "Alpha 2 is unable to carry Lance Missile weaponry\n"
              "Alpha 3 is unable to carry Rail Gun weaponry in primary bank 2\n"
              "Alpha 3 is unable to carry Hornet Missile weaponry in secondary bank 2\n"
              "Insufficient Rail Gun available to arm Alpha 4\n"
              "Insufficient Hornet Missile available to arm Alpha 4");
    // The copies that could be made were made; the targets' old weapons went
    // back to the pool first.
    EXPECT_EQ(Cur_wing_slots[1].weapon_class[0], RED);
    EXPECT_EQ(Cur_wing_slots[2].weapon_class[3], LANCE);
    EXPECT_EQ(Cur_wing_slots[2].weapon_count[3], 8);
    EXPECT_EQ(Cur_wing_slots[2].weapon_class[4], -1);
    EXPECT_EQ(Cur_wing_slots[3].weapon_class[3], LANCE);
    EXPECT_EQ(Cur_wing_slots[3].weapon_count[3], 4);
    // Alpha 3's Darts went back to the pool; Alpha 4 took the last 5
    // Hornets for a bank of 12.
    EXPECT_EQ(Cur_wing_slots[3].weapon_class[4], HORNET);
    EXPECT_EQ(Cur_wing_slots[3].weapon_count[4], 5);
    EXPECT_EQ(Cur_weapon_pool[DART], 30);
    EXPECT_TRUE(count_all() == before);
    expect_sane("after apply to wing");
}

TEST_F(LoadoutMessagesTest, ApplyToWingWithNothingToReportShowsNoPopup)
{
    use_wing(2);
    fill_slot(0, KESTREL, {{0, {RED, 1}}, {3, {-1, 0}}});
    fill_slot(1, KESTREL, {{0, {GREEN, 1}}, {3, {HORNET, 8}}});
    Cur_weapon_pool[RED] = 1;
    Wl_selected_slot = 0;
    std::vector<std::string> shown = popups([] { wl_apply_to_wing(); });
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Cur_wing_slots[1].weapon_class[0], RED);
    // An empty source bank empties the target's bank without a word.
    EXPECT_EQ(Cur_wing_slots[1].weapon_class[3], -1);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 8);
    EXPECT_EQ(Cur_weapon_pool[GREEN], 1);
}

TEST_F(LoadoutMessagesTest, NamesWithFormatCharactersAreShownAsTheyAre)
{
    use_wing(2);
    fill_slot(0, KESTREL, {{0, {RAIL, 1}}});
    fill_slot(1, HERON);
    memset(&Parse_objects[1], 0, sizeof(parse_object));
    // A name full of format characters, as long as the field holds.
    memset(Parse_objects[1].name, '%', sizeof(Parse_objects[1].name) - 1);
    Ship_select_wings[0][0].slots[1].parse_object = 1;
    Wl_selected_slot = 0;
    std::vector<std::string> shown = popups([] { wl_apply_to_wing(); });
    ASSERT_EQ(shown.size(), 1u);
    const std::string name(sizeof(Parse_objects[1].name) - 1, '%');
    EXPECT_EQ(shown[0], "The following errors were encountered:\n\n" + name + " is unable to carry Rail Gun weaponry");
}

TEST_F(LoadoutMessagesTest, CommitRefusesAnEmptiedPlayerSlot)
{
    use_wing(2);
    Num_wings = 1;
    Ship_select_wings[0][0].slots[0].status = SS_SLOT_EMPTY | SS_SLOT_PLAYER;
    fill_slot(1, KESTREL);
    player *saved = Player;
    player_init();
    strcpy(Player->callsign, "Wren");
    std::vector<std::string> shown = popups([] { EXPECT_EQ(ss_apply_wings_to_mission(), -1); });
    EXPECT_EQ(shown, std::vector<std::string>{"Player Wren must select a place in player wing"});
    Player->callsign[0] = '\0';
    Player = saved;
    Num_wings = 0;
}

}  // namespace
