// Loading a large generated mission (100 ships with subsystem blocks, 25
// wings, a formula in every cue) through mission_load, beside a raw read of
// the same file through the file layer, measured in the same run: the ratio
// of the figures is what matters.

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "sexp/sexp.h"
#include "ship/ship.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Generates a mission as text, writes it into a temporary game folder and times mission_load on it
// against a plain read of the same bytes. The text is sized by MAX_PARSE_OBJECTS and MAX_WINGS, so
// it fills both limits, and BM_MissionLoad checks afterwards that both counts were reached. Tree
// does the setup once, on the first call to tree(), and its destructor releases the mission and
// removes the folder. Both benchmarks divide by the same file size, which makes their rates
// comparable.
std::string generated_mission()
{
    std::string text =
        "#Mission Info\n$Version: 0.10\n$Name: Bench\n$Author: Bench\n$Created: 12/16/26 at 10:00:00\n"
        "$Modified: 12/16/26 at 10:00:00\n$Notes:\nGenerated.\n$End Notes:\n\n#Briefing\n\n"
        "$start_briefing\n$num_stages: 0\n$end_briefing\n\n#Debriefing_info\n\n$Num stages: 0\n\n#Players\n\n"
        "$Ship Choices: ( )\n\n#Objects\n\n";
    // One entry is formatted at a time; snprintf cuts anything beyond 2047 characters, so a longer
    // entry needs a larger buffer.
    char buf[2048];
    for (int i = 0; i < MAX_PARSE_OBJECTS; i++) {
        // The values vary with i: ship 33 is Hostile, sits at x = 330, carries Cargo 13 (33 % 20)
        // and has an arrival delay of 3 (33 % 30). Cargo names therefore repeat every 20 ships.
        snprintf(buf, sizeof(buf),
                 "$Name: Ship %d\n$Class: Fighter\n$Team: %s\n$Location: %d.0, 0.0, 100.0\n"
                 "$Orientation: 1, 0, 0, 0, 1, 0, 0, 0, 1\n$AI Behavior: Chase\n$Cargo 1: Cargo %d\n"
                 "+Initial Velocity: 33\n"
                 "+Subsystem: Pilot\n+Subsystem: engine\n$Damage: 10\n+Subsystem: turret01\n"
                 "+Primary Banks: ( 1 2 )\n+Pbank Ammo: ( 50 50 )\n"
                 "$Arrival Location: Hyperspace\n+Arrival Delay: %d\n"
                 "$Arrival Cue: ( and ( or ( false ) ( not ( true ) ) ) ( < %d 5 ) )\n"
                 "$Departure Location: Hyperspace\n$Departure Cue: ( or ( false ) ( > %d 1000 ) )\n"
                 "$Determination: 10\n+Flags: ( \"escort\" \"cargo-known\" )\n+Escort Priority: %d\n\n",
                 i, (i % 2) ? "Hostile" : "Friendly", i * 10, i % 20, i % 30, i, i, i);
        text += buf;
    }
    text += "#Wings\n\n";
    for (int w = 0; w < MAX_WINGS; w++) {
        // Wing w takes ships 4w to 4w + 3, so no ship is in two wings. With 25 wings the last one
        // names ships 96 to 99, which needs at least 100 ships above.
        snprintf(buf, sizeof(buf),
                 "$Name: Wing %d\n$Waves: 2\n$Wave Threshold: 1\n$Special Ship: 0\n$Arrival Location: Hyperspace\n"
                 "$Arrival Cue: ( and ( false ) ( true ) )\n$Departure Location: Hyperspace\n"
                 "$Departure Cue: ( false )\n$Ships: ( \"Ship %d\" \"Ship %d\" \"Ship %d\" \"Ship %d\" )\n"
                 "+Flags: ( \"reinforcement\" )\n\n",
                 w, 4 * w, 4 * w + 1, 4 * w + 2, 4 * w + 3);
        text += buf;
    }
    text += "#Events\n\n#Goals\n\n#Waypoints\n\n#Messages\n\n#Reinforcements\n\n#Background bitmaps\n\n"
            "$Num stars: 100\n$Ambient light level: 0\n";
    return text;
}

struct Tree {
    std::string top;
    size_t file_size = 0;

    Tree()
    {
        char templ[] = "/tmp/cv2bench.XXXXXX";
        if (!mkdtemp(templ)) {
            abort();
        }
        top = templ;
        const std::string game = top + "/game";
        const std::string home = top + "/home";
        fs::create_directories(game + "/data/missions");
        fs::create_directories(home + "/Library/MRV Zorevoze");
        setenv("HOME", home.c_str(), 1);
        const std::string text = generated_mission();
        // Kept for the read buffer and for both byte rates.
        file_size = text.size();
        FILE *fp = fopen((game + "/data/missions/bench.cv2").c_str(), "wb");
        if (!fp) {
            abort();
        }
        fwrite(text.data(), 1, text.size(), fp);
        fclose(fp);
        // Shuts down the file layer another benchmark may have left open, so that cfile_init can
        // give it this tree's root.
        cfile_exit();
        if (cfile_init((game + "/cv2.exe").c_str()) != 0) {
            abort();
        }
        iff_init();
        Cmdline_noparseerrors = 1;
    }

    ~Tree()
    {
        // The mission is released while the file layer is still up, and the folder goes last, once
        // nothing should be reading from it.
        mission_parse_release();
        cfile_exit();
        std::error_code ec;
        fs::remove_all(top, ec);
    }
};

Tree &tree()
{
    static Tree t;
    return t;
}

void BM_MissionRawRead(benchmark::State &state)
{
    Tree &t = tree();
    // Sized once, outside the loop, so allocation is not timed; opening and closing the file are.
    std::vector<char> buffer(t.file_size);
    for (auto _ : state) {
        cfile *fp = cf_open("bench.cv2", "rb", CFILE_NORMAL, CF_TYPE_MISSIONS);
        if (!fp) {
            state.SkipWithError("the generated mission cannot be opened");
            break;
        }
        benchmark::DoNotOptimize(cf_read(buffer.data(), 1, (int)buffer.size(), fp));
        cf_close(fp);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.file_size);
}
BENCHMARK(BM_MissionRawRead);

void BM_MissionLoad(benchmark::State &state)
{
    Tree &t = tree();
    for (auto _ : state) {
        // Takes the mission name without the extension of bench.cv2; zero means success.
        if (mission_load("bench") != 0) {
            state.SkipWithError("the generated mission did not load");
            break;
        }
        benchmark::DoNotOptimize(Num_parse_objects);
    }
    // Guards against a fast figure from a load that dropped entries. It also requires each load to
    // start its counts afresh, since a second one adding to the first would miss these totals.
    if (Num_parse_objects != MAX_PARSE_OBJECTS || Num_wings != MAX_WINGS) {
        state.SkipWithError("the generated mission lost entries");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.file_size);
}
BENCHMARK(BM_MissionLoad);

}  // namespace
