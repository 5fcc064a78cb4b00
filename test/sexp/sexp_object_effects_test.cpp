// Object, variable, script and effect operators on the action world: speeds
// in world and object frames, wings and teams moved and turned as one,
// variables of both kinds (and the slots a mission must not reach), script
// text run by the mission's script host, poof masks, gauge
// colours, table sounds and the skybox model.
#include "sexp/sexp_action_fixture.h"
#include "sexp/sexp_eval_test_util.h"

#include "cfile/cfile.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "hud/hudparse.h"
#include "hud/hudparse_internal.h"
#include "math/vecmat.h"
#include "mission/missionparse.h"
#include "nebula/neb.h"
#include "network/multi.h"
#include "network/multi_xfer.h"
#include "scripting/lua.h"
#include "scripting/scripting.h"
#include "sound/sound.h"
#include "starfield/starfield.h"
#include "starfield/starfield_internal.h"
#include "sexp/sexp_support.h"
#include "support/network_recorder.h"
#include "support/variable_sets.h"
#include "support/warning_sink.h"
#include "sound/sound_fixture.h"
#include "render/3d.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include "sound/ds_internal.h"
#include "sound/sound_internal.h"

extern "C" {
#include <lua.h>
}

namespace {

using sexpaction::ActionWorldTest;

class SexpObjectEffectsTest : public ActionWorldTest {
protected:
    void SetUp() override
    {
        // A skybox model of its own (a model in use by ships must not be
        // unloaded with the skybox) and one custom gauge.
        world.model("testsky.tof", "version 2117\nsubmodel hull\n  box 10 10 10\nend\ndetail hull\n"
                                   "shield box 11 11 11\n");
        world.table("beacon-hdg.tbm", "#Custom Gauges\n$Name: Beacon\n+Default640X: 5\n+Default640Y: 6\n#End\n");
        ActionWorldTest::SetUp();
        std::memcpy(saved_variables, Sexp_variables, sizeof(saved_variables));
        std::memcpy(saved_poof_names, Neb2_poof_names, sizeof(saved_poof_names));
        saved_poof_flags = Neb2_poof_flags;
        saved_regen = Neb2_regen;
        saved_frametime = flFrametime;
        saved_layout_colors[0] = Current_hud_layout.custom_colors[0];
    }
    void TearDown() override
    {
        std::memcpy(Sexp_variables, saved_variables, sizeof(saved_variables));
        std::memcpy(Neb2_poof_names, saved_poof_names, sizeof(saved_poof_names));
        Neb2_poof_flags = saved_poof_flags;
        Neb2_regen = saved_regen;
        flFrametime = saved_frametime;
        Current_hud_layout.custom_colors[0] = saved_layout_colors[0];
        starfield_set_background_model(nullptr, nullptr);
        ActionWorldTest::TearDown();
    }
    void fresh()
    {
        sexp_init();
        restore_world();
        restore_actions();
        reset_facts();
    }
    // Slot becomes a variable in use of that kind with that value.
    static void variable(int slot, const char *name, int kind, const char *value)
    {
        sexp_variable &v = Sexp_variables[slot];
        v.type = SEXP_VARIABLE_IN_USE | kind;
        snprintf(v.name, sizeof(v.name), "%s", name);
        snprintf(v.text, sizeof(v.text), "%s", value);
    }
    // The formula read and evaluated once; its result.
    int eval(const char *formula)
    {
        const int node = read(formula);
        EXPECT_GE(node, 0) << formula;
        return sexp_eval(node);
    }
    static void expect_vec(const vec3d &v, float x, float y, float z)
    {
        EXPECT_NEAR(v.x, x, 1e-3f);
        EXPECT_NEAR(v.y, y, 1e-3f);
        EXPECT_NEAR(v.z, z, 1e-3f);
    }

    sexp_variable saved_variables[MAX_SEXP_VARIABLES];
    char saved_poof_names[NEB2_MAX_POOFS][NEB2_NAME_LEN];
    int saved_poof_flags = 0;
    int saved_regen = 0;
    float saved_frametime = 0.0f;
    color saved_layout_colors[1];
};

TEST_F(SexpObjectEffectsTest, SpeedsInTheWorldAndTheObjectFrame)
{
    struct speed_case {
        const char *formula;
        float x, y, z;
    };
    const speed_case world_cases[] = {
        {"( set-object-speed-x \"Alpha 1\" 50 )", 50, 2, 3},
        {"( set-object-speed-y \"Alpha 1\" -7 )", 1, -7, 3},
        {"( set-object-speed-z \"Alpha 1\" 40 ( false ) )", 1, 2, 40},
    };
    matrix turned;
    const angles heading = {0.3f, 0.0f, VM_HALF_PI};
    matrix_from_angles(&turned, &heading);
    for (const speed_case &c : world_cases) {
        SCOPED_TRACE(c.formula);
        fresh();
        object &o = obj_named("Alpha 1");
        o.orient = turned;
        o.phys_info.desired_vel = {1.0f, 2.0f, 3.0f};
        run(c.formula);
        expect_vec(o.phys_info.desired_vel, c.x, c.y, c.z);
    }
    // In the object's frame: the component along that axis of the ship
    // becomes the speed, the other two stay.
    struct frame_case {
        const char *formula;
        int axis;  // 0 right, 1 up, 2 forward
    };
    const frame_case frame_cases[] = {
        {"( set-object-speed-x \"Alpha 1\" 25 ( true ) )", 0},
        {"( set-object-speed-y \"Alpha 1\" 25 ( true ) )", 1},
        {"( set-object-speed-z \"Alpha 1\" 25 ( true ) )", 2},
    };
    for (const frame_case &c : frame_cases) {
        SCOPED_TRACE(c.formula);
        fresh();
        object &o = obj_named("Alpha 1");
        o.orient = turned;
        const vec3d before = {1.0f, 2.0f, 3.0f};
        o.phys_info.desired_vel = before;
        run(c.formula);
        const vec3d *axes[3] = {&o.orient.rvec, &o.orient.uvec, &o.orient.fvec};
        for (int a = 0; a < 3; a++) {
            const float want = a == c.axis ? 25.0f : vec3d_dot(&before, axes[a]);
            EXPECT_NEAR(vec3d_dot(&o.phys_info.desired_vel, axes[a]), want, 1e-3f) << "axis " << a;
        }
    }
}

TEST_F(SexpObjectEffectsTest, SpeedOfAWingOrTeamChangesOnlyItsFirstShip)
{
    obj_named("Alpha 1").phys_info.desired_vel = {0.0f, 0.0f, 0.0f};
    obj_named("Alpha 2").phys_info.desired_vel = {0.0f, 0.0f, 0.0f};
    run("( set-object-speed-z \"Alpha\" 30 )");
    EXPECT_FLOAT_EQ(obj_named("Alpha 1").phys_info.desired_vel.z, 30.0f);
    EXPECT_FLOAT_EQ(obj_named("Alpha 2").phys_info.desired_vel.z, 0.0f);
    run("( set-object-speed-z \"<any Friendly>\" 60 )");
    EXPECT_FLOAT_EQ(obj_named("Alpha 1").phys_info.desired_vel.z, 60.0f);
    EXPECT_FLOAT_EQ(obj_named("Alpha 2").phys_info.desired_vel.z, 0.0f);
    // A ship still to arrive has nothing to change.
    run("( set-object-speed-z \"Beta 1\" 60 )");
}

TEST_F(SexpObjectEffectsTest, PositionMovesWingsAndTeamsRigidly)
{
    const vec3d enemy_before = obj_named("Enemy 1").pos;
    run("( set-object-position \"Alpha\" 10 20 30 )");
    expect_vec(obj_named("Alpha 1").pos, 10, 20, 30);
    expect_vec(obj_named("Alpha 2").pos, 10, 20, 130);
    expect_vec(obj_named("Enemy 1").pos, enemy_before.x, enemy_before.y, enemy_before.z);

    run("( set-object-position \"<any Friendly>\" 0 0 -50 )");
    expect_vec(obj_named("Alpha 1").pos, 0, 0, -50);
    expect_vec(obj_named("Alpha 2").pos, 0, 0, 50);

    run("( set-object-position \"Alpha 2\" 5 5 5 )");
    expect_vec(obj_named("Alpha 1").pos, 0, 0, -50);
    expect_vec(obj_named("Alpha 2").pos, 5, 5, 5);
}

TEST_F(SexpObjectEffectsTest, FacingAtOnceForShipsWingsAndObjects)
{
    run("( set-object-facing \"Alpha 1\" 100 0 0 )");
    expect_vec(obj_named("Alpha 1").orient.fvec, 1, 0, 0);

    // Every ship of the wing turns toward the same point.
    run("( set-object-facing \"Alpha\" 0 100 50 )");
    vec3d to_point = {0.0f, 100.0f, 50.0f};
    vec3d_normalize(&to_point);
    expect_vec(obj_named("Alpha 1").orient.fvec, to_point.x, to_point.y, to_point.z);
    to_point = {0.0f, 100.0f, -50.0f};
    vec3d_normalize(&to_point);
    expect_vec(obj_named("Alpha 2").orient.fvec, to_point.x, to_point.y, to_point.z);

    // Every ship of a team likewise (Alpha 1 at the origin, Alpha 2 at z 100);
    // the other team's ship keeps its facing.
    const matrix enemy_before = obj_named("Enemy 1").orient;
    run("( set-object-facing \"<any Friendly>\" -100 0 100 )");
    to_point = {-100.0f, 0.0f, 100.0f};
    vec3d_normalize(&to_point);
    expect_vec(obj_named("Alpha 1").orient.fvec, to_point.x, to_point.y, to_point.z);
    expect_vec(obj_named("Alpha 2").orient.fvec, -1, 0, 0);
    EXPECT_EQ(std::memcmp(&enemy_before, &obj_named("Enemy 1").orient, sizeof(enemy_before)), 0);

    // Toward another object's position.
    obj_named("Enemy 1").pos = {0.0f, -300.0f, 0.0f};
    run("( set-object-facing-object \"Alpha 1\" \"Enemy 1\" )");
    expect_vec(obj_named("Alpha 1").orient.fvec, 0, -1, 0);

    // A ship still waiting to arrive gives nothing to face.
    const matrix before = obj_named("Alpha 1").orient;
    run("( set-object-facing-object \"Alpha 1\" \"Beta 1\" )");
    EXPECT_EQ(std::memcmp(&before, &obj_named("Alpha 1").orient, sizeof(before)), 0);
}

TEST_F(SexpObjectEffectsTest, FacingOverATurnTimeTurnsAShareEachFrame)
{
    flFrametime = 0.05f;
    object &o = obj_named("Alpha 1");
    const int node = read("( set-object-facing \"Alpha 1\" 1000 0 0 3000 )");
    ASSERT_GE(node, 0);
    sexp_eval(node);
    // One frame turns part of the way, not all of it.
    EXPECT_LT(o.orient.fvec.x, 0.9f);
    for (int frame = 0; frame < 400 && o.orient.fvec.x < 0.999f; frame++) {
        sexp_eval(node);
    }
    EXPECT_GT(o.orient.fvec.x, 0.99f);
}

TEST_F(SexpObjectEffectsTest, ModifyVariableOfBothKinds)
{
    struct variable_case {
        int kind;
        const char *before;
        const char *formula;
        const char *after;
    };
    const variable_case cases[] = {
        {SEXP_VARIABLE_NUMBER, "0", "( modify-variable @Count[0] ( + 2 3 ) )", "5"},
        {SEXP_VARIABLE_NUMBER, "7", "( modify-variable @Count[0] ( - @Count[0] 10 ) )", "-3"},
        {SEXP_VARIABLE_NUMBER, "7", "( modify-variable @Count[0] 12 )", "12"},
        {SEXP_VARIABLE_STRING, "old", "( modify-variable \"@Count[x]\" \"Hello there\" )", "Hello there"},
        // A string variable takes the text as written, not its value.
        {SEXP_VARIABLE_STRING, "old", "( modify-variable \"@Count[x]\" \"( + 1 2 )\" )", "( + 1 2 )"},
    };
    for (const variable_case &c : cases) {
        SCOPED_TRACE(c.formula);
        fresh();
        variable(4, "Count", c.kind, c.before);
        run(c.formula, true);
        EXPECT_STREQ(Sexp_variables[4].text, c.after);
        EXPECT_TRUE(Sexp_variables[4].type & SEXP_VARIABLE_MODIFIED);
    }
}

TEST_F(SexpObjectEffectsTest, ModifyVariableInMultiplayerOnlyOnTheServer)
{
    testutil::VariableSetListener sends;
    variable(2, "Shared", SEXP_VARIABLE_NUMBER | SEXP_VARIABLE_NETWORK, "1");
    variable(3, "Own", SEXP_VARIABLE_STRING, "a");
    // Alone, a network variable changes and nothing is sent.
    run("( modify-variable @Shared[0] 4 )", true);
    EXPECT_STREQ(Sexp_variables[2].text, "4");
    EXPECT_TRUE(sends.calls().empty());

    variable(2, "Shared", SEXP_VARIABLE_NUMBER | SEXP_VARIABLE_NETWORK, "1");
    game_mode |= GM_MULTIPLAYER;
    net_players[0].flags = NPF_CONNECTED;
    net_player *saved_local = local_net_player;
    local_net_player = &net_players[0];
    run("( modify-variable @Shared[0] 9 )", true);
    EXPECT_STREQ(Sexp_variables[2].text, "1");
    EXPECT_FALSE(Sexp_variables[2].type & SEXP_VARIABLE_MODIFIED);
    EXPECT_TRUE(sends.calls().empty());  // a client neither changes nor sends

    // The server sends the network variable's new text, and only that one.
    net_players[0].flags |= NPF_SERVER;
    run("( modify-variable @Shared[0] 9 )", true);
    EXPECT_STREQ(Sexp_variables[2].text, "9");
    EXPECT_TRUE(Sexp_variables[2].type & SEXP_VARIABLE_MODIFIED);
    run("( modify-variable \"@Own[a]\" \"b\" )", true);
    EXPECT_STREQ(Sexp_variables[3].text, "b");
    EXPECT_EQ(sends.calls(), std::vector<std::string>{"variable_set 2 9"});
    local_net_player = saved_local;
}

TEST_F(SexpObjectEffectsTest, ModifyVariableRefusesSlotsAMissionMustNotReach)
{
    testutil::WarningRecorder warnings;
    variable(0, "Count", SEXP_VARIABLE_NUMBER, "1");
    // Not a variable at all: the text names slot 0, which must stay.
    run("( modify-variable \"0\" 5 )", true);
    EXPECT_STREQ(Sexp_variables[0].text, "1");
    // An unknown name gives slot -1; out of range and free slots likewise.
    run("( modify-variable @Nobody[0] 5 )", true);
    const int node = read("( modify-variable @Count[0] 5 )");
    ASSERT_GE(node, 0);
    const int arg = Sexp_nodes[node].rest;
    for (const char *slot : {"100", "-1", "99999999", "57"}) {
        SCOPED_TRACE(slot);
        snprintf(Sexp_nodes[arg].text, TOKEN_LENGTH, "%s", slot);
        EXPECT_EQ(sexp_eval(node), 1);
    }
    EXPECT_STREQ(Sexp_variables[0].text, "1");
    EXPECT_FALSE(Sexp_variables[57].type & SEXP_VARIABLE_MODIFIED);
    EXPECT_EQ((int)warnings.messages().size(), 6) << warnings.joined();

    // A slot in use of neither kind is refused with a warning.
    warnings.clear();
    variable(3, "Block", 0, "x");
    snprintf(Sexp_nodes[arg].text, TOKEN_LENGTH, "3");
    EXPECT_EQ(sexp_eval(node), 1);
    EXPECT_STREQ(Sexp_variables[3].text, "x");
    EXPECT_TRUE(warnings.contains("neither a number nor a string")) << warnings.joined();
}

TEST_F(SexpObjectEffectsTest, ScriptTextRunsInTheMissionEnvironment)
{
    ASSERT_EQ(lua_init_state(&Script_host), 1);
    struct script_case {
        const char *formula;
        int value;  // the operator's answer
        bool warned;
    };
    // In order: later rows read what earlier ones left in the mission's
    // environment.
    const script_case cases[] = {
        {"( script-eval \"x = 41\" )", -1, false},
        // A script that runs answers -1 however it ends.
        {"( script-eval \"return 5\" )", -1, false},
        {"( script-eval-num \"x + 1\" )", 42, false},
        {"( script-eval-num \"2 + 3\" )", 5, false},
        {"( script-eval-num \"-40\" )", -40, false},
        // Brackets hold a whole chunk; it returns nothing here: -1.
        {"( script-eval-num \"[y = 2]\" )", -1, false},
        {"( script-eval-num \"[return y * 10]\" )", 20, false},
        // Texts that do not compile, and a block of another language.
        {"( script-eval \"x = \" )", -1, true},
        {"( script-eval-num \"(\" )", -1, true},
        {"( script-eval \"{ x = 1 }\" )", -1, true},
        {"( script-eval-num \"[return 3\" )", -1, true},
        // No file or program access from mission text.
        {"( script-eval-num \"(io or os) == nil and 1 or 0\" )", 1, false},
        {"( script-eval-num \"loadstring == nil and 1 or 0\" )", 1, false},
    };
    for (const script_case &c : cases) {
        SCOPED_TRACE(c.formula);
        testutil::WarningRecorder warnings;
        EXPECT_EQ(eval(c.formula), c.value);
        EXPECT_EQ(warnings.contains("sexp-script-eval failed to evaluate string"), c.warned) << warnings.joined();
    }
    // The mission's variables stay out of the game's globals.
    lua_State *L = Script_host.lua_state;
    lua_getglobal(L, "x");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);

    // The string form cannot work: a warning and -1 instead of ending the
    // program, and nothing is run.
    testutil::WarningRecorder warnings;
    EXPECT_EQ(eval("( script-eval-string \"z = 7\" )"), -1);
    EXPECT_TRUE(warnings.contains("no string return type")) << warnings.joined();
    EXPECT_EQ(eval("( script-eval-num \"z == nil and 1 or 0\" )"), 1);
    script_attach_lua_state(&Script_host, nullptr);
}

// Text of a mission received from another machine is never run.
TEST_F(SexpObjectEffectsTest, ScriptTextOfAReceivedMissionIsRefused)
{
    ASSERT_EQ(lua_init_state(&Script_host), 1);
    char saved_name[sizeof(Mission_filename)];
    SAFE_STRCPY(saved_name, Mission_filename);
    SAFE_STRCPY(Mission_filename, "Duel.cv2");
    multi_xfer_note_received_file("duel.cv2");
    testutil::WarningRecorder warnings;
    EXPECT_EQ(eval("( script-eval-num \"2 + 3\" )"), -1);
    EXPECT_EQ(eval("( script-eval \"x = 1\" )"), -1);
    EXPECT_TRUE(warnings.contains("sexp-script-eval failed to evaluate string")) << warnings.joined();

    // Once the user folder holds no list of received missions the text
    // runs again.
    EXPECT_EQ(cf_delete("received_missions.txt", CF_TYPE_DATA), 1);
    EXPECT_EQ(eval("( script-eval-num \"x == nil and 5 or 0\" )"), 5);
    SAFE_STRCPY(Mission_filename, saved_name);
    script_attach_lua_state(&Script_host, nullptr);
}

TEST_F(SexpObjectEffectsTest, PoofMaskBitsByName)
{
    for (int k = 0; k < NEB2_MAX_POOFS; k++) {
        snprintf(Neb2_poof_names[k], NEB2_NAME_LEN, "poof%d", k);
    }
    struct poof_case {
        int before;
        const char *formula;
        int after;
        int regen;
    };
    const poof_case cases[] = {
        {0, "( nebula-toggle-poof \"poof0\" ( true ) )", 0x1, 1},
        {0, "( nebula-toggle-poof \"POOF5\" ( true ) )", 0x20, 1},
        {0x3f, "( nebula-toggle-poof \"poof2\" ( false ) )", 0x3b, 1},
        {0x4, "( nebula-toggle-poof \"poof2\" ( true ) )", 0x4, 1},
        {0x3f, "( nebula-toggle-poof \"poof9\" ( false ) )", 0x3f, 0},
    };
    for (const poof_case &c : cases) {
        SCOPED_TRACE(c.formula);
        Neb2_poof_flags = c.before;
        Neb2_regen = 0;
        run(c.formula, true);
        EXPECT_EQ(Neb2_poof_flags, c.after);
        EXPECT_EQ(Neb2_regen, c.regen);
    }
}

TEST_F(SexpObjectEffectsTest, GaugeColourOfALayoutGauge)
{
    const int saved_custom = Hud_custom_gauge_count;
    const int saved_defs = Hud_gauge_def_count;
    if (!hud_gauge_def_find("Beacon")) {
        hud_gauges_parse_table("beacon-hdg.tbm");
    }
    const hud_gauge_def *beacon = hud_gauge_def_find("Beacon");
    ASSERT_NE(beacon, nullptr);
    ASSERT_GE(beacon->custom, 0);
    color &c = Current_hud_layout.custom_colors[beacon->custom];
    c.alpha = 77;
    run("( hud-set-color \"beacon\" 10 20 300 )", true);
    EXPECT_EQ(c.red, 10);
    EXPECT_EQ(c.green, 20);
    EXPECT_EQ(c.blue, 300 & 0xff);
    EXPECT_EQ(c.alpha, 77);
    // An unknown gauge changes nothing.
    run("( hud-set-color \"No Such Gauge\" 1 2 3 )", true);
    EXPECT_EQ(c.red, 10);
    Hud_custom_gauge_count = saved_custom;
    Hud_gauge_def_count = saved_defs;
}

// Table sounds through the sound layer on OpenAL's null output: the second
// and the last game sound get files of their own, so that a channel names
// the sound it plays.
class SexpTableSoundsTest : public SexpObjectEffectsTest {
protected:
    void SetUp() override
    {
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        gamesnd_init_tables();
        std::filesystem::create_directories(world.tree().file("data/sounds"));
        for (int n : {1, Num_game_sounds - 1}) {
            const std::string name = "table" + std::to_string(n) + ".wav";
            SAFE_STRCPY(Snds[n].filename, name.c_str());
            Snds[n].default_volume = 0.8f;
            Snds[n].min = 10;
            Snds[n].max = 1000;
            Snds[n].id = -1;
            Snds[n].id_sig = -1;
            sndtest::sox_tone(world.tree().file("data/sounds/" + name), 11025, 1, 16, 1.5);
        }
        SexpObjectEffectsTest::SetUp();
        saved_eye = r3d_eye_position;
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
    }
    void TearDown() override
    {
        r3d_eye_position = saved_eye;
        snd_close();
        Loaded_sounds.clear();
        gamesnd_init_tables();
        SexpObjectEffectsTest::TearDown();
    }
    // Channels playing game sound n; every playing channel for n = -1.
    static int playing(int n)
    {
        int count = 0;
        for (int i = 0; i < Ds_channel_count; i++) {
            if (!ds_is_channel_playing(i)) {
                continue;
            }
            if (n < 0 || (Snds[n].id_sig >= 0 && Ds_channels[i].snd_id == Snds[n].id_sig)) {
                count++;
            }
        }
        return count;
    }

    vec3d saved_eye = {};
};

TEST_F(SexpTableSoundsTest, OneSoundAtThePointOrNoneOutsideTheTable)
{
    ASSERT_GT(Num_game_sounds, 2);
    const int last = Num_game_sounds - 1;
    const struct {
        std::string formula;
        vec3d eye;
        int sound;  // the game sound heard once, -1 none
    } rows[] = {
        {"( play-sound-from-table 0 0 10 1 )", {0.0f, 0.0f, 0.0f}, 1},
        {"( play-sound-from-table 0 0 10 " + std::to_string(last) + " )", {0.0f, 0.0f, 0.0f}, last},
        // The point is heard from the view: 10 away from an eye far out.
        {"( play-sound-from-table 0 0 5010 1 )", {0.0f, 0.0f, 5000.0f}, 1},
        {"( play-sound-from-table 0 0 5010 1 )", {0.0f, 0.0f, 0.0f}, -1},
        // Indices a mission may carry that lie outside the table.
        {"( play-sound-from-table 0 0 10 -1 )", {0.0f, 0.0f, 0.0f}, -1},
        {"( play-sound-from-table 0 0 10 99999 )", {0.0f, 0.0f, 0.0f}, -1},
        {"( play-sound-from-table 0 0 10 " + std::to_string(Num_game_sounds) + " )", {0.0f, 0.0f, 0.0f}, -1},
        {"( play-sound-from-table 0 0 10 2147483647 )", {0.0f, 0.0f, 0.0f}, -1},
        {"( play-sound-from-table 0 0 10 -2147483648 )", {0.0f, 0.0f, 0.0f}, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.formula);
        snd_stop_all();
        r3d_eye_position = row.eye;
        run(row.formula.c_str(), true);
        if (row.sound >= 0) {
            EXPECT_EQ(playing(row.sound), 1);
        }
        EXPECT_EQ(playing(-1), row.sound >= 0 ? 1 : 0);
    }
}

TEST_F(SexpObjectEffectsTest, SkyboxModelByNameAndTheMissionsOwn)
{
    run("( set-skybox-model \"testsky.tof\" )", true);
    EXPECT_GE(Background_model, 0);
    // "default" stands for the mission's skybox model: here none.
    Mission_info.skybox_model[0] = '\0';
    run("( set-skybox-model \"DEFAULT\" )", true);
    EXPECT_EQ(Background_model, -1);
    snprintf(Mission_info.skybox_model, NAME_LENGTH, "testsky.tof");
    run("( set-skybox-model \"default\" )", true);
    EXPECT_GE(Background_model, 0);
    Mission_info.skybox_model[0] = '\0';
}

TEST_F(SexpObjectEffectsTest, HelpRowsForEveryOperator)
{
    sexptest::expect_help_rows({"set-object-speed-x", "set-object-speed-y", "set-object-speed-z", "set-object-position",
                                "set-object-facing", "set-object-facing-object", "modify-variable", "script-eval",
                                "script-eval-num", "script-eval-string", "nebula-toggle-poof", "hud-set-color",
                                "play-sound-from-table", "set-skybox-model"});
}

}  // namespace
