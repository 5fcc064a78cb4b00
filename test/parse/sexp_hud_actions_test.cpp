// HUD, view, sound and environment operators through formulas read, checked
// and evaluated by the real mission language: on the action world (with a
// custom HUD gauge "Beacon" from a gauge table, a jump node, two storms and
// placed background bitmaps and suns) for the HUD, the view, cutscene bars,
// fades, time compression and the environment; through the event-music code
// on a recording stream layer for the soundtrack; and on a game tree with the
// sound layer open on OpenAL's null output for the sound-file stream.
#include "parse/sexp_action_fixture.h"
#include "parse/sexp_eval_test_util.h"
#include "sound/sound_fixture.h"

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "hud/hud.h"
#include "hud/hud_internal.h"
#include "hud/hudconfig.h"
#include "hud/hudparse.h"
#include "jumpnode/jumpnode.h"
#include "mission/missionparse.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/eventmusic_internal.h"
#include "nebula/neb.h"
#include "nebula/neblightning.h"
#include "parse/sexp_support.h"
#include "sound/audiostr.h"
#include "sound/audiostr_internal.h"
#include "starfield/starfield.h"
#include "starfield/starfield_internal.h"
#include "support/stream_recorder.h"
#include "corvessan2/frametime_internal.h"

#include <cmath>
#include <filesystem>
#include <cstring>
#include <unistd.h>

namespace {

using sexpaction::action_row;
using sexpaction::ActionWorldTest;
using W = ActionWorldTest;

// Rows are plain tables of formulas with a setup and a check function. The functions capture
// nothing and receive only the base type, so they reach the state through globals or through the
// static helpers here, written H::beacon_text() and the like. What a row may change must be put
// back by reset_view(), or it leaks into the next row.
class SexpHudActions : public ActionWorldTest {
protected:
    // The model and the gauge table are written before the base SetUp, so they are in place when
    // the world comes up. hud_gauges_init() follows it and gives the layout its Beacon gauge.
    void SetUp() override
    {
        world.model("testnode.tof", "version 2117\nsubmodel hull\n  box 5 5 5\nend\ndetail hull\n");
        world.table("hud_gauges.tbl", "#Custom Gauges\n$Name: Beacon\n+Default640X: 5\n+Default640Y: 6\n#End\n"
                                      "#Main Gauges\n$Default: (640 480)\n$Beacon: (30 40)\n+Text: Tower 1\n#End\n");
        ActionWorldTest::SetUp();
        hud_gauges_init();
        // Saved only after hud_gauges_init(), so the copy already holds Beacon at 30, 40 with the
        // text "Tower 1". An earlier copy would make every reset lose the gauge's starting values.
        saved_layout_ = Current_hud_layout;
        std::memcpy(saved_ranges_, Radar_ranges, sizeof(saved_ranges_));
        saved_mission_flags_ = Mission_info.flags;
        vec3d pos = {0.0f, 0.0f, 5000.0f};
        // The node is given no name here, yet jn() finds it as "Jump Node 0". The level's node
        // list owns it; node_ is only a borrowed pointer for resetting its flags.
        node_ = new jump_node(&pos);
        for (int i = 0; i < 2; i++) {
            std::memset(&Lightning_storm_types[i], 0, sizeof(Lightning_storm_types[i]));
        }
        std::strcpy(Lightning_storm_types[0].name, "Light");
        std::strcpy(Lightning_storm_types[1].name, "Heavy");
        // The count makes the two names above available to the storm lookup. Everything in both
        // entries but the name is zero.
        Num_storm_types = 2;
    }
    void TearDown() override
    {
        // Closing the level deletes the node, so node_ has to be null before reset_view() runs
        // further down; otherwise that call would write flags into freed memory.
        jumpnode_level_close();
        node_ = nullptr;  // freed with the level's nodes
        Num_storm_types = 0;
        Storm = nullptr;
        Placed_bitmaps.clear();
        Placed_suns.clear();
        std::memcpy(Radar_ranges, saved_ranges_, sizeof(saved_ranges_));
        Mission_info.flags = saved_mission_flags_;
        reset_view();
        ActionWorldTest::TearDown();
    }

public:
    // Everything the rows change, back to its start.
    void reset_view()
    {
        // Assigning the whole layout undoes text, coordinates and frame changes together, for
        // built-in gauges as well as Beacon.
        Current_hud_layout = saved_layout_;
        std::memcpy(Radar_ranges, saved_ranges_, sizeof(saved_ranges_));
        Mission_info.flags = saved_mission_flags_;
        hud_set_visible(1);
        hud_set_messages_only(0);
        Cutscene_bar_flags = 0;
        Cutscene_bar_time = 0.0f;
        // A half-way value that no slide start leaves behind: a formula that starts a slide sets
        // it to 0, so a row that still finds 0.5 knows that none began.
        Cutscene_bar_progress = 0.5f;
        Fade_type = FI_NONE;
        Fade_time = 0.0f;
        // All four components are nonzero so that a row can tell a cleared tint from one that was
        // never touched.
        gr_create_tint(&Fade_tint, 10.0f, 20.0f, 30.0f, 40.0f);
        View_zoom = Cmdline_fov;
        Viewer_mode = 0;
        Perspective_locked = 0;
        game_reset_time_compression();
        game_set_time_compression_lock(0);
        Storm = nullptr;
        // Null during TearDown, when the nodes are already freed.
        if (node_) {
            node_->flags = 0;
        }
        // Two entries in each list let a row show that removing one leaves its neighbour and the
        // other list alone. Index 0 marks an entry as placed; a removed one reads -1.
        Placed_bitmaps.assign(2, starfield_bitmap_instance());
        Placed_suns.assign(2, starfield_bitmap_instance());
        for (auto *list : {&Placed_bitmaps, &Placed_suns}) {
            for (starfield_bitmap_instance &b : *list) {
                b.star_bitmap_index = 0;
            }
        }
    }
    // Each row starts from fresh nodes and a reset view, then goes through its setup, its formula
    // and its check. The setup must come after reset_view(), which would wipe it out. The
    // unchecked flag is handed to run() and is set on rows whose formula names something that does
    // not exist, such as "No Such Gauge".
    void run_hud_rows(const action_row *rows, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            const action_row &row = rows[i];
            // Puts the row's number and formula into any failure message, since all rows share the
            // same few lines of code.
            SCOPED_TRACE(testing::Message() << "row " << i << ": " << row.formula);
            sexp_init();
            reset_view();
            if (row.setup) {
                row.setup(*this);
            }
            run(row.formula, row.unchecked);
            if (row.check) {
                row.check(*this);
            }
        }
    }
    // The definition is the same for all layouts; its custom index picks the gauge's text and
    // frame inside a layout. The helpers below look it up on each call and read
    // Current_hud_layout, so they show the state after the formula has run.
    static const hud_gauge_def *beacon() { return hud_gauge_def_find("Beacon"); }
    // Points at the x and y pair inside the current layout, x first.
    static int *beacon_coords() { return hud_gauge_def_coords(&Current_hud_layout, beacon()); }
    static const char *beacon_text() { return Current_hud_layout.custom_texts[beacon()->custom]; }
    static jump_node *jn() { return jumpnode_find("Jump Node 0"); }

    hud_gauge_layout saved_layout_;
    float saved_ranges_[RR_COUNT] = {};
    int saved_mission_flags_ = 0;
    jump_node *node_ = nullptr;
};

using H = SexpHudActions;

TEST_F(SexpHudActions, GaugesAndRadar)
{
    // The check functions use beacon() without testing it, so the test has to stop here if the
    // table gave no such gauge.
    ASSERT_NE(beacon(), nullptr);
    ASSERT_STREQ(beacon_text(), "Tower 1");
    static const action_row rows[] = {
        {nullptr, "( hud-disable 1 )", [](W &) { EXPECT_EQ(Hud_visible, 0); }},
        {[](W &) { hud_set_visible(0); }, "( hud-disable 0 )", [](W &) { EXPECT_EQ(Hud_visible, 1); }},
        {nullptr, "( hud-disable-except-messages 1 )", [](W &) { EXPECT_NE(Hud_messages_only, 0); }},
        {[](W &) { hud_set_messages_only(1); }, "( hud-disable-except-messages 0 )",
         [](W &) { EXPECT_EQ(Hud_messages_only, 0); }},
        {nullptr, "( hud-set-text \"beacon\" \"Tower 2\" )", [](W &) { EXPECT_STREQ(H::beacon_text(), "Tower 2"); }},
        {nullptr, "( hud-set-text-num \"Beacon\" ( + 40 2 ) )", [](W &) { EXPECT_STREQ(H::beacon_text(), "42"); }},
        // An unknown gauge changes nothing.
        {nullptr, "( hud-set-text \"No Such Gauge\" \"x\" )",
         [](W &) { EXPECT_STREQ(H::beacon_text(), "Tower 1"); }, true},
        {nullptr, "( hud-set-coords \"Beacon\" 300 ( * 2 100 ) )",
         [](W &) {
             // Both coordinates are evaluated as numbers: 300 is taken as it stands and ( * 2 100
             // ) gives 200.
             EXPECT_EQ(H::beacon_coords()[0], 300);
             EXPECT_EQ(H::beacon_coords()[1], 200);
         }},
        // Built-in gauges move too.
        {nullptr, "( hud-set-coords \"Player Shield\" 7 8 )",
         [](W &) {
             const int *xy = hud_gauge_def_coords(&Current_hud_layout, hud_gauge_def_find("Player Shield"));
             EXPECT_EQ(xy[0], 7);
             EXPECT_EQ(xy[1], 8);
         }},
        {nullptr, "( hud-set-coords \"Nowhere\" 1 2 )",
         [](W &) {
             // Beacon keeps the 30 and 40 of the table's "#Main Gauges" part, so an unknown name
             // does not fall through to some other gauge.
             EXPECT_EQ(H::beacon_coords()[0], 30);
             EXPECT_EQ(H::beacon_coords()[1], 40);
         },
         true},
        {nullptr, "( hud-set-frame \"Beacon\" 3 )",
         [](W &) { EXPECT_EQ(Current_hud_layout.custom_frames[H::beacon()->custom], 3); }},
        {nullptr, "( radar-set-max-range 5000 )",
         [](W &) {
             // The longest range is the last slot of the array. The first slot is read as well to
             // show that the shorter ranges are not scaled along with it.
             EXPECT_FLOAT_EQ(Radar_ranges[RR_COUNT - 1], 5000.0f);
             EXPECT_FLOAT_EQ(Radar_ranges[0], 2000.0f);
         }},
        // The argument is taken as text: a formula there reads as 0.
        {nullptr, "( radar-set-max-range ( + 5000 1 ) )",
         [](W &) { EXPECT_FLOAT_EQ(Radar_ranges[RR_COUNT - 1], 0.0f); }},
    };
    run_hud_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// Times in these formulas are milliseconds while the globals hold seconds, so 1500 becomes 1.5.
// The perspective numbers 0 to 3 select no mode bit, chase, external and top-down; another number,
// such as 7, leaves the mode as it was.
TEST_F(SexpHudActions, BarsFadesAndView)
{
    static const action_row rows[] = {
        {nullptr, "( set-cutscene-bars )",
         [](W &) {
             EXPECT_EQ(Cutscene_bar_flags, CUB_CUTSCENE);
             EXPECT_FLOAT_EQ(Cutscene_bar_progress, 0.5f);  // no slide started
         }},
        {nullptr, "( set-cutscene-bars 2000 )",
         [](W &) {
             // With a time the bars slide: 2000 ms is stored as 2.0 seconds, the gradual flag
             // joins the cutscene flag, and progress restarts from 0.
             EXPECT_EQ(Cutscene_bar_flags, CUB_CUTSCENE | CUB_GRADUAL);
             EXPECT_FLOAT_EQ(Cutscene_bar_time, 2.0f);
             EXPECT_FLOAT_EQ(Cutscene_bar_progress, 0.0f);
         }},
        {[](W &) { Cutscene_bar_flags = CUB_CUTSCENE; }, "( unset-cutscene-bars 500 )",
         [](W &) {
             // The cutscene flag goes at once while the gradual flag stays for the slide out, here
             // 0.5 seconds. With a time of 0, as in the next row, both flags are cleared.
             EXPECT_EQ(Cutscene_bar_flags, CUB_GRADUAL);
             EXPECT_FLOAT_EQ(Cutscene_bar_time, 0.5f);
         }},
        {[](W &) { Cutscene_bar_flags = CUB_CUTSCENE | CUB_GRADUAL; }, "( unset-cutscene-bars 0 )",
         [](W &) { EXPECT_EQ(Cutscene_bar_flags, 0); }},
        {nullptr, "( fade-in 1500 )",
         [](W &) {
             EXPECT_EQ(Fade_type, FI_FADEIN);
             EXPECT_FLOAT_EQ(Fade_time, 1.5f);
         }},
        // Without a time any fade stops and the tint is cleared.
        {[](W &) { Fade_type = FI_FADEOUT; }, "( fade-in )",
         [](W &) {
             EXPECT_EQ(Fade_type, FI_NONE);
             EXPECT_FLOAT_EQ(Fade_tint.red, 0.0f);
             EXPECT_FLOAT_EQ(Fade_tint.alpha, 0.0f);
         }},
        {[](W &) { Fade_type = FI_FADEOUT; }, "( fade-in 0 )",
         [](W &) {
             EXPECT_EQ(Fade_type, FI_NONE);
             EXPECT_FLOAT_EQ(Fade_tint.blue, 0.0f);
         }},
        // The view keeps a zoom: field of view = zoom x 1.3962634 rad.
        {nullptr, "( set-fov 90 )", [](W &) { EXPECT_NEAR(View_zoom * 1.3962634f, 1.5707964f, 1e-5f); }},
        {[](W &) { View_zoom = 2.0f; }, "( reset-fov )", [](W &) { EXPECT_FLOAT_EQ(View_zoom, 0.75f); }},
        {[](W &) {
             // Two mode bits are set so that the check can see only the free camera being taken
             // away.
             Viewer_mode = VM_FREECAMERA | VM_CHASE;
             hud_set_visible(0);
         },
         "( reset-camera )",
         [](W &) {
             // The chase bit survives, so the player returns to the earlier view instead of a
             // default one, and the hidden HUD comes back.
             EXPECT_EQ(Viewer_mode, VM_CHASE);
             EXPECT_EQ(Hud_visible, 1);
         }},
        {nullptr, "( lock-perspective ( true ) 1 )",
         [](W &) {
             EXPECT_EQ(Perspective_locked, 1);
             EXPECT_EQ(Viewer_mode, VM_CHASE);
         }},
        {[](W &) {
             Perspective_locked = 1;
             Viewer_mode = VM_EXTERNAL;
         },
         "( lock-perspective ( false ) )",
         [](W &) {
             // Unlocking needs no view number and does not touch the mode: the external view set
             // up above stays.
             EXPECT_EQ(Perspective_locked, 0);
             EXPECT_EQ(Viewer_mode, VM_EXTERNAL);
         }},
        {[](W &) { Viewer_mode = VM_CHASE; }, "( lock-perspective ( true ) 0 )",
         [](W &) { EXPECT_EQ(Viewer_mode, 0); }},
        {nullptr, "( lock-perspective ( true ) 2 )", [](W &) { EXPECT_EQ(Viewer_mode, VM_EXTERNAL); }},
        {nullptr, "( lock-perspective ( true ) 3 )", [](W &) { EXPECT_EQ(Viewer_mode, VM_TOPDOWN); }},
        {[](W &) { Viewer_mode = VM_CHASE; }, "( lock-perspective ( true ) 7 )",
         [](W &) { EXPECT_EQ(Viewer_mode, VM_CHASE); }},
        {[](W &) {
             // Starts a change of compression and locks it, so that the reset has a factor, a
             // target, a rate and a lock to undo.
             game_set_time_compression(4.0f, 2.0f);
             game_set_time_compression_lock(1);
         },
         "( reset-time-compression )",
         [](W &) {
             // The current factor and its target must both be back at F1_0 with a rate of 0; if
             // the target were left behind, the factor could drift towards it again.
             EXPECT_EQ(time_compression, F1_0);
             EXPECT_EQ(time_compression_target, F1_0);
             EXPECT_EQ(time_compression_rate, 0);
             EXPECT_EQ(time_compression_locked, 0);
         }},
    };
    run_hud_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// Hiding and showing a jump node touch only the JN_HIDE bit: a node with JN_HIDE and JN_SHOW_POLYS
// keeps the latter when shown. Node names match without case, and an unknown name leaves the
// existing node's flags at 0.
TEST_F(SexpHudActions, EnvironmentAndJumpNodes)
{
    // The check functions dereference jn(), so a missing node has to end the test here.
    ASSERT_NE(jn(), nullptr);
    static const action_row rows[] = {
        {[](W &) { Mission_info.flags |= MISSION_FLAG_FULLNEB; }, "( nebula-change-storm \"Heavy\" )",
         [](W &) { EXPECT_EQ(Storm, &Lightning_storm_types[1]); }},
        // An unknown storm keeps the current one.
        {[](W &) {
             // A current storm is set first; with Storm still null, keeping it and clearing it
             // would look the same.
             Mission_info.flags |= MISSION_FLAG_FULLNEB;
             Storm = &Lightning_storm_types[0];
         },
         "( nebula-change-storm \"Hurricane\" )", [](W &) { EXPECT_EQ(Storm, &Lightning_storm_types[0]); }, true},
        // Storms belong to full-nebula missions only.
        {[](W &) { Mission_info.flags &= ~MISSION_FLAG_FULLNEB; }, "( nebula-change-storm \"Heavy\" )",
         [](W &) { EXPECT_EQ(Storm, nullptr); }},
        {nullptr, "( remove-background-bitmap 1 )",
         [](W &) {
             // Removal marks the slot with -1 and leaves it in the list, so the indexes of the
             // other entries stay valid for later formulas. The sun with the same index is
             // untouched, as the two lists are separate.
             EXPECT_EQ(Placed_bitmaps[0].star_bitmap_index, 0);
             EXPECT_EQ(Placed_bitmaps[1].star_bitmap_index, -1);
             EXPECT_EQ(Placed_suns[1].star_bitmap_index, 0);
         }},
        {nullptr, "( remove-sun-bitmap 0 )",
         [](W &) {
             EXPECT_EQ(Placed_suns[0].star_bitmap_index, -1);
             EXPECT_EQ(Placed_bitmaps[0].star_bitmap_index, 0);
         }},
        {nullptr, "( remove-sun-bitmap -1 )",
         [](W &) {
             // A negative index matches no slot and removes nothing.
             EXPECT_EQ(Placed_suns[0].star_bitmap_index, 0);
             EXPECT_EQ(Placed_suns[1].star_bitmap_index, 0);
         }},
        {nullptr, "( hide-jumpnode \"Jump Node 0\" )", [](W &) { EXPECT_TRUE(H::jn()->flags & JN_HIDE); }},
        {[](W &) { H::jn()->flags = JN_HIDE | JN_SHOW_POLYS; }, "( show-jumpnode \"jump node 0\" )",
         [](W &) { EXPECT_EQ(H::jn()->flags, JN_SHOW_POLYS); }},
        {nullptr, "( hide-jumpnode \"Jump Node 9\" )", [](W &) { EXPECT_EQ(H::jn()->flags, 0); }, true},
    };
    run_hud_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// The nebula switch loads the dust set of the new sky, so this world has
// both dust sets' animations (one made, copied under each name).
class SexpHudNebula : public SexpHudActions {
protected:
    void SetUp() override
    {
        // One small two-frame animation stands for all the dust clips, as the test looks at which
        // set is loaded and not at its pictures. It is made before the base SetUp, like the model
        // and table there.
        bmtest::make_ani(world.tree(), "data/effects/debris01.ani", 4, 4, {{200, 200, 200}, {90, 90, 90}});
        for (const char *name : {"debris02", "debris03", "debris04", "Neb01-64"}) {
            std::filesystem::copy_file(world.tree().file("data/effects/debris01.ani"),
                                       world.tree().file(std::string("data/effects/") + name + ".ani"));
        }
        SexpHudActions::SetUp();
        saved_nohtl_ = Cmdline_nohtl;
        saved_nomotiondebris_ = Cmdline_nomotiondebris;
        // The nebula switch also changes the HUD contrast, which reset_view() does not restore, so
        // the values are kept here for TearDown.
        saved_alpha_ = Hud_toggle_text_alpha;
        saved_contrast_ = Hud_contrast;
        Cmdline_nohtl = 0;
        Cmdline_nomotiondebris = 0;
    }
    void TearDown() override
    {
        // Loaded clips hold bitmaps that must be released while the world still exists, hence
        // before the base TearDown. Setting each to -1 marks it empty, so it cannot be released
        // twice.
        for (auto &set : Dust_sets) {
            for (dust_clip &clip : set) {
                if (clip.bitmap >= 0) {
                    bm_release(clip.bitmap);
                }
                clip.bitmap = -1;
                clip.frame_count = 0;
            }
        }
        // Dust_set_current points into Dust_sets. It goes back to the normal set, and the loaded
        // mark to 0, matching the clips emptied above; the rows expect 1 there for the normal set
        // and 2 for the nebula set.
        Dust_set_current = Dust_sets[DUST_SET_NORMAL];
        Dust_set_loaded = 0;
        Neb2_render_mode = NEB2_RENDER_NONE;
        Neb2_regen = 0;
        Cmdline_nohtl = saved_nohtl_;
        Cmdline_nomotiondebris = saved_nomotiondebris_;
        Hud_toggle_text_alpha = saved_alpha_;
        Hud_contrast = saved_contrast_;
        SexpHudActions::TearDown();
    }

    int saved_nohtl_ = 0;
    int saved_nomotiondebris_ = 0;
    int saved_alpha_ = 0;
    int saved_contrast_ = 0;
};

// Between rows reset_view() restores the mission flags but not the dust sets, the render mode or
// the contrast. The rows that switch the nebula off therefore turn it on in their setup instead of
// counting on the row before.
TEST_F(SexpHudNebula, MissionSetNebulaSwitchesTheFullNebulaAndItsDust)
{
    static const action_row rows[] = {
        {nullptr, "( mission-set-nebula 1 )",
         [](W &) {
             EXPECT_TRUE(Mission_info.flags & MISSION_FLAG_FULLNEB);
             EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_HTL);
             EXPECT_EQ(Neb2_regen, 1);
             EXPECT_EQ(Hud_contrast, 1);
             EXPECT_EQ(Dust_set_current, Dust_sets[DUST_SET_NEBULA]);
             EXPECT_EQ(Dust_set_loaded, 2);
             // Shows that the set was really loaded and not merely selected.
             EXPECT_GE(Dust_set_current[0].bitmap, 0);
         }},
        // Any number above 0 means on; a formula is evaluated.
        {nullptr, "( mission-set-nebula ( + 1 6 ) )",
         [](W &) {
             EXPECT_TRUE(Mission_info.flags & MISSION_FLAG_FULLNEB);
             EXPECT_EQ(Dust_set_loaded, 2);
         }},
        {[](W &) { starfield_set_nebula(1); }, "( mission-set-nebula 0 )",
         [](W &) {
             EXPECT_FALSE(Mission_info.flags & MISSION_FLAG_FULLNEB);
             EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_NONE);
             EXPECT_EQ(Hud_contrast, 0);
             EXPECT_EQ(Dust_set_current, Dust_sets[DUST_SET_NORMAL]);
             EXPECT_EQ(Dust_set_loaded, 1);
             // Switching back releases the nebula clips, so only one dust set is held at a time.
             EXPECT_EQ(Dust_sets[DUST_SET_NEBULA][0].bitmap, -1);
         }},
        {[](W &) { starfield_set_nebula(1); }, "( mission-set-nebula -3 )",
         [](W &) {
             EXPECT_FALSE(Mission_info.flags & MISSION_FLAG_FULLNEB);
             EXPECT_EQ(Dust_set_loaded, 1);
         }},
    };
    run_hud_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpHudActions, JumpNodeModelsAreLoadedByPlainNameOnly)
{
    // This test calls run() without the row loop, so it resets the state itself. That also clears
    // the node's flags, which means the flags checked at the end come from the operator.
    reset_view();
    const int before = jn()->modelnum;
    // A name with a path part never reaches a file.
    run("( set-jumpnode-model \"Jump Node 0\" \"../testnode.tof\" ( true ) )", true);
    EXPECT_EQ(jn()->modelnum, before);
    run("( set-jumpnode-model \"Jump Node 0\" \"testnode.tof\" ( true ) )", true);
    EXPECT_GE(jn()->modelnum, 0);
    // Comparing with the earlier number matters because the node may already have had a valid
    // model.
    EXPECT_NE(jn()->modelnum, before);
    EXPECT_TRUE(jn()->flags & JN_SHOW_POLYS);
    EXPECT_TRUE(jn()->flags & JN_SPECIAL_MODEL);
}

TEST_F(SexpHudActions, HelpRowsForEveryOperator)
{
    // The names are listed by hand: an operator left out of this list is not checked here.
    sexptest::expect_help_rows({"hud-disable", "hud-disable-except-messages", "hud-set-text", "hud-set-text-num",
                                "hud-set-coords", "hud-set-frame", "radar-set-max-range", "set-cutscene-bars",
                                "unset-cutscene-bars", "fade-in", "set-fov", "reset-fov", "reset-camera",
                                "lock-perspective", "reset-time-compression", "change-soundtrack",
                                "play-sound-from-file", "close-sound-from-file", "mission-set-nebula",
                                "remove-background-bitmap", "remove-sun-bitmap", "nebula-change-storm",
                                "show-jumpnode", "hide-jumpnode", "set-jumpnode-model"});
}

// ---- the soundtrack --------------------------------------------------------------

// Two soundtracks of two patterns each, played through a recording stream
// layer by the real event-music code.
class SexpSoundtrack : public sexptest::EvalTest {
protected:
    // The soundtracks are built in memory and the music is marked as initialised by hand, so no
    // music table is read. The level mark stays 0 for event_music_level_init() to do its work in
    // the test.
    void SetUp() override
    {
        EvalTest::SetUp();
        Num_soundtracks = 2;
        const char *const names[] = {"Calm", "Storm"};
        for (int t = 0; t < 2; t++) {
            soundtrack_entry &st = Soundtracks[t];
            memset(&st, 0, sizeof(st));
            snprintf(st.name, sizeof(st.name), "%s", names[t]);
            st.num_patterns = MAX_PATTERNS;
            for (int p = 0; p < MAX_PATTERNS; p++) {
                // Only the first two patterns name a file. The others say "none.ogg", which the
                // music code does not open, so the expected lists hold two opens per soundtrack.
                if (p < 2) {
                    snprintf(st.pattern_fnames[p], sizeof(st.pattern_fnames[p]), "%s-%d.ogg", names[t], p);
                } else {
                    snprintf(st.pattern_fnames[p], sizeof(st.pattern_fnames[p]), "none.ogg");
                }
                Pattern_num_measures[t][p] = 3.0f;
                Pattern_samples_per_measure[t][p] = 1000;
            }
        }
        Cmdline_nomusic = 0;
        Event_music_inited = 1;
        Event_music_enabled = 1;
        Event_music_level_inited = 0;
        Event_music_begun = 0;
        Current_soundtrack = -1;
    }
    void TearDown() override
    {
        // Closed first, while the soundtracks and the recorder the closes go to are still there.
        event_music_level_close();
        Event_music_level_inited = 0;
        Event_music_inited = 0;
        Event_music_enabled = 1;
        Num_soundtracks = 0;
        Current_soundtrack = -1;
        EvalTest::TearDown();
    }
    // The opens (by file) and closes (by handle) since the last look.
    std::vector<std::string> opened_and_closed()
    {
        std::vector<std::string> out;
        // Other stream calls are skipped, so the expected lists depend only on the order of opens
        // and closes. Handles count up from 0 in the order of opening.
        for (const auto &c : streams.calls()) {
            if (c.op == "open") {
                out.push_back("open " + c.file);
            } else if (c.op == "close") {
                out.push_back("close " + std::to_string(c.handle));
            }
        }
        streams.clear();
        return out;
    }

    testutil::StreamRecorder streams;
};

TEST_F(SexpSoundtrack, ChangeSoundtrackSwitchesTheMissionsMusic)
{
    using list = std::vector<std::string>;
    event_music_level_init(0);
    EXPECT_EQ(opened_and_closed(), (list{"open Calm-0.ogg", "open Calm-1.ogg"}));

    // Names match without case; the old patterns close first.
    EXPECT_EQ(sexp_eval(read("( change-soundtrack \"storm\" )")), 1);
    EXPECT_EQ(Current_soundtrack, 1);
    EXPECT_EQ(opened_and_closed(), (list{"close 0", "close 1", "open Storm-0.ogg", "open Storm-1.ogg"}));

    // A name of no soundtrack ("<no music>" among them) keeps the current one.
    EXPECT_EQ(sexp_eval(read("( change-soundtrack \"<no music>\" )")), 1);
    EXPECT_EQ(Current_soundtrack, 1);
    // The current soundtrack is still closed and opened again: handles 2 and 3 were its patterns
    // from the change before, and the same two files follow. The operator returns 1 here too, so
    // its result does not tell whether the name was found.
    EXPECT_EQ(opened_and_closed(), (list{"close 2", "close 3", "open Storm-0.ogg", "open Storm-1.ogg"}));

    // With the music off nothing is opened or closed.
    event_music_level_close();
    Event_music_enabled = 0;
    // Drops the closes made by event_music_level_close() above, leaving only what the next formula
    // does.
    streams.clear();
    EXPECT_EQ(sexp_eval(read("( change-soundtrack \"Calm\" )")), 1);
    // The index is left alone as well: with the music off the change is not remembered for later.
    EXPECT_EQ(Current_soundtrack, 1);
    EXPECT_TRUE(streams.calls().empty());
}

// ---- the sound-file stream ----------------------------------------------------------

class SexpSoundFile : public sndtest::SoundTree {
protected:
    void SetUp() override
    {
        SoundTree::SetUp();
        std::filesystem::create_directories(game() + "/data/music");
        // Ten seconds are long enough for the second tone to be still playing when the first has
        // faded out. The files are made after the base SetUp, so rescan() is needed before they
        // can be found by name.
        sndtest::sox_tone(game() + "/data/music/first.wav", 22050, 1, 16, 10.0);
        sndtest::sox_tone(game() + "/data/music/second.wav", 22050, 1, 16, 10.0, {"sine", "660"});
        rescan();
        audio_stream_init();
        sexp_init();
        Sexp_sound_stream = -1;
        Cmdline_nomusic = 0;
    }
    void TearDown() override
    {
        // The operators' handle is forgotten before the stream layer shuts down, and that layer
        // goes down before the sound layer it plays on.
        Sexp_sound_stream = -1;
        Cmdline_nomusic = 0;
        audio_stream_shutdown();
        SoundTree::TearDown();
    }
    // Parses and evaluates without the syntax check, so formulas naming missing files still reach
    // the operator. The nodes of earlier calls stay until the next SetUp.
    static int eval(const char *formula)
    {
        parsetest::start_parse(formula);
        const int node = sexp_parse_from_text();
        EXPECT_GE(node, 0) << formula;
        return sexp_eval(node);
    }
};

TEST_F(SexpSoundFile, PlayReplaceAndClose)
{
    EXPECT_EQ(eval("( play-sound-from-file \"first.wav\" 1 )"), 1);
    const int first = Sexp_sound_stream;
    // The handle is passed to the stream calls below, so -1 must not get past this point.
    ASSERT_GE(first, 0);
    EXPECT_EQ(audio_stream_is_playing(first), 1);

    // A second file replaces the first.
    EXPECT_EQ(eval("( play-sound-from-file \"second.wav\" )"), 1);
    const int second = Sexp_sound_stream;
    ASSERT_GE(second, 0);
    EXPECT_EQ(audio_stream_is_playing(second), 1);
    // The first one fades out and then stops by itself.
    EXPECT_NE(second, first);
    bool first_stopped = false;
    // Polls in real time every 20 ms for at most 15 seconds, 750 looks, and leaves as soon as the
    // stream has stopped. The length of the fade is not assumed.
    for (int waited = 0; waited < 15000 && !first_stopped; waited += 20) {
        first_stopped = audio_stream_is_playing(first) == 0;
        if (!first_stopped) {
            usleep(20000);
        }
    }
    EXPECT_TRUE(first_stopped);
    // The fade belongs to the first stream alone; the replacement must not have been stopped with
    // it.
    EXPECT_EQ(audio_stream_is_playing(second), 1);

    // Closed at once without fading.
    EXPECT_EQ(eval("( close-sound-from-file ( false ) )"), 1);
    EXPECT_EQ(Sexp_sound_stream, -1);
    EXPECT_EQ(audio_stream_is_playing(second), 0);

    // Nothing open: closing again does nothing.
    EXPECT_EQ(eval("( close-sound-from-file ( true ) )"), 1);
    EXPECT_EQ(Sexp_sound_stream, -1);

    // Closed with fading: the operator lets go of it at once and the stream
    // fades out before it closes.
    EXPECT_EQ(eval("( play-sound-from-file \"first.wav\" )"), 1);
    const int third = Sexp_sound_stream;
    ASSERT_GE(third, 0);
    EXPECT_EQ(eval("( close-sound-from-file ( true ) )"), 1);
    EXPECT_EQ(Sexp_sound_stream, -1);
    // Reading the two marks is enough here and saves waiting through another fade.
    EXPECT_EQ(Audio_streams[third].fading, 1);
    EXPECT_EQ(Audio_streams[third].close_after_fade, 1);
}

// The operator returns 1 even when no stream was opened, so each case looks at Sexp_sound_stream,
// where -1 means none.
TEST_F(SexpSoundFile, MissingFilesPathsAndMusicOff)
{
    EXPECT_EQ(eval("( play-sound-from-file \"nothing.wav\" )"), 1);
    EXPECT_EQ(Sexp_sound_stream, -1);
    // The file layer takes plain names only.
    EXPECT_EQ(eval("( play-sound-from-file \"../music/first.wav\" )"), 1);
    EXPECT_EQ(Sexp_sound_stream, -1);
    // A stream that cannot be replaced is still closed first.
    EXPECT_EQ(eval("( play-sound-from-file \"first.wav\" )"), 1);
    ASSERT_GE(Sexp_sound_stream, 0);
    EXPECT_EQ(eval("( play-sound-from-file \"nothing.wav\" )"), 1);
    // The first stream's handle is gone although nothing took its place: a failed open does not
    // bring the old sound back.
    EXPECT_EQ(Sexp_sound_stream, -1);

    // With music off nothing is opened.
    Cmdline_nomusic = 1;
    EXPECT_EQ(eval("( play-sound-from-file \"first.wav\" )"), 1);
    EXPECT_EQ(Sexp_sound_stream, -1);
}

}  // namespace
