// The Campaign library and campaign-mission handles on a small campaign of
// our own whose pilot save (written by campaigngen.py) stores goals, events
// and variables of both kinds: what the script reads is what the save holds.

#include "mission/campaign_fixture.h"

#include "scripting/lua.h"
#include "lua_test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

std::string generate_save(const std::string &json)
{
    testutil::TempDir dir;
    const std::string out = dir.file("out.bin");
    testutil::ChildResult r = testutil::run_program(
        "/usr/bin/python3", {std::string(SOURCE_ROOT_DIR) + "/test/support/campaigngen.py", "save", out, json});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return testutil::read_file(out);
}

// Mission 1 flown with three goals, four events and three saved variables
// (a number, a string, one of neither kind); mission 2 flown with nothing
// stored; mission 3 next.
const char SAVE_JSON[] =
    "{\"filename\": \"tour\", \"prev\": 1, \"next\": 2, \"missions\": ["
    "{\"index\": 0,"
    " \"goals\": [[\"Guard the depot\", 1], [\"Save the tug\", 0], [\"Find the scout\", 2]],"
    " \"events\": [[\"Arrival\", 2], [\"Ambush\", 3], [\"Last word\", 4], [\"Odd one\", 7]],"
    " \"variables\": [[16, \"12 left\", \"Crates\"], [32, \"Kestrel\", \"Ride\"], [0, \"7\", \"Neither\"]]},"
    "{\"index\": 1}]}";

class CampaignLibrary : public campaigntest::CampaignTest {
protected:
    void SetUp() override
    {
        CampaignTest::SetUp();
        const std::string missions =
            campaigntest::mission_block("m1.cv2", "+Briefing Cutscene: intro.ogg\n+Main Hall: 1\n") +
            campaigntest::mission_block("m2.cv2") + campaigntest::mission_block("m3.cv2", "+Main Hall: 0\n");
        prepare({{"tour.cc2", campaigntest::campaign_text(missions,
                                                          "+Description:\nThree stops on the border.\n"
                                                          "$end_multi_text\n",
                                                          "single", "Border Tour")}});
        testutil::write_file(single_path("Alpha.tour.cs2"), generate_save(SAVE_JSON));
        std::strcpy(Player->campaign_file, "tour");
        ASSERT_EQ(mission_campaign_load("tour", Player, 1), 0);
        state_ = std::make_unique<luatest::State>();
    }
    void TearDown() override
    {
        state_.reset();
        CampaignTest::TearDown();
    }
    std::string eval(const std::string &e) { return state_->eval(e); }
    std::unique_ptr<luatest::State> state_;
};

}  // namespace

TEST_F(CampaignLibrary, TheCampaignAndItsMissionsAsTheSaveLeftThem)
{
    EXPECT_EQ(eval("cn.getName()"), "Border Tour");
    EXPECT_EQ(eval("cn.getDescription()"), "Three stops on the border.");
    EXPECT_EQ(eval("cn.getNumMissions(), cn.getNumMissionsCompleted()"),
              "3," + std::to_string(Campaign.num_missions_completed));
    EXPECT_EQ(eval("cn.getNextMissionName(), cn.getPrevMissionName()"), "m3.cv2,m2.cv2");
    EXPECT_EQ(eval("cn.getNextMission():getName(), cn.getPrevMission():getName()"), "m3.cv2,m2.cv2");
    EXPECT_EQ(eval("cn.getMissionByName('M1.CV2'):getName()"), "m1.cv2");
    EXPECT_EQ(eval("cn.getMissionByName('m9.cv2')"), "false");
    // Counted from 1.
    EXPECT_EQ(eval("cn.getMissionByIndex(1):getName()"), "m1.cv2");
    EXPECT_EQ(eval("cn.getMissionByIndex(3):getName()"), "m3.cv2");
    EXPECT_EQ(eval("cn.getMissionByIndex(0)"), "");
    EXPECT_EQ(eval("cn.getMissionByIndex(4)"), "");

    EXPECT_EQ(eval("cn.getMissionByIndex(1):isCompleted(), cn.getMissionByIndex(3):isCompleted()"), "true,false");
    EXPECT_EQ(eval("cn.getMissionByIndex(1):getCutsceneName(), cn.getMissionByIndex(2):getCutsceneName()"),
              "intro.ogg,false");
    EXPECT_EQ(eval("cn.getMissionByIndex(1):getMainHallNum(), cn.getMissionByIndex(3):getMainHallNum()"), "1,0");
    // The game reads no notes.
    EXPECT_EQ(eval("cn.getMissionByIndex(1):getNotes()"), "false");

    // At the campaign's end there is no next mission.
    Campaign.next_mission = -1;
    Campaign.prev_mission = -1;
    EXPECT_EQ(eval("cn.getNextMission(), cn.getNextMissionName(), cn.getPrevMission(), cn.getPrevMissionName()"),
              "false,false,false,false");
    Campaign.desc = (char *)mem_free(Campaign.desc);
    EXPECT_EQ(eval("cn.getDescription()"), "false");
}

TEST_F(CampaignLibrary, StoredGoalsEventsAndVariablesWithTheirStatusWords)
{
    state_->run("m = cn.getMissionByIndex(1)");
    EXPECT_EQ(eval("m:getNumGoals(), m:getNumEvents(), m:getNumVariables()"), "3,4,3");
    EXPECT_EQ(eval("m:getGoalName(0), m:getGoalName(2)"), "Guard the depot,Find the scout");
    EXPECT_EQ(eval("m:getGoalStatus(0), m:getGoalStatus(1), m:getGoalStatus(2)"), "Complete,Failed,Incomplete");
    EXPECT_EQ(eval("m:getEventName(1)"), "Ambush");
    EXPECT_EQ(eval("m:getEventStatus(0), m:getEventStatus(1), m:getEventStatus(2), m:getEventStatus(3)"),
              "Complete,Failed,Incomplete,false");

    // A number variable reads its leading integer, a string its text.
    EXPECT_EQ(eval("m:getVariableName(0), m:getVariableType(0), m:getVariableValue(0)"), "Crates,Number,12");
    EXPECT_EQ(eval("type(m:getVariableValue(0))"), "number");
    EXPECT_EQ(eval("m:getVariableName(1), m:getVariableType(1), m:getVariableValue(1)"), "Ride,String,Kestrel");
    // Neither kind: no type, and a warning with false for the value.
    warnings.clear();
    EXPECT_EQ(eval("m:getVariableType(2) == nil, m:getVariableValue(2)"), "true,false");
    ASSERT_EQ(warnings.messages().size(), 1u);
    EXPECT_NE(warnings.messages()[0].find("LUA::getVariableName - Unknown variable type (0) for variable (Neither)"),
              std::string::npos);

    // Numbers outside the stored lists, and a mission with nothing stored.
    const char *const outside[] = {
        "m:getGoalName(3)",      "m:getGoalName(-1)",        "m:getGoalStatus(3)", "m:getEventName(4)",
        "m:getEventStatus(-1)",  "m:getVariableName(3)",     "m:getVariableType(3)",
        "m:getVariableValue(3)", "cn.getMissionByIndex(2):getVariableName(0)",
        "cn.getMissionByIndex(2):getGoalName(0)",
    };
    for (const char *e : outside) {
        EXPECT_EQ(eval(e), "") << e;
    }
    EXPECT_EQ(eval("cn.getMissionByIndex(2):getNumVariables(), cn.getMissionByIndex(3):getNumGoals()"), "0,0");
}

// The leading decimal digits of a number variable, 0 when there are none.
TEST_F(CampaignLibrary, NumberVariablesReadTheirLeadingInteger)
{
    sexp_variable &v = Campaign.missions[0].saved_variables[0];
    const struct {
        const char *text;
        const char *value;
    } cases[] = {{"12", "12"}, {"-4 below", "-4"}, {"none", "0"}, {"", "0"}, {"99999999999", "2147483647"}};
    for (const auto &c : cases) {
        std::strcpy(v.text, c.text);
        EXPECT_EQ(eval("cn.getMissionByIndex(1):getVariableValue(0)"), c.value) << c.text;
    }
}

// A handle names a mission by index and reads the campaign at every call:
// past the campaign's missions it reads nothing.
TEST_F(CampaignLibrary, HandlesFollowTheCampaignLoadedNow)
{
    state_->run("last = cn.getMissionByIndex(3)");
    EXPECT_EQ(eval("last:getName()"), "m3.cv2");
    Campaign.num_missions = 2;
    const char *const members[] = {"getName", "isCompleted", "getNotes", "getMainHallNum", "getCutsceneName",
                                   "getNumGoals", "getNumEvents", "getNumVariables"};
    for (const char *m : members) {
        EXPECT_EQ(eval(std::string("last:") + m + "()"), "") << m;
    }
    Campaign.num_missions = 3;
}
