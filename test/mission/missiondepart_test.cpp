// Departures stepped frame by frame, bay path masks of path restrictions,
// the arrival leader of docked groups, and a whole mission with a fighter
// wing, our carrier with a docked container, a bay departure and a warp-out.
#include "mission/ship_mission_fixture.h"

#include "ai/ai.h"
#include "io/timer.h"
#include "object/objectdock.h"
#include "sexp/sexp.h"

#include <vector>

namespace {

using shipmission::entry;
using shipmission::ShipMissionTest;
using shipmission::text;
using shipmission::wing;

class DepartureTest : public ShipMissionTest {
protected:
    // Steps one frame at a time with the departure check after each, until
    // the ship's AI mode becomes mode; the frame it did, or -1.
    int frames_until_mode(int objnum, int mode, int limit)
    {
        for (int f = 0; f < limit; f++) {
            world.step(1);
            mission_eval_departures();
            const ai_info *aip = world.ai_of(objnum);
            if (aip && aip->mode == mode) {
                return world.frame();
            }
        }
        return -1;
    }

    // Puts created ships into wing w as its present ships.
    void fill_wing(int w, const std::vector<const char *> &names)
    {
        Wings[w].present_count = (int)names.size();
        for (size_t k = 0; k < names.size(); k++) {
            const int objnum = create(names[k]);
            ASSERT_GE(objnum, 0);
            Wings[w].ships[k] = world.obj(objnum)->instance;
        }
    }
};

TEST_F(DepartureTest, TheCueThenTheDelayStartWarpingOut)
{
    entry late{"Late"};
    late.departure = "$Departure Location: Hyperspace\n+Departure delay: 3\n$Departure Cue: ( has-time-elapsed 2 )\n";
    entry prompt{"Prompt"};
    prompt.departure = "$Departure Location: Hyperspace\n$Departure Cue: ( has-time-elapsed 2 )\n";
    load(text(late) + text(prompt));
    const int l = create("Late");
    const int p = create("Prompt");

    // 30 frames a second: the cue holds from 2 s, the delay adds 3 s.
    const int prompt_frame = frames_until_mode(p, AI_MODE_WARP_OUT, 400);
    EXPECT_NEAR(prompt_frame, 60, 1);
    EXPECT_NE(world.ai_of(l)->mode, AI_MODE_WARP_OUT);
    const int late_frame = frames_until_mode(l, AI_MODE_WARP_OUT, 400);
    EXPECT_NEAR(late_frame, 150, 2);
}

TEST_F(DepartureTest, AWingLeavesTogetherOnce)
{
    wing beta{"Beta", "\"Beta 1\" \"Beta 2\""};
    beta.departure = "$Departure Location: Hyperspace\n$Departure Cue: ( has-time-elapsed 1 )\n";
    load(text(entry{"Beta 1"}) + text(entry{"Beta 2"}), text(beta));
    fill_wing(0, {"Beta 1", "Beta 2"});
    const int b1 = objnum_of("Beta 1");
    const int b2 = objnum_of("Beta 2");

    const int frame = frames_until_mode(b1, AI_MODE_WARP_OUT, 100);
    EXPECT_NEAR(frame, 30, 1);
    EXPECT_EQ(world.ai_of(b2)->mode, AI_MODE_WARP_OUT);
    EXPECT_TRUE(Wings[0].flags & WF_WING_DEPARTING);

    // Once departing, the wing is not sent again.
    world.ai_of(b2)->mode = AI_MODE_NONE;
    mission_eval_departures();
    EXPECT_EQ(world.ai_of(b2)->mode, AI_MODE_NONE);
}

TEST_F(DepartureTest, BayDeparturesUseTheCarriersBay)
{
    entry leaver{"Leaver", "Kestrel", "Friendly", "0, -300, 0"};
    leaver.departure = "$Departure Location: Docking Bay\n$Departure Anchor: Home\n$Departure Cue: ( true )\n";
    load(text(leaver) + text(entry{"Home", "Bastion"}));
    const int home = create("Home");
    const int objnum = create("Leaver");
    mission_eval_departures();
    const ai_info *aip = world.ai_of(objnum);
    EXPECT_EQ(aip->mode, AI_MODE_BAY_DEPART);
    EXPECT_EQ(aip->goal_obj, home);
    EXPECT_TRUE(ship_of(objnum)->flags & SHIP_DEPART_DOCKBAY);
    // Departing ships are left alone afterwards.
    world.ai_of(objnum)->mode = AI_MODE_NONE;
    mission_eval_departures();
    EXPECT_EQ(world.ai_of(objnum)->mode, AI_MODE_NONE);
}

TEST_F(DepartureTest, WithoutAUsableBayTheShipWarpsOut)
{
    // Leaver n departs through the bay of carrier n.
    struct fallback {
        const char *label;
        const char *carrier_class;
        void (*prepare)(DepartureTest *t, const char *carrier);
    };
    const fallback cases[] = {
        {"anchor not present", "Bastion", [](DepartureTest *, const char *) {}},
        {"anchor still waiting to arrive", "Bastion",
         [](DepartureTest *t, const char *carrier) {
             // A ship of the name exists, but the parse object still waits.
             t->create(carrier);
             parse_object *p = t->pobj(carrier);
             p->next = &Arrival_list;
             p->prev = &Arrival_list;
             Arrival_list.next = p;
             Arrival_list.prev = p;
         }},
        {"anchor dying", "Bastion",
         [](DepartureTest *t, const char *carrier) { t->ship_of(t->create(carrier))->flags |= SHIP_DYING; }},
        {"anchor departing", "Bastion",
         [](DepartureTest *t, const char *carrier) { t->ship_of(t->create(carrier))->flags |= SHIP_DEPART_WARP; }},
    };
    const int count = (int)(sizeof(cases) / sizeof(cases[0]));
    std::string objects;
    for (int n = 0; n < count; n++) {
        const std::string carrier = "Carrier " + std::to_string(n);
        entry leaver{"Leaver " + std::to_string(n)};
        leaver.departure = "$Departure Location: Docking Bay\n$Departure Anchor: " + carrier +
                           "\n$Departure Cue: ( true )\n";
        objects += text(leaver) + text(entry{carrier, cases[n].carrier_class, "Friendly",
                                             "0, 0, " + std::to_string(3000 * (n + 1))});
    }
    load(objects);
    for (int n = 0; n < count; n++) {
        SCOPED_TRACE(cases[n].label);
        cases[n].prepare(this, ("Carrier " + std::to_string(n)).c_str());
        const int objnum = create(("Leaver " + std::to_string(n)).c_str());
        EXPECT_EQ(mission_do_departure(world.obj(objnum)), 1);
        EXPECT_EQ(world.ai_of(objnum)->mode, AI_MODE_WARP_OUT);
        EXPECT_FALSE(ship_of(objnum)->flags & SHIP_DEPART_DOCKBAY);
        Arrival_list.next = Arrival_list.prev = &Arrival_list;
    }
}

TEST_F(DepartureTest, DestroyedBaysSendTheShipThroughWarpInstead)
{
    add_tender = true;
    entry leaver{"Leaver"};
    leaver.departure = "$Departure Location: Docking Bay\n$Departure Anchor: Tender 1\n$Departure Cue: ( true )\n";
    entry other{"Other", "Kestrel", "Friendly", "0, 0, 500"};
    other.departure = leaver.departure;
    load(text(leaver) + text(other) + text(entry{"Tender 1", "Tender", "Friendly", "0, 0, 3000"}));
    const int tender = create("Tender 1");
    ASSERT_GE(tender, 0);

    // With its bay working the tender takes the ship in.
    const int other_obj = create("Other");
    EXPECT_EQ(mission_do_departure(world.obj(other_obj)), 1);
    EXPECT_EQ(world.ai_of(other_obj)->mode, AI_MODE_BAY_DEPART);

    ship_subsys *bay = ship_find_subsys_by_name(ship_of(tender), "fighterbay01");
    ASSERT_NE(bay, nullptr);
    bay->current_hits = 0.0f;
    ASSERT_TRUE(ship_fighterbays_destroyed(ship_of(tender)));
    const int objnum = create("Leaver");
    EXPECT_EQ(mission_do_departure(world.obj(objnum)), 1);
    EXPECT_EQ(world.ai_of(objnum)->mode, AI_MODE_WARP_OUT);
    EXPECT_FALSE(ship_of(objnum)->flags & SHIP_DEPART_DOCKBAY);
}

TEST_F(DepartureTest, NoSubspaceDriveFailsAndIsTriedAgain)
{
    entry stuck{"Stuck"};
    stuck.departure = "$Departure Location: Hyperspace\n$Departure Cue: ( true )\n";
    stuck.tail = "+Flags2: ( \"no-subspace-drive\" )\n";
    load(text(stuck));
    const int objnum = create("Stuck");
    ship_of(objnum)->flags |= SHIP_DEPART_WARP;
    EXPECT_EQ(mission_do_departure(world.obj(objnum)), 0);
    EXPECT_EQ(world.ai_of(objnum)->mode, AI_MODE_NONE);
    EXPECT_FALSE(ship_of(objnum)->flags & (SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY));

    // Every later frame tries again while the cue holds.
    for (int f = 0; f < 3; f++) {
        world.ai_of(objnum)->mode = AI_MODE_CHASE;
        world.step(1);
        mission_eval_departures();
        EXPECT_EQ(world.ai_of(objnum)->mode, AI_MODE_NONE) << f;
    }
}

TEST_F(DepartureTest, ShipsThatCannotLeaveAreSkipped)
{
    struct skip {
        const char *label;
        uint flags;
        int disrupt;
    };
    const skip cases[] = {
        {"dying", SHIP_DYING, 0},
        {"warp broken", SHIP_WARP_BROKEN, 0},
        {"never warps", SHIP_WARP_NEVER, 0},
        {"disabled", SHIP_DISABLED, 0},
        {"engines disrupted", 0, 1},
    };
    std::string objects;
    for (const skip &c : cases) {
        entry e{c.label};
        e.departure = "$Departure Location: Hyperspace\n$Departure Cue: ( true )\n";
        objects += text(e);
    }
    load(objects);
    for (const skip &c : cases) {
        SCOPED_TRACE(c.label);
        const int objnum = create(c.label);
        ship *s = ship_of(objnum);
        s->flags |= c.flags;
        if (c.disrupt) {
            // What the ship's step records while its engines are disrupted.
            s->disrupted_types |= 1 << SUBSYSTEM_ENGINE;
        }
        world.ai_of(objnum)->mode = AI_MODE_CHASE;
    }
    mission_eval_departures();
    for (const skip &c : cases) {
        EXPECT_EQ(world.ai_of(objnum_of(c.label))->mode, AI_MODE_CHASE) << c.label;
    }
}

// ---------------------------------------------------------------- path masks

class PathMaskTest : public ShipMissionTest {};

TEST_F(PathMaskTest, SharedRecordsTakeTheFirstCarriersMask)
{
    entry a{"From A"};
    a.arrival = "$Arrival Location: Docking Bay\n$Arrival Anchor: Carrier A\n+Arrival Paths: ( \"$bay02\" )\n"
                "$Arrival Cue: ( false )\n";
    entry b{"From B"};
    b.arrival = "$Arrival Location: Docking Bay\n$Arrival Anchor: Carrier B\n+Arrival Paths: ( \"$bay02\" )\n"
                "$Arrival Cue: ( false )\n";
    entry some{"Some"};
    some.arrival = "$Arrival Location: Docking Bay\n$Arrival Anchor: Carrier A\n"
                   "+Arrival Paths: ( \"$bay01\" \"nowhere\" \"$BAY02\" )\n$Arrival Cue: ( false )\n";
    load(text(a) + text(b) + text(some) + text(entry{"Carrier A", "Bastion"}) + text(entry{"Carrier B", "Mallard"}));
    // The set-up after loading resolved every field in file order: the
    // shared record (the first one read) took A's mask first.
    const int record = 0;
    ASSERT_EQ(Path_restrictions[record].path_names[0], std::string("$bay02"));
    EXPECT_EQ(pobj("From A")->arrival_paths, 0x2);
    EXPECT_EQ(Path_restrictions[record].cached_mask, 0x2);
    // Carrier B has no bay paths, yet the shared record gives A's mask.
    EXPECT_EQ(pobj("From B")->arrival_paths, 0x2);

    // Names not on the model set no bit.
    EXPECT_EQ(pobj("Some")->arrival_paths, 0x3);

    // Resolving a resolved record again keeps its mask.
    int field = record;
    mission_resolve_path_mask(pobj("From B")->arrival_anchor, &field);
    EXPECT_EQ(field, 0x2);
}

TEST_F(PathMaskTest, NonShipAnchorsAndEmptyFieldsRestrictNothing)
{
    entry e{"Member"};
    e.arrival = "$Arrival Location: Docking Bay\n$Arrival Anchor: Home\n+Arrival Paths: ( \"$bay01\" )\n"
                "$Arrival Cue: ( false )\n";
    load(text(e) + text(entry{"Home", "Bastion"}) + text(entry{"Alpha 1"}), text(wing{"Alpha", "\"Alpha 1\""}));
    // The set-up resolved the member's field; the record is made
    // unresolved again for the anchors below.
    const int record = 0;
    Path_restrictions[record].cached_mask = PATH_MASK_NOT_COMPUTED;

    struct anchor_case {
        const char *label;
        int anchor;
    };
    const anchor_case cases[] = {
        {"a wing", mission_anchor_get_or_add("Alpha")},
        {"a special anchor", anchor_special_value("<any friendly>")},
        {"no anchor", -1},
        {"outside the table", MAX_ANCHOR_NAMES + 3},
    };
    for (const anchor_case &c : cases) {
        SCOPED_TRACE(c.label);
        int field = record;
        mission_resolve_path_mask(c.anchor, &field);
        EXPECT_EQ(field, 0);
        EXPECT_EQ(Path_restrictions[record].cached_mask, PATH_MASK_NOT_COMPUTED);
    }
    int none = -1;
    mission_resolve_path_mask(0, &none);
    EXPECT_EQ(none, 0);
    int bad = MAX_PATH_RESTRICTIONS + 1;
    mission_resolve_path_mask(0, &bad);
    EXPECT_EQ(bad, 0);

    // The record is still computed for a ship anchor later.
    int member = record;
    mission_resolve_path_mask(pobj("Member")->arrival_anchor, &member);
    EXPECT_EQ(member, 0x1);
}

// -------------------------------------------------------------- dock leaders

class DockLeaderTest : public ShipMissionTest {
protected:
    entry member(const char *name, const char *cls, const char *cue)
    {
        entry e{name, cls};
        e.arrival = std::string("$Arrival Location: Hyperspace\n$Arrival Cue: ") + cue + "\n";
        return e;
    }
};

TEST_F(DockLeaderTest, TheLargestShipTypeLeadsAndTheOthersNeverArrive)
{
    load(text(member("Fighter", "Kestrel", "( true )")) + text(member("Carrier", "Bastion", "( has-time-elapsed 5 )")));
    parse_object *fighter = pobj("Fighter");
    parse_object *carrier = pobj("Carrier");
    pdock_link(fighter, "cargo01", carrier, "dock01");
    ASSERT_GT(ship_class_get_type(carrier->ship_class), ship_class_get_type(fighter->ship_class));
    const int carrier_cue = carrier->arrival_cue;

    world.warnings().clear();
    EXPECT_EQ(mission_dock_group_choose_leader(fighter), carrier);
    EXPECT_TRUE(carrier->flags & P_SF_DOCK_LEADER);
    EXPECT_FALSE(fighter->flags & P_SF_DOCK_LEADER);
    EXPECT_EQ(carrier->arrival_cue, carrier_cue);
    EXPECT_EQ(fighter->arrival_cue, Sexp_locked_false);
    ASSERT_EQ(world.warnings().messages().size(), 1u);
    EXPECT_EQ(world.warnings().messages()[0], "There are multiple dock leaders in the docking group containing the "
                                              "leader Carrier!  Setting Carrier as the sole leader...\n");
}

TEST_F(DockLeaderTest, StickyFalseMembersAreNoCandidatesAndTiesGoToTheLast)
{
    load(text(member("Box", "Coffer", "( false )")) + text(member("First", "Kestrel", "( has-time-elapsed 1 )")) +
         text(member("Second", "Kestrel", "( has-time-elapsed 2 )")));
    parse_object *box = pobj("Box");
    parse_object *first = pobj("First");
    parse_object *second = pobj("Second");
    pdock_link(box, "cargo01", first, "a");
    pdock_link(box, "cargo01", second, "b");

    world.warnings().clear();
    parse_object *leader = mission_dock_group_choose_leader(box);
    ASSERT_NE(leader, nullptr);
    EXPECT_NE(leader, box);
    parse_object *loser = leader == first ? second : first;
    EXPECT_EQ(loser->arrival_cue, Sexp_locked_false);
    EXPECT_FALSE(loser->flags & P_SF_DOCK_LEADER);
    EXPECT_FALSE(box->flags & P_SF_DOCK_LEADER);
    // Two candidates: the second visited of the equal pair leads.
    dock_walk_info info;
    memset(&info, 0, sizeof(info));
    info.params.int_value = -1;
    static std::vector<parse_object *> visited;
    visited.clear();
    pdock_evaluate_tree(box, &info, [](parse_object *p, dock_walk_info *) { visited.push_back(p); });
    std::vector<parse_object *> fighters;
    for (parse_object *p : visited) {
        if (p != box) {
            fighters.push_back(p);
        }
    }
    ASSERT_EQ(fighters.size(), 2u);
    EXPECT_EQ(leader, fighters.back());
    EXPECT_EQ(world.warnings().messages().size(), 1u);
}

TEST_F(DockLeaderTest, AGroupWithoutCandidatesIsReported)
{
    load(text(member("Box", "Coffer", "( false )")) + text(member("Tug", "Kestrel", "( false )")));
    pdock_link(pobj("Box"), "cargo01", pobj("Tug"), "a");
    world.warnings().clear();
    EXPECT_EQ(mission_dock_group_choose_leader(pobj("Box")), nullptr);
    ASSERT_EQ(world.warnings().messages().size(), 1u);
    EXPECT_EQ(world.warnings().messages()[0],
              "No dock leaders found in the docking group containing Box.  The group will not appear in-mission!\n");
}

TEST_F(DockLeaderTest, WingMembersAreJudgedByTheirWingsCue)
{
    wing alpha{"Alpha", "\"Alpha 1\""};
    alpha.arrival = "$Arrival Location: Hyperspace\n$Arrival Cue: ( false )\n";
    load(text(member("Alpha 1", "Kestrel", "( true )")) + text(member("Box", "Coffer", "( true )")), text(alpha));
    pdock_link(pobj("Alpha 1"), "a", pobj("Box"), "cargo01");
    EXPECT_EQ(mission_dock_group_choose_leader(pobj("Alpha 1")), pobj("Box"));
    // Not a candidate: its own cue is kept.
    EXPECT_NE(pobj("Alpha 1")->arrival_cue, Sexp_locked_false);
}

// ------------------------------------------------------------- whole mission

TEST_F(DepartureTest, AMissionsShipsAppearDockAndLeaveAsTheFileSays)
{
    const std::string at_start = "$Arrival Location: Hyperspace\n$Arrival Cue: ( true )\n";
    entry home{"Home", "Bastion", "Friendly", "0, 0, 0"};
    home.arrival = at_start;
    home.tail = "+Docked With: Box\n$Docker Point: cargo01\n$Dockee Point: cargo01\n";
    entry box{"Box", "Coffer", "Friendly", "-80, 0, -40"};
    box.arrival = at_start;
    entry leaver{"Leaver", "Kestrel", "Friendly", "-10, -200, -100"};
    leaver.departure = "$Departure Location: Docking Bay\n$Departure Anchor: Home\n+Departure Paths: ( \"$bay01\" )\n"
                       "$Departure Cue: ( has-time-elapsed 2 )\n";
    entry jumper{"Jumper", "Heron", "Friendly", "500, 0, 800"};
    jumper.departure = "$Departure Location: Hyperspace\n$Departure Cue: ( has-time-elapsed 4 )\n";
    wing alpha{"Alpha", "\"Alpha 1\" \"Alpha 2\""};
    load(text(home) + text(box) + text(leaver) + text(jumper) + text(entry{"Alpha 1", "Kestrel", "Friendly", "0, 300, 900"}) +
             text(entry{"Alpha 2", "Kestrel", "Friendly", "40, 300, 900"}),
         text(alpha));

    // The set-up after loading resolved the path masks and brought the
    // docked pair in at the start, led by the capital ship; the others are
    // made here.
    EXPECT_TRUE(pobj("Home")->flags & P_SF_DOCK_LEADER);
    ASSERT_GE(objnum_of("Home"), 0);
    ASSERT_GE(objnum_of("Box"), 0);
    for (const char *name : {"Leaver", "Jumper"}) {
        ASSERT_GE(create(name), 0) << name;
    }
    fill_wing(0, {"Alpha 1", "Alpha 2"});

    const int home_obj = objnum_of("Home");
    const int box_obj = objnum_of("Box");
    EXPECT_TRUE(dock_check_docked_with(world.obj(home_obj), world.obj(box_obj)));
    EXPECT_FLOAT_EQ(world.obj(objnum_of("Alpha 2"))->pos.x, 40.0f);
    EXPECT_FLOAT_EQ(world.obj(objnum_of("Jumper"))->pos.z, 800.0f);
    EXPECT_EQ(ship_of(objnum_of("Alpha 1"))->wingnum, 0);
    EXPECT_EQ(ship_of(objnum_of("Leaver"))->departure_path_mask, 0x1);

    const int leaver_obj = objnum_of("Leaver");
    const int jumper_obj = objnum_of("Jumper");
    int left = -1;
    int jumped = -1;
    for (int f = 0; f < 200 && (left < 0 || jumped < 0); f++) {
        world.step(1);
        mission_eval_arrivals_departures();
        if (left < 0 && world.ai_of(leaver_obj)->mode == AI_MODE_BAY_DEPART) {
            left = world.frame();
        }
        if (jumped < 0 && world.ai_of(jumper_obj)->mode == AI_MODE_WARP_OUT) {
            jumped = world.frame();
        }
    }
    EXPECT_NEAR(left, 60, 1);
    EXPECT_NEAR(jumped, 120, 1);
    EXPECT_EQ(world.ai_of(leaver_obj)->submode_parm, 0);  // the only allowed bay path
    EXPECT_EQ(world.ai_of(leaver_obj)->goal_obj, home_obj);
    // The wing never had a departure cue that held.
    EXPECT_NE(world.ai_of(objnum_of("Alpha 1"))->mode, AI_MODE_WARP_OUT);
    EXPECT_TRUE(dock_check_docked_with(world.obj(home_obj), world.obj(box_obj)));
    // The world is cleared without deleting its objects: their dock links go first.
    dock_unlink_objects(world.obj(home_obj), world.obj(box_obj));
}

}  // namespace
