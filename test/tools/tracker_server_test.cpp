// The tracker test server against raw client sockets on loopback: scripted
// replies, the record of what passed, fault modes, the loopback-only listen
// and the time limit.

#include "support/test_util.h"
#include "support/tracker_server.h"
#include "tools/tool_test_util.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

// Appends the int as four bytes, lowest first, whatever the byte order of the host. The cast to
// unsigned makes the shifts plain bit moves for negative values too: -1 gives ff ff ff ff, and
// 0xdeadbeef gives ef be ad de.
void put_i32(Bytes &b, int32_t v)
{
    for (int i = 0; i < 4; i++) {
        b.push_back((uint8_t)((uint32_t)v >> (8 * i)));
    }
}

// Appends exactly field bytes: the text, then zeros. "ann" in a field of 65 is 3 letters and 62
// zeros, and an empty text gives pure padding. Text as long as the field or longer is cut and gets
// no ending zero.
void put_text(Bytes &b, const std::string &text, size_t field)
{
    for (size_t i = 0; i < field; i++) {
        b.push_back(i < text.size() ? (uint8_t)text[i] : 0);
    }
}

// The eight-byte form, an id followed by one int. The tests use it both to build requests and as
// the expected value of whole replies.
Bytes message(int id, int value)
{
    Bytes b;
    put_i32(b, id);
    put_i32(b, value);
    return b;
}

// The request with id 4. Its size is 4 + 65 + 65 + 2 = 136 bytes, where the last two zeros fill it
// up to a multiple of four; the login test checks that size in the record.
Bytes login_message(const std::string &name, const std::string &password)
{
    Bytes b;
    put_i32(b, 4);
    put_text(b, name, 65);
    put_text(b, password, 65);
    put_text(b, "", 2);
    return b;
}

// Reads the text of a fixed field back. It stops at the first zero, the end of the field or the
// end of the buffer, so a short reply gives a shorter text and not a read past the end.
std::string text_at(const Bytes &b, size_t at, size_t field)
{
    std::string s;
    for (size_t i = at; i < at + field && i < b.size() && b[i]; i++) {
        s += (char)b[i];
    }
    return s;
}

// A blocking client socket on loopback with reads bounded in time.
class Client {
public:
    // A failed connect is only remembered, not reported as a test failure, because the time limit
    // test expects one from a port that nobody serves any more.
    explicit Client(int port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_port = htons((uint16_t)port);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, (const sockaddr *)&at, sizeof(at)) == 0;
    }
    // Leaving the scope ends the connection; the record test relies on this to bring about its
    // "close" event.
    ~Client() { close(fd_); }

    bool connected() const { return connected_; }
    // MSG_NOSIGNAL turns a write to a connection closed by the peer into an error return, where
    // SIGPIPE would end the whole test program. The ASSERT leaves only this function when it
    // fails; the calling test goes on.
    void send_bytes(const Bytes &b) { ASSERT_EQ(send(fd_, b.data(), b.size(), MSG_NOSIGNAL), (ssize_t)b.size()); }

    // Exactly n bytes, or fewer when the time ran out or the server closed;
    // reads counts the reads that gave data.
    Bytes read(size_t n, int timeout_ms = 5000)
    {
        Bytes out;
        // One deadline covers the whole call, so a reply that trickles in byte by byte can't
        // stretch the wait by restarting it at each piece.
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        while (out.size() < n && Clock::now() < end) {
            pollfd p = {fd_, POLLIN, 0};
            const int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            // The deadline can pass between the loop condition and this line, and poll takes a
            // negative timeout as no limit at all; hence at least 1 ms. A timeout or an
            // interrupted poll goes back to the loop condition, which decides whether time is
            // left.
            if (poll(&p, 1, std::max(left, 1)) <= 0) {
                continue;
            }
            uint8_t buffer[65536];
            // Never asks for more than is still missing, so bytes of a following message stay in
            // the socket for the next call.
            const ssize_t got = recv(fd_, buffer, std::min(sizeof(buffer), n - out.size()), 0);
            // Zero means that the server closed its side and a negative value is an error; both
            // count as closed. This is noticed only when a read is tried, so a call that got all
            // its n bytes says nothing about it. Tests that expect a close therefore ask for one
            // more byte after the reply.
            if (got <= 0) {
                closed_ = true;
                break;
            }
            reads++;
            out.insert(out.end(), buffer, buffer + got);
        }
        return out;
    }
    bool closed() const { return closed_; }

    // Public so that a test can set it back to 0 and count the pieces of a single reply.
    int reads = 0;

private:
    int fd_ = -1;
    bool connected_ = false;
    bool closed_ = false;
};

// Two lower-case digits for each byte, the high half first, with no separators: 15 as an int gives
// 0f000000. This must match the spelling in the server's record, which a test searches for the
// whole string.
std::string hex_of(const Bytes &b)
{
    static const char DIGITS[] = "0123456789abcdef";
    std::string s;
    for (uint8_t v : b) {
        s += DIGITS[v >> 4];
        s += DIGITS[v & 15];
    }
    return s;
}

// Runs the tool by itself in the folder (script "script.txt", the record
// and the port file beside it).
testutil::ChildResult run_server(const testutil::TempDir &dir, const std::string &listen,
                                 const std::vector<std::string> &more = {})
{
    std::vector<std::string> args = {"--listen", listen, "--script", dir.file("script.txt"), "--record",
                                     dir.file("record.txt"), "--port-file", dir.file("port.txt")};
    args.insert(args.end(), more.begin(), more.end());
    return tooltest::run_tool("tracker_server", args);
}

TEST(TrackerServerTest, LoginRepliesComeInScriptOrderAndTheLastRepeats)
{
    trackertest::Server tracker("# two logins\nlogin accept 42\n\nlogin refuse\n");
    ASSERT_NE(tracker.port(), 0);
    Client client(tracker.port());
    ASSERT_TRUE(client.connected());
    const struct {
        int accept;
        int session;
    } expected[] = {{1, 42}, {0, 0}, {0, 0}};
    for (const auto &e : expected) {
        client.send_bytes(login_message("ann", "secret"));
        const Bytes reply = client.read(16);
        ASSERT_EQ(reply.size(), 16u);
        EXPECT_EQ(tooltest::le_i32(reply, 0), 5);
        EXPECT_EQ(reply[4], e.accept);
        EXPECT_EQ(tooltest::le_i32(reply, 8), e.session);
    }
    // Having read the replies doesn't show that the record has all three requests yet, so the test
    // waits for three messages of id 4 before it indexes the list.
    ASSERT_TRUE(tracker.wait_for(4, 3, 5));
    const std::vector<trackertest::Event> logins = tracker.received(4);
    EXPECT_EQ(logins[0].size, 136);
    EXPECT_EQ(logins[0].bytes, login_message("ann", "secret"));
}

TEST(TrackerServerTest, RecordHoldsConnectReceiveSendAndCloseWithTheWholeMessage)
{
    trackertest::Server tracker("check 1\n");
    ASSERT_NE(tracker.port(), 0);
    Bytes check;
    put_i32(check, 15);
    // The request is 4 + 60 + 4 = 68 bytes, the size expected in the record. The last int has four
    // different bytes, so a wrong byte order would show.
    put_text(check, "m.fs2", 60);
    put_i32(check, (int32_t)0xdeadbeef);
    {
        Client client(tracker.port());
        client.send_bytes(check);
        EXPECT_EQ(client.read(8), message(16, 1));
    }
    ASSERT_TRUE(tracker.wait_for_kind("close", 1, 5));
    const std::vector<trackertest::Event> events = tracker.events();
    ASSERT_EQ(events.size(), 4u) << tracker.record_text();
    EXPECT_EQ(events[0].kind, "connect");
    EXPECT_EQ(events[1].kind, "recv");
    EXPECT_EQ(events[1].id, 15);
    EXPECT_EQ(events[1].size, 68);
    EXPECT_EQ(events[1].bytes, check);
    // The line of the record gives the kind, the connection, the id and the size, then every byte
    // of the message in hex.
    EXPECT_NE(tracker.record_text().find(" recv 1 15 68 " + hex_of(check) + "\n"), std::string::npos);
    EXPECT_EQ(events[2].kind, "send");
    EXPECT_EQ(events[2].id, 16);
    EXPECT_EQ(events[2].size, 8);
    EXPECT_EQ(events[3].kind, "close");
    for (const auto &e : events) {
        EXPECT_EQ(e.conn, 1);
    }
    EXPECT_EQ(tooltest::read_bytes(tracker.dir() + "/replies/0001-16.bin"), message(16, 1));
}

TEST(TrackerServerTest, CountedListsArriveWithTheirCountsAndEngineChecksums)
{
    testutil::TempDir files;
    testutil::write_file(files.file("abc.tbl"), "abc");
    trackertest::Server tracker("mission one.fs2 123\nmission two.fs2 0x10\ntable-file ships.tbl " +
                                files.file("abc.tbl") + "\nban 10.0.\nban 192.168.1.\n");
    ASSERT_NE(tracker.port(), 0);
    // The same text is served below as the contents of the table file, so the helper and the
    // server must both arrive at this number.
    EXPECT_EQ(trackertest::engine_crc32("abc"), 3395655888u);
    Client client(tracker.port());

    client.send_bytes(message(17, 0));
    // The id and the count take 8 bytes and each ban 16, so the two texts start at 8 and 24.
    Bytes bans = client.read(8 + 2 * 16);
    ASSERT_EQ(bans.size(), 40u);
    EXPECT_EQ(tooltest::le_i32(bans, 0), 18);
    EXPECT_EQ(tooltest::le_i32(bans, 4), 2);
    EXPECT_EQ(text_at(bans, 8, 16), "10.0.");
    EXPECT_EQ(text_at(bans, 24, 16), "192.168.1.");

    Bytes ask_missions;
    put_i32(ask_missions, 5);
    client.send_bytes(ask_missions);
    // Each entry is a name of 60 bytes and a checksum of 4. The second one starts at 8 + 64 = 72
    // and has its checksum at 72 + 60 = 132. The script gives that one as 0x10, which has to
    // arrive as 16.
    Bytes missions = client.read(8 + 2 * 64);
    ASSERT_EQ(missions.size(), 136u);
    EXPECT_EQ(tooltest::le_i32(missions, 0), 6);
    EXPECT_EQ(tooltest::le_i32(missions, 4), 2);
    EXPECT_EQ(text_at(missions, 8, 60), "one.fs2");
    EXPECT_EQ((uint32_t)tooltest::le_i32(missions, 68), 123u);
    EXPECT_EQ(text_at(missions, 72, 60), "two.fs2");
    EXPECT_EQ((uint32_t)tooltest::le_i32(missions, 132), 16u);

    Bytes ask_tables;
    put_i32(ask_tables, 7);
    client.send_bytes(ask_tables);
    Bytes tables = client.read(8 + 64);
    ASSERT_EQ(tables.size(), 72u);
    EXPECT_EQ(tooltest::le_i32(tables, 0), 8);
    EXPECT_EQ(tooltest::le_i32(tables, 4), 1);
    EXPECT_EQ(text_at(tables, 8, 60), "ships.tbl");
    EXPECT_EQ((uint32_t)tooltest::le_i32(tables, 68), 3395655888u);
    // Nothing more than the announced entries.
    EXPECT_TRUE(client.read(1, 200).empty());
}

TEST(TrackerServerTest, CountFaultsShapeTheLists)
{
    // The announced count and the bytes that really follow are kept apart, because the faults
    // change them separately. With oversize the list is really filled up: one scripted mission
    // becomes 300 entries, and no ban at all becomes 1100. With negative-count the reply says -1
    // but still carries its one entry of 64 bytes.
    const struct {
        const char *script;
        int request;
        int announced;
        size_t bytes;
    } cases[] = {
        {"ban 1.\n", 17, 1, 8 + 16},
        {"oversize on\n", 17, 1100, 8 + 16 * 1100},
        {"oversize on\nmission a.fs2 1\n", 5, 300, 8 + 64 * 300},
        {"negative-count on\ntable a.tbl 1\n", 7, -1, 8 + 64},
        {"mission a.fs2 1\nnegative-count on\n", 5, 1, 8 + 64},  // the mode came after the entry
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        trackertest::Server tracker(c.script);
        ASSERT_NE(tracker.port(), 0);
        Client client(tracker.port());
        // Request 17 is sent as eight bytes, while 5 and 7 are the bare id of four bytes; sending
        // the wrong length would shift everything the server reads afterwards.
        client.send_bytes(c.request == 17 ? message(17, 0) : Bytes{(uint8_t)c.request, 0, 0, 0});
        const Bytes reply = client.read(c.bytes);
        ASSERT_EQ(reply.size(), c.bytes);
        EXPECT_EQ(tooltest::le_i32(reply, 4), c.announced);
        // A read that stays empty for 200 ms shows that the list ends where the expected size
        // says.
        EXPECT_TRUE(client.read(1, 200).empty());
    }
}

TEST(TrackerServerTest, PilotDataCarriesTheScriptedStatisticsBlock)
{
    // The three pilot lines answer three equal requests in turn. The first gives a status of 0 and
    // 16 numbers, the second a status without statistics, and the third comes under oversize with
    // a k of 1.
    trackertest::Server tracker("pilot 0 100 2 3600 1700000000 9 4 1 50 20 2 8 5 1 3 2 3\npilot 3\n"
                                "oversize on\npilot 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n");
    ASSERT_NE(tracker.port(), 0);
    Client client(tracker.port());
    Bytes ask;
    put_i32(ask, 21);
    put_i32(ask, 42);
    put_text(ask, "Ann", 65);
    ask.push_back(1);
    put_text(ask, "", 2);
    // 4 + 4 + 65 + 1 + 2 = 76 bytes.
    ASSERT_EQ(ask.size(), 76u);

    client.send_bytes(ask);
    // The fixed part is 8 + 16 * 4 = 72 bytes, then come k records of 72 bytes and m ints. With k
    // = 2 and m = 3 this is 72 + 144 + 12 = 228, and the ints start at 216.
    const Bytes data = client.read(72 + 72 * 2 + 4 * 3);
    ASSERT_EQ(data.size(), 72u + 144 + 12);
    EXPECT_EQ(tooltest::le_i32(data, 0), 10);
    EXPECT_EQ(tooltest::le_i32(data, 4), 0);
    // The order differs from the script's. The first 13 numbers stay in place, but k, the last but
    // one in the script, comes fourteenth in the message, at 13 * 4 = 52 from the start of the
    // block.
    const int block[] = {100, 2, 3600, 1700000000, 9, 4, 1, 50, 20, 2, 8, 5, 1, 2, 3, 3};  // k at 52, rank, m
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(tooltest::le_i32(data, 8 + 4 * (size_t)i), block[i]) << "field at " << 4 * i;
    }
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(text_at(data, 72 + 72 * (size_t)i, 68), "class" + std::to_string(i));
        EXPECT_EQ(tooltest::le_i32(data, 72 + 72 * (size_t)i + 68), i + 1);
    }
    for (int j = 0; j < 3; j++) {
        EXPECT_EQ(tooltest::le_i32(data, 216 + 4 * (size_t)j), j + 1);
    }

    client.send_bytes(ask);
    // A status other than 0 has no statistics block behind it; the reply is just these 8 bytes.
    EXPECT_EQ(client.read(8), message(10, 3));

    client.send_bytes(ask);
    const Bytes oversized = client.read(72 + 72 * 300);
    ASSERT_EQ(oversized.size(), 72u + 72 * 300);
    // Oversize raises the announced k from 1 to 300, and the records that follow are really 300.
    // The offset is the 8 bytes in front of the block plus 52.
    EXPECT_EQ(tooltest::le_i32(oversized, 8 + 52), 300);
    EXPECT_TRUE(client.read(1, 200).empty());
    EXPECT_EQ(tracker.received(21)[0].bytes, ask);
}

TEST(TrackerServerTest, WrongFirstSendsAnotherKindBeforeTheReply)
{
    const struct {
        const char *script;
        Bytes request;
        int wrong_id;
        size_t wrong_size;
        int reply_id;
        // Without a second number the server picks the wrong kind by itself; a given one, such as
        // 99, is used as the id. The wrong message is complete for its kind: 72 bytes is a list
        // with one entry, 8 + 64. In the last row the proper reply is an empty ban list, 8 bytes
        // with no entries.
        size_t reply_size;
    } cases[] = {
        {"wrong-first 4\nlogin accept 1\n", login_message("a", "b"), 16, 8, 5, 16},
        {"wrong-first 4 99\nlogin accept 1\n", login_message("a", "b"), 99, 8, 5, 16},
        {"wrong-first 5\nmission a.fs2 1\n", Bytes{5, 0, 0, 0}, 8, 72, 6, 72},
        {"wrong-first 17\n", message(17, 0), 6, 72, 18, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        trackertest::Server tracker(c.script);
        ASSERT_NE(tracker.port(), 0);
        Client client(tracker.port());
        client.send_bytes(c.request);
        // Both messages come on one stream with nothing between them, so the proper reply starts
        // right at wrong_size.
        const Bytes both = client.read(c.wrong_size + c.reply_size);
        ASSERT_EQ(both.size(), c.wrong_size + c.reply_size);
        EXPECT_EQ(tooltest::le_i32(both, 0), c.wrong_id);
        EXPECT_EQ(tooltest::le_i32(both, c.wrong_size), c.reply_id);
    }
}

TEST(TrackerServerTest, ServerListEndsWithItsTermRecord)
{
    const struct {
        const char *script;
        int records;          // before the proper TERM
        int nonzero_term_at;  // -1 none
        int first_players;    // generated record i has i % 12
    } cases[] = {
        {"server alpha 1.2.3.4 7808 3 1\n", 1, -1, 3},
        {"servers 513\n", 513, -1, 0},
        {"term-nonzero on\nserver alpha 1.2.3.4 0 0 0\n", 2, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        trackertest::Server tracker(c.script);
        ASSERT_NE(tracker.port(), 0);
        Client client(tracker.port());
        Bytes ask = message(1, -1);
        put_i32(ask, -1);
        client.send_bytes(ask);
        // Each record is 228 bytes and the closing TERM is one more, so the row with 513 servers
        // needs 514 * 228 = 117192 bytes, which takes several reads.
        const Bytes all = client.read(228 * (size_t)(c.records + 1));
        ASSERT_EQ(all.size(), 228u * (size_t)(c.records + 1));
        for (int i = 0; i <= c.records; i++) {
            const Bytes r(all.begin() + 228 * i, all.begin() + 228 * (i + 1));
            const bool last = i == c.records;
            const bool term = last || i == c.nonzero_term_at;
            const std::string name = text_at(r, 4, 65);
            EXPECT_EQ(name == "TERM", term) << i << " " << name;
            // The proper TERM has 0 players and the early one 1. Of the others, record 0 takes the
            // number from the table and the generated ones follow i % 12, so record 13 has 1.
            const int players = last ? 0 : term ? 1 : i == 0 ? c.first_players : i % 12;
            EXPECT_EQ((int16_t)(r[200] | r[201] << 8), players) << i;
            if (last) {
                EXPECT_EQ(tooltest::le_i32(r, 204), 0);
            }
        }
        // Only the row with the single scripted server has an address and a port worth comparing;
        // its record starts at 0, so these offsets are also offsets in the record.
        if (c.records == 1) {
            EXPECT_EQ(text_at(all, 208, 16), "1.2.3.4");
            EXPECT_EQ(tooltest::le_i32(all, 224), 7808);
            EXPECT_EQ(tooltest::le_i32(all, 204), 1);
        }
        EXPECT_TRUE(client.read(1, 200).empty());
    }
}

TEST(TrackerServerTest, BytewiseAndSplitRepliesComeInPieces)
{
    const struct {
        const char *mode;
        int pauses;  // at least 1 ms before each write after the first
    } cases[] = {{"bytewise on", 15}, {"split 5", 3}};
    // The reply has 16 bytes. Written one at a time that is 16 writes with 15 pauses; in pieces of
    // 5 it is 5 + 5 + 5 + 1, four writes with 3 pauses.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode stands between the two logins, so it applies only to the second reply; the
        // first uses up the entry in front of it.
        trackertest::Server tracker(std::string("login accept 5\n") + c.mode + "\nlogin accept 6\n");
        ASSERT_NE(tracker.port(), 0);
        Client client(tracker.port());
        client.send_bytes(login_message("a", "b"));
        Bytes first = client.read(16);
        ASSERT_EQ(first.size(), 16u);
        EXPECT_EQ(tooltest::le_i32(first, 8), 5);

        // Counting and timing start just before the second request, which keeps the first reply
        // out of both.
        client.reads = 0;
        const auto start = Clock::now();
        client.send_bytes(login_message("a", "b"));
        Bytes second = client.read(16);
        const auto took_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        ASSERT_EQ(second.size(), 16u);
        EXPECT_EQ(tooltest::le_i32(second, 8), 6);
        // TCP may join pieces on the way, so the exact number of reads isn't fixed; more than one
        // is enough to show that the reply was split.
        EXPECT_GT(client.reads, 1);
        EXPECT_GE(took_ms, c.pauses);
    }
}

TEST(TrackerServerTest, ScriptOrderGoesOnAcrossConnectionsAndEachGetsItsActions)
{
    trackertest::Server tracker("login accept 1\nlogin accept 2 # the second\non-connect ping 9\n"
                                "after-recv 4 close\n");
    ASSERT_NE(tracker.port(), 0);
    // The session number doubles as the position in the script: the second connection must get 2,
    // which shows that the replies aren't started over. The ping and the close, in contrast, have
    // to happen on both connections.
    for (int session = 1; session <= 2; session++) {
        Client client(tracker.port());
        EXPECT_EQ(client.read(8), message(13, 9));
        client.send_bytes(login_message("a", "b"));
        const Bytes reply = client.read(16);
        ASSERT_EQ(reply.size(), 16u);
        EXPECT_EQ(tooltest::le_i32(reply, 8), session);
        EXPECT_TRUE(client.read(1, 2000).empty());
        // The empty read alone could also be a timeout; closed() tells that the server really
        // ended the connection.
        EXPECT_TRUE(client.closed());
    }
    ASSERT_TRUE(tracker.wait_for_kind("shut", 2, 5));
    const std::vector<trackertest::Event> shut = tracker.of_kind("shut");
    EXPECT_EQ(shut[0].conn, 1);
    EXPECT_EQ(shut[1].conn, 2);
}

TEST(TrackerServerTest, ClientMessageSentInPiecesIsTakenWhole)
{
    trackertest::Server tracker("update 0\n");
    ASSERT_NE(tracker.port(), 0);
    Client client(tracker.port());
    Bytes update;
    put_i32(update, 20);
    put_i32(update, 99);
    // The filler changes from byte to byte and keeps only the low eight bits (i = 37 gives 259,
    // stored as 3), so lost, repeated or shifted bytes would show in the comparison at the end.
    for (size_t i = update.size(); i < 9636; i++) {
        update.push_back((uint8_t)(i * 7));
    }
    const Bytes ping = message(13, 77);
    // Three pieces, the last one carrying the start of the next message.
    Bytes tail(update.begin() + 9000, update.end());
    tail.insert(tail.end(), ping.begin(), ping.begin() + 3);
    // Three bytes are less than an id, so the server can't yet tell which message is coming. The
    // pieces are then 3, 8997, 636 + 3 and 5 bytes; the pauses between them make it likely that
    // each is read by itself.
    client.send_bytes(Bytes(update.begin(), update.begin() + 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    client.send_bytes(Bytes(update.begin() + 3, update.begin() + 9000));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    client.send_bytes(tail);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    client.send_bytes(Bytes(ping.begin() + 3, ping.end()));

    // Two replies of 8 bytes in the order of the requests: the answer to the update, then the pong
    // with the 77 of the ping.
    Bytes replies = client.read(16);
    EXPECT_EQ(replies, [] {
        Bytes b = message(12, 0);
        Bytes pong = message(14, 77);
        b.insert(b.end(), pong.begin(), pong.end());
        return b;
    }());
    ASSERT_TRUE(tracker.wait_for(13, 1, 5));
    const std::vector<trackertest::Event> updates = tracker.received(20);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].size, 9636);
    EXPECT_EQ(updates[0].bytes, update);
}

TEST(TrackerServerTest, UnknownIdIsRecordedAsFailureAndItsDataDropped)
{
    trackertest::Server tracker("");
    ASSERT_NE(tracker.port(), 0);
    Client client(tracker.port());
    // The value after the unknown id is 13, itself the id of a ping. If the server skipped only
    // the first four bytes, it would take the rest for a message.
    Bytes junk = message(99, 13);
    client.send_bytes(junk);
    // The ping must not be sent before the failure is on record, or it could arrive together with
    // the junk and be dropped with it.
    ASSERT_TRUE(tracker.wait_for_kind("fail", 1, 5));
    client.send_bytes(message(13, 8));
    EXPECT_EQ(client.read(8), message(14, 8));
    const std::vector<trackertest::Event> fails = tracker.of_kind("fail");
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_EQ(fails[0].text, "unknown-id 99");
    // Exactly one ping: the 13 inside the junk wasn't counted as another.
    EXPECT_EQ(tracker.received(13).size(), 1u);
}

TEST(TrackerServerTest, UnsolicitedMessagesComeOnConnectAfterTimeAndAfterARequest)
{
    trackertest::Server tracker("pong off\non-connect wall hello  there\nafter-ms 100 ping 31\n"
                                "after-recv 3 garbage 77\nafter-recv 3 close\n");
    ASSERT_NE(tracker.port(), 0);
    Client client(tracker.port());
    // The wall is 4 + 252 = 256 bytes. The two spaces inside its text must survive the reading of
    // the script.
    const Bytes wall = client.read(256);
    ASSERT_EQ(wall.size(), 256u);
    EXPECT_EQ(tooltest::le_i32(wall, 0), 19);
    EXPECT_EQ(text_at(wall, 4, 252), "hello  there");
    EXPECT_EQ(client.read(8), message(13, 31));
    client.send_bytes(message(13, 1));  // not answered: pongs are off
    Bytes heartbeat;
    put_i32(heartbeat, 3);
    heartbeat.resize(212, 0);
    client.send_bytes(heartbeat);
    // The next bytes after the ping are those of the garbage message, which shows that the
    // client's ping got no pong. The two actions for id 3 run in script order, so the garbage
    // still arrives before the close.
    EXPECT_EQ(client.read(8), message(77, 0));
    EXPECT_TRUE(client.read(1, 2000).empty());
    EXPECT_TRUE(client.closed());
    EXPECT_EQ(tracker.of_kind("shut").size(), 1u);
}

TEST(TrackerServerTest, DelayedReplyWaitsAndNoReplyNeverComes)
{
    trackertest::Server tracker("delay 300\ncheck 2\nno-reply 17\n");
    ASSERT_NE(tracker.port(), 0);
    Client client(tracker.port());
    Bytes check;
    put_i32(check, 15);
    check.resize(68, 0);
    // Sent before the clock starts and before the check, so an answer to it would come ahead of
    // the check's reply and fail the comparison below.
    client.send_bytes(message(17, 0));
    const auto start = Clock::now();
    client.send_bytes(check);
    EXPECT_EQ(client.read(8), message(16, 2));
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 300);
    EXPECT_TRUE(client.read(1, 200).empty());
}

TEST(TrackerServerTest, ListensOnLoopbackOnly)
{
    testutil::TempDir dir;
    testutil::write_file(dir.file("script.txt"), "");
    for (const char *address : {"0.0.0.0", "10.0.0.1", "128.0.0.1", "localhost"}) {
        SCOPED_TRACE(address);
        const testutil::ChildResult r = run_server(dir, std::string(address) + ":0");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_FALSE(testutil::file_exists(dir.file("port.txt")));
    }
    // Any address of 127.0.0.0/8 will do; it ends by itself at its limit.
    const testutil::ChildResult r = run_server(dir, "127.0.0.9:0", {"--time-limit", "0.3"});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(testutil::file_exists(dir.file("port.txt")));
}

TEST(TrackerServerTest, StopsByItselfAtTheTimeLimit)
{
    trackertest::Server tracker("", 1);
    ASSERT_NE(tracker.port(), 0);
    // The tool's limit is 1 second; the 10 seconds here only keep the test from hanging if it
    // doesn't stop.
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (tracker.running() && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_FALSE(tracker.running());
    Client late(tracker.port());
    EXPECT_FALSE(late.connected());

    // Started again on the same port, it serves there.
    trackertest::Server again("", 5, tracker.port());
    ASSERT_EQ(again.port(), tracker.port());
    Client client(again.port());
    EXPECT_TRUE(client.connected());
    EXPECT_TRUE(again.wait_for_kind("connect", 1, 5));
}

TEST(TrackerServerTest, ScriptErrorsStopItBeforeItListens)
{
    testutil::TempDir dir;
    for (const char *script : {"login maybe\n", "pilot 0 1 2 3\n", "mission a.fs2\n", "mission-file a.fs2 /no/such/file\n",
                               "split -1\n", "frobnicate\n"}) {
        SCOPED_TRACE(script);
        testutil::write_file(dir.file("script.txt"), script);
        const testutil::ChildResult r = run_server(dir, "127.0.0.1:0");
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_NE(r.err.find("script.txt:1:"), std::string::npos) << r.err;
        EXPECT_FALSE(testutil::file_exists(dir.file("port.txt")));
    }
}

}  // namespace
