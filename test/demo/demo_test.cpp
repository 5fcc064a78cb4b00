// The demo toggle and the playback move rule; no demo is ever recorded.

#include "demo/demo.h"

#include "debugconsole/console.h"
#include "globalincs/gamemode.h"
#include "physics/physics.h"
#include "support/object_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Rows 0 through Console_text_row are joined with a newline between them and none after the last.
// An expected string that ends in "\n" therefore says the current row is empty: two messages fill
// rows 0 and 1, and row 2 is blank.
std::string console_output()
{
    std::string out;
    for (int r = 0; r <= Console_text_row; r++) {
        out += Console_text[r];
        if (r < Console_text_row) {
            out += "\n";
        }
    }
    return out;
}

class Demo : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        // The command flips this global instead of setting it, so the expected 1 then 0 holds only
        // from a start at 0.
        Demo_record_requested = 0;
        console_text_clear();
    }
    void TearDown() override
    {
        Demo_record_requested = 0;
        ObjectWorld::TearDown();
    }
};

}  // namespace

TEST_F(Demo, ConsoleToggleFlipsTheRequestEveryTime)
{
    // An assert, because the next line dereferences the result.
    ASSERT_NE(console_command_find("demo"), nullptr);
    EXPECT_STREQ(console_command_find("demo")->help, "");

    console_run_line("demo");
    EXPECT_EQ(Demo_record_requested, 1);
    console_run_line("demo");
    EXPECT_EQ(Demo_record_requested, 0);
    EXPECT_EQ(console_output(), "Demo will be recorded\nDemo will NOT be recorded\n");

    // Asking for help or the status flips it too.
    console_text_clear();
    // The flag is back at 0 here, so help takes it to 1 and status returns it to 0, with the same
    // two messages as the plain command.
    console_run_line("help demo");
    EXPECT_EQ(Demo_record_requested, 1);
    console_run_line("status demo");
    EXPECT_EQ(Demo_record_requested, 0);
    EXPECT_EQ(console_output(), "Demo will be recorded\nDemo will NOT be recorded\n");

    // Nothing else starts a recording.
    EXPECT_EQ(game_mode & (GM_DEMO_RECORD | GM_DEMO_PLAYBACK), 0);
}

TEST_F(Demo, ShipsAndMissilesStayStillOnlyDuringADemo)
{
    Weapon_classes[0].subtype = WP_LASER;
    Weapon_classes[1].subtype = WP_MISSILE;
    Weapons[0].weapon_info_index = 0;
    Weapons[1].weapon_info_index = 1;
    // Index -1 marks a weapon with no class, which leaves no subtype to judge it by.
    Weapons[2].weapon_info_index = -1;
    const int ship = make_ship(0);
    const int laser = make(OBJ_WEAPON, 0);
    const int missile = make(OBJ_WEAPON, 1);
    const int no_class = make(OBJ_WEAPON, 2);
    // This instance lies past the end of Weapons, so the rule has to answer without a valid slot.
    const int bad_slot = make(OBJ_WEAPON, MAX_WEAPONS + 5);
    const int ball = make(OBJ_FIREBALL, 0);

    const int all[] = {ship, laser, missile, no_class, bad_slot, ball};
    for (int objnum : all) {
        EXPECT_EQ(demo_object_may_move(&obj_array[objnum]), 1) << objnum;
    }

    // Each demo bit is tried alone, and either one is enough to hold ships and missiles.
    const int modes[] = {GM_DEMO_PLAYBACK, GM_DEMO_RECORD};
    for (int mode : modes) {
        game_mode = GM_NORMAL | mode;
        EXPECT_EQ(demo_object_may_move(&obj_array[ship]), 0);
        EXPECT_EQ(demo_object_may_move(&obj_array[laser]), 1);
        EXPECT_EQ(demo_object_may_move(&obj_array[missile]), 0);
        EXPECT_EQ(demo_object_may_move(&obj_array[no_class]), 1);
        EXPECT_EQ(demo_object_may_move(&obj_array[bad_slot]), 1);
        EXPECT_EQ(demo_object_may_move(&obj_array[ball]), 1);
    }
}

TEST_F(Demo, MovePassSkipsWhatADemoWouldMove)
{
    Weapon_classes[1].subtype = WP_MISSILE;
    const int ship = make_ship(0);
    const int missile = make(OBJ_WEAPON, 1);
    Weapons[1].weapon_info_index = 1;
    Weapons[1].objnum = missile;
    // Far longer than the two 0.1 s steps, so the missile can't run out of life during the test.
    Weapons[1].lifeleft = 100.0f;
    const int ball = make(OBJ_FIREBALL, 0);
    // Each flies along +z at 10 per second.
    for (int n : {ship, missile, ball}) {
        object *o = &obj_array[n];
        physics_init(&o->phys_info);
        o->phys_info.vel = {0.0f, 0.0f, 10.0f};
        // With both velocities equal, each object already has the speed it is asked for. One 0.1 s
        // step is then worth about one unit along z.
        o->phys_info.desired_vel = o->phys_info.vel;
        o->pos = vmd_zero_vector;
    }
    auto moved = [](int n) { return obj_array[n].pos.z > 0.0f; };

    game_mode = GM_NORMAL | GM_DEMO_PLAYBACK;
    obj_move_all(0.1f);
    EXPECT_FALSE(moved(ship));
    EXPECT_FALSE(moved(missile));
    EXPECT_TRUE(moved(ball));

    // Recording alone moves everything.
    game_mode = GM_NORMAL | GM_DEMO_RECORD;
    // Ship and missile were still at z = 0 after the playback pass, so a positive z now comes from
    // this step. The ball has already moved and is not checked again.
    obj_move_all(0.1f);
    EXPECT_TRUE(moved(ship));
    EXPECT_TRUE(moved(missile));
}
