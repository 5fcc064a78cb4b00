// The ship classes read from "ships.tbl" and its add-on tables: class keys,
// defaults, derived values, add-on rules, banks and flags, limits, lookups,
// the default player ship, fatal paths and over-long input.
#include "ship_fixture.h"

#include "corvessan2/corvessan2.h"
#include "hud/hudshield.h"
#include "model/model_internal.h"
#include "ship/ship_internal.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// One full turn in radians. A rotation time of t seconds stands for a rate of TWO_PI / t radians
// per second, so 4 s gives about 1.5708.
const float TWO_PI = 6.2831853f;

// Adds nothing to the shared fixture. It gives the tests below a suite name of their own, and
// GoogleTest builds a fresh fixture object for each of them.
class ShipTableTest : public shiptest::ShipTest {};

// Names a class and nothing else, so what is read back is what a class holds when its keys are
// left out. The last check holds the parser to silence about that: an absent key is normal and
// brings no warning.
TEST_F(ShipTableTest, NewClassWithOnlyANameHasEveryDefault)
{
    read_ships(classes("$Name: Plain\n"));
    ASSERT_EQ(Num_ship_classes, 1);
    EXPECT_EQ(Ship_tables_loaded, 1);
    const ship_class_info &s = Ship_classes[0];
    EXPECT_STREQ(s.name, "Plain");
    EXPECT_STREQ(s.short_name, "Plain");
    EXPECT_EQ(s.species, 0);
    EXPECT_EQ(s.ship_type, -1);
    // The optional texts are null pointers when absent, while the model file name below is an
    // empty string. Code that asks "was this given?" needs a different test for each kind.
    EXPECT_EQ(s.type_text, nullptr);
    EXPECT_EQ(s.description, nullptr);
    EXPECT_STREQ(s.model_file, "");
    // A class has at least the level at distance 0 even without a "$Detail distance:" key.
    EXPECT_EQ(s.detail_count, 1);
    EXPECT_EQ(s.detail_distances[0], 0);
    EXPECT_EQ(s.model_num, -1);
    EXPECT_EQ(s.target_model_num, -1);
    EXPECT_EQ(s.target_model_lod, -1);
    EXPECT_FLOAT_EQ(s.density, 1.0f);
    // Collision is on from the start and has to be taken away: the flag word "no_collide" in
    // AddOnEntriesChangeClassesInPlace leaves a class without this bit.
    EXPECT_EQ(s.flags, (uint)SCF_COLLIDES);
    EXPECT_EQ(s.flags2, 0u);
    EXPECT_EQ(s.ai_class, 0);
    EXPECT_EQ(s.shockwave_count, 1);
    EXPECT_EQ(s.impact_spew_max, -1);
    EXPECT_EQ(s.damage_spew_max, -1);
    EXPECT_EQ(s.subsystem_count, 0);
    EXPECT_EQ(s.subsystems, nullptr);
    // The next line also asks for a real index, because this comparison alone would pass if both
    // sides were -1.
    EXPECT_EQ(s.countermeasure_type, Default_countermeasure_class);
    EXPECT_GE(s.countermeasure_type, 0);
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        EXPECT_EQ(s.primary_bank_weapons[i], -1);
        EXPECT_EQ(s.primary_bank_capacity[i], 0);
    }
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        EXPECT_EQ(s.secondary_bank_weapons[i], -1);
    }
    EXPECT_FLOAT_EQ(s.max_hull_strength, 100.0f);
    EXPECT_FLOAT_EQ(s.hull_repair_rate, 0.0f);
    // The marker for "not given" lies outside the fractions that the percentage key yields:
    // DerivedValues shows -250 percent held at -1.0, so a strongly negative key does not turn into
    // -2.0.
    EXPECT_FLOAT_EQ(s.subsystem_repair_rate, -2.0f);
    EXPECT_EQ(s.engine_sound, -1);
    EXPECT_FLOAT_EQ(s.closeup_position.z, 0.0f);
    EXPECT_FLOAT_EQ(s.closeup_zoom, 0.5f);
    EXPECT_EQ(s.shield_icon, -1);
    EXPECT_EQ(s.scan_time, 2000);
    EXPECT_EQ(s.shield_color[0], 255);
    EXPECT_EQ(s.shield_color[2], 255);
    EXPECT_EQ(s.afterburner_trail_bitmap, -1);
    EXPECT_FLOAT_EQ(s.afterburner_trail_width, 1.0f);
    EXPECT_FLOAT_EQ(s.afterburner_trail_alpha, 1.0f);
    EXPECT_FLOAT_EQ(s.afterburner_trail_life, 5.0f);
    EXPECT_FLOAT_EQ(s.thruster01_radius_factor, 1.0f);
    EXPECT_FLOAT_EQ(s.thruster03_radius_factor, 1.0f);
    EXPECT_FLOAT_EQ(s.thruster_glow_length_factor, 1.0f);
    EXPECT_EQ(s.max_decals, 300);
    EXPECT_FLOAT_EQ(s.weapon_model_draw_distance, 200.0f);
    EXPECT_EQ(s.armor_type, -1);
    // Derived as 1.5 times the forward (z) velocity when the class is new, and that velocity is 0
    // here. DerivedValues and the add-on test show the same rule with 12 giving 18 and 50 giving
    // 75.
    EXPECT_FLOAT_EQ(s.max_overclock_speed, 0.0f);
    // Species 0 gives its thruster looks: its glow animations, then its
    // secondary glows (it has no tertiary ones).
    EXPECT_STREQ(s.thruster_flame.filename, "Holmar_glow");
    EXPECT_STREQ(s.thruster_flame_afterburner.filename, "Holmar_glow_ab");
    EXPECT_STREQ(s.thruster_glow.filename, "Holmar_sec");
    EXPECT_STREQ(s.thruster_glow_afterburner.filename, "Holmar_sec_ab");
    EXPECT_STREQ(s.thruster_secondary_glow_afterburner.filename, "");
    // Nothing names or marks a default player ship, so the choice falls to the first class in the
    // table, here the sole one.
    EXPECT_STREQ(Default_player_ship, "Plain");
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

// Reads one class with a long run of keys and checks the field behind each. Values such as density
// 2 and scan time 3000 differ from the defaults 1 and 2000, so a key that is skipped shows up as
// its default.
TEST_F(ShipTableTest, EveryKeyGoesIntoItsField)
{
    read_ships(classes("$Name: Full\n"
                       "$Short name: FullS\n"
                       "$Species: Kethra\n"
                       "+Type: Heavy Fighter\n+Maneuverability: Good\n+Armor: Medium\n+Manufacturer: Yard\n"
                       "+Description:\nTwo\nlines\n$end_multi_text\n"
                       "+Tech Description:\nTech text\n$end_multi_text\n"
                       "+Length: 20 m\n+Gun Mounts: 4\n+Missile Banks: 2\n"
                       "$TOF file: full.tof\n$TOF target file: full_t.tof\n$TOF target LOD: 2\n"
                       "$Detail distance: ( 0, 100, 400 )\n"
                       "$ND: 10 20 30\n$ND: 40 50 60\n"
                       "$Show damage: YES\n"
                       "$Impact Spew:\n+Max particles: 7\n$Damage Spew:\n+Max particles: 9\n"
                       "$Density: 2\n$Damp: 0.2\n$Rotdamp: 0.4\n"
                       "$Max Velocity: 1.0, 2.0, 80.0\n$Rotation Time: 2.0, 4.0, 8.0\n"
                       "$Rear Velocity: 11\n$Forward accel: 1.5\n$Forward decel: 1.25\n$Slide accel: 0.5\n"
                       "$Slide decel: 0.75\n$Glide: YES\n"
                       "$Warpin type: KESH\n$Warpin speed: 300\n$Warpin time: 2.5\n$Warpin radius: 40\n"
                       "$Warpin animation: warp_in\n"
                       "$Warpout type: vosk\n$Warpout speed: 200\n$Warpout time: 1.25\n$Warpout radius: 30\n"
                       "$Warpout animation: warp_out\n$Player warpout speed: 150\n"
                       "$Expl inner rad: 10\n$Expl outer rad: 20\n$Expl damage: 30\n$Expl blast: 40\n"
                       "$Expl Propagates: YES\n$Shockwave Damage Type: Blast\n$Shockwave Speed: 50\n"
                       "$Shockwave Count: 3\n$Shockwave model: shock.tof\n$Shockwave name: Ring\n"
                       "$Weapon Model Draw Distance: 300\n"
                       "$Shields: 500\n$Shield Color: 1 2 3\n$Power Output: 4.5\n$Max Oclk Speed: 99\n"
                       "$Max Weapon Eng: 150\n$Hitpoints: 400\n$Hull Repair Rate: 5\n$Subsystem Repair Rate: 10\n"
                       "$Armor Type: Plated Heavy Extra\n"
                       "$AI Class: Ace\n"
                       "$Afterburner: YES\n+Aburn Max Vel: 0, 0, 160\n+Aburn For accel: 0.6\n+Aburn Fuel: 300\n"
                       "+Aburn Burn Rate: 50\n+Aburn Rec Rate: 25\n"
                       "$Trails:\n+Width: 2\n+Alpha: 0.5\n+Life: 3\n"
                       "$Countermeasure type: Chaff\n$Countermeasures: 12\n$Scan time: 3000\n"
                       "$Closeup_pos: 1, 2, -30\n$Closeup_zoom: 0.7\n$Topdown offset: 0, 50, 0\n"
                       "$Shield_icon: shieldicon01\n$Ship_icon: icon01\n$Ship_anim: anim01\n"
                       "$Ship_overhead: over01\n$Score: 17\n"
                       "$Thruster Bitmap 1: flame1\n$Thruster Bitmap 1a: flame1a\n"
                       "$Thruster01 Radius factor: 1.5\n"
                       "$Thruster Bitmap 2: glow2\n$Thruster Bitmap 2a: none\n$Thruster02 Radius factor: 2.5\n"
                       "$Thruster02 Length factor: 3.5\n"
                       "$Thruster Bitmap 3: glow3\n$Thruster Bitmap 3a: glow3a\n$Thruster03 Radius factor: 4.5\n"
                       "$max decals: 77\n"));
    const ship_class_info &s = sc("Full");
    EXPECT_STREQ(s.short_name, "FullS");
    // Third entry of the species list. The choice matters further down: looks that the class does
    // not name itself are taken from this species, not from species 0.
    EXPECT_EQ(s.species, 2);
    EXPECT_STREQ(s.type_text, "Heavy Fighter");
    EXPECT_STREQ(s.maneuverability_text, "Good");
    EXPECT_STREQ(s.armor_text, "Medium");
    EXPECT_STREQ(s.manufacturer_text, "Yard");
    // The line break inside the text is kept, while the break before "$end_multi_text" and the end
    // mark itself are dropped.
    EXPECT_STREQ(s.description, "Two\nlines");
    EXPECT_STREQ(s.tech_description, "Tech text");
    // Lengths, gun mounts and missile banks are display texts, kept as written with their units.
    // They are not turned into numbers.
    EXPECT_STREQ(s.length_text, "20 m");
    EXPECT_STREQ(s.gun_mounts_text, "4");
    EXPECT_STREQ(s.missile_banks_text, "2");
    EXPECT_STREQ(s.model_file, "full.tof");
    EXPECT_STREQ(s.target_model_file, "full_t.tof");
    EXPECT_EQ(s.target_model_lod, 2);
    EXPECT_EQ(s.detail_count, 3);
    EXPECT_EQ(s.detail_distances[2], 400);
    // Repeated "$ND:" lines add up: each one makes a new colour record instead of replacing the
    // one before.
    ASSERT_EQ(s.nondarkening_count, 2);
    EXPECT_EQ(s.nondarkening_colors[1][0], 40);
    EXPECT_EQ(s.nondarkening_colors[1][2], 60);
    EXPECT_EQ(s.impact_spew_max, 7);
    EXPECT_EQ(s.damage_spew_max, 9);
    EXPECT_FLOAT_EQ(s.density, 2.0f);
    EXPECT_FLOAT_EQ(s.damp, 0.2f);
    EXPECT_FLOAT_EQ(s.rotdamp, 0.4f);
    EXPECT_FLOAT_EQ(s.max_velocity.z, 80.0f);
    EXPECT_FLOAT_EQ(s.max_rear_velocity, 11.0f);
    EXPECT_FLOAT_EQ(s.forward_accel, 1.5f);
    EXPECT_FLOAT_EQ(s.forward_decel, 1.25f);
    EXPECT_FLOAT_EQ(s.slide_accel, 0.5f);
    EXPECT_FLOAT_EQ(s.slide_decel, 0.75f);
    EXPECT_EQ(s.can_glide, 1);
    // Two different type words, "KESH" here and "vosk" for the way out, lead to the same sweeper
    // effect.
    EXPECT_EQ(s.warpin_type, WT_SWEEPER);
    EXPECT_EQ(s.warpout_type, WT_SWEEPER);
    EXPECT_FLOAT_EQ(s.warpin_speed, 300.0f);
    // Warp times are written in seconds and stored as whole milliseconds: 2.5 becomes 2500, and
    // 1.25 below becomes 1250.
    EXPECT_EQ(s.warpin_time, 2500);
    EXPECT_FLOAT_EQ(s.warpin_radius, 40.0f);
    EXPECT_STREQ(s.warpin_anim, "warp_in");
    EXPECT_FLOAT_EQ(s.warpout_speed, 200.0f);
    EXPECT_EQ(s.warpout_time, 1250);
    EXPECT_FLOAT_EQ(s.warpout_radius, 30.0f);
    EXPECT_STREQ(s.warpout_anim, "warp_out");
    EXPECT_FLOAT_EQ(s.player_warpout_speed, 150.0f);
    EXPECT_FLOAT_EQ(s.shockwave.inner_radius, 10.0f);
    EXPECT_FLOAT_EQ(s.shockwave.outer_radius, 20.0f);
    EXPECT_FLOAT_EQ(s.shockwave.damage, 30.0f);
    EXPECT_FLOAT_EQ(s.shockwave.blast, 40.0f);
    EXPECT_EQ(s.explosion_propagates, 1);
    // ship_damage_type_add gives back the index of a name that is already known, so calling it
    // here reads the number the parser got for "Blast".
    EXPECT_EQ(s.shockwave.damage_type, ship_damage_type_add("Blast"));
    EXPECT_FLOAT_EQ(s.shockwave.speed, 50.0f);
    EXPECT_EQ(s.shockwave_count, 3);
    EXPECT_STREQ(s.shockwave.model_name, "shock.tof");
    EXPECT_STREQ(s.shockwave.name, "Ring");
    EXPECT_FLOAT_EQ(s.weapon_model_draw_distance, 300.0f);
    EXPECT_FLOAT_EQ(s.max_shield_strength, 500.0f);
    EXPECT_EQ(s.shield_color[0], 1);
    EXPECT_EQ(s.shield_color[2], 3);
    EXPECT_FLOAT_EQ(s.power_output, 4.5f);
    EXPECT_FLOAT_EQ(s.max_overclock_speed, 99.0f);
    EXPECT_FLOAT_EQ(s.max_weapon_energy, 150.0f);
    EXPECT_FLOAT_EQ(s.max_hull_strength, 400.0f);
    // Repair rates are written in percent and stored as fractions: 5 becomes 0.05, and 10 on the
    // next line becomes 0.1.
    EXPECT_FLOAT_EQ(s.hull_repair_rate, 0.05f);
    EXPECT_FLOAT_EQ(s.subsystem_repair_rate, 0.1f);
    // The first armour whose whole name starts the text.
    EXPECT_EQ(s.armor_type, 0);
    EXPECT_EQ(s.ai_class, 3);
    // "$Afterburner: YES" has no field of its own but sets a bit in the class flags. The "+Aburn"
    // keys after it fill the separate fields checked below.
    EXPECT_TRUE(s.flags & SCF_AFTERBURNER);
    EXPECT_FLOAT_EQ(s.afterburner_max_velocity.z, 160.0f);
    EXPECT_FLOAT_EQ(s.afterburner_forward_accel, 0.6f);
    EXPECT_FLOAT_EQ(s.afterburner_fuel, 300.0f);
    EXPECT_FLOAT_EQ(s.afterburner_burn_rate, 50.0f);
    EXPECT_FLOAT_EQ(s.afterburner_recover_rate, 25.0f);
    EXPECT_FLOAT_EQ(s.afterburner_trail_width, 2.0f);
    EXPECT_FLOAT_EQ(s.afterburner_trail_alpha, 0.5f);
    EXPECT_FLOAT_EQ(s.afterburner_trail_life, 3.0f);
    EXPECT_EQ(s.countermeasure_type, weapon("Chaff"));
    EXPECT_EQ(s.countermeasure_count, 12);
    EXPECT_EQ(s.scan_time, 3000);
    EXPECT_FLOAT_EQ(s.closeup_position.z, -30.0f);
    EXPECT_FLOAT_EQ(s.closeup_zoom, 0.7f);
    // A separate marker records that the key was present, since an offset of 0, 0, 0 would
    // otherwise look the same as no offset.
    EXPECT_EQ(s.has_topdown_offset, 1);
    EXPECT_FLOAT_EQ(s.topdown_offset.y, 50.0f);
    // The shield icon is turned into an index while parsing, so the test asks for a valid one. The
    // ship icon, animation and overhead picture stay as file names.
    EXPECT_GE(s.shield_icon, 0);
    EXPECT_STREQ(s.ship_icon, "icon01");
    EXPECT_STREQ(s.ship_anim, "anim01");
    EXPECT_STREQ(s.ship_overhead, "over01");
    EXPECT_EQ(s.score, 17);
    // Key numbers and field names run one step apart: bitmap 1 fills thruster_flame, bitmap 2
    // thruster_glow and bitmap 3 thruster_secondary_glow. The "a" form of each key goes to the
    // matching afterburner field.
    EXPECT_STREQ(s.thruster_flame.filename, "flame1");
    EXPECT_STREQ(s.thruster_flame_afterburner.filename, "flame1a");
    EXPECT_FLOAT_EQ(s.thruster01_radius_factor, 1.5f);
    EXPECT_STREQ(s.thruster_glow.filename, "glow2");
    // "none" keeps the species' look.
    EXPECT_STREQ(s.thruster_glow_afterburner.filename, "Kethra_sec_ab");
    EXPECT_FLOAT_EQ(s.thruster02_radius_factor, 2.5f);
    EXPECT_FLOAT_EQ(s.thruster_glow_length_factor, 3.5f);
    EXPECT_STREQ(s.thruster_secondary_glow.filename, "glow3");
    EXPECT_STREQ(s.thruster_secondary_glow_afterburner.filename, "glow3a");
    EXPECT_FLOAT_EQ(s.thruster03_radius_factor, 4.5f);
    EXPECT_EQ(s.max_decals, 77);
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

// Covers values that are computed or corrected, not copied. The second class is there to show a
// negative repair rate that stays within its limit.
TEST_F(ShipTableTest, DerivedValues)
{
    read_ships(classes("$Name: Heavy  Fighter X\n"
                       "$Max Velocity: 3.0, 4.0, 12.0\n$Rotation Time: 2.0, 4.0, 5.0\n"
                       "$Hitpoints: -5\n$Hull Repair Rate: 250\n$Subsystem Repair Rate: -250\n"
                       "$Name: Second\n$Hull Repair Rate: -50\n"));
    const ship_class_info &s = sc("Heavy  Fighter X");
    // Without a "$Short name:" key the short name is the full name with its spaces removed. The
    // full name keeps both spaces in a row, which is why the lookup above needs them too.
    EXPECT_STREQ(s.short_name, "HeavyFighterX");
    // Length of the whole velocity vector: 3 x 3 + 4 x 4 + 12 x 12 = 169, whose root is 13. A
    // class that slides fast therefore has a higher top speed than its forward value.
    EXPECT_FLOAT_EQ(s.max_speed, 13.0f);
    // Mean of the x and y times alone: (2 + 4) / 2 = 3. The z time of 5 does not count; with it
    // the mean would be 3.67.
    EXPECT_FLOAT_EQ(s.mean_rotation_time, 3.0f);
    EXPECT_FLOAT_EQ(s.max_rotation_velocity.x, TWO_PI / 2.0f);
    EXPECT_FLOAT_EQ(s.max_rotation_velocity.y, TWO_PI / 4.0f);
    EXPECT_FLOAT_EQ(s.max_rotation_velocity.z, TWO_PI / 5.0f);
    // 1.5 times the forward velocity of 12, not of the vector length 13, which would give 19.5.
    EXPECT_FLOAT_EQ(s.max_overclock_speed, 18.0f);
    // The table asks for -5. A negative hull is replaced by the default of 100, with the warning
    // counted at the end of the test.
    EXPECT_FLOAT_EQ(s.max_hull_strength, 100.0f);
    // 250 percent is held at 1.0. The next two lines show the other side: -250 percent is held at
    // -1.0, while -50 percent passes as -0.5.
    EXPECT_FLOAT_EQ(s.hull_repair_rate, 1.0f);
    EXPECT_FLOAT_EQ(s.subsystem_repair_rate, -1.0f);
    EXPECT_FLOAT_EQ(sc("Second").hull_repair_rate, -0.5f);
    EXPECT_EQ(warnings.count("Max hull strength on ship Heavy  Fighter X cannot be less than 0.  Defaulting to "
                             "100.\n"),
              1)
        << warnings.joined();
}

// Puts all the refused keys into one class, so it also shows that the parser goes on with the next
// key after each refusal.
TEST_F(ShipTableTest, WarpKeysRefuseZeroWithTheirWarnings)
{
    // One table line and the warning it has to cause.
    struct row {
        const char *keys;
        const char *warning;
    };
    // The times are tested after the change to whole milliseconds: 0.0004 s is 0.4 ms, which
    // becomes 0 and is refused just like a written 0.
    const row rows[] = {
        {"$Warpin type: Spiral\n", "Invalid warpin type 'Spiral' specified for ship 'W'"},
        {"$Warpin speed: 0\n", "Warp-in speed specified as 0 on ship 'W'; value ignored"},
        {"$Warpin time: 0.0004\n", "Warp-in time specified as 0 or less on ship 'W'; value ignored"},
        {"$Warpin radius: -1\n", "Warp-in radius specified as 0 or less on ship 'W'; value ignored"},
        {"$Warpout type: Spiral\n", "Invalid warpout type 'Spiral' specified for ship 'W'"},
        {"$Warpout speed: 0\n", "Warp-out speed specified as 0 on ship 'W'; value ignored"},
        {"$Warpout time: 0\n", "Warp-out time specified as 0 or less on ship 'W'; value ignored"},
        {"$Warpout radius: 0\n", "Warp-out radius specified as 0 or less on ship 'W'; value ignored"},
        {"$Player warpout speed: 0\n", "Player warp-out speed cannot be 0; value ignored."},
    };
    std::string entries;
    for (const row &r : rows) {
        entries += r.keys;
    }
    read_ships(classes("$Name: W\n" + entries));
    for (const row &r : rows) {
        // Exactly one hit each, so no key warns twice and no key sets off the warning of another.
        EXPECT_EQ(warnings.count(r.warning), 1) << r.warning << "\n" << warnings.joined();
    }
    const ship_class_info &s = sc("W");
    // A refused value leaves the field at its default instead of being stored or pulled to a
    // limit: the radius of -1 leaves 0, not -1.
    EXPECT_EQ(s.warpin_type, WT_DEFAULT);
    EXPECT_EQ(s.warpin_time, 0);
    EXPECT_FLOAT_EQ(s.warpin_speed, 0.0f);
    EXPECT_FLOAT_EQ(s.warpin_radius, 0.0f);
    EXPECT_FLOAT_EQ(s.player_warpout_speed, 0.0f);
}

// An add-on table is read after the main one and meets each name in one of three ways: a known
// name is changed, an unknown one is created, and an unknown one with "+nocreate" is dropped.
TEST_F(ShipTableTest, AddOnEntriesChangeClassesInPlace)
{
    read_ships(classes("$Name: Base\n$Max Velocity: 0, 0, 50\n$Shields: 100\n"
                       "$Flags: ( \"fighter\" \"stealth\" )\n"
                       "$Name: Other\n"),
               {{"a-shp.tbm", classes("$Name: Base\n$Max Velocity: 0, 0, 70\n"
                                      "$Name: Other\n$Flags: ( \"bomber\" \"no_collide\" )\n"
                                      "$Name: Ghost\n+nocreate\n$Shields: 1\n"
                                      "$Name: Fresh\n$Shields: 2\n")}});
    // Base, Other and Fresh. Ghost takes no slot.
    ASSERT_EQ(Num_ship_classes, 3);
    const ship_class_info &base = sc("Base");
    EXPECT_FLOAT_EQ(base.max_velocity.z, 70.0f);
    // The top speed is worked out again when an add-on changes the velocity. Left alone it would
    // still say 50.
    EXPECT_FLOAT_EQ(base.max_speed, 70.0f);
    // A key that the add-on does not repeat keeps its value from the main table. The flags on the
    // next line follow the same rule.
    EXPECT_FLOAT_EQ(base.max_shield_strength, 100.0f);
    EXPECT_EQ(base.flags, (uint)(SCF_COLLIDES | SCF_FIGHTER | SCF_STEALTH));
    // Its overclock speed was set when it was new and stays.
    EXPECT_FLOAT_EQ(base.max_overclock_speed, 75.0f);
    // Exact equality matters here: "no_collide" has removed the SCF_COLLIDES bit that the class
    // got when it was made, so just the bomber bit is left.
    EXPECT_EQ(sc("Other").flags, (uint)SCF_BOMBER);
    EXPECT_EQ(ship_class_lookup_by_name("Ghost"), -1);
    // Ghost's "$Shields: 1" is read past and dropped with its class. It does not spill over into
    // the entry that follows.
    EXPECT_FLOAT_EQ(sc("Fresh").max_shield_strength, 2.0f);
    // Set by reading an add-on table. The next test has none and expects 0.
    EXPECT_EQ(Modular_tables_loaded, 1);
}

TEST_F(ShipTableTest, DuplicatesAndNocreateInTheMainTable)
{
    read_ships(classes("$Name: Twin\n$Shields: 1\n$Name: Twin\n$Shields: 2\n$Name: Lone\n+nocreate\n$Shields: 3\n"));
    ASSERT_EQ(Num_ship_classes, 2);
    // The first entry wins in the main table. The second Twin is reported and its keys are thrown
    // away, so 1 stays. In an add-on table the same repeat would be a change to the class.
    EXPECT_FLOAT_EQ(sc("Twin").max_shield_strength, 1.0f);
    // "+nocreate" has no effect here beyond its warning: the class is made and its keys are read.
    EXPECT_FLOAT_EQ(sc("Lone").max_shield_strength, 3.0f);
    EXPECT_EQ(warnings.count("Error:  Ship name Twin already exists in ships.tbl.  All ship class names must be "
                             "unique."),
              1)
        << warnings.joined();
    EXPECT_EQ(warnings.count("+nocreate flag used for ship in non-modular table"), 1);
    EXPECT_EQ(Modular_tables_loaded, 0);
}

TEST_F(ShipTableTest, AtSignIsDroppedFromTheName)
{
    read_ships(classes("$Name: @Hidden\n"));
    EXPECT_STREQ(Ship_classes[0].name, "Hidden");
}

// Sets the three cases side by side: energy weapons with a capacity, a ballistic weapon without
// one, and a ballistic weapon with one.
TEST_F(ShipTableTest, PrimaryCapacityCheckBothWays)
{
    read_ships(classes("$Name: Lasers\n$Allowed PBanks: ( \"Laser A\" )\n"
                       "$Default PBanks: ( \"Laser A\" \"Laser B\" )\n$PBank Capacity: ( 5 )\n"
                       "$Name: Slugs\n$Allowed PBanks: ( \"Slug Gun\" )\n$Default PBanks: ( \"Slug Gun\" )\n"
                       "$Name: Filled\n$Allowed PBanks: ( \"Slug Gun\" )\n$Default PBanks: ( \"Slug Gun\" )\n"
                       "$PBank Capacity: ( 300 )\n"));
    const ship_class_info &lasers = sc("Lasers");
    // Both default weapons are taken although the allowed list names just Laser A. The allowed
    // list does not filter the defaults.
    EXPECT_EQ(lasers.primary_bank_count, 2);
    EXPECT_EQ(lasers.primary_bank_weapons[1], weapon("Laser B"));
    EXPECT_FALSE(lasers.flags & SCF_BALLISTIC_PRIMARIES);
    // The table gave 5. A class without ballistic weapons keeps no capacities, so it is set back
    // to 0.
    EXPECT_EQ(lasers.primary_bank_capacity[0], 0);
    // One capacity for two banks brings this warning, and the reset below brings a second one: the
    // two checks are independent.
    EXPECT_TRUE(warnings.contains("Primary bank capacities have not been completely specified for ship class "
                                  "Lasers... fix this!!"));
    EXPECT_TRUE(warnings.contains("Pbank capacity specified for non-ballistic-primary-enabled ship Lasers.\n"
                                  "Resetting capacities to 0.\n"));
    const ship_class_info &slugs = sc("Slugs");
    // No flag word in the table asks for this. The bit follows from Slug Gun being a ballistic
    // weapon.
    EXPECT_TRUE(slugs.flags & SCF_BALLISTIC_PRIMARIES);
    // The fallback of 1 goes into each slot of the array, not just into the one bank that this
    // class uses.
    for (int b = 0; b < MAX_SHIP_PRIMARY_BANKS; b++) {
        EXPECT_EQ(slugs.primary_bank_capacity[b], 1);
    }
    EXPECT_TRUE(warnings.contains("Pbank capacity not specified for ballistic-primary-enabled ship Slugs.\n"
                                  "Defaulting to capacity of 1 per bank.\n"));
    EXPECT_EQ(sc("Filled").primary_bank_capacity[0], 300);
    // Both ballistic warnings name their class as "ship X", so this text would match either of
    // them.
    EXPECT_FALSE(warnings.contains("ship Filled"));
}

// One list in brackets speaks for the class as a whole, while two or more speak for one bank each,
// in order. Lists beyond the number of banks are dropped with a warning.
TEST_F(ShipTableTest, AllowedWeaponsWithOneAndSeveralLists)
{
    read_ships(classes("$Name: One\n$Allowed PBanks: ( \"Laser A\" \"Laser B\" )\n"
                       "$Name: Two\n$Allowed PBanks: ( \"Laser A\" ) ( \"Laser B\" )\n"
                       "$Allowed Dogfight PBanks: ( \"Slug Gun\" )\n"
                       "$Allowed SBanks: ( \"Missile A\" ) ( \"Missile B\" ) ( \"Missile A\" ) ( \"Missile B\" ) "
                       "( \"Missile A\" )\n"
                       "$Name: Four\n$Allowed PBanks: ( \"Laser A\" ) ( \"Laser A\" ) ( \"Laser A\" ) "
                       "( \"Laser B\" )\n"));
    const int la = weapon("Laser A"), lb = weapon("Laser B"), slug = weapon("Slug Gun");
    const int ma = weapon("Missile A"), mb = weapon("Missile B");
    const ship_class_info &one = sc("One");
    EXPECT_EQ(one.allowed_weapons[la], REGULAR_WEAPON);
    EXPECT_EQ(one.allowed_weapons[lb], REGULAR_WEAPON);
    // Even a single list is noted for bank 0. It has no limiting effect as long as the bank is not
    // marked as restricted, which the loop below checks.
    EXPECT_EQ(one.bank_allowed_weapons[0][lb], REGULAR_WEAPON);
    for (int b = 0; b < MAX_SHIP_BANKS; b++) {
        EXPECT_EQ(one.bank_restricted[b], 0) << b;
    }
    const ship_class_info &two = sc("Two");
    EXPECT_EQ(two.bank_restricted[0], REGULAR_WEAPON);
    EXPECT_EQ(two.bank_restricted[1], REGULAR_WEAPON);
    // Two lists restrict banks 0 and 1. Bank 2 got no list of its own and stays open.
    EXPECT_EQ(two.bank_restricted[2], 0);
    EXPECT_EQ(two.bank_allowed_weapons[1][lb], REGULAR_WEAPON);
    // Laser B is in the second list, so it belongs to bank 1 and not to bank 0.
    EXPECT_EQ(two.bank_allowed_weapons[0][lb], 0);
    // The single dogfight list restricts nothing but allows its weapon, and a
    // ballistic weapon in a primary table marks the class.
    EXPECT_EQ(two.allowed_weapons[slug], DOGFIGHT_WEAPON);
    EXPECT_TRUE(two.flags & SCF_BALLISTIC_PRIMARIES);
    // Secondary banks follow the three primary ones in the same array, so the four accepted lists
    // fill indexes 3 to 6.
    EXPECT_EQ(two.bank_restricted[3], REGULAR_WEAPON);
    EXPECT_EQ(two.bank_restricted[6], REGULAR_WEAPON);
    // Index 6 is the fourth secondary list, the one with Missile B. Had the fifth list overwritten
    // it, Missile A would stand here instead.
    EXPECT_EQ(two.bank_allowed_weapons[6][mb], REGULAR_WEAPON);
    EXPECT_EQ(two.allowed_weapons[ma], REGULAR_WEAPON);
    EXPECT_TRUE(warnings.contains("$Allowed SBanks: bank-specific loadout for Two exceeds permissible number of "
                                  "secondary banks.  Ignoring the rest..."))
        << warnings.joined();
    const ship_class_info &four = sc("Four");
    // Laser B appears in the fourth list alone, one more than the three primary banks. A dropped
    // list leaves no mark in the table for the whole class either.
    EXPECT_EQ(four.allowed_weapons[lb], 0);
    EXPECT_TRUE(warnings.contains("$Allowed PBanks: bank-specific loadout for Four exceeds permissible number of "
                                  "primary banks.  Ignoring the rest..."));
}

// Unlike "$Flags:", whose words are set anew by an add-on, the allowed weapons of an add-on are
// added to those already there. An add-on can widen the choice this way but does not narrow it.
TEST_F(ShipTableTest, AllowedWeaponsAccumulateOverAddOns)
{
    read_ships(classes("$Name: Acc\n$Allowed PBanks: ( \"Laser A\" )\n"),
               {{"b-shp.tbm", classes("$Name: Acc\n$Allowed PBanks: ( \"Laser B\" )\n")}});
    const ship_class_info &s = sc("Acc");
    EXPECT_EQ(s.allowed_weapons[weapon("Laser A")], REGULAR_WEAPON);
    EXPECT_EQ(s.allowed_weapons[weapon("Laser B")], REGULAR_WEAPON);
}

TEST_F(ShipTableTest, SecondaryBanksNeedCapacitiesAndWeapons)
{
    read_ships(classes("$Name: Sec\n$Default SBanks: ( \"Missile A\" \"Nothing\" )\n$SBank Capacity: ( 10 )\n"));
    const ship_class_info &s = sc("Sec");
    // The unknown weapon still takes up a bank: it is counted and stored as -1. Code that walks
    // the banks has to expect -1 below the count.
    EXPECT_EQ(s.secondary_bank_count, 2);
    EXPECT_EQ(s.secondary_bank_weapons[0], weapon("Missile A"));
    EXPECT_EQ(s.secondary_bank_weapons[1], -1);
    EXPECT_EQ(s.secondary_bank_capacity[0], 10);
    // One empty bank is enough for this message, even though bank 0 holds Missile A.
    EXPECT_EQ(warnings.count("Sec has no secondary weapons, this cannot be!"), 1) << warnings.joined();
    EXPECT_EQ(warnings.count("Secondary bank capacities have not been completely specified for ship class Sec... "
                             "fix this!!"),
              1);
}

// Flag words do up to three jobs: they set bits in flags, set bits in flags2, and choose the ship
// type. Each class here shows a different mix.
TEST_F(ShipTableTest, FlagsWithTypeWordsAliasesAndUnknownWords)
{
    read_ships(classes("$Name: Gun\n$Flags: ( \"sentrygun\" \"cargo\" )\n"
                       "$Name: Sup\n$Flags: ( \"repair_rearm\" \"in tech database\" )\n"
                       "$Name: Cap\n$Flags: ( \"supercap\" \"capital\" \"gun convergence\" \"Flash\" )\n"
                       "$Name: Odd\n$Flags: ( \"wobbly\" \"ballistic primaries\" \"no type\" )\n"
                       "$Name: Multi\n$Flags: ( \"in tech database multi\" )\n"));
    const ship_class_info &gun = sc("Gun");
    // Both type words leave their bit in the flags, but the ship type on the next line comes from
    // the first of them.
    EXPECT_EQ(gun.flags, (uint)(SCF_COLLIDES | SCF_SENTRYGUN | SCF_CARGO));
    EXPECT_EQ(gun.ship_type, ship_type_lookup("sentry gun"));
    const ship_class_info &sup = sc("Sup");
    EXPECT_EQ(sup.ship_type, ship_type_lookup("support"));
    EXPECT_TRUE(sup.flags & SCF_SUPPORT);
    // One word, "in tech database", sets the single and the multiplayer bit, and sets both again
    // in flags2. The class Multi at the end shows that the longer word sets the multiplayer bit
    // alone.
    EXPECT_TRUE(sup.flags & SCF_IN_TECH_DATABASE);
    EXPECT_TRUE(sup.flags & SCF_IN_TECH_DATABASE_MULTI);
    EXPECT_EQ(sup.flags2, (uint)(SCF2_IN_TECH_DATABASE | SCF2_IN_TECH_DATABASE_MULTI));
    EXPECT_EQ(sup.max_decals, 50);
    const ship_class_info &cap = sc("Cap");
    // The first type word wins.
    EXPECT_EQ(cap.ship_type, ship_type_lookup("super cap"));
    EXPECT_EQ(cap.flags2, (uint)(SCF2_GUN_CONVERGENCE | SCF2_FLASH));
    EXPECT_EQ(cap.max_decals, 300);
    const ship_class_info &odd = sc("Odd");
    // "ballistic primaries" sets no bit and merely warns, since the flag is now derived from the
    // weapons. "no type" sets its bit and leaves the ship type at -1.
    EXPECT_EQ(odd.flags, (uint)(SCF_COLLIDES | SCF_NO_TYPE));
    EXPECT_EQ(odd.ship_type, -1);
    // An unknown word in the class flags is reported and skipped; the words after it still count.
    // Unknown words in subsystem flags pass without a warning, as a later test shows.
    EXPECT_EQ(warnings.count("Bogus string in ship flags: wobbly\n"), 1) << warnings.joined();
    EXPECT_EQ(warnings.count("Use of 'ballistic primaries' flag for ship 'Odd' - this flag is no longer needed."), 1);
    EXPECT_EQ(sc("Multi").flags2, (uint)SCF2_IN_TECH_DATABASE_MULTI);
}

// The decal limit depends on flags, so it can be chosen only after they are known. Fighters and
// support ships get 50, transports and AWACS ships 100, and a class with no such flag 300. A "$max
// decals:" key overrides this.
TEST_F(ShipTableTest, DecalDefaultsFollowTheClassFlags)
{
    read_ships(classes("$Name: F\n$Flags: ( \"fighter\" )\n$Name: T\n$Flags: ( \"transport\" )\n"
                       "$Name: A\n$Flags: ( \"awacs\" )\n$Name: N\n"));
    EXPECT_EQ(sc("F").max_decals, 50);
    EXPECT_EQ(sc("T").max_decals, 100);
    EXPECT_EQ(sc("A").max_decals, 100);
    EXPECT_EQ(sc("N").max_decals, 300);
}

// The form without the colon does the same job and adds a warning. The class S3 shows that the bit
// does not carry over to the next entry.
TEST_F(ShipTableTest, StealthKeyWithAndWithoutColon)
{
    read_ships(classes("$Name: S1\n$Stealth:\n$Name: S2\n$Stealth\n$Name: S3\n"));
    EXPECT_TRUE(sc("S1").flags & SCF_STEALTH);
    EXPECT_TRUE(sc("S2").flags & SCF_STEALTH);
    EXPECT_FALSE(sc("S3").flags & SCF_STEALTH);
    EXPECT_EQ(warnings.count("Ship S2 is missing the colon after \"$Stealth\". Note that you may also use the ship "
                             "flag \"stealth\"."),
              1)
        << warnings.joined();
}

// Builds one particle definition. The bitmap key passed as kind decides whether the parser files
// it under normal or afterburner particles, and n goes into the bitmap name so that a test can
// tell which definition landed where.
std::string particle_block(const char *kind, int n)
{
    return std::string("$Thruster Particles:\n") + kind + " part" + std::to_string(n) +
           "\n$Min Radius: 0.5\n$Max Radius: 1.5\n$Min created: 2\n$Max created: 5\n$Variance: 0.25\n";
}

// Fills each list of a class to one more than it can hold. What matters is that the extra record
// is reported, that it overwrites nothing, and that the parser stays in step with the text after
// it.
TEST_F(ShipTableTest, ParticleContrailAndThrusterLimits)
{
    std::string entry = "$Name: Lim\n";
    // Four definitions for three places: part0 to part2 are kept and part3 is dropped.
    for (int i = 0; i < 4; i++) {
        entry += particle_block("$Thruster Particle Bitmap:", i);
    }
    // Afterburner particles have a count of their own, so this one is accepted although the normal
    // list is full.
    entry += particle_block("$Afterburner Particle Bitmap:", 9);
    entry += "$max decals: 5\n";
    for (int i = 0; i < 13; i++) {
        entry += "$Trail:\n+Offset: " + std::to_string(i) +
                 ", 0, 0\n+Start Width: 1\n+End Width: 2\n+Start Alpha: 1\n+End Alpha: 0\n+Max Life: 3\n"
                 "+Spew Time: 40\n+Bitmap: trail\n";
    }
    for (int i = 0; i < 33; i++) {
        entry += "$Thruster:\n+Used for: ( \"Forward\" \"Pitch up\" )\n+Position: ( " + std::to_string(i) +
                 " 0 0 )\n+Radius: 2\n";
    }
    // An index outside the list is a different case from a full list: it has its own warning and
    // changes no record.
    entry += "$Thruster:\n+index: 40\n+Radius: 9\n";
    read_ships(classes(entry + "$Subsystem: engine01\n"));
    const ship_class_info &s = sc("Lim");
    ASSERT_EQ(s.thruster_particle_count, 3);
    EXPECT_STREQ(s.thruster_particles[2].bitmap_name, "part2");
    EXPECT_FLOAT_EQ(s.thruster_particles[2].min_radius, 0.5f);
    EXPECT_FLOAT_EQ(s.thruster_particles[2].max_radius, 1.5f);
    EXPECT_EQ(s.thruster_particles[2].count_min, 2);
    EXPECT_EQ(s.thruster_particles[2].count_max, 5);
    EXPECT_FLOAT_EQ(s.thruster_particles[2].variance, 0.25f);
    // Parsing stores the name alone; the bitmap handle is still -1 at this point.
    EXPECT_EQ(s.thruster_particles[2].bitmap, -1);
    ASSERT_EQ(s.afterburner_particle_count, 1);
    EXPECT_STREQ(s.afterburner_particles[0].bitmap_name, "part9");
    EXPECT_EQ(warnings.count("Lim has more thruster particles than the max of 3"), 1) << warnings.joined();
    // The keys after the dropped definition are still read.
    EXPECT_EQ(s.max_decals, 5);
    ASSERT_EQ(s.contrail_count, MAX_SHIP_CONTRAILS);
    // The offset of each contrail is its own number, so 11 in the last slot proves that the
    // thirteenth did not replace the twelfth.
    EXPECT_FLOAT_EQ(s.contrails[11].pt.x, 11.0f);
    EXPECT_FLOAT_EQ(s.contrails[11].w_end, 2.0f);
    EXPECT_FLOAT_EQ(s.contrails[11].max_life, 3.0f);
    EXPECT_EQ(s.contrails[11].stamp, 40);
    EXPECT_EQ(warnings.count("Lim has more contrails than the max of 12"), 1);
    ASSERT_EQ(s.maneuver_thruster_count, MAX_MAN_THRUSTERS);
    // The words of one "+Used for:" list are combined into a single bit mask.
    EXPECT_EQ(s.maneuver_thrusters[31].use_flags, MT_FORWARD | MT_PITCH_UP);
    EXPECT_FLOAT_EQ(s.maneuver_thrusters[31].pos.x, 31.0f);
    EXPECT_FLOAT_EQ(s.maneuver_thrusters[31].radius, 2.0f);
    // Sounds and texture use -1 for "none", because 0 is a valid index.
    EXPECT_EQ(s.maneuver_thrusters[31].start_snd, -1);
    EXPECT_EQ(s.maneuver_thrusters[31].tex_id, -1);
    // Counted once, for the thirty-third thruster. The entry with index 40 does not set it off
    // although the list is full by then.
    EXPECT_EQ(warnings.count("Too many maneuvering thrusters on ship 'Lim'; maximum is 32"), 1);
    EXPECT_EQ(warnings.count("Invalid index (40) specified for maneuvering thruster on ship Lim"), 1);
    // The subsystem comes after all the dropped records, so finding it shows that reading went on
    // properly to the end of the entry.
    EXPECT_EQ(s.subsystem_count, 1);
}

TEST_F(ShipTableTest, ThrusterIndexChangesAnExistingRecord)
{
    // A "$Thruster:" without an index adds a record, while "+index:" picks one that exists and
    // changes the keys given. Here the add-on touches the radius of record 0 and must leave its
    // length and use.
    read_ships(classes("$Name: T\n$Thruster:\n+Used for: ( \"Reverse\" )\n+Radius: 1\n+Length: 4\n"
                       "$Thruster:\n+Radius: 2\n"),
               {{"c-shp.tbm", classes("$Name: T\n$Thruster:\n+index: 0\n+Radius: 7\n")}});
    const ship_class_info &s = sc("T");
    ASSERT_EQ(s.maneuver_thruster_count, 2);
    EXPECT_FLOAT_EQ(s.maneuver_thrusters[0].radius, 7.0f);
    EXPECT_FLOAT_EQ(s.maneuver_thrusters[0].length, 4.0f);
    EXPECT_EQ(s.maneuver_thrusters[0].use_flags, MT_REVERSE);
    EXPECT_FLOAT_EQ(s.maneuver_thrusters[1].radius, 2.0f);
}

// A copy is named base, then "#", then a suffix. The "ship copy" flag stays only if the name has
// that form and the base class is found; otherwise the bit is removed and the class remains as an
// ordinary one.
TEST_F(ShipTableTest, ShipCopiesNeedTheirSuffixAndTheirBase)
{
    read_ships(classes("$Name: Hawk\n"
                       "$Name: Hawk#Red\n$Flags: ( \"ship copy\" )\n"
                       "$Name: Lost#Blue\n$Flags: ( \"ship copy\" )\n"
                       "$Name: Plain Copy\n$Flags: ( \"ship copy\" )\n"));
    EXPECT_TRUE(sc("Hawk#Red").flags & SCF_SHIP_COPY);
    EXPECT_FALSE(sc("Lost#Blue").flags & SCF_SHIP_COPY);
    EXPECT_FALSE(sc("Plain Copy").flags & SCF_SHIP_COPY);
    EXPECT_EQ(warnings.count("Ship Lost#Blue is a copy, but base ship Lost couldn't be found."), 1)
        << warnings.joined();
    EXPECT_EQ(warnings.count("Ships Plain Copy is a copy, but does not use the ship copy name extension."), 1);
}

// A variant may be stored as "Name (Variant)" or "Name#Variant", and a search in either spelling
// finds it. Letter case does not matter.
TEST_F(ShipTableTest, LookupFindsBothVariantSpellings)
{
    read_ships(classes("$Name: Alpha (Blue)\n$Name: Beta#Red\n$Name: gamma\n"));
    // A search text and the class index it has to give, or -1. The base name alone does not find a
    // variant, and an unclosed bracket such as "Beta (" finds nothing.
    const struct {
        const char *name;
        int index;
    } rows[] = {
        {"Alpha (Blue)", 0}, {"ALPHA (BLUE)", 0}, {"Alpha#Blue", 0},    {"Beta (Red)", 1}, {"Beta#Red", 1},
        {"Gamma", 2},        {"Alpha", -1},       {"Alpha#Green", -1}, {"Beta (", -1},    {"Delta (x)", -1},
        {"", -1},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(ship_class_lookup_by_name(r.name), r.index) << r.name;
    }
    // A null name is a valid question with the answer -1, so callers need no check of their own.
    EXPECT_EQ(ship_class_lookup_by_name(nullptr), -1);
}

TEST_F(ShipTableTest, DefaultPlayerShipRule)
{
    read_ships(classes("$Name: First\n$Name: Flier\n$Flags: ( \"player_ship\" )\n"
                       "$Name: Chosen\n$Flags: ( \"default_player_ship\" )\n"));
    // The order of choice is the class marked "default_player_ship", then one marked
    // "player_ship", then the first class. This table offers all three, and the last entry wins by
    // rank, not by place.
    EXPECT_STREQ(Default_player_ship, "Chosen");
}

TEST_F(ShipTableTest, PlayerShipIsTheDefaultWhenNoneIsMarked)
{
    read_ships(classes("$Name: First\n$Name: Flier\n$Flags: ( \"player_ship\" )\n"));
    EXPECT_STREQ(Default_player_ship, "Flier");
}

TEST_F(ShipTableTest, DefaultPlayerShipSectionWins)
{
    read_ships("#Default Player Ship\n$Name: Named\n#End\n" +
               classes("$Name: Chosen\n$Flags: ( \"default_player_ship\" )\n"));
    // The section outranks the flag. No class called Named exists in this table, so the name is
    // stored as written, without a lookup at this point.
    EXPECT_STREQ(Default_player_ship, "Named");
}

// A class with a model but no "$Closeup_pos:" gets its camera distance from the size of the model,
// which has to be loaded briefly while the table is read.
TEST_F(ShipTableTest, CloseupPositionComesFromTheModelBox)
{
    // The box is shifted on purpose: its ends lie 7 behind and 3 ahead of the origin. With a
    // centred box both would be 5, and the test could not tell which end is used.
    model("boxy.tof", "version 2117\nsubmodel hull\n  box 4 2 10 at 0 0 -2\nend\ndetail hull\n");
    read_ships(classes("$Name: Boxy\n$TOF file: boxy.tof\n$Name: Given\n$TOF file: boxy.tof\n"
                       "$Closeup_pos: 1, 2, 3\n$Name: Missing\n$TOF file: none_such.tof\n"));
    // The box runs from z -7 to 3: -2 x 7.
    EXPECT_FLOAT_EQ(sc("Boxy").closeup_position.x, 0.0f);
    EXPECT_FLOAT_EQ(sc("Boxy").closeup_position.z, -14.0f);
    // A position in the table wins over the measured one, although the model exists.
    EXPECT_FLOAT_EQ(sc("Given").closeup_position.z, 3.0f);
    // A model file that cannot be found is no fatal error here. The position simply stays at 0.
    EXPECT_FLOAT_EQ(sc("Missing").closeup_position.z, 0.0f);
    // The model is given back after the measure.
    EXPECT_EQ(sc("Boxy").model_num, -1);
    // A slot may still be occupied after the measure, so the check is on the use count: no class
    // may go on holding a model it has not really loaded.
    for (int i = 0; i < MAX_LOADED_MODELS; i++) {
        if (model_slot_in_use(i)) {
            EXPECT_EQ(Loaded_models[i].use_count, 0);
        }
    }
}

TEST_F(ShipTableTest, AddOnReplacesAModelOnlyWithAFileThatExists)
{
    model("first.tof", "version 2117\nsubmodel hull\n  box 1 1 1\nend\ndetail hull\n");
    model("second.tof", "version 2117\nsubmodel hull\n  box 1 1 1\nend\ndetail hull\n");
    read_ships(classes("$Name: M\n$TOF file: first.tof\n$Name: N\n$TOF file: first.tof\n"),
               {{"d-shp.tbm", classes("$Name: M\n$TOF file: second.tof\n$Name: N\n$TOF file: absent.tof\n")}});
    // The new file exists, so the name is replaced. For N the new file does not exist and the
    // earlier, working name is kept.
    EXPECT_STREQ(sc("M").model_file, "second.tof");
    EXPECT_STREQ(sc("N").model_file, "first.tof");
}

TEST_F(ShipTableTest, UnknownNamesGiveMinusOne)
{
    read_ships(classes("$Name: U\n$Species: Martian\n$Armor Type: Cloth\n$AI Class: Nobody\n"
                       "$Countermeasure type: Nothing\n$Name: V\n$Countermeasure type: Beam A\n"));
    const ship_class_info &u = sc("U");
    // An unknown species is stored as -1, not as the default 0. Code that uses the species as an
    // index has to allow for that.
    EXPECT_EQ(u.species, -1);
    EXPECT_EQ(u.ai_class, -1);
    EXPECT_EQ(u.armor_type, -1);
    // The countermeasure differs from the fields above: an unknown name leaves the default weapon
    // in place instead of giving -1.
    EXPECT_EQ(u.countermeasure_type, Default_countermeasure_class);
    // An unknown species gives no thruster looks (there is no species to take
    // them from).
    EXPECT_STREQ(u.thruster_flame.filename, "");
    EXPECT_STREQ(u.thruster_glow.filename, "");
    EXPECT_TRUE(warnings.contains("Unable to find [Martian] in species names list.\n")) << warnings.joined();
    EXPECT_TRUE(warnings.contains("Unable to find [Nobody] in AI class names list.\n"));
    EXPECT_EQ(warnings.count("Invalid armor name Cloth specified in ship class U"), 1);
    EXPECT_EQ(warnings.count("Could not find weapon type 'Nothing' to use as countermeasure on ship class 'U'"), 1);
    EXPECT_EQ(warnings.count("Attempt made to set a beam weapon as a countermeasure on ship class 'V'"), 1);
    // Beam A does exist, but beams are refused as countermeasures, so the default stays here too.
    EXPECT_EQ(sc("V").countermeasure_type, Default_countermeasure_class);
}

TEST_F(ShipTableTest, TooManyClassesAreSkippedWithAWarning)
{
    std::string entries;
    for (int i = 0; i < MAX_SHIP_CLASSES + 2; i++) {
        // Each class carries its own number as shield strength, which makes values that slip into
        // a neighbouring entry visible.
        entries += "$Name: C" + std::to_string(i) + "\n$Shields: " + std::to_string(i) + "\n";
    }
    read_ships(classes(entries));
    EXPECT_EQ(Num_ship_classes, MAX_SHIP_CLASSES);
    // The last class that fits still has its own 129. Neither 130 nor 131 from the two skipped
    // entries was written over it.
    EXPECT_FLOAT_EQ(sc("C129").max_shield_strength, 129.0f);
    EXPECT_EQ(ship_class_lookup_by_name("C130"), -1);
    // One warning for both surplus classes, naming the first of them.
    EXPECT_EQ(warnings.count("Too many ship classes before 'C130'; maximum is 130, so only the first 130 will be "
                             "used"),
              1)
        << warnings.joined();
}

// Gives names, words and lists far beyond their limits, both for a class and for a subsystem. Each
// must be cut to its array and the text after it must still be read.
TEST_F(ShipTableTest, OverLongInputIsCutNeverOverrun)
{
    const std::string long_name(4000, 'N');
    std::string flags = "$Flags: (";
    for (int i = 0; i < 20; i++) {
        flags += " \"fighter\"";
    }
    flags += " \"" + std::string(300, 'w') + "\" )\n";
    std::string sbanks = "$Default SBanks: (";
    for (int i = 0; i < 12; i++) {
        sbanks += " \"Missile A\"";
    }
    sbanks += " )\n$SBank Capacity: ( 1 2 3 4 5 6 7 8 9 )\n";
    read_ships(classes("$Name: " + long_name + "\n$Short name: " + std::string(500, 's') +
                       "\n$Detail distance: ( 1 2 3 4 5 6 7 8 )\n$Allowed PBanks: ( \"Slug Gun\" )\n"
                       "$Default PBanks: ( \"Laser A\" \"Laser A\" \"Laser A\" )\n$PBank Capacity: ( 1 2 3 4 5 )\n"
                       "$Show Primary Models: ( YES YES YES YES YES YES )\n" +
                       sbanks + "$Show Secondary Models: ( YES NO YES NO YES NO YES )\n" + flags +
                       "$Subsystem: " + std::string(200, 'x') + ", 10, 1\n$Default PBanks: ( \"Laser A\" \"Laser A\" "
                       "\"Laser A\" \"Laser A\" \"Laser A\" )\n$SBank Capacity: ( 1 2 3 4 5 6 )\n"));
    ASSERT_EQ(Num_ship_classes, 1);
    // Taken by index because the stored name is no longer the 4000 letters that were written.
    const ship_class_info &s = Ship_classes[0];
    // One less than the array size, which leaves room for the closing zero.
    EXPECT_EQ(strlen(s.name), (size_t)NAME_LENGTH - 1);
    EXPECT_EQ(strlen(s.short_name), (size_t)NAME_LENGTH - 1);
    EXPECT_EQ(s.detail_count, MAX_SHIP_DETAIL_LEVELS);
    EXPECT_EQ(s.primary_bank_count, 3);
    // Five capacities are given and the first three are used. They survive because Slug Gun in the
    // allowed list marks the class as ballistic; with the lasers alone they would be set back to
    // 0.
    EXPECT_EQ(s.primary_bank_capacity[2], 3);
    // Twelve missiles are cut to four banks, and the nine capacities are cut the same way, so the
    // fourth one is 4.
    EXPECT_EQ(s.secondary_bank_count, 4);
    EXPECT_EQ(s.secondary_bank_capacity[3], 4);
    EXPECT_EQ(s.draw_secondary_models[2], 1);
    // The twenty repeated words and the one of 300 letters do not spoil the flag itself.
    EXPECT_TRUE(s.flags & SCF_FIGHTER);
    ASSERT_EQ(s.subsystem_count, 1);
    EXPECT_EQ(strlen(s.subsystems[0].subobj_name), (size_t)NAME_LENGTH - 1);
    // The subsystem has bank arrays of its own with the same limit: from the six capacities given,
    // the fourth is the last one kept.
    EXPECT_EQ(s.subsystems[0].secondary_bank_capacity[3], 4);
    EXPECT_TRUE(warnings.contains("Token too long")) << warnings.joined();
    EXPECT_TRUE(warnings.contains("list has more than allowed arguments"));
}

// These errors end the program, so each case runs in a child process and is judged by its exit
// status and by what it wrote to the error output.
TEST_F(ShipTableTest, FatalPathsEndTheProgramWithTheirMessage)
{
    // A label for the trace, the whole table text and a part of the message that has to appear.
    struct row {
        const char *what;
        std::string text;
        const char *message;
    };
    // Four primaries are one more than a ship can have. The engine wash case uses "W" and then
    // "w", which shows that those names are compared without regard to letter case. In the last
    // row the flag list lacks its brackets.
    const row rows[] = {
        {"four primaries",
         classes("$Name: P\n$Default PBanks: ( \"Laser A\" \"Laser A\" \"Laser A\" \"Laser B\" )\n"),
         "Sship P has too many primary banks (4).  Maximum for ships is currently 3.\n"},
        {"particle block", classes("$Name: Q\n$Thruster Particles:\n$Min Radius: 1\n"),
         "formatting error in the thruster's particle section for ship Q\n"},
        {"missing turn time", classes("$Name: R\n$Subsystem: engine01, 30\n$Armor Type: Plate\n"),
         "Optional not working"},
        {"engine wash twice", "#Engine Wash Info\n$Name: W\n$Name: w\n#End\n",
         "Error:  Engine wash w already exists.  All engine wash names must be unique."},
        {"parse abort", "#Ship Classes\n$Name: S\n$Flags: \"fighter\"\n#End\n",
         "Error parsing 'ships.tbl'\r\nError code = 100.\r\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const testutil::ChildResult result = read_in_child(r.text);
        EXPECT_EQ(result.exit_status, 1);
        // A search for a part of the output, since other text may stand around the message.
        EXPECT_NE(result.err.find(r.message), std::string::npos) << result.err;
    }
    // The missing table needs a start by hand: the file is removed first, then the model and
    // weapon code is started before the ship tables, which refer to weapons by name.
    const testutil::ChildResult missing = testutil::run_in_child([&] {
        Cmdline_noparseerrors = 1;
        std::remove(tree.file("data/tables/ships.tbl").c_str());
        start();
        model_init();
        weapon_init();
        ship_init_tables();
    });
    EXPECT_EQ(missing.exit_status, 1);
    // The expected text stops right after "Line ", because the number that follows changes with
    // edits to the parser.
    EXPECT_NE(missing.err.find("Error: \"ships.tbl\" not found in the data root's tables folder (" +
                               tree.file("data/tables") + ").\n\nFile: code/ship/shipparse.cpp\nLine "),
              std::string::npos)
        << missing.err;
}

// A second call of ship_init_tables must not read the tables again, but it must load the cloak map
// again.
TEST_F(ShipTableTest, StartUpRunsOnceButLoadsTheCloakMapEachCall)
{
    image("cloakmap");
    read_ships(classes("$Name: Once\n"));
    EXPECT_GE(Ship_cloakmap_bitmap, 0);
    // The table on disk now has two classes. If the second call read it, the count below would be
    // 2.
    table("ships.tbl", classes("$Name: Once\n$Name: Twice\n"));
    // Clearing the handle makes the reload visible; otherwise the value from the first call would
    // satisfy the check.
    Ship_cloakmap_bitmap = -1;
    ship_init_tables();
    EXPECT_EQ(Num_ship_classes, 1);
    EXPECT_GE(Ship_cloakmap_bitmap, 0);
}

// ---------------------------------------------------------------------------
// Subsystem entries

TEST_F(ShipTableTest, SubsystemPercentagesUseTheHullReadSoFar)
{
    // Strengths are percentages of the hull, so "$Hitpoints:" has to stand before the subsystems.
    // The entries go from complete to nearly empty to show which parts may be left out.
    read_ships(classes("$Name: H\n$Hitpoints: 400\n"
                       "$Subsystem: engine01, 45, 0.0\n"
                       "$Subsystem: turret01, 10, 2.5\n$Armor Type: Plated Heavy\n"
                       "$Default PBanks: ( \"Laser B\" )\n$PBank Capacity: ( 9 )\n"
                       "$Default SBanks: ( \"Missile A\" \"Missile B\" )\n$SBank Capacity: ( 3, 4 )\n"
                       "$Flags: ( \"untargetable\" \"fire down normals\" \"sparkly\" )\n+carry-no-damage\n"
                       "+use-multiple-guns\n"
                       "$Subsystem: bare\n"
                       "$Subsystem: comma,\n, 1.0\n"));
    const ship_class_info &s = sc("H");
    ASSERT_EQ(s.subsystem_count, 4);
    const model_subsystem_info &engine = s.subsystems[0];
    EXPECT_STREQ(engine.subobj_name, "engine01");
    // 45 percent of 400. The turret below has 10 percent, which is 40.
    EXPECT_FLOAT_EQ(engine.max_subsys_strength, 180.0f);
    EXPECT_EQ(engine.type, SUBSYSTEM_UNKNOWN);
    // A turn time of 0 means that the part does not turn. It gives a rate of 0 instead of a
    // division by zero.
    EXPECT_FLOAT_EQ(engine.turret_turn_rate, 0.0f);
    // Object and model numbers stay at -1 until a model is loaded with this list, which fills them
    // in; the test of the bundled table checks that.
    EXPECT_EQ(engine.subobj_num, -1);
    EXPECT_EQ(engine.model_num, -1);
    EXPECT_EQ(engine.armor_type, -1);
    EXPECT_EQ(engine.alive_sound, -1);
    EXPECT_EQ(engine.primary_banks[0], -1);
    EXPECT_EQ(engine.engine_wash, nullptr);
    const model_subsystem_info &turret = s.subsystems[1];
    EXPECT_FLOAT_EQ(turret.max_subsys_strength, 40.0f);
    // A full turn in 2.5 s: 6.2832 / 2.5 = 2.5133 radians per second.
    EXPECT_NEAR(turret.turret_turn_rate, 2.5133f, 1e-4);
    // "Plate" is the first armour that starts the text.
    EXPECT_EQ(turret.armor_type, 0);
    // Bank keys after a "$Subsystem:" line belong to that subsystem and not to the class.
    EXPECT_EQ(turret.primary_banks[0], weapon("Laser B"));
    EXPECT_EQ(turret.primary_bank_capacity[0], 9);
    EXPECT_EQ(turret.secondary_banks[1], weapon("Missile B"));
    EXPECT_EQ(turret.secondary_bank_capacity[1], 4);
    // The words in brackets and the "+" lines end up in the same mask. "sparkly" is unknown and
    // adds nothing, and the last line of the test shows that it brings no warning.
    EXPECT_EQ(turret.flags,
              MSS_UNTARGETABLE | MSS_FIRE_DOWN_NORMALS | MSS_CARRY_NO_DAMAGE | MSS_USE_MULTIPLE_GUNS);
    const model_subsystem_info &bare = s.subsystems[2];
    EXPECT_FLOAT_EQ(bare.max_subsys_strength, 0.0f);
    EXPECT_EQ(bare.type, 0);
    // A lone comma instead of the percentage: the turn time still follows.
    const model_subsystem_info &comma = s.subsystems[3];
    EXPECT_FLOAT_EQ(comma.max_subsys_strength, 0.0f);
    EXPECT_NEAR(comma.turret_turn_rate, TWO_PI, 1e-4);
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(ShipTableTest, AddOnChangesOneKeyOfAnExistingSubsystem)
{
    read_ships(classes("$Name: K\n$Hitpoints: 200\n$Subsystem: Turret01, 50, 1.0\n$Armor Type: Cloth\n"
                       "$AWACS: 0.5, 3000\n$Subsystem: engine\n"),
               {{"e-shp.tbm", classes("$Name: K\n$Subsystem: turret01\n$Armor Type: Plate\n"
                                      "$Subsystem: extra, 10, 0\n")}});
    const ship_class_info &s = sc("K");
    // "turret01" finds "Turret01" without regard to letter case and changes it, so the add-on
    // creates just one new subsystem.
    ASSERT_EQ(s.subsystem_count, 3);
    const model_subsystem_info &t = s.subsystems[0];
    EXPECT_EQ(t.armor_type, 0);
    // Still 50 percent of 200. The add-on line has no numbers, so strength and turn rate are left
    // as they were.
    EXPECT_FLOAT_EQ(t.max_subsys_strength, 100.0f);
    EXPECT_NEAR(t.turret_turn_rate, TWO_PI, 1e-4);
    // The AWACS intensity is reset on every entry; the radius stays.
    EXPECT_FLOAT_EQ(t.awacs_intensity, 0.0f);
    EXPECT_FLOAT_EQ(t.awacs_radius, 3000.0f);
    // The class keeps its AWACS bit even though the intensity of the subsystem is now 0.
    EXPECT_TRUE(s.flags & SCF_HAS_AWACS);
    EXPECT_STREQ(s.subsystems[1].subobj_name, "engine");
    EXPECT_STREQ(s.subsystems[2].subobj_name, "extra");
    // 10 percent of 200: the add-on does not repeat the hull, so the value from the main table is
    // used.
    EXPECT_FLOAT_EQ(s.subsystems[2].max_subsys_strength, 20.0f);
}

TEST_F(ShipTableTest, AwacsKeyAndGrammarWarning)
{
    read_ships(classes("$Name: A\n$Subsystem: sensors\n$AWACS: 0.75, 2000\n+non-targetable\n"
                       "$Subsystem: radar\n$AWACS: , 500\n$Name: B\n$Subsystem: x\n"));
    const ship_class_info &a = sc("A");
    EXPECT_FLOAT_EQ(a.subsystems[0].awacs_intensity, 0.75f);
    EXPECT_FLOAT_EQ(a.subsystems[0].awacs_radius, 2000.0f);
    // The old spelling "+non-targetable" still works like "+untargetable" and merely adds a
    // warning.
    EXPECT_EQ(a.subsystems[0].flags, MSS_UNTARGETABLE);
    // With the first number missing, the intensity is 0, but the radius after the comma is still
    // read and the class still counts as having AWACS.
    EXPECT_FLOAT_EQ(a.subsystems[1].awacs_intensity, 0.0f);
    EXPECT_FLOAT_EQ(a.subsystems[1].awacs_radius, 500.0f);
    EXPECT_TRUE(a.flags & SCF_HAS_AWACS);
    EXPECT_FALSE(sc("B").flags & SCF_HAS_AWACS);
    EXPECT_EQ(warnings.count("Grammar error in table file.  Please change \"+non-targetable\" to "
                             "\"+untargetable\"."),
              1);
}

// Within one entry a repeated name makes a second subsystem, because neither existed before that
// entry. A later entry looks for a match among the existing ones and changes the last.
TEST_F(ShipTableTest, SameNewNameTwiceMakesTwoAndTheLastMatchIsChanged)
{
    read_ships(classes("$Name: D\n$Subsystem: gun, 10, 1\n$Subsystem: gun, 20, 1\n"),
               {{"f-shp.tbm", classes("$Name: D\n$Subsystem: GUN\n$Armor Type: Plate\n")}});
    const ship_class_info &s = sc("D");
    ASSERT_EQ(s.subsystem_count, 2);
    EXPECT_EQ(s.subsystems[0].armor_type, -1);
    EXPECT_EQ(s.subsystems[1].armor_type, 0);
}

// 199 subsystems from the main table leave one free place. The add-on fills it with "last", goes
// one over with "over", and then names an old one.
TEST_F(ShipTableTest, TwoHundredSubsystemsAtMost)
{
    std::string entry = "$Name: Many\n";
    for (int i = 0; i < 199; i++) {
        entry += "$Subsystem: s" + std::to_string(i) + ", 1, 0\n";
    }
    read_ships(classes(entry), {{"g-shp.tbm", classes("$Name: Many\n$Subsystem: last, 2, 0\n"
                                                     "$Subsystem: over, 3, 0\n$Armor Type: Plate\n"
                                                     "$Subsystem: s5\n$Armor Type: Plate\n")}});
    const ship_class_info &s = sc("Many");
    ASSERT_EQ(s.subsystem_count, MAX_SHIP_SUBOBJECTS);
    EXPECT_STREQ(s.subsystems[199].subobj_name, "last");
    // Changing an existing subsystem works when the list is full, and also after an entry has been
    // dropped.
    EXPECT_EQ(s.subsystems[5].armor_type, 0);
    EXPECT_EQ(warnings.count("Number of subsystems for ship entry 'Many' (200) exceeds max of 200; only the first "
                             "200 will be used"),
              1)
        << warnings.joined();
}

// ---------------------------------------------------------------------------
// Engine wash

TEST_F(ShipTableTest, EngineWashDefaultsKeysAndAddOns)
{
    read_ships("#Engine Wash Info\n$Name: Plain\n$Name: Wide\n$Angle: 30\n$Radius Mult: 2\n$Length: 100\n"
               "$Intensity: 3\n#End\n" +
                   classes("$Name: Early\n$Subsystem: engine\n$Engine Wash: Late\n"
                           "$Subsystem: engine2\n$Engine Wash: wide\n"),
               {{"h-shp.tbm", "#Engine Wash Info\n$Name: Plain\n$Length: 900\n$Name: Gone\n+nocreate\n"
                              "$Length: 1\n$Name: Late\n#End\n" +
                                  classes("$Name: Later\n$Subsystem: engine\n$Engine Wash: Late\n")}});
    // Plain, Wide and Late. "Gone" is unknown and has "+nocreate", so it is not made.
    ASSERT_EQ(Num_engine_wash_types, 3);
    const engine_wash_info &plain = Engine_wash_types[0];
    EXPECT_STREQ(plain.name, "Plain");
    // Angles are written in degrees and stored in radians. The default is 18 degrees, a tenth of
    // pi; the 30 degrees of Wide give 0.5236.
    EXPECT_NEAR(plain.angle, 0.3141593f, 1e-6);
    EXPECT_FLOAT_EQ(plain.radius_mult, 1.0f);
    // The add-on changed the length alone; the values around it are still the defaults.
    EXPECT_FLOAT_EQ(plain.length, 900.0f);
    EXPECT_FLOAT_EQ(plain.intensity, 1.0f);
    const engine_wash_info &wide = Engine_wash_types[1];
    EXPECT_NEAR(wide.angle, 0.5236f, 1e-4);
    EXPECT_FLOAT_EQ(wide.radius_mult, 2.0f);
    EXPECT_FLOAT_EQ(wide.length, 100.0f);
    EXPECT_FLOAT_EQ(wide.intensity, 3.0f);
    EXPECT_STREQ(Engine_wash_types[2].name, "Late");
    // A class read before the table that adds a type does not find it; one
    // read after does. References survive the later additions.
    EXPECT_EQ(sc("Early").subsystems[0].engine_wash, nullptr);
    EXPECT_EQ(sc("Early").subsystems[1].engine_wash, &Engine_wash_types[1]);
    EXPECT_EQ(sc("Later").subsystems[0].engine_wash, &Engine_wash_types[2]);
    EXPECT_STREQ(sc("Early").subsystems[1].engine_wash->name, "Wide");
}

// The subsystem holds a pointer to its wash type, taken when there was one type. Adding 300 more
// must not move the first one in memory, or the pointer would no longer lead to it.
TEST_F(ShipTableTest, EngineWashReferencesSurviveManyLaterTypes)
{
    std::string late;
    for (int i = 0; i < 300; i++) {
        late += "$Name: T" + std::to_string(i) + "\n";
    }
    read_ships("#Engine Wash Info\n$Name: First\n$Length: 7\n#End\n" +
                   classes("$Name: E\n$Subsystem: engine\n$Engine Wash: First\n"),
               {{"i-shp.tbm", "#Engine Wash Info\n" + late + "#End\n"}});
    ASSERT_EQ(Num_engine_wash_types, 301);
    const engine_wash_info *ew = sc("E").subsystems[0].engine_wash;
    ASSERT_NE(ew, nullptr);
    EXPECT_STREQ(ew->name, "First");
    EXPECT_FLOAT_EQ(ew->length, 7.0f);
}

TEST_F(ShipTableTest, NocreateEngineWashInTheMainTableWarns)
{
    read_ships("#Engine Wash Info\n$Name: Only\n+nocreate\n#End\n");
    // As with ship classes, "+nocreate" in the main table warns but does not stop the type from
    // being made.
    EXPECT_EQ(Num_engine_wash_types, 1);
    EXPECT_EQ(warnings.count("+nocreate flag used for engine wash in non-modular table"), 1);
}

// ---------------------------------------------------------------------------
// "$animation:" blocks

TEST_F(ShipTableTest, AnimationBlocksAreReadPerType)
{
    read_ships(classes("$Name: Anim\n$Subsystem: door01\n"
                       "$animation: triggered\n$type: initial\n+relative_angle: 90, 0, 0\n"
                       "$animation: linked\n"
                       "$animation: Triggered\n$type: \"door\"\n+sub_type: 2\n+delay: 100\n+reverse_delay: 50\n"
                       "+absolute_angle: 0, 180, 0\n+velocity: 0, 90, 0\n+acceleration: 0, 45, 0\n+time: 3000\n"
                       "$Sound:\n+Start: 1\n+Loop: 2\n+End: 3\n+Radius: 40\n"
                       "$animation: triggered\n$type: dockingport\n+delay: 0\n+relative_angle: 0, 0, 10\n"
                       "+velocity: 0, 0, 100\n+acceleration: 0, 0, 10\n"
                       "$animation: triggered\n$type: inital\n+relative_angle: 0, 0, 0\n"
                       "$animation: triggered\n$type: wiggle\n+delay: 0\n+relative_angle: 0, 0, 0\n"
                       "+velocity: 0, 0, 0\n+acceleration: 0, 0, 0\n"));
    const model_subsystem_info &sp = sc("Anim").subsystems[0];
    // Five records from six blocks: the "linked" block makes none.
    ASSERT_EQ(sp.triggered_rotation_count, 5);
    const triggered_rotation &init = sp.triggered_rotations[0];
    EXPECT_EQ(init.type, ANIM_TRIGGER_INITIAL);
    EXPECT_EQ(init.subtype, -1);
    // The shortened pi is deliberate. The full value differs by about 8 parts in ten million, more
    // than the four float steps that EXPECT_FLOAT_EQ allows.
    EXPECT_FLOAT_EQ(init.angle.x, 90.0f * 3.14159f / 180.0f);
    EXPECT_EQ(init.absolute, 0);
    EXPECT_EQ(init.start_sound, -1);
    const triggered_rotation &door = sp.triggered_rotations[1];
    EXPECT_EQ(door.type, ANIM_TRIGGER_DOOR);
    EXPECT_EQ(door.subtype, 2);
    EXPECT_EQ(door.delay, 100);
    EXPECT_EQ(door.reverse_delay, 50);
    // The key "+absolute_angle" both gives the angle and sets this mark, where "+relative_angle"
    // leaves it at 0.
    EXPECT_EQ(door.absolute, 1);
    EXPECT_FLOAT_EQ(door.angle.y, 3.14159f);
    // 90 degrees per second capped to sqrt(45 x 180) degrees per second.
    EXPECT_NEAR(door.velocity.y, std::sqrt(45.0f * 180.0f) * 3.14159f / 180.0f, 1e-5);
    EXPECT_FLOAT_EQ(door.acceleration.y, 45.0f * 3.14159f / 180.0f);
    EXPECT_EQ(door.time, 3000);
    EXPECT_EQ(door.start_sound, 1);
    EXPECT_EQ(door.loop_sound, 2);
    EXPECT_EQ(door.end_sound, 3);
    EXPECT_FLOAT_EQ(door.sound_radius, 40.0f);
    EXPECT_EQ(sp.triggered_rotations[2].type, ANIM_TRIGGER_DOCKING);
    EXPECT_EQ(sp.triggered_rotations[2].reverse_delay, 0);
    // The misspelt "inital" is understood as "initial" and brings the warning counted at the end.
    EXPECT_EQ(sp.triggered_rotations[3].type, ANIM_TRIGGER_INITIAL);
    // An unknown type is still stored, as a record with no trigger, and its keys are read as
    // usual.
    EXPECT_EQ(sp.triggered_rotations[4].type, ANIM_TRIGGER_NONE);
    EXPECT_EQ(warnings.count("Old usage warning: Please remove quotes from animation type \"door\"."), 1)
        << warnings.joined();
    EXPECT_EQ(warnings.count("Spelling error in table file.  Please change \"inital\" to \"initial\"."), 1);
}

// Animations of one trigger type should finish together when played backwards, so a shorter one
// has to wait for the longest. The comparison runs over all subsystems of the class, but
// separately for each type.
TEST_F(ShipTableTest, ReverseDelaysLetOneTypeEndTogether)
{
    // Entries without speed last their delay: 500 and 1200 ms, so the first
    // waits 700 ms when reversed.
    read_ships(classes("$Name: R\n"
                       "$Subsystem: a\n$animation: triggered\n$type: secondary_bank\n+delay: 500\n"
                       "+relative_angle: 0, 0, 0\n+velocity: 0, 0, 0\n+acceleration: 0, 0, 0\n"
                       "$Subsystem: b\n$animation: triggered\n$type: secondary_bank\n+delay: 1200\n"
                       "+relative_angle: 0, 0, 0\n+velocity: 0, 0, 0\n+acceleration: 0, 0, 0\n"
                       "$animation: triggered\n$type: secondary_bank\n+delay: 10\n+reverse_delay: -7\n"
                       "+relative_angle: 0, 0, 0\n+velocity: 0, 0, 0\n+acceleration: 0, 0, 0\n"
                       "$Subsystem: c\n$animation: triggered\n$type: primary_bank\n+delay: 100\n"
                       "+relative_angle: 0, 90, 0\n+velocity: 0, 30, 0\n+acceleration: 0, 20, 0\n"
                       "$animation: triggered\n$type: primary_bank\n+delay: 0\n"
                       "+relative_angle: 40, 0, 0\n+velocity: 10, 0, 0\n+acceleration: 5, 0, 0\n"));
    const ship_class_info &s = sc("R");
    EXPECT_EQ(s.subsystems[0].triggered_rotations[0].reverse_delay, 700);
    // This is the longest of its type, so it does not wait.
    EXPECT_EQ(s.subsystems[1].triggered_rotations[0].reverse_delay, 0);
    // A reverse delay in the table is not replaced by the computed one, which would be 1200 - 10 =
    // 1190. The negative value becomes 0.
    EXPECT_EQ(s.subsystems[1].triggered_rotations[1].reverse_delay, 0);
    // The stored duration is 0 without a speed, although the comparison takes the entry to end at
    // its delay of 500.
    EXPECT_EQ(s.subsystems[0].triggered_rotations[0].duration, 0);
    // y: 100 + trunc(1000 x (3 x 900 + 2 x 20 x 90) / (2 x 20 x 30)) = 100 + 5250.
    // x: 0 + trunc(1000 x (3 x 100 + 2 x 5 x 40) / (2 x 5 x 10)) = 7000.
    // In radians the same ratios hold up to rounding.
    const triggered_rotation &y = s.subsystems[2].triggered_rotations[0];
    const triggered_rotation &x = s.subsystems[2].triggered_rotations[1];
    // One millisecond of slack, because the angles are turned into radians first and the result is
    // then cut to a whole number.
    EXPECT_NEAR(y.duration, 5350, 1);
    EXPECT_NEAR(x.duration, 7000, 1);
    // The longest primary bank entry sets the mark here. The 1200 ms of the secondary bank type
    // play no part.
    EXPECT_NEAR(y.reverse_delay, 7000 - 5350, 1);
    EXPECT_EQ(x.reverse_delay, 0);
}

}  // namespace

namespace {

// The bundled tables and models (built beside the tests) read without a
// warning, and every subsystem of every class binds to its model.
TEST_F(ShipTableTest, BundledTableLoadsCleanlyAndBindsItsModels)
{
    // Static, because the global set on the next line keeps a pointer to this array after the test
    // has returned.
    static const char *const bundled_ai[] = {"Trainee", "Regular", "Veteran", "Elite", "Gunnery Crew"};
    Ai_class_names = const_cast<const char **>(bundled_ai);
    Num_ai_classes = 5;
    const std::string source = std::string(SOURCE_ROOT_DIR) + "/data/tables/";
    table("weapons.tbl", testutil::read_file(source + "weapons.tbl"));
    // The armour types of the bundled "armor.tbl".
    Armor_types.clear();
    // The order matters: an armour type is stored as its place in this list, and the first name
    // that fits is taken.
    for (const char *name : {"Fighter Plating", "Bomber Plating", "Capital Armor", "Container Shell"}) {
        ArmorType a{};
        SAFE_STRCPY(a.name, name);
        Armor_types.push_back(a);
    }
    for (const auto &entry :
         std::filesystem::directory_iterator(std::string(SOURCE_ROOT_DIR) + "/data/art/ships")) {
        const std::string name = entry.path().stem().string();
        // The art folder gives the names of the models, while the model files themselves come from
        // the build folder. A model that was not built stops the test with its path.
        const std::string built = std::string(TEST_BINARY_DIR) + "/data/models/" + name + ".tof";
        ASSERT_TRUE(std::filesystem::exists(built)) << built;
        tree.write("data/models/" + name + ".tof", testutil::read_file(built));
    }
    // The models' hull textures and the capital ship's position lights.
    for (const char *name : {"hull_holmar", "hull_kethra", "hull_bomber", "hull_support", "hull_capital", "hull_cargo", "hull_glass",
                             "hull_dark", "laserglow_red"}) {
        // The images have to exist before the models are loaded, since a missing texture could
        // bring a warning of its own.
        image(name);
    }
    read_ships(testutil::read_file(source + "ships.tbl"));
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
    // Tied to the content of the bundled table: adding or removing a class there means changing
    // this number.
    ASSERT_EQ(Num_ship_classes, 10);
    EXPECT_STREQ(Default_player_ship, "Kestrel");
    EXPECT_TRUE(sc("Ferry").flags & SCF_SUPPORT);
    EXPECT_TRUE(sc("Bastion").flags & SCF_CAPITAL);
    EXPECT_TRUE(sc("Anvil").flags & SCF_CAPITAL);
    EXPECT_TRUE(sc("Bittern").flags & SCF_BOMBER);
    EXPECT_TRUE(sc("Wayfarer").flags & SCF_FREIGHTER);
    EXPECT_TRUE(sc("Kestrel").flags & SCF_BALLISTIC_PRIMARIES);
    for (int i = 0; i < Num_ship_classes; i++) {
        ship_class_info &s = Ship_classes[i];
        SCOPED_TRACE(s.name);
        // Loading with the subsystem list binds each entry to its part of the model, and binding
        // fills in model_num. An entry whose name has no match keeps -1 and is reported below by
        // name.
        const int model = model_load(s.model_file, s.subsystem_count, s.subsystems, 1);
        ASSERT_GE(model, 0);
        for (int k = 0; k < s.subsystem_count; k++) {
            EXPECT_EQ(s.subsystems[k].model_num, model) << s.subsystems[k].subobj_name;
        }
        // Two classes share a model: the next one binds on a load of its own.
        model_unload(model, 1);
    }
    const ship_class_info &mallard = sc("Mallard");
    ASSERT_EQ(mallard.subsystem_count, 4);
    EXPECT_TRUE(mallard.subsystems[1].flags & MSS_TRIGGERED);
    ASSERT_EQ(mallard.subsystems[1].triggered_rotation_count, 1);
    // A check on one real animation block from the bundled table, beside the made-up ones above.
    EXPECT_EQ(mallard.subsystems[1].triggered_rotations[0].type, ANIM_TRIGGER_SECONDARY_BANK);
    // A pointer that is not null means that the wash type named by the class was already known
    // when the class was read.
    EXPECT_NE(sc("Bastion").subsystems[0].engine_wash, nullptr);
}

}  // namespace
