// "nebula.tbl" and "lightning.tbl": the name lists with their limits, bolt
// entries with their thirteen keys and refused strike values, storms with
// their bolt look-ups; then, for the lightning table, storms run over a few
// batches and their bolts drawn through the recording renderer.
//
// Input: a mode byte (bit 0: the lightning table, else the nebula table;
// bits 1..3: the poof grid's slices less one), then the table text.
//
// What must hold: no read or write outside the tables, the grid or the node
// pool (the sanitizers watch them); at most 10 nebulae, 6 poofs, 10 bolt types
// and 10 storms, each with at most 10 bolt indices naming a read type or -1;
// every kept bolt type strikes at least once over a lifetime of 0 or more;
// the nodes in use are exactly those of the bolts alive.
#include "fuzz_util.h"

#include "bmpman/bmpman.h"
#include "globalincs/frameclock.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "nebula/neb.h"
#include "render/3d.h"
#include "support/recording_renderer.h"
#include "nebula/neb_internal.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool terminated(const char *field, size_t size)
{
    return memchr(field, '\0', size) != nullptr;
}

void check_nebula_table()
{
    fuzz_check(Neb2_bitmap_count >= 0 && Neb2_bitmap_count <= NEB2_MAX_BITMAPS, "too many nebulae");
    fuzz_check(Neb2_poof_count >= 0 && Neb2_poof_count <= NEB2_MAX_POOFS, "too many poofs");
    for (int i = 0; i < Neb2_bitmap_count; i++) {
        fuzz_check(terminated(Neb2_bitmap_names[i], NEB2_NAME_LEN), "a nebula name is not terminated");
    }
    for (int i = 0; i < Neb2_poof_count; i++) {
        fuzz_check(terminated(Neb2_poof_names[i], NEB2_NAME_LEN), "a poof name is not terminated");
    }
}

void check_nodes()
{
    int nodes = 0;
    for (const bolt &b : Bolts) {
        if (b.used) {
            nodes += lightning_count_nodes(b.head);
        }
    }
    fuzz_check(Num_bolt_nodes_used >= 0 && Num_bolt_nodes_used <= LIGHTNING_MAX_NODES, "node count out of range");
    fuzz_check(nodes == Num_bolt_nodes_used, "nodes in use that no bolt holds");
}

void check_lightning_table()
{
    fuzz_check(Num_bolt_types >= 0 && Num_bolt_types <= LIGHTNING_MAX_BOLT_TYPES, "too many bolt types");
    fuzz_check(Num_storm_types >= 0 && Num_storm_types <= LIGHTNING_MAX_STORM_TYPES, "too many storms");
    for (int i = 0; i < Num_bolt_types; i++) {
        fuzz_check(terminated(Bolt_types[i].name, LIGHTNING_NAME_LEN), "a bolt name is not terminated");
        fuzz_check(Bolt_types[i].b_strikes >= 1 && Bolt_types[i].b_lifetime >= 0, "a bolt that cannot strike");
    }
    for (int i = 0; i < Num_storm_types; i++) {
        const storm_type &st = Lightning_storm_types[i];
        fuzz_check(terminated(st.name, LIGHTNING_NAME_LEN), "a storm name is not terminated");
        fuzz_check(st.num_bolt_types <= LIGHTNING_MAX_STORM_BOLTS, "too many bolts in a storm");
        for (int k = 0; k < st.num_bolt_types; k++) {
            fuzz_check(st.bolt_types[k] >= -1 && st.bolt_types[k] < Num_bolt_types, "a storm names no bolt type");
        }
    }
}

// Runs each storm for a few batches and draws what it made.
void run_storms()
{
    Mission_info.flags |= MISSION_FLAG_FULLNEB;
    mission_time = 10 * F1_0;
    for (int s = 0; s < Num_storm_types; s++) {
        lightning_level_init();
        lightning_select_storm(Lightning_storm_types[s].name);
        fuzz_check(Storm != nullptr, "a storm is not found by its own name");
        r3d_start_frame(1, __FILE__, __LINE__);
        const vec3d eye = {0.0f, 0.0f, -400.0f};
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
        for (int batch = 0; batch < 3; batch++) {
            timestamp_set_ticker(1000 + 700 * batch);
            Storm_next_strike = 1;
            lightning_storm_frame();
            check_nodes();
            lightning_render_all();
            check_nodes();
            recording_renderer::clear();
        }
        r3d_end_frame(__FILE__, __LINE__);
    }
    lightning_level_init();
    Mission_info.flags = 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    recording_renderer::install();
    bm_init();
    // A grid of distinct cells for the storms' end points.
    for (int i = 0; i < NEB2_MAX_SLICES; i++) {
        for (int j = 0; j < NEB2_MAX_SLICES; j++) {
            for (int k = 0; k < NEB2_MAX_SLICES; k++) {
                Neb2_grid[i][j][k].pos = vec3d{100.0f * i - 200.0f, 100.0f * j - 200.0f, 100.0f * k};
            }
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const uint8_t mode = in.byte();
    const std::string text = in.rest();
    const bool lightning = (mode & 1) != 0;
    const std::string path = fuzz_user_dir() + "/data/tables/" + (lightning ? "lightning.tbl" : "nebula.tbl");
    fuzz_write_file(path, text.data(), text.size());
    fuzz_rebuild_index();
    Neb2_slices = 1 + ((mode >> 1) & 7) % NEB2_MAX_SLICES;
    srand(size);

    try {
        if (lightning) {
            lightning_init();
        } else {
            neb2_init();
        }
    } catch (const fuzz_fatal &) {
        fuzz_close_open_files();
    }
    if (lightning) {
        check_lightning_table();
        run_storms();
        for (int i = 0; i < Num_bolt_types; i++) {
            bm_release(Bolt_types[i].texture);
            bm_release(Bolt_types[i].glow);
        }
        Num_bolt_types = 0;
        Num_storm_types = 0;
    } else {
        check_nebula_table();
    }
    fuzz_remove_file(path);
    return 0;
}
