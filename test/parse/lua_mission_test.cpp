// The Mission library on our bundled convoy mission: a script loads it,
// steps it and reads its ships, wings, escorts, events and directives, and
// what it reads matches what the mission runner saw of the same mission
// over the same frames. Event handles read and write their fields.

#include "parse/lua.h"
#include "parse/lua_internal.h"

#include "corvessan2/corvessan2.h"
#include "hud/hudescort.h"
#include "io/timer.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "ship/ship.h"
#include "graphics/grstub.h"
#include "render/3d.h"
#include "support/mission_runner.h"
#include "support/recording_renderer.h"
#include "weapon/weapon.h"
#include "lua_test_util.h"
#include "corvessan2/frametime_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const float FRAME_S = 1.0f / 30.0f;

class MissionLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner_ = std::make_unique<missionrunner::MissionRunner>();
        runner_->use_bundled_data();
        ASSERT_TRUE(runner_->start("sm-escort.cv2"));
        // The clock runs, whatever an earlier test left stopped.
        game_clock_pause_depth = 0;
        paused_ticker = -1;
        state_ = std::make_unique<luatest::State>();
    }
    void TearDown() override
    {
        state_.reset();
        runner_.reset();
    }

    // As a script hook that drives its own mission does it, once per game
    // frame: the frame's time, then simulateFrame.
    void script_frames(int frames)
    {
        for (int i = 0; i < frames; i++) {
            flFrametime = flRealframetime = FRAME_S;
            frametime_fix = fl2f(FRAME_S);
            timestamp_advance(FRAME_S);
            ASSERT_EQ(lua().eval("mn.simulateFrame()"), "true");
        }
    }

    luatest::State &lua() { return *state_; }

    // The handle on top of the stack of the expression's one result: its
    // type name and its bytes.
    std::string handle_type(const std::string &expression, void *value, size_t size)
    {
        lua_State *L = state_->L;
        const int base = lua_gettop(L);
        std::string chunk = "return " + expression;
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "t") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string err = lua_tostring(L, -1);
            lua_settop(L, base);
            return "error: " + err;
        }
        const char *name = lua_handle_type_name(L, -1);
        std::string out = name ? name : luatest::results_text(L, base + 1);
        if (name && lua_objlen(L, -1) >= size) {
            memcpy(value, lua_touserdata(L, -1), size);
        }
        lua_settop(L, base);
        return out;
    }

    std::unique_ptr<missionrunner::MissionRunner> runner_;
    std::unique_ptr<luatest::State> state_;
};

// The ships a script finds walking getShipByIndex, by name.
std::vector<std::string> ships_by_index(MissionLibrary *t, luatest::State &lua)
{
    std::vector<std::string> names;
    const int count = atoi(lua.eval("mn.getNumShips()").c_str());
    for (int i = 1; i <= count; i++) {
        script_object_ref ref = {nullptr, 0};
        (void)t;
        lua_State *L = lua.L;
        const std::string chunk = "return mn.getShipByIndex(" + std::to_string(i) + ")";
        luaL_loadbuffer(L, chunk.data(), chunk.size(), "t");
        lua_pcall(L, 0, 1, 0);
        const char *type = lua_handle_type_name(L, -1);
        if (type && !strcmp(type, "ship")) {
            memcpy(&ref, lua_touserdata(L, -1), sizeof(ref));
            const ship *s = ship_of_object(ref.objp);
            if (s && ref.sig == ref.objp->signature) {
                names.push_back(s->ship_name);
            }
        }
        lua_pop(L, 1);
    }
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace

// A good file loads and runs in the script's hands; the clock's pause depth
// is what it was before, so timestamps go on.
TEST_F(MissionLibrary, LoadingStepsAndUnloadingAMissionLeaveTheClockRunning)
{
    const int depth = game_clock_pause_depth;
    EXPECT_EQ(lua().eval("mn.getMissionFilename()"), "sm-escort.cv2");
    EXPECT_EQ(lua().run("mn.unloadMission()"), "");
    EXPECT_EQ(game_mode & GM_IN_MISSION, 0);
    EXPECT_EQ(lua().eval("mn.getMissionFilename() == nil, mn.getMissionTime() == nil"), "true,true");

    EXPECT_EQ(lua().eval("mn.loadMission('sm-escort')"), "true");
    EXPECT_NE(game_mode & GM_IN_MISSION, 0);
    EXPECT_EQ(game_clock_pause_depth, depth);
    EXPECT_EQ(paused_ticker, -1);
    EXPECT_EQ(lua().eval("mn.getMissionFilename()"), "sm-escort");
    EXPECT_EQ(lua().eval("mn.getNumEvents(), mn.getNumWings()"), "4,3");

    // The clock runs: a stop and a restart around nothing leaves the
    // timestamps where the frames took them.
    const int before = timestamp_now();
    script_frames(30);
    EXPECT_EQ(timestamp_now() - before, 990);
    EXPECT_EQ(lua().eval("mn.getMissionTime() > 0.99 and mn.getMissionTime() < 1.01"), "true");
    game_clock_pause();
    game_clock_resume();
    EXPECT_EQ(timestamp_now() - before, 990);
}

// A missing file answers false and leaves the level set up (the in-mission
// bit as it was); the clock is not left stopped either.
TEST_F(MissionLibrary, AMissingFileAnswersFalseAndTheClockStillRuns)
{
    const int depth = game_clock_pause_depth;
    lua().run("mn.unloadMission()");
    EXPECT_EQ(lua().eval("mn.loadMission('no-such-mission.cv2')"), "false");
    EXPECT_EQ(game_mode & GM_IN_MISSION, 0);
    EXPECT_EQ(game_clock_pause_depth, depth);
    EXPECT_EQ(paused_ticker, -1);
    EXPECT_EQ(lua().eval("mn.getMissionFilename()"), "");
    // The level was set up: no events, wings or ships are left of the last
    // mission.
    EXPECT_EQ(lua().eval("mn.getNumShips(), mn.getNumWings()"), "0,0");
    // A good one loads afterwards.
    EXPECT_EQ(lua().eval("mn.loadMission('sm-escort.cv2')"), "true");
    EXPECT_EQ(game_clock_pause_depth, depth);
}

// The same mission over the same frames: the runner's view and the
// script's view of ships, wings, escorts and the events agree.
TEST_F(MissionLibrary, AScriptSteppedMissionShowsWhatTheRunnerSaw)
{
    const int frames = 150;
    runner_->step(frames);
    const std::vector<std::string> runner_ships = runner_->ships_present();
    const int runner_wings = Num_wings;
    const int runner_escorts = hud_escort_num_ships();
    std::vector<std::string> runner_events;
    for (int i = 0; i < Num_mission_events; i++) {
        runner_events.push_back(std::string(Mission_events[i].name) + ":" +
                                std::to_string(mission_event_status(i)));
    }
    ASSERT_FALSE(runner_ships.empty());
    ASSERT_GT(runner_escorts, 0);

    lua().run("mn.unloadMission()");
    ASSERT_EQ(lua().eval("mn.loadMission('sm-escort.cv2')"), "true");
    script_frames(frames);

    EXPECT_EQ(sorted(ships_by_index(this, lua())), sorted(runner_ships));
    EXPECT_EQ(lua().eval("mn.getNumShips()"), std::to_string(runner_ships.size()));
    EXPECT_EQ(lua().eval("mn.getNumWings()"), std::to_string(runner_wings));
    EXPECT_EQ(lua().eval("mn.getNumEscortShips()"), std::to_string(runner_escorts));

    std::vector<std::string> script_events;
    for (int i = 1; i <= Num_mission_events; i++) {
        const std::string e = "mn.getEventByIndex(" + std::to_string(i) + ")";
        const std::string status = lua().eval(e + ":getStatus()");
        const int code = status == "Current" ? 1 : status == "Completed" ? 2 : status == "Failed" ? 3 : 0;
        script_events.push_back(lua().eval(e + ".Name") + ":" + std::to_string(code));
    }
    EXPECT_EQ(script_events, runner_events);

    // Ships by name are the objects the runner finds; a wing by name is
    // its index; an escort is a ship of the list.
    script_object_ref ref = {nullptr, 0};
    EXPECT_EQ(handle_type("mn.getShipByName('Freighter 1')", &ref, sizeof(ref)), "ship");
    EXPECT_EQ(ref.objp, &obj_array[runner_->ship_objnum("Freighter 1")]);
    EXPECT_EQ(ref.sig, ref.objp->signature);
    int wing = -1;
    EXPECT_EQ(handle_type("mn.getWingByName('Beta')", &wing, sizeof(wing)), "wing");
    EXPECT_EQ(wing, wing_lookup_by_name("Beta"));
    EXPECT_EQ(handle_type("mn.getWingByIndex(1)", &wing, sizeof(wing)), "wing");
    EXPECT_EQ(wing, 0);
    EXPECT_EQ(handle_type("mn.getEscortShipByIndex(1)", &ref, sizeof(ref)), "ship");
    EXPECT_EQ(ref.objp - obj_array, hud_escort_ship_objnum(0));
}

// Out-of-range numbers and unknown names, member by member.
TEST_F(MissionLibrary, LookupsOutsideTheTablesAnswerFalseOrNothing)
{
    const int events = Num_mission_events;
    const std::string past_events = std::to_string(events + 1);
    const std::string past_wings = std::to_string(Num_wings + 1);
    const struct {
        std::string expression;
        std::string result;
    } cases[] = {
        {"mn.getEventByIndex(0)", "false"},
        {"mn.getEventByIndex(" + past_events + ")", "false"},
        {"mn.getEventByName('no such event')", "false"},
        {"mn.getDirectiveByName('no such event', true)", "false"},
        {"mn.getDirectiveByIndex(0, true)", "false"},
        {"mn.getDirectiveByIndex(" + past_events + ", true)", "false"},
        {"mn.getShipByName('Nobody')", ""},
        {"mn.getShipByIndex(0)", "false"},
        {"mn.getShipByIndex(401)", "false"},
        {"mn.getWeaponByIndex(0)", "false"},
        {"mn.getWeaponByIndex(1)", "false"},
        {"mn.getWingByName('Nowing')", ""},
        {"mn.getWingByIndex(0)", "false"},
        {"mn.getWingByIndex(" + past_wings + ")", "false"},
        {"mn.getEscortShipByIndex(0)", ""},
        {"mn.getEscortShipByIndex(99)", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(lua().eval(c.expression), c.result) << c.expression;
    }
    // A wing whose ships have not arrived is not found by name.
    EXPECT_EQ(lua().eval("mn.getWingByName('Raider')"), "");
    EXPECT_EQ(lua().eval("mn.getNumWeapons()"), "0");
}

// The convoy's one directive is counted only once it has become current,
// unless unborn directives are asked for; it is found by its event's name,
// not by its text.
TEST_F(MissionLibrary, DirectivesCountOnlyOnceBornUnlessAskedFor)
{
    lua().run("mn.unloadMission()");
    ASSERT_EQ(lua().eval("mn.loadMission('sm-escort')"), "true");
    EXPECT_EQ(lua().eval("mn.getNumDirectives(), mn.getNumDirectives(true)"), "0,1");
    EXPECT_EQ(lua().eval("mn.getDirectiveByIndex(1)"), "false");
    EXPECT_EQ(lua().eval("mn.getDirectiveByIndex(1, true).Name"), "Destroy the raiders");
    EXPECT_EQ(lua().eval("mn.getDirectiveByName('destroy the RAIDERS', true).DirectiveText"),
              "Destroy Raider wing");
    EXPECT_EQ(lua().eval("mn.getDirectiveByName('Destroy Raider wing', true)"), "false");
    EXPECT_EQ(lua().eval("mn.getDirectiveByName('Destroy the raiders')"), "false");
    EXPECT_EQ(lua().eval("mn.getDirectiveByIndex(1, true):getStatus()"), "false");

    // The raiders are far off; the orders event is evaluated from the first
    // frame. Given a directive text it is born at once, and comes first.
    lua().run("mn.getEventByName('Escort orders').DirectiveText = 'Listen in'");
    EXPECT_EQ(lua().eval("mn.getNumDirectives(), mn.getNumDirectives(true)"), "0,2");
    script_frames(2);
    EXPECT_EQ(lua().eval("mn.getNumDirectives(), mn.getNumDirectives(true)"), "1,2");
    EXPECT_EQ(lua().eval("mn.getDirectiveByIndex(1).Name"), "Escort orders");
    EXPECT_EQ(lua().eval("mn.getDirectiveByIndex(2)"), "false");
    EXPECT_EQ(lua().eval("mn.getDirectiveByIndex(2, true).Name"), "Destroy the raiders");
    EXPECT_EQ(lua().eval("mn.getDirectiveByName('Escort orders'):getStatus()"), "Current");
    // An event without directive text is no directive.
    EXPECT_EQ(lua().eval("mn.getDirectiveByName('Raiders at the field', true)"), "false");
    // Once its message has gone out the orders event is satisfied.
    script_frames(90);
    EXPECT_EQ(lua().eval("mn.getDirectiveByName('Escort orders'):getStatus()"), "Completed");
}

// Every field of an event handle reads the event and writes it: the name
// cut to its field, the texts copied, numbers stored (0 when none given).
TEST_F(MissionLibrary, EventFieldsAreWrittenAndReadBack)
{
    const int index = atoi(lua().eval("mn.getNumEvents()").c_str()) - 1;
    ASSERT_GE(index, 0);
    lua().run("e = mn.getEventByIndex(" + std::to_string(index + 1) + ")");
    const std::string forty(40, 'n');
    lua().run("e.Name = '" + forty + "'");
    EXPECT_EQ(lua().eval("e.Name"), std::string(31, 'n'));
    EXPECT_EQ(std::string(Mission_events[index].name), std::string(31, 'n'));
    // The renamed event is found by its new name.
    EXPECT_EQ(lua().eval("mn.getEventByName('" + std::string(31, 'n') + "').Score"),
              std::to_string(Mission_events[index].score));

    EXPECT_EQ(lua().eval("e.DirectiveText"), "nil");
    lua().run("e.DirectiveText = 'Keep the lane clear'");
    EXPECT_STREQ(Mission_events[index].objective_text, "Keep the lane clear");
    lua().run("e.DirectiveText = 'Then jump out'");
    EXPECT_EQ(lua().eval("e.DirectiveText"), "Then jump out");
    lua().run("e.DirectiveKeypressText = '$t'");
    EXPECT_EQ(lua().eval("e.DirectiveKeypressText"), "$t");
    // Now a directive of the mission.
    EXPECT_EQ(lua().eval("mn.getNumDirectives(true)"), "2");

    const struct {
        const char *field;
        int mission_event::*member;
    } numbers[] = {
        {"Interval", &mission_event::interval},
        {"ObjectCount", &mission_event::count},
        {"RepeatCount", &mission_event::repeat_count},
        {"Score", &mission_event::score},
    };
    int value = 7;
    for (const auto &n : numbers) {
        lua().run(std::string("e.") + n.field + " = " + std::to_string(value));
        EXPECT_EQ(lua().eval(std::string("e.") + n.field), std::to_string(value)) << n.field;
        EXPECT_EQ(Mission_events[index].*n.member, value) << n.field;
        value += 3;
    }

    // A handle at the number of events reads nothing and writes nothing.
    const int past = Num_mission_events;
    lua_push_arg_o(lua().L, lua_object_data{Lua_type_event, &past, (int)sizeof(past)});
    lua_setglobal(lua().L, "past");
    EXPECT_EQ(lua().eval("past.Name == nil, past.Score == nil, past:getStatus() == nil"), "true,true,true");
    EXPECT_EQ(lua().run("past.Score = 5 past.Name = 'x'"), "");
    EXPECT_EQ(Num_mission_events, past);
}

// Weapons in flight are walked over the weapon table, each a "Weapon"
// handle of its object.
TEST_F(MissionLibrary, WeaponsInFlightByTheirOrder)
{
    const int shooter = runner_->ship_objnum("Freighter 1");
    ASSERT_GE(shooter, 0);
    const int laser = weapon_class_lookup_by_name("Red Laser");
    ASSERT_GE(laser, 0);
    const object &from = obj_array[shooter];
    const int first = weapon_create(&from.pos, &from.orient, laser, shooter);
    vec3d beside = from.pos;
    beside.x += 20.0f;
    const int second = weapon_create(&beside, &from.orient, laser, shooter);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(lua().eval("mn.getNumWeapons()"), std::to_string(Num_weapons));
    EXPECT_EQ(Num_weapons, 2);
    std::vector<int> found;
    for (int i = 1; i <= 2; i++) {
        script_object_ref ref = {nullptr, 0};
        EXPECT_EQ(handle_type("mn.getWeaponByIndex(" + std::to_string(i) + ")", &ref, sizeof(ref)), "Weapon");
        found.push_back((int)(ref.objp - obj_array));
        EXPECT_EQ(ref.sig, ref.objp->signature);
    }
    std::sort(found.begin(), found.end());
    std::vector<int> made = {first, second};
    std::sort(made.begin(), made.end());
    EXPECT_EQ(found, made);
    EXPECT_EQ(lua().eval("mn.getWeaponByIndex(3)"), "false");
}

// renderFrame draws the scene from the view's eye and moves nothing.
TEST_F(MissionLibrary, RenderFrameDrawsTheSceneAndMovesNothing)
{
    script_frames(10);
    const fix time_before = mission_time;
    const int freighter = runner_->ship_objnum("Freighter 1");
    ASSERT_GE(freighter, 0);
    const vec3d pos_before = obj_array[freighter].pos;
    recording_renderer::install();
    gr_screen.gf_bm_read_header = gr_stub_read_header;
    gr_screen.gf_bm_lock = gr_stub_lock;
    EXPECT_EQ(lua().eval("mn.renderFrame()"), "true");
    EXPECT_GT(recording_renderer::count("gf_set_projection"), 0);
    EXPECT_GT(recording_renderer::calls().size(), 20u);
    EXPECT_EQ(r3d_frame_depth(), 0);
    EXPECT_EQ(mission_time, time_before);
    EXPECT_EQ(obj_array[freighter].pos.z, pos_before.z);
    EXPECT_EQ(obj_array[freighter].pos.x, pos_before.x);
}

// A hook of "scripting.tbl" reads the mission the game is flying: its
// "$Simulation:" hook runs in every simulation step and sees what the
// runner sees.
TEST(MissionLibraryInFlight, TheSimulationHookReadsTheFlownMission)
{
    missionrunner::MissionRunner runner;
    runner.use_bundled_data();
    runner.world().table("scripting.tbl",
                         "#Global Hooks\n"
                         "$Simulation: [seen = mn.getNumShips() .. ',' .. mn.getNumEscortShips() .. ',' .. "
                         "mn.getMissionFilename() .. ',' .. mn.getEventByIndex(1).Name]\n"
                         "#End\n");
    ASSERT_TRUE(runner.start("sm-escort.cv2"));
    // The host lets its state go however the test ends.
    struct detach {
        ~detach() { script_attach_lua_state(&Script_host, nullptr); }
    } detach_at_end;
    ASSERT_EQ(lua_init_state(&Script_host), 1);
    ASSERT_EQ(script_parse_table(&Script_host), 1);
    runner.step(30);
    lua_State *L = Script_host.lua_state;
    lua_getglobal(L, "seen");
    const std::string seen = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(none)";
    lua_pop(L, 1);
    EXPECT_EQ(seen, std::to_string(runner.ships_present().size()) + "," + std::to_string(hud_escort_num_ships()) +
                        ",sm-escort.cv2," + Mission_events[0].name);
    EXPECT_EQ(hud_escort_num_ships(), 2);
}
