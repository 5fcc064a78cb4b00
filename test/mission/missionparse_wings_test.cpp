// The "#Wings" section: keys and defaults, flags, delays and cues at load,
// the exact-case match of "$Ships:" with its two fatal messages, the
// multiplayer signature reservation and the table's limit.
#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "io/timer.h"
#include "mission/mission_fixture.h"
#include "network/multi_endgame.h"
#include "network/multiutil.h"
#include "support/net_role.h"
#include "support/network_recorder.h"

namespace {

using missiontest::edit;
using missiontest::fixture;
using missiontest::mission_with;
using missiontest::ship_entry;
using missiontest::wing_entry;

class MissionWingsTest : public missiontest::MissionTest {};

TEST_F(MissionWingsTest, RichFixtureWings)
{
    ASSERT_EQ(load(fixture("rich.cv2")), 0);
    ASSERT_EQ(Num_wings, 2);

    // The wing records keep the order of the file, so "Alpha" is record 0 and "Beta" record 1. The
    // whole Alpha record is checked because it shows what the reader leaves in a field the file
    // says little about.
    const wing_record &alpha = Wings[0];
    EXPECT_STREQ(alpha.name, "Alpha");
    EXPECT_EQ(alpha.waves, 1);
    EXPECT_EQ(alpha.wave, 0);
    EXPECT_EQ(alpha.wave_threshold, 0);
    EXPECT_EQ(alpha.special_ship, 0);
    EXPECT_EQ(alpha.ships_per_wave, 2);
    EXPECT_EQ(alpha.present_count, 0);
    EXPECT_EQ(alpha.arrived_total, 0);
    // Equality on the whole word also fails on a stray bit, which testing the two flags one by one
    // would let through.
    EXPECT_EQ(alpha.flags, WF_REINFORCEMENT | WF_NO_ARRIVAL_MUSIC);
    EXPECT_EQ(alpha.hotkey, -1);
    EXPECT_EQ(alpha.arrival_anchor, -1);
    EXPECT_EQ(alpha.arrival_paths, 0);  // no restriction, as a bay path mask after the set-up
    EXPECT_EQ(alpha.arrival_delay, 1);  // true at load with no delay: at once
    EXPECT_EQ(alpha.departure_delay, 0);
    EXPECT_EQ(alpha.wave_delay_min, 0);
    EXPECT_EQ(alpha.wave_timer, 1);
    for (int ship : alpha.ships) {
        EXPECT_EQ(ship, -1);
    }
    // Membership is stored on the ships' parse objects as well: objects 0 and 1 point back to wing
    // 0 with positions counted from 0, and object 2, in no wing, holds -1.
    EXPECT_EQ(Parse_objects[0].wing, 0);
    EXPECT_EQ(Parse_objects[0].wing_position, 0);
    EXPECT_EQ(Parse_objects[1].wing, 0);
    EXPECT_EQ(Parse_objects[1].wing_position, 1);
    EXPECT_EQ(Parse_objects[2].wing, -1);

    const wing_record &beta = Wings[1];
    EXPECT_EQ(beta.waves, 2);
    EXPECT_EQ(beta.wave_threshold, 1);
    EXPECT_EQ(beta.arrival_location, ARRIVE_IN_FRONT_OF_SHIP);
    EXPECT_EQ(beta.arrival_distance, 1);
    EXPECT_EQ(warnings.count("Arrival distance for wing Beta cannot be 0.  Setting to 1.\n"), 1) << warnings.joined();
    // Stops here on a missing anchor, because the next line uses the number as an index into
    // Anchor_names.
    ASSERT_GE(beta.arrival_anchor, 0);
    EXPECT_STREQ(Anchor_names[beta.arrival_anchor], "Freighter 1");
    // A delay whose cue has not come true is kept as negative seconds: 5 seconds waits as -5, and
    // the 3 seconds of the departure as -3. Alpha's arrival_delay of 1 is a timestamp instead.
    EXPECT_EQ(beta.arrival_delay, -5);
    EXPECT_EQ(beta.departure_delay, -3);
    EXPECT_EQ(beta.hotkey, 2);
    EXPECT_EQ(beta.wave_delay_min, 4);
    EXPECT_EQ(beta.wave_delay_max, 9);
    EXPECT_EQ(beta.net_signature, 0);
    EXPECT_EQ(Parse_objects[4].wing, 1);
}

TEST_F(MissionWingsTest, TrueCueStartsTheDelayFalseKeepsMinusSeconds)
{
    // The two wings differ in their cue and in the spelling of the key; both ask for 5 seconds.
    // With the cue true the wait begins at load, so the field becomes a running timestamp.
    const std::string now =
        edit(wing_entry("Now", "\"A\""), "$Arrival Cue: ( false )", "+Arrival Delay: 5\n$Arrival Cue: ( true )");
    // The odd case of "+arrival DELAY" is deliberate: section keys match whatever their case,
    // unlike the ship names in "$Ships:".
    const std::string later =
        edit(wing_entry("Later", "\"B\""), "$Arrival Cue: ( false )", "+arrival DELAY: 5\n$Arrival Cue: ( false )");
    ASSERT_EQ(load(mission_with(ship_entry("A") + ship_entry("B"), now + later)), 0);
    // Five seconds give a stamp at most 5000 ms ahead. The lower bound of 4000 leaves up to a
    // second for the load itself to pass on the clock.
    EXPECT_GE(timestamp_until(Wings[0].arrival_delay), 4000);
    EXPECT_LE(timestamp_until(Wings[0].arrival_delay), 5000);
    EXPECT_EQ(Wings[1].arrival_delay, -5);
}

TEST_F(MissionWingsTest, FlagsUnknownNamesAndListLimits)
{
    // Nine names, with "shiny" unknown and "IGNORE-COUNT" in capitals. The unknown name still uses
    // up one of the eight places, so eight names read give seven bits.
    const std::string flags =
        "+Flags: ( \"no-dynamic\" \"shiny\" \"IGNORE-COUNT\" \"nav-carry-status\" \"no-arrival-message\" "
        "\"no-arrival-warp\" \"no-departure-warp\" \"reinforcement\" \"no-arrival-music\" )";
    std::string objects;
    for (int i = 1; i <= 7; i++) {
        objects += ship_entry("S" + std::to_string(i));
    }
    const std::string wing =
        wing_entry("Many", "\"S1\" \"S2\" \"S3\" \"S4\" \"S5\" \"S6\" \"S7\"", "+Hotkey: 1\n" + flags);
    // Keeps the reader's complaints from ending the program, so the load returns and the shortened
    // lists can be looked at.
    Cmdline_noparseerrors = 1;
    ASSERT_EQ(load(mission_with(objects, wing)), 0);
    const wing_record &w = Wings[0];
    // Eight names are read: the ninth ("no-arrival-music") is dropped.
    EXPECT_EQ(w.flags, WF_NO_DYNAMIC | WF_IGNORE_COUNT | WF_NAV_CARRY | WF_NO_ARRIVAL_MESSAGE | WF_NO_ARRIVAL_WARP |
                           WF_NO_DEPARTURE_WARP | WF_REINFORCEMENT);
    EXPECT_EQ(warnings.count("unknown wing flag\nshiny\n\nSkipping."), 1) << warnings.joined();
    // Six ships are kept: the seventh name is dropped and stays out of the wing.
    EXPECT_EQ(w.ships_per_wave, MAX_SHIPS_PER_WING);
    // S6 is the last one kept, at position 5. S7 still exists as a parse object but belongs to no
    // wing.
    EXPECT_EQ(Parse_objects[5].wing_position, 5);
    EXPECT_EQ(Parse_objects[6].wing, -1);
}

TEST_F(MissionWingsTest, RedundantWingNameIsWarned)
{
    // With the switch set the repeated name is reported and the load goes on. "Red" and "RED"
    // count as the same name although they differ in case, and both records stay in the table.
    Cmdline_noparseerrors = 1;
    ASSERT_EQ(load(mission_with(ship_entry("A") + ship_entry("B"),
                                wing_entry("Red", "\"A\"") + wing_entry("RED", "\"B\""))),
              0);
    EXPECT_EQ(Num_wings, 2);
    EXPECT_TRUE(warnings.contains("Redundant wing name: RED")) << warnings.joined();
}

TEST_F(MissionWingsTest, ShipNamesMatchWithCaseAndOnlyOnce)
{
    // One mission names the ship in the wrong case, the other has two ships called "Twin" while
    // the wing lists the name once. The second message therefore comes from two objects matching a
    // single entry.
    const std::string missing = mission_with(ship_entry("Alpha 1"), wing_entry("Alpha", "\"alpha 1\""));
    const std::string twice = mission_with(ship_entry("Twin") + ship_entry("Twin"), wing_entry("Pair", "\"Twin\""));
    prepare({{"missing.cv2", missing}, {"twice.cv2", twice}});
    // The load ends the program, so it runs in a child and the parent reads its exit status and
    // error text. Cmdline_noparseerrors does not soften these two errors: the status is 1 although
    // the switch is on.
    testutil::ChildResult r = testutil::run_in_child([] {
        Cmdline_noparseerrors = 1;
        mission_load("missing");
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Cannot load mission -- for wing Alpha, ship alpha 1 is not present in #Objects section."),
              std::string::npos)
        << r.err;
    r = testutil::run_in_child([] {
        Cmdline_noparseerrors = 1;
        mission_load("twice");
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Cannot load mission -- for wing Pair, ship Twin is specified multiple times in wing."),
              std::string::npos)
        << r.err;
}

TEST_F(MissionWingsTest, NegativeWingDelaysAreFatal)
{
    // The two missions have their own wing names, "Early" and "Late", so the text in the message
    // shows which wing and which of the two delays was refused.
    const std::string arrival = mission_with(
        ship_entry("A"), edit(wing_entry("Early", "\"A\""), "$Arrival Cue:", "+Arrival delay: -1\n$Arrival Cue:"));
    const std::string departure = mission_with(
        ship_entry("A"), edit(wing_entry("Late", "\"A\""), "$Departure Cue:", "+Departure delay: -1\n$Departure Cue:"));
    prepare({{"arrival.cv2", arrival}, {"departure.cv2", departure}});
    testutil::ChildResult r = testutil::run_in_child([] { mission_load("arrival"); });
    EXPECT_NE(r.err.find("Cannot have arrival delay < 0 on wing Early"), std::string::npos) << r.err;
    r = testutil::run_in_child([] { mission_load("departure"); });
    EXPECT_NE(r.err.find("Cannot have departure delay < 0 on wing Late"), std::string::npos) << r.err;
}

TEST_F(MissionWingsTest, MultiplayerReservesSignaturesForEveryWave)
{
    std::string objects;
    for (int i = 1; i <= 4; i++) {
        objects += ship_entry("S" + std::to_string(i));
    }
    const std::string wing =
        edit(wing_entry("Four", "\"S1\" \"S2\" \"S3\" \"S4\""), "$Waves: 1", "$Waves: 3");
    // The mode and the first free signature have to be set before the load, because the numbers
    // are handed out while the mission is read. In the single-player load of the rich fixture the
    // wing's signature stays 0.
    game_mode = GM_MULTIPLAYER;
    multi_netsig_set(1, MULTI_SIG_SHIP);
    ASSERT_EQ(load(mission_with(objects, wing)), 0);
    // Counting starts at 1, so the four ships take 1 to 4 and the wing's block begins at 5. Three
    // waves of four ships reserve 12 numbers, 5 to 16, which leaves 17 as the next free one.
    EXPECT_EQ(Parse_objects[3].net_signature, 4);
    EXPECT_EQ(Wings[0].net_signature, 5);
    EXPECT_EQ(multi_netsig_peek(MULTI_SIG_SHIP), 5 + 12);
}

// The server may not run a player wing in waves: it ends the game for
// everybody with the wing-wave reason (kind 10); a client, or a wing no
// player flies, goes on.
TEST_F(MissionWingsTest, APlayerWingOfManyWavesEndsTheServersGame)
{
    // A row gives the wing's name, the role of this machine and the number of quit requests
    // expected. "zeta" in lower case shows that the name is matched without case; "Delta" is a
    // wing that ends nothing even on the server.
    struct Case {
        const char *wing;
        testutil::NetRole::Role role;
        int quits;
    } cases[] = {
        {"Alpha", testutil::NetRole::SERVER, 1},
        {"zeta", testutil::NetRole::SERVER, 1},
        {"Delta", testutil::NetRole::SERVER, 0},
        {"Alpha", testutil::NetRole::CLIENT, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.wing) + " " + testutil::NetRole::name(c.role));
        std::string objects;
        for (int i = 1; i <= 2; i++) {
            // Ships are called after their wing, "Alpha 1" and "Alpha 2", so the names in the
            // "$Ships:" list built below fit these objects exactly.
            objects += ship_entry(std::string(c.wing) + " " + std::to_string(i));
        }
        const std::string ships = "\"" + std::string(c.wing) + " 1\" \"" + std::string(c.wing) + " 2\"";
        const std::string wing = edit(wing_entry(c.wing, ships), "$Waves: 1", "$Waves: 2");
        // Role and recorder are built anew in each turn, before the load, so that the counts below
        // belong to this case alone.
        testutil::NetRole role(c.role);
        testutil::NetworkRecorder net;
        multi_netsig_set(1, MULTI_SIG_SHIP);
        ASSERT_EQ(load(mission_with(objects, wing)), 0);
        // The long text pins the arguments, with 10 as the reason; the short one counts quit
        // requests whatever their arguments. Equal counts show that no second request with another
        // reason went out.
        EXPECT_EQ(net.count("request_quit 0 -1 10 -1"), c.quits);
        EXPECT_EQ(net.count("request_quit"), c.quits);
        EXPECT_EQ(multi_quit_pending(), c.quits);
        // Gives back the parsed mission before the next turn loads another, while the role and
        // recorder of this turn still exist.
        mission_parse_release();
    }
}

TEST_F(MissionWingsTest, SignatureReservationPastTheLimitIsFatal)
{
    // One ship in 2000000000 waves asks for far more signatures than there are. The load must stop
    // with the message instead of moving the counter on by that amount.
    const std::string wing = edit(wing_entry("Huge", "\"S1\""), "$Waves: 1", "$Waves: 2000000000");
    prepare({{"huge.cv2", mission_with(ship_entry("S1"), wing)}});
    testutil::ChildResult r = testutil::run_in_child([] {
        game_mode = GM_MULTIPLAYER;
        multi_netsig_set(1, MULTI_SIG_SHIP);
        mission_load("huge");
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Too many total ships in mission (12287) for network signature assignment"),
              std::string::npos)
        << r.err;
}

TEST_F(MissionWingsTest, MoreThan25WingsAreRefused)
{
    std::string objects;
    std::string wings;
    // Two wings more than the table holds, each with one ship of its own, so ship number i shows
    // directly whether wing number i was kept.
    for (int i = 0; i < 27; i++) {
        objects += ship_entry("S" + std::to_string(i));
        wings += wing_entry("W" + std::to_string(i), "\"S" + std::to_string(i) + "\"");
    }
    const std::string text = mission_with(objects, wings);
    prepare({{"many.cv2", text}});
    Cmdline_noparseerrors = 1;
    ASSERT_EQ(mission_load("many"), 0);
    EXPECT_EQ(Num_wings, MAX_WINGS);
    // Ship 24 is in the last wing that fits. Ship 25 keeps -1, which shows that a refused wing
    // leaves no mark on its ships.
    EXPECT_EQ(Parse_objects[24].wing, 24);
    EXPECT_EQ(Parse_objects[25].wing, -1);

    // The same file is loaded again with the switch off: what was cut short a moment ago now ends
    // the program, hence the child.
    Cmdline_noparseerrors = 0;
    testutil::ChildResult r = testutil::run_in_child([] { mission_load("many"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Too many wings in the mission; the limit is 25."), std::string::npos) << r.err;
}

TEST_F(MissionWingsTest, WingGoalsAreHandedOverAndFreed)
{
    const std::string wing =
        wing_entry("Hunters", "\"A\"", "") ;
    // The goal list is put in right after "$Ships:". Its target "B" is a ship of the mission
    // outside the wing.
    const std::string with_goals =
        edit(wing, "$Ships: ( \"A\" )", "$Ships: ( \"A\" )\n$AI Goals: ( goals ( ai-chase \"B\" 50 ) )");
    ASSERT_EQ(load(mission_with(ship_entry("A") + ship_entry("B"), with_goals)), 0);
    int used = 0;
    for (int i = 0; i < Num_sexp_nodes; i++) {
        // Free nodes are passed over first, so text left behind in a released node does not count.
        // A node still in use with this text would mean that the wing's goal formula was not given
        // back after the load.
        if (Sexp_nodes[i].type != SEXP_NODE_FREE && !strcmp(Sexp_nodes[i].text, "ai-chase")) {
            used++;
        }
    }
    EXPECT_EQ(used, 0);
}

}  // namespace

namespace {

TEST_F(MissionWingsTest, WingsWithTheSameLogoShareOneBitmap)
{
    // Bitmap headers are read through the renderer table: the empty renderer.
    gr_screen = screen_info();
    gr_stub_init();
    // The empty file only provides the path inside the game's folder; the convert program then
    // writes a real 16 by 16 palette image over it.
    const std::string logo = write_game("data/maps/hawks.pcx", "");
    testutil::ChildResult made =
        testutil::run_program("/usr/bin/convert", {"-size", "16x16", "xc:red", "-type", "Palette", logo});
    ASSERT_EQ(made.exit_status, 0) << made.err;
    std::string wings = wing_entry("Red", "\"A\"", "+Hotkey: 1") + wing_entry("Blue", "\"B\"") +
                        wing_entry("Green", "\"C\"");
    // Three cases in one mission: a logo that exists, the same logo in capitals, and a name with
    // no file behind it.
    wings = edit(wings, "$Name: Red\n", "$Name: Red\n+Squad Logo: hawks\n");
    wings = edit(wings, "$Name: Blue\n", "$Name: Blue\n+Squad Logo: HAWKS\n");
    wings = edit(wings, "$Name: Green\n", "$Name: Green\n+Squad Logo: nobody\n");
    ASSERT_EQ(load(mission_with(ship_entry("A") + ship_entry("B") + ship_entry("C"), wings)), 0);
    EXPECT_GE(Wings[0].squad_logo_bitmap, 0);
    // An equal handle means the picture was found again by name without regard to case, while the
    // wing record keeps the spelling of its own entry. The missing file gives a negative handle
    // and does not stop the load.
    EXPECT_EQ(Wings[1].squad_logo_bitmap, Wings[0].squad_logo_bitmap);
    EXPECT_STREQ(Wings[1].squad_logo, "HAWKS");
    EXPECT_LT(Wings[2].squad_logo_bitmap, 0);
}

}  // namespace
