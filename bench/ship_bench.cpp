// Reading the ship classes against a raw byte scan of the same text,
// measured in the same run: a generated "ships.tbl" at the class limit (130
// classes), each with flags, a thruster and 40 subsystem entries,
// every fourth of them with a triggered rotation, prepared once and read
// entry by entry the way the start-up reads it.

#include "cmdline/cmdline.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"

#include <benchmark/benchmark.h>

#include "bench_raw_scan.h"

#include <cstdio>
#include <string>

namespace {

// Filling the table to its limit makes the last index, NUM_CLASSES - 1, the one checked after the
// run.
const int NUM_CLASSES = MAX_SHIP_CLASSES;
const int SUBSYSTEMS_PER_CLASS = 40;

// Built on the first call and kept in a static string, so both benchmarks work on the same bytes
// and the returned reference stays valid for the whole process.
const std::string &generated_table()
{
    static std::string text;
    if (!text.empty()) {
        return text;
    }
    // Holds one piece at a time: a class header, a subsystem or an animation. snprintf cuts a
    // longer piece short without an error, so a header that grows must still fit.
    char buf[2048];
    // The wash type comes first because every subsystem below refers to it by the name "Wash".
    text = "; Generated ships table for the benchmark.\n#Engine Wash Info\n$Name: Wash\n$Angle: 20\n#End\n"
           "#Ship Classes\n";
    for (int i = 0; i < NUM_CLASSES; i++) {
        snprintf(buf, sizeof(buf),
                 "$Name: Class %d\n+Type: Fighter\n+Description:\nA generated class.\n$end_multi_text\n"
                 "$TOF file: class%d.tof\n$Detail distance: ( 0 100 400 )\n$Density: 1\n$Damp: 0.1\n"
                 "$Max Velocity: 0.0, 0.0, %d.0\n$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10\n"
                 "$Forward accel: 2.0\n$Warpin speed: 300\n$Warpin time: 2.5\n$Expl inner rad: 20\n"
                 "$Expl outer rad: 50\n$Shields: 300\n$Max Oclk Speed: 90\n$Hitpoints: %d\n"
                 "$Flags: ( \"fighter\" \"player_ship\" \"in tech database\" )\n$Afterburner: YES\n"
                 "+Aburn Max Vel: 0, 0, 140\n+Aburn Fuel: 300\n$Closeup_pos: 0, 0, -20\n"
                 "$Thruster:\n+Used for: ( \"Forward\" \"Pitch up\" )\n+Position: ( 1 0 -4 )\n"
                 "+Normal: ( 0 0 -1 )\n+Radius: 1\n+Length: 3\n",
                 i, i, 50 + i, 100 + i);
        text += buf;
        for (int s = 0; s < SUBSYSTEMS_PER_CLASS; s++) {
            snprintf(buf, sizeof(buf), "$Subsystem: sub%02d, %d, %d.0\n$Engine Wash: Wash\n$AWACS: 0.5, 1000\n",
                     s, 1 + s % 20, s % 3);
            text += buf;
            // True for s = 0, 4, ... 36, which gives 10 animated subsystems per class with delays
            // from 0 to 360.
            if (s % 4 == 0) {
                snprintf(buf, sizeof(buf),
                         "$animation: triggered\n$type: secondary_bank\n+sub_type: %d\n+delay: %d\n"
                         "+relative_angle: 0, 0, 80\n+velocity: 0, 0, 120\n+acceleration: 0, 0, 240\n",
                         s % 4, 10 * s);
                text += buf;
            }
        }
    }
    text += "#End\n";
    return text;
}

// One reading of the prepared text into the class table.
int read_classes()
{
    // Runs inside the timed loop, so the measured figure includes this clearing as well as the
    // reading.
    ship_close();
    // Each pass reads the "Wash" entry again, so the count has to start from zero.
    Num_engine_wash_types = 0;
    // The text is loaded once, before the loop; without this rewind a second pass would start at
    // the end of it.
    reset_parse();
    if (optional_string("#Engine Wash Info")) {
        // The loop stops at "#End" without consuming it, which leaves it for the required_string
        // after the loop.
        while (required_string_either("#End", "$Name:")) {
            ship_parse_engine_wash(0);
        }
        required_string("#End");
    }
    required_string("#Ship Classes");
    while (required_string_either("#End", "$Name:")) {
        ship_parse_class(0);
    }
    required_string("#End");
    return Num_ship_classes;
}

void BM_ShipTableRawByteScan(benchmark::State &state)
{
    bench_raw_byte_scan(state, generated_table());
}
BENCHMARK(BM_ShipTableRawByteScan);

void BM_ShipTableRead(benchmark::State &state)
{
    const std::string &text = generated_table();
    Cmdline_noparseerrors = 0;
    // Done outside the loop, so preparing the text is not timed.
    read_file_text_from_string(text.c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_classes());
    }
    // Looks at what the last pass left behind, so it must come before ship_close.
    if (Num_ship_classes != NUM_CLASSES || Ship_classes[NUM_CLASSES - 1].subsystem_count != SUBSYSTEMS_PER_CLASS ||
        parse_error_count) {
        state.SkipWithError("the generated table did not read cleanly");
    }
    ship_close();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_ShipTableRead);

}  // namespace
