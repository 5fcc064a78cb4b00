// The client stream socket over real loopback TCP: opening by dotted text
// and by name with the failure lines of the log, zero-filled reads, the
// drain's limits, a broken link closing the socket, and writes to a closed
// peer that must not raise SIGPIPE.

#include "tracker/tcp_socket.h"
#include "tracker/tracker_peer.h"

#include "support/net_test_kit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/socket.h>

using trackerpeer::Bytes;
using trackerpeer::Peer;

namespace {

// GoogleTest builds a new fixture for each test, so the captured log starts afresh and lines of
// one test can't satisfy another.
class TcpSocket : public ::testing::Test {
protected:
    testutil::ScopedNetLog log_;
};

// Waits up to 2 s of real time for the socket to report data.
bool wait_waiting(TCP_Socket &sock)
{
    // Loopback delivery is asynchronous, so the tests poll instead of asking once. A close by the
    // peer also ends the wait, since the end of the stream is reported as waiting data.
    for (int i = 0; i < 200; i++) {
        if (sock.DataWaiting()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST_F(TcpSocket, OpensByDottedTextAndByName)
{
    for (const char *host : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(host);
        Peer peer;
        TCP_Socket sock;
        // The kernel completes the handshake from the listen backlog, so the open returns before
        // accept_client runs on this same thread.
        ASSERT_TRUE(sock.OpenConnection(host, (ushort)peer.port()));
        EXPECT_TRUE(sock.connected);
        ASSERT_TRUE(peer.accept_client());
        EXPECT_FALSE(sock.DataWaiting());
        EXPECT_EQ(sock.Send("abc", 3, 0), 3);
        EXPECT_EQ(peer.read(3), (Bytes{'a', 'b', 'c'}));
    }
}

TEST_F(TcpSocket, FailedOpensLogTheirLineAndStayClosed)
{
    Peer refusing;
    // The kernel just handed out this port; with its listener closed, a connect to it is refused.
    const int closed_port = refusing.port();
    refusing.stop_listening();
    struct Case {
        const char *host;
        int port;
        const char *line;
    };
    const Case cases[] = {
        {"", 12000, "Failure from gethostbyname() for host ''!"},
        {"0.0.0.0", 12000, "No valid server address to connect with!"},
        {"127.0.0.1", closed_port, "CV2NetD ERROR: Couldn't connect to remote system!"},
        // Starts with a digit: taken as dotted numbers, never looked up.
        {"127.0.0.1x", closed_port, "CV2NetD ERROR: Couldn't connect to remote system!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        TCP_Socket sock;
        EXPECT_FALSE(sock.OpenConnection(c.host, (ushort)c.port));
        EXPECT_FALSE(sock.connected);
        EXPECT_NE(log_.contents().find(c.line), std::string::npos) << log_.contents();
    }
    // The fourth case expects the same line as the third, so it is the absence of a lookup failure
    // that shows the text was not treated as a name.
    EXPECT_EQ(log_.contents().find("Failure from gethostbyname() for host '127.0.0.1x'"), std::string::npos);

    TCP_Socket sock;
    EXPECT_FALSE(sock.OpenWithoutHost());
    EXPECT_FALSE(sock.DataWaiting());
    // The buffer starts non-zero so that the zeros below prove Receive clears it even when it
    // fails with -1.
    char buf[4] = {1, 2, 3, 4};
    EXPECT_EQ(sock.Receive(buf, 4, 0), -1);
    EXPECT_EQ(std::string(buf, 4), std::string(4, '\0'));
    EXPECT_EQ(sock.Send("x", 1, 0), -1);
}

TEST_F(TcpSocket, ReceiveZeroFillsAndAClosedPeerClosesTheSocket)
{
    Peer peer;
    TCP_Socket sock;
    ASSERT_TRUE(sock.OpenConnection("127.0.0.1", (ushort)peer.port()));
    ASSERT_TRUE(peer.accept_client());
    peer.write({'h', 'i'});
    ASSERT_TRUE(wait_waiting(sock));
    char buf[8];
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(sock.Receive(buf, 8, 0), 2);
    EXPECT_EQ(std::string(buf, 8), std::string("hi") + std::string(6, '\0'));
    EXPECT_TRUE(sock.connected);

    peer.close_client();
    // Closing makes the descriptor readable without any bytes. The link still counts as connected
    // until a Receive returns 0 and closes it.
    ASSERT_TRUE(wait_waiting(sock));
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(sock.Receive(buf, 8, 0), 0);
    EXPECT_EQ(std::string(buf, 8), std::string(8, '\0'));
    EXPECT_FALSE(sock.connected);
    EXPECT_FALSE(sock.DataWaiting());
}

TEST_F(TcpSocket, DiscardPendingDropsAtMostOneReadOf32768Bytes)
{
    Peer peer;
    TCP_Socket sock;
    ASSERT_TRUE(sock.OpenConnection("127.0.0.1", (ushort)peer.port()));
    ASSERT_TRUE(peer.accept_client());

    // Nothing waiting: nothing read, the link stays.
    sock.DiscardPending();
    EXPECT_TRUE(sock.connected);

    // 40000 bytes exceed one read of 32768, so a single discard must leave 7232.
    Bytes big(40000);
    for (size_t i = 0; i < big.size(); i++) {
        // A period of 251 does not divide 32768, so a wrong offset shows up: the first byte kept
        // must be 32768 % 251 = 138.
        big[i] = (uint8_t)(i % 251);
    }
    peer.write(big);
    // The data must have arrived before the discard; with less waiting, the one read would drop
    // less and the remainder would be longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(sock.DataWaiting());
    sock.DiscardPending();
    EXPECT_TRUE(sock.connected);
    Bytes rest;
    // The size bound ends the loop even if the socket kept reporting data.
    while (sock.DataWaiting() && rest.size() < big.size()) {
        uint8_t buf[4096];
        const int n = sock.Receive(buf, sizeof(buf), 0);
        ASSERT_GT(n, 0);
        rest.insert(rest.end(), buf, buf + n);
    }
    ASSERT_EQ(rest.size(), big.size() - 32768);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), big.begin() + 32768));
}

TEST_F(TcpSocket, WritesToAClosedPeerFailWithoutSigpipeAndCloseTheSocket)
{
    struct sigaction saved;
    // The default action of SIGPIPE ends the process. Setting it here means a raised signal can't
    // go unnoticed because the runner had it ignored.
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &plain, &saved);

    Peer peer;
    TCP_Socket sock;
    ASSERT_TRUE(sock.OpenConnection("127.0.0.1", (ushort)peer.port()));
    ASSERT_TRUE(peer.accept_client());
    peer.close_client();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The first write may still be taken; the peer's reset fails a later one.
    int result = 0;
    for (int i = 0; i < 50 && result != -1; i++) {
        result = sock.Send("ping", 4, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(sock.connected);
    // The failed write already closed the socket, so this call fails like one on a socket that was
    // never opened.
    EXPECT_EQ(sock.Send("ping", 4, 0), -1);

    sigaction(SIGPIPE, &saved, nullptr);
}

TEST_F(TcpSocket, AnotherOpenClosesTheOldLinkAndAdoptTakesADescriptor)
{
    Peer first;
    Peer second;
    TCP_Socket sock;
    ASSERT_TRUE(sock.OpenConnection("127.0.0.1", (ushort)first.port()));
    ASSERT_TRUE(first.accept_client());
    ASSERT_TRUE(sock.OpenConnection("127.0.0.1", (ushort)second.port()));
    ASSERT_TRUE(second.accept_client());
    // The first peer sees its connection end.
    EXPECT_TRUE(first.read_all(500).empty());

    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The socket takes over pair[0] in place of the link to the second peer. The test therefore
    // closes just its own end, pair[1].
    sock.Adopt(pair[0]);
    EXPECT_TRUE(sock.connected);
    ASSERT_EQ(send(pair[1], "ok", 2, 0), 2);
    ASSERT_TRUE(wait_waiting(sock));
    char buf[2];
    EXPECT_EQ(sock.Receive(buf, 2, 0), 2);
    sock.Close();
    EXPECT_FALSE(sock.connected);
    close(pair[1]);
}
