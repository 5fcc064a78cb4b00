// The player's energy gauge.

#include "hud/hudets.h"
#include "hud/hudets_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "localization/localize.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ets.h"
#include "weapon/emp.h"

// ---------------------------------------------------------------- gauge

struct ets_slot {
    // Used by system number, while the coordinates below are used by display place. The two differ
    // when a ship lacks a system.
    int letter;
    int letter_x, letter_y;
    int top_x, top_y;
    int bottom_x, bottom_y;
};

#define ETS_NUM_RES 2
#define ETS_SET_ENGLISH 0
#define ETS_SET_FRENCH 1
#define ETS_SET_GERMAN 2

static const char Ets_fname[ETS_NUM_RES][32] = {"energy1", "energy1"};
static const int Ets_bar_height[ETS_NUM_RES] = {41, 41};

// Indexed by language set, then resolution, then system or place. The languages differ in letters
// and slightly in letter positions; the bar positions are the same in all three.
static const ets_slot Ets_gauge_slots[3][ETS_NUM_RES][3] = {
    {{{'G', 525, 422, 523, 380, 523, 430}, {'S', 542, 422, 540, 380, 540, 430}, {'E', 560, 422, 557, 380, 557, 430}},
     {{'G', 882, 690, 880, 648, 880, 698}, {'S', 900, 690, 898, 648, 898, 698}, {'E', 918, 690, 916, 648, 916, 698}}},
    {{{'C', 525, 422, 523, 380, 523, 430}, {'B', 542, 422, 540, 380, 540, 430}, {'M', 560, 422, 557, 380, 557, 430}},
     {{'C', 882, 690, 880, 648, 880, 698}, {'B', 900, 690, 898, 648, 898, 698}, {'M', 918, 690, 916, 648, 916, 698}}},
    {{{'G', 525, 422, 523, 380, 523, 430}, {'S', 542, 422, 540, 380, 540, 430}, {'A', 559, 422, 557, 380, 557, 430}},
     {{'G', 882, 690, 880, 648, 880, 698}, {'S', 900, 690, 898, 648, 898, 698}, {'A', 917, 690, 916, 648, 916, 698}}},
};

static int Ets_gauge_first_frame = -1;
static int Ets_gauge_frame_count = 0;
// Compared with bm_generation() to tell whether the handle above still belongs to the current
// bitmap table.
static int Ets_gauge_generation = -1;  // bitmap generation of the last load
static const ets_slot *Ets_gauge_slot_set = Ets_gauge_slots[ETS_SET_ENGLISH][GR_640];

void ets_gauge_init()
{
    // Once per run (per bitmap generation).
    if (Ets_gauge_generation == bm_generation()) {
        return;
    }
    // Any resolution other than GR_1024 uses the 640 row, which keeps the index inside the two-row
    // tables.
    const int res = gr_screen.res == GR_1024 ? GR_1024 : GR_640;
    int fps = 0;
    Ets_gauge_frame_count = 0;
    Ets_gauge_first_frame = bm_load_animation(Ets_fname[res], &Ets_gauge_frame_count, &fps, 1, CF_TYPE_ANY);
    if (Ets_gauge_first_frame < 0) {
        Warning("Cannot load hud ani: Ets_fname[gr_screen.res]\n");
    }
    int set = ETS_SET_ENGLISH;
    if (Lcl_language_german) {
        set = ETS_SET_GERMAN;
    } else if (Lcl_language_french) {
        set = ETS_SET_FRENCH;
    }
    Ets_gauge_slot_set = Ets_gauge_slots[set][res];
    // Recorded even when the load failed, so the warning is not repeated at each call. The first
    // frame then stays negative and drawing returns early.
    Ets_gauge_generation = bm_generation();
}

void ets_gauge_reset()
{
    // Forgetting the generation makes the next ets_gauge_init load the animation and choose the
    // letters again.
    Ets_gauge_generation = -1;
    Ets_gauge_first_frame = -1;
    Ets_gauge_frame_count = 0;
    Ets_gauge_slot_set = Ets_gauge_slots[ETS_SET_ENGLISH][GR_640];
}

void ets_gauge_page_in()
{
    if (Ets_gauge_first_frame >= 0) {
        bm_page_in_alpha_bitmap(Ets_gauge_first_frame, Ets_gauge_frame_count);
    }
}

// Draws rows sy..sy+h-1 of gauge frame `frame` at (x, y) in base coordinates.
static void ets_gauge_section(int frame, int x, int y, int w, int h, int sy)
{
    // Callers may pass a height of 0 for a full or empty bar, which ends here. A frame number past
    // the loaded count is skipped too, so a shorter animation loses parts instead of drawing a
    // foreign bitmap.
    if (h <= 0 || frame >= Ets_gauge_frame_count || !emp_gauge_visible()) {
        return;
    }
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(Ets_gauge_first_frame + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap_section(x, y, w, h, 0, sy, true, false);
}

void ets_gauge_draw()
{
    if (Ets_gauge_first_frame < 0 || !player_obj) {
        return;
    }
    // A non-ship has no system, so the gauge stays empty for it.
    bool present[3];
    int missing = 0;
    for (int sys = 0; sys < 3; sys++) {
        present[sys] = ets_system_present(player_obj, sys) != 0;
        missing += present[sys] ? 0 : 1;
    }
    // At least two systems are needed for the gauge to appear; with one or none there is nothing
    // to balance.
    if (missing >= 2) {
        return;
    }
    const int res = gr_screen.res == GR_1024 ? GR_1024 : GR_640;
    const int bar_h = Ets_bar_height[res];

    hud_gauge_set_color(HUD_GAUGE_ETS, -4);
    // Letters: the system's letter at the next free slot, so a ship without
    // weapons shows its shields letter first.
    int slot = 0;
    for (int sys = 0; sys < 3; sys++) {
        if (present[sys]) {
            const ets_slot &s = Ets_gauge_slot_set[slot++];
            gr_printf(s.letter_x, s.letter_y, "%c", Ets_gauge_slot_set[sys].letter);
        }
    }

    int frame_w = 0;
    bm_get_info(Ets_gauge_first_frame, &frame_w, nullptr);
    // The places are counted again in the same way as for the letters, so each pair of bars lines
    // up with its letter.
    slot = 0;
    for (int sys = 0; sys < 3; sys++) {
        if (!present[sys]) {
            continue;
        }
        const ets_slot &s = Ets_gauge_slot_set[slot++];
        const int level = ets_system_level(player_obj, sys);
        // Rows of the bar left unfilled, rounded down. With a height of 41 and a share of 0.25,
        // 30.75 becomes 30, leaving 11 filled. The filled height is taken as bar_h - empty, so
        // both parts always add up to 41 without a gap.
        const int empty = (int)((1.0f - Ets_level_fractions[level]) * (float)bar_h);
        // The upper bar fills from its bottom up, the lower one from its top
        // down, both by the level's share.
        if (level < ETS_MAX_LEVEL) {
            // Set again for each system because the filled part of the previous one changed the
            // colour.
            hud_gauge_set_color(HUD_GAUGE_ETS, -4);
            ets_gauge_section(0, s.top_x, s.top_y, frame_w, empty, 0);
            // The empty part of the lower bar lies below the filled one. In the example it starts
            // 11 rows down, and the same 11 is the source row, so the picture stays aligned.
            ets_gauge_section(0, s.bottom_x, s.bottom_y + bar_h - empty, frame_w, empty, bar_h - empty);
        }
        if (level > 0) {
            hud_gauge_set_color(HUD_GAUGE_ETS, hud_gauge_flash_state(HUD_GAUGE_ETS) == 1 ? -2 : -3);
            // Frame 0 supplies the empty look for both bars, frame 1 the filled upper bar and
            // frame 2 the filled lower bar. In the example the upper one shows source rows 30 to
            // 40 and the lower one rows 0 to 10, so both grow outward from the middle.
            ets_gauge_section(1, s.top_x, s.top_y + empty, frame_w, bar_h - empty, empty);
            ets_gauge_section(2, s.bottom_x, s.bottom_y, frame_w, bar_h - empty, 0);
        }
    }
}
