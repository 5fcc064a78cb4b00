// Big-ship deaths: the break into two halves (cut, centres, lengths, cut
// speeds, push and spin), the halves stepped until their cuts burn through,
// the fireballs along the cut and their timing, the console settings, the
// clipped drawing and the chain of death shockwaves; last a capital ship shot
// down in the test world.

#include "corvessan2/corvessan2.h"
#include "shipfx_death_fixture.h"

#include "debugconsole/console.h"
#include "ship/ship_internal.h"
#include "support/recording_renderer.h"
#include "weapon/weapon_internal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

namespace {

using shipfxdeath::ShipFxDeathTest;

class ShipFxSplit : public ShipFxDeathTest {
protected:
};

float along(const vec3d &v, const vec3d &axis)
{
    return vec3d_dot(&v, &axis);
}

// The break of each model over several seeds: the cut at the split point or
// near the centre, the halves' geometry, their cut speeds, push and spin.
TEST_F(ShipFxSplit, BreakApartSetsUpBothHalves)
{
    const struct {
        const char *cls;
        bool split_point;
    } cases[] = {{"Fx Breaker", true}, {"Fx Plain Breaker", false}};
    for (const auto &c : cases) {
        for (unsigned seed : {1u, 7u, 99u}) {
            SCOPED_TRACE(std::string(c.cls) + " seed " + std::to_string(seed));
            world.level_start(seed);
            shipfx_split_level_init();
            const int f = make(c.cls, {10.0f, 20.0f, 30.0f});
            o(f)->phys_info.vel = {0.0f, 0.0f, 5.0f};
            o(f)->phys_info.rotvel = {0.0f, 0.0f, 0.3f};
            const loaded_model *pm = model_get_polymodel(s(f)->model_num);
            ASSERT_EQ(shipfx_break_apart(o(f)), 1);
            ASSERT_EQ(s(f)->large_ship_blowup_index, 0);
            const split_ship *sp = split_of(f);
            ASSERT_NE(sp, nullptr);
            EXPECT_EQ(sp->in_use, 1);
            EXPECT_EQ(sp->flash_done, 0);
            const split_ship_half &front = sp->half[0];
            const split_ship_half &rear = sp->half[1];
            const float cut = front.cut;
            EXPECT_FLOAT_EQ(rear.cut, cut);
            if (c.split_point) {
                EXPECT_FLOAT_EQ(cut, 50.0f);
            } else {
                EXPECT_LE(std::fabs(cut), 0.25f * pm->core_radius + 1e-3f);
            }
            // Centres half-way between the cut and each end, offsets back to
            // the ship's origin.
            EXPECT_NEAR(front.centre.z, 30.0f + (cut + 200.0f) / 2.0f, 1e-3f);
            EXPECT_NEAR(rear.centre.z, 30.0f + (cut - 200.0f) / 2.0f, 1e-3f);
            EXPECT_FLOAT_EQ(front.centre.x, 10.0f);
            EXPECT_NEAR(front.offset.z, -(cut + 200.0f) / 2.0f, 1e-3f);
            EXPECT_NEAR(rear.offset.z, -(cut - 200.0f) / 2.0f, 1e-3f);
            EXPECT_FLOAT_EQ(front.clip_normal.z, 1.0f);
            EXPECT_FLOAT_EQ(rear.clip_normal.z, -1.0f);
            const float front_len = 200.0f - cut;
            const float rear_len = cut + 200.0f;
            EXPECT_NEAR(front.remaining_length, front_len, 1e-3f);
            EXPECT_NEAR(rear.remaining_length, rear_len, 1e-3f);

            // Cut speeds: opposite, the longer half over (2.6 .. 3.6) x m.
            const float m = 0.001f * o(f)->radius + 1.0f;
            const float longer = std::max(front_len, rear_len);
            EXPECT_FLOAT_EQ(rear.cut_speed, -front.cut_speed);
            EXPECT_GE(front.cut_speed, longer / (3.6f * m) - 1e-3f);
            EXPECT_LE(front.cut_speed, longer / (2.6f * m) + 1e-3f);

            // Push along the forward axis shared by the other half's length.
            const vec3d fwd = o(f)->orient.fvec;
            const float front_push = along(front.phys.vel, fwd) - 5.0f;
            const float rear_push = -(along(rear.phys.vel, fwd) - 5.0f);
            EXPECT_GT(front_push, 0.0f);
            EXPECT_GT(rear_push, 0.0f);
            EXPECT_NEAR(front_push / rear_push, rear_len / front_len, 1e-3f);
            const float push = front_push + rear_push;
            EXPECT_GE(push, m * front.cut_speed * 0.6f - 1e-3f);
            EXPECT_LE(push, m * front.cut_speed * 0.8f + 1e-3f);

            // Spin: 0.15 / m across, the rear the other way by the squared
            // length ratio, both keeping the ship's roll.
            const float fr = std::hypot(front.phys.rotvel.x, front.phys.rotvel.y);
            EXPECT_NEAR(fr, 0.15f / m, 1e-4f);
            const float ratio = front_len * front_len / (rear_len * rear_len);
            EXPECT_NEAR(rear.phys.rotvel.x, -front.phys.rotvel.x * ratio, 1e-4f);
            EXPECT_NEAR(rear.phys.rotvel.y, -front.phys.rotvel.y * ratio, 1e-4f);
            EXPECT_FLOAT_EQ(front.phys.rotvel.z, 0.3f);
            EXPECT_FLOAT_EQ(rear.phys.rotvel.z, 0.3f);

            // Debris submodels by the z of their offset.
            ASSERT_EQ((int)front.submodel_state.size(), pm->debris_count);
            for (int i = 0; i < pm->debris_count; i++) {
                const bool ahead = pm->submodels[pm->debris_submodels[i]].offset.z > cut;
                EXPECT_EQ(front.submodel_state[(size_t)i], ahead ? 1 : 0);
                EXPECT_EQ(rear.submodel_state[(size_t)i], ahead ? 0 : 1);
            }
        }
    }
}

// A cut at the very stern leaves a rear half of no length: it does not spin
// (no division by zero) and the front half still works.
TEST_F(ShipFxSplit, ACutAtAnEndLeavesAHalfWithoutSpin)
{
    for (int end = 0; end < 2; end++) {
        SCOPED_TRACE(end);
        shipfx_split_level_init();
        const int f = make("Fx Breaker");
        loaded_model *pm = model_get_polymodel(s(f)->model_num);
        const float saved = pm->split_planes[0];
        pm->split_planes[0] = end == 0 ? pm->box_min.z : pm->box_max.z;
        shipfx_break_apart(o(f));
        pm->split_planes[0] = saved;
        const split_ship *sp = split_of(f);
        ASSERT_NE(sp, nullptr);
        for (const split_ship_half &h : sp->half) {
            EXPECT_TRUE(std::isfinite(h.phys.rotvel.x) && std::isfinite(h.phys.rotvel.y));
            EXPECT_TRUE(std::isfinite(h.phys.vel.z));
            EXPECT_TRUE(std::isfinite(h.cut_speed));
        }
        const split_ship_half &empty = sp->half[end == 0 ? 1 : 0];
        EXPECT_FLOAT_EQ(empty.phys.rotvel.x, 0.0f);
        EXPECT_FLOAT_EQ(empty.phys.rotvel.y, 0.0f);
        // The frames still end.
        int frames = 0;
        while (!shipfx_split_frame(s(f), 0.25f) && frames < 1000) {
            advance_ms(250);
            frames++;
        }
        EXPECT_LT(frames, 1000);
        obj_delete(f);
    }
}

// A free entry is taken before the list grows.
TEST_F(ShipFxSplit, AFreeEntryIsReusedBeforeTheListGrows)
{
    const int a = make("Fx Breaker");
    const int b = make("Fx Breaker", {0.0f, 1000.0f, 0.0f});
    shipfx_break_apart(o(a));
    shipfx_break_apart(o(b));
    EXPECT_EQ(s(a)->large_ship_blowup_index, 0);
    EXPECT_EQ(s(b)->large_ship_blowup_index, 1);
    // Run a's halves to their end: its entry is free.
    int frames = 0;
    while (!shipfx_split_frame(s(a), 0.5f) && frames < 1000) {
        advance_ms(500);
        frames++;
    }
    EXPECT_EQ(Split_ships[0].in_use, 0);
    const int c = make("Fx Breaker", {0.0f, 2000.0f, 0.0f});
    shipfx_break_apart(o(c));
    EXPECT_EQ(s(c)->large_ship_blowup_index, 0);
    EXPECT_EQ(Split_ships.size(), 2u);
    shipfx_split_level_init();
    EXPECT_TRUE(Split_ships.empty());
    // A ship without an entry reports the end at once.
    EXPECT_EQ(shipfx_split_frame(s(c), 0.1f), 1);
}

// The halves stepped frame by frame: they drift apart with their velocity
// and turn, the cuts eat through each half at the cut speed, and the frame
// after the longer half is used up reports the end.
TEST_F(ShipFxSplit, HalvesDriftApartUntilTheirCutsBurnThrough)
{
    const int f = make("Fx Breaker");
    shipfx_break_apart(o(f));
    split_ship *sp = split_of(f);
    ASSERT_NE(sp, nullptr);
    const float speed = sp->half[0].cut_speed;
    const float front_len = sp->half[0].remaining_length;
    const float rear_len = sp->half[1].remaining_length;
    const float dt = 0.1f;
    const int expected_frames = (int)std::floor(std::max(front_len, rear_len) / (speed * dt)) + 1;
    float gap = vec3d_dist(&sp->half[0].centre, &sp->half[1].centre);
    matrix start_orient = sp->half[0].orient;
    int frames = 0;
    int result = 0;
    while (frames < 10000) {
        const split_ship_half before_front = sp->half[0];
        const split_ship_half before_rear = sp->half[1];
        advance_ms(100);
        result = shipfx_split_frame(s(f), dt);
        frames++;
        if (result) {
            break;
        }
        EXPECT_NEAR(sp->half[0].remaining_length, before_front.remaining_length - dt * speed, 1e-2f);
        EXPECT_NEAR(sp->half[1].remaining_length, before_rear.remaining_length - dt * speed, 1e-2f);
        EXPECT_NEAR(sp->half[0].cut, before_front.cut + dt * speed, 1e-3f);
        EXPECT_NEAR(sp->half[1].cut, before_rear.cut - dt * speed, 1e-3f);
        const float now_gap = vec3d_dist(&sp->half[0].centre, &sp->half[1].centre);
        EXPECT_GT(now_gap, gap);
        gap = now_gap;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(frames, expected_frames);
    EXPECT_EQ(sp->in_use, 0);
    // The front half turned on its way.
    EXPECT_LT(vec3d_dot(&start_orient.fvec, &Split_ships[0].half[0].orient.fvec), 0.99999f);
}

// Fireballs along the cut: sized from the cross-section table, at most the
// ship's radius, every 650 to 900 ms scaled by the time multiplier, and none
// once a half is nearly used up.
TEST_F(ShipFxSplit, ExplosionsAlongTheCutFollowTheirTiming)
{
    for (float mult : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(mult);
        shipfx_split_level_init();
        clear_fireballs();
        Bs_exp_fire_time_mult = mult;
        const int f = make("Fx Breaker");
        shipfx_break_apart(o(f));
        split_ship *sp = split_of(f);
        ASSERT_NE(sp, nullptr);
        // The first explosions come within 100 ms of the break.
        advance_ms(100);
        const int before = count_fireballs();
        shipfx_split_frame(s(f), 0.001f);
        EXPECT_GE(count_fireballs(), before + 2);
        for (const split_ship_half &h : sp->half) {
            const int wait = timestamp_until(h.explosion_stamp);
            EXPECT_GE(wait, (int)(650 * mult));
            EXPECT_LE(wait, (int)(900 * mult));
        }
        // Both cuts start at z 50: cross sections 40 and 20 about it give
        // 40 x (1.4 .. 1.6) x 1.5.
        int large = 0;
        for (const fireball &fb : Fireballs) {
            if (fb.objnum < 0 || (fb.type != FIREBALL_EXPLOSION_LARGE1 && fb.type != FIREBALL_EXPLOSION_LARGE2)) {
                continue;
            }
            large++;
            EXPECT_GE(obj_array[fb.objnum].radius, 40.0f * 1.4f * 1.5f - 0.01f);
            EXPECT_LE(obj_array[fb.objnum].radius, 40.0f * 1.6f * 1.5f + 0.01f);
        }
        EXPECT_GE(large, 2);
        obj_delete(f);
        clear_fireballs();
    }

    // A half whose remaining length is within a fifth of its cut speed stops
    // exploding.
    shipfx_split_level_init();
    const int g = make("Fx Breaker");
    shipfx_break_apart(o(g));
    split_ship *sp = split_of(g);
    sp->half[0].remaining_length = 0.1f * sp->half[0].cut_speed;
    sp->half[0].explosion_stamp = 1;
    sp->half[1].explosion_stamp = 0;
    const int before = count_fireballs();
    shipfx_split_frame(s(g), 0.0f);
    EXPECT_EQ(sp->half[0].explosion_stamp, 0);
    EXPECT_EQ(count_fireballs(), before);
}

// The flash: only when the ship was drawn in the last frame and its class
// flashes, once.
TEST_F(ShipFxSplit, TheFlashNeedsADrawnShipOfAFlashingClass)
{
    const struct {
        const char *cls;
        bool drawn;
        bool flash;
    } cases[] = {{"Fx Breaker", true, true}, {"Fx Breaker", false, false}, {"Fx Plain Breaker", true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + (c.drawn ? " drawn" : " not drawn"));
        shipfx_split_level_init();
        Big_flash_stamp = 0;
        Big_flash_intensity = 0.0f;
        const int me = make("Fx Fighter", {0.0f, 0.0f, -400.0f});
        player_obj = o(me);
        const int f = make(c.cls);
        if (c.drawn) {
            o(f)->flags |= OBJ_FLAG_WAS_RENDERED;
        }
        shipfx_break_apart(o(f));
        advance_ms(1000);
        shipfx_split_frame(s(f), 0.01f);
        EXPECT_EQ(split_of(f)->flash_done, 1);
        EXPECT_EQ(Big_flash_stamp != 0, c.flash);
        if (c.flash) {
            EXPECT_GT(Big_flash_intensity, 0.1f);
            EXPECT_LE(Big_flash_intensity, 1.0f);
        }
        player_obj = nullptr;
        obj_delete(f);
        obj_delete(me);
    }
}

// The two console settings of the cut's fireballs.
TEST_F(ShipFxSplit, ConsoleSettingsOfTheExplosionFireballs)
{
    console_text_clear();
    Bs_exp_fire_time_mult = 1.0f;
    EXPECT_EQ(console_run_line("bs_exp_fire_time_mult 7"), CONSOLE_RUN_DONE);
    EXPECT_FLOAT_EQ(Bs_exp_fire_time_mult, 1.0f);
    EXPECT_NE(std::string(Console_text[0]).find("Illegal value for bs_exp_fire_time_mult. (Must be from 0.1-5)"),
              std::string::npos);
    console_run_line("bs_exp_fire_time_mult 0.05");
    EXPECT_FLOAT_EQ(Bs_exp_fire_time_mult, 1.0f);
    console_run_line("bs_exp_fire_time_mult 2.5");
    EXPECT_FLOAT_EQ(Bs_exp_fire_time_mult, 2.5f);
    console_run_line("bs_exp_fire_time_mult 5");
    EXPECT_FLOAT_EQ(Bs_exp_fire_time_mult, 5.0f);

    Bs_exp_fire_low = 1;
    console_run_line("bs_exp_fire_low");
    EXPECT_EQ(Bs_exp_fire_low, 0);
    console_run_line("bs_exp_fire_low true");
    EXPECT_EQ(Bs_exp_fire_low, 1);
    console_text_clear();
    console_run_line("status bs_exp_fire_low");
    EXPECT_STREQ(Console_text[0], "bs_exp_fire_low is TRUE");
    const console_command *cmd = console_command_find("bs_exp_fire_time_mult");
    ASSERT_NE(cmd, nullptr);
    EXPECT_STREQ(cmd->help, "Multiplier time between fireball in big ship explosion");
    cmd = console_command_find("bs_exp_fire_low");
    ASSERT_NE(cmd, nullptr);
    EXPECT_STREQ(cmd->help, "Toggles Bs_exp_fire_low");
}

// Death shockwaves: n along the length at i / (n + 1), varied per wave,
// after a delay of up to 350 ms; an ambrith device sends them all from its
// centre; a class with a count of 0 sends none.
TEST_F(ShipFxSplit, DeathShockwavesRunAlongTheShip)
{
    const int f = make("Fx Breaker", {0.0f, 0.0f, 1000.0f});
    const shockwave_params sw = Ship_classes[s(f)->ship_class].shockwave;
    ASSERT_EQ(Ship_classes[s(f)->ship_class].shockwave_count, 3);
    const int before = count_objects(OBJ_SHOCKWAVE);
    shipfx_death_shockwaves(s(f), &sw);
    ASSERT_EQ(count_objects(OBJ_SHOCKWAVE), before + 3);
    std::vector<float> zs;
    for (shockwave_record *r = Shockwave_list.next; r && r != &Shockwave_list; r = r->next) {
        zs.push_back(r->pos.z);
        EXPECT_EQ(r->flags & SW_SHIP_DEATH, SW_SHIP_DEATH);
        EXPECT_GE(r->damage, 60.0f * 0.75f / 3.0f - 1e-3f);
        EXPECT_LE(r->damage, 60.0f * 1.25f / 3.0f + 1e-3f);
        EXPECT_GE(r->blast, 90.0f * 0.75f / 3.0f - 1e-3f);
        EXPECT_LE(r->blast, 90.0f * 1.25f / 3.0f + 1e-3f);
        EXPECT_GE(r->speed, 75.0f - 1e-3f);
        EXPECT_LE(r->speed, 125.0f + 1e-3f);
        for (float a : {r->rotation.x, r->rotation.y, r->rotation.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 6.2517696f);
        }
        // A delay of 0 is "at once" (1).
        if (r->start_stamp != 1) {
            EXPECT_GE(r->start_stamp, timestamp_now());
            EXPECT_LE(r->start_stamp, timestamp_now() + 350);
        }
        EXPECT_EQ(obj_array[r->objnum].parent, f);
    }
    std::sort(zs.begin(), zs.end());
    ASSERT_EQ(zs.size(), 3u);
    EXPECT_NEAR(zs[0], 900.0f, 1e-2f);
    EXPECT_NEAR(zs[1], 1000.0f, 1e-2f);
    EXPECT_NEAR(zs[2], 1100.0f, 1e-2f);

    const int portal = make("Fx Portal", {500.0f, 0.0f, 0.0f});
    shockwave_level_close();
    shockwave_level_init();
    shipfx_death_shockwaves(s(portal), &sw);
    int n = 0;
    for (shockwave_record *r = Shockwave_list.next; r && r != &Shockwave_list; r = r->next) {
        EXPECT_NEAR(r->pos.x, 500.0f, 1e-3f);
        EXPECT_NEAR(r->pos.z, 0.0f, 1e-3f);
        n++;
    }
    EXPECT_EQ(n, 2);

    const int saved = Ship_classes[s(f)->ship_class].shockwave_count;
    Ship_classes[s(f)->ship_class].shockwave_count = 0;
    const int now = count_objects(OBJ_SHOCKWAVE);
    shipfx_death_shockwaves(s(f), &sw);
    shipfx_death_shockwaves(s(f), nullptr);
    EXPECT_EQ(count_objects(OBJ_SHOCKWAVE), now);
    Ship_classes[s(f)->ship_class].shockwave_count = saved;
}

// Drawing a breaking ship: a clip plane per half and one per half's body,
// then the plane ends; a debris submodel the cut has passed is released as a
// hull debris piece.
TEST_F(ShipFxSplit, DrawingClipsEachHalfAndReleasesPassedDebris)
{
    const int f = make("Fx Breaker", {0.0f, 0.0f, 100.0f});
    shipfx_break_apart(o(f));
    split_ship *sp = split_of(f);
    ASSERT_NE(sp, nullptr);
    recording_renderer::install();
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
    ship_set_model_instance(o(f));
    recording_renderer::clear();
    shipfx_render_split_ship(o(f));
    EXPECT_EQ(recording_renderer::count("gf_start_clip_plane"), 4);
    EXPECT_EQ(recording_renderer::count("gf_end_clip_plane"), 1);
    const int hull_before = count_debris(1);

    // Move the front cut past the bow piece (z 100 .. 200 in the model).
    sp->half[0].cut = 199.0f + 0.1f * sp->half[0].cut_speed + 1.0f;
    recording_renderer::clear();
    shipfx_render_split_ship(o(f));
    r3d_end_frame(__FILE__, __LINE__);
    const loaded_model *pm = model_get_polymodel(s(f)->model_num);
    int bow = -1;
    for (int i = 0; i < pm->debris_count; i++) {
        if (!strcmp(pm->submodels[pm->debris_submodels[i]].name, "debris01")) {
            bow = i;
        }
    }
    ASSERT_GE(bow, 0);
    EXPECT_EQ(sp->half[0].submodel_state[(size_t)bow], 2);
    EXPECT_EQ(count_debris(1), hull_before + 1);
    // The released piece flies off the half faster than the half itself.
    for (const debris_piece &db : Debris_pieces) {
        if ((db.flags & DEBRIS_USED) && db.hull_piece && db.submodel_num == pm->debris_submodels[bow]) {
            const vec3d &v = obj_array[db.objnum].phys_info.vel;
            vec3d rel;
            vec3d_sub(&rel, &v, &sp->half[0].phys.vel);
            EXPECT_GE(vec3d_mag(&rel), 10.0f - 1e-3f);
        }
    }
}

}  // namespace

namespace {

using shipfxdeath::ShipFxDeathTest;

// Our capital ship, shot down to zero hull, breaks into two halves that
// drift apart and are gone once their cuts burn through, with shockwaves
// along its length.
TEST_F(ShipFxDeathTest, ACapitalShipShotDownBreaksApart)
{
    const int shooter = make("Fx Fighter", {0.0f, 0.0f, -600.0f});
    const int cap = make("Fx Breaker", {0.0f, 0.0f, 0.0f});
    const int sig = o(cap)->signature;
    const int shipnum = o(cap)->instance;
    vec3d hit = {0.0f, 30.0f, 0.0f};
    for (int i = 0; i < 100 && !(s(cap)->flags & SHIP_DYING); i++) {
        ship_apply_local_damage(o(cap), o(shooter), &hit, 200.0f, -1);
    }
    ASSERT_TRUE(Ships[shipnum].flags & SHIP_DYING);

    bool split_seen = false;
    int most_shockwaves = 0;
    float first_gap = -1.0f;
    float last_gap = -1.0f;
    std::map<int, vec3d> shockwave_at;  // by object signature
    int frames = 0;
    for (; frames < 6000; frames++) {
        world.step(1);
        if (obj_array[cap].signature != sig || obj_array[cap].type != OBJ_SHIP) {
            break;
        }
        for (shockwave_record *r = Shockwave_list.next; r && r != &Shockwave_list; r = r->next) {
            shockwave_at[obj_array[r->objnum].signature] = r->pos;
        }
        most_shockwaves = std::max(most_shockwaves, count_objects(OBJ_SHOCKWAVE));
        const int index = Ships[shipnum].large_ship_blowup_index;
        if (index >= 0 && index < (int)Split_ships.size() && Split_ships[(size_t)index].in_use) {
            split_seen = true;
            const split_ship &sp = Split_ships[(size_t)index];
            const float gap = vec3d_dist(&sp.half[0].centre, &sp.half[1].centre);
            if (first_gap < 0.0f) {
                first_gap = gap;
            }
            last_gap = gap;
        }
    }
    EXPECT_LT(frames, 6000);
    EXPECT_TRUE(split_seen);
    EXPECT_GT(last_gap, first_gap);
    // Three shockwaves at a quarter, half and three quarters of its length
    // (400): the outer two 200 apart.
    EXPECT_GE(most_shockwaves, 3);
    ASSERT_EQ(shockwave_at.size(), 3u);
    float widest = 0.0f;
    for (const auto &a : shockwave_at) {
        for (const auto &b : shockwave_at) {
            widest = std::max(widest, vec3d_dist(&a.second, &b.second));
        }
    }
    EXPECT_NEAR(widest, 200.0f, 1.0f);
    EXPECT_TRUE(obj_array[cap].type == OBJ_NONE || obj_array[cap].signature != sig);
    EXPECT_TRUE(Split_ships.empty() || !Split_ships[0].in_use);
}

}  // namespace
