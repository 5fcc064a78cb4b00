// The weapon classes read from "weapons.tbl" and its add-on tables.
#include "weapon_fixture.h"

#include "weapon/weapon_internal.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using weapontest::weapons_tbl;

namespace {

// Checks how weapon classes are built from table text: defaults, key conversions, flags, add-on
// tables, sorting, links between classes, and the conditions that end the program. A test writes
// table files into the fixture's tree, starts the file layer, calls weapon_init, then looks at the
// global class table and at the warnings collected. read() does this once for a test with a single
// set of tables. Tests that loop over rows call reset_weapon_tables_for_next(), write the table,
// then call start_or_restart() before weapon_init, in that order.
class WeaponTableTest : public weapontest::WeaponTest {
protected:
    // Writes weapons.tbl (and add-ons) and reads them through weapon_init.
    void read(const std::string &base, const std::vector<std::pair<std::string, std::string>> &addons = {})
    {
        // The files must be on disk before start(), because the file layer sees only what was
        // written before it was started.
        table("weapons.tbl", base);
        for (const auto &a : addons) {
            table(a.first, a.second);
        }
        start();
        weapon_init();
    }
    // Back to program-start tables for the next row of a table of cases; the
    // file layer is started again so that it sees the table just written.
    void reset_weapon_tables_for_next() { weapontest::reset_weapon_tables(); }
    // The first call goes through the fixture's start(). Later calls shut the file layer down and
    // start only the tree again, so a row never runs on a layer that knows the previous row's
    // files.
    void start_or_restart()
    {
        if (started_) {
            cfile_exit();
            tree.start();
        } else {
            start();
            started_ = true;
        }
    }
    // Set only by start_or_restart(). read() starts the layer without setting it, so a test should
    // use one of the two and not mix them.
    bool started_ = false;

    // Returns the names in index order, which after weapon_init is the sorted order and not the
    // order of reading.
    std::vector<std::string> class_names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < Num_weapon_types; i++) {
            out.push_back(Weapon_classes[i].name);
        }
        return out;
    }
};

TEST_F(WeaponTableTest, NewClassWithOnlyANameHasEveryDefault)
{
    // The arguments of weapons_tbl are, in order, the primary entries, the secondary entries, the
    // beam entries and the precedence list; those left out add no entries.
    read(weapons_tbl("$Name: Plain\n"));
    ASSERT_EQ(Num_weapon_types, 1);
    const weapon_class_info &w = Weapon_classes[0];
    EXPECT_STREQ(w.name, "Plain");
    // The subtype comes from the section that holds the entry, here the primary one, unless a
    // "$Subtype:" key says otherwise.
    EXPECT_EQ(w.subtype, WEAPON_SUBTYPE_PRIMARY);
    EXPECT_EQ(w.render_type, WEAPON_RENDER_NONE);
    EXPECT_EQ(w.description, nullptr);
    EXPECT_EQ(w.model_num, -1);
    EXPECT_EQ(w.external_model_num, -1);
    EXPECT_EQ(w.target_lod, -1);
    EXPECT_EQ(w.hud_image, -1);
    EXPECT_EQ(w.laser_bitmap, -1);
    EXPECT_EQ(w.laser_bitmap_frames, 1);
    EXPECT_EQ(w.laser_glow, -1);
    EXPECT_FLOAT_EQ(w.laser_length, 10.0f);
    EXPECT_EQ(w.laser_color_1.red, 255);
    EXPECT_EQ(w.laser_color_1.blue, 255);
    EXPECT_EQ(w.laser_color_2.red, 0);
    EXPECT_FLOAT_EQ(w.laser_head_radius, 1.0f);
    EXPECT_FLOAT_EQ(w.max_speed, 10.0f);
    EXPECT_FLOAT_EQ(w.mass, 1.0f);
    EXPECT_FLOAT_EQ(w.fire_wait, 1.0f);
    EXPECT_FLOAT_EQ(w.damage, 0.0f);
    EXPECT_EQ(w.shockwave.damage_type, -1);
    EXPECT_EQ(w.dinky_shockwave.damage_type, -1);
    EXPECT_EQ(w.arm_time, 0);
    EXPECT_FLOAT_EQ(w.armor_factor, 1.0f);
    // -1 in both bounds means that no range was given, so the fixed lifetime of 1 second below
    // applies.
    EXPECT_FLOAT_EQ(w.lifetime_min, -1.0f);
    EXPECT_FLOAT_EQ(w.lifetime_max, -1.0f);
    EXPECT_FLOAT_EQ(w.lifetime, 1.0f);
    EXPECT_EQ(w.flags, 0u);
    EXPECT_EQ(w.flags2, 0u);
    EXPECT_FLOAT_EQ(w.turn_time, 1.0f);
    EXPECT_FLOAT_EQ(w.cargo_size, 1.0f);
    EXPECT_FLOAT_EQ(w.rearm_rate, 1.0f);
    EXPECT_FLOAT_EQ(w.weapon_range, 1000000000.0f);
    EXPECT_EQ(w.spawn_type, -1);
    EXPECT_EQ(w.spawn_count, 0);
    EXPECT_FLOAT_EQ(w.spawn_angle, 180.0f);
    EXPECT_EQ(w.swarm_count, -1);
    EXPECT_EQ(w.lock_pixels_per_sec, 50);
    EXPECT_EQ(w.catchup_pixels_per_sec, 50);
    EXPECT_EQ(w.catchup_penalty, 50);
    EXPECT_FLOAT_EQ(w.fov, 0.0f);
    EXPECT_FLOAT_EQ(w.seeker_strength, 1.0f);
    EXPECT_EQ(w.launch_snd, -1);
    EXPECT_EQ(w.flyby_snd, -1);
    EXPECT_FLOAT_EQ(w.trail.start_width, 1.0f);
    EXPECT_FLOAT_EQ(w.trail.max_life, 1.0f);
    // The stamp stays 0 although max_life is 1.0. It is worked out only when a "$Trail:" block is
    // read; otherwise 1000 / 129 would give 7 here.
    EXPECT_EQ(w.trail.stamp, 0);
    EXPECT_EQ(w.trail.bitmap, -1);
    EXPECT_EQ(w.impact_explosion, -1);
    EXPECT_EQ(w.dinky_impact_explosion, -1);
    EXPECT_FLOAT_EQ(w.dinky_impact_explosion_radius, 1.0f);
    EXPECT_FLOAT_EQ(w.emp_intensity, 300.0f);
    EXPECT_FLOAT_EQ(w.emp_time, 10.0f);
    EXPECT_FLOAT_EQ(w.leech_weapon, 10.0f);
    EXPECT_EQ(w.beam.type, -1);
    EXPECT_FLOAT_EQ(w.beam.life, -1.0f);
    EXPECT_EQ(w.beam.particle_ani, -1);
    EXPECT_FLOAT_EQ(w.beam.miss_factor[4], 0.00001f);
    // No section is in use yet, but all five slots already hold defaults, and these differ by
    // slot: z_add is 4.0 in the first and 0.0 in the last. A section that gives only a width
    // relies on them.
    EXPECT_EQ(w.beam.section_count, 0);
    EXPECT_EQ(w.beam.muzzle_glow_frames, 1);
    EXPECT_EQ(w.beam.shots, 1);
    EXPECT_FLOAT_EQ(w.beam.range, 30000.0f);
    EXPECT_FLOAT_EQ(w.beam.sections[0].z_add, 4.0f);
    EXPECT_FLOAT_EQ(w.beam.sections[4].z_add, 0.0f);
    EXPECT_EQ(w.beam.sections[2].rgba_outer[3], 255);
    EXPECT_EQ(w.beam.sections[2].rgba_inner[3], 0);
    EXPECT_FLOAT_EQ(w.beam.sections[1].flicker, 0.1f);
    EXPECT_EQ(w.tag_level, -1);
    EXPECT_EQ(w.muzzle_flash, -1);
    EXPECT_EQ(w.ssm_index, -1);
    EXPECT_EQ(w.pspew_count, 1);
    EXPECT_EQ(w.pspew_time, 25);
    EXPECT_FLOAT_EQ(w.pspew_vel, 0.4f);
    EXPECT_EQ(w.cscrew_num_fired, 4);
    EXPECT_FLOAT_EQ(w.cscrew_radius, 1.25f);
    EXPECT_EQ(w.cscrew_counter_rotate, 1);
    EXPECT_EQ(w.cscrew_fire_delay, 30);
    EXPECT_EQ(w.decal_burn_time, 1000);
    EXPECT_FLOAT_EQ(w.decal_radius, -1.0f);
    EXPECT_EQ(w.elec_lifetime, 6000);
    EXPECT_EQ(w.elec_randomness, 4000);
    EXPECT_EQ(w.elec_new_style, 0);
    EXPECT_FLOAT_EQ(w.lssm_lock_range, 1000000.0f);
    EXPECT_EQ(w.shots, 1);
    EXPECT_FLOAT_EQ(w.cm_effective_radius, 300.0f);
    EXPECT_EQ(w.swarm_wait, 150);
    EXPECT_FLOAT_EQ(w.submodel_rot_accel, 10.0f);
    EXPECT_EQ(w.damage_type, -1);
    EXPECT_FLOAT_EQ(w.alpha_max, 1.0f);
    EXPECT_EQ(w.ship_collision_hook.override_chunk, -1);
    EXPECT_EQ(w.weapon_collision_hook.hook_chunk, -1);
    // No class carries the countermeasure flag, so there is nothing to choose as the default.
    EXPECT_EQ(Default_countermeasure_class, -1);
    // A bare name is a complete entry: falling back to defaults must not produce a warning.
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(WeaponTableTest, KeysAndTheirConversions)
{
    // The name is written as "@Bolt" but the class is found as "Bolt". Two entries are read in one
    // pass so that keys left out of one can be seen not to pick up values from the other.
    read(weapons_tbl("$Name: @Bolt\n"
                     "+Title: Bolt Cannon\n"
                     "+Description:\nA short\nbolt.\n$end_multi_text\n"
                     "@Laser Color: 300 20 -5\n"
                     "$Velocity: 450\n"
                     "$Fire Wait: 0.3\n"
                     "$Damage: 40\n"
                     "$Damage Type: Kinetic\n"
                     "$Arm time: 1.5\n"
                     "$Inner Radius: 5\n$Outer Radius: 20\n"
                     "$Shockwave Rotation: (90, -90, 450)\n"
                     "$Lifetime: 2\n"
                     "$Rearm Rate: 4\n"
                     "$Flags: ( \"ballistic\" )\n"
                     "$Trail:\n+Max Life: 0.5\n",
                     "$Name: Seeker\n"
                     "$Fire Wait: 0.3\n"
                     "$Damage: 100\n"
                     "$Shockwave damage: 60\n"
                     "$Dinky shockwave:\n+Outer Radius: 7\n"
                     "$Cargo Size: 2\n"
                     "$Homing: YES\n+Type: HEAT\n+View Cone: 120\n"
                     "$Swarm: 4\n+SwarmWait: 0.1\n"
                     "$Muzzleflash: nothing\n"));
    const weapon_class_info &bolt = wc("Bolt");
    EXPECT_STREQ(bolt.title, "Bolt Cannon");
    ASSERT_NE(bolt.description, nullptr);
    // The line break inside the text is kept, while the one before $end_multi_text is dropped.
    EXPECT_STREQ(bolt.description, "A short\nbolt.");
    // Colour parts are clamped to 0..255 and not wrapped: 300 becomes 255, -5 becomes 0, and 20
    // passes unchanged.
    EXPECT_EQ(bolt.laser_color_1.red, 255);
    EXPECT_EQ(bolt.laser_color_1.green, 20);
    EXPECT_EQ(bolt.laser_color_1.blue, 0);
    EXPECT_FLOAT_EQ(bolt.max_speed, 450.0f);
    // Seconds are stored as 16.16 fixed point, so 1.5 becomes 98304.
    EXPECT_EQ(bolt.arm_time, (fix)(1.5 * 65536));
    // A damage type name is registered when it is first met, and the class keeps its index.
    // "Kinetic" is the first name, so it gets 0.
    EXPECT_EQ(bolt.damage_type, 0);
    ASSERT_EQ(Damage_types.size(), 1u);
    EXPECT_STREQ(Damage_types[0].name, "Kinetic");
    // A new class's blast starts with its damage; the dinky one has a quarter.
    EXPECT_FLOAT_EQ(bolt.shockwave.damage, 40.0f);
    EXPECT_FLOAT_EQ(bolt.dinky_shockwave.damage, 10.0f);
    // Without a "$Dinky shockwave:" block the small blast takes the outer radius of the main one.
    // Only the damage is cut to a quarter.
    EXPECT_FLOAT_EQ(bolt.dinky_shockwave.outer_radius, 20.0f);
    // An angle of 90 in the table is stored as pi, so -90 gives -pi and 450 gives 5 pi. All three
    // end up at pi once they are brought into range.
    EXPECT_NEAR(bolt.shockwave.rotation.x, 3.14159265f, 1e-5);
    EXPECT_NEAR(bolt.shockwave.rotation.y, 3.14159265f, 1e-5);  // -pi brought into 0..2 pi
    EXPECT_NEAR(bolt.shockwave.rotation.z, 3.14159265f, 1e-4);  // 5 pi brought into 0..2 pi
    // The table gives rounds per second and the class stores seconds per round: 1 / 4 = 0.25.
    EXPECT_FLOAT_EQ(bolt.rearm_rate, 0.25f);
    EXPECT_EQ(bolt.flags2 & WCF2_BALLISTIC, (uint)WCF2_BALLISTIC);
    // The "$Trail:" block sets this flag by itself; "$Flags:" names only "ballistic".
    EXPECT_EQ(bolt.flags & WCF_TRAIL, (uint)WCF_TRAIL);
    EXPECT_FLOAT_EQ(bolt.trail.max_life, 0.5f);
    // 0.5 seconds is 500 ms, and the integer division drops the remainder: 500 / 129 = 3.
    EXPECT_EQ(bolt.trail.stamp, 500 / 129);

    const weapon_class_info &seeker = wc("Seeker");
    EXPECT_EQ(seeker.subtype, WEAPON_SUBTYPE_SECONDARY);
    EXPECT_FLOAT_EQ(seeker.shockwave.damage, 60.0f);
    // The quarter is taken from the blast damage and not from "$Damage:": 60 / 4 = 15, where 100 /
    // 4 would be 25.
    EXPECT_FLOAT_EQ(seeker.dinky_shockwave.damage, 15.0f);
    EXPECT_FLOAT_EQ(seeker.dinky_shockwave.outer_radius, 7.0f);
    // The mask takes in the aspect bit as well, so the check fails if HEAT sets both kinds of
    // homing.
    EXPECT_EQ(seeker.flags & (WCF_HOMING | WCF_HOMING_HEAT | WCF_HOMING_ASPECT), (uint)(WCF_HOMING | WCF_HOMING_HEAT));
    // "+View Cone:" is the full width of the cone, so the stored cosine is that of half of 120
    // degrees.
    EXPECT_NEAR(seeker.fov, 0.5f, 1e-6);  // cos(60 degrees)
    EXPECT_FLOAT_EQ(seeker.seeker_strength, 1.0f);
    EXPECT_FLOAT_EQ(seeker.free_flight_time, 0.25f);
    EXPECT_EQ(seeker.swarm_count, 4);
    // 0.3 s between shots is no more than 4 x 0.1 s: the wait stays.
    EXPECT_EQ(seeker.swarm_wait, 150);
    EXPECT_FLOAT_EQ(seeker.cargo_size, 2.0f);
    // An effect name that cannot be found leaves both the index and the flag unset, so the flag
    // never stands without a usable index.
    EXPECT_EQ(seeker.muzzle_flash, -1);
    EXPECT_EQ(seeker.flags & WCF_MUZZLE_FLASH, 0u);
}

TEST_F(WeaponTableTest, WarningsOfSingleKeys)
{
    // One class named W per row; the entry text follows its "$Name:" line. Section 0 puts it among
    // the primaries and 1 among the secondaries.
    struct row {
        const char *what;
        const char *entry;
        const char *warning;
        int section;
    };
    // The same key can warn for opposite reasons: "ballistic" on a primary asks for a rearm rate,
    // while on a secondary the flag itself is removed. In the minimum range row the reach is speed
    // times lifetime, 10 x 2 = 20, so a minimum of 30 can never be met.
    const std::vector<row> rows = {
        {"ballistic without rearm rate", "$Flags: ( \"ballistic\" )\n",
         "$Rearm Rate for ballistic primary W not specified.  Defaulting to 100...\n", 0},
        {"rearm rate on a plain primary", "$Rearm Rate: 2\n", "$Rearm Rate specified for non-ballistic primary W\n",
         0},
        {"zero rearm rate", "$Rearm Rate: 0\n$Flags: ( \"ballistic\" )\n",
         "Rearm wait of less than 0 on weapon W; setting to 1", 0},
        {"ballistic secondary", "$Flags: ( \"ballistic\" )\n",
         "Secondary weapon W can't be ballistic.  Removing this flag...\n", 1},
        {"cargo size 0 of a secondary", "$Cargo Size: 0\n", "Cargo size of weapon W cannot be 0.  Setting to 1.\n", 1},
        {"cargo size 0 of a ballistic primary", "$Cargo Size: 0\n$Rearm Rate: 1\n$Flags: ( \"ballistic\" )\n",
         "Cargo size of weapon W cannot be 0.  Setting to 1.\n", 0},
        {"negative lifetime min", "$Lifetime Min: -1\n$Lifetime Max: 3\n",
         "Lifetime min for weapon 'W' cannot be less than 0. Setting to 0.", 0},
        {"lifetime min alone", "$Lifetime Min: 2\n",
         "Lifetime min, but not lifetime max, specified for weapon W. Assuming static lifetime of 2.00 seconds.", 0},
        {"lifetime with bounds", "$Lifetime Min: 1\n$Lifetime Max: 3\n$Lifetime: 5\n",
         "Lifetime min or max specified, but $Lifetime was also specified; min or max will be used.", 0},
        {"min range beyond reach", "$Velocity: 10\n$Lifetime: 2\n+Weapon Min Range: 30\n",
         "Invalid minimum range on weapon W; setting to 0", 0},
        {"flyby on a primary", "$FlyBySnd: -1\n",
         "$FlyBySnd: flag found on W, but is not used with primary weapons; ignoring...", 0},
        {"emp without radius", "$Flags: ( \"EMP\" )\n",
         "Outer blast radius of weapon W is zero - EMP will not work.\nAdd $Outer Radius to weapon table entry.\n", 1},
        {"countermeasure block without the flag", "$Countermeasure:\n+Effective Radius: 50\n",
         "Weapon 'W' has countermeasure information defined, but the \"countermeasure\" flag wasn't found in the "
         "'$Flags:' field.\n",
         1},
        {"old style intensity", "$Electronics:\n+Old Style:\n+Intensity: 2\n",
         "+Intensity may only be used with new style electronics", 1},
        {"old style sensors", "$Electronics:\n+Sensors Multiplier: 2\n",
         "+Sensors multiplier may only be used with new style electronics", 1},
        {"zero alpha", "$Transparent:\n+Alpha: 0\n",
         "WARNING:  Alpha is set to 0 or a negative value for 'W'!  Defaulting to 1.0!", 0},
        {"cycle without range", "$Transparent:\n+Alpha: 0.5\n+Alpha Min: 0.5\n+Alpha Cycle: 0.1\n",
         "WARNING:  Alpha is set to cycle for 'W', but max and min values are the same!", 0},
        {"tag missile fired only at tagged", "$Flags: ( \"tagged only\" )\n$Tag: 2 5.5\n",
         "W is a tag missile, but the target must be tagged to shoot it", 1},
        {"missing laser bitmap", "@Laser Bitmap: nowhere\n",
         "Couldn't open texture 'nowhere'\nreferenced by weapon 'W'\n", 0},
        {"base +nocreate", "+nocreate\n", "+nocreate flag used for weapon in non-modular table", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // weapon_init reads the tables only once per program run, so without this reset the later
        // rows would still see the class of the first.
        reset_weapon_tables_for_next();
        const std::string entry = std::string("$Name: W\n") + r.entry;
        table("weapons.tbl", r.section == 0 ? weapons_tbl(entry) : weapons_tbl("", entry));
        start_or_restart();
        // Two of the rows expect the same cargo size message, so a warning left from the earlier
        // one would make the count 2.
        warnings.clear();
        weapon_init();
        // Exactly one is expected, so a check that runs twice over the same class fails here.
        // Other warnings in the row are tolerated.
        EXPECT_EQ(warnings.count(r.warning), 1) << warnings.joined();
        // Each row only warns: the class is still made, even for "+nocreate" in the base table.
        ASSERT_EQ(Num_weapon_types, 1);
        const weapon_class_info &w = Weapon_classes[0];
        // Holds for every row: a cargo size of 0 is replaced by 1 and never kept.
        EXPECT_NE(w.cargo_size, 0.0f);
        if (r.section == 1) {
            EXPECT_EQ(w.flags2 & WCF2_BALLISTIC, 0u);
        }
    }
}

// The companion of the test above: it checks the values that remain after the warning instead of
// the message.
TEST_F(WeaponTableTest, ValuesLeftByTheWarnings)
{
    read(weapons_tbl("$Name: Ammo\n$Flags: ( \"ballistic\" )\n"
                     "$Name: Ranged\n$Velocity: 10\n$Lifetime: 2\n+Weapon Min Range: 30\n"
                     "$Name: Bounded\n$Lifetime Min: 2\n"
                     "$Name: Glass\n$Transparent:\n+Alpha: 3\n+Alpha Min: -2\n",
                     "$Name: Crate\n$Cargo Size: 0\n"));
    // The fallback is stored as 100 directly and is not inverted, unlike a rate read from the
    // table, where 4 becomes 0.25.
    EXPECT_FLOAT_EQ(wc("Ammo").rearm_rate, 100.0f);
    EXPECT_FLOAT_EQ(wc("Ranged").min_range, 0.0f);
    // A minimum without a maximum becomes the fixed lifetime, and the bound goes back to -1 so
    // that the class no longer counts as having a range.
    EXPECT_FLOAT_EQ(wc("Bounded").lifetime, 2.0f);
    EXPECT_FLOAT_EQ(wc("Bounded").lifetime_min, -1.0f);
    // Alpha values are limited to 0..1 at both ends: 3 becomes 1 and -2 becomes 0.
    EXPECT_FLOAT_EQ(wc("Glass").alpha_max, 1.0f);
    EXPECT_FLOAT_EQ(wc("Glass").alpha_min, 0.0f);
    EXPECT_EQ(wc("Glass").flags2 & WCF2_TRANSPARENT, (uint)WCF2_TRANSPARENT);
    EXPECT_FLOAT_EQ(wc("Crate").cargo_size, 1.0f);
}

TEST_F(WeaponTableTest, AddOnEntryChangesOneValueAndKeepsTheIndex)
{
    // "ALPHA" matches the existing "Alpha" because names are compared without regard to case, so
    // the add-on changes that class instead of making a second one.
    read(weapons_tbl("$Name: Alpha\n$Velocity: 300\n$Damage: 10\n$Name: Beta\n$Damage: 5\n", "", "",
                     "\"Beta\" \"Alpha\""),
         {{"zz-wep.tbm", "#Primary Weapons\n$Name: ALPHA\n$Damage: 99\n#End\n"
                         "#Secondary Weapons\n$Name: Ghost\n+nocreate\n$Damage: 1\n$Name: Gamma\n$Damage: 3\n#End\n"}});
    EXPECT_EQ(cls("Alpha"), 0);
    const weapon_class_info &a = wc("Alpha");
    EXPECT_FLOAT_EQ(a.damage, 99.0f);
    // A key missing from the add-on keeps its earlier value; it does not fall back to the default
    // of 10.
    EXPECT_FLOAT_EQ(a.max_speed, 300.0f);
    // Only a new class takes its blast damage from "$Damage:".
    EXPECT_FLOAT_EQ(a.shockwave.damage, 10.0f);
    // "+nocreate" for an unknown name makes nothing; the next entry is read.
    EXPECT_EQ(weapon_class_lookup_by_name("Ghost"), -1);
    EXPECT_FLOAT_EQ(wc("Gamma").damage, 3.0f);
    // Alpha, Beta and Gamma. Ghost takes up no slot.
    EXPECT_EQ(Num_weapon_types, 3);
    EXPECT_EQ(Modular_tables_loaded, 1);
    // The precedence list of the base table stays and follows the sort.
    ASSERT_EQ(Num_player_weapon_precedence, 2);
    // The list holds class indices in the order written, not names. They have to be right after
    // sorting, so they are compared with a fresh lookup.
    EXPECT_EQ(Player_weapon_precedence[0], cls("Beta"));
    EXPECT_EQ(Player_weapon_precedence[1], cls("Alpha"));
}

TEST_F(WeaponTableTest, AddOnOfAnotherSectionKeepsTheTypeAndPrecedenceIsReplaced)
{
    // The add-on lists Alpha under the secondary weapons although it was created as a primary, and
    // it brings its own precedence list.
    read(weapons_tbl("$Name: Alpha\n", "$Name: Rocket\n", "", "\"Alpha\""),
         {{"a-wep.tbm", "#Secondary Weapons\n$Name: Alpha\n$Damage: 2\n#End\n"
                        "$Player Weapon Precedence: (\"Rocket\" \"Alpha\")\n"}});
    EXPECT_EQ(wc("Alpha").subtype, WEAPON_SUBTYPE_PRIMARY);
    EXPECT_EQ(warnings.count("Type of weapon Alpha entry does not agree with original entry type."), 1);
    // Two entries and not three: the add-on's list takes the place of the base list instead of
    // being appended to it.
    ASSERT_EQ(Num_player_weapon_precedence, 2);
    EXPECT_EQ(Player_weapon_precedence[0], cls("Rocket"));
    EXPECT_EQ(Player_weapon_precedence[1], cls("Alpha"));
}

TEST_F(WeaponTableTest, DuplicateNameInTheBaseTableIsSkipped)
{
    // "alpha" differs from "Alpha" only in case and still counts as a duplicate. The whole second
    // entry is passed over, so reading goes on cleanly at Beta.
    read(weapons_tbl("$Name: Alpha\n$Damage: 1\n$Name: alpha\n$Damage: 2\n$Velocity: 9\n$Name: Beta\n"));
    EXPECT_EQ(Num_weapon_types, 2);
    EXPECT_FLOAT_EQ(wc("Alpha").damage, 1.0f);
    // 10 is the default speed; 9 would mean that keys of the skipped entry had leaked into the
    // first.
    EXPECT_FLOAT_EQ(wc("Alpha").max_speed, 10.0f);
    EXPECT_EQ(cls("Beta"), 1);
    EXPECT_EQ(warnings.count("Weapon name alpha already exists in weapons.tbl.  All weapon names must be unique; "
                             "the second entry has been skipped"),
              1);
}

TEST_F(WeaponTableTest, The201stClassIsRefused)
{
    std::string entries;
    // The names run from W0 to W200, so the 201st is W200. The damage equals the number in the
    // name, which shows below that the last accepted class kept its own data.
    for (int i = 0; i < 201; i++) {
        entries += "$Name: W" + std::to_string(i) + "\n$Damage: " + std::to_string(i) + "\n";
    }
    read(weapons_tbl(entries));
    EXPECT_EQ(Num_weapon_types, MAX_WEAPON_TYPES);
    EXPECT_EQ(weapon_class_lookup_by_name("W200"), -1);
    EXPECT_FLOAT_EQ(wc("W199").damage, 199.0f);
    EXPECT_EQ(warnings.count("Too many weapon classes before 'W200'; maximum is 200, so only the first 200 will be "
                             "used"),
              1);
}

TEST_F(WeaponTableTest, UnknownSubtypeRefusesTheNewClass)
{
    read(weapons_tbl("$Name: Odd\n$Subtype: Sideways\n$Name: Even\n"));
    EXPECT_EQ(warnings.count("Unknown subtype on weapon 'Odd'"), 1);
    EXPECT_TRUE(warnings.contains("Weapon Odd has no known subtype; the class is not created"));
    EXPECT_EQ(Num_weapon_types, 1);
    EXPECT_EQ(weapon_class_lookup_by_name("Odd"), -1);
    // Even gets index 0, so the refused class leaves no gap in the table.
    EXPECT_EQ(cls("Even"), 0);
}

TEST_F(WeaponTableTest, FlagCombinationsAndTheirWarnings)
{
    // Both flag words are compared as a whole, so a bit set by mistake fails the row just as a
    // missing one does.
    struct row {
        const char *flags;
        uint expect_flags;
        uint expect_flags2;
        const char *warning;  // empty: none
        int section;
        const char *extra;  // keys before "$Flags:"
    };
    // Some conflicts are settled and others are only reported. Flak wins over Corkscrew, and Swarm
    // wins over Corkscrew, with the loser's bit cleared. "small only" with "Huge", and "local ssm"
    // without guidance, keep their bits after the warning. A beam pierces shields unless "no
    // pierce shields" is given, and "In tech database" sets a bit in both words.
    const std::vector<row> rows = {
        {"\"Bomb\" \"HUGE\" \"player allowed\"", WCF_BOMB | WCF_HUGE | WCF_PLAYER_ALLOWED, 0, "", 1, ""},
        {"\"In tech database\"", WCF_IN_TECH_DATABASE, WCF2_DEFAULT_IN_TECH_DATABASE, "", 0, ""},
        {"\"beam\"", WCF_BEAM, WCF2_PIERCE_SHIELDS, "", 2, ""},
        {"\"beam\" \"no pierce shields\"", WCF_BEAM, 0, "", 2, ""},
        {"\"Flak\" \"Corkscrew\"", WCF_FLAK, 0,
         "Swarm, Corkscrew, and Flak are mutually exclusive!  Removing Swarm and Corkscrew attributes.\n", 0, ""},
        {"\"Corkscrew\"", WCF_SWARM, 0, "Swarm and Corkscrew are mutually exclusive!  Defaulting to Swarm.\n", 1,
         "$Swarm: 3\n"},
        {"\"local ssm\"", 0, WCF2_LOCAL_SSM, "local ssm must be guided missile: W", 0, ""},
        {"\"small only\" \"Huge\"", WCF_HUGE, WCF2_SMALL_ONLY,
         "\"small only\" and \"huge\" flags are mutually exclusive.\nThey are used together in W\nAI will most "
         "likely not use this weapon",
         1, ""},
        {"\"wobbly\"", 0, 0, "Bogus string in weapon flags: wobbly\n", 0, ""},
        {"\"stream\" \"lockarm\" \"Esuck\" \"cycle\" \"apply no light\"", WCF_STREAM | WCF_LOCKARM | WCF_ENERGY_SUCK,
         WCF2_CYCLE | WCF2_APPLY_NO_LIGHT, "", 0, ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.flags);
        reset_weapon_tables_for_next();
        // The extra keys come before "$Flags:", as in the row that needs a swarm count already
        // read when "Corkscrew" is handled.
        const std::string entry = std::string("$Name: W\n") + r.extra + "$Flags: ( " + r.flags + " )\n";
        table("weapons.tbl", r.section == 0   ? weapons_tbl(entry)
                             : r.section == 1 ? weapons_tbl("", entry)
                                              : weapons_tbl("", "", entry));
        start_or_restart();
        warnings.clear();
        weapon_init();
        ASSERT_EQ(Num_weapon_types, 1);
        EXPECT_EQ(Weapon_classes[0].flags, r.expect_flags);
        EXPECT_EQ(Weapon_classes[0].flags2, r.expect_flags2);
        if (r.warning[0]) {
            EXPECT_EQ(warnings.count(r.warning), 1) << warnings.joined();
        } else {
            // Rows with no expected message must be silent, so a new warning on a valid
            // combination is caught here.
            EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
        }
    }
}

TEST_F(WeaponTableTest, BeamNoWhackAndTooManyFlags)
{
    std::string many;
    // The limit counts names as written, not different flags: 18 repeats of one name fill the
    // list, and "Bomb" is the 19th.
    for (int i = 0; i < 18; i++) {
        many += "\"Puncture\" ";
    }
    many += "\"Bomb\"";
    read(weapons_tbl("$Name: Many\n$Flags: ( " + many + " )\n", "", "$Name: Soft\n$Mass: 5\n$Flags: ( \"beam no whack\" )\n"));
    EXPECT_EQ(wc("Many").flags, (uint)WCF_PUNCTURE);  // the 19th name is dropped
    EXPECT_TRUE(warnings.contains("more than allowed arguments; max is 18")) << warnings.joined();
    // The old flag still acts after its warning: it sets the mass to 0 and overrides the 5 given
    // in the entry.
    EXPECT_FLOAT_EQ(wc("Soft").mass, 0.0f);
    EXPECT_TRUE(warnings.contains("The \"beam no whack\" flag has been deprecated."));
}

TEST_F(WeaponTableTest, SpawnLinks)
{
    // Child stands last, so the links can only be resolved after all entries have been read. The
    // forms differ on purpose: a count after a comma, no count, a tab instead of a space, and no
    // space after the comma.
    read(weapons_tbl("", "$Name: Parent\n$Flags: ( \"Spawn Child, 6\" )\n"
                         "$Name: Ten\n$Flags: ( \"Spawn\tChild\" )\n"
                         "$Name: Loop\n$Flags: ( \"Spawn Loop,2\" )\n"
                         "$Name: Lost\n$Flags: ( \"Spawn Nowhere, 3\" )\n"
                         "$Name: Twice\n$Flags: ( \"Spawn Child\" \"Spawn Parent\" )\n"
                         "$Name: Child\n$Flags: ( \"child\" )\n"));
    // Looked up after weapon_init, because sorting can move classes and a link must hold the final
    // index.
    const int child = cls("Child");
    EXPECT_EQ(wc("Parent").spawn_type, child);
    EXPECT_EQ(wc("Parent").spawn_count, 6);
    EXPECT_NE(wc("Parent").flags & WCF_SPAWN, 0u);
    EXPECT_EQ(wc("Ten").spawn_type, child);
    // 10 is the count used when the flag gives none.
    EXPECT_EQ(wc("Ten").spawn_count, 10);
    // A class that spawns itself is reported, but the link is kept.
    EXPECT_EQ(wc("Loop").spawn_type, cls("Loop"));
    EXPECT_EQ(warnings.count("Weapon Loop spawns itself.  Infinite recursion?\n"), 1);
    // An unresolved name leaves no name index behind to pass for a class.
    EXPECT_EQ(wc("Lost").spawn_type, -1);
    EXPECT_EQ(wc("Lost").flags & WCF_SPAWN, 0u);
    EXPECT_TRUE(warnings.contains("Weapon Lost spawns 'Nowhere'")) << warnings.joined();
    // The first spawn flag wins; the second is reported and ignored.
    EXPECT_EQ(wc("Twice").spawn_type, child);
    EXPECT_EQ(warnings.count("Illegal to have two spawn types for one weapon.\nIgnoring weapon Twice"), 1);
}

TEST_F(WeaponTableTest, ClassesAreSortedIntoGroupsKeepingReadingOrder)
{
    // P3 stands among the secondary entries but calls itself a primary, and P4 and Ray2 come from
    // an add-on. All three must join the group of their subtype and not the place where they were
    // read.
    read(weapons_tbl("$Name: P1\n$Name: BigP\n$Flags: ( \"Big Ship\" )\n$Name: P2\n",
                     "$Name: ChildS\n$Flags: ( \"child\" )\n$Name: S1\n$Name: BigS\n$Flags: ( \"Big Ship\" )\n"
                     "$Name: BigChild\n$Flags: ( \"Big Ship\" \"child\" )\n$Name: S2\n"
                     "$Name: P3\n$Subtype: Primary\n",
                     "$Name: Ray\n"),
         {{"b-wep.tbm", "#Primary Weapons\n$Name: P4\n#End\n#Beam Weapons\n$Name: Ray2\n#End\n"}});
    // The groups are plain primaries, big primaries, beams, plain secondaries, big ones, children,
    // and big children. Within a group the reading order stays, so P4 follows P3 and both come
    // before BigP.
    const std::vector<std::string> expected = {"P1", "P2", "P3", "P4", "BigP", "Ray", "Ray2",
                                               "S1", "S2", "BigS", "ChildS", "BigChild"};
    EXPECT_EQ(class_names(), expected);
}

TEST_F(WeaponTableTest, DefaultCountermeasure)
{
    struct row {
        const char *what;
        std::string text;
        const char *expected;  // null: none
    };
    // In the first row Flare carries the flag and is read before Chaff, yet the first entry of the
    // countermeasures section wins. Only without such a section does the first flagged class
    // become the default.
    const std::vector<row> rows = {
        {"first of the section",
         "#Primary Weapons\n$Name: P\n#End\n#Secondary Weapons\n$Name: Flare\n$Flags: ( \"countermeasure\" )\n#End\n"
         "#Countermeasures\n$Name: Chaff\n$Name: Decoy\n#End\n$Player Weapon Precedence: ()\n",
         "Chaff"},
        {"first flagged class", weapons_tbl("$Name: P\n", "$Name: S\n$Name: Flare\n$Flags: ( \"countermeasure\" )\n"),
         "Flare"},
        {"none", weapons_tbl("$Name: P\n"), nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        reset_weapon_tables_for_next();
        table("weapons.tbl", r.text);
        start_or_restart();
        weapon_init();
        if (r.expected) {
            // The default is an index, so it must match the class's position after sorting.
            EXPECT_EQ(Default_countermeasure_class, cls(r.expected));
            EXPECT_NE(Weapon_classes[Default_countermeasure_class].flags & WCF_COUNTERMEASURE, 0u);
            EXPECT_EQ(Weapon_classes[Default_countermeasure_class].subtype, WEAPON_SUBTYPE_SECONDARY);
        } else {
            EXPECT_EQ(Default_countermeasure_class, -1);
        }
    }
    // This stands after the loop, so it checks the state left by the last row, where no class
    // qualifies.
    EXPECT_STREQ(Default_countermeasure_name, "");
}

TEST_F(WeaponTableTest, CountermeasuresSectionNamesTheDefault)
{
    // The empty precedence list is needed: a base table without one is a fatal error.
    read("#Countermeasures\n$Name: Chaff\n$Name: Decoy\n#End\n$Player Weapon Precedence: ()\n");
    EXPECT_STREQ(Default_countermeasure_name, "Chaff");
    EXPECT_EQ(Default_countermeasure_class, cls("Chaff"));
    // Entries of this section get the flag without a "$Flags:" key, and not only the one chosen as
    // default.
    EXPECT_NE(wc("Decoy").flags & WCF_COUNTERMEASURE, 0u);
}

TEST_F(WeaponTableTest, BeamSectionsByIndex)
{
    // Widths 1 and 2 fill slots 0 and 1. Index 0 then rewrites slot 0 to 10, and index 2, equal to
    // the count, appends 3. Index 4 is past the next free slot and index 3 with "+nocreate" does
    // not exist, so both are refused. Widths 4 and 5 fill slots 3 and 4, and 6 finds no room. The
    // add-on then rewrites slot 1 to 20.
    read(weapons_tbl("", "", "$Name: Ray\n$BeamInfo:\n+Type: 3\n+Miss Factor: 1 2 3 4 5 6\n+Shots: 0\n"
                             "+Range: 900\n"
                             "$Section:\n+Width: 1\n"
                             "$Section:\n+Width: 2\n"
                             "$Section:\n+Index: 0\n+Width: 10\n"
                             "$Section:\n+Index: 2\n+Width: 3\n"
                             "$Section:\n+Index: 4\n+Width: 99\n"
                             "$Section:\n+Index: 3\n+nocreate\n+Width: 98\n"
                             "$Section:\n+Width: 4\n"
                             "$Section:\n+Width: 5\n"
                             "$Section:\n+Width: 6\n",
                     ""),
         {{"r-wep.tbm", "#Beam Weapons\n$Name: Ray\n$BeamInfo:\n$Section:\n+Index: 1\n+nocreate\n+Width: 20\n#End\n"}});
    const beam_params &b = wc("Ray").beam;
    EXPECT_EQ(b.type, 3);
    // The 0 given in the table is raised to 1 with a warning, so a beam of this type has at least
    // one shot.
    EXPECT_EQ(b.shots, 1);
    EXPECT_FLOAT_EQ(b.range, 900.0f);
    EXPECT_FLOAT_EQ(b.miss_factor[0], 1.0f);
    // Six factors are given for five places: the first five are kept in order and the sixth is
    // dropped with a warning.
    EXPECT_FLOAT_EQ(b.miss_factor[4], 5.0f);
    ASSERT_EQ(b.section_count, 5);
    // 98, 99 and 6 are the widths of the refused sections; any of them here would mean that a
    // refused section had still been stored.
    const float widths[] = {10, 20, 3, 4, 5};
    for (int i = 0; i < 5; i++) {
        EXPECT_FLOAT_EQ(b.sections[i].width, widths[i]) << i;
    }
    EXPECT_EQ(warnings.count("Type D beam weapon, 'Ray', has less than one \"+Shots\" specified!  It must be set to "
                             "at least 1!!"),
              1);
    EXPECT_TRUE(warnings.contains("Weapon Ray has more than 5 miss factors")) << warnings.joined();
    EXPECT_EQ(warnings.count("Invalid index for manually-indexed beam section 4 (max 5) on weapon Ray."), 1);
    EXPECT_EQ(warnings.count("Invalid index for manually-indexed beam section 3, and +nocreate specified, on weapon "
                             "Ray"),
              1);
    EXPECT_EQ(warnings.count("Too many beam sections for weapon Ray - max is 5"), 1);
    // Three sections exist when index 4 is met, hence the range 0 to 2. This one bad index gives
    // two different warnings, each once.
    EXPECT_EQ(warnings.count("Invalid +Index value of 4 specified for beam section on weapon 'Ray'; valid values at "
                             "this point are 0 to 2."),
              1);
}

TEST_F(WeaponTableTest, LookupsByName)
{
    read(weapons_tbl("$Name: Laser Mk1\n"));
    EXPECT_EQ(weapon_class_lookup_by_name("laser mk1"), 0);
    EXPECT_EQ(weapon_class_index("LASER MK1"), 0);
    // Case is ignored, but the whole name must match; the beginning of a name finds nothing.
    EXPECT_EQ(weapon_class_lookup_by_name("Laser"), -1);
    // A null name is answered like an unknown one, so callers need not test for it first.
    EXPECT_EQ(weapon_class_lookup_by_name(nullptr), -1);
    EXPECT_EQ(Num_weapon_subtypes, 3);
    EXPECT_STREQ(Weapon_subtype_names[2], "Beam");
}

TEST_F(WeaponTableTest, ReadingRunsOncePerProgramRun)
{
    read(weapons_tbl("$Name: First\n"));
    // The table on disk is replaced, but the second weapon_init leaves the loaded classes alone.
    // This is why the loops over rows have to reset the tables themselves.
    table("weapons.tbl", weapons_tbl("$Name: Second\n"));
    weapon_init();
    EXPECT_EQ(Num_weapon_types, 1);
    EXPECT_STREQ(Weapon_classes[0].name, "First");
}

// The fatal conditions end the program with their message.
TEST_F(WeaponTableTest, FatalErrors)
{
    struct row {
        const char *what;
        std::string text;
        const char *message;
    };
    // Homing switched on without a type is as fatal as an unknown type; the message then shows
    // nothing after the equals sign. The last row has valid entries and fails only because the
    // precedence list is missing.
    const std::vector<row> rows = {
        {"homing type", weapons_tbl("", "$Name: M\n$Homing: YES\n+Type: LASER\n"),
         "Illegal homing type = LASER.\nMust be HEAT or ASPECT.\n"},
        {"no homing type", weapons_tbl("", "$Name: M\n$Homing: YES\n"), "Illegal homing type = .\n"},
        {"seeker strength", weapons_tbl("", "$Name: M\n$Homing: YES\n+Type: ASPECT\n+Seeker Strength: 0\n"),
         "Seeker Strength for missile 'M' must be greater than zero."},
        {"missing precedence", "#Primary Weapons\n$Name: P\n#End\n",
         "Error parsing 'weapons.tbl'\r\nError code = 1.\r\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        table("weapons.tbl", r.text);
        // The error ends the process, so each row runs in a child. Tables and settings changed
        // there are gone with it, which is why this loop needs no reset or restart between rows.
        const testutil::ChildResult result = testutil::run_in_child([&] {
            Cmdline_noparseerrors = 1;
            start();
            weapon_init();
        });
        EXPECT_EQ(result.exit_status, 1);
        // The message is looked for inside the child's error output, so other text around it does
        // not matter.
        EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err;
    }
    // A missing base table is fatal too.
    tree.write("data/tables/other.tbl", "");
    const testutil::ChildResult missing = testutil::run_in_child([&] {
        // The last row left its weapons.tbl on disk. It has to go before start(), or the file
        // layer would still find it.
        std::filesystem::remove(tree.file("data/tables/weapons.tbl"));
        start();
        weapon_init();
    });
    EXPECT_EQ(missing.exit_status, 1);
    // The message names the data root that was searched, so the expected text is put together from
    // this run's own tree.
    EXPECT_NE(missing.err.find("Error: \"weapons.tbl\" not found in the data root (" + tree.game() + ")."),
              std::string::npos)
        << missing.err;
}

}  // namespace
