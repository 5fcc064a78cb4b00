// The online lobby's chat client: the typed-command and server-line
// parsers as tables over a socket pair, the scroll-back and its log at their
// limits, a scripted server's faults (a line cut by a read, an empty welcome,
// a burst past one read), and the client against a real IRC server (ngircd)
// started by the test with a second client of our own.

#include "irc/irc.h"

#include "cfile/cfile.h"

#include "support/irc_server.h"
#include "support/net_test_kit.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using irctest::Lines;
using irctest::Ngircd;
using irctest::PlainClient;
using irctest::read_lines;

// A client whose socket is one end of a socket pair; the test plays the
// server on the other end.
class IrcPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        client_.reset(new IRC_Client());
        // The client owns this end from now on, so the test closes the other one alone.
        client_->socket.Adopt(pair[0]);
        server_ = pair[1];
    }
    void TearDown() override
    {
        // The client goes first, while the other end is still open to take whatever it sends on
        // its way out.
        client_.reset();
        if (server_ >= 0) {
            close(server_);
        }
    }
    // Takes the lines off the socket, so each call returns what the client has sent since the one
    // before.
    Lines sent() { return read_lines(server_, &kept_, 50); }
    // Writes the bytes as they are and adds no line ending, which lets a test cut a line wherever
    // it likes.
    void say(const std::string &bytes)
    {
        ASSERT_EQ(write(server_, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    }
    // Runs frames until the client has read everything waiting.
    void frames(int count = 3)
    {
        for (int i = 0; i < count; i++) {
            irc_frame(client_.get());
            // The pause gives bytes on their way time to arrive before the next frame looks for
            // them.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Returns a copy, so a caller can compare it with the channel's later state. A channel that
    // does not exist yet reads as empty.
    Lines channel(const std::string &name = "server")
    {
        irc_channel *c = irc_find_channel(client_.get(), name);
        Lines out;
        for (int i = 0; c && i < c->line_count; i++) {
            out.push_back(c->lines[i]);
        }
        return out;
    }

    testutil::ScopedNetLog files_;
    std::unique_ptr<IRC_Client> client_;
    // -1 means there is no descriptor to close, which matters when SetUp fails before the pair is
    // made.
    int server_ = -1;
    std::string kept_;
};

// The word split returns as many pieces as asked for: the last takes the rest of the text, and
// missing ones repeat the last word found. The separator split keeps an empty piece in the middle
// but drops one at the end.
TEST(IrcSplit, WordsRepeatTheLastWordAndSeparatorsKeepEmptyPieces)
{
    EXPECT_EQ(irc_split_words("abc", 2), (Lines{"abc", "abc"}));
    EXPECT_EQ(irc_split_words("a b c d", 3), (Lines{"a", "b", "c d"}));
    EXPECT_EQ(irc_split_words("a b", 3), (Lines{"a", "b", "b"}));
    EXPECT_EQ(irc_split_words("", 2), (Lines{"", ""}));
    EXPECT_EQ(irc_split_on("a\r\nb\r\n\r\nc", "\r\n"), (Lines{"a", "b", "", "c"}));
    EXPECT_EQ(irc_split_on("a\r\n", "\r\n"), (Lines{"a"}));
    EXPECT_TRUE(irc_split_on("", "\r\n").empty());
}

TEST_F(IrcPair, TypedCommandsSendTheirLines)
{
    const struct {
        const char *typed;
        // A command with too few words repeats its last one, so "/quit" sends itself as the
        // message and "/mode bob +i" sends "+i" twice. Plain text and commands the parser does not
        // know, such as "/whois", send nothing; "/raw" passes its text through.
        Lines lines;
    } cases[] = {
        {"hello", {}},
        {"hello there everyone", {}},
        {"/MSG bob hi", {"PRIVMSG bob :hi"}},
        {"/msg bob hi there", {"PRIVMSG bob :hi there"}},
        {"/quit", {"QUIT :/quit"}},
        {"/part #chat", {"PART #chat :#chat"}},
        {"/part #chat see you", {"PART #chat :see you"}},
        {"/mode bob +i", {"MODE bob +i +i"}},
        {"/mode #c +o bob", {"MODE #c +o bob"}},
        {"/list", {"LIST"}},
        {"/list every word here", {"LIST"}},
        {"/nick newname", {"NICK newname"}},
        {"/join #lobby", {"JOIN #lobby"}},
        {"/kick #c bob go away", {"KICK #c bob :go away"}},
        {"/notice bob ping", {"NOTICE bob :ping"}},
        {"/oper admin secret", {"OPER admin secret"}},
        {"/kill bob flooding", {"KILL bob flooding"}},
        {"/names #lobby", {"NAMES #lobby"}},
        {"/raw WHOIS bob", {"WHOIS bob"}},
        {"/whois bob", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        irc_parse_user_command(client_.get(), c.typed);
        EXPECT_EQ(sent(), c.lines);
        // Looked at after sent(), because rebuilding the pair closes the descriptor the QUIT line
        // is read from.
        if (!client_->socket.connected) {
            // The quit closed the link: a fresh pair for the next line.
            TearDown();
            SetUp();
        }
    }
}

TEST_F(IrcPair, ServerLinesFillTheServerChannelAndPingsAreAnswered)
{
    const struct {
        const char *line;
        // Numeric replies are shown without prefix, number and nick. A colon is removed at the
        // start of the text but kept further in, as in the 005 row. Other lines appear whole, and
        // "%s%n" comes out unchanged because the text is not used as a format.
        Lines shown;  // added to "server"
        Lines answer;
    } cases[] = {
        {":srv 001 bob :Welcome bob", {"Welcome bob"}, {}},
        {":srv 002 bob :Your host is srv", {"Your host is srv"}, {}},
        {":srv 004 bob srv v1 abc", {"srv v1 abc"}, {}},
        {":srv 005 bob A=1 B=2 :are supported", {"A=1 B=2 :are supported"}, {}},
        {":srv 001 ", {}, {}},
        // Too few words repeat the last one: the command stands for the text.
        {":srv 001", {"001"}, {}},
        {"PING :abc", {"PING :abc"}, {"PONG abc"}},
        {"PING abc", {"PING abc"}, {"PONG abc"}},
        // Without a prefix the text is the second word.
        {"ping :x y", {"ping :x y"}, {"PONG y"}},
        {":bob!b@h PRIVMSG #lobby :hi %s%n", {":bob!b@h PRIVMSG #lobby :hi %s%n"}, {}},
        {"", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The channel keeps growing from row to row, so each row is judged by what it adds.
        const Lines before = channel();
        irc_parse_server_line(client_.get(), c.line);
        Lines added = channel();
        // Cutting off the old lines by count works while the scroll-back is not full; this table
        // stays far below 511 lines.
        added.erase(added.begin(), added.begin() + (long)before.size());
        EXPECT_EQ(added, c.shown);
        EXPECT_EQ(sent(), c.answer);
    }
    // One channel for the run, current and newest.
    ASSERT_NE(client_->channels, nullptr);
    EXPECT_EQ(client_->channels->next, nullptr);
    EXPECT_EQ(client_->current, client_->channels);
}

TEST_F(IrcPair, TheScrollBackKeepsTheLatest511LinesAndLogsEachOne)
{
    // 600 lines into room for 511 push out the first 89, numbers 0 to 88, so number 89 is the
    // oldest left.
    for (int i = 0; i < 600; i++) {
        irc_parse_server_line(client_.get(), ":srv NOTICE bob :line " + std::to_string(i));
    }
    const Lines kept = channel();
    ASSERT_EQ(kept.size(), 511u);
    EXPECT_EQ(kept.front(), ":srv NOTICE bob :line 89");
    EXPECT_EQ(kept.back(), ":srv NOTICE bob :line 599");

    char path[4096];
    ASSERT_TRUE(cf_build_path(path, sizeof(path), CF_TYPE_MULTI_CACHE, "server.txt"));
    const std::string log = testutil::read_file(path);
    EXPECT_NE(log.find(":srv NOTICE bob :line 0\n"), std::string::npos);
    EXPECT_NE(log.find(":srv NOTICE bob :line 599\n"), std::string::npos);
    // What the client sends is never logged.
    irc_parse_user_command(client_.get(), "/oper admin secret");
    // The password typed with "/oper" must not end up in a file on disk.
    EXPECT_EQ(testutil::read_file(path).find("secret"), std::string::npos);
}

TEST_F(IrcPair, ALineCutByAReadIsJoinedWithTheNext)
{
    say(":srv 001 bob :Welcome\r\nPI");
    frames();
    // "PI" has no line ending yet, so the client has to hold it back and answer nothing.
    EXPECT_TRUE(sent().empty());
    say("NG :split-token\r\n");
    frames();
    // Had the client dropped "PI" or treated it as a line, "NG :split-token" would not be a ping
    // and no PONG would follow.
    EXPECT_EQ(sent(), Lines{"PONG split-token"});
    EXPECT_EQ(channel(), (Lines{"Welcome", "PING :split-token"}));
}

TEST_F(IrcPair, ABurstLargerThanOneReadLosesNoLine)
{
    std::string burst;
    int count = 0;
    // Both limits must be met. At 87 to 89 bytes a line, 40000 bytes are passed first and the loop
    // ends at 600 lines, about 53000 bytes, enough to overflow the scroll-back too.
    while (burst.size() < 40000 || count < 600) {
        burst += ":srv NOTICE bob :burst " + std::to_string(count++) + " " + std::string(60, 'x') + "\r\n";
    }
    // The write blocks when the socket's buffer is full, so it needs a thread of its own while
    // this one runs the client's frames. Writing first and reading afterwards could hang.
    std::thread writer([&] { say(burst); });
    const std::string last = ":srv NOTICE bob :burst " + std::to_string(count - 1) + " " + std::string(60, 'x');
    // Stops when the last line has arrived or after 200 frames, so a lost line fails the checks
    // below instead of looping forever. The test for empty comes first because back() needs an
    // element.
    for (int i = 0; i < 200 && (channel().empty() || channel().back() != last); i++) {
        frames(1);
    }
    writer.join();
    frames();
    const Lines kept = channel();
    ASSERT_EQ(kept.size(), 511u);
    EXPECT_EQ(kept.back(), last);
    // Every line whole and in order across the reads.
    for (size_t i = 0; i < kept.size(); i++) {
        // With 600 lines sent and 511 kept, entry i must carry number 89 + i; a line lost, split
        // or swapped shows up here.
        EXPECT_EQ(kept[i], ":srv NOTICE bob :burst " + std::to_string(count - 511 + (int)i) + " " + std::string(60, 'x'));
    }
}

TEST_F(IrcPair, QuitUnregistersAndClosesSoTheNextVisitConnectsAgain)
{
    // Set by hand, since no server on this pair completes a registration.
    client_->registered = true;
    irc_quit(client_.get(), "Off to a game");
    // What was sent before the close can still be read at this end.
    EXPECT_EQ(sent(), Lines{"QUIT :Off to a game"});
    EXPECT_FALSE(client_->registered);
    EXPECT_FALSE(client_->socket.connected);
    irc_send_line(client_.get(), "PRIVMSG x :dropped");  // not connected: nothing
    EXPECT_TRUE(sent().empty());
}

TEST(IrcClient, TheLastQuitSaysByeAtTheEnd)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    {
        // The inner block ends the client's life before the read below, so its destructor has
        // already sent the goodbye.
        IRC_Client client;
        client.socket.Adopt(pair[0]);
        client.registered = true;
    }
    std::string kept;
    EXPECT_EQ(read_lines(pair[1], &kept), Lines{"QUIT :Bye!"});
    close(pair[1]);
}

// ---- against ngircd ----

class IrcServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A missing server program fails the test rather than skipping it.
        ASSERT_EQ(access(Ngircd::binary(), X_OK), 0) << "ngircd is missing: run tools/install-deps.sh";
        client_.reset(new IRC_Client());
    }
    void TearDown() override { client_.reset(); }
    // Frames until the "server" channel holds a line with text.
    bool frames_until(const std::string &text, int timeout_ms)
    {
        // The steady clock keeps the time limit right even if the system time is changed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < until) {
            irc_frame(client_.get());
            irc_channel *c = irc_find_channel(client_.get(), "server");
            // Searches the whole channel on each pass, so text shown earlier matches at once.
            // Callers should wait for text that is not there yet.
            for (int i = 0; c && i < c->line_count; i++) {
                if (c->lines[i].find(text) != std::string::npos) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    testutil::ScopedNetLog files_;
    std::unique_ptr<IRC_Client> client_;
};

// Each test has a loopback address of its own, so they may run at once on
// the chat port.
TEST_F(IrcServer, RegistersAnswersPingsAndTalksWithAnotherClient)
{
    Ngircd server(21, true, 2);
    ASSERT_TRUE(server.up()) << server.output();
    // Success here does not mean the server has accepted the client; the welcome arrives later and
    // is read by the frames.
    ASSERT_TRUE(irc_connect_and_register(client_.get(), "pilot", "sesame", server.ip().c_str(),
                                         (ushort)server.port()));
    EXPECT_TRUE(client_->registered);
    ASSERT_TRUE(frames_until("Welcome to the Internet Relay Network pilot", 5000)) << server.output();

    PlainClient other;
    ASSERT_TRUE(other.connect_to(server.ip(), server.port(), "wingman"));
    other.send_line("JOIN #lobby");
    // The other client must be in the channel before the message is sent, or it would not receive
    // it.
    ASSERT_TRUE(other.wait_for("JOIN", 3000));

    irc_parse_user_command(client_.get(), "/join #lobby");
    // No wait is needed after the join: lines on one connection reach the server in order.
    irc_parse_user_command(client_.get(), "/msg #lobby hello wingman");
    EXPECT_TRUE(other.wait_for(":pilot!~pilot@127.0.0.1 PRIVMSG #lobby :hello wingman", 3000));
    other.send_line("PRIVMSG pilot :hello pilot");
    EXPECT_TRUE(frames_until(":wingman!~wingman@127.0.0.1 PRIVMSG pilot :hello pilot", 3000));

    // Past the server's ping and pong time-outs the link still stands.
    const auto ping_until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    bool pinged = false;
    while (!pinged && std::chrono::steady_clock::now() < ping_until) {
        pinged = frames_until("PING :irc.test.local", 20);
        // Both clients need serving during the wait, so the other one is pumped between short runs
        // of frames.
        other.pump();
    }
    EXPECT_TRUE(pinged);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
        irc_frame(client_.get());
        other.pump();
    }
    // A message that still gets through shows that both links survived the wait.
    other.send_line("PRIVMSG pilot :still there");
    EXPECT_TRUE(frames_until("still there", 3000));

    irc_quit(client_.get(), "Going to the games");
    // The server quotes the message it passes on.
    EXPECT_TRUE(other.wait_for("pilot!~pilot@127.0.0.1 QUIT :\"Going to the games\"", 3000))
        << testing::PrintToString(other.lines());
}

TEST_F(IrcServer, ASecondVisitConnectsAgain)
{
    Ngircd server(22, true);
    ASSERT_TRUE(server.up()) << server.output();
    ASSERT_TRUE(irc_connect_and_register(client_.get(), "pilot", "sesame", server.ip().c_str(),
                                         (ushort)server.port()));
    ASSERT_TRUE(frames_until("Welcome", 5000));
    irc_quit(client_.get(), "first visit");
    // The same client object connects again, so a quit must leave nothing behind that blocks a new
    // registration.
    ASSERT_TRUE(irc_connect_and_register(client_.get(), "pilot2", "sesame", server.ip().c_str(),
                                         (ushort)server.port()));
    // The first visit's welcome is still in the channel; the new nick in the text keeps it from
    // matching.
    EXPECT_TRUE(frames_until("Welcome to the Internet Relay Network pilot2", 5000)) << server.output();
}

TEST_F(IrcServer, ThePasswordIsCheckedAndAServerWithoutOneNeedsNone)
{
    {
        Ngircd server(23, true);
        ASSERT_TRUE(server.up()) << server.output();
        // Even a wrong password gives true here. The refusal comes afterwards, as an ERROR line
        // from the server.
        ASSERT_TRUE(irc_connect_and_register(client_.get(), "pilot", "wrong", server.ip().c_str(),
                                             (ushort)server.port()));
        EXPECT_TRUE(frames_until("ERROR", 5000));
        EXPECT_FALSE(frames_until("Welcome", 500));
    }
    // A new client starts with an empty channel, so the welcome found below must come from the
    // second server.
    client_.reset(new IRC_Client());
    Ngircd open_server(24, false);
    ASSERT_TRUE(open_server.up()) << open_server.output();
    ASSERT_TRUE(irc_connect_and_register(client_.get(), "pilot", nullptr, open_server.ip().c_str(),
                                         (ushort)open_server.port()));
    EXPECT_TRUE(frames_until("Welcome to the Internet Relay Network pilot", 5000)) << open_server.output();
}

TEST_F(IrcServer, NoServerThereMeansNoRegistration)
{
    // The address differs from those of the servers in the other tests, so none of them is
    // listening there when tests run at once.
    EXPECT_FALSE(irc_connect_and_register(client_.get(), "pilot", "sesame", "127.0.0.25", IRC_DEFAULT_PORT));
    EXPECT_FALSE(client_->registered);
}

}  // namespace
