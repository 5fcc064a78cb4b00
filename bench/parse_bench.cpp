// Table parser against a raw byte scan of the same text, measured in the same
// run: preparing a large generated table (comments, version tags, accented
// letters), then walking all its entries with the token operations the
// readers use. The scan touches every byte once, the least any reader can do;
// the ratio of the figures is what matters.

#include "cmdline/cmdline.h"
#include "parse/parselo.h"
#include "parse/parselo_internal.h"

#include <benchmark/benchmark.h>

#include "bench_raw_scan.h"

#include <cstdio>
#include <string>

namespace {

// One generated text feeds every benchmark here, so their figures rest on the same input.
// Preparation and the token walk are timed apart and then together. The walk reads the parser's
// global prepared text, so read_file_text_from_string must run before walk_table, which rewinds to
// the start itself. The generator and the walk must change together, because the walk expects the
// fields in the order they are written.
const int NUM_ENTRIES = 4000;

// A ship-table-like text of NUM_ENTRIES entries, about 1.3 MB.
const std::string &generated_table()
{
    static std::string text;
    // The text doubles as its own built flag: the first call fills it, and later calls return the
    // same string.
    if (!text.empty()) {
        return text;
    }
    text = "; Generated table for the parser benchmark.\n#Ship Classes\n\n";
    char buf[512];
    for (int i = 0; i < NUM_ENTRIES; i++) {
        // With four-digit numbers an entry takes about 460 bytes, so it fits buf. snprintf would
        // cut a longer one short, losing the last fields, which walk_table requires.
        snprintf(buf, sizeof(buf),
                 "$Name: Fr\xE9gate %d\t\t; the name shown in the tech room\n"
                 "$Short name: FR%d\n"
                 "$Species: Holmar\n"
                 "+Tech Description:\n"
                 "XSTR(\"A sturdy escort of the line.\", %d)\n"
                 "$end_multi_text\n"
                 "$Density: 1\n"
                 "$Damp: 0.1\n"
                 "$Rotdamp: 0.35\n"
                 "$Max Velocity: 0.0, 0.0, %d.0\n"
                 "$Rotation Time: 4.5, 3.0, 5.0\n"
                 "/* Retired values:\n"
                 "$Shields: 200\n"
                 "*/\n"
                 ";;CVO 3.6.0;; $Glowmap: fregate%d-glow\n"
                 "$Allowed PBanks: ( \"Laser\" \"Ion\" \"Flak\" )\n"
                 "$Flags: ( \"cruiser\" \"big damage\" )\n"
                 "$Armor Type: Heavy\n"
                 "$Hitpoints: %d\n\n",
                 i, i, i % 1570, 20 + i % 50, i, 1000 + i);
        text += buf;
    }
    text += "#End\n";
    return text;
}

// Reads every entry of the prepared text the way a table reader does.
long walk_table()
{
    // The sum gives the walk a result that depends on the parsed values. Entry 0 adds 20 for the
    // velocity, 3 and 2 for the list lengths and 1000 for the hitpoints: 1025.
    long sum = 0;
    char name[NAME_LENGTH];
    char text[PARSE_WORK_BUFFER_SIZE];
    float f;
    int n;
    vec3d v;
    char banks[8][NAME_LENGTH];
    // Rewinds to the start of the prepared text, so one preparation serves any number of walks.
    reset_parse();
    required_string("#Ship Classes");
    // Only looks ahead: the token found is still there for the required_string that follows,
    // either $Name: inside the loop or #End after it.
    while (required_string_either("#End", "$Name:")) {
        required_string("$Name:");
        stuff_string(name, STUFF_NAME, sizeof(name));
        required_string("$Short name:");
        stuff_string(name, STUFF_NAME, sizeof(name));
        required_string("$Species:");
        stuff_string(name, STUFF_NAME, sizeof(name));
        required_string("+Tech Description:");
        stuff_string(text, STUFF_MULTI_TEXT, sizeof(text));
        required_string("$Density:");
        stuff_float(&f);
        required_string("$Damp:");
        stuff_float(&f);
        required_string("$Rotdamp:");
        stuff_float(&f);
        required_string("$Max Velocity:");
        stuff_vec3d(&v);
        sum += (long)v.z;
        required_string("$Rotation Time:");
        stuff_vec3d(&v);
        // In the generated text this field stands inside a block comment, so the branch is taken
        // only if comment stripping let it through.
        if (optional_string("$Shields:")) {
            stuff_int(&n);
        }
        // The field sits behind a version tag, so it is optional here and the walk stays in step
        // whether or not preparation keeps the line.
        if (optional_string("$Glowmap:")) {
            stuff_string(name, STUFF_NAME, sizeof(name));
        }
        required_string("$Allowed PBanks:");
        sum += stuff_string_list(banks, 8);
        required_string("$Flags:");
        sum += stuff_string_list(banks, 8);
        required_string("$Armor Type:");
        stuff_string(name, STUFF_NAME, sizeof(name));
        required_string("$Hitpoints:");
        stuff_int(&n);
        sum += n;
    }
    required_string("#End");
    return sum;
}

void BM_RawByteScan(benchmark::State &state)
{
    bench_raw_byte_scan(state, generated_table());
}
BENCHMARK(BM_RawByteScan);

void BM_PrepareTableText(benchmark::State &state)
{
    const std::string &text = generated_table();
    // This untimed first call keeps the one-time allocation out of the measured loop.
    read_file_text_from_string(text.c_str());  // buffers allocated once
    for (auto _ : state) {
        read_file_text_from_string(text.c_str());
        benchmark::DoNotOptimize(parse_processed_text[0]);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_PrepareTableText);

void BM_ParseTable(benchmark::State &state)
{
    const std::string &text = generated_table();
    Cmdline_noparseerrors = 0;
    read_file_text_from_string(text.c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(walk_table());
    }
    // A walk that hit errors or warnings may have skipped work, so its time is reported as an
    // error instead of a figure.
    if (parse_error_count || parse_warning_count) {
        state.SkipWithError("the generated table did not parse cleanly");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_ParseTable);

// Prepares the text afresh for each walk, as loading a table once would. The source bytes are
// counted once per iteration, though both stages go over them, so the rate is for the whole job.
void BM_PrepareAndParseTable(benchmark::State &state)
{
    const std::string &text = generated_table();
    for (auto _ : state) {
        read_file_text_from_string(text.c_str());
        benchmark::DoNotOptimize(walk_table());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}
BENCHMARK(BM_PrepareAndParseTable);

}  // namespace
