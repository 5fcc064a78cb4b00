// The supernova's countdown in a small world: one placed sun, the player's
// ship on a hull model, game sounds on OpenAL's null output and a clock
// driven frame by frame. Checks the warnings, the particles removed at five
// seconds, the fire bursts on the hull, the camera and its shake, the end one
// second after zero, and the refusals.

#include "particle/particle_internal.h"
#include "supernova/supernova.h"
#include "supernova/supernova_internal.h"

#include "../bmpman/bm_test_util.h"
#include "../sound/sound_fixture.h"

#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "model/model.h"
#include "particle/particle.h"
#include "popup/popupdead.h"
#include "starfield/starfield.h"
#include "support/object_world.h"

#include <gtest/gtest.h>

#include <cmath>
#include "sound/sound_internal.h"

namespace {

// Frames of 1/8 s keep the clock exact in floating point.
const float FRAME = 0.125f;

class SupernovaCountdown : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        saved_detail_ = Detail;
        Detail.particle_amount = 3;
        particles_enabled = 1;
        particle_kill_all();
        supernova_level_init();
        // No event or death popup of an earlier test waits: the countdown's
        // end is read from what it posts and opens.
        gameseq_init();
        popupdead_close();
        Campaign_end_after_supernova = 0;
        Supernova_particle_ms = 100;
        Supernova_shake_factor = 0.45f;
        Supernova_look_distance = 300.0f;
        Supernova_camera_distance = 25.0f;
        r3d_eye_position = vmd_zero_vector;

        std::filesystem::create_directories(tree.file("data/sounds"));
        sndtest::sox_tone(tree.file("data/sounds/warn.wav"), 11025, 1, 8, 0.5);
        testutil::write_file(tree.file("data/models/hull.tofd"),
                             "version 2117\nsubmodel hull\n  box 4 2 10 color 150 160 170\nend\ndetail hull\n");
        bmtest::run_tool("tofgen", {tree.file("data/models/hull.tofd"), "-o", tree.file("data/models/hull.tof")});
        tree.start();
        bmtest::install_renderer();
        model_init();
        hull_model_ = model_load("hull.tof");
        ASSERT_GE(hull_model_, 0);
        gamesnd_init_tables();
        for (int n : {SUPERNOVA_SND_WARNING_15, SUPERNOVA_SND_WARNING_5}) {
            SAFE_STRCPY(Snds[n].filename, "warn.wav");
            Snds[n].default_volume = 1.0f;
        }
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);

        Placed_suns.clear();
        starfield_bitmap_instance sun = {};
        sun.scale_x = sun.scale_y = 1.0f;
        sun.div_x = sun.div_y = 1;
        sun.ang = angles{0.3f, 0.0f, 1.0f};
        sun.star_bitmap_index = 0;
        Placed_suns.push_back(sun);

        const int objnum = make_ship(0);
        player_obj = &obj_array[objnum];
        player_obj->pos = vec3d{100.0f, -50.0f, 20.0f};
        player_obj->phys_info.vel = vec3d{0.0f, 0.0f, 10.0f};
        Player_ship = &Ships[0];
        Player_ship->model_num = hull_model_;
        timestamp_set_ticker(1000);
    }
    void TearDown() override
    {
        snd_close();
        Loaded_sounds.clear();
        gamesnd_init_tables();
        Placed_suns.clear();
        particle_kill_all();
        supernova_level_init();
        popupdead_close();
        Campaign_end_after_supernova = 0;
        Detail = saved_detail_;
        ObjectWorld::TearDown();
        gr_screen = screen_info();
    }

    // One simulation frame of the countdown.
    void frame()
    {
        flFrametime = FRAME;
        timestamp_advance(FRAME);
        supernova_process(flFrametime);
    }
    // The warning entries a play has bound since the last call.
    std::vector<int> warnings_played()
    {
        std::vector<int> out;
        for (int n : {SUPERNOVA_SND_WARNING_15, SUPERNOVA_SND_WARNING_5}) {
            if (Snds[n].id >= 0) {
                out.push_back(n);
            }
            Snds[n].id = -1;
            Snds[n].id_sig = -1;
        }
        return out;
    }
    vec3d toward_sun()
    {
        vec3d d = {0.0f, 0.0f, 1.0f};
        starfield_get_sun_direction(0, &d);
        vec3d_normalize(&d);
        return d;
    }

    bmtest::GameTree tree;
    int hull_model_ = -1;
    detail_levels saved_detail_;
};

TEST_F(SupernovaCountdown, ScriptedCountdownToTheEnd)
{
    supernova_start(20);
    ASSERT_EQ(supernova_get_state(), SUPERNOVA_STARTED);
    EXPECT_FALSE(supernova_camera_cut());
    const float radius = model_get_radius(hull_model_);
    ASSERT_GT(radius, 0.0f);
    const vec3d away = [&] {
        vec3d d = toward_sun();
        vec3d_scale(&d, -1.0f);
        return d;
    }();

    matrix orient_at_3 = {};
    for (int k = 1; k <= 176; k++) {
        SCOPED_TRACE("frame " + std::to_string(k));
        const float t = 20.0f - FRAME * (float)k;
        // A stray particle made before the frame that crosses five seconds.
        if (k == 121) {
            const vec3d pos = {0.0f, 0.0f, 0.0f};
            particle_create(&pos, &pos, 10.0f, 1.0f, PARTICLE_DEBUG);
        }
        const size_t before = Particles.size();
        frame();
        ASSERT_FLOAT_EQ(supernova_time_left(), t);

        // Warnings at the frames reaching 15 s and 5 s, once each.
        const std::vector<int> played = warnings_played();
        if (k == 40) {
            EXPECT_EQ(played, std::vector<int>{SUPERNOVA_SND_WARNING_15});
        } else if (k == 120) {
            EXPECT_EQ(played, std::vector<int>{SUPERNOVA_SND_WARNING_5});
        } else {
            EXPECT_TRUE(played.empty());
        }

        if (k == 121) {
            // Left 4.875 s: crossed the mark, every particle removed, no fire yet.
            EXPECT_TRUE(Particles.empty());
        } else if (k >= 122 && k <= 168) {
            // Fire bursts every frame (the 100 ms pace is shorter than one),
            // 20 emitters of 2 to 5 particles on the hull, streaming away
            // from the sun.
            const size_t made = Particles.size() - before;
            EXPECT_GE(made, 40u);
            EXPECT_LE(made, 100u);
            for (size_t i = before; i < Particles.size(); i++) {
                const particle &p = Particles[i];
                EXPECT_EQ(p.type, PARTICLE_FIRE);
                EXPECT_LE(vec3d_dist(&p.pos, &player_obj->pos), radius + 1e-3f);
                vec3d own = p.velocity;
                vec3d_sub_from(&own, &player_obj->phys_info.vel);
                EXPECT_GT(vec3d_dot(&own, &away), 0.0f);
            }
        } else {
            EXPECT_EQ(Particles.size(), before);
        }

        EXPECT_EQ(supernova_camera_cut(), t <= 5.0f);
        if (supernova_camera_cut()) {
            vec3d eye;
            matrix orient;
            supernova_get_eye(&eye, &orient);
            EXPECT_NEAR(vec3d_dist(&eye, &player_obj->pos), sqrtf(25.0f * 25.0f + 30.0f * 30.0f), 1e-3f);
            if (t >= 3.0f) {
                // Looking at the target that slides from the sun side onto the player.
                vec3d target = player_obj->pos;
                const vec3d sun = toward_sun();
                vec3d_add_scaled(&target, &sun, 300.0f - (5.0f - t) * 0.5f * 300.0f);
                vec3d look;
                vec3d_normalized_dir(&look, &target, &eye);
                EXPECT_NEAR(vec3d_dot(&look, &Supernova_camera_orient.fvec), 1.0f, 1e-4f);
                orient_at_3 = Supernova_camera_orient;
            } else {
                EXPECT_EQ(memcmp(&orient_at_3, &Supernova_camera_orient, sizeof(matrix)), 0);
            }
            // The shake turns the view by at most k x sn_shud x 0.07 / 2 about
            // two axes.
            const float k_shake = 1.0f - t / 5.0f;
            const float bound = k_shake * 0.45f * 0.07f;
            EXPECT_GE(vec3d_dot(&orient.fvec, &Supernova_camera_orient.fvec), cosf(bound) - 1e-4f);
        }

        if (k < 160) {
            EXPECT_GE(supernova_get_state(), SUPERNOVA_STARTED);
            EXPECT_LE(supernova_get_state(), SUPERNOVA_HIT);
        } else if (k == 160) {
            // Exactly zero left reads as no supernova; the next frame goes on.
            EXPECT_EQ(supernova_get_state(), SUPERNOVA_NONE);
        } else if (k < 168) {
            EXPECT_EQ(supernova_get_state(), SUPERNOVA_TOAST);
            EXPECT_FALSE(Supernova_popup_shown);
        } else {
            // One second after zero: the popup and the frozen end.
            EXPECT_EQ(supernova_get_state(), SUPERNOVA_POPUP);
            EXPECT_TRUE(Supernova_popup_shown);
        }
    }
    EXPECT_EQ(Supernova_status, 2);
    EXPECT_EQ(gameseq_get_pending_event_count(), 0);
}

TEST_F(SupernovaCountdown, ShakeGrowsTowardZero)
{
    supernova_start(5);
    Supernova_time_left = 4.0f;
    vec3d eye;
    matrix calm, shaken;
    Supernova_shake_factor = 0.0f;
    supernova_get_eye(&eye, &calm);
    EXPECT_EQ(memcmp(&calm, &Supernova_camera_orient, sizeof(matrix)), 0);

    // At 4 s the shake is 0.2 x sn_shud: pitch and heading within 0.2 x
    // factor x 0.07 / 2 of the calm view; at 0 s within factor x 0.07 / 2.
    Supernova_shake_factor = 10.0f;
    float widest[2] = {0.0f, 0.0f};
    const float lefts[2] = {4.0f, 0.0f};
    for (int i = 0; i < 2; i++) {
        Supernova_time_left = lefts[i];
        for (int n = 0; n < 200; n++) {
            supernova_get_eye(&eye, &shaken);
            const float angle = acosf(std::min(1.0f, vec3d_dot(&shaken.fvec, &Supernova_camera_orient.fvec)));
            widest[i] = std::max(widest[i], angle);
        }
    }
    const float k4 = 0.2f * 10.0f * 0.07f;
    EXPECT_GT(widest[0], 0.3f * k4 / 2.0f);
    EXPECT_LE(widest[0], k4 * 0.75f);
    EXPECT_GT(widest[1], 3.0f * widest[0]);
}

TEST_F(SupernovaCountdown, ACampaignThatAskedForItEnds)
{
    gameseq_init();
    game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
    Campaign_end_after_supernova = 1;
    supernova_start(5);
    for (int k = 0; k < 48 && supernova_get_state() != SUPERNOVA_POPUP; k++) {
        frame();
    }
    EXPECT_EQ(supernova_get_state(), SUPERNOVA_POPUP);
    EXPECT_EQ(gameseq_get_pending_event_count(), 1);
    // Later frames issue nothing more.
    frame();
    frame();
    EXPECT_EQ(gameseq_get_pending_event_count(), 1);
    gameseq_init();
}

TEST_F(SupernovaCountdown, FiveSecondsRemoveParticlesAtTheFirstFrame)
{
    const vec3d pos = {0.0f, 0.0f, 0.0f};
    particle_create(&pos, &pos, 10.0f, 1.0f, PARTICLE_DEBUG);
    supernova_start(5);
    EXPECT_EQ(supernova_get_state(), SUPERNOVA_STARTED);
    frame();
    EXPECT_EQ(supernova_get_state(), SUPERNOVA_CLOSE);
    EXPECT_TRUE(Particles.empty());
    EXPECT_TRUE(supernova_camera_cut());
}

TEST_F(SupernovaCountdown, Refusals)
{
    supernova_start(4);
    EXPECT_EQ(supernova_get_state(), SUPERNOVA_NONE);

    game_mode = GM_MULTIPLAYER;
    supernova_start(30);
    EXPECT_EQ(supernova_get_state(), SUPERNOVA_NONE);
    game_mode = GM_NORMAL;

    Placed_suns.push_back(Placed_suns[0]);
    supernova_start(30);
    EXPECT_EQ(supernova_get_state(), SUPERNOVA_NONE);
    Placed_suns.clear();
    supernova_start(30);
    EXPECT_EQ(supernova_get_state(), SUPERNOVA_NONE);
    EXPECT_FALSE(supernova_camera_cut());

    // A restart counts down afresh, but the warnings of this level stay played.
    Placed_suns.resize(1);
    Placed_suns[0].star_bitmap_index = 0;
    supernova_start(16);
    frame();
    frame();
    frame();
    frame();
    frame();
    frame();
    frame();
    frame();
    frame();
    EXPECT_EQ(warnings_played(), std::vector<int>{SUPERNOVA_SND_WARNING_15});
    supernova_start(16);
    EXPECT_FLOAT_EQ(supernova_time_left(), 16.0f);
    for (int k = 0; k < 9; k++) {
        frame();
    }
    EXPECT_TRUE(warnings_played().empty());
}

TEST_F(SupernovaCountdown, ConsoleSettings)
{
    console_run_line("sn_part 250");
    console_run_line("sn_shud 0.9");
    console_run_line("sn_dist 120");
    console_run_line("sn_cam_dist 40.5");
    EXPECT_EQ(Supernova_particle_ms, 250);
    EXPECT_FLOAT_EQ(Supernova_shake_factor, 0.9f);
    EXPECT_FLOAT_EQ(Supernova_look_distance, 120.0f);
    EXPECT_FLOAT_EQ(Supernova_camera_distance, 40.5f);
}

}  // namespace
