// Weapon loadout rules on hand-made classes: allowed marks in normal and
// dogfight games, bank sizes, the four move kinds with partial fills and
// refusals (pools, banks, result and sound), the replacement weapon when the
// pool cannot supply a default, the default loadout, and the conversions
// into a ship's weapon record and a waiting ship's mission entry.
#include "loadout_fixture.h"

#include <functional>
#include <vector>
#include "missionui/missionshipchoice_internal.h"

using namespace loadouttest;

namespace {

class WeaponRulesTest : public LoadoutTest {};

TEST_F(WeaponRulesTest, AllowedMarksFollowTheGameKind)
{
    struct Case {
        const char *name;
        int sc, w;
        bool dogfight;
        int may_carry;
    };
    const Case cases[] = {
        {"a listed weapon", KESTREL, HORNET, false, 1},
        {"a ballistic gun with the ballistic mark", KESTREL, RAIL, false, 1},
        {"a ballistic gun without the ballistic mark", HERON, RAIL, false, 0},
        {"a dogfight-only weapon in a normal game", HERON, LANCE, false, 0},
        {"a dogfight-only weapon in a dogfight", HERON, LANCE, true, 1},
        {"a normal-only weapon in a dogfight", HERON, RED, true, 0},
        {"an unlisted weapon", HERON, DART, false, 0},
        {"no ship class", -1, RED, false, 0},
        {"a class past the table", SHIPS, RED, false, 0},
        {"a weapon past the table", KESTREL, WEAPONS, false, 0},
    };
    for (const Case &c : cases) {
        // The dogfight cases sit in the middle of the table, so the other branch has to put back
        // both the mode and the type flags; without that the cases after them would still run
        // under dogfight rules.
        if (c.dogfight) {
            go_multiplayer(NPF_SERVER | NPF_HOST);
            netgame.type_flags = NG_TYPE_DOGFIGHT;
        } else {
            game_mode = GM_NORMAL;
            netgame.type_flags = 0;
        }
        EXPECT_EQ(wl_ship_may_carry(c.sc, c.w), c.may_carry) << c.name;
    }
    // A dogfight flag outside multiplayer changes nothing.
    game_mode = GM_NORMAL;
    netgame.type_flags = NG_TYPE_DOGFIGHT;
    EXPECT_EQ(wl_weapon_mark_bit(), REGULAR_WEAPON);
}

// Banks are numbered across both kinds: 0 to 2 are the primaries and 3 to 6 the secondaries. Bank
// 4 is therefore the second secondary, entry 1 in the class's secondary tables, and bank 7 is one
// past the end.
TEST_F(WeaponRulesTest, RestrictedBanksTakeOnlyTheirList)
{
    EXPECT_EQ(wl_bank_accepts(MALLARD, 4, DART), 1);
    EXPECT_EQ(wl_bank_accepts(MALLARD, 4, HORNET), 0);
    EXPECT_EQ(wl_bank_accepts(MALLARD, 3, HORNET), 1);  // unrestricted bank
    EXPECT_EQ(wl_bank_accepts(MALLARD, 7, DART), 0);
}

TEST_F(WeaponRulesTest, BankSizesRoundCapacityOverCargoSize)
{
    struct Case {
        int sc, bank, w, size;
    };
    // The row with 7.5 is the one that tells rounding from cutting off, which would give 7; the
    // other quotients are whole. A missing bank or weapon gives size 0.
    const Case cases[] = {
        {KESTREL, 0, RED, 1},      // a primary bank holds one gun
        {KESTREL, 1, RAIL, 1},
        {KESTREL, 3, HORNET, 8},   // 16 / 2
        {KESTREL, 4, HORNET, 12},  // 24 / 2
        {KESTREL, 4, LANCE, 6},    // 24 / 4
        {MALLARD, 3, LANCE, 8},    // 30 / 4 = 7.5 rounds up
        {HERON, 3, LANCE, 2},      // 8 / 4
        {HERON, 4, HORNET, 0},     // a bank the class lacks holds nothing
        {KESTREL, 3, -1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(wl_bank_size(c.sc, c.bank, c.w), c.size) << "class " << c.sc << " bank " << c.bank << " weapon " << c.w;
    }
    EXPECT_EQ(wl_ballistic_ammo(KESTREL, 1, RAIL), 200);  // 100 / 0.5
    EXPECT_EQ(wl_ballistic_ammo(KESTREL, 0, RAIL), 0);    // no capacity given
}

// One move on slot 0: the pool and banks before, the request, and what
// follows.
struct MoveCase {
    const char *name;
    int sc;
    std::map<int, std::pair<int, int>> banks;
    std::map<int, int> pool;
    // A move names one source and one target, and -1 fills the unused fields. From the pool it is
    // from_list with to_bank, between banks from_bank with to_bank, back to the pool from_bank
    // with to_list.
    int from_bank, from_list, to_bank, to_list;
    // 0 is a move that changed nothing and 1 one that was carried out. 2 reports an empty bank
    // that got fewer missiles than it holds, as 5 Hornets where 8 fit; the same shortage on a
    // filled bank still gives 1.
    int result;
    // In the table 2 goes with a weapon set down in a bank and 3 with one sent back to the pool or
    // of the wrong kind for the bank. Sound and result are separate: a bank dropped on itself
    // changes nothing, gives result 0, and still reports 2.
    int sound;  // -1 none
    std::map<int, std::pair<int, int>> banks_after;  // only the banks that change
    std::map<int, int> pool_after;                   // only the classes that change
};

class WeaponMoveTest : public LoadoutTest {
protected:
    void prepare(const MoveCase &c)
    {
        clear_loadout();
        fill_slot(0, c.sc, c.banks);
        for (const auto &p : c.pool) {
            Cur_weapon_pool[p.first] = p.second;
        }
    }
};

// Each case runs twice from the same state: first through wl_request_move, with banks, pool and
// totals compared, then through the single step for its kind, which also hands back the sound.
TEST_F(WeaponMoveTest, TheFourMoveKinds)
{
    // The counts come from the bank sizes. In the exchange of 24 Darts in bank 4 with 8 Hornets in
    // bank 3, bank 3 has 16 units and takes 16 Darts, the Hornets fit bank 4, and the 8 Darts left
    // over go to the pool. In the top-up, bank 4 has room for 12 Hornets and holds 10, so 2 of the
    // 3 move and 1 stays behind.
    const std::vector<MoveCase> cases = {
        {"pool into an empty bank, short of missiles", KESTREL, {}, {{HORNET, 5}}, -1, HORNET, 3, -1, 2, 2,
         {{3, {HORNET, 5}}}, {{HORNET, 0}}},
        {"pool into an empty bank, full", KESTREL, {}, {{HORNET, 20}}, -1, HORNET, 3, -1, 1, 2, {{3, {HORNET, 8}}},
         {{HORNET, 12}}},
        {"a gun into an empty primary bank", KESTREL, {}, {{GREEN, 2}}, -1, GREEN, 0, -1, 1, 2, {{0, {GREEN, 1}}},
         {{GREEN, 1}}},
        {"a missile offered to a primary bank", KESTREL, {}, {{HORNET, 5}}, -1, HORNET, 0, -1, 0, 3, {}, {}},
        {"a gun offered to a secondary bank", KESTREL, {}, {{RED, 5}}, -1, RED, 3, -1, 0, 3, {}, {}},
        {"an empty pool", KESTREL, {}, {{HORNET, 0}}, -1, HORNET, 3, -1, 0, -1, {}, {}},
        {"a bank the class lacks", KESTREL, {}, {{DART, 9}}, -1, DART, 5, -1, 0, -1, {}, {}},
        {"pool onto a filled bank", KESTREL, {{3, {HORNET, 8}}}, {{LANCE, 10}}, -1, LANCE, 3, -1, 1, 2,
         {{3, {LANCE, 4}}}, {{LANCE, 6}, {HORNET, 8}}},
        {"pool onto a filled bank, short", KESTREL, {{3, {HORNET, 8}}}, {{DART, 3}}, -1, DART, 3, -1, 1, 2,
         {{3, {DART, 3}}}, {{DART, 0}, {HORNET, 8}}},
        {"bank back to the pool", KESTREL, {{3, {HORNET, 6}}}, {}, 3, -1, -1, HORNET, 1, 3, {{3, {-1, 0}}},
         {{HORNET, 6}}},
        {"an empty bank back to the pool", KESTREL, {}, {}, 3, -1, -1, HORNET, 0, -1, {}, {}},
        {"missiles dropped on a primary bank go back", KESTREL, {{0, {RED, 1}}, {3, {HORNET, 6}}}, {}, 3, -1, 0, -1,
         1, 3, {{3, {-1, 0}}}, {{HORNET, 6}}},
        {"two primary banks exchange", KESTREL, {{0, {RED, 1}}, {1, {RAIL, 1}}}, {}, 0, -1, 1, -1, 1, 2,
         {{0, {RAIL, 1}}, {1, {RED, 1}}}, {}},
        {"a gun onto an empty primary bank moves", KESTREL, {{0, {RED, 1}}}, {}, 0, -1, 1, -1, 1, 2,
         {{0, {-1, 0}}, {1, {RED, 1}}}, {}},
        {"secondaries of other classes exchange, the excess goes back", KESTREL,
         {{3, {HORNET, 8}}, {4, {DART, 24}}}, {}, 4, -1, 3, -1, 1, 2, {{3, {DART, 16}}, {4, {HORNET, 8}}},
         {{DART, 8}}},
        {"the same class tops up the target", KESTREL, {{3, {HORNET, 3}}, {4, {HORNET, 10}}}, {}, 3, -1, 4, -1, 1, 2,
         {{3, {HORNET, 1}}, {4, {HORNET, 12}}}, {}},
        {"the same class onto a full bank", KESTREL, {{3, {HORNET, 3}}, {4, {HORNET, 12}}}, {}, 3, -1, 4, -1, 0, -1,
         {}, {}},
        {"a bank onto itself", KESTREL, {{3, {HORNET, 3}}}, {}, 3, -1, 3, -1, 0, 2, {}, {}},
        {"a bank onto a bank the class lacks", KESTREL, {{3, {HORNET, 3}}}, {}, 3, -1, 5, -1, 0, -1, {}, {}},
    };
    for (const MoveCase &c : cases) {
        prepare(c);
        const totals before = count_all();
        // Starting from copies of the present slot and pool means that anything a case does not
        // list as changed is checked for having stayed the same.
        loadout_slot expected = Cur_wing_slots[0];
        for (const auto &b : c.banks_after) {
            expected.weapon_class[b.first] = b.second.first;
            expected.weapon_count[b.first] = b.second.second;
        }
        int expected_pool[LOADOUT_WEAPON_POOL_SIZE];
        memcpy(expected_pool, Cur_weapon_pool, sizeof(expected_pool));
        for (const auto &p : c.pool_after) {
            expected_pool[p.first] = p.second;
        }

        // Worked out before the move, because a drop from the pool is a different kind for an
        // empty bank than for a filled one, and the move itself fills the bank.
        const int kind = common_get_drop_type(c.from_bank, c.from_list, c.to_bank, c.to_list, 0);
        EXPECT_EQ(wl_request_move(c.from_bank, c.from_list, c.to_bank, c.to_list, 0, -1, true), c.result) << c.name;
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            EXPECT_EQ(Cur_wing_slots[0].weapon_class[b], expected.weapon_class[b]) << c.name << ": bank " << b;
            EXPECT_EQ(Cur_wing_slots[0].weapon_count[b], expected.weapon_count[b]) << c.name << ": bank " << b;
        }
        for (int w = 0; w < WEAPONS; w++) {
            EXPECT_EQ(Cur_weapon_pool[w], expected_pool[w]) << c.name << ": pool " << w;
        }
        EXPECT_TRUE(count_all() == before) << c.name << ": weapons created or lost";
        expect_sane(c.name);

        // The same move through its own step reports the sound.
        prepare(c);
        // -1 is a real answer, no sound, so -99 shows up a step that returned without setting the
        // sound.
        int sound = -99;
        int result = 0;
        switch (kind) {
        case 0:
            result = c.result;  // the return to the pool has no step of its own
            sound = c.result ? 3 : -1;
            break;
        case 1:
            result = wl_pool_to_empty_bank(c.from_list, c.to_bank, 0, &sound);
            break;
        case 2:
            result = wl_bank_to_bank(c.from_bank, c.to_bank, 0, &sound);
            break;
        case 3:
            result = wl_pool_to_filled_bank(c.from_list, c.to_bank, 0, &sound);
            break;
        default:
            ADD_FAILURE() << c.name << ": no move kind";
        }
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(sound, c.sound) << c.name;
    }
}

TEST_F(WeaponMoveTest, ASlotWithoutAShipMovesNothing)
{
    clear_loadout();
    Cur_wing_slots[0].weapon_class[3] = HORNET;
    Cur_wing_slots[0].weapon_count[3] = 4;
    int sound = -99;
    EXPECT_EQ(wl_bank_to_bank(3, 4, 0, &sound), 0);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 4);
    EXPECT_EQ(wl_request_move(3, -1, 4, -1, 12, -1, true), 0);  // no slot 12
}

// The replacement weapon when the pool cannot supply a default bank.
TEST_F(WeaponRulesTest, PoolReconciliationAndTheReplacementWeapon)
{
    struct Case {
        const char *name;
        int sc;
        int wings;
        // The list decides which classes are allowed as a replacement, not which comes first. With
        // Dart listed before Lance and both in the pool, Lance is taken because it has the lower
        // class index: 16 units of bank at cargo 4 give 4, and the pool keeps 1 of 5.
        std::vector<int> precedence;
        std::map<int, int> pool;
        // Count 0 with a class set stands for a default the ship may not carry, the form
        // wl_get_default_loadout gives it. It is treated as unsupplied even when the pool has that
        // class.
        int bank, weapon, count;          // the proposed bank
        // A missile replacement gets a count of its own, up to a full bank: a refused Hornet
        // default with count 0 becomes 16 Darts at cargo 1. If nothing suits, the bank ends at -1
        // with count 0.
        int weapon_after, count_after;    // what the bank becomes
        std::map<int, int> pool_after;    // classes that change
    };
    const std::vector<Case> cases = {
        {"the pool supplies the default", KESTREL, 1, {}, {{HORNET, 20}}, 3, HORNET, 8, HORNET, 8, {{HORNET, 12}}},
        {"a short pool gives what it has", KESTREL, 1, {}, {{HORNET, 5}}, 3, HORNET, 8, HORNET, 5, {{HORNET, 0}}},
        {"the first listed class in class order replaces it", KESTREL, 1, {DART, LANCE}, {{LANCE, 5}, {DART, 30}}, 3,
         HORNET, 8, LANCE, 4, {{LANCE, 1}}},
        {"an empty precedence list gives no replacement", KESTREL, 1, {}, {{LANCE, 5}}, 3, HORNET, 8, -1, 0, {}},
        {"a class left out of the precedence list is not taken", KESTREL, 1, {DART}, {{LANCE, 5}}, 3, HORNET, 8, -1, 0,
         {}},
        {"a class the ship may not carry is not taken", HERON, 1, {LANCE}, {{LANCE, 5}}, 3, HORNET, 4, -1, 0, {}},
        {"a class of the other subtype is not taken", KESTREL, 1, {RED}, {{RED, 5}}, 3, HORNET, 8, -1, 0, {}},
        {"a refused default (count 0) is replaced", KESTREL, 1, {DART}, {{HORNET, 20}, {DART, 30}}, 3, HORNET, 0,
         DART, 16, {{DART, 14}}},
        {"a gun replaced keeps its count", KESTREL, 1, {GREEN}, {{GREEN, 2}}, 0, RED, 1, GREEN, 1, {{GREEN, 1}}},
        {"with no player wings the default is only listed", KESTREL, 0, {DART}, {{DART, 30}}, 3, HORNET, 8, HORNET, 8,
         {}},
    };
    for (const Case &c : cases) {
        clear_loadout();
        wl_rebuild_lists();
        Ship_select_num_wings = c.wings;
        Num_player_weapon_precedence = (int)c.precedence.size();
        for (size_t i = 0; i < c.precedence.size(); i++) {
            Player_weapon_precedence[i] = c.precedence[i];
        }
        int expected_pool[WEAPONS] = {};
        for (const auto &p : c.pool) {
            Cur_weapon_pool[p.first] = p.second;
            expected_pool[p.first] = p.second;
        }
        for (const auto &p : c.pool_after) {
            expected_pool[p.first] = p.second;
        }
        // -1 in both arrays marks a bank with no proposal, so one bank alone takes part. The call
        // edits the arrays in place and takes what it grants out of the pool.
        int weapons[MAX_SHIP_WEAPONS] = {-1, -1, -1, -1, -1, -1, -1};
        int counts[MAX_SHIP_WEAPONS] = {-1, -1, -1, -1, -1, -1, -1};
        weapons[c.bank] = c.weapon;
        counts[c.bank] = c.count;
        wl_take_from_pool(weapons, counts, c.sc);
        EXPECT_EQ(weapons[c.bank], c.weapon_after) << c.name;
        EXPECT_EQ(counts[c.bank], c.count_after) << c.name;
        for (int w = 0; w < WEAPONS; w++) {
            EXPECT_EQ(Cur_weapon_pool[w], expected_pool[w]) << c.name << ": pool " << w;
        }
        // Without player wings nothing is taken: the bank keeps 8 Hornets though the pool has
        // none, and the 30 Darts stay. The class is added to the selection list instead.
        if (c.wings == 0) {
            const bool listed = Wl_secondary_count == 1 && Wl_secondary_list[0] == c.weapon;
            EXPECT_TRUE(listed) << c.name << ": the default joins the list";
        }
    }
}

TEST_F(WeaponRulesTest, DefaultLoadoutOfAClass)
{
    int weapons[MAX_SHIP_WEAPONS];
    int counts[MAX_SHIP_WEAPONS];
    wl_get_default_loadout(KESTREL, 0, weapons, counts);
    const int kestrel_weapons[] = {RED, RAIL, -1, HORNET, HORNET, -1, -1};
    const int kestrel_counts[] = {1, 1, -1, 8, 12, -1, -1};
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        EXPECT_EQ(weapons[b], kestrel_weapons[b]) << "bank " << b;
        EXPECT_EQ(counts[b], kestrel_counts[b]) << "bank " << b;
    }

    // A default the class may not carry keeps its class with count 0; in a
    // restricted bank the bank's own list decides.
    Ship_classes[HERON].secondary_bank_weapons[0] = LANCE;
    Ship_classes[MALLARD].secondary_bank_weapons[1] = HORNET;
    // The Lance is a dogfight-only weapon for this class and the game is a normal one, so the
    // count is 0. The class stays in the array, which lets wl_take_from_pool see a refused default
    // and look for a replacement.
    wl_get_default_loadout(HERON, 0, weapons, counts);
    EXPECT_EQ(weapons[3], LANCE);
    EXPECT_EQ(counts[3], 0);
    wl_get_default_loadout(MALLARD, 0, weapons, counts);
    EXPECT_EQ(weapons[3], HORNET);
    EXPECT_EQ(counts[3], 15);
    EXPECT_EQ(weapons[4], HORNET);
    EXPECT_EQ(counts[4], 0);

    // The arrays still hold the Mallard's loadout, so this also shows that the call overwrites
    // each entry for an unknown class instead of leaving the arrays alone.
    wl_get_default_loadout(-1, 0, weapons, counts);
    for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
        EXPECT_EQ(weapons[b], -1);
        EXPECT_EQ(counts[b], -1);
    }
}

// Filled banks are packed to the front of their own kind. Banks 1 and 2 of the slot become
// primaries 0 and 1, and bank 4 becomes secondary 0.
TEST_F(WeaponRulesTest, SlotIntoAShipsWeaponRecordClosesGaps)
{
    loadout_slot slot;
    empty_slot(slot);
    slot.ship_class = KESTREL;
    slot.weapon_class[0] = GREEN;  // count 0: not written
    slot.weapon_count[0] = 0;
    slot.weapon_class[1] = RAIL;
    slot.weapon_count[1] = 1;
    slot.weapon_class[2] = RED;
    slot.weapon_count[2] = 1;
    slot.weapon_count[3] = 0;
    slot.weapon_class[4] = DART;
    slot.weapon_count[4] = 20;
    ship_weapon sw;
    // Zeroed rather than set to -1, so the -1 found behind the last used bank must have been
    // written by the call.
    memset(&sw, 0, sizeof(sw));
    // The rounds must be worked out for the bank the gun had in the slot, before packing. Bank 1
    // gives 100 / 0.5 = 200; bank 0, where the gun ends up, has no capacity and would give 0.
    wl_set_ship_weapons_from_slot(&sw, &slot);
    EXPECT_EQ(sw.num_primary_banks, 2);
    EXPECT_EQ(sw.primary_bank_weapons[0], RAIL);
    EXPECT_EQ(sw.primary_bank_ammo[0], 200);  // the ballistic gun of the slot's bank 1
    EXPECT_EQ(sw.primary_bank_weapons[1], RED);
    EXPECT_EQ(sw.primary_bank_ammo[1], 0);
    EXPECT_EQ(sw.primary_bank_weapons[2], -1);
    EXPECT_EQ(sw.num_secondary_banks, 1);
    EXPECT_EQ(sw.secondary_bank_weapons[0], DART);
    EXPECT_EQ(sw.secondary_bank_ammo[0], 20);
    EXPECT_EQ(sw.secondary_bank_weapons[1], -1);
}

class ParseObjectWeaponsTest : public LoadoutTest {
protected:
    void SetUp() override
    {
        LoadoutTest::SetUp();
        memset(&Parse_objects[0], 0, sizeof(parse_object));
        strcpy(Parse_objects[0].name, "Alpha 1");
        // The entries are found through a first index and a count, so these two allocations have
        // to be neighbours with nothing allocated between them. The engine comes first, so code
        // that took the first entry instead of looking for the pilot would find the wrong banks.
        const int engine = subsys_status_alloc();
        strcpy(Subsys_status[engine].name, "engine");
        pilot_ = subsys_status_alloc();
        strcpy(Subsys_status[pilot_].name, "Pilot");
        Parse_objects[0].first_status_entry = engine;
        Parse_objects[0].status_entry_count = 2;
    }
    void TearDown() override
    {
        mission_parse_release();
        memset(&Parse_objects[0], 0, sizeof(parse_object));
        LoadoutTest::TearDown();
    }
    int pilot_ = -1;
};

TEST_F(ParseObjectWeaponsTest, MissionEntryBanksAndPercentages)
{
    subsys_status &pilot = Subsys_status[pilot_];
    // Primaries left to the class; secondaries given, at 50 and 25 percent.
    pilot.secondary_banks[0] = DART;
    pilot.secondary_banks[1] = LANCE;
    pilot.sbank_ammo[0] = 50;
    pilot.sbank_ammo[1] = 25;
    int weapons[MAX_SHIP_WEAPONS] = {RED, RAIL, -1, HORNET, HORNET, -1, -1};
    int counts[MAX_SHIP_WEAPONS] = {1, 1, -1, 8, 12, -1, -1};
    wl_get_parse_object_weapons(0, KESTREL, weapons, counts);
    EXPECT_EQ(weapons[0], RED);
    EXPECT_EQ(weapons[3], DART);
    EXPECT_EQ(counts[3], 8);  // 50% of 16 = 8 units, cargo 1
    EXPECT_EQ(weapons[4], LANCE);
    EXPECT_EQ(counts[4], 2);  // 25% of 24 = 6 units, cargo 4 -> 1.5 rounds up

    // A slot written back: guns in order with 100 percent for a ballistic
    // one, missiles as the percentage of a full bank.
    loadout_slot slot;
    empty_slot(slot);
    slot.ship_class = KESTREL;
    slot.weapon_class[0] = RAIL;
    slot.weapon_count[0] = 1;
    slot.weapon_class[1] = GREEN;
    slot.weapon_count[1] = 1;
    slot.weapon_count[3] = 0;
    slot.weapon_class[4] = HORNET;
    slot.weapon_count[4] = 6;
    // The percentage is of the bank the missiles are written to, not the one they lay in: 6
    // Hornets are 75 percent of the 8 that fit the first secondary, while in the slot's bank 4
    // with room for 12 they would be 50.
    wl_set_parse_object_weapons(&Parse_objects[0], &slot);
    EXPECT_EQ(pilot.primary_banks[0], RAIL);
    EXPECT_EQ(pilot.pbank_ammo[0], 100);
    EXPECT_EQ(pilot.primary_banks[1], GREEN);
    EXPECT_EQ(pilot.pbank_ammo[1], 0);
    EXPECT_EQ(pilot.primary_banks[2], -1);
    EXPECT_EQ(pilot.secondary_banks[0], HORNET);
    EXPECT_EQ(pilot.sbank_ammo[0], 75);  // the first written bank: 6 of 16 / 2 = 8
    EXPECT_EQ(pilot.secondary_banks[1], -1);

    // A secondary capacity of 0 writes 0 percent.
    Ship_classes[KESTREL].secondary_bank_capacity[0] = 0;
    // A full bank now holds 0, and the percentage would divide by it; the class is still written.
    wl_set_parse_object_weapons(&Parse_objects[0], &slot);
    EXPECT_EQ(pilot.secondary_banks[0], HORNET);
    EXPECT_EQ(pilot.sbank_ammo[0], 0);
}

TEST_F(ParseObjectWeaponsTest, ADefaultLoadoutOfAWaitingShipOverlaysItsEntry)
{
    Ship_select_wings[0][0].wing_num = 0;
    Ship_select_wings[0][0].num_slots = 1;
    // Makes slot 0 a filled one for a Kestrel, tied to the entry prepared in SetUp. The overlay
    // depends on the class asked for being the slot's own, as the Heron below shows.
    Ship_select_wings[0][0].slots[0] = {SS_SLOT_FILLED, 0, KESTREL};
    Subsys_status[pilot_].secondary_banks[0] = DART;
    Subsys_status[pilot_].sbank_ammo[0] = 100;
    int weapons[MAX_SHIP_WEAPONS];
    int counts[MAX_SHIP_WEAPONS];
    wl_get_default_loadout(KESTREL, 0, weapons, counts);
    EXPECT_EQ(weapons[0], RED);
    EXPECT_EQ(weapons[3], DART);
    EXPECT_EQ(counts[3], 16);
    EXPECT_EQ(weapons[4], -1);  // the entry empties the class's second bank
    EXPECT_EQ(counts[4], 0);
    // Another class in that slot takes its own defaults.
    wl_get_default_loadout(HERON, 0, weapons, counts);
    EXPECT_EQ(weapons[3], HORNET);
    EXPECT_EQ(counts[3], 4);
}

}  // namespace
