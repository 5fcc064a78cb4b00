// Shared set-up of the collision tests.

#include "support/collide_world.h"

#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "gamesnd/gamesnd.h"
#include "graphics/grstub.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "hud/hudshield.h"
#include "hud/hudshield_internal.h"
#include "object/collide_internal.h"
#include "render/3d.h"
#include "ship/shield.h"
#include "ship/ship_internal.h"
#include "weapon/beam.h"
#include "weapon/beam_internal.h"
#include "support/played_sounds.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

// Builds a pair by value for calling a handler directly. It is not linked into Pairs_used, so
// find_pair does not see it.
obj_pair test_pair(int a, int b, int (*handler)(obj_pair *, float), int next_check_time)
{
    obj_pair pair = {};
    pair.a = &obj_array[a];
    pair.b = &obj_array[b];
    pair.check_collision = handler;
    pair.next_check_time = next_check_time;
    return pair;
}

// Builds a fresh file tree and a stub renderer first, then the object world, then resets the
// globals that collision code reads, so that no test depends on the one before it.
void CollideWorld::SetUp()
{
    home_ = std::make_unique<testutil::ScopedHome>();
    prog_ = std::make_unique<testutil::TempDir>();
    std::filesystem::create_directories(home_->path() + "/Library/MRV Zorevoze");
    std::filesystem::create_directories(prog_->path() + "/game/data/models");
    models_.clear();
    cfile_exit();
    // Removed so that a value inherited from the shell cannot reach the tests.
    unsetenv("CV2_DATA_ROOT");
    cfile_set_user_dir(nullptr);
    cfile_set_program_dir(nullptr);
    // Blanked before the stub is set up, so that no function slot from an earlier test survives.
    gr_screen = screen_info();
    gr_stub_init();
    restart_files();

    ObjectWorld::SetUp();
    // TearDown puts both counts back, as make_test_ship may raise the first and the line below
    // replaces the second.
    saved_class_count_ = Num_ship_classes;
    saved_weapon_types_ = Num_weapon_types;
    // The tests' weapon classes are the first few slots.
    Num_weapon_types = 16;
    // The player pointer is taken only while the flag is unset. TearDown restores it without
    // clearing the flag, so a later set-up cannot save a changed pointer over it.
    if (!saved) {
        saved_player = Player;
        saved = true;
    }
    player_init();
    Player->control_mode = 0;
    Player_ai = nullptr;
    memset(Asteroids, 0, sizeof(Asteroids));
    Asteroid_info.clear();
    // No field of an earlier level.
    Asteroid_field = asteroid_field();
    Asteroids_enabled = 1;
    Ship_types.clear();
    Cmdline_dis_collisions = 0;
    // The makers rely on this step: make_test_weapon uses it to work out where a shot was one
    // frame earlier.
    flFrametime = 0.05f;
    mission_time = 0;
    game_skill_level = 2;
    Mission_info.game_type = 0;
    r3d_eye_position = vmd_zero_vector;
    // Zero is a valid object number, so cleared memory would read as a link to object 0; -1 means
    // none.
    for (ai_info &aip : Ai_info) {
        aip.threat_weapon_obj = -1;
        aip.threat_weapon_sig = -1;
        aip.goal_obj = -1;
        aip.target_obj = -1;
    }
    for (ship &s : Ships) {
        s.wing_status_wing = 255;
        s.wing_status_pos = 255;
    }
    for (weapon_instance &w : Weapons) {
        w.objnum = -1;
        w.weapon_info_index = -1;
    }
    collide_sounds_reset();
    shield_hit_frame_start();
    hud_start_text_flash(nullptr, 0);
    Hud_player_shield_hits = hud_shield_hit_state();
    Hud_target_shield_hits = hud_shield_hit_state();
    // Lines requested before this point are not reported by hud_lines.
    seen_lines_ = Hud_message_line_requests;
}

// Undoes SetUp roughly in reverse. The temporary directories go last, after cfile_exit, because
// the file layer works inside them until then.
void CollideWorld::TearDown()
{
    // Only the slots handed out by make_test_beam are released.
    for (int slot : beams_) {
        Beams[slot].objnum = -1;
    }
    beams_.clear();
    sounds_.reset();
    Cmdline_dis_collisions = 0;
    Ship_types.clear();
    Asteroid_info.clear();
    Player_ai = nullptr;
    Player = saved_player;
    shield_hit_frame_start();
    Num_ship_classes = saved_class_count_;
    Num_weapon_types = saved_weapon_types_;
    ObjectWorld::TearDown();
    models_.clear();
    cfile_exit();
    gr_screen = screen_info();
    prog_.reset();
    home_.reset();
}

// Shuts the file layer down and starts it again on the test's own tree. Call it after writing
// files there and before loading them. The assertion ends only this function, not its caller.
void CollideWorld::restart_files()
{
    cfile_exit();
    const std::string exe = prog_->path() + "/game/cv2.exe";
    ASSERT_EQ(cfile_init(exe.c_str()), 0);
}

// Returns a cube model whose sides lie hull units from the centre, inside a shield cube when
// shield is above 0. Each pair of sizes is built once per test and then served from models_.
int CollideWorld::cube_model(float hull, float shield)
{
    char name[64];
    // The name doubles as the cache key: hull 10 with shield 15 gives cube_10_15.tof. %g keeps six
    // significant digits, so sizes that differ only beyond those share a model.
    snprintf(name, sizeof(name), "cube_%g_%g.tof", hull, shield);
    const auto known = models_.find(name);
    if (known != models_.end()) {
        return known->second;
    }
    char text[256];
    // The box takes full side lengths, hence the doubling: hull 10 is written as 20 20 20.
    snprintf(text, sizeof(text), "version 2117\nsubmodel hull\n  box %g %g %g\nend\ndetail hull\n", 2.0f * hull,
             2.0f * hull, 2.0f * hull);
    std::string description = text;
    if (shield > 0.0f) {
        snprintf(text, sizeof(text), "shield box %g %g %g\n", 2.0f * shield, 2.0f * shield, 2.0f * shield);
        description += text;
    }
    const testutil::ChildResult r = testutil::make_model_file(prog_->file(std::string(name) + "d"), description,
                                                              prog_->path() + "/game/data/models/" + name);
    // EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(r.exit_status, 0) << r.err;
    // The model file is new since the file layer last started, so restart before looking it up.
    restart_files();
    const int model_num = model_load(name);
    EXPECT_GE(model_num, 0) << name;
    models_[name] = model_num;
    return model_num;
}

// Makes a ship whose slot number is also its class number, so ships in different slots never share
// class flags or a model. The object's radius is half the cube's side, so the cube's corners reach
// outside the sphere: radius 10 puts them about 17.3 from the centre. Returns the object number,
// not the slot.
int CollideWorld::make_test_ship(int shipnum, const vec3d &pos, float radius, float mass, uint class_flags, int team)
{
    // A ship of no size has no model.
    const int model_num = radius > 0.0f ? cube_model(radius) : -1;
    const int objnum = obj_create(OBJ_SHIP, -1, shipnum, nullptr, &pos, radius,
                                  OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    ship *shipp = &Ships[shipnum];
    shipp->objnum = objnum;
    shipp->ship_class = shipnum;
    shipp->model_num = model_num;
    shipp->team = team;
    shipp->ai_index = -1;
    shipp->ship_max_hull_strength = 100.0f;
    shipp->wing_status_wing = 255;
    shipp->wing_status_pos = 255;
    // An empty circular list points at itself; null links would break a walk over the subsystems.
    shipp->subsys_list.next = &shipp->subsys_list;
    shipp->subsys_list.prev = &shipp->subsys_list;
    snprintf(shipp->ship_name, sizeof(shipp->ship_name), "Ship %d", shipnum);
    ship_class_info *sip = &Ship_classes[shipnum];
    sip->flags = class_flags;
    sip->ship_type = -1;
    sip->armor_type = -1;
    sip->model_num = model_num;
    // Keeps the new class inside the counted range: slot 3 raises a count of 2 to 4.
    if (Num_ship_classes <= shipnum) {
        Num_ship_classes = shipnum + 1;
    }
    object *objp = &obj_array[objnum];
    objp->phys_info.mass = mass;
    // With a zero inverse inertia an off-centre hit adds no spin, which keeps the expected
    // velocities simple.
    memset(&objp->phys_info.I_body_inv, 0, sizeof(matrix));
    objp->phys_info.max_vel = {0.0f, 0.0f, 0.0f};
    objp->phys_info.max_rotvel = {0.0f, 0.0f, 0.0f};
    objp->hull_strength = 100.0f;
    // Every maker here merges last, once the slot behind the object has been filled in.
    obj_merge_created_list();
    return objnum;
}

// Changes the ship and its class together, so both name the same model. The object's radius stays
// as it was.
void CollideWorld::set_ship_model(int objnum, float hull, float shield)
{
    ship *shipp = &Ships[obj_array[objnum].instance];
    shipp->model_num = cube_model(hull, shield);
    Ship_classes[shipp->ship_class].model_num = shipp->model_num;
}

// Makes a shot flying along +z. Fill in Weapon_classes[wclass] first, since the lifetime is copied
// from it now. The team comes from the parent if that is a ship and is -1 otherwise.
int CollideWorld::make_test_weapon(int slot, int wclass, const vec3d &pos, float speed, int parent)
{
    const int objnum = obj_create(OBJ_WEAPON, parent, slot, nullptr, &pos, 0.5f,
                                  OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    weapon_instance *wp = &Weapons[slot];
    wp->weapon_info_index = wclass;
    wp->objnum = objnum;
    wp->team = -1;
    if (parent >= 0 && obj_array[parent].type == OBJ_SHIP) {
        wp->team = Ships[obj_array[parent].instance].team;
    }
    wp->lifeleft = Weapon_classes[wclass].lifetime;
    wp->creation_time = mission_time;
    wp->weapon_flags = 0;
    // The list head's address, not null, so reading through the pointer stays valid.
    wp->homing_object = &obj_used_list;
    wp->lssm_stage = -1;
    wp->target_num = -1;
    object *objp = &obj_array[objnum];
    objp->phys_info.vel = {0.0f, 0.0f, speed};
    objp->phys_info.max_vel = {0.0f, 0.0f, speed};
    objp->phys_info.speed = speed;
    objp->last_pos = pos;
    // Places the shot one frame back along its path, giving sweep tests a segment to check: at
    // speed 100 and 0.05 s a frame, last_pos is 5 units behind pos.
    objp->last_pos.z -= speed * flFrametime;
    obj_merge_created_list();
    return objnum;
}

// The piece is its model's submodel 0, and its hull strength of 1000 is ten times that of a test
// ship.
int CollideWorld::make_test_debris(int slot, const vec3d &pos, float radius, float mass, int parent)
{
    const int model_num = cube_model(radius);
    const int objnum = obj_create(OBJ_DEBRIS, parent, slot, nullptr, &pos, radius,
                                  OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    Debris_pieces[slot].objnum = objnum;
    Debris_pieces[slot].flags = DEBRIS_USED;
    Debris_pieces[slot].model_num = model_num;
    Debris_pieces[slot].submodel_num = 0;
    Debris_pieces[slot].species = -1;
    // A piece of a ship's hull, the kind beams cut through.
    Debris_pieces[slot].hull_piece = 1;
    object *objp = &obj_array[objnum];
    objp->phys_info.mass = mass;
    memset(&objp->phys_info.I_body_inv, 0, sizeof(matrix));
    objp->hull_strength = 1000.0f;
    obj_merge_created_list();
    return objnum;
}

// The size argument is used as the index of the asteroid type. Asteroids of one size share that
// entry, so making another with a different radius changes the model listed for the earlier ones
// too.
int CollideWorld::make_test_asteroid(int slot, const vec3d &pos, float radius, float mass, int size)
{
    const int model_num = cube_model(radius);
    // Grown before the reference below is taken, because a resize may move the entries.
    if ((int)Asteroid_info.size() <= size) {
        Asteroid_info.resize(size + 1);
    }
    asteroid_info &info = Asteroid_info[size];
    // Every variant gets the model, so the choice of variant does not matter.
    for (int &m : info.model_numbers) {
        m = model_num;
    }
    const int objnum = obj_create(OBJ_ASTEROID, -1, slot, nullptr, &pos, radius,
                                  OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    Asteroids[slot].flags = 1;
    Asteroids[slot].objnum = objnum;
    Asteroids[slot].type_index = size;
    Asteroids[slot].variant = 0;
    object *objp = &obj_array[objnum];
    objp->phys_info.mass = mass;
    memset(&objp->phys_info.I_body_inv, 0, sizeof(matrix));
    objp->hull_strength = 1000.0f;
    obj_merge_created_list();
    return objnum;
}

// Makes a beam along the z axis from -100 to 100000, through the origin. The flags are the
// object's, not the class's. Each call wipes and refills TEST_BEAM_CLASS, so make a test's own
// changes to that class after the last call.
int CollideWorld::make_test_beam(int slot, uint flags)
{
    weapon_class_info *wip = &Weapon_classes[TEST_BEAM_CLASS];
    memset(wip, 0, sizeof(*wip));
    wip->subtype = WEAPON_SUBTYPE_PRIMARY;
    wip->flags = WCF_BEAM;
    wip->beam.range = 100000.0f;
    const int objnum = obj_create(OBJ_BEAM, -1, slot, nullptr, &vmd_zero_vector, 1.0f, flags);
    beam_instance *b = &Beams[slot];
    b->objnum = objnum;
    b->weapon_class = TEST_BEAM_CLASS;
    b->type = BEAM_A_STANDARD;
    b->start_pos = {0.0f, 0.0f, -100.0f};
    b->end_pos = {0.0f, 0.0f, 100000.0f};
    // Remembered so that TearDown can free the slot.
    beams_.push_back(slot);
    obj_merge_created_list();
    return objnum;
}

// Finds the listed pair of two objects in either order, or null. The walk starts at next because
// Pairs_used itself is only the list's head.
obj_pair *CollideWorld::find_pair(int a, int b)
{
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        if ((p->a == &obj_array[a] && p->b == &obj_array[b]) || (p->a == &obj_array[b] && p->b == &obj_array[a])) {
            return p;
        }
    }
    return nullptr;
}

// Picks one object's hits out of the table shared by all ships, in the order they were recorded.
std::vector<vec3d> CollideWorld::shield_points(int objnum) const
{
    std::vector<vec3d> out;
    for (int i = 0; i < Num_shield_points; i++) {
        if (Shield_points[i].objnum == objnum) {
            out.push_back(Shield_points[i].hit_point);
        }
    }
    return out;
}

std::vector<vec3d> CollideWorld::hull_sparks(int objnum) const
{
    std::vector<vec3d> out;
    const ship *shipp = &Ships[obj_array[objnum].instance];
    // Bounded by the array size as well as the count, so a count above the maximum cannot read
    // past the end.
    for (int i = 0; i < shipp->num_hit_sparks && i < MAX_SHIP_HIT_SPARKS; i++) {
        out.push_back(shipp->hit_sparks[i].pos);
    }
    return out;
}

// Returns the line added since the last call, if any. It compares the request counter rather than
// the text, so a repeat of the same message still counts as new.
std::vector<std::string> CollideWorld::hud_lines()
{
    std::vector<std::string> out;
    // Only the last line is kept as text; the tests make at most one a step.
    if (Hud_message_line_requests != seen_lines_) {
        out.push_back(Hud_message_last_line.text);
    }
    seen_lines_ = Hud_message_line_requests;
    return out;
}

// Writes the sound files, restarts the file layer so that it finds them, and only then starts the
// recorder. Tests that check sounds call this first and should stop if it returns false.
bool CollideWorld::start_sounds()
{
    testutil::write_tone_sounds(prog_->path() + "/game", {}, 60, 1);
    restart_files();
    sounds_ = std::make_unique<testutil::PlayedSounds>();
    // Heard at any distance from the eye.
    for (int n = 0; n < Num_game_sounds; n++) {
        Snds[n].max = 100000.0f;
    }
    (void)sounds_->started();
    return sounds_->ok();
}

// Translates the files reported as started into game sound numbers, keeping their order and
// repeats. It is empty if start_sounds was not called.
std::vector<int> CollideWorld::sounds_started()
{
    std::vector<int> out;
    if (!sounds_) {
        return out;
    }
    for (const std::string &file : sounds_->started()) {
        for (int n = 0; n < Num_game_sounds; n++) {
            // If several game sounds use one file, the lowest number is reported; a file that
            // belongs to none is dropped.
            if (testutil::PlayedSounds::game_file(n) == file) {
                out.push_back(n);
                break;
            }
        }
    }
    return out;
}
