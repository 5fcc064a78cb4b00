// The shared loadout records: drop classification, the multiplayer loadout
// block (round trips, blocks built by an independent script, every malformed
// block refused with the pools unchanged, only the server's blocks taken),
// the server's check of forged move requests, and the stored loadout
// (validity, restore for the same mission and "$Modified:" text only).
#include "loadout_fixture.h"

#include "support/test_util.h"

#include <vector>
#include "missionui/missionscreencommon_internal.h"

using namespace loadouttest;

namespace {

// Adds nothing to LoadoutTest. The separate name keeps these tests out of LoadoutBlockTest, whose
// SetUp already starts a multiplayer game, so each test here picks its own role.
class LoadoutCommonTest : public LoadoutTest {};

// The results are 0 for a drop on the list, 1 for the list onto an empty place, 2 for one place
// onto another, 3 for the list onto a filled place and -1 for no drop.
TEST_F(LoadoutCommonTest, DropClassification)
{
    fill_slot(0, KESTREL, {{3, {HORNET, 8}}});
    fill_slot(1, HERON);
    // Slot 2 stays empty.
    struct Case {
        // An unused end of the drop is -1. With slot_of_bank at -1 the from and to numbers are
        // ship slots and the list holds ship classes; otherwise they are banks of that slot and
        // the list holds weapon classes.
        const char *name;
        int from_slot, from_list, to_slot, to_list, slot_of_bank;
        int kind;
    };
    const Case cases[] = {
        {"slot to slot", 0, -1, 1, -1, -1, 2},
        {"slot to the list", 0, -1, -1, KESTREL, -1, 0},
        {"list into an empty slot", -1, KESTREL, 2, -1, -1, 1},
        {"list onto a filled slot", -1, KESTREL, 1, -1, -1, 3},
        {"nothing", -1, -1, -1, -1, -1, -1},
        {"bank to bank", 3, -1, 4, -1, 0, 2},
        {"list into an empty bank", -1, HORNET, 4, -1, 0, 1},
        {"list onto a filled bank", -1, HORNET, 3, -1, 0, 3},
        {"list onto a bank the class lacks", -1, HORNET, 5, -1, 0, 3},
        {"bank to the list", 3, -1, -1, HORNET, 0, 0},
    };
    // Slot 0's Kestrel has 8 Hornets in bank 3, and its bank 4 is empty with a count of 0. Bank 5
    // is one the class lacks, marked by a count of -1, so it gives kind 3 and not 1. The
    // classifier does not refuse such a drop, so whoever acts on the kind must still check the
    // bank.
    for (const Case &c : cases) {
        EXPECT_EQ(common_get_drop_type(c.from_slot, c.from_list, c.to_slot, c.to_list, c.slot_of_bank), c.kind)
            << c.name;
    }
}

// ---------------------------------------------------------------------------
// The multiplayer block

class LoadoutBlockTest : public LoadoutTest {
protected:
    // The local player gets no flags and so plays as a client, with entry 1 as the server. That is
    // why the unpack calls below pass 1 as the sender: any other index is refused.
    void SetUp() override
    {
        LoadoutTest::SetUp();
        go_multiplayer(0);
        net_players[1].flags = NPF_CONNECTED | NPF_SERVER;  // the server, as this client sees it
        net_players[1].player_id = 7;
    }

    // A block written by the independent script.
    static std::vector<ubyte> script_block(const std::string &json)
    {
        // Runs the script into a temporary file and reads the bytes back, so the expected layout
        // does not come from the C++ packer. Keys left out of the JSON get defaults, slots not
        // listed are written as empty, and "cut" keeps only that many leading bytes. The tests
        // need python3 at this path.
        testutil::TempDir dir;
        const std::string out = dir.file("block.bin");
        testutil::ChildResult r = testutil::run_program(
            "/usr/bin/python3", {std::string(SOURCE_ROOT_DIR) + "/test/support/loadoutblock.py", out, json});
        // Fatal ASSERT macros work only in functions that return void, so a failed script is
        // reported here and the test carries on with whatever the file holds.
        EXPECT_EQ(r.exit_status, 0) << r.err;
        const std::string bytes = testutil::read_file(out);
        return std::vector<ubyte>(bytes.begin(), bytes.end());
    }

    // A recognisable loadout in team 0.
    void sample_loadout()
    {
        // A pool count of -1 means the class is not offered, while 0 means it is offered with none
        // left. Both kinds are set here to show how the packer treats them.
        for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
            Cur_ship_pool[c] = -1;
        }
        Cur_ship_pool[KESTREL] = 3;
        Cur_ship_pool[MALLARD] = 0;
        Cur_weapon_pool[RED] = 4;
        // 300 does not fit in one byte, so this count also checks the byte order of the 16-bit
        // weapon counts.
        Cur_weapon_pool[HORNET] = 300;
        fill_slot(0, KESTREL, {{0, {RED, 1}}, {3, {HORNET, 8}}});
        fill_slot(5, HERON, {{3, {HORNET, 4}}});
    }
};

TEST_F(LoadoutBlockTest, NothingOutsideMultiplayer)
{
    // SetUp has already started a multiplayer game, so the mode is put back here. Both calls then
    // answer 0, which keeps "nothing to do" apart from the -1 of a refused block.
    game_mode = GM_NORMAL;
    ubyte buffer[LOADOUT_BLOCK_MAX_BYTES];
    EXPECT_EQ(common_pack_loadout(buffer, (int)sizeof(buffer), -1, -1), 0);
    // Two bytes are far short of a block and would give -1 in a multiplayer game. The 0 shows that
    // the game mode is looked at before the contents.
    const ubyte block[] = {0xFF, 0xFF};
    Cur_ship_pool[KESTREL] = 5;
    EXPECT_EQ(common_unpack_loadout(block, (int)sizeof(block), 1), 0);
    EXPECT_EQ(Cur_ship_pool[KESTREL], 5);
}

TEST_F(LoadoutBlockTest, PackMatchesTheIndependentLayout)
{
    sample_loadout();
    // The packer is given player index 3 but writes that player's id, so the script is told 4660,
    // which is 0x1234. The two unequal bytes would show a swapped order.
    net_players[3].player_id = 0x1234;
    ubyte buffer[LOADOUT_BLOCK_MAX_BYTES];
    const int length = common_pack_loadout(buffer, (int)sizeof(buffer), 2, 3);
    // Only pool counts above 0 are listed: the Mallard's 0 and the -1 of the other ships leave
    // just [0, 3]. In the slots, [-1, 0] is an empty bank and [-1, -1] a bank the class lacks, so
    // both numbers must travel. Slots 6 to 11 are left to the script's default.
    const std::vector<ubyte> expected = script_block(
        "{\"ships\": [[0, 3]], \"weapons\": [[0, 4], [3, 300]],"
        " \"slots\": [[0, [[0, 1], [-1, 0], [-1, -1], [3, 8], [-1, 0], [-1, -1], [-1, -1]]],"
        "  [-1, [[-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1]]],"
        "  [-1, [[-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1]]],"
        "  [-1, [[-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1]]],"
        "  [-1, [[-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1], [-1, -1]]],"
        "  [1, [[-1, 0], [-1, -1], [-1, -1], [3, 4], [-1, -1], [-1, -1], [-1, -1]]]],"
        " \"sound\": 2, \"player_id\": 4660}");
    ASSERT_EQ(length, (int)expected.size());
    EXPECT_EQ(std::vector<ubyte>(buffer, buffer + length), expected);

    // A buffer that is too small gives no block.
    EXPECT_EQ(common_pack_loadout(buffer, length - 1, 2, 3), -1);
}

// The counts go through pack and unpack, because a count cut to its low bits would look valid in
// the block and only show as a wrong number once read back.
TEST_F(LoadoutBlockTest, PackClampsCountsThatDoNotFit)
{
    for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
        Cur_ship_pool[c] = 0;
    }
    Cur_ship_pool[HERON] = 300;     // would read back as -1 from 0xFF
    Cur_weapon_pool[DART] = 70000;  // over 16 bits
    ubyte buffer[LOADOUT_BLOCK_MAX_BYTES];
    const int length = common_pack_loadout(buffer, (int)sizeof(buffer), -1, -1);
    ASSERT_GT(length, 0);
    EXPECT_EQ(common_unpack_loadout(buffer, length, 1), length);
    // One byte holds 0 to 255, but 255 is taken by -1, so 254 is the largest ship count that can
    // be sent.
    EXPECT_EQ(Cur_ship_pool[HERON], 254);
    // Weapon counts are read as signed 16-bit numbers, so the limit is 32767; 65535 would come
    // back as -1.
    EXPECT_EQ(Cur_weapon_pool[DART], 32767);
}

TEST_F(LoadoutBlockTest, RoundTripOfAFullBlock)
{
    // Every class listed: the largest block there is.
    for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
        // No count may be 0 here, or its class would be left out and the block would be shorter.
        // The ship counts run from 1 to 130 and the weapon counts from 1 to 19901, all within what
        // the block can hold, so nothing is clamped.
        Cur_ship_pool[c] = c % 200 + 1;
    }
    for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
        Cur_weapon_pool[w] = w * 100 + 1;
    }
    for (int i = 0; i < MAX_WSS_SLOTS; i++) {
        // Even slots use the top ship classes, from 129 down, and odd slots have none. The weapon
        // classes run from 199 down to 117 with bank 6 empty, and the counts from -1 to 5, so the
        // slots cover both the highest class numbers and the -1 markers.
        Cur_wing_slots[i].ship_class = i % 2 ? -1 : 129 - i;
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            Cur_wing_slots[i].weapon_class[b] = b == 6 ? -1 : 199 - i * 7 - b;
            Cur_wing_slots[i].weapon_count[b] = b - 1;
        }
    }
    // Unpacking writes into the same arrays that were packed, so copies are kept to compare with.
    // Clearing the loadout in between makes sure that a match can only come from the block.
    int ships[LOADOUT_SHIP_POOL_SIZE];
    int weapons[LOADOUT_WEAPON_POOL_SIZE];
    loadout_slot slots[MAX_WSS_SLOTS];
    memcpy(ships, Cur_ship_pool, sizeof(ships));
    memcpy(weapons, Cur_weapon_pool, sizeof(weapons));
    memcpy(slots, Cur_wing_slots, sizeof(slots));

    ubyte buffer[LOADOUT_BLOCK_MAX_BYTES];
    const int length = common_pack_loadout(buffer, (int)sizeof(buffer), 5, 1);
    // The equality ties the constant to the layout: a field added to the block without raising
    // LOADOUT_BLOCK_MAX_BYTES would leave buffers of that size too small for a full loadout.
    EXPECT_EQ(length, LOADOUT_BLOCK_MAX_BYTES);
    clear_loadout();
    EXPECT_EQ(common_unpack_loadout(buffer, length, 1), length);
    EXPECT_EQ(memcmp(ships, Cur_ship_pool, sizeof(ships)), 0);
    EXPECT_EQ(memcmp(weapons, Cur_weapon_pool, sizeof(weapons)), 0);
    EXPECT_EQ(memcmp(slots, Cur_wing_slots, sizeof(slots)), 0);
}

TEST_F(LoadoutBlockTest, UnpackReadsTheScriptsBlock)
{
    // Pools not named are 0; a count byte 0xFF is -1; signed 16-bit counts.
    Cur_ship_pool[HERON] = 9;
    // The 9s are old values for classes the block does not name. They must become 0, since a block
    // replaces the pools and is not merged into them.
    Cur_weapon_pool[LANCE] = 9;
    const std::vector<ubyte> block = script_block(
        "{\"ships\": [[2, 5], [0, -1]], \"weapons\": [[5, 1000], [1, -1]],"
        " \"slots\": [[-1, [[-1, 0], [-1, 0], [-1, 0], [-1, 0], [-1, 0], [-1, 0], [-1, 0]]],"
        "  [1, [[1, 1], [-1, -1], [-1, -1], [3, 4], [-1, -1], [-1, -1], [-1, -1]]]],"
        " \"sound\": 3, \"player_id\": 99}");
    EXPECT_EQ(common_unpack_loadout(block.data(), (int)block.size(), 1), (int)block.size());
    EXPECT_EQ(Cur_ship_pool[MALLARD], 5);
    EXPECT_EQ(Cur_ship_pool[KESTREL], -1);
    EXPECT_EQ(Cur_ship_pool[HERON], 0);
    EXPECT_EQ(Cur_weapon_pool[DART], 1000);
    EXPECT_EQ(Cur_weapon_pool[GREEN], -1);
    EXPECT_EQ(Cur_weapon_pool[LANCE], 0);
    EXPECT_EQ(Cur_wing_slots[0].ship_class, -1);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[0], 0);
    EXPECT_EQ(Cur_wing_slots[1].ship_class, HERON);
    EXPECT_EQ(Cur_wing_slots[1].weapon_class[0], GREEN);
    EXPECT_EQ(Cur_wing_slots[1].weapon_count[0], 1);
    EXPECT_EQ(Cur_wing_slots[1].weapon_class[3], HORNET);
    EXPECT_EQ(Cur_wing_slots[1].weapon_count[3], 4);
    EXPECT_EQ(Cur_wing_slots[1].weapon_count[4], -1);
    // The script was given two slots only. Slot 11 is read from its default entries, which shows
    // that all the slots are in the block.
    EXPECT_EQ(Cur_wing_slots[11].ship_class, -1);
}

// The reader has to check the whole block before it writes anything. Several cases have sound
// pools and go wrong only in the slots or at the very end, so a reader that stored as it went
// would already have set the Kestrel's count to 0.
TEST_F(LoadoutBlockTest, MalformedBlocksAreRefusedWhole)
{
    std::string too_many_ships = "[";
    for (int i = 0; i < LOADOUT_SHIP_POOL_SIZE + 1; i++) {
        // The class number wraps round, so entry 131 names class 0 again. Every class is valid and
        // only the number of entries can be the reason for the refusal.
        too_many_ships += (i ? ", [" : "[") + std::to_string(i % LOADOUT_SHIP_POOL_SIZE) + ", 1]";
    }
    too_many_ships += "]";
    std::string too_many_weapons = "[";
    for (int i = 0; i < LOADOUT_WEAPON_POOL_SIZE + 1; i++) {
        too_many_weapons += (i ? ", [" : "[") + std::to_string(i % LOADOUT_WEAPON_POOL_SIZE) + ", 1]";
    }
    too_many_weapons += "]";
    const std::string bad_slot_ship =
        "[[130, [[-1, 0], [-1, 0], [-1, 0], [-1, 0], [-1, 0], [-1, 0], [-1, 0]]]]";
    const std::string bad_slot_weapon =
        "[[0, [[-1, 0], [-1, 0], [-1, 0], [-1, 0], [-1, 0], [200, 1], [-1, 0]]]]";
    struct Case {
        const char *name;
        std::string json;
    };
    const std::vector<Case> cases = {
        {"a ship class above 129", "{\"ships\": [[130, 1]]}"},
        {"a weapon class above 199", "{\"weapons\": [[200, 1]]}"},
        {"more than 130 ship entries", "{\"ships\": " + too_many_ships + "}"},
        {"more than 200 weapon entries", "{\"weapons\": " + too_many_weapons + "}"},
        {"a slot's ship class above 129", "{\"slots\": " + bad_slot_ship + "}"},
        {"a slot's weapon class above 199", "{\"slots\": " + bad_slot_weapon + "}"},
        {"an empty buffer", "{\"cut\": 0}"},
        {"cut inside the ship pairs", "{\"ships\": [[0, 1]], \"cut\": 1}"},
        {"cut inside the weapon triples", "{\"weapons\": [[0, 300]], \"cut\": 3}"},
        {"cut inside the slots", "{\"cut\": 100}"},
        {"cut before the player id", "{\"cut\": 267}"},
        {"cut inside the player id", "{\"cut\": 268}"},
    };
    for (const Case &c : cases) {
        // Each case starts from the same known loadout, so a change left by one case cannot hide
        // or cause a failure in the next.
        clear_loadout();
        Cur_ship_pool[KESTREL] = 2;
        Cur_weapon_pool[HORNET] = 6;
        fill_slot(0, KESTREL, {{3, {HORNET, 8}}});
        const loadout_slot before = Cur_wing_slots[0];
        const std::vector<ubyte> block = script_block(c.json);
        EXPECT_EQ(common_unpack_loadout(block.data(), (int)block.size(), 1), -1) << c.name;
        EXPECT_EQ(Cur_ship_pool[KESTREL], 2) << c.name;
        EXPECT_EQ(Cur_weapon_pool[HORNET], 6) << c.name;
        EXPECT_EQ(memcmp(&before, &Cur_wing_slots[0], sizeof(before)), 0) << c.name;
    }
    // The complete block of the last case is taken.
    const std::vector<ubyte> whole = script_block("{}");
    // Each slot takes 22 bytes, one for the ship class and three for each of 7 banks, so 12 slots
    // take 264. The two empty lists take a byte each, the sound one and the player id two, which
    // makes 269. The cuts at 267 and 268 above therefore fall just before and in the middle of the
    // player id.
    EXPECT_EQ((int)whole.size(), 269);
    EXPECT_EQ(common_unpack_loadout(whole.data(), (int)whole.size(), 1), 269);
}

TEST_F(LoadoutBlockTest, OnlyTheServersBlocksAreTaken)
{
    const std::vector<ubyte> block = script_block("{\"ships\": [[1, 4]]}");
    net_players[2].flags = NPF_CONNECTED;  // another client
    // The values are one below the table, this client itself, another client and one past the
    // table. The index has to be checked before it is used to read a player's flags. The same
    // block is taken from sender 1 afterwards, so the sender alone caused the refusals.
    for (int sender : {-1, 0, 2, MAX_NET_PLAYERS}) {
        Cur_ship_pool[HERON] = 1;
        EXPECT_EQ(common_unpack_loadout(block.data(), (int)block.size(), sender), -1) << "sender " << sender;
        EXPECT_EQ(Cur_ship_pool[HERON], 1);
    }
    EXPECT_EQ(common_unpack_loadout(block.data(), (int)block.size(), 1), (int)block.size());
    EXPECT_EQ(Cur_ship_pool[HERON], 4);
}

// ---------------------------------------------------------------------------
// The server's check of move requests

TEST_F(LoadoutCommonTest, ForgedMoveRequestsAreDropped)
{
    // The local player is now the server, so wl_handle_move_request judges requests that come from
    // others. Player 2 is placed in slot 0 and may change that slot only, which is what the last
    // row of the table relies on.
    go_multiplayer(NPF_SERVER | NPF_HOST);
    net_players[2].flags = NPF_CONNECTED;
    net_players[2].player_id = 12;
    net_players[3].flags = NPF_CONNECTED | NPF_OBSERVER;
    place_player(2, 0, 0);
    struct Case {
        const char *name;
        int player, from_bank, from_list, to_bank, to_list, slot;
    };
    // Banks run from 0 to 6 and slots from 0 to 11, with -1 for an unused end. Weapon classes have
    // two limits: 250 is past the 200 entries of the pool, while WEAPONS and 199 fit the pool but
    // name no loaded class.
    const Case cases[] = {
        {"slot below 0", 2, -1, HORNET, 3, -1, -1},
        {"slot above 11", 2, -1, HORNET, 3, -1, 12},
        {"bank above 6", 2, -1, HORNET, 7, -1, 0},
        {"bank below -1", 2, -2, -1, 3, -1, 0},
        {"from bank above 6", 2, 9, -1, 3, -1, 0},
        {"a weapon class past the table", 2, -1, WEAPONS, 3, -1, 0},
        {"a weapon class past the pool", 2, -1, 250, 3, -1, 0},
        {"a list class past the table", 2, 3, -1, -1, 199, 0},
        {"an observer", 3, -1, HORNET, 3, -1, 0},
        {"no such player", 12, -1, HORNET, 3, -1, 0},
        {"a player who is not connected", 5, -1, HORNET, 3, -1, 0},
        {"a slot team select closes to the player", 2, -1, HORNET, 3, -1, 1},
    };
    for (const Case &c : cases) {
        clear_loadout();
        fill_slot(0, KESTREL);
        Cur_weapon_pool[HORNET] = 20;
        // The totals cover the whole loadout, so they also catch a refused request that moved
        // something in a place the two direct checks do not look at.
        const totals before = count_all();
        EXPECT_EQ(wl_handle_move_request(c.player, c.from_bank, c.from_list, c.to_bank, c.to_list, c.slot), -1)
            << c.name;
        EXPECT_EQ(Cur_weapon_pool[HORNET], 20) << c.name;
        EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 0) << c.name;
        EXPECT_TRUE(count_all() == before) << c.name;
    }
    // A sound request is carried out.
    clear_loadout();
    fill_slot(0, KESTREL);
    Cur_weapon_pool[HORNET] = 20;
    // This differs from the first row of the table only in its slot, so the refusals do not come
    // from the setup. The bank takes 8 of the 20 Hornets and 12 stay in the pool.
    EXPECT_EQ(wl_handle_move_request(2, -1, HORNET, 3, -1, 0), 1);
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[3], HORNET);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 8);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 12);
}

// The Cur_ pointers show one team at a time, so the handler must turn them to the requester's team
// for the move and back afterwards. Without the first step the move would use the server's own
// pool; without the second the server's player would go on with the other team's loadout.
TEST_F(LoadoutCommonTest, ATeamGameServerMovesInTheRequestersTeam)
{
    go_multiplayer(NPF_SERVER | NPF_HOST);
    netgame.type_flags = NG_TYPE_TEAM;
    net_players[0].team = 0;
    net_players[2].flags = NPF_CONNECTED;
    net_players[2].team = 1;
    place_player(2, 1, 0);
    common_set_team_pointers(1);
    fill_slot(0, KESTREL);
    // The pools differ, 20 against 5, so the results tell which team paid: 8 Hornets taken from
    // team 1 leave 12, and team 0 must still have its 5.
    Cur_weapon_pool[HORNET] = 20;
    common_set_team_pointers(0);
    fill_slot(0, KESTREL);
    Cur_weapon_pool[HORNET] = 5;

    EXPECT_EQ(wl_handle_move_request(2, -1, HORNET, 3, -1, 0), 1);
    EXPECT_EQ(Loadout_wing_slots[1][0].weapon_count[3], 8);
    EXPECT_EQ(Loadout_weapon_pools[1][HORNET], 12);
    EXPECT_EQ(Loadout_wing_slots[0][0].weapon_count[3], 0);
    EXPECT_EQ(Loadout_weapon_pools[0][HORNET], 5);
    // The pointers are back on the server's own team.
    EXPECT_EQ(Cur_wing_slots, Loadout_wing_slots[0]);
}

// The result is 0 and the local records stay as they were. On a client they change when the
// server's block is unpacked, so moving the weapons here as well would let the two sides drift
// apart.
TEST_F(LoadoutCommonTest, AClientOnlySendsItsRequest)
{
    go_multiplayer(0);
    fill_slot(0, KESTREL);
    Cur_weapon_pool[HORNET] = 20;
    EXPECT_EQ(wl_request_move(-1, HORNET, 3, -1, 0, -1, false), 0);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 20);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 0);
}

// ---------------------------------------------------------------------------
// The stored loadout

TEST_F(LoadoutCommonTest, StoredLoadoutValidity)
{
    struct Case {
        const char *name;
        std::function<void(stored_loadout &)> change;
        int valid;
    };
    // The bad values sit at both ends of the arrays, such as slot 11, ship class 129 and weapon
    // class 199, so a check that stops one entry early fails here. A pool count of -1 is valid, as
    // it marks a class that is not offered.
    const std::vector<Case> cases = {
        {"as stored", [](stored_loadout &) {}, 1},
        {"a ship class past the table", [](stored_loadout &lo) { lo.slots[3].ship_class = SHIPS; }, 0},
        {"a ship class below -1", [](stored_loadout &lo) { lo.slots[0].ship_class = -2; }, 0},
        {"a weapon class past the table", [](stored_loadout &lo) { lo.slots[1].weapon_class[6] = WEAPONS; }, 0},
        {"a bank count below -1", [](stored_loadout &lo) { lo.slots[11].weapon_count[0] = -5; }, 0},
        {"a ship pool count below -1", [](stored_loadout &lo) { lo.ship_pool[129] = -2; }, 0},
        {"a weapon pool count below -1", [](stored_loadout &lo) { lo.weapon_pool[199] = -100; }, 0},
        {"a pool count of -1", [](stored_loadout &lo) { lo.ship_pool[4] = -1; }, 1},
        {"an unterminated name", [](stored_loadout &lo) { memset(lo.mission_filename, 'a', 32); }, 0},
    };
    for (const Case &c : cases) {
        stored_loadout lo;
        memset(&lo, 0, sizeof(lo));
        strcpy(lo.mission_filename, "m1");
        // Zeroed memory is not an empty slot, because 0 is the Kestrel's class number. The slots
        // have to be set to -1 explicitly.
        for (loadout_slot &s : lo.slots) {
            empty_slot(s);
        }
        lo.slots[0].ship_class = KESTREL;
        lo.slots[0].weapon_class[3] = HORNET;
        lo.slots[0].weapon_count[3] = 8;
        c.change(lo);
        // The order matters: the first function only judges the record, while the second also
        // discards a bad one by emptying its mission name, so it has to run last.
        EXPECT_EQ(common_stored_loadout_valid(&lo), c.valid) << c.name;
        EXPECT_EQ(common_stored_loadout_check(&lo), c.valid) << c.name;
        if (!c.valid) {
            EXPECT_EQ(lo.mission_filename[0], '\0') << c.name << ": discarded";
        }
    }
}

TEST_F(LoadoutCommonTest, StoredLoadoutComesBackForTheSameMissionOnly)
{
    strcpy(Current_mission_filename, "Convoy");
    strcpy(Mission_info.modified, "06/01/26 at 10:00:00");
    // The player's choice, committed and stored.
    fill_slot(0, HERON, {{3, {HORNET, 4}}});
    Cur_ship_pool[KESTREL] = 2;
    Cur_weapon_pool[HORNET] = 16;
    // The mission is spelled "Convoy", "CONVOY" and "convoy" in this test and still counts as the
    // same one, so file names are compared without regard to case.
    SAFE_STRCPY(Stored_loadout.mission_filename, "CONVOY");
    SAFE_STRCPY(Stored_loadout.mission_modified, "06/01/26 AT 10:00:00");
    common_store_loadout();

    struct Case {
        const char *name;
        const char *file;
        const char *modified;
        int copied;
    };
    const Case cases[] = {
        {"the same mission", "convoy", "06/01/26 at 10:00:00", 1},
        {"the mission edited since", "convoy", "07/01/26 at 09:00:00", 0},
        {"another mission", "patrol", "06/01/26 at 10:00:00", 0},
    };
    for (const Case &c : cases) {
        clear_loadout();
        // The loadout on screen differs from the stored one in every value checked below: a
        // Kestrel with 8 Hornets and 12 in the pool, against a Heron with 4 and 16 in the pool.
        // When nothing is copied, these values must be left alone.
        fill_slot(0, KESTREL, {{3, {HORNET, 8}}});
        Cur_weapon_pool[HORNET] = 12;
        strcpy(Current_mission_filename, c.file);
        strcpy(Mission_info.modified, c.modified);
        EXPECT_EQ(common_restore_stored_loadout(), c.copied) << c.name;
        EXPECT_EQ(Cur_wing_slots[0].ship_class, c.copied ? HERON : KESTREL) << c.name;
        EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], c.copied ? 4 : 8) << c.name;
        EXPECT_EQ(Cur_weapon_pool[HORNET], c.copied ? 16 : 12) << c.name;
        EXPECT_EQ(Cur_ship_pool[KESTREL], c.copied ? 2 : 0) << c.name;
    }

    // A stored loadout naming a class that is no longer loaded is dropped.
    strcpy(Current_mission_filename, "convoy");
    strcpy(Mission_info.modified, "06/01/26 at 10:00:00");
    // Class 100 fits the 130 entries of the ship pool but is past the loaded ship table. The names
    // match this time, so it is the validity check that refuses. It empties the stored name, and
    // slot 1 stays as clear_loadout left it.
    Stored_loadout.slots[1].ship_class = 100;
    clear_loadout();
    EXPECT_EQ(common_restore_stored_loadout(), 0);
    EXPECT_EQ(Cur_wing_slots[1].ship_class, -1);
    EXPECT_EQ(Stored_loadout.mission_filename[0], '\0');
    // Both are globals, so they are emptied to keep this mission's name and date out of the tests
    // that follow.
    Current_mission_filename[0] = '\0';
    Mission_info.modified[0] = '\0';
}

}  // namespace
