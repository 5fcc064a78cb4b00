// Lightning storms with a seeded random source and a set clock: the table's
// rules, the storm's timing and cell choice, bolt trees within the node pool,
// strikes, the screen flash by position, thunder through the sound layer on
// OpenAL's null output and the pulse asked of the EMP module.
#include "corvessan2/corvessan2.h"
#include "neb_fixture.h"

#include "gamesnd/gamesnd.h"
#include "nebula/neblightning_internal.h"
#include "ship/ship_internal.h"
#include "sound/ds.h"
#include "sound/ds_internal.h"
#include "sound/sound.h"
#include "sound/sound_internal.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "support/net_pair.h"
#include "support/net_state.h"
#include "support/recording_transport.h"
#include "support/test_util.h"
#include "weapon/emp.h"

#include <cmath>
#include <filesystem>
#include <set>

namespace {

// One "$Bolt:" entry with its thirteen keys.
std::string bolt_entry(const std::string &name, int strikes = 3, int lifetime = 1500, float rand = 0.0f,
                       float emp = 0.0f, float bright = 0.1f, const std::string &texture = "boltcore")
{
    return "$Bolt: " + name + "\n+b_scale: 0.4\n+b_shrink: 0.3\n+b_poly_pct: 0.01\n+b_rand: " + std::to_string(rand) +
           "\n+b_add: 2.0\n+b_strikes: " + std::to_string(strikes) + "\n+b_lifetime: " + std::to_string(lifetime) +
           "\n+b_noise: 0.02\n+b_emp: " + std::to_string(emp) + " 5.0\n+b_texture: " + texture +
           "\n+b_glow: boltglow\n+b_bright: " + std::to_string(bright) + "\n";
}

std::string storm_entry(const std::string &name, const std::vector<std::string> &bolts, const char *flavor = "0 0 0",
                        const char *freq = "1000 2000", const char *count = "1 2")
{
    std::string out = "$Storm: " + name + "\n";
    for (size_t i = 0; i < bolts.size(); i++) {
        out += "+bolt: " + bolts[i] + "\n";
        if (i >= 10) {
            out += "+bolt_prec: 7\n";
        }
    }
    return out + "+flavor: " + flavor + "\n+random_freq: " + freq + "\n+random_count: " + count + "\n";
}

std::string lightning_table(const std::string &bolts, const std::string &storms)
{
    return "#Bolts begin\n" + bolts + "#Bolts end\n#Storms begin\n" + storms + "#Storms end\n";
}

class LightningTest : public nebtest::NebulaTest {
protected:
    void SetUp() override
    {
        NebulaTest::SetUp();
        image("boltcore");
        image("boltglow");
        Mission_info.flags |= MISSION_FLAG_FULLNEB;
        Game_flash_red = Game_flash_green = Game_flash_blue = 0.0f;
        timestamp_set_ticker(1000);
    }
    void TearDown() override
    {
        if (witness_placed_) {
            obj_array[WITNESS_OBJ] = saved_obj_;
            Ship_objs[0] = saved_node_;
            Ship_obj_list = saved_list_;
            Ships[0].objnum = saved_objnum_;
            Ships[0].ai_index = saved_ai_index_;
            witness_placed_ = false;
        }
        lightning_level_init();
        Num_bolt_types = Num_storm_types = 0;
        Game_flash_red = Game_flash_green = Game_flash_blue = 0.0f;
        timestamp_reset();
        NebulaTest::TearDown();
    }
    // A fighter (ship 0, of class 0) standing at pos as the only ship of the
    // ship list: a strike's pulse shows on its EMP intensity.
    void place_pulse_witness(const vec3d &pos)
    {
        if (!witness_placed_) {
            saved_obj_ = obj_array[WITNESS_OBJ];
            saved_node_ = Ship_objs[0];
            saved_list_ = Ship_obj_list;
            saved_objnum_ = Ships[0].objnum;
            saved_ai_index_ = Ships[0].ai_index;
            witness_placed_ = true;
        }
        object *o = &obj_array[WITNESS_OBJ];
        *o = object();
        o->type = OBJ_SHIP;
        o->instance = 0;
        o->pos = pos;
        Ships[0].objnum = WITNESS_OBJ;
        Ships[0].ai_index = -1;
        Ships[0].emp_intensity = -1.0f;
        Ships[0].emp_decrease = 0.0f;
        ship_obj *so = &Ship_objs[0];
        so->objnum = WITNESS_OBJ;
        so->flags = 1;
        so->next = so->prev = &Ship_obj_list;
        Ship_obj_list.next = Ship_obj_list.prev = so;
    }
    static constexpr int WITNESS_OBJ = MAX_OBJECTS - 1;
    bool witness_placed_ = false;
    object saved_obj_;
    ship_obj saved_node_;
    ship_obj saved_list_;
    int saved_objnum_ = -1;
    int saved_ai_index_ = -1;

    void read(const std::string &text)
    {
        table("lightning.tbl", text);
        start();
        lightning_init();
        lightning_level_init();
    }
    static int used_bolts()
    {
        int n = 0;
        for (const bolt &b : Bolts) {
            n += b.used ? 1 : 0;
        }
        return n;
    }
    static int nodes_in_used_bolts()
    {
        int n = 0;
        for (const bolt &b : Bolts) {
            if (b.used) {
                n += lightning_count_nodes(b.head);
            }
        }
        return n;
    }
    static int chain_length(const bolt_node *n)
    {
        int count = 0;
        for (; n; n = n->links[0]) {
            count++;
        }
        return count;
    }
    // Gives every cell of the grid a place in the plane y = 0.
    static void flat_grid()
    {
        for (int i = 0; i < NEB2_MAX_SLICES; i++) {
            for (int j = 0; j < NEB2_MAX_SLICES; j++) {
                for (int k = 0; k < NEB2_MAX_SLICES; k++) {
                    Neb2_grid[i][j][k].pos = vec3d{1000.0f * i + 300.0f * j, 0.0f, 1000.0f * k};
                }
            }
        }
    }
    // Gives every cell of the grid the position (1000 i, 1000 j, 1000 k).
    static void numbered_grid()
    {
        for (int i = 0; i < NEB2_MAX_SLICES; i++) {
            for (int j = 0; j < NEB2_MAX_SLICES; j++) {
                for (int k = 0; k < NEB2_MAX_SLICES; k++) {
                    Neb2_grid[i][j][k].pos = vec3d{1000.0f * i, 1000.0f * j, 1000.0f * k};
                }
            }
        }
    }
    // Frees every bolt (as a new level does) keeping the storm.
    static void clear_bolts()
    {
        storm_type *storm = Storm;
        lightning_level_init();
        Storm = storm;
    }
};

// --- table

TEST_F(LightningTest, TableReadsBoltsAndStorms)
{
    read(lightning_table(bolt_entry("Alpha", 3, 1500, 0.25f, 12.0f, 0.5f) + bolt_entry("beta", 1, 100),
                         storm_entry("calm", {"Alpha", "beta"}, "1 2 3", "500 900", "2 4") +
                             storm_entry("odd", {"alpha", "Beta", "gamma", "beta"})));
    ASSERT_EQ(Num_bolt_types, 2);
    const bolt_type &a = Bolt_types[0];
    EXPECT_STREQ(a.name, "Alpha");
    EXPECT_FLOAT_EQ(a.b_scale, 0.4f);
    EXPECT_FLOAT_EQ(a.b_rand, 0.25f);
    EXPECT_EQ(a.b_strikes, 3);
    EXPECT_EQ(a.b_lifetime, 1500);
    EXPECT_FLOAT_EQ(a.emp_intensity, 12.0f);
    EXPECT_FLOAT_EQ(a.emp_time, 5.0f);
    EXPECT_FLOAT_EQ(a.b_bright, 0.5f);
    EXPECT_GE(a.texture, 0);
    EXPECT_GE(a.glow, 0);
    // Record 0 is the console's bolt.
    EXPECT_STREQ(Bolt_types[DEBUG_BOLT].name, "Alpha");

    ASSERT_EQ(Num_storm_types, 2);
    const storm_type &calm = Lightning_storm_types[0];
    EXPECT_EQ(calm.num_bolt_types, 2);
    EXPECT_EQ(calm.bolt_types[0], 0);
    EXPECT_EQ(calm.bolt_types[1], 1);
    EXPECT_FLOAT_EQ(calm.flavor.z, 3.0f);
    EXPECT_EQ(calm.min_time, 500);
    EXPECT_EQ(calm.max_time, 900);
    EXPECT_EQ(calm.min_count, 2);
    EXPECT_EQ(calm.max_count, 4);
    // Names match exactly, letter case included.
    const storm_type &odd = Lightning_storm_types[1];
    ASSERT_EQ(odd.num_bolt_types, 4);
    EXPECT_EQ(odd.bolt_types[0], -1);
    EXPECT_EQ(odd.bolt_types[1], -1);
    EXPECT_EQ(odd.bolt_types[2], -1);
    EXPECT_EQ(odd.bolt_types[3], 1);
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(LightningTest, TableLimits)
{
    std::string bolts;
    for (int i = 0; i < 12; i++) {
        bolts += bolt_entry("b" + std::to_string(i), 1, 100, 0.0f, 0.0f, 0.1f, i < 10 ? "boltcore" : "late" + std::to_string(i));
    }
    std::vector<std::string> many(12, "b1");
    many[11] = "b2";
    std::string storms;
    for (int i = 0; i < 11; i++) {
        storms += storm_entry("s" + std::to_string(i), i == 0 ? many : std::vector<std::string>{"b0"});
    }
    read(lightning_table(bolts, storms));
    // Bolts after the tenth are read and dropped, their bitmaps never asked for.
    EXPECT_EQ(Num_bolt_types, 10);
    EXPECT_STREQ(Bolt_types[9].name, "b9");
    for (const bmtest::header_call &c : bmtest::header_calls()) {
        EXPECT_EQ(c.name.find("late"), std::string::npos) << c.name;
    }
    // From the eleventh "+bolt:" on, the name and its precedence are dropped.
    EXPECT_EQ(Num_storm_types, 10);
    EXPECT_EQ(Lightning_storm_types[0].num_bolt_types, 10);
    EXPECT_EQ(Lightning_storm_types[0].bolt_types[9], 1);
    EXPECT_FLOAT_EQ(Lightning_storm_types[0].flavor.x, 0.0f);
    EXPECT_STREQ(Lightning_storm_types[9].name, "s9");
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(LightningTest, TableRefusesBoltsThatCannotStrike)
{
    read(lightning_table(bolt_entry("none", 0, 500) + bolt_entry("negative", -2, 500) +
                             bolt_entry("backwards", 2, -10) + bolt_entry("fine", 2, 0),
                         storm_entry("s", {"none", "fine"})));
    ASSERT_EQ(Num_bolt_types, 1);
    EXPECT_STREQ(Bolt_types[0].name, "fine");
    EXPECT_EQ(Lightning_storm_types[0].bolt_types[0], -1);
    EXPECT_EQ(Lightning_storm_types[0].bolt_types[1], 0);
    EXPECT_EQ(warnings.messages().size(), 3u) << warnings.joined();
    EXPECT_TRUE(warnings.contains("'none' has 0 strikes")) << warnings.joined();
    EXPECT_TRUE(warnings.contains("'backwards' has 2 strikes over -10 ms")) << warnings.joined();
}

TEST_F(LightningTest, StormSelectionByExactName)
{
    read(lightning_table(bolt_entry("a"), storm_entry("Gale", {"a"}) + storm_entry("ion squall", {"a"})));
    lightning_select_storm("ion squall");
    EXPECT_EQ(Storm, &Lightning_storm_types[1]);
    lightning_select_storm("gale");
    EXPECT_EQ(Storm, nullptr);
    lightning_select_storm("Gale");
    EXPECT_EQ(Storm, &Lightning_storm_types[0]);
    lightning_select_storm(nullptr);
    EXPECT_EQ(Storm, nullptr);
}

// --- the storm

TEST_F(LightningTest, StormTimingAndWhereItRuns)
{
    read(lightning_table(bolt_entry("a") + bolt_entry("b"), storm_entry("s", {"a", "b"}, "0 0 0", "1000 2000", "2 4")));
    numbered_grid();
    lightning_select_storm("s");
    srand(17);

    // The first three seconds of the mission are quiet.
    mission_time = 3 * F1_0 - 1;
    lightning_storm_frame();
    EXPECT_EQ(Storm_next_strike, -1);

    // Then the first batch is set 1000 .. 2000 ms ahead.
    mission_time = 3 * F1_0;
    lightning_storm_frame();
    ASSERT_GE(Storm_next_strike, 1000 + 1000);
    ASSERT_LT(Storm_next_strike, 1000 + 2000);
    EXPECT_EQ(used_bolts(), 0);

    // Not before its time.
    const int due = Storm_next_strike;
    timestamp_set_ticker(due - 1);
    lightning_storm_frame();
    EXPECT_EQ(used_bolts(), 0);

    // A batch of 2 or 3 bolts, and the next batch set.
    timestamp_set_ticker(due);
    lightning_storm_frame();
    EXPECT_GE(used_bolts(), 2);
    EXPECT_LE(used_bolts(), 3);
    EXPECT_GE(Storm_next_strike, due + 1000);
    EXPECT_LT(Storm_next_strike, due + 2000);

    // No storm outside a full nebula, on a multiplayer client, or without a
    // current storm.
    struct {
        const char *what;
        int flags;
        int mode;
        bool storm;
    } quiet[] = {{"outside a nebula", 0, GM_NORMAL, true},
                 {"multiplayer client", MISSION_FLAG_FULLNEB, GM_MULTIPLAYER, true},
                 {"no storm", MISSION_FLAG_FULLNEB, GM_NORMAL, false}};
    for (const auto &q : quiet) {
        clear_bolts();
        Storm = q.storm ? &Lightning_storm_types[0] : nullptr;
        Mission_info.flags = q.flags;
        game_mode = q.mode;
        Storm_next_strike = 1;
        lightning_storm_frame();
        EXPECT_EQ(Storm_next_strike, 1) << q.what;
        EXPECT_EQ(used_bolts(), 0) << q.what;
    }
}

TEST_F(LightningTest, StormCellsAndRemaps)
{
    read(lightning_table(bolt_entry("a", 1, 100000) + bolt_entry("b"), storm_entry("s", {"a", "b"}, "0 0 0", "0 0", "1 2")));
    numbered_grid();
    lightning_select_storm("s");
    mission_time = 10 * F1_0;
    Neb2_slices = 3;
    srand(23);
    std::set<std::string> starts, strikes;
    for (int batch = 0; batch < 400; batch++) {
        clear_bolts();
        Storm_next_strike = 1;
        lightning_storm_frame();
        ASSERT_EQ(used_bolts(), 1);
        const bolt &b = Bolts[0];
        auto cell = [](const vec3d &p) {
            return std::to_string((int)(p.x / 1000.0f)) + std::to_string((int)(p.y / 1000.0f)) +
                   std::to_string((int)(p.z / 1000.0f));
        };
        EXPECT_NE(cell(b.start), cell(b.strike));
        starts.insert(cell(b.start));
        strikes.insert(cell(b.strike));
    }
    // The centre cell never ends a bolt: it stands for cells 4,0,2 and 0,4,2.
    EXPECT_EQ(starts.count("222"), 0u);
    EXPECT_EQ(strikes.count("222"), 0u);
    EXPECT_EQ(starts.count("402"), 1u);
    EXPECT_EQ(strikes.count("042"), 1u);
    EXPECT_EQ(starts.count("042"), 0u);
    // Every other cell of the three slices is used.
    EXPECT_EQ(starts.size(), 27u);

    // One slice per axis: both cells are always the same, and no bolt comes.
    Neb2_slices = 1;
    clear_bolts();
    Storm_next_strike = 1;
    lightning_storm_frame();
    EXPECT_EQ(used_bolts(), 0);
}

TEST_F(LightningTest, StormTypeChoiceNeverTakesTheLastOfSeveral)
{
    read(lightning_table(bolt_entry("A", 1, 100000) + bolt_entry("B", 1, 100000) + bolt_entry("C", 1, 100000),
                         storm_entry("two", {"A", "B"}, "0 0 0", "0 0", "1 2") +
                             storm_entry("three", {"A", "B", "C"}, "0 0 0", "0 0", "1 2") +
                             storm_entry("one", {"C"}, "0 0 0", "0 0", "1 2") +
                             storm_entry("empty", {}, "0 0 0", "0 0", "3 4")));
    numbered_grid();
    mission_time = 10 * F1_0;
    srand(29);
    struct {
        const char *storm;
        std::set<int> allowed;
    } cases[] = {{"two", {0}}, {"three", {0, 1}}, {"one", {2}}};
    for (const auto &c : cases) {
        lightning_select_storm(c.storm);
        std::set<int> seen;
        for (int batch = 0; batch < 60; batch++) {
            clear_bolts();
            Storm_next_strike = 1;
            lightning_storm_frame();
            ASSERT_EQ(used_bolts(), 1) << c.storm;
            seen.insert(Bolts[0].type);
        }
        EXPECT_EQ(seen, c.allowed) << c.storm;
    }
    // A storm that names no bolt makes none.
    lightning_select_storm("empty");
    clear_bolts();
    Storm_next_strike = 1;
    lightning_storm_frame();
    EXPECT_EQ(used_bolts(), 0);
}

TEST_F(LightningTest, FlavourBendsTheStrikeTowardItsDirection)
{
    read(lightning_table(bolt_entry("a", 1, 100000) + bolt_entry("b"),
                         storm_entry("full", {"a", "b"}, "0 2000 0", "0 0", "1 2") +
                             storm_entry("half", {"a", "b"}, "0 500 0", "0 0", "1 2")));
    // Every bolt runs across the y axis before it bends.
    flat_grid();
    mission_time = 10 * F1_0;
    srand(31);
    struct {
        const char *storm;
        float y_share;  // |y| of the bent unit direction
    } cases[] = {{"full", 1.0f}, {"half", 0.70710678f}};
    for (const auto &c : cases) {
        lightning_select_storm(c.storm);
        int up = 0, down = 0;
        for (int batch = 0; batch < 40; batch++) {
            clear_bolts();
            Storm_next_strike = 1;
            lightning_storm_frame();
            ASSERT_EQ(used_bolts(), 1);
            const bolt &b = Bolts[0];
            // The first cell is the start; the strike keeps its distance.
            vec3d d;
            vec3d_sub(&d, &b.strike, &b.start);
            const float len = vec3d_mag(&d);
            EXPECT_GT(len, 99.0f);
            EXPECT_NEAR(std::fabs(d.y) / len, c.y_share, 1e-3f) << c.storm;
            (d.y > 0.0f ? up : down)++;
        }
        // The flavour is taken either way round.
        EXPECT_GT(up, 0) << c.storm;
        EXPECT_GT(down, 0) << c.storm;
    }
}

// --- bolts

TEST_F(LightningTest, BoltTreesStayWithinTheirSizes)
{
    read(lightning_table(bolt_entry("plain", 1, 1000, 0.0f) + bolt_entry("branchy", 1, 1000, 1.0f), ""));
    const vec3d a = {0.0f, 0.0f, 0.0f};
    const vec3d b = {0.0f, 0.0f, 1000.0f};
    srand(37);

    // Without branches: a chain of 33 nodes from start to strike.
    lightning_bolt_create(0, &a, &b);
    ASSERT_EQ(used_bolts(), 1);
    EXPECT_EQ(chain_length(Bolts[0].head), 33);
    EXPECT_EQ(lightning_count_nodes(Bolts[0].head), 33);
    EXPECT_EQ(Num_bolt_nodes_used, 33);
    EXPECT_FLOAT_EQ(Bolts[0].width, 10.0f);
    EXPECT_FLOAT_EQ(Bolts[0].midpoint.z, 500.0f);
    const bolt_node *last = Bolts[0].head;
    while (last->links[0]) {
        EXPECT_EQ(last->links[0]->back, last);
        last = last->links[0];
    }
    EXPECT_FLOAT_EQ(last->pos.z, 1000.0f);
    EXPECT_FLOAT_EQ(Bolts[0].head->pos.z, 0.0f);

    // Branches: the main chain stays 33, each branch at most 9 nodes.
    lightning_bolt_create(1, &a, &b);
    ASSERT_EQ(used_bolts(), 2);
    const bolt_node *head = Bolts[1].head;
    EXPECT_EQ(chain_length(head), 33);
    int branches = 0;
    for (const bolt_node *n = head; n; n = n->links[0]) {
        if (n->links[1]) {
            branches++;
            EXPECT_LE(lightning_count_nodes(n->links[1]), 9);
            EXPECT_GE(lightning_count_nodes(n->links[1]), 2);
        }
    }
    EXPECT_GT(branches, 0);
    EXPECT_EQ(Num_bolt_nodes_used, nodes_in_used_bolts());

    // A segment shorter than 0.3 is not split; coinciding ends are moved
    // 150 up.
    clear_bolts();
    const vec3d c = {0.0f, 0.0f, 0.29f};
    lightning_bolt_create(0, &a, &c);
    EXPECT_EQ(lightning_count_nodes(Bolts[0].head), 2);
    lightning_bolt_create(0, &a, &a);
    ASSERT_TRUE(Bolts[1].used);
    EXPECT_FLOAT_EQ(Bolts[1].strike.z, 150.0f);
    EXPECT_EQ(chain_length(Bolts[1].head), 33);
}

TEST_F(LightningTest, AServersBoltIsDrawnOnItsClients)
{
    read(lightning_table(bolt_entry("plain", 1, 1000, 0.0f), ""));
    testutil::SavedNetState saved;
    testutil::RecordingTransport transport;
    testutil::net_pair_become(true);
    const vec3d a = {0.0f, 0.0f, 0.0f};
    const vec3d b = {0.0f, 0.0f, 1000.0f};
    lightning_bolt_create(0, &a, &b);
    ASSERT_EQ(used_bolts(), 1);
    multi_flush_send_buffers();
    ASSERT_EQ(transport.sent().size(), 1u);
    std::vector<ubyte> sent = transport.sent()[0].bytes;
    ASSERT_EQ(sent.size(), 26u);
    EXPECT_EQ(sent[0], 0xDC);

    // The client draws the same bolt and sends nothing.
    clear_bolts();
    transport.clear();
    testutil::net_pair_become(false);
    const net_addr from = net_players[1].addr;
    multi_process_packet_buffer(sent.data(), (int)sent.size(), &from, 0);
    ASSERT_EQ(used_bolts(), 1);
    EXPECT_FLOAT_EQ(Bolts[0].strike.z, 1000.0f);
    multi_flush_send_buffers();
    EXPECT_TRUE(transport.sent().empty());
    // A bolt of no type draws nothing.
    clear_bolts();
    sent[1] = 0xFF;
    multi_process_packet_buffer(sent.data(), (int)sent.size(), &from, 0);
    EXPECT_EQ(used_bolts(), 0);
}

TEST_F(LightningTest, CreationLimits)
{
    read(lightning_table(bolt_entry("plain", 1, 1000, 0.0f) + bolt_entry("branchy", 1, 1000, 1.0f), ""));
    const vec3d a = {0.0f, 0.0f, 0.0f};
    const vec3d b = {0.0f, 0.0f, 1000.0f};
    srand(41);

    // Unknown types are refused; the console's type is accepted.
    lightning_bolt_create(2, &a, &b);
    lightning_bolt_create(-1, &a, &b);
    EXPECT_EQ(used_bolts(), 0);
    lightning_bolt_create(DEBUG_BOLT, &a, &b);
    EXPECT_EQ(used_bolts(), 1);

    // At most ten bolts.
    for (int i = 0; i < 12; i++) {
        lightning_bolt_create(0, &a, &b);
    }
    EXPECT_EQ(used_bolts(), 10);
    EXPECT_EQ(Num_bolt_nodes_used, 330);

    // Many branching bolts exhaust the pool without overrunning it: the ones
    // that do not fit are not made and give their nodes back.
    clear_bolts();
    int made = 0;
    for (int i = 0; i < 10; i++) {
        lightning_bolt_create(1, &a, &b);
        made = used_bolts();
        EXPECT_LE(Num_bolt_nodes_used, LIGHTNING_MAX_NODES);
        EXPECT_EQ(Num_bolt_nodes_used, nodes_in_used_bolts());
    }
    EXPECT_LT(made, 10);
    // Fill the rest with short bolts, then nothing more fits.
    const vec3d near_b = {0.0f, 0.0f, 0.1f};
    while (Num_bolt_nodes_used <= LIGHTNING_MAX_NODES - 2 && used_bolts() < 10) {
        lightning_bolt_create(0, &a, &near_b);
    }
    const int before = used_bolts();
    if (before < 10) {
        lightning_bolt_create(0, &a, &b);
        EXPECT_EQ(used_bolts(), before);
        EXPECT_EQ(Num_bolt_nodes_used, nodes_in_used_bolts());
    }

    // Outside a full nebula nothing is made.
    clear_bolts();
    Mission_info.flags = 0;
    lightning_bolt_create(0, &a, &b);
    EXPECT_EQ(used_bolts(), 0);
}

// --- drawing, flash, thunder and pulse

class StrikeTest : public LightningTest {
protected:
    void SetUp() override
    {
        LightningTest::SetUp();
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        std::filesystem::create_directories(tree.file("data/sounds"));
        auto r = testutil::run_program("/usr/bin/sox", {"-n", "-r", "22050", "-c", "1", "-b", "16", "-e",
                                                         "signed-integer", tree.file("data/sounds/thunder.wav"),
                                                         "synth", "1.0", "brownnoise"});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        saved_sounds_[0] = Snds[180];
        saved_sounds_[1] = Snds[181];
        for (int i = 180; i <= 181; i++) {
            game_sound_entry e = game_sound_entry();
            e.sig = i;
            SAFE_STRCPY(e.filename, "thunder.wav");
            e.default_volume = 1.0f;
            e.id = e.id_sig = -1;
            Snds[i] = e;
        }
        Cmdline_nosound = 0;
        read(lightning_table(bolt_entry("three", 3, 1500, 0.0f, 20.0f, 0.1f) + bolt_entry("quiet", 1, 1000),
                             storm_entry("s", {"three", "quiet"})));
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        lightning_select_storm("s");
        open_frame();
    }
    void TearDown() override
    {
        snd_close();
        Loaded_sounds.clear();
        Snds[180] = saved_sounds_[0];
        Snds[181] = saved_sounds_[1];
        LightningTest::TearDown();
    }
    // Levels of the thunder channels playing, in channel order.
    static std::vector<int> thunder_levels()
    {
        std::vector<int> out;
        for (int i = 0; i < Ds_channel_count; i++) {
            if (Ds_channels[i].sig > 0 && ds_is_channel_playing(i)) {
                out.push_back(Ds_channels[i].vol);
            }
        }
        return out;
    }
    // One frame of lightning at the given clock, with the flash started at 0.
    void frame(int ticker)
    {
        timestamp_set_ticker(ticker);
        Game_flash_red = Game_flash_green = Game_flash_blue = 0.0f;
        recording_renderer::clear();
        lightning_render_all();
    }
    game_sound_entry saved_sounds_[2];
};

TEST_F(StrikeTest, ThreeStrikesThunderAndPulseOnceAndFlashEachStrike)
{
    const vec3d a = {0.0f, 0.0f, 220.0f};
    const vec3d b = {0.0f, 0.0f, 420.0f};
    // 100 off the bolt's midpoint, half way out of the pulse's reach.
    place_pulse_witness({0.0f, 100.0f, 320.0f});
    srand(43);
    lightning_bolt_create(0, &a, &b);
    ASSERT_EQ(used_bolts(), 1);

    // First frame of the first strike: drawn, flashes, thunders at
    // 1 - 220 / 400 and pulses at the midpoint.
    frame(1000);
    EXPECT_GT(recording_renderer::count("gf_textured_polygon"), 0);
    EXPECT_GT(Game_flash_red, 0.05f);
    EXPECT_EQ(thunder_levels(), std::vector<int>{ds_volume_level(0.45f)});
    // The pulse (strength 20 for 5 s, no inner radius, reach 200 = the
    // bolt's length) gives the witness half of it: 10 / 500 for 2.5 s.
    EXPECT_FLOAT_EQ(Ships[0].emp_intensity, 0.02f);
    EXPECT_FLOAT_EQ(Ships[0].emp_decrease, 0.02f / 2.5f);

    // Later frames of the strike: drawn without flash.
    frame(1499);
    EXPECT_GT(recording_renderer::count("gf_textured_polygon"), 0);
    EXPECT_EQ(Game_flash_red, 0.0f);

    // 500 ms on, the second strike starts: that frame is not drawn.
    frame(1500);
    EXPECT_EQ(recording_renderer::count("gf_textured_polygon"), 0);
    EXPECT_EQ(Bolts[0].strikes_left, 2);
    // Its first drawn frame flashes again; no more thunder or pulse.
    frame(1501);
    EXPECT_GT(Game_flash_red, 0.05f);
    EXPECT_EQ(thunder_levels().size(), 1u);
    EXPECT_FLOAT_EQ(Ships[0].emp_intensity, 0.02f);

    frame(2000);
    EXPECT_EQ(Bolts[0].strikes_left, 1);
    frame(2001);
    EXPECT_GT(Game_flash_red, 0.05f);
    // After the third strike the bolt is gone and its nodes are free.
    frame(2500);
    EXPECT_EQ(used_bolts(), 0);
    EXPECT_EQ(Num_bolt_nodes_used, 0);
    EXPECT_FLOAT_EQ(Ships[0].emp_intensity, 0.02f);
}

TEST_F(StrikeTest, ThunderVolumeByTheNearestNode)
{
    struct {
        float dist;
        float volume;  // 0: silent
    } cases[] = {{39.0f, 1.0f}, {40.0f, 0.9f}, {220.0f, 0.45f}, {300.0f, 0.25f}, {400.0f, 0.0f}, {401.0f, 0.0f}};
    for (const auto &c : cases) {
        snd_stop_all();
        clear_bolts();
        srand(47);
        const vec3d a = {0.0f, 0.0f, c.dist};
        const vec3d b = {0.0f, 0.0f, c.dist + 300.0f};
        lightning_bolt_create(0, &a, &b);
        frame(1000);
        if (c.volume > 0.0f) {
            EXPECT_EQ(thunder_levels(), std::vector<int>{ds_volume_level(c.volume)}) << c.dist;
        } else {
            EXPECT_TRUE(thunder_levels().empty()) << c.dist;
        }
    }
}

TEST_F(StrikeTest, FlashByScreenPositionAndNothingWhenUnseen)
{
    const float half_w = 320.0f;
    for (float x : {0.0f, 40.0f, -90.0f, 150.0f}) {
        clear_bolts();
        // A bolt too short to split: its vertices sit at one screen point.
        const vec3d a = {x, 0.0f, 200.0f};
        const vec3d b = {x, 0.0f, 200.2f};
        lightning_bolt_create(1, &a, &b);
        vertex v = vertex();
        r3d_rotate_vertex(&v, &a);
        r3d_project_vertex(&v);
        frame(1000);
        const float r = std::fabs(v.sx - half_w);
        const float expected = r < half_w ? (1.0f - r / half_w) * 0.1f : 0.0f;
        EXPECT_NEAR(Game_flash_red, expected, 0.002f) << x;
        EXPECT_FLOAT_EQ(Game_flash_blue, Game_flash_red);
    }

    // A bolt behind the eye is drawn at nothing on screen: no flash, no
    // thunder, no pulse, also not on its later frames.
    clear_bolts();
    place_pulse_witness({0.0f, 100.0f, -320.0f});
    snd_stop_all();
    const vec3d a = {0.0f, 0.0f, -220.0f};
    const vec3d b = {0.0f, 0.0f, -420.0f};
    lightning_bolt_create(0, &a, &b);
    frame(1000);
    EXPECT_EQ(Game_flash_red, 0.0f);
    EXPECT_TRUE(thunder_levels().empty());
    EXPECT_EQ(Ships[0].emp_intensity, -1.0f);

    // Nothing is drawn or advanced without a storm or outside the nebula.
    Storm = nullptr;
    frame(5000);
    EXPECT_EQ(used_bolts(), 1);
}

// --- console

TEST_F(LightningTest, ConsoleEditsTheDebugBolt)
{
    read(lightning_table(bolt_entry("a", 2, 800), ""));
    console_run_line("b_scale 2.5");
    console_run_line("b_strikes 4");
    console_run_line("b_lifetime 1200");
    EXPECT_FLOAT_EQ(Bolt_types[DEBUG_BOLT].b_scale, 2.5f);
    EXPECT_EQ(Bolt_types[DEBUG_BOLT].b_strikes, 4);
    EXPECT_EQ(Bolt_types[DEBUG_BOLT].b_lifetime, 1200);
    EXPECT_FLOAT_EQ(Bolt_types[0].b_scale, 0.4f);
    // Strikes below 1 and negative lifetimes are refused.
    console_run_line("b_strikes 0");
    console_run_line("b_lifetime -1");
    EXPECT_EQ(Bolt_types[DEBUG_BOLT].b_strikes, 4);
    EXPECT_EQ(Bolt_types[DEBUG_BOLT].b_lifetime, 1200);

    console_text_clear();
    console_run_line("b_list");
    const std::string text = console_text();
    EXPECT_EQ(text.rfind("Debug lightning bolt settings :\nb_scale : 2.500000\n", 0), 0u) << text;
    EXPECT_NE(text.find("b_strikes : 4\n"), std::string::npos);
    EXPECT_NE(text.find("b_lifetime : 1200\n"), std::string::npos);

    struct {
        const char *line;
        float stored;
    } intensity[] = {{"lightning_intensity -1", 1.0f}, {"lightning_intensity 2", 0.0f}, {"lightning_intensity 0.25", 0.75f}};
    for (const auto &c : intensity) {
        console_run_line(c.line);
        EXPECT_FLOAT_EQ(Lightning_intensity, c.stored) << c.line;
    }
}

}  // namespace
