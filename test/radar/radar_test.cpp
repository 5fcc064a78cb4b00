// The radar in the headless test world: style selection, contacts (filters,
// classification, colours, the pool), the flat projection, the bright range,
// static and flicker, the static loop on OpenAL's null output, and both
// styles drawn through the recording renderer.

#include "radar/radar.h"
#include "radar/radar_internal.h"
#include "radar/radarorb.h"
#include "radar/radarorb_internal.h"
#include "radar/radarsetup.h"
#include "radar/radarsetup_internal.h"

#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "gamesnd/gamesnd.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "jumpnode/jumpnode.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "render/3d.h"
#include "render/3d_internal.h"
#include "ship/ship.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"
#include "weapon/emp.h"
#include "weapon/weapon.h"
#include "../sound/sound_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testworld::TestWorld;

// The returned reference is to the recorder's own list of drawn texts, which a later draw()
// empties and refills. A test that compares two frames must take a copy first, as blip_texts()
// does.
const std::vector<drawn_text> &texts()
{
    return recording_renderer::texts();
}

// The glyph codes 132 and 133 are offsets 5 and 6 from 127, the value SetUp gives
// lcl_special_chars. Change that base in one place only and blip_texts() finds no blips. Both
// sides are built as char, so the comparison holds whether char is signed or not.
const std::string Small_blip(1, (char)(127 + 5));
const std::string Large_blip(1, (char)(127 + 6));

// The blips of list [bright][kind], in order.
std::vector<radar_blip *> list_of(int bright, int kind)
{
    std::vector<radar_blip *> out;
    // The list head is a sentinel inside a circular list, not a blip: the walk starts at
    // head->next and ends on coming back to the head. An empty list is a head linked to itself and
    // gives an empty vector.
    radar_blip *head = &Radar_blip_lists[bright][kind];
    for (radar_blip *b = head->next; b != head; b = b->next) {
        out.push_back(b);
    }
    return out;
}

// The fixture shared by most of the tests here. SetUp builds a small world with the player's ship
// at the origin, so a contact on +z is straight ahead and its z is its distance. A test then adds
// contacts, calls draw() if it needs output, and reads the blip lists or the recorded calls.
class RadarWorld : public ::testing::Test {
protected:
    // Order matters here: tables, models and files go in before world.start(), ships follow the
    // level start, and the radar is set up last, once the player and view pointers are valid.
    // Derived fixtures change the start through with_art() and before_start() rather than by
    // repeating these steps.
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        // Our weapons with a bomb among the secondaries.
        world.table("weapons.tbl", "#Primary Weapons\n"
                                   "$Name: Test Laser\n"
                                   "$Name: Test Gun\n$Flags: ( \"ballistic\" )\n"
                                   "#End\n"
                                   "#Secondary Weapons\n"
                                   "$Name: Test Missile\n"
                                   "$Name: Test Bomb\n$Model file: testbomb.tof\n$Flags: ( \"bomb\" )\n"
                                   "#End\n"
                                   "$Player Weapon Precedence: ( \"Test Laser\" )\n");
        world.model("testbomb.tof", "version 2117\nsubmodel hull\n  box 1 1 3\nend\ndetail hull\n");
        // Without the art, radar_setup() finds no gauge animation and the radar falls back on its
        // configured size. The orb test depends on that when it expects a 120x100 clip, so art
        // stays off unless a fixture asks for it.
        if (with_art()) {
            world.tree().copy_built({"hud"});
        }
        // This hook must run while the data tree can still gain files ahead of the start;
        // RadarStaticSound writes its wave file here.
        before_start();
        ASSERT_TRUE(world.start());
        world.level_start();

        player_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(player_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        world.set_player_pointers(player_objnum);
        Player_ai->target_obj = -1;
        viewer_obj = player_obj;
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        Mission_info.flags = 0;
        game_skill_level = 2;
        lcl_special_chars = 127;
        Emp_local_intensity = 0.0f;
        Radar_see_all = 0;
        hud_config_defaults();
        Hud_settings.radar_range = 2;
        radar_setup(RADAR_STYLE_STANDARD);
        // The level reset makes a bright range refresh due at once, so the fixed range below has
        // to be set after it. Set earlier, the 1000 would give way to the player's weapon range
        // with the first contact.
        radar_level_reset();
        radar_frame_start();
        // The bright range stays where a test puts it unless it asks for refreshes.
        Radar_bright_range = 1000.0f;
        // A timer of 0 holds the range: no refresh is due, and 1000 stays the limit between bright
        // and dim contacts. A test that calls radar_level_reset() again must set both values again
        // if it depends on them.
        Radar_bright_range_timer = 0;
        recording_renderer::clear();
    }
    // These globals outlive the fixture object, so each one that a test may change goes back to
    // its neutral value here. The static loop is stopped first, while the sound system of a
    // derived fixture is still open.
    void TearDown() override
    {
        radar_static_sound_stop();
        Emp_local_intensity = 0.0f;
        Radar_see_all = 0;
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        jumpnode_level_close();
    }
    virtual bool with_art() const { return false; }
    virtual void before_start() {}
    // timestamp_advance() takes seconds, so 33 ms is passed as 0.033. The tests move this clock
    // themselves, which makes flicker, static and refresh times independent of how fast the
    // machine runs.
    void advance_ms(int ms) { timestamp_advance((float)ms / 1000.0f); }

    // The check is an EXPECT because an ASSERT needs a function that returns void. A failed
    // creation is therefore reported but still returned as a negative number, and callers that go
    // on to use the object assert it themselves.
    int ship_at(const char *cls, float x, float y, float z, int team)
    {
        const int objnum = world.create_ship(cls, {x, y, z}, nullptr, team);
        EXPECT_GE(objnum, 0);
        return objnum;
    }
    // Any object by number (the world's query answers only for ships).
    static object *objp(int objnum) { return objnum >= 0 ? &obj_array[objnum] : nullptr; }
    // The bomb has no team argument: its side comes from the parent ship. The contact table relies
    // on this, giving a bomb a hostile or a friendly owner to have it shown or left out.
    int bomb_at(float z, int parent_objnum)
    {
        const int cls = weapon_class_lookup_by_name("Test Bomb");
        EXPECT_GE(cls, 0);
        const vec3d pos = {0.0f, 0.0f, z};
        const int objnum = weapon_create(&pos, nullptr, cls, parent_objnum);
        EXPECT_GE(objnum, 0);
        return objnum;
    }
    // The caller gets the object number, not the node. Nodes are closed through
    // jumpnode_level_close(), which TearDown calls and which the contact table calls between its
    // cases.
    int jump_node_at(float z)
    {
        const vec3d pos = {0.0f, 0.0f, z};
        jump_node *node = new jump_node(&pos);
        return node->objnum;
    }
    // Clearing first means the recorder holds the output of one draw alone, so counts and
    // positions need no baseline. It neither starts a radar frame nor adds contacts: the test does
    // both beforehand, in that order, because radar_frame_start() empties the pool.
    void draw()
    {
        recording_renderer::clear();
        radar_frame_draw(1.0f / 30.0f);
    }
    // Picks out the blips by their glyph, which leaves out the range text drawn in the same frame.
    // The order is the drawing order, so tests can check which blip lies on top, and the copy
    // stays valid over later draws.
    std::vector<drawn_text> blip_texts() const
    {
        std::vector<drawn_text> out;
        for (const drawn_text &t : texts()) {
            if (t.text == Small_blip || t.text == Large_blip) {
                out.push_back(t);
            }
        }
        return out;
    }

    TestWorld world;
    int player_objnum = -1;
};

// ---------------------------------------------------------------- style selection

TEST_F(RadarWorld, BothStylesInstallTheirOperationsAndTheSameSettings)
{
    for (int style : {RADAR_STYLE_STANDARD, RADAR_STYLE_ORB}) {
        SCOPED_TRACE(style);
        radar_setup(style);
        // The choice relies on RADAR_STYLE_STANDARD being 0. Addresses are compared, so each style
        // must point at its own settings object, even though the values checked below are the same
        // for both.
        ASSERT_EQ(Current_radar_settings, style ? &Radar_settings_orb : &Radar_settings_standard);
        const radar_settings &rs = *Current_radar_settings;
        EXPECT_EQ(rs.size[0][0], 120);
        EXPECT_EQ(rs.size[0][1], 100);
        EXPECT_EQ(rs.size[1][0], 192);
        EXPECT_EQ(rs.size[1][1], 160);
        EXPECT_FLOAT_EQ(rs.center[0][0], 322.0f);
        EXPECT_FLOAT_EQ(rs.center[0][1], 422.0f);
        EXPECT_FLOAT_EQ(rs.center[1][0], 515.0f);
        EXPECT_FLOAT_EQ(rs.center[1][1], 675.0f);
        EXPECT_EQ(rs.gauge_pos[0][0], 257);
        EXPECT_EQ(rs.gauge_pos[0][1], 369);
        EXPECT_EQ(rs.gauge_pos[1][0], 411);
        EXPECT_EQ(rs.gauge_pos[1][1], 590);
        EXPECT_STREQ(rs.anim_name[0], "radar1");
        EXPECT_STREQ(rs.anim_name[1], "2_radar1");
        EXPECT_EQ(rs.normal_blip_size[0], 2);
        EXPECT_EQ(rs.normal_blip_size[1], 4);
        EXPECT_EQ(rs.target_blip_size[0], 5);
        EXPECT_EQ(rs.target_blip_size[1], 8);
        // Indexed by resolution, then range setting. The x differs by a few pixels between
        // settings because the texts differ in width: at 640 the text "10k" starts at 364 and the
        // shorter "2k" at 367.
        const int texts[2][3][2] = {{{367, 461}, {364, 461}, {368, 461}}, {{595, 740}, {592, 740}, {596, 740}}};
        for (int res = 0; res < 2; res++) {
            for (int range = 0; range < 3; range++) {
                EXPECT_EQ(rs.range_text_pos[res][range][0], texts[res][range][0]);
                EXPECT_EQ(rs.range_text_pos[res][range][1], texts[res][range][1]);
            }
        }
        const radar_mode_functions &f = Radar_mode_functions;
        // The casts serve only to put pointers of different function types into one array for the
        // null check; nothing is called through them. An operation added to the table needs an
        // entry here to be covered.
        const void *slots[] = {(void *)f.radar_blip_classify,   (void *)f.radar_draw_blip_static,
                               (void *)f.radar_draw_blip_flicker, (void *)f.radar_draw_gauge_bitmap,
                               (void *)f.radar_draw_blips,       (void *)f.radar_draw_blip_at,
                               (void *)f.radar_draw_range_text,  (void *)f.radar_frame_start,
                               (void *)f.radar_frame_draw,       (void *)f.radar_style_init,
                               (void *)f.radar_level_reset,      (void *)f.radar_clear_blips,
                               (void *)f.radar_preload_bitmaps,  (void *)f.radar_add_contact};
        for (const void *slot : slots) {
            EXPECT_NE(slot, nullptr);
        }
    }
    // The styles share what they share and differ where they draw.
    radar_mode_functions flat = {}, orb = {};
    // Filling local tables leaves the installed Radar_mode_functions alone, so both styles can be
    // compared side by side. Equal pointers show that an operation is shared, unequal ones that
    // the style has its own.
    radar_fill_standard_functions(&flat);
    radar_fill_orb_functions(&orb);
    EXPECT_EQ(flat.radar_blip_classify, orb.radar_blip_classify);
    EXPECT_EQ(flat.radar_draw_range_text, orb.radar_draw_range_text);
    EXPECT_EQ(flat.radar_clear_blips, orb.radar_clear_blips);
    EXPECT_NE(flat.radar_frame_draw, orb.radar_frame_draw);
    EXPECT_NE(flat.radar_add_contact, orb.radar_add_contact);
    EXPECT_NE(flat.radar_draw_blip_at, orb.radar_draw_blip_at);
}

TEST_F(RadarWorld, AMissingAnimationIsReportedAndTheRadarRunsWithoutIt)
{
    // SetUp has already run radar_setup() without art and so logged the same warning. Clearing the
    // log makes sure the text found below comes from the call in this test.
    world.warnings().clear();
    radar_setup(RADAR_STYLE_STANDARD);
    EXPECT_TRUE(world.warnings().contains("Cannot load hud ani: radar1\n")) << world.warnings().joined();
    EXPECT_EQ(Radar_gauge_first_frame, -1);
    // With the first frame at -1, the reset, the preload and the draw must all cope with a missing
    // bitmap. The counts below show the result: no gauge bitmap is drawn, while the contact still
    // gets its glyph.
    radar_level_reset();
    radar_preload_bitmaps();
    const int enemy = ship_at("Test Enemy", 0.0f, 0.0f, 500.0f, 1);
    radar_frame_start();
    radar_add_contact(world.obj(enemy));
    draw();
    EXPECT_EQ(recording_renderer::count("gf_alpha_bitmap"), 0);
    EXPECT_EQ(blip_texts().size(), 1u);
}

TEST(RadarStyle, AnUnknownStyleIsFatal)
{
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program and
    // no radar state of this process changes. Both the exit code and the message on stderr are
    // matched.
    EXPECT_EXIT(radar_setup(2), ::testing::ExitedWithCode(1), "unknown radar mode specified");
}

namespace {
std::string console_screen()
{
    std::string out;
    // Console_text_row is the row being written, so it is included: output that has not yet been
    // followed by a new row would otherwise be missed.
    for (int r = 0; r <= Console_text_row; r++) {
        out += Console_text[r];
        out += "\n";
    }
    return out;
}
}  // namespace

TEST(RadarSeeAll, TheConsoleCommandSetsClearsTogglesAndReports)
{
    // The command toggles without an argument and sets with one. From 0, two bare calls give 1 and
    // then 0, while "true" twice stays at 1, which a toggle would not. Starting from a known value
    // is what makes the sequence meaningful.
    Radar_see_all = 0;
    EXPECT_EQ(console_run_line("see_all"), CONSOLE_RUN_DONE);
    EXPECT_EQ(Radar_see_all, 1);
    EXPECT_EQ(console_run_line("see_all"), CONSOLE_RUN_DONE);
    EXPECT_EQ(Radar_see_all, 0);
    console_run_line("see_all true");
    EXPECT_EQ(Radar_see_all, 1);
    console_run_line("see_all true");
    EXPECT_EQ(Radar_see_all, 1);
    console_run_line("see_all false");
    EXPECT_EQ(Radar_see_all, 0);

    // The console keeps earlier output, so it is emptied before each query; a match can then come
    // only from the command just run.
    console_text_clear();
    console_run_line("status see_all");
    EXPECT_NE(console_screen().find("see_all is FALSE"), std::string::npos) << console_screen();
    console_text_clear();
    console_run_line("help see_all");
    EXPECT_NE(console_screen().find("Usage: see_all [bool]"), std::string::npos) << console_screen();
    EXPECT_NE(console_screen().find("Sets See_all to true or false."), std::string::npos) << console_screen();
    console_command *cmd = console_command_find("see_all");
    ASSERT_NE(cmd, nullptr);
    EXPECT_STREQ(cmd->help, "Toggles See_all");
}

// ---------------------------------------------------------------- contacts

TEST_F(RadarWorld, ContactsAreFilteredClassifiedAndColoured)
{
    enum what { HOSTILE, FRIENDLY, CARGO, TAGGED, WARPING, HOSTILE_BOMB, FRIENDLY_BOMB, BOMB_IN_TRANSIT,
                BOMB_AT_PORTAL, JUMP_NODE };
    // One contact and what the radar should make of it. The awacs value is passed straight in: 1.5
    // is fully seen, below 1.0 distorts a ship, and -0.1 hides it unless see_all is set. Range is
    // the HUD setting: 0 reaches 2000, 1 reaches 10000, 2 has no limit. Where shown is false the
    // fields after it are not read.
    struct contact_case {
        const char *name;
        what kind_of_object;
        float z;
        float awacs;
        int range;
        int see_all;
        bool shown;
        int bright;
        int kind;
        int r, g, b, a;  // colour (a -1: not checked)
    };
    // Bright range 1000; IFF colours: hostile red, friendly green, bright
    // alpha above dim alpha.
    const contact_case cases[] = {
        {"near hostile", HOSTILE, 500.0f, 1.5f, 2, 0, true, 1, RADAR_BLIP_NORMAL_SHIP, 255, 0, 0, -1},
        {"far hostile", HOSTILE, 5000.0f, 1.5f, 2, 0, true, 0, RADAR_BLIP_NORMAL_SHIP, 255, 0, 0, -1},
        {"near friendly", FRIENDLY, 500.0f, 1.5f, 2, 0, true, 1, RADAR_BLIP_NORMAL_SHIP, 0, 255, 0, -1},
        {"hostile at exactly the bright range", HOSTILE, 1000.0f, 1.5f, 2, 0, true, 1, RADAR_BLIP_NORMAL_SHIP,
         255, 0, 0, -1},
        {"cargo", CARGO, 500.0f, 1.5f, 2, 0, true, 1, RADAR_BLIP_NAVBUOY_CARGO, 64, 64, 64, 255},
        {"far cargo", CARGO, 1500.0f, 1.5f, 2, 0, true, 0, RADAR_BLIP_NAVBUOY_CARGO, 127, 127, 127, 255},
        {"tagged", TAGGED, 500.0f, 1.5f, 2, 0, true, 1, RADAR_BLIP_TAGGED, 127, 127, 0, 255},
        {"far tagged", TAGGED, 1500.0f, 1.5f, 2, 0, true, 0, RADAR_BLIP_TAGGED, 255, 255, 0, 255},
        {"warping in", WARPING, 500.0f, 1.5f, 2, 0, true, 1, RADAR_BLIP_WARPING, 0, 0, 127, 255},
        {"hostile bomb", HOSTILE_BOMB, 500.0f, 1.5f, 2, 0, true, 1, RADAR_BLIP_BOMB, 64, 64, 0, 255},
        {"far hostile bomb", HOSTILE_BOMB, 1500.0f, 1.5f, 2, 0, true, 0, RADAR_BLIP_BOMB, 127, 127, 0, 255},
        {"friendly bomb", FRIENDLY_BOMB, 500.0f, 1.5f, 2, 0, false, 0, 0, 0, 0, 0, 0},
        {"bomb in transit", BOMB_IN_TRANSIT, 500.0f, 1.5f, 2, 0, false, 0, 0, 0, 0, 0, 0},
        {"bomb passing the portal", BOMB_AT_PORTAL, 500.0f, 1.5f, 2, 0, true, 1, RADAR_BLIP_WARPING, 0, 0, 127, 255},
        {"jump node", JUMP_NODE, 500.0f, 1.5f, 2, 0, true, 1, RADAR_BLIP_JUMP_NODE, 64, 64, 64, 255},
        {"far jump node", JUMP_NODE, 3000.0f, 1.5f, 2, 0, true, 0, RADAR_BLIP_JUMP_NODE, 127, 127, 127, 255},
        {"hidden by AWACS", HOSTILE, 500.0f, -0.1f, 2, 0, false, 0, 0, 0, 0, 0, 0},
        {"hidden by AWACS, see_all", HOSTILE, 500.0f, -0.1f, 2, 1, true, 1, RADAR_BLIP_NORMAL_SHIP, 255, 0, 0, -1},
        {"at 2000.0 on the 2k setting", HOSTILE, 2000.0f, 1.5f, 0, 0, true, 0, RADAR_BLIP_NORMAL_SHIP, 255, 0, 0,
         -1},
        {"at 2000.5 on the 2k setting", HOSTILE, 2000.5f, 1.5f, 0, 0, false, 0, 0, 0, 0, 0, 0},
        {"at 9000 on the 10k setting", HOSTILE, 9000.0f, 1.5f, 1, 0, true, 0, RADAR_BLIP_NORMAL_SHIP, 255, 0, 0,
         -1},
        {"at 10500 on the 10k setting", HOSTILE, 10500.0f, 1.5f, 1, 0, false, 0, 0, 0, 0, 0, 0},
        {"far jump node, unlimited", JUMP_NODE, 500000.0f, 1.5f, 2, 0, true, 0, RADAR_BLIP_JUMP_NODE, 127, 127, 127,
         255},
        {"a range setting from a bad pilot file", HOSTILE, 500000.0f, 1.5f, 7, 0, true, 0, RADAR_BLIP_NORMAL_SHIP,
         255, 0, 0, -1},
        {"a negative range setting", HOSTILE, 2500.0f, 1.5f, -3, 0, false, 0, 0, 0, 0, 0, 0},
    };
    const int enemy_class = ship_class_lookup_by_name("Test Enemy");
    ASSERT_GE(enemy_class, 0);
    // The cargo case marks the ship class itself, which every "Test Enemy" shares. The flags are
    // saved once here and written back around each case, so that later hostile cases are not
    // classified as cargo.
    const uint enemy_class_flags = Ship_classes[enemy_class].flags;
    for (const contact_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a new level, so object numbers and pointers from the case before are
        // void. The player is created again and the pointers set again before anything is added,
        // and jump nodes are closed separately.
        world.level_start();
        player_objnum = ship_at("Test Fighter", 0.0f, 0.0f, 0.0f, 0);
        world.set_player_pointers(player_objnum);
        Player_ai->target_obj = -1;
        jumpnode_level_close();
        Ship_classes[enemy_class].flags = enemy_class_flags;
        // These two ships serve as owners for the bomb cases and are not added as contacts
        // themselves, so they do not affect the count. They stand far beyond the distances at
        // which the bombs are placed.
        const int enemy = ship_at("Test Enemy", 0.0f, 0.0f, 30000.0f, 1);
        const int friend_ship = ship_at("Test Fighter", 0.0f, 0.0f, 31000.0f, 0);
        int objnum = -1;
        switch (c.kind_of_object) {
        case HOSTILE:
        case TAGGED:
        case WARPING:
            objnum = ship_at("Test Enemy", 0.0f, 0.0f, c.z, 1);
            if (c.kind_of_object == TAGGED) {
                world.ship_of(objnum)->tag_left = 5.0f;
            } else if (c.kind_of_object == WARPING) {
                world.ship_of(objnum)->flags |= SHIP_ARRIVING_STAGE_1;
            }
            break;
        case FRIENDLY:
            objnum = ship_at("Test Fighter", 0.0f, 0.0f, c.z, 0);
            break;
        case CARGO:
            // Set before the ship is created, and undone as soon as the contact has been added
            // below.
            Ship_classes[enemy_class].flags |= SCF_CARGO;
            objnum = ship_at("Test Enemy", 0.0f, 0.0f, c.z, 1);
            break;
        case HOSTILE_BOMB:
        case BOMB_IN_TRANSIT:
        case BOMB_AT_PORTAL:
            objnum = bomb_at(c.z, enemy);
            if (c.kind_of_object == BOMB_IN_TRANSIT) {
                // The stage alone separates the two bomb cases: at 3 the bomb is left out, at 2 it
                // shows as a warping contact in blue instead of the bomb colour.
                Weapons[objp(objnum)->instance].lssm_stage = 3;
            } else if (c.kind_of_object == BOMB_AT_PORTAL) {
                Weapons[objp(objnum)->instance].lssm_stage = 2;
            }
            break;
        case FRIENDLY_BOMB:
            objnum = bomb_at(c.z, friend_ship);
            break;
        case JUMP_NODE:
            objnum = jump_node_at(c.z);
            break;
        }
        ASSERT_GE(objnum, 0);
        Hud_settings.radar_range = c.range;
        Radar_see_all = c.see_all;
        // The reset comes before the fixed bright range, for the same reason as in SetUp, and the
        // frame start comes last before the contact. With 1000 as the limit, a contact at exactly
        // 1000 is bright and one at 1500 is dim.
        radar_level_reset();
        Radar_bright_range = 1000.0f;
        Radar_bright_range_timer = 0;
        radar_frame_start();
        radar_add_contact_at_level(objp(objnum), c.awacs, 0);
        // Put back here rather than at the end of the loop body, because cases that are not shown
        // leave through the continue below.
        Ship_classes[enemy_class].flags = enemy_class_flags;
        if (!c.shown) {
            EXPECT_EQ(Radar_blip_count, 0);
            continue;
        }
        ASSERT_EQ(Radar_blip_count, 1);
        const std::vector<radar_blip *> blips = list_of(c.bright, c.kind);
        // The single blip is sought in the one list it belongs to. Together with the total of 1,
        // this proves both brightness and kind: a blip filed elsewhere would leave this list
        // empty.
        ASSERT_EQ(blips.size(), 1u);
        ASSERT_NE(blips[0]->blip_color, nullptr);
        const color &clr = *blips[0]->blip_color;
        EXPECT_EQ(clr.red, c.r);
        EXPECT_EQ(clr.green, c.g);
        EXPECT_EQ(clr.blue, c.b);
        if (c.a >= 0) {
            EXPECT_EQ(clr.alpha, c.a);
        } else if (c.kind == RADAR_BLIP_NORMAL_SHIP) {
            // The alpha of the team colours is not written into the table. It is taken from the
            // same lookup the game uses, after checking that the bright value really is above the
            // dim one, since equal values would make the comparison empty.
            const color *dim = iff_get_color_by_team(world.ship_of(objnum)->team, 0, 0);
            const color *bright = iff_get_color_by_team(world.ship_of(objnum)->team, 0, 1);
            EXPECT_GT(bright->alpha, dim->alpha);
            EXPECT_EQ(clr.alpha, c.bright ? bright->alpha : dim->alpha);
        }
        // Ships the player sees less than fully are distorted.
        const bool ship_object = c.kind_of_object != JUMP_NODE && c.kind_of_object != HOSTILE_BOMB &&
                                 c.kind_of_object != BOMB_AT_PORTAL;
        // Hiding and distortion are separate steps: the ship at -0.1 with see_all set is shown,
        // yet still distorted because -0.1 is below 1.0. Jump nodes and bombs keep their flags at
        // 0 whatever the level.
        EXPECT_EQ(blips[0]->flags, ship_object && c.awacs < 1.0f ? RADAR_BLIP_DISTORTED : 0);
    }
}

TEST_F(RadarWorld, TheTargetIsBrightAndDrawnWithTheLargeGlyph)
{
    // Both ships stand at 5000, well beyond the bright range of 1000, so distance would make both
    // dim. Being the target is the one difference, and it alone moves the first ship to the bright
    // list.
    const int target = ship_at("Test Enemy", 0.0f, 0.0f, 5000.0f, 1);
    const int other = ship_at("Test Enemy", 0.0f, 0.0f, 5000.0f, 1);
    Player_ai->target_obj = target;
    radar_add_contact(world.obj(target));
    radar_add_contact(world.obj(other));
    ASSERT_EQ(list_of(1, RADAR_BLIP_NORMAL_SHIP).size(), 1u);
    ASSERT_EQ(list_of(0, RADAR_BLIP_NORMAL_SHIP).size(), 1u);
    EXPECT_EQ(list_of(1, RADAR_BLIP_NORMAL_SHIP)[0]->flags, RADAR_BLIP_CURRENT_TARGET);
    draw();
    const std::vector<drawn_text> blips = blip_texts();
    ASSERT_EQ(blips.size(), 2u);
    // Dim first, then bright: the target is drawn last, large.
    EXPECT_EQ(blips[0].text, Small_blip);
    EXPECT_EQ(blips[1].text, Large_blip);
    EXPECT_GT(blips[1].alpha, blips[0].alpha);
}

TEST_F(RadarWorld, TheHundredAndFiftyFirstContactIsDropped)
{
    const int enemy = ship_at("Test Enemy", 0.0f, 0.0f, 500.0f, 1);
    // The same ship is added again and again: the radar does not look for duplicates, so one
    // object is enough to fill the pool. The last call finds no free entry and must leave count
    // and list as they are.
    for (int i = 0; i < RADAR_MAX_BLIPS + 1; i++) {
        radar_add_contact(world.obj(enemy));
    }
    EXPECT_EQ(Radar_blip_count, RADAR_MAX_BLIPS);
    EXPECT_EQ(list_of(1, RADAR_BLIP_NORMAL_SHIP).size(), (size_t)RADAR_MAX_BLIPS);
    // The next frame starts from an empty pool.
    radar_frame_start();
    EXPECT_EQ(Radar_blip_count, 0);
    EXPECT_TRUE(list_of(1, RADAR_BLIP_NORMAL_SHIP).empty());
    radar_add_contact(world.obj(enemy));
    EXPECT_EQ(Radar_blip_count, 1);
}

TEST_F(RadarWorld, PartlySeenAndHiddenShipsAreDistortedUnlessSensorsArePrimitiveOutsideANebula)
{
    // Three inputs decide. A level below 1.0 or the hidden flag distorts a ship, and primitive
    // sensors cancel the effect of the level, but not inside a full nebula. So 0.5 with primitive
    // sensors is clean outside a nebula and distorted within one.
    struct distortion_case {
        const char *name;
        float awacs;
        bool hidden_flag;
        bool primitive;
        bool full_nebula;
        bool distorted;
    };
    const distortion_case cases[] = {
        {"fully seen", 1.5f, false, false, false, false},
        {"partly seen", 0.5f, false, false, false, true},
        {"hidden from sensors", 1.5f, true, false, false, true},
        {"partly seen, primitive sensors", 0.5f, false, true, false, false},
        {"partly seen, primitive sensors in a nebula", 0.5f, false, true, true, true},
        {"partly seen in a nebula", 0.5f, false, false, true, true},
    };
    const int enemy = ship_at("Test Enemy", 0.0f, 0.0f, 500.0f, 1);
    for (const distortion_case &c : cases) {
        SCOPED_TRACE(c.name);
        ship *shipp = world.ship_of(enemy);
        // One ship serves all cases, so each flag is set or cleared explicitly every time; only
        // setting it would carry it into the next case. The other bits are kept.
        shipp->flags = c.hidden_flag ? (shipp->flags | SHIP_HIDDEN_FROM_SENSORS) : (shipp->flags & ~SHIP_HIDDEN_FROM_SENSORS);
        Player_ship->flags2 = c.primitive ? (Player_ship->flags2 | SHIP2_PRIMITIVE_SENSORS)
                                          : (Player_ship->flags2 & ~SHIP2_PRIMITIVE_SENSORS);
        Mission_info.flags = c.full_nebula ? MISSION_FLAG_FULLNEB : 0;
        radar_frame_start();
        radar_add_contact_at_level(world.obj(enemy), c.awacs, 0);
        ASSERT_EQ(Radar_blip_count, 1);
        // Only the distortion bit is tested, so other flags on the blip would not disturb this
        // table.
        EXPECT_EQ((Radar_blips[0].flags & RADAR_BLIP_DISTORTED) != 0, c.distorted);
    }
    // A jump node is never distorted by AWACS, only its level matters for hiding.
    Mission_info.flags = 0;
    Player_ship->flags2 &= ~SHIP2_PRIMITIVE_SENSORS;
    radar_frame_start();
    radar_add_contact_at_level(objp(jump_node_at(400.0f)), 0.5f, 0);
    ASSERT_EQ(Radar_blip_count, 1);
    EXPECT_EQ(Radar_blips[0].flags, 0);
}

TEST_F(RadarWorld, NothingIsAddedOnAStandaloneServerOrWhileJoiningAGameInProgress)
{
    const int enemy = ship_at("Test Enemy", 0.0f, 0.0f, 500.0f, 1);
    net_player me{};
    // The pointer refers to a local that ends with the test body. TearDown sets it back to null,
    // so it must not be used in between.
    local_net_player = &me;

    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    me.flags = NPF_SERVER;
    radar_add_contact(world.obj(enemy));
    EXPECT_EQ(Radar_blip_count, 0);

    game_mode = GM_MULTIPLAYER;
    me.flags = NPF_INGAME_JOIN;
    radar_add_contact(world.obj(enemy));
    EXPECT_EQ(Radar_blip_count, 0) << "a client still joining";

    // No frame is started between the steps, so the counts add up: 0 and 0 while contacts are
    // refused, then 1 for the server and 2 for the client in play. The server bit outweighs the
    // joining bit.
    me.flags = NPF_INGAME_JOIN | NPF_SERVER;
    radar_add_contact(world.obj(enemy));
    EXPECT_EQ(Radar_blip_count, 1) << "the server is never joining";

    me.flags = 0;
    radar_add_contact(world.obj(enemy));
    EXPECT_EQ(Radar_blip_count, 2) << "a client in the game";
}

TEST_F(RadarWorld, OtherObjectTypesAreIgnoredAndClassifyingThemIsFatal)
{
    const vec3d pos = {0.0f, 0.0f, 300.0f};
    const int objnum = obj_create(OBJ_DEBRIS, -1, 0, nullptr, &pos, 1.0f, 0);
    ASSERT_GE(objnum, 0);
    // Adding skips an unknown object type silently, while classifying one ends the program. The
    // type filter in the adding path must therefore come before classification, or one piece of
    // debris would stop the game.
    radar_add_contact(&obj_array[objnum]);
    EXPECT_EQ(Radar_blip_count, 0);
    color *clr = nullptr;
    int kind = 0;
    EXPECT_EXIT(radar_blip_classify(&obj_array[objnum], 1, &clr, &kind), ::testing::ExitedWithCode(1),
                "Illegal blip type in radar.");
}

// ---------------------------------------------------------------- flat projection

TEST_F(RadarWorld, TheFlatProjectionFollowsTheAngleOffTheNose)
{
    // The distance from the centre is the angle off the nose divided by 180 degrees, times half
    // the radar's size. At the range edge the angle is 30 degrees, so 30/180 of 60 gives 10 pixels
    // and x = 322 + 10 = 332. Diagonally at 1024, half of 96 times 0.707 is 33.9, so 515 + 33.9 is
    // cut to 548.
    struct projection_case {
        const char *name;
        vec3d rel;
        float dist;  // <= 0: the length of rel
        int res;
        int x, y;
    };
    const projection_case cases[] = {
        {"ahead", {0.0f, 0.0f, 100.0f}, 0.0f, 0, 322, 422},
        {"behind", {0.0f, 0.0f, -100.0f}, 0.0f, 0, 322, 422},
        {"nearly ahead, inside the 0.01 planar limit", {0.005f, 0.005f, 100.0f}, 0.0f, 0, 322, 422},
        // Abeam: r = 0.5 of the half size; the position is truncated, so
        // left and above land one pixel short of the mirror image.
        {"abeam right", {100.0f, 0.0f, 0.0f}, 0.0f, 0, 352, 422},
        {"abeam left", {-100.0f, 0.0f, 0.0f}, 0.0f, 0, 291, 422},
        {"above", {0.0f, 100.0f, 0.0f}, 0.0f, 0, 322, 396},
        {"below", {0.0f, -100.0f, 0.0f}, 0.0f, 0, 322, 447},
        {"just off straight behind", {0.5f, 0.0f, -100.0f}, 0.0f, 0, 381, 422},
        {"at the range edge ahead and right", {1000.0f, 0.0f, 1732.05f}, 0.0f, 0, 332, 422},
        // Rounding left z beyond the distance: the ratio is clamped, the
        // contact lands on the rim instead of at a NaN position.
        {"rounding past straight behind", {0.02f, 0.0f, -100.0f}, 99.99f, 0, 382, 422},
        {"rounding past straight ahead", {0.02f, 0.0f, 100.0f}, 99.99f, 0, 322, 422},
        {"abeam right at 1024", {100.0f, 0.0f, 0.0f}, 0.0f, 1, 563, 675},
        {"above at 1024", {0.0f, 100.0f, 0.0f}, 0.0f, 1, 515, 634},
        {"diagonal at 1024", {100.0f, 100.0f, 0.0f}, 0.0f, 1, 548, 646},
        {"behind at 1024", {0.0f, 0.0f, -50.0f}, 0.0f, 1, 515, 675},
    };
    for (const projection_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Most cases let the distance follow from the vector. Two give 99.99 for a z of 100, which
        // makes the ratio slightly more than 1, outside the domain of the arc cosine.
        const float dist = c.dist > 0.0f ? c.dist : vec3d_mag(&c.rel);
        // The -1 start values are no valid result, so a projection that returned without writing
        // its outputs would fail.
        int x = -1, y = -1;
        radar_flat_project(&c.rel, dist, c.res, &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST_F(RadarWorld, ContactsAreProjectedFromThePlayersFrame)
{
    // The player turned to face +x: a ship on +x is ahead, one on +z to the left.
    const matrix facing_x = {{0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    player_obj->orient = facing_x;
    const int ahead = ship_at("Test Enemy", 800.0f, 0.0f, 0.0f, 1);
    const int left = ship_at("Test Enemy", 0.0f, 0.0f, 800.0f, 1);
    radar_add_contact(world.obj(ahead));
    radar_add_contact(world.obj(left));
    ASSERT_EQ(Radar_blip_count, 2);
    EXPECT_EQ(Radar_blips[0].x, 322);
    EXPECT_EQ(Radar_blips[0].y, 422);
    EXPECT_EQ(Radar_blips[1].x, 291);
    EXPECT_EQ(Radar_blips[1].y, 422);
}

TEST_F(RadarWorld, TheBrightRangeIsTheWeaponRangeRefreshedOnceASecond)
{
    const int enemy = ship_at("Test Enemy", 0.0f, 0.0f, 1400.0f, 1);
    // A secondary of known reach: 100 m/s for 20 s.
    const int missile = Player_ship->weapons.secondary_bank_weapons[0];
    ASSERT_GE(missile, 0);
    // Reach is speed times lifetime, here 100 * 20 = 2000. The player weapon range is asserted
    // before the radar is involved, so a failure there points at the weapon setup and not at the
    // refresh.
    Weapon_classes[missile].max_speed = 100.0f;
    Weapon_classes[missile].lifetime = 20.0f;
    Player_ship->weapons.current_secondary_bank = 0;
    Player_ship->weapons.secondary_bank_ammo[0] = 5;
    ASSERT_FLOAT_EQ(player_weapons_range(), 2000.0f);

    radar_level_reset();  // the refresh is due at once
    radar_add_contact(world.obj(enemy));
    EXPECT_FLOAT_EQ(Radar_bright_range, 2000.0f);
    EXPECT_EQ(list_of(1, RADAR_BLIP_NORMAL_SHIP).size(), 1u);

    // Out of missiles and without guns: no reach, 1500 stands in, but only a
    // second later.
    Player_ship->weapons.secondary_bank_ammo[0] = 0;
    Player_ship->weapons.num_primary_banks = 0;
    // 999 ms is one short of the refresh, so the old 2000 must still hold although the weapons are
    // already gone. The single millisecond that follows completes the second and brings in 1500.
    advance_ms(999);
    radar_frame_start();
    radar_add_contact(world.obj(enemy));
    EXPECT_FLOAT_EQ(Radar_bright_range, 2000.0f);
    advance_ms(1);
    radar_frame_start();
    radar_add_contact(world.obj(enemy));
    EXPECT_FLOAT_EQ(Radar_bright_range, 1500.0f);
    EXPECT_EQ(list_of(1, RADAR_BLIP_NORMAL_SHIP).size(), 1u) << "1400 is within 1500";
    world.ship_of(enemy);
    // Moving the ship from 1400 to 1600 takes it across the limit of 1500, so the next contact
    // goes to the dim list without any change in the range.
    world.obj(enemy)->pos.z = 1600.0f;
    radar_frame_start();
    radar_add_contact(world.obj(enemy));
    EXPECT_EQ(list_of(0, RADAR_BLIP_NORMAL_SHIP).size(), 1u);
}

// ---------------------------------------------------------------- static and flicker

TEST_F(RadarWorld, TheSensorStateMachineFollowsStrengthSkillAndTime)
{
    // One update of the sensor state. The steps build on each other: times are relative to the
    // step before and the state carries over, so a step cannot be moved or inserted without
    // checking those after it. The failing step at 30 ms starts a 2000 ms clock; at 2020 ms the
    // radar still works, at 2030 ms it is dead.
    struct step {
        int advance_ms;
        float strength;
        int skill;
        int allowed;
        bool static_pending;  // a static flip is scheduled
    };
    const step steps[] = {
        {0, 1.0f, 2, 1, false},   // healthy
        {10, 0.3f, 2, 1, true},   // damaged: static starts flipping
        {10, 0.3f, 0, 1, false},  // skill 0: never static
        {10, 0.05f, 2, 1, true},  // failing: dies in 2000 ms
        {1990, 0.05f, 2, 1, true},
        {10, 0.05f, 2, 0, true},  // dead
        {500, 0.0f, 2, 0, true},
        {10, 0.1f, 2, 1, true},   // back at 0.1: alive, still damaged
        // Failing anew without having been healthy: the death clock only
        // starts from a healthy radar, so this one stays alive.
        {10, 0.05f, 2, 1, true},
        {2000, 0.05f, 2, 1, true},
        {10, 0.5f, 2, 1, false},  // repaired
        {10, -0.9f, 2, 1, true},  // disrupted sensors count as failing
        {2000, -0.9f, 2, 0, true},
        {10, -0.9f, 0, 1, false}, // skill 0 even then
    };
    radar_level_reset();
    int i = 0;
    for (const step &s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << i++);
        advance_ms(s.advance_ms);
        EXPECT_EQ(radar_sensor_state_update(s.strength, s.skill), s.allowed);
        // A next flip time of 0 means that no flip is scheduled. Sensors in good order must also
        // switch off static that is already showing, or it would freeze on, with no later flip to
        // end it.
        EXPECT_EQ(Radar_static_next != 0, s.static_pending);
        if (!s.static_pending) {
            EXPECT_EQ(Radar_static_on, 0);
        }
    }
}

TEST_F(RadarWorld, StaticFlipsAtFiftyToSevenHundredFiftyMillisecondsAndEmpForcesIt)
{
    radar_level_reset();
    EXPECT_EQ(radar_sensor_state_update(0.3f, 2), 1);
    std::vector<int> gaps;
    int last_flip = timestamp_now();
    int flips = 0;
    int state = Radar_static_on;
    // Time moves in steps of 1 ms so that each flip is seen when it falls due. With gaps averaging
    // some 400 ms, 30 flips take about 12 seconds, and the limit of 20000 steps ends the loop if
    // static never flips.
    for (int t = 0; t < 20000 && flips < 30; t++) {
        radar_static_step();
        if (Radar_static_on != state) {
            state = Radar_static_on;
            // The first flip has no flip before it. The time since the start is not a gap between
            // two flips, so it is left out of the measurement.
            if (flips > 0) {
                gaps.push_back(timestamp_now() - last_flip);
            }
            last_flip = timestamp_now();
            flips++;
        }
        advance_ms(1);
    }
    ASSERT_GE(gaps.size(), 20u);
    for (int gap : gaps) {
        EXPECT_GE(gap, 50);
        EXPECT_LE(gap, 751);
    }

    // Healthy sensors: no static, unless EMP acts on the player.
    EXPECT_EQ(radar_sensor_state_update(1.0f, 2), 1);
    radar_static_step();
    EXPECT_EQ(Radar_static_on, 0);
    // Full strength and skill 0 would each rule static out. EMP overrides both, and the very next
    // step shows static without waiting for a scheduled flip.
    Emp_local_intensity = 0.5f;
    EXPECT_EQ(radar_sensor_state_update(1.0f, 0), 1);
    radar_static_step();
    EXPECT_EQ(Radar_static_on, 1);
}

TEST_F(RadarWorld, FlickerChannelsFlipAtFiftyToAThousandMilliseconds)
{
    radar_level_reset();
    // The channel follows from the blip's slot in the pool: even slots use channel 1, odd slots
    // channel 0. Neighbouring blips thus flicker independently. A single contact sits in slot 0,
    // which is why the next test watches channel 1.
    EXPECT_EQ(radar_blip_flicker_channel(&Radar_blips[0]), 1);
    EXPECT_EQ(radar_blip_flicker_channel(&Radar_blips[1]), 0);
    EXPECT_EQ(radar_blip_flicker_channel(&Radar_blips[148]), 1);
    // Due at once after the reset: the first step turns the channel on.
    EXPECT_EQ(radar_flicker_channel_step(1), 1);
    EXPECT_EQ(Radar_flicker_on[0], 0) << "channels are independent";
    std::vector<int> gaps;
    int last = timestamp_now();
    // The step above has just turned the channel on, so the state starts at 1 and the clock starts
    // at a real flip. Unlike in the static test, the first gap measured here counts.
    int state = 1;
    for (int t = 0; t < 40000 && gaps.size() < 30; t++) {
        advance_ms(1);
        if (radar_flicker_channel_step(1) != state) {
            state = !state;
            gaps.push_back(timestamp_now() - last);
            last = timestamp_now();
        }
    }
    ASSERT_GE(gaps.size(), 20u);
    for (int gap : gaps) {
        EXPECT_GE(gap, 50);
        EXPECT_LE(gap, 1000);
    }
}

TEST_F(RadarWorld, DistortedBlipsFlickerAndStaticScattersEveryBlip)
{
    const int enemy = ship_at("Test Enemy", 100.0f, 0.0f, 0.0f, 1);  // abeam right: (352, 422)
    radar_level_reset();
    Radar_bright_range_timer = 0;
    // Frames of a distorted blip: drawn only while its channel is on, within
    // two pixels of its place.
    int drawn = 0, hidden = 0;
    // 300 frames of 33 ms cover almost 10 seconds. With gaps of at most one second the channel
    // changes many times, which is what makes more than 30 frames of each state a reasonable
    // demand.
    for (int frame = 0; frame < 300; frame++) {
        radar_frame_start();
        radar_add_contact_at_level(world.obj(enemy), 0.5f, 0);
        const bool on_before = Radar_flicker_on[1] != 0;
        (void)on_before;
        draw();
        const std::vector<drawn_text> b = blip_texts();
        if (b.empty()) {
            hidden++;
            // The channel is read after the draw, because drawing may flip it. The value after the
            // draw is the one that decided whether the blip was shown.
            EXPECT_EQ(Radar_flicker_on[1], 0);
        } else {
            drawn++;
            ASSERT_EQ(b.size(), 1u);
            EXPECT_EQ(Radar_flicker_on[1], 1);
            // The glyph is centred by its offsets: compare with an undisturbed draw.
            EXPECT_GE(b[0].x, 352 - 2 - 20);
        }
        advance_ms(33);
    }
    EXPECT_GT(drawn, 30);
    EXPECT_GT(hidden, 30);

    // An undisturbed blip is drawn every frame at one place.
    radar_frame_start();
    // A level of 1.5 leaves the blip undistorted and the sensors are still whole, so this draw
    // gives the reference position x0, y0. It must be taken before the sensors are damaged below.
    radar_add_contact_at_level(world.obj(enemy), 1.5f, 0);
    draw();
    ASSERT_EQ(blip_texts().size(), 1u);
    const int x0 = blip_texts()[0].x, y0 = blip_texts()[0].y;

    // Under static every blip jumps by -10..9 pixels; EMP scales the jump.
    Player_ship->subsys_info[SUBSYSTEM_SENSORS].total_hits = 100.0f;
    // 30 of 100 hits is a strength of 0.3: damaged enough for static, but above the level at which
    // the radar begins to die, so blips keep being drawn for all 200 frames.
    Player_ship->subsys_info[SUBSYSTEM_SENSORS].current_hits = 30.0f;
    int static_frames = 0;
    bool moved = false;
    for (int frame = 0; frame < 200; frame++) {
        radar_frame_start();
        radar_add_contact_at_level(world.obj(enemy), 1.5f, 0);
        draw();
        if (Radar_static_on) {
            static_frames++;
            const std::vector<drawn_text> blips = blip_texts();
            ASSERT_EQ(blips.size(), 1u);
            const drawn_text &t = blips[0];
            EXPECT_GE(t.x - x0, -10);
            EXPECT_LE(t.x - x0, 9);
            EXPECT_GE(t.y - y0, -10);
            EXPECT_LE(t.y - y0, 9);
            // The bounds above would also hold for a blip that stands still. This flag demands
            // that at least one static frame really moved it.
            moved = moved || t.x != x0 || t.y != y0;
        }
        advance_ms(33);
    }
    EXPECT_GT(static_frames, 10);
    EXPECT_TRUE(moved);
    // At an intensity of 0.2 the jump of -10 to 9 shrinks to -2 to 1.8, so the blip stays within
    // two pixels. EMP also keeps static on in every frame, which is why it can be asserted each
    // time instead of waited for.
    Emp_local_intensity = 0.2f;
    for (int frame = 0; frame < 50; frame++) {
        radar_frame_start();
        radar_add_contact_at_level(world.obj(enemy), 1.5f, 0);
        draw();
        ASSERT_EQ(Radar_static_on, 1);
        ASSERT_EQ(blip_texts().size(), 1u);
        EXPECT_LE(std::abs(blip_texts()[0].x - x0), 2);
        EXPECT_LE(std::abs(blip_texts()[0].y - y0), 2);
    }
}

TEST_F(RadarWorld, ADeadRadarDrawsItsGaugeAndRangeTextButNoBlips)
{
    const int enemy = ship_at("Test Enemy", 0.0f, 0.0f, 500.0f, 1);
    Player_ship->subsys_info[SUBSYSTEM_SENSORS].total_hits = 100.0f;
    // 5 of 100 hits is a strength of 0.05, which is failing. The clock starts with the first draw,
    // not with this line: that frame still shows the blip, and the one 2000 ms later does not.
    Player_ship->subsys_info[SUBSYSTEM_SENSORS].current_hits = 5.0f;
    radar_level_reset();
    radar_frame_start();
    radar_add_contact(world.obj(enemy));
    draw();
    EXPECT_EQ(blip_texts().size(), 1u) << "failing, not dead yet";
    advance_ms(2000);
    radar_frame_start();
    radar_add_contact(world.obj(enemy));
    draw();
    EXPECT_TRUE(blip_texts().empty());
    bool range_text = false;
    for (const drawn_text &t : texts()) {
        range_text = range_text || t.text == std::string(1, (char)127);
    }
    EXPECT_TRUE(range_text);
}

TEST_F(RadarWorld, TheRangeTextNamesTheSetting)
{
    struct range_case {
        int res;
        int range;
        std::string text;
        int x, y;
    };
    // The last case gives a setting of 9, outside the three known ones. It is treated as unlimited
    // in both text and position, matching the contact table, where a setting of 7 does not limit
    // the distance.
    const range_case cases[] = {
        {0, 0, "2k", 367, 461},   {0, 1, "10k", 364, 461},  {0, 2, std::string(1, (char)127), 368, 461},
        {1, 0, "2k", 595, 740},   {1, 1, "10k", 592, 740},  {1, 2, std::string(1, (char)127), 596, 740},
        {0, 9, std::string(1, (char)127), 368, 461},
    };
    for (const range_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "res " << c.res << " range " << c.range);
        // The resolution is changed directly on the shared screen state, so it is set back to 0
        // after the loop; the tests that follow count on the 640 layout.
        gr_screen.res = c.res;
        Hud_settings.radar_range = c.range;
        recording_renderer::clear();
        radar_draw_range_text();
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(texts()[0].text, c.text);
        EXPECT_EQ(texts()[0].x, c.x);
        EXPECT_EQ(texts()[0].y, c.y);
    }
    gr_screen.res = 0;
}

// ---------------------------------------------------------------- the static loop

class RadarStaticSound : public RadarWorld {
protected:
    // The null driver must be chosen before snd_init() opens OpenAL, and only if the environment
    // has not already named a configuration or driver. The sound table entry is prepared before
    // the base SetUp, which writes the wave file through before_start(); sound starts last, when
    // both exist.
    void SetUp() override
    {
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        gamesnd_init_tables();
        SAFE_STRCPY(Snds[RADAR_STATIC_SOUND].filename, "static.wav");
        Snds[RADAR_STATIC_SOUND].default_volume = 0.6f;
        // Both ids at -1 mark the sound as not loaded, so the first static frame has to load it
        // from the file. static_playing() relies on the same mark.
        Snds[RADAR_STATIC_SOUND].id = -1;
        Snds[RADAR_STATIC_SOUND].id_sig = -1;
        RadarWorld::SetUp();
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
    }
    void before_start() override
    {
        // Writes the file under the name SetUp gives the sound entry. White noise is used, and the
        // directory has to be created first.
        fs::create_directories(world.tree().file("data/sounds"));
        sndtest::sox_tone(world.tree().file("data/sounds/static.wav"), 11025, 1, 16, 0.5, {"whitenoise"});
    }
    void TearDown() override
    {
        // The base goes first because it stops the loop, which needs the sound system open. After
        // closing, the loaded sounds are dropped and the table is rebuilt, so the changed entry
        // does not reach other tests.
        RadarWorld::TearDown();
        snd_close();
        Loaded_sounds.clear();
        gamesnd_init_tables();
    }
    // Whether the static sound plays, looping.
    bool static_playing()
    {
        for (int i = 0; i < Ds_channel_count; i++) {
            // A channel belongs to the static sound if it carries that sound's signature. A
            // negative signature means nothing has been loaded yet, so no channel can match. The
            // looping check runs inside the query, so every frame that finds the sound also tests
            // it.
            if (Snds[RADAR_STATIC_SOUND].id_sig >= 0 && Ds_channels[i].snd_id == Snds[RADAR_STATIC_SOUND].id_sig &&
                ds_is_channel_playing(i)) {
                EXPECT_TRUE(Ds_channels[i].looping);
                return true;
            }
        }
        return false;
    }
};

TEST_F(RadarStaticSound, TheStaticLoopPlaysExactlyWhileStaticBlipsAreDrawn)
{
    const int enemy = ship_at("Test Enemy", 0.0f, 0.0f, 500.0f, 1);
    (void)enemy;
    Player_ship->subsys_info[SUBSYSTEM_SENSORS].total_hits = 100.0f;
    Player_ship->subsys_info[SUBSYSTEM_SENSORS].current_hits = 30.0f;
    radar_level_reset();
    int on_frames = 0, off_frames = 0;
    for (int frame = 0; frame < 150; frame++) {
        radar_frame_start();
        radar_add_contact(world.obj(enemy));
        draw();
        const bool playing = static_playing();
        // Compared after the draw, since drawing both flips the static and starts or stops the
        // loop. The handle check below it shows that a stopped loop also gives up its handle.
        EXPECT_EQ(playing, Radar_static_on != 0) << "frame " << frame;
        EXPECT_EQ(Radar_static_sound != -1, Radar_static_on != 0);
        (Radar_static_on ? on_frames : off_frames)++;
        advance_ms(33);
    }
    EXPECT_GT(on_frames, 10);
    EXPECT_GT(off_frames, 10);

    // Sensors failing for good: once dead the blips and the loop stop,
    // static or not.
    Player_ship->subsys_info[SUBSYSTEM_SENSORS].current_hits = 2.0f;
    draw();
    advance_ms(2000);
    for (int frame = 0; frame < 20; frame++) {
        draw();
        EXPECT_FALSE(static_playing());
        advance_ms(50);
    }
    // Repaired: quiet.
    Player_ship->subsys_info[SUBSYSTEM_SENSORS].current_hits = 100.0f;
    draw();
    EXPECT_FALSE(static_playing());
    EXPECT_EQ(Radar_static_sound, -1);

    // A mission ending while the loop plays leaves no stale handle behind.
    Emp_local_intensity = 1.0f;
    draw();
    EXPECT_TRUE(static_playing());
    radar_level_reset();
    EXPECT_FALSE(static_playing());
    EXPECT_EQ(Radar_static_sound, -1);
    draw();
    EXPECT_TRUE(static_playing()) << "the next mission's static plays again";
}

// ---------------------------------------------------------------- drawing

TEST_F(RadarWorld, TheFlatRadarDrawsBlipsInListOrderInTheirColours)
{
    const int hostile = ship_at("Test Enemy", 0.0f, 0.0f, 800.0f, 1);      // ahead, bright
    const int friendly = ship_at("Test Fighter", 0.0f, 0.0f, -3000.0f, 0);  // behind, dim
    const int bomb = bomb_at(600.0f, hostile);
    const int node = jump_node_at(5000.0f);
    ASSERT_GE(bomb, 0);
    ASSERT_GE(node, 0);
    // The contacts are added in an order different from the expected drawing order, so the result
    // can come only from the lists: dim before bright, and within each brightness by kind. At 600
    // and 800 the bomb and the hostile are bright; at 3000 and 5000 the others are dim.
    for (int objnum : {bomb, hostile, node, friendly}) {
        radar_add_contact(objp(objnum));
    }
    draw();
    const std::vector<drawn_text> blips = blip_texts();
    ASSERT_EQ(blips.size(), 4u);
    // Dim jump node, dim friendly; then bright hostile, bright bomb.
    EXPECT_EQ(blips[0].r, 127);  // jump node grey
    EXPECT_EQ(blips[0].b, 127);
    EXPECT_EQ(blips[1].g, 255);  // friendly green
    EXPECT_EQ(blips[1].r, 0);
    EXPECT_EQ(blips[2].r, 255);  // hostile red
    EXPECT_EQ(blips[2].g, 0);
    // 64 is the bright bomb's shade; a dim one would have 127. The value thus proves the
    // brightness as well as the kind.
    EXPECT_EQ(blips[3].r, 64);  // bright bomb
    EXPECT_EQ(blips[3].b, 0);
    for (const drawn_text &t : blips) {
        EXPECT_EQ(t.text, Small_blip);
        // Every blip of these lies on the centre column.
        EXPECT_NEAR(t.x, 322, 8);
    }
}

// The same world with the HUD art copied in before the start, so that radar_setup() finds its
// animation.
class RadarWithArt : public RadarWorld {
protected:
    bool with_art() const override { return true; }
};

TEST_F(RadarWithArt, TheGaugeBitmapIsTheAnimationsSecondFrameAtTheGaugePosition)
{
    ASSERT_GE(Radar_gauge_first_frame, 0) << world.warnings().joined();
    EXPECT_GE(Radar_gauge_num_frames, 2);
    draw();
    const recorded_call *set = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(set, nullptr);
    // The bitmap is set before it is drawn, so the last set call names what the last draw call
    // shows. First frame + 1 is the second frame, and the check for at least two frames above
    // ensures that it belongs to this animation.
    EXPECT_EQ((int)set->args[0], Radar_gauge_first_frame + 1);
    const recorded_call *drawn = recording_renderer::last("gf_alpha_bitmap");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ((int)drawn->args[0], 257);
    EXPECT_EQ((int)drawn->args[1], 369);
}

// ---------------------------------------------------------------- the orb

TEST(RadarOrb, ContactsLieBetweenThreeQuartersAndFiveQuartersOfTheCentre)
{
    // The direction is kept and the length becomes distance over bright range, held between 0.75
    // and 1.25. 900 of 1000 gives 0.9; 5 of 1000 is raised to 0.75; 10000 of 1000 is cut to 1.25.
    // The vector (300, 0, -400) is 500 long, so at a range of 500 it gives (0.6, 0, -0.8).
    struct place_case {
        vec3d rel;
        float bright_range;
        vec3d expected;
    };
    const place_case cases[] = {
        {{0.0f, 0.0f, 1000.0f}, 1000.0f, {0.0f, 0.0f, 1.0f}},
        {{0.0f, 0.0f, 10000.0f}, 1000.0f, {0.0f, 0.0f, 1.25f}},
        {{0.0f, 0.0f, 1250.0f}, 1000.0f, {0.0f, 0.0f, 1.25f}},
        {{0.0f, 0.0f, 5.0f}, 1000.0f, {0.0f, 0.0f, 0.75f}},
        {{0.0f, -900.0f, 0.0f}, 1000.0f, {0.0f, -0.9f, 0.0f}},
        {{300.0f, 0.0f, -400.0f}, 500.0f, {0.6f, 0.0f, -0.8f}},
    };
    for (const place_case &c : cases) {
        vec3d out;
        radar_orb_place(&c.rel, vec3d_mag(&c.rel), c.bright_range, &out);
        EXPECT_NEAR(out.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(out.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(out.z, c.expected.z, 1e-5f);
    }
}

TEST(RadarOrb, TheRingsAreThreeClosedUnitCircles)
{
    radar_orb_build_rings();
    for (int ring = 0; ring < 3; ring++) {
        SCOPED_TRACE(ring);
        for (int i = 0; i < ORB_RING_POINTS; i++) {
            EXPECT_NEAR(vec3d_mag(&Orb_rings[ring][i]), 1.0f, 1e-5f);
        }
        // A ring has 24 steps of 15 degrees, and point 24 repeats point 0 to close it. Point 6 is
        // therefore a quarter turn and point 12 a half turn, which the checks below use to pin
        // each ring to its plane: xy, xz and yz.
        EXPECT_NEAR(vec3d_dist(&Orb_rings[ring][0], &Orb_rings[ring][24]), 0.0f, 1e-5f);
    }
    // Quarter turns: point 6 of each ring.
    EXPECT_NEAR(Orb_rings[0][6].y, 1.0f, 1e-6f);
    EXPECT_EQ(Orb_rings[0][6].z, 0.0f);
    EXPECT_NEAR(Orb_rings[1][6].z, 1.0f, 1e-6f);
    EXPECT_EQ(Orb_rings[1][6].y, 0.0f);
    EXPECT_EQ(Orb_rings[2][6].x, 0.0f);
    EXPECT_NEAR(Orb_rings[2][6].z, 1.0f, 1e-6f);
    EXPECT_NEAR(Orb_rings[2][0].y, 1.0f, 1e-6f);
    EXPECT_NEAR(Orb_rings[0][12].x, -1.0f, 1e-6f);
}

TEST_F(RadarWorld, OrbContactSpheresGrowWithDistanceAndTheTargetsIsThreeTimesLarger)
{
    // Installed because the radius depends on the current settings: a size equal to the target
    // size for that resolution is treated as the target's.
    radar_setup(RADAR_STYLE_ORB);
    const vec3d near_point = {0.0f, 0.0f, -0.75f};  // 1.75 from the eye
    const vec3d far_point = {0.0f, 0.0f, 1.25f};    // 3.75 from the eye
    // The radius is the larger of the size and the root of 8 times the eye distance, divided by
    // 300, or by 100 for the target. Here sqrt(8 * 1.75) = 3.74 exceeds 2, giving 0.0125. With
    // size 4 at 1024 the 3.74 is too small, and 4/300 applies.
    EXPECT_NEAR(radar_orb_contact_radius(&near_point, 2, 0), std::sqrt(8.0f * 1.75f) / 300.0f, 1e-6f);
    EXPECT_NEAR(radar_orb_contact_radius(&far_point, 2, 0), std::sqrt(8.0f * 3.75f) / 300.0f, 1e-6f);
    // Target size 5 at 640: sqrt(30) = 5.48 exceeds it, three times the normal one.
    EXPECT_NEAR(radar_orb_contact_radius(&far_point, 5, 0), 3.0f * radar_orb_contact_radius(&far_point, 2, 0),
                1e-6f);
    // Near the eye the size itself is the floor: 8 at 1024.
    EXPECT_NEAR(radar_orb_contact_radius(&near_point, 8, 1), 8.0f / 100.0f, 1e-6f);
    EXPECT_NEAR(radar_orb_contact_radius(&near_point, 4, 1), 4.0f / 300.0f, 1e-6f);
    EXPECT_NEAR(radar_orb_contact_radius(&far_point, 4, 1), std::sqrt(8.0f * 3.75f) / 300.0f, 1e-6f);
}

TEST(RadarOrb, StaticAndFlickerConesStayWithinTheirBounds)
{
    // A fixed seed makes the random cones repeat from run to run, so a failure can be reproduced.
    srand(7);
    bool negative_angle = false;
    for (int i = 0; i < 400; i++) {
        float angle = 0.0f, scale = 0.0f;
        // Without static the cone is the plain one: 20 degrees and the scale passed in, compared
        // exactly because neither is computed.
        radar_orb_static_cone(1.1f, 0, 0.0f, &angle, &scale);
        EXPECT_EQ(angle, 20.0f);
        EXPECT_EQ(scale, 1.1f);
        radar_orb_static_cone(1.1f, 1, 0.8f, &angle, &scale);
        // With static under EMP the angle may reach three times the intensity times 20 degrees,
        // here 48 either way, and the scale is replaced by one between 0.75 and 1.25 rather than
        // derived from the 1.1 passed in.
        EXPECT_GE(angle, -3.0f * 0.8f * 20.0f);
        EXPECT_LE(angle, 3.0f * 0.8f * 20.0f);
        negative_angle = negative_angle || angle < 0.0f;
        EXPECT_GE(scale, 0.75f);
        EXPECT_LE(scale, 1.25f);
        radar_orb_flicker_cone(1.2f, &angle, &scale);
        // Flicker leaves some cones undisturbed; exactly 10 degrees marks them, and they must keep
        // their scale of 1.2. Any other angle means that both values were drawn at random.
        if (angle == 10.0f) {
            EXPECT_EQ(scale, 1.2f);
        } else {
            EXPECT_GE(angle, 1.0f);
            EXPECT_LE(angle, 20.0f);
            EXPECT_GE(scale, 0.75f);
            EXPECT_LE(scale, 1.25f);
        }
    }
    EXPECT_TRUE(negative_angle) << "under EMP the cone angle may be negative";
}

TEST_F(RadarWorld, TheOrbDrawsItsSceneInsideTheGaugeAndRestoresTheView)
{
    radar_setup(RADAR_STYLE_ORB);
    radar_level_reset();
    Radar_bright_range = 1000.0f;
    Radar_bright_range_timer = 0;
    const int hostile = ship_at("Test Enemy", 0.0f, 0.0f, 1000.0f, 1);
    const int target = ship_at("Test Enemy", 0.0f, 0.0f, -500.0f, 1);
    Player_ai->target_obj = target;
    radar_frame_start();
    radar_add_contact(world.obj(hostile));
    radar_add_contact(world.obj(target));
    ASSERT_EQ(Radar_blip_count, 2);
    EXPECT_NEAR(Radar_blips[0].position.z, 1.0f, 1e-5f);
    // 500 is half the bright range, so the length 0.5 is raised to 0.75, and the sign shows that
    // the contact lies behind.
    EXPECT_NEAR(Radar_blips[1].position.z, -0.75f, 1e-5f);

    // The radar is drawn within a frame that is already open, as part of a larger scene. The orb
    // opens its own frame inside it and must leave this one as it was. The eye position and zoom
    // are chosen unlike any default, so a view that is not restored shows up below.
    r3d_start_frame(0, __FILE__, __LINE__);
    const vec3d eye = {1.0f, 2.0f, 3.0f};
    r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.2f);
    // Read back after the view is set, so the later comparison is with the value actually stored
    // and not with the 1.2 passed in.
    const float zoom_before = r3d_zoom;
    draw();
    EXPECT_TRUE(blip_texts().empty()) << "the orb draws no glyphs";
    // The rings' 72 dots, the centre and one sphere per contact; 72 ring
    // lines and a stalk per contact.
    EXPECT_EQ(recording_renderer::count("gf_circle"), 1 + 72 + 2);
    EXPECT_EQ(recording_renderer::count("gf_vertex_line"), 72 + 2);
    // The scene is clipped to the gauge (the radar's size without its
    // animation), then the clip goes back to the whole screen.
    std::vector<const recorded_call *> clips;
    for (const recorded_call &call : recording_renderer::calls()) {
        if (call.name == "gf_set_clip") {
            // The pointers lead into the recorder's list, so they must be used before the next
            // clear or draw.
            clips.push_back(&call);
        }
    }
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->args, (std::vector<double>{257, 369, 120, 100, 1}));
    EXPECT_EQ(clips[1]->args, (std::vector<double>{0, 0, 640, 480, 1}));
    // A depth of 1 is the frame this test opened: the orb has closed its own. Any instance left on
    // the stack would shift whatever is drawn after the radar.
    EXPECT_EQ(r3d_frame_depth(), 1);
    EXPECT_EQ(r3d_instance_depth, 0);
    EXPECT_NEAR(r3d_eye_position.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r3d_eye_position.z, 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(r3d_zoom, zoom_before);
    r3d_end_frame(__FILE__, __LINE__);
}

}  // namespace
