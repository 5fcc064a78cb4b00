// Reading the weapon classes against a raw byte scan of the same text,
// measured in the same run: a generated "weapons.tbl" of 200 classes
// (lasers, missiles and beams with their sub-blocks), prepared once and read
// entry by entry the way weapon_init reads it, with the sort into groups.

#include "cmdline/cmdline.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "weapon/weapon.h"

#include <benchmark/benchmark.h>

#include "bench_raw_scan.h"

#include <cstdio>
#include <string>

namespace {

// Times the reading of a generated weapons table against a byte scan of the same text. The table
// text is built once and cached; the read benchmark loads it into the parser once, and each pass
// then empties the class table, rewinds the parser, parses the three sections and sorts. These
// three counts both drive the generator and serve as the expected total after the run, so a class
// lost or added in parsing is noticed.
const int NUM_PRIMARIES = 90;
const int NUM_SECONDARIES = 80;
const int NUM_BEAMS = 30;

const std::string &generated_table()
{
    static std::string text;
    // A filled string means an earlier call has built the table; both benchmarks therefore work on
    // identical text.
    if (!text.empty()) {
        return text;
    }
    // Must hold the longest single entry, since snprintf would cut a longer one and leave broken
    // table text.
    char buf[2048];
    text = "; Generated weapons table for the benchmark.\n#Primary Weapons\n";
    for (int i = 0; i < NUM_PRIMARIES; i++) {
        // The index varies the values: laser 4 gets colour 104, velocity 404, damage 14 and, as 4
        // % 3 is not 0, the "In tech database" flag.
        snprintf(buf, sizeof(buf),
                 "$Name: Laser %d\n+Title: Laser Mark %d\n@Laser Color: %d 40 40\n@Laser Length: 12\n"
                 "$Mass: 0.2\n$Velocity: %d\n$Fire Wait: 0.25\n$Damage: %d\n$Damage Type: Energy\n"
                 "$Lifetime: 2.0\n$Energy Consumed: 0.3\n$Flags: ( \"Player allowed\" \"%s\" )\n\n",
                 i, i, 100 + i, 400 + i, 10 + i % 20, i % 3 ? "In tech database" : "Big Ship");
        text += buf;
    }
    text += "#End\n#Secondary Weapons\n";
    for (int i = 0; i < NUM_SECONDARIES; i++) {
        // Odd missiles seek heat and even ones use aspect lock; every fourth, starting at 0, is
        // flagged "child" instead of "Bomb".
        snprintf(buf, sizeof(buf),
                 "$Name: Missile %d\n$Velocity: %d\n$Fire Wait: 1.0\n$Damage: %d\n"
                 "$Blast Force: 20\n$Inner Radius: 10\n$Outer Radius: 40\n$Shockwave Speed: 50\n"
                 "$Shockwave Rotation: (10, 20, 30)\n$Dinky shockwave:\n+Shockwave damage: 5\n"
                 "$Lifetime: 6\n$Cargo Size: 2\n$Homing: YES\n+Type: %s\n+Turn Time: 1.2\n+View Cone: 100\n"
                 "+Seeker Strength: 2\n$Flags: ( \"Player allowed\" \"%s\" )\n"
                 "$Trail:\n+Start Width: 0.5\n+End Width: 0.1\n+Max Life: 0.8\n\n",
                 i, 150 + i, 50 + i, i % 2 ? "HEAT" : "ASPECT", i % 4 ? "Bomb" : "child");
        text += buf;
    }
    text += "#End\n#Beam Weapons\n";
    for (int i = 0; i < NUM_BEAMS; i++) {
        // Beam types cycle through 0 to 3, so beam 6 has type 2 and damage 506.
        snprintf(buf, sizeof(buf),
                 "$Name: Beam %d\n$Damage: %d\n$Flags: ( \"beam\" \"Huge\" )\n"
                 "$BeamInfo:\n+Type: %d\n+Life: 3\n+Warmup: 1500\n+Warmdown: 1500\n+Radius: 20\n"
                 "+Miss Factor: 1.0 0.8 0.6 0.4 0.2\n+Range: 4000\n"
                 "$Section:\n+Width: 20\n+RGBA Inner: 255 0 0 255\n+RGBA Outer: 0 0 0 0\n+Flicker: 0.1\n"
                 "$Section:\n+Width: 10\n+Zadd: 2\n+Tile Factor: 0.5 1\n"
                 "$Section:\n+Index: 0\n+Translation: 3\n\n",
                 i, 500 + i, i % 4);
        text += buf;
    }
    text += "#End\n$Player Weapon Precedence: ( \"Laser 1\" \"Laser 0\" \"Missile 3\" )\n";
    return text;
}

// One reading of the prepared text into the class table, then the sort.
int read_classes()
{
    // Every pass has to start from an empty class table, or the classes of the previous pass would
    // still be there.
    weapon_close();
    reset_parse();
    // The position in this array is the type number handed to weapon_parse_entry, so the order
    // matters.
    const char *const sections[] = {"#Primary Weapons", "#Secondary Weapons", "#Beam Weapons"};
    for (int type = 0; type < 3; type++) {
        if (optional_string(sections[type])) {
            // Yields 0 when "#End" comes next, which ends the section without consuming the
            // marker; the required_string below does that.
            while (required_string_either("#End", "$Name:")) {
                weapon_parse_entry(type, 0);
            }
            required_string("#End");
        }
    }
    // The list names weapons, so it is read after the sections that define them.
    required_string("$Player Weapon Precedence:");
    Num_player_weapon_precedence = stuff_int_list(Player_weapon_precedence, MAX_WEAPON_TYPES, WEAPON_LIST_TYPE);
    weapon_sort_classes();
    return Num_weapon_types;
}

void BM_WeaponTableRawByteScan(benchmark::State &state)
{
    bench_raw_byte_scan(state, generated_table());
}
BENCHMARK(BM_WeaponTableRawByteScan);

void BM_WeaponTableRead(benchmark::State &state)
{
    const std::string &text = generated_table();
    Cmdline_noparseerrors = 0;
    // Loading the text stays outside the timed loop; each pass only rewinds it with reset_parse.
    read_file_text_from_string(text.c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_classes());
    }
    // Checked once after the loop, on the result of the last pass: 90 + 80 + 30 classes and no
    // parse errors.
    if (Num_weapon_types != NUM_PRIMARIES + NUM_SECONDARIES + NUM_BEAMS || parse_error_count) {
        state.SkipWithError("the generated table did not read cleanly");
    }
    weapon_close();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_WeaponTableRead);

}  // namespace
