// The mission sections after the objects: waypoints and jump nodes,
// reinforcements, backgrounds, player pools, plot, asteroid fields and music,
// read through mission_load from files in a temporary game tree.
#include "mission_fixture.h"

#include "asteroid/asteroid.h"
#include "gamesnd/eventmusic.h"
#include "jumpnode/jumpnode.h"
#include "jumpnode/jumpnode_internal.h"
#include "mission/missioncampaign.h"
#include "nebula/neb.h"
#include "nebula/oldneb.h"
#include "starfield/starfield.h"

#include <cmath>
#include <vector>
#include "mission/missionparse_internal.h"

namespace {

using namespace missiontest;

// text with the body of a section (from its header line to the next header)
// replaced; the header stays.
std::string replace_section(const std::string &text, const std::string &header, const std::string &body)
{
    // The newlines on both sides make the header match as a whole line, so "#Briefing" is not
    // found inside "#Command Briefing". A missing header records a failure and returns the text
    // unchanged.
    const size_t at = text.find("\n" + header + "\n");
    EXPECT_NE(at, std::string::npos) << "fixture text lacks: " << header;
    if (at == std::string::npos) {
        return text;
    }
    // Skips the newline before the header, the header itself and the newline after it: for
    // "#Players" that is at + 10.
    const size_t body_at = at + header.size() + 2;
    size_t next = text.find("\n#", body_at);
    if (next == std::string::npos) {
        // The last section has no header after it and runs to the end of the text. The final
        // substr then starts at the size of the string, which is allowed and yields nothing.
        next = text.size();
    }
    return text.substr(0, body_at) + "\n" + body + "\n" + text.substr(next);
}

// An empty campaign record; what the last one held is freed first.
void wipe_campaign()
{
    // The order matters: the assignment below overwrites the record, and with it whatever pointers
    // would be needed to free the old contents. The formulas are set to -1, for none, after the
    // assignment because it replaces them too.
    mission_campaign_clear();
    Campaign = campaign_info();
    for (campaign_mission &cm : Campaign.missions) {
        cm.formula = -1;
        cm.mission_loop_formula = -1;
    }
}

// Jump nodes, the campaign and the music tables are global and are not part of the mission text's
// own tables, so they are emptied both before and after a test. A test that loads more than once
// has to close the jump nodes itself between the loads.
class MissionSectionsTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        jumpnode_level_close();
        wipe_campaign();
        Num_soundtracks = 0;
        Num_menu_music_tracks = 0;
    }
    void TearDown() override
    {
        jumpnode_level_close();
        wipe_campaign();
        Num_soundtracks = 0;
        Num_menu_music_tracks = 0;
        MissionTest::TearDown();
    }

    // Collects the nodes in list order, following next until null, so tests can check the count
    // first and then use an index.
    std::vector<jump_node *> nodes() const
    {
        std::vector<jump_node *> out;
        for (jump_node *n = jump_nodes.first; n; n = n->next) {
            out.push_back(n);
        }
        return out;
    }
};

TEST_F(MissionSectionsTest, EverySectionOfTheFixtureIsRead)
{
    ASSERT_EQ(load(fixture("sections.cv2")), 0) << warnings.joined();

    // Jump nodes: the named one with its colour, hidden flag and asked-for
    // model; the second keeps its default name.
    const std::vector<jump_node *> jn = nodes();
    ASSERT_EQ(jn.size(), 2u);
    EXPECT_STREQ(jn[0]->name, "Exit");
    EXPECT_TRUE(jn[0]->flags & JN_HIDE);
    EXPECT_TRUE(jn[0]->flags & JN_USE_DISPLAY_COLOR);
    // The model file does not exist in the test tree. The node is kept with its other settings,
    // and only the warning shows that the model was asked for.
    EXPECT_TRUE(warnings.contains("Couldn't load model file gate.tof for jump node Exit")) << warnings.joined();
    EXPECT_STREQ(jn[1]->name, "Jump Node 1");
    EXPECT_FALSE(jn[1]->flags & (JN_HIDE | JN_USE_DISPLAY_COLOR));
    // An object number below 0 would index outside obj_array, so it is checked first.
    ASSERT_GE(jn[0]->objnum, 0);
    EXPECT_FLOAT_EQ(obj_array[jn[0]->objnum].pos.x, 1000.0f);

    // Waypoint lists.
    ASSERT_EQ(Num_waypoint_lists, 2);
    EXPECT_STREQ(Waypoint_lists[0].name, "Patrol");
    ASSERT_EQ(Waypoint_lists[0].count, 3);
    EXPECT_FLOAT_EQ(Waypoint_lists[0].waypoints[2].y, 100.0f);
    EXPECT_STREQ(Waypoint_lists[1].name, "Home");
    ASSERT_EQ(Waypoint_lists[1].count, 1);
    EXPECT_FLOAT_EQ(Waypoint_lists[1].waypoints[0].z, 25.5f);

    // Reinforcements: a ship of a wing sets the wing's waves, a ship outside
    // any wing is kept as it is, an unknown name is dropped.
    ASSERT_EQ(Num_reinforcements, 2);
    const reinforcement &beta = Reinforcements[0];
    EXPECT_STREQ(beta.name, "Beta 1");
    EXPECT_EQ(beta.type, REINFORCEMENT_TYPE_ATTACK_PROTECT);
    EXPECT_EQ(beta.uses, 3);
    EXPECT_EQ(beta.num_used, 0);
    EXPECT_EQ(beta.arrival_delay, 10);
    EXPECT_STREQ(beta.no_messages[0], "Busy");
    // Message slots beyond those named in the file are empty strings, which is how a reader can
    // tell where the messages end.
    EXPECT_STREQ(beta.no_messages[1], "");
    EXPECT_STREQ(beta.yes_messages[1], "Coming");
    // The uses of the reinforcement are copied to the wing of the ship it names: 3 for wing 1,
    // while wing 0 keeps its 1.
    EXPECT_EQ(Wings[1].waves, 3);
    EXPECT_EQ(Wings[0].waves, 1);
    EXPECT_STREQ(Reinforcements[1].name, "Tanker");
    EXPECT_EQ(Reinforcements[1].type, REINFORCEMENT_TYPE_REPAIR_REARM);
    EXPECT_EQ(Reinforcements[1].arrival_delay, 0);
    EXPECT_EQ(warnings.count("Reinforcement Nobody not found as ship or wing"), 1) << warnings.joined();

    // Background: star cap, ambient default, old nebula, one background.
    EXPECT_EQ(Num_stars, MAX_STARS);
    EXPECT_EQ(Mission_info.ambient_light_level, 0x787878);
    EXPECT_EQ(Old_nebula_index, 1);
    EXPECT_EQ(Old_nebula_color, 7);
    EXPECT_EQ(Old_nebula_pitch, 10);
    EXPECT_EQ(Old_nebula_bank, 20);
    EXPECT_EQ(Old_nebula_heading, 30);
    EXPECT_STREQ(Neb2_texture_name, "Eraseme3");
    EXPECT_EQ(Neb2_poof_flags, 0x3F);
    ASSERT_EQ(Num_mission_backgrounds, 1);
    const background_t &bg = Mission_backgrounds[0];
    ASSERT_EQ(bg.suns.size(), 1u);
    EXPECT_STREQ(bg.suns[0].name, "SunWhite");
    // A single scale value serves both directions. The first bitmap below shows the same, with
    // divisions of 1 by default, while the second has its own value for each of the four.
    EXPECT_FLOAT_EQ(bg.suns[0].scale_x, 1.5f);
    EXPECT_FLOAT_EQ(bg.suns[0].scale_y, 1.5f);
    EXPECT_FLOAT_EQ(bg.suns[0].ang.h, 0.3f);
    ASSERT_EQ(bg.bitmaps.size(), 2u);
    EXPECT_FLOAT_EQ(bg.bitmaps[0].scale_x, 2.5f);
    EXPECT_FLOAT_EQ(bg.bitmaps[0].scale_y, 2.5f);
    EXPECT_EQ(bg.bitmaps[0].div_x, 1);
    EXPECT_EQ(bg.bitmaps[0].div_y, 1);
    EXPECT_FLOAT_EQ(bg.bitmaps[1].scale_x, 3.0f);
    EXPECT_FLOAT_EQ(bg.bitmaps[1].scale_y, 4.0f);
    EXPECT_EQ(bg.bitmaps[1].div_x, 2);
    EXPECT_EQ(bg.bitmaps[1].div_y, 3);
    EXPECT_STREQ(Mission_info.envmap_name, "envmap_one");

    // Asteroid field (read after the skipped unknown background keys).
    EXPECT_EQ(Asteroid_field.initial_count, 10);
    EXPECT_EQ(Asteroid_field.field_mode, 1);
    EXPECT_EQ(Asteroid_field.contents, 0);
    // With genre 0 a slot is a mark for the debris type of that number, so naming type 2 sets slot
    // 2 to 1. Slot 0 gets its default mark only when no type is named, hence the -1 here.
    EXPECT_EQ(Asteroid_field.content_slots[0], -1);
    EXPECT_EQ(Asteroid_field.content_slots[1], -1);
    EXPECT_EQ(Asteroid_field.content_slots[2], 1);
    EXPECT_EQ(Asteroid_field.has_inner_box, 1);
    EXPECT_FLOAT_EQ(Asteroid_field.inner_box_max.y, 10.0f);
    EXPECT_FLOAT_EQ(Asteroid_field.box_min.z, -100.0f);
    // The file gives a speed and not a direction, so only the length of the vector is checked,
    // with a little room for rounding.
    EXPECT_NEAR(vec3d_mag(&Asteroid_field.drift_velocity), 4.0f, 1e-3f);

    // Player pool of team 0.
    EXPECT_STREQ(Starting_ship_name, "Alpha 1");
    const team_pool &pool = Team_pools[0];
    ASSERT_EQ(pool.ship_choice_count, 2);
    EXPECT_EQ(pool.ship_choice_class[1], 1);
    EXPECT_EQ(pool.ship_choice_amount[1], 2);
    EXPECT_EQ(pool.default_ship, 0);
    EXPECT_EQ(pool.weapon_amount[0], 100);
    EXPECT_EQ(pool.weapon_amount[1], 0);
    EXPECT_EQ(pool.weapon_amount[2], 50);

    // Music names (no music table: no soundtrack chosen).
    EXPECT_STREQ(Mission_info.event_music, "Battle One");
    EXPECT_STREQ(Mission_info.briefing_music, "Brief One");
    // The fixture empties the soundtrack table, so "Battle One" is kept as a name but matches
    // nothing.
    EXPECT_EQ(Current_soundtrack, -1);
}

// Waypoint lists and their points, reinforcements and message names stop at
// their tables' sizes with a parse warning; nothing is written past them.
TEST_F(MissionSectionsTest, ListsOverTheirLimitsAreDroppedWithAWarning)
{
    std::string lists;
    // "Long" comes first and takes slot 0. With a limit of 32 that leaves room for Path 0 to Path
    // 30; the three lists after those are dropped, Path 31 being the first to be named in a
    // warning.
    for (int i = 0; i < MAX_WAYPOINT_LISTS + 2; i++) {
        lists += "$Name: Path " + std::to_string(i) + "\n$List: ( ( " + std::to_string(i) + " 0 0 ) )\n";
    }
    std::string long_list = "$Name: Long\n$List: (";
    for (int i = 0; i < MAX_WAYPOINTS_PER_LIST + 3; i++) {
        long_list += " ( " + std::to_string(i) + " 0 0 )";
    }
    long_list += " )\n";
    std::string reinforcements;
    // The count of uses doubles as a serial number. Beta takes slot 0, the entries with 0 to 8
    // uses fill slots 1 to 9, and the rest are dropped. Repeating the name Tanker is no obstacle,
    // as duplicates are stored like other entries.
    for (int i = 0; i < MAX_REINFORCEMENTS + 2; i++) {
        reinforcements += "$Name: Tanker\n$Type: Attack/Protect\n$Num times: " + std::to_string(i) + "\n";
    }
    reinforcements += "";

    std::string text = replace_section(fixture("sections.cv2"), "#Waypoints", long_list + lists);
    text = replace_section(text, "#Reinforcements",
                           "$Name: Beta\n$Type: Attack/Protect\n$Num times: 2\n"
                           "+No Messages: ( \"a\" \"b\" \"c\" \"d\" \"e\" \"f\" \"g\" )\n" +
                               reinforcements);
    ASSERT_EQ(load(text), 0) << warnings.joined();

    ASSERT_EQ(Num_waypoint_lists, MAX_WAYPOINT_LISTS);
    EXPECT_STREQ(Waypoint_lists[0].name, "Long");
    EXPECT_EQ(Waypoint_lists[0].count, MAX_WAYPOINTS_PER_LIST);
    // Points are numbered along x from 0, so the last of the 20 that are kept lies at 19.
    EXPECT_FLOAT_EQ(Waypoint_lists[0].waypoints[MAX_WAYPOINTS_PER_LIST - 1].x, 19.0f);
    EXPECT_STREQ(Waypoint_lists[MAX_WAYPOINT_LISTS - 1].name, "Path 30");
    EXPECT_TRUE(warnings.contains("Too many waypoint lists; the limit is 32. Path 31 is ignored.")) << warnings.joined();
    EXPECT_TRUE(warnings.contains("Vector list has more than allowed arguments; max is 20."));

    ASSERT_EQ(Num_reinforcements, MAX_REINFORCEMENTS);
    // Five of the seven messages fit, so index 4 holds "e". The entry itself is kept, and so are
    // its remaining values.
    EXPECT_STREQ(Reinforcements[0].no_messages[4], "e");
    EXPECT_TRUE(warnings.contains("String list has more than allowed arguments; max is 5."));
    EXPECT_EQ(Reinforcements[MAX_REINFORCEMENTS - 1].uses, 8);
    EXPECT_TRUE(warnings.contains("Too many reinforcements; the limit is 10. Tanker is ignored."));
    // A reinforcement naming a wing sets the wing's waves.
    EXPECT_EQ(Wings[1].waves, 2);
}

// The background section in and out of a full nebula, the ambient light,
// unknown nebula and colour names and a third background list.
TEST_F(MissionSectionsTest, BackgroundVariants)
{
    struct bg_case {
        const char *name;
        const char *flags;  // "+Flags:" of the header, "" none
        const char *body;
        // An index of -1 means no old nebula. A colour that is missing or unknown leaves 1, and an
        // ambient light of 0 is replaced by 0x787878, while 1 and 7 are taken as they stand.
        int index, color, ambient, backgrounds;
        const char *neb2;
        int poofs;
        const char *first_bitmap_of_second;  // "" when no second background
    };
    // In the first case the header flag turns on the full nebula, and then the old nebula, its
    // colour and even the sun are passed over, so no background is made. The neb2 keys are read
    // either way, as the second case shows. A bitmap ahead of the first "$Bitmap List:" opens a
    // background by itself. There is room for two, and a further list overwrites the second: C
    // takes the place of B.
    const bg_case cases[] = {
        {"full nebula skips the old nebula", "+Flags: 4",
         "$Num stars: 10\n$Ambient light level: 1\n+Neb2: Fog\n+Neb2Flags: 5\n+Nebula: Nebula01\n+Color: Red\n"
         "$Sun: S\n+Angles: 0 0 0\n+Scale: 1\n",
         -1, 1, 1, 0, "Fog", 5, ""},
        {"neb2 keys outside a full nebula", "",
         "$Num stars: 10\n$Ambient light level: 7\n+Neb2: Fog\n+Neb2Flags: 3\n+Nebula: NEBULA03\n+Color: Nothing\n",
         2, 1, 7, 0, "Fog", 3, ""},
        {"unknown nebula name", "", "$Num stars: 10\n$Ambient light level: 0\n+Nebula: Nebula09\n+Color: Gold\n", -1,
         2, 0x787878, 0, "Eraseme3", 0x3F, ""},
        {"headerless first background and a second", "",
         "$Num stars: 10\n$Ambient light level: 0\n$Starbitmap: A\n+Angles: 0 0 0\n+Scale: 1\n"
         "$Bitmap List:\n$Starbitmap: B\n+Angles: 0 0 0\n+Scale: 1\n",
         -1, 1, 0x787878, 2, "Eraseme3", 0x3F, "B"},
        {"a third background replaces the second", "",
         "$Num stars: 10\n$Ambient light level: 0\n$Bitmap List:\n$Starbitmap: A\n+Angles: 0 0 0\n+Scale: 1\n"
         "$Bitmap List:\n$Starbitmap: B\n+Angles: 0 0 0\n+Scale: 1\n"
         "$Bitmap List:\n$Starbitmap: C\n+Angles: 0 0 0\n+Scale: 1\n",
         -1, 1, 0x787878, 2, "Eraseme3", 0x3F, "C"},
    };
    for (const bg_case &c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        // The fixture text brings its jump nodes with every load, so those of the last case are
        // closed first.
        jumpnode_level_close();
        std::string text = replace_section(fixture("sections.cv2"), "#Background bitmaps", c.body);
        if (c.flags[0]) {
            text = insert_after(text, "$End Notes:", c.flags);
        }
        ASSERT_EQ(load(text), 0) << warnings.joined();
        EXPECT_EQ(Num_stars, 10);
        EXPECT_EQ(Old_nebula_index, c.index);
        EXPECT_EQ(Old_nebula_color, c.color);
        EXPECT_EQ(Mission_info.ambient_light_level, c.ambient);
        EXPECT_STREQ(Neb2_texture_name, c.neb2);
        EXPECT_EQ(Neb2_poof_flags, c.poofs);
        EXPECT_EQ(Num_mission_backgrounds, c.backgrounds);
        // Guards the use of the second background, which exists only in the cases that name a
        // bitmap for it.
        if (c.first_bitmap_of_second[0]) {
            ASSERT_EQ(Mission_backgrounds[1].bitmaps.size(), 1u);
            EXPECT_STREQ(Mission_backgrounds[1].bitmaps[0].name, c.first_bitmap_of_second);
        }
        // C appears in a single case, the one with three lists, so this also checks that the other
        // cases do not give the warning.
        EXPECT_EQ(warnings.contains("Too many backgrounds in mission!  Max is 2."),
                  std::string(c.first_bitmap_of_second) == "C");
    }
}

// The campaign filter of the player pools: (game mode, server or client,
// campaign lists) against the pairs kept.
TEST_F(MissionSectionsTest, PoolCampaignFilter)
{
    struct filter_case {
        const char *name;
        int mode;
        bool server;
        std::vector<int> ships_allowed;    // classes the campaign offers
        std::vector<int> weapons_allowed;
        // The order is that of the mission's own list, not of the campaign's: with 7 and 5
        // offered, the result is 5 and then 7.
        std::vector<int> kept_ships;       // classes kept, in order
        int weapon3;                        // amount of weapon class 3
    };
    // Outside a campaign a single player and a multiplayer server keep the full list, while a
    // client is held to what its campaign record offers. In campaign mode being the server makes
    // no difference. Ships and weapons are filtered separately, as the client case shows: two
    // ships stay, but weapon 3 ends at 0.
    const filter_case cases[] = {
        {"single player outside a campaign keeps all", GM_NORMAL, false, {}, {}, {5, 1, 7}, 9},
        {"campaign play keeps what the campaign offers", GM_NORMAL | GM_CAMPAIGN_MODE, false, {1}, {3}, {1}, 9},
        {"campaign play without offers keeps none", GM_NORMAL | GM_CAMPAIGN_MODE, false, {}, {}, {}, 0},
        {"multiplayer server keeps all", GM_MULTIPLAYER, true, {}, {}, {5, 1, 7}, 9},
        {"multiplayer client keeps the campaign's", GM_MULTIPLAYER, false, {7, 5}, {}, {5, 7}, 0},
        {"multiplayer campaign on the server follows the campaign", GM_MULTIPLAYER | GM_CAMPAIGN_MODE, true, {5},
         {3}, {5}, 9},
    };
    // The lists are pairs of class and amount: classes 5, 1 and 7 with 2, 4 and 1 ships, and 9 of
    // weapon 3. The default names a ship that does not exist, which forces the fallback checked
    // below.
    const std::string players = "$Starting Shipname: Alpha 1\n$Ship Choices: ( 5 2 1 4 7 1 )\n+Default_ship: Nope\n"
                                "+Weaponry Pool: ( 3 9 4 1 )\n";
    net_player me;
    for (const filter_case &c : cases) {
        SCOPED_TRACE(c.name);
        jumpnode_level_close();
        // Offers set by an earlier case would still count, so the record is emptied before this
        // case sets its own.
        wipe_campaign();
        for (int s : c.ships_allowed) {
            Campaign.ships_allowed[s] = 1;
        }
        for (int w : c.weapons_allowed) {
            Campaign.weapons_allowed[w] = 1;
        }
        me.flags = c.server ? NPF_SERVER : 0;
        // The filter asks the local player whether it is the server, so a multiplayer case needs
        // one. The pointer refers to a variable of this test and is set back to null at the end of
        // the case.
        local_net_player = (c.mode & GM_MULTIPLAYER) ? &me : nullptr;
        game_mode = c.mode;
        prepare({{"test.cv2", replace_section(fixture("sections.cv2"), "#Players", players)}});
        // Calls the parse step alone, which takes the file name with its extension, unlike
        // mission_load. The release at the end of the case is its counterpart.
        ASSERT_EQ(mission_parse_file("test.cv2", 0), 0) << warnings.joined();
        const team_pool &pool = Team_pools[0];
        // Builds the vector from the used part of the array, so its length is checked along with
        // the classes and their order.
        std::vector<int> kept(pool.ship_choice_class, pool.ship_choice_class + pool.ship_choice_count);
        EXPECT_EQ(kept, c.kept_ships);
        // The default falls back to the first kept choice, -1 without one.
        EXPECT_EQ(pool.default_ship, c.kept_ships.empty() ? -1 : c.kept_ships[0]);
        EXPECT_EQ(pool.weapon_amount[3], c.weapon3);
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        mission_parse_release();
    }
}

// Odd lists, repeated weapons, classes outside the tables, over-long lists.
TEST_F(MissionSectionsTest, PoolListShapes)
{
    std::string long_ships = "( ";
    // Writes 264 numbers, or 132 pairs, against a limit of 130. Since i runs modulo 100, classes
    // come back after 50 pairs; reaching the limit shows that repeated ships are stored again and
    // not merged.
    for (int i = 0; i < 2 * MAX_POOL_SHIP_CHOICES + 4; i++) {
        long_ships += std::to_string(i % 100) + " ";
    }
    long_ships += ")";
    struct shape_case {
        const char *name;
        std::string players;
        std::vector<int> classes;  // kept; empty with count -1: only the count is checked
        int count;
        int weapon2, weapon7;
    };
    // A trailing class without an amount is dropped, as are the pairs for ship classes -1 and 130,
    // without losing the pairs after them. Weapon amounts are stored by class, so a second pair
    // for weapon 2 replaces the 5 with 8 and does not add up to 13. Weapon classes 200 and -3 are
    // skipped, and weapon 7 after them still gets its 2.
    const shape_case cases[] = {
        {"odd last value ignored", "$Ship Choices: ( 3 1 4 )\n", {3}, 1, 0, 0},
        {"empty list", "$Ship Choices: ( )\n", {}, 0, 0, 0},
        {"classes outside the table dropped", "$Ship Choices: ( -1 5 130 2 6 1 )\n", {6}, 1, 0, 0},
        {"weapon named twice keeps the second amount", "$Ship Choices: ( 1 1 )\n+Weaponry Pool: ( 2 5 7 1 2 8 )\n",
         {1}, 1, 8, 1},
        {"weapon classes outside 0..199 ignored", "$Ship Choices: ( 1 1 )\n+Weaponry Pool: ( 200 5 -3 4 7 2 )\n",
         {1}, 1, 0, 2},
        {"starting wings read and ignored",
         "$Ship Choices: ( 1 1 )\n+Starting Wings: ( \"A\" \"B\" \"C\" \"D\" )\n+Default_ship: Nope\n", {1}, 1, 0, 0},
        {"longer ship list cut to 130 pairs", "$Ship Choices: " + long_ships + "\n", {}, MAX_POOL_SHIP_CHOICES, 0, 0},
    };
    for (const shape_case &c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        jumpnode_level_close();
        ASSERT_EQ(load(replace_section(fixture("sections.cv2"), "#Players", c.players)), 0) << warnings.joined();
        const team_pool &pool = Team_pools[0];
        EXPECT_EQ(pool.ship_choice_count, c.count);
        // The long list is checked by its count alone. The empty list also lands here, and for it
        // the count of 0 says everything.
        if (!c.classes.empty()) {
            std::vector<int> kept(pool.ship_choice_class, pool.ship_choice_class + pool.ship_choice_count);
            EXPECT_EQ(kept, c.classes);
        }
        EXPECT_EQ(pool.weapon_amount[2], c.weapon2);
        EXPECT_EQ(pool.weapon_amount[7], c.weapon7);
        // "Nope" and a missing default end the same way: the first stored choice, or -1 when the
        // pool is empty and there is none to take.
        EXPECT_EQ(pool.default_ship, c.count > 0 ? pool.ship_choice_class[0] : -1);
    }
}

// A team-versus-team mission reads one pool per team; the starting ship name
// is the last one read.
TEST_F(MissionSectionsTest, OnePoolPerTeam)
{
    // The second $Starting Shipname opens the second team's block. The two blocks differ in class,
    // and only the second has weapons, so mixed-up pools would show.
    const std::string players = "$Starting Shipname: Alpha 1\n$Ship Choices: ( 1 1 )\n"
                                "$Starting Shipname: Beta 1\n$Ship Choices: ( 2 2 )\n+Weaponry Pool: ( 4 4 )\n";
    std::string text = replace_section(fixture("sections.cv2"), "#Players", players);
    // This value makes the loader count two teams, which Num_teams confirms below. It then expects
    // the sections that come once per team twice, hence the edits that follow.
    text = insert_after(text, "$End Notes:", "+Game Type Flags: 18");
    // A second briefing and debriefing for the second team.
    text = edit(text, "#Briefing\n", "#Command Briefing\n\n#Briefing\n");
    text = edit(text, "#Debriefing_info",
                "#Briefing\n\n$start_briefing\n$num_stages: 0\n$end_briefing\n\n#Debriefing_info");
    text = edit(text, "#Players", "#Debriefing_info\n$Num stages: 0\n\n#Players");
    ASSERT_EQ(load(text), 0) << warnings.joined();
    EXPECT_EQ(Num_teams, 2);
    EXPECT_STREQ(Starting_ship_name, "Beta 1");
    EXPECT_EQ(Team_pools[0].ship_choice_class[0], 1);
    EXPECT_EQ(Team_pools[1].ship_choice_class[0], 2);
    EXPECT_EQ(Team_pools[1].weapon_amount[4], 4);
    // The pools are separate: weapon 4, given to the second team alone, must not turn up in the
    // first.
    EXPECT_EQ(Team_pools[0].weapon_amount[4], 0);
}

TEST_F(MissionSectionsTest, PlotInfoNeedsEveryKeyOnceThereAndIsOptional)
{
    // This mission loads without the plot section. The second half takes one line out of a section
    // that is present, and that alone makes the load fail.
    ASSERT_EQ(load(fixture("minimal.cv2")), 0);
    const std::string text = edit(fixture("sections.cv2"), "$Pre-Mission Cutscene: none\n", "");
    Cmdline_noparseerrors = 1;
    EXPECT_NE(load(text), 0);
}

// Asteroid entries: the later one wins, densities are truncated, the debris
// types follow the genre.
TEST_F(MissionSectionsTest, AsteroidFieldEntries)
{
    // The keys that close an entry. The optional ones have to stand between the density and these,
    // so the cases put their own lines in front.
    const std::string entry_tail = "$Average Speed: 0\n$Minimum: 0 0 0\n$Maximum: 1 1 1\n";
    struct field_case {
        const char *name;
        std::string body;
        int count, mode, contents;
        // The slots have two meanings. With genre 1 they list the types in the order read, so 7
        // and 4 give {7, 4, -1}. With genre 0 the slot number is the type, and naming it sets the
        // slot to 1.
        int slots[3];
        int inner;
        const char *warning;  // "" none
    };
    // Densities lose their fraction, so 3.99 gives 3. A second entry resets the type, the inner
    // box and the slots of the first. One thing does carry over: once an entry has named a type, a
    // later entry without types no longer gets the 0 in slot 0, which leaves {-1, -1, -1}.
    const field_case cases[] = {
        {"genre 0 without types marks slot 0", "$Density: 3.99\n" + entry_tail, 3, 0, 0, {0, -1, -1}, 0, ""},
        {"genre 1 stores the types in order",
         "$Density: 5\n+Debris Genre: 1\n+Field Debris Type: 7\n+Field Debris Type: 4\n" + entry_tail, 5, 0, 1,
         {7, 4, -1}, 0, ""},
        {"genre 0 marks the slots named", "$Density: 1\n+Field Debris Type: 1\n+Field Debris Type: 0\n" + entry_tail,
         1, 0, 0, {1, 1, -1}, 0, ""},
        {"a type outside 0..2 is ignored",
         "$Density: 1\n+Field Debris Type: 3\n+Field Debris Type: -1\n+Field Debris Type: 2\n" + entry_tail, 1, 0, 0,
         {-1, -1, 1}, 0, "Field debris type 3 is not 0, 1 or 2; it is ignored."},
        {"the second entry overwrites the first",
         "$Density: 9\n+Field Type: 1\n" + entry_tail + "+Inner Bound:\n$Minimum: 0 0 0\n$Maximum: 1 1 1\n"
         "$Density: 2.5\n" + entry_tail,
         2, 0, 0, {0, -1, -1}, 0, ""},
        {"a type read by an earlier entry keeps slot 0 unset",
         "$Density: 9\n+Field Debris Type: 1\n" + entry_tail + "$Density: 4\n" + entry_tail, 4, 0, 0,
         {-1, -1, -1}, 0, ""},
        {"negative density is no field", "$Density: -3\n" + entry_tail, 0, 0, 0, {0, -1, -1}, 0, ""},
    };
    for (const field_case &c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        // Needed before the next load because the fixture text creates its jump nodes again.
        jumpnode_level_close();
        ASSERT_EQ(load(replace_section(fixture("sections.cv2"), "#Asteroid Fields", c.body)), 0) << warnings.joined();
        EXPECT_EQ(Asteroid_field.initial_count, c.count);
        EXPECT_EQ(Asteroid_field.field_mode, c.mode);
        EXPECT_EQ(Asteroid_field.contents, c.contents);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(Asteroid_field.content_slots[i], c.slots[i]) << "slot " << i;
        }
        EXPECT_EQ(Asteroid_field.has_inner_box, c.inner);
        if (c.warning[0]) {
            EXPECT_TRUE(warnings.contains(c.warning)) << warnings.joined();
        }
    }

    // Without the section there is no field.
    Asteroid_field.initial_count = 12;
    ASSERT_EQ(load(fixture("minimal.cv2")), 0);
    EXPECT_EQ(Asteroid_field.initial_count, 0);
}

// "#Music": the soundtrack and the four menu slots, with substitutes whose
// files are present (valid flag) or not.
TEST_F(MissionSectionsTest, MusicChoices)
{
    struct music_case {
        const char *name;
        std::string body;  // "" : no "#Music" section at all
        int soundtrack;
        // Slot 0 is the briefing, and slots 1 to 3 are the debriefings for success, average and
        // failure. Without keys of their own the debriefings find the tracks of those names, 0, 1
        // and 2, while the briefing stays at -1.
        int slots[NUM_SCORES];
        // The substitute's name is kept even when its files are missing and the plain choice
        // plays: in that case "Storm" is stored while the soundtrack is 0, "Calm". Without a key
        // the name is "None".
        const char *sub_event, *sub_brief;
    };
    // Soundtracks: 0 "Calm" (valid), 1 "Storm" (files missing), 2 "Fury" (valid).
    // Menu tracks: 0 "Success", 1 "Average", 2 "Failure", 3 "Brief A" (valid),
    // 4 "Brief B" (missing), 5 "Triumph".
    const music_case cases[] = {
        {"no section", "", -1, {-1, 0, 1, 2}, "None", "None"},
        {"plain names", "$Event Music: calm\n$Briefing Music: brief a\n", 0, {3, 0, 1, 2}, "None", "None"},
        {"unknown names", "$Event Music: Silence\n$Briefing Music: Nothing\n", -1, {-1, 0, 1, 2}, "None", "None"},
        {"valid substitutes win",
         "$Event Music: Calm\n$Substitute Event Music: Fury\n$Briefing Music: Brief B\n"
         "$Substitute Briefing Music: Brief A\n",
         2, {3, 0, 1, 2}, "Fury", "Brief A"},
        {"substitutes without their files fall back",
         "$Event Music: Calm\n$Substitute Event Music: Storm\n$Briefing Music: Brief A\n"
         "$Substitute Briefing Music: Brief B\n",
         0, {3, 0, 1, 2}, "Storm", "Brief B"},
        {"debriefing slots", "$Event Music: Calm\n$Briefing Music: x\n$Debriefing Success Music: Triumph\n"
                             "$Debriefing Fail Music: Nowhere\n",
         0, {-1, 5, 1, -1}, "None", "None"},
        {"substitute music line replaces both",
         "$Event Music: Storm\n$Substitute Event Music: Calm\n$Briefing Music: Brief B\n"
         "$Substitute Music: Fury, Brief A\n",
         2, {3, 0, 1, 2}, "Fury", "Brief A"},
        {"substitute music line without a comma keeps the briefing substitute",
         "$Event Music: Storm\n$Briefing Music: Brief B\n$Substitute Briefing Music: Brief A\n"
         "$Substitute Music: Fury\n",
         2, {3, 0, 1, 2}, "Fury", "Brief A"},
    };
    const char *soundtracks[] = {"Calm", "Storm", "Fury"};
    // A zero flag stands for missing files, which gives the cases one substitute that has to be
    // passed over: "Storm" here and "Brief B" among the menu tracks.
    const int soundtrack_flags[] = {SOUNDTRACK_VALID, 0, SOUNDTRACK_VALID};
    const char *menu[] = {"Success", "Average", "Failure", "Brief A", "Brief B", "Triumph"};
    const int menu_flags[] = {MENU_MUSIC_VALID, MENU_MUSIC_VALID, MENU_MUSIC_VALID, MENU_MUSIC_VALID, 0,
                              MENU_MUSIC_VALID};
    for (const music_case &c : cases) {
        SCOPED_TRACE(c.name);
        jumpnode_level_close();
        // The tables are filled anew for each case, before the load, because the names in the
        // mission are turned into table indexes while it is read.
        Num_soundtracks = 3;
        for (int i = 0; i < 3; i++) {
            memset(&Soundtracks[i], 0, sizeof(Soundtracks[i]));
            strcpy(Soundtracks[i].name, soundtracks[i]);
            Soundtracks[i].flags = soundtrack_flags[i];
        }
        Num_menu_music_tracks = 6;
        for (int i = 0; i < 6; i++) {
            memset(&Menu_music_tracks[i], 0, sizeof(Menu_music_tracks[i]));
            strcpy(Menu_music_tracks[i].name, menu[i]);
            Menu_music_tracks[i].flags = menu_flags[i];
        }
        std::string text = fixture("sections.cv2");
        const size_t music_at = text.find("#Music");
        // Cuts from the music header to the end of the text, so a case without a body has no
        // section at all, which is not the same as an empty one.
        text = text.substr(0, music_at);
        if (!c.body.empty()) {
            text += "#Music\n\n" + c.body;
        }
        ASSERT_EQ(load(text), 0) << warnings.joined();
        EXPECT_EQ(Current_soundtrack, c.soundtrack);
        for (int i = 0; i < NUM_SCORES; i++) {
            // A debriefing name that is given but unknown does not fall back to the default track:
            // "Nowhere" leaves -1 in slot 3, while the average slot, which has no key, keeps 1.
            EXPECT_EQ(Mission_music[i], c.slots[i]) << "slot " << i;
        }
        // The combined line is split at its comma and replaces earlier substitutes: "Fury, Brief
        // A" puts Fury in the place of Calm. Without a comma it sets the event part alone, and the
        // briefing substitute read before it stays.
        EXPECT_STREQ(Mission_info.substitute_event_music, c.sub_event);
        EXPECT_STREQ(Mission_info.substitute_briefing_music, c.sub_brief);
    }
}

}  // namespace
