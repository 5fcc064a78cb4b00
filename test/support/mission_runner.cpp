#include "support/mission_runner.h"

#include "asteroid/asteroid.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/systemvars.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "hud/hudparse.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "math/staticrand.h"
#include "mission/missioncampaign.h"
#include "nebula/neb.h"
#include "nebula/neblightning.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "parse/sexp.h"
#include "playerman/player.h"
#include "popup/popupdead.h"
#include "ship/ship.h"
#include "starfield/starfield.h"
#include "weapon/ssm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <strings.h>

namespace missionrunner {

namespace fs = std::filesystem;

namespace {

unsigned Runner_seed = 1;
// Queue entries seen so far (mission time, message, sender): a message is
// reported once when it is queued.
std::set<std::string> Seen_queue_entries;
std::vector<std::string> Recorded_messages;
std::vector<int> *Posted_events = nullptr;
// The world's warnings and where the mission's read began and ended in them.
testutil::WarningRecorder *Runner_warnings = nullptr;
size_t Load_warnings_begin = 0;
size_t Load_warnings_end = 0;

std::string message_name(int msgnum)
{
    if (msgnum < 0 || msgnum >= Num_messages) {
        return "?";
    }
    return Messages[msgnum].name;
}

void scan_message_queue()
{
    for (int i = 0; i < Num_messages_queued && i < MAX_MESSAGE_Q; i++) {
        const message_queue_entry &q = Message_queue[i];
        if (q.message_num < 0) {
            continue;
        }
        const std::string key =
            std::to_string(q.time_queued) + "|" + std::to_string(q.message_num) + "|" + q.who_from;
        if (Seen_queue_entries.insert(key).second) {
            Recorded_messages.push_back(message_name(q.message_num) + " from " + q.who_from);
        }
    }
}

// Mission starts on the game's own road with a fixed seed: the runner's seed
// replaces the level's clock seed right before the mission is read, and the
// loading screen and the failure popup (which need a display) are left out.
// The generators that live for the whole process (the shift register, the
// seeded table filled from the C generator) start over as well, so that a
// second mission in one test process plays like the first.
int runner_observer(const char *name, const char *call_text, int *result)
{
    (void)result;
    if (!strcmp(name, "mission_load")) {
        if (Runner_warnings) {
            Load_warnings_begin = Load_warnings_end = Runner_warnings->messages().size();
        }
        srand(Runner_seed);
        // The shift register runs through all its states: turn it until it
        // stands at its seed again, so its next value is its first.
        while (rand_lfsr() != 1) {
        }
        seeded_rand_table_filled = 0;
    }
    if (!strcmp(name, "game_loading_screen_start") || !strcmp(name, "game_loading_screen_close") ||
        !strcmp(name, "popup")) {
        return 0;
    }
    if (!strcmp(name, "free_parse_text") && Runner_warnings) {
        Load_warnings_end = Runner_warnings->messages().size();
    }
    if (!strcmp(name, "message_queue_process")) {
        scan_message_queue();
    }
    (void)call_text;
    return 1;
}

void record_event(int, int event)
{
    if (Posted_events) {
        Posted_events->push_back(event);
    }
}
void no_change(int, int) {}
void no_frame(int) {}
const gameseq_dispatch Recording_dispatch = {record_event, no_change, no_change, no_frame};

const char *event_status_name(int status)
{
    switch (status) {
    case EVENT_STATUS_CURRENT:
        return "current";
    case EVENT_STATUS_SATISFIED:
        return "satisfied";
    case EVENT_STATUS_FAILED:
        return "failed";
    default:
        return "inactive";
    }
}

const char *goal_status_name(int status)
{
    switch (status) {
    case GOAL_COMPLETE:
        return "complete";
    case GOAL_FAILED:
        return "failed";
    default:
        return "incomplete";
    }
}

}  // namespace

const std::vector<std::string> &recorded_messages()
{
    return Recorded_messages;
}

MissionRunner::MissionRunner()
{
    Seen_queue_entries.clear();
    Recorded_messages.clear();
}

MissionRunner::~MissionRunner()
{
    Game_call_observer = nullptr;
    Runner_warnings = nullptr;
    gameseq_set_dispatch(nullptr);
    Posted_events = nullptr;
    if (started_) {
        // The game's own level close, as when a mission ends: what the
        // level loaded (head animations, sounds, effects) goes with it. A
        // death popup the flight opened was answered before that in the game.
        popupdead_close();
        game_level_close();
        mission_parse_release();
    }
    game_mode = GM_NORMAL;
    mission_not_started = 1;
    // The player's ship is the player's again, as the next level start of
    // the game's controls leaves it.
    player_ai_controlled = 0;
    // Nor does the HUD keep the nose offset of the flight's last frame.
    Hud_offset_x = 0.0f;
    Hud_offset_y = 0.0f;
    Seen_queue_entries.clear();
    Recorded_messages.clear();
}

void MissionRunner::use_bundled_data()
{
    // Tables, models and missions are copied (tests add their own beside
    // them); the generated art, sounds and the rest are linked, read only.
    world_.use_bundled_data();
    bundled_ = true;
    const fs::path built = fs::path(TEST_BINARY_DIR) / "data";
    const fs::path data = fs::path(world_.tree().file("data"));
    fs::create_directories(data / "missions");
    if (!fs::exists(built)) {
        return;
    }
    for (const fs::directory_entry &entry : fs::directory_iterator(built)) {
        const std::string name = entry.path().filename().string();
        if (name == "tables" || name == "models" || name == "players") {
            continue;
        }
        if (name == "missions") {
            fs::copy(entry.path(), data / "missions", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
            continue;
        }
        if (!fs::exists(data / name)) {
            fs::create_directory_symlink(entry.path(), data / name);
        }
    }
}

void MissionRunner::mission(const std::string &filename, const std::string &text)
{
    world_.tree().write("data/missions/" + filename, text);
}

bool MissionRunner::start(const std::string &filename, unsigned seed)
{
    if (!world_.start()) {
        return false;
    }
    if (interface_res_) {
        gr_init_screen(GR_1024, GR_STUB, 1024, 768);
    }
    hud_gauges_init();
    if (bundled_) {
        // The bundled images are real files: read them as the stub renderer
        // of the game does, so textures, suns and backgrounds load.
        gr_screen.gf_bm_read_header = gr_stub_read_header;
        gr_screen.gf_bm_lock = gr_stub_lock;
    }
    // The environment tables the game reads at its start, when the data set
    // has them: a mission's storm, field and strikes name their entries.
    if (cf_exists_in_search_path("asteroid.tbl", CF_TYPE_TABLES)) {
        asteroid_init();
    }
    if (cf_exists_in_search_path("nebula.tbl", CF_TYPE_TABLES)) {
        neb2_init();
    }
    if (cf_exists_in_search_path("lightning.tbl", CF_TYPE_TABLES)) {
        lightning_init();
    }
    ssm_init();
    if (cf_exists_in_search_path("stars.tbl", CF_TYPE_TABLES)) {
        starfield_init();
    }
    world_.level_start(seed);
    Runner_seed = seed;
    if (!Player) {
        player_init();
    }
    if (Player) {
        Player->objnum = -1;
    }
    snprintf(Current_mission_filename, sizeof(Current_mission_filename), "%s", filename.c_str());
    if (!campaign_.empty() && continue_campaign_) {
        const int m = Campaign.current_mission;
        if (m < 0 || m >= Campaign.num_missions || strcasecmp(Campaign.missions[m].name, filename.c_str()) != 0) {
            ADD_FAILURE() << filename << " is not the current mission of " << campaign_;
            return false;
        }
    } else if (!campaign_.empty()) {
        if (mission_campaign_load(campaign_.c_str(), Player, 0) != 0) {
            ADD_FAILURE() << "campaign " << campaign_ << " did not load";
            return false;
        }
        Campaign.current_mission = -1;
        for (int i = 0; i < Campaign.num_missions; i++) {
            if (!strcasecmp(Campaign.missions[i].name, filename.c_str())) {
                Campaign.current_mission = i;
            }
        }
        if (Campaign.current_mission < 0) {
            ADD_FAILURE() << filename << " is not a mission of " << campaign_;
            return false;
        }
    }
    gameseq_init();
    gameseq_set_dispatch(&Recording_dispatch);
    Posted_events = &posted_events_;
    Game_call_observer = runner_observer;
    Runner_warnings = &world_.warnings();
    Load_warnings_begin = Load_warnings_end = world_.warnings().messages().size();
    const int mode = GM_NORMAL | (campaign_.empty() ? 0 : GM_CAMPAIGN_MODE);
    game_mode = mode;
    const int ok = game_start_mission();
    if (!ok) {
        ADD_FAILURE() << "mission " << filename << " did not start";
        return false;
    }
    started_ = true;
    const std::vector<std::string> &all = world_.warnings().messages();
    load_warnings_.assign(all.begin() + (long)std::min(Load_warnings_begin, all.size()),
                          all.begin() + (long)std::min(Load_warnings_end, all.size()));
    Runner_warnings = nullptr;
    game_mode = mode | GM_IN_MISSION;
    mission_not_started = 0;
    // In flight now, as the game's own road leaves it after the briefing:
    // messages are heard and shown from here on. What the start posted is
    // handled first (a change of state drops queued events).
    gameseq_process_events();
    gameseq_set_state(GS_STATE_GAME_PLAY);
    hud_lines_seen_ = Hud_message_line_requests;
    set_player_ai(player_ai_ || (Mission_info.flags & MISSION_FLAG_PLAYER_START_AI));
    observe();
    return true;
}

std::string MissionRunner::finish_campaign_mission(bool take_loop)
{
    mission_campaign_store_goals_events();
    mission_campaign_eval_next();
    const int cur = Campaign.current_mission;
    const bool offers_loop = cur >= 0 && cur < Campaign.num_missions && Campaign.missions[cur].has_mission_loop;
    if (take_loop && offers_loop && Campaign.loop_enabled == 0 && Campaign.loop_mission >= 0 &&
        Campaign.loop_mission < Campaign.num_missions) {
        Campaign.loop_enabled = 1;
        Campaign.loop_reentry = Campaign.next_mission;
        Campaign.next_mission = Campaign.loop_mission;
    }
    mission_campaign_mission_over(1);
    const int m = Campaign.current_mission;
    if (m < 0 || m >= Campaign.num_missions) {
        return "";
    }
    return Campaign.missions[m].name;
}

void MissionRunner::set_player_ai(bool on)
{
    player_ai_ = on;
    if (on) {
        Mission_info.flags |= MISSION_FLAG_PLAYER_START_AI;
    } else {
        Mission_info.flags &= ~MISSION_FLAG_PLAYER_START_AI;
    }
    player_ai_controlled = on ? 1 : 0;
    if (player_obj && !on) {
        // The player's ship holds its position.
        player_obj->phys_info.desired_vel = vmd_zero_vector;
        player_obj->phys_info.desired_rotvel = vmd_zero_vector;
    }
}

float MissionRunner::time() const
{
    return f2fl(mission_time);
}

int MissionRunner::step(int frames, float frametime)
{
    int run = 0;
    for (; run < frames; run++) {
        flFrametime = frametime;
        flRealframetime = frametime;
        ::frametime = fl2f(frametime);
        timestamp_advance(frametime);
        mission_time += fl2f(frametime);
        if (full_frames_) {
            game_frame(0);
        } else {
            game_simulation_frame();
            // The steps the whole game frame takes after its drawing: the
            // field's throws at escorted ships and the nebula's storm.
            asteroid_throw_frame();
            lightning_storm_frame();
            // The whole game frame counts itself in its frame-rate meter,
            // left out here: the message queue waits for that count.
            frame_count++;
        }
        gameseq_process_events();
        frame_++;
        observe();
    }
    return run;
}

FlightInput::FlightInput()
{
    if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    video_ = std::make_unique<testutil::DummyVideo>();
    key_close();
    key_init();
    mouse_close();
    mouse_init();
}

FlightInput::~FlightInput()
{
    key_close();
    mouse_close();
    video_.reset();
}

int MissionRunner::run_until(const std::function<bool()> &until, float time_limit_s, float frametime)
{
    int run = 0;
    while (time() < time_limit_s) {
        step(1, frametime);
        run++;
        if (until()) {
            break;
        }
    }
    return run;
}

void MissionRunner::note(const std::string &text)
{
    report_line line;
    line.frame = frame_;
    line.time = time();
    line.text = text;
    report_.push_back(line);
}

void MissionRunner::observe()
{
    char buf[512];

    std::vector<std::string> events;
    for (int i = 0; i < Num_mission_events; i++) {
        const mission_event &e = Mission_events[i];
        snprintf(buf, sizeof(buf), "event %.31s: %s result %d count %d satisfied %.1f", e.name,
                 event_status_name(mission_event_status(i)), e.result, e.count, f2fl(e.satisfied_time));
        std::string text = buf;
        if (e.formula < 0) {
            snprintf(buf, sizeof(buf), " finished %.1f", f2fl(e.timestamp));
            text += buf;
        }
        events.push_back(text);
    }
    for (size_t i = 0; i < events.size(); i++) {
        if (i >= last_events_.size() || last_events_[i] != events[i]) {
            note(events[i]);
        }
    }
    last_events_ = events;

    std::vector<std::string> goals;
    for (int i = 0; i < Num_goals; i++) {
        const mission_goal &g = Mission_goals[i];
        snprintf(buf, sizeof(buf), "goal %.31s: %s%s", g.name, goal_status_name(g.status),
                 (g.type & GOAL_FLAG_INVALID) ? " invalid" : "");
        goals.push_back(buf);
    }
    for (size_t i = 0; i < goals.size(); i++) {
        if (i >= last_goals_.size() || last_goals_[i] != goals[i]) {
            note(goals[i]);
        }
    }
    last_goals_ = goals;

    for (; log_seen_ < Num_log_entries; log_seen_++) {
        const mission_log_entry &l = Mission_log[log_seen_];
        snprintf(buf, sizeof(buf), "log %d %.31s %.31s %d at %.1f", l.type, l.primary_name, l.secondary_name, l.index,
                 f2fl(l.time));
        note(buf);
    }

    scan_message_queue();
    for (; messages_seen_ < (int)Recorded_messages.size(); messages_seen_++) {
        note("message queued " + Recorded_messages[(size_t)messages_seen_]);
    }
    // The HUD's recording placeholder keeps the last line printed.
    if (Hud_message_line_requests != hud_lines_seen_) {
        hud_lines_seen_ = Hud_message_line_requests;
        note(std::string("hud ") + Hud_message_last_line.text);
    }
    std::vector<int> playing;
    for (int i = 0; i < Num_messages_playing && i < MAX_PLAYING_MESSAGES; i++) {
        playing.push_back(Playing_messages[i].id);
        if (std::find(last_playing_.begin(), last_playing_.end(), Playing_messages[i].id) == last_playing_.end()) {
            note("message playing " + message_name(Playing_messages[i].id));
        }
    }
    last_playing_ = playing;

    std::vector<std::string> ships = ships_present();
    for (const std::string &s : ships) {
        if (std::find(last_ships_.begin(), last_ships_.end(), s) == last_ships_.end()) {
            note("ship present " + s);
        }
    }
    for (const std::string &s : last_ships_) {
        if (std::find(ships.begin(), ships.end(), s) == ships.end()) {
            note("ship gone " + s);
        }
    }
    last_ships_ = ships;

    for (; events_seen_ < posted_events_.size(); events_seen_++) {
        note("game event " + std::to_string(posted_events_[events_seen_]));
    }
}

std::string MissionRunner::report_text() const
{
    std::ostringstream out;
    for (const report_line &l : report_) {
        char head[64];
        snprintf(head, sizeof(head), "%5d %8.2f ", l.frame, l.time);
        out << head << l.text << "\n";
    }
    return out.str();
}

std::vector<report_line> MissionRunner::lines(const std::string &prefix) const
{
    std::vector<report_line> out;
    for (const report_line &l : report_) {
        if (l.text.compare(0, prefix.size(), prefix) == 0) {
            out.push_back(l);
        }
    }
    return out;
}

bool MissionRunner::saw(const std::string &text) const
{
    for (const report_line &l : report_) {
        if (l.text == text) {
            return true;
        }
    }
    return false;
}

int MissionRunner::ship_objnum(const char *name) const
{
    const int shipnum = ship_find_by_name(name, 0);
    return shipnum >= 0 ? Ships[shipnum].objnum : -1;
}

std::vector<std::string> MissionRunner::ships_present() const
{
    std::vector<std::string> out;
    for (ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
        const ship *s = ship_of_object(&obj_array[so->objnum]);
        if (s && !(obj_array[so->objnum].flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
            out.push_back(s->ship_name);
        }
    }
    return out;
}

}  // namespace missionrunner
