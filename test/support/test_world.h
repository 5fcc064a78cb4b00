// The headless test world of the ship, weapon and AI tests: a private game
// folder (and HOME) holding the tables and models a test names (or the
// bundled data set), the engine's table readers run on it under the stub
// renderer and with sound off, a level start with a fixed random seed, ships
// created by class name, and frames stepped with a fixed frame time through
// the real per-frame passes: the fighter beams, then the object move pass
// (physics, each type's step with the ship step, collisions). Subsystems
// whose owners are not built yet run as their placeholders.
//
// Each frame the world logs every ship (position, velocity, hull, shields,
// flags, AI mode and submode), so a test can check a whole run; two runs of
// the same script give the same log (but in the sanitizer build two long
// battles in one process have drifted apart after some thousand frames, for
// a reason not found yet).
#ifndef TEST_SUPPORT_TEST_WORLD_H
#define TEST_SUPPORT_TEST_WORLD_H

#include "../bmpman/bm_test_util.h"

#include "ai/ai.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/warning_sink.h"

#include <map>
#include <string>
#include <vector>

namespace testworld {

// One ship in one frame of the log.
struct frame_entry {
    int frame = 0;  // frames stepped so far (1 for the first step)
    int objnum = -1;
    int signature = 0;
    vec3d pos = {0.0f, 0.0f, 0.0f};
    vec3d vel = {0.0f, 0.0f, 0.0f};
    float hull = 0.0f;
    float shields = 0.0f;
    uint flags = 0;
    uint flags2 = 0;
    int ai_mode = -1;
    int ai_submode = -1;
};

class TestWorld {
public:
    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld &) = delete;
    TestWorld &operator=(const TestWorld &) = delete;

    // Before start: a table under data/tables and a model written by our
    // model writer from its description under data/models.
    void table(const std::string &name, const std::string &text);
    void model(const std::string &name, const std::string &description);
    // Before start: copies the bundled tables and models of the build.
    void use_bundled_data();

    // Starts the file layer on the folder, the stub renderer, and reads the
    // tables: IFFs, species, armour, weapons, AI classes, ship classes.
    // Fails the test (and returns false) when a table is missing.
    bool start();
    // A level start: random seed, game clock, empty object table, AI and
    // ship records.
    void level_start(unsigned seed = 1);

    // A ship of the named class at pos (orient null: identity) on a team;
    // its object number, -1 when the class is unknown or nothing was made.
    int create_ship(const char *class_name, const vec3d &pos, const matrix *orient = nullptr, int team = 0,
                    const char *name = nullptr);
    // Holds a ship's flying controls: applied before every frame's move as
    // the AI applies its own (forward 1.0 is full throttle); the ship's AI
    // does not run while they are held. Nothing is applied for a ship
    // without held controls.
    void hold_controls(int objnum, const flight_controls &controls);
    void hold_throttle(int objnum, float forward);
    void release_controls(int objnum);
    // Flies a ship by a behaviour of the test in place of its AI frame:
    // every frame, before the objects move, the behaviour runs as a mode of
    // the AI frame would (handed the ship, its target or null as the enemy
    // and the frame time) and the flying controls it leaves go into physics;
    // the ship's own AI frame does not run. release_controls ends it.
    void fly_by_behaviour(int objnum, void (*behaviour)(object *objp, object *enemy, float frametime));

    // Runs frames of frametime seconds each.
    void step(int frames, float frametime = 1.0f / 30.0f);

    // Queries; null when the object is gone or not a ship.
    object *obj(int objnum);
    ship *ship_of(int objnum);
    ai_info *ai_of(int objnum);
    // Points the player's object, ship and AI record (player_obj,
    // Player_ship, Player_ai) at the ship of objnum (null for what it lacks).
    void set_player_pointers(int objnum);
    int frame() const { return frame_; }
    float speed(int objnum);

    const std::vector<frame_entry> &log() const { return log_; }
    std::vector<frame_entry> log_of(int objnum) const;

    testutil::WarningRecorder &warnings() { return warnings_; }
    bmtest::GameTree &tree() { return tree_; }

private:
    void log_frame();

    bmtest::GameTree tree_;
    testutil::WarningRecorder warnings_;
    std::map<int, flight_controls> controls_;
    std::map<int, void (*)(object *, object *, float)> behaviours_;
    std::vector<frame_entry> log_;
    int frame_ = 0;
    bool started_ = false;
};

// Every table the world reads back to its program-start state.
void reset_class_tables();
// Reads the tables from the file layer as it stands, in the start-up order:
// IFFs, species, armour, weapons, AI classes, ship classes. Fails the test
// (and returns false) when ai.tbl cannot be read or no ship class was read.
bool read_class_tables();

// A small scenario of our own for tests that need no bundled data: two
// fighter classes on a generated model ("Test Fighter" and "Test Enemy"), a
// laser, a ballistic gun and a missile, one AI class. Writes the tables and
// the model into the world.
void write_fixture_tables(TestWorld &world);
// The fixture's "ai.tbl": one class, "Pilot", with every skill value 0.5.
extern const char FIXTURE_AI_TABLE[];

}  // namespace testworld

#endif
