// The tracker's requests over real loopback TCP against a hand-played
// tracker: the bytes of every request, replies whole, cut into pieces and
// byte by byte, replies of other ids skipped, counts beyond the limits,
// refusals, time-outs and a tracker that goes away.

#include "tracker/tracker.h"
#include "tracker/tracker_peer.h"

#include "playerman/player.h"
#include "ship/ship.h"
#include "support/net_test_kit.h"
#include "support/scoped_ship_classes.h"

#include <gtest/gtest.h>

using namespace trackerpeer;

namespace {

// Each test gets its own connection: sock_ is the game's end, passed to the calls under test, and
// peer_ is the tracker's end. Members are destroyed in reverse order, so the log capture outlives
// both ends of the link.
class TrackerProtocol : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connection is opened before the peer accepts it, on one thread. That works because
        // the peer's port is already listening and the system completes a loopback connection from
        // its backlog.
        ASSERT_TRUE(sock_.OpenConnection("127.0.0.1", (ushort)peer_.port()));
        ASSERT_TRUE(peer_.accept_client());
    }
    void TearDown() override { peer_.join(); }
    std::string log() const { return log_.contents(); }
    bool logged(const std::string &line) const { return log().find(line) != std::string::npos; }
    // Milliseconds a call took.
    template <typename F> long timed(F f)
    {
        // A steady clock keeps the bounds valid if the system time is changed during a run. The
        // result is cut to whole milliseconds, so 999.9 ms counts as 999.
        const auto start = std::chrono::steady_clock::now();
        f();
        return (long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }

    testutil::ScopedNetLog log_;
    Peer peer_;
    TCP_Socket sock_;
};

}  // namespace

TEST_F(TrackerProtocol, LoginSendsNameAndPasswordAndTakesTheSession)
{
    struct Case {
        // Size of the pieces the reply is sent in; 0 sends it in one go.
        size_t piece;
        Bytes before;
    };
    const Case cases[] = {
        {0, {}},
        {1, {}},                                              // byte by byte
        {5, {}},                                              // pieces that cut the fields
        {0, msg8(99, 1)},                                     // an unknown id first
        {3, join({msg8(13, 4), wall("hello"), msg8(16, 1)})},  // other replies first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.piece);
        // The answer is set up before the request is made, because tracker_login blocks this
        // thread until the reply or the deadline. The first argument is the request's size, so the
        // reply follows a complete request.
        peer_.answer(136, join({c.before, login_reply(true, 4242)}), c.piece);
        EXPECT_EQ(tracker_login("pilot", "secret", sock_, 5), 4242);
        const Bytes &req = peer_.request();
        // 4 bytes of id, two text fields of 65 and 2 bytes of padding: 4 + 65 + 65 + 2 = 136.
        ASSERT_EQ(req.size(), 136u);
        EXPECT_EQ(get32(req, 0), 4);
        EXPECT_EQ(get_text(req, 4, 65), "pilot");
        EXPECT_EQ(get_text(req, 69, 65), "secret");
        // "pilot" takes bytes 4 to 8, so the 60 bytes from 9 to 68 are the rest of the name field.
        // They must be zero, or stale memory would go out with the request.
        EXPECT_EQ(std::count(req.begin() + 9, req.begin() + 69, 0), 60);
        EXPECT_EQ(req[134], 0);
        EXPECT_EQ(req[135], 0);
    }
    // Checked after all five logins, so no path through the reply handling may write the password
    // to the log.
    EXPECT_FALSE(logged("secret"));
}

TEST_F(TrackerProtocol, RefusedLoginFailsAtOnceAndSilenceAtTheDeadline)
{
    // The refusal carries a session number as well. The result must still be -1, not 77, and must
    // come well before the 5 second deadline, which shows that the reply ended the wait.
    peer_.answer(136, login_reply(false, 77));
    EXPECT_LT(timed([&] { EXPECT_EQ(tracker_login("pilot", "pw", sock_, 5), -1); }), 2000);

    // An empty answer takes the request and sends nothing. The lower bound proves that the call
    // waits its full second, the upper one that it does not wait much longer.
    peer_.answer(136, {});
    const long ms = timed([&] { EXPECT_EQ(tracker_login("pilot", "pw", sock_, 1), -1); });
    EXPECT_GE(ms, 1000);
    EXPECT_LT(ms, 3000);
    // Silence fails the request but leaves the link open, unlike a closed connection in the next
    // test.
    EXPECT_TRUE(sock_.connected);
}

TEST_F(TrackerProtocol, ATrackerThatGoesAwayFailsTheRequestAndClosesTheLink)
{
    peer_.join();
    peer_.close_client();
    // The deadline is 5 seconds, so a result within 2 must come from noticing the closed
    // connection.
    EXPECT_LT(timed([&] { EXPECT_EQ(tracker_check_mission("m.cv2", 1, sock_, 5), -1); }), 2000);
    EXPECT_FALSE(sock_.connected);
    // With the link already closed, a further request fails with the same -1.
    EXPECT_EQ(tracker_login("pilot", "pw", sock_, 5), -1);

    // A new link works again.
    ASSERT_TRUE(sock_.OpenConnection("127.0.0.1", (ushort)peer_.port()));
    ASSERT_TRUE(peer_.accept_client());
    peer_.answer(68, msg8(16, 1));
    EXPECT_EQ(tracker_check_mission("m.cv2", 1, sock_, 5), 1);
}

TEST_F(TrackerProtocol, MissionCheckSendsTheFullNameAndTakesTheVerdict)
{
    // Sixty characters fill the name field completely, leaving no room for a terminator on the
    // wire: 4 + 60 + 4 = 68 bytes.
    const std::string name60(60, 'n');
    // The verdict is handed back as it came; 7 shows that it is not reduced to yes or no.
    for (int verdict : {0, 1, 7}) {
        // The message with id 12 must be skipped even though it has the same 8-byte size. Pieces
        // of 3 cut through the ids and values of both messages.
        peer_.answer(68, join({msg8(12, 3), msg8(16, verdict)}), 3);
        EXPECT_EQ(tracker_check_mission(name60.c_str(), 0xDEADBEEF, sock_, 5), verdict);
        const Bytes &req = peer_.request();
        ASSERT_EQ(req.size(), 68u);
        EXPECT_EQ(get32(req, 0), 15);
        EXPECT_EQ(get_text(req, 4, 60), name60);
        EXPECT_EQ((uint32_t)get32(req, 64), 0xDEADBEEFu);
    }
}

TEST_F(TrackerProtocol, FileListsAreReassembledAndTerminatedLocally)
{
    // A name as long as its wire field arrives without a terminator. Comparing it as a C string
    // below works only if the receiving side adds one.
    const std::string full(60, 'f');
    // The second checksum is above the largest signed 32-bit value, so it would show a wrong sign
    // in the result or in the log.
    const std::vector<std::pair<std::string, uint32_t>> entries = {{"one.cv2", 11}, {full, 0xFFFFFFF0u}};
    // Id 6 answers the mission request, id 5, and id 8 answers the table request, id 7. Both
    // replies share one layout: an 8-byte head, then 64 bytes per entry.
    for (int id : {6, 8}) {
        for (size_t piece : {(size_t)0, (size_t)1, (size_t)50}) {
            SCOPED_TRACE(testing::Message() << id << " " << piece);
            peer_.answer(4, file_list(id, entries), piece, 1);
            int count = -1;
            tracker_file_entry *list = id == 6 ? tracker_get_mission_list(&count, sock_, 5)
                                               : tracker_get_table_list(&count, sock_, 5);
            EXPECT_EQ(get32(peer_.request(), 0), id == 6 ? 5 : 7);
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(count, 2);
            EXPECT_STREQ(list[0].name, "one.cv2");
            EXPECT_EQ(list[0].checksum, 11u);
            EXPECT_EQ(std::string(list[1].name), full);
            EXPECT_EQ(list[1].checksum, 0xFFFFFFF0u);
            // The list is an array that belongs to the caller, so it is released with delete[] in
            // each round.
            delete[] list;
        }
    }
    // The expected size is 8 + 2 * 64 = 136. At this point only the head has arrived, hence 8. The
    // log texts are matched letter by letter, including their spelling.
    EXPECT_TRUE(logged("Precompletion Missions Get: CheckSize = 136, recvsize = 8"));
    EXPECT_TRUE(logged("Missions Completetion: Got Additional"));
    EXPECT_TRUE(logged("PostCompletion Missions Get: CheckSize = 136, recvsize = 136"));
    EXPECT_TRUE(logged("Tables[1] = { \"" + full + "\", 4294967280}"));
    EXPECT_TRUE(logged("Precompletion Table Get: CheckSize = 136, recvsize = 8"));
    EXPECT_TRUE(logged("PostCompletion Tables Get: CheckSize = 136, recvsize = 136"));
}

TEST_F(TrackerProtocol, CountsAtTheLimitsPassAndBeyondFailAtOnce)
{
    struct Case {
        int id;
        int n;      // entries sent
        // The announced count can differ from the entries sent, so a bad count can be tested
        // without sending that many entries.
        int count;  // count announced
        bool ok;
    };
    // Bans pass up to 1023 and files up to 255. INT32_MIN needs its own case: 64 times that count
    // wraps to 0 in 32 bits, so a computed size would be 8, exactly what has already arrived.
    const Case cases[] = {
        {18, 0, 0, true},      {18, 1023, 1023, true}, {18, 1024, 1024, false}, {18, 1, -1, false},
        {18, 0, 1100, false},  {6, 0, 0, true},        {6, 255, 255, true},     {6, 256, 256, false},
        {8, 255, 255, true},   {8, 1, -1, false},      {8, 0, 300, false},      {6, 1, INT32_MIN, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " n " << c.n << " count " << c.count);
        Bytes reply;
        if (c.id == 18) {
            reply = ban_list(std::vector<std::string>(c.n, "10.1.2."), c.count);
        } else {
            reply = file_list(c.id, std::vector<std::pair<std::string, uint32_t>>(c.n, {"x.cv2", 5}), c.count);
        }
        peer_.answer(c.id == 18 ? 8 : 4, reply);
        // Starting from -1 shows that a failed call sets the count to 0 itself.
        int count = -1;
        void *list = nullptr;
        const long ms = timed([&] {
            if (c.id == 18) {
                list = tracker_get_banlist(&count, sock_, 5);
            } else if (c.id == 6) {
                list = tracker_get_mission_list(&count, sock_, 5);
            } else {
                list = tracker_get_table_list(&count, sock_, 5);
            }
        });
        // The deadline is 5 seconds, so an impossible count must be refused on sight and not by
        // waiting for entries that do not come.
        EXPECT_LT(ms, 2000);
        // An empty list is a success and gives a non-null pointer with count 0; a null pointer
        // means failure. Callers can tell the two apart only by the pointer.
        EXPECT_EQ(list != nullptr, c.ok);
        EXPECT_EQ(count, c.ok ? c.n : 0);
        if (c.id == 18) {
            // With no entries, the index n - 1 would be -1, so the last mask is checked only when
            // there is one.
            if (list && c.n > 0) {
                EXPECT_STREQ(((tracker_ban_mask *)list)[c.n - 1].mask, "10.1.2.");
            }
            // The pointer must regain its real type before delete[]. Deleting a null pointer after
            // a refused count does nothing.
            delete[] (tracker_ban_mask *)list;
        } else {
            delete[] (tracker_file_entry *)list;
        }
        // A refused count ends the call before its entries are needed, so the peer may still be
        // writing. It must finish before the next request uses the same connection.
        peer_.join();
    }
    // This is the ban list with 1100 announced: 8 + 1100 * 16 = 17608. A count of -1 gives 8 - 16
    // = -8 below. The ban list logs this step with the table text.
    EXPECT_TRUE(logged("Precompletion Table Get: CheckSize = 17608, recvsize = 8"));
    // The time-out line is logged for refused counts too, though each call here returned within 2
    // seconds.
    EXPECT_TRUE(logged("Banlist Transfer completetion timed out"));
    EXPECT_TRUE(logged("Precompletion Table Get: CheckSize = -8, recvsize = 8"));
    EXPECT_TRUE(logged("Missions Transfer completetion timed out"));
    EXPECT_TRUE(logged("Tables Transfer completetion timed out"));
}

TEST_F(TrackerProtocol, BanMasksOfSixteenCharactersAreTerminated)
{
    // The first mask fills its 16-byte field, so a string comparison holds only with a terminator
    // added locally. Pieces of 7 do not line up with the fields.
    peer_.answer(8, ban_list({"192.168.100.200.", "10."}), 7);
    int count = 0;
    tracker_ban_mask *list = tracker_get_banlist(&count, sock_, 5);
    EXPECT_EQ(get32(peer_.request(), 0), 17);
    EXPECT_EQ(get32(peer_.request(), 4), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(list[0].mask, "192.168.100.200.");
    EXPECT_STREQ(list[1].mask, "10.");
    delete[] list;
    EXPECT_TRUE(logged("PostCompletion Banlist Get: CheckSize = 40, recvsize = 40"));
}

TEST_F(TrackerProtocol, AListThatStopsHalfWayTimesOut)
{
    Bytes reply = file_list(8, {{"a.tbl", 1}, {"b.tbl", 2}});
    // The head announces two entries, 136 bytes in all. Cutting at 40 leaves the head and 32
    // bytes, half of the first entry.
    reply.resize(40);
    peer_.answer(4, reply);
    int count = -1;
    // An unfinished list is dropped as a whole: null and a count of 0. The server list behaves
    // differently and keeps its complete records.
    EXPECT_EQ(tracker_get_table_list(&count, sock_, 1), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(logged("PostCompletion Tables Get: CheckSize = 136, recvsize = 40"));
    EXPECT_TRUE(logged("Tables Transfer completetion timed out"));
}

TEST_F(TrackerProtocol, ServerListEndsAtAProperTermRecordOr512Records)
{
    const std::string full_address = "255.255.255.255.";
    {
        Bytes reply = join({server_record("alpha", "10.0.0.1", 7000, 3, 4), server_record("beta", full_address, 0, 1, 0),
                            server_record("TERM", "", 0, 1, 0),  // not the end: it has a player
                            server_record("TERM", "", 0, 0, 0), server_record("late", "10.0.0.9", 1, 1, 1)});
        // A record is 228 bytes, so pieces of 100 end inside records and each one has to be put
        // together.
        peer_.answer(12, reply, 100, 1);
        int count = 0;
        tracker_server_record *list = tracker_get_server_list(&count, sock_, 5);
        const Bytes &req = peer_.request();
        ASSERT_EQ(req.size(), 12u);
        EXPECT_EQ(get32(req, 0), 1);
        EXPECT_EQ(get32(req, 4), -1);
        EXPECT_EQ(get32(req, 8), -1);
        // Alpha, beta and the game that happens to be called TERM are kept. The next TERM has no
        // players and ends the list, so "late" is not taken.
        ASSERT_EQ(count, 3);
        EXPECT_STREQ(list[0].name, "alpha");
        EXPECT_STREQ(list[0].address, "10.0.0.1");
        EXPECT_EQ(list[0].port, 7000);
        EXPECT_EQ(list[0].players, 3);
        EXPECT_EQ(list[0].type_flags, 4);
        EXPECT_EQ(std::string(list[1].address), full_address);
        EXPECT_STREQ(list[2].name, "TERM");
        delete[] list;
    }
    {
        std::vector<Bytes> records;
        // There is one record more than the limit and no end record, so the list has to stop by
        // itself after 512. The last one kept has index 511.
        for (int i = 0; i < 513; i++) {
            records.push_back(server_record("game" + std::to_string(i), "10.0.0.2", i, 1, 0));
        }
        peer_.answer(12, join(records), 4096, 1);
        int count = 0;
        tracker_server_record *list = tracker_get_server_list(&count, sock_, 5);
        ASSERT_EQ(count, 512);
        EXPECT_STREQ(list[511].name, "game511");
        delete[] list;
    }
}

TEST_F(TrackerProtocol, ServerListKeepsWhatCameBeforeTheDeadline)
{
    Bytes reply = join({server_record("one", "10.0.0.1", 1, 1, 0), server_record("two", "10.0.0.2", 2, 1, 0)});
    // One whole record of 228 bytes, then 100 bytes of the second.
    reply.resize(228 + 100);
    peer_.answer(12, reply);
    int count = 0;
    tracker_server_record *list = tracker_get_server_list(&count, sock_, 1);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0].name, "one");
    delete[] list;

    peer_.answer(12, {});
    // Nothing arrived at all, so the result is null. The count still held 1 from the call above
    // and must be set to 0.
    EXPECT_EQ(tracker_get_server_list(&count, sock_, 1), nullptr);
    EXPECT_EQ(count, 0);
}

namespace {

// A pilot whose every statistic is set, to see what a reply leaves alone.
void fill_pilot(player &p)
{
    // Starting from a default player keeps values of an earlier use out of the fields that are not
    // set below.
    p = player();
    scoring_record &s = p.stats;
    s.score = 9;
    s.rank = 2;
    s.kill_count = 50;
    // 50 kills with 40 valid leave 10 friendly ones, the number the pilot update test expects in
    // the request.
    s.kill_count_valid = 40;
    for (int &k : s.kills) {
        k = 3;
    }
    for (int &m : s.medal_counts) {
        m = 4;
    }
}

}  // namespace

TEST_F(TrackerProtocol, PilotDataCopiesKillsAndMedalsUpToTheTables)
{
    struct Case {
        int k;
        int m;
    };
    // The counts run from nothing to past the local tables. With 140 classes and 20 medals the
    // reply is still accepted, and the surplus is ignored.
    for (const Case c : {Case{0, 0}, Case{100, 5}, Case{130, 18}, Case{140, 20}}) {
        SCOPED_TRACE(testing::Message() << "k " << c.k << " m " << c.m);
        player p;
        fill_pilot(p);
        peer_.answer(76, join({msg8(99, 0), pilot_data(c.k, c.m, 1)}), 333, 1);
        EXPECT_EQ(GetPlayerData(31, "Maverick", &p, sock_, true, 5), 0);
        const Bytes &req = peer_.request();
        ASSERT_EQ(req.size(), 76u);
        EXPECT_EQ(get32(req, 0), 21);
        EXPECT_EQ(get32(req, 4), 31);
        EXPECT_EQ(get_text(req, 8, 65), "Maverick");
        // The flag follows the 65-byte name: 8 + 65 = 73. Two more bytes of padding bring the
        // request to 76.
        EXPECT_EQ(req[73], 1);
        const scoring_record &s = p.stats;
        EXPECT_EQ(s.score, 1);
        EXPECT_EQ(s.missions_flown, 2);
        EXPECT_EQ(s.flight_time, 3);
        EXPECT_EQ(s.last_flown, 4);
        EXPECT_EQ(s.kill_count, 5);
        EXPECT_EQ(s.assists, 6);
        EXPECT_EQ(s.friendly_kills, 7u);
        // The valid kills are not in the reply but are worked out as kills minus friendly kills.
        // The result may be negative, as here with -2.
        EXPECT_EQ(s.kill_count_valid, 5 - 7);
        EXPECT_EQ(s.primary_shots_fired, 8u);
        EXPECT_EQ(s.primary_shots_hit, 9u);
        EXPECT_EQ(s.primary_friendly_hits, 10u);
        EXPECT_EQ(s.secondary_shots_fired, 11u);
        EXPECT_EQ(s.secondary_shots_hit, 12u);
        EXPECT_EQ(s.secondary_friendly_hits, 13u);
        // Field 15 is the rank, outside the table: the lowest.
        EXPECT_EQ(s.rank, 0);
        // The pilot started with 3 kills per class, so classes beyond the reply must be cleared,
        // not left alone. With k = 100, class 99 holds 1099 and class 100 holds 0.
        for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
            ASSERT_EQ(s.kills[i], i < c.k ? 1000 + i : 0) << i;
        }
        for (int j = 0; j < SCORING_MAX_MEDALS; j++) {
            ASSERT_EQ(s.medal_counts[j], j < c.m ? 500 + j : 0) << j;
        }
    }
    // The head and 16 fields of 4 bytes make the 72 received. The full size is 72 + 130 * 72 + 18
    // * 4 = 9504.
    EXPECT_TRUE(logged("Precompletion Pilot Update: CheckSize = 9504, recvsize = 72"));
    EXPECT_TRUE(logged("Tables Completetion: Got Additional"));
    EXPECT_TRUE(logged("PostCompletion Tables Get: CheckSize = 9504, recvsize = 9504"));
}

TEST_F(TrackerProtocol, PilotDataStatusesAndImpossibleCounts)
{
    struct Case {
        Bytes reply;
        int result;
        bool zeroed;   // every statistic 0
        bool touched;  // changed at all
    };
    Bytes rank_ok = pilot_data(2, 2);
    // The fields start after the 8-byte head and have 4 bytes each, so offset 56 is index 14, the
    // rank. Offset 52, used below, is index 13, the number of classes.
    put32(rank_ok, 8 + 56, 3);
    Bytes negative = pilot_data(0, 0);
    put32(negative, 8 + 52, -1);
    Bytes oversize = pilot_data(0, 0);
    put32(oversize, 8 + 52, 300);
    // Id 10 carries a status that becomes the result. Status 1 clears the statistics, while the
    // others, even 9, leave them alone. Impossible counts give -1 and must not change the pilot
    // either.
    const Case cases[] = {
        {msg8(10, 1), 1, true, true},   {msg8(10, 2), 2, false, false}, {msg8(10, 3), 3, false, false},
        {msg8(10, 9), 9, false, false}, {negative, -1, false, false},   {oversize, -1, false, false},
        {rank_ok, 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        player p;
        fill_pilot(p);
        const player before = p;
        peer_.answer(76, c.reply, 5, 1);
        int result = 0;
        EXPECT_LT(timed([&] { result = GetPlayerData(1, "Pilot", &p, sock_, true, 5); }), 2000);
        EXPECT_EQ(result, c.result);
        const scoring_record &s = p.stats;
        if (c.zeroed) {
            EXPECT_EQ(s.score, 0);
            EXPECT_EQ(s.kill_count, 0);
            EXPECT_EQ(s.kills[0], 0);
            EXPECT_EQ(s.medal_counts[17], 0);
        }
        if (!c.touched) {
            EXPECT_EQ(s.score, before.stats.score);
            EXPECT_EQ(s.rank, before.stats.rank);
            EXPECT_EQ(s.kills[129], 3);
            EXPECT_EQ(s.medal_counts[0], 4);
        }
        // An impossible count can end the call before the reply is fully sent, so the peer is
        // allowed to finish before the next round.
        peer_.join();
    }
    player p;
    fill_pilot(p);
    peer_.answer(76, {});
    EXPECT_EQ(GetPlayerData(1, "Pilot", &p, sock_, true, 1), -1);
    EXPECT_EQ(p.stats.score, 9);
    EXPECT_TRUE(logged("Pilot Update completetion timed out"));
}

TEST_F(TrackerProtocol, PilotUpdateSendsEveryClassAndMedalAndTakesTheResult)
{
    player p;
    fill_pilot(p);
    scoring_record &s = p.stats;
    s.missions_flown = 12;
    s.flight_time = 3600;
    s.last_flown = 1767225600;
    s.assists = 5;
    s.primary_shots_fired = 1000;
    s.primary_shots_hit = 600;
    s.primary_friendly_hits = 7;
    s.secondary_shots_fired = 40;
    s.secondary_shots_hit = 30;
    s.secondary_friendly_hits = 2;
    // A different number in each slot makes a shifted or swapped entry visible in the request.
    for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
        s.kills[i] = i;
    }
    for (int j = 0; j < SCORING_MAX_MEDALS; j++) {
        s.medal_counts[j] = 100 + j;
    }
    testutil::ScopedShipClasses classes({"Lancer", std::string(31, 'L')});

    // The first message has another id and must be skipped. Pieces of 4 separate each id from its
    // value.
    for (int result : {0, 1, 2, 5}) {
        peer_.answer(9636, join({msg8(16, 1), msg8(12, result)}), 4, 1);
        EXPECT_EQ(tracker_send_pilot_update(77, "Maverick", "mav_login", &p, sock_, 5), result);
    }
    const Bytes &req = peer_.request();

    // A head of 4 + 4 + 65 + 65 + 2 = 140 bytes, 64 of fields, 130 classes of 72 and 18 medals of
    // 4 make 9636. The size stays the same however many classes are loaded.
    ASSERT_EQ(req.size(), 9636u);
    EXPECT_EQ(get32(req, 0), 20);
    EXPECT_EQ(get32(req, 4), 77);
    EXPECT_EQ(get_text(req, 8, 65), "Maverick");
    EXPECT_EQ(get_text(req, 73, 65), "mav_login");
    EXPECT_EQ(req[138], 0);
    EXPECT_EQ(req[139], 0);
    const size_t b = 140;
    // Most values are copied from the pilot. The 10 is 50 kills minus 40 valid ones; 130 and 18
    // are the table sizes, with the rank of 2 between them.
    const int fields[16] = {9, 12, 3600, 1767225600, 50, 5, 10, 1000, 600, 7, 40, 30, 2, 130, 2, 18};
    for (int f = 0; f < 16; f++) {
        EXPECT_EQ(get32(req, b + 4 * f), fields[f]) << f;
    }
    EXPECT_EQ(get_text(req, b + 64, 68), "Lancer");
    EXPECT_EQ(get32(req, b + 64 + 68), 0);
    EXPECT_EQ(get_text(req, b + 64 + 72, 68), std::string(31, 'L'));
    EXPECT_EQ(get32(req, b + 64 + 72 + 68), 1);
    // Classes that are not loaded: no name and no kills.
    EXPECT_EQ(get_text(req, b + 64 + 72 * 2, 68), "");
    // The pilot has 129 kills in this slot, but only two classes are loaded, so 0 is sent.
    EXPECT_EQ(get32(req, b + 64 + 72 * 129 + 68), 0);
    const size_t medals = b + 64 + 72 * 130;
    for (int j = 0; j < 18; j++) {
        EXPECT_EQ(get32(req, medals + 4 * j), 100 + j) << j;
    }

    peer_.answer(9636, {});
    EXPECT_EQ(tracker_send_pilot_update(77, "Maverick", "mav_login", &p, sock_, 1), -1);
}

TEST_F(TrackerProtocol, HeartbeatPingAndPongLayouts)
{
    // Eighty characters do not fit the 65-byte field. The name must be cut to 64 and keep its
    // terminator.
    const std::string long_name(80, 'g');
    EXPECT_EQ(tracker_send_heartbeat(sock_, long_name.c_str(), "mission.cv2", "The Title", 0x21, -2, 5), 212);
    Bytes hb = peer_.read(212);
    ASSERT_EQ(hb.size(), 212u);
    EXPECT_EQ(get32(hb, 0), 3);
    EXPECT_EQ(get_text(hb, 4, 65), std::string(64, 'g'));
    EXPECT_EQ(get_text(hb, 69, 65), "mission.cv2");
    EXPECT_EQ(get_text(hb, 134, 65), "The Title");
    EXPECT_EQ(hb[199], 0);
    // The player count is a 16-bit number with the low byte first. Bytes 202 and 203 are padding
    // that aligns the next field at 204.
    EXPECT_EQ(hb[200] | (hb[201] << 8), 5);
    EXPECT_EQ(get32(hb, 204), 0x21);
    EXPECT_EQ(get32(hb, 208), -2);

    tracker_send_ping(sock_);
    Bytes ping = peer_.read(8);
    ASSERT_EQ(ping.size(), 8u);
    EXPECT_EQ(get32(ping, 0), 13);
    EXPECT_EQ(tracker_send_pong(sock_, -12345), 8);
    EXPECT_EQ(peer_.read(8), msg8(14, -12345));
}
