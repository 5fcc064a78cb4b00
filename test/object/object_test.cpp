// The object table: signatures, slot reuse, reclaiming, deletion and ghosts,
// merging, flag changes, shields, teams and the console switches.

#include "globalincs/gamemode.h"
#include "support/object_world.h"
#include "support/test_util.h"

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "jumpnode/jumpnode.h"
#include "object/collide_internal.h"
#include "object/objcollide.h"
#include "object/object_internal.h"

#include <cstring>

using testutil::run_in_child;

namespace {

// Gives these tests their own suite name; the setup and helpers such as make and make_ship come
// from ObjectWorld.
class ObjectTable : public ObjectWorld {};

// Follows the next links from the head and returns the table index of each object in link order.
// The head is only the end marker and is never reported, so an empty ring, whose head points to
// itself, gives an empty vector. The links must lead back to the head or the loop does not end.
std::vector<int> ring_members(object *head)
{
    std::vector<int> out;
    for (object *o = head->next; o != head; o = o->next) {
        out.push_back(OBJ_INDEX(o));
    }
    return out;
}


// Joins rows 0 to Console_text_row, the last one included, with a newline between rows and none at
// the end. A search string can therefore span two rows, as the help text check below needs.
std::string console_output()
{
    std::string out;
    for (int r = 0; r <= Console_text_row; r++) {
        out += Console_text[r];
        if (r < Console_text_row) {
            out += "\n";
        }
    }
    return out;
}

}  // namespace

TEST_F(ObjectTable, InitLeavesEveryFreeSlotInIndexOrderWithItsOwnSignature)
{
    EXPECT_EQ(obj_count, 0);
    // An empty table and a table holding only slot 0 both report a highest index of 0, so
    // obj_count is what tells them apart.
    EXPECT_EQ(obj_highest_index, 0);
    EXPECT_EQ(obj_next_signature, 1);
    EXPECT_EQ(obj_next_ship_signature, 300000);
    const std::vector<int> free_slots = ring_members(&obj_free_list);
    // A fatal check, because the loop below indexes free_slots up to 999 and a shorter ring would
    // be read past its end.
    ASSERT_EQ(free_slots.size(), 1000u);
    for (int i = 0; i < 1000; i++) {
        EXPECT_EQ(free_slots[i], i);
        // Slots that have never been used carry the signatures 100 to 1099, one per index;
        // creation replaces them with a value from a counter.
        EXPECT_EQ(obj_array[i].signature, 100 + i);
        EXPECT_EQ(obj_array[i].type, OBJ_NONE);
        EXPECT_EQ(obj_array[i].objsnd_num[0], -1);
        EXPECT_EQ(obj_array[i].objsnd_num[31], -1);
    }
    EXPECT_TRUE(ring_members(&obj_used_list).empty());
    EXPECT_TRUE(ring_members(&obj_create_list).empty());
}

TEST_F(ObjectTable, SignaturesComeFromTheGeneralAndTheShipCounters)
{
    struct Case {
        int type;
        int objnum;
        int signature;
    };
    // The types alternate so that the two counters have to stay independent. Weapon, fireball and
    // debris draw 1, 2 and 3, while the ships between them draw 300000, 300001 and 300002. Slot
    // numbers follow neither counter and simply run from 0 to 5.
    const Case cases[] = {
        {OBJ_WEAPON, 0, 1},      {OBJ_SHIP, 1, 300000},   {OBJ_FIREBALL, 2, 2},
        {OBJ_SHIP, 3, 300001},   {OBJ_DEBRIS, 4, 3},      {OBJ_SHIP, 5, 300002},
    };
    for (const Case &c : cases) {
        const int objnum = obj_create(c.type, -1, 0, nullptr, nullptr, 1.0f, 0);
        EXPECT_EQ(objnum, c.objnum);
        EXPECT_EQ(obj_array[objnum].signature, c.signature) << "object " << objnum;
    }
    EXPECT_EQ(obj_count, 6);
    EXPECT_EQ(obj_highest_index, 5);
}

TEST_F(ObjectTable, CountersWrapPastZeroToTheirStarts)
{
    // An object gets the counter's value before the counter moves on. Starting from -1, the first
    // object takes -1, the step would reach 0, and the counter goes to its start instead: -1 then
    // 1 for weapons, -1 then 300000 for ships. Zero is skipped because a deleted slot carries
    // signature 0.
    obj_next_signature = -1;
    obj_next_ship_signature = -1;
    const int a = obj_create(OBJ_WEAPON, -1, 0, nullptr, nullptr, 1.0f, 0);
    const int b = obj_create(OBJ_WEAPON, -1, 0, nullptr, nullptr, 1.0f, 0);
    const int s1 = obj_create(OBJ_SHIP, -1, 0, nullptr, nullptr, 1.0f, 0);
    const int s2 = obj_create(OBJ_SHIP, -1, 0, nullptr, nullptr, 1.0f, 0);
    EXPECT_EQ(obj_array[a].signature, -1);
    EXPECT_EQ(obj_array[b].signature, 1);
    EXPECT_EQ(obj_array[s1].signature, -1);
    EXPECT_EQ(obj_array[s2].signature, 300000);
}

TEST_F(ObjectTable, ParentSignatureAndTypeAreTakenAtCreation)
{
    const int ship = obj_create(OBJ_SHIP, -1, 0, nullptr, nullptr, 1.0f, 0);
    // Without a parent the index stays -1, but the signature and type fields are filled from the
    // object itself, so they still hold usable values.
    EXPECT_EQ(obj_array[ship].parent, -1);
    EXPECT_EQ(obj_array[ship].parent_sig, obj_array[ship].signature);
    EXPECT_EQ(obj_array[ship].parent_type, OBJ_SHIP);

    const int shot = obj_create(OBJ_WEAPON, ship, 0, nullptr, nullptr, 1.0f, 0);
    EXPECT_EQ(obj_array[shot].parent, ship);
    EXPECT_EQ(obj_array[shot].parent_sig, 300000);
    EXPECT_EQ(obj_array[shot].parent_type, OBJ_SHIP);

    // The parent dies and its slot is reused: the shot still knows its
    // parent's old signature, so the owner can tell the two apart.
    obj_delete(ship);
    // Deletion sets the slot's signature to 0, so it no longer equals the 300000 stored in the
    // shot. The parent index alone would not show the change, since the number itself stays the
    // same.
    EXPECT_NE(obj_array[shot].parent_sig, obj_array[ship].signature);
}

TEST_F(ObjectTable, CreationSetsFlagsOrientationPositionAndDefaults)
{
    const vec3d where = {1.0f, 2.0f, 3.0f};
    matrix turned;
    const angles a = {0.3f, 0.2f, 0.1f};
    matrix_from_angles(&turned, &a);
    const int n = obj_create(OBJ_WEAPON, -1, 7, &turned, &where, 4.5f, OBJ_FLAG_INVULNERABLE | OBJ_FLAG_RENDERS);
    object *o = &obj_array[n];
    // The flags do not come back as passed in. The invulnerable bit is dropped at creation, and
    // the not-in-collision bit is added because the object waits on the create list until the next
    // merge.
    EXPECT_EQ(o->flags, (uint)(OBJ_FLAG_RENDERS | OBJ_FLAG_NOT_IN_COLL));
    EXPECT_EQ(o->instance, 7);
    EXPECT_EQ(o->radius, 4.5f);
    EXPECT_EQ(o->pos.z, 3.0f);
    EXPECT_EQ(o->last_pos.y, 2.0f);
    EXPECT_EQ(o->orient.fvec.x, turned.fvec.x);
    EXPECT_EQ(o->last_orient.rvec.z, turned.rvec.z);
    EXPECT_EQ(o->phys_info.mass, 10.0f);
    EXPECT_EQ(o->objsnd_num[5], -1);
    EXPECT_EQ(o->net_signature, 0);
    EXPECT_EQ(o->dock_list, nullptr);
    // A new object sits on the create ring, not on the used ring, until obj_merge_created_list
    // moves it.
    EXPECT_EQ(ring_members(&obj_create_list), std::vector<int>{n});

    // Without a position the slot keeps the one it held; without an
    // orientation the object faces along +z.
    obj_delete(n);
    // Object n held slot 0, so deleting it puts that slot behind 1 to 999 in the free ring. These
    // 999 creations use up all the others and leave slot 0 at the front.
    for (int i = 0; i < 999; i++) {
        obj_create(OBJ_WAYPOINT, -1, 0, nullptr, &vmd_zero_vector, 1.0f, 0);
    }
    obj_delete(999);
    // Puts a known position into the free slot. The creation below passes no position, so it must
    // leave pos as it is and give last_pos the same value.
    obj_array[n].pos = where;
    // Only slot 0 and 999 are free now, in that order.
    const int again = obj_create(OBJ_WAYPOINT, -1, 0, nullptr, nullptr, 1.0f, 0);
    EXPECT_EQ(again, n);
    EXPECT_EQ(obj_array[again].pos.x, 1.0f);
    EXPECT_EQ(obj_array[again].last_pos.z, 3.0f);
    EXPECT_EQ(obj_array[again].orient.fvec.z, 1.0f);
}

TEST_F(ObjectTable, FreedNumberIsReusedOnlyAfterEveryEarlierFreeSlot)
{
    for (int i = 0; i < 3; i++) {
        obj_create(OBJ_WAYPOINT, -1, 0, nullptr, nullptr, 1.0f, 0);
    }
    // Creation takes the front of the free ring and deletion appends to its back. With 0, 1 and 2
    // in use and 1 freed again, the ring reads 3, 4 and so on to 999, then 1.
    obj_delete(1);
    EXPECT_EQ(obj_count, 2);
    // Slots 3 .. 999 were free before 1.
    for (int expected = 3; expected < 1000; expected++) {
        ASSERT_EQ(obj_create(OBJ_WAYPOINT, -1, 0, nullptr, nullptr, 1.0f, 0), expected);
    }
    EXPECT_EQ(obj_create(OBJ_WAYPOINT, -1, 0, nullptr, nullptr, 1.0f, 0), 1);
    // The two objects left after the deletion, the 997 from the loop and the reused slot 1 add up
    // to 1000.
    EXPECT_EQ(obj_count, 1000);
    EXPECT_EQ(obj_peak_count, 1000);
    // The table is full and nothing can be reclaimed from waypoints.
    EXPECT_EQ(obj_create(OBJ_WAYPOINT, -1, 0, nullptr, nullptr, 1.0f, 0), -1);
    EXPECT_EQ(obj_count, 1000);
}

TEST_F(ObjectTable, FromNineHundredNinetyObjectsCreationFlagsDisposablesInOrder)
{
    // Ring order: two weapons, a lasting fireball (a warp hole) and a
    // perishable one (a medium explosion), two expiring debris pieces, a
    // lasting one, then waypoints.
    Fireballs[0].type = FIREBALL_WARP;
    Fireballs[1].type = FIREBALL_EXPLOSION_MEDIUM;
    // The order of these calls matters, because candidates are judged by their place in the used
    // ring as well as by type. The second argument is the instance, which links each object to the
    // Fireballs or Debris_pieces record set up here.
    const int w0 = make(OBJ_WEAPON, 0);
    const int w1 = make(OBJ_WEAPON, 1);
    const int f_lasting = make(OBJ_FIREBALL, 0);
    const int f_perish = make(OBJ_FIREBALL, 1);
    const int d0 = make(OBJ_DEBRIS, 0);
    const int d1 = make(OBJ_DEBRIS, 1);
    const int d_lasting = make(OBJ_DEBRIS, 2);
    Debris_pieces[0].flags = DEBRIS_USED | DEBRIS_EXPIRE;
    Debris_pieces[1].flags = DEBRIS_USED | DEBRIS_EXPIRE;
    Debris_pieces[2].flags = DEBRIS_USED;
    // Seven objects exist so far. Waypoints make up the rest because they are never candidates for
    // reclaiming, which leaves the seven as the only possible choices.
    while (obj_count < 995) {
        make(OBJ_WAYPOINT);
    }

    // 996 would remain in use; five must go: two debris, one fireball, then
    // (the collision code freeing no weapon slot) two weapons.
    const int n = obj_create(OBJ_WAYPOINT, -1, 0, nullptr, nullptr, 1.0f, 0);
    // With 995 slots taken, five are still free, so the creation itself succeeds whatever gets
    // flagged.
    EXPECT_GE(n, 0);
    // Reclaiming only marks an object and does not free its slot at once, so the entries can still
    // be inspected by their old numbers.
    auto dead = [](int objnum) { return (obj_array[objnum].flags & OBJ_FLAG_SHOULD_BE_DEAD) != 0; };
    EXPECT_TRUE(dead(d0));
    EXPECT_TRUE(dead(d1));
    // This piece has DEBRIS_USED but not DEBRIS_EXPIRE, and the missing bit is what keeps it.
    EXPECT_FALSE(dead(d_lasting));
    EXPECT_TRUE(dead(f_perish));
    EXPECT_FALSE(dead(f_lasting));
    EXPECT_TRUE(dead(w0));
    EXPECT_TRUE(dead(w1));

    // Objects already flagged count as free; with 997 in use two more would
    // have to go, but only lasting debris and fireballs are left.
    obj_create(OBJ_WAYPOINT, -1, 0, nullptr, nullptr, 1.0f, 0);
    EXPECT_FALSE(dead(d_lasting));
    EXPECT_FALSE(dead(f_lasting));
}

TEST_F(ObjectTable, ReclaimStopsBeforeWeaponsWhenDebrisAndFireballsSuffice)
{
    // Medium explosions may always go.
    const int w = make(OBJ_WEAPON, 0);
    // Exactly as many perishable fireballs are made as have to go, five, so a reclaim that went on
    // to the weapons would show up as a flag on w.
    for (int i = 0; i < 5; i++) {
        make(OBJ_FIREBALL, i);
        Fireballs[i].type = FIREBALL_EXPLOSION_MEDIUM;
    }
    while (obj_count < 995) {
        make(OBJ_WAYPOINT);
    }
    obj_create(OBJ_WAYPOINT, -1, 0, nullptr, nullptr, 1.0f, 0);
    int flagged = 0;
    // Walks the used ring only. The waypoint just created is still on the create ring and is not
    // looked at.
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        flagged += (o->flags & OBJ_FLAG_SHOULD_BE_DEAD) ? 1 : 0;
    }
    EXPECT_EQ(flagged, 5);
    EXPECT_FALSE(obj_array[w].flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

TEST_F(ObjectTable, DeletionCallsTheTypesOwnerAndAppendsTheSlotToTheFreeRing)
{
    const int ship = make_ship(3);
    Ships[3].ship_class = 0;
    const int shot = make(OBJ_WEAPON, 0);
    // The weapon record and the weapon count are filled in by hand so that deletion has something
    // visible to undo: objnum returns to -1 and Num_weapons drops from 1 to 0.
    Weapons[0].objnum = shot;
    Weapons[0].weapon_info_index = 0;
    Num_weapons = 1;
    const int point = make(OBJ_WAYPOINT);

    // The owners free their records: the weapon slot and the ship slot.
    obj_delete(shot);
    EXPECT_EQ(Weapons[0].objnum, -1);
    EXPECT_EQ(Num_weapons, 0);
    obj_delete(ship);
    EXPECT_EQ(Ships[3].objnum, -1);
    obj_delete(point);
    EXPECT_EQ(obj_count, 0);
    EXPECT_EQ(obj_array[ship].type, OBJ_NONE);
    // A deleted slot is left with signature 0, unlike a slot that was never used, which has 100
    // plus its index.
    EXPECT_EQ(obj_array[ship].signature, 0);
    const std::vector<int> free_slots = ring_members(&obj_free_list);
    ASSERT_EQ(free_slots.size(), 1000u);
    // Three objects leave 997 free slots, at places 0 to 996 of the ring, so the freed ones follow
    // at 997 to 999. The ship has slot 0 and the shot slot 1, yet the shot comes first: the order
    // is that of deletion, not of index.
    EXPECT_EQ(free_slots[997], shot);
    EXPECT_EQ(free_slots[998], ship);
    EXPECT_EQ(free_slots[999], point);
}

TEST_F(ObjectTable, DeletingPairedObjectRemovesItsPairsFirst)
{
    const int a = make_ship(0);
    const int b = make_ship(1);
    const int c = make_ship(2);
    // Three ships form three couples, so each ship starts out in two of them.
    ASSERT_EQ(obj_array[a].num_pairs, 2);
    obj_delete(a);
    // Of the couples (a, b), (a, c) and (b, c) only the last is left. The counts of b and c must
    // drop from 2 to 1 with it, or they would no longer match the pair list.
    EXPECT_EQ(obj_live_couples(), (std::vector<std::pair<int, int>>{{b, c}}));
    EXPECT_EQ(obj_array[b].num_pairs, 1);
    EXPECT_EQ(obj_array[c].num_pairs, 1);
}

TEST_F(ObjectTable, DeletingThePlayersShipLeavesAGhost)
{
    const int n = make_ship(0);
    Ships[0].ship_class = 0;
    // Builds a ring of one node on Ship_obj_list. The node is a local variable, so the list must
    // not point to it once the test returns; the deletion below takes it out.
    ship_obj node = {};
    node.objnum = n;
    node.flags = 1;
    node.next = &Ship_obj_list;
    node.prev = &Ship_obj_list;
    Ship_obj_list.next = &node;
    Ship_obj_list.prev = &node;
    player_obj = &obj_array[n];
    player_obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    // Mass and velocity get values unlike the defaults of 10 and 0, so that the physics reset done
    // when the ship turns into a ghost can be seen.
    player_obj->phys_info.mass = 55.0f;
    player_obj->phys_info.vel.z = 80.0f;

    obj_delete(n);
    EXPECT_EQ(player_obj->type, OBJ_GHOST);
    EXPECT_FALSE(player_obj->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_EQ(player_obj->phys_info.mass, 10.0f);
    EXPECT_EQ(player_obj->phys_info.vel.z, 0.0f);
    // A ghost still occupies its slot, so the object count does not drop.
    EXPECT_EQ(obj_count, 1);
    EXPECT_EQ(Ship_obj_list.next, &Ship_obj_list);
    EXPECT_EQ(node.flags, 0);
    EXPECT_EQ(Ships[0].objnum, n);  // the ship record stays

    // Outside any game mode a ghost cannot be deleted.
    player_obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    // The request is refused, but the mark is cleared all the same, so the ghost is not left
    // flagged as dead.
    obj_delete(n);
    EXPECT_EQ(obj_array[n].type, OBJ_GHOST);
    EXPECT_FALSE(obj_array[n].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_EQ(obj_count, 1);

    // Once a game mode is set, the same call that was refused above frees the slot.
    game_mode = GM_NORMAL;
    obj_delete(n);
    EXPECT_EQ(obj_array[n].type, OBJ_NONE);
    EXPECT_EQ(obj_count, 0);
}

TEST_F(ObjectTable, DeletingTheHighestObjectLowersTheHighestIndexPastFreeSlots)
{
    for (int i = 0; i < 6; i++) {
        make(OBJ_WAYPOINT);
    }
    // Freeing a slot below the highest one does not move the index. When 5 goes as well, the index
    // steps down past the free slots 4 and 3 and stops at 2.
    obj_delete(3);
    obj_delete(4);
    EXPECT_EQ(obj_highest_index, 5);
    obj_delete(5);
    EXPECT_EQ(obj_highest_index, 2);
    obj_delete(0);
    obj_delete(1);
    obj_delete(2);
    // With no object left the index comes to rest at 0 and does not become -1.
    EXPECT_EQ(obj_highest_index, 0);
    EXPECT_GE(obj_highest_ever_index, 5);  // kept over the whole run
}

TEST_F(ObjectTable, DeletingAnUnhandledTypeIsFatal)
{
    // The last value, 16, lies one past the final entry in the type name table, so an unknown
    // number has to fail in the same way as a known type without a delete handler.
    for (int type : {OBJ_CMEASURE, OBJ_WING, 16}) {
        // The fatal error ends the process, so each case runs in a child, which sets up its own
        // object table and hands back its exit status and error output.
        auto r = run_in_child([type] {
            obj_init();
            const int n = obj_create(type, -1, 0, nullptr, nullptr, 1.0f, 0);
            obj_delete(n);
        });
        EXPECT_EQ(r.exit_status, 1) << type;
        const std::string expected = "Unhandled object type " + std::to_string(type) +
                                     " in obj_delete_all_that_should_be_dead";
        // Searches for the message inside the error output, so other text around it does no harm.
        EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    }
}

TEST_F(ObjectTable, MergeAddsPairsAgainstTheUsedRingInCreationOrder)
{
    const int a = make_ship(0);
    // Calling obj_create directly leaves b and c on the create ring. Ship a came through make_ship
    // and is already merged, so the used ring holds only a.
    const int b = obj_create(OBJ_SHIP, -1, 1, nullptr, nullptr, 1.0f, OBJ_FLAG_COLLIDES);
    const int c = obj_create(OBJ_SHIP, -1, 2, nullptr, nullptr, 1.0f, OBJ_FLAG_COLLIDES);
    EXPECT_EQ(ring_members(&obj_used_list), std::vector<int>{a});
    EXPECT_TRUE(obj_live_couples().empty());
    // Each created object is paired with what is on the used ring and then joins it. So b meets a,
    // and c meets both a and b, which gives three couples with none met twice.
    obj_merge_created_list();
    // Each couple once, each due at once.
    EXPECT_EQ(obj_live_couples(), (std::vector<std::pair<int, int>>{{a, b}, {a, c}, {b, c}}));
    // Unlike the object rings, the pair list ends in null; the walk starts behind its head entry.
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        EXPECT_TRUE(timestamp_passed(p->next_check_time));
    }
    EXPECT_EQ(ring_members(&obj_used_list), (std::vector<int>{a, b, c}));
    EXPECT_TRUE(ring_members(&obj_create_list).empty());
    EXPECT_FALSE(obj_array[b].flags & OBJ_FLAG_NOT_IN_COLL);
}

TEST_F(ObjectTable, CollidesBitChangesRemoveAndAddPairs)
{
    const int a = make(OBJ_SHIP, 0, OBJ_FLAG_COLLIDES);
    const int b = make(OBJ_SHIP, 1, OBJ_FLAG_COLLIDES);
    object *o = &obj_array[a];
    ASSERT_EQ(obj_live_couples(), (std::vector<std::pair<int, int>>{{a, b}}));

    // The call replaces the whole flag word, so leaving out the collides bit switches it off. The
    // pair goes at once, and the not-in-collision bit is added although the caller did not pass
    // it.
    obj_set_flags(o, OBJ_FLAG_RENDERS);
    EXPECT_TRUE(obj_live_couples().empty());
    EXPECT_EQ(o->num_pairs, 0);
    EXPECT_EQ(o->flags, (uint)(OBJ_FLAG_RENDERS | OBJ_FLAG_NOT_IN_COLL));

    // Switching the bit back on pairs the object again straight away, without waiting for a merge,
    // and drops the not-in-collision bit.
    obj_set_flags(o, OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES);
    EXPECT_EQ(obj_live_couples(), (std::vector<std::pair<int, int>>{{a, b}}));
    EXPECT_EQ(o->flags, (uint)(OBJ_FLAG_RENDERS | OBJ_FLAG_COLLIDES));

    // A change that leaves the collides bit alone touches no pair.
    obj_set_flags(o, OBJ_FLAG_COLLIDES | OBJ_FLAG_PROTECTED);
    EXPECT_EQ(obj_live_couples(), (std::vector<std::pair<int, int>>{{a, b}}));
    EXPECT_EQ(o->flags, (uint)(OBJ_FLAG_COLLIDES | OBJ_FLAG_PROTECTED));
}

TEST_F(ObjectTable, MultiplayerServerRefusesNewPlayerMarksOnUnsuitableObjects)
{
    net_player server = {};
    // The server role comes from this flag on the local player together with the multiplayer game
    // mode.
    server.flags = NPF_SERVER;
    local_net_player = &server;
    game_mode = GM_MULTIPLAYER;

    const int watcher = make(OBJ_OBSERVER);
    const int lone_ship = make_ship(2);
    // The old flags are combined with the new one because the call stores the whole word; passing
    // only the new bit would clear the rest.
    obj_set_flags(&obj_array[watcher], obj_array[watcher].flags | OBJ_FLAG_COULD_BE_PLAYER);
    obj_set_flags(&obj_array[lone_ship], obj_array[lone_ship].flags | OBJ_FLAG_COULD_BE_PLAYER);
    EXPECT_FALSE(obj_array[watcher].flags & OBJ_FLAG_COULD_BE_PLAYER);
    EXPECT_FALSE(obj_array[lone_ship].flags & OBJ_FLAG_COULD_BE_PLAYER);

    // A client stores whatever it is given.
    server.flags = 0;
    // The same request on the same observer now succeeds; only the server flag has changed.
    obj_set_flags(&obj_array[watcher], obj_array[watcher].flags | OBJ_FLAG_COULD_BE_PLAYER);
    EXPECT_TRUE(obj_array[watcher].flags & OBJ_FLAG_COULD_BE_PLAYER);
}

TEST_F(ObjectTable, RebuildOffersEveryCoupleOnce)
{
    const int a = make_ship(0);
    const int b = make_ship(1);
    const int c = make_ship(2);
    // All three couples already exist here. Ending with exactly three, and with a in two pairs and
    // not four, shows that the rebuild replaces the old pairs and does not add to them.
    obj_rebuild_all_pairs();
    EXPECT_EQ(obj_live_couples(), (std::vector<std::pair<int, int>>{{a, b}, {a, c}, {b, c}}));
    EXPECT_EQ(obj_array[a].num_pairs, 2);
    EXPECT_FALSE(obj_array[0].flags & OBJ_FLAG_NOT_IN_COLL);
}

TEST_F(ObjectTable, SmartShieldsFillTheWeakestQuadrantsFirst)
{
    ai_profile smart = {};
    smart.flags = AIPF_SMART_SHIELD_MANAGEMENT;
    Mission_info.ai_profile = &smart;
    const int n = make_ship(0);
    Ships[0].ship_max_shield_strength = 160.0f;  // quadrant maximum 40
    object *o = &obj_array[n];

    struct Case {
        float before[4];
        float delta;
        float after[4];
    };
    // In the first case 30 lifts 10 to 40. In the second, 15 of the 40 fill both weak quadrants
    // and the rest is lost. In the third, 10 of the 12 fill the weakest and 2 go to the next, 35
    // to 37. In the fourth, equal quadrants are settled by the lower index. Zero and negative
    // amounts change nothing in this mode.
    const Case cases[] = {
        {{10, 40, 40, 40}, 30, {40, 40, 40, 40}},
        {{30, 35, 40, 40}, 40, {40, 40, 40, 40}},
        {{30, 35, 40, 40}, 12, {40, 37, 40, 40}},
        {{20, 20, 40, 40}, 5, {25, 20, 40, 40}},
        {{10, 10, 10, 10}, -5, {10, 10, 10, 10}},
        {{10, 10, 10, 10}, 0, {10, 10, 10, 10}},
    };
    for (const Case &c : cases) {
        // Each case starts from its own quadrants, so no result depends on the case before it.
        memcpy(o->shield_quadrant, c.before, sizeof(c.before));
        obj_add_shield_strength(o, c.delta);
        for (int q = 0; q < 4; q++) {
            EXPECT_FLOAT_EQ(o->shield_quadrant[q], c.after[q]) << "delta " << c.delta << " quadrant " << q;
        }
    }
}

TEST_F(ObjectTable, PlainShieldsSpreadTheChangeAndStayWithinBounds)
{
    const int n = make_ship(0);
    Ships[0].ship_max_shield_strength = 400.0f;
    object *o = &obj_array[n];

    obj_set_shield_strength(o, 400.0f);
    EXPECT_FLOAT_EQ(obj_get_shield_strength(o), 400.0f);
    EXPECT_FLOAT_EQ(obj_get_shield_fraction(o), 1.0f);
    // Without the smart flag a negative change does count: -400 takes 100 from each of the four
    // quadrants and leaves them all at 0.
    obj_add_shield_strength(o, -400.0f);
    for (float q : o->shield_quadrant) {
        EXPECT_EQ(q, 0.0f);
    }
    // The quadrants are already empty, so a further loss must stop at 0 and not go negative.
    obj_add_shield_strength(o, -40.0f);
    EXPECT_EQ(o->shield_quadrant[2], 0.0f);
    // Far more than fits is added, and each quadrant stops at its maximum of 100, for a total of
    // 400.
    obj_add_shield_strength(o, 1000.0f);
    EXPECT_FLOAT_EQ(obj_get_shield_strength(o), 400.0f);

    // The quadrants still hold 400 in all; the flag alone makes both queries report 0.
    o->flags |= OBJ_FLAG_NO_SHIELDS;
    EXPECT_EQ(obj_get_shield_strength(o), 0.0f);
    EXPECT_EQ(obj_get_shield_fraction(o), 0.0f);
}

TEST_F(ObjectTable, ShieldAndHullFractionsOfShipsOnly)
{
    const int s = make_ship(1);
    const int w = make(OBJ_WEAPON, 0);
    Ships[1].ship_max_shield_strength = 0.0f;
    Ships[1].ship_max_hull_strength = 200.0f;
    obj_array[s].hull_strength = 50.0f;
    // The shield holds 20 while its maximum is 0. The fraction must come out as 0 and not as a
    // division by zero.
    obj_set_shield_strength(&obj_array[s], 20.0f);

    EXPECT_EQ(obj_get_max_shield_quad(&obj_array[s]), 0.0f);
    EXPECT_EQ(obj_get_shield_fraction(&obj_array[s]), 0.0f);
    // The hull holds 50 of 200, which gives 0.25.
    EXPECT_FLOAT_EQ(obj_get_hull_fraction(&obj_array[s]), 0.25f);
    // A hull below zero counts as empty, so the fraction does not go negative.
    obj_array[s].hull_strength = -1.0f;
    EXPECT_EQ(obj_get_hull_fraction(&obj_array[s]), 0.0f);
    // A maximum of 0 gives 0 even though some hull strength is left, again without a division.
    Ships[1].ship_max_hull_strength = 0.0f;
    obj_array[s].hull_strength = 10.0f;
    EXPECT_EQ(obj_get_hull_fraction(&obj_array[s]), 0.0f);

    // A weapon has no ship record to take a maximum from, so both queries answer 0.
    EXPECT_EQ(obj_get_max_shield_quad(&obj_array[w]), 0.0f);
    EXPECT_EQ(obj_get_shield_fraction(&obj_array[w]), 0.0f);
}

TEST_F(ObjectTable, TeamsComeFromEachTypesOwnRecord)
{
    // The instances 4, 9 and 5 differ from the object numbers 0, 1 and 2, so a lookup that used
    // the object number by mistake would read the wrong record.
    const int s = make_ship(4);
    Ships[4].team = 2;
    const int w = make(OBJ_WEAPON, 9);
    Weapons[9].team = 3;
    const int d = make(OBJ_DEBRIS, 5);
    Debris_pieces[5].team = 1;
    const int a = make(OBJ_ASTEROID, 0);
    // An asteroid's team is that of the whole field, not of a record of its own.
    Asteroid_field.team = 4;
    const int j = make(OBJ_JUMP_NODE);
    const int f = make(OBJ_FIREBALL, 0);

    EXPECT_EQ(obj_team(&obj_array[s]), 2);
    EXPECT_EQ(obj_team(&obj_array[w]), 3);
    EXPECT_EQ(obj_team(&obj_array[d]), 1);
    EXPECT_EQ(obj_team(&obj_array[a]), 4);
    EXPECT_EQ(obj_team(&obj_array[j]), -1);  // no player ship yet
    // A jump node takes the team of the player's ship, so its answer changes from -1 to 2 as soon
    // as that ship is known.
    Player_ship = &Ships[4];
    EXPECT_EQ(obj_team(&obj_array[j]), 2);
    EXPECT_EQ(obj_team(&obj_array[f]), -1);
}

TEST_F(ObjectTable, AFixedVelocityMovesTheObject)
{
    const int other = make(OBJ_WAYPOINT);
    object *o = &obj_array[other];
    o->phys_info.flags |= PF_FIXED_VEL;
    o->phys_info.fixed_vel = {0.0f, 0.0f, 33.0f};
    // Half a second at 33 along z moves the object by 16.5. The velocity reads the full 33 after a
    // single step, so it is taken over whole and does not build up.
    physics_sim(&o->pos, &o->orient, &o->phys_info, 0.5f);
    EXPECT_FLOAT_EQ(o->pos.z, 16.5f);
    EXPECT_FLOAT_EQ(o->phys_info.vel.z, 33.0f);
}

TEST_F(ObjectTable, TypeNamesCoverEveryTypeIncludingBeams)
{
    // The place of a name in this table is its type number, so the order matters as much as the
    // spelling.
    const char *expected[MAX_OBJECT_TYPES] = {"None",  "Ship",     "Weapon",    "Fireball", "Start",    "Waypoint",
                                              "Debris", "Countermeasure", "Ghost", "Point",   "Shockwave", "Wing",
                                              "Observer", "Asteroid", "Jump Node", "Beam"};
    for (int t = 0; t < MAX_OBJECT_TYPES; t++) {
        // Stops the test at a missing name, before the null pointer reaches the string comparison.
        ASSERT_NE(obj_type_names[t], nullptr) << t;
        EXPECT_STREQ(obj_type_names[t], expected[t]);
    }
}

TEST_F(ObjectTable, ConsoleSwitchesTakeABooleanOrToggle)
{
    console_text_clear();
    console_run_line("collisions off");
    EXPECT_EQ(Collisions_enabled, 0);
    // Without an argument the command flips the current value, here from 0 to 1.
    console_run_line("collisions");
    EXPECT_EQ(Collisions_enabled, 1);
    console_run_line("arc_light false");
    EXPECT_EQ(Arc_light, 0);
    console_run_line("arc_light on");
    EXPECT_EQ(Arc_light, 1);

    // Clears the earlier output so that the searches below can only find text from the command
    // just run.
    console_text_clear();
    console_run_line("status arc_light");
    EXPECT_NE(console_output().find("arc_light is TRUE"), std::string::npos) << console_output();
    console_text_clear();
    console_run_line("help collisions");
    EXPECT_NE(console_output().find("Usage: collisions [bool]\nSets Collisions_enabled to true or false.  If "
                                    "nothing passed, then toggles it."),
              std::string::npos)
        << console_output();
    // The next line reads through the returned pointer, so a missing command must stop the test
    // here.
    ASSERT_NE(console_command_find("arc_light"), nullptr);
    EXPECT_STREQ(console_command_find("arc_light")->help, "Toggles Arc_light");
    EXPECT_STREQ(console_command_find("collisions")->help, "Toggles Collisions_enabled");
}

TEST_F(ObjectTable, GlideSwitchesThePhysicsFlag)
{
    const int n = make_ship(0);
    object_set_glide(&obj_array[n], 1);
    EXPECT_TRUE(obj_array[n].phys_info.flags & PF_GLIDING);
    object_set_glide(&obj_array[n], 0);
    EXPECT_FALSE(obj_array[n].phys_info.flags & PF_GLIDING);
}
