#include "support/mission_runner.h"

#include "asteroid/asteroid.h"
#include "cfile/cfile.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "graphics/grstub.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/systemvars.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "hud/hudparse.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "math/staticrand.h"
#include "mission/missioncampaign.h"
#include "nebula/neb.h"
#include "nebula/neblightning.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "playerman/player.h"
#include "popup/popupdead.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "starfield/starfield.h"
#include "support/recording_renderer.h"
#include "weapon/ssm.h"
#include "corvessan2/gamelevel_internal.h"
#include "corvessan2/frametime_internal.h"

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

// Queue entries seen so far (mission time, message, sender): a message is
// reported once when it is queued.
std::set<std::string> Seen_queue_entries;
std::vector<std::string> Recorded_messages;
std::vector<int> *Posted_events = nullptr;

std::string message_name(int msgnum)
{
    if (msgnum < 0 || msgnum >= Num_messages) {
        return "?";
    }
    return Messages[msgnum].name;
}

// The queue as the last scan saw it (key and message number), the messages
// playing then, and the game clock of that scan.
std::vector<std::pair<std::string, int>> Last_queue;
std::vector<int> Last_playing_ids;
int Last_scan_ms = 0;

// Who sent a message that started playing since the last scan: its ship,
// else the speaker of the newest message line the HUD printed since then
// (a message's line is "speaker: text"), else the mission's command.
std::string playing_sender(const playing_message &pm)
{
    if (pm.shipnum >= 0 && pm.shipnum < MAX_SHIPS && Ships[pm.shipnum].objnum >= 0) {
        return Ships[pm.shipnum].ship_name;
    }
    if (scrollback_line_count() > 0) {
        for (const scrollback_line *l = Scrollback_used.prev; l && l != &Scrollback_used; l = l->prev) {
            if (l->time != 0 && l->time < Last_scan_ms) {
                break;
            }
            if (l->underline_width > 0 && l->text) {
                const char *colon = strstr(l->text, ": ");
                if (colon) {
                    return std::string(l->text, (size_t)(colon - l->text));
                }
            }
        }
    }
    return "Command";
}

// After every frame: each message that entered the queue is recorded once.
// The queue plays at most one message a frame, and one queued and played in
// the same frame is never seen queued: a message that starts playing without
// having left the queue since the last scan was such a one.
void scan_message_queue()
{
    std::vector<std::pair<std::string, int>> queue;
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
        queue.emplace_back(key, q.message_num);
    }
    std::multiset<int> left;
    for (const auto &entry : Last_queue) {
        if (std::find(queue.begin(), queue.end(), entry) == queue.end()) {
            left.insert(entry.second);
        }
    }
    std::vector<int> playing;
    for (int i = 0; i < Num_messages_playing && i < MAX_PLAYING_MESSAGES; i++) {
        const playing_message &pm = Playing_messages[i];
        playing.push_back(pm.id);
        if (std::find(Last_playing_ids.begin(), Last_playing_ids.end(), pm.id) != Last_playing_ids.end()) {
            continue;
        }
        auto from_queue = left.find(pm.id);
        if (from_queue != left.end()) {
            left.erase(from_queue);
        } else {
            Recorded_messages.push_back(message_name(pm.id) + " from " + playing_sender(pm));
        }
    }
    Last_queue = queue;
    Last_playing_ids = playing;
    Last_scan_ms = timestamp_now();
}

void reset_message_scan()
{
    Seen_queue_entries.clear();
    Recorded_messages.clear();
    Last_queue.clear();
    Last_playing_ids.clear();
    Last_scan_ms = 0;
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
    reset_message_scan();
}

MissionRunner::~MissionRunner()
{
    Game_mission_seed = -1;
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
    reset_message_scan();
    // A flight's test may rebind controls; the next one starts from the
    // defaults a new pilot has (a training mission stops at a popup for an
    // unbound control).
    control_bindings_reset_defaults();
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
    // The game's own mission start with the runner's seed; under the stub
    // renderer it shows no loading screen.
    Game_mission_seed = (int)(seed & 0x7fffffffu);
    const size_t warnings_before = world_.warnings().messages().size();
    const int mode = (multiplayer_ ? GM_MULTIPLAYER : GM_NORMAL) | (campaign_.empty() ? 0 : GM_CAMPAIGN_MODE);
    game_mode = mode;
    const int ok = game_start_mission();
    if (!ok) {
        ADD_FAILURE() << "mission " << filename << " did not start";
        return false;
    }
    started_ = true;
    const std::vector<std::string> &all = world_.warnings().messages();
    load_warnings_.assign(all.begin() + (long)std::min(warnings_before, all.size()), all.end());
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
        frametime_fix = fl2f(frametime);
        timestamp_advance(frametime);
        mission_time += fl2f(frametime);
        if (full_frames_) {
            game_frame(0);
        } else {
            game_simulation_frame();
            // The steps the whole game frame takes after its drawing: the
            // field's throws at escorted ships and the nebula's storm.
            asteroid_throw_frame(flFrametime);
            lightning_storm_frame();
            // The whole game frame counts itself in its frame-rate meter,
            // left out here: the message queue waits for that count.
            game_frame_count++;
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

bool MissionRunner::wait_for(const std::function<bool()> &until, float seconds)
{
    run_until(until, time() + seconds);
    return until();
}

const mission_event *MissionRunner::event(const char *name)
{
    for (int i = 0; i < Num_mission_events; i++) {
        if (!strcmp(Mission_events[i].name, name)) {
            return &Mission_events[i];
        }
    }
    return nullptr;
}

const mission_goal *MissionRunner::goal(const char *name)
{
    for (int i = 0; i < Num_goals; i++) {
        if (!strcmp(Mission_goals[i].name, name)) {
            return &Mission_goals[i];
        }
    }
    return nullptr;
}

void MissionRunner::kill_ship(const char *name)
{
    const int objnum = ship_objnum(name);
    if (objnum < 0) {
        return;
    }
    object *obj = &obj_array[objnum];
    const ship *shipp = ship_of_object(obj);
    if (!shipp || (obj->flags & OBJ_FLAG_SHOULD_BE_DEAD) || (shipp->flags & SHIP_DYING)) {
        return;
    }
    ship_kill(obj, nullptr, 1.0f, 0);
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

uint32_t Test_clock_ms = 1000;

namespace {

uint32_t test_clock_source()
{
    return Test_clock_ms;
}

void test_clock_wait(unsigned int ms)
{
    Test_clock_ms += ms;
}

}  // namespace

void use_test_clock()
{
    timer_set_ms_source(test_clock_source);
    game_set_frame_wait(test_clock_wait);
}

void reset_frame_time()
{
    last_frame_time = 0;
    game_reset_time_compression();
    game_clock_pause_depth = 0;
    flFrametime = flRealframetime = 1.0f / 30.0f;
    frametime_fix = fl2f(flFrametime);
}

void record_frames()
{
    recording_renderer::install();
    gr_screen.gf_bm_read_header = gr_stub_read_header;
    gr_screen.gf_bm_lock = gr_stub_lock;
    font_close();
}

}  // namespace missionrunner
