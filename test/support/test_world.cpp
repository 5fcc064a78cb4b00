#include "support/test_world.h"

#include "ai/ai_internal.h"
#include "ai/ai_profiles.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "fireball/fireballs.h"
#include "corvessan2/corvessan2.h"
#include "fireball/fireballs_internal.h"
#include "globalincs/systemvars.h"
#include "globalincs/systemvars_internal.h"
#include "hud/hudconfig.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/staticrand.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "mission/missionmessage.h"
#include "model/model.h"
#include "object/objectsnd.h"
#include "parse/parselo.h"
#include "physics/physics.h"
#include "render/3d.h"
#include "ship/armor.h"
#include "ship/shipfx.h"
#include "ship/shiptype.h"
#include "species_defs/species_defs.h"
#include "supernova/supernova.h"
#include "support/test_util.h"
#include "weapon/beam.h"
#include "weapon/flak.h"
#include "weapon/muzzleflash.h"
#include "weapon/trails.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"
#include "corvessan2/frametime_internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace testworld {

namespace fs = std::filesystem;

namespace {
// The HUD settings as the program starts with them (a constant initial
// value, set before any test code runs).
const hud_settings Start_hud_settings = Hud_settings;
// The skill level the program starts at: the AI flies by it.
const int Start_skill_level = game_skill_level;
}  // namespace

TestWorld::TestWorld()
{
    reset_class_tables();
}

TestWorld::~TestWorld()
{
    if (started_) {
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_SHIP) {
                obj_delete(i);
            }
        }
        obj_init();
    }
    trail_free_all();
    while (r3d_frame_depth() > 0) {
        r3d_end_frame(__FILE__, __LINE__);
    }
    reset_class_tables();
    model_unload_all();
    ai_free_classes();
    gr_screen = screen_info();
    player_obj = nullptr;
    Player_ship = nullptr;
    Player_ai = nullptr;
    viewer_obj = nullptr;
}

void reset_class_tables()
{
    ship_close();
    Ship_types.clear();
    Species.clear();
    Armor_types.clear();
    Damage_types.clear();
    Ship_cloakmap_bitmap = -1;
    weapon_close();
    memset(Weapon_classes, 0, sizeof(Weapon_classes));
    Weapon_explosions.clear();
    Weapon_expl_lod_checkers.clear();
    Muzzle_flash_types.clear();
    // "messages.tbl" and the AI profiles are read again from the world's
    // own tables.
    message_personas_free();
    ai_profiles_close();
    Modular_tables_loaded = 0;
    parse_modular_table_flag = 0;
    Cmdline_noparseerrors = 0;
    unpause_parse();
    Detail = Detail_presets[DETAIL_PRESET_HIGHEST];
    game_mode = GM_NORMAL;
    // Which gauges show and pop up: tests change them for their world.
    Hud_settings = Start_hud_settings;
    game_skill_level = Start_skill_level;
    // The fireball tables and the warp art are read at the first level start
    // of a run; a world without them leaves at once through a warp-out.
    memset(Fireball_types, 0, sizeof(Fireball_types));
    Fireball_tables_read = 0;
    Warp_glow_bitmap = -1;
    Warp_ball_bitmap = -1;
    Warp_model = -1;
}

void TestWorld::table(const std::string &name, const std::string &text)
{
    tree_.write("data/tables/" + name, text);
}

void TestWorld::model(const std::string &name, const std::string &description)
{
    fs::create_directories(tree_.file("data/models"));
    const testutil::ChildResult r =
        testutil::make_model_file(tree_.scratch(name + "d"), description, tree_.file("data/models/" + name));
    ASSERT_EQ(r.exit_status, 0) << r.err;
}

void TestWorld::use_bundled_data()
{
    const fs::path built = fs::path(TEST_BINARY_DIR) / "data";
    for (const char *folder : {"tables", "models"}) {
        const fs::path from = built / folder;
        const fs::path to = fs::path(tree_.file("data")) / folder;
        fs::create_directories(to);
        if (fs::exists(from)) {
            fs::copy(from, to, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        }
    }
}

bool TestWorld::start()
{
    // A second start reads every table afresh rather than on top of the
    // first read (species, for one, would be listed twice).
    if (started_) {
        reset_class_tables();
    }
    tree_.start();
    bmtest::install_renderer();
    started_ = true;
    return read_class_tables();
}

bool read_class_tables()
{
    model_init();
    iff_init();
    species_parse_table(cf_exists_in_search_path("species_defs.tbl", CF_TYPE_TABLES) ? "species_defs.tbl" : nullptr);
    if (cf_exists_in_search_path("armor.tbl", CF_TYPE_TABLES)) {
        armor_parse_table("armor.tbl");
    }
    weapon_init();
    ai_free_classes();
    try {
        ai_parse_table();
    } catch (const parse_abort_exception &) {
        ADD_FAILURE() << "ai.tbl could not be read";
        return false;
    }
    ai_profiles_init();
    ship_init_tables();
    if (Num_ship_classes == 0) {
        ADD_FAILURE() << "no ship classes were read";
        return false;
    }
    return true;
}

void TestWorld::level_start(unsigned seed)
{
    srand(seed);
    // The engine's other random sources live for the whole run: the seeded
    // table is filled again from the seed just set, and the shift-register
    // generator is run round to its starting state (its value is its state,
    // 1 at the start), so that every level start draws the same values.
    seeded_rand_table_filled = 0;
    while (rand_lfsr() != 1) {
    }
    timestamp_reset();
    timestamp_set_ticker(2);
    mission_time = 0;
    // The headless world draws no frame, so no frame sets the eye: the view
    // an earlier test left (a screen's close-up of a model) would stay the
    // eye that the simulation measures from. The program starts with the eye
    // at the origin looking down +z.
    r3d_eye_position = vmd_zero_vector;
    r3d_eye_matrix = vmd_identity_matrix;
    r3d_view_position = vmd_zero_vector;
    r3d_view_matrix = vmd_identity_matrix;
    r3d_zoom = 1.0f;
    r3d_fov = R3D_FOV_AT_ZOOM_1;
    obj_init();
    obj_snd_level_init();
    ai_level_init();
    ship_level_init();
    shipfx_engine_wash_level_init();
    weapon_level_init();
    flak_level_init();
    beam_level_init();
    awacs_level_init();
    mission_goals_level_init();
    // No mission is read yet: a ship set to fly waypoints has none.
    Num_waypoint_lists = 0;
    // A supernova an earlier flight started would stop this level's HUD.
    supernova_level_init();
    if (Num_ai_profiles > 0) {
        Mission_info.ai_profile = &Ai_profiles[Default_ai_profile];
    }
    player_obj = nullptr;
    Player_ship = nullptr;
    Player_ai = nullptr;
    viewer_obj = nullptr;
    controls_.clear();
    behaviours_.clear();
    log_.clear();
    frame_ = 0;
}

int TestWorld::create_ship(const char *class_name, const vec3d &pos, const matrix *orient, int team,
                           const char *name)
{
    const int cls = ship_class_lookup_by_name(class_name);
    if (cls < 0) {
        return -1;
    }
    const int objnum = ship_create(orient, &pos, cls, name);
    if (objnum < 0) {
        return -1;
    }
    Ships[obj_array[objnum].instance].team = team;
    // Like the mission code: new objects join the world at once.
    obj_merge_created_list();
    return objnum;
}

void TestWorld::hold_controls(int objnum, const flight_controls &controls)
{
    behaviours_.erase(objnum);
    controls_[objnum] = controls;
}

void TestWorld::hold_throttle(int objnum, float forward)
{
    flight_controls c{};
    c.forward = forward;
    hold_controls(objnum, c);
}

void TestWorld::release_controls(int objnum)
{
    controls_.erase(objnum);
    behaviours_.erase(objnum);
}

void TestWorld::fly_by_behaviour(int objnum, void (*behaviour)(object *objp, object *enemy, float frametime))
{
    controls_.erase(objnum);
    behaviours_[objnum] = behaviour;
}

void TestWorld::step(int frames, float frametime)
{
    for (int f = 0; f < frames; f++) {
        flFrametime = frametime;
        frametime_fix = fl2f(frametime);
        timestamp_advance(frametime);
        mission_time += fl2f(frametime);

        // A ship whose controls the test holds is flown by the test, not by
        // its AI: its AI record is set aside while the objects move.
        std::map<int, int> set_aside;
        for (auto &held : controls_) {
            object *o = obj(held.first);
            if (!o) {
                continue;
            }
            flight_controls c = held.second;
            physics_read_flying_controls(&o->orient, &o->phys_info, &c, frametime, nullptr);
            ship *s = ship_of_object(o);
            set_aside[held.first] = s->ai_index;
            s->ai_index = -1;
        }

        for (auto &flown : behaviours_) {
            object *o = obj(flown.first);
            ai_info *aip = ai_of(flown.first);
            if (!o || !aip) {
                continue;
            }
            // As the AI step does around a frame: the turn is applied by the
            // behaviour itself, the rest of the controls by physics.
            const bool target_live = aip->target_obj >= 0 && aip->target_obj < MAX_OBJECTS &&
                                     obj_array[aip->target_obj].type != OBJ_NONE &&
                                     obj_array[aip->target_obj].signature == aip->target_sig;
            object *enemy = target_live ? &obj_array[aip->target_obj] : nullptr;
            memset(&Ai_controls, 0, sizeof(Ai_controls));
            flown.second(o, enemy, frametime);
            Ai_controls.pitch = 0.0f;
            Ai_controls.heading = 0.0f;
            Ai_controls.bank = 0.0f;
            ship *s = ship_of_object(o);
            o->phys_info.max_vel.z = s->current_max_speed;
            physics_read_flying_controls(&o->orient, &o->phys_info, &Ai_controls, frametime, nullptr);
            set_aside[flown.first] = s->ai_index;
            s->ai_index = -1;
        }

        ship_process_fighter_beams();
        obj_move_all(frametime);
        for (auto &aside : set_aside) {
            ship *s = ship_of(aside.first);
            if (s && s->ai_index == -1) {
                s->ai_index = aside.second;
            }
        }
        frame_++;
        log_frame();
    }
}

object *TestWorld::obj(int objnum)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS || obj_array[objnum].type != OBJ_SHIP) {
        return nullptr;
    }
    return &obj_array[objnum];
}

ship *TestWorld::ship_of(int objnum)
{
    return ship_of_object(obj(objnum));
}

void TestWorld::set_player_pointers(int objnum)
{
    player_obj = obj(objnum);
    Player_ship = ship_of(objnum);
    Player_ai = ai_of(objnum);
}

ai_info *TestWorld::ai_of(int objnum)
{
    const ship *s = ship_of(objnum);
    if (!s || s->ai_index < 0 || s->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[s->ai_index];
}

float TestWorld::speed(int objnum)
{
    const object *o = obj(objnum);
    return o ? vec3d_mag(&o->phys_info.vel) : 0.0f;
}

void TestWorld::log_frame()
{
    for (ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
        const object *o = obj(so->objnum);
        const ship *s = ship_of_object(o);
        if (!s) {
            continue;
        }
        frame_entry e;
        e.frame = frame_;
        e.objnum = so->objnum;
        e.signature = o->signature;
        e.pos = o->pos;
        e.vel = o->phys_info.vel;
        e.hull = o->hull_strength;
        e.shields = obj_get_shield_strength(o);
        e.flags = s->flags;
        e.flags2 = s->flags2;
        if (s->ai_index >= 0 && s->ai_index < MAX_AI_INFO) {
            e.ai_mode = Ai_info[s->ai_index].mode;
            e.ai_submode = Ai_info[s->ai_index].submode;
        }
        log_.push_back(e);
    }
}

std::vector<frame_entry> TestWorld::log_of(int objnum) const
{
    std::vector<frame_entry> out;
    for (const frame_entry &e : log_) {
        if (e.objnum == objnum) {
            out.push_back(e);
        }
    }
    return out;
}

// ---------------------------------------------------------------- fixture

const char FIXTURE_AI_TABLE[] = "#AI Classes\n"
                                "$Name: Pilot\n"
                                "$accuracy: 0.5, 0.5, 0.5, 0.5, 0.5\n"
                                "$evasion: 0.5, 0.5, 0.5, 0.5, 0.5\n"
                                "$courage: 0.5, 0.5, 0.5, 0.5, 0.5\n"
                                "$patience: 0.5, 0.5, 0.5, 0.5, 0.5\n"
                                "#End\n";

void write_fixture_tables(TestWorld &world)
{
    world.table("weapons.tbl", "#Primary Weapons\n"
                               "$Name: Test Laser\n"
                               "$Name: Test Gun\n$Flags: ( \"ballistic\" )\n"
                               "#End\n"
                               "#Secondary Weapons\n"
                               "$Name: Test Missile\n"
                               "#End\n"
                               "$Player Weapon Precedence: ( \"Test Laser\" )\n");
    world.table("ai.tbl", FIXTURE_AI_TABLE);
    world.model("testfighter.tof", "version 2117\n"
                                   "submodel hull\n  box 4 2 10\nend\n"
                                   "detail hull\n"
                                   "special $engine01 at 0 0 -5 radius 1 properties \"$special=subsystem\"\n"
                                   "special $weapons at 0 0 3 radius 1 properties \"$special=subsystem\"\n"
                                   "gun_bank\n  point -1 0 5 normal 0 0 1\n  point 1 0 5 normal 0 0 1\nend\n"
                                   "missile_bank\n  point 0 -1 2 normal 0 0 1\nend\n"
                                   "thruster_bank engine $engine01\n  point 0 0 -5.2 normal 0 0 -1 radius 0.8\nend\n"
                                   "eye hull at 0 0.5 2\n"
                                   "shield box 5 3 11\n");
    std::string classes = "#Ship Classes\n";
    for (const char *name : {"Test Fighter", "Test Enemy"}) {
        classes += std::string("$Name: ") + name +
                   "\n$TOF file: testfighter.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
                   "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n"
                   "$Forward accel: 2.0\n$Forward decel: 1.5\n"
                   "$Default PBanks: ( \"Test Laser\" )\n$PBank Capacity: ( 1 )\n"
                   "$Default SBanks: ( \"Test Missile\" )\n$SBank Capacity: ( 20 )\n"
                   "$Shields: 300\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 200\n"
                   "$Flags: ( \"fighter\" )\n$AI Class: Pilot\n"
                   "$Subsystem: engine01, 30, 0.0\n$Subsystem: weapons, 20, 0.0\n";
    }
    classes += "#End\n";
    world.table("ships.tbl", classes);
}

}  // namespace testworld
