// The headless mission runner: plays a mission file on the test world
// through the game's own mission start (game_start_mission: the level set-up
// of every module, mission_load with its post-parse set-up, the post-level
// set-up) and steps the simulation part of the real game-play frame
// (game_simulation_frame) with a fixed frame time, under the stub renderer
// with sound off and fixed random seeds.
//
// At any frame a test reads what happened as a time-stamped report: events
// (status, result, count, satisfied and finish times), goals (status,
// validity), mission-log entries, messages queued and played with the HUD
// lines they print, the ships present, arrived, departed and destroyed, and
// the game events the mission posted. Two runs with the same seed give the same report.
#ifndef TEST_SUPPORT_MISSION_RUNNER_H
#define TEST_SUPPORT_MISSION_RUNNER_H

#include "support/sdl_input.h"
#include "support/test_world.h"
#include "corvessan2/frametime_internal.h"
#include "io/timer_internal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct mission_event;
struct mission_goal;

namespace missionrunner {

// One line of the report: the frame and mission time (seconds) it was seen
// at and what was seen.
struct report_line {
    int frame = 0;
    float time = 0.0f;
    std::string text;
};

class MissionRunner {
public:
    MissionRunner();
    ~MissionRunner();
    MissionRunner(const MissionRunner &) = delete;
    MissionRunner &operator=(const MissionRunner &) = delete;

    // Before start: the bundled tables, models and missions of the build
    // (also what use_fixture_data leaves out), or a mission text of a test.
    void use_bundled_data();
    void mission(const std::string &filename, const std::string &text);
    testworld::TestWorld &world() { return world_; }

    // Reads the tables and starts the mission file through game_start_mission
    // with the seed; false (with a test failure) when it did not start.
    bool start(const std::string &filename, unsigned seed = 1);
    // The player's ship flown by the AI (the mission flag "player's ship
    // under AI control") or holding its position (the default).
    void set_player_ai(bool on);
    // Before start: the interface's base resolution (0 640x480, the default,
    // or 1 1024x768): the screen record and the HUD's layouts are made for it.
    void set_interface_res(int res) { interface_res_ = res; }
    // Before start: play the mission as the current mission of the campaign
    // file (read before the mission, as the game does), in campaign mode.
    void set_campaign(const std::string &campaign_filename) { campaign_ = campaign_filename; }
    // Before start: start the mission in a multiplayer game (the game mode
    // keeps GM_MULTIPLAYER) with the net players and the netgame as the test
    // set them up (the test's net role and netgame type), as the server's
    // mission start after the mission sync.
    void set_multiplayer(bool on) { multiplayer_ = on; }
    // Before start, after set_campaign: play the campaign's current mission
    // as an earlier runner's mission left the campaign (moved on by
    // finish_campaign_mission or by a red alert), without reading the
    // campaign file again; start fails when filename is not that mission.
    void continue_campaign() { continue_campaign_ = true; }
    // After a campaign mission: what the debriefing does with its outcome
    // (results stored, the next mission chosen by the campaign's formulas,
    // the mission closed and the campaign advanced). With take_loop, a loop
    // the mission offers is entered as the loop briefing's Accept enters it.
    // The next mission's file name; empty at the campaign's end.
    std::string finish_campaign_mission(bool take_loop);

    // From now on step() runs the whole flight frame (game_frame) instead of
    // its simulation part: the player's keys and flight controls read from
    // the input layer, the scene and the HUD drawn on the stub renderer, the
    // player's status tracked. The test opens the input layer (SDL's dummy
    // video, keys and mouse) first.
    void set_full_frames(bool on) { full_frames_ = on; }
    // Runs frames of frametime seconds; stops early when until returns true
    // after a frame. The number of frames run.
    int step(int frames, float frametime = 1.0f / 30.0f);
    int run_until(const std::function<bool()> &until, float time_limit_s, float frametime = 1.0f / 30.0f);
    int frame() const { return frame_; }
    float time() const;
    // Runs until until holds, for seconds of mission time at the most; what
    // until says at the end.
    bool wait_for(const std::function<bool()> &until, float seconds);

    // The report up to now, one line per change seen.
    const std::vector<report_line> &report() const { return report_; }
    std::string report_text() const;
    // Lines whose text starts with prefix ("event", "goal", "log", "message",
    // "hud", "ship", "game").
    std::vector<report_line> lines(const std::string &prefix) const;
    bool saw(const std::string &text) const;

    // The warnings given while the mission started (its file read with the
    // syntax check of every formula, its objects made, the level set up),
    // after a start.
    const std::vector<std::string> &load_warnings() const { return load_warnings_; }

    // Queries.
    int ship_objnum(const char *name) const;  // -1 when not present
    // The mission's event or goal of that name (case counts); null for none.
    static const mission_event *event(const char *name);
    static const mission_goal *goal(const char *name);

    // Sends the ship of that name into its death roll as a hull at zero
    // would; nothing when it is gone or dying already.
    void kill_ship(const char *name);
    std::vector<std::string> ships_present() const;
    std::vector<int> posted_events() const { return posted_events_; }

private:
    void observe();
    void note(const std::string &text);

    testworld::TestWorld world_;
    std::vector<report_line> report_;
    std::vector<std::string> last_events_;
    std::vector<std::string> last_goals_;
    std::vector<std::string> last_ships_;
    std::vector<int> posted_events_;
    std::vector<std::string> load_warnings_;
    std::vector<int> last_playing_;
    size_t events_seen_ = 0;
    int log_seen_ = 0;
    int messages_seen_ = 0;
    int hud_lines_seen_ = 0;
    int frame_ = 0;
    bool started_ = false;
    bool player_ai_ = false;
    bool full_frames_ = false;
    int interface_res_ = 0;
    bool bundled_ = false;
    std::string campaign_;
    bool continue_campaign_ = false;
    bool multiplayer_ = false;
};

// What the whole flight frame (set_full_frames) reads while it lives: SDL's
// dummy video with the keyboard and mouse opened, and sound on OpenAL's null
// output unless the run chose an output. Make it before the runner starts.
class FlightInput {
public:
    FlightInput();
    ~FlightInput();
    FlightInput(const FlightInput &) = delete;
    FlightInput &operator=(const FlightInput &) = delete;
    // False (SDL's error set) when the video did not start.
    bool ok() const { return video_ && video_->ok(); }

private:
    std::unique_ptr<testutil::DummyVideo> video_;
};

// Messages sent through the queue so far, oldest first (the runner scans
// the queue after every frame): "name from sender".
const std::vector<std::string> &recorded_messages();

// A clock the test moves for the whole flight frame: after use_test_clock
// the timer reads Test_clock_ms and the frame's wait adds to it. Tests read
// time through the timer, never through its absolute value.
extern uint32_t Test_clock_ms;
// The timer and the frame's wait on Test_clock_ms. Undone by
// timer_set_ms_source(nullptr) and game_set_frame_wait(nullptr).
void use_test_clock();
// The frame's time as at the start of a flight: frames of 1/30 s, no time
// compression, no pause, no frame before.
void reset_frame_time();
// What the flight frame draws recorded (recording_renderer), its images read
// from real files as the stub renderer reads them and its texts drawn
// without a font (an earlier test's fonts would change their heights).
void record_frames();

}  // namespace missionrunner

#endif
