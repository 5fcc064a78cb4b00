// Ship rendering through the recording renderer: what reaches the renderer
// for a plain ship, the viewer's own ship, ships in a warp, a cloaked ship,
// manoeuvring thrusters and hardpoint weapons, with real ships of a fixture
// class on a model of our model writer.

#include "shiprender_fixture.h"

#include "gamesnd/gamesnd.h"
#include "model/modelthrust.h"
#include "nebula/neb.h"
#include "network/multi.h"
#include "object/objectdock.h"
#include "object/objectsnd.h"
#include "physics/physics.h"
#include "../sound/sound_fixture.h"
#include "ship/ship_internal.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "ship/shield.h"
#include "weapon/weapon.h"
#include "model/model_internal.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using shiprendertest::FIGHTER_MODEL;
using shiprendertest::ship_class_entry;
using shiprendertest::ShipRenderTest;

// The slots that tell how a ship was drawn, in call order. One model draw
// brackets its polygons and then its insignias (four bracket calls).
std::vector<std::string> key_slots()
{
    static const std::set<std::string> keys = {"gf_set_projection", "gf_end_projection", "gf_set_view",
                                               "gf_end_view",       "gf_start_clip_plane", "gf_end_clip_plane",
                                               "gf_model_drawing",  "gf_set_fog",          "gf_circle"};
    std::vector<std::string> out;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (keys.count(c.name)) {
            out.push_back(c.name);
        }
    }
    return out;
}

const recorded_call *first_call(const std::string &name)
{
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

class ShipRender : public ShipRenderTest {
protected:
    void SetUp() override
    {
        ShipRenderTest::SetUp();
        model("fighter.tof", FIGHTER_MODEL);
        image("mthrust");
        read_ships(classes(ship_class_entry("Fighter", "fighter.tof", "\"fighter\"") +
                           ship_class_entry("Showing", "fighter.tof", "\"fighter\" \"show ship\"")));
        objnum = create("Fighter", {0.0f, 0.0f, 0.0f});
        ASSERT_GE(objnum, 0);
        open_view();
    }
    void render()
    {
        recording_renderer::clear();
        ship_render(&obj_array[objnum]);
    }
    int objnum = -1;
};

const std::vector<std::string> PLAIN_DRAW = {"gf_model_drawing", "gf_model_drawing", "gf_model_drawing",
                                             "gf_model_drawing", "gf_set_fog"};

TEST_F(ShipRender, APlainShipIsOneModelDrawThenFogOff)
{
    render();
    EXPECT_EQ(key_slots(), PLAIN_DRAW);
    const recorded_call *fog = recording_renderer::last("gf_set_fog");
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->args[0], 0);
    EXPECT_EQ(fog->args[5], -1.0);
    // The model was drawn lit, where the ship stands.
    EXPECT_EQ(model_render_get_objnum(), objnum);
    EXPECT_FALSE(model_render_get_flags() & MRF_UNLIT);
}

TEST_F(ShipRender, TheViewersShipShowsInTheCockpitOnlyWithShowShipAndAlwaysFromOutside)
{
    viewer_obj = &obj_array[objnum];
    render();
    EXPECT_TRUE(key_slots().empty()) << "the cockpit view of a plain class";

    // Every view from outside the hull draws it as any other ship, on the
    // scene's own projection.
    const struct {
        const char *what;
        int mode;
    } outside[] = {
        {"chase", VM_CHASE},
        {"external", VM_EXTERNAL},
        {"external, camera locked", VM_EXTERNAL | VM_CAMERA_LOCKED},
        {"warp-out camera", VM_WARP_CHASE},
        {"top-down", VM_TOPDOWN},
        {"chase, slewed", VM_CHASE | VM_SLEWED},
    };
    for (const auto &c : outside) {
        SCOPED_TRACE(c.what);
        Viewer_mode = c.mode;
        render();
        EXPECT_EQ(key_slots(), PLAIN_DRAW);
    }

    // Looking about from the cockpit still hides a plain class.
    Viewer_mode = VM_LOOK_REAR;
    render();
    EXPECT_TRUE(key_slots().empty()) << "the rear view";

    // A class with "show ship" shows itself in the cockpit view, with the
    // near plane pulled in for the pilot's seat and put back after.
    Viewer_mode = 0;
    ship_change_class(obj_array[objnum].instance, ship_class_lookup_by_name("Showing"), 0);
    render();
    std::vector<std::string> cockpit = {"gf_end_view", "gf_end_projection", "gf_set_projection", "gf_set_view"};
    cockpit.insert(cockpit.end(), PLAIN_DRAW.begin(), PLAIN_DRAW.end());
    cockpit.insert(cockpit.end(), {"gf_end_view", "gf_end_projection", "gf_set_projection", "gf_set_view"});
    EXPECT_EQ(key_slots(), cockpit);
    const recorded_call *near_proj = first_call("gf_set_projection");
    ASSERT_NE(near_proj, nullptr);
    EXPECT_FLOAT_EQ((float)near_proj->args[2], 0.05f);
    EXPECT_FLOAT_EQ((float)recording_renderer::last("gf_set_projection")->args[2], gr_view_near);

    // Seen from outside, the same class keeps the scene's projection.
    Viewer_mode = VM_CHASE;
    render();
    EXPECT_EQ(key_slots(), PLAIN_DRAW);

    // Without the hardware path the projection is left alone.
    Viewer_mode = 0;
    Cmdline_nohtl = 1;
    render();
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), 0);
    Cmdline_nohtl = 0;
}

TEST_F(ShipRender, TheVelocityDotAndShieldHitsOfThePlayersShip)
{
    viewer_obj = player_obj = &obj_array[objnum];
    ship_show_velocity_dot = 1;
    Show_shield_hits = 1;
    Detail.shield_effects = 1;
    shield_hit_level_init();
    const vec3d hit = {0.0f, 0.0f, 21.0f};
    shield_hit_add_point(objnum, 0, &hit);
    ASSERT_EQ(ship_at(objnum).shield_hits_this_frame, 1);
    render();
    EXPECT_EQ(ship_at(objnum).shield_hits_this_frame, 0);
    int live = 0;
    for (const shield_hit &h : Shield_hits) {
        live += (h.type != -1 && h.objnum == objnum) ? 1 : 0;
    }
    EXPECT_EQ(live, 1);
    // The dot is the only thing drawn of the cockpit ship.
    EXPECT_EQ(key_slots(), std::vector<std::string>{"gf_circle"});
}

TEST_F(ShipRender, ShieldHitsOfAnyShipAreTurnedIntoEffectsWhenItIsDrawn)
{
    Detail.shield_effects = 1;
    shield_hit_level_init();
    const vec3d hit = {0.0f, 0.0f, 21.0f};
    shield_hit_add_point(objnum, 0, &hit);
    render();
    EXPECT_EQ(ship_at(objnum).shield_hits_this_frame, 0);
    int live = 0;
    for (const shield_hit &h : Shield_hits) {
        live += (h.type != -1 && h.objnum == objnum) ? 1 : 0;
    }
    EXPECT_EQ(live, 1);
}

TEST_F(ShipRender, WarpStageOneHidesTheShipAndItsDockedPartnerStageTwoClips)
{
    const int partner = create("Fighter", {0.0f, 0.0f, 100.0f});
    ASSERT_GE(partner, 0);
    dock_link_objects(&obj_array[objnum], 0, &obj_array[partner], 0);
    ship &p = ship_at(partner);
    p.flags |= SHIP_ARRIVING_STAGE_1;
    render();
    EXPECT_TRUE(key_slots().empty());

    p.flags &= ~SHIP_ARRIVING_STAGE_1;
    p.flags |= SHIP_ARRIVING_STAGE_2;
    p.warp_effect_pos = {0.0f, 0.0f, 50.0f};
    p.warp_effect_normal = {0.0f, 0.0f, 1.0f};
    render();
    std::vector<std::string> clipped = {"gf_start_clip_plane"};
    clipped.insert(clipped.end(), PLAIN_DRAW.begin(), PLAIN_DRAW.end());
    clipped.push_back("gf_end_clip_plane");
    EXPECT_EQ(key_slots(), clipped);
    const recorded_call *plane = first_call("gf_start_clip_plane");
    ASSERT_NE(plane, nullptr);

    // Another warp-out style clips nothing.
    Ship_classes[p.ship_class].warpout_type = WT_SWEEPER;
    render();
    EXPECT_EQ(key_slots(), PLAIN_DRAW);
    Ship_classes[p.ship_class].warpout_type = WT_DEFAULT;
    dock_unlink_objects(&obj_array[objnum], &obj_array[partner]);
}

TEST_F(ShipRender, ACloakedShipDrawsUnlitWithTheCloakBitmap)
{
    ship &s = ship_at(objnum);
    s.cloak_stage = 2;
    s.cloak_alpha = 120;
    render();
    EXPECT_TRUE(model_render_get_flags() & MRF_UNLIT);
    EXPECT_TRUE(model_render_get_flags() & MRF_FORCE_BITMAP);
    EXPECT_EQ(key_slots(), PLAIN_DRAW);

    s.cloak_stage = 1;
    render();
    EXPECT_FALSE(model_render_get_flags() & MRF_UNLIT);
    EXPECT_FALSE(model_render_get_flags() & MRF_FORCE_BITMAP);
}

// A fighter whose finest level carries an insignia, with two coarser levels;
// the coarsest has an insignia of its own.
const char BADGED_MODEL[] = "version 2117\n"
                            "submodel hull\n  box 10 20 40\nend\n"
                            "submodel hull1\n  box 10 20 40\nend\n"
                            "submodel hull2\n  box 10 20 40\nend\n"
                            "detail hull hull1 hull2\n"
                            "insignia lod 0 offset 0 10.01 0\n"
                            "  vertex 1 0 -1\n  vertex 2 0 -1\n  vertex 2 0 1\n"
                            "  face 0 1 2 uv 0 0 1 0 1 1\nend\n"
                            "insignia lod 2 offset 0 10.01 0\n"
                            "  vertex -1 0 -1\n  vertex -2 0 -1\n  vertex -2 0 1\n"
                            "  face 0 1 2 uv 0 0 1 0 1 1\nend\n";

class ShipBadges : public ShipRenderTest {
protected:
    void SetUp() override
    {
        ShipRenderTest::SetUp();
        model("fighter.tof", FIGHTER_MODEL);
        model("badged.tof", BADGED_MODEL);
        image("mthrust");
        image("squadown");
        image("squadwing");
        read_ships(classes(ship_class_entry("Fighter", "fighter.tof", "\"fighter\"") +
                           ship_class_entry("Badged", "badged.tof", "\"fighter\"")));
        objnum = create("Fighter", {0.0f, 0.0f, 0.0f});
        badged = create("Badged", {0.0f, 0.0f, 0.0f});
        ASSERT_GE(objnum, 0);
        ASSERT_GE(badged, 0);
        open_view();
        own_squad = bm_load("squadown");
        wing_squad = bm_load("squadwing");
        ASSERT_GE(own_squad, 0);
        ASSERT_GE(wing_squad, 0);
        saved_player_ = Player;
        saved_game_mode_ = game_mode;
        memcpy(saved_starting_, Starting_wings, sizeof(saved_starting_));
        memcpy(saved_tvt_, TVT_wings, sizeof(saved_tvt_));
        for (int &w : Starting_wings) {
            w = -1;
        }
        for (int &w : TVT_wings) {
            w = -1;
        }
        pilot.squad_bitmap = own_squad;
        Player = &pilot;
        for (int w = 0; w < 3; w++) {
            saved_logo_[w] = Wings[w].squad_logo_bitmap;
            Wings[w].squad_logo_bitmap = -1;
        }
    }
    void TearDown() override
    {
        for (int w = 0; w < 3; w++) {
            Wings[w].squad_logo_bitmap = saved_logo_[w];
        }
        for (net_player &np : net_players) {
            np = net_player();
        }
        memcpy(Starting_wings, saved_starting_, sizeof(saved_starting_));
        memcpy(TVT_wings, saved_tvt_, sizeof(saved_tvt_));
        game_mode = saved_game_mode_;
        Player = saved_player_;
        ShipRenderTest::TearDown();
    }
    // The squad image the model was given for the ship's draw (-1 none): the
    // renderer takes it just before the insignia faces.
    int drawn_insignia()
    {
        recording_renderer::clear();
        ship_render(&obj_array[badged]);
        int bitmap = -1;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap" && !c.args.empty() && (c.args[0] == own_squad || c.args[0] == wing_squad)) {
                bitmap = (int)c.args[0];
            }
        }
        return bitmap;
    }
    player pilot;
    int objnum = -1;
    int badged = -1;
    int own_squad = -1;
    int wing_squad = -1;
    player *saved_player_ = nullptr;
    int saved_game_mode_ = 0;
    int saved_starting_[MAX_STARTING_WINGS] = {};
    int saved_tvt_[MAX_TVT_WINGS] = {};
    int saved_logo_[3] = {};
};

// Which squad image a ship wears: the player's on the starting and
// team-versus-team wings, a wing's own logo elsewhere except on the player's
// wing, nothing outside a wing; in multiplayer the image of the pilot flying it.
TEST_F(ShipBadges, TheSquadImageAShipWearsByItsWing)
{
    ship &s = ship_at(badged);
    ship &mine = ship_at(objnum);
    struct row {
        const char *what;
        int wing;            // the badged ship's wing, -1 none
        int starting;        // wing put among the starting wings, -1 none
        int tvt;             // wing put among the team-versus-team wings, -1 none
        int wing_logo_of;    // wing given its own logo, -1 none
        int players_wing;    // the player's ship's wing, -1 none
        int expect;          // 0 none, 1 the player's squad, 2 the wing's logo
    };
    const row rows[] = {
        {"no wing", -1, 0, -1, 0, -1, 0},
        {"a starting wing", 0, 0, -1, -1, -1, 1},
        {"a starting wing with its own logo", 0, 0, -1, 0, -1, 1},
        {"a team-versus-team wing", 1, -1, 1, -1, -1, 1},
        {"another wing with its logo", 2, 0, -1, 2, -1, 2},
        {"another wing without a logo", 2, 0, -1, -1, -1, 0},
        {"the player's own wing with a logo", 2, -1, -1, 2, 2, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        s.wingnum = r.wing;
        Starting_wings[0] = r.starting;
        TVT_wings[0] = r.tvt;
        for (int w = 0; w < 3; w++) {
            Wings[w].squad_logo_bitmap = (w == r.wing_logo_of) ? wing_squad : -1;
        }
        mine.wingnum = r.players_wing;
        Player_ship = r.players_wing >= 0 ? &mine : nullptr;
        const int want = r.expect == 1 ? own_squad : r.expect == 2 ? wing_squad : -1;
        EXPECT_EQ(drawn_insignia(), want);
        // The model forgets it after the draw.
        EXPECT_EQ(model_render_get_insignia_bitmap(), -1);
    }
    Player_ship = nullptr;
    s.wingnum = -1;

    // Multiplayer: the connected pilot flying the ship, whatever its wing.
    game_mode = GM_MULTIPLAYER;
    Starting_wings[0] = 0;
    s.wingnum = 0;
    player flier;
    flier.squad_bitmap = wing_squad;
    net_players[3].pilot = &flier;
    net_players[3].objnum = badged;
    EXPECT_EQ(drawn_insignia(), -1);  // not connected
    net_players[3].flags = NPF_CONNECTED;
    EXPECT_EQ(drawn_insignia(), wing_squad);
    net_players[3].objnum = objnum;
    EXPECT_EQ(drawn_insignia(), -1);
    s.wingnum = -1;
}

// In a full nebula a small ship deep in the fog is drawn at its coarse
// detail level (its coarse insignia then shows); in clear space, or out of the
// fog, the model chooses.
TEST_F(ShipBadges, DeepFogLocksASmallShipsCoarseDetail)
{
    ship &s = ship_at(badged);
    s.wingnum = 0;
    Starting_wings[0] = 0;
    const int saved_mode = Neb2_render_mode;
    struct row {
        const char *what;
        bool full_nebula;
        float z;  // the ship's place; the eye is at z = -200
        bool locked;
    };
    const row rows[] = {
        {"near in the nebula", true, -190.0f, false},
        {"far in the nebula", true, 5000.0f, true},
        {"far in clear space", false, 5000.0f, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        Mission_info.flags = r.full_nebula ? MISSION_FLAG_FULLNEB : 0;
        obj_array[badged].pos = {0.0f, 0.0f, r.z};
        const float fog = neb2_object_fog_amount(&obj_array[badged]);
        ASSERT_EQ(fog >= 0.6f, r.z > 0.0f) << fog;  // the places lie on either side of the limit
        recording_renderer::clear();
        ship_render(&obj_array[badged]);
        EXPECT_EQ((model_render_get_flags() & MRF_LOCK_DETAIL) != 0, r.locked);
        // The insignia of the level drawn: the fine level's triangle lies at
        // positive x, the coarse level's at negative x.
        bool after_image = false;
        int fine = 0, coarse = 0;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap") {
                after_image = !c.args.empty() && c.args[0] == own_squad;
            } else if (after_image && c.name == "gf_textured_polygon" && c.args.size() > 2) {
                (c.args[2] > 0.0 ? fine : coarse)++;
            }
        }
        EXPECT_EQ(fine, r.locked ? 0 : 1);
        EXPECT_EQ(coarse, r.locked ? 1 : 0);
    }
    Neb2_render_mode = saved_mode;
    Mission_info.flags = 0;
}

// ------------------------------------------------------------ thrusters

class ManThrusters : public ShipRender {
protected:
    void SetUp() override
    {
        ShipRender::SetUp();
        thruster_bitmap = bm_load("mthrust");
        ASSERT_GE(thruster_bitmap, 0);
    }
    // One thruster of the class at (0, 0, -20) pointing back, used for
    // `use`, radius and length as given.
    void one_thruster(int use, float radius, float length)
    {
        ship_class_info &sip = Ship_classes[ship_at(objnum).ship_class];
        sip.maneuver_thruster_count = 1;
        man_thruster &mt = sip.maneuver_thrusters[0];
        memset(&mt, 0, sizeof(mt));
        mt.use_flags = use;
        mt.start_snd = mt.loop_snd = mt.stop_snd = -1;
        mt.tex_id = thruster_bitmap;
        mt.tex_nframes = 1;
        mt.radius = radius;
        mt.length = length;
        mt.pos = {0.0f, 0.0f, -20.0f};
        mt.norm = {0.0f, 0.0f, -1.0f};
    }
    // The queued quad's length along its axis and its half width, from the
    // batch of the bitmap; false when nothing was queued.
    bool quad(float *length, float *width)
    {
        for (const man_thruster_renderer &m : Man_thrusters) {
            if (m.bitmap != thruster_bitmap || m.batch.n_to_render < 2) {
                continue;
            }
            const vertex &start_minus = m.batch.vert[0];
            const vertex &end_minus = m.batch.vert[1];
            const vertex &start_plus = m.batch.vert[5];
            const vec3d a = {start_minus.x, start_minus.y, start_minus.z};
            const vec3d b = {end_minus.x, end_minus.y, end_minus.z};
            const vec3d c = {start_plus.x, start_plus.y, start_plus.z};
            *length = vec3d_dist(&a, &b);
            *width = vec3d_dist(&a, &c) / 2.0f;
            return true;
        }
        return false;
    }
    int thruster_bitmap = -1;
};

// A thruster's start, loop and stop sounds on the real sound layer (null
// output): the start sound plays when it comes on, the loop takes over once
// the start sound has played, and going off drops the loop and plays the
// stop sound.
class ThrusterSounds : public ManThrusters {
protected:
    void SetUp() override
    {
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        // The sounds are in place before the fixture starts the file layer.
        std::filesystem::create_directories(tree.file("data/sounds"));
        sndtest::sox_tone(tree.file("data/sounds/mt_start.wav"), 22050, 1, 16, 0.5);
        sndtest::sox_tone(tree.file("data/sounds/mt_loop.wav"), 22050, 1, 16, 1.0);
        sndtest::sox_tone(tree.file("data/sounds/mt_stop.wav"), 22050, 1, 16, 0.25);
        ManThrusters::SetUp();
        Cmdline_nosound = 0;
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        saved_snds_ = Snds;
        saved_count_ = Num_game_sounds;
        const char *names[3] = {"mt_start.wav", "mt_loop.wav", "mt_stop.wav"};
        for (int i = 0; i < 3; i++) {
            game_sound_entry &e = entries_[i];
            memset(&e, 0, sizeof(e));
            e.sig = i;
            snprintf(e.filename, sizeof(e.filename), "%s", names[i]);
            e.default_volume = 1.0f;
            e.min = 100;
            e.max = 1000;
            e.id = -1;
            e.id_sig = -1;
            ASSERT_GE(snd_load(&e), 0) << names[i];
        }
        Snds = entries_;
        Num_game_sounds = 3;
        obj_snd_level_init();
        Obj_snd_enabled = 1;
        one_thruster(MT_FORWARD, 2.0f, 10.0f);
        man_thruster &mt = Ship_classes[ship_at(objnum).ship_class].maneuver_thrusters[0];
        mt.start_snd = 0;
        mt.loop_snd = 1;
        mt.stop_snd = 2;
    }
    void TearDown() override
    {
        obj_snd_level_close();
        Snds = saved_snds_;
        Num_game_sounds = saved_count_;
        snd_close();
        Loaded_sounds.clear();
        ManThrusters::TearDown();
    }
    // Whether the device is playing the game sound of that index.
    bool playing(int index)
    {
        for (int ch = 0; ch < Ds_channel_count; ch++) {
            if (ds_is_channel_playing(ch) && ds_channel_sound_id(ch) == entries_[index].id_sig) {
                return true;
            }
        }
        return false;
    }
    game_sound_entry entries_[3];
    game_sound_entry *saved_snds_ = nullptr;
    int saved_count_ = 0;
};

TEST_F(ThrusterSounds, StartThenLoopThenStop)
{
    object *o = &obj_array[objnum];
    ship &s = ship_at(objnum);
    const int start_ms = snd_get_duration(entries_[0].id);
    ASSERT_GT(start_ms, 400);

    // Coming on: the start sound, no loop yet.
    o->phys_info.desired_vel = {0.0f, 0.0f, o->phys_info.max_vel.z};
    render();
    EXPECT_NE(s.thruster_start_time[0], 0);
    EXPECT_TRUE(playing(0));
    EXPECT_EQ(s.thruster_loop_sound[0], -1);

    // Still on before the start sound ends: no loop; once it has played, the
    // loop is attached to the ship, and only once.
    timestamp_set_ticker(1000 + start_ms / 2);
    render();
    EXPECT_EQ(s.thruster_loop_sound[0], -1);
    timestamp_set_ticker(1000 + start_ms + 10);
    render();
    const int loop = s.thruster_loop_sound[0];
    EXPECT_GE(loop, 0);
    render();
    EXPECT_EQ(s.thruster_loop_sound[0], loop);
    EXPECT_FALSE(playing(2));

    // Going off: the loop leaves, the stop sound plays.
    o->phys_info.desired_vel = {0.0f, 0.0f, 0.0f};
    render();
    EXPECT_EQ(s.thruster_start_time[0], 0);
    EXPECT_EQ(s.thruster_loop_sound[0], -1);
    EXPECT_TRUE(playing(2));

    // Without a start sound the loop is attached as it comes on.
    Ship_classes[s.ship_class].maneuver_thrusters[0].start_snd = -1;
    o->phys_info.desired_vel = {0.0f, 0.0f, o->phys_info.max_vel.z};
    render();
    EXPECT_GE(s.thruster_loop_sound[0], 0);
}

TEST_F(ManThrusters, StrengthFollowsTheFirstRuleThatApplies)
{
    object *o = &obj_array[objnum];
    const physics_info &pi = o->phys_info;
    ASSERT_GT(pi.max_rotvel.x, 0.0f);
    ASSERT_GT(pi.max_vel.z, 0.0f);
    struct row {
        const char *what;
        int use;
        vec3d rotvel;
        vec3d vel;  // world; the ship looks down +z
        float expected;  // strength; 0: off
    };
    const float rx = pi.max_rotvel.x, ry = pi.max_rotvel.y, rz = pi.max_rotvel.z;
    const float vx = pi.max_vel.x, vy = pi.max_vel.y, vz = pi.max_vel.z;
    const row rows[] = {
        {"pitch up", MT_PITCH_UP, {-rx / 2, 0, 0}, {0, 0, 0}, 0.5f},
        {"pitch down asked, thruster for up", MT_PITCH_UP, {rx / 2, 0, 0}, {0, 0, 0}, 0.0f},
        {"pitch down", MT_PITCH_DOWN, {rx / 4, 0, 0}, {0, 0, 0}, 0.25f},
        {"roll right", MT_ROLL_RIGHT, {0, -ry, 0}, {0, 0, 0}, 1.0f},
        {"roll left", MT_ROLL_LEFT, {0, ry / 2, 0}, {0, 0, 0}, 0.5f},
        {"bank right", MT_BANK_RIGHT, {0, 0, -rz / 2}, {0, 0, 0}, 0.5f},
        {"bank left", MT_BANK_LEFT, {0, 0, rz}, {0, 0, 0}, 1.0f},
        {"slide right", MT_SLIDE_RIGHT, {0, 0, 0}, {vx / 2, 0, 0}, 0.5f},
        {"slide left", MT_SLIDE_LEFT, {0, 0, 0}, {-vx, 0, 0}, 1.0f},
        {"slide up", MT_SLIDE_UP, {0, 0, 0}, {0, vy / 2, 0}, 0.5f},
        {"slide down", MT_SLIDE_DOWN, {0, 0, 0}, {0, -vy / 4, 0}, 0.25f},
        {"forward", MT_FORWARD, {0, 0, 0}, {0, 0, vz / 2}, 0.5f},
        {"reverse", MT_REVERSE, {0, 0, 0}, {0, 0, -vz / 2}, 0.5f},
        // Rotation rules come before velocity rules.
        {"pitch before forward", MT_PITCH_UP | MT_FORWARD, {-rx / 4, 0, 0}, {0, 0, vz}, 0.25f},
        {"nothing asked", MT_FORWARD | MT_PITCH_UP, {0, 0, 0}, {0, 0, 0}, 0.0f},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        one_thruster(r.use, 2.0f, 10.0f);
        o->phys_info.desired_rotvel = r.rotvel;
        o->phys_info.desired_vel = r.vel;
        man_thrusters_free();
        render();
        float length = 0.0f, width = 0.0f;
        const bool queued = quad(&length, &width);
        if (r.expected == 0.0f) {
            EXPECT_FALSE(queued);
            EXPECT_EQ(ship_at(objnum).thruster_start_time[0], 0);
        } else {
            ASSERT_TRUE(queued);
            EXPECT_NEAR(length, 10.0f * r.expected, 1e-3f);
            EXPECT_NEAR(width, 2.0f, 1e-3f);
            EXPECT_NE(ship_at(objnum).thruster_start_time[0], 0);
        }
    }
}

TEST_F(ManThrusters, ZeroRadiusAndLengthFallBackToOneAndTheWidth)
{
    object *o = &obj_array[objnum];
    o->phys_info.desired_vel = {0.0f, 0.0f, o->phys_info.max_vel.z / 2};
    struct row {
        float radius, length;
        float expected_width, expected_length;
    };
    const row rows[] = {
        {0.0f, 10.0f, 1.0f, 5.0f},
        {-3.0f, 10.0f, 1.0f, 5.0f},
        {4.0f, 0.0f, 4.0f, 2.0f},
        {0.0f, 0.0f, 1.0f, 0.5f},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.radius);
        SCOPED_TRACE(r.length);
        one_thruster(MT_FORWARD, r.radius, r.length);
        man_thrusters_free();
        render();
        float length = 0.0f, width = 0.0f;
        ASSERT_TRUE(quad(&length, &width));
        EXPECT_NEAR(width, r.expected_width, 1e-3f);
        EXPECT_NEAR(length, r.expected_length, 1e-3f);
    }
}

TEST_F(ManThrusters, BatchesAreDrawnOncePerBitmapFreedAndDroppedEvery10s)
{
    object *o = &obj_array[objnum];
    one_thruster(MT_FORWARD, 2.0f, 10.0f);
    o->phys_info.desired_vel = {0.0f, 0.0f, o->phys_info.max_vel.z};
    const int second = create("Fighter", {0.0f, 50.0f, 0.0f});
    ASSERT_GE(second, 0);
    obj_array[second].phys_info.desired_vel = o->phys_info.desired_vel;

    // Both ships' quads share the bitmap's batch: one bitmap set, one draw.
    render();
    ship_render(&obj_array[second]);
    ASSERT_EQ(Man_thrusters.size(), 1u);
    EXPECT_EQ(Man_thrusters[0].batch.n_to_render, 4);
    recording_renderer::clear();
    man_thrusters_render_all();
    EXPECT_EQ(recording_renderer::count("gf_set_bitmap"), 1);
    EXPECT_EQ((int)recording_renderer::last("gf_set_bitmap")->args[0], thruster_bitmap);
    // The level's first draw was the due clean-out: the list is gone.
    EXPECT_TRUE(Man_thrusters.empty());

    // Within the next 10 s entries are kept and reused, marked free.
    render();
    man_thrusters_render_all();
    ASSERT_EQ(Man_thrusters.size(), 1u);
    EXPECT_EQ(Man_thrusters[0].bitmap, -1);
    EXPECT_EQ(man_thruster_get_batch(77), &Man_thrusters[0]);
    const man_thruster_renderer *appended = man_thruster_get_batch(78);
    ASSERT_EQ(Man_thrusters.size(), 2u);
    EXPECT_EQ(appended, &Man_thrusters[1]);
    EXPECT_EQ(man_thruster_get_batch(77)->bitmap, 77);
    timestamp_set_ticker(timestamp_now() + 10001);
    man_thrusters_render_all();
    EXPECT_TRUE(Man_thrusters.empty());
}

// ------------------------------------------------------------ hardpoints

TEST_F(ShipRender, HardpointMissilesSitBackByTheirReloadAndGunsTurn)
{
    ship &s = ship_at(objnum);
    ship_class_info &sip = Ship_classes[s.ship_class];
    sip.draw_weapon_models = 1;
    sip.draw_primary_models[0] = 1;
    sip.draw_secondary_models[0] = 1;
    // The weapons wear the fighter model itself.
    const int wmodel = s.model_num;
    const float wradius = model_get_radius(wmodel);
    ASSERT_GT(wradius, 0.0f);
    Weapon_classes[s.weapons.primary_bank_weapons[0]].external_model_num = wmodel;
    Weapon_classes[s.weapons.secondary_bank_weapons[0]].external_model_num = wmodel;
    s.secondary_point_reload_pct[0][0] = 0.25f;
    s.secondary_point_reload_pct[0][1] = 0.0f;  // empty rail: nothing shown
    s.primary_rotate_angle[0] = 1.25f;

    render();
    // Instances: the ship's, then one per weapon model drawn inside it, then
    // the ship's own model.
    std::vector<vec3d> at;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_start_instance") {
            at.push_back({(float)c.args[0], (float)c.args[1], (float)c.args[2]});
        }
    }
    ASSERT_GE(at.size(), 4u);
    // Two gun points of bank 0, then the loaded missile point pushed back.
    EXPECT_FLOAT_EQ(at[1].x, -3.0f);
    EXPECT_FLOAT_EQ(at[1].z, 10.0f);
    EXPECT_FLOAT_EQ(at[2].x, 3.0f);
    EXPECT_FLOAT_EQ(at[3].x, -2.0f);
    EXPECT_NEAR(at[3].z, 5.0f - 0.75f * wradius, 1e-3f);
    EXPECT_EQ(at.size(), 5u);  // the empty rail drew nothing
    // The barrel angle is only set while the guns are drawn.
    EXPECT_FLOAT_EQ(model_get_polymodel(wmodel)->gun_rotation_angle, 0.0f);
    Weapon_classes[s.weapons.primary_bank_weapons[0]].external_model_num = -1;
    Weapon_classes[s.weapons.secondary_bank_weapons[0]].external_model_num = -1;
}

TEST_F(ShipRender, EveryModelOfACloakedShipIsCloaked)
{
    ship &s = ship_at(objnum);
    ship_class_info &sip = Ship_classes[s.ship_class];
    sip.draw_weapon_models = 1;
    sip.draw_primary_models[0] = 1;
    Weapon_classes[s.weapons.primary_bank_weapons[0]].external_model_num = s.model_num;
    s.cloak_stage = 2;
    s.cloak_alpha = 90;
    render();
    // Two gun models and the ship: each draw moves the cloak texture.
    EXPECT_EQ(recording_renderer::count("gf_push_texture_matrix"), 3);
    EXPECT_EQ(recording_renderer::count("gf_pop_texture_matrix"), 3);
    Weapon_classes[s.weapons.primary_bank_weapons[0]].external_model_num = -1;
}

TEST_F(ShipRender, TheWarpAnimationRunsThroughItsFramesWithoutTheDepthBuffer)
{
    ship &s = ship_at(objnum);
    const int first = bm_load("mthrust");
    ASSERT_GE(first, 0);
    s.warp_anim_bitmap = first;
    s.warp_anim_nframes = 4;
    s.warp_start_time = timestamp_now();
    s.warp_end_time = timestamp(1000);
    timestamp_set_ticker(timestamp_now() + 600);  // 60%: frame 2 of 4
    render();
    const recorded_call *bitmap = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ((int)bitmap->args[0], first + 2);
    // The depth buffer goes off for the quad and back to its mode after.
    std::vector<int> modes;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_zbuffer_set") {
            modes.push_back((int)c.args[0]);
        }
    }
    ASSERT_GE(modes.size(), 2u);
    EXPECT_EQ(modes[modes.size() - 2], 0);

    // Once the warp has ended nothing more is drawn for it.
    timestamp_set_ticker(timestamp_now() + 500);
    render();
    const recorded_call *after = recording_renderer::last("gf_set_bitmap");
    EXPECT_TRUE(after == nullptr || (int)after->args[0] < first || (int)after->args[0] > first + 3);
}

}  // namespace
