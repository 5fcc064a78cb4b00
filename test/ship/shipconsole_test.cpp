// The ship module's console commands through the console line runner, with
// their exact texts.

#include "support/test_world.h"

#include "debugconsole/console.h"
#include "ship/ship_internal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testworld::TestWorld;

// Everything the console shows, rows joined by newlines, trailing empty rows
// dropped.
std::string console_output()
{
    // Goes up to and including the row the cursor is on, but never past the last row of the
    // screen. Newlines are put before each row but the first, so empty rows between texts are
    // kept.
    std::string out;
    for (int r = 0; r <= Console_text_row && r < CONSOLE_ROWS; r++) {
        if (r > 0) {
            out += '\n';
        }
        out += Console_text[r];
    }
    // Emptiness is tested first because back() may not be called on an empty string.
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

// Clears the screen before running the line, so the result holds this command's output alone, and
// a command that prints nothing gives an empty string.
std::string run(const char *line)
{
    console_text_clear();
    console_run_line(line);
    return console_output();
}

TEST(ShipConsoleTest, EveryCommandIsRegisteredWithItsHelp)
{
    struct help_case {
        const char *name;
        const char *help;
    };
    // Several tuning commands are registered with an empty help text; the empty strings are
    // expected values, and a null pointer would not match them.
    const help_case cases[] = {
        {"show_velocity_dot", "Toggles ship_show_velocity_dot"},
        {"ship_shadows", "Toggles Ship_shadows"},
        {"show_shield_hits", "Toggles Show_shield_hits"},
        {"show_tnorms", "Toggles Show_tnorms"},
        {"show_paths", "Toggles Show_paths"},
        {"show_fpaths", "Toggles Show_fpaths"},
        {"lethality_decay", "time in sec to return from 100 to 0"},
        {"t_rad", ""},
        {"t_len", ""},
        {"t_vel", ""},
        {"t_min", ""},
        {"t_max", ""},
        {"art", ""},
        {"set_shield", "Change player ship shield strength"},
        {"set_hull", "Change player ship hull strength"},
        {"set_subsys", "Set the strength of a particular subsystem on player ship"},
    };
    for (const help_case &c : cases) {
        const console_command *cmd = console_command_find(c.name);
        // ASSERT, not EXPECT, since the next line reads through the pointer.
        ASSERT_NE(cmd, nullptr) << c.name;
        EXPECT_STREQ(cmd->help, c.help) << c.name;
    }
}

TEST(ShipConsoleTest, SwitchesAndNumbers)
{
    // Starts from a known 0, as the bare command flips whatever value is there. The explicit words
    // set the value instead, so false and on give 0 and 1 whatever came before.
    Show_paths = 0;
    EXPECT_EQ(run("show_paths"), "");
    EXPECT_EQ(Show_paths, 1);
    EXPECT_EQ(run("status show_paths"), "show_paths is TRUE");
    run("show_paths false");
    EXPECT_EQ(Show_paths, 0);
    run("show_paths on");
    EXPECT_EQ(Show_paths, 1);
    Show_paths = 0;
    EXPECT_EQ(run("help ship_shadows"),
              "Usage: ship_shadows [bool]\nSets Ship_shadows to true or false.  If nothing passed, then toggles it.");
    // The console wraps after column 78.
    EXPECT_EQ(run("help show_velocity_dot"), "Usage: show_velocity_dot [bool]\nSets ship_show_velocity_dot to true or "
                                             "false.  If nothing passed, then toggles \nit.");

    struct number_case {
        const char *line;
        float *value;
        float initial;
    };
    const number_case numbers[] = {
        {"lethality_decay 0.5", &Ship_lethality_decay, 1.0f / 120.0f},
        {"t_rad 0.5", &Ship_t_rad, 0.5f},
        {"t_len 0.5", &Ship_t_len, 10.0f},
        {"t_vel 0.5", &Ship_t_vel, 0.2f},
        {"t_min 0.5", &Ship_t_min, 150.0f},
        {"t_max 0.5", &Ship_t_max, 300.0f},
        {"art 0.5", &Ship_artillery_tuning, 10.0f},
    };
    // The first check expects the value from program start, so it holds only if nothing earlier in
    // the process has changed it. The value is put back at the end of each round because these are
    // globals other tests share.
    for (const number_case &n : numbers) {
        EXPECT_FLOAT_EQ(*n.value, n.initial) << n.line;
        run(n.line);
        EXPECT_FLOAT_EQ(*n.value, 0.5f) << n.line;
        *n.value = n.initial;
    }
}

// The strength commands work on the player's ship, so these tests need a running world with
// player_obj and Player_ship pointing at the same ship.
class ShipConsolePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before start(): the Kestrel class is not written by this test and comes from
        // the bundled data.
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        world.level_start();
        const int objnum = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(objnum, 0);
        player_obj = &obj_array[objnum];
        Player_ship = &Ships[player_obj->instance];
    }
    // Clears the pointers while the world still exists, so nothing is left pointing at a ship that
    // goes away with it.
    void TearDown() override
    {
        player_obj = nullptr;
        Player_ship = nullptr;
    }
    TestWorld world;
};

TEST_F(ShipConsolePlayerTest, ShieldsAndHull)
{
    // Expected texts are built from the ship's own maxima, so they follow the bundled tables if
    // the strengths there change.
    const float max_shield = Player_ship->ship_max_shield_strength;
    const float max_hull = Player_ship->ship_max_hull_strength;
    char want[128];

    snprintf(want, sizeof(want), "Shields set to %.2f", 0.5f * max_shield);
    EXPECT_EQ(run("set_shield 0.5"), want);
    // The total is spread evenly over four quadrants: half of the maximum divided by 4 is 0.125 of
    // it in each.
    EXPECT_FLOAT_EQ(player_obj->shield_quadrant[2], 0.125f * max_shield);
    snprintf(want, sizeof(want), "Shields set to %.2f", max_shield);
    // A share above 1 is cut to 1, so 1.5 gives the full maximum. The bare command after it prints
    // nothing and leaves the shields as they are; the number is read with status.
    EXPECT_EQ(run("set_shield 1.5"), want);
    EXPECT_EQ(run("set_shield"), "");
    EXPECT_FLOAT_EQ(obj_get_shield_strength(player_obj), max_shield);
    snprintf(want, sizeof(want), "Shields are currently %.2f", max_shield);
    EXPECT_EQ(run("status set_shield"), want);
    EXPECT_EQ(run("help set_shield"), "Usage: set_shield [num]\n[num] --  shield percentage 0.0 -> 1.0 of max\n"
                                      "with no parameters, displays shield strength");

    snprintf(want, sizeof(want), "Hull set to %.2f", 0.25f * max_hull);
    EXPECT_EQ(run("set_hull 0.25"), want);
    EXPECT_FLOAT_EQ(player_obj->hull_strength, 0.25f * max_hull);
    // Zero is accepted as it is, without the floor a class change would apply, and the next status
    // line reads it back.
    EXPECT_EQ(run("set_hull 0"), "Hull set to 0.00");
    snprintf(want, sizeof(want), "Hull is currently %.2f", 0.0f);
    EXPECT_EQ(run("status set_hull"), want);
    EXPECT_EQ(run("help set_hull"), "Usage: set_hull [num]\n[num] --  hull percentage 0.0 -> 1.0 of max\n"
                                    "with no parameters, displays hull strength");
}

TEST_F(ShipConsolePlayerTest, Subsystems)
{
    const std::string usage = "Usage: set_subsys type X\nWhere X is value between 0 and 1.0, and type can be:\n"
                              "weapons\nengine\nsensors\ncommunication\nnavigation\nradar";
    EXPECT_EQ(run("set_subsys engine 0.1"), "");
    // At a tenth of its strength the engine counts as disabled, and its reported strength is 0.15,
    // not the 0.1 that was set. At 0.2 the flag is cleared again, so the limit lies between the
    // two. The capital letters show that case does not matter in the type name.
    EXPECT_TRUE(Player_ship->flags & SHIP_DISABLED);
    EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(Player_ship, SUBSYSTEM_ENGINE), 0.15f);
    run("set_subsys ENGINE 0.2");
    EXPECT_FALSE(Player_ship->flags & SHIP_DISABLED);
    // Compares the stored hit points, not the reported strength, to see the share that was really
    // set.
    EXPECT_FLOAT_EQ(Player_ship->subsys_info[SUBSYSTEM_ENGINE].current_hits,
                    0.2f * Player_ship->subsys_info[SUBSYSTEM_ENGINE].total_hits);

    // Kept to prove that a refused command has no effect: an unknown type and a value above 1 both
    // print the usage text, and the weapons keep their hits. Unlike shield strength, a value out
    // of range is not cut to the limit here.
    const float weapons = Player_ship->subsys_info[SUBSYSTEM_WEAPONS].current_hits;
    EXPECT_EQ(run("set_subsys shields 0.5"), usage);
    EXPECT_EQ(run("set_subsys weapons 1.5"), usage);
    EXPECT_FLOAT_EQ(Player_ship->subsys_info[SUBSYSTEM_WEAPONS].current_hits, weapons);
    EXPECT_EQ(run("help set_subsys"), usage);
    EXPECT_EQ(run("status set_subsys"), "");
}

}  // namespace
